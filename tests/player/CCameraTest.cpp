/*
 * Compares the camera's matrices with ones built by D3DX and its box culling with boxes placed by
 * hand. A test changes the camera through its setters, which leave matrices and planes to be
 * rebuilt when a getter, a transform call or a visibility query next needs them. The probe type
 * lets the tests read the dirty flags and frustum planes directly, to see whether that rebuild
 * took place. The culling tests start from one square view whose limits can be worked out in the
 * head, then vary boxes, axes, field of view or viewport.
 */
#include "PlayerTestSupport.h"
#include "TestDevice.h"

namespace {

typedef CCameraProbe<CCam1stPerson> CTestCamera;

// fFOV is in degrees and becomes radians for D3DX. fFar is taken as it stands, so callers pass the
// distance already multiplied by 100: a camera given 5000 is compared with 500000 here.
D3DXMATRIX Projection(float fFOV, float fAspect, float fNear, float fFar)
{
    D3DXMATRIX mtxProj;
    D3DXMatrixPerspectiveFovLH(&mtxProj, fFOV * 0.0174532924f, fAspect, fNear, fFar);
    return mtxProj;
}

// A camera at the origin looking along +z with a square 90-degree view: inside is |x| <= z, |y| <= z,
// 1 <= z <= 1000 (the stored far distance of 10, scaled by 100).
void SetSquareView(CCamera &Camera)
{
    // Half of 90 degrees is 45, whose tangent is 1, and 100 / 100 gives an aspect of 1, so both
    // side limits equal z.
    Camera.SetFOV(90.0f);
    Camera.SetViewport(0, 0, 100, 100, 1.0f, 10.0f, NULL);
}

} // namespace

TEST(CCameraMatrices, DefaultAndViewportProjectionsScaleTheFarDistanceOnly)
{
    CTestCamera Camera;
    D3DXMATRIX mtxIdentity;
    D3DXMatrixIdentity(&mtxIdentity);
    EXPECT_TRUE(MatrixNear(Camera.GetViewMatrix(), mtxIdentity, 0.0f));
    EXPECT_TRUE(MatrixNear(Camera.GetProjectionMatrix(), Projection(60.0f, 640.0f / 480.0f, 1.0f, 10000.0f), 1e-6f));

    Camera.SetViewport(0, 0, 1200, 700, 1.01f, 5000.0f, NULL);
    EXPECT_TRUE(MatrixNear(Camera.GetProjectionMatrix(), Projection(60.0f, 1200.0f / 700.0f, 1.01f, 500000.0f), 1e-6f));
    EXPECT_EQ(Camera.GetFarZ(), 5000.0f) << "the stored far distance is not scaled";
    EXPECT_EQ(Camera.GetNearZ(), 1.01f);
    EXPECT_EQ(Camera.GetViewport().Width, 1200u);
    EXPECT_EQ(Camera.GetViewport().MaxZ, 1.0f);

    // Only the angle changes here, so the expected matrix also proves that the aspect and both
    // distances from the earlier SetViewport are kept.
    Camera.SetFOV(80.0f);
    EXPECT_TRUE(MatrixNear(Camera.GetProjectionMatrix(), Projection(80.0f, 1200.0f / 700.0f, 1.01f, 500000.0f), 1e-6f));
}

TEST(CCameraMatrices, ViewRebuildStraightensSkewedAxesAndKeepsThem)
{
    CTestCamera Camera;
    const D3DXVECTOR3 vecEye(10.0f, 20.0f, 30.0f);
    Camera.SetPosition(vecEye);
    // These axes are neither unit length nor perpendicular: up and look, for example, have a dot
    // product of 0.005 + 0.2 + 0.1 = 0.305.
    const D3DXVECTOR3 vecLook(0.1f, 0.2f, 1.0f), vecUp(0.05f, 1.0f, 0.1f);
    Camera.SetAxes(D3DXVECTOR3(1.0f, 0.02f, 0.0f), vecUp, vecLook);

    // The same frame as a look-at from the eye along look, with up as the hint (the look-at rounds where
    // it forms its direction from eye + look).
    D3DXMATRIX mtxExpected;
    const D3DXVECTOR3 vecAt = vecEye + vecLook;
    D3DXMatrixLookAtLH(&mtxExpected, &vecEye, &vecAt, &vecUp);
    EXPECT_TRUE(MatrixNear(Camera.GetViewMatrix(), mtxExpected, 1e-4f));

    // The frame is checked after GetViewMatrix, because the rebuild is what straightens the axes;
    // before it they may still be the skewed ones passed in.
    EXPECT_TRUE(IsOrthonormalFrame(Camera.GetRight(), Camera.GetUp(), Camera.GetLook()));
    // A view matrix holds the camera axes in its columns, so _11, _21, _31 is the right axis.
    EXPECT_TRUE(VecNear(Camera.GetRight(), D3DXVECTOR3(mtxExpected._11, mtxExpected._21, mtxExpected._31), 1e-6f))
        << "the corrected right axis is written back";
    EXPECT_FALSE(Camera.m_bViewDirty);
}

