/*
 * Checks what one frame of CTerrain::Render asks of a real device: which draws it makes, in which
 * order, with which vertices and states, and what it leaves behind. A typical test places the
 * player, aims the camera, sets misleading states with SetFrameStates, creates a CDeviceRecorder
 * and calls DrawFrame. It then finds draws by their texture and compares them with expected
 * values. The recorder comes after the state setup so that its call list holds the frame's own
 * calls. The near-plane clipping test calls its function directly and draws nothing.
 */
#include "CDeviceRecorder.h"
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "app/CGameApp.h"
#include "app/Random.h"
#include "player/CScreenVertex.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The x component is 0 in all three, as AimCamera needs: it takes +x as the camera's right, and
// the look vector must be perpendicular to that.
const D3DXVECTOR3 LOOK_DOWN(0.0f, -1.0f, 0.0f), LOOK_UP(0.0f, 1.0f, 0.0f), LOOK_AHEAD(0.0f, 0.0f, 1.0f);

void AimCamera(CCamera *pCamera, IDirect3DDevice9 *pDevice, const D3DXVECTOR3 &vecPosition, const D3DXVECTOR3 &vecLook,
               float fNearZ = 1.01f)
{
    const D3DXVECTOR3 vecRight(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vecUp;
    // Look cross right gives the up vector of a left-handed camera: looking along +z yields (0, 1,
    // 0), and looking straight down yields (0, 0, 1), so the top of the picture then points along
    // +z.
    D3DXVec3Cross(&vecUp, &vecLook, &vecRight);
    pCamera->SetViewport(0, 0, 320, 240, fNearZ, 5000.0f, pDevice);
    pCamera->SetPosition(vecPosition);
    pCamera->SetAxes(vecRight, vecUp, vecLook);
}

// The frame's states before the pass, each different from what the pass must leave.
void SetFrameStates(IDirect3DDevice9 *pDevice, D3DTEXTUREOP Stage1Op)
{
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    // The end values checked later are MODULATE, TEXTURE and DIFFUSE, so a stage 0 state that the
    // pass forgot to set would still show one of these three.
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    // The caller picks this one because the expected result depends on the mode: single pass sets
    // stage 1 back from the application's m_ColorOp, while two passes leave this value standing.
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, Stage1Op);
}

void DrawFrame(IDirect3DDevice9 *pDevice, CTerrain &Terrain, CCamera *pCamera)
{
    // Drawing must happen between BeginScene and EndScene. Nothing is cleared here, so a Clear in
    // the recording comes from the pass itself.
    pDevice->BeginScene();
    Terrain.Render(pCamera);
    pDevice->EndScene();
}

// Where the first draw with one of the textures lies in the frame's draws; -1 when none.
int FirstDrawWith(const CDeviceRecorder &Recorder, IDirect3DBaseTexture9 *pTexture)
{
    // Textures are compared by address. The index is also the draw's place in m_Draws, so two
    // results can be compared to tell which was drawn first.
    for (size_t i = 0; i < Recorder.m_Draws.size(); ++i)
        if (Recorder.m_Draws[i].pTexture == pTexture) return (int)i;
    return -1;
}

// The frame's draws with any of the textures, in drawing order.
std::vector<const CDeviceRecorder::Draw *> DrawsWith(const CDeviceRecorder &Recorder,
                                                     std::initializer_list<IDirect3DBaseTexture9 *> Textures)
{
    // The pointers go into m_Draws, so they hold while the recorder lives and records no further
    // draw.
    std::vector<const CDeviceRecorder::Draw *> Draws;
    for (const CDeviceRecorder::Draw &Draw : Recorder.m_Draws)
        if (std::find(Textures.begin(), Textures.end(), Draw.pTexture) != Textures.end()) Draws.push_back(&Draw);
    return Draws;
}

// Where a billboard stands: the middle of its foot edge, from its first vertex to its second.
D3DXVECTOR3 BillboardFoot(const CDeviceRecorder::Draw &Draw)
{
    const std::vector<CVertex> V = Draw.Vertices<CVertex>();
    // Vertices() is empty when the stride is not that of CVertex. The far-off point then fails the
    // caller's comparison instead of reading past the end.
    if (V.size() < 2) return D3DXVECTOR3(-1e9f, -1e9f, -1e9f);
    return D3DXVECTOR3((V[0].x + V[1].x) / 2, V[0].y, (V[0].z + V[1].z) / 2);
}

// What one animation step of the pass changes in the terrain.
struct CAnimation
{
    // The array sizes must equal those of the terrain's m_vecRain and m_Birds, because the copies
    // below run over the whole source array in both directions.
    bool        bRaining;
    D3DXVECTOR3 Rain[2000];
    float       fWingFlap;
    long        nFlapDirection;
    CBird       Birds[250];

