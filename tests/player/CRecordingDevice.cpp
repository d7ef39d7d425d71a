/*
 * Wraps a Direct3D 9 device and keeps a log of four kinds of calls: render states, texture stage
 * states, vertex formats and draws from user memory. Those four append an entry to m_Calls and
 * then pass the call on; the other methods only forward their arguments and hand back the wrapped
 * device's answer. The wrapped device therefore behaves as if it were called directly, while the
 * log keeps the order in which the four kinds were mixed. An entry holds its kind, three numbers
 * whose meaning depends on the kind, and a byte copy that only draws fill. m_pDevice must stay
 * valid as long as calls come in.
 */
#include "CRecordingDevice.h"

namespace {

// Vertices a draw of this type and primitive count reads.
UINT VertexCount(D3DPRIMITIVETYPE PrimitiveType, UINT nPrimitives)
{
    switch (PrimitiveType)
    {
    case D3DPT_POINTLIST:     return nPrimitives;
    case D3DPT_LINELIST:      return nPrimitives * 2;
    // The first line needs two vertices and each further one adds a single vertex, so 3 lines read
    // 4.
    case D3DPT_LINESTRIP:     return nPrimitives + 1;
    case D3DPT_TRIANGLELIST:  return nPrimitives * 3;
    // Both need three vertices for the first triangle and one more for each that follows, hence
    // the shared result.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:   return nPrimitives + 2;
    // A type not listed gives 0, so DrawPrimitiveUP logs the call with an empty byte copy and
    // still forwards it.
    default:                  return 0;
    }
}

} // namespace

// The entry is made before the call goes on, so a state that the device refuses is in the log as
// well. Success has to be judged from the returned result, not from the log.
STDMETHODIMP CRecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // The first number is the state, the second its value; the third is unused and stays 0.
    Call Record = { CALL_RENDER_STATE, (DWORD)State, Value, 0, std::vector<BYTE>() };
    m_Calls.push_back(Record);
    return m_pDevice->SetRenderState(State, Value);
}

// Uses all three numbers, with the stage first. A search for a type has to compare the stage too,
// since the same type can be set on several stages.
STDMETHODIMP CRecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    Call Record = { CALL_STAGE_STATE, Stage, (DWORD)Type, Value, std::vector<BYTE>() };
    m_Calls.push_back(Record);
    return m_pDevice->SetTextureStageState(Stage, Type, Value);
}

// Only the first number is used. A layout chosen through SetVertexDeclaration leaves no such
// entry.
STDMETHODIMP CRecordingDevice::SetFVF(DWORD FVF)
{
    Call Record = { CALL_FVF, FVF, 0, 0, std::vector<BYTE>() };
    m_Calls.push_back(Record);
    return m_pDevice->SetFVF(FVF);
}

// The vertices are copied because the caller's array need only last for the call; it may be a
// local variable or be refilled for the next draw. The log can thus be examined long after the
// draw.
STDMETHODIMP CRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data,
                                               UINT stride)
{
    const BYTE *pBytes = (const BYTE *)data;
    // The numbers are type, primitive count and stride, and the copy is vertex count times stride.
    // A fan of 2 triangles with a stride of 20 gives 4 x 20 = 80 bytes. The data must be readable
    // over that length, which is also what the device reads.
    Call Record = { CALL_DRAW_UP, (DWORD)primitive_type, primitive_count, stride,
                    std::vector<BYTE>(pBytes, pBytes + VertexCount(primitive_type, primitive_count) * stride) };
    m_Calls.push_back(Record);
    return m_pDevice->DrawPrimitiveUP(primitive_type, primitive_count, data, stride);
}

// The interface comes from the wrapped device, so calls made through the returned pointer go round
// this object and leave no entries.
STDMETHODIMP CRecordingDevice::QueryInterface(REFIID riid, void** ppvObject)
{
    return m_pDevice->QueryInterface(riid, ppvObject);
}

// References are counted by the wrapped device; nothing is counted here. The returned number is
// that device's count.
STDMETHODIMP_(ULONG) CRecordingDevice::AddRef()
{
    return m_pDevice->AddRef();
}

