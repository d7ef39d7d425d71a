#include "CDeviceRecorder.h"
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "app/CGameApp.h"
#include "app/Random.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

// A small map above the water line with one weed and no trees or flowers, so a frame stays quick.
std::unique_ptr<CTerrain> SceneTerrain()
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(37, 37, [](ULONG, ULONG) { return (BYTE)60; });
    if (!pTerrain) return nullptr;
    pTerrain->m_nTreeCount = 0;
    pTerrain->m_nFlowerCount = 0;
    pTerrain->m_Weeds[0] = { 100.0f, 700.0f, 100.0f, 1, 50.0f };
    pTerrain->m_nWeedCount = 1;
    return pTerrain;
}

const D3DXVECTOR3 LOOK_DOWN(0.0f, -1.0f, 0.0f), LOOK_UP(0.0f, 1.0f, 0.0f), LOOK_AHEAD(0.0f, 0.0f, 1.0f);

void AimCamera(CCamera *pCamera, IDirect3DDevice9 *pDevice, const D3DXVECTOR3 &vecPosition, const D3DXVECTOR3 &vecLook)
{
    const D3DXVECTOR3 vecRight(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vecUp;
    D3DXVec3Cross(&vecUp, &vecLook, &vecRight);
    pCamera->SetViewport(0, 0, 320, 240, 1.01f, 5000.0f, pDevice);
    pCamera->SetPosition(vecPosition);
    pCamera->SetAxes(vecRight, vecUp, vecLook);
}

// The frame's states before the pass, each different from what the pass must leave.
void SetFrameStates(IDirect3DDevice9 *pDevice, D3DTEXTUREOP Stage1Op)
{
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, Stage1Op);
}

void DrawFrame(IDirect3DDevice9 *pDevice, CTerrain &Terrain, CCamera *pCamera)
{
    pDevice->BeginScene();
    Terrain.Render(pCamera);
    pDevice->EndScene();
}

// Where the first draw with one of the textures lies in the frame's draws; -1 when none.
int FirstDrawWith(const CDeviceRecorder &Recorder, IDirect3DBaseTexture9 *pTexture)
{
    for (size_t i = 0; i < Recorder.m_Draws.size(); ++i)
        if (Recorder.m_Draws[i].pTexture == pTexture) return (int)i;
    return -1;
}

} // namespace

