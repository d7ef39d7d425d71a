/*
 * Follows a terrain from its device through LoadHeightMap to Release and checks the members left
 * behind at each stage. A load needs a device first, then checks the size and the samples before
 * it reads textures, and builds the blocks last; the failing cases show where it stopped by which
 * pointers are still null. Sizes, strip indices and vertices are compared with values worked out
 * by hand. A load that fails on its textures keeps what it already holds, so Release has to cope
 * with a half-built terrain as well as a complete one.
 */
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "app/CMesh.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

SampleFunction Flat(BYTE nValue)
{
    // The value is captured by copy, because the returned function is called after the parameter
    // is gone.
    return [nValue](ULONG, ULONG) { return nValue; };
}

ULONG DeviceReferences(IDirect3DDevice9 *pDevice)
{
    // COM's Release returns the count that remains, so the pair reads the number of references and
    // leaves it unchanged.
    pDevice->AddRef();
    return pDevice->Release();
}

} // namespace

TEST(CTerrainLoad, ScalesAndBlocksFollowTheMapSizeAndRefusesSizesItCannotScale)
{
    struct Case { ULONG nWidth, nHeight; bool bLoads; float fScaleX, fScaleZ; ULONG nMeshes; const char *pszWhy; };
    // The scale is the whole quotient 512 / (samples - 1) times 32: for 37 samples 512 / 36 gives
    // 14, and 14 x 32 = 448. For 514 it gives 0. Blocks are whole groups of 36 cells: 128 / 36
    // gives 3 each way on a 129 map, 9 in all, and the cells left over get no block.
    const Case cases[] = {
        {   2,   2, true,  16384.0f, 16384.0f,   0, "one cell, no block" },
        {  37,  37, true,    448.0f,   448.0f,   1, "512 / 36 loses its remainder" },
        { 129, 129, true,    128.0f,   128.0f,   9, "" },
        { 257, 257, true,     64.0f,    64.0f,  49, "the game's map: 7 x 7 blocks" },
        { 513, 513, true,     32.0f,    32.0f, 196, "the largest map" },
        { 129,  37, true,    128.0f,   448.0f,   3, "width and height apart: 3 blocks across, 1 down" },
        { 301,  30, true,     32.0f,   544.0f,   0, "301 gives 1 x 32 over 300 cells; 30 rows make no block row" },
        {   0, 257, false,    0.0f,     0.0f,   0, "no samples per row" },
        {   1, 257, false,    0.0f,     0.0f,   0, "one sample per row would divide by zero" },
        { 257,   1, false,    0.0f,     0.0f,   0, "one row would divide by zero" },
        { 514, 257, false,    0.0f,     0.0f,   0, "a scale of 0 would put the map on one line" },
        { 257, 514, false,    0.0f,     0.0f,   0, "" },
    };
    UseTestDataFolder();
    for (const Case &c : cases)
    {
        const std::string strCase = std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight) + ": " + c.pszWhy;
        // The file is written to the size of each case, so a refusal comes from the dimensions and
        // not from a short file.
        WriteHeightMap("Data\\Sized.raw", c.nWidth, c.nHeight, Flat(7));
        std::unique_ptr<CTerrain> pTerrain(new CTerrain);
        pTerrain->SetD3DDevice(GetTestDevice(), true);
        ASSERT_EQ(pTerrain->LoadHeightMap("Data\\Sized.raw", c.nWidth, c.nHeight), c.bLoads) << strCase;
        if (!c.bLoads)
        {
            EXPECT_EQ(pTerrain->m_nMapWidth, 0u) << strCase;
            EXPECT_EQ(pTerrain->m_pHeightMap, nullptr) << strCase;
            EXPECT_EQ(pTerrain->m_pBaseTexture, nullptr) << strCase << ": refused before any texture";
            continue;
        }
        EXPECT_EQ(pTerrain->m_vecScale.x, c.fScaleX) << strCase;
        EXPECT_EQ(pTerrain->m_vecScale.y, 16.0f) << strCase;
        EXPECT_EQ(pTerrain->m_vecScale.z, c.fScaleZ) << strCase;
        EXPECT_EQ(pTerrain->m_nMeshCount, c.nMeshes) << strCase;
        EXPECT_NE(pTerrain->m_ppMeshes, nullptr) << strCase << ": even an empty block array exists";
        for (ULONG i = 0; i < pTerrain->m_nMeshCount; ++i)
        {
            const CMesh &Mesh = *pTerrain->m_ppMeshes[i];
            // A block of 36 x 36 cells has 37 x 37 = 1369 vertices, its border samples shared with
            // the neighbouring blocks.
            ASSERT_EQ(Mesh.m_nVertexCount, 1369u) << strCase;
            ASSERT_EQ(Mesh.m_nIndexCount, 2699u) << strCase;
            ASSERT_NE(Mesh.m_pIndexBuffer, nullptr) << strCase;
            ASSERT_EQ(Mesh.m_pVertex, nullptr) << strCase << ": the system-memory copies are freed";
        }
        EXPECT_EQ(pTerrain->m_nFlapDirection, 1) << strCase << ": the flap starts after every build";
    }
}

