/*
 * Checks that the height a terrain answers for a point is the height of the triangle drawn there.
 * The first test reads one block's strip back from its mesh, shows that it covers the block's
 * cells without gaps, and compares GetHeight with CDrawnSurface at scattered points. The other
 * tests use sample functions simple enough to work out heights and normals by hand, up to the
 * map's edges and beyond. GetHeight takes the cell's split from its caller: neighbouring rows are
 * cut along opposite diagonals, so the flag passed in must match the parity of the row under the
 * point.
 */
#include "TerrainTestSupport.h"
#include "app/CMesh.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>

namespace {

// The cell row under a point, worked out here rather than asked of the terrain.
bool OddRow(float fZ, float fCell)
{
    // The cast drops the fraction, so this holds for z of zero or more: 3150.2 / 64 is 49.2, row
    // 49, odd. A negative odd row would leave -1 and count as even.
    return ((long)(fZ / fCell)) % 2 == 1;
}

} // namespace

TEST(CTerrainStrip, DrawsEveryCellAsTwoUpwardTrianglesThatTheHeightQueryFollows)
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, RandomSamples(11));
    ASSERT_NE(pTerrain, nullptr);

    // Block (bx 2, bz 1): a block away from the map's origin, so global and local rows differ.
    const ULONG nBlock = 1 * 7 + 2;
    const CBlockGeometry Block = ReadBlock(*pTerrain->m_ppMeshes[nBlock]);
    // 36 cell rows of 74 indices make 2664, and one extra index at each of the 35 turns makes
    // 2699. Each turn yields 3 zero-area triangles, 105 in all.
    ASSERT_EQ(Block.Indices.size(), 2699u);
    const std::vector<CTriangle> Triangles = StripTriangles(Block.Indices);
    EXPECT_EQ(Triangles.size(), 2592u) << "the other 105 of the 2697 are the turns' zero-area triangles";

    std::map<int, int> Covered;
    for (const CTriangle &T : Triangles)
    {
        const CBlockVertex &a = Block.Vertices[T.n[0]], &b = Block.Vertices[T.n[1]], &c = Block.Vertices[T.n[2]];
        // Seen from above, with counter-clockwise culling, a drawn triangle's normal points up.
        const D3DXVECTOR3 e1(b.x - a.x, b.y - a.y, b.z - a.z), e2(c.x - a.x, c.y - a.y, c.z - a.z);
        D3DXVECTOR3 vecNormal;
        D3DXVec3Cross(&vecNormal, &e1, &e2);
        ASSERT_GT(vecNormal.y, 0.0f) << "triangle " << T.n[0] << ", " << T.n[1] << ", " << T.n[2];

        // The starting values lie outside the block's columns and rows, 0 to 36, so the first
        // vertex replaces them.
        int nMinColumn = 99, nMaxColumn = -1, nMinRow = 99, nMaxRow = -1;
        for (USHORT n : T.n)
        {
            // Vertices are numbered along x, 37 to a row: vertex 73 is column 36 of row 1.
            nMinColumn = std::min(nMinColumn, n % 37); nMaxColumn = std::max(nMaxColumn, n % 37);
            nMinRow    = std::min(nMinRow, n / 37);    nMaxRow    = std::max(nMaxRow, n / 37);
        }
        ASSERT_EQ(nMaxColumn - nMinColumn, 1);
        ASSERT_EQ(nMaxRow - nMinRow, 1);
        // The smallest column and row name the cell, with 36 cells to a row. Counting per cell
        // shows up a gap or an overlap that the triangle total alone would miss.
        ++Covered[nMinRow * 36 + nMinColumn];
    }
    EXPECT_EQ(Covered.size(), 1296u);
    for (const auto &Cell : Covered) ASSERT_EQ(Cell.second, 2) << "cell " << Cell.first;

    // Points inside the block, half of them in odd rows: the query answers the drawn triangle's height.
    CDrawnSurface Surface(*pTerrain);
    // Block column 2 starts at sample 2 x 36 = 72 and block row 1 at sample 36, with 64 units per
    // cell. A block is 36 x 64 = 2304 units wide, hence the modulus below.
    const float fOriginX = 72.0f * 64.0f, fOriginZ = 36.0f * 64.0f;
    int nOddRows = 0;
    for (int i = 0; i < 400; ++i)
    {
        // The unequal fractions keep the points off the cell borders and off both diagonals, where
        // two triangles meet.
        const float fX = fOriginX + (float)((i * 7919) % 2304) + 0.37f;
        const float fZ = fOriginZ + (float)((i * 104729) % 2304) + 0.61f;
        float fDrawn = 0.0f;
        ASSERT_TRUE(Surface.HeightAt(fX, fZ, &fDrawn));
        const bool bOdd = OddRow(fZ, 64.0f);
        nOddRows += bOdd;
        ASSERT_NEAR(pTerrain->GetHeight(fX, fZ, bOdd), fDrawn, 0.01f) << "at " << fX << ", " << fZ;
    }
    // Without this check the loop could pass on one kind of row alone and leave the other diagonal
    // untested.
    EXPECT_GT(nOddRows, 100);
    EXPECT_LT(nOddRows, 300);
}

