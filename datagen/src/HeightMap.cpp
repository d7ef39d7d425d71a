#include "HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Files.h"
#include "Noise.h"

using namespace World;

namespace
{
    // The rolling land between the lakes and the mountains, in height-map steps.
    const float LAND_BASE_SAMPLE    = 65.0f;
    const float LAND_ROLL_SAMPLES   = 17.0f;     // amplitude of the large hills
    const float LAND_ROLL_SCALE     = 4200.0f;   // world units per noise unit
    const float LAND_BUMP_SAMPLES   = 4.0f;
    const float LAND_BUMP_SCALE     = 900.0f;

    // Mountains rise towards the map's edges, outside and at the rim of the walkable square.
    const float MOUNTAIN_REACH      = 2900.0f;   // world units in from the edge, on average
    const float MOUNTAIN_REACH_WOBBLE = 900.0f;  // how much the foot of the mountains meanders
    const float MOUNTAIN_SAMPLES    = 80.0f;
    const float MOUNTAIN_RIDGE_SAMPLES = 80.0f;
    const float MOUNTAIN_RIDGE_SCALE = 2300.0f;

    // Hills inside the map: round bumps in world units, fRise steps high at the top.
    struct CHill
    {
        float x, z;
        float fRadius;
        float fRise;
    };
    const CHill HILLS[] = {
        {  6600.0f, 12600.0f, 1700.0f, 38.0f },
        { 13900.0f,  9300.0f, 1900.0f, 55.0f },
        { 10300.0f,  2300.0f, 1500.0f, 40.0f },
        {  1900.0f,  9600.0f, 1300.0f, 30.0f },
        {  9000.0f, 14600.0f, 1600.0f, 45.0f },
        {  8800.0f,  6200.0f,  900.0f, 16.0f },
    };
    const float HILL_RIDGE_SCALE    = 1100.0f;

    // The start's plateau is meadow: the mountains keep this far from the rain square, fading in beyond.
    const float MOUNTAIN_CLEAR_NEAR = 250.0f;
    const float MOUNTAIN_CLEAR_FAR  = 1500.0f;

    // A lake: an ellipse in world units whose floor lies at fFloor steps; its shore is warped by noise.
    struct CLake
    {
        float x, z;
        float fRadiusX, fRadiusZ;
        float fFloor;
    };
    const CLake LAKES[] = {
        {  9200.0f,  9400.0f, 2800.0f, 2200.0f, 36.0f },   // the big lake in the middle of the map
        {  3700.0f, 11200.0f, 1600.0f, 1250.0f, 40.0f },
        { 12700.0f,  4700.0f, 1350.0f, 2100.0f, 39.0f },
        { 12300.0f, 13000.0f, 1300.0f,  950.0f, 43.0f },
        {  5400.0f,  7600.0f,  800.0f,  650.0f, 44.0f },
    };
    const float LAKE_FLAT_FLOOR     = 0.45f;     // the floor is flat inside this share of the radius
    const float LAKE_SHORE_WARP     = 0.22f;

    // The rain falls on a plateau around the start: its rim stays above the settled drops, its middle rises.
    const float PLATEAU_RIM_SAMPLE  = 68.5f;
    const float PLATEAU_RISE_SAMPLES = 7.0f;
    const float PLATEAU_RISE_REACH  = 700.0f;    // world units in from the rim to the full rise
    const float PLATEAU_SLOPE       = 0.012f;    // steps lost per world unit outside the rim

    // The mountains slope down to the ring at the far edges over this many world units, which end
    // outside the walkable square; the ring itself is a shore just above the water.
    const float RING_SLOPE          = 2048.0f;
    const float RING_SAMPLE         = 55.0f;

    const float LOT_BLEND           = 700.0f;    // world units over which a lot blends into the land
    const float RAIN_GUARD          = 150.0f;    // the lots' blend stops this far from the rain cells

    // The samples whose cells touch a world rectangle.
    struct CSampleRect
    {
        int x0, x1, z0, z1;
    };

    CSampleRect SamplesCovering(const CRect &r)
    {
        auto Lo = [](float f) { return std::max(0, int(std::floor(f / CELL_SIZE))); };
        auto Hi = [](float f) { return std::min(MAP_SIZE - 1, int(std::ceil(f / CELL_SIZE))); };
        return { Lo(r.x0), Hi(r.x1), Lo(r.z0), Hi(r.z1) };
    }

