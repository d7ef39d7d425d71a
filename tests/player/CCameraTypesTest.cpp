/*
 * Checks what the three camera types take over from one another, how they turn with their player
 * and how the third-person one follows it. A camera built from another copies its values, and
 * walking cameras built from a space-craft view are also levelled. Turning and following go
 * through the owner set with SetOwner, whose axes and position supply the pivot, so the tests
 * attach a player before they call Rotate or Update. The turn tables use angles of 30 and 90
 * degrees, so the expected vectors can be checked by hand.
 */
#include "PlayerTestSupport.h"

namespace {

// The members stand in the order SetAxes takes them, and the plain struct lets the case tables
// write frames as nested braces.
struct FRAME { D3DXVECTOR3 vecRight, vecUp, vecLook; };

// A frame looking along vecLook (not vertical), rolled about it by fRoll degrees.
FRAME RolledFrame(const D3DXVECTOR3 &vecLook, float fRoll)
{
    FRAME Frame;
    const D3DXVECTOR3 vecWorldUp(0.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&Frame.vecLook, &vecLook);
    // In this left-handed frame up x look gives right: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). A
    // vertical look would make the product zero and leave no right axis.
    D3DXVec3Cross(&Frame.vecRight, &vecWorldUp, &Frame.vecLook);
    // A pitched look shortens the product: for (0.6, 0.8, 0) it is (0, 0, -0.6), so it must be
    // scaled back to length 1. The next product needs no such step, since its two inputs are
    // perpendicular unit vectors.
    D3DXVec3Normalize(&Frame.vecRight, &Frame.vecRight);
    D3DXVec3Cross(&Frame.vecUp, &Frame.vecLook, &Frame.vecRight);
    D3DXMATRIX mtxRoll;
    D3DXMatrixRotationAxis(&mtxRoll, &Frame.vecLook, fRoll * 0.0174532924f);
    // Look is the axis of the roll and stays as it is, so only the other two vectors are turned.
    D3DXVec3TransformNormal(&Frame.vecRight, &Frame.vecRight, &mtxRoll);
    D3DXVec3TransformNormal(&Frame.vecUp, &Frame.vecUp, &mtxRoll);
    return Frame;
}

void ClearDirtyFlags(CCamera &Camera)
{
    Camera.RebuildFrustum();   // rebuilds view and projection on the way
}

} // namespace

TEST(CCameraCopy, LevelsAViewTakenFromTheSpaceCraft)
{
    struct Case { FRAME Source; D3DXVECTOR3 vecLevelLook, vecLevelRight; const char *pszWhy; };
    // The level look is the source look without its y, made unit length: (0.6, 0.8, 0) becomes (1,
    // 0, 0). Looking straight up or down leaves nothing to scale, and the heading then comes from
    // right x world up: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). In the two cases on the side, right
    // itself is vertical and could not give a heading, but look is already level.
    const Case cases[] = {
        { RolledFrame(D3DXVECTOR3(0.6f, 0.8f, 0.0f), 30.0f), { 1, 0, 0 }, { 0, 0, -1 }, "pitched up and rolled" },
        { { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },         { 0, 0, 1 }, { 1, 0, 0 },  "looking straight up"  },
        { { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },         { 0, 0, 1 }, { 1, 0, 0 },  "looking straight down" },
        { { { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } },         { 0, 0, 1 }, { 1, 0, 0 },  "rolled onto its side" },
        { { { 0, 1, 0 }, { 0, 0, -1 }, { -1, 0, 0 } },        { -1, 0, 0 }, { 0, 0, 1 }, "on its side, looking along -x" },
    };
    for (const Case &c : cases)
    {
        CCameraProbe<CCamSpaceCraft> Source;
        Source.SetPosition(D3DXVECTOR3(5.0f, 900.0f, 7.0f));
        Source.SetAxes(c.Source.vecRight, c.Source.vecUp, c.Source.vecLook);

        CCam1stPerson First(&Source);
        CCam3rdPerson Third(&Source);
        // The casts give both entries one type, which the braced list needs, so the two walking
        // cameras go through the same checks.
        for (CCamera *pCamera : { (CCamera *)&First, (CCamera *)&Third })
        {
            // Up and the look's y are compared exactly: levelling must leave no small remainder of
            // the old pitch or roll.
            EXPECT_TRUE(pCamera->GetUp() == D3DXVECTOR3(0.0f, 1.0f, 0.0f)) << c.pszWhy;
            EXPECT_EQ(pCamera->GetLook().y, 0.0f) << c.pszWhy;
            EXPECT_TRUE(VecNear(pCamera->GetLook(), c.vecLevelLook, 1e-5f)) << c.pszWhy;
            EXPECT_TRUE(pCamera->GetPosition() == Source.GetPosition()) << c.pszWhy;

            // Called for its side effect: rebuilding the view writes the straightened axes back,
            // and the whole frame is judged after that.
            pCamera->GetViewMatrix();
            EXPECT_TRUE(IsOrthonormalFrame(pCamera->GetRight(), pCamera->GetUp(), pCamera->GetLook())) << c.pszWhy;
            EXPECT_TRUE(VecNear(pCamera->GetRight(), c.vecLevelRight, 1e-5f)) << c.pszWhy;
        }

        // The levelled camera keeps turning.
        CPlayer Owner;
        First.SetOwner(&Owner);
        First.Rotate(10.0f, 30.0f, 0.0f);
        First.GetViewMatrix();
        EXPECT_TRUE(IsOrthonormalFrame(First.GetRight(), First.GetUp(), First.GetLook())) << c.pszWhy;
        // A pitch of 10 and a yaw of 30 combine to the arc cosine of cos 10 x cos 30 = 0.853,
        // about 31.5 degrees, which lies within the tolerance.
        EXPECT_NEAR(AngleBetween(First.GetLook(), c.vecLevelLook), 31.4f, 0.5f) << c.pszWhy;
    }
}

