/*
 * Checks the player and its camera together: switching modes, flying as a space craft, and drawing
 * the avatar. The switch tests compare the player's axes and stored angles before and after,
 * because leaving the space craft levels the body, entering it takes over the view, and changes
 * between walking views leave the body alone. The drawing test renders a red box on a blue
 * background and reads the middle pixel back, then inspects the device for the world matrix and
 * buffers that were used. A fixed scene with a marker in the world transform is set up again
 * before each picture, so one draw cannot pass for the next.
 */
#include "PlayerTestSupport.h"
#include "TestDevice.h"
#include "app/CMesh.h"
#include "app/CSceneObject.h"
#include "app/CVertex.h"

namespace {

// Neither colour carries alpha; it is added where vertices are filled and the target is cleared,
// and the pixel read back is compared without it.
const DWORD BOX_COLOUR   = 0x00FF0000;
const DWORD CLEAR_COLOUR = 0x000000FF;

// The avatar box of the game: 6 x 6 and 20 high, standing on y = 0, one triangle strip of 14.
void BuildAvatarBox(CMesh &Mesh, IDirect3DDevice9 *pDevice)
{
    const float fCorners[8][3] = {
        { -3, 0, -3 }, { -3, 0, 3 }, { 3, 0, 3 }, { 3, 0, -3 },
        { -3, 20, -3 }, { -3, 20, 3 }, { 3, 20, 3 }, { 3, 20, -3 },
    };
    // Sixteen indices make 14 triangles, two more than the 12 a box needs: the strip repeats a
    // triangle on the bottom (1, 2, 3) and one on the side (3, 7, 2) to get round the corners.
    const USHORT nStrip[16] = { 5, 6, 4, 7, 0, 3, 1, 2, 3, 7, 2, 6, 1, 5, 0, 4 };
    Mesh.SetVertexFormat(VERTEX_FVF, VERTEX_STRIDE);
    const long nFirstVertex = Mesh.AddVertex(8);
    // AddVertex gives the index of the first new vertex. The cast comes before the addition, so
    // the offset counts whole vertices, not bytes.
    CVertex *pVertex = (CVertex *)Mesh.m_pVertex + nFirstVertex;
    for (int i = 0; i < 8; ++i)
        pVertex[i] = CVertex(fCorners[i][0], fCorners[i][1], fCorners[i][2], 0xFF000000 | BOX_COLOUR, 0.0f, 0.0f);
    const long nFirstIndex = Mesh.AddIndex(16);
    USHORT *pIndex = Mesh.m_pIndex + nFirstIndex;
    for (int i = 0; i < 16; ++i) pIndex[i] = nStrip[i];
    // ASSERT_EQ returns from the function it stands in when it fails, so this helper has to return
    // void.
    ASSERT_EQ(Mesh.BuildBuffers(pDevice, true, true), D3D_OK);
}

// Looks at the player's place (0, 10, 0) from 40 units before it and clears the picture.
void PrepareScene(IDirect3DDevice9 *pDevice)
{
    D3DXMATRIX mtxView, mtxProj, mtxWorld;
    // The view is aimed at the middle of the box: a player at y = 10 has its avatar lowered by 10,
    // so the box spans y 0 to 20.
    const D3DXVECTOR3 vecEye(0.0f, 10.0f, -40.0f), vecAt(0.0f, 10.0f, 0.0f), vecUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&mtxView, &vecEye, &vecAt, &vecUp);
    D3DXMatrixPerspectiveFovLH(&mtxProj, D3DX_PI / 3.0f, 320.0f / 240.0f, 1.0f, 1000.0f);
    D3DXMatrixScaling(&mtxWorld, 7.0f, 7.0f, 7.0f);   // a marker a draw must replace
    pDevice->SetTransform(D3DTS_VIEW, &mtxView);
    pDevice->SetTransform(D3DTS_PROJECTION, &mtxProj);
    pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
    // Without lighting, and with the vertex colour as the one input of the first texture stage, a
    // covered pixel has exactly BOX_COLOUR. Culling is off, so the winding of the strip does not
    // matter, and with depth testing off it is enough to clear the target.
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF000000 | CLEAR_COLOUR, 1.0f, 0);
}

