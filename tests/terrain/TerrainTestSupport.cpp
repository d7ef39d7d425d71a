/*
 * Builds the terrains that the tests inspect and reads their drawn ground back. LoadTerrain
 * prepares a temporary data folder once, writes the samples there as a raw file and loads a
 * CTerrain from it. CDrawnSurface goes the other way: it copies the block meshes, turns their
 * strips into triangles and finds the height of the triangle under a point. The current directory
 * of the process is shared state, since the file paths are relative to it.
 */
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "app/CMesh.h"
#include <d3dx9.h>
#include <cstdio>
#include <string>

namespace {

// Position matters: entries 0 and 1 are filled with BASE_COLOR and DETAIL_COLOR, the rest with
// opaque grey. The loop in UseTestDataFolder counts on 17 names.
const char *const TextureFiles[17] =
{
    "Base_Texture_BigPoint.jpg", "Detail_Texture.jpg", "Water_Texture.jpg", "skyscraperwall.jpg",
    "skyscraperwall2.jpg", "tree.png", "preservativ.png", "rain.png", "tree3.png", "beard.jpg",
    "krilo_right.png", "krilo_left.png", "weads4.png", "weads5.png", "flower1.png", "flower2.png", "flower3.png",
};

const UINT TEXTURE_SIDE = 4;

// D3DX tells image formats by their content, so PNG content under a .jpg name loads as well.
bool SaveFlatTexture(IDirect3DDevice9 *pDevice, const std::string &strPath, D3DCOLOR Color)
{
    IDirect3DTexture9 *pTexture = NULL;
    if (FAILED(D3DXCreateTexture(pDevice, TEXTURE_SIDE, TEXTURE_SIDE, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture)))
        return false;
    D3DLOCKED_RECT Locked;
    pTexture->LockRect(0, &Locked, NULL, 0);
    // Pitch is in bytes and may exceed the width of a row, so rows are stepped in bytes and pixels
    // in D3DCOLOR.
    for (UINT y = 0; y < TEXTURE_SIDE; ++y)
        for (UINT x = 0; x < TEXTURE_SIDE; ++x)
            ((D3DCOLOR *)((BYTE *)Locked.pBits + y * Locked.Pitch))[x] = Color;
    pTexture->UnlockRect(0);
    const bool bSaved = SUCCEEDED(D3DXSaveTextureToFileA(strPath.c_str(), D3DXIFF_PNG, pTexture, NULL));
    pTexture->Release();
    return bSaved;
}

} // namespace

// Does its work once per process. The process id in the folder name keeps simultaneous test runs
// apart.
void UseTestDataFolder()
{
    static bool bReady = false;
    if (bReady) return;

    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    const std::string strFolder = std::string(szTemp) + "terrain_tests_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(strFolder.c_str(), NULL);
    CreateDirectoryA((strFolder + "\\Data").c_str(), NULL);
    // Has to precede the texture writes, whose paths are relative.
    SetCurrentDirectoryA(strFolder.c_str());

    IDirect3DDevice9 *pDevice = GetTestDevice();
    for (int i = 0; i < 17; ++i)
    {
        const D3DCOLOR Color = (i == 0) ? BASE_COLOR : (i == 1) ? DETAIL_COLOR : 0xFF808080;
        SaveFlatTexture(pDevice, std::string("Data\\") + TextureFiles[i], Color);
    }
    bReady = true;
}

// Writes one byte per sample, with x running fastest. nBytes can cut the file short, even to an
// empty one, but does not lengthen it.
void WriteHeightMap(const char *pszFile, ULONG nWidth, ULONG nHeight, const SampleFunction &fnSample, size_t nBytes)
{
    std::vector<BYTE> Samples;
    for (ULONG z = 0; z < nHeight; ++z)
        for (ULONG x = 0; x < nWidth; ++x) Samples.push_back(fnSample(x, z));
    if (nBytes < Samples.size()) Samples.resize(nBytes);

    FILE *pFile = fopen(pszFile, "wb");
    if (!Samples.empty()) fwrite(Samples.data(), 1, Samples.size(), pFile);
    fclose(pFile);
}

// Hashes the seed and the coordinates, so a sample does not depend on the order of calls and the
// Random15 stream stays untouched.
SampleFunction RandomSamples(unsigned int nSeed)
{
    return [nSeed](ULONG nX, ULONG nZ) {
        unsigned int n = nSeed ^ (nX * 2654435761u) ^ (nZ * 40503u + 0x9E3779B9u);
        n ^= n >> 15; n *= 0x2C1B3C6Du; n ^= n >> 12; n *= 0x297A2D39u; n ^= n >> 15;
        return (BYTE)(n & 0xFF);
    };
}

// Returns null if loading fails. Callers seed Random15 beforehand, because loading also places the
// scenery. The file name is reused, so a call replaces the earlier map.
std::unique_ptr<CTerrain> LoadTerrain(ULONG nWidth, ULONG nHeight, const SampleFunction &fnSample)
{
    UseTestDataFolder();
    WriteHeightMap("Data\\TestMap.raw", nWidth, nHeight, fnSample);
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    pTerrain->SetD3DDevice(GetTestDevice(), true);
    if (!pTerrain->LoadHeightMap("Data\\TestMap.raw", nWidth, nHeight)) return nullptr;
    return pTerrain;
}

