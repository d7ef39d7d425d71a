/*
 * Checks the generated short sound files in two ways: the bytes, by walking the MP3 frame headers,
 * and the sound, by measuring the loudness of the decoded samples. For the burst tests a decoded
 * sound goes into Envelope, which gives its loudness window by window, and from there into Bursts,
 * which groups the loud windows into stretches; Seconds turns window counts back into time. Bursts
 * needs at least one window, so the tests assert that before they call it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "Mp3Encoder.h"
#include "Sounds.h"
#include "Speech.h"
#include "TestDataSet.h"

namespace
{
    const float SECOND = float(SOUND_SAMPLE_RATE);
    const size_t WINDOW = SOUND_SAMPLE_RATE / 100;      // 10 ms of loudness

    // Loudness in 10 ms windows.
    std::vector<float> Envelope(const CStereo &Sound)
    {
        std::vector<float> Windows;
        // Only whole windows count: up to WINDOW - 1 samples at the end are left out, which also
        // keeps Rms inside the sample arrays.
        for (size_t nAt = 0; nAt + WINDOW <= Sound.Left.size(); nAt += WINDOW)
            Windows.push_back(Rms(Sound, nAt, WINDOW));
        return Windows;
    }

    // The stretches, in windows, where the sound is above a sixth of its loudest; dips shorter than
    // 40 ms belong to the stretch around them.
    struct CBurst
    {
        // Half-open: nEnd is the window after the last loud one, so nEnd - nFirst is the length.
        size_t nFirst, nEnd;
    };
    std::vector<CBurst> Bursts(const std::vector<float> &Windows)
    {
        const size_t MERGED_GAP = 4;
        // Windows must not be empty, since the maximum is dereferenced. The loudest window always
        // reaches the threshold, so the result holds at least one burst.
        float fThreshold = *std::max_element(Windows.begin(), Windows.end()) / 6.0f;
        std::vector<CBurst> Found;
        for (size_t i = 0; i < Windows.size(); ++i)
        {
            if (Windows[i] < fThreshold)
                continue;
            // i - nEnd is the number of quiet windows since the last burst. With a burst ending at
            // nEnd = 11, a loud window 14 (gap 3) extends it to 15, while a loud window 15 (gap 4)
            // starts a new one.
            if (!Found.empty() && i - Found.back().nEnd < MERGED_GAP)
                Found.back().nEnd = i + 1;
            else
                Found.push_back({ i, i + 1 });
        }
        return Found;
    }

    float Seconds(size_t nWindows)
    {
        return nWindows * WINDOW / SECOND;
    }

    // Every short sound file: effects first, in the program's slot order, then the phrases.
    std::vector<std::string> SoundPaths()
    {
        std::vector<std::string> Paths;
        for (size_t i = 0; i < SOUND_EFFECT_COUNT; ++i)
            Paths.push_back(SOUND_EFFECTS[i].pszPath);
        for (size_t i = 0; i < PHRASE_COUNT; ++i)
            Paths.push_back(PHRASES[i].pszPath);
        return Paths;
    }
}

TEST(SoundFiles, AreMonoMpegTwoLayerThreeWithAnInfoFrameAndDecodeToSoundOfAPlausibleLength)
{
    for (const std::string &strPath : SoundPaths())
    {
        SCOPED_TRACE(strPath);
        std::vector<uint8_t> Mp3 = ReadFile(DataDir() + "/" + strPath);
        // ReadFile gives no bytes for a file it cannot open, so a missing file stops here. A
        // failed ASSERT leaves the whole test, and the paths after this one are not looked at.
        ASSERT_GT(Mp3.size(), 4u);

        // Frame by frame: MPEG-2 layer III, 64 kbit/s, 22.05 kHz, mono, the frames end to end.
        size_t nAt = 0, nFrames = 0;
        while (nAt + 4 <= Mp3.size())
        {
            const uint8_t *h = &Mp3[nAt];
            // The mask drops the lowest bit of the second byte, which only tells whether a
            // checksum follows, so 0xF2 and 0xF3 both pass.
            ASSERT_TRUE(h[0] == 0xFF && (h[1] & 0xFE) == 0xF2) << "no MPEG-2 layer III frame at byte " << nAt;
            ASSERT_EQ(h[2] >> 4, 8) << "bit rate index at byte " << nAt;
            ASSERT_EQ((h[2] >> 2) & 3, 0) << "sample rate index at byte " << nAt;
            ASSERT_EQ(h[3] >> 6, 3) << "not mono at byte " << nAt;
            // Frame length in bytes: 72 * 64000 / 22050 is 208 after integer division, and the
            // padding bit makes it 209 where set. A wrong length would land the next step off a
            // header and fail the sync check above.
            nAt += 72 * 64000 / 22050 + ((h[2] >> 1) & 1);
            ++nFrames;
        }
        // A last frame cut short carries nAt past the end, and one to three stray bytes leave it
        // before the end; both break the equality.
        EXPECT_EQ(nAt, Mp3.size()) << "trailing bytes after the last frame";
        // The first frame is LAME's information frame, after the header and 9 bytes of side information.
        ASSERT_GT(Mp3.size(), 17u);
        EXPECT_EQ(std::memcmp(&Mp3[13], "Info", 4), 0) << "no information frame";

        int nRate = 0;
        CStereo Sound = DecodeMp3(Mp3, &nRate);
        EXPECT_EQ(nRate, SOUND_SAMPLE_RATE);
        // One frame fewer than were walked, because the information frame decodes to no samples.
        EXPECT_EQ(Sound.Left.size(), (nFrames - 1) * size_t(SOUND_FRAME_SAMPLES)) << "frames that do not decode";

        // Effects are short; the phrases take what they need. Every one is loud enough and unclipped.
        bool bPhrase = strPath.rfind("speech/", 0) == 0;
        float fSeconds = Sound.Left.size() / SECOND;
        EXPECT_GE(fSeconds, bPhrase ? 1.0f : 0.4f);
        EXPECT_LE(fSeconds, bPhrase ? 6.0f : 2.0f);
        ASSERT_FALSE(Sound.Left.empty());
        EXPECT_GT(Rms(Sound, 0, Sound.Left.size()), 0.04f) << "next to silent";
        float fPeak = 0.0f;
        // The left channel is enough: DecodeMp3 copies mono to both sides.
        for (float f : Sound.Left)
            fPeak = std::max(fPeak, std::fabs(f));
        EXPECT_GT(fPeak, 0.5f);
        EXPECT_LT(fPeak, 0.99f);
    }
}

TEST(SoundEffects, ComeInBurstsThatShowTheirKind)
{
    struct Case
    {
        const char *pszPath;
        size_t      nMinBursts, nMaxBursts;
        // Each burst found has to lie in this range, not just their average.
        float       fMinSeconds, fMaxSeconds;   // of each burst
        const char *pszWhy;
    };
    const Case cases[] = {
        { "music/shagi_trava_short.mp3", 3, 6, 0.03f, 0.25f, "steps: a series of short footfalls" },
        { "music/swim_short.mp3",        2, 3, 0.30f, 0.80f, "swimming: long strokes" },
        { "music/breathe_short.mp3",     2, 2, 0.35f, 0.90f, "breathing: a slow in-breath and out-breath" },
        { "music/jump_small2.mp3",       1, 2, 0.02f, 0.25f, "a small jump: push-off and landing" },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        std::vector<float> Windows = Envelope(DecodeMp3(ReadFile(DataDir() + "/" + c.pszPath)));
        ASSERT_FALSE(Windows.empty());
        std::vector<CBurst> Found = Bursts(Windows);
        EXPECT_GE(Found.size(), c.nMinBursts);
        EXPECT_LE(Found.size(), c.nMaxBursts);
        for (const CBurst &Burst : Found)
        {
            EXPECT_GE(Seconds(Burst.nEnd - Burst.nFirst), c.fMinSeconds) << "burst at " << Seconds(Burst.nFirst) << " s";
            EXPECT_LE(Seconds(Burst.nEnd - Burst.nFirst), c.fMaxSeconds) << "burst at " << Seconds(Burst.nFirst) << " s";
        }
    }
}

TEST(SoundEffects, TheDiveSplashesAtOnceAndDiesAway)
{
    std::vector<float> Windows = Envelope(DecodeMp3(ReadFile(DataDir() + "/music/diving_short.mp3")));
    ASSERT_GE(Windows.size(), 40u);

    // The loudest moment comes within 150 ms of the first sound; each quarter after it is quieter.
    size_t nStart = Bursts(Windows)[0].nFirst;
    size_t nLoudest = size_t(std::max_element(Windows.begin(), Windows.end()) - Windows.begin());
    EXPECT_LT(Seconds(nLoudest - nStart), 0.15f);
    float fLast = 1e9f;
    // The quarters divide the time from the first sound, not from the loudest moment. Rounding
    // down gives them equal lengths, so their sums compare directly, and leaves out up to three
    // windows at the end.
    size_t nQuarter = (Windows.size() - nStart) / 4;
    for (int k = 0; k < 4; ++k)
    {
        float fSum = 0.0f;
        for (size_t i = nStart + k * nQuarter; i < nStart + (k + 1) * nQuarter; ++i)
            fSum += Windows[i];
        EXPECT_LT(fSum, fLast) << "quarter " << k << " is not quieter than the one before";
        fLast = fSum;
    }
}
