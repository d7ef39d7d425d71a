// The eight calls of our audio library on real DirectSound in the bed: what is played lands in the bed's
// sink file, and the channels' DirectSound buffers show where they play. Waits poll with a generous limit,
// so a slow machine only makes them longer.
#include "WinePath.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/CAudioDevice.h"

namespace {

// Drives the audio library through its public calls and checks the outcome in two places: the
// samples that reach the sink file, and the status and position of the DirectSound buffer behind a
// channel. A test starts the library, loads a fixture, fetches the sample's channel and plays it,
// in that order, since a handle is good only between its creation and the freeing of its sample or
// of the library. The sink keeps growing across tests, so its size is noted before an action and
// the search starts there. Playback runs by itself, so its effects are polled for.
const DWORD WAIT_LIMIT_MS = 15000;
// A tone at full scale gives peaks far above this; silence stays far below the quiet level.
const int LOUD_PEAK = 8000;
// The gap between the two limits keeps faint remains of a sound from counting as either loud or
// quiet.
const int QUIET_PEAK = 300;
// How much of the sink must be quiet to count as silence: a few tenths of a second at any usual rate.
const size_t QUIET_SAMPLES = 16384;

// The condition is tried before the clock is looked at, so it runs at least once. It is called
// again about every 10 ms and may therefore count or remember things between calls.
bool WaitFor(const std::function<bool()> &Condition)
{
    const DWORD nStart = GetTickCount();
    while (!Condition())
    {
        // Subtracting unsigned tick counts stays right when the counter wraps: from 0xFFFFFFF0 to
        // 0x10 is 0x20, or 32 ms.
        if (GetTickCount() - nStart > WAIT_LIMIT_MS) return false;
        Sleep(10);
    }
    return true;
}

// The bed names its sink with a Linux path; Wine shows the Linux root as drive Z:.
std::string SinkPath()
{
    const char *pszSink = getenv("TESTBED_SOUND_FILE");
    return WinePath(pszSink ? pszSink : "");
}

// The sink's samples (S16_LE, as played) from byte nFrom on.
std::vector<short> ReadSink(long nFrom)
{
    // Stays empty if the file cannot be opened or has not grown past nFrom, so callers see
    // "nothing yet" and go on polling.
    std::vector<short> Samples;
    FILE *pFile = fopen(SinkPath().c_str(), "rb");
    if (!pFile) return Samples;
    fseek(pFile, 0, SEEK_END);
    const long nSize = ftell(pFile);
    if (nSize > nFrom)
    {
        // A half-written last sample is dropped: with nFrom 1000 and a size of 1005 the 5 bytes
        // give 2 samples. nFrom must be even, or the low and high bytes of the samples would be
        // swapped over.
        Samples.resize((nSize - nFrom) / sizeof(short));
        fseek(pFile, nFrom, SEEK_SET);
        // The list is cut to what was really read, so no zeros from the first resize are taken for
        // silence.
        Samples.resize(fread(Samples.data(), sizeof(short), Samples.size(), pFile));
    }
    fclose(pFile);
    return Samples;
}

long SinkSize()
{
    // Counts whole samples and turns them back into bytes, so the result is even and fits ReadSink
    // as a starting point. A sink that cannot be opened counts as 0.
    return (long)(ReadSink(0).size() * sizeof(short));
}

// nFrom is an index of samples here, not bytes as in ReadSink. An empty range gives 0.
int Peak(const std::vector<short> &Samples, size_t nFrom = 0)
{
    int nPeak = 0;
    // The absolute value is taken as an int, where the lowest sample, -32768, has a positive
    // counterpart; a short has none.
    for (size_t i = nFrom; i < Samples.size(); ++i) nPeak = std::max(nPeak, abs((int)Samples[i]));
    return nPeak;
}

bool SinkGetsLoudAfter(long nFrom)
{
    // The whole stretch since nFrom is searched, so a short sound is found even if silence has
    // followed it. nFrom must be taken before the sound starts.
    return WaitFor([&] { return Peak(ReadSink(nFrom)) > LOUD_PEAK; });
}

bool SinkEndsQuietAfter(long nFrom)
{
    return WaitFor([&] {
        const std::vector<short> Samples = ReadSink(nFrom);
        // The size is checked first, because the subtraction is unsigned and would wrap on a
        // shorter list. It also demands that much new output after nFrom, so silence from before
        // cannot count.
        return Samples.size() >= QUIET_SAMPLES && Peak(Samples, Samples.size() - QUIET_SAMPLES) < QUIET_PEAK;
    });
}

IDirectSoundBuffer *BufferOf(HCHANNEL hChannel)
{
    // Looks up the channel in the device's own table. The pointer is borrowed, without a reference
    // added, so it must not be released or kept past the sample's life.
    CAudioSample *pSample = GetAudioDevice()->FindChannel(hChannel);
    return pSample ? pSample->m_pBuffer : NULL;
}

DWORD PlayPosition(HCHANNEL hChannel)
{
    DWORD nPlay = 0, nWrite = 0;
    // The answer is in bytes from the buffer's start, the same unit as BufferBytes. Like the two
    // helpers below, this needs a channel that still exists, as the lookup's result is used at
    // once.
    BufferOf(hChannel)->GetCurrentPosition(&nPlay, &nWrite);
    return nPlay;
}

bool IsPlaying(HCHANNEL hChannel)
{
    DWORD nStatus = 0;
    BufferOf(hChannel)->GetStatus(&nStatus);
    // DirectSound clears this bit by itself when a buffer that does not loop reaches its end, so
    // it tells an ended channel as well as a stopped one.
    return (nStatus & DSBSTATUS_PLAYING) != 0;
}

DWORD BufferBytes(HCHANNEL hChannel)
{
    return GetAudioDevice()->FindChannel(hChannel)->m_nBytes;
}

// The program's own start-up call.
BOOL InitAsTheProgramDoes()
{
    return BASS_Init(AUDIO_DEFAULT_DEVICE, 22050, AUDIO_INIT_3D, NULL, NULL);
}

HSAMPLE Load(const char *pszName, DWORD nFlags = 0)
{
    const std::string strPath = std::string("fixtures\\") + pszName;
    // Offset and length 0 take the whole file, and the 1 allows a single playback at a time, the
    // one number the library accepts. The path is relative, so the tests must run where the
    // fixtures folder lies.
    return BASS_SampleLoad(FALSE, strPath.c_str(), 0, 0, 1, nFlags);
}

class AudioLibrary : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test's body, so no test runs on a library
    // that did not start.
    void SetUp() override { ASSERT_TRUE(InitAsTheProgramDoes()) << "no output device in the bed"; }
    // Frees the samples and channels along with the library, which is why the tests do not free
    // what they load.
    void TearDown() override { BASS_Free(); }

