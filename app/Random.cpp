/*
 * Each draw steps one shared 32-bit state and returns its bits 16 to 30; seed 1 gives 41 first.
 */
#include "Random.h"

namespace {

const unsigned int RANDOM_MULTIPLIER = 214013;
const unsigned int RANDOM_INCREMENT  = 2531011;

unsigned int g_nRandomState = 1;

} // namespace

void SeedRandom15(unsigned int nSeed)
{
    g_nRandomState = nSeed;
}

int Random15()
{
    g_nRandomState = g_nRandomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;   // wraps at 32 bits
    return (int)((g_nRandomState >> 16) & RANDOM15_MAX);
}