    explicit CAnimation(const CTerrain &Terrain)
        : bRaining(Terrain.m_bRaining), fWingFlap(Terrain.m_fWingFlap), nFlapDirection(Terrain.m_nFlapDirection)
    {
        std::copy(std::begin(Terrain.m_vecRain), std::end(Terrain.m_vecRain), Rain);
        std::copy(std::begin(Terrain.m_Birds), std::end(Terrain.m_Birds), Birds);
    }
    // Puts the snapshot back, the order of the birds included, so the same step can be run a
    // second time from the same start.
    void Into(CTerrain &Terrain) const
    {
        Terrain.m_bRaining = bRaining;
        Terrain.m_fWingFlap = fWingFlap;
        Terrain.m_nFlapDirection = nFlapDirection;
        std::copy(std::begin(Rain), std::end(Rain), Terrain.m_vecRain);
        std::copy(std::begin(Birds), std::end(Birds), Terrain.m_Birds);
    }
};

} // namespace

// The flat ground with one weed and no trees or flowers, so a frame stays quick.
class CTerrainScenePass : public CFlatTerrainTest
{
protected:
    void SetUp() override
    {
        CFlatTerrainTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use a terrain that may not have been set up.
        if (HasFatalFailure()) return;
        m_pTerrain->m_nTreeCount = 0;
        m_pTerrain->m_nFlowerCount = 0;
        // The order tests find this weed by m_pWeedTexture[0], and it accounts for exactly one
        // draw in the frame's total.
        m_pTerrain->m_Weeds[0] = { 100.0f, 700.0f, 100.0f, 1, 50.0f };
        m_pTerrain->m_nWeedCount = 1;
    }
};

TEST_F(CTerrainScenePass, ClipsTheWaterAtTheNearPlaneKeepingCornersOnIt)
{
    // The quad of 10 x 10 at y 0; a plane's value is negative in front of it and positive behind.
    const CVertex Quad[4] = {
        CVertex(0, 0, 0,   0xBFFFFFFF, 0, 0), CVertex(0, 0, 10,  0xBFFFFFFF, 0, 1),
        CVertex(10, 0, 10, 0xAFFFFFFF, 1, 1), CVertex(10, 0, 0,  0xBFFFFFFF, 1, 0),
    };
    // This is 1 / sqrt(2), which gives the diagonal planes unit normals, so their values are true
    // distances. With r, 0, r, -15r the value is negative where x + z < 15: corner (10, 10) is cut
    // off, and the edges through it are crossed at (5, 10) and (10, 5).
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
    // The third corner's alpha of 0xAF tells a copied corner from a crossing, since crossings are
    // expected as plain 0xBFFFFFFF even next to that corner. The two tolerance cases place the
    // limit between 9e-6 and 2e-5.
    for (const Case &c : cases)
    {
        // Cutting a convex quad with one plane adds at most one vertex, so five places are enough.
        CVertex Points[5];
        const ULONG nCount = CTerrain::ClipToNearPlane(c.Plane, Quad, Points);
        // The count is asserted because the loop below uses it as an index limit for both arrays.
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

TEST_F(CTerrainScenePass, DrawsTheWaterAsTheCameraSeesItWithTheDetailStageOff)
{
    // The water spans 37 cells in each direction from the origin and lies at 54 height units, both
    // scaled by the terrain's own factors.
    const float fWidth = 37.0f * m_pTerrain->m_vecScale.x, fDepth = 37.0f * m_pTerrain->m_vecScale.z;
    const float fWater = 54.0f * m_pTerrain->m_vecScale.y;
    // Differs from the D3DTOP_ADD that SetFrameStates is given below, so a stage 1 that was set
    // back can be told from one that was left alone.
    GetGameApp()->m_ColorOp = D3DTOP_ADDSIGNED;

    struct Case { bool bCamera; D3DXVECTOR3 vecLook; float fY; int nTriangles; const char *pszWhy; };
    // A triangle count of -1 stands for no water draw at all. Without a camera, NULL goes to
    // Render, which then has no near plane to clip against.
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
            m_pTerrain->SetSinglePass(bSinglePass);
            m_Player.Place(D3DXVECTOR3(fWidth / 2, c.fY, fDepth / 2));
            AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(fWidth / 2, c.fY, fDepth / 2), c.vecLook);
            SetFrameStates(m_pDevice, D3DTOP_ADD);

            // Made inside the loop, so the previous recorder is gone before this one attaches to
            // the device.
            CDeviceRecorder Recorder(m_pDevice);
            DrawFrame(m_pDevice, *m_pTerrain, c.bCamera ? m_Player.GetCamera() : NULL);
            const int nWater = FirstDrawWith(Recorder, m_pTerrain->m_pWaterTexture);
            if (c.nTriangles < 0)
            {
                EXPECT_EQ(nWater, -1) << pszMode << ": " << c.pszWhy;
            }
            else
            {
                // Asserted because the result is used as an index; -1 must not reach m_Draws.
                ASSERT_GE(nWater, 0) << pszMode << ": " << c.pszWhy;
                const CDeviceRecorder::Draw &Water = Recorder.m_Draws[nWater];
                const std::vector<CVertex> WaterVertices = Water.Vertices<CVertex>();
                EXPECT_EQ(Water.nPrimitives, (UINT)c.nTriangles) << pszMode << ": " << c.pszWhy;
                EXPECT_EQ(Water.nZWrite, (DWORD)FALSE) << c.pszWhy;
                EXPECT_EQ(Water.nAlphaBlend, (DWORD)TRUE) << c.pszWhy;
                // Single pass must switch the detail stage off for the water. With two passes the
                // stage keeps the frame's D3DTOP_ADD.
                EXPECT_EQ(Water.nStage1ColorOp, bSinglePass ? (DWORD)D3DTOP_DISABLE : (DWORD)D3DTOP_ADD)
                    << pszMode << ": " << c.pszWhy;
                for (const CVertex &v : WaterVertices) EXPECT_NEAR(v.y, fWater, 0.01f) << c.pszWhy;
                // The camera stands at the middle of the water and looks along +z, so the near
                // plane cuts at z = fDepth / 2 + 1.01 and the half behind it is dropped.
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
                        // tv runs from 0 to 1 over the full depth, so a crossing there has tv =
                        // 0.5 + 1.01 / fDepth.
                        EXPECT_NEAR(v.tv, fNear / fDepth, 1e-5f);
                    }
                    EXPECT_EQ(nCrossings, 2) << pszMode;
                }
                else
                {
                    // Vertex 2 is the corner diagonally opposite the origin, so it alone shows
                    // both extents as well as the one differing alpha.
                    EXPECT_EQ(WaterVertices[2].x, fWidth) << "one cell beyond the last sample";
                    EXPECT_EQ(WaterVertices[2].z, fDepth) << "one cell beyond the last sample";
                    EXPECT_EQ(WaterVertices[2].diffuse, 0xAFFFFFFFu);
                }
            }
            // Single pass: the detail stage comes back with the application's colour operation.
            EXPECT_EQ(StageState(m_pDevice, 1, D3DTSS_COLOROP), bSinglePass ? (DWORD)D3DTOP_ADDSIGNED : (DWORD)D3DTOP_ADD)
                << pszMode << ": " << c.pszWhy;
        }
    }
}