    // Failures are reported with EXPECT, because ASSERT returns without a value and cannot be used
    // in a function that has to give one back. A bad load therefore hands 0 to the caller, whose
    // play call then fails.
    HCHANNEL LoadChannel(const char *pszName, DWORD nFlags = 0)
    {
        const HSAMPLE hSample = Load(pszName, nFlags);
        EXPECT_NE(hSample, 0u) << pszName;
        const HCHANNEL hChannel = BASS_SampleGetChannel(hSample, FALSE);
        EXPECT_NE(hChannel, 0u) << pszName;
        return hChannel;
    }
};

} // namespace

TEST(AudioLibraryVersion, AnswersVersion24InTheHighWord)
{
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0204u);
}

TEST(AudioLibraryStartUp, StartsOnceUntilFreedAndAgainAfterwards)
{
    ASSERT_TRUE(InitAsTheProgramDoes());
    EXPECT_FALSE(InitAsTheProgramDoes()) << "a second start before the library is freed";
    const HSAMPLE hSample = Load("tone.mp3");
    const HCHANNEL hChannel = BASS_SampleGetChannel(hSample, FALSE);
    ASSERT_NE(hChannel, 0u);
    // The channel is left playing on purpose, so the library is freed in the middle of a sound.
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));

    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free()) << "nothing left to free";
    EXPECT_EQ(Load("tone.mp3"), 0u) << "loading while not started";
    EXPECT_FALSE(BASS_ChannelPlay(hChannel, FALSE)) << "a channel of a freed library";

    ASSERT_TRUE(InitAsTheProgramDoes());
    // The old handles are tried before this session loads anything, so a match could come only
    // from leftovers of the session before.
    EXPECT_EQ(BASS_SampleGetChannel(hSample, FALSE), 0u) << "a sample of the session before";
    EXPECT_FALSE(BASS_ChannelStop(hChannel)) << "a channel of the session before";
    EXPECT_NE(Load("tone.mp3"), 0u);
    EXPECT_TRUE(BASS_Free());
}