    CRect Grown(const CRect &r, float fBy)
    {
        return { r.x0 - fBy, r.x1 + fBy, r.z0 - fBy, r.z1 + fBy };
    }

    CRect WorldRect(const CSampleRect &s)
    {
        return { s.x0 * CELL_SIZE, s.x1 * CELL_SIZE, s.z0 * CELL_SIZE, s.z1 * CELL_SIZE };
    }

    // Distance from a point to a rectangle; negative inside (the distance to the nearest side).
    float SignedDistance(const CRect &r, float x, float z)
    {
        float dx = std::max(r.x0 - x, x - r.x1);
        float dz = std::max(r.z0 - z, z - r.z1);
        if (dx <= 0.0f && dz <= 0.0f)
            return std::max(dx, dz);
        return std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) + std::max(dz, 0.0f) * std::max(dz, 0.0f));
    }

    float SmoothMax(float a, float b, float k)
    {
        float h = std::max(k - std::fabs(a - b), 0.0f) / k;
        return std::max(a, b) + h * h * k * 0.25f;
    }

    // The flat lot of a building: its footprint, the planting margin and one more cell, so that every
    // cell under the walls and the margin is level.
    CRect LotOf(const CRect &Building)
    {
        return WorldRect(SamplesCovering(Grown(Building, BUILDING_MARGIN)));
    }

    float RollingLand(float x, float z)
    {
        float h = LAND_BASE_SAMPLE + LAND_ROLL_SAMPLES * Fbm2(x / LAND_ROLL_SCALE, z / LAND_ROLL_SCALE, 5, 1)
                                   + LAND_BUMP_SAMPLES * Fbm2(x / LAND_BUMP_SCALE, z / LAND_BUMP_SCALE, 3, 2);

        // Ridged noise (1 - |fBm|) gives sharp crests; the hills get a milder dose of it than the mountains.
        float fRidge = 1.0f - std::fabs(Fbm2(x / MOUNTAIN_RIDGE_SCALE, z / MOUNTAIN_RIDGE_SCALE, 5, 3));
        for (const CHill &Hill : HILLS)
        {
            float d2 = ((x - Hill.x) * (x - Hill.x) + (z - Hill.z) * (z - Hill.z)) / (Hill.fRadius * Hill.fRadius);
            float fCrest = 1.0f - 0.5f * std::fabs(Fbm2(x / HILL_RIDGE_SCALE, z / HILL_RIDGE_SCALE, 4, 7));
            h += Hill.fRise * std::exp(-2.0f * d2) * fCrest;
        }

        // The mountains' foot meanders, and the corners are rounded so no diagonal crease shows.
        float fReach = MOUNTAIN_REACH + MOUNTAIN_REACH_WOBBLE * Fbm2(x / 3000.0f, z / 3000.0f, 3, 8);
        float tx = Clamp01(1.0f - std::min(x, MAP_EXTENT - x) / fReach);
        float tz = Clamp01(1.0f - std::min(z, MAP_EXTENT - z) / fReach);
        float t = std::min(1.0f, std::sqrt(tx * tx + tz * tz));
        t *= SmoothStep(MOUNTAIN_CLEAR_NEAR, MOUNTAIN_CLEAR_FAR, SignedDistance(RAIN_SQUARE, x, z));
        return h + t * t * (MOUNTAIN_SAMPLES + MOUNTAIN_RIDGE_SAMPLES * fRidge * fRidge);
    }

    float CarveLakes(float h, float x, float z)
    {
        for (const CLake &Lake : LAKES)
        {
            float dx = (x - Lake.x) / Lake.fRadiusX, dz = (z - Lake.z) / Lake.fRadiusZ;
            float r = std::sqrt(dx * dx + dz * dz) * (1.0f + LAKE_SHORE_WARP * Fbm2(x / 1500.0f, z / 1500.0f, 3, 4));
            float w = SmoothStep(1.0f, LAKE_FLAT_FLOOR, r);
            h = Lerp(h, Lake.fFloor + 2.5f * Fbm2(x / 700.0f, z / 700.0f, 2, 5), w);
        }
        return h;
    }

    float RaisePlateau(float h, float x, float z)
    {
        CRect RainCells = WorldRect(SamplesCovering(RAIN_SQUARE));
        float d = SignedDistance(RainCells, x, z);
        float fPlateau;
        if (d <= 0.0f)
        {
            float fInside = Clamp01(-d / PLATEAU_RISE_REACH);
            fPlateau = PLATEAU_RIM_SAMPLE + PLATEAU_RISE_SAMPLES * SmoothStep(0.0f, 1.0f, fInside)
                     + 2.0f * fInside * Fbm2(x / 600.0f, z / 600.0f, 2, 6);
        }
        else
            fPlateau = PLATEAU_RIM_SAMPLE - d * PLATEAU_SLOPE;
        return SmoothMax(h, fPlateau, 3.0f);
    }

    float FlattenLots(float h, float x, float z)
    {
        CRect RainCells = WorldRect(SamplesCovering(RAIN_SQUARE));
        float fRainGuard = SmoothStep(0.0f, RAIN_GUARD, SignedDistance(RainCells, x, z));
        for (const CRect &Building : { BUILDING_A, BUILDING_B })
        {
            float d = std::max(0.0f, SignedDistance(LotOf(Building), x, z));
            float w = (1.0f - SmoothStep(0.0f, LOT_BLEND, d)) * (d > 0.0f ? fRainGuard : 1.0f);
            h = Lerp(h, float(LOT_HEIGHT_SAMPLE), w);
        }
        return h;
    }

    // The samples past the program's last block have no ground drawn over them: bring them down.
    float LowerRing(float h, float x, float z)
    {
        const float fRingStart = RING_FIRST_SAMPLE * CELL_SIZE;
        float w = SmoothStep(fRingStart - RING_SLOPE, fRingStart, std::max(x, z));
        return Lerp(h, RING_SAMPLE, w);
    }

    struct CLot
    {
        const char *pszName;
        CRect       Building;
    };
    const CLot LOTS[] = { { "building lot A", BUILDING_A }, { "building lot B", BUILDING_B } };

    // Calls Check for every sample whose cell touches the rectangle; returns how many failed.
    template <class Pred>
    int CountFailing(const CHeightMap &Map, const CRect &r, Pred Check)
    {
        CSampleRect s = SamplesCovering(r);
        int nFailing = 0;
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x)
                nFailing += !Check(Map.At(x, z));
        return nFailing;
    }

    bool InBuildingZone(float x, float z)
    {
        for (const CRect &Building : { BUILDING_A, BUILDING_B })
            if (SignedDistance(Grown(Building, BUILDING_MARGIN), x, z) <= 0.0f)
                return true;
        return false;
    }

    std::string Describe(const char *pszWhat, int nFailing, const char *pszNeed)
    {
        char szLine[256];
        std::snprintf(szLine, sizeof(szLine), "%s: %d samples are not %s", pszWhat, nFailing, pszNeed);
        return szLine;
    }
}

