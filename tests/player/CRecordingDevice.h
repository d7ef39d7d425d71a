/*
 * Wraps a Direct3D 9 device in an object with the same interface, so that a drawer can be handed
 * the wrapper and its calls read back afterwards. Four methods add a Call to m_Calls, the others
 * only forward to m_pDevice, and those two members are all the state there is. A reader walks
 * m_Calls from the front, looks at each Kind and only then interprets the arguments. What reaches
 * the real device by another route leaves no entry, so the list shows what was asked through the
 * wrapper, not the device's whole state.
 */
#pragma once
#include <d3d9.h>
#include <vector>

// Stands in front of a real device and passes every call through to it, writing down in order the calls
// that set render and texture-stage states, set the vertex format or draw from memory, with a copy of the
// vertices drawn. Tests read back what a drawer asked for (the order, the fan's vertices) where the
// device alone shows only the end state. It lives on the caller's stack and holds no reference: AddRef
// and Release go to the real device.
class CRecordingDevice : public IDirect3DDevice9
{
public:
    // The kind decides what a Call's arguments mean, so test it before reading them. An nArg1 of
    // 1, for example, is the value TRUE for a render state but the state D3DTSS_COLOROP for a
    // stage state.
    enum CALL_KIND
    {
        CALL_RENDER_STATE,   // nArg0 state, nArg1 value
        // Filtering and addressing are sampler states in Direct3D 9, set through SetSamplerState,
        // and so never appear under this kind.
        CALL_STAGE_STATE,    // nArg0 stage, nArg1 state, nArg2 value
        // A vertex declaration changes the vertex layout too, but SetVertexDeclaration leaves no
        // entry of this kind.
        CALL_FVF,            // nArg0 format
        // A fan of 2 triangles with 20-byte vertices gives D3DPT_TRIANGLEFAN, 2 and 20, with 4 *
        // 20 = 80 bytes of vertex data. The states it was drawn with are found by replaying the
        // entries before it.
        CALL_DRAW_UP         // nArg0 primitive type, nArg1 primitive count, nArg2 stride; m_Vertices
    };

    // One call with its arguments held by value, so that it can be read after the drawer has
    // returned. The members have no initialisers: unless an entry is value-initialised, the
    // arguments its kind doesn't use are indeterminate.
    struct Call
    {
        CALL_KIND         Kind;
        // Enumerations such as D3DRENDERSTATETYPE are stored as plain DWORDs, so comparisons with
        // an enumerator are best made with a cast to DWORD.
        DWORD             nArg0;
        DWORD             nArg1;
        DWORD             nArg2;
        // Bytes rather than a pointer, because the device needs the caller's memory only until the
        // draw returns and the drawer may reuse it at once. The vertex count is the size divided
        // by nArg2, for example 80 / 20 = 4.
        std::vector<BYTE> Vertices;   // a draw's vertex data as passed
    };

    // Takes no reference, so the device must outlive every call made through the wrapper. Being
    // explicit, it keeps a plain device pointer from turning silently into a temporary recorder.
    explicit CRecordingDevice(IDirect3DDevice9 *pDevice) : m_pDevice(pDevice) {}
    // The COM interface has no virtual destructor. Declared here in the derived class, it comes
    // after the inherited methods in the vtable, so the slots that callers of IDirect3DDevice9 use
    // stay where they are. It releases nothing, in keeping with the constructor.
    virtual ~CRecordingDevice() {}

    // Calls made directly on this pointer bypass the record, which suits preparing states that
    // m_Calls should not show.
    IDirect3DDevice9  *m_pDevice;
    // In call order, oldest first. Don't keep a reference to an entry across another recorded
    // call, since a growing vector may move its elements. Clear it between two phases that are to
    // be examined separately.
    std::vector<Call>  m_Calls;

