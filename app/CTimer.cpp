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
      m_bStartupTick(true), m_Clock(Clock)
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

    // Until one frame time is stored there is no smoothed time to compare with: a machine whose every
    // frame takes over a second would otherwise never store one and never move. The first tick measures
    // the start-up since construction, not a frame, and keeps the comparison: storing a start-up of
    // several seconds would make every later frame look like a hitch next to it.
    const float fJump    = fTimeElapsed - m_fTimeElapsed;
    const bool  bNoFrame = (m_nSampleCount == 0 && !m_bStartupTick);
    if (fabsf(fJump) < MAX_FRAME_TIME_JUMP || bNoFrame)
    {
        memmove(&m_fFrameTime[1], &m_fFrameTime[0], (TIMER_SAMPLE_COUNT - 1) * sizeof(float));
        m_fFrameTime[0] = fTimeElapsed;
        if (m_nSampleCount < TIMER_SAMPLE_COUNT) m_nSampleCount++;
    }
    m_bStartupTick = false;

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

ULONG CTimer::GetFrameRate(LPSTR lpszFrameRate) const
{
    if (lpszFrameRate != NULL) snprintf(lpszFrameRate, FRAME_RATE_TEXT_SIZE, "%lu FPS", m_nFrameRate);
    return m_nFrameRate;
}

float CTimer::GetTimeElapsed() const
{
    return m_fTimeElapsed;
}
