// The frame benchmark: runs the application object's start-up and then its frames, headless and with
// messages pumped as the message loop does, for a fixed number of frames, and prints how long start-up
// and the first presented frame took and how many frames per second the loop ran. Then, in single-pass and
// in multi-pass mode, it sets full frames against empty ones (clear and present only) measured right
// after them, since software rendering's speed follows the machine's load, and for the full frames it
// adds the time the program spends outside device calls (input, animation, sorts, clipping), measured
// once with every device call timed and once with a device that does nothing, and the number of its own
// heap allocations. Run it from the run directory, where the program finds its data.
//   frame_bench [FRAMES [PASS_FRAMES]]
#include "CDeviceCallTimer.h"
#include "app/CGameApp.h"
#include "app/PlaneSide.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <x86intrin.h>

// Every allocation of the program goes through these while the benchmark counts.
namespace {
bool  g_bCountAllocations = false;
ULONG g_nAllocations      = 0;
}

void *operator new(size_t nSize)
{
    if (g_bCountAllocations) ++g_nAllocations;
    void *pMemory = malloc(nSize ? nSize : 1);
    if (!pMemory) throw std::bad_alloc();
    return pMemory;
}

void operator delete(void *pMemory) noexcept
{
    free(pMemory);
}

void operator delete(void *pMemory, size_t) noexcept
{
    free(pMemory);
}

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

// What the full frames cost the program itself: the time outside device calls and the allocations.
struct COwnWork
{
    double fFramesPerSecond;
    double fOwnMilliseconds;    // per frame, outside device calls
    double fDeviceCalls;        // per frame
    double fCounterReadMilliseconds;
    ULONG  nAllocations;        // in all the frames
};

// What one reading of the time-stamp counter costs, in milliseconds: each timed device call makes two.
double CounterReadMilliseconds(double fCyclesPerSecond)
{
    const int nReads = 100000;
    unsigned long long nSum = 0;
    const unsigned long long nFrom = __rdtsc();
    for (int i = 0; i < nReads; i++) nSum += __rdtsc();
    const unsigned long long nTo = __rdtsc();
    volatile unsigned long long nKeep = nSum;
    (void)nKeep;
    return 1000.0 * (double)(nTo - nFrom) / fCyclesPerSecond / nReads;
}

COwnWork MeasureOwnWork(int nFrames)
{
    COwnWork Work = {};
    CDeviceCallTimer::s_nCycles = 0;
    CDeviceCallTimer::s_nCalls = 0;
    g_nAllocations = 0;
    LONGLONG nFrom = 0, nTo = 0;
    unsigned long long nCyclesFrom = 0, nCyclesTo = 0;
    {
        CDeviceCallTimer Timer(g_GameApp.m_pD3DDevice, CDeviceCallTimer::TIME_CALLS);
        g_bCountAllocations = true;
        nFrom = Now();
        nCyclesFrom = __rdtsc();
        for (int i = 0; i < nFrames; i++)
        {
            if (!PumpMessages()) break;
            RunFullFrame();
        }
        nCyclesTo = __rdtsc();
        nTo = Now();
        g_bCountAllocations = false;
    }
    // The time-stamp counter's rate, taken from the same interval.
    const double fSeconds = Seconds(nFrom, nTo);
    const double fCyclesPerSecond = (double)(nCyclesTo - nCyclesFrom) / fSeconds;
    Work.fFramesPerSecond = nFrames / fSeconds;
    Work.fOwnMilliseconds = 1000.0 * (fSeconds - (double)CDeviceCallTimer::s_nCycles / fCyclesPerSecond) / nFrames;
    Work.fDeviceCalls     = (double)CDeviceCallTimer::s_nCalls / nFrames;
    Work.fCounterReadMilliseconds = CounterReadMilliseconds(fCyclesPerSecond);
    Work.nAllocations     = g_nAllocations;
    return Work;
}

// The program's own work measured with a device that does nothing: whole frames, and the steps of the
// frame that are pure computation, each timed alone over many repetitions. Timing each device call costs
// about as much as the call's own entry, so the timed frames above overstate the work outside the calls.
struct CProgramWork
{
    double fFrameMilliseconds;      // a whole frame, the device's calls answered at once
    double fInputMilliseconds;      // keyboard, mouse, sound triggers, the player's update and hooks
    double fAnimationMilliseconds;  // rain, wing flap, birds
    double fSortMilliseconds;       // trees, weeds and birds by distance and height
    double fClipMilliseconds;       // the water's near-plane clip and the underwater tint's clip
};

double MillisecondsPerRun(void (*pfnStep)(), int nRuns)
{
    const LONGLONG nFrom = Now();
    for (int i = 0; i < nRuns; i++) pfnStep();
    return 1000.0 * Seconds(nFrom, Now()) / nRuns;
}