// Does not delete this object, whose lifetime is up to its owner. Once the wrapped device's count
// reaches zero, m_pDevice points to a destroyed object and no further method may be called.
STDMETHODIMP_(ULONG) CRecordingDevice::Release()
{
    return m_pDevice->Release();
}

// Reports the state of the wrapped device, so code that waits for a lost device works through this
// object as usual.
STDMETHODIMP CRecordingDevice::TestCooperativeLevel()
{
    return m_pDevice->TestCooperativeLevel();
}

STDMETHODIMP_(UINT) CRecordingDevice::GetAvailableTextureMem()
{
    return m_pDevice->GetAvailableTextureMem();
}

STDMETHODIMP CRecordingDevice::EvictManagedResources()
{
    return m_pDevice->EvictManagedResources();
}

// The returned object belongs to the wrapped device; a device created from it is not logged.
STDMETHODIMP CRecordingDevice::GetDirect3D(IDirect3D9** ppD3D9)
{
    return m_pDevice->GetDirect3D(ppD3D9);
}

STDMETHODIMP CRecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return m_pDevice->GetDeviceCaps(pCaps);
}

STDMETHODIMP CRecordingDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    return m_pDevice->GetDisplayMode(iSwapChain, pMode);
}

STDMETHODIMP CRecordingDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *pParameters)
{
    return m_pDevice->GetCreationParameters(pParameters);
}

STDMETHODIMP CRecordingDevice::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    return m_pDevice->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap);
}

// Has no result in the interface, so a failure could not be reported to the caller.
STDMETHODIMP_(void) CRecordingDevice::SetCursorPosition(int X, int Y, DWORD Flags)
{
    m_pDevice->SetCursorPosition(X, Y, Flags);
}

// The value is the cursor's former visibility and not an error code, so it must be passed back
// unchanged.
STDMETHODIMP_(WINBOOL) CRecordingDevice::ShowCursor(WINBOOL bShow)
{
    return m_pDevice->ShowCursor(bShow);
}

// The device may write the values it settled on into the parameters, so the caller's own structure
// is passed on and not a copy.
STDMETHODIMP CRecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                         IDirect3DSwapChain9** pSwapChain)
{
    return m_pDevice->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain);
}

// Presenting through the returned swap chain goes straight to the wrapped device and does not pass
// Present below.
STDMETHODIMP CRecordingDevice::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain)
{
    return m_pDevice->GetSwapChain(iSwapChain, pSwapChain);
}

STDMETHODIMP_(UINT) CRecordingDevice::GetNumberOfSwapChains()
{
    return m_pDevice->GetNumberOfSwapChains();
}

// Returns the wrapped device's states to their defaults without going through SetRenderState, so
// the log shows none of those changes. Entries made before the reset stay in m_Calls.
STDMETHODIMP CRecordingDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    return m_pDevice->Reset(pPresentationParameters);
}

// Puts no mark in the log: entries of successive frames follow each other without a boundary.
STDMETHODIMP CRecordingDevice::Present(const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override,
                                       const RGNDATA *dirty_region)
{
    return m_pDevice->Present(src_rect, dst_rect, dst_window_override, dirty_region);
}

STDMETHODIMP CRecordingDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                             IDirect3DSurface9** ppBackBuffer)
{
    return m_pDevice->GetBackBuffer(iSwapChain, iBackBuffer, Type, ppBackBuffer);
}

STDMETHODIMP CRecordingDevice::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    return m_pDevice->GetRasterStatus(iSwapChain, pRasterStatus);
}

STDMETHODIMP CRecordingDevice::SetDialogBoxMode(WINBOOL bEnableDialogs)
{
    return m_pDevice->SetDialogBoxMode(bEnableDialogs);
}

STDMETHODIMP_(void) CRecordingDevice::SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp)
{
    m_pDevice->SetGammaRamp(swapchain_idx, flags, ramp);
}

STDMETHODIMP_(void) CRecordingDevice::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    m_pDevice->GetGammaRamp(iSwapChain, pRamp);
}

// The texture belongs to the wrapped device. Asking it for its device gives that one, and not this
// object.
STDMETHODIMP CRecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                             D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    return m_pDevice->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture, pSharedHandle);
}

