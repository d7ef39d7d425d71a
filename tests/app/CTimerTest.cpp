// The frame timer on a scripted clock: the rates, smoothed times and texts that frame-time sequences
// give, and the frame-rate lock. Every timer is built over garbage, as a member of an object that does
// not live in zero-filled static storage would be.
#include "app/CTimer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The scripted clock: a reading that the test moves on, and optionally moves on by itself at each read.
bool     g_bHasCounter  = true;
LONGLONG g_nReading     = 0;    // in counter units (microseconds) or, without a counter, milliseconds
LONGLONG g_nStepPerRead = 0;
ULONG    g_nReads       = 0;
LONGLONG g_nLastRead    = 0;

const LONGLONG COUNTER_FREQUENCY = 1000000;
const ULONG    MAX_READS         = 1000000;    // a lock that reads this often would wait for ever

LONGLONG NextReading()
{
    if (++g_nReads > MAX_READS) throw std::runtime_error("the lock never saw its frame time pass");
    g_nLastRead = g_nReading;
    g_nReading += g_nStepPerRead;
    return g_nLastRead;
}

BOOL WINAPI ScriptedFrequency(LARGE_INTEGER *pFrequency)
{
    pFrequency->QuadPart = g_bHasCounter ? COUNTER_FREQUENCY : 0;
    return g_bHasCounter ? TRUE : FALSE;
}

BOOL WINAPI ScriptedCounter(LARGE_INTEGER *pCount)
{
    pCount->QuadPart = NextReading();
    return TRUE;
}

DWORD WINAPI ScriptedMilliseconds()
{
    return (DWORD)NextReading();
}

const TIMER_CLOCK SCRIPTED_CLOCK = { ScriptedFrequency, ScriptedCounter, ScriptedMilliseconds };

class CScriptedTimer : public CTimer
{
public:
    CScriptedTimer() : CTimer(SCRIPTED_CLOCK) {}
};

// A scripted timer built in storage full of garbage, started at a given reading.
class CTimerOnGarbage
{
public:
    CTimerOnGarbage(bool bHasCounter, LONGLONG nStart, LONGLONG nStepPerRead = 0)
    {
        g_bHasCounter  = bHasCounter;
        g_nReading     = nStart;
        g_nStepPerRead = nStepPerRead;
        g_nReads       = 0;
        memset(m_Storage, 0xCD, sizeof(m_Storage));
        m_pTimer = new (m_Storage) CScriptedTimer;
    }
    ~CTimerOnGarbage() { m_pTimer->~CScriptedTimer(); }
    CTimer *operator->() { return m_pTimer; }

private:
    alignas(CScriptedTimer) unsigned char m_Storage[sizeof(CScriptedTimer)];
    CScriptedTimer *m_pTimer;
};

// A run of equal frame times.
struct FrameRun { int nFrames; double fSeconds; };

} // namespace

