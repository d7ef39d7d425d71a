/*
 * Runs the terrain's two hooks, UpdatePlayer and UpdateCamera, on real players and cameras and
 * checks what they change and what they leave alone. Both are static functions that get the
 * terrain as a context pointer, so most tests call them directly and one registers the hook with a
 * player. The expected ground comes from CDrawnSurface or from flat samples. A camera mode has to
 * be chosen before the hook runs, since it decides whether the swimming presets or the aiming
 * apply. Values the hooks do not use are set beforehand, so that an untouched field can be told
 * from a written one.
 */
#include "TerrainTestSupport.h"
#include "player/CPlayer.h"
#include "player/CCam3rdPerson.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The player's physics are its own; the hooks' presets are read back through a subclass.
class CObservedPlayer : public CPlayer
{
public:
    float       Friction() const   { return m_fFriction; }
    D3DXVECTOR3 Gravity() const    { return m_vecGravity; }
    float       MaxSpeedXZ() const { return m_fMaxSpeedXZ; }
    float       MaxSpeedY() const  { return m_fMaxSpeedY; }
};

// The game's collision volume: the position rides 2 units above the volume's foot.
CBoundingBox GameVolume()
{
    CBoundingBox Volume;
    Volume.m_vecMin = D3DXVECTOR3(-3.0f, -2.0f, -3.0f);
    Volume.m_vecMax = D3DXVECTOR3(3.0f, 10.0f, 3.0f);
    return Volume;
}

// Holds key S down (or up) in this thread's keyboard state, as the hooks read it.
void SetKeyS(bool bDown)
{
    // The whole table is read first, because SetKeyboardState replaces all 256 keys and the others
    // must keep their state.
    BYTE nKeys[256];
    GetKeyboardState(nKeys);
    // The high bit of a key's byte means that the key is down.
    nKeys['S'] = bDown ? 0x80 : 0x00;
    SetKeyboardState(nKeys);
}

} // namespace

TEST(CTerrainPlayerHook, LiftsAPlayerBelowTheDrawnGroundToTwoUnitsAboveIt)
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, RandomSamples(21));
    ASSERT_NE(pTerrain, nullptr);
    CDrawnSurface Surface(*pTerrain);

    struct Case { float fX, fZ; const char *pszWhy; };
    // The hook is not told the row's parity and has to derive it from z: 3000.7 / 64 is 46.9 and
    // 3150.2 / 64 is 49.2. With the wrong diagonal it would miss the drawn height on uneven
    // ground.
    const Case cases[] = {
        { 5000.3f, 3000.7f, "row 46, even" },
        { 5020.9f, 3150.2f, "row 49, odd" },
        { 9001.0f, 3270.0f, "row 51, odd" },
    };
    for (const Case &c : cases)
    {
        CObservedPlayer Player;
        Player.SwitchCamera(CAM_FIRST_PERSON);
        Player.SetVolume(GameVolume());
        // Samples are bytes scaled by 16, so no ground lies below 0 and y = -100 is under it
        // wherever the point is.
        Player.SetPosition(D3DXVECTOR3(c.fX, -100.0f, c.fZ));
        Player.SetVelocity(D3DXVECTOR3(5.0f, -70.0f, 7.0f));
        CTerrain::UpdatePlayer(pTerrain.get(), &Player, 0.02f);

        float fGround = 0.0f;
        ASSERT_TRUE(Surface.HeightAt(c.fX, c.fZ, &fGround));
        EXPECT_NEAR(Player.GetPosition().y, fGround + 2.0f, 0.01f) << c.pszWhy;
        // The hook is given a velocity and a time step, yet x stays exact: it corrects the
        // position and does not move the player along.
        EXPECT_EQ(Player.GetPosition().x, c.fX) << c.pszWhy;
        EXPECT_EQ(Player.GetVelocity(), D3DXVECTOR3(5.0f, 0.0f, 7.0f)) << c.pszWhy << ": only the fall stops";
        EXPECT_NEAR(Player.GetCamera()->GetPosition().y, Player.GetPosition().y, 0.01f)
            << c.pszWhy << ": the first-person camera rises with the player";

        // Above the ground nothing is touched.
        Player.SetPosition(D3DXVECTOR3(c.fX, fGround + 500.0f, c.fZ));
        Player.SetVelocity(D3DXVECTOR3(1.0f, -3.0f, 2.0f));
        CTerrain::UpdatePlayer(pTerrain.get(), &Player, 0.02f);
        EXPECT_EQ(Player.GetPosition().y, fGround + 500.0f) << c.pszWhy;
        EXPECT_EQ(Player.GetVelocity(), D3DXVECTOR3(1.0f, -3.0f, 2.0f)) << c.pszWhy;
    }

    // Registered with the player, the hook runs inside its update.
    CObservedPlayer Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.SetVolume(GameVolume());
    // The terrain is handed over as the hook's context and comes back as its first argument, so it
    // has to outlive the player's updates.
    Player.AddPlayerUpdateHook(CTerrain::UpdatePlayer, pTerrain.get());
    Player.SetPosition(D3DXVECTOR3(5000.0f, -100.0f, 3000.0f));
    Player.Update(0.02f);
    // 3000 / 64 is 46.9, an even row, so the query takes the plain split.
    EXPECT_NEAR(Player.GetPosition().y, pTerrain->GetHeight(5000.0f, 3000.0f, false) + 2.0f, 0.01f);

    // Without a terrain the hook leaves a player under the ground as it is, presets included; without a
    // player it has nothing to reach and returns.
    Player.SetPosition(D3DXVECTOR3(5000.0f, -100.0f, 3000.0f));
    Player.SetVelocity(D3DXVECTOR3(5.0f, -70.0f, 7.0f));
    // A friction of 9 differs from the 250 the hook sets in first person, so it would show if the
    // presets were written.
    Player.SetFriction(9.0f);
    CTerrain::UpdatePlayer(NULL, &Player, 0.02f);
    EXPECT_EQ(Player.GetPosition(), D3DXVECTOR3(5000.0f, -100.0f, 3000.0f));
    EXPECT_EQ(Player.GetVelocity(), D3DXVECTOR3(5.0f, -70.0f, 7.0f));
    EXPECT_EQ(Player.Friction(), 9.0f);
    // Nothing is expected of this call except that it returns.
    CTerrain::UpdatePlayer(pTerrain.get(), NULL, 0.02f);
}