TEST(CTerrainScenePass, ClipsTheWaterAtTheNearPlaneKeepingCornersOnIt)
{
    // The quad of 10 x 10 at y 0; a plane's value is negative in front of it and positive behind.
    const CVertex Quad[4] = {
        CVertex(0, 0, 0,   0xBFFFFFFF, 0, 0), CVertex(0, 0, 10,  0xBFFFFFFF, 0, 1),
        CVertex(10, 0, 10, 0xAFFFFFFF, 1, 1), CVertex(10, 0, 0,  0xBFFFFFFF, 1, 0),
    };
    const float r = 0.70710678f;
    struct CExpected { float x, z, tu, tv; ULONG nColor; };
    struct Case { D3DXPLANE Plane; ULONG nCount; CExpected Points[5]; const char *pszWhy; };
    const Case cases[] = {
        { { 1, 0, 0, -100 }, 4, { { 0, 0, 0, 0, 0xBFFFFFFF }, { 0, 10, 0, 1, 0xBFFFFFFF }, { 10, 10, 1, 1, 0xAFFFFFFF },
                                  { 10, 0, 1, 0, 0xBFFFFFFF } }, "all in front: the quad, corners copied whole" },
        { { 1, 0, 0, 100 }, 0, {}, "all behind" },
        { { 1, 0, 0, -5 }, 4, { { 0, 0, 0, 0, 0xBFFFFFFF }, { 0, 10, 0, 1, 0xBFFFFFFF }, { 5, 10, 0.5f, 1, 0xBFFFFFFF },
                                { 5, 0, 0.5f, 0, 0xBFFFFFFF } }, "cut through the middle: two crossings" },
        { { r, 0, r, -15 * r }, 5, { { 0, 0, 0, 0, 0xBFFFFFFF }, { 0, 10, 0, 1, 0xBFFFFFFF }, { 5, 10, 0.5f, 1, 0xBFFFFFFF },
                                     { 10, 5, 1, 0.5f, 0xBFFFFFFF }, { 10, 0, 1, 0, 0xBFFFFFFF } },
          "one corner cut off: five vertices, the most the polygon can hold" },
        { { 1, 0, 0, 9e-6f }, 2, { { 0, 0, 0, 0, 0xBFFFFFFF }, { 0, 10, 0, 1, 0xBFFFFFFF } },
          "two corners within the tolerance count as on the plane, the others are behind" },
        { { 1, 0, 0, 2e-5f }, 0, {}, "just outside the tolerance the near corners are behind too" },
        { { r, 0, -r, 0 }, 3, { { 0, 0, 0, 0, 0xBFFFFFFF }, { 0, 10, 0, 1, 0xBFFFFFFF }, { 10, 10, 1, 1, 0xAFFFFFFF } },
          "diagonal through two corners: no crossing on the edges that start or end on the plane" },
    };
    for (const Case &c : cases)
    {
        CVertex Points[5];
        const ULONG nCount = CTerrain::ClipToNearPlane(c.Plane, Quad, Points);
        ASSERT_EQ(nCount, c.nCount) << c.pszWhy;
        for (ULONG i = 0; i < nCount; ++i)
        {
            EXPECT_NEAR(Points[i].x, c.Points[i].x, 1e-4f) << c.pszWhy << ", vertex " << i;
            EXPECT_EQ(Points[i].y, 0.0f) << c.pszWhy << ", vertex " << i;
            EXPECT_NEAR(Points[i].z, c.Points[i].z, 1e-4f) << c.pszWhy << ", vertex " << i;
            EXPECT_NEAR(Points[i].tu, c.Points[i].tu, 1e-5f) << c.pszWhy << ", vertex " << i;
            EXPECT_NEAR(Points[i].tv, c.Points[i].tv, 1e-5f) << c.pszWhy << ", vertex " << i;
            EXPECT_EQ(Points[i].diffuse, c.Points[i].nColor) << c.pszWhy << ", vertex " << i;
        }
    }
}