STDMETHODIMP CRecordingDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool,
                                                   IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle)
{
    return m_pDevice->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture,
                                          pSharedHandle);
}

STDMETHODIMP CRecordingDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                                 D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                                 HANDLE* pSharedHandle)
{
    return m_pDevice->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture, pSharedHandle);
}

// Contents written to the buffer later are not seen here; the log copies vertices only from
// user-memory draws.
STDMETHODIMP CRecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                                  IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    return m_pDevice->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer, pSharedHandle);
}

STDMETHODIMP CRecordingDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                 IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    return m_pDevice->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer, pSharedHandle);
}

STDMETHODIMP CRecordingDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                  D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                  WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                                                  HANDLE* pSharedHandle)
{
    return m_pDevice->CreateRenderTarget(Width, Height, Format, MultiSample, MultisampleQuality, Lockable, ppSurface,
                                         pSharedHandle);
}

STDMETHODIMP CRecordingDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                         D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                         WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                                         HANDLE* pSharedHandle)
{
    return m_pDevice->CreateDepthStencilSurface(Width, Height, Format, MultiSample, MultisampleQuality, Discard,
                                                ppSurface, pSharedHandle);
}

STDMETHODIMP CRecordingDevice::UpdateSurface(IDirect3DSurface9 *src_surface, const RECT *src_rect,
                                             IDirect3DSurface9 *dst_surface, const POINT *dst_point)
{
    return m_pDevice->UpdateSurface(src_surface, src_rect, dst_surface, dst_point);
}

STDMETHODIMP CRecordingDevice::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                             IDirect3DBaseTexture9* pDestinationTexture)
{
    return m_pDevice->UpdateTexture(pSourceTexture, pDestinationTexture);
}

STDMETHODIMP CRecordingDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    return m_pDevice->GetRenderTargetData(pRenderTarget, pDestSurface);
}

STDMETHODIMP CRecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    return m_pDevice->GetFrontBufferData(iSwapChain, pDestSurface);
}

STDMETHODIMP CRecordingDevice::StretchRect(IDirect3DSurface9 *src_surface, const RECT *src_rect,
                                           IDirect3DSurface9 *dst_surface, const RECT *dst_rect,
                                           D3DTEXTUREFILTERTYPE filter)
{
    return m_pDevice->StretchRect(src_surface, src_rect, dst_surface, dst_rect, filter);
}

STDMETHODIMP CRecordingDevice::ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color)
{
    return m_pDevice->ColorFill(surface, rect, color);
}

STDMETHODIMP CRecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                           IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    return m_pDevice->CreateOffscreenPlainSurface(Width, Height, Format, Pool, ppSurface, pSharedHandle);
}

// Setting target 0 also resets the viewport on the wrapped device. Neither change appears in the
// log.
STDMETHODIMP CRecordingDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    return m_pDevice->SetRenderTarget(RenderTargetIndex, pRenderTarget);
}

// The device adds a reference to the surface it returns. Nothing here keeps or releases it, so
// that remains the caller's task.
STDMETHODIMP CRecordingDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    return m_pDevice->GetRenderTarget(RenderTargetIndex, ppRenderTarget);
}

STDMETHODIMP CRecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    return m_pDevice->SetDepthStencilSurface(pNewZStencil);
}

STDMETHODIMP CRecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    return m_pDevice->GetDepthStencilSurface(ppZStencilSurface);
}

// Scene boundaries are not logged, so an entry for a draw does not tell whether it lay inside a
// scene.
STDMETHODIMP CRecordingDevice::BeginScene()
{
    return m_pDevice->BeginScene();
}

STDMETHODIMP CRecordingDevice::EndScene()
{
    return m_pDevice->EndScene();
}

// Leaves no entry, so a clear between two logged draws cannot be seen in m_Calls.
STDMETHODIMP CRecordingDevice::Clear(DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                                     DWORD stencil)
{
    return m_pDevice->Clear(rect_count, rects, flags, color, z, stencil);
}

// Matrices are not logged: the bytes of a logged draw are the vertices as given, before any
// transform.
STDMETHODIMP CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix)
{
    return m_pDevice->SetTransform(state, matrix);
}