void InputStep()     { g_GameApp.ProcessInput(); }
void AnimationStep()
{
    g_GameApp.m_Terrain.UpdateRain(g_GameApp.m_pCamera);
    g_GameApp.m_Terrain.UpdateWingFlap();
    g_GameApp.m_Terrain.UpdateBirds();
}
void SortStep()
{
    g_GameApp.m_Terrain.SortTrees(g_GameApp.m_pCamera);
    g_GameApp.m_Terrain.SortWeeds(g_GameApp.m_pCamera);
    g_GameApp.m_Terrain.SortBirds(g_GameApp.m_pCamera);
}
void ClipStep()
{
    // The water quad over the whole map at the water line, as the scene pass clips it.
    const CTerrain &Terrain = g_GameApp.m_Terrain;
    const float fWater = WATER_LEVEL * Terrain.m_vecScale.y;
    const float fWidth = (float)Terrain.m_nMapWidth * Terrain.m_vecScale.x;
    const float fDepth = (float)Terrain.m_nMapHeight * Terrain.m_vecScale.z;
    const CVertex Quad[4] = {
        CVertex(0.0f, fWater, 0.0f, 0, 0.0f, 0.0f),   CVertex(0.0f, fWater, fDepth, 0, 0.0f, 1.0f),
        CVertex(fWidth, fWater, fDepth, 0, 1.0f, 1.0f), CVertex(fWidth, fWater, 0.0f, 0, 1.0f, 0.0f),
    };
    CCamera *pCamera = g_GameApp.m_pCamera;
    const D3DXPLANE NearPlane = NearPlaneOf(pCamera->GetViewMatrix() * pCamera->GetProjectionMatrix());
    CVertex Points[5];
    volatile ULONG nCount = CTerrain::ClipToNearPlane(NearPlane, Quad, Points);
    (void)nCount;
    pCamera->DrawWaterTint(g_GameApp.m_pD3DDevice, 1, fWater);
}

CProgramWork MeasureProgramWork(int nFrames)
{
    const int nStepRuns = 1000;
    CProgramWork Work = {};
    CDeviceCallTimer Skip(g_GameApp.m_pD3DDevice, CDeviceCallTimer::SKIP_DEVICE);
    Work.fFrameMilliseconds     = 1000.0 / MeasureFrames(RunFullFrame, nFrames);
    Work.fInputMilliseconds     = MillisecondsPerRun(InputStep, nStepRuns);
    Work.fAnimationMilliseconds = MillisecondsPerRun(AnimationStep, nStepRuns);
    Work.fSortMilliseconds      = MillisecondsPerRun(SortStep, nStepRuns);
    Work.fClipMilliseconds      = MillisecondsPerRun(ClipStep, nStepRuns);
    return Work;
}

} // namespace

int main(int argc, char **argv)
{
    const int nFrames     = (argc > 1) ? atoi(argv[1]) : DEFAULT_FRAMES;
    const int nPassFrames = (argc > 2) ? atoi(argv[2]) : DEFAULT_PASS_FRAMES;
    const LONGLONG nStart = Now();

    // Start-up allocates (meshes, the camera, the enumeration), which also shows that the count works.
    g_bCountAllocations = true;
    const bool bStarted = g_GameApp.InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW);
    g_bCountAllocations = false;
    const ULONG nStartUpAllocations = g_nAllocations;
    if (!bStarted)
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
    printf("start-up:               %8.1f ms, %lu heap allocations\n", 1000.0 * Seconds(nStart, nStarted),
           nStartUpAllocations);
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

        const COwnWork Work = MeasureOwnWork(nPassFrames);
        printf("            %d timed full frames (%.1f FPS): own work outside device calls %.3f ms per frame, "
               "%.0f device calls per frame (their counter reads: %.3f ms), %lu heap allocations\n",
               nPassFrames, Work.fFramesPerSecond, Work.fOwnMilliseconds, Work.fDeviceCalls,
               2.0 * Work.fDeviceCalls * Work.fCounterReadMilliseconds, Work.nAllocations);

        const CProgramWork Program = MeasureProgramWork(nPassFrames);
        printf("            with a device that does nothing: %.3f ms per frame; of it input %.3f ms, animation "
               "%.3f ms, sorts %.3f ms, clipping %.3f ms, and the rest (the scenery's vertices and the calls' "
               "own entries) %.3f ms\n",
               Program.fFrameMilliseconds, Program.fInputMilliseconds, Program.fAnimationMilliseconds,
               Program.fSortMilliseconds, Program.fClipMilliseconds,
               Program.fFrameMilliseconds - Program.fInputMilliseconds - Program.fAnimationMilliseconds -
                   Program.fSortMilliseconds - Program.fClipMilliseconds);
    }
    fflush(stdout);

    g_GameApp.ShutDown();
    BASS_Free();
    return 0;
}
