// The scene pass: everything of the world that is not a terrain block. It advances the scenery's
// animation, draws the two skyscrapers, rain, birds, flowers, trees, the underwater weeds and the
// translucent water cut at the camera's near plane, asks the camera for the underwater tint and leaves a
// fixed set of states for the next frame.
#include "CTerrain.h"
#include "TerrainLayout.h"
#include "app/CGameApp.h"
#include "app/PlaneSide.h"
#include "player/CCamera.h"
#include "player/CPlayer.h"

using namespace TerrainLayout;

namespace {

// The groups on the player's side of the water are drawn after it, the others before it, so that what
// lies beyond the translucent surface is seen through it. A fixed height, not derived from the scale.
const float ORDER_HEIGHT = 855.0f;

// One chance in 10000 per frame that the rain starts or stops.
const long  RAIN_TOGGLE_RANGE = 10000;
const long  RAIN_TOGGLE_VALUE = 5555;

// The tint is drawn while the camera is less than this above the water.
const float TINT_MARGIN = 10.0f;

// Walls and water are white and translucent; the third corner of each quad is a little more so.
const ULONG GLASS_COLOR      = 0xBFFFFFFF;
const ULONG GLASS_CORNER     = 0xAFFFFFFF;

// The skyscrapers are open boxes of four walls on axis-aligned footprints.
struct CBuilding { float fX0, fX1, fZ0, fZ1, fBottom, fTop; };
const CBuilding Buildings[2] = {
    { 2000.0f, 4000.0f, 3000.0f, 5000.0f, 500.0f, 7000.0f  },
    { 6000.0f, 8000.0f, 3000.0f, 5000.0f, 500.0f, 28000.0f },
};

// The side of a point: -1 in front of the near plane, +1 behind it, 0 on it.
int NearPlaneSide(const D3DXPLANE &Plane, const CVertex &Point)
{
    return PlaneSide(PlaneDotPoint(Plane, D3DXVECTOR3(Point.x, Point.y, Point.z)));
}

// The vertex where the edge from one corner to the next crosses the plane, its texture coordinates
// interpolated by distance along the edge.
CVertex EdgeCrossing(const D3DXPLANE &Plane, const CVertex &From, const CVertex &To)
{
    const D3DXVECTOR3 vecFrom(From.x, From.y, From.z), vecTo(To.x, To.y, To.z);
    D3DXVECTOR3 vecIntersection;
    D3DXPlaneIntersectLine(&vecIntersection, &Plane, &vecFrom, &vecTo);
    const D3DXVECTOR3 vecAlong = vecIntersection - vecFrom, vecEdge = vecTo - vecFrom;
    const float t = D3DXVec3Length(&vecAlong) / D3DXVec3Length(&vecEdge);
    return CVertex(vecIntersection.x, vecIntersection.y, vecIntersection.z, GLASS_COLOR,
                   From.tu + (To.tu - From.tu) * t, From.tv + (To.tv - From.tv) * t);
}

} // namespace

ULONG CTerrain::ClipToNearPlane(const D3DXPLANE &NearPlane, const CVertex (&vecQuad)[4], CVertex (&Points)[5])
{
    // A convex quad cut by one plane keeps at most five corners, so Points never overflows.
    ULONG nCount = 0;
    for (int i = 0; i < 4; ++i)
    {
        const CVertex &From = vecQuad[i];
        const CVertex &To   = vecQuad[(i + 1) % 4];
        const int nFromSide = NearPlaneSide(NearPlane, From);
        if (nFromSide == 0)
        {
            // A corner on the plane stays, and the edge from it is not cut.
            Points[nCount++] = From;
            continue;
        }

        const int nToSide = NearPlaneSide(NearPlane, To);
        if (nFromSide == -1) Points[nCount++] = From;
        if (nToSide != 0 && nToSide != nFromSide) Points[nCount++] = EdgeCrossing(NearPlane, From, To);
    }
    return nCount;
}