TEST(CTerrainHeight, InterpolatesTheTriangleOfTheRowsSplit)
{
    // At (32, 16) the point is 0.5 across and 0.25 up the cell. The even split runs from the near
    // right to the far left corner, so the height is 16 x 0.5 = 8. The odd split runs the other
    // way and gives 16 x (0.5 - 0.25) = 4.
    struct Case { float fX, fZ; bool bReverseQuad; float fHeight; const char *pszWhy; };
    const Case cases[] = {
        { 32.0f, 16.0f, false, 8.0f, "plain bilinear would give 6" },
        { 32.0f, 16.0f, true,  4.0f, "" },
        { 16.0f, 32.0f, false, 4.0f, "" },
        { 16.0f, 32.0f, true,  0.0f, "" },
        { 16.0f, 16.0f, false, 4.0f, "on the odd rows' diagonal" },
        { 16.0f, 16.0f, true,  0.0f, "" },
        { 64.0f,  0.0f, false, 16.0f, "on the raised sample itself" },
        { 64.0f,  0.0f, true,  16.0f, "" },
    };
    // One raised sample at column 1, row 0, of a 257 map: 64 units per cell, 16 per step.
    std::unique_ptr<CTerrain> pTerrain =
        LoadTerrain(257, 257, [](ULONG nX, ULONG nZ) { return (BYTE)(nX == 1 && nZ == 0 ? 1 : 0); });
    ASSERT_NE(pTerrain, nullptr);
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(pTerrain->GetHeight(c.fX, c.fZ, c.bReverseQuad), c.fHeight)
            << c.fX << ", " << c.fZ << (c.bReverseQuad ? " odd row " : " even row ") << c.pszWhy;

    std::unique_ptr<CTerrain> pFlat = LoadTerrain(257, 257, [](ULONG, ULONG) { return (BYTE)10; });
    ASSERT_NE(pFlat, nullptr);
    // The mirrored z stays on the map too, and 16383 falls in the last cell, 255, which ends at
    // 16384.
    for (float f : { 0.0f, 31.5f, 8000.25f, 16383.0f })
    {
        EXPECT_EQ(pFlat->GetHeight(f, 16383.0f - f, false), 160.0f) << f;
        EXPECT_EQ(pFlat->GetHeight(f, 16383.0f - f, true), 160.0f) << f;
    }
}

