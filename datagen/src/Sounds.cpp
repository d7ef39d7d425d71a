#include "Sounds.h"

#include <algorithm>
#include <cmath>

#include "Mp3Encoder.h"
#include "Noise.h"
#include "Speech.h"

const CSoundEffect SOUND_EFFECTS[] = {
    { "music/diving_short.mp3",      SynthesiseDive },
    { "music/shagi_trava_short.mp3", SynthesiseStepsOnGrass },
    { "music/swim_short.mp3",        SynthesiseSwimming },
    { "music/breathe_short.mp3",     SynthesiseBreathing },
    { "music/kashel_short.mp3",      VoiceCough },
    { "music/poperhnulsya.mp3",      VoiceChoking },
    { "music/smeh_short1.mp3",       VoiceLaughter },
    { "music/smeh_short2.mp3",       VoiceGiggle },
    { "music/jump_small2.mp3",       SynthesiseSmallJump },
};
const size_t SOUND_EFFECT_COUNT = sizeof(SOUND_EFFECTS) / sizeof(SOUND_EFFECTS[0]);

namespace
{
    const float PI          = 3.14159265f;
    const float RATE        = float(SOUND_SAMPLE_RATE);
    const float PEAK_LEVEL  = 0.8f;             // every effect peaks here: room for the encoder's overshoot

    size_t Samples(float fSeconds)
    {
        return size_t(fSeconds * RATE);
    }

    // A second-order band-pass (constant peak gain), for noise that sounds of one material.
    class CBandPass
    {
    public:
        CBandPass(float fCentre, float fQ) { Tune(fCentre, fQ); }

        void Tune(float fCentre, float fQ)
        {
            float w = 2.0f * PI * fCentre / RATE, fAlpha = std::sin(w) / (2.0f * fQ), a0 = 1.0f + fAlpha;
            m_b0 = fAlpha / a0;
            m_a1 = -2.0f * std::cos(w) / a0;
            m_a2 = (1.0f - fAlpha) / a0;
        }

        float operator()(float x)
        {
            float y = m_b0 * (x - m_x2) - m_a1 * m_y1 - m_a2 * m_y2;
            m_x2 = m_x1;
            m_x1 = x;
            m_y2 = m_y1;
            m_y1 = y;
            return y;
        }

    private:
        float m_b0, m_a1, m_a2;
        float m_x1 = 0.0f, m_x2 = 0.0f, m_y1 = 0.0f, m_y2 = 0.0f;
    };

    // A one-pole low-pass.
    class CLowPass
    {
    public:
        explicit CLowPass(float fCutoff) : m_g(1.0f - std::exp(-2.0f * PI * fCutoff / RATE)) {}
        float operator()(float x) { return m_y += m_g * (x - m_y); }

    private:
        float m_g;
        float m_y = 0.0f;
    };

    // Rises over fAttack seconds from t = 0, then falls away with time constant fDecay.
    float AttackDecay(float t, float fAttack, float fDecay)
    {
        if (t < 0.0f)
            return 0.0f;
        return std::min(1.0f, t / fAttack) * std::exp(-t / fDecay);
    }

    // A smooth swell from 0 to 1 and back over fLength seconds.
    float Swell(float t, float fLength)
    {
        if (t < 0.0f || t > fLength)
            return 0.0f;
        float s = std::sin(PI * t / fLength);
        return s * s;
    }

    // A bubble: a short sine whose pitch rises as it decays, as a small air pocket in water sounds.
    void AddBubble(std::vector<float> &Sound, size_t nStart, float fFrequency, float fLevel)
    {
        const float SECONDS = 0.03f;
        float fPhase = 0.0f;
        for (size_t i = 0; i < Samples(SECONDS) && nStart + i < Sound.size(); ++i)
        {
            float t = i / RATE;
            fPhase += 2.0f * PI * fFrequency * (1.0f + 4.0f * t) / RATE;
            Sound[nStart + i] += fLevel * std::sin(fPhase) * AttackDecay(t, 0.002f, 0.008f);
        }
    }