void CTerrain::RenderObjects(CCamera *pCamera)
{
    CVertex Points[5];

    // Everything but the water reads the player: without one only the water and the end states remain.
    CPlayer *pPlayer = pCamera ? pCamera->GetOwner() : NULL;
    if (pPlayer)
    {
        const float fPlayerHeight = pPlayer->GetPosition().y;

        // Drawn first, before the animation steps draw theirs.
        if (RandomBelow(RAIN_TOGGLE_RANGE) == RAIN_TOGGLE_VALUE) m_bRaining = !m_bRaining;

        // One step per drawn frame, whatever the frame time.
        UpdateRain(pCamera);
        UpdateWingFlap();
        UpdateBirds();

        if (fPlayerHeight < ORDER_HEIGHT)
        {
            DrawAboveWater(pCamera, Points);
            DrawWater(pCamera, Points);
            DrawUnderWater(pCamera);
        }
        else
        {
            DrawUnderWater(pCamera);
            DrawWater(pCamera, Points);
            DrawAboveWater(pCamera, Points);
        }
    }
    else
    {
        DrawWater(pCamera, Points);
    }

    m_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

// The scenery's texture alpha, modulated by the vertex colour, decides its blending.
void CTerrain::SetStageZeroAlpha()
{
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The walls set only texture, format and culling: they blend as the draws before them left the device.
void CTerrain::DrawBuilding(ULONG nBuilding, CVertex (&Points)[5])
{
    const CBuilding &B = Buildings[nBuilding];
    struct CWall { float fX1, fZ1, fX2, fZ2; };
    const CWall Walls[4] = {
        { B.fX0, B.fZ0, B.fX0, B.fZ1 },
        { B.fX0, B.fZ1, B.fX1, B.fZ1 },
        { B.fX1, B.fZ0, B.fX1, B.fZ1 },
        { B.fX0, B.fZ0, B.fX1, B.fZ0 },
    };

    m_pD3DDevice->SetTexture(0, m_pWallTexture[nBuilding]);
    m_pD3DDevice->SetFVF(VERTEX_FVF);
    for (const CWall &Wall : Walls)
    {
        // One copy of the texture per wall: tu runs up it, tv along it.
        Points[0] = CVertex(Wall.fX1, B.fBottom, Wall.fZ1, GLASS_COLOR,  0.0f, 0.0f);
        Points[1] = CVertex(Wall.fX2, B.fBottom, Wall.fZ2, GLASS_COLOR,  0.0f, 1.0f);
        Points[2] = CVertex(Wall.fX2, B.fTop,    Wall.fZ2, GLASS_CORNER, 1.0f, 1.0f);
        Points[3] = CVertex(Wall.fX1, B.fTop,    Wall.fZ1, GLASS_COLOR,  1.0f, 0.0f);
        DrawQuad(Points);
    }
}

void CTerrain::DrawAboveWater(CCamera *pCamera, CVertex (&Points)[5])
{
    DrawBuilding(0, Points);
    DrawBuilding(1, Points);

    SetStageZeroAlpha();
    for (long i = 0; i < m_nRainCount; ++i)
        DrawRainDrop(m_vecRain[i].x, m_vecRain[i].y, m_vecRain[i].z, pCamera);

    // The birds draw with the stage-0 alpha and the vertex format the drops left.
    SortBirds(pCamera);
    for (long i = 0; i < FLYING_BIRDS; ++i)
    {
        const CBird &Bird = m_Birds[i];
        DrawBird(Bird.x, Bird.y, Bird.z, 1, Bird.size, m_fWingFlap, Bird.heading, pCamera, i);
    }

    SetStageZeroAlpha();
    for (long i = 0; i < m_nFlowerCount; ++i)
    {
        const CPlant &Flower = m_Flowers[i];
        DrawFlower(Flower.x, Flower.y, Flower.z, Flower.type, Flower.size, pCamera);
    }

    SortTrees(pCamera);
    SetStageZeroAlpha();
    for (long i = 0; i < m_nTreeCount; ++i)
    {
        const CPlant &Tree = m_Trees[i];
        DrawTree(Tree.x, Tree.y, Tree.z, Tree.type, Tree.size, pCamera);
    }
}

void CTerrain::DrawUnderWater(CCamera *pCamera)
{
    SortWeeds(pCamera);
    SetStageZeroAlpha();
    for (long i = 0; i < m_nWeedCount; ++i)
    {
        const CPlant &Weed = m_Weeds[i];
        DrawWeed(Weed.x, Weed.y, Weed.z, Weed.type, Weed.size, pCamera);
    }
}

// The water quad reaches one cell beyond the last sample on both far sides. Its translucency comes from
// the vertex alpha, and it writes no depth, so the group drawn after it still shows through.
void CTerrain::DrawWater(CCamera *pCamera, CVertex (&Points)[5])
{
    const float fWaterHeight = WATER_LEVEL * m_vecScale.y;
    const float fWidth = (float)m_nMapWidth * m_vecScale.x;
    const float fDepth = (float)m_nMapHeight * m_vecScale.z;
    const CVertex vecWaterPoints[4] = {
        CVertex(0.0f,   fWaterHeight, 0.0f,   GLASS_COLOR,  0.0f, 0.0f),
        CVertex(0.0f,   fWaterHeight, fDepth, GLASS_COLOR,  0.0f, 1.0f),
        CVertex(fWidth, fWaterHeight, fDepth, GLASS_CORNER, 1.0f, 1.0f),
        CVertex(fWidth, fWaterHeight, 0.0f,   GLASS_COLOR,  1.0f, 0.0f),
    };

    ULONG nCount = 0;
    if (pCamera)
    {
        const D3DXMATRIX &mtxProj = pCamera->GetProjectionMatrix();
        const D3DXMATRIX &mtxView = pCamera->GetViewMatrix();
        nCount = ClipToNearPlane(NearPlaneOf(mtxView * mtxProj), vecWaterPoints, Points);
    }
    else
    {
        for (int i = 0; i < 4; ++i) Points[i] = vecWaterPoints[i];
        nCount = 4;
    }

    // The water and the tint are drawn with the ground's detail stage off.
    if (m_bSinglePass) m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    if (nCount > 2)
    {
        m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        m_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_pD3DDevice->SetTexture(0, m_pWaterTexture);
        m_pD3DDevice->SetFVF(VERTEX_FVF);
        m_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        m_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, nCount - 2, Points, VERTEX_STRIDE);
        m_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }

    if (pCamera && pCamera->GetPosition().y - TINT_MARGIN < fWaterHeight)
        pCamera->DrawWaterTint(m_pD3DDevice, 1, fWaterHeight);

    if (m_bSinglePass) m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, GetGameApp()->GetColorOp());
}