TEST_F(CTerrainScenePass, DrawsTheGroupsInTheOrderOfThePlayersSideAndLeavesTheEndStates)
{
    const float fWidth = 37.0f * m_pTerrain->m_vecScale.x, fDepth = 37.0f * m_pTerrain->m_vecScale.z;

    // The camera looks down from high up, so the water lies between the groups.
    struct Case { float fPlayerY; bool bSinglePass; bool bLowerOrder; };
    // The two heights lie on either side of the limit: 854.99 gives walls, water, weed, and
    // exactly 855 already gives weed, water, walls.
    const Case cases[] = {
        { 854.99f, true, true }, { 855.0f, true, false }, { 854.99f, false, true }, { 855.0f, false, false },
    };
    for (const Case &c : cases)
    {
        const std::string strWhy = std::string(c.bSinglePass ? "single pass, " : "two passes, ") +
                                   (c.bLowerOrder ? "lower order" : "upper order");
        m_pTerrain->SetSinglePass(c.bSinglePass);
        m_Player.Place(D3DXVECTOR3(fWidth / 2, c.fPlayerY, fDepth / 2));
        // The camera stays at 5000 while the player's height changes, which shows that the order
        // follows the player and not the camera.
        AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(fWidth / 2, 5000.0f, fDepth / 2), LOOK_DOWN);
        // The menu changed the colour operation since the stage was last set.
        GetGameApp()->m_ColorOp = D3DTOP_MODULATE2X;
        // In single pass the stage starts with ADDSIGNED but must end with MODULATE2X, so a pass
        // that merely restored the value it found would fail.
        SetFrameStates(m_pDevice, c.bSinglePass ? D3DTOP_ADDSIGNED : D3DTOP_ADD);

        CDeviceRecorder Recorder(m_pDevice);
        DrawFrame(m_pDevice, *m_pTerrain, m_Player.GetCamera());
        const int nWall  = FirstDrawWith(Recorder, m_pTerrain->m_pWallTexture[0]);
        const int nWater = FirstDrawWith(Recorder, m_pTerrain->m_pWaterTexture);
        const int nWeed  = FirstDrawWith(Recorder, m_pTerrain->m_pWeedTexture[0]);
        // A missing draw gives -1, which would satisfy some of the less-than checks below by
        // accident.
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
        // That makes 2210 draws: two buildings of four walls, 2000 drops, 100 birds of two wings,
        // one weed and the water. An extra draw, such as the camera's tint, would break the total.
        EXPECT_EQ(Recorder.m_Draws.size(), 8u + 2000u + 200u + 1u + 1u) << strWhy << ": walls, drops, wings, weed, water";
        EXPECT_EQ(Recorder.m_nClears, 0u) << strWhy;

        EXPECT_EQ(RenderState(m_pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE) << strWhy;
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE) << strWhy;
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_CULLMODE), (DWORD)D3DCULL_CCW) << strWhy;
        EXPECT_EQ(StageState(m_pDevice, 0, D3DTSS_ALPHAOP), (DWORD)D3DTOP_MODULATE) << strWhy;
        EXPECT_EQ(StageState(m_pDevice, 0, D3DTSS_ALPHAARG1), (DWORD)D3DTA_TEXTURE) << strWhy;
        EXPECT_EQ(StageState(m_pDevice, 0, D3DTSS_ALPHAARG2), (DWORD)D3DTA_DIFFUSE) << strWhy;
        DWORD nFVF = 0;
        m_pDevice->GetFVF(&nFVF);
        // 0x142 combines D3DFVF_XYZ (0x002), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100).
        EXPECT_EQ(nFVF, 0x142u) << strWhy;
        EXPECT_EQ(StageState(m_pDevice, 1, D3DTSS_COLOROP),
                  c.bSinglePass ? (DWORD)D3DTOP_MODULATE2X : (DWORD)D3DTOP_ADD) << strWhy;
    }
    // The colour operation belongs to the application, not to the frame, so it is put back to the
    // value the other tests here set or expect.
    GetGameApp()->m_ColorOp = D3DTOP_ADDSIGNED;
}

