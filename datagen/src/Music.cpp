#include "Music.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace
{
    const float PI = 3.14159265f;
    const float RATE = float(MP3_SAMPLE_RATE);

    // The beat grid starts a little after the loop's first sample, past the decoder's delay, so that the
    // first downbeat is heard whole; the previous bar's last beat is a rest that lets everything ring out.
    const int   GRID_START      = MP3_DECODED_DELAY + 300;
    const int   QUIET_RAMP      = 441;          // 10 ms fades on either side of the silent wrap
    const float PEAK_LEVEL      = 0.89f;        // -1 dB: room for the encoder's overshoot

    // One chord per bar: the pad's three notes (MIDI numbers) and the bass's root.
    struct CChord
    {
        int nPad[3];
        int nRoot;
    };
    const CChord AM = { { 57, 60, 64 }, 45 }, F = { { 57, 60, 65 }, 41 }, C = { { 55, 60, 64 }, 36 },
                 G = { { 55, 59, 62 }, 43 }, EM = { { 55, 59, 64 }, 40 }, DM = { { 57, 62, 65 }, 38 },
                 E = { { 56, 59, 64 }, 40 };
    const CChord CHORDS[MUSIC_BARS] = { AM, F, C, G,  AM, F, C, G,  F, G, EM, AM,  DM, G, C, E };

    // The melody: bar, beat in the bar, length in beats, MIDI note.
    struct CNote
    {
        int   nBar;
        float fBeat, fLength;
        int   nNote;
    };
    const CNote MELODY[] = {
        { 4, 0, 1, 76 }, { 4, 1, 0.5f, 72 }, { 4, 1.5f, 0.5f, 74 }, { 4, 2, 1, 76 }, { 4, 3, 1, 69 },
        { 5, 0, 1.5f, 77 }, { 5, 1.5f, 0.5f, 76 }, { 5, 2, 0.5f, 74 }, { 5, 2.5f, 0.5f, 72 }, { 5, 3, 1, 69 },
        { 6, 0, 0.5f, 67 }, { 6, 0.5f, 0.5f, 72 }, { 6, 1, 1, 76 }, { 6, 2, 1, 79 }, { 6, 3, 1, 76 },
        { 7, 0, 1.5f, 74 }, { 7, 1.5f, 0.5f, 71 }, { 7, 2, 2, 67 },
        { 8, 0, 1, 81 }, { 8, 1, 0.5f, 79 }, { 8, 1.5f, 0.5f, 77 }, { 8, 2, 1, 72 }, { 8, 3, 1, 77 },
        { 9, 0, 1.5f, 79 }, { 9, 1.5f, 0.5f, 77 }, { 9, 2, 1, 74 }, { 9, 3, 1, 71 },
        { 10, 0, 1, 76 }, { 10, 1, 1, 79 }, { 10, 2, 1.5f, 83 }, { 10, 3.5f, 0.5f, 81 },
        { 11, 0, 2, 81 }, { 11, 2, 1, 76 }, { 11, 3, 1, 72 },
        { 12, 0, 1, 74 }, { 12, 1, 0.5f, 77 }, { 12, 1.5f, 0.5f, 81 }, { 12, 2, 1, 86 }, { 12, 3, 0.5f, 84 }, { 12, 3.5f, 0.5f, 81 },
        { 13, 0, 1.5f, 83 }, { 13, 1.5f, 0.5f, 79 }, { 13, 2, 1, 74 }, { 13, 3, 1, 79 },
        { 14, 0, 0.5f, 76 }, { 14, 0.5f, 0.5f, 79 }, { 14, 1, 1.5f, 84 }, { 14, 2.5f, 0.5f, 83 }, { 14, 3, 1, 79 },
        { 15, 0, 1, 80 }, { 15, 1, 0.5f, 83 }, { 15, 1.5f, 0.5f, 80 }, { 15, 2, 1, 76 },
    };
    const int   LAST_BAR         = MUSIC_BARS - 1;
    const float LAST_BAR_END     = 2.75f;       // beats played in the last bar before the rest
    const float PLUCK_RING_BEATS = 2.0f;        // how long a plucked note rings on

    float Frequency(int nNote)
    {
        return 440.0f * std::pow(2.0f, (nNote - 69) / 12.0f);
    }

    // The stereo buffer the voices play into, two loops long: the second loop, heard after the first,
    // carries the first one's ringing tails into its start, as a looping player would.
    struct CMix
    {
        std::vector<float> Left, Right, ReverbSend;

        explicit CMix(size_t nLength) : Left(nLength), Right(nLength), ReverbSend(nLength) {}

        void Add(size_t i, float fSample, float fPan, float fReverb)
        {
            if (i >= Left.size())
                return;
            float a = (fPan + 1.0f) * PI * 0.25f;
            Left[i] += fSample * std::cos(a);
            Right[i] += fSample * std::sin(a);
            ReverbSend[i] += fSample * fReverb;
        }
    };

    // Start of a beat in samples, in loop nLoop of the buffer.
    size_t BeatStart(int nLoop, int nBar, float fBeat)
    {
        return size_t(nLoop) * MUSIC_LOOP_SAMPLES + GRID_START +
               size_t(std::lround((nBar * MUSIC_BEATS_PER_BAR + fBeat) * MUSIC_SAMPLES_PER_BEAT));
    }

    size_t Samples(float fSeconds)
    {
        return size_t(fSeconds * RATE);
    }

    // Attack, then level, then release after fHold seconds: the envelope of the sustained voices.
    float Envelope(float t, float fAttack, float fHold, float fRelease)
    {
        if (t < fAttack)
            return t / fAttack;
        if (t < fHold)
            return 1.0f;
        return std::max(0.0f, 1.0f - (t - fHold) / fRelease);
    }

    float PolyBlep(float t, float dt)
    {
        if (t < dt)
        {
            t /= dt;
            return t + t - t * t - 1.0f;
        }
        if (t > 1.0f - dt)
        {
            t = (t - 1.0f) / dt;
            return t * t + t + t + 1.0f;
        }
        return 0.0f;
    }

    // A warm pad: two slightly detuned band-limited saws per note through a two-pole low-pass.
    void PlayPad(CMix &Mix, size_t nStart, float fSeconds, int nNote, float fPan)
    {
        const float ATTACK = 0.25f, RELEASE = 0.45f, LEVEL = 0.075f, CUTOFF = 1400.0f;
        float fFrequency = Frequency(nNote);
        float fPhase[2] = { 0.0f, 0.37f }, fLow1 = 0.0f, fLow2 = 0.0f;
        float g = 1.0f - std::exp(-2.0f * PI * CUTOFF / RATE);
        size_t nLength = Samples(fSeconds + RELEASE);
        for (size_t i = 0; i < nLength; ++i)
        {
            float s = 0.0f;
            for (int k = 0; k < 2; ++k)
            {
                float dt = fFrequency * (k ? 1.004f : 0.996f) / RATE;
                s += 2.0f * fPhase[k] - 1.0f - PolyBlep(fPhase[k], dt);
                fPhase[k] += dt;
                if (fPhase[k] >= 1.0f)
                    fPhase[k] -= 1.0f;
            }
            fLow1 += g * (s - fLow1);
            fLow2 += g * (fLow1 - fLow2);
            float t = i / RATE;
            Mix.Add(nStart + i, LEVEL * fLow2 * Envelope(t, ATTACK, fSeconds, RELEASE), fPan, 0.35f);
        }
    }

    // A round bass: sine with a little second harmonic, gently saturated.
    void PlayBass(CMix &Mix, size_t nStart, float fSeconds, int nNote)
    {
        const float LEVEL = 0.32f, RELEASE = 0.06f;
        float w = 2.0f * PI * Frequency(nNote) / RATE;
        size_t nLength = Samples(fSeconds + RELEASE);
        for (size_t i = 0; i < nLength; ++i)
        {
            float t = i / RATE;
            float s = std::sin(w * i) + 0.3f * std::sin(2.0f * w * i) * std::exp(-t * 6.0f);
            s = std::tanh(1.5f * s) / std::tanh(1.5f);
            Mix.Add(nStart + i, LEVEL * s * Envelope(t, 0.008f, fSeconds, RELEASE), 0.0f, 0.05f);
        }
    }

    // The lead: a soft flute-like tone with a delayed vibrato.
    void PlayLead(CMix &Mix, size_t nStart, float fSeconds, int nNote)
    {
        const float LEVEL = 0.16f, RELEASE = 0.12f;
        float fFrequency = Frequency(nNote), fPhase = 0.0f;
        size_t nLength = Samples(fSeconds + RELEASE);
        for (size_t i = 0; i < nLength; ++i)
        {
            float t = i / RATE;
            float fVibrato = 1.0f + 0.006f * SmoothStep(0.15f, 0.4f, t) * std::sin(2.0f * PI * 5.2f * t);
            fPhase += 2.0f * PI * fFrequency * fVibrato / RATE;
            float s = std::sin(fPhase) + 0.35f * std::sin(2.0f * fPhase) + 0.12f * std::sin(3.0f * fPhase);
            float fLevel = Envelope(t, 0.025f, fSeconds, RELEASE) * (0.8f + 0.2f * std::exp(-t * 8.0f));
            Mix.Add(nStart + i, LEVEL * s * fLevel, 0.15f, 0.4f);
        }
    }

    // A plucked string (Karplus-Strong): a burst of noise circulating in a damped delay line.
    void PlayPluck(CMix &Mix, size_t nStart, int nNote, float fPan, uint32_t nSeed)
    {
        const float LEVEL = 0.13f, SECONDS = PLUCK_RING_BEATS * MUSIC_SAMPLES_PER_BEAT / RATE;
        int nDelay = std::max(2, int(std::lround(RATE / Frequency(nNote))));
        std::vector<float> Line(nDelay);
        CRandom Random(nSeed);
        for (float &f : Line)
            f = Random.Range(-1.0f, 1.0f);
        size_t nLength = Samples(SECONDS);
        for (size_t i = 0; i < nLength; ++i)
        {
            size_t k = i % nDelay, n = (i + 1) % nDelay;
            float s = Line[k];
            Line[k] = 0.496f * (Line[k] + Line[n]);
            float fFade = std::min(1.0f, float(nLength - i) / Samples(0.05f));
            Mix.Add(nStart + i, LEVEL * s * fFade, fPan, 0.45f);
        }
    }

    void PlayKick(CMix &Mix, size_t nStart)
    {
        const float LEVEL = 0.75f, SECONDS = 0.45f;
        float fPhase = 0.0f;
        for (size_t i = 0; i < Samples(SECONDS); ++i)
        {
            float t = i / RATE;
            fPhase += 2.0f * PI * (46.0f + 100.0f * std::exp(-t / 0.035f)) / RATE;
            float fLevel = std::exp(-t / 0.16f) * std::min(1.0f, t / 0.002f) * SmoothStep(SECONDS, SECONDS - 0.1f, t);
            Mix.Add(nStart + i, LEVEL * std::sin(fPhase) * fLevel, 0.0f, 0.0f);
        }
    }

    void PlaySnare(CMix &Mix, size_t nStart, float fLevel, uint32_t nSeed)
    {
        const float SECONDS = 0.3f;
        CRandom Random(nSeed);
        float fLast = 0.0f;
        for (size_t i = 0; i < Samples(SECONDS); ++i)
        {
            float t = i / RATE;
            float fNoise = Random.Range(-1.0f, 1.0f);
            float fBright = fNoise - 0.7f * fLast;      // tilt towards the highs
            fLast = fNoise;
            float s = 0.6f * fBright * std::exp(-t / 0.07f) + 0.5f * std::sin(2.0f * PI * 185.0f * t) * std::exp(-t / 0.045f);
            s *= std::min(1.0f, t / 0.001f) * SmoothStep(SECONDS, SECONDS - 0.05f, t);
            Mix.Add(nStart + i, fLevel * s, -0.1f, 0.25f);
        }
    }

    void PlayHat(CMix &Mix, size_t nStart, bool bOpen, uint32_t nSeed)
    {
        const float LEVEL = 0.09f;
        float fDecay = bOpen ? 0.12f : 0.025f, fSeconds = bOpen ? 0.4f : 0.12f;
        CRandom Random(nSeed);
        float fLast = 0.0f;
        for (size_t i = 0; i < Samples(fSeconds); ++i)
        {
            float t = i / RATE;
            float fNoise = Random.Range(-1.0f, 1.0f);
            float s = fNoise - fLast;                   // a first difference: only the highs remain
            fLast = fNoise;
            s *= std::exp(-t / fDecay) * SmoothStep(fSeconds, fSeconds - 0.03f, t);
            Mix.Add(nStart + i, LEVEL * s, 0.35f, 0.1f);
        }
    }

    // A small room: four damped combs in parallel and two all-passes per channel (Schroeder's layout).
    void AddReverb(CMix &Mix)
    {
        const int COMBS[4] = { 1116, 1188, 1277, 1356 }, ALLPASSES[2] = { 556, 441 };
        const int STEREO_SPREAD = 23;
        const float FEEDBACK = 0.80f, DAMPING = 0.3f, WET = 0.28f;
        for (int nChannel = 0; nChannel < 2; ++nChannel)
        {
            std::vector<float> &Out = nChannel ? Mix.Right : Mix.Left;
            std::vector<float> Wet(Out.size());
            for (int nComb : COMBS)
            {
                std::vector<float> Line(nComb + nChannel * STEREO_SPREAD);
                float fStore = 0.0f;
                for (size_t i = 0; i < Out.size(); ++i)
                {
                    size_t k = i % Line.size();
                    float y = Line[k];
                    fStore = y * (1.0f - DAMPING) + fStore * DAMPING;
                    Line[k] = Mix.ReverbSend[i] + fStore * FEEDBACK;
                    Wet[i] += y;
                }
            }
            for (int nAllpass : ALLPASSES)
            {
                std::vector<float> Line(nAllpass + nChannel * STEREO_SPREAD);
                for (size_t i = 0; i < Out.size(); ++i)
                {
                    size_t k = i % Line.size();
                    float fBuffered = Line[k];
                    Line[k] = Wet[i] + fBuffered * 0.5f;
                    Wet[i] = fBuffered - Wet[i];
                }
            }
            for (size_t i = 0; i < Out.size(); ++i)
                Out[i] += WET * 0.25f * Wet[i];
        }
    }

    void PlayLoop(CMix &Mix, int nLoop)
    {
        uint32_t nSeed = 1000u * nLoop;
        for (int nBar = 0; nBar < MUSIC_BARS; ++nBar)
        {
            const CChord &Chord = CHORDS[nBar];
            bool bLast = nBar == LAST_BAR, bIntro = nBar < 4;
            float fBarSeconds = (bLast ? LAST_BAR_END : MUSIC_BEATS_PER_BAR) * MUSIC_SAMPLES_PER_BEAT / RATE;
            const float BEAT = MUSIC_SAMPLES_PER_BEAT / RATE;

            for (int k = 0; k < 3; ++k)
                PlayPad(Mix, BeatStart(nLoop, nBar, 0), fBarSeconds, Chord.nPad[k], -0.5f + 0.5f * k);

            // Bass: root on the beat, pushes on the off-beats, fifth and octave leading into the next bar.
            struct { float fBeat, fLength; int nStep; } BASS[] = {
                { 0, 0.9f, 0 }, { 1.5f, 0.4f, 0 }, { 2, 0.9f, 0 }, { 3, 0.4f, 7 }, { 3.5f, 0.4f, 12 } };
            for (const auto &b : BASS)
                if (!bIntro || nBar >= 2)
                    if (b.fBeat + b.fLength <= (bLast ? LAST_BAR_END : MUSIC_BEATS_PER_BAR))
                        PlayBass(Mix, BeatStart(nLoop, nBar, b.fBeat), b.fLength * BEAT, Chord.nRoot + b.nStep);

            // Arpeggio of eighths over the chord, up to the octave and back.
            const int ARPEGGIO[8] = { 0, 1, 2, 3, 2, 1, 2, 3 };
            for (int i = 0; i < 8 && i * 0.5f < (bLast ? LAST_BAR_END - PLUCK_RING_BEATS + 0.5f : 4.0f); ++i)
            {
                int nTone = ARPEGGIO[i] == 3 ? Chord.nPad[0] + 12 : Chord.nPad[ARPEGGIO[i]];
                PlayPluck(Mix, BeatStart(nLoop, nBar, 0.5f * i), nTone + 12, 0.5f - 0.15f * (i % 4), ++nSeed);
            }

            // Drums: hats from the start, the kick from bar 3, the full beat from bar 5 on.
            for (int i = 0; i < 8 && i * 0.5f < (bLast ? LAST_BAR_END : 4.0f); ++i)
                PlayHat(Mix, BeatStart(nLoop, nBar, 0.5f * i), i == 7 && nBar % 2 == 1, ++nSeed);
            if (nBar >= 2)
            {
                PlayKick(Mix, BeatStart(nLoop, nBar, 0));
                PlayKick(Mix, BeatStart(nLoop, nBar, 2));
                if (!bIntro && !bLast)
                    PlayKick(Mix, BeatStart(nLoop, nBar, 2.5f));
            }
            if (!bIntro)
            {
                PlaySnare(Mix, BeatStart(nLoop, nBar, 1), 0.42f, ++nSeed);
                if (!bLast)
                    PlaySnare(Mix, BeatStart(nLoop, nBar, 3), 0.42f, ++nSeed);
            }
            // A roll at the end of the intro and into the rest before the wrap.
            if (nBar == 3 || bLast)
                for (int i = 0; i < 3; ++i)
                    PlaySnare(Mix, BeatStart(nLoop, nBar, (bLast ? 2.0f : 3.0f) + 0.25f * i), 0.25f + 0.07f * i, ++nSeed);
        }
        for (const CNote &n : MELODY)
            PlayLead(Mix, BeatStart(nLoop, n.nBar, n.fBeat), (n.fLength - 0.08f) * MUSIC_SAMPLES_PER_BEAT / RATE, n.nNote);
    }

    // Gain that is 0 on the wrap's quiet samples (the decoded stream's padding before the end and its
    // delay after the start) and rises to 1 over QUIET_RAMP samples on either side.
    float QuietGain(size_t i)
    {
        const size_t nPadding = MP3_FRAME_SAMPLES - MP3_DECODED_DELAY;
        float fAfterStart = float(i) - float(MP3_DECODED_DELAY);
        float fBeforeEnd = float(MUSIC_LOOP_SAMPLES - nPadding) - float(i);
        return SmoothStep(0.0f, QUIET_RAMP, std::min(fAfterStart, fBeforeEnd));
    }
}