DWORD RenderAndReadCentre(CPlayer &Player, IDirect3DDevice9 *pDevice)
{
    PrepareScene(pDevice);
    pDevice->BeginScene();
    Player.Render(pDevice);
    pDevice->EndScene();
    // Pixel (160, 120) is the middle of a 320 x 240 picture, the size the projection's aspect is
    // made for. It is read after EndScene, when the drawing calls are complete.
    return ReadBackBufferPixel(pDevice, 160, 120);
}

} // namespace

TEST(CPlayerSwitchCamera, RefusesUnknownModesAndKeepsTheCameraOfTheSameMode)
{
    CPlayerProbe Player;
    EXPECT_FALSE(Player.SwitchCamera((CAMERA_MODE)0));
    EXPECT_FALSE(Player.SwitchCamera((CAMERA_MODE)4));
    EXPECT_EQ(Player.GetCamera(), nullptr);
    EXPECT_EQ(Player.m_CameraMode, 0);

    // The first camera keeps the defaults and belongs to the player; the player's axes stay.
    ASSERT_TRUE(Player.SwitchCamera(CAM_FIRST_PERSON));
    CCamera *pCamera = Player.GetCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetMode(), CAM_FIRST_PERSON);
    EXPECT_EQ(pCamera->GetOwner(), &Player);
    EXPECT_EQ(pCamera->GetFOV(), 60.0f);
    EXPECT_TRUE(Player.GetLook() == D3DXVECTOR3(0, 0, 1));

    // A value other than the default of 60 marks this camera: one newly made with defaults would
    // give itself away, and the later switch can show that the value is carried over.
    pCamera->SetFOV(80.0f);
    EXPECT_TRUE(Player.SwitchCamera(CAM_FIRST_PERSON));
    EXPECT_EQ(Player.GetCamera(), pCamera) << "the same mode keeps the same camera";
    EXPECT_EQ(Player.GetCamera()->GetFOV(), 80.0f);

    // The refusals are repeated with a camera in place, now with a value below the range too,
    // since a failed switch must leave both the camera and the mode as they were.
    for (int nMode : { 0, 4, -1 })
    {
        EXPECT_FALSE(Player.SwitchCamera((CAMERA_MODE)nMode));
        EXPECT_EQ(Player.GetCamera(), pCamera);
        EXPECT_EQ(Player.m_CameraMode, CAM_FIRST_PERSON);
    }

    // A new camera continues from the old one.
    ASSERT_TRUE(Player.SwitchCamera(CAM_THIRD_PERSON));
    EXPECT_EQ(Player.GetCamera()->GetMode(), CAM_THIRD_PERSON);
    EXPECT_EQ(Player.GetCamera()->GetFOV(), 80.0f);
    EXPECT_EQ(Player.GetCamera()->GetOwner(), &Player);
}