TEST_F(CTerrainScenePass, EndsWithTheStatesAlsoWhenNoWaterIsDrawnAndTogglesRainOnlyOnItsNumber)
{

    // The first draw of the frame decides the rain: 5555 modulo 10000 toggles it, anything else does not.
    unsigned int nToggleSeed = 1, nKeepSeed = 1;
    // Each round seeds, draws one number and moves to the next seed until that first number fits;
    // remainders such as those of 5555 or 15555 qualify. The search uses numbers up, so the seed
    // found has to be set again before the frame.
    for (SeedRandom15(nToggleSeed); Random15() % 10000 != 5555; SeedRandom15(++nToggleSeed)) {}
    for (SeedRandom15(nKeepSeed); Random15() % 10000 == 5555; SeedRandom15(++nKeepSeed)) {}

    struct Case { unsigned int nSeed; bool bToggles; };
    for (const Case &c : { Case{ nToggleSeed, true }, Case{ nKeepSeed, false } })
    {
        // Upper order, camera high and looking up: the birds' blending is the last thing before the end.
        m_pTerrain->SetSinglePass(true);
        // A player height of 900 is above the limit of 855 and selects the upper order.
        m_Player.Place(D3DXVECTOR3(100.0f, 900.0f, 100.0f));
        AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(100.0f, 2000.0f, 100.0f), LOOK_UP);
        SetFrameStates(m_pDevice, D3DTOP_ADDSIGNED);
        // Read anew in each round, because the toggling case leaves the rain in the other state.
        const bool bRaining = m_pTerrain->m_bRaining;

        // Seeded as the last step before recording, so the frame's first number is the one the
        // search looked at.
        SeedRandom15(c.nSeed);
        CDeviceRecorder Recorder(m_pDevice);
        DrawFrame(m_pDevice, *m_pTerrain, m_Player.GetCamera());
        // With no water drawn, the end states checked below cannot be a side effect of the water
        // draw.
        EXPECT_EQ(FirstDrawWith(Recorder, m_pTerrain->m_pWaterTexture), -1);
        EXPECT_EQ(m_pTerrain->m_bRaining, c.bToggles ? !bRaining : bRaining) << "seed " << c.nSeed;
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE);
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE);
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_CULLMODE), (DWORD)D3DCULL_CCW);
        EXPECT_EQ(StageState(m_pDevice, 1, D3DTSS_COLOROP), (DWORD)GetGameApp()->m_ColorOp);
    }
}

