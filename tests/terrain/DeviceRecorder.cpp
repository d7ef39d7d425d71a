/*
 * Records draws from memory and counts clears by putting two functions into a copy of the device's
 * method table. The constructor saves the original entries and points the device at the copy; the
 * two functions reach the live recorder through g_pRecorder and then forward through the saved
 * entries. The destructor points the device back, so the device must outlive the recorder.
 */
#include "DeviceRecorder.h"
#include <cstring>

namespace {

typedef HRESULT (WINAPI *DRAW_UP)(IDirect3DDevice9 *, D3DPRIMITIVETYPE, UINT, const void *, UINT);
typedef HRESULT (WINAPI *CLEAR)(IDirect3DDevice9 *, DWORD, const D3DRECT *, DWORD, D3DCOLOR, float, DWORD);

CDeviceRecorder *g_pRecorder = NULL;
DRAW_UP          g_pfnDrawPrimitiveUP = NULL;
CLEAR            g_pfnClear = NULL;

// A pointer to a virtual member holds 1 + the byte offset of its slot in the table (the compiler's ABI).
template <typename T> size_t Slot(T pfnMember)
{
    // Only the first word of the member pointer is read. With 4-byte pointers a value of 13 gives
    // slot (13 - 1) / 4 = 3.
    size_t nValue = 0;
    std::memcpy(&nValue, &pfnMember, sizeof(nValue));
    return (nValue - 1) / sizeof(void *);
}

UINT FanVertices(D3DPRIMITIVETYPE Type, UINT nPrimitives)
{
    // Two primitives read 4 vertices as a fan or strip and 6 as a list; other types give 0, so no
    // vertices are copied.
    switch (Type)
    {
    case D3DPT_TRIANGLEFAN: case D3DPT_TRIANGLESTRIP: return nPrimitives + 2;
    case D3DPT_TRIANGLELIST: return nPrimitives * 3;
    default: return 0;
    }
}

HRESULT WINAPI RecordDrawPrimitiveUP(IDirect3DDevice9 *pDevice, D3DPRIMITIVETYPE Type, UINT nPrimitives,
                                     const void *pData, UINT nStride)
{
    CRecordedDraw Draw = {};
    Draw.nPrimitives = nPrimitives;
    // Vertices of another stride are not copied, yet the draw is still recorded with its states.
    if (nStride == sizeof(CVertex))
    {
        const CVertex *pVertices = (const CVertex *)pData;
        Draw.Vertices.assign(pVertices, pVertices + FanVertices(Type, nPrimitives));
    }
    pDevice->GetTexture(0, &Draw.pTexture);
    if (Draw.pTexture) Draw.pTexture->Release();
    pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &Draw.nAlphaBlend);
    pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &Draw.nZWrite);
    pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &Draw.nStage1ColorOp);
    g_pRecorder->Draws.push_back(Draw);
    // Forwarding uses the saved entry; calling the method on pDevice would come back here without
    // end.
    return g_pfnDrawPrimitiveUP(pDevice, Type, nPrimitives, pData, nStride);
}

HRESULT WINAPI CountClear(IDirect3DDevice9 *pDevice, DWORD nRects, const D3DRECT *pRects, DWORD nFlags,
                          D3DCOLOR Color, float fZ, DWORD nStencil)
{
    ++g_pRecorder->nClears;
    return g_pfnClear(pDevice, nRects, pRects, nFlags, Color, fZ, nStencil);
}

} // namespace

CDeviceRecorder::CDeviceRecorder(IDirect3DDevice9 *pDevice)
    : m_pDevice(pDevice), m_ppOriginalTable(*(void ***)pDevice)
{
    // CreateQuery is the last method of the interface, so the copy spans all of its slots.
    const size_t nSlots = Slot(&IDirect3DDevice9::CreateQuery) + 1;
    m_Table.assign(m_ppOriginalTable, m_ppOriginalTable + nSlots);

    const size_t nDrawSlot = Slot(&IDirect3DDevice9::DrawPrimitiveUP), nClearSlot = Slot(&IDirect3DDevice9::Clear);
    g_pfnDrawPrimitiveUP = (DRAW_UP)m_Table[nDrawSlot];
    g_pfnClear = (CLEAR)m_Table[nClearSlot];
    m_Table[nDrawSlot]  = (void *)&RecordDrawPrimitiveUP;
    m_Table[nClearSlot] = (void *)&CountClear;

    // Set before the table is swapped, because both functions use it without a check.
    g_pRecorder = this;
    *(void ***)pDevice = m_Table.data();
}

CDeviceRecorder::~CDeviceRecorder()
{
    *(void ***)m_pDevice = m_ppOriginalTable;
    // Cleared after the original table is back, so neither function can meet a NULL recorder.
    g_pRecorder = NULL;
}