TEST(CPlayerSwitchCamera, LeavingTheSpaceCraftLevelsThePlayerAndDerivesItsYaw)
{
    struct Case { float fPitch, fYaw, fRoll; CAMERA_MODE Mode; D3DXVECTOR3 vecLook; float fExpectedYaw; const char *pszWhy; };
    // The yaw is measured from +z towards +x. The case at -90 needs the sign, which the angle
    // between look and +z does not have, and the case at 135 needs the z part, since x = 0.707
    // alone would also fit 45. At a pitch of 90 or -90 the look has no level part, so right (1, 0,
    // 0) supplies the heading +z.
    const Case cases[] = {
        { 0.0f, -90.0f, 0.0f, CAM_FIRST_PERSON, { -1, 0, 0 }, -90.0f, "looking along -x: a negative yaw" },
        { -53.130102f, 0.0f, 0.0f, CAM_THIRD_PERSON, { 0, 0, 1 }, 0.0f, "climbing along +z" },
        { 90.0f, 0.0f, 0.0f, CAM_FIRST_PERSON, { 0, 0, 1 }, 0.0f, "straight down: the heading from right" },
        { -90.0f, 0.0f, 0.0f, CAM_THIRD_PERSON, { 0, 0, 1 }, 0.0f, "straight up: the heading from right" },
        { 0.0f, 0.0f, 90.0f, CAM_FIRST_PERSON, { 0, 0, 1 }, 0.0f, "rolled onto its side" },
        { 0.0f, 135.0f, 0.0f, CAM_FIRST_PERSON, { 0.70710677f, 0, -0.70710677f }, 135.0f, "turned back over the right" },
    };
    for (const Case &c : cases)
    {
        CPlayerProbe Player;
        Player.SwitchCamera(CAM_SPACE_CRAFT);
        // Yaw and pitch go in separate calls so that the pitch turns about the right axis the yaw
        // has already moved.
        Player.Rotate(0.0f, c.fYaw, 0.0f);
        Player.Rotate(c.fPitch, 0.0f, c.fRoll);
        Player.m_fPitch = 12.0f;   // whatever the walk left
        Player.m_fRoll  = 3.0f;

        ASSERT_TRUE(Player.SwitchCamera(c.Mode)) << c.pszWhy;
        EXPECT_TRUE(Player.GetUp() == D3DXVECTOR3(0, 1, 0)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Player.GetLook(), c.vecLook, 1e-5f)) << c.pszWhy;
        EXPECT_NEAR(Player.m_fYaw, c.fExpectedYaw, 1e-3f) << c.pszWhy;
        EXPECT_EQ(Player.m_fPitch, 0.0f) << c.pszWhy;
        EXPECT_EQ(Player.m_fRoll, 0.0f) << c.pszWhy;
        EXPECT_TRUE(VecNear(Player.GetCamera()->GetLook(), Player.GetLook(), 1e-5f)) << c.pszWhy << ": view and body agree";

        // Walking on from there turns cleanly.
        Player.Rotate(10.0f, 30.0f, 0.0f);
        EXPECT_TRUE(IsOrthonormalFrame(Player.GetRight(), Player.GetUp(), Player.GetLook())) << c.pszWhy;
        // The body turns by exactly the yaw of 30, because when walking the pitch of 10 goes to
        // the view or the stored angle and does not tilt the player.
        EXPECT_NEAR(AngleBetween(Player.GetLook(), c.vecLook), 30.0f, 1e-3f) << c.pszWhy;
    }

    // The space-craft pitch that ends near (0.6, 0.8, 0) levels onto +x with a yaw of 90.
    CPlayerProbe Climber;
    Climber.SwitchCamera(CAM_SPACE_CRAFT);
    Climber.Rotate(0.0f, 90.0f, 0.0f);
    // After the yaw, look is (1, 0, 0). A negative pitch climbs, and 53.13 degrees has cosine 0.6
    // and sine 0.8, which gives the look checked next.
    Climber.Rotate(-53.130102f, 0.0f, 0.0f);
    EXPECT_TRUE(VecNear(Climber.GetLook(), D3DXVECTOR3(0.6f, 0.8f, 0.0f), 1e-5f));
    Climber.SwitchCamera(CAM_THIRD_PERSON);
    EXPECT_TRUE(VecNear(Climber.GetLook(), D3DXVECTOR3(1, 0, 0), 1e-5f));
    EXPECT_NEAR(Climber.m_fYaw, 90.0f, 1e-3f);
}

