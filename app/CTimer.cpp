#include "app/CTimer.h"

#include <mmsystem.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const TIMER_CLOCK PLATFORM_CLOCK = { QueryPerformanceFrequency, QueryPerformanceCounter, timeGetTime };

// Seconds per unit of the millisecond clock.
const float MILLISECOND = 0.001f;

// A frame time this far from the smoothed time is a hitch (a dragged window, a slow reset), not a rate.
const float MAX_FRAME_TIME_JUMP = 1.0f;

} // namespace

CTimer::CTimer() : CTimer(PLATFORM_CLOCK)
{
}

CTimer::CTimer(const TIMER_CLOCK &Clock)
    : m_bPerfHardware(false), m_fTimeScale(0.0f), m_fTimeElapsed(0.0f), m_nCurrentTime(0), m_nLastTime(0),
      m_nPerfFreq(0), m_nSampleCount(0), m_nFrameRate(0), m_nFPSFrameCount(0), m_fFPSTimeElapsed(0.0f),
      m_nRefusedCount(0), m_Clock(Clock)
{
    memset(m_fFrameTime, 0, sizeof(m_fFrameTime));

    LARGE_INTEGER nFrequency = {};
    m_bPerfHardware = (m_Clock.pfnQueryFrequency(&nFrequency) != 0);
    m_nPerfFreq     = nFrequency.QuadPart;
    m_nLastTime     = ReadClock();
    m_fTimeScale    = m_bPerfHardware ? (float)(1.0 / (double)m_nPerfFreq) : MILLISECOND;
}

CTimer::~CTimer()
{
}

LONGLONG CTimer::ReadClock() const
{
    if (!m_bPerfHardware) return (LONGLONG)m_Clock.pfnMilliseconds();

    LARGE_INTEGER nCount = {};
    m_Clock.pfnQueryCounter(&nCount);
    return nCount.QuadPart;
}

float CTimer::MeasureFrameTime() const
{
    LONGLONG nUnits = m_nCurrentTime - m_nLastTime;

    // The millisecond clock wraps after 49.7 days; the 32-bit difference measures a frame across the wrap,
    // so a frame-rate lock cannot wait for a reading that will never come.
    if (!m_bPerfHardware) nUnits = (DWORD)nUnits;

    float fSeconds = (float)nUnits * m_fTimeScale;
    return fSeconds;
}

void CTimer::Tick(float fLockFPS)
{
    m_nCurrentTime = ReadClock();
    float fTimeElapsed = MeasureFrameTime();

    if (fLockFPS > 0.0f)
    {
        const float fMinFrameTime = 1.0f / fLockFPS;
        while (fTimeElapsed < fMinFrameTime)
        {
            m_nCurrentTime = ReadClock();
            fTimeElapsed   = MeasureFrameTime();
        }
    }

    m_nLastTime = m_nCurrentTime;

    // A frame time far from the smoothed time is a one-off hitch and is not stored. Several in a row
    // mean the rate itself has changed (a slow first frame after a long start-up, a machine on which
    // every frame takes over a second): the window then starts again from the newest frame time, or
    // the timer would refuse every later frame and freeze.
    if (fabsf(fTimeElapsed - m_fTimeElapsed) < MAX_FRAME_TIME_JUMP)
    {
        StoreFrameTime(fTimeElapsed);
    }
    else if (++m_nRefusedCount >= TIMER_MAX_REFUSED)
    {
        m_nSampleCount = 0;
        StoreFrameTime(fTimeElapsed);
    }

    // The running second grows by the smoothed time of the previous tick; this tick's is made below.
    m_nFPSFrameCount++;
    m_fFPSTimeElapsed += m_fTimeElapsed;
    if (m_fFPSTimeElapsed > 1.0f)
    {
        m_nFrameRate      = m_nFPSFrameCount;
        m_nFPSFrameCount  = 0;
        m_fFPSTimeElapsed = 0.0f;
    }

    m_fTimeElapsed = 0.0f;
    for (ULONG i = 0; i < m_nSampleCount; i++) m_fTimeElapsed += m_fFrameTime[i];
    if (m_nSampleCount > 0) m_fTimeElapsed /= (float)m_nSampleCount;
}

void CTimer::StoreFrameTime(float fTimeElapsed)
{
    memmove(&m_fFrameTime[1], &m_fFrameTime[0], (TIMER_SAMPLE_COUNT - 1) * sizeof(float));
    m_fFrameTime[0] = fTimeElapsed;
    if (m_nSampleCount < TIMER_SAMPLE_COUNT) m_nSampleCount++;
    m_nRefusedCount = 0;
}

ULONG CTimer::GetFrameRate(LPSTR lpszFrameRate) const
{
    if (lpszFrameRate != NULL) snprintf(lpszFrameRate, FRAME_RATE_TEXT_SIZE, "%lu FPS", m_nFrameRate);
    return m_nFrameRate;
}

float CTimer::GetTimeElapsed() const
{
    return m_fTimeElapsed;
}
