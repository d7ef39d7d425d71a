// The scenery's placement at load time, its animation from frame to frame (rain, wings, birds) and the
// sorts that order it for blending.
#include "CTerrain.h"
#include "TerrainLayout.h"
#include "player/CPlayer.h"
#include <cmath>

using namespace TerrainLayout;

namespace {

// Scenery counts and placement ranges. Tries run over a grid of 10 units.
const long  TREE_COUNT       = 1000;
const long  WEED_COUNT       = 1000;
const long  RAIN_COUNT       = 2000;
const long  BIRD_COUNT       = 250;
const long  FLOWER_COUNT     = 300;
const long  TRY_GRID_STEPS   = 1644;
const long  TRY_GRID_UNITS   = 10;
const float TREE_MIN_GROUND  = 900.0f;
const float TREE_DEPTH       = 50.0f;   // trees stand this deep in the ground
const float WEED_MAX_GROUND  = 770.0f;  // well under the water line at 864
const float WEED_DEPTH       = 25.0f;
const float FLOWER_LIFT      = 1.0f;
const long  FIXED_TREE_X     = 1500;    // the player's walk keeps clear of this tree
const long  FIXED_TREE_Z     = 7000;
const long  FIXED_TREE_TYPE  = 2;

// A map without low ground would keep the weed placement trying for ever: a slot that finds no spot in
// this many tries ends the placement with the weeds placed so far.
const long  MAX_WEED_TRIES   = 1000;

// The two skyscrapers' footprints widened by 200 units; no plant grows there. Bounds are exclusive.
struct CZone { long nMinX, nMaxX, nMinZ, nMaxZ; };
const CZone BuildingZones[2] = { { 1800, 4200, 2800, 5200 }, { 5800, 8200, 2800, 5200 } };

// Rain falls a fixed step per frame down to this height and respawns above the player.
const float RAIN_FLOOR  = 1000.0f;
const float RAIN_FALL   = 16.0f;

// Wing flapping swings between about -3.3 and 3.3.
const float FLAP_STEP  = 0.3f;
const float FLAP_LIMIT = 3.0f;

// Birds fly 100 units per frame inside a square far wider than the map and turn back near its edge.
const float BIRD_SPEED       = 100.0f;
const float BIRD_MIN         = -50000.0f;
const float BIRD_MAX         = 70000.0f;
const float BIRD_TURN_MIN    = -48000.0f;
const float BIRD_TURN_MAX    = 68000.0f;
const float BIRD_TURN_RATE   = 3.0f;
const float BIRD_PI          = 3.1415f; // the flight turns degrees with this, not with pi
const long  BIRD_RETARGET    = 55;      // one chance in 200 per frame of a new target heading

} // namespace

float CTerrain::GetGroundHeight(long nX, long nZ) const
{
    return GetHeight((float)nX, (float)nZ, IsOddRow((float)nZ));
}

bool CTerrain::IsInBuildingZone(long nX, long nZ)
{
    for (const CZone &Zone : BuildingZones)
        if (nX > Zone.nMinX && nX < Zone.nMaxX && nZ > Zone.nMinZ && nZ < Zone.nMaxZ) return true;
    return false;
}

void CTerrain::PlaceTrees()
{
    // A rejected try leaves its slot as it was, so the draws stay in step from build to build.
    for (long i = 0; i < TREE_COUNT - 1; ++i)
    {
        const long  nX    = RandomBelow(TRY_GRID_STEPS) * TRY_GRID_UNITS;
        const long  nZ    = RandomBelow(TRY_GRID_STEPS) * TRY_GRID_UNITS;
        const float fSize = (float)(RandomBelow(300) + 400);
        const float fHeight = GetGroundHeight(nX, nZ);
        if (fHeight > TREE_MIN_GROUND && !IsInBuildingZone(nX, nZ))
        {
            const long nType = (RandomBelow(2) == 0) ? 1 : 3;
            m_Trees[i] = { (float)nX, fHeight - TREE_DEPTH, (float)nZ, nType, fSize };
        }
    }

    // The last slot is the one tree that always stands in the same place; its type is one no draw shows.
    const float fSize = (float)(RandomBelow(300) + 400);
    const float fHeight = GetGroundHeight(FIXED_TREE_X, FIXED_TREE_Z);
    m_Trees[TREE_COUNT - 1] = { (float)FIXED_TREE_X, fHeight - TREE_DEPTH, (float)FIXED_TREE_Z, FIXED_TREE_TYPE, fSize };

    m_nTreeCount = TREE_COUNT;
}

