/*
 * Draws a small landscape from formulas and packs it into an icon file held in memory, then writes
 * that file in one go. IconPicture gives the colour at a point, CImage samples it at each size in
 * ICON_SIZES, and IconImage turns the result into header, pixels and mask. WriteIcon encodes the
 * images first because the directory in front of them needs their byte sizes and offsets.
 */
#include "Icon.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Files.h"
#include "Image.h"
#include "Noise.h"

namespace
{
    const CColor SKY_TOP    = { 0.13f, 0.38f, 0.82f, 1 };
    const CColor SKY_LOW    = { 0.55f, 0.78f, 0.97f, 1 };
    const CColor SUN        = { 1.00f, 0.86f, 0.25f, 1 };
    const CColor HILL_LIT   = { 0.35f, 0.70f, 0.22f, 1 };
    const CColor HILL_SHADE = { 0.14f, 0.42f, 0.12f, 1 };
    const float  CORNER     = 0.16f;     // radius of the rounded corners, in icon widths

    // The picture at (x, y), 0..1 each, y down.
    CColor IconPicture(float x, float y)
    {
        // Rounded corners are transparent.
        float cx = std::max(std::fabs(x - 0.5f) - (0.5f - CORNER), 0.0f);
        float cy = std::max(std::fabs(y - 0.5f) - (0.5f - CORNER), 0.0f);
        // cx and cy measure how far the point lies past the inner square, so along a straight edge
        // one of them is 0 and only the corners are cut. At (0.02, 0.02) both are 0.14 and the sum
        // 0.0392 exceeds 0.0256, so the point is transparent.
        if (cx * cx + cy * cy > CORNER * CORNER)
            return { 0, 0, 0, 0 };

        float fHill = 0.62f - 0.22f * std::exp(-std::pow((x - 0.38f) / 0.3f, 2.0f));
        if (y > fHill)
            return Mix(HILL_LIT, HILL_SHADE, Clamp01((x - 0.2f) * 1.2f + (y - fHill) * 1.5f));
        if (std::hypot(x - 0.74f, y - 0.26f) < 0.14f)
            return SUN;
        // fHill stays below 0.62 and y is at most fHill here, so y / 0.62 cannot pass 1 and needs
        // no clamp.
        return Mix(SKY_TOP, SKY_LOW, y / 0.62f);
    }

    void Put16(std::vector<uint8_t> &Out, uint32_t n) { Out.push_back(n & 0xFF); Out.push_back((n >> 8) & 0xFF); }
    void Put32(std::vector<uint8_t> &Out, uint32_t n) { Put16(Out, n & 0xFFFF); Put16(Out, n >> 16); }

    // One icon image: BITMAPINFOHEADER, the BGRA pixels bottom-up, then the AND mask (1 bit a pixel, rows
    // padded to 32 bits, set where the picture is transparent).
    std::vector<uint8_t> IconImage(int nSize)
    {
        CImage Image(nSize, nSize);
        Image.FillSupersampled(4, IconPicture);

        std::vector<uint8_t> Out;
        Put32(Out, 40);
        Put32(Out, nSize);
        Put32(Out, 2 * nSize);      // the colour bitmap and the mask, one above the other
        Put16(Out, 1);
        Put16(Out, 32);
        Put32(Out, 0);              // BI_RGB
        Put32(Out, 0);
        Put32(Out, 0);
        Put32(Out, 0);
        Put32(Out, 0);
        Put32(Out, 0);
        for (int y = nSize - 1; y >= 0; --y)
            for (int x = 0; x < nSize; ++x)
            {
                const CColor &c = Image.At(x, y);
                for (float f : { c.b, c.g, c.r, c.a })
                    Out.push_back(uint8_t(std::lround(Clamp01(f) * 255.0f)));
            }
        // Both icon sizes need 4 bytes a row: 16 pixels fill 2 of them and the rest is padding.
        int nMaskRow = ((nSize + 31) / 32) * 4;
        for (int y = nSize - 1; y >= 0; --y)
        {
            std::vector<uint8_t> Row(nMaskRow);
            for (int x = 0; x < nSize; ++x)
                if (Image.At(x, y).a < 0.5f)
                    Row[x / 8] |= uint8_t(0x80 >> (x % 8));
            Out.insert(Out.end(), Row.begin(), Row.end());
        }
        return Out;
    }
}

bool WriteIcon(const std::string &strPath)
{
    const int nCount = int(sizeof(ICON_SIZES) / sizeof(ICON_SIZES[0]));
    std::vector<std::vector<uint8_t>> Images;
    for (int nSize : ICON_SIZES)
        Images.push_back(IconImage(nSize));

    std::vector<uint8_t> File;
    Put16(File, 0);                 // reserved
    Put16(File, 1);                 // an icon
    Put16(File, nCount);
    // The header takes 6 bytes and each entry 16, so the 32-pixel image starts at 38; its 40 +
    // 4096 + 128 bytes put the 16-pixel one at 4302.
    uint32_t nOffset = 6 + 16 * nCount;
    for (int i = 0; i < nCount; ++i)
    {
        // Width and height get one byte each, so a size above 255 would not fit.
        File.push_back(uint8_t(ICON_SIZES[i]));
        File.push_back(uint8_t(ICON_SIZES[i]));
        File.push_back(0);          // no palette
        File.push_back(0);
        Put16(File, 1);             // planes
        Put16(File, 32);            // bits per pixel
        Put32(File, uint32_t(Images[i].size()));
        Put32(File, nOffset);
        nOffset += uint32_t(Images[i].size());
    }
    for (const std::vector<uint8_t> &Image : Images)
        File.insert(File.end(), Image.begin(), Image.end());

    return WriteFileBytes(strPath, File.data(), File.size());
}