TEST(CTerrainScenePass, DrawsTheWaterAsTheCameraSeesItWithTheDetailStageOff)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    std::unique_ptr<CTerrain> pTerrain = SceneTerrain();
    ASSERT_NE(pTerrain, nullptr);
    CTestPlayer Player;
    const float fWidth = 37.0f * pTerrain->m_vecScale.x, fDepth = 37.0f * pTerrain->m_vecScale.z;
    const float fWater = 54.0f * pTerrain->m_vecScale.y;
    GetGameApp()->m_ColorOp = D3DTOP_ADDSIGNED;

    struct Case { bool bCamera; D3DXVECTOR3 vecLook; float fY; int nTriangles; const char *pszWhy; };
    const Case cases[] = {
        { true,  LOOK_DOWN,  5000.0f, 2,  "from high above looking down: the whole quad" },
        { true,  LOOK_AHEAD, 900.0f,  2,  "level over the water: cut at the near plane" },
        { true,  LOOK_UP,    2000.0f, -1, "looking up: every corner behind, no water" },
        { false, LOOK_DOWN,  5000.0f, 2,  "no camera: the whole quad, unclipped" },
    };
    for (bool bSinglePass : { true, false })
    {
        for (const Case &c : cases)
        {
            const char *pszMode = bSinglePass ? "single pass" : "two passes";
            pTerrain->SetSinglePass(bSinglePass);
            Player.Place(D3DXVECTOR3(fWidth / 2, c.fY, fDepth / 2));
            AimCamera(Player.GetCamera(), pDevice, D3DXVECTOR3(fWidth / 2, c.fY, fDepth / 2), c.vecLook);
            SetFrameStates(pDevice, D3DTOP_ADD);

            CDeviceRecorder Recorder(pDevice);
            DrawFrame(pDevice, *pTerrain, c.bCamera ? Player.GetCamera() : NULL);
            const int nWater = FirstDrawWith(Recorder, pTerrain->m_pWaterTexture);
            if (c.nTriangles < 0)
            {
                EXPECT_EQ(nWater, -1) << pszMode << ": " << c.pszWhy;
            }
            else
            {
                ASSERT_GE(nWater, 0) << pszMode << ": " << c.pszWhy;
                const CDeviceRecorder::Draw &Water = Recorder.m_Draws[nWater];
                const std::vector<CVertex> WaterVertices = Water.Vertices<CVertex>();
                EXPECT_EQ(Water.nPrimitives, (UINT)c.nTriangles) << pszMode << ": " << c.pszWhy;
                EXPECT_EQ(Water.nZWrite, (DWORD)FALSE) << c.pszWhy;
                EXPECT_EQ(Water.nAlphaBlend, (DWORD)TRUE) << c.pszWhy;
                EXPECT_EQ(Water.nStage1ColorOp, bSinglePass ? (DWORD)D3DTOP_DISABLE : (DWORD)D3DTOP_ADD)
                    << pszMode << ": " << c.pszWhy;
                for (const CVertex &v : WaterVertices) EXPECT_NEAR(v.y, fWater, 0.01f) << c.pszWhy;
                if (c.vecLook == LOOK_AHEAD)
                {
                    // The crossings lie on the near plane, white with alpha 0xBF, tv by distance along the edge.
                    const float fNear = fDepth / 2 + 1.01f;
                    int nCrossings = 0;
                    for (const CVertex &v : WaterVertices)
                    {
                        if (std::fabs(v.z - fNear) > 0.01f) continue;
                        ++nCrossings;
                        EXPECT_EQ(v.diffuse, 0xBFFFFFFFu);
                        EXPECT_NEAR(v.tv, fNear / fDepth, 1e-5f);
                    }
                    EXPECT_EQ(nCrossings, 2) << pszMode;
                }
                else
                {
                    EXPECT_EQ(WaterVertices[2].x, fWidth) << "one cell beyond the last sample";
                    EXPECT_EQ(WaterVertices[2].z, fDepth) << "one cell beyond the last sample";
                    EXPECT_EQ(WaterVertices[2].diffuse, 0xAFFFFFFFu);
                }
            }
            // Single pass: the detail stage comes back with the application's colour operation.
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP), bSinglePass ? (DWORD)D3DTOP_ADDSIGNED : (DWORD)D3DTOP_ADD)
                << pszMode << ": " << c.pszWhy;
        }
    }
}