TEST(CPlayerSwitchCamera, EnteringTheSpaceCraftTakesTheViewAndWalkingViewsKeepTheBody)
{
    CPlayerProbe Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.Rotate(30.0f, 45.0f, 0.0f);
    // The look is copied before the switch, because the comparison below needs the old camera's
    // line of sight.
    const D3DXVECTOR3 vecView = Player.GetCamera()->GetLook();
    // Body and view share the yaw of 45 and differ by the pitch of 30. Without this gap the next
    // check could not tell whether the player took its axes from the view.
    ASSERT_GT(AngleBetween(vecView, Player.GetLook()), 29.0f) << "the body stays level while the view pitches";

    Player.SwitchCamera(CAM_SPACE_CRAFT);
    EXPECT_TRUE(Player.GetLook() == vecView) << "flight starts along the line of sight";
    EXPECT_EQ(Player.m_fPitch, 30.0f) << "the angles are not touched";
    EXPECT_EQ(Player.m_fYaw, 45.0f);

    // Third person to first person: nothing of the body changes.
    CPlayerProbe Walker;
    Walker.SwitchCamera(CAM_THIRD_PERSON);
    Walker.Rotate(20.0f, 45.0f, 5.0f);
    const D3DXVECTOR3 vecLook = Walker.GetLook(), vecRight = Walker.GetRight();
    Walker.SwitchCamera(CAM_FIRST_PERSON);
    // The comparison is exact because a switch between walking views should not recompute the axes
    // at all; even a harmless levelling could change the last digits.
    EXPECT_TRUE(Walker.GetLook() == vecLook);
    EXPECT_TRUE(Walker.GetRight() == vecRight);
    EXPECT_EQ(Walker.m_fPitch, 20.0f);
    EXPECT_EQ(Walker.m_fYaw, 45.0f);
    EXPECT_EQ(Walker.m_fRoll, 5.0f);
}

TEST(CPlayerSpaceCraft, ViewAndTravelStayTogetherUnderCombinedTurns)
{
    // The mouse sends pitch and yaw in one call.
    CHeldKeys NoKeys;
    CPlayer Player;
    Player.SwitchCamera(CAM_SPACE_CRAFT);
    Player.SetPosition(D3DXVECTOR3(5000.0f, 2000.0f, 5000.0f));
    // Player and camera are turned separately, so a different order of pitch, yaw and roll would
    // add a small error on every call. Two hundred calls, twenty of them with a roll, let such an
    // error grow far beyond the 0.01 degrees allowed below.
    for (int i = 0; i < 200; ++i) Player.Rotate(2.0f, 3.0f, (i % 10 == 0) ? 1.0f : 0.0f);

    CCamera *pCamera = Player.GetCamera();
    // Rebuilds the view so that the camera's axes are straightened before they are compared.
    pCamera->GetViewMatrix();
    EXPECT_LT(AngleBetween(pCamera->GetLook(), Player.GetLook()), 0.01f);
    EXPECT_LT(AngleBetween(pCamera->GetUp(), Player.GetUp()), 0.01f);

    // A step forward goes where the camera looks.
    const D3DXVECTOR3 vecStart = Player.GetPosition();
    Player.MoveInDirection(MOVE_FORWARD, 100.0f, true);
    // Subtracting the starting position leaves the step alone, and the angle depends on its
    // direction, not its length.
    EXPECT_LT(AngleBetween(Player.GetPosition() - vecStart, pCamera->GetLook()), 0.01f);
}

