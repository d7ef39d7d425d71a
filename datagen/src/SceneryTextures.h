#pragma once
#include <string>

// The sprites drawn on camera-facing quads and the bird's wings: shapes on fully transparent ground, so
// the quad shows only the shape. Trees and weeds stand on the bottom edge (v = 1) and are 1.2 times as
// tall as wide; flower heads are seen from above; a wing runs from the bird's front (u = 0) to its back
// (u = 1) and from its tip (v = 0) to its root on the body (v = 1).
const int TREE_TEXTURE_SIZE   = 256;
const int WEED_TEXTURE_SIZE   = 256;
const int FLOWER_TEXTURE_SIZE = 128;
const int WING_TEXTURE_SIZE   = 256;
const int RAIN_TEXTURE_WIDTH  = 32;     // a streak 1 unit wide and 32 high
const int RAIN_TEXTURE_HEIGHT = 256;

bool WriteBroadleafTree(const std::string &strPath);
bool WriteConiferTree(const std::string &strPath);
bool WriteKelpWeed(const std::string &strPath);
bool WriteSeagrassWeed(const std::string &strPath);
bool WritePoppyFlower(const std::string &strPath);
bool WriteDaisyFlower(const std::string &strPath);
bool WriteBellFlower(const std::string &strPath);
bool WriteRightWing(const std::string &strPath);
bool WriteLeftWing(const std::string &strPath);
bool WriteRainStreak(const std::string &strPath);

// Loaded by the program but drawn by nothing: a fur pattern and a soft round glow.
bool WriteFurTexture(const std::string &strPath);
bool WriteGlowSprite(const std::string &strPath);
