/*
 * Keeps one Direct3D 9 device for the test process and reads values back from it. GetTestDevice
 * creates the device once, hands the same pointer to later callers without adding a reference, and
 * has ReleaseTestDevice run at exit. The other functions turn the device's Get calls into plain
 * return values, where a failed call reads as zero or NULL.
 */
#include "TestDevice.h"
#include <cstdlib>

namespace {

const UINT TEST_WIDTH  = 320;
const UINT TEST_HEIGHT = 240;

IDirect3D9       *g_pD3D    = NULL;
IDirect3DDevice9 *g_pDevice = NULL;
HWND              g_hWnd    = NULL;

void ReleaseTestDevice()
{
    // The device goes before the interface that made it, and the window it presents to goes last.
    if (g_pDevice) g_pDevice->Release();
    if (g_pD3D)    g_pD3D->Release();
    if (g_hWnd)    DestroyWindow(g_hWnd);
    g_pDevice = NULL;
    g_pD3D    = NULL;
    g_hWnd    = NULL;
}

} // namespace

IDirect3DDevice9 *GetTestDevice()
{
    if (g_pDevice) return g_pDevice;

    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_pD3D) return NULL;
    g_hWnd = CreateWindowA("STATIC", "test device", WS_OVERLAPPEDWINDOW, 0, 0, TEST_WIDTH, TEST_HEIGHT,
                           NULL, NULL, NULL, NULL);
    D3DPRESENT_PARAMETERS d3dpp = {};
    // The size is given outright because the window's frame makes its client area smaller than 320
    // x 240.
    d3dpp.BackBufferWidth        = TEST_WIDTH;
    d3dpp.BackBufferHeight       = TEST_HEIGHT;
    d3dpp.BackBufferFormat       = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferCount        = 1;
    d3dpp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
    d3dpp.Windowed               = TRUE;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24X8;
    d3dpp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
    // D3DCREATE_PUREDEVICE is left out on purpose: a pure device does not support the state Get
    // calls used below.
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pDevice)))
    {
        g_pDevice = NULL;
        return NULL;
    }
    atexit(ReleaseTestDevice);
    return g_pDevice;
}

DWORD ReadBackBufferPixel(IDirect3DDevice9 *pDevice, UINT x, UINT y)
{
    IDirect3DSurface9 *pBack = NULL, *pCopy = NULL;
    DWORD nPixel = 0;
    if (FAILED(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack))) return 0;
    D3DSURFACE_DESC Desc;
    pBack->GetDesc(&Desc);
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    if (SUCCEEDED(pDevice->CreateOffscreenPlainSurface(Desc.Width, Desc.Height, Desc.Format, D3DPOOL_SYSTEMMEM,
                                                       &pCopy, NULL)) &&
        SUCCEEDED(pDevice->GetRenderTargetData(pBack, pCopy)))
    {
        D3DLOCKED_RECT Locked;
        if (SUCCEEDED(pCopy->LockRect(&Locked, NULL, D3DLOCK_READONLY)))
        {
            // Rows are Pitch bytes apart, which may exceed the width times 4. With a pitch of
            // 1280, pixel (3, 2) lies at byte 2 * 1280 + 3 * 4 = 2572. The mask drops the
            // undefined X byte.
            nPixel = ((const DWORD *)((const BYTE *)Locked.pBits + y * Locked.Pitch))[x] & 0x00FFFFFF;
            pCopy->UnlockRect();
        }
    }
    if (pCopy) pCopy->Release();
    pBack->Release();
    return nPixel;
}

D3DPRESENT_PARAMETERS PresentParametersOf(IDirect3DDevice9 *pDevice)
{
    D3DPRESENT_PARAMETERS d3dpp = {};
    IDirect3DSwapChain9 *pSwapChain = NULL;
    if (SUCCEEDED(pDevice->GetSwapChain(0, &pSwapChain)))
    {
        pSwapChain->GetPresentParameters(&d3dpp);
        pSwapChain->Release();
    }
    return d3dpp;
}

DWORD RenderState(IDirect3DDevice9 *pDevice, D3DRENDERSTATETYPE State)
{
    DWORD nValue = 0;
    pDevice->GetRenderState(State, &nValue);
    return nValue;
}

DWORD StageState(IDirect3DDevice9 *pDevice, DWORD nStage, D3DTEXTURESTAGESTATETYPE State)
{
    DWORD nValue = 0;
    pDevice->GetTextureStageState(nStage, State, &nValue);
    return nValue;
}

DWORD SamplerState(IDirect3DDevice9 *pDevice, DWORD nSampler, D3DSAMPLERSTATETYPE State)
{
    DWORD nValue = 0;
    pDevice->GetSamplerState(nSampler, State, &nValue);
    return nValue;
}

IDirect3DBaseTexture9 *BoundTexture(IDirect3DDevice9 *pDevice, DWORD nStage)
{
    IDirect3DBaseTexture9 *pTexture = NULL;
    pDevice->GetTexture(nStage, &pTexture);
    // GetTexture added a reference. Giving it back leaves the counts as they were, so the pointer
    // is for comparing, not for keeping.
    if (pTexture) pTexture->Release();
    return pTexture;
}