TEST(CTerrainPlayerHook, SwimsBelowTheWaterLineInFirstPersonOnly)
{
    // Ground at 160, well below the water at 864.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(129, 129, [](ULONG, ULONG) { return (BYTE)10; });
    ASSERT_NE(pTerrain, nullptr);
    // The presets are chosen against the water line in world units, here a level of 54 times 16
    // units per step.
    ASSERT_EQ(WATER_LEVEL * pTerrain->m_vecScale.y, 864.0f);

    struct Case { CAMERA_MODE Mode; float fY; bool bKeyS; float fFriction, fGravity, fMaxXZ, fMaxY; const char *pszWhy; };
    // The comparison is strict: 863.9 swims, while exactly 864 walks. Each height here is also
    // above 162, where the ground would lift the player, so only the presets are at work.
    const Case cases[] = {
        { CAM_FIRST_PERSON, 863.9f, false, 250.0f, -260.0f,  40.0f,  60.0f, "just under the water: swim" },
        { CAM_FIRST_PERSON, 864.0f, false, 250.0f, -500.0f, 125.0f, 400.0f, "on the water line: walk" },
        { CAM_FIRST_PERSON, 300.0f, true,  250.0f,    0.0f,  40.0f,  60.0f, "key S under water: no gravity" },
        { CAM_FIRST_PERSON, 900.0f, true,  250.0f, -500.0f, 125.0f, 400.0f, "key S above water: walk" },
        { CAM_THIRD_PERSON, 300.0f, false,   9.0f,   -1.0f,   1.0f,   2.0f, "third person keeps its preset" },
        { CAM_SPACE_CRAFT,  300.0f, false,   9.0f,   -1.0f,   1.0f,   2.0f, "space craft keeps its preset" },
    };
    for (const Case &c : cases)
    {
        CObservedPlayer Player;
        Player.SwitchCamera(c.Mode);
        Player.SetVolume(GameVolume());
        Player.SetPosition(D3DXVECTOR3(5000.0f, c.fY, 5000.0f));
        // These four markers match none of the values the hook writes, so the last two cases prove
        // that it wrote nothing.
        Player.SetFriction(9.0f);
        Player.SetGravity(D3DXVECTOR3(0.0f, -1.0f, 0.0f));
        Player.SetMaxSpeedXZ(1.0f);
        Player.SetMaxSpeedY(2.0f);
        SetKeyS(c.bKeyS);
        CTerrain::UpdatePlayer(pTerrain.get(), &Player, 0.02f);
        // The keyboard state belongs to the thread and outlives this case, so the key goes up
        // again at once.
        SetKeyS(false);

        EXPECT_EQ(Player.Friction(), c.fFriction) << c.pszWhy;
        EXPECT_EQ(Player.Gravity(), D3DXVECTOR3(0.0f, c.fGravity, 0.0f)) << c.pszWhy;
        EXPECT_EQ(Player.MaxSpeedXZ(), c.fMaxXZ) << c.pszWhy;
        EXPECT_EQ(Player.MaxSpeedY(), c.fMaxY) << c.pszWhy;
    }

    // A third-person player under the ground is still lifted.
    CObservedPlayer Player;
    Player.SwitchCamera(CAM_THIRD_PERSON);
    Player.SetVolume(GameVolume());
    Player.SetPosition(D3DXVECTOR3(5000.0f, 100.0f, 5000.0f));
    CTerrain::UpdatePlayer(pTerrain.get(), &Player, 0.02f);
    // Flat ground at 10 x 16 = 160 plus the 2 units, in any split, so the comparison can be exact.
    EXPECT_EQ(Player.GetPosition().y, 162.0f);
}

