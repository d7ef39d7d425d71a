#pragma once
#include <cstdint>

// Noise and random numbers for the generator. Everything is a pure function of its arguments and a
// fixed seed, so the data set comes out the same on every run and on every thread layout.

// Fractal (fBm) Perlin noise in the plane, roughly -1..1; lacunarity 2, gain 0.5.
float Fbm2(float x, float y, int nOctaves, int nSeed);

// The same in space, for functions of a direction (the sky).
float Fbm3(float x, float y, float z, int nOctaves, int nSeed);

// fBm that repeats every nPeriod units in x and in y (nPeriod a power of two, nPeriod << (nOctaves - 1)
// at most 256): for textures that tile.
float TileableFbm2(float x, float y, int nPeriod, int nOctaves, int nSeed);

// A well-mixed hash of integer coordinates, 0 <= result < 1.
float Hash01(int32_t x, int32_t y, int32_t nSeed);

// A small deterministic generator for sequences (xorshift).
class CRandom
{
public:
    explicit CRandom(uint32_t nSeed) : m_nState(nSeed ? nSeed : 0x9E3779B9u) {}

    uint32_t Next();
    float    Next01();                          // 0 <= x < 1
    float    Range(float fMin, float fMax);

private:
    uint32_t m_nState;
};

float Clamp01(float x);
float Lerp(float a, float b, float t);
float SmoothStep(float fEdge0, float fEdge1, float x);