TEST(CCameraCopy, TakesEveryValueAndLevelsOnlyAfterTheSpaceCraft)
{
    CCameraProbe<CCam1stPerson> Source;
    // The source looks 30 degrees downwards, so a copy that had been levelled by mistake would
    // differ from it.
    const FRAME Pitched = RolledFrame(D3DXVECTOR3(0.0f, -0.5f, 0.866f), 0.0f);
    Source.SetAxes(Pitched.vecRight, Pitched.vecUp, Pitched.vecLook);
    Source.SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    Source.SetFOV(80.0f);
    Source.SetViewport(4, 5, 300, 200, 1.01f, 5000.0f, NULL);
    CBoundingBox Volume;
    Volume.m_vecMin = D3DXVECTOR3(-3.0f, -2.0f, -3.0f);
    Volume.m_vecMax = D3DXVECTOR3(3.0f, 10.0f, 3.0f);
    Source.SetVolume(Volume);

    CCamSpaceCraft SpaceCraft(&Source);
    CCam1stPerson  First(&Source);
    for (const CCamera *pCamera : { (const CCamera *)&SpaceCraft, (const CCamera *)&First })
    {
        EXPECT_TRUE(pCamera->GetLook() == Source.GetLook()) << "a first-person view is copied unlevelled";
        EXPECT_TRUE(pCamera->GetUp() == Source.GetUp());
        EXPECT_TRUE(pCamera->GetRight() == Source.GetRight());
        EXPECT_TRUE(pCamera->GetPosition() == Source.GetPosition());
        EXPECT_EQ(pCamera->GetFOV(), 80.0f);
        EXPECT_EQ(pCamera->GetNearZ(), 1.01f);
        EXPECT_EQ(pCamera->GetFarZ(), 5000.0f);
        EXPECT_EQ(pCamera->GetViewport().X, 4u);
        EXPECT_EQ(pCamera->GetViewport().Height, 200u);
        EXPECT_TRUE(pCamera->GetVolume().m_vecMin == Volume.m_vecMin);
        EXPECT_TRUE(pCamera->GetVolume().m_vecMax == Volume.m_vecMax);
        EXPECT_EQ(pCamera->GetOwner(), nullptr) << "the owner is not copied";
    }

    // From a pitched space craft, the view comes back level.
    CCam3rdPerson Third(&SpaceCraft);
    // Dropping y from (0, -0.5, 0.866) and scaling leaves (0, 0, 1). The same pitch survived the
    // copies above because their source was a first-person camera.
    EXPECT_TRUE(VecNear(Third.GetLook(), D3DXVECTOR3(0, 0, 1), 1e-6f));

    // From nothing, the defaults.
    CCam1stPerson Fresh(NULL);
    EXPECT_EQ(Fresh.GetFOV(), 60.0f);
    EXPECT_EQ(Fresh.GetViewport().Width, 640u);
    EXPECT_TRUE(Fresh.GetVolume().m_vecMin == D3DXVECTOR3(0, 0, 0)) << "the volume starts empty, not undefined";
    EXPECT_TRUE(Fresh.GetVolume().m_vecMax == D3DXVECTOR3(0, 0, 0));
}

