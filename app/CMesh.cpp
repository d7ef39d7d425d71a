/*
 * Grows vertex and index arrays in system memory, then copies them into Direct3D 9 buffers and
 * measures the box around the positions. A mesh takes its format first, then room for vertices and
 * indices that the caller fills, then the build. The counts size both the copies and the buffers,
 * and they outlive copies that a build frees.
 */
#include "CMesh.h"
#include <cstring>
#include <cstdint>
#include <new>

namespace {

// The minimum starts at this value and the maximum at its negative, so the first vertex inside
// that range replaces both.
const float BOUNDS_START = 999999.0f;

// A copy's count and its size in bytes must both fit in 32 bits; a larger request fails like any
// allocation. The count is summed in 64 bits, so a request that would wrap it cannot slip through.
BYTE *NewBlock(ULONG nOldCount, ULONG nAddCount, ULONG nEntrySize)
{
    const uint64_t nEntries = (uint64_t)nOldCount + nAddCount;
    const uint64_t nBytes   = nEntries * nEntrySize;
    if (nEntries > 0xFFFFFFFFull || nBytes > 0xFFFFFFFFull) throw std::bad_alloc();
    return new BYTE[(size_t)nBytes];
}

} // namespace

CMesh::CMesh()
    : m_nVertexCount(0), m_pVertex(NULL), m_nIndexCount(0), m_pIndex(NULL),
      m_pVertexBuffer(NULL), m_pIndexBuffer(NULL), m_nStride(0), m_nFVFCode(0),
      m_BoundsMin(0.0f, 0.0f, 0.0f), m_BoundsMax(0.0f, 0.0f, 0.0f)
{
}

CMesh::~CMesh()
{
    Release();
}

// Leaves the vertex format and the bounds as they were; the zeroed counts let AddVertex and
// AddIndex start again from entry 0.
void CMesh::Release()
{
    ReleaseCopies();
    if (m_pVertexBuffer) m_pVertexBuffer->Release();
    if (m_pIndexBuffer)  m_pIndexBuffer->Release();
    m_pVertexBuffer = NULL;
    m_pIndexBuffer  = NULL;
    m_nVertexCount  = 0;
    m_nIndexCount   = 0;
}

void CMesh::SetVertexFormat(ULONG nFVFCode, BYTE nStride)
{
    m_nFVFCode = nFVFCode;
    m_nStride  = nStride;
}

// Returns the index of the first new vertex: with 8 present, adding 4 gives 8 and a count of 12.
// The new entries are uninitialised and the array moves, so pointers taken from m_pVertex earlier
// no longer hold.
long CMesh::AddVertex(ULONG nCount)
{
    // A throw here comes before any member changes, so the old copy and its count still match.
    BYTE *pNew = NewBlock(m_nVertexCount, nCount, m_nStride);
    if (m_pVertex)
    {
        memcpy(pNew, m_pVertex, (size_t)m_nVertexCount * m_nStride);
        delete[] m_pVertex;
    }
    m_pVertex = pNew;
    m_nVertexCount += nCount;
    return (long)(m_nVertexCount - nCount);
}

long CMesh::AddIndex(ULONG nCount)
{
    USHORT *pNew = (USHORT *)NewBlock(m_nIndexCount, nCount, sizeof(USHORT));
    if (m_pIndex)
    {
        memcpy(pNew, m_pIndex, (size_t)m_nIndexCount * sizeof(USHORT));
        // The block was allocated as BYTE, so it is deleted as BYTE.
        delete[] (BYTE *)m_pIndex;
    }
    m_pIndex = pNew;
    m_nIndexCount += nCount;
    return (long)(m_nIndexCount - nCount);
}

HRESULT CMesh::BuildBuffers(IDirect3DDevice9 *pDevice, bool bHardwareTnL, bool bReleaseCopies)
{
    const ULONG nUsage = D3DUSAGE_WRITEONLY | (bHardwareTnL ? 0 : D3DUSAGE_SOFTWAREPROCESSING);
    const UINT  nVertexBytes = m_nVertexCount * m_nStride;
    const UINT  nIndexBytes  = m_nIndexCount * sizeof(USHORT);

    // Without copies (a build that freed them already) there is nothing to fill the buffers from.
    if ((nVertexBytes && !m_pVertex) || (nIndexBytes && !m_pIndex)) return D3DERR_INVALIDCALL;

    if (m_pVertexBuffer) m_pVertexBuffer->Release();
    if (m_pIndexBuffer)  m_pIndexBuffer->Release();
    m_pVertexBuffer = NULL;
    m_pIndexBuffer  = NULL;

    HRESULT hRet = pDevice->CreateVertexBuffer(nVertexBytes, nUsage, m_nFVFCode, D3DPOOL_MANAGED, &m_pVertexBuffer, NULL);
    // The early returns skip the freeing of the copies, so a failed build can be tried again.
    if (FAILED(hRet)) return hRet;
    void *pVertex = NULL;
    hRet = m_pVertexBuffer->Lock(0, nVertexBytes, &pVertex, 0);
    if (FAILED(hRet)) return hRet;
    memcpy(pVertex, m_pVertex, nVertexBytes);
    m_pVertexBuffer->Unlock();

    hRet = pDevice->CreateIndexBuffer(nIndexBytes, nUsage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pIndexBuffer, NULL);
    if (FAILED(hRet)) return hRet;
    void *pIndex = NULL;
    hRet = m_pIndexBuffer->Lock(0, nIndexBytes, &pIndex, 0);
    if (FAILED(hRet)) return hRet;
    memcpy(pIndex, m_pIndex, nIndexBytes);
    m_pIndexBuffer->Unlock();

    // The bounds are read from the vertex copy, so this must run before the copies go.
    ComputeBounds();
    if (bReleaseCopies) ReleaseCopies();
    return D3D_OK;
}

// Only plain positions are three floats at the start of a vertex; other position types keep the old bounds.
void CMesh::ComputeBounds()
{
    const ULONG nPosition = m_nFVFCode & D3DFVF_POSITION_MASK;
    if (nPosition != D3DFVF_XYZ && nPosition != D3DFVF_XYZRHW) return;

    m_BoundsMin = D3DXVECTOR3(BOUNDS_START, BOUNDS_START, BOUNDS_START);
    m_BoundsMax = D3DXVECTOR3(-BOUNDS_START, -BOUNDS_START, -BOUNDS_START);
    for (ULONG i = 0; i < m_nVertexCount; ++i)
    {
        const float *pPos = (const float *)(m_pVertex + i * m_nStride);
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            if (m_BoundsMin[nAxis] > pPos[nAxis]) m_BoundsMin[nAxis] = pPos[nAxis];
            if (m_BoundsMax[nAxis] < pPos[nAxis]) m_BoundsMax[nAxis] = pPos[nAxis];
        }
    }
}

void CMesh::ReleaseCopies()
{
    delete[] m_pVertex;
    delete[] (BYTE *)m_pIndex;
    // The null pointers tell a later BuildBuffers that the copies are gone, and keep Release from
    // deleting them twice.
    m_pVertex = NULL;
    m_pIndex  = NULL;
}
