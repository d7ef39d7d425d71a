#pragma once

// The one random generator of the program: every random choice (scenery, rain, birds, the avatar's
// colours, sound chances) draws from it, so a given seed always gives the same world. It is a 15-bit
// linear congruential generator of our own; the C runtime's rand is not guaranteed to be this one.
const int RANDOM15_MAX = 32767;

void SeedRandom15(unsigned int nSeed);
int  Random15();                        // 0 to RANDOM15_MAX