TEST(CTerrainCameraHook, LiftsTheFollowCameraAboveTheGroundAndAimsItAtThePlayer)
{
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(129, 129, RandomSamples(17));
    ASSERT_NE(pTerrain, nullptr);
    CDrawnSurface Surface(*pTerrain);
    const D3DXVECTOR3 vecPlayer(6000.0f, 5000.0f, 6400.0f);
    const D3DXVECTOR3 vecBelow(6200.5f, -300.0f, 6530.5f);      // z in row 51, odd
    float fGround = 0.0f;
    // The row is 6530.5 / 128 = 51.02, as a 129 map has cells of 128 units.
    ASSERT_TRUE(Surface.HeightAt(vecBelow.x, vecBelow.z, &fGround));

    CPlayer Player;
    Player.SwitchCamera(CAM_THIRD_PERSON);
    Player.SetPosition(vecPlayer);
    CCamera *pCamera = Player.GetCamera();
    pCamera->SetVolume(GameVolume());
    pCamera->SetPosition(vecBelow);
    CTerrain::UpdateCamera(pTerrain.get(), pCamera, 0.02f);

    const D3DXVECTOR3 vecCamera = pCamera->GetPosition();
    EXPECT_NEAR(vecCamera.y, fGround + 2.0f, 0.01f);
    EXPECT_EQ(vecCamera.x, vecBelow.x);
    // The direction is taken from the lifted position. A hook that aimed first and lifted
    // afterwards would look past the player. Two unit vectors have a dot product of 1 only when
    // they point the same way.
    D3DXVECTOR3 vecToPlayer = vecPlayer - vecCamera;
    D3DXVec3Normalize(&vecToPlayer, &vecToPlayer);
    EXPECT_NEAR(D3DXVec3Dot(&vecToPlayer, &pCamera->GetLook()), 1.0f, 1e-5f) << "looks at the player";

    // Above the ground it is only aimed.
    const D3DXVECTOR3 vecAbove(5800.0f, 4000.0f, 6000.0f);
    pCamera->SetPosition(vecAbove);
    CTerrain::UpdateCamera(pTerrain.get(), pCamera, 0.02f);
    EXPECT_EQ(pCamera->GetPosition(), vecAbove);
    vecToPlayer = vecPlayer - vecAbove;
    D3DXVec3Normalize(&vecToPlayer, &vecToPlayer);
    EXPECT_NEAR(D3DXVec3Dot(&vecToPlayer, &pCamera->GetLook()), 1.0f, 1e-5f);

    // The other cameras are left alone, under the ground or not.
    for (CAMERA_MODE Mode : { CAM_FIRST_PERSON, CAM_SPACE_CRAFT })
    {
        CPlayer Other;
        Other.SwitchCamera(Mode);
        CCamera *pOther = Other.GetCamera();
        pOther->SetVolume(GameVolume());
        pOther->SetPosition(vecBelow);
        // The look is taken after the camera has been placed, so the comparison covers the hook
        // alone.
        const D3DXVECTOR3 vecLook = pOther->GetLook();
        CTerrain::UpdateCamera(pTerrain.get(), pOther, 0.02f);
        EXPECT_EQ(pOther->GetPosition(), vecBelow) << "mode " << Mode;
        EXPECT_EQ(pOther->GetLook(), vecLook) << "mode " << Mode;
    }
    // Without a terrain the follow camera stays under the ground, aimed as it was; without a camera the
    // hook has nothing to reach and returns.
    pCamera->SetPosition(vecBelow);
    // This look still belongs to the aim from vecAbove. Aiming again from vecBelow would change
    // it, so equality shows that the hook did not aim.
    const D3DXVECTOR3 vecLookBefore = pCamera->GetLook();
    CTerrain::UpdateCamera(NULL, pCamera, 0.02f);
    EXPECT_EQ(pCamera->GetPosition(), vecBelow);
    EXPECT_EQ(pCamera->GetLook(), vecLookBefore);
    CTerrain::UpdateCamera(pTerrain.get(), NULL, 0.02f);
}
