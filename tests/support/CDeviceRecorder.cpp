/*
 * Logs the render state, stage state, FVF and DrawPrimitiveUP calls made on a device and counts
 * its clears, while passing each call on to the device's own method. The functions placed in the
 * table are free functions, so they reach the recorder and the saved methods through the globals
 * here. The constructor therefore fills those globals before it installs the table, and only one
 * recorder can be live at a time.
 */
#include "CDeviceRecorder.h"

namespace {

CDeviceRecorder *g_pRecorder = NULL;

CDeviceMethodTable::ENTRY<HRESULT, D3DRENDERSTATETYPE, DWORD>                   g_pfnSetRenderState = NULL;
CDeviceMethodTable::ENTRY<HRESULT, DWORD, D3DTEXTURESTAGESTATETYPE, DWORD>      g_pfnSetTextureStageState = NULL;
CDeviceMethodTable::ENTRY<HRESULT, DWORD>                                       g_pfnSetFVF = NULL;
CDeviceMethodTable::ENTRY<HRESULT, D3DPRIMITIVETYPE, UINT, const void *, UINT>  g_pfnDrawPrimitiveUP = NULL;
CDeviceMethodTable::ENTRY<HRESULT, DWORD, const D3DRECT *, DWORD, D3DCOLOR, float, DWORD> g_pfnClear = NULL;

// Vertices a draw of this type and primitive count reads.
UINT VertexCount(D3DPRIMITIVETYPE Type, UINT nPrimitives)
{
    switch (Type)
    {
    case D3DPT_POINTLIST:     return nPrimitives;
    case D3DPT_LINELIST:      return nPrimitives * 2;
    case D3DPT_LINESTRIP:     return nPrimitives + 1;
    case D3DPT_TRIANGLELIST:  return nPrimitives * 3;
    case D3DPT_TRIANGLESTRIP:
    // Each triangle after the first reuses two vertices, so 2 triangles read 4.
    case D3DPT_TRIANGLEFAN:   return nPrimitives + 2;
    // With 0 vertices the draw is still recorded, but with no bytes.
    default:                  return 0;
    }
}

// Runs before the call is passed on, so a call that the device rejects is logged too.
void RecordCall(CDeviceRecorder::CALL_KIND Kind, DWORD nArg0, DWORD nArg1 = 0, DWORD nArg2 = 0)
{
    const CDeviceRecorder::Call Record = { Kind, nArg0, nArg1, nArg2 };
    g_pRecorder->m_Calls.push_back(Record);
}

HRESULT WINAPI RecordSetRenderState(IDirect3DDevice9 *pDevice, D3DRENDERSTATETYPE State, DWORD nValue)
{
    RecordCall(CDeviceRecorder::CALL_RENDER_STATE, (DWORD)State, nValue);
    return g_pfnSetRenderState(pDevice, State, nValue);
}

HRESULT WINAPI RecordSetTextureStageState(IDirect3DDevice9 *pDevice, DWORD nStage, D3DTEXTURESTAGESTATETYPE State,
                                          DWORD nValue)
{
    RecordCall(CDeviceRecorder::CALL_STAGE_STATE, nStage, (DWORD)State, nValue);
    return g_pfnSetTextureStageState(pDevice, nStage, State, nValue);
}

HRESULT WINAPI RecordSetFVF(IDirect3DDevice9 *pDevice, DWORD nFVF)
{
    RecordCall(CDeviceRecorder::CALL_FVF, nFVF);
    return g_pfnSetFVF(pDevice, nFVF);
}

HRESULT WINAPI RecordDrawPrimitiveUP(IDirect3DDevice9 *pDevice, D3DPRIMITIVETYPE Type, UINT nPrimitives,
                                     const void *pData, UINT nStride)
{
    RecordCall(CDeviceRecorder::CALL_DRAW_UP, (DWORD)Type, nPrimitives, nStride);

    CDeviceRecorder::Draw Draw = {};
    Draw.Type        = Type;
    Draw.nPrimitives = nPrimitives;
    Draw.nStride     = nStride;
    // Index of the entry just pushed: after 5 earlier calls the size is 6 and nCall is 5, so
    // entries 0 to 4 came before this draw.
    Draw.nCall       = g_pRecorder->m_Calls.size() - 1;
    const BYTE *pBytes = (const BYTE *)pData;
    // Copied because the caller's memory need only last for the call. A strip of 2 triangles with
    // stride 24 copies (2 + 2) * 24 = 96 bytes.
    if (pBytes) Draw.Bytes.assign(pBytes, pBytes + VertexCount(Type, nPrimitives) * nStride);

    // The reads go through the table too, to the device's own methods: none of them is recorded.
    pDevice->GetTexture(0, &Draw.pTexture);
    // GetTexture added a reference. Dropping it at once leaves the texture's lifetime unchanged,
    // so the stored pointer does not keep the texture alive.
    if (Draw.pTexture) Draw.pTexture->Release();
    pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &Draw.nAlphaBlend);
    pDevice->GetRenderState(D3DRS_SRCBLEND, &Draw.nSrcBlend);
    pDevice->GetRenderState(D3DRS_DESTBLEND, &Draw.nDestBlend);
    pDevice->GetRenderState(D3DRS_CULLMODE, &Draw.nCullMode);
    pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &Draw.nZWrite);
    pDevice->GetTextureStageState(0, D3DTSS_ALPHAOP, &Draw.nStage0AlphaOp);
    pDevice->GetTextureStageState(0, D3DTSS_ALPHAARG1, &Draw.nStage0AlphaArg1);
    pDevice->GetTextureStageState(0, D3DTSS_ALPHAARG2, &Draw.nStage0AlphaArg2);
    pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &Draw.nStage1ColorOp);
    g_pRecorder->m_Draws.push_back(Draw);

    return g_pfnDrawPrimitiveUP(pDevice, Type, nPrimitives, pData, nStride);
}

// Clears stay out of m_Calls, so they don't shift the nCall indices.
HRESULT WINAPI CountClear(IDirect3DDevice9 *pDevice, DWORD nRects, const D3DRECT *pRects, DWORD nFlags,
                          D3DCOLOR Color, float fZ, DWORD nStencil)
{
    ++g_pRecorder->m_nClears;
    return g_pfnClear(pDevice, nRects, pRects, nFlags, Color, fZ, nStencil);
}

} // namespace

CDeviceRecorder::CDeviceRecorder(IDirect3DDevice9 *pDevice)
    : m_nClears(0), m_Table(pDevice)
{
    g_pfnSetRenderState       = m_Table.Replace(&IDirect3DDevice9::SetRenderState, &RecordSetRenderState);
    g_pfnSetTextureStageState = m_Table.Replace(&IDirect3DDevice9::SetTextureStageState, &RecordSetTextureStageState);
    g_pfnSetFVF               = m_Table.Replace(&IDirect3DDevice9::SetFVF, &RecordSetFVF);
    g_pfnDrawPrimitiveUP      = m_Table.Replace(&IDirect3DDevice9::DrawPrimitiveUP, &RecordDrawPrimitiveUP);
    g_pfnClear                = m_Table.Replace(&IDirect3DDevice9::Clear, &CountClear);

    // Must precede Install, since a recorded call dereferences this pointer.
    g_pRecorder = this;
    m_Table.Install();
}

CDeviceRecorder::~CDeviceRecorder()
{
    // This body runs before m_Table's destructor puts the device's table back, so no device call
    // may come between the two.
    g_pRecorder = NULL;
}
