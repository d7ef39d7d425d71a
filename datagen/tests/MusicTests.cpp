#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "Music.h"
#include "TestDataSet.h"

namespace
{
    const std::vector<uint8_t> &MusicFile()
    {
        static const std::vector<uint8_t> Mp3 = ReadFile(DataDir() + "/music/1.mp3");
        return Mp3;
    }
}

TEST(Music, IsPlainConstantRateMpeg1LayerThreeFromTheFirstByte)
{
    const std::vector<uint8_t> &Mp3 = MusicFile();
    ASSERT_GT(Mp3.size(), 4u);

    // Walk the frames: each header is MPEG-1, layer III, 128 kbit/s, 44.1 kHz, stereo or joint stereo.
    size_t nAt = 0, nFrames = 0;
    while (nAt + 4 <= Mp3.size())
    {
        const uint8_t *h = &Mp3[nAt];
        ASSERT_TRUE(h[0] == 0xFF && (h[1] & 0xFE) == 0xFA) << "no MPEG-1 layer III frame at byte " << nAt;
        ASSERT_EQ(h[2] >> 4, 9) << "bit rate index at byte " << nAt;
        ASSERT_EQ((h[2] >> 2) & 3, 0) << "sample rate index at byte " << nAt;
        ASSERT_NE(h[3] >> 6, 3) << "mono at byte " << nAt;
        nAt += 144 * 128000 / 44100 + ((h[2] >> 1) & 1);
        ++nFrames;
    }
    EXPECT_EQ(nAt, Mp3.size()) << "trailing bytes after the last frame";
    EXPECT_EQ(nFrames * MP3_FRAME_SAMPLES, size_t(MUSIC_LOOP_SAMPLES));
}

TEST(Music, DecodesToWholeBarsThatLoopWithoutAClick)
{
    CStereo Sound = DecodeMp3(MusicFile());
    size_t n = Sound.Left.size();
    const size_t BAR = size_t(MUSIC_SAMPLES_PER_BEAT) * MUSIC_BEATS_PER_BAR;
    ASSERT_EQ(n, size_t(MUSIC_LOOP_SAMPLES));
    EXPECT_EQ(n % BAR, 0u);
    EXPECT_GE(n, 30u * 44100u);
    EXPECT_LE(n, 90u * 44100u);

    // Music all through: every bar carries sound, and nothing clips.
    for (size_t nBar = 0; nBar < n / BAR; ++nBar)
        EXPECT_GT(Rms(Sound, nBar * BAR + BAR / 8, BAR / 2), 0.03f) << "bar " << nBar << " is silent";
    float fPeak = 0.0f;
    for (size_t i = 0; i < n; ++i)
        fPeak = std::max({ fPeak, std::fabs(Sound.Left[i]), std::fabs(Sound.Right[i]) });
    EXPECT_LT(fPeak, 0.99f);

    // Round the wrap, the way a looping player goes from the last sample to the first: quiet on both
    // sides and no step larger than the music's own steps there.
    const size_t MS = 44100 / 1000;
    EXPECT_LT(Rms(Sound, n - 5 * MS, 5 * MS), 0.01f);
    EXPECT_LT(Rms(Sound, 0, 5 * MS), 0.01f);
    float fWrapStep = std::max(std::fabs(Sound.Left[0] - Sound.Left[n - 1]), std::fabs(Sound.Right[0] - Sound.Right[n - 1]));
    EXPECT_LT(fWrapStep, 0.005f);
}

TEST(Music, HasABeatEveryBeatLengthAcrossTheLoop)
{
    // Onsets (rises of a 10 ms energy envelope) folded onto one beat: a steady beat of
    // MUSIC_SAMPLES_PER_BEAT piles them up at one phase; random onsets would spread evenly.
    CStereo Sound = DecodeMp3(MusicFile());
    const size_t WINDOW = 441, PHASES = MUSIC_SAMPLES_PER_BEAT / WINDOW;
    std::vector<double> Fold(PHASES + 1);
    float fLast = 0.0f;
    for (size_t nAt = 0; nAt + WINDOW <= Sound.Left.size(); nAt += WINDOW)
    {
        float fEnergy = Rms(Sound, nAt, WINDOW);
        Fold[(nAt % MUSIC_SAMPLES_PER_BEAT) / WINDOW] += std::max(0.0f, fEnergy - fLast);
        fLast = fEnergy;
    }
    std::vector<double> Sorted = Fold;
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_GT(Sorted.back(), 4.0 * Sorted[Sorted.size() / 2]);
}