    // Recorded, then passed on.
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) override;
    // The same Type on stage 0 and on stage 1 is two separate states, so a replay has to look at
    // both nArg0 and nArg1.
    STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    // No data length is passed, so the size to copy follows from the primitive type: n primitives
    // take n + 2 vertices in a triangle fan or strip, 3n in a triangle list, n + 1 in a line
    // strip, 2n in a line list and n in a point list, each times the stride. Using the primitive
    // count as the vertex count would cut a fan's last two vertices off.
    STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data,
                               UINT stride) override;
    STDMETHOD(SetFVF)(DWORD FVF) override;

    // Passed on only.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    // The count returned is the real device's and says nothing about the lifetime of this object.
    STDMETHOD_(ULONG, AddRef)() override;
    // Needs a matching AddRef like any COM pointer: one Release too many destroys the real device
    // and leaves m_pDevice dangling, while the wrapper itself lives on.
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(TestCooperativeLevel)() override;
    STDMETHOD_(UINT, GetAvailableTextureMem)() override;
    STDMETHOD(EvictManagedResources)() override;
    STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) override;
    STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) override;
    STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS *pParameters) override;
    STDMETHOD(SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) override;
    STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL bShow) override;
    STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DSwapChain9** pSwapChain) override;
    // A swap chain obtained here presents by itself, without passing through this object's
    // Present.
    STDMETHOD(GetSwapChain)(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
    STDMETHOD_(UINT, GetNumberOfSwapChains)() override;
    // A successful Reset puts the device's states back to their defaults without a recorded call,
    // so entries from before it no longer describe the device.
    STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    STDMETHOD(Present)(const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override,
                       const RGNDATA *dirty_region) override;
    // As usual in COM, the surface comes back with a reference that the caller must release.
    STDMETHOD(GetBackBuffer)(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                             IDirect3DSurface9** ppBackBuffer) override;
    STDMETHOD(GetRasterStatus)(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    STDMETHOD(SetDialogBoxMode)(WINBOOL bEnableDialogs) override;
    STDMETHOD_(void, SetGammaRamp)(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override;
    STDMETHOD_(void, GetGammaRamp)(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    // Resources made through the create methods belong to the real device. Their GetDevice returns
    // that device and not the wrapper, so calls made through that pointer are not recorded.
    STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                             IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateVolumeTexture)(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                   D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                   HANDLE* pSharedHandle) override;
    STDMETHOD(CreateCubeTexture)(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                  IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateIndexBuffer)(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    STDMETHOD(CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                  DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface,
                                  HANDLE* pSharedHandle) override;
    STDMETHOD(CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                         DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface,
                                         HANDLE* pSharedHandle) override;
    STDMETHOD(UpdateSurface)(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface,
                             const POINT *dst_point) override;
    STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* pSourceTexture,
                             IDirect3DBaseTexture9* pDestinationTexture) override;
    STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    STDMETHOD(StretchRect)(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface,
                           const RECT *dst_rect, D3DTEXTUREFILTERTYPE filter) override;
    STDMETHOD(ColorFill)(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) override;
    STDMETHOD(CreateOffscreenPlainSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) override;
    STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) override;
    STDMETHOD(BeginScene)() override;
    STDMETHOD(EndScene)() override;
    STDMETHOD(Clear)(DWORD rect_count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                     DWORD stencil) override;
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    STDMETHOD(SetViewport)(const D3DVIEWPORT9 *viewport) override;
    STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) override;
    STDMETHOD(SetMaterial)(const D3DMATERIAL9 *material) override;
    STDMETHOD(GetMaterial)(D3DMATERIAL9* pMaterial) override;
    STDMETHOD(SetLight)(DWORD index, const D3DLIGHT9 *light) override;
    STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9* pLight) override;
    STDMETHOD(LightEnable)(DWORD Index, WINBOOL Enable) override;
    STDMETHOD(GetLightEnable)(DWORD Index, WINBOOL* pEnable) override;
    STDMETHOD(SetClipPlane)(DWORD index, const float *plane) override;
    STDMETHOD(GetClipPlane)(DWORD Index, float* pPlane) override;
    // Answers from the real device, including defaults and states set before the wrapper existed,
    // which m_Calls can't supply.
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    // Applying a state block changes many states at once inside the real device, without a single
    // SetRenderState entry.
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    // Until EndStateBlock, state calls go into the block instead of taking effect, though they
    // look like any others in m_Calls. A replay across such a stretch would take them for states
    // in force.
    STDMETHOD(BeginStateBlock)() override;
    STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) override;
    STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9 *clip_status) override;
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* pClipStatus) override;
    STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    // Texture changes are not in the record, so a draw entry can't tell which texture was bound.
    STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    STDMETHOD(ValidateDevice)(DWORD* pNumPasses) override;
    STDMETHOD(SetPaletteEntries)(UINT palette_idx, const PALETTEENTRY *entries) override;
    STDMETHOD(GetPaletteEntries)(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    STDMETHOD(SetCurrentTexturePalette)(UINT PaletteNumber) override;
    STDMETHOD(GetCurrentTexturePalette)(UINT *PaletteNumber) override;
    STDMETHOD(SetScissorRect)(const RECT *rect) override;
    STDMETHOD(GetScissorRect)(RECT* pRect) override;
    STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL bSoftware) override;
    STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override;
    STDMETHOD(SetNPatchMode)(float nSegments) override;
    STDMETHOD_(float, GetNPatchMode)() override;
    // Takes its vertices from the bound stream, so there is no caller's memory to copy and no draw
    // entry.
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices,
                                    UINT startIndex, UINT primCount) override;
    // This draws from memory as well, but a Call has no place for index data and none is recorded.
    // A drawer that uses it seems to draw nothing when judged by CALL_DRAW_UP.
    STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count,
                                      UINT primitive_count, const void *index_data, D3DFORMAT index_format,
                                      const void *data, UINT stride) override;
    STDMETHOD(ProcessVertices)(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                               IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                               DWORD Flags) override;
    STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9 *elements,
                                       IDirect3DVertexDeclaration9 **declaration) override;
    // Replaces the layout chosen by SetFVF, so the last CALL_FVF entry holds only while no
    // declaration has been set after it.
    STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* pDecl) override;
    STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** ppDecl) override;
    STDMETHOD(GetFVF)(DWORD* pFVF) override;
    STDMETHOD(CreateVertexShader)(const DWORD *byte_code, IDirect3DVertexShader9 **shader) override;
    STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* pShader) override;
    STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** ppShader) override;
    STDMETHOD(SetVertexShaderConstantF)(UINT reg_idx, const float *data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(SetVertexShaderConstantI)(UINT reg_idx, const int *data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    STDMETHOD(SetVertexShaderConstantB)(UINT reg_idx, const WINBOOL *data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantB)(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                               UINT Stride) override;
    STDMETHOD(GetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes,
                               UINT* pStride) override;
    STDMETHOD(SetStreamSourceFreq)(UINT StreamNumber, UINT Divider) override;
    STDMETHOD(GetStreamSourceFreq)(UINT StreamNumber, UINT* Divider) override;
    STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* pIndexData) override;
    STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** ppIndexData) override;
    STDMETHOD(CreatePixelShader)(const DWORD *byte_code, IDirect3DPixelShader9 **shader) override;
    STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* pShader) override;
    STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** ppShader) override;
    STDMETHOD(SetPixelShaderConstantF)(UINT reg_idx, const float *data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    STDMETHOD(SetPixelShaderConstantI)(UINT reg_idx, const int *data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    STDMETHOD(SetPixelShaderConstantB)(UINT reg_idx, const WINBOOL *data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantB)(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    STDMETHOD(DrawRectPatch)(UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info) override;
    STDMETHOD(DrawTriPatch)(UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info) override;
    STDMETHOD(DeletePatch)(UINT Handle) override;
    STDMETHOD(CreateQuery)(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;
};