TEST(CTerrainScenePass, DrawsTheGroupsInTheOrderOfThePlayersSideAndLeavesTheEndStates)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    std::unique_ptr<CTerrain> pTerrain = SceneTerrain();
    ASSERT_NE(pTerrain, nullptr);
    CTestPlayer Player;
    const float fWidth = 37.0f * pTerrain->m_vecScale.x, fDepth = 37.0f * pTerrain->m_vecScale.z;

    // The camera looks down from high up, so the water lies between the groups.
    struct Case { float fPlayerY; bool bSinglePass; bool bLowerOrder; };
    const Case cases[] = {
        { 854.99f, true, true }, { 855.0f, true, false }, { 854.99f, false, true }, { 855.0f, false, false },
    };
    for (const Case &c : cases)
    {
        const std::string strWhy = std::string(c.bSinglePass ? "single pass, " : "two passes, ") +
                                   (c.bLowerOrder ? "lower order" : "upper order");
        pTerrain->SetSinglePass(c.bSinglePass);
        Player.Place(D3DXVECTOR3(fWidth / 2, c.fPlayerY, fDepth / 2));
        AimCamera(Player.GetCamera(), pDevice, D3DXVECTOR3(fWidth / 2, 5000.0f, fDepth / 2), LOOK_DOWN);
        // The menu changed the colour operation since the stage was last set.
        GetGameApp()->m_ColorOp = D3DTOP_MODULATE2X;
        SetFrameStates(pDevice, c.bSinglePass ? D3DTOP_ADDSIGNED : D3DTOP_ADD);

        CDeviceRecorder Recorder(pDevice);
        DrawFrame(pDevice, *pTerrain, Player.GetCamera());
        const int nWall  = FirstDrawWith(Recorder, pTerrain->m_pWallTexture[0]);
        const int nWater = FirstDrawWith(Recorder, pTerrain->m_pWaterTexture);
        const int nWeed  = FirstDrawWith(Recorder, pTerrain->m_pWeedTexture[0]);
        ASSERT_TRUE(nWall >= 0 && nWater >= 0 && nWeed >= 0) << strWhy;
        if (c.bLowerOrder)
        {
            EXPECT_LT(nWall, nWater) << strWhy;
            EXPECT_LT(nWater, nWeed) << strWhy;
        }
        else
        {
            EXPECT_LT(nWeed, nWater) << strWhy;
            EXPECT_LT(nWater, nWall) << strWhy;
        }
        // Scenery is drawn with the detail stage as the terrain left it.
        EXPECT_NE(Recorder.m_Draws[nWeed].nStage1ColorOp, (DWORD)D3DTOP_DISABLE) << strWhy;
        EXPECT_EQ(Recorder.m_Draws.size(), 8u + 2000u + 200u + 1u + 1u) << strWhy << ": walls, drops, wings, weed, water";
        EXPECT_EQ(Recorder.m_nClears, 0u) << strWhy;

        EXPECT_EQ(RenderState(pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE) << strWhy;
        EXPECT_EQ(RenderState(pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE) << strWhy;
        EXPECT_EQ(RenderState(pDevice, D3DRS_CULLMODE), (DWORD)D3DCULL_CCW) << strWhy;
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_MODULATE) << strWhy;
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_ALPHAARG1), (DWORD)D3DTA_TEXTURE) << strWhy;
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_ALPHAARG2), (DWORD)D3DTA_DIFFUSE) << strWhy;
        DWORD nFVF = 0;
        pDevice->GetFVF(&nFVF);
        EXPECT_EQ(nFVF, 0x142u) << strWhy;
        EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP),
                  c.bSinglePass ? (DWORD)D3DTOP_MODULATE2X : (DWORD)D3DTOP_ADD) << strWhy;
    }
    GetGameApp()->m_ColorOp = D3DTOP_ADDSIGNED;
}

TEST(CTerrainScenePass, EndsWithTheStatesAlsoWhenNoWaterIsDrawnAndTogglesRainOnlyOnItsNumber)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    std::unique_ptr<CTerrain> pTerrain = SceneTerrain();
    ASSERT_NE(pTerrain, nullptr);
    CTestPlayer Player;

    // The first draw of the frame decides the rain: 5555 modulo 10000 toggles it, anything else does not.
    unsigned int nToggleSeed = 1, nKeepSeed = 1;
    for (SeedRandom15(nToggleSeed); Random15() % 10000 != 5555; SeedRandom15(++nToggleSeed)) {}
    for (SeedRandom15(nKeepSeed); Random15() % 10000 == 5555; SeedRandom15(++nKeepSeed)) {}

    struct Case { unsigned int nSeed; bool bToggles; };
    for (const Case &c : { Case{ nToggleSeed, true }, Case{ nKeepSeed, false } })
    {
        // Upper order, camera high and looking up: the birds' blending is the last thing before the end.
        pTerrain->SetSinglePass(true);
        Player.Place(D3DXVECTOR3(100.0f, 900.0f, 100.0f));
        AimCamera(Player.GetCamera(), pDevice, D3DXVECTOR3(100.0f, 2000.0f, 100.0f), LOOK_UP);
        SetFrameStates(pDevice, D3DTOP_ADDSIGNED);
        const bool bRaining = pTerrain->m_bRaining;

        SeedRandom15(c.nSeed);
        CDeviceRecorder Recorder(pDevice);
        DrawFrame(pDevice, *pTerrain, Player.GetCamera());
        EXPECT_EQ(FirstDrawWith(Recorder, pTerrain->m_pWaterTexture), -1);
        EXPECT_EQ(pTerrain->m_bRaining, c.bToggles ? !bRaining : bRaining) << "seed " << c.nSeed;
        EXPECT_EQ(RenderState(pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE);
        EXPECT_EQ(RenderState(pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE);
        EXPECT_EQ(RenderState(pDevice, D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
        EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP), (DWORD)GetGameApp()->m_ColorOp);
    }
}