    void Normalise(std::vector<float> &Sound)
    {
        float fPeak = 1e-6f;
        for (float f : Sound)
            fPeak = std::max(fPeak, std::fabs(f));
        for (float &f : Sound)
            f *= PEAK_LEVEL / fPeak;
    }
}

// A splash as the body breaks the surface, a rush of water closing behind it, and bubbles going up.
std::vector<float> SynthesiseDive()
{
    const float SECONDS = 1.4f;
    std::vector<float> Sound(Samples(SECONDS));
    CRandom Random(101);
    CBandPass Splash(2500.0f, 0.6f);
    CLowPass Rush(400.0f);
    for (size_t i = 0; i < Sound.size(); ++i)
    {
        float t = i / RATE, fNoise = Random.Range(-1.0f, 1.0f);
        Sound[i] = 1.0f * Splash(fNoise) * AttackDecay(t, 0.004f, 0.09f) +
                   1.6f * Rush(fNoise) * AttackDecay(t - 0.03f, 0.05f, 0.35f);
    }
    // Bubbles thin out as they go.
    for (float t = 0.08f; t < SECONDS - 0.05f; t += 0.02f + 0.25f * t * Random.Next01())
        AddBubble(Sound, Samples(t), Random.Range(500.0f, 1100.0f), 0.25f * std::exp(-t / 0.5f));
    Normalise(Sound);
    return Sound;
}

// Four footsteps on grass: a soft heel on the ground and the crackle of blades under the sole, each
// about a tenth of a second, with quiet between them.
std::vector<float> SynthesiseStepsOnGrass()
{
    const float SECONDS = 1.8f, FIRST_STEP = 0.05f, STEP_INTERVAL = 0.45f, CRACKLE_SECONDS = 0.12f;
    const int STEPS = 4, CRACKLES = 14;
    std::vector<float> Sound(Samples(SECONDS));
    CRandom Random(202);
    for (int nStep = 0; nStep < STEPS; ++nStep)
    {
        size_t nStart = Samples(FIRST_STEP + nStep * STEP_INTERVAL);
        float fLevel = (nStep % 2) ? 0.85f : 1.0f;          // one foot falls a little softer

        // The heel: a dull low thump.
        for (size_t i = 0; i < Samples(0.06f); ++i)
        {
            float t = i / RATE;
            Sound[nStart + i] += 0.5f * fLevel * std::sin(2.0f * PI * 75.0f * t) * AttackDecay(t, 0.003f, 0.015f);
        }
        // The grass: many tiny bright clicks of noise spread over the sole's roll.
        CBandPass Grass(Random.Range(2800.0f, 3600.0f), 0.9f);
        std::vector<float> Crackle(Samples(CRACKLE_SECONDS + 0.03f));
        for (int k = 0; k < CRACKLES; ++k)
        {
            size_t nAt = Samples(CRACKLE_SECONDS * Random.Next01() * Random.Next01() + 0.005f);
            float fClick = Random.Range(0.4f, 1.0f);
            for (size_t i = 0; i < Samples(0.012f) && nAt + i < Crackle.size(); ++i)
                Crackle[nAt + i] += fClick * Random.Range(-1.0f, 1.0f) * AttackDecay(i / RATE, 0.0005f, 0.004f);
        }
        for (size_t i = 0; i < Crackle.size() && nStart + i < Sound.size(); ++i)
            Sound[nStart + i] += 2.5f * fLevel * Grass(Crackle[i]);
    }
    Normalise(Sound);
    return Sound;
}