TEST(CTerrainHeight, AnswersZeroWhereNoCellLiesUnderThePoint)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // The range has to be judged before any conversion to an integer: -0.5 / 64 would truncate to
    // column 0, and NaN or 1e30 has no integer value at all.
    struct Case { float fX, fZ; const char *pszWhy; };
    const Case cases[] = {
        { -0.5f, 100.0f, "negative x" },
        { 100.0f, -1.0f, "negative z" },
        { 16384.0f, 100.0f, "the last column has no cell to its right" },
        { 100.0f, 16384.0f, "the last row has none beyond it" },
        { fNaN, 100.0f, "NaN" },
        { 100.0f, fNaN, "NaN" },
        { 1e30f, 100.0f, "beyond any integer" },
        { -1e30f, 100.0f, "" },
        { 100.0f, fInf, "" },
        { -fInf, 100.0f, "" },
        { 5e9f, 5e9f, "past 32 bits but a float" },
    };
    // Ground at 200 x 16 = 3200 everywhere keeps a refused point's 0 from being mistaken for a
    // real height.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, [](ULONG, ULONG) { return (BYTE)200; });
    ASSERT_NE(pTerrain, nullptr);
    EXPECT_EQ(pTerrain->GetHeight(16383.9f, 16383.9f, true), 3200.0f) << "the last cell still answers";
    std::unique_ptr<CTerrain> pEmpty(new CTerrain);
    for (const Case &c : cases)
    {
        EXPECT_EQ(pTerrain->GetHeight(c.fX, c.fZ, false), 0.0f) << c.fX << ", " << c.fZ << " " << c.pszWhy;
        EXPECT_EQ(pTerrain->GetHeight(c.fX, c.fZ, true), 0.0f) << c.fX << ", " << c.fZ << " " << c.pszWhy;
    }
    for (float f : { 0.0f, 0.5f, 100.0f, fNaN })
        EXPECT_EQ(pEmpty->GetHeight(f, f, false), 0.0f) << "a terrain without a map, at " << f;
}

TEST(CTerrainHeight, NormalsLeanAgainstTheSlopeAlsoOnTheLastColumnAndRow)
{
    // Ramps of 1 step per cell (16 units up over 128 units across on a 129 map).
    struct Case { SampleFunction fnSample; D3DXVECTOR3 vecNormal; const char *pszWhy; };
    const float fLean = 1.0f / sqrtf(1.0f + 64.0f);    // (16, 128) turned a quarter
    const Case cases[] = {
        { [](ULONG, ULONG) { return (BYTE)40; },            D3DXVECTOR3(0.0f, 1.0f, 0.0f),           "flat" },
        { [](ULONG nX, ULONG) { return (BYTE)nX; },         D3DXVECTOR3(-fLean, 8.0f * fLean, 0.0f), "rising to +x" },
        { [](ULONG, ULONG nZ) { return (BYTE)(200 - nZ); }, D3DXVECTOR3(0.0f, 8.0f * fLean, fLean),  "falling to +z" },
    };
    // Samples at column or row 128 have no neighbour beyond them, yet must give the same normal as
    // the inner ones on an even ramp.
    const ULONG nSamples[][2] = { { 0, 0 }, { 64, 30 }, { 128, 5 }, { 7, 128 }, { 128, 128 } };
    for (const Case &c : cases)
    {
        std::unique_ptr<CTerrain> pTerrain = LoadTerrain(129, 129, c.fnSample);
        ASSERT_NE(pTerrain, nullptr);
        for (const ULONG *n : nSamples)
        {
            const D3DXVECTOR3 vecNormal = pTerrain->GetHeightMapNormal(n[0], n[1]);
            EXPECT_NEAR(vecNormal.x, c.vecNormal.x, 1e-5f) << c.pszWhy << " at " << n[0] << ", " << n[1];
            EXPECT_NEAR(vecNormal.y, c.vecNormal.y, 1e-5f) << c.pszWhy << " at " << n[0] << ", " << n[1];
            EXPECT_NEAR(vecNormal.z, c.vecNormal.z, 1e-5f) << c.pszWhy << " at " << n[0] << ", " << n[1];
        }
        EXPECT_EQ(pTerrain->GetHeightMapNormal(129, 0), D3DXVECTOR3(0.0f, 1.0f, 0.0f)) << "outside the map";
        EXPECT_EQ(pTerrain->GetHeightMapNormal(0, 129), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    }
}
