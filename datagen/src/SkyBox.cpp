#include "SkyBox.h"

#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Noise.h"
#include "World.h"

const CSkyFace SKY_FACES[SKY_FACE_COUNT] = {
    { "SkyBox_Front.jpg",  { { -10,  10,  10 }, {  10,  10,  10 }, {  10, -10,  10 }, { -10, -10,  10 } } },
    { "SkyBox_Back.jpg",   { {  10,  10, -10 }, { -10,  10, -10 }, { -10, -10, -10 }, {  10, -10, -10 } } },
    { "SkyBox_Left.jpg",   { { -10,  10, -10 }, { -10,  10,  10 }, { -10, -10,  10 }, { -10, -10, -10 } } },
    { "SkyBox_Right.jpg",  { {  10,  10,  10 }, {  10,  10, -10 }, {  10, -10, -10 }, {  10, -10,  10 } } },
    { "SkyBox_Top.jpg",    { { -10,  10, -10 }, {  10,  10, -10 }, {  10,  10,  10 }, { -10,  10,  10 } } },
    { "SkyBox_Bottom.jpg", { { -10, -10,  10 }, {  10, -10,  10 }, {  10, -10, -10 }, { -10, -10, -10 } } },
};

namespace
{
    const CColor ZENITH       = { 0.16f, 0.36f, 0.76f, 1 };
    const CColor HORIZON      = { 0.70f, 0.80f, 0.90f, 1 };
    const CColor GROUND_HAZE  = { 0.52f, 0.58f, 0.58f, 1 };
    const CColor SUN_GLOW     = { 1.00f, 0.93f, 0.78f, 1 };
    const CColor CLOUD_LIT    = { 0.98f, 0.98f, 0.97f, 1 };
    const CColor CLOUD_SHADE  = { 0.62f, 0.66f, 0.74f, 1 };

    // The clouds lie on a flat layer above the eye: a direction meets it at distance CLOUD_LAYER / up, and
    // the noise is sampled there, CLOUD_SCALE noise cells per layer height.
    const float CLOUD_LAYER   = 1.0f;
    const float CLOUD_SCALE   = 1.6f;
    const float CLOUD_COVER   = 0.08f;      // raises the noise: more of the sky is cloud
    const float HORIZON_LIFT  = 0.06f;      // keeps the layer's projection finite at the horizon
}

void SkyDirection(const CSkyFace &Face, float u, float v, float vecDirection[3])
{
    // The face is a parallelogram: corner 0 plus u along edge 0-1 plus v along edge 0-3.
    float p[3], fLength = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        p[i] = Face.vecCorner[0][i] + u * (Face.vecCorner[1][i] - Face.vecCorner[0][i])
                                    + v * (Face.vecCorner[3][i] - Face.vecCorner[0][i]);
        fLength += p[i] * p[i];
    }
    fLength = std::sqrt(fLength);
    for (int i = 0; i < 3; ++i)
        vecDirection[i] = p[i] / fLength;
}

void SkyColour(const float d[3], float rgb[3])
{
    const float *s = World::SUN_DIRECTION;
    float fUp = d[1];

    // Blue overhead, paler towards the horizon, a greyish haze below it.
    CColor c = Mix(HORIZON, ZENITH, std::pow(Clamp01(fUp), 0.55f));
    if (fUp < 0.0f)
        c = Mix(HORIZON, GROUND_HAZE, SmoothStep(0.0f, 0.35f, -fUp));

    // Clouds: one layer overhead, seen in perspective, so they shrink and thin out towards the horizon.
    if (fUp > 0.0f)
    {
        float t = CLOUD_LAYER / (fUp + HORIZON_LIFT);
        float x = d[0] * t * CLOUD_SCALE, z = d[2] * t * CLOUD_SCALE;
        float fDensity = Fbm2(x, z, 6, 101) + CLOUD_COVER;
        float fCloud = SmoothStep(0.0f, 0.35f, fDensity) * SmoothStep(0.0f, 0.3f, fUp);
        // Lit where the cloud thins towards the sun, shaded where it thickens.
        float fTowardsSun = Fbm2(x + s[0] * 0.08f, z + s[2] * 0.08f, 6, 101) + CLOUD_COVER;
        float fLit = Clamp01(0.6f + 3.0f * (fDensity - fTowardsSun));
        CColor Cloud = Mix(CLOUD_SHADE, CLOUD_LIT, fLit);
        c = Mix(c, Cloud, fCloud * 0.9f);
    }

    // The sun and its glow.
    float fCos = d[0] * s[0] + d[1] * s[1] + d[2] * s[2];
    float fGlow = 0.35f * std::pow(std::max(fCos, 0.0f), 24.0f) + std::pow(std::max(fCos, 0.0f), 900.0f);
    c = Mix(c, SUN_GLOW, Clamp01(fGlow));

    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
}

bool WriteSkyFace(const CSkyFace &Face, const std::string &strPath)
{
    CImage Image(SKY_TEXTURE_SIZE, SKY_TEXTURE_SIZE);
    Image.Fill([&](float u, float v) {
        float d[3], rgb[3];
        SkyDirection(Face, u, v, d);
        SkyColour(d, rgb);
        return CColor{ rgb[0], rgb[1], rgb[2], 1 };
    });
    return SaveJpeg(Image, strPath);
}
