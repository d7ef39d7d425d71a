#pragma once
#include <functional>
#include <string>
#include <vector>

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct CColor
{
    float r, g, b, a;
};

CColor Mix(const CColor &c1, const CColor &c2, float t);   // alpha mixed too
CColor Scale(const CColor &c, float fFactor);              // colour scaled, alpha kept

// An RGBA picture of floats, row 0 at the top; the textures are drawn in it and saved as 8 bits per
// channel. Column x is the texture's u, row y its v.
class CImage
{
public:
    CImage(int nWidth, int nHeight);

    int           Width() const  { return m_nWidth; }
    int           Height() const { return m_nHeight; }
    CColor       &At(int x, int y)       { return m_Pixels[size_t(y) * m_nWidth + x]; }
    const CColor &At(int x, int y) const { return m_Pixels[size_t(y) * m_nWidth + x]; }

    // Fills every texel from a function of its centre in texture coordinates (u, v, each 0..1).
    void Fill(const std::function<CColor(float u, float v)> &Shade);

    // Like Fill, averaging nSamples x nSamples points per texel: for shapes with smooth edges. The
    // colour is averaged by coverage, so a texel half inside a shape keeps the shape's colour.
    void FillSupersampled(int nSamples, const std::function<CColor(float u, float v)> &Shade);

    // Gives every fully transparent texel the colour of the nearest visible one. The alpha stays 0, but
    // filtering and mip-mapping then blend the shape's edge with its own colour instead of a dark or white
    // fringe.
    void BleedIntoTransparent();

    CImage MirroredX() const;

private:
    int                 m_nWidth;
    int                 m_nHeight;
    std::vector<CColor> m_Pixels;
};

const int JPEG_QUALITY = 90;

// The files the program loads: baseline JPEG (RGB) and 8-bit RGBA PNG. Both create missing folders and
// return false when the file could not be written.
bool SaveJpeg(const CImage &Image, const std::string &strPath);
bool SavePng(const CImage &Image, const std::string &strPath);
