#pragma once
#include <string>

#include "HeightMap.h"

// The ground's two textures and the water surface.
const int BASE_TEXTURE_SIZE   = 1024;   // spans the whole map once: 16 world units per texel
const int DETAIL_TEXTURE_SIZE = 256;    // repeats every 6 cells
const int WATER_TEXTURE_SIZE  = 1024;   // spans the whole water quad once

bool WriteBaseTexture(const CHeightMap &Map, const std::string &strPath);
bool WriteDetailTexture(const std::string &strPath);
bool WriteWaterTexture(const std::string &strPath);
