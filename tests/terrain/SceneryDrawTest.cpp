/*
 * Checks, with GoogleTest on a Direct3D 9 device, which vertices, textures and render states
 * CTerrain's scenery draws produce. The recording tests put the device into states that differ
 * from the expected ones, create a CDeviceRecorder, run the draw and then inspect what was
 * captured, so the recorder has to exist before the draw starts. The Expect helpers hold the rules
 * shared by the quads, and tables of cases supply corners worked out from position, size and
 * angle. RotateY is judged by its return value alone, and the last test reads pixels back from the
 * finished picture instead of recording calls.
 */
#include "CDeviceRecorder.h"
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "player/CPlayer.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct CPoint { float x, y, z; };

// Positions have passed through floating-point trigonometry and get a tolerance of 1e-3. Texture
// coordinates and the opaque black diffuse colour are compared exactly. The checks are non-fatal,
// so one run reports every wrong component, and nIndex only tells the corners apart in the
// message.
void ExpectVertex(const CVertex &v, CPoint p, float tu, float tv, const char *pszWhy, int nIndex)
{
    EXPECT_NEAR(v.x, p.x, 1e-3f) << pszWhy << ", vertex " << nIndex;
    EXPECT_NEAR(v.y, p.y, 1e-3f) << pszWhy << ", vertex " << nIndex;
    EXPECT_NEAR(v.z, p.z, 1e-3f) << pszWhy << ", vertex " << nIndex;
    EXPECT_EQ(v.tu, tu) << pszWhy << ", vertex " << nIndex;
    EXPECT_EQ(v.tv, tv) << pszWhy << ", vertex " << nIndex;
    EXPECT_EQ(v.diffuse, 0xFF000000u) << pszWhy << ", vertex " << nIndex;
}

