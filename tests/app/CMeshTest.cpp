/*
 * Exercises a mesh through its whole life: set the vertex format, add vertices and indices, write
 * them through the public pointers, build Direct3D 9 buffers and release. The vertex types are
 * checked first, because the casts on the raw vertex bytes hold only if struct, stride and format
 * code agree. FillBox gives the later tests one known shape, so bounds and buffer sizes can be
 * stated as plain numbers. Tests that build buffers need the shared test device and stop early
 * without it; the others work on memory alone.
 */
#include "app/CMesh.h"
#include "app/CVertex.h"
#include "app/CTerrainVertex.h"
#include "app/CSceneObject.h"
#include "TestDevice.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <new>

namespace {

// Eight corners at x and z +-3, y 0 or 20, with a box's twelve triangles.
void FillBox(CMesh &Mesh)
{
    // The format comes first because the stride decides how many bytes each added vertex takes.
    Mesh.SetVertexFormat(VERTEX_FVF, VERTEX_STRIDE);
    const long nFirst = Mesh.AddVertex(8);
    // The copy is a byte pointer, so it is cast before nFirst is added, to step by whole vertices.
    // It is read after AddVertex, since growing may replace the copy.
    CVertex *pVertex = (CVertex *)Mesh.m_pVertex + nFirst;
    // The low three bits of i pick the corner: i = 5 is binary 101, which gives x 3, y 0, z 3.
    for (int i = 0; i < 8; ++i)
        pVertex[i] = CVertex((i & 1) ? 3.0f : -3.0f, (i & 2) ? 20.0f : 0.0f, (i & 4) ? 3.0f : -3.0f, 0xFF00FF00, 0, 0);
    // These indices count from vertex 0 and nFirst is not added to them, so the box must be the
    // first thing put into the mesh.
    const USHORT nBox[36] = { 0,2,3, 0,3,1, 4,5,7, 4,7,6, 0,1,5, 0,5,4, 2,6,7, 2,7,3, 0,4,6, 0,6,2, 1,3,7, 1,7,5 };
    const long nIndex = Mesh.AddIndex(36);
    for (int i = 0; i < 36; ++i) Mesh.m_pIndex[nIndex + i] = nBox[i];
}

} // namespace

TEST(CVertexTypes, HaveTheLayoutsTheirFormatCodesDescribe)
{
    // Vertices are laid end to end by the stride, so one byte of padding in the struct would shift
    // every vertex after the first.
    EXPECT_EQ(sizeof(CVertex), (size_t)VERTEX_STRIDE);
    EXPECT_EQ(sizeof(CTerrainVertex), (size_t)TERRAIN_VERTEX_STRIDE);

    // The format codes fix the order of the fields: position, colour, then the texture coordinates.
    EXPECT_EQ(offsetof(CVertex, x), 0u);
    EXPECT_EQ(offsetof(CVertex, y), 4u);
    EXPECT_EQ(offsetof(CVertex, z), 8u);
    EXPECT_EQ(offsetof(CVertex, diffuse), 12u);
    EXPECT_EQ(offsetof(CVertex, tu), 16u);
    EXPECT_EQ(offsetof(CVertex, tv), 20u);
    EXPECT_EQ(offsetof(CTerrainVertex, x), 0u);
    EXPECT_EQ(offsetof(CTerrainVertex, y), 4u);
    EXPECT_EQ(offsetof(CTerrainVertex, z), 8u);
    EXPECT_EQ(offsetof(CTerrainVertex, tu0), 12u);
    EXPECT_EQ(offsetof(CTerrainVertex, tv0), 16u);
    EXPECT_EQ(offsetof(CTerrainVertex, tu1), 20u);
    EXPECT_EQ(offsetof(CTerrainVertex, tv1), 24u);
    // D3DX works the size out from the format code alone, which ties the code to the stride
    // without going through the struct.
    EXPECT_EQ(D3DXGetFVFVertexSize(VERTEX_FVF), (UINT)VERTEX_STRIDE);
    EXPECT_EQ(D3DXGetFVFVertexSize(TERRAIN_VERTEX_FVF), (UINT)TERRAIN_VERTEX_STRIDE);
    EXPECT_EQ(CVertex().diffuse, 0xFF000000u) << "a default vertex is opaque black";

    CSceneObject Object;
    D3DXMATRIX mtxIdentity;
    D3DXMatrixIdentity(&mtxIdentity);
    EXPECT_TRUE(Object.m_mtxWorld == mtxIdentity);
    EXPECT_EQ(Object.m_pMesh, nullptr);
}