TEST(CCameraTurns, FirstPersonPitchesAndYawsInPlaceAndRollsAroundThePlayer)
{
    struct Case { float x, y, z; D3DXVECTOR3 vecPos, vecLook, vecUp; const char *pszWhy; };
    // A positive pitch looks down, so 30 degrees gives y = -sin 30 = -0.5. Pitch and yaw leave the
    // camera where it is. Roll turns its offset from the player too: (0, 10, 0) becomes (-10, 0,
    // 0) after 90 degrees about z, which puts the camera at (90, 0, 50).
    const Case cases[] = {
        { 30, 0, 0, { 100, 10, 50 }, { 0, -0.5f, 0.8660254f }, { 0, 0.8660254f, 0.5f }, "pitch about its own right" },
        { 0, 90, 0, { 100, 10, 50 }, { 1, 0, 0 },               { 0, 1, 0 },             "yaw about the player's up" },
        { 0, 0, 90, { 90, 0, 50 },   { 0, 0, 1 },               { -1, 0, 0 },            "roll swings around the player" },
    };
    for (const Case &c : cases)
    {
        CPlayer Owner;
        Owner.SetPosition(D3DXVECTOR3(100.0f, 0.0f, 50.0f));
        CCam1stPerson Camera(NULL);
        Camera.SetOwner(&Owner);
        Camera.SetPosition(D3DXVECTOR3(100.0f, 10.0f, 50.0f));

        Camera.Rotate(c.x, c.y, c.z);
        EXPECT_TRUE(VecNear(Camera.GetPosition(), c.vecPos, 1e-4f)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Camera.GetLook(), c.vecLook, 1e-6f)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Camera.GetUp(), c.vecUp, 1e-6f)) << c.pszWhy;
    }

    // After a pitch the yaw still turns about the player's upright axis, not the tilted own one.
    CPlayer Owner;
    CCam1stPerson Camera(NULL);
    Camera.SetOwner(&Owner);
    Camera.Rotate(30.0f, 0.0f, 0.0f);
    Camera.Rotate(0.0f, 90.0f, 0.0f);
    // The y of -0.5 survives because the yaw axis is the player's upright (0, 1, 0). A yaw of 90
    // about the camera's own tilted up would end on its right axis, (1, 0, 0).
    EXPECT_TRUE(VecNear(Camera.GetLook(), D3DXVECTOR3(0.8660254f, -0.5f, 0.0f), 1e-6f));
}

TEST(CCameraTurns, SpaceCraftTurnsAboutThePlayersAxesAndSwingsAroundIt)
{
    struct Case { float x, y, z; D3DXVECTOR3 vecPos, vecLook, vecUp, vecRight; const char *pszWhy; };
    // The player stands at the origin, so the camera's position is also its offset, and each turn
    // applies to both offset and axes. A yaw of 90 takes (0, 0, -10) to (-10, 0, 0) and look to
    // +x, still towards the player. A roll about z cannot move an offset that lies on z.
    const Case cases[] = {
        { 0, 90, 0, { -10, 0, 0 }, { 1, 0, 0 },  { 0, 1, 0 },  { 0, 0, -1 }, "yaw" },
        { 90, 0, 0, { 0, 10, 0 },  { 0, -1, 0 }, { 0, 0, 1 },  { 1, 0, 0 },  "pitch, unlimited" },
        { 0, 0, 90, { 0, 0, -10 }, { 0, 0, 1 },  { -1, 0, 0 }, { 0, 1, 0 },  "roll" },
    };
    for (const Case &c : cases)
    {
        CPlayer Owner;
        CCamSpaceCraft Camera(NULL);
        Camera.SetOwner(&Owner);
        Camera.SetPosition(D3DXVECTOR3(0.0f, 0.0f, -10.0f));

        Camera.Rotate(c.x, c.y, c.z);
        EXPECT_TRUE(VecNear(Camera.GetPosition(), c.vecPos, 1e-5f)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Camera.GetLook(), c.vecLook, 1e-6f)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Camera.GetUp(), c.vecUp, 1e-6f)) << c.pszWhy;
        EXPECT_TRUE(VecNear(Camera.GetRight(), c.vecRight, 1e-6f)) << c.pszWhy;
    }
}

TEST(CCameraTurns, WithoutAnOwnerNothingChangesNotEvenTheDirtyFlags)
{
    CCameraProbe<CCam1stPerson>  First;
    CCameraProbe<CCamSpaceCraft> SpaceCraft;
    CCameraProbe<CCam3rdPerson>  Third;
    // The flags have to be clear beforehand, or one that was already set could not be told from
    // one set by the calls below.
    ClearDirtyFlags(First);
    ClearDirtyFlags(SpaceCraft);
    ClearDirtyFlags(Third);

    First.Rotate(10.0f, 20.0f, 30.0f);
    SpaceCraft.Rotate(10.0f, 20.0f, 30.0f);
    // The third-person camera is driven through Update, since its Rotate does nothing even with an
    // owner. The lag of 0 would move it to its place at once if there were a player to follow.
    Third.Update(0.1f, 0.0f);

    EXPECT_TRUE(First.GetLook() == D3DXVECTOR3(0, 0, 1));
    EXPECT_TRUE(SpaceCraft.GetUp() == D3DXVECTOR3(0, 1, 0));
    EXPECT_TRUE(Third.GetPosition() == D3DXVECTOR3(0, 0, 0));
    for (bool bDirty : { First.m_bViewDirty, First.m_bFrustumDirty, SpaceCraft.m_bViewDirty,
                         SpaceCraft.m_bFrustumDirty, Third.m_bViewDirty, Third.m_bFrustumDirty })
        EXPECT_FALSE(bDirty);
}

