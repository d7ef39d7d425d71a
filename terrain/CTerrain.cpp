// The terrain object: its device and textures, the height map's load and the block meshes cut from it.
#include "CTerrain.h"
#include "TerrainLayout.h"
#include "app/CMesh.h"
#include "app/CTerrainVertex.h"
#include <cstdint>
#include <cstdio>
#include <new>

using namespace TerrainLayout;

namespace {

// Map sizes the scale can describe: with fewer than two samples 512 / (n - 1) divides by zero, and with
// more than 513 it gives 0, which would put every sample on one line.
const ULONG MIN_MAP_SIZE = 2;
const ULONG MAX_MAP_SIZE = 513;
const ULONG SCALE_SPAN   = 512;     // 512 / (n - 1) cells of 32 units: 16384 units for n - 1 a power of two
const float CELL_UNITS   = 32.0f;
const float HEIGHT_STEP  = 16.0f;   // world units per height sample step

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