STDMETHODIMP CRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    return m_pDevice->GetTransform(State, pMatrix);
}

STDMETHODIMP CRecordingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix)
{
    return m_pDevice->MultiplyTransform(state, matrix);
}

STDMETHODIMP CRecordingDevice::SetViewport(const D3DVIEWPORT9 *viewport)
{
    return m_pDevice->SetViewport(viewport);
}

STDMETHODIMP CRecordingDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    return m_pDevice->GetViewport(pViewport);
}

STDMETHODIMP CRecordingDevice::SetMaterial(const D3DMATERIAL9 *material)
{
    return m_pDevice->SetMaterial(material);
}

STDMETHODIMP CRecordingDevice::GetMaterial(D3DMATERIAL9* pMaterial)
{
    return m_pDevice->GetMaterial(pMaterial);
}

STDMETHODIMP CRecordingDevice::SetLight(DWORD index, const D3DLIGHT9 *light)
{
    return m_pDevice->SetLight(index, light);
}

STDMETHODIMP CRecordingDevice::GetLight(DWORD Index, D3DLIGHT9* pLight)
{
    return m_pDevice->GetLight(Index, pLight);
}

STDMETHODIMP CRecordingDevice::LightEnable(DWORD Index, WINBOOL Enable)
{
    return m_pDevice->LightEnable(Index, Enable);
}

STDMETHODIMP CRecordingDevice::GetLightEnable(DWORD Index, WINBOOL* pEnable)
{
    return m_pDevice->GetLightEnable(Index, pEnable);
}

STDMETHODIMP CRecordingDevice::SetClipPlane(DWORD index, const float *plane)
{
    return m_pDevice->SetClipPlane(index, plane);
}

STDMETHODIMP CRecordingDevice::GetClipPlane(DWORD Index, float* pPlane)
{
    return m_pDevice->GetClipPlane(Index, pPlane);
}

// Asks the wrapped device and does not search m_Calls, so the answer also covers defaults and
// states set by a state block.
STDMETHODIMP CRecordingDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    return m_pDevice->GetRenderState(State, pValue);
}

// When the block is applied later, it changes the wrapped device directly. Those states do not
// pass SetRenderState here and add no entries.
STDMETHODIMP CRecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    return m_pDevice->CreateStateBlock(Type, ppSB);
}

// Until EndStateBlock, the wrapped device stores states in the block instead of applying them. The
// logging methods still add entries meanwhile, so an entry made in that span does not mean that
// the state took effect.
STDMETHODIMP CRecordingDevice::BeginStateBlock()
{
    return m_pDevice->BeginStateBlock();
}

STDMETHODIMP CRecordingDevice::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    return m_pDevice->EndStateBlock(ppSB);
}

STDMETHODIMP CRecordingDevice::SetClipStatus(const D3DCLIPSTATUS9 *clip_status)
{
    return m_pDevice->SetClipStatus(clip_status);
}

STDMETHODIMP CRecordingDevice::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    return m_pDevice->GetClipStatus(pClipStatus);
}

STDMETHODIMP CRecordingDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    return m_pDevice->GetTexture(Stage, ppTexture);
}

// The texture itself is not logged, while the stage states that say how to blend it are.
STDMETHODIMP CRecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    return m_pDevice->SetTexture(Stage, pTexture);
}

STDMETHODIMP CRecordingDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    return m_pDevice->GetTextureStageState(Stage, Type, pValue);
}

STDMETHODIMP CRecordingDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    return m_pDevice->GetSamplerState(Sampler, Type, pValue);
}

// Filter and address modes are set here in Direct3D 9, so they are missing from the stage state
// entries.
STDMETHODIMP CRecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    return m_pDevice->SetSamplerState(Sampler, Type, Value);
}

// Judges the states the wrapped device holds, which include the logged ones because each was
// passed on.
STDMETHODIMP CRecordingDevice::ValidateDevice(DWORD* pNumPasses)
{
    return m_pDevice->ValidateDevice(pNumPasses);
}

STDMETHODIMP CRecordingDevice::SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries)
{
    return m_pDevice->SetPaletteEntries(palette_idx, entries);
}

