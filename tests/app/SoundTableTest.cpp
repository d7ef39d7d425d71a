// The sound table loaded from the generated files of the run directory, through our audio library and
// the system's MP3 decoder: every slot must load, decode to the sound's whole length and get its channel.
#include "app/CGameApp.h"
#include "audio/CAudioDevice.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const DWORD SOUND_RATE = 22050;

// The synthesised effects are made exactly this long; a decoder that left the encoder's delay in, or cut
// the sound short, gives another length.
struct EXACT_LENGTH { ULONG nSlot; DWORD nSamples; const char *pszWhat; };
const EXACT_LENGTH EXACT_LENGTHS[] = {
    { 0, 30870, "diving, 1.4 s" },
    { 1, 39690, "steps on grass, 1.8 s" },
    { 2, 35280, "swimming, 1.6 s" },
    { 3, 39690, "breathing, 1.8 s" },
    { 8, 11025, "jump, 0.5 s" },
};

} // namespace

TEST(SoundTableFromTheRunDirectory, LoadsEverySlotAsMonoSoundOfItsWholeLength)
{
    // The test runs in the run directory, where the program finds music\ and speech\mp3\.
    std::unique_ptr<CGameApp> pApp(new CGameApp);

    for (ULONG i = 0; i < SOUND_COUNT; i++)
    {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        ASSERT_NE(pApp->m_Sounds[i].hSample, 0u) << "did not load";
        EXPECT_NE(pApp->m_Sounds[i].hChannel, 0u);

        CAudioSample *pSample = GetAudioDevice()->FindSample(pApp->m_Sounds[i].hSample);
        ASSERT_NE(pSample, nullptr);
        WAVEFORMATEX Format = {};
        ASSERT_EQ(pSample->m_pBuffer->GetFormat(&Format, sizeof(Format), NULL), DS_OK);
        EXPECT_EQ(Format.nSamplesPerSec, SOUND_RATE);
        EXPECT_EQ(Format.nChannels, 1);

        // Effects (slots 0 to 8) are short; the phrases take up to a few seconds.
        const double fSeconds = pSample->m_nBytes / 2.0 / SOUND_RATE;
        EXPECT_GE(fSeconds, i <= 8 ? 0.4 : 1.0);
        EXPECT_LE(fSeconds, i <= 8 ? 2.0 : 6.0);
    }
    for (const EXACT_LENGTH &Length : EXACT_LENGTHS)
    {
        CAudioSample *pSample = GetAudioDevice()->FindSample(pApp->m_Sounds[Length.nSlot].hSample);
        ASSERT_NE(pSample, nullptr) << Length.pszWhat;
        EXPECT_EQ(pSample->m_nBytes / 2, Length.nSamples) << Length.pszWhat;
    }

    pApp.reset();
    BASS_Free();
}