TEST_F(CTerrainScenePass, AdvancesDropsWingsAndBirdsByOneStepEachAfterTheRainToggleAndDrawsThemSo)
{
    CCamera *pCamera = m_Player.GetCamera();
    m_Player.Place(D3DXVECTOR3(1000.0f, 900.0f, 1000.0f));
    AimCamera(pCamera, m_pDevice, D3DXVECTOR3(1000.0f, 5000.0f, 1000.0f), LOOK_DOWN);

    // Some drops are down and respawn this frame, so the rain draws numbers between the toggle's and the
    // birds'. The birds are sorted beforehand: the pass's own sort then exchanges none of them.
    m_pTerrain->m_bRaining = true;
    // Drops 0, 100, 200 and so on up to 1900 are lowered; the remaining 1980 stay where they were.
    for (int i = 0; i < 20; ++i) m_pTerrain->m_vecRain[i * 100].y = 1000.0f;
    m_pTerrain->SortBirds(pCamera);
    // Taken after the sort, so both runs start from the same order of birds and entry i means the
    // same bird in both.
    const CAnimation Before(*m_pTerrain);

    // The same numbers through the toggle and the three steps, called one by one.
    const unsigned int nSeed = 7;
    // The order must be that of the pass: toggle, rain, wings, birds. They share one random
    // sequence, so a respawning drop shifts the numbers that come after it.
    SeedRandom15(nSeed);
    if (Random15() % 10000 == 5555) m_pTerrain->m_bRaining = !m_pTerrain->m_bRaining;
    m_pTerrain->UpdateRain(pCamera);
    m_pTerrain->UpdateWingFlap();
    m_pTerrain->UpdateBirds();
    const CAnimation Expected(*m_pTerrain);
    // The next number works as a fingerprint of the sequence: it agrees after the real frame if
    // the pass took as many numbers as these steps did.
    const int nNextNumber = Random15();
    ASSERT_TRUE(Expected.bRaining) << "the seed keeps the rain on, so the drops respawn";

    // Undoes the steps just made by hand; otherwise the frame would start one step ahead and the
    // comparison would be off.
    Before.Into(*m_pTerrain);
    SeedRandom15(nSeed);
    CDeviceRecorder Recorder(m_pDevice);
    DrawFrame(m_pDevice, *m_pTerrain, pCamera);
    EXPECT_EQ(Random15(), nNextNumber) << "the pass draws as many numbers as the toggle and the three steps";

    const CAnimation After(*m_pTerrain);
    EXPECT_EQ(After.bRaining, Expected.bRaining);
    EXPECT_EQ(After.fWingFlap, Expected.fWingFlap);
    EXPECT_EQ(After.nFlapDirection, Expected.nFlapDirection);
    int nDrops = 0, nBirds = 0;
    // Compared exactly, without a tolerance, because the same arithmetic from the same start gives
    // the same bits. Differences are counted so that a failure gives one message, not thousands.
    for (int i = 0; i < 2000; ++i) nDrops += After.Rain[i] != Expected.Rain[i];
    for (int i = 0; i < 250; ++i) nBirds += std::memcmp(&After.Birds[i], &Expected.Birds[i], sizeof(CBird)) != 0;
    EXPECT_EQ(nDrops, 0) << "drops not where one step takes them";
    EXPECT_EQ(nBirds, 0) << "birds not where one step takes them";

    // Drawn after the step: each drop at its new place, each bird's wing roots around its new place and its
    // tips raised by the new flap times a fifth of its size.
    const std::vector<const CDeviceRecorder::Draw *> Drops = DrawsWith(Recorder, { m_pTerrain->m_pRainTexture });
    // One draw per drop in array order, which lets Drops[i] be matched with Rain[i] below.
    ASSERT_EQ(Drops.size(), 2000u);
    nDrops = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const D3DXVECTOR3 vecFoot = BillboardFoot(*Drops[i]), &vecDrop = Expected.Rain[i];
        // The height is taken from one vertex and must match exactly; x and z are averaged from
        // two corners, so they get a small tolerance.
        nDrops += !(vecFoot.y == vecDrop.y && std::fabs(vecFoot.x - vecDrop.x) < 0.01f &&
                    std::fabs(vecFoot.z - vecDrop.z) < 0.01f);
    }
    EXPECT_EQ(nDrops, 0) << "drops drawn elsewhere than one step takes them";
    const std::vector<const CDeviceRecorder::Draw *> Wings = DrawsWith(Recorder, { m_pTerrain->m_pWingTexture[1] });
    // The first 100 birds are drawn with two wings each, so Wings[2 * i] is the first wing of bird
    // i.
    ASSERT_EQ(Wings.size(), 200u);
    nBirds = 0;
    for (int i = 0; i < 100; ++i)
    {
        const CBird &Bird = Expected.Birds[i];
        const std::vector<CVertex> V = Wings[2 * i]->Vertices<CVertex>();
        ASSERT_EQ(V.size(), 4u);
        // Solves the drawn shape for the flap. Vertex 0 is a tip and vertex 1 a root, with tip
        // height = root height + flap * size / 5. For a size of 100 and a flap of 0.5 the
        // difference is 10, and 10 * 5 / 100 gives 0.5 again.
        const float fFlap = (V[0].y - V[1].y) * 5.0f / Bird.size;
        // Vertices 1 and 2 are the two root corners, so their middle must lie on the bird in x and
        // z.
        nBirds += !(V[1].y == Bird.y && std::fabs((V[1].x + V[2].x) / 2 - Bird.x) < 0.05f &&
                    std::fabs((V[1].z + V[2].z) / 2 - Bird.z) < 0.05f && std::fabs(fFlap - Expected.fWingFlap) < 1e-3f);
    }
    EXPECT_EQ(nBirds, 0) << "birds drawn elsewhere or with another flap than one step gives";
}

