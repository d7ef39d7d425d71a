#include "TerrainTextures.h"

#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Noise.h"

using namespace World;

namespace
{
    // Ground colours.
    const CColor LAKE_MUD      = { 0.24f, 0.27f, 0.20f, 1 };
    const CColor WET_SAND      = { 0.56f, 0.52f, 0.38f, 1 };
    const CColor SAND          = { 0.80f, 0.74f, 0.54f, 1 };
    const CColor GRASS_LUSH    = { 0.24f, 0.42f, 0.13f, 1 };
    const CColor GRASS_DRY     = { 0.47f, 0.50f, 0.24f, 1 };
    const CColor MEADOW        = { 0.34f, 0.50f, 0.18f, 1 };
    const CColor ROCK          = { 0.46f, 0.43f, 0.39f, 1 };
    const CColor ROCK_DARK     = { 0.33f, 0.31f, 0.29f, 1 };
    const CColor SNOW          = { 0.93f, 0.94f, 0.97f, 1 };
    const CColor PAVING        = { 0.62f, 0.61f, 0.58f, 1 };

    // Heights in height-map steps where one kind of ground gives way to the next.
    const float SAND_TOP_SAMPLE   = 57.5f;    // sand from the water line up to here, grass above
    const float ROCK_LINE_SAMPLE  = 135.0f;   // bare rock starts to show
    const float SNOW_LINE_SAMPLE  = 175.0f;   // snow on the peaks
    const float STEEP_SLOPE       = 0.22f;    // 1 - normal.y from which grass gives way to rock
    const float AMBIENT_LIGHT     = 0.50f;

    // The ground's normal from the height map's samples, in world units.
    void GroundNormal(const CHeightMap &Map, float fWorldX, float fWorldZ, float vecNormal[3])
    {
        const float d = CELL_SIZE;
        float dhdx = (Map.HeightAt(fWorldX + d, fWorldZ) - Map.HeightAt(fWorldX - d, fWorldZ)) / (2.0f * d);
        float dhdz = (Map.HeightAt(fWorldX, fWorldZ + d) - Map.HeightAt(fWorldX, fWorldZ - d)) / (2.0f * d);
        float fLength = std::sqrt(dhdx * dhdx + 1.0f + dhdz * dhdz);
        vecNormal[0] = -dhdx / fLength;
        vecNormal[1] = 1.0f / fLength;
        vecNormal[2] = -dhdz / fLength;
    }

    bool InPlaza(float x, float z)
    {
        for (const CRect &r : { BUILDING_A, BUILDING_B })
            if (x > r.x0 - BUILDING_MARGIN && x < r.x1 + BUILDING_MARGIN && z > r.z0 - BUILDING_MARGIN && z < r.z1 + BUILDING_MARGIN)
                return true;
        return false;
    }

    CColor GroundColour(float fSample, float fSlope, float x, float z)
    {
        float fPatch = Fbm2(x / 700.0f, z / 700.0f, 4, 11);        // large patches of lush and dry grass
        float fGrain = Fbm2(x / 60.0f, z / 60.0f, 3, 12);          // small-scale unevenness

        if (InPlaza(x, z))
            return Scale(PAVING, 1.0f + 0.05f * fGrain);

        if (fSample < WATER_LEVEL_SAMPLE)
        {
            float fDepth = SmoothStep(WATER_LEVEL_SAMPLE, LAKE_FLOOR_SAMPLE - 4.0f, fSample);
            return Scale(Mix(WET_SAND, LAKE_MUD, fDepth), 1.0f + 0.08f * fGrain);
        }

        CColor Grass = Mix(Mix(GRASS_LUSH, MEADOW, Clamp01(0.5f + fPatch)), GRASS_DRY, SmoothStep(0.2f, 0.6f, fPatch));
        CColor c = Mix(SAND, Grass, SmoothStep(SAND_TOP_SAMPLE - 1.5f, SAND_TOP_SAMPLE + 1.0f, fSample + 1.5f * fGrain));

        float fRock = std::max(SmoothStep(STEEP_SLOPE - 0.06f, STEEP_SLOPE + 0.06f, fSlope),
                               SmoothStep(ROCK_LINE_SAMPLE - 10.0f, ROCK_LINE_SAMPLE + 15.0f, fSample + 12.0f * fPatch));
        float fStrata = Fbm2(x / 400.0f, z / 250.0f, 3, 13);
        c = Mix(c, Mix(ROCK, ROCK_DARK, Clamp01(0.5f + fStrata + 0.25f * fGrain)), fRock);

        float fSnow = SmoothStep(SNOW_LINE_SAMPLE - 6.0f, SNOW_LINE_SAMPLE + 6.0f, fSample + 14.0f * fPatch)
                    * (1.0f - SmoothStep(0.35f, 0.55f, fSlope));
        c = Mix(c, SNOW, fSnow);
        return Scale(c, 1.0f + 0.10f * fGrain);
    }
}