void CTerrain::PlaceWeeds()
{
    // Only tries over ground that the blocks draw count: elsewhere a weed would float with no floor.
    const ULONG nMeshedCellsX = (m_nMapWidth > 0)  ? (m_nMapWidth - 1) / BLOCK_CELLS * BLOCK_CELLS : 0;
    const ULONG nMeshedCellsZ = (m_nMapHeight > 0) ? (m_nMapHeight - 1) / BLOCK_CELLS * BLOCK_CELLS : 0;
    const float fMeshedX = (float)nMeshedCellsX * m_vecScale.x;
    const float fMeshedZ = (float)nMeshedCellsZ * m_vecScale.z;

    long nPlaced = 0;
    for (; nPlaced < WEED_COUNT; ++nPlaced)
    {
        bool bPlaced = false;
        for (long nTry = 0; nTry < MAX_WEED_TRIES && !bPlaced; ++nTry)
        {
            const long  nX    = RandomBelow(TRY_GRID_STEPS) * TRY_GRID_UNITS;
            const long  nZ    = RandomBelow(TRY_GRID_STEPS) * TRY_GRID_UNITS;
            const float fSize = (float)(RandomBelow(50) + 40);
            if ((float)nX >= fMeshedX || (float)nZ >= fMeshedZ) continue;
            const float fHeight = GetGroundHeight(nX, nZ);
            if (fHeight < WEED_MAX_GROUND && !IsInBuildingZone(nX, nZ))
            {
                const long nType = (RandomBelow(2) == 0) ? 1 : 2;
                m_Weeds[nPlaced] = { (float)nX, fHeight - WEED_DEPTH, (float)nZ, nType, fSize };
                bPlaced = true;
            }
        }
        if (!bPlaced) break;
    }
    m_nWeedCount = nPlaced;
}

void CTerrain::InitRain()
{
    m_bRaining = true;
    for (long i = 0; i < RAIN_COUNT; ++i)
    {
        const float fX = (float)(RandomBelow(2000) + 500);
        const float fZ = (float)(RandomBelow(2000) + 500);
        const float fY = (float)(RandomBelow(2000) + 1700);
        m_vecRain[i] = D3DXVECTOR3(fX, fY, fZ);
    }
    m_nRainCount = RAIN_COUNT;
}

void CTerrain::InitBirds()
{
    for (long i = 0; i < BIRD_COUNT; ++i)
    {
        const float fX       = (float)(RandomBelow(10000) * 10 - 40000);
        const float fZ       = (float)(RandomBelow(10000) * 10 - 40000);
        const float fSize    = (float)(RandomBelow(100) + 100);
        const float fY       = (float)(RandomBelow(3000) + 29000);
        const float fHeading = (float)RandomBelow(360);
        m_Birds[i] = { fX, fY, fZ, fHeading, fSize, fHeading };
    }
}

void CTerrain::PlaceFlowers()
{
    for (long i = 0; i < FLOWER_COUNT; ++i)
    {
        const long  nX    = RandomBelow(1500) + 700;
        const long  nZ    = RandomBelow(1500) + 700;
        const float fSize = (float)(RandomBelow(3) + 4);
        const float fHeight = GetGroundHeight(nX, nZ);
        if (fHeight > TREE_MIN_GROUND && !IsInBuildingZone(nX, nZ))
        {
            const long nType = RandomBelow(3) + 1;
            m_Flowers[i] = { (float)nX, fHeight + FLOWER_LIFT, (float)nZ, nType, fSize };
        }
    }
    m_nFlowerCount = FLOWER_COUNT;
}

void CTerrain::UpdateRain(CCamera *pCamera)
{
    const D3DXVECTOR3 vecPlayer = pCamera->GetOwner()->GetPosition();
    for (long i = 0; i < m_nRainCount; ++i)
    {
        D3DXVECTOR3 &vecDrop = m_vecRain[i];
        if (vecDrop.y > RAIN_FLOOR)
        {
            vecDrop.y -= RAIN_FALL;
        }
        else if (m_bRaining)
        {
            // Respawned drops fill a square centred on the player; once the rain stops they wait below.
            const float fX = (float)(long)((float)RandomBelow(2000) + vecPlayer.x - 1000.0f);
            const float fZ = (float)(long)((float)RandomBelow(2000) + vecPlayer.z - 1000.0f);
            const float fY = (float)(RandomBelow(500) + 2700);
            vecDrop = D3DXVECTOR3(fX, fY, fZ);
        }
    }
    m_nRainCount = RAIN_COUNT;
}

