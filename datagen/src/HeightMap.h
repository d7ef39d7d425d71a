#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "World.h"

const char *const HEIGHT_MAP_PATH = "Data/HeightMap.raw";

// The ground: World::MAP_SIZE x World::MAP_SIZE height samples, row z then column x, as the program reads
// them from Data\HeightMap.raw.
struct CHeightMap
{
    int                  nSize = World::MAP_SIZE;
    std::vector<uint8_t> Samples = std::vector<uint8_t>(size_t(World::MAP_SIZE) * World::MAP_SIZE);

    uint8_t  At(int x, int z) const    { return Samples[size_t(z) * nSize + x]; }
    uint8_t &At(int x, int z)          { return Samples[size_t(z) * nSize + x]; }

    // The height in world units at a world point, interpolated bilinearly between the samples.
    float    HeightAt(float fWorldX, float fWorldZ) const;
};

// Heights of the places the scene needs, in height-map steps.
const int LOT_HEIGHT_SAMPLE     = 60;    // the two flat building lots, 960 units: dry land
const int LAKE_FLOOR_SAMPLE     = 48;    // at or below this weeds can grow (below 770 units)
const int PLANT_MIN_SAMPLE      = 57;    // above 900 units: trees and flowers grow
const int RAIN_FLOOR_SAMPLE     = 65;    // settled drops (1000 to 1032 units) are hidden under 1040

// The program draws the ground in blocks of 36 cells, which end at this sample in x and in z; the ring
// from here to the map's far edges lies low enough that the program plants no tree or flower there
// (at most 896 units) and high enough that it plants no weed (over 768 units), so nothing stands past
// the drawn ground.
const int BLOCK_CELLS           = 36;
const int RING_FIRST_SAMPLE     = (World::MAP_SIZE - 1) / BLOCK_CELLS * BLOCK_CELLS;   // 252
const int RING_MAX_SAMPLE       = PLANT_MIN_SAMPLE - 1;
const int RING_MIN_SAMPLE       = LAKE_FLOOR_SAMPLE + 1;

// The share of the map the scene needs for its weeds and its trees.
const float MIN_LAKE_FLOOR_SHARE = 0.06f;   // of all samples outside the building zones
const float MIN_TREE_LAND_SHARE  = 0.40f;   // of the walkable square

CHeightMap MakeHeightMap();

// What is wrong with a map for this world, one line each; empty when the map is fit to be written.
std::vector<std::string> CheckHeightMap(const CHeightMap &Map);

// Writes the raw samples (no header). Returns false when the file could not be written.
bool WriteHeightMap(const CHeightMap &Map, const std::string &strPath);