TEST(CTerrainLoad, BlocksHoldTheStripAndVerticesOfTheirSamples)
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, RandomSamples(3));
    ASSERT_NE(pTerrain, nullptr);
    // A strip draws two triangles fewer than it has indices: 2699 - 2.
    EXPECT_EQ(pTerrain->m_nPrimitiveCount, 2697u);
    EXPECT_EQ(pTerrain->m_ppMeshes[0]->m_nFVFCode, 0x202u);
    // Position and two texture coordinate pairs are seven floats of 4 bytes each.
    EXPECT_EQ(pTerrain->m_ppMeshes[0]->m_nStride, 28);

    const CBlockGeometry First = ReadBlock(*pTerrain->m_ppMeshes[0]);
    // The strip takes the near and the far vertex of each column in turn; the far one is 37
    // higher.
    const USHORT nStart[] = { 0, 37, 1, 38 };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(First.Indices[i], nStart[i]) << "index " << i;
    // 36 and 73 end row 0, and a single extra 73 follows. Row 1 then starts with 73 and 110 and
    // runs back to the left. Walking left mirrors the triangles, and the odd number of extra
    // indices shifts the strip's alternating winding by one, so they still face up.
    const USHORT nTurn[] = { 36, 73, 73, 73, 110, 72, 109 };
    for (int i = 0; i < 7; ++i) EXPECT_EQ(First.Indices[72 + i], nTurn[i]) << "index " << 72 + i;
    // Row 35 is odd and so runs to the left: 35 x 37 = 1295 and 36 x 37 = 1332 are its column 0.
    EXPECT_EQ(First.Indices[2697], 1295) << "the strip ends on the last row's left end";
    EXPECT_EQ(First.Indices[2698], 1332);

    // The last block ends at sample (252, 252): the far four cells of the map have no ground.
    const CBlockGeometry Last = ReadBlock(*pTerrain->m_ppMeshes[48]);
    // Vertex 1368 is the last of the 1369. Block 48 is column 6 of row 6, so it starts at sample
    // 216 and ends at 252, and 252 x 64 = 16128.
    const CBlockVertex &Corner = Last.Vertices[1368];
    const float fHeight = (float)pTerrain->m_pHeightMap[252 * 257 + 252] * 16.0f;
    EXPECT_EQ(Corner.x, 16128.0f);
    EXPECT_EQ(Corner.y, fHeight);
    EXPECT_EQ(Corner.z, 16128.0f);
    // The first texture pair stretches once over the map's 256 cells. The second counts one repeat
    // for every 6 cells here: 252 / 6 = 42.
    EXPECT_FLOAT_EQ(Corner.tu0, 252.0f / 256.0f);
    EXPECT_FLOAT_EQ(Corner.tv0, 252.0f / 256.0f);
    EXPECT_FLOAT_EQ(Corner.tu1, 42.0f);
    EXPECT_FLOAT_EQ(Corner.tv1, 42.0f);
    EXPECT_EQ(pTerrain->m_ppMeshes[48]->m_BoundsMax.x, 16128.0f);

    // Block (bx 1, bz 2) starts at sample (36, 72): the rows of blocks run along z.
    const CBlockGeometry Block = ReadBlock(*pTerrain->m_ppMeshes[2 * 7 + 1]);
    EXPECT_EQ(Block.Vertices[0].x, 36.0f * 64.0f);
    EXPECT_EQ(Block.Vertices[0].z, 72.0f * 64.0f);
    EXPECT_EQ(Block.Vertices[0].y, (float)pTerrain->m_pHeightMap[72 * 257 + 36] * 16.0f);
    EXPECT_EQ(Block.Vertices[1].x, 37.0f * 64.0f) << "vertex 1 is the next column";
}

