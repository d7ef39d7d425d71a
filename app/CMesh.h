#pragma once
#include <d3dx9.h>

// One vertex buffer and one 16-bit index buffer, built from growable system-memory copies that the
// caller fills through m_pVertex and m_pIndex. Both buffers live in the managed pool, so they survive a
// device reset; the bounds enclose the vertex positions for the renderers' culling.
class CMesh
{
public:
             CMesh();
    virtual ~CMesh();

    void     Release();
    void     SetVertexFormat(ULONG nFVFCode, BYTE nStride);
    long     AddVertex(ULONG nCount);
    long     AddIndex(ULONG nCount);
    HRESULT  BuildBuffers(IDirect3DDevice9 *pDevice, bool bHardwareTnL, bool bReleaseCopies);

    ULONG                   m_nVertexCount;   // of the copy while it exists, else of the buffer
    BYTE                   *m_pVertex;        // m_nVertexCount x m_nStride bytes, owned
    ULONG                   m_nIndexCount;
    USHORT                 *m_pIndex;         // m_nIndexCount indices, owned
    IDirect3DVertexBuffer9 *m_pVertexBuffer;
    IDirect3DIndexBuffer9  *m_pIndexBuffer;
    BYTE                    m_nStride;
    ULONG                   m_nFVFCode;
    D3DXVECTOR3             m_BoundsMin;
    D3DXVECTOR3             m_BoundsMax;

private:
    void     ComputeBounds();
    void     ReleaseCopies();
};