CStereo SynthesiseMusic()
{
    CMix Mix(2 * size_t(MUSIC_LOOP_SAMPLES));
    PlayLoop(Mix, 0);
    PlayLoop(Mix, 1);
    AddReverb(Mix);

    CStereo Loop;
    Loop.Left.assign(Mix.Left.begin() + MUSIC_LOOP_SAMPLES, Mix.Left.end());
    Loop.Right.assign(Mix.Right.begin() + MUSIC_LOOP_SAMPLES, Mix.Right.end());

    float fPeak = 1e-6f;
    for (size_t i = 0; i < Loop.Left.size(); ++i)
        fPeak = std::max({ fPeak, std::fabs(Loop.Left[i]), std::fabs(Loop.Right[i]) });
    for (size_t i = 0; i < Loop.Left.size(); ++i)
    {
        float fGain = PEAK_LEVEL / fPeak * QuietGain(i);
        Loop.Left[i] *= fGain;
        Loop.Right[i] *= fGain;
    }
    return Loop;
}

CStereo MusicForEncoder(const CStereo &Loop)
{
    // A stream of N samples decodes to N / 1152 + 1 frames with the sound delayed by MP3_DECODED_DELAY: one
    // frame less than the loop, taken from the delay on, fills the loop's frames exactly.
    size_t nFirst = MP3_DECODED_DELAY, nCount = Loop.Left.size() - MP3_FRAME_SAMPLES;
    CStereo Cut;
    Cut.Left.assign(Loop.Left.begin() + nFirst, Loop.Left.begin() + nFirst + nCount);
    Cut.Right.assign(Loop.Right.begin() + nFirst, Loop.Right.begin() + nFirst + nCount);
    return Cut;
}

bool WriteMusic(const std::string &strPath)
{
    return WriteMp3(MusicForEncoder(SynthesiseMusic()), strPath);
}