bool WriteBaseTexture(const CHeightMap &Map, const std::string &strPath)
{
    // Texel column u and row v sit over world x = u * MAP_EXTENT and z = v * MAP_EXTENT: the ground
    // maps the texture once over the whole map, rows of texels along rows of the height map.
    CImage Image(BASE_TEXTURE_SIZE, BASE_TEXTURE_SIZE);
    Image.Fill([&](float u, float v) {
        float x = u * MAP_EXTENT, z = v * MAP_EXTENT;
        float vecNormal[3];
        GroundNormal(Map, x, z, vecNormal);
        float fSample = Map.HeightAt(x, z) / HEIGHT_STEP;

        CColor c = GroundColour(fSample, 1.0f - vecNormal[1], x, z);
        float fSun = vecNormal[0] * SUN_DIRECTION[0] + vecNormal[1] * SUN_DIRECTION[1] + vecNormal[2] * SUN_DIRECTION[2];
        float fLight = AMBIENT_LIGHT + (1.0f - AMBIENT_LIGHT) * std::max(0.0f, fSun) / SUN_DIRECTION[1];
        return Scale(c, std::min(fLight, 1.25f));
    });
    return SaveJpeg(Image, strPath);
}

bool WriteDetailTexture(const std::string &strPath)
{
    // Grey grain that the colour operation adds signed to the ground: its mean is exactly mid-grey, so
    // it changes the ground's brightness nowhere on average, only its texture.
    const int   PERIOD = 8;             // noise cells across the tile
    const float MID_GREY = 128.0f / 255.0f;
    const float CONTRAST = 0.085f;      // standard deviation of the grain

    std::vector<float> Values(size_t(DETAIL_TEXTURE_SIZE) * DETAIL_TEXTURE_SIZE);
    for (int y = 0; y < DETAIL_TEXTURE_SIZE; ++y)
        for (int x = 0; x < DETAIL_TEXTURE_SIZE; ++x)
        {
            float px = (x + 0.5f) * PERIOD / DETAIL_TEXTURE_SIZE, py = (y + 0.5f) * PERIOD / DETAIL_TEXTURE_SIZE;
            float fClods = TileableFbm2(px, py, PERIOD, 5, 21);
            float fSpeck = Hash01(x, y, 22) - 0.5f;
            Values[size_t(y) * DETAIL_TEXTURE_SIZE + x] = fClods + 0.35f * fSpeck;
        }

    double fSum = 0.0, fSquares = 0.0;
    for (float f : Values)
    {
        fSum += f;
        fSquares += double(f) * f;
    }
    float fMean = float(fSum / Values.size());
    float fDeviation = float(std::sqrt(fSquares / Values.size() - double(fMean) * fMean));

    CImage Image(DETAIL_TEXTURE_SIZE, DETAIL_TEXTURE_SIZE);
    for (int y = 0; y < DETAIL_TEXTURE_SIZE; ++y)
        for (int x = 0; x < DETAIL_TEXTURE_SIZE; ++x)
        {
            float g = MID_GREY + CONTRAST * (Values[size_t(y) * DETAIL_TEXTURE_SIZE + x] - fMean) / fDeviation;
            Image.At(x, y) = { g, g, g, 1 };
        }
    return SaveJpeg(Image, strPath);
}

bool WriteWaterTexture(const std::string &strPath)
{
    // Deep blue with lighter wave crests; it tiles, so a repeat of the texture would show no seam.
    const int PERIOD = 32;
    const CColor DEEP = { 0.07f, 0.24f, 0.42f, 1 };
    const CColor SHALLOW = { 0.16f, 0.40f, 0.58f, 1 };
    const CColor CREST = { 0.62f, 0.76f, 0.86f, 1 };

    CImage Image(WATER_TEXTURE_SIZE, WATER_TEXTURE_SIZE);
    Image.Fill([&](float u, float v) {
        float x = u * PERIOD, y = v * PERIOD;
        float fSwell = TileableFbm2(x, y, PERIOD, 3, 31);
        float fRipple = 1.0f - std::fabs(TileableFbm2(x * 2.0f, y * 2.0f, PERIOD * 2, 3, 32));
        CColor c = Mix(DEEP, SHALLOW, Clamp01(0.5f + fSwell));
        return Mix(c, CREST, 0.55f * SmoothStep(0.78f, 0.97f, fRipple));
    });
    return SaveJpeg(Image, strPath);
}
