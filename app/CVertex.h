#pragma once
#include <windows.h>

// The coloured, textured vertex of the player's box, the scenery, the water and the buildings.
class CVertex
{
public:
    CVertex() : x(0.0f), y(0.0f), z(0.0f), diffuse(0xFF000000), tu(0.0f), tv(0.0f) {}
    CVertex(float fX, float fY, float fZ, ULONG ulDiffuse, float fTu, float fTv)
        : x(fX), y(fY), z(fZ), diffuse(ulDiffuse), tu(fTu), tv(fTv) {}

    float x, y, z;
    ULONG diffuse;      // A8R8G8B8
    float tu, tv;
};

const ULONG VERTEX_FVF    = 0x142;   // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
const BYTE  VERTEX_STRIDE = 24;
