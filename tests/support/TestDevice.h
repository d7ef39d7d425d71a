#pragma once
#include <d3d9.h>

// One real Direct3D 9 device per test executable, on a hidden window: tests read back states and
// pixels from it. Created on first use and released at exit.
IDirect3DDevice9 *GetTestDevice();

// The colour of one pixel of the device's back buffer (X8R8G8B8), read with GetRenderTargetData.
DWORD ReadBackBufferPixel(IDirect3DDevice9 *pDevice, UINT x, UINT y);

// The present parameters a device runs with: windowed or full screen, back-buffer size and format.
D3DPRESENT_PARAMETERS PresentParametersOf(IDirect3DDevice9 *pDevice);

// What the device holds now, read back with its Get calls.
DWORD RenderState(IDirect3DDevice9 *pDevice, D3DRENDERSTATETYPE State);
DWORD StageState(IDirect3DDevice9 *pDevice, DWORD nStage, D3DTEXTURESTAGESTATETYPE State);
DWORD SamplerState(IDirect3DDevice9 *pDevice, DWORD nSampler, D3DSAMPLERSTATETYPE State);
IDirect3DBaseTexture9 *BoundTexture(IDirect3DDevice9 *pDevice, DWORD nStage);   // not counted