TEST(CTerrainLoad, AMissingOrShortFileLeavesNoSamples)
{
    UseTestDataFolder();
    // The last argument limits the bytes written to 66048, where the map needs 66049.
    WriteHeightMap("Data\\Short.raw", 257, 257, Flat(9), 257 * 257 - 1);
    struct Case { const char *pszFile; const char *pszWhy; };
    const Case cases[] = {
        { "Data\\Short.raw",   "one byte short of the map" },
        { "Data\\Missing.raw", "no such file" },
    };
    for (const Case &c : cases)
    {
        std::unique_ptr<CTerrain> pTerrain(new CTerrain);
        pTerrain->SetD3DDevice(GetTestDevice(), true);
        EXPECT_FALSE(pTerrain->LoadHeightMap(c.pszFile, 257, 257)) << c.pszWhy;
        EXPECT_EQ(pTerrain->m_pHeightMap, nullptr) << c.pszWhy;
        // Width and sample pointer stay empty together, so the height query below finds no map and
        // answers 0.
        EXPECT_EQ(pTerrain->m_nMapWidth, 0u) << c.pszWhy;
        EXPECT_EQ(pTerrain->GetHeight(100.0f, 100.0f, false), 0.0f) << c.pszWhy;
        EXPECT_EQ(pTerrain->m_pBaseTexture, nullptr) << c.pszWhy;
        EXPECT_EQ(pTerrain->m_ppMeshes, nullptr) << c.pszWhy;
    }
}

TEST(CTerrainLoad, AMissingTextureFailsTheLoadAfterTheSamplesAndTheTexturesBeforeIt)
{
    UseTestDataFolder();
    // Nothing draws with this texture, yet the load needs every one of the files.
    ASSERT_TRUE(MoveFileA("Data\\beard.jpg", "Data\\beard.moved"));
    WriteHeightMap("Data\\Map.raw", 37, 37, Flat(9));
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    pTerrain->SetD3DDevice(GetTestDevice(), true);
    const bool bLoaded = pTerrain->LoadHeightMap("Data\\Map.raw", 37, 37);
    // The file gets its name back before anything is checked, since the other loads need it too.
    MoveFileA("Data\\beard.moved", "Data\\beard.jpg");

    EXPECT_FALSE(bLoaded);
    // The load stops at the first texture it misses and does not undo its work: samples and
    // earlier textures stay, later ones and the blocks remain null.
    EXPECT_NE(pTerrain->m_pHeightMap, nullptr);
    EXPECT_NE(pTerrain->m_pBaseTexture, nullptr);
    EXPECT_NE(pTerrain->m_pTreeTexture[1], nullptr) << "the seventh texture in load order";
    EXPECT_EQ(pTerrain->m_pBeardTexture, nullptr);
    EXPECT_EQ(pTerrain->m_pWingTexture[1], nullptr);
    EXPECT_EQ(pTerrain->m_ppMeshes, nullptr);

    // Release is what clears up after the failed load, though no blocks were ever built.
    pTerrain->Release();
    EXPECT_EQ(pTerrain->m_pBaseTexture, nullptr);
    EXPECT_EQ(pTerrain->m_pHeightMap, nullptr);
}

