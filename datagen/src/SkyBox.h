#pragma once
#include <string>

// The six faces of the sky cube that is drawn around the camera. Each face's corners, in the order that
// takes the texture coordinates (0, 0), (1, 0), (1, 1), (0, 1); the cube's side is 20 units.
struct CSkyFace
{
    const char *pszFile;        // under Data/
    float       vecCorner[4][3];
};

const int SKY_FACE_COUNT = 6;
const int SKY_TEXTURE_SIZE = 512;
extern const CSkyFace SKY_FACES[SKY_FACE_COUNT];

// The direction from the cube's centre through texture point (u, v) of a face, normalised.
void SkyDirection(const CSkyFace &Face, float u, float v, float vecDirection[3]);

// The sky seen in a direction: RGB 0..1.
void SkyColour(const float vecDirection[3], float rgb[3]);

bool WriteSkyFace(const CSkyFace &Face, const std::string &strPath);
