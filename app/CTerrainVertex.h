#pragma once
#include <windows.h>

// The vertex with two texture-coordinate pairs: the terrain blocks (base texture over the whole map,
// detail texture repeated) and the sky box (face texture; the second pair is never sampled there).
class CTerrainVertex
{
public:
    // The second pair is left unset: the sky box never samples it and the terrain writes all fields itself.
    CTerrainVertex(float fX, float fY, float fZ, float fTu, float fTv)
        : x(fX), y(fY), z(fZ), tu0(fTu), tv0(fTv) {}

    float x, y, z;
    float tu0, tv0;     // base (terrain) or face (sky box) texture
    float tu1, tv1;     // detail texture
};

const ULONG TERRAIN_VERTEX_FVF    = 0x202;   // D3DFVF_XYZ | D3DFVF_TEX2
const BYTE  TERRAIN_VERTEX_STRIDE = 28;
