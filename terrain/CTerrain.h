#pragma once
#include <d3dx9.h>
#include "app/CVertex.h"

class CMesh;
class CCamera;
class CPlayer;

// The water surface in height steps; multiplied by the vertical scale it is the swim line (864 units on
// the standard map).
const float WATER_LEVEL = 54.0f;

// A tree, an underwater weed or a flower: where its foot stands, how it looks and how big it is drawn.
class CPlant
{
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    long  type = 0;         // trees 1 or 3 (2 for the fixed tree), weeds 1 or 2, flowers 1 to 3; 0 never placed
    float size = 0.0f;
};

// A bird flying high above the world; it turns towards its target heading a little every frame.
class CBird
{
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;   // degrees: 0 flies towards -z, 90 towards -x, 180 towards +z, 270 towards +x
    float size = 0.0f;
    float target = 0.0f;    // heading in degrees the bird turns towards
};

// The outdoor world apart from the sky and the player: the height map, the ground's block meshes and
// textures, and every piece of scenery in fixed arrays. The ground is cut into blocks of 36 x 36 cells,
// each one triangle strip, so that whole blocks can be culled against the camera's frustum. The height
// query follows the very triangles the strips draw, so whatever stands on the ground stands on the
// drawn surface.
class CTerrain
{
public:
                 CTerrain();
    virtual     ~CTerrain();

    void         Release();
    void         SetD3DDevice(IDirect3DDevice9 *pDevice, bool bHardwareTnL);
    void         SetSinglePass(bool bSinglePass);
    void         SetTextureFormat(const D3DFORMAT &Format);
    bool         LoadHeightMap(const char *strFileName, ULONG nWidth, ULONG nHeight);
    void         Render(CCamera *pCamera);

    float        GetHeight(float fX, float fZ, bool bReverseQuad) const;
    D3DXVECTOR3  GetHeightMapNormal(ULONG nX, ULONG nZ) const;
    bool         IsOddRow(float fZ) const;

    static void  UpdatePlayer(LPVOID pContext, CPlayer *pPlayer, float fTimeScale);
    static void  UpdateCamera(LPVOID pContext, CCamera *pCamera, float fTimeScale);

    void         PlaceTrees();
    void         PlaceWeeds();
    void         InitRain();
    void         InitBirds();
    void         PlaceFlowers();
    void         UpdateRain(CCamera *pCamera);
    void         UpdateWingFlap();
    void         UpdateBirds();
    void         SortTrees(CCamera *pCamera);
    void         SortWeeds(CCamera *pCamera);
    void         SortBirds(CCamera *pCamera);
    static bool  IsInBuildingZone(long nX, long nZ);

    void         DrawTree(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera);
    void         DrawWeed(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera);
    void         DrawRainDrop(float fX, float fY, float fZ, CCamera *pCamera);
    void         DrawFlower(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera);
    void         DrawBird(float fX, float fY, float fZ, long nType, float fSize, float fFlap, float fHeading,
                          CCamera *pCamera, long nIndex);
    static D3DXVECTOR3 RotateY(float fX, float fY, float fZ, float fDegrees);

    // Cuts the water quad at the camera's near plane: what lies in front of it, as a fan of at most five
    // vertices in the quad's winding. Returns the vertex count.
    static ULONG ClipToNearPlane(const D3DXPLANE &NearPlane, const CVertex (&vecQuad)[4], CVertex (&Points)[5]);

    D3DXVECTOR3         m_vecScale;         // world units per cell along x and z, per height step along y
    BYTE               *m_pHeightMap;       // m_nMapWidth x m_nMapHeight samples, row by row, owned
    ULONG               m_nMapWidth;        // samples per row (along x)
    ULONG               m_nMapHeight;       // rows of samples (along z)
    CMesh             **m_ppMeshes;         // the block meshes, row of blocks by row; array and meshes owned
    ULONG               m_nMeshCount;
    IDirect3DDevice9   *m_pD3DDevice;       // our own counted reference
    bool                m_bHardwareTnL;     // block buffers are built for hardware vertex processing
    bool                m_bSinglePass;      // base and detail texture in one pass with two texture stages
    D3DFORMAT           m_TextureFormat;    // asked for the five opaque textures
    ULONG               m_nPrimitiveCount;  // triangles drawn per block strip
    IDirect3DTexture9  *m_pBaseTexture;     // the ground, stretched once over the map; also the flower stems
    IDirect3DTexture9  *m_pDetailTexture;   // the ground's repeating detail
    IDirect3DTexture9  *m_pWaterTexture;
    IDirect3DTexture9  *m_pWallTexture[2];  // skyscrapers A and B
    IDirect3DTexture9  *m_pTreeTexture[2];  // trees of type 1 and 3
    IDirect3DTexture9  *m_pSpareTexture;    // loaded, bound by no draw
    IDirect3DTexture9  *m_pRainTexture;
    IDirect3DTexture9  *m_pBeardTexture;    // loaded, bound by no draw
    IDirect3DTexture9  *m_pWingTexture[2];  // [0] left wing (unused), [1] both wings of every bird
    IDirect3DTexture9  *m_pWeedTexture[2];  // weeds of type 1 and 2
    IDirect3DTexture9  *m_pFlowerTexture[3]; // flower heads of type 1 to 3
    CPlant              m_Trees[1000];
    CPlant              m_Weeds[1000];
    long                m_nWeedCount;
    long                m_nTreeCount;
    bool                m_bRaining;
    D3DXVECTOR3         m_vecRain[2000];    // rain drop positions
    long                m_nRainCount;
    float               m_fWingFlap;        // wing tip position shared by all birds
    long                m_nFlapDirection;   // 1 rising, 2 falling
    CBird               m_Birds[250];
    CPlant              m_Flowers[10000];
    long                m_nFlowerCount;

private:
    long         AddMesh(ULONG nCount);
    bool         BuildMeshes();
    void         FreeHeightMap();
    void         DrawBlocks(CCamera *pCamera);
    void         RenderObjects(CCamera *pCamera);
    void         DrawBuilding(ULONG nBuilding, CVertex (&Points)[5]);
    void         DrawAboveWater(CCamera *pCamera, CVertex (&Points)[5]);
    void         DrawUnderWater(CCamera *pCamera);
    void         DrawWater(CCamera *pCamera, CVertex (&Points)[5]);
    void         SetStageZeroAlpha();
    void         BeginSceneryDraw(bool bSetFVF);
    void         DrawQuad(const CVertex *pPoints);
    void         DrawBillboard(float fX, float fY, float fZ, float fHalfWidth, float fTop, CCamera *pCamera);
    float        GetGroundHeight(long nX, long nZ) const;
};

float GetDistance(float fX1, float fY1, float fZ1, float fX2, float fY2, float fZ2);