// Two breaststrokes: each a swell of water pushed by the arms, low and rushing, with a few bubbles.
std::vector<float> SynthesiseSwimming()
{
    const float SECONDS = 1.6f, STROKE_SECONDS = 0.6f;
    const float STROKES[2] = { 0.05f, 0.85f };
    std::vector<float> Sound(Samples(SECONDS));
    CRandom Random(303);
    CLowPass Water(700.0f);
    CBandPass Swish(1200.0f, 0.7f);
    for (size_t i = 0; i < Sound.size(); ++i)
    {
        float t = i / RATE, fNoise = Random.Range(-1.0f, 1.0f);
        float fEnvelope = Swell(t - STROKES[0], STROKE_SECONDS) + Swell(t - STROKES[1], STROKE_SECONDS);
        // The push comes in surges, a few a stroke.
        float fSurge = 0.75f + 0.25f * std::sin(2.0f * PI * 6.0f * t);
        Sound[i] = fEnvelope * fSurge * (2.0f * Water(fNoise) + 0.6f * Swish(fNoise));
    }
    for (float fStroke : STROKES)
        for (int k = 0; k < 6; ++k)
            AddBubble(Sound, Samples(fStroke + Random.Range(0.1f, STROKE_SECONDS - 0.1f)), Random.Range(450.0f, 900.0f), 0.12f);
    Normalise(Sound);
    return Sound;
}

// One breath: a soft in-breath through the nose, a short stop, and a longer, lower out-breath.
std::vector<float> SynthesiseBreathing()
{
    const float SECONDS = 1.8f, INHALE_START = 0.05f, INHALE_SECONDS = 0.7f, EXHALE_START = 0.95f,
                EXHALE_SECONDS = 0.8f;
    std::vector<float> Sound(Samples(SECONDS));
    CRandom Random(404);
    CBandPass Inhale(1800.0f, 1.2f), Exhale(900.0f, 0.9f);
    for (size_t i = 0; i < Sound.size(); ++i)
    {
        float t = i / RATE, fNoise = Random.Range(-1.0f, 1.0f);
        Sound[i] = 0.8f * Inhale(fNoise) * Swell(t - INHALE_START, INHALE_SECONDS) +
                   1.0f * Exhale(fNoise) * Swell(t - EXHALE_START, EXHALE_SECONDS);
    }
    Normalise(Sound);
    return Sound;
}

// A small jump: the swish of the push-off, then the feet landing on the ground.
std::vector<float> SynthesiseSmallJump()
{
    const float SECONDS = 0.5f, LANDING = 0.3f;
    std::vector<float> Sound(Samples(SECONDS));
    CRandom Random(505);
    CBandPass Swish(600.0f, 1.5f);
    CLowPass Thud(250.0f);
    for (size_t i = 0; i < Sound.size(); ++i)
    {
        float t = i / RATE, fNoise = Random.Range(-1.0f, 1.0f);
        Swish.Tune(600.0f + 6000.0f * std::min(t, 0.2f), 1.5f);     // rising as the body lifts
        Sound[i] = 0.6f * Swish(fNoise) * Swell(t, 0.2f) +
                   2.5f * Thud(fNoise) * AttackDecay(t - LANDING, 0.003f, 0.04f) +
                   0.5f * std::sin(2.0f * PI * 65.0f * (t - LANDING)) * AttackDecay(t - LANDING, 0.002f, 0.03f);
    }
    Normalise(Sound);
    return Sound;
}

std::vector<float> VoiceCough()
{
    return SpeakRussian("Кхе! Кхе-кхе!", { 170, 35 });
}

std::vector<float> VoiceChoking()
{
    return SpeakRussian("Кх... кха! Кха-кха-кхе!", { 200, 60 });
}

std::vector<float> VoiceLaughter()
{
    return SpeakRussian("Ха-ха-ха-ха!", { 190, 45 });
}

std::vector<float> VoiceGiggle()
{
    return SpeakRussian("Хи-хи-хи-хи-хи!", { 220, 75 });
}

bool WriteSoundEffect(const CSoundEffect &Effect, const std::string &strPath)
{
    std::vector<float> Sound = Effect.Make();
    return !Sound.empty() && WriteMonoMp3(Sound, strPath);
}