TEST_F(CTerrainScenePass, AsksForTheTintBelowTenAboveTheWaterBetweenTheWaterAndTheDetailStageComingBack)
{
    CCamera *pCamera = m_Player.GetCamera();
    const float fWidth = 37.0f * m_pTerrain->m_vecScale.x, fDepth = 37.0f * m_pTerrain->m_vecScale.z;
    const float fWater = 54.0f * m_pTerrain->m_vecScale.y;
    m_pTerrain->SetSinglePass(true);
    GetGameApp()->m_ColorOp = D3DTOP_ADDSIGNED;

    // Looking down at 45 degrees with the near plane 20 ahead: it reaches below the water from either
    // height, so the camera's tint draws whenever it is asked for.
    const D3DXVECTOR3 LOOK_SLANTED(0.0f, -0.70710678f, 0.70710678f);
    // The largest float below the limit. Together with exactly 10 above the water it pins the
    // comparison as strictly less than.
    const float fJustBelow = std::nextafter(fWater + 10.0f, 0.0f);
    struct Case { float fCameraY, fPlayerY; bool bTint; const char *pszWhy; };
    const Case cases[] = {
        { fJustBelow,      854.99f, true,  "just below 10 above the water, lower order" },
        { fJustBelow,      855.0f,  true,  "just below 10 above the water, upper order" },
        { fWater + 10.0f,  854.99f, false, "exactly 10 above the water, lower order" },
        { fWater + 10.0f,  855.0f,  false, "exactly 10 above the water, upper order" },
    };
    for (const Case &c : cases)
    {
        m_Player.Place(D3DXVECTOR3(fWidth / 2, c.fPlayerY, fDepth / 2));
        // The near plane's centre lies 20 * 0.7071 = 14.14 below the camera. Even from 10 above
        // the water it is therefore 4.14 under the surface, so a missing tint means it was not
        // asked for, not that it had nothing to cover.
        AimCamera(pCamera, m_pDevice, D3DXVECTOR3(fWidth / 2, c.fCameraY, fDepth / 2), LOOK_SLANTED, 20.0f);

        // What the camera draws when asked directly with mode 1 and the water height, from the same matrices.
        pCamera->GetProjectionMatrix();
        pCamera->GetViewMatrix();
        std::vector<BYTE> AskedTint;
        {
            // The block ends this recorder before the frame's own is created, since one may listen
            // at a time. The bytes are copied out because they go with it.
            CDeviceRecorder Direct(m_pDevice);
            m_pDevice->BeginScene();
            pCamera->DrawWaterTint(m_pDevice, 1, fWater);
            m_pDevice->EndScene();
            ASSERT_EQ(Direct.m_Draws.size(), 1u) << c.pszWhy << ": the tint covers part of this view";
            AskedTint = Direct.m_Draws[0].Bytes;
        }

        // Set after the direct tint draw, so the states it covers do not depend on what that draw
        // left.
        SetFrameStates(m_pDevice, D3DTOP_ADD);
        CDeviceRecorder Recorder(m_pDevice);
        DrawFrame(m_pDevice, *m_pTerrain, pCamera);
        // The tint is recognised by its vertex size: it is drawn with CScreenVertex, while the
        // scenery uses CVertex.
        std::vector<size_t> Tints;
        for (size_t i = 0; i < Recorder.m_Draws.size(); ++i)
            if (Recorder.m_Draws[i].nStride == sizeof(CScreenVertex)) Tints.push_back(i);
        const int nWater = FirstDrawWith(Recorder, m_pTerrain->m_pWaterTexture);
        ASSERT_GE(nWater, 0) << c.pszWhy;
        if (!c.bTint)
        {
            EXPECT_TRUE(Tints.empty()) << c.pszWhy;
            continue;
        }
        ASSERT_EQ(Tints.size(), 1u) << c.pszWhy;
        const CDeviceRecorder::Draw &Tint = Recorder.m_Draws[Tints[0]];
        // The recording does not show the arguments of DrawWaterTint, so equal vertex bytes stand
        // in as evidence for the mode and the height.
        EXPECT_EQ(Tint.Bytes, AskedTint) << c.pszWhy << ": the tint of mode 1 at the water height";

        // After the water draw and its end states, with stage 1 still off; stage 1 comes back after it, and
        // only then does the group after the water step begin.
        EXPECT_GT(Tints[0], (size_t)nWater) << c.pszWhy;
        // The frame starts with D3DCULL_CW and the water is drawn with D3DCULL_NONE, so CCW here
        // can only have been set after the water draw.
        EXPECT_EQ(Tint.nCullMode, (DWORD)D3DCULL_CCW) << c.pszWhy << ": the water's end states come first";
        EXPECT_EQ(Tint.nStage1ColorOp, (DWORD)D3DTOP_DISABLE) << c.pszWhy;
        // The list's size means not found. The loop starts at the tint's own place in the call
        // list and stops at the first call that sets the colour operation of stage 1.
        size_t nStage1Back = Recorder.m_Calls.size();
        for (size_t k = Tint.nCall; k < Recorder.m_Calls.size() && nStage1Back == Recorder.m_Calls.size(); ++k)
        {
            const CDeviceRecorder::Call &Call = Recorder.m_Calls[k];
            if (Call.Kind == CDeviceRecorder::CALL_STAGE_STATE && Call.nArg0 == 1 && Call.nArg1 == D3DTSS_COLOROP)
                nStage1Back = k;
        }
        ASSERT_LT(nStage1Back, Recorder.m_Calls.size()) << c.pszWhy << ": stage 1 set back after the tint";
        EXPECT_EQ(Recorder.m_Calls[nStage1Back].nArg2, (DWORD)D3DTOP_ADDSIGNED) << c.pszWhy;
        const bool bLowerOrder = c.fPlayerY < 855.0f;
        // What follows the water depends on the player's side: the weed in the lower order, the
        // walls in the upper one.
        const int nNextGroup = FirstDrawWith(Recorder, bLowerOrder ? m_pTerrain->m_pWeedTexture[0] : m_pTerrain->m_pWallTexture[0]);
        ASSERT_GE(nNextGroup, 0) << c.pszWhy;
        // Both numbers are places in m_Calls, so they compare directly; an index into m_Draws
        // would not.
        EXPECT_GT(Recorder.m_Draws[nNextGroup].nCall, nStage1Back) << c.pszWhy;
    }
}

