#pragma once
#include <windows.h>

// Room for the longest frame-rate text: the ten digits of the largest ULONG, " FPS" and the zero.
const size_t FRAME_RATE_TEXT_SIZE = 10 + 4 + 1;

// Frame times kept for the smoothed frame time.
const ULONG TIMER_SAMPLE_COUNT = 50;

// Frame times refused in a row after which the rate has really changed: the window starts again.
const ULONG TIMER_MAX_REFUSED = 5;

// Where the timer reads the time: the platform's counters, unless a test scripts them.
struct TIMER_CLOCK
{
    BOOL  (WINAPI *pfnQueryFrequency)(LARGE_INTEGER *pFrequency);
    BOOL  (WINAPI *pfnQueryCounter)(LARGE_INTEGER *pCount);
    DWORD (WINAPI *pfnMilliseconds)();
};

// The frame timer: measures each frame's time, smooths it over the last frames, and counts frames per
// second for the title line. It never sleeps; a caller that wants a cap passes it to Tick, which then
// spins until the frame has lasted long enough.
class CTimer
{
public:
             CTimer();
    virtual ~CTimer();

    void     Tick(float fLockFPS = 0.0f);
    ULONG    GetFrameRate(LPSTR lpszFrameRate = NULL) const;   // lpszFrameRate: FRAME_RATE_TEXT_SIZE chars
    float    GetTimeElapsed() const;

protected:
    explicit CTimer(const TIMER_CLOCK &Clock);

private:
    LONGLONG ReadClock() const;
    float    MeasureFrameTime() const;
    void     StoreFrameTime(float fTimeElapsed);

    bool     m_bPerfHardware;       // the performance counter is the clock, else the millisecond clock
    float    m_fTimeScale;          // seconds per clock unit
    float    m_fTimeElapsed;        // smoothed frame time: the mean of the stored samples
    LONGLONG m_nCurrentTime;
    LONGLONG m_nLastTime;
    LONGLONG m_nPerfFreq;
    float    m_fFrameTime[TIMER_SAMPLE_COUNT]; // accepted frame times, newest first
    ULONG    m_nSampleCount;        // valid entries of m_fFrameTime
    ULONG    m_nFrameRate;          // frames of the last completed second
    ULONG    m_nFPSFrameCount;      // frames so far in the running second
    float    m_fFPSTimeElapsed;     // time so far in the running second
    ULONG    m_nRefusedCount;       // frame times refused in a row since the last stored one
    TIMER_CLOCK m_Clock;
};
