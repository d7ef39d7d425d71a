#pragma once
#include <d3d9.h>

// A pre-transformed, coloured vertex: screen position in pixels with depth and reciprocal w, and a colour
// with alpha. The underwater tint draws its fan from these.
class CScreenVertex
{
public:
    CScreenVertex() : x(0.0f), y(0.0f), z(0.0f), rhw(0.0f), diffuse(0xFF000000) {}
    CScreenVertex(float fX, float fY, float fZ, float fRhw, D3DCOLOR Colour)
        : x(fX), y(fY), z(fZ), rhw(fRhw), diffuse(Colour) {}

    float    x;
    float    y;       // downwards
    float    z;
    float    rhw;
    D3DCOLOR diffuse;
};

// The vertex format and stride that describe CScreenVertex to the device.
const DWORD SCREENVERTEX_FVF    = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
const UINT  SCREENVERTEX_STRIDE = sizeof(CScreenVertex);