STDMETHODIMP CRecordingDevice::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries)
{
    return m_pDevice->GetPaletteEntries(PaletteNumber, pEntries);
}

STDMETHODIMP CRecordingDevice::SetCurrentTexturePalette(UINT PaletteNumber)
{
    return m_pDevice->SetCurrentTexturePalette(PaletteNumber);
}

STDMETHODIMP CRecordingDevice::GetCurrentTexturePalette(UINT *PaletteNumber)
{
    return m_pDevice->GetCurrentTexturePalette(PaletteNumber);
}

STDMETHODIMP CRecordingDevice::SetScissorRect(const RECT *rect)
{
    return m_pDevice->SetScissorRect(rect);
}

STDMETHODIMP CRecordingDevice::GetScissorRect(RECT* pRect)
{
    return m_pDevice->GetScissorRect(pRect);
}

STDMETHODIMP CRecordingDevice::SetSoftwareVertexProcessing(WINBOOL bSoftware)
{
    return m_pDevice->SetSoftwareVertexProcessing(bSoftware);
}

STDMETHODIMP_(WINBOOL) CRecordingDevice::GetSoftwareVertexProcessing()
{
    return m_pDevice->GetSoftwareVertexProcessing();
}

STDMETHODIMP CRecordingDevice::SetNPatchMode(float nSegments)
{
    return m_pDevice->SetNPatchMode(nSegments);
}

// Returns the number of segments itself, hence the macro with an explicit float instead of the
// usual HRESULT.
STDMETHODIMP_(float) CRecordingDevice::GetNPatchMode()
{
    return m_pDevice->GetNPatchMode();
}

// Draws from a vertex buffer, whose contents are not at hand here, and adds no entry. A count of
// logged draws therefore covers DrawPrimitiveUP alone.
STDMETHODIMP CRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    return m_pDevice->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount);
}

STDMETHODIMP CRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex,
                                                    UINT NumVertices, UINT startIndex, UINT primCount)
{
    return m_pDevice->DrawIndexedPrimitive(Type, BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount);
}

// Reads user memory like DrawPrimitiveUP but is not logged, so indexed draws must not be looked
// for in m_Calls.
STDMETHODIMP CRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx,
                                                      UINT vertex_count, UINT primitive_count, const void *index_data,
                                                      D3DFORMAT index_format, const void *data, UINT stride)
{
    return m_pDevice->DrawIndexedPrimitiveUP(primitive_type, min_vertex_idx, vertex_count, primitive_count, index_data,
                                             index_format, data, stride);
}

// Inside this method the parameter VertexCount hides the helper function of the same name; it is
// simply a number to pass on.
STDMETHODIMP CRecordingDevice::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                               IDirect3DVertexBuffer9* pDestBuffer,
                                               IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags)
{
    return m_pDevice->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, pVertexDecl, Flags);
}

STDMETHODIMP CRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements,
                                                       IDirect3DVertexDeclaration9 **declaration)
{
    return m_pDevice->CreateVertexDeclaration(elements, declaration);
}

// Replaces the layout set by SetFVF without adding an entry, so the last logged format need not be
// the one in force.
STDMETHODIMP CRecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    return m_pDevice->SetVertexDeclaration(pDecl);
}

STDMETHODIMP CRecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    return m_pDevice->GetVertexDeclaration(ppDecl);
}

// Gives the format the wrapped device holds now, which can differ from the last logged one after a
// vertex declaration was set.
STDMETHODIMP CRecordingDevice::GetFVF(DWORD* pFVF)
{
    return m_pDevice->GetFVF(pFVF);
}

STDMETHODIMP CRecordingDevice::CreateVertexShader(const DWORD *byte_code, IDirect3DVertexShader9 **shader)
{
    return m_pDevice->CreateVertexShader(byte_code, shader);
}

STDMETHODIMP CRecordingDevice::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    return m_pDevice->SetVertexShader(pShader);
}

STDMETHODIMP CRecordingDevice::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    return m_pDevice->GetVertexShader(ppShader);
}

// The count is in registers of four floats, so the data must hold count x 4 values: 3 registers
// take 12 floats.
STDMETHODIMP CRecordingDevice::SetVertexShaderConstantF(UINT reg_idx, const float *data, UINT count)
{
    return m_pDevice->SetVertexShaderConstantF(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return m_pDevice->GetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount);
}