void CTerrain::UpdateWingFlap()
{
    if (m_fWingFlap < FLAP_LIMIT && m_nFlapDirection == FLAP_UP)     m_fWingFlap += FLAP_STEP;
    if (m_fWingFlap > -FLAP_LIMIT && m_nFlapDirection == FLAP_DOWN)  m_fWingFlap -= FLAP_STEP;
    if (m_fWingFlap >= FLAP_LIMIT)  m_nFlapDirection = FLAP_DOWN;
    if (m_fWingFlap <= -FLAP_LIMIT) m_nFlapDirection = FLAP_UP;
}

void CTerrain::UpdateBirds()
{
    for (long i = 0; i < FLYING_BIRDS; ++i)
    {
        CBird &Bird = m_Birds[i];

        const float fRadians = (Bird.heading / 180.0f) * BIRD_PI;
        const float fNewX = Bird.x - sinf(fRadians) * BIRD_SPEED;
        const float fNewZ = Bird.z - cosf(fRadians) * BIRD_SPEED;
        if (fNewX >= BIRD_MIN && fNewX <= BIRD_MAX && fNewZ >= BIRD_MIN && fNewZ <= BIRD_MAX)
        {
            Bird.x = fNewX;
            Bird.z = fNewZ;
        }

        if (RandomBelow(200) == BIRD_RETARGET) Bird.target = (float)RandomBelow(360);

        // Later rules win: a bird in a corner heads along z.
        if (Bird.x < BIRD_TURN_MIN) Bird.target = 270.0f;
        if (Bird.x > BIRD_TURN_MAX) Bird.target = 90.0f;
        if (Bird.z > BIRD_TURN_MAX) Bird.target = 0.0f;
        if (Bird.z < BIRD_TURN_MIN) Bird.target = 180.0f;

        // Headings are plain numbers: from 350 to 10 the bird turns back through 180.
        if (Bird.heading < Bird.target) Bird.heading += BIRD_TURN_RATE;
        if (Bird.heading > Bird.target) Bird.heading -= BIRD_TURN_RATE;
        if (fabsf(Bird.target - Bird.heading) < BIRD_TURN_RATE) Bird.heading = Bird.target;
    }
}

namespace {

// Farthest from the player first, for back-to-front blending; equal distances keep their order. The
// order changes little from frame to frame, so an exchange sort mostly finishes in one pass.
void SortFarthestFirst(CPlant *pPlants, long nCount, const D3DXVECTOR3 &vecPlayer)
{
    bool bSwapped = true;
    while (bSwapped)
    {
        bSwapped = false;
        for (long i = 0; i < nCount - 1; ++i)
        {
            const CPlant &Near = pPlants[i], &Next = pPlants[i + 1];
            if (GetDistance(vecPlayer.x, vecPlayer.y, vecPlayer.z, Next.x, Next.y, Next.z) >
                GetDistance(vecPlayer.x, vecPlayer.y, vecPlayer.z, Near.x, Near.y, Near.z))
            {
                const CPlant temp_tree = pPlants[i];
                pPlants[i]     = pPlants[i + 1];
                pPlants[i + 1] = temp_tree;
                bSwapped = true;
            }
        }
    }
}

} // namespace

void CTerrain::SortTrees(CCamera *pCamera)
{
    SortFarthestFirst(m_Trees, m_nTreeCount, pCamera->GetOwner()->GetPosition());
}

void CTerrain::SortWeeds(CCamera *pCamera)
{
    SortFarthestFirst(m_Weeds, m_nWeedCount, pCamera->GetOwner()->GetPosition());
}

void CTerrain::SortBirds(CCamera *)
{
    // Highest first; only the first birds are drawn, so the sort also picks the birds that are seen.
    bool bSwapped = true;
    while (bSwapped)
    {
        bSwapped = false;
        for (long i = 0; i < BIRD_COUNT - 1; ++i)
        {
            if (m_Birds[i + 1].y > m_Birds[i].y)
            {
                const CBird temp_beard = m_Birds[i];
                m_Birds[i]     = m_Birds[i + 1];
                m_Birds[i + 1] = temp_beard;
                bSwapped = true;
            }
        }
    }
}

float GetDistance(float fX1, float fY1, float fZ1, float fX2, float fY2, float fZ2)
{
    const float fSum = (fX1 - fX2) * (fX1 - fX2) + (fY1 - fY2) * (fY1 - fY2) + (fZ1 - fZ2) * (fZ1 - fZ2);
    return sqrtf(fSum);
}
