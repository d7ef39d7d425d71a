#include "CTerrain.h"
#include "app/CMesh.h"
#include "app/CTerrainVertex.h"
#include "app/Random.h"
#include "player/CPlayer.h"
#include "player/CCam3rdPerson.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

namespace {

// Map sizes the scale can describe: with fewer than two samples 512 / (n - 1) divides by zero, and with
// more than 513 it gives 0, which would put every sample on one line.
const ULONG MIN_MAP_SIZE = 2;
const ULONG MAX_MAP_SIZE = 513;
const ULONG SCALE_SPAN   = 512;     // 512 / (n - 1) cells of 32 units: 16384 units for n - 1 a power of two
const float CELL_UNITS   = 32.0f;
const float HEIGHT_STEP  = 16.0f;   // world units per height sample step

// A block is 36 x 36 cells, so 37 x 37 vertices, which 16-bit indices reach easily.
const ULONG BLOCK_CELLS        = 36;
const ULONG BLOCK_SIDE         = BLOCK_CELLS + 1;
const ULONG BLOCK_VERTICES     = BLOCK_SIDE * BLOCK_SIDE;                      // 1369
const ULONG BLOCK_INDICES      = BLOCK_CELLS * 2 * BLOCK_SIDE + BLOCK_CELLS - 1; // 2699
const ULONG BLOCK_PRIMITIVES   = BLOCK_INDICES - 2;                             // 2697
const float DETAIL_REPEAT_CELLS = 6.0f;

const char *const TextureFileNames[17] =
{
    "Data\\Base_Texture_BigPoint.jpg",
    "Data\\Detail_Texture.jpg",
    "Data\\Water_Texture.jpg",
    "Data\\skyscraperwall.jpg",
    "Data\\skyscraperwall2.jpg",
    "Data\\tree.png",
    "Data\\preservativ.png",
    "Data\\rain.png",
    "Data\\tree3.png",
    "Data\\beard.jpg",
    "Data\\krilo_right.png",
    "Data\\krilo_left.png",
    "Data\\weads4.png",
    "Data\\weads5.png",
    "Data\\flower1.png",
    "Data\\flower2.png",
    "Data\\flower3.png",
};

// Colour keys turn the white backgrounds of the scenery sprites transparent; the rain's blue is kept
// faint instead.
const D3DCOLOR NO_COLOR_KEY    = 0x00000000;
const D3DCOLOR WHITE_COLOR_KEY = 0x00FFFFFF;
const D3DCOLOR RAIN_COLOR_KEY  = 0x640000FF;

// Scenery counts and placement ranges. Tries run over a grid of 10 units.
const long  TREE_COUNT       = 1000;
const long  WEED_COUNT       = 1000;
const long  RAIN_COUNT       = 2000;
const long  BIRD_COUNT       = 250;
const long  FLYING_BIRDS     = 100;     // only the first birds fly and are drawn: after the sort, the highest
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
const long  FLAP_UP    = 1;
const long  FLAP_DOWN  = 2;

// Birds fly 100 units per frame inside a square far wider than the map and turn back near its edge.
const float BIRD_SPEED       = 100.0f;
const float BIRD_MIN         = -50000.0f;
const float BIRD_MAX         = 70000.0f;
const float BIRD_TURN_MIN    = -48000.0f;
const float BIRD_TURN_MAX    = 68000.0f;
const float BIRD_TURN_RATE   = 3.0f;
const float BIRD_PI          = 3.1415f; // the flight turns degrees with this, not with pi
const long  BIRD_RETARGET    = 55;      // one chance in 200 per frame of a new target heading

// Physics the ground hook sets in first person: swimming below the water line, walking above it.
const float HOOK_FRICTION      = 250.0f;
const float SWIM_SINK          = -260.0f;   // gravity under water; none while key S is held
const float SWIM_MAX_SPEED_XZ  = 40.0f;
const float SWIM_MAX_SPEED_Y   = 60.0f;
const float WALK_GRAVITY       = -500.0f;
const float WALK_MAX_SPEED_XZ  = 125.0f;
const float WALK_MAX_SPEED_Y   = 400.0f;
const BYTE  KEY_DOWN_MASK      = 0xF0;

// The shared 15-bit generator, reduced like the C runtime's rand() % n.
long RandomBelow(long n)
{
    return Random15() % n;
}

} // namespace