// Integer registers also have four parts each, so 2 registers take 8 integers.
STDMETHODIMP CRecordingDevice::SetVertexShaderConstantI(UINT reg_idx, const int *data, UINT count)
{
    return m_pDevice->SetVertexShaderConstantI(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return m_pDevice->GetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount);
}

// Boolean registers hold one value each; here the count is the number of values, with no factor of
// four.
STDMETHODIMP CRecordingDevice::SetVertexShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count)
{
    return m_pDevice->SetVertexShaderConstantB(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return m_pDevice->GetVertexShaderConstantB(StartRegister, pConstantData, BoolCount);
}

STDMETHODIMP CRecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                               UINT OffsetInBytes, UINT Stride)
{
    return m_pDevice->SetStreamSource(StreamNumber, pStreamData, OffsetInBytes, Stride);
}

// After a DrawPrimitiveUP the wrapped device has cleared stream 0, so a buffer set before a logged
// draw is no longer reported here.
STDMETHODIMP CRecordingDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                               UINT* OffsetInBytes, UINT* pStride)
{
    return m_pDevice->GetStreamSource(StreamNumber, ppStreamData, OffsetInBytes, pStride);
}

STDMETHODIMP CRecordingDevice::SetStreamSourceFreq(UINT StreamNumber, UINT Divider)
{
    return m_pDevice->SetStreamSourceFreq(StreamNumber, Divider);
}

STDMETHODIMP CRecordingDevice::GetStreamSourceFreq(UINT StreamNumber, UINT* Divider)
{
    return m_pDevice->GetStreamSourceFreq(StreamNumber, Divider);
}

// An indexed draw from user memory clears this setting on the wrapped device, so it has to be set
// again before the next buffer draw.
STDMETHODIMP CRecordingDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    return m_pDevice->SetIndices(pIndexData);
}

STDMETHODIMP CRecordingDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    return m_pDevice->GetIndices(ppIndexData);
}

STDMETHODIMP CRecordingDevice::CreatePixelShader(const DWORD *byte_code, IDirect3DPixelShader9 **shader)
{
    return m_pDevice->CreatePixelShader(byte_code, shader);
}

STDMETHODIMP CRecordingDevice::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    return m_pDevice->SetPixelShader(pShader);
}

STDMETHODIMP CRecordingDevice::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    return m_pDevice->GetPixelShader(ppShader);
}

// Counts registers of four floats, just as the vertex shader version does.
STDMETHODIMP CRecordingDevice::SetPixelShaderConstantF(UINT reg_idx, const float *data, UINT count)
{
    return m_pDevice->SetPixelShaderConstantF(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return m_pDevice->GetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount);
}

STDMETHODIMP CRecordingDevice::SetPixelShaderConstantI(UINT reg_idx, const int *data, UINT count)
{
    return m_pDevice->SetPixelShaderConstantI(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return m_pDevice->GetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount);
}

// One value per register, as for the vertex shader booleans.
STDMETHODIMP CRecordingDevice::SetPixelShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count)
{
    return m_pDevice->SetPixelShaderConstantB(reg_idx, data, count);
}

STDMETHODIMP CRecordingDevice::GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return m_pDevice->GetPixelShaderConstantB(StartRegister, pConstantData, BoolCount);
}

STDMETHODIMP CRecordingDevice::DrawRectPatch(UINT handle, const float *segment_count,
                                             const D3DRECTPATCH_INFO *patch_info)
{
    return m_pDevice->DrawRectPatch(handle, segment_count, patch_info);
}

STDMETHODIMP CRecordingDevice::DrawTriPatch(UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info)
{
    return m_pDevice->DrawTriPatch(handle, segment_count, patch_info);
}

STDMETHODIMP CRecordingDevice::DeletePatch(UINT Handle)
{
    return m_pDevice->DeletePatch(Handle);
}

// The output pointer may be null when a caller only asks whether the query type is supported, so
// it is passed on without being looked at.
STDMETHODIMP CRecordingDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    return m_pDevice->CreateQuery(Type, ppQuery);
}