TEST(CTimerFrames, SmoothedTimeRateAndTextFollowTheFrameTimes)
{
    struct Case
    {
        const char      *pszWhy;
        bool             bHasCounter;
        double           fStartup;      // the first tick measures from construction
        std::vector<FrameRun> Frames;
        float            fElapsed;
        ULONG            nRate;         // ANY_RATE: a second ends inside the change of rate
        const char      *pszText;
    };
    const ULONG ANY_RATE = ~0u;
    const Case cases[] = {
        { "before a second has been counted the rate is 0",
          true, 2.0, { { 10, 0.03 } }, 0.03f, 0, "0 FPS" },
        { "a steady 0.03 s counts the tick that passes 1.0 in its second",
          true, 2.0, { { 300, 0.03 } }, 0.03f, 34, "34 FPS" },
        { "a start-up of a second or more is not stored",
          true, 3.0, {}, 0.0f, 0, "0 FPS" },
        { "a short start-up is stored like a frame",
          true, 0.5, {}, 0.5f, 0, "0 FPS" },
        { "a hitch of a second over the smoothed time is dropped, and the clock moves on past it",
          true, 2.0, { { 100, 0.03 }, { 1, 1.5 }, { 1, 0.53 } }, (49 * 0.03f + 0.53f) / 50, 34, "34 FPS" },
        { "a slow first frame after a long start-up is dropped like a hitch, and the timer runs on",
          true, 5.0, { { 1, 1.5 }, { 300, 0.03 } }, 0.03f, 34, "34 FPS" },
        { "every frame over a second: after five refused in a row the timer follows them",
          true, 2.0, { { 10, 2.0 } }, 2.0f, 1, "1 FPS" },
        { "the same after a long start-up",
          true, 5.0, { { 10, 1.5 } }, 1.5f, 1, "1 FPS" },
        { "a 3 s hitch among 0.03 s frames leaves the smoothed time as it was",
          true, 2.0, { { 100, 0.03 }, { 1, 3.0 }, { 100, 0.03 } }, 0.03f, 34, "34 FPS" },
        { "four hitches in a row are still hitches",
          true, 2.0, { { 100, 0.03 }, { 4, 3.0 }, { 1, 0.03 } }, 0.03f, 34, "34 FPS" },
        { "a rate that really fell is followed: the window starts again from the newest frame",
          true, 2.0, { { 100, 0.03 }, { 5, 3.0 } }, 3.0f, ANY_RATE, NULL },
        { "and one that really rose as well",
          true, 2.0, { { 10, 2.0 }, { 5, 0.03 } }, 0.03f, ANY_RATE, NULL },
        { "the mean runs over the last 50 frames: half of them new",
          true, 2.0, { { 50, 0.01 }, { 25, 0.03 } }, 0.02f, ANY_RATE, NULL },
        { "the mean runs over the last 50 frames: the oldest fall out",
          true, 2.0, { { 50, 0.01 }, { 50, 0.03 } }, 0.03f, ANY_RATE, NULL },
        { "without a counter the millisecond clock serves",
          false, 2.0, { { 300, 0.03 } }, 0.03f, 34, "34 FPS" },
    };
    for (const Case &c : cases)
    {
        const double fUnit = c.bHasCounter ? 1.0 / COUNTER_FREQUENCY : 0.001;
        CTimerOnGarbage Timer(c.bHasCounter, 1000);
        EXPECT_EQ(Timer->GetTimeElapsed(), 0.0f) << c.pszWhy;
        EXPECT_EQ(Timer->GetFrameRate(), 0u) << c.pszWhy;

        g_nReading += llround(c.fStartup / fUnit);
        Timer->Tick();
        for (const FrameRun &r : c.Frames)
        {
            for (int i = 0; i < r.nFrames; i++)
            {
                g_nReading += llround(r.fSeconds / fUnit);
                Timer->Tick();
            }
        }

        char szText[FRAME_RATE_TEXT_SIZE];
        memset(szText, 'x', sizeof(szText));
        EXPECT_NEAR(Timer->GetTimeElapsed(), c.fElapsed, 1e-5f) << c.pszWhy;
        const ULONG nRate = Timer->GetFrameRate(szText);
        EXPECT_EQ(szText, std::to_string(nRate) + " FPS") << c.pszWhy;
        if (c.nRate != ANY_RATE) { EXPECT_EQ(nRate, c.nRate) << c.pszWhy; }
        if (c.pszText != NULL) { EXPECT_STREQ(szText, c.pszText) << c.pszWhy; }
    }
}

TEST(CTimerFrames, FirstSecondCountsTheStartUpTicksThatAddNothing)
{
    // The running second adds the smoothed time of the previous tick, so the start-up tick and the
    // first frame add 0.0: the first completed second holds two more frames than the steady 34.
    CTimerOnGarbage Timer(true, 0);
    g_nReading += 2 * COUNTER_FREQUENCY;
    Timer->Tick();
    ULONG nFirstRate = 0;
    for (int i = 0; i < 40 && nFirstRate == 0; i++)
    {
        g_nReading += 30000;
        Timer->Tick();
        nFirstRate = Timer->GetFrameRate();
    }
    EXPECT_EQ(nFirstRate, 36u);
}

TEST(CTimerLock, ALockWaitsUntilItsFrameTimeHasPassedAndNoLockNeverWaits)
{
    struct Case { const char *pszWhy; bool bHasCounter; LONGLONG nStart; float fLock; LONGLONG nMinUnits; };
    const Case cases[] = {
        { "a lock of 30 on the counter",           true,  0,                  30.0f, 33334 },
        { "a lock of 30 on the millisecond clock", false, 0,                  30.0f, 34    },
        { "a lock across the millisecond wrap",    false, 0xFFFFFFFFLL - 40,  30.0f, 34    },
    };
    for (const Case &c : cases)
    {
        // The clock moves by 1 ms at every read, so a waiting lock reads many times.
        const LONGLONG nStep = c.bHasCounter ? 1000 : 1;
        CTimerOnGarbage Timer(c.bHasCounter, c.nStart, nStep);
        LONGLONG nPrevious = g_nLastRead;
        for (int i = 0; i < 3; i++)
        {
            ASSERT_NO_THROW(Timer->Tick(c.fLock)) << c.pszWhy;
            EXPECT_GE(g_nLastRead - nPrevious, c.nMinUnits) << c.pszWhy << ", tick " << i;
            nPrevious = g_nLastRead;
        }
        EXPECT_GE(Timer->GetTimeElapsed(), 1.0f / 30.0f) << c.pszWhy;
    }

    for (float fLock : { 0.0f, -5.0f })
    {
        CTimerOnGarbage Timer(true, 0, 1000);
        const ULONG nReadsBefore = g_nReads;
        Timer->Tick(fLock);
        EXPECT_EQ(g_nReads - nReadsBefore, 1u) << "lock " << fLock;
    }
}