float CHeightMap::HeightAt(float fWorldX, float fWorldZ) const
{
    float gx = std::clamp(fWorldX / CELL_SIZE, 0.0f, float(nSize - 1));
    float gz = std::clamp(fWorldZ / CELL_SIZE, 0.0f, float(nSize - 1));
    int ix = std::min(int(gx), nSize - 2), iz = std::min(int(gz), nSize - 2);
    float fx = gx - ix, fz = gz - iz;
    float fNear = Lerp(At(ix, iz), At(ix + 1, iz), fx);
    float fFar = Lerp(At(ix, iz + 1), At(ix + 1, iz + 1), fx);
    return Lerp(fNear, fFar, fz) * HEIGHT_STEP;
}

CHeightMap MakeHeightMap()
{
    CHeightMap Map;
    for (int z = 0; z < MAP_SIZE; ++z)
        for (int x = 0; x < MAP_SIZE; ++x)
        {
            float wx = x * CELL_SIZE, wz = z * CELL_SIZE;
            float h = RollingLand(wx, wz);
            h = CarveLakes(h, wx, wz);
            h = RaisePlateau(h, wx, wz);
            h = FlattenLots(h, wx, wz);
            h = LowerRing(h, wx, wz);
            Map.At(x, z) = uint8_t(std::clamp(std::lround(h), 0L, 255L));
        }
    return Map;
}