TEST(AudioLibraryStartUp, TakesAWindowOfTheCallersAndRefusesWhatItDoesNotOffer)
{
    struct Case { int nDevice; DWORD nFrequency; DWORD nFlags; const GUID *pClassId; const char *pszWhy; };
    // Each row departs from the program's own start-up call in a single argument, so a refusal can
    // be put down to that one.
    const Case cases[] = {
        { 0,                    22050, AUDIO_INIT_3D, NULL,       "device 0: no sound"          },
        { 1,                    22050, AUDIO_INIT_3D, NULL,       "a device by number"          },
        { AUDIO_DEFAULT_DEVICE, 50,    AUDIO_INIT_3D, NULL,       "a rate DirectSound refuses"  },
        { AUDIO_DEFAULT_DEVICE, 22050, 0x0100,        NULL,       "a flag we do not offer"      },
        { AUDIO_DEFAULT_DEVICE, 22050, AUDIO_INIT_3D, &GUID_NULL, "a class id"                  },
    };
    for (const Case &c : cases)
    {
        EXPECT_FALSE(BASS_Init(c.nDevice, c.nFrequency, c.nFlags, NULL, c.pClassId)) << c.pszWhy;
        // Shows that a refused start leaves nothing half open. Otherwise the next row would be
        // refused merely as a second start, whatever its argument.
        EXPECT_FALSE(BASS_Free()) << c.pszWhy << ": nothing was started";
    }

    // A caller may pass its own window instead of NULL. It has to outlive the library's use of it,
    // so BASS_Free comes before DestroyWindow.
    HWND hWnd = CreateWindowA("STATIC", "audio", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    EXPECT_TRUE(BASS_Init(AUDIO_DEFAULT_DEVICE, 44100, 0, hWnd, NULL));
    EXPECT_TRUE(BASS_Free());
    DestroyWindow(hWnd);
}

TEST_F(AudioLibrary, PlaysTheDecodedSoundIntoTheOutput)
{
    const long nBefore = SinkSize();
    const HCHANNEL hChannel = LoadChannel("tone.mp3");
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    EXPECT_TRUE(SinkGetsLoudAfter(nBefore)) << "the sink holds only silence";
}

TEST_F(AudioLibrary, PlayWithoutRestartLetsAPlayingChannelGoOnAndStartsAnEndedOneOver)
{
    const HCHANNEL hChannel = LoadChannel("tone.mp3");
    const DWORD nQuarter = BufferBytes(hChannel) / 4;
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    // The channel must be well past its start, or a playback begun anew could not be told from one
    // that went on. For a one-second tone a quarter is about 250 ms.
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(hChannel) >= nQuarter; }));

    const DWORD nBefore = PlayPosition(hChannel);
    EXPECT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    // The position moves on between the two readings, so it may be equal or higher; a restart
    // would put it near 0.
    EXPECT_GE(PlayPosition(hChannel), nBefore) << "a playing channel was started over";
    EXPECT_TRUE(IsPlaying(hChannel));

    ASSERT_TRUE(WaitFor([&] { return !IsPlaying(hChannel); })) << "a one-second sample never ended";
    EXPECT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    EXPECT_TRUE(IsPlaying(hChannel)) << "an ended channel did not play again";
    // The start is not demanded to be exactly 0, because playback already runs when the position
    // is read.
    EXPECT_LT(PlayPosition(hChannel), nQuarter) << "an ended channel did not start from its start";

    // Restart on starts a playing channel over.
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(hChannel) >= 2 * nQuarter; }));
    EXPECT_TRUE(BASS_ChannelPlay(hChannel, TRUE));
    EXPECT_LT(PlayPosition(hChannel), 2 * nQuarter);
}

