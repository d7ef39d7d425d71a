// The headless bed: a real Direct3D 9 device on Wine's software GL, the one desktop mode at 60 Hz,
// and a sound output that records into the bed's sink file.
#include "WinePath.h"
#include <windows.h>
#include <d3d9.h>
#include <dsound.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Gives -1 when the file can't be opened, which the sound test treats as "read from the start".
// The file is opened afresh on each call, so the result is its length at that moment.
long FileSize(const std::string &strPath)
{
    FILE *pFile = fopen(strPath.c_str(), "rb");
    if (!pFile) return -1;
    fseek(pFile, 0, SEEK_END);
    long nSize = ftell(pFile);
    fclose(pFile);
    return nSize;
}

} // namespace

TEST(TestBed, OffersTheDesktopModeAt60HzAndAHalDevice)
{
    IDirect3D9 *pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr) << "no 32-bit GL for Wine's Direct3D";

    D3DDISPLAYMODE Mode = {};
    ASSERT_EQ(pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &Mode), D3D_OK);
    EXPECT_EQ(Mode.Width, 1280u);
    EXPECT_EQ(Mode.Height, 800u);
    EXPECT_EQ(Mode.RefreshRate, 60u) << "mode switching is not off in the prefix";
    EXPECT_EQ(Mode.Format, D3DFMT_X8R8G8B8);

    HWND hWnd = CreateWindowA("STATIC", "bed", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    // The back buffer width and height stay zero, so in windowed mode the device takes them from
    // the window's client area. That is why the copy below is sized from the surface's description
    // and not from 320 x 240.
    D3DPRESENT_PARAMETERS d3dpp = {};
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    IDirect3DDevice9 *pDevice = NULL;
    ASSERT_EQ(pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &d3dpp, &pDevice), D3D_OK);

    // A cleared back buffer reads back with the colour it was cleared to.
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0x0079D3FF, 1.0f, 0);
    IDirect3DSurface9 *pBack = NULL, *pCopy = NULL;
    ASSERT_EQ(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    D3DSURFACE_DESC Desc;
    pBack->GetDesc(&Desc);
    // The back buffer isn't created lockable, so its pixels are fetched through a copy.
    // GetRenderTargetData demands a system-memory surface of the same size and format.
    ASSERT_EQ(pDevice->CreateOffscreenPlainSurface(Desc.Width, Desc.Height, Desc.Format, D3DPOOL_SYSTEMMEM, &pCopy, NULL), D3D_OK);
    ASSERT_EQ(pDevice->GetRenderTargetData(pBack, pCopy), D3D_OK);
    D3DLOCKED_RECT Locked;
    ASSERT_EQ(pCopy->LockRect(&Locked, NULL, D3DLOCK_READONLY), D3D_OK);
    // Only the top left pixel is compared. The mask drops the X8 byte, whose content is undefined
    // in this format.
    EXPECT_EQ(*(DWORD *)Locked.pBits & 0x00FFFFFF, 0x0079D3FFu);
    pCopy->UnlockRect();

    pCopy->Release();
    pBack->Release();
    pDevice->Release();
    pD3D->Release();
    DestroyWindow(hWnd);
}

TEST(TestBed, RecordsWhatDirectSoundPlaysInTheSinkFile)
{
    const char *pszSink = getenv("TESTBED_SOUND_FILE");
    ASSERT_NE(pszSink, nullptr) << "not running in the bed";
    const std::string strSink = WinePath(pszSink);

    IDirectSound8 *pSound = NULL;
    ASSERT_EQ(DirectSoundCreate8(NULL, &pSound, NULL), DS_OK) << "no default output device";
    HWND hWnd = GetDesktopWindow();
    ASSERT_EQ(pSound->SetCooperativeLevel(hWnd, DSSCL_PRIORITY), DS_OK);

    // Half a second of a 440 Hz tone.
    const DWORD nRate = 22050, nSamples = nRate / 2;
    WAVEFORMATEX Format = {};
    Format.wFormatTag = WAVE_FORMAT_PCM;
    Format.nChannels = 1;
    Format.nSamplesPerSec = nRate;
    Format.wBitsPerSample = 16;
    // One channel of 16 bits makes a 2-byte block, so a second takes 22050 * 2 = 44100 bytes and
    // the 11025-sample buffer 22050 bytes.
    Format.nBlockAlign = 2;
    Format.nAvgBytesPerSec = nRate * 2;
    DSBUFFERDESC Desc = {};
    Desc.dwSize = sizeof(Desc);
    // Global focus keeps the buffer audible although the test has no focused window of its own.
    Desc.dwFlags = DSBCAPS_GLOBALFOCUS;
    Desc.dwBufferBytes = nSamples * 2;
    Desc.lpwfxFormat = &Format;
    IDirectSoundBuffer *pBuffer = NULL;
    ASSERT_EQ(pSound->CreateSoundBuffer(&Desc, &pBuffer, NULL), DS_OK);
    void *pData = NULL;
    DWORD nBytes = 0;
    // The lock covers the whole buffer from offset 0, so it can't wrap and needs no second
    // pointer.
    ASSERT_EQ(pBuffer->Lock(0, 0, &pData, &nBytes, NULL, NULL, DSBLOCK_ENTIREBUFFER), DS_OK);
    short *pSamples = (short *)pData;
    for (DWORD i = 0; i < nBytes / 2; ++i)
        pSamples[i] = (short)(12000.0 * sin(2.0 * 3.14159265 * 440.0 * i / nRate));
    pBuffer->Unlock(pData, nBytes, NULL, 0);

    // Measured before Play, so that sound recorded earlier can't satisfy the peak check.
    const long nBefore = FileSize(strSink);
    ASSERT_EQ(pBuffer->Play(0, 0, 0), DS_OK);
    // The buffer plays once for 500 ms; the extra time here and after Stop lets the output reach
    // the file.
    Sleep(700);
    pBuffer->Stop();
    Sleep(200);

    // The sink records continuously; the tone shows as large samples somewhere after nBefore.
    FILE *pFile = fopen(strSink.c_str(), "rb");
    ASSERT_NE(pFile, nullptr) << strSink;
    fseek(pFile, nBefore > 0 ? nBefore : 0, SEEK_SET);
    std::vector<short> Recorded(1 << 20);
    size_t nRead = fread(Recorded.data(), sizeof(short), Recorded.size(), pFile);
    fclose(pFile);
    int nPeak = 0;
    // Widening to int first keeps abs valid for -32768, which has no positive counterpart in a
    // short. The tone peaks near 12000, well clear of the 4000 limit.
    for (size_t i = 0; i < nRead; ++i) nPeak = std::max(nPeak, abs((int)Recorded[i]));
    EXPECT_GT(nRead, 1000u);
    EXPECT_GT(nPeak, 4000) << "the sink holds only silence";

    pBuffer->Release();
    pSound->Release();
}