TEST(CTerrainLoad, LoadsEveryTextureAndRefusesASecondLoadOrOneWithoutDevice)
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(37, 37, Flat(9));
    ASSERT_NE(pTerrain, nullptr);
    IDirect3DTexture9 *const pTextures[17] = {
        pTerrain->m_pBaseTexture, pTerrain->m_pDetailTexture, pTerrain->m_pWaterTexture,
        pTerrain->m_pWallTexture[0], pTerrain->m_pWallTexture[1], pTerrain->m_pTreeTexture[0],
        pTerrain->m_pTreeTexture[1], pTerrain->m_pSpareTexture, pTerrain->m_pRainTexture,
        pTerrain->m_pBeardTexture, pTerrain->m_pWingTexture[0], pTerrain->m_pWingTexture[1],
        pTerrain->m_pWeedTexture[0], pTerrain->m_pWeedTexture[1], pTerrain->m_pFlowerTexture[0],
        pTerrain->m_pFlowerTexture[1], pTerrain->m_pFlowerTexture[2],
    };
    for (int i = 0; i < 17; ++i) EXPECT_NE(pTextures[i], nullptr) << "texture " << i;

    // A second load on a loaded terrain changes nothing.
    CMesh **ppMeshes = pTerrain->m_ppMeshes;
    BYTE *pSamples = pTerrain->m_pHeightMap;
    // The size differs from the loaded 37 on purpose: a load that went ahead would show in the
    // width as well as in the pointers.
    EXPECT_FALSE(pTerrain->LoadHeightMap("Data\\TestMap.raw", 257, 257));
    EXPECT_EQ(pTerrain->m_ppMeshes, ppMeshes);
    EXPECT_EQ(pTerrain->m_pHeightMap, pSamples);
    EXPECT_EQ(pTerrain->m_nMapWidth, 37u);

    std::unique_ptr<CTerrain> pNoDevice(new CTerrain);
    // The missing device is noticed before any samples are kept, so the terrain is still as empty
    // as a new one.
    EXPECT_FALSE(pNoDevice->LoadHeightMap("Data\\TestMap.raw", 37, 37));
    EXPECT_EQ(pNoDevice->m_nMapWidth, 0u);
    EXPECT_EQ(pNoDevice->m_pHeightMap, nullptr);
}

TEST(CTerrainLifecycle, HoldsOneDeviceReferenceUntilReleaseAndReleasesOnce)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    UseTestDataFolder();
    // The test device is shared, so the count is compared with this starting value and not with a
    // fixed number.
    const ULONG nBefore = DeviceReferences(pDevice);

    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    EXPECT_TRUE(pTerrain->m_bSinglePass);
    EXPECT_EQ(pTerrain->m_vecScale, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(pTerrain->m_Trees[0].type, 0) << "records start empty";
    EXPECT_EQ(pTerrain->m_vecRain[1999], D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    pTerrain->SetD3DDevice(NULL, true);
    EXPECT_EQ(pTerrain->m_pD3DDevice, nullptr);
    EXPECT_FALSE(pTerrain->m_bHardwareTnL) << "a NULL device changes nothing";

    pTerrain->SetD3DDevice(pDevice, false);
    EXPECT_EQ(DeviceReferences(pDevice), nBefore + 1);
    WriteHeightMap("Data\\Map.raw", 37, 37, Flat(9));
    ASSERT_TRUE(pTerrain->LoadHeightMap("Data\\Map.raw", 37, 37));

    // False is the opposite of the initial value, so finding it after Release shows that the mode
    // was kept and not reset.
    pTerrain->SetSinglePass(false);
    pTerrain->Release();
    // The second call must find nothing left to give back; dropping the device again would leave
    // the count one below nBefore.
    pTerrain->Release();
    EXPECT_EQ(DeviceReferences(pDevice), nBefore);
    EXPECT_EQ(pTerrain->m_pD3DDevice, nullptr);
    EXPECT_EQ(pTerrain->m_ppMeshes, nullptr);
    EXPECT_EQ(pTerrain->m_nMeshCount, 0u);
    EXPECT_EQ(pTerrain->m_pRainTexture, nullptr);
    EXPECT_FALSE(pTerrain->m_bSinglePass) << "the pass mode lives on across builds";
    EXPECT_EQ(pTerrain->m_vecScale.x, 448.0f) << "and so does the scale";

    // A released terrain loads again once it has a device.
    pTerrain->SetD3DDevice(pDevice, true);
    EXPECT_TRUE(pTerrain->LoadHeightMap("Data\\Map.raw", 37, 37));
}