TEST(CCameraMatrices, TransformsReachTheDeviceOnlyWhenOneIsGiven)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CTestCamera Camera;
    Camera.SetPosition(D3DXVECTOR3(5.0f, 6.0f, 7.0f));

    Camera.ApplyViewTransform(NULL);
    Camera.ApplyProjectionTransform(NULL);
    EXPECT_TRUE(Camera.m_bViewDirty) << "no device, no rebuild";
    EXPECT_TRUE(Camera.m_bProjDirty);

    Camera.ApplyViewTransform(pDevice);
    Camera.ApplyProjectionTransform(pDevice);
    D3DXMATRIX mtxDevice;
    pDevice->GetTransform(D3DTS_VIEW, &mtxDevice);
    EXPECT_TRUE(MatrixNear(mtxDevice, Camera.GetViewMatrix(), 0.0f));
    // With the default axes the view only translates by the negated eye position, so x = 5 gives
    // -5.
    EXPECT_EQ(mtxDevice._41, -5.0f);
    pDevice->GetTransform(D3DTS_PROJECTION, &mtxDevice);
    EXPECT_TRUE(MatrixNear(mtxDevice, Camera.GetProjectionMatrix(), 0.0f));

    // The viewport goes to the device only with a device; the game passes none.
    D3DVIEWPORT9 Before = { 0, 0, 320, 240, 0.0f, 1.0f };
    // A size that differs from the camera's 200 x 100 is set first, so that a call which leaves
    // the device alone can be told from one which writes to it.
    pDevice->SetViewport(&Before);
    Camera.SetViewport(10, 20, 200, 100, 1.0f, 50.0f, NULL);
    D3DVIEWPORT9 Viewport;
    pDevice->GetViewport(&Viewport);
    EXPECT_EQ(Viewport.Width, 320u);
    Camera.SetViewport(10, 20, 200, 100, 1.0f, 50.0f, pDevice);
    pDevice->GetViewport(&Viewport);
    EXPECT_EQ(Viewport.X, 10u);
    EXPECT_EQ(Viewport.Y, 20u);
    EXPECT_EQ(Viewport.Width, 200u);
    EXPECT_EQ(Viewport.Height, 100u);
    pDevice->SetViewport(&Before);
}

TEST(CCameraFrustum, TellsBoxesInsideStraddlingAndOutsideEachPlane)
{
    struct Case { D3DXVECTOR3 vecMin, vecMax; bool bVisible; const char *pszWhy; };
    // Most side cases lie at z 5 to 6, where the view reaches 5 to 6 sideways. A box ending at x =
    // -8 is therefore outside even at its far face, while one from -7 to 0 crosses the plane.
    // Touching a plane counts as visible, as the corner at z = 1 shows, and the box up to 990
    // would be rejected if the unscaled far distance of 10 were used.
    const Case cases[] = {
        { { -1, -1, 5 },      { 1, 1, 6 },       true,  "inside"                                  },
        { { -20, -1, 5 },     { -8, 1, 6 },      false, "beyond the left plane"                   },
        { { -7, -1, 5 },      { 0, 1, 6 },       true,  "straddling the left plane"               },
        { { 8, -1, 5 },       { 20, 1, 6 },      false, "beyond the right plane"                  },
        { { 0, -1, 5 },       { 7, 1, 6 },       true,  "straddling the right plane"              },
        { { -1, 8, 5 },       { 1, 20, 6 },      false, "above the top plane"                     },
        { { -1, 0, 5 },       { 1, 7, 6 },       true,  "straddling the top plane"                },
        { { -1, -20, 5 },     { 1, -8, 6 },      false, "below the bottom plane"                  },
        { { -1, -7, 5 },      { 1, 0, 6 },       true,  "straddling the bottom plane"             },
        { { -1, -1, -5 },     { 1, 1, -2 },      false, "behind the camera"                       },
        { { -0.1f, -0.1f, 0.2f }, { 0.1f, 0.1f, 0.9f }, false, "in front but nearer than near"   },
        { { -0.5f, -0.5f, 0 }, { 0.5f, 0.5f, 1 }, true,  "nearest corner exactly on the near plane" },
        { { -1, -1, 0.5f },   { 1, 1, 2 },       true,  "straddling the near plane"               },
        { { -1, -1, 1100 },   { 1, 1, 1200 },    false, "beyond the far plane at 100 x 10"        },
        { { -1, -1, 900 },    { 1, 1, 1100 },    true,  "straddling the far plane"                },
        { { -1, -1, 20 },     { 1, 1, 990 },     true,  "before the far plane, past the stored 10" },
    };
    CTestCamera Camera;
    SetSquareView(Camera);
    for (const Case &c : cases) EXPECT_EQ(Camera.IsBoxVisible(c.vecMin, c.vecMax), c.bVisible) << c.pszWhy;
}