TEST(CCameraFollow, ThirdPersonClosesOnItsPlaceWithTheLagAndLooksAtThePlayer)
{
    struct Case { bool bTurned; D3DXVECTOR3 vecStart; float fLag, fTime; D3DXVECTOR3 vecEnd; const char *pszWhy; };
    // The share of the way covered is time / lag, at most 1. From z = -160 there are 100 units to
    // go, and 0.02 / 0.25 = 0.08 covers 8 of them, giving -152; 1.0 / 0.25 = 4 is held to 1. A lag
    // of 0 cannot be divided by and means the full way. In the turned case, -60 along a look of +x
    // gives x = -60.
    const Case cases[] = {
        { false, { 0, 40, -160 },    0.0f,  0.02f, { 0, 40, -60 },  "no lag: on its place at once" },
        { false, { 0, 40, -160 },    0.25f, 0.02f, { 0, 40, -152 }, "lag 0.25 over 0.02 s closes 8 %" },
        { false, { 0, 40, -160 },    0.25f, 0.25f, { 0, 40, -60 },  "a whole lag closes all of it" },
        { false, { 0, 40, -160 },    0.25f, 1.0f,  { 0, 40, -60 },  "a longer frame does not overshoot" },
        { false, { 0, 40, -60.005f }, 0.25f, 0.02f, { 0, 40, -60 }, "within 0.01 it lands" },
        { true,  { -160, 40, 0 },    0.0f,  0.02f, { -60, 40, 0 },  "the offset is taken in the player's frame" },
    };
    for (const Case &c : cases)
    {
        CPlayerProbe Owner;
        if (c.bTurned) Owner.SetAxes(D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0));
        Owner.SetCameraOffset(D3DXVECTOR3(0.0f, 40.0f, -60.0f));
        CCam3rdPerson Camera(NULL);
        Camera.SetOwner(&Owner);
        Camera.SetPosition(c.vecStart);

        Camera.Update(c.fTime, c.fLag);
        EXPECT_TRUE(VecNear(Camera.GetPosition(), c.vecEnd, 1e-3f)) << c.pszWhy;
        // The direction is taken from the position after the move; a camera aimed before moving
        // would miss it wherever the two directions differ.
        const D3DXVECTOR3 vecToPlayer = Owner.GetPosition() - Camera.GetPosition();
        EXPECT_LT(AngleBetween(Camera.GetLook(), vecToPlayer), 1e-3f) << c.pszWhy;
        EXPECT_TRUE(IsOrthonormalFrame(Camera.GetRight(), Camera.GetUp(), Camera.GetLook())) << c.pszWhy;
    }
}

TEST(CCameraFollow, ThirdPersonOnItsPlaceNeitherMovesNorTurns)
{
    CPlayer Owner;
    Owner.SetCameraOffset(D3DXVECTOR3(0.0f, 40.0f, -60.0f));
    CCameraProbe<CCam3rdPerson> Camera;
    Camera.SetOwner(&Owner);
    Camera.SetPosition(D3DXVECTOR3(0.0f, 40.0f, -60.0f));
    ClearDirtyFlags(Camera);

    Camera.Update(0.02f, 0.25f);
    EXPECT_TRUE(Camera.GetPosition() == D3DXVECTOR3(0.0f, 40.0f, -60.0f));
    // From this place the player lies 40 below, so a camera that was re-aimed would look
    // downwards; keeping +z shows that Update left early.
    EXPECT_TRUE(Camera.GetLook() == D3DXVECTOR3(0, 0, 1)) << "not re-aimed at the player";
    EXPECT_FALSE(Camera.m_bViewDirty);

    // The player's moves and turns do not reach it directly.
    Camera.Move(D3DXVECTOR3(5.0f, 0.0f, 0.0f));
    // An owner is set here, so it is the third-person type itself, not a missing player, that
    // ignores Move and Rotate.
    Camera.Rotate(10.0f, 10.0f, 10.0f);
    EXPECT_TRUE(Camera.GetPosition() == D3DXVECTOR3(0.0f, 40.0f, -60.0f));
    EXPECT_TRUE(Camera.GetLook() == D3DXVECTOR3(0, 0, 1));
}