TEST_F(CTerrainScenePass, DrawsEachSkyscraperAsFourWallsOfOneTextureCopyEach)
{
    m_Player.Place(D3DXVECTOR3(1000.0f, 900.0f, 1000.0f));
    // The camera hangs over the middle of the first building and looks down, yet all four walls of
    // both buildings are expected: the pass does not leave out walls that face away.
    AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(3000.0f, 9000.0f, 4000.0f), LOOK_DOWN);
    SetFrameStates(m_pDevice, D3DTOP_ADD);
    CDeviceRecorder Recorder(m_pDevice);
    DrawFrame(m_pDevice, *m_pTerrain, m_Player.GetCamera());

    struct Building { IDirect3DTexture9 *pTexture; float x0, x1, z0, z1, fTop; };
    const Building Buildings[2] = {
        { m_pTerrain->m_pWallTexture[0], 2000, 4000, 3000, 5000, 7000 },
        { m_pTerrain->m_pWallTexture[1], 6000, 8000, 3000, 5000, 28000 },
    };
    for (int b = 0; b < 2; ++b)
    {
        const Building &B = Buildings[b];
        const std::vector<const CDeviceRecorder::Draw *> Walls = DrawsWith(Recorder, { B.pTexture });
        // Asserted because the loop below indexes four walls.
        ASSERT_EQ(Walls.size(), 4u) << "building " << b;
        // Each wall from its first corner to its second; tu runs up the wall, tv along it.
        const float Ends[4][4] = { { B.x0, B.z0, B.x0, B.z1 }, { B.x0, B.z1, B.x1, B.z1 },
                                   { B.x1, B.z0, B.x1, B.z1 }, { B.x0, B.z0, B.x1, B.z0 } };
        // The rows give x and z of both wall ends in drawing order: the side at x0, then z1, x1
        // and z0. For building 0, wall 1 runs from (2000, 5000) to (4000, 5000).
        for (int w = 0; w < 4; ++w)
        {
            const float (&E)[4] = Ends[w];
            // Two corners at the fixed base height of 500 and two at the top. The third carries
            // the lower alpha 0xAF, the same pattern as the water quad.
            const CVertex Expected[4] = {
                CVertex(E[0], 500, E[1],  0xBFFFFFFF, 0, 0), CVertex(E[2], 500, E[3],  0xBFFFFFFF, 0, 1),
                CVertex(E[2], B.fTop, E[3], 0xAFFFFFFF, 1, 1), CVertex(E[0], B.fTop, E[1], 0xBFFFFFFF, 1, 0),
            };
            EXPECT_EQ(Walls[w]->Type, D3DPT_TRIANGLEFAN);
            ASSERT_EQ(Walls[w]->nPrimitives, 2u) << "building " << b << ", wall " << w;
            const std::vector<CVertex> V = Walls[w]->Vertices<CVertex>();
            ASSERT_EQ(V.size(), 4u);
            for (int i = 0; i < 4; ++i)
            {
                const std::string strWhere = "building " + std::to_string(b) + ", wall " + std::to_string(w) +
                                             ", vertex " + std::to_string(i);
                // Exact equality holds because the corners are whole numbers that a float stores
                // without rounding.
                EXPECT_EQ(V[i].x, Expected[i].x) << strWhere;
                EXPECT_EQ(V[i].y, Expected[i].y) << strWhere;
                EXPECT_EQ(V[i].z, Expected[i].z) << strWhere;
                EXPECT_EQ(V[i].diffuse, Expected[i].diffuse) << strWhere;
                EXPECT_EQ(V[i].tu, Expected[i].tu) << strWhere;
                EXPECT_EQ(V[i].tv, Expected[i].tv) << strWhere;
            }
        }
    }
}

