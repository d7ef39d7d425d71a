#pragma once
#include "terrain/CTerrain.h"
#include "player/CPlayer.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

// What the terrain tests share: a private Data folder with tiny textures, height maps written by the
// test, terrains loaded on the real test device, and the drawn surface read back from the block buffers.

// The flat colours of the two ground textures; the others are plain grey.
const D3DCOLOR BASE_COLOR   = 0xFF404040;
const D3DCOLOR DETAIL_COLOR = 0xFFC0C0C0;

// Makes a temporary folder with Data\ and all 17 texture files the current directory (once per run).
void UseTestDataFolder();

typedef std::function<BYTE(ULONG nX, ULONG nZ)> SampleFunction;

// Writes nWidth x nHeight samples row by row, or only the first nBytes of them.
void WriteHeightMap(const char *pszFile, ULONG nWidth, ULONG nHeight, const SampleFunction &fnSample,
                    size_t nBytes = (size_t)-1);

// Samples from a fixed pseudo-random sequence of its own, so the map is the same in every run.
SampleFunction RandomSamples(unsigned int nSeed);

// A terrain on the test device, loaded from a map written for it; NULL when the load failed.
std::unique_ptr<CTerrain> LoadTerrain(ULONG nWidth, ULONG nHeight, const SampleFunction &fnSample);

// The vertex layout of the blocks, as plain data the test can hold in a vector.
struct CBlockVertex { float x, y, z, tu0, tv0, tu1, tv1; };

// One block's buffers as the device holds them.
struct CBlockGeometry
{
    std::vector<CBlockVertex> Vertices;
    std::vector<USHORT>       Indices;
};
CBlockGeometry ReadBlock(const CMesh &Mesh);

// The strip's real triangles (zero-area turns left out), each with the winding the device draws.
struct CTriangle { USHORT n[3]; };
std::vector<CTriangle> StripTriangles(const std::vector<USHORT> &Indices);

// The height of the drawn ground at (x, z), found in the triangle of the block under the point; false
// where no block lies.
class CDrawnSurface
{
public:
    explicit CDrawnSurface(const CTerrain &Terrain);
    bool HeightAt(float fX, float fZ, float *pfHeight) const;

private:
    const CTerrain             &m_Terrain;
    ULONG                       m_nBlocksX;
    std::vector<CBlockGeometry> m_Blocks;
    std::vector<std::vector<CTriangle>> m_Triangles;
};

// A player set down anywhere, also outside the walkable square, with its first-person camera.
class CTestPlayer : public CPlayer
{
public:
    CTestPlayer() { SwitchCamera(CAM_FIRST_PERSON); }
    void Place(const D3DXVECTOR3 &vecPosition) { m_vecPos = vecPosition; }
};

// The drawing tests' ground: a flat 37 x 37 map at height step 60, above the water line, loaded on the
// test device, with a player whose camera the drawing reads.
class CFlatTerrainTest : public ::testing::Test
{
protected:
    void SetUp() override;

    IDirect3DDevice9         *m_pDevice = nullptr;
    std::unique_ptr<CTerrain> m_pTerrain;
    CTestPlayer               m_Player;
};
