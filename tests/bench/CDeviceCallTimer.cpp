/*
 * Puts a static entry in front of each device method listed in the constructor and runs the
 * device's calls through it. An entry hands the call on to the method it replaced and adds the
 * cycles spent there to the shared totals, or, in skip mode, counts the call and answers at once.
 * The saved methods, the nesting depth, the mode and the totals belong to the process, not to a
 * timer object, because an entry in a method table has no object of its own to look at. The
 * constructor therefore fills in all of this first and installs the table last.
 */
#include "CDeviceCallTimer.h"
#include <x86intrin.h>

// The totals run on from one timer to the next; neither constructor nor destructor clears them, so
// a caller zeroes them before it measures.
unsigned long long CDeviceCallTimer::s_nCycles = 0;
ULONG    CDeviceCallTimer::s_nCalls = 0;

namespace {

// Timed entries now on the stack; a plain int, for device calls made on one thread.
int  g_nDepth       = 0;
bool g_bSkipDevice  = false;

// One timed entry per method: N tells the entries of methods with the same signature apart.
template <int N, typename R, typename... A> struct CTimedMethod
{
    // The replaced method. It is static since Call gets nothing but the device and the arguments.
    static CDeviceMethodTable::ENTRY<R, A...> s_pfnOriginal;

    // Has the shape of the COM method it stands for: WINAPI, with the device as an explicit first
    // argument.
    static R WINAPI Call(IDirect3DDevice9 *pDevice, A... Args)
    {
        if (g_bSkipDevice)
        {
            // The value-initialised result is 0 for numbers and nothing for void. Out parameters
            // keep what the caller had in them, and AddRef and Release change no count.
            ++CDeviceCallTimer::s_nCalls;
            return R();
        }
        // The outermost entry finds 0 and raises it to 1; a method the device calls from inside
        // finds 1 or more and is left out of the totals.
        const bool bOuter = (g_nDepth++ == 0);
        const unsigned long long nFrom = bOuter ? __rdtsc() : 0;
        // A destructor takes the second reading after the return expression has run, so one body
        // serves void methods and those with a result.
        struct CLeave
        {
            bool bOuter; unsigned long long nFrom;
            ~CLeave()
            {
                --g_nDepth;
                if (!bOuter) return;
                CDeviceCallTimer::s_nCycles += __rdtsc() - nFrom;
                ++CDeviceCallTimer::s_nCalls;
            }
        } Leave = { bOuter, nFrom };
        return s_pfnOriginal(pDevice, Args...);
    }
};
template <int N, typename R, typename... A>
CDeviceMethodTable::ENTRY<R, A...> CTimedMethod<N, R, A...>::s_pfnOriginal = NULL;

template <int N, typename R, typename... A>
void Time(CDeviceMethodTable &Table, R (WINAPI IDirect3DDevice9::*pfnMember)(A...))
{
    // R and A are deduced from the member pointer; just N is given by hand.
    CTimedMethod<N, R, A...>::s_pfnOriginal = Table.Replace(pfnMember, &CTimedMethod<N, R, A...>::Call);
}

} // namespace

// __COUNTER__ gives each use a new N. Without it AddRef and Release, both ULONG with no arguments,
// would share one s_pfnOriginal, and the second would overwrite the first.
#define TIME_METHOD(Name) Time<__COUNTER__>(m_Table, &IDirect3DDevice9::Name)