// Every quad is a fan of two triangles: corners A, B, C, D.
void ExpectQuad(const CDeviceRecorder::Draw &Draw, const CPoint (&Corners)[4], const char *pszWhy)
{
    // A fan of two triangles has four vertices, so this fatal check must come before the loop
    // below indexes 0 to 3.
    ASSERT_EQ(Draw.nPrimitives, 2u) << pszWhy;
    // For an upright billboard A and B are the foot and C and D the top: v is 1 at the foot and 0
    // at the top, while u runs from A to B.
    const float Coords[4][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    const std::vector<CVertex> Vertices = Draw.Vertices<CVertex>();
    for (int i = 0; i < 4; ++i) ExpectVertex(Vertices[i], Corners[i], Coords[i][0], Coords[i][1], pszWhy, i);
}

// The blending every scenery draw leaves on, and the culling it leaves off.
void ExpectSceneryBlend(IDirect3DDevice9 *pDevice, const char *pszWhy)
{
    EXPECT_EQ(RenderState(pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)TRUE) << pszWhy;
    EXPECT_EQ(RenderState(pDevice, D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA) << pszWhy;
    EXPECT_EQ(RenderState(pDevice, D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA) << pszWhy;
    // A billboard has the same corners whichever side the player is on, so with culling on it
    // would vanish from one of the two sides.
    EXPECT_EQ(RenderState(pDevice, D3DRS_CULLMODE), (DWORD)D3DCULL_NONE) << pszWhy;
}

// Sets each state to something other than what ExpectSceneryBlend wants, so a pass proves that the
// draw itself set it and did not inherit it from an earlier case. The vertex format 0x202 works
// the same way: billboards must replace it with 0x142, and birds must leave it alone.
void ResetBlend(IDirect3DDevice9 *pDevice)
{
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    pDevice->SetFVF(0x202);
}

} // namespace

// Adds nothing to the base fixture, which supplies m_pDevice, m_pTerrain and m_Player. It only
// gives these tests a suite name of their own.
class CTerrainDraw : public CFlatTerrainTest
{
};

TEST_F(CTerrainDraw, BillboardsStandOnTheirFootAndFaceThePlayer)
{

    enum { TREE, WEED, RAIN };
    struct Case
    {
        // nType and fSize are not passed on for RAIN, so its row leaves them at 0.
        int nKind; long nType; float fSize; CPoint Player, Object;
        IDirect3DTexture9 *pTexture; CPoint Corners[4]; const char *pszWhy;
    };
    const float y = 50.0f;
    // A quad is as wide as its size, centred on the object and at right angles to the line to the
    // player. For size 100 at 45 degrees, half the width is 50 and 50 * 0.707107 = 35.3553, which
    // gives x from 964.6447 to 1035.3553. The height is 100 * 6 / 5 = 120. When both x are equal,
    // the sign of the infinite quotient decides whether A to B runs towards +x, as in the second
    // tree, or towards -x, as for the rain drop.
    const Case cases[] = {
        { TREE, 1, 100.0f, { 0, y, 0 }, { 1000, y, 1000 }, m_pTerrain->m_pTreeTexture[0],
          { { 964.6447f, y, 1035.3553f }, { 1035.3553f, y, 964.6447f }, { 1035.3553f, y + 120, 964.6447f },
            { 964.6447f, y + 120, 1035.3553f } }, "tree at 45 degrees" },
        { TREE, 3, 100.0f, { 500, y, 0 }, { 500, y, 1000 }, m_pTerrain->m_pTreeTexture[1],
          { { 450, y, 1000 }, { 550, y, 1000 }, { 550, y + 120, 1000 }, { 450, y + 120, 1000 } },
          "same x, smaller z: the quotient is infinite and the quad lies along x" },
        { TREE, 1, 100.0f, { 500, y, 1000 }, { 1000, y, 1000 }, m_pTerrain->m_pTreeTexture[0],
          { { 1000, y, 1050 }, { 1000, y, 950 }, { 1000, y + 120, 950 }, { 1000, y + 120, 1050 } },
          "player at a smaller x: u runs towards -z" },
        { TREE, 1, 100.0f, { 1500, y, 1000 }, { 1000, y, 1000 }, m_pTerrain->m_pTreeTexture[0],
          { { 1000, y, 1050 }, { 1000, y, 950 }, { 1000, y + 120, 950 }, { 1000, y + 120, 1050 } },
          "player at a greater x: the same corners, so this side sees the texture mirrored" },
        { TREE, 1, 100.0f, { 1000, y, 1000 }, { 1000, y, 1000 }, m_pTerrain->m_pTreeTexture[0],
          { { 1000, y, 1050 }, { 1000, y, 950 }, { 1000, y + 120, 950 }, { 1000, y + 120, 1050 } },
          "player on the object: no direction, but still a finite quad" },
        { TREE, 1, 400.0f, { 0, 0, 0 }, { 1000, 0, 0 }, m_pTerrain->m_pTreeTexture[0],
          { { 1000, 0, 200 }, { 1000, 0, -200 }, { 1000, 480, -200 }, { 1000, 480, 200 } },
          "tree of size 400: the top is six times the size over five, not the size times 1.2f (480.00003)" },
        { WEED, 2, 50.0f, { 0, y, 0 }, { 1000, y, 0 }, m_pTerrain->m_pWeedTexture[1],
          { { 1000, y, 25 }, { 1000, y, -25 }, { 1000, y + 60, -25 }, { 1000, y + 60, 25 } }, "weed of type 2" },
        { RAIN, 0, 0.0f, { 0, y, 0 }, { 0, y, -1000 }, m_pTerrain->m_pRainTexture,
          { { 0.5f, y, -1000 }, { -0.5f, y, -1000 }, { -0.5f, y + 32, -1000 }, { 0.5f, y + 32, -1000 } },
          "rain drop: 1 wide, 32 high; same x, greater z: the quotient is -infinity" },
    };
    for (const Case &c : cases)
    {
        // The quad turns towards the player's camera, so the player has to be in place before the
        // draw.
        m_Player.Place(D3DXVECTOR3(c.Player.x, c.Player.y, c.Player.z));
        ResetBlend(m_pDevice);
        CDeviceRecorder Recorder(m_pDevice);
        if (c.nKind == TREE)      m_pTerrain->DrawTree(c.Object.x, c.Object.y, c.Object.z, c.nType, c.fSize, m_Player.GetCamera());
        else if (c.nKind == WEED) m_pTerrain->DrawWeed(c.Object.x, c.Object.y, c.Object.z, c.nType, c.fSize, m_Player.GetCamera());
        else                      m_pTerrain->DrawRainDrop(c.Object.x, c.Object.y, c.Object.z, m_Player.GetCamera());

        // Fatal, because the checks below read m_Draws[0].
        ASSERT_EQ(Recorder.m_Draws.size(), 1u) << c.pszWhy;
        ExpectQuad(Recorder.m_Draws[0], c.Corners, c.pszWhy);
        // The top to the last bit: the size times 6, then divided by 5.
        EXPECT_EQ(Recorder.m_Draws[0].Vertices<CVertex>()[2].y, c.Corners[2].y) << c.pszWhy;
        // The tolerance in ExpectVertex would accept 480.00003 for 480, hence the exact comparison
        // of both top corners. The row of size 400 stands at y = 0 for this reason: with a foot at
        // 50 the sum would pass 512, where neighbouring floats lie twice as far apart, and the
        // difference could be rounded away.
        EXPECT_EQ(Recorder.m_Draws[0].Vertices<CVertex>()[3].y, c.Corners[3].y) << c.pszWhy;
        EXPECT_EQ(Recorder.m_Draws[0].pTexture, c.pTexture) << c.pszWhy;
        EXPECT_EQ(Recorder.m_nClears, 0u) << c.pszWhy << ": a clear would wipe the picture drawn so far";
        ExpectSceneryBlend(m_pDevice, c.pszWhy);
        DWORD nFVF = 0;
        m_pDevice->GetFVF(&nFVF);
        EXPECT_EQ(nFVF, 0x142u) << c.pszWhy;
    }
}

TEST_F(CTerrainDraw, TreesOfOtherTypesOnlySetUpTheBlendAndBirdsOfOtherTypesDrawNothing)
{

    for (long nType : { 0L, 2L, 4L })
    {
        ResetBlend(m_pDevice);
        // A known texture is bound first, so finding it still bound afterwards shows that neither
        // call selected one of its own.
        m_pDevice->SetTexture(0, m_pTerrain->m_pSpareTexture);
        CDeviceRecorder Recorder(m_pDevice);
        m_pTerrain->DrawTree(100.0f, 0.0f, 100.0f, nType, 500.0f, m_Player.GetCamera());
        m_pTerrain->DrawBird(100.0f, 0.0f, 100.0f, nType, 100.0f, 0.0f, 0.0f, m_Player.GetCamera(), 0);
        EXPECT_TRUE(Recorder.m_Draws.empty()) << "type " << nType;
        EXPECT_EQ(BoundTexture(m_pDevice, 0), m_pTerrain->m_pSpareTexture) << "type " << nType;
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)TRUE) << "type " << nType;
        EXPECT_EQ(RenderState(m_pDevice, D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA) << "type " << nType;
    }
    // The device holds a reference to a bound texture, and unbinding the spare one drops it before
    // the next test.
    m_pDevice->SetTexture(0, NULL);
}

TEST_F(CTerrainDraw, FlowersHaveTwoStemsInAnLAndALevelHeadOfTheirType)
{

    struct Case { long nType; IDirect3DTexture9 *pHead; };
    // Types 1 and 3 take the head texture at index type - 1. Type 7 expects the head to use the
    // same texture as the stems.
    const Case cases[] = {
        { 1, m_pTerrain->m_pFlowerTexture[0] }, { 3, m_pTerrain->m_pFlowerTexture[2] }, { 7, m_pTerrain->m_pBaseTexture },
    };
    for (const Case &c : cases)
    {
        ResetBlend(m_pDevice);
        CDeviceRecorder Recorder(m_pDevice);
        m_pTerrain->DrawFlower(100.0f, 50.0f, 100.0f, c.nType, 5.0f, m_Player.GetCamera());
        ASSERT_EQ(Recorder.m_Draws.size(), 3u);
        // Both stems hang from the given height, 50 down to 30, are 1 wide and share the vertical
        // edge at x = z = 99.5. Their corners start at the top and go down first, so with the
        // coordinates in ExpectQuad u runs down the stem and v across it.
        const CPoint Stem1[4] = { { 99.5f, 50, 99.5f }, { 99.5f, 30, 99.5f }, { 100.5f, 30, 99.5f }, { 100.5f, 50, 99.5f } };
        const CPoint Stem2[4] = { { 99.5f, 50, 99.5f }, { 99.5f, 30, 99.5f }, { 99.5f, 30, 100.5f }, { 99.5f, 50, 100.5f } };
        // The head is centred on the given point: 100 - 5 / 2 = 97.5 to 102.5, flat at y = 50.
        const CPoint Head[4]  = { { 97.5f, 50, 97.5f }, { 102.5f, 50, 97.5f }, { 102.5f, 50, 102.5f }, { 97.5f, 50, 102.5f } };
        ExpectQuad(Recorder.m_Draws[0], Stem1, "stem in the plane z = 99.5");
        ExpectQuad(Recorder.m_Draws[1], Stem2, "stem in the plane x = 99.5");
        ExpectQuad(Recorder.m_Draws[2], Head, "head, 5 square");
        EXPECT_EQ(Recorder.m_Draws[0].pTexture, m_pTerrain->m_pBaseTexture);
        EXPECT_EQ(Recorder.m_Draws[1].pTexture, m_pTerrain->m_pBaseTexture);
        EXPECT_EQ(Recorder.m_Draws[2].pTexture, c.pHead) << "type " << c.nType;
        EXPECT_EQ(Recorder.m_nClears, 0u);
        ExpectSceneryBlend(m_pDevice, "flower");
    }
}

TEST_F(CTerrainDraw, BirdWingTipsRiseAndFallWithTheFlapAndTurnWithTheHeading)
{

    // Size 10 at (1000, 5000, 2000); the first wing reaches to -x, the second to +x before turning.
    struct Case { float fFlap, fHeading, fTipOut, fTipUp; const char *pszWhy; };
    // The tip rises by flap * size / 5 and its reach is 5 * size minus that rise. Flap 3 at size
    // 10 gives 6 up and 50 - 6 = 44 out, and flap -3 gives 6 down and 56 out. The wing therefore
    // changes length as it flaps and is not a rigid plate turning about the root.
    const Case cases[] = {
        { 0.0f,  0.0f, 50.0f, 0.0f,  "flap 0: level, 5s out" },
        { 3.0f,  0.0f, 44.0f, 6.0f,  "flap 3: 0.6s up, 4.4s out" },
        { -3.0f, 0.0f, 56.0f, -6.0f, "flap -3: 0.6s down, 5.6s out" },
    };
    for (const Case &c : cases)
    {
        ResetBlend(m_pDevice);
        CDeviceRecorder Recorder(m_pDevice);
        m_pTerrain->DrawBird(1000.0f, 5000.0f, 2000.0f, 1, 10.0f, c.fFlap, c.fHeading, m_Player.GetCamera(), 3);
        ASSERT_EQ(Recorder.m_Draws.size(), 2u) << c.pszWhy;
        for (int nWing = 0; nWing < 2; ++nWing)
        {
            // The wings mirror each other in x only; height and depth are the same for both.
            const float fSide = nWing == 0 ? -1.0f : 1.0f;
            const CPoint Wing[4] = {
                { 1000 + fSide * c.fTipOut, 5000 + c.fTipUp, 1980 }, { 1000, 5000, 1980 },
                { 1000, 5000, 2020 }, { 1000 + fSide * c.fTipOut, 5000 + c.fTipUp, 2020 } };
            // Differs from the layout in ExpectQuad, so the vertices are checked here directly: v
            // runs from 0 at the tip to 1 at the root, and u along the body from z - 2s to z + 2s.
            const float Coords[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
            const CDeviceRecorder::Draw &Draw = Recorder.m_Draws[nWing];
            ASSERT_EQ(Draw.nPrimitives, 2u);
            const std::vector<CVertex> Vertices = Draw.Vertices<CVertex>();
            for (int i = 0; i < 4; ++i) ExpectVertex(Vertices[i], Wing[i], Coords[i][0], Coords[i][1], c.pszWhy, i);
            EXPECT_EQ(Draw.pTexture, m_pTerrain->m_pWingTexture[1]) << c.pszWhy;
        }
        EXPECT_EQ(Recorder.m_nClears, 0u);
        ExpectSceneryBlend(m_pDevice, c.pszWhy);
        DWORD nFVF = 0;
        m_pDevice->GetFVF(&nFVF);
        // 0x202 is what ResetBlend left behind, so an unchanged value means the draw did not touch
        // the format.
        EXPECT_EQ(nFVF, 0x202u) << "birds set no vertex format of their own";
    }

    // Heading 90 turns the body from z onto x: the root edge runs from x + 2s to x - 2s.
    CDeviceRecorder Recorder(m_pDevice);
    // Before turning, the first wing has its root corners at z offsets -20 and 20 and its tip at x
    // offset -50. A turn by 90 degrees maps (x, z) to about (z, -x), so the roots land at x = 980
    // and 1020 and the tip at z = 2050.
    m_pTerrain->DrawBird(1000.0f, 5000.0f, 2000.0f, 1, 10.0f, 0.0f, 90.0f, m_Player.GetCamera(), 3);
    ASSERT_EQ(Recorder.m_Draws.size(), 2u);
    const std::vector<CVertex> Wing = Recorder.m_Draws[0].Vertices<CVertex>();
    EXPECT_NEAR(Wing[1].x, 980.0f, 1e-2f);
    EXPECT_NEAR(Wing[2].x, 1020.0f, 1e-2f);
    EXPECT_NEAR(Wing[0].z, 2050.0f, 1e-2f) << "the first wing's tip now lies towards +z";
}

TEST_F(CTerrainDraw, RotateYTurnsWithTheBirdsDegreeFactor)
{
    // 90 degrees turn by 1.57075 radians, not pi / 2: cos leaves 0.0000463.
    struct Case { D3DXVECTOR3 vecIn; float fDegrees; D3DXVECTOR3 vecOut; };
    // The factor is 1.57075 / 90 radians per degree. At 180 degrees that is 3.1415, whose sine is
    // about 0.00009265, and x = 2 turns this into z = -0.00018531. A more exact pi would bring
    // these small values to almost 0 and fail the tolerance of 5e-7.
    const Case cases[] = {
        { { 1, 0, 0 }, 90.0f,  { 0.0000463f, 0, -1.0f } },
        { { 0, 7, 1 }, 90.0f,  { 1.0f, 7, 0.0000463f } },
        { { 2, 0, 0 }, 180.0f, { -2.0f, 0, -0.00018531f } },
        { { 3, 1, 4 }, 0.0f,   { 3, 1, 4 } },
    };
    for (const Case &c : cases)
    {
        const D3DXVECTOR3 vecOut = CTerrain::RotateY(c.vecIn.x, c.vecIn.y, c.vecIn.z, c.fDegrees);
        EXPECT_NEAR(vecOut.x, c.vecOut.x, 5e-7f) << c.fDegrees;
        // A turn about the y axis must hand y through unchanged, so no tolerance is needed.
        EXPECT_EQ(vecOut.y, c.vecOut.y) << c.fDegrees;
        EXPECT_NEAR(vecOut.z, c.vecOut.z, 5e-7f) << c.fDegrees;
    }
}

// Two trees drawn one after the other on a depth buffer with a stencil: the first and the background
// must survive the second.
TEST_F(CTerrainDraw, ThePictureSurvivesEveryDrawAlsoWithAStencilDepthFormat)
{
    // Must match vecEye below: the trees turn towards the player's camera, while the picture is
    // taken with the matrices set by hand.
    m_Player.Place(D3DXVECTOR3(0.0f, 50.0f, -500.0f));

    IDirect3DSurface9 *pOldDepth = NULL, *pStencilDepth = NULL;
    // This call adds a reference to the surface, which is released at the end of the test.
    m_pDevice->GetDepthStencilSurface(&pOldDepth);
    // Checked before the swap, so if the format cannot be created the old depth buffer is still
    // the bound one.
    ASSERT_EQ(m_pDevice->CreateDepthStencilSurface(320, 240, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                 &pStencilDepth, NULL), D3D_OK);
    m_pDevice->SetDepthStencilSurface(pStencilDepth);

    D3DXMATRIX mtxView, mtxProj, mtxWorld;
    const D3DXVECTOR3 vecEye(0.0f, 50.0f, -500.0f), vecAt(0.0f, 50.0f, 0.0f), vecUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&mtxView, &vecEye, &vecAt, &vecUp);
    D3DXMatrixPerspectiveFovLH(&mtxProj, D3DX_PI / 3, 4.0f / 3.0f, 1.0f, 5000.0f);
    D3DXMatrixIdentity(&mtxWorld);
    m_pDevice->SetTransform(D3DTS_VIEW, &mtxView);
    m_pDevice->SetTransform(D3DTS_PROJECTION, &mtxProj);
    m_pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Takes the colour from the texture alone. The vertices carry a black diffuse colour, and
    // modulating with it, the default for stage 0, would turn the trees black.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    // Differs clearly from the grey of the trees, and its top byte is 0 so that it can be compared
    // whole with a pixel read back.
    const D3DCOLOR BACKGROUND = 0x00FF00FF;
    // The only clear the test itself makes; clearing the stencil is valid here because the bound
    // format has one.
    m_pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, BACKGROUND, 1.0f, 0);
    m_pDevice->BeginScene();
    m_pTerrain->DrawTree(-150.0f, 0.0f, 0.0f, 1, 100.0f, m_Player.GetCamera());
    m_pTerrain->DrawTree(150.0f, 0.0f, 0.0f, 3, 100.0f, m_Player.GetCamera());
    m_pDevice->EndScene();

    // The test textures are flat grey 0x808080.
    EXPECT_EQ(ReadBackBufferPixel(m_pDevice, 98, 116), 0x808080u) << "the first tree";
    EXPECT_EQ(ReadBackBufferPixel(m_pDevice, 222, 116), 0x808080u) << "the second tree";
    EXPECT_EQ(ReadBackBufferPixel(m_pDevice, 5, 5), BACKGROUND) << "the background";
    // Each tree reaches only about 21 pixels to either side of its centre, so column 160 lies well
    // clear of both.
    EXPECT_EQ(ReadBackBufferPixel(m_pDevice, 160, 116), BACKGROUND) << "between the trees";

    // The old surface goes back first, which makes the device let go of the stencil surface. The
    // two releases then balance the Get and Create calls above.
    m_pDevice->SetDepthStencilSurface(pOldDepth);
    pOldDepth->Release();
    pStencilDepth->Release();
    // Lighting is on by default in Direct3D 9, and the device state outlives this scene.
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}