TEST_F(CTerrainScenePass, DrawsTheWaterBlendedByItsVertexAlphaWithCullingOff)
{
    const float fWidth = 37.0f * m_pTerrain->m_vecScale.x, fDepth = 37.0f * m_pTerrain->m_vecScale.z;

    // Upper order without weeds: nothing of the pass draws before the water, so every state at its draw is
    // its own, not one a billboard left.
    m_pTerrain->m_nWeedCount = 0;
    for (bool bSinglePass : { true, false })
    {
        const char *pszMode = bSinglePass ? "single pass" : "two passes";
        m_pTerrain->SetSinglePass(bSinglePass);
        // A player height of 5000 selects the upper order, in which the walls come after the
        // water.
        m_Player.Place(D3DXVECTOR3(fWidth / 2, 5000.0f, fDepth / 2));
        AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(fWidth / 2, 5000.0f, fDepth / 2), LOOK_DOWN);
        SetFrameStates(m_pDevice, D3DTOP_ADD);
        CDeviceRecorder Recorder(m_pDevice);
        DrawFrame(m_pDevice, *m_pTerrain, m_Player.GetCamera());
        const int nWater = FirstDrawWith(Recorder, m_pTerrain->m_pWaterTexture);
        ASSERT_GE(nWater, 0) << pszMode;
        const CDeviceRecorder::Draw &Water = Recorder.m_Draws[nWater];
        EXPECT_EQ(Water.nAlphaBlend, (DWORD)TRUE) << pszMode;
        // The frame set ONE and ZERO, so these two must come from the water step. With a vertex
        // alpha of 0xBF, 191 / 255 or about 75 percent of the water colour is mixed with 25
        // percent of what lies behind.
        EXPECT_EQ(Water.nSrcBlend, (DWORD)D3DBLEND_SRCALPHA) << pszMode;
        EXPECT_EQ(Water.nDestBlend, (DWORD)D3DBLEND_INVSRCALPHA) << pszMode;
        // Selecting argument 1 with the diffuse colour takes the alpha from the vertices alone;
        // the water texture's alpha does not enter.
        EXPECT_EQ(Water.nStage0AlphaOp, (DWORD)D3DTOP_SELECTARG1) << pszMode;
        EXPECT_EQ(Water.nStage0AlphaArg1, (DWORD)D3DTA_DIFFUSE) << pszMode;
        EXPECT_EQ(Water.nCullMode, (DWORD)D3DCULL_NONE) << pszMode;
        // Without depth writes, things under the surface that are drawn later still pass the depth
        // test.
        EXPECT_EQ(Water.nZWrite, (DWORD)FALSE) << pszMode;
    }
}

TEST_F(CTerrainScenePass, DrawsTreesAndWeedsFarthestFirstAndTheHundredHighestBirdsHighestFirst)
{
    m_Player.Place(D3DXVECTOR3(1000.0f, 900.0f, 1000.0f));
    AimCamera(m_Player.GetCamera(), m_pDevice, D3DXVECTOR3(1000.0f, 5000.0f, 1000.0f), LOOK_DOWN);

    // Five trees along x and five weeds along z, out of order; 250 birds at different heights, shuffled.
    const float Distances[5] = { 300, 100, 500, 200, 400 };
    // The kinds alternate with the index, so the sorted order mixes both textures; a pass that
    // drew one texture after the other would fail.
    for (int i = 0; i < 5; ++i)
    {
        m_pTerrain->m_Trees[i] = { 1000 + Distances[i], 900, 1000, i % 2 ? 3 : 1, 400 };
        m_pTerrain->m_Weeds[i] = { 1000, 700, 1000 + Distances[i], i % 2 ? 2 : 1, 50 };
    }
    m_pTerrain->m_nTreeCount = 5;
    m_pTerrain->m_nWeedCount = 5;
    // 97 and 250 share no factor, so i * 97 % 250 takes each value from 0 to 249 once. The heights
    // are therefore distinct steps of 10 from 29000 to 31490: bird 1 is at 29970 and bird 3 at
    // 29410.
    for (int i = 0; i < 250; ++i) m_pTerrain->m_Birds[i] = { 0, 29000.0f + (i * 97 % 250) * 10.0f, 0, 0, 100, 0 };

    SetFrameStates(m_pDevice, D3DTOP_ADD);
    CDeviceRecorder Recorder(m_pDevice);
    DrawFrame(m_pDevice, *m_pTerrain, m_Player.GetCamera());

    // Both textures are passed in one call, so the result keeps the drawing order across the two
    // kinds.
    const std::vector<const CDeviceRecorder::Draw *> Trees =
        DrawsWith(Recorder, { m_pTerrain->m_pTreeTexture[0], m_pTerrain->m_pTreeTexture[1] });
    const std::vector<const CDeviceRecorder::Draw *> Weeds =
        DrawsWith(Recorder, { m_pTerrain->m_pWeedTexture[0], m_pTerrain->m_pWeedTexture[1] });
    ASSERT_EQ(Trees.size(), 5u);
    ASSERT_EQ(Weeds.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        // Gives 500, 400, 300, 200 and 100, while the arrays were filled as 300, 100, 500, 200,
        // 400.
        const float fDistance = 500.0f - 100.0f * i;
        EXPECT_NEAR(BillboardFoot(*Trees[i]).x, 1000 + fDistance, 0.01f) << "tree drawn " << i << ", farthest first";
        EXPECT_NEAR(BillboardFoot(*Weeds[i]).z, 1000 + fDistance, 0.01f) << "weed drawn " << i << ", farthest first";
    }

    // Two wings per bird, the root on the bird's height: 31490 down to 30500.
    const std::vector<const CDeviceRecorder::Draw *> Wings = DrawsWith(Recorder, { m_pTerrain->m_pWingTexture[1] });
    ASSERT_EQ(Wings.size(), 200u) << "the first 100 birds, not all 250";
    for (int i = 0; i < 100; ++i)
    {
        const std::vector<CVertex> V = Wings[2 * i]->Vertices<CVertex>();
        ASSERT_EQ(V.size(), 4u);
        // The heights are distinct, so this also shows that no bird is drawn twice and none of the
        // 100 highest is left out.
        EXPECT_EQ(V[1].y, 31490.0f - 10.0f * i) << "bird drawn " << i << ", highest first";
    }
}