CTerrain::CTerrain()
    : m_vecScale(1.0f, 1.0f, 1.0f),
      m_pHeightMap(NULL), m_nMapWidth(0), m_nMapHeight(0),
      m_ppMeshes(NULL), m_nMeshCount(0),
      m_pD3DDevice(NULL), m_bHardwareTnL(false), m_bSinglePass(true),
      m_TextureFormat(D3DFMT_UNKNOWN), m_nPrimitiveCount(0),
      m_pBaseTexture(NULL), m_pDetailTexture(NULL), m_pWaterTexture(NULL),
      m_pWallTexture{ NULL, NULL }, m_pTreeTexture{ NULL, NULL },
      m_pSpareTexture(NULL), m_pRainTexture(NULL), m_pBeardTexture(NULL),
      m_pWingTexture{ NULL, NULL }, m_pWeedTexture{ NULL, NULL },
      m_pFlowerTexture{ NULL, NULL, NULL },
      m_nWeedCount(0), m_nTreeCount(0), m_bRaining(false),
      m_nRainCount(0), m_fWingFlap(0.0f), m_nFlapDirection(0),
      m_nFlowerCount(0)
{
    for (D3DXVECTOR3 &vecDrop : m_vecRain) vecDrop = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

CTerrain::~CTerrain()
{
    Release();
}

void CTerrain::Release()
{
    delete[] m_pHeightMap;

    if (m_ppMeshes)
    {
        for (ULONG i = 0; i < m_nMeshCount; ++i) delete m_ppMeshes[i];
        delete[] m_ppMeshes;
    }

    IDirect3DTexture9 **const ppTextures[17] =
    {
        &m_pWaterTexture, &m_pWallTexture[0], &m_pWallTexture[1], &m_pTreeTexture[0], &m_pTreeTexture[1],
        &m_pBeardTexture, &m_pWingTexture[1], &m_pWingTexture[0], &m_pWeedTexture[0], &m_pWeedTexture[1],
        &m_pFlowerTexture[0], &m_pFlowerTexture[1], &m_pFlowerTexture[2], &m_pSpareTexture, &m_pRainTexture,
        &m_pBaseTexture, &m_pDetailTexture,
    };
    for (IDirect3DTexture9 **ppTexture : ppTextures)
    {
        if (*ppTexture) (*ppTexture)->Release();
        *ppTexture = NULL;
    }

    if (m_pD3DDevice) m_pD3DDevice->Release();

    m_pHeightMap = NULL;
    m_nMapWidth  = 0;
    m_nMapHeight = 0;
    m_ppMeshes   = NULL;
    m_nMeshCount = 0;
    m_pD3DDevice = NULL;
}

void CTerrain::SetD3DDevice(IDirect3DDevice9 *pDevice, bool bHardwareTnL)
{
    if (!pDevice) return;
    m_pD3DDevice = pDevice;
    m_pD3DDevice->AddRef();
    m_bHardwareTnL = bHardwareTnL;
}

void CTerrain::SetSinglePass(bool bSinglePass)
{
    m_bSinglePass = bSinglePass;
}

void CTerrain::SetTextureFormat(const D3DFORMAT &Format)
{
    m_TextureFormat = Format;
}

bool CTerrain::LoadHeightMap(const char *strFileName, ULONG nWidth, ULONG nHeight)
{
    if (m_ppMeshes || !m_pD3DDevice) return false;
    if (nWidth < MIN_MAP_SIZE || nWidth > MAX_MAP_SIZE || nHeight < MIN_MAP_SIZE || nHeight > MAX_MAP_SIZE)
        return false;

    m_nMapWidth  = nWidth;
    m_nMapHeight = nHeight;

    // Only the whole quotient counts: sizes whose n - 1 does not divide 512 lose the remainder.
    m_vecScale.x = (float)(SCALE_SPAN / (nWidth - 1)) * CELL_UNITS;
    m_vecScale.y = HEIGHT_STEP;
    m_vecScale.z = (float)(SCALE_SPAN / (nHeight - 1)) * CELL_UNITS;

    // A map that cannot be read whole is no map: half a map would leave samples that were never read.
    m_pHeightMap = new BYTE[nWidth * nHeight];
    FILE *pFile = fopen(strFileName, "rb");
    if (!pFile)
    {
        FreeHeightMap();
        return false;
    }
    const size_t nRead = fread(m_pHeightMap, nWidth * nHeight, 1, pFile);
    fclose(pFile);
    if (nRead != 1)
    {
        FreeHeightMap();
        return false;
    }

    // All 17 files must load, also those that no draw binds.
    struct CTextureLoad { ULONG nFile; IDirect3DTexture9 **ppTexture; D3DFORMAT Format; D3DCOLOR ColorKey; };
    const CTextureLoad Loads[17] =
    {
        {  0, &m_pBaseTexture,      m_TextureFormat, NO_COLOR_KEY    },
        {  1, &m_pDetailTexture,    m_TextureFormat, NO_COLOR_KEY    },
        {  2, &m_pWaterTexture,     m_TextureFormat, NO_COLOR_KEY    },
        {  3, &m_pWallTexture[0],   m_TextureFormat, NO_COLOR_KEY    },
        {  4, &m_pWallTexture[1],   m_TextureFormat, NO_COLOR_KEY    },
        {  5, &m_pTreeTexture[0],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        {  8, &m_pTreeTexture[1],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        {  9, &m_pBeardTexture,     D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 10, &m_pWingTexture[1],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 11, &m_pWingTexture[0],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 12, &m_pWeedTexture[0],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 13, &m_pWeedTexture[1],   D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 14, &m_pFlowerTexture[0], D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 15, &m_pFlowerTexture[1], D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        { 16, &m_pFlowerTexture[2], D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        {  6, &m_pSpareTexture,     D3DFMT_UNKNOWN,  WHITE_COLOR_KEY },
        {  7, &m_pRainTexture,      D3DFMT_UNKNOWN,  RAIN_COLOR_KEY  },
    };
    for (const CTextureLoad &Load : Loads)
    {
        if (FAILED(D3DXCreateTextureFromFileExA(m_pD3DDevice, TextureFileNames[Load.nFile], D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, Load.Format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                D3DX_DEFAULT, Load.ColorKey, NULL, NULL, Load.ppTexture)))
            return false;
    }

    if (AddMesh(((nWidth - 1) / BLOCK_CELLS) * ((nHeight - 1) / BLOCK_CELLS)) < 0) return false;
    return BuildMeshes();
}

long CTerrain::AddMesh(ULONG nCount)
{
    const uint64_t nBytes = ((uint64_t)m_nMeshCount + nCount) * sizeof(CMesh *);
    if (nBytes > 0xFFFFFFFFull) throw std::bad_alloc();

    CMesh **ppNew = new CMesh *[m_nMeshCount + nCount];
    for (ULONG i = 0; i < nCount; ++i) ppNew[m_nMeshCount + i] = NULL;
    if (m_ppMeshes)
    {
        for (ULONG i = 0; i < m_nMeshCount; ++i) ppNew[i] = m_ppMeshes[i];
        delete[] m_ppMeshes;
    }
    m_ppMeshes = ppNew;

    for (ULONG i = 0; i < nCount; ++i)
    {
        m_ppMeshes[m_nMeshCount] = new CMesh;
        ++m_nMeshCount;
    }
    return (long)(m_nMeshCount - nCount);
}

bool CTerrain::BuildMeshes()
{
    const ULONG nBlocksX = (m_nMapWidth - 1) / BLOCK_CELLS;
    const ULONG nBlocksZ = (m_nMapHeight - 1) / BLOCK_CELLS;
    m_nPrimitiveCount = BLOCK_PRIMITIVES;

    for (ULONG bz = 0; bz < nBlocksZ; ++bz)
    {
        for (ULONG bx = 0; bx < nBlocksX; ++bx)
        {
            CMesh *pMesh = m_ppMeshes[bz * nBlocksX + bx];
            pMesh->SetVertexFormat(TERRAIN_VERTEX_FVF, TERRAIN_VERTEX_STRIDE);
            if (pMesh->AddVertex(BLOCK_VERTICES) < 0) return false;
            if (pMesh->AddIndex(BLOCK_INDICES) < 0) return false;

            // Vertices carry the whole map's sample numbers: the base texture spans the map once, the
            // detail texture repeats every few cells. Neighbouring blocks each copy their shared edge.
            CTerrainVertex *pVertex = (CTerrainVertex *)pMesh->m_pVertex;
            for (ULONG z = bz * BLOCK_CELLS; z <= bz * BLOCK_CELLS + BLOCK_CELLS; ++z)
            {
                for (ULONG x = bx * BLOCK_CELLS; x <= bx * BLOCK_CELLS + BLOCK_CELLS; ++x, ++pVertex)
                {
                    pVertex->x   = (float)x * m_vecScale.x;
                    pVertex->y   = (float)m_pHeightMap[z * m_nMapWidth + x] * m_vecScale.y;
                    pVertex->z   = (float)z * m_vecScale.z;
                    pVertex->tu0 = (float)x / (float)(m_nMapWidth - 1);
                    pVertex->tv0 = (float)z / (float)(m_nMapHeight - 1);
                    pVertex->tu1 = (float)x / DETAIL_REPEAT_CELLS;
                    pVertex->tv1 = (float)z / DETAIL_REPEAT_CELLS;
                }
            }

            // One strip snaking through the cell rows: left to right in even rows, right to left in odd
            // ones. Repeating the turning vertex makes three zero-area triangles at each turn and keeps one
            // winding for every real triangle. The height query follows the diagonals this gives.
            USHORT *pIndex = pMesh->m_pIndex;
            for (ULONG r = 0; r < BLOCK_CELLS; ++r)
            {
                if (r % 2 == 0)
                {
                    for (ULONG c = 0; c <= BLOCK_CELLS; ++c)
                    {
                        if (c == 0 && r > 0) *pIndex++ = (USHORT)(r * BLOCK_SIDE);
                        *pIndex++ = (USHORT)(r * BLOCK_SIDE + c);
                        *pIndex++ = (USHORT)(r * BLOCK_SIDE + c + BLOCK_SIDE);
                    }
                }
                else
                {
                    for (long c = BLOCK_CELLS; c >= 0; --c)
                    {
                        if (c == (long)BLOCK_CELLS) *pIndex++ = (USHORT)(r * BLOCK_SIDE + BLOCK_CELLS);
                        *pIndex++ = (USHORT)(r * BLOCK_SIDE + c);
                        *pIndex++ = (USHORT)(r * BLOCK_SIDE + c + BLOCK_SIDE);
                    }
                }
            }

            if (FAILED(pMesh->BuildBuffers(m_pD3DDevice, m_bHardwareTnL, true))) return false;
        }
    }

    PlaceTrees();
    PlaceWeeds();
    InitRain();
    InitBirds();
    PlaceFlowers();

    m_fWingFlap      = 0.0f;
    m_nFlapDirection = FLAP_UP;
    return true;
}

void CTerrain::FreeHeightMap()
{
    delete[] m_pHeightMap;
    m_pHeightMap = NULL;
    m_nMapWidth  = 0;
    m_nMapHeight = 0;
}

void CTerrain::Render(CCamera *pCamera)
{
    if (!m_pD3DDevice) return;

    m_pD3DDevice->SetTexture(0, m_pBaseTexture);
    if (m_bSinglePass) m_pD3DDevice->SetTexture(1, m_pDetailTexture);
    if (m_nMeshCount > 0) m_pD3DDevice->SetFVF(m_ppMeshes[0]->m_nFVFCode);

    DrawBlocks(pCamera);

    // Without a second stage the detail is blended onto the ground in a second pass: each pixel becomes
    // detail x ground + ground x detail, twice their product.
    if (!m_bSinglePass)
    {
        m_pD3DDevice->SetTexture(0, m_pDetailTexture);
        m_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
        m_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
        m_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);

        DrawBlocks(pCamera);

        m_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }
}

// Blocks are the unit of culling: a block the camera sees in part is drawn whole.
void CTerrain::DrawBlocks(CCamera *pCamera)
{
    for (ULONG i = 0; i < m_nMeshCount; ++i)
    {
        CMesh *pMesh = m_ppMeshes[i];
        if (pCamera && !pCamera->IsBoxVisible(pMesh->m_BoundsMin, pMesh->m_BoundsMax)) continue;
        m_pD3DDevice->SetStreamSource(0, pMesh->m_pVertexBuffer, 0, pMesh->m_nStride);
        m_pD3DDevice->SetIndices(pMesh->m_pIndexBuffer);
        m_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, BLOCK_VERTICES, 0, m_nPrimitiveCount);
    }
}

float CTerrain::GetHeight(float fX, float fZ, bool bReverseQuad) const
{
    const float gx = fX / m_vecScale.x;
    const float gz = fZ / m_vecScale.z;

    // Compared as floats before any conversion, so NaN, negative and huge points fall out here; the
    // bounds are signed, so a terrain without samples answers 0 everywhere.
    if (!m_pHeightMap) return 0.0f;
    if (!(gx >= 0.0f && gx < (float)((long)m_nMapWidth - 1))) return 0.0f;
    if (!(gz >= 0.0f && gz < (float)((long)m_nMapHeight - 1))) return 0.0f;

    const ULONG ix = (ULONG)gx;
    const ULONG iz = (ULONG)gz;
    const float fx = gx - (float)ix;
    const float fz = gz - (float)iz;

    const BYTE *pRow     = m_pHeightMap + iz * m_nMapWidth + ix;
    const BYTE *pNextRow = pRow + m_nMapWidth;
    float A, B, C, D;

    // The fourth corner is put on the plane of the triangle under the point, so the interpolation below
    // gives that triangle's height exactly.
    if (bReverseQuad)
    {
        A = (float)pRow[0] * m_vecScale.y;
        D = (float)pNextRow[1] * m_vecScale.y;
        if (fz > fx)
        {
            C = (float)pNextRow[0] * m_vecScale.y;
            B = D - C + A;
        }
        else
        {
            B = (float)pRow[1] * m_vecScale.y;
            C = D - B + A;
        }
    }
    else
    {
        B = (float)pRow[1] * m_vecScale.y;
        C = (float)pNextRow[0] * m_vecScale.y;
        if (fx < 1.0f - fz)
        {
            A = (float)pRow[0] * m_vecScale.y;
            D = B - A + C;
        }
        else
        {
            D = (float)pNextRow[1] * m_vecScale.y;
            A = C - D + B;
        }
    }

    const float fNear = (B - A) * fx + A;
    const float fFar  = (D - C) * fx + C;
    return (fFar - fNear) * fz + fNear;
}

D3DXVECTOR3 CTerrain::GetHeightMapNormal(ULONG nX, ULONG nZ) const
{
    if (!m_pHeightMap || nX >= m_nMapWidth || nZ >= m_nMapHeight) return D3DXVECTOR3(0.0f, 1.0f, 0.0f);

    // On the last column or row the slope comes from the neighbour behind, with the sign turned so that
    // it still runs towards +x and +z.
    const float h0 = (float)m_pHeightMap[nZ * m_nMapWidth + nX] * m_vecScale.y;
    float fRiseX, fRiseZ;
    if (nX + 1 < m_nMapWidth) fRiseX = (float)m_pHeightMap[nZ * m_nMapWidth + nX + 1] * m_vecScale.y - h0;
    else                      fRiseX = h0 - (float)m_pHeightMap[nZ * m_nMapWidth + nX - 1] * m_vecScale.y;
    if (nZ + 1 < m_nMapHeight) fRiseZ = (float)m_pHeightMap[(nZ + 1) * m_nMapWidth + nX] * m_vecScale.y - h0;
    else                       fRiseZ = h0 - (float)m_pHeightMap[(nZ - 1) * m_nMapWidth + nX] * m_vecScale.y;

    const D3DXVECTOR3 vecEdge1(0.0f, fRiseZ, m_vecScale.z);
    const D3DXVECTOR3 vecEdge2(m_vecScale.x, fRiseX, 0.0f);
    D3DXVECTOR3 vecNormal;
    D3DXVec3Cross(&vecNormal, &vecEdge1, &vecEdge2);
    D3DXVec3Normalize(&vecNormal, &vecNormal);
    return vecNormal;
}

// Odd cell rows are cut along the other diagonal (see the strips), so whoever follows the ground passes
// the parity of the row under the point.
bool CTerrain::IsOddRow(float fZ) const
{
    const float gz = fZ / m_vecScale.z;
    if (!(gz >= 0.0f && gz < 2147483648.0f)) return false;
    return ((long)gz % 2) != 0;
}

void CTerrain::UpdatePlayer(LPVOID pContext, CPlayer *pPlayer, float)
{
    if (!pContext || !pPlayer) return;
    const CTerrain *pTerrain = (const CTerrain *)pContext;

    const CBoundingBox Volume = pPlayer->GetVolume();
    D3DXVECTOR3 vecPosition   = pPlayer->GetPosition();
    D3DXVECTOR3 vecVelocity   = pPlayer->GetVelocity();

    // The volume's foot is below the position, so the player stays that far above the ground.
    const float fGround = pTerrain->GetHeight(vecPosition.x, vecPosition.z, pTerrain->IsOddRow(vecPosition.z))
                        - Volume.m_vecMin.y;
    if (fGround > vecPosition.y)
    {
        vecVelocity.y = 0.0f;
        vecPosition.y = fGround;
        pPlayer->SetVelocity(vecVelocity);
        pPlayer->SetPosition(vecPosition);
    }

    // Only the walker swims; the other cameras keep the physics their menu preset gave them.
    if (pPlayer->GetCamera()->GetMode() != CAM_FIRST_PERSON) return;

    const float fWaterLevel = WATER_LEVEL * pTerrain->m_vecScale.y;
    if (vecPosition.y < fWaterLevel)
    {
        pPlayer->SetFriction(HOOK_FRICTION);
        BYTE nKeys[256];
        if (!GetKeyboardState(nKeys)) return;
        // Holding S takes gravity away, so the walking step can lift the swimmer to the surface.
        if (nKeys['S'] & KEY_DOWN_MASK) pPlayer->SetGravity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        else                            pPlayer->SetGravity(D3DXVECTOR3(0.0f, SWIM_SINK, 0.0f));
        pPlayer->SetMaxSpeedXZ(SWIM_MAX_SPEED_XZ);
        pPlayer->SetMaxSpeedY(SWIM_MAX_SPEED_Y);
    }
    else
    {
        pPlayer->SetFriction(HOOK_FRICTION);
        pPlayer->SetGravity(D3DXVECTOR3(0.0f, WALK_GRAVITY, 0.0f));
        pPlayer->SetMaxSpeedXZ(WALK_MAX_SPEED_XZ);
        pPlayer->SetMaxSpeedY(WALK_MAX_SPEED_Y);
    }
}

void CTerrain::UpdateCamera(LPVOID pContext, CCamera *pCamera, float)
{
    if (!pContext || !pCamera) return;
    if (pCamera->GetMode() != CAM_THIRD_PERSON) return;
    const CTerrain *pTerrain = (const CTerrain *)pContext;

    const CBoundingBox Volume = pCamera->GetVolume();
    D3DXVECTOR3 vecPosition   = pCamera->GetPosition();
    const float fGround = pTerrain->GetHeight(vecPosition.x, vecPosition.z, pTerrain->IsOddRow(vecPosition.z))
                        - Volume.m_vecMin.y;
    if (fGround > vecPosition.y)
    {
        vecPosition.y = fGround;
        pCamera->SetPosition(vecPosition);
    }

    // Lifting moved the camera off its line to the player, so it is aimed again every frame.
    CPlayer *pOwner = pCamera->GetOwner();
    if (pOwner) static_cast<CCam3rdPerson *>(pCamera)->LookAtPoint(pOwner->GetPosition());
}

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
