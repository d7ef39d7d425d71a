/*
 * Turns coordinates and seeds into smooth noise, hashes and repeatable random sequences. The
 * fractal sums halve the amplitude and double the frequency at each octave, and give each octave
 * its own seed. CRandom alone keeps state, so its results depend on the order of calls.
 */
#include "Noise.h"

#include <stb_perlin.h>

namespace
{
    // Offsets keep the sample points off the integer lattice, where Perlin noise is always zero.
    const float LATTICE_OFFSET = 0.371f;
}

float Fbm2(float x, float y, int nOctaves, int nSeed)
{
    return Fbm3(x, y, 0.5f + nSeed * 17.13f, nOctaves, nSeed);
}

float Fbm3(float x, float y, float z, int nOctaves, int nSeed)
{
    float fSum = 0.0f, fAmplitude = 1.0f, fFrequency = 1.0f;
    for (int i = 0; i < nOctaves; ++i)
    {
        fSum += fAmplitude * stb_perlin_noise3_seed(x * fFrequency + LATTICE_OFFSET, y * fFrequency + LATTICE_OFFSET,
                                                   z * fFrequency + LATTICE_OFFSET, 0, 0, 0, nSeed * 31 + i);
        fAmplitude *= 0.5f;
        fFrequency *= 2.0f;
    }
    return fSum;
}

float TileableFbm2(float x, float y, int nPeriod, int nOctaves, int nSeed)
{
    float fSum = 0.0f, fAmplitude = 1.0f;
    int nWrap = nPeriod;
    for (int i = 0; i < nOctaves; ++i)
    {
        // With nPeriod 4 the second octave has scale 2 and wrap 8, so x = 4 lands on lattice point
        // 8 and matches x = 0.
        float fScale = float(nWrap) / float(nPeriod);
        fSum += fAmplitude * stb_perlin_noise3_seed(x * fScale, y * fScale, 0.5f + i * 3.7f,
                                                   nWrap, nWrap, 0, nSeed * 31 + i);
        fAmplitude *= 0.5f;
        nWrap *= 2;
    }
    return fSum;
}

float Hash01(int32_t x, int32_t y, int32_t nSeed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(nSeed) * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(h >> 8) / float(1u << 24);
}

uint32_t CRandom::Next()
{
    // Zero would map to itself for ever; the constructor's nonzero seed rules it out.
    m_nState ^= m_nState << 13;
    m_nState ^= m_nState >> 17;
    m_nState ^= m_nState << 5;
    return m_nState;
}

float CRandom::Next01()
{
    return float(Next() >> 8) / float(1u << 24);
}

float CRandom::Range(float fMin, float fMax)
{
    return fMin + (fMax - fMin) * Next01();
}

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float SmoothStep(float fEdge0, float fEdge1, float x)
{
    // Edges in falling order give a falling ramp: from 0.9 to 0.2, x = 0.55 gives 0.5. The edges
    // must differ.
    float t = Clamp01((x - fEdge0) / (fEdge1 - fEdge0));
    return t * t * (3.0f - 2.0f * t);
}