std::vector<std::string> CheckHeightMap(const CHeightMap &Map)
{
    std::vector<std::string> Problems;
    if (Map.nSize != MAP_SIZE || Map.Samples.size() != size_t(MAP_SIZE) * MAP_SIZE)
    {
        Problems.push_back("the map is not " + std::to_string(MAP_SIZE) + " x " + std::to_string(MAP_SIZE) + " samples");
        return Problems;
    }

    auto IsPlantLand = [](uint8_t h) { return h >= PLANT_MIN_SAMPLE; };
    const CRect START_CELL = { START_X, START_X, START_Z, START_Z };
    const CRect FIXED_TREE_CELL = { FIXED_TREE_X, FIXED_TREE_X, FIXED_TREE_Z, FIXED_TREE_Z };
    if (int n = CountFailing(Map, START_CELL, IsPlantLand))
        Problems.push_back(Describe("start point", n, "land above 900 units"));
    if (int n = CountFailing(Map, FLOWER_SQUARE, IsPlantLand))
        Problems.push_back(Describe("flower square", n, "land above 900 units"));
    if (int n = CountFailing(Map, FIXED_TREE_CELL, IsPlantLand))
        Problems.push_back(Describe("fixed tree", n, "land above 900 units"));
    if (int n = CountFailing(Map, RAIN_SQUARE, [](uint8_t h) { return h >= RAIN_FLOOR_SAMPLE; }))
        Problems.push_back(Describe("rain square", n, "above the settled drops (1040 units or more)"));

    for (const CLot &Lot : LOTS)
        if (int n = CountFailing(Map, Grown(Lot.Building, BUILDING_MARGIN), [](uint8_t h) { return h == LOT_HEIGHT_SAMPLE; }))
            Problems.push_back(Describe(Lot.pszName, n, "flat at the lot height"));
    static_assert(LOT_HEIGHT_SAMPLE >= WATER_LEVEL_SAMPLE, "the building lots must be dry land");

    int nRingFailing = 0;
    for (int z = 0; z < MAP_SIZE; ++z)
        for (int x = 0; x < MAP_SIZE; ++x)
            if (x >= RING_FIRST_SAMPLE || z >= RING_FIRST_SAMPLE)
                nRingFailing += Map.At(x, z) > RING_MAX_SAMPLE || Map.At(x, z) < RING_MIN_SAMPLE;
    if (nRingFailing)
        Problems.push_back(Describe("outer ring", nRingFailing, "between the weeds' and the trees' heights"));

    int nOutsideZones = 0, nLakeFloor = 0, nWalkable = 0, nTreeLand = 0;
    for (int z = 0; z < MAP_SIZE; ++z)
        for (int x = 0; x < MAP_SIZE; ++x)
        {
            float wx = x * CELL_SIZE, wz = z * CELL_SIZE;
            uint8_t h = Map.At(x, z);
            if (!InBuildingZone(wx, wz))
            {
                ++nOutsideZones;
                nLakeFloor += h <= LAKE_FLOOR_SAMPLE;
            }
            if (wx >= WALK_MIN && wx <= WALK_MAX && wz >= WALK_MIN && wz <= WALK_MAX)
            {
                ++nWalkable;
                nTreeLand += h >= PLANT_MIN_SAMPLE;
            }
        }
    char szLine[256];
    if (nLakeFloor < MIN_LAKE_FLOOR_SHARE * nOutsideZones)
    {
        std::snprintf(szLine, sizeof(szLine), "lake floors: only %d samples deep enough for weeds (need %.0f%%)",
                      nLakeFloor, MIN_LAKE_FLOOR_SHARE * 100.0f);
        Problems.push_back(szLine);
    }
    if (nTreeLand < MIN_TREE_LAND_SHARE * nWalkable)
    {
        std::snprintf(szLine, sizeof(szLine), "tree land: only %d walkable samples above 900 units (need %.0f%%)",
                      nTreeLand, MIN_TREE_LAND_SHARE * 100.0f);
        Problems.push_back(szLine);
    }
    return Problems;
}

bool WriteHeightMap(const CHeightMap &Map, const std::string &strPath)
{
    return WriteFileBytes(strPath, Map.Samples.data(), Map.Samples.size());
}
