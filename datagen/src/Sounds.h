#pragma once
#include <string>
#include <vector>

// The program's nine sound effects (music/*.mp3 beside the music): steps on grass, swimming strokes, a
// dive, breathing and a small jump made from filtered noise under envelopes; the cough, the choking and
// the two laughs spoken by the Russian voice. Each is mono at SOUND_SAMPLE_RATE, -1..1, and the same
// samples on every call.
std::vector<float> SynthesiseDive();
std::vector<float> SynthesiseStepsOnGrass();
std::vector<float> SynthesiseSwimming();
std::vector<float> SynthesiseBreathing();
std::vector<float> SynthesiseSmallJump();
std::vector<float> VoiceCough();
std::vector<float> VoiceChoking();
std::vector<float> VoiceLaughter();
std::vector<float> VoiceGiggle();

// One effect file: the path under the run directory and the sound it holds.
struct CSoundEffect
{
    const char *pszPath;
    std::vector<float> (*Make)();
};

// In the order of the program's sound table.
extern const CSoundEffect SOUND_EFFECTS[];
extern const size_t SOUND_EFFECT_COUNT;

bool WriteSoundEffect(const CSoundEffect &Effect, const std::string &strPath);
