#pragma once
// What the terrain's files share: the shape of a block mesh, the birds that fly, the wing-flap directions
// and the reduction of the shared random generator.
#include <windows.h>
#include "app/Random.h"

namespace TerrainLayout {

// A block is 36 x 36 cells, so 37 x 37 vertices, which 16-bit indices reach easily.
const ULONG BLOCK_CELLS        = 36;
const ULONG BLOCK_SIDE         = BLOCK_CELLS + 1;
const ULONG BLOCK_VERTICES     = BLOCK_SIDE * BLOCK_SIDE;                      // 1369
const ULONG BLOCK_INDICES      = BLOCK_CELLS * 2 * BLOCK_SIDE + BLOCK_CELLS - 1; // 2699
const ULONG BLOCK_PRIMITIVES   = BLOCK_INDICES - 2;                             // 2697

// Only the first birds fly and are drawn: after their sort by height, the highest.
const long  FLYING_BIRDS = 100;

// Wing flapping swings up and down between the flap limits.
const long  FLAP_UP    = 1;
const long  FLAP_DOWN  = 2;

// The shared 15-bit generator, reduced like the C runtime's rand() % n.
inline long RandomBelow(long n)
{
    return Random15() % n;
}

} // namespace TerrainLayout
