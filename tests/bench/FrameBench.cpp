// The frame benchmark: runs the application object's start-up and then its frames, headless and with
// messages pumped as the message loop does, for a fixed number of frames, and prints how long start-up
// and the first presented frame took and how many frames per second the loop ran. Then, in single-pass and
// in multi-pass mode, it sets full frames against empty ones (clear and present only) measured right
// after them, since software rendering's speed follows the machine's load. Run it from the run
// directory, where the program finds its data.
//   frame_bench [FRAMES [PASS_FRAMES]]
#include "app/CGameApp.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Full frames of the world are drawn in software, at some ten to twenty per second.
const int DEFAULT_FRAMES      = 300;
const int DEFAULT_PASS_FRAMES = 100;

double Seconds(LONGLONG nFrom, LONGLONG nTo)
{
    LARGE_INTEGER nFrequency;
    QueryPerformanceFrequency(&nFrequency);
    return (double)(nTo - nFrom) / (double)nFrequency.QuadPart;
}

LONGLONG Now()
{
    LARGE_INTEGER nCount;
    QueryPerformanceCounter(&nCount);
    return nCount.QuadPart;
}

// Milliseconds since the process was created, which includes loading it and building g_GameApp.
double MillisecondsSinceProcessStart()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser, ftNow;
    GetProcessTimes(GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    GetSystemTimeAsFileTime(&ftNow);
    ULARGE_INTEGER nCreation = { { ftCreation.dwLowDateTime, ftCreation.dwHighDateTime } };
    ULARGE_INTEGER nNow      = { { ftNow.dwLowDateTime, ftNow.dwHighDateTime } };
    return (double)(nNow.QuadPart - nCreation.QuadPart) / 10000.0;
}

// Dispatches what waits, as the message loop does between frames; false once the quit message came.
bool PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// A frame with nothing in it: the timer, the clear to the sky colour and the present.
void RunEmptyFrame()
{
    g_GameApp.m_Timer.Tick(0.0f);
    IDirect3DDevice9 *pDevice = g_GameApp.m_pD3DDevice;
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x0079D3FF, 1.0f, 0);
    pDevice->BeginScene();
    pDevice->EndScene();
    pDevice->Present(NULL, NULL, NULL, NULL);
}

void RunFullFrame()
{
    g_GameApp.RunFrame();
}

// Frames per second of nFrames frames, messages pumped between them; 0 once the quit message came.
double MeasureFrames(void (*pfnFrame)(), int nFrames)
{
    const LONGLONG nFrom = Now();
    for (int i = 0; i < nFrames; i++)
    {
        if (!PumpMessages()) return 0.0;
        pfnFrame();
    }
    return nFrames / Seconds(nFrom, Now());
}

} // namespace

int main(int argc, char **argv)
{
    const int nFrames     = (argc > 1) ? atoi(argv[1]) : DEFAULT_FRAMES;
    const int nPassFrames = (argc > 2) ? atoi(argv[2]) : DEFAULT_PASS_FRAMES;
    const LONGLONG nStart = Now();

    if (!g_GameApp.InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW))
    {
        fprintf(stderr, "frame_bench: start-up failed\n");
        return 1;
    }
    const LONGLONG nStarted = Now();

    // Frames draw only once the window is active; until then they only tick the timer.
    bool bRunning = PumpMessages();
    while (bRunning && !g_GameApp.m_bActive)
    {
        g_GameApp.RunFrame();
        bRunning = PumpMessages();
    }
    g_GameApp.RunFrame();
    const LONGLONG nFirstFrame = Now();
    const double fSinceProcessStart = MillisecondsSinceProcessStart();

    int nDone = 0;
    const LONGLONG nLoopStart = Now();
    while (bRunning && nDone < nFrames)
    {
        bRunning = PumpMessages();
        g_GameApp.RunFrame();
        nDone++;
    }
    const LONGLONG nLoopEnd = Now();

    const double fLoop = Seconds(nLoopStart, nLoopEnd);
    printf("frame_bench: %d frames, client area %lu x %lu, %s\n", nDone, g_GameApp.m_nViewWidth,
           g_GameApp.m_nViewHeight, g_GameApp.m_D3DSettings.Windowed ? "windowed" : "full screen");
    printf("start-up:               %8.1f ms\n", 1000.0 * Seconds(nStart, nStarted));
    printf("first presented frame:  %8.1f ms after start-up began, %.1f ms after the process started\n",
           1000.0 * Seconds(nStart, nFirstFrame), fSinceProcessStart);
    printf("frames per second:      %8.1f (%.3f ms per frame)\n", nDone / fLoop, 1000.0 * fLoop / nDone);
    printf("the timer's last count: %8lu FPS\n", g_GameApp.m_Timer.GetFrameRate());

    // As the Render Mode commands switch it.
    for (bool bSinglePass : { true, false })
    {
        if (!bRunning) break;
        g_GameApp.m_bSinglePass = bSinglePass;
        g_GameApp.m_Terrain.SetSinglePass(bSinglePass);
        g_GameApp.ApplyRenderStates();

        const double fFull  = MeasureFrames(RunFullFrame, nPassFrames);
        const double fEmpty = MeasureFrames(RunEmptyFrame, nPassFrames);
        bRunning = fFull > 0.0 && fEmpty > 0.0;
        if (!bRunning) break;
        printf("%-11s %d frames: full frame %7.1f FPS, empty frame %7.1f FPS, the world %.3f ms per frame\n",
               g_GameApp.m_bSinglePass ? "single pass" : "multi-pass", nPassFrames, fFull, fEmpty,
               1000.0 / fFull - 1000.0 / fEmpty);
    }
    fflush(stdout);

    g_GameApp.ShutDown();
    BASS_Free();
    return 0;
}