TEST(CCameraFrustum, FollowsTheCameraAndANewFieldOfView)
{
    // Moved and turned a quarter to the right: the camera at (1000, 0, 1000) looks along +x.
    CTestCamera Camera;
    SetSquareView(Camera);
    Camera.SetPosition(D3DXVECTOR3(1000.0f, 0.0f, 1000.0f));
    // With right along -z, the camera's left is +z, so larger z values in the boxes below lie
    // further to the left.
    Camera.SetAxes(D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0));

    // 2.5..3 ahead and 3.5..4 to the left: outside a 90-degree view, inside a 150-degree one.
    const D3DXVECTOR3 vecMin(1002.5f, -0.5f, 1003.5f), vecMax(1003.0f, 0.5f, 1004.0f);
    // At 3 ahead, a 90-degree view reaches 3 x tan 45 = 3 to the side, short of the box's 3.5. At
    // 150 degrees it already reaches 2.5 x tan 75, about 9.3, at the near face of the box.
    EXPECT_FALSE(Camera.IsBoxVisible(vecMin, vecMax));
    EXPECT_TRUE(Camera.IsBoxVisible(D3DXVECTOR3(1005, -1, 999), D3DXVECTOR3(1006, 1, 1001))) << "straight ahead";
    EXPECT_FALSE(Camera.IsBoxVisible(D3DXVECTOR3(994, -1, 999), D3DXVECTOR3(995, 1, 1001))) << "behind";

    Camera.SetFOV(150.0f);
    EXPECT_TRUE(Camera.IsBoxVisible(vecMin, vecMax)) << "the planes are rebuilt for the new field of view";
    // Narrowing the view again shows that the planes follow a change in either direction, after
    // they have been built and used.
    Camera.SetFOV(90.0f);
    EXPECT_FALSE(Camera.IsBoxVisible(vecMin, vecMax));
}

TEST(CCameraFrustum, AViewportWithoutAreaKeepsTheLastProjection)
{
    struct Case { ULONG nWidth, nHeight; const char *pszWhy; };
    const Case cases[] = {
        { 320, 0, "no client height" },
        { 0, 240, "no client width"  },
        { 0, 0,   "minimised"        },
    };
    for (const Case &c : cases)
    {
        CTestCamera Camera;
        SetSquareView(Camera);
        // This read builds the projection while the viewport still has an area, which gives the
        // camera something to keep. The copy is by value, so later rebuilds cannot change it.
        const D3DXMATRIX mtxLast = Camera.GetProjectionMatrix();

        // A height of 0 would divide by zero in the aspect, and a width of 0 would give an aspect
        // of 0, which the projection in turn divides by.
        Camera.SetViewport(0, 0, c.nWidth, c.nHeight, 1.0f, 10.0f, NULL);
        EXPECT_TRUE(MatrixNear(Camera.GetProjectionMatrix(), mtxLast, 0.0f)) << c.pszWhy;
        // Both answers are needed: planes that reject everything would pass this check, and planes
        // that accept everything would pass the next one.
        EXPECT_FALSE(Camera.IsBoxVisible(D3DXVECTOR3(-1, -1, -5), D3DXVECTOR3(1, 1, -2))) << c.pszWhy;
        EXPECT_TRUE(Camera.IsBoxVisible(D3DXVECTOR3(-1, -1, 5), D3DXVECTOR3(1, 1, 6))) << c.pszWhy;
        for (const D3DXPLANE &Plane : Camera.m_Frustum)
            EXPECT_TRUE(std::isfinite(Plane.a) && std::isfinite(Plane.b) && std::isfinite(Plane.c) &&
                        std::isfinite(Plane.d)) << c.pszWhy;

        // Given an area again, the projection follows the new viewport.
        Camera.SetViewport(0, 0, 200, 100, 1.0f, 10.0f, NULL);
        // The aspect is now 200 / 100 = 2, the far distance 10 x 100 = 1000, and the 90 degrees
        // set at the start still hold.
        EXPECT_TRUE(MatrixNear(Camera.GetProjectionMatrix(), Projection(90.0f, 2.0f, 1.0f, 1000.0f), 1e-6f)) << c.pszWhy;
    }
}