TEST(CPlayerRender, DrawsTheAvatarOnlyInThirdPersonOrWithoutACamera)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CMesh Box;
    BuildAvatarBox(Box, pDevice);
    // The mesh and avatar are shared by the players below, which are given their address, so both
    // must outlive them.
    CSceneObject Avatar(&Box);

    CPlayer Alone;
    Alone.SetAvatar(&Avatar);
    Alone.SetPosition(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(RenderAndReadCentre(Alone, pDevice), BOX_COLOUR) << "no camera yet: the avatar is drawn";

    struct Case { CAMERA_MODE Mode; bool bDrawn; const char *pszWhy; };
    const Case cases[] = {
        { CAM_THIRD_PERSON, true,  "third person sees the box"  },
        { CAM_FIRST_PERSON, false, "first person is inside it"  },
        { CAM_SPACE_CRAFT,  false, "the space craft is inside it" },
    };
    for (const Case &c : cases)
    {
        CPlayer Player;
        Player.SetAvatar(&Avatar);
        Player.SwitchCamera(c.Mode);
        Player.SetPosition(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
        EXPECT_EQ(RenderAndReadCentre(Player, pDevice), c.bDrawn ? BOX_COLOUR : CLEAR_COLOUR) << c.pszWhy;
        D3DXMATRIX mtxWorld;
        pDevice->GetTransform(D3DTS_WORLD, &mtxWorld);
        // The scene sets _11 to 7. A draw replaces it with the x of the player's right axis, which
        // is 1 here, so finding 7 means that Render left the transform alone.
        EXPECT_EQ(mtxWorld._11 == 7.0f, !c.bDrawn) << c.pszWhy << ": the world transform is set only to draw";
    }

    // The box is placed and turned with the player, lowered by half its height.
    CPlayer Player;
    Player.SetAvatar(&Avatar);
    Player.SwitchCamera(CAM_THIRD_PERSON);
    Player.Rotate(0.0f, 90.0f, 0.0f);
    Player.SetPosition(D3DXVECTOR3(1.0f, 12.0f, 2.0f));
    RenderAndReadCentre(Player, pDevice);
    D3DXMATRIX mtxWorld;
    pDevice->GetTransform(D3DTS_WORLD, &mtxWorld);
    // The rows of the world matrix are the player's right, up and look axes, followed by the
    // position. A tolerance of 0 holds because the axes are taken over without further arithmetic.
    // The height is 12 - 10 = 2, as the box stands on its own y = 0 while the player's position is
    // at its middle.
    EXPECT_TRUE(VecNear(D3DXVECTOR3(mtxWorld._11, mtxWorld._12, mtxWorld._13), Player.GetRight(), 0.0f));
    EXPECT_TRUE(VecNear(D3DXVECTOR3(mtxWorld._21, mtxWorld._22, mtxWorld._23), Player.GetUp(), 0.0f));
    EXPECT_TRUE(VecNear(D3DXVECTOR3(mtxWorld._31, mtxWorld._32, mtxWorld._33), Player.GetLook(), 0.0f));
    EXPECT_TRUE(VecNear(D3DXVECTOR3(mtxWorld._41, mtxWorld._42, mtxWorld._43), D3DXVECTOR3(1.0f, 2.0f, 2.0f), 0.0f));
    EXPECT_EQ(mtxWorld._44, 1.0f);
    IDirect3DVertexBuffer9 *pStream = NULL;
    UINT nOffset = 0, nStride = 0;
    pDevice->GetStreamSource(0, &pStream, &nOffset, &nStride);
    EXPECT_EQ(pStream, Box.m_pVertexBuffer);
    EXPECT_EQ(nStride, (UINT)VERTEX_STRIDE);
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back or the
    // buffer would outlive its mesh.
    if (pStream) pStream->Release();
    DWORD nFVF = 0;
    pDevice->GetFVF(&nFVF);
    EXPECT_EQ(nFVF, VERTEX_FVF);

    // Without a device or an avatar nothing happens.
    Player.Render(NULL);
    CPlayer Bare;
    Bare.SwitchCamera(CAM_THIRD_PERSON);
    EXPECT_EQ(RenderAndReadCentre(Bare, pDevice), CLEAR_COLOUR);

    // The device keeps references to bound buffers, so they are unbound before the box goes out of
    // scope and later tests find no leftovers.
    pDevice->SetStreamSource(0, NULL, 0, 0);
    pDevice->SetIndices(NULL);
}
