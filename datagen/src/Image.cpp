/*
 * Samples colour functions into a float picture and saves it as JPEG or PNG. A picture starts
 * transparent black, is filled by one of the two fill methods, and can then be mirrored or have
 * colour spread into its invisible texels. Values stay unclamped floats until ToBytes rounds them
 * to 8 bits for the stb_image_write calls. BleedIntoTransparent has to run after the fill, since
 * it takes its colours from texels that are already visible.
 */
#include "Image.h"

#include <cmath>
#include <cstdint>
#include <stb_image_write.h>

#include "Files.h"
#include "Noise.h"

CColor Mix(const CColor &c1, const CColor &c2, float t)
{
    return { Lerp(c1.r, c2.r, t), Lerp(c1.g, c2.g, t), Lerp(c1.b, c2.b, t), Lerp(c1.a, c2.a, t) };
}

CColor Scale(const CColor &c, float fFactor)
{
    return { c.r * fFactor, c.g * fFactor, c.b * fFactor, c.a };
}

CImage::CImage(int nWidth, int nHeight)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_Pixels(size_t(nWidth) * nHeight, CColor{ 0, 0, 0, 0 })
{
}

void CImage::Fill(const std::function<CColor(float u, float v)> &Shade)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            At(x, y) = Shade((x + 0.5f) / m_nWidth, (y + 0.5f) / m_nHeight);
}

void CImage::FillSupersampled(int nSamples, const std::function<CColor(float u, float v)> &Shade)
{
    const float fWeight = 1.0f / float(nSamples * nSamples);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            CColor Sum = { 0, 0, 0, 0 };
            for (int sy = 0; sy < nSamples; ++sy)
                for (int sx = 0; sx < nSamples; ++sx)
                {
                    // The samples sit at the centres of a grid inside the texel: with nSamples 4
                    // the offsets are 0.125, 0.375, 0.625 and 0.875.
                    CColor c = Shade((x + (sx + 0.5f) / nSamples) / m_nWidth, (y + (sy + 0.5f) / nSamples) / m_nHeight);
                    Sum.r += c.r * c.a;
                    Sum.g += c.g * c.a;
                    Sum.b += c.b * c.a;
                    Sum.a += c.a;
                }
            CColor &Out = At(x, y);
            // Dividing by the summed alpha undoes the weighting: two opaque red samples out of
            // four give red 2 / 2 = 1 and alpha 2 * 0.25 = 0.5. With no coverage the division
            // would be by 0.
            if (Sum.a > 0.0f)
                Out = { Sum.r / Sum.a, Sum.g / Sum.a, Sum.b / Sum.a, Sum.a * fWeight };
            else
                Out = { 0, 0, 0, 0 };
        }
}

void CImage::BleedIntoTransparent()
{
    // Breadth-first from the visible texels outwards, one ring per pass.
    const float VISIBLE = 0.5f / 255.0f;
    std::vector<uint8_t> Known(m_Pixels.size());
    std::vector<int> Ring;
    for (int i = 0; i < int(m_Pixels.size()); ++i)
        Known[i] = m_Pixels[i].a > VISIBLE;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            if (!Known[y * m_nWidth + x])
                Ring.push_back(y * m_nWidth + x);

    while (!Ring.empty())
    {
        // Results wait here until the whole ring is scanned; written at once, they would feed
        // later texels of the same pass and make the colours depend on the scan order.
        std::vector<int> Filled, Left;
        std::vector<CColor> Colors;
        for (int i : Ring)
        {
            int x = i % m_nWidth, y = i / m_nWidth;
            CColor Sum = { 0, 0, 0, 0 };
            int nCount = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int nx = x + dx, ny = y + dy;
                    // The bounds are tested before Known is indexed, so a texel at x = 0 does not
                    // pick up the end of the previous row.
                    if (nx < 0 || ny < 0 || nx >= m_nWidth || ny >= m_nHeight || !Known[ny * m_nWidth + nx])
                        continue;
                    const CColor &c = m_Pixels[ny * m_nWidth + nx];
                    Sum.r += c.r; Sum.g += c.g; Sum.b += c.b;
                    ++nCount;
                }
            if (nCount == 0)
            {
                Left.push_back(i);
                continue;
            }
            Filled.push_back(i);
            Colors.push_back({ Sum.r / nCount, Sum.g / nCount, Sum.b / nCount, 0.0f });
        }
        // Without this exit a wholly invisible picture would loop forever, as its ring never
        // shrinks.
        if (Filled.empty())
            break;      // nothing visible at all
        for (size_t k = 0; k < Filled.size(); ++k)
        {
            m_Pixels[Filled[k]] = Colors[k];
            Known[Filled[k]] = 1;
        }
        Ring.swap(Left);
    }
}

CImage CImage::MirroredX() const
{
    CImage Out(m_nWidth, m_nHeight);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            Out.At(x, y) = At(m_nWidth - 1 - x, y);
    return Out;
}

namespace
{
    // Clamping first keeps the result within a byte: 1.2 becomes 255, and 0.5 gives 127.5, which
    // rounds to 128.
    uint8_t ToByte(float f)
    {
        return uint8_t(std::lround(Clamp01(f) * 255.0f));
    }

    std::vector<uint8_t> ToBytes(const CImage &Image, int nChannels)
    {
        std::vector<uint8_t> Bytes;
        Bytes.reserve(size_t(Image.Width()) * Image.Height() * nChannels);
        for (int y = 0; y < Image.Height(); ++y)
            for (int x = 0; x < Image.Width(); ++x)
            {
                const CColor &c = Image.At(x, y);
                Bytes.push_back(ToByte(c.r));
                Bytes.push_back(ToByte(c.g));
                Bytes.push_back(ToByte(c.b));
                if (nChannels == 4)
                    Bytes.push_back(ToByte(c.a));
            }
        return Bytes;
    }
}

bool SaveJpeg(const CImage &Image, const std::string &strPath)
{
    if (!MakeParentFolder(strPath))
        return false;
    // Alpha is dropped, not blended, so transparent texels show their stored colour.
    std::vector<uint8_t> Bytes = ToBytes(Image, 3);
    return stbi_write_jpg(strPath.c_str(), Image.Width(), Image.Height(), 3, Bytes.data(), JPEG_QUALITY) != 0;
}

bool SavePng(const CImage &Image, const std::string &strPath)
{
    if (!MakeParentFolder(strPath))
        return false;
    std::vector<uint8_t> Bytes = ToBytes(Image, 4);
    return stbi_write_png(strPath.c_str(), Image.Width(), Image.Height(), 4, Bytes.data(), Image.Width() * 4) != 0;
}