CDeviceCallTimer::CDeviceCallTimer(IDirect3DDevice9 *pDevice, MODE Mode)
    : m_Table(pDevice)
{
    g_bSkipDevice = (Mode == SKIP_DEVICE);

    TIME_METHOD(QueryInterface); TIME_METHOD(AddRef); TIME_METHOD(Release); TIME_METHOD(TestCooperativeLevel);
    TIME_METHOD(GetAvailableTextureMem); TIME_METHOD(EvictManagedResources); TIME_METHOD(GetDirect3D);
    TIME_METHOD(GetDeviceCaps); TIME_METHOD(GetDisplayMode); TIME_METHOD(GetCreationParameters);
    TIME_METHOD(SetCursorProperties); TIME_METHOD(SetCursorPosition); TIME_METHOD(ShowCursor);
    TIME_METHOD(CreateAdditionalSwapChain); TIME_METHOD(GetSwapChain); TIME_METHOD(GetNumberOfSwapChains);
    TIME_METHOD(Reset); TIME_METHOD(Present); TIME_METHOD(GetBackBuffer); TIME_METHOD(GetRasterStatus);
    TIME_METHOD(SetDialogBoxMode); TIME_METHOD(SetGammaRamp); TIME_METHOD(GetGammaRamp); TIME_METHOD(CreateTexture);
    TIME_METHOD(CreateVolumeTexture); TIME_METHOD(CreateCubeTexture); TIME_METHOD(CreateVertexBuffer);
    TIME_METHOD(CreateIndexBuffer); TIME_METHOD(CreateRenderTarget); TIME_METHOD(CreateDepthStencilSurface);
    TIME_METHOD(UpdateSurface); TIME_METHOD(UpdateTexture); TIME_METHOD(GetRenderTargetData);
    TIME_METHOD(GetFrontBufferData); TIME_METHOD(StretchRect); TIME_METHOD(ColorFill);
    TIME_METHOD(CreateOffscreenPlainSurface); TIME_METHOD(SetRenderTarget); TIME_METHOD(GetRenderTarget);
    TIME_METHOD(SetDepthStencilSurface); TIME_METHOD(GetDepthStencilSurface); TIME_METHOD(BeginScene);
    TIME_METHOD(EndScene); TIME_METHOD(Clear); TIME_METHOD(SetTransform); TIME_METHOD(GetTransform);
    TIME_METHOD(MultiplyTransform); TIME_METHOD(SetViewport); TIME_METHOD(GetViewport); TIME_METHOD(SetMaterial);
    TIME_METHOD(GetMaterial); TIME_METHOD(SetLight); TIME_METHOD(GetLight); TIME_METHOD(LightEnable);
    TIME_METHOD(GetLightEnable); TIME_METHOD(SetClipPlane); TIME_METHOD(GetClipPlane); TIME_METHOD(SetRenderState);
    TIME_METHOD(GetRenderState); TIME_METHOD(CreateStateBlock); TIME_METHOD(BeginStateBlock);
    TIME_METHOD(EndStateBlock); TIME_METHOD(SetClipStatus); TIME_METHOD(GetClipStatus); TIME_METHOD(GetTexture);
    TIME_METHOD(SetTexture); TIME_METHOD(GetTextureStageState); TIME_METHOD(SetTextureStageState);
    TIME_METHOD(GetSamplerState); TIME_METHOD(SetSamplerState); TIME_METHOD(ValidateDevice);
    TIME_METHOD(SetPaletteEntries); TIME_METHOD(GetPaletteEntries); TIME_METHOD(SetCurrentTexturePalette);
    TIME_METHOD(GetCurrentTexturePalette); TIME_METHOD(SetScissorRect); TIME_METHOD(GetScissorRect);
    TIME_METHOD(SetSoftwareVertexProcessing); TIME_METHOD(GetSoftwareVertexProcessing); TIME_METHOD(SetNPatchMode);
    TIME_METHOD(GetNPatchMode); TIME_METHOD(DrawPrimitive); TIME_METHOD(DrawIndexedPrimitive);
    TIME_METHOD(DrawPrimitiveUP); TIME_METHOD(DrawIndexedPrimitiveUP); TIME_METHOD(ProcessVertices);
    TIME_METHOD(CreateVertexDeclaration); TIME_METHOD(SetVertexDeclaration); TIME_METHOD(GetVertexDeclaration);
    TIME_METHOD(SetFVF); TIME_METHOD(GetFVF); TIME_METHOD(CreateVertexShader); TIME_METHOD(SetVertexShader);
    TIME_METHOD(GetVertexShader); TIME_METHOD(SetVertexShaderConstantF); TIME_METHOD(GetVertexShaderConstantF);
    TIME_METHOD(SetVertexShaderConstantI); TIME_METHOD(GetVertexShaderConstantI); TIME_METHOD(SetVertexShaderConstantB);
    TIME_METHOD(GetVertexShaderConstantB); TIME_METHOD(SetStreamSource); TIME_METHOD(GetStreamSource);
    TIME_METHOD(SetStreamSourceFreq); TIME_METHOD(GetStreamSourceFreq); TIME_METHOD(SetIndices); TIME_METHOD(GetIndices);
    TIME_METHOD(CreatePixelShader); TIME_METHOD(SetPixelShader); TIME_METHOD(GetPixelShader);
    TIME_METHOD(SetPixelShaderConstantF); TIME_METHOD(GetPixelShaderConstantF); TIME_METHOD(SetPixelShaderConstantI);
    TIME_METHOD(GetPixelShaderConstantI); TIME_METHOD(SetPixelShaderConstantB); TIME_METHOD(GetPixelShaderConstantB);
    TIME_METHOD(DrawRectPatch); TIME_METHOD(DrawTriPatch); TIME_METHOD(DeletePatch); TIME_METHOD(CreateQuery);
    // The assert's own __COUNTER__ equals the number of uses before it: after entries 0, 1 and 2
    // it would read 3. Another use of the macro above it, even in a header, upsets the count.
    static_assert(__COUNTER__ == CDeviceMethodTable::DEVICE_METHODS, "every device method is timed");

    m_Table.Install();
}

CDeviceCallTimer::~CDeviceCallTimer()
{
    // Runs before m_Table is destroyed, so a device call made from then on reaches the real method
    // again.
    g_bSkipDevice = false;
}