// Vertices are copied as raw bytes, so CBlockVertex has to match the buffer's layout. If a lock
// fails, that list keeps its size but holds zeros.
CBlockGeometry ReadBlock(const CMesh &Mesh)
{
    CBlockGeometry Block;
    Block.Vertices.resize(Mesh.m_nVertexCount);
    Block.Indices.resize(Mesh.m_nIndexCount);
    void *pData = NULL;
    if (SUCCEEDED(Mesh.m_pVertexBuffer->Lock(0, 0, &pData, D3DLOCK_READONLY)))
    {
        memcpy(Block.Vertices.data(), pData, Block.Vertices.size() * sizeof(CBlockVertex));
        Mesh.m_pVertexBuffer->Unlock();
    }
    if (SUCCEEDED(Mesh.m_pIndexBuffer->Lock(0, 0, &pData, D3DLOCK_READONLY)))
    {
        memcpy(Block.Indices.data(), pData, Block.Indices.size() * sizeof(USHORT));
        Mesh.m_pIndexBuffer->Unlock();
    }
    return Block;
}

std::vector<CTriangle> StripTriangles(const std::vector<USHORT> &Indices)
{
    std::vector<CTriangle> Triangles;
    // Written as k + 2 < size, the test cannot underflow with fewer than three indices. The strip
    // 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3); triangles that repeat an index have no area and
    // are dropped.
    for (size_t k = 0; k + 2 < Indices.size(); ++k)
    {
        // Every second triangle of a strip is drawn with its first two vertices swapped.
        CTriangle Triangle = { { Indices[k], Indices[k + 1], Indices[k + 2] } };
        if (k % 2) std::swap(Triangle.n[0], Triangle.n[1]);
        if (Triangle.n[0] == Triangle.n[1] || Triangle.n[1] == Triangle.n[2] || Triangle.n[0] == Triangle.n[2])
            continue;
        Triangles.push_back(Triangle);
    }
    return Triangles;
}

// A block covers 36 cells, so 257 samples give 256 / 36 = 7 blocks in a row. The meshes are copied
// once, at construction.
CDrawnSurface::CDrawnSurface(const CTerrain &Terrain)
    : m_Terrain(Terrain), m_nBlocksX((Terrain.m_nMapWidth - 1) / 36)
{
    for (ULONG i = 0; i < Terrain.m_nMeshCount; ++i)
    {
        m_Blocks.push_back(ReadBlock(*Terrain.m_ppMeshes[i]));
        m_Triangles.push_back(StripTriangles(m_Blocks.back().Indices));
    }
}

// At 64 units a cell a block is 2304 wide, so x 5000 falls in block column 2. Where no triangle is
// found it returns false and leaves *pfHeight alone.
bool CDrawnSurface::HeightAt(float fX, float fZ, float *pfHeight) const
{
    const float fBlockX = 36.0f * m_Terrain.m_vecScale.x, fBlockZ = 36.0f * m_Terrain.m_vecScale.z;
    // Checked before the casts and the division: a negative value does not convert to ULONG, and
    // m_nBlocksX is a divisor.
    if (fX < 0.0f || fZ < 0.0f || m_nBlocksX == 0) return false;
    const ULONG bx = (ULONG)(fX / fBlockX), bz = (ULONG)(fZ / fBlockZ);
    const ULONG nBlocksZ = m_Terrain.m_nMeshCount / m_nBlocksX;
    if (bx >= m_nBlocksX || bz >= nBlocksZ) return false;

    const ULONG nBlock = bz * m_nBlocksX + bx;
    const std::vector<CBlockVertex> &V = m_Blocks[nBlock].Vertices;
    for (const CTriangle &T : m_Triangles[nBlock])
    {
        const CBlockVertex &a = V[T.n[0]], &b = V[T.n[1]], &c = V[T.n[2]];
        // Barycentric weights in the ground plane, with a little slack for points on an edge.
        const double fDet = (double)(b.x - a.x) * (c.z - a.z) - (double)(c.x - a.x) * (b.z - a.z);
        // w1 and w2 are the shares of b and c, and w0 is that of a; the point is inside when none
        // of them is negative.
        const double w1 = ((double)(fX - a.x) * (c.z - a.z) - (double)(c.x - a.x) * (fZ - a.z)) / fDet;
        const double w2 = ((double)(b.x - a.x) * (fZ - a.z) - (double)(fX - a.x) * (b.z - a.z)) / fDet;
        const double w0 = 1.0 - w1 - w2;
        const double fSlack = 1e-6;
        if (w0 >= -fSlack && w1 >= -fSlack && w2 >= -fSlack)
        {
            *pfHeight = (float)(w0 * a.y + w1 * b.y + w2 * c.y);
            return true;
        }
    }
    return false;
}

// 37 samples a side make exactly one block, flat at 960. A failed ASSERT here keeps the test body
// from running.
void CFlatTerrainTest::SetUp()
{
    m_pDevice = GetTestDevice();
    ASSERT_NE(m_pDevice, nullptr);
    m_pTerrain = LoadTerrain(37, 37, [](ULONG, ULONG) { return (BYTE)60; });
    ASSERT_NE(m_pTerrain, nullptr);
}