TEST(CMesh, AddingGrowsTheCopiesAndKeepsWhatWasWritten)
{
    CMesh Mesh;
    Mesh.SetVertexFormat(VERTEX_FVF, VERTEX_STRIDE);
    // An add answers the index of the first new entry, which is the count before the call.
    EXPECT_EQ(Mesh.AddVertex(8), 0);
    ((CVertex *)Mesh.m_pVertex)[7].x = 42.0f;
    EXPECT_EQ(Mesh.AddVertex(8), 8);
    EXPECT_EQ(Mesh.m_nVertexCount, 16u);
    // The pointer is read again from the mesh, as the second add may have moved the copy; the 42
    // must have moved with it.
    EXPECT_EQ(((CVertex *)Mesh.m_pVertex)[7].x, 42.0f);
    EXPECT_EQ(Mesh.AddIndex(3), 0);
    EXPECT_EQ(Mesh.AddIndex(0), 3) << "a zero-sized add still answers the position";
}

TEST(CMesh, ACountOrCopyBeyond32BitsFailsAsAnAllocationAndChangesNothing)
{
    // Eight entries are there already; each request would take the count or the copy's bytes past 32 bits.
    struct Case { bool bIndices; ULONG nCount; const char *pszWhy; };
    // With 8 entries present, 0xFFFFFFF9 + 8 wraps to 1. At 24 bytes a vertex, the second row
    // makes 178956986 vertices, or 4294967664 bytes, 368 past 32 bits. The last row makes
    // 0x80000004 indices, whose two bytes each wrap to 8.
    const Case cases[] = {
        { false, 0xFFFFFFF9u,                        "the vertex count wraps to 1" },
        { false, 0xFFFFFFF0u / VERTEX_STRIDE + 8,    "the vertex count fits, its bytes do not" },
        { true,  0xFFFFFFF9u,                        "the index count wraps to 1" },
        { true,  0x7FFFFFFCu,                        "the index count fits, its bytes do not" },
    };
    for (const Case &c : cases)
    {
        CMesh Mesh;
        Mesh.SetVertexFormat(VERTEX_FVF, VERTEX_STRIDE);
        Mesh.AddVertex(8);
        Mesh.AddIndex(8);
        // Equal pointers afterwards show that the old copies were neither replaced nor cleared by
        // the failed add.
        BYTE *pVertexBefore = Mesh.m_pVertex;
        USHORT *pIndexBefore = Mesh.m_pIndex;
        if (c.bIndices)
            EXPECT_THROW(Mesh.AddIndex(c.nCount), std::bad_alloc) << c.pszWhy;
        else
            EXPECT_THROW(Mesh.AddVertex(c.nCount), std::bad_alloc) << c.pszWhy;
        EXPECT_EQ(Mesh.m_nVertexCount, 8u) << c.pszWhy;
        EXPECT_EQ(Mesh.m_nIndexCount, 8u) << c.pszWhy;
        EXPECT_EQ(Mesh.m_pVertex, pVertexBefore) << c.pszWhy;
        EXPECT_EQ(Mesh.m_pIndex, pIndexBefore) << c.pszWhy;
    }
}