TEST_F(AudioLibrary, LoopingSampleKeepsPlayingPastItsEnd)
{
    const HCHANNEL hChannel = LoadChannel("loop.mp3", AUDIO_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));

    // The position runs back to the start twice, and the channel plays on.
    int nWraps = 0;
    DWORD nLast = PlayPosition(hChannel);
    // A position lower than the last one means the buffer has gone back to its start; polling
    // every 10 ms is close enough to catch it. The check for a stopped channel ends the wait at
    // once if the loop fails, instead of after the full limit.
    EXPECT_TRUE(WaitFor([&] {
        const DWORD nNow = PlayPosition(hChannel);
        if (nNow < nLast) ++nWraps;
        nLast = nNow;
        return nWraps >= 2 || !IsPlaying(hChannel);
    }));
    // The wait ends on the second wrap, so any other number means the channel stopped or the time
    // ran out.
    EXPECT_EQ(nWraps, 2);
    EXPECT_TRUE(IsPlaying(hChannel));
    // Measured again after the wraps, so the loud samples must come from the repeats and not from
    // the first pass.
    const long nAfterWraps = SinkSize();
    EXPECT_TRUE(SinkGetsLoudAfter(nAfterWraps));
}

TEST_F(AudioLibrary, StopSilencesAChannelThatThenPlaysFromItsStart)
{
    const long nBefore = SinkSize();
    const HCHANNEL hChannel = LoadChannel("loop.mp3", AUDIO_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    // The sound must have reached the sink first, or silence after the stop would prove nothing.
    ASSERT_TRUE(SinkGetsLoudAfter(nBefore));

    EXPECT_TRUE(BASS_ChannelStop(hChannel));
    EXPECT_FALSE(IsPlaying(hChannel));
    EXPECT_EQ(PlayPosition(hChannel), 0u);
    // Sound already on its way may still arrive after the stop, so loud samples at first are
    // accepted; what counts is that the end of the output turns quiet.
    EXPECT_TRUE(SinkEndsQuietAfter(SinkSize())) << "a looping sample goes on after it was stopped";
    EXPECT_TRUE(BASS_ChannelStop(hChannel)) << "stopping a stopped channel";

    EXPECT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    EXPECT_TRUE(IsPlaying(hChannel));
}

TEST_F(AudioLibrary, GivesEachSampleOneChannel)
{
    const HSAMPLE hTone = Load("tone.mp3"), hMono = Load("mono22.mp3");
    const HCHANNEL hChannel = BASS_SampleGetChannel(hTone, FALSE);
    ASSERT_NE(hChannel, 0u);
    // Asking twice gives the same handle, so a caller may fetch the channel whenever it needs it
    // without using up another.
    EXPECT_EQ(BASS_SampleGetChannel(hTone, FALSE), hChannel);
    const HCHANNEL hOther = BASS_SampleGetChannel(hMono, FALSE);
    EXPECT_NE(hOther, 0u);
    EXPECT_NE(hOther, hChannel);

    EXPECT_EQ(BASS_SampleGetChannel(hTone, TRUE), hChannel) << "only new: the channel is free";
    ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    EXPECT_EQ(BASS_SampleGetChannel(hTone, TRUE), 0u) << "only new: the one channel is playing";
    EXPECT_EQ(BASS_SampleGetChannel(hTone, FALSE), hChannel);

    EXPECT_EQ(BASS_SampleGetChannel(0, FALSE), 0u);
    EXPECT_FALSE(BASS_ChannelPlay(hTone, FALSE)) << "a sample handle is not a channel";
    EXPECT_FALSE(BASS_ChannelPlay(0, FALSE));
}

TEST_F(AudioLibrary, FreedSampleStopsAndItsHandlesGoInvalid)
{
    const HSAMPLE hFreed = Load("loop.mp3", AUDIO_SAMPLE_LOOP), hKept = Load("tone.mp3");
    const HCHANNEL hFreedChannel = BASS_SampleGetChannel(hFreed, FALSE);
    const HCHANNEL hKeptChannel = BASS_SampleGetChannel(hKept, FALSE);
    const long nBefore = SinkSize();
    // Playing while its sample is freed, and looping, so it could not fall silent by reaching its
    // end.
    ASSERT_TRUE(BASS_ChannelPlay(hFreedChannel, FALSE));
    ASSERT_TRUE(SinkGetsLoudAfter(nBefore));

    EXPECT_TRUE(BASS_SampleFree(hFreed));
    EXPECT_TRUE(SinkEndsQuietAfter(SinkSize())) << "a freed looping sample goes on";
    EXPECT_EQ(BASS_SampleGetChannel(hFreed, FALSE), 0u);
    // The channel goes with its sample: its handle is refused too, though it was fetched before
    // the freeing.
    EXPECT_FALSE(BASS_ChannelPlay(hFreedChannel, FALSE));
    EXPECT_FALSE(BASS_ChannelStop(hFreedChannel));
    EXPECT_FALSE(BASS_SampleFree(hFreed));
    EXPECT_FALSE(BASS_SampleFree(0));

    EXPECT_TRUE(BASS_ChannelPlay(hKeptChannel, FALSE)) << "another sample is not touched";
}

TEST_F(AudioLibrary, RefusesBadInputWithAZeroHandle)
{
    struct Case { const char *pszFile; BOOL bFromMemory; QWORD nOffset; DWORD nLength, nMax, nFlags; bool bLoads; const char *pszWhy; };
    // Rows with bLoads set must give a usable sample in spite of damage; the others must give 0.
    // The numbers 17135 and 17136 hang on the exact size of tone.mp3: the first is the offset just
    // behind its last byte, the second a length one byte too long. Both must follow if that
    // fixture is made anew with another size.
    const Case cases[] = {
        { "missing.mp3",          FALSE, 0,     0,    1, 0,          false, "no such file"                          },
        { "empty.mp3",            FALSE, 0,     0,    1, 0,          false, "an empty file"                         },
        { "text.mp3",             FALSE, 0,     0,    1, 0,          false, "a text file named .mp3"                },
        { "header_only.mp3",      FALSE, 0,     0,    1, 0,          false, "a first frame cut off"                 },
        { "id3_past_end.mp3",     FALSE, 0,     0,    1, 0,          false, "a tag size past the end of the file"   },
        { "bad_headers.mp3",      FALSE, 0,     0,    1, 0,          false, "headers with forbidden values"         },
        { "huge.mp3",             FALSE, 0,     0,    1, 0,          false, "40 MB, more than a sample is read from"},
        { "too_long.mp3",         FALSE, 0,     0,    1, 0,          false, "more than ten minutes of sound"        },
        { "truncated.mp3",        FALSE, 0,     0,    1, 0,          true,  "a cut-off file: its whole frames"      },
        { "corrupted.mp3",        FALSE, 0,     0,    1, 0,          true,  "a damaged file: its good frames"       },
        { "short_bad_delay.mp3",  FALSE, 0,     0,    1, 0,          true,  "an info frame with a delay too long"   },
        { "tone.mp3",             TRUE,  0,     0,    1, 0,          false, "loading from memory"                   },
        { "tone.mp3",             FALSE, 0,     0,    2, 0,          false, "more than one playback"                },
        { "tone.mp3",             FALSE, 0,     0,    0, 0,          false, "no playback"                           },
        { "tone.mp3",             FALSE, 0,     0,    1, 0x10000,    false, "a flag we do not offer"                },
        { "tone.mp3",             FALSE, 17135, 0,    1, 0,          false, "an offset at the end of the file"      },
        { "tone.mp3",             FALSE, 0,     17136,1, 0,          false, "a length past the end of the file"     },
        { "tone.mp3",             FALSE, 0,     8000, 1, 0,          true,  "the first 8000 bytes of the file"      },
        { "tone_id3v2.mp3",       FALSE, 100,   0,    1, 0,          true,  "from inside the tag: frames found after it"},
    };
    for (const Case &c : cases)
    {
        const std::string strPath = std::string("fixtures\\") + c.pszFile;
        const HSAMPLE hSample = BASS_SampleLoad(c.bFromMemory, strPath.c_str(), c.nOffset, c.nLength, c.nMax, c.nFlags);
        EXPECT_EQ(hSample != 0, c.bLoads) << c.pszWhy;
        if (hSample)
        {
            // A handle alone is not enough: the damaged files must also give a channel.
            EXPECT_NE(BASS_SampleGetChannel(hSample, FALSE), 0u) << c.pszWhy;
        }
    }
}

TEST_F(AudioLibrary, PlaysTheMusicAndTwentyEightEffectsAtOnce)
{
    const char *const pszEffects[] = { "tone.mp3", "mono22.mp3", "tone_id3v2.mp3", "tone_vbr.mp3" };
    HCHANNEL hChannels[29];
    hChannels[0] = LoadChannel("loop.mp3", AUDIO_SAMPLE_LOOP);
    // A sample has one channel, so the four files are loaded seven times each to get 28 separate
    // ones. The index runs from 1, so i = 1 takes mono22.mp3 and i = 4 comes round to tone.mp3.
    for (int i = 1; i < 29; ++i) hChannels[i] = LoadChannel(pszEffects[i % 4]);

    const long nBefore = SinkSize();
    for (HCHANNEL hChannel : hChannels) ASSERT_TRUE(BASS_ChannelPlay(hChannel, FALSE));
    // Checked in a loop of its own after the last start, so a channel that a later one had cut off
    // would be found.
    for (int i = 0; i < 29; ++i) EXPECT_TRUE(IsPlaying(hChannels[i])) << "channel " << i;
    EXPECT_TRUE(SinkGetsLoudAfter(nBefore));
}

// Runs only in a bed without an output device (the audio_tests_no_device test).
TEST(NoOutputDevice, StartUpFailsCleanly)
{
    // Skipping leaves the test here, so the calls below run just where the variable is set.
    if (!getenv("TESTBED_NO_SOUND")) GTEST_SKIP() << "this bed has an output device";
    EXPECT_FALSE(InitAsTheProgramDoes());
    EXPECT_EQ(Load("tone.mp3"), 0u);
    // No handle has been given out, so 1 stands for a made-up one; it must be refused even though
    // the library never started.
    EXPECT_EQ(BASS_SampleGetChannel(1, FALSE), 0u);
    EXPECT_FALSE(BASS_ChannelPlay(1, FALSE));
    EXPECT_FALSE(BASS_Free());
    // A second try must fail like the first and not be upset by anything the first left behind.
    EXPECT_FALSE(InitAsTheProgramDoes()) << "asked again";
}