TEST(CMesh, BuildFillsManagedBuffersComputesBoundsAndFreesTheCopies)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CMesh Mesh;
    FillBox(Mesh);
    // The first flag states hardware vertex processing, the second asks for the copies to be freed
    // after the build.
    ASSERT_EQ(Mesh.BuildBuffers(pDevice, true, true), D3D_OK);

    EXPECT_EQ(Mesh.m_pVertex, nullptr);
    EXPECT_EQ(Mesh.m_pIndex, nullptr);
    EXPECT_EQ(Mesh.m_nVertexCount, 8u);
    EXPECT_EQ(Mesh.m_nIndexCount, 36u);
    EXPECT_TRUE(Mesh.m_BoundsMin == D3DXVECTOR3(-3, 0, -3));
    EXPECT_TRUE(Mesh.m_BoundsMax == D3DXVECTOR3(3, 20, 3));

    D3DVERTEXBUFFER_DESC VertexDesc;
    Mesh.m_pVertexBuffer->GetDesc(&VertexDesc);
    EXPECT_EQ(VertexDesc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(VertexDesc.Size, 8u * VERTEX_STRIDE);
    EXPECT_EQ(VertexDesc.FVF, VERTEX_FVF);
    EXPECT_EQ(VertexDesc.Usage, (DWORD)D3DUSAGE_WRITEONLY);
    D3DINDEXBUFFER_DESC IndexDesc;
    Mesh.m_pIndexBuffer->GetDesc(&IndexDesc);
    EXPECT_EQ(IndexDesc.Format, D3DFMT_INDEX16);
    // 36 indices of two bytes each.
    EXPECT_EQ(IndexDesc.Size, 72u);

    // Without hardware vertex processing the buffers are made for software processing.
    CMesh Software;
    FillBox(Software);
    ASSERT_EQ(Software.BuildBuffers(pDevice, false, true), D3D_OK);
    Software.m_pVertexBuffer->GetDesc(&VertexDesc);
    EXPECT_EQ(VertexDesc.Usage, (DWORD)(D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING));

    // After the copies are gone, a new add starts from the kept count.
    EXPECT_EQ(Mesh.AddVertex(8), 8);
    EXPECT_EQ(Mesh.m_nVertexCount, 16u);
}

TEST(CMesh, BlendWeightPositionsKeepTheOldBoundsAndAFreedMeshIsNotReadAgain)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CMesh Mesh;
    FillBox(Mesh);
    // A marker the box could never produce, as its own minimum is (-3, 0, -3); finding it again
    // proves the bounds were not computed.
    Mesh.m_BoundsMin = D3DXVECTOR3(7, 7, 7);
    // This format is three position floats and one blend weight, 16 bytes in all.
    Mesh.SetVertexFormat(D3DFVF_XYZB1, 16);
    Mesh.m_nVertexCount = 12;   // 8 x 24 bytes hold 12 vertices of 16
    ASSERT_EQ(Mesh.BuildBuffers(pDevice, true, true), D3D_OK);
    EXPECT_TRUE(Mesh.m_BoundsMin == D3DXVECTOR3(7, 7, 7));

    // Building again without copies must not read the freed ones.
    EXPECT_TRUE(FAILED(Mesh.BuildBuffers(pDevice, true, true)));
}

TEST(CMesh, ReleaseEmptiesTheMeshButKeepsFormatAndBounds)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CMesh Mesh;
    Mesh.Release();   // a fresh mesh releases without harm
    FillBox(Mesh);
    ASSERT_EQ(Mesh.BuildBuffers(pDevice, true, false), D3D_OK);
    EXPECT_NE(Mesh.m_pVertex, nullptr) << "copies kept on request";

    // The extra reference keeps the buffer alive past the mesh's Release, so its count can still
    // be read. If the mesh gave back its reference, this one is the last and Release answers 0.
    Mesh.m_pVertexBuffer->AddRef();
    IDirect3DVertexBuffer9 *pBuffer = Mesh.m_pVertexBuffer;
    Mesh.Release();
    EXPECT_EQ(pBuffer->Release(), 0u) << "the mesh gave back its own reference";
    EXPECT_EQ(Mesh.m_nVertexCount, 0u);
    EXPECT_EQ(Mesh.m_pVertexBuffer, nullptr);
    EXPECT_EQ(Mesh.m_pVertex, nullptr);
    EXPECT_EQ(Mesh.m_nStride, VERTEX_STRIDE);
    EXPECT_TRUE(Mesh.m_BoundsMax == D3DXVECTOR3(3, 20, 3));
    // Releasing twice has to work as well, now on a mesh that once held buffers.
    Mesh.Release();
}
