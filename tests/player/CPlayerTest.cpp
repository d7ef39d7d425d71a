/*
 * Checks the player's public behaviour with small numeric tables: default state, hook tables,
 * walking limits, camera following, velocity limits, friction and rotation. Most tests build a
 * fresh player, put it at a known place, make one or two calls and compare the result with values
 * worked out by hand. The hook functions below write into a HOOK_LOG handed over as their context
 * pointer, so a test can see what the player looked like in the middle of Update, before later
 * steps change it. Walking tests also control the keyboard, because MoveInDirection depends on its
 * state.
 */
#include "PlayerTestSupport.h"
#include <vector>

namespace {

// What the hooks saw, in the order they ran.
struct HOOK_LOG
{
    // Each hook pushes its own number: 1 RecordPlayer, 2 RecordCamera, 3 RecordOther, 4
    // AddAnotherHook. The sequence therefore shows the order in which they ran.
    std::vector<int>         Calls;
    std::vector<D3DXVECTOR3> Positions;
    std::vector<D3DXVECTOR3> Velocities;
    // Filled by both the player hook and the camera hook. With one of each on a player that has a
    // camera, one Update leaves the player hook's view in entry 0 and the camera hook's in entry
    // 1.
    std::vector<D3DXVECTOR3> CameraPositions;
    CPlayer                 *pPlayer;
};

// Takes its values while Update is still running, which is how the physics tests see the velocity
// before friction and the camera before it follows.
void RecordPlayer(LPVOID pContext, CPlayer *pPlayer, float)
{
    // The context is cast without a check, so the pointer registered with this hook must be a
    // HOOK_LOG that outlives the updates.
    HOOK_LOG *pLog = (HOOK_LOG *)pContext;
    pLog->Calls.push_back(1);
    pLog->Positions.push_back(pPlayer->GetPosition());
    pLog->Velocities.push_back(pPlayer->GetVelocity());
    // A player that has not switched to a view has no camera; the call is then logged without a
    // camera position.
    if (pPlayer->GetCamera()) pLog->CameraPositions.push_back(pPlayer->GetCamera()->GetPosition());
}

void RecordCamera(LPVOID pContext, CCamera *pCamera, float)
{
    HOOK_LOG *pLog = (HOOK_LOG *)pContext;
    pLog->Calls.push_back(2);
    // The camera hook is expected to run for a player without a camera too. Its number is logged
    // either way, the position only when there is a camera.
    if (pCamera) pLog->CameraPositions.push_back(pCamera->GetPosition());
}

// Touches nothing but Calls, so it can fill a table hundreds of times and be counted afterwards.
void RecordOther(LPVOID pContext, CPlayer *, float)
{
    ((HOOK_LOG *)pContext)->Calls.push_back(3);
}

// A ground clamp as the terrain makes it: stops the fall.
void StopFalling(LPVOID, CPlayer *pPlayer, float)
{
    // Only y is cleared; the horizontal part stays for the friction step that follows the hooks.
    // No context is used, so it may be registered with NULL.
    D3DXVECTOR3 vecVelocity = pPlayer->GetVelocity();
    vecVelocity.y = 0.0f;
    pPlayer->SetVelocity(vecVelocity);
}

void AddAnotherHook(LPVOID pContext, CPlayer *pPlayer, float)
{
    HOOK_LOG *pLog = (HOOK_LOG *)pContext;
    pLog->Calls.push_back(4);
    // The size is 1 only right after this hook's own first entry, so RecordOther is registered
    // once and not again on later calls. It gets the same log, which puts both numbers in one
    // sequence.
    if (pLog->Calls.size() == 1) pPlayer->AddPlayerUpdateHook(RecordOther, pContext);
}

// A player in the first-person view with no physics of its own, standing at vecPos.
void StandStill(CPlayer &Player, const D3DXVECTOR3 &vecPos)
{
    // The camera has to exist before SetPosition, which carries a first-person camera along with
    // the player. With friction and gravity at zero, a later Update changes the velocity only by
    // what a test sets itself.
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.SetFriction(0.0f);
    Player.SetGravity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Player.SetPosition(vecPos);
}

// Makes this exe's imported GetKeyboardState fail while it lives: the real call does not fail for a
// valid buffer on a thread of a desktop, so the import is pointed at a failing stand-in.
extern "C" BOOL (WINAPI *ImportedGetKeyboardState)(PBYTE) __asm__("__imp__GetKeyboardState@4");

// Must keep the WINAPI convention and the single pointer parameter: callers reach it through the
// import slot, and under stdcall the called function removes the argument from the stack. The
// buffer is left unwritten.
BOOL WINAPI FailingGetKeyboardState(PBYTE)
{
    return FALSE;
}

// Swaps the import pointer for the length of a scope. The destructor puts it back even when a
// failed ASSERT leaves the test early, so later tests read the keyboard normally again.
class CFailingKeyboardRead
{
public:
    // The initializer reads the current pointer before the body overwrites it. The other way
    // round, the failing function would be saved and the real one lost.
    CFailingKeyboardRead() : m_pfnSaved(ImportedGetKeyboardState) { Patch(FailingGetKeyboardState); }
    ~CFailingKeyboardRead() { Patch(m_pfnSaved); }

private:
    void Patch(BOOL (WINAPI *pfnRead)(PBYTE))
    {
        DWORD nOldProtect = 0;
        // The page holding import pointers is normally read-only, so it has to be made writable
        // before the assignment; a plain write could fault.
        VirtualProtect(&ImportedGetKeyboardState, sizeof(ImportedGetKeyboardState), PAGE_READWRITE, &nOldProtect);
        ImportedGetKeyboardState = pfnRead;
        // Puts the former protection back. The same variable also receives the replaced value,
        // because VirtualProtect fails without a place to store it.
        VirtualProtect(&ImportedGetKeyboardState, sizeof(ImportedGetKeyboardState), nOldProtect, &nOldProtect);
    }

    // The pointer found at construction, written back by the destructor.
    BOOL (WINAPI *m_pfnSaved)(PBYTE);
};

} // namespace

// Exact comparison is fine here, as these defaults are whole numbers that a float holds exactly.
TEST(CPlayerState, StartsWithTheDocumentedValues)
{
    CPlayerProbe Player;
    EXPECT_TRUE(Player.GetPosition() == D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(Player.GetUp() == D3DXVECTOR3(0, 1, 0));
    EXPECT_TRUE(Player.GetRight() == D3DXVECTOR3(1, 0, 0));
    EXPECT_TRUE(Player.GetLook() == D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(Player.m_fMaxSpeedXZ, 125.0f);
    EXPECT_EQ(Player.m_fMaxSpeedY, 125.0f);
    EXPECT_EQ(Player.m_fFriction, 250.0f);
    EXPECT_EQ(Player.m_fCameraLag, 0.0f);
    EXPECT_EQ(Player.GetCamera(), nullptr);
    // Mode 0 goes with the null camera: no view has been chosen until SwitchCamera is called.
    EXPECT_EQ(Player.m_CameraMode, 0);
    EXPECT_EQ(Player.m_nPlayerHooks, 0);
    EXPECT_EQ(Player.m_nCameraHooks, 0);
    EXPECT_TRUE(Player.GetVolume().m_vecMin == D3DXVECTOR3(0, 0, 0));
}

// A hook is identified by function and context together. The test follows that rule through
// removal, duplicates and a full table.
TEST(CPlayerHooks, AddRemoveKeepOrderAndAFullTableRefusesMore)
{
    CPlayerProbe Player;
    HOOK_LOG A, B, C, NeverAdded;
    // One function with three contexts makes three separate entries, so the order can be read from
    // the context pointers.
    Player.AddPlayerUpdateHook(RecordPlayer, &A);
    Player.AddPlayerUpdateHook(RecordPlayer, &B);
    Player.AddPlayerUpdateHook(RecordPlayer, &C);
    // Two near misses: here the function matches but not the context, in the next line the context
    // matches but not the function. Neither may remove an entry.
    Player.RemovePlayerUpdateHook(RecordPlayer, &NeverAdded);
    Player.RemovePlayerUpdateHook(RecordOther, &A);
    EXPECT_EQ(Player.m_nPlayerHooks, 3) << "a pair never added removes nothing";

    Player.RemovePlayerUpdateHook(RecordPlayer, &A);
    ASSERT_EQ(Player.m_nPlayerHooks, 2);
    // Removing the first entry moves the others down without swapping them: B goes from slot 1 to
    // 0 and C from 2 to 1.
    EXPECT_EQ(Player.m_PlayerHooks[0].pContext, &B);
    EXPECT_EQ(Player.m_PlayerHooks[1].pContext, &C);

    Player.AddCameraUpdateHook(RecordCamera, &A);
    Player.AddCameraUpdateHook(RecordCamera, &A);
    Player.RemoveCameraUpdateHook(RecordCamera, &A);
    EXPECT_EQ(Player.m_nCameraHooks, 1) << "a pair added twice is removed once";

    // Fill both tables past their 255 entries: the extra adds are refused and nothing beyond is written.
    HOOK_LOG Extra;
    // The player table already holds B and C, so 253 of these 300 adds fit. The camera table holds
    // one entry, so 254 of the next 300 fit.
    for (int i = 0; i < 300; ++i) Player.AddPlayerUpdateHook(RecordOther, &Extra);
    for (int i = 0; i < 300; ++i) Player.AddCameraUpdateHook(RecordCamera, &Extra);
    EXPECT_EQ(Player.m_nPlayerHooks, MAX_HOOKS);
    EXPECT_EQ(Player.m_nCameraHooks, MAX_HOOKS);
    EXPECT_EQ(Player.m_CameraHooks[0].pContext, &A) << "the player table did not run into the camera table";
    EXPECT_EQ(Player.m_PlayerHooks[0].pContext, &B);

    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.Update(0.01f);
    // Extra gets one number per stored hook: 253 from the player table and 254 from the camera
    // table, 507 in all, which is 2 x 255 - 3. The 3 are the entries that log to A, B and C.
    EXPECT_EQ(Extra.Calls.size(), 2u * MAX_HOOKS - 3) << "every stored hook ran, the refused ones did not";
}

// Pins that the hook loop looks at the current count on each round. A loop over a count taken at
// the start would leave only the 4 in the log.
TEST(CPlayerHooks, AHookAddedDuringTheUpdateRunsInTheSamePass)
{
    CPlayer Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    HOOK_LOG Log;
    Player.AddPlayerUpdateHook(AddAnotherHook, &Log);
    Player.Update(0.01f);
    EXPECT_EQ(Log.Calls, (std::vector<int>{ 4, 3 }));
}

TEST(CPlayerWalking, StaysInsideTheWorldSquareAndOutOfBlockedAreas)
{
    // A step of 10 units per flag (distance 100, a tenth of it), from the start towards the test point.
    struct Case { D3DXVECTOR3 vecStart; ULONG nDirection; D3DXVECTOR3 vecShift; const char *pszWhy; };
    // The two kinds of limit act differently. At the world's edges, 1000 and 15000, only the
    // offending axis is dropped, while a blocked area cancels the whole step. Bounds themselves
    // are still allowed: from x = 1988 a step ends on 1998 and passes, from 1989 it ends on 1999
    // and is refused. The tree cases end at z = 7000, where x = 1630 is 130 away and 1629.9 is too
    // near.
    const Case cases[] = {
        { { 990, 900, 5000 },     MOVE_RIGHT,                { 10, 0, 0 },  "x = 1000 is inside"                   },
        { { 1009.9f, 900, 5000 }, MOVE_LEFT | MOVE_FORWARD,  { 0, 0, 10 },  "x = 999.9 drops x only"               },
        { { 14990, 900, 5000 },   MOVE_RIGHT,                { 10, 0, 0 },  "x = 15000 is inside"                  },
        { { 14990.1f, 900, 5000 }, MOVE_RIGHT | MOVE_FORWARD, { 0, 0, 10 }, "x = 15000.1 drops x only"             },
        { { 5000, 900, 990 },     MOVE_FORWARD,              { 0, 0, 10 },  "z = 1000 is inside"                   },
        { { 5000, 900, 999.9f },  MOVE_BACKWARD | MOVE_RIGHT, { 10, 0, 0 }, "z = 989.9 drops z only"               },
        { { 5000, 900, 14990 },   MOVE_FORWARD,              { 0, 0, 10 },  "z = 15000 is inside"                  },
        { { 5000, 900, 14990.1f }, MOVE_FORWARD | MOVE_LEFT, { -10, 0, 0 }, "z = 15000.1 drops z only"             },
        { { 3000, 900, 3990 },    MOVE_FORWARD | MOVE_RIGHT, { 0, 0, 0 },   "inside building A: the whole step"    },
        { { 3992, 900, 3990 },    MOVE_RIGHT,                { 10, 0, 0 },  "x = 4002, building A's bound"         },
        { { 1988, 900, 3990 },    MOVE_RIGHT,                { 10, 0, 0 },  "x = 1998, building A's bound"         },
        { { 1989, 900, 3990 },    MOVE_RIGHT,                { 0, 0, 0 },   "x = 1999, inside building A"          },
        { { 3000, 900, 2988 },    MOVE_FORWARD,              { 0, 0, 10 },  "z = 2998, building A's bound"         },
        { { 3000, 900, 5012 },    MOVE_BACKWARD,             { 0, 0, -10 }, "z = 5002, building A's bound"         },
        { { 7000, 900, 3990 },    MOVE_FORWARD,              { 0, 0, 0 },   "inside building B"                    },
        { { 8012, 900, 3990 },    MOVE_LEFT,                 { -10, 0, 0 }, "x = 8002, building B's bound"         },
        { { 1630, 900, 6990 },    MOVE_FORWARD,              { 0, 0, 10 },  "exactly 130 from the tree"            },
        { { 1629.9f, 900, 6990 }, MOVE_FORWARD,              { 0, 0, 0 },   "129.9 from the tree"                  },
        { { 5000, 900, 5000 },    MOVE_FORWARD | MOVE_BACKWARD, { 0, 0, 0 }, "opposite flags cancel"               },
        { { 5000, 900, 5000 },    MOVE_FORWARD | MOVE_LEFT,  { -10, 0, 10 }, "crossing flags step diagonally"      },
    };
    // Must live through the whole loop: MoveInDirection looks at the keyboard, and a held S would
    // add a rise to the expected shifts.
    CHeldKeys NoKeys;
    for (const Case &c : cases)
    {
        CPlayer Player;
        StandStill(Player, c.vecStart);
        const D3DXVECTOR3 vecCameraStart = Player.GetCamera()->GetPosition();

        Player.MoveInDirection(c.nDirection, 100.0f, true);
        // Shifts are compared with a tolerance because coordinates near 15000 have float steps of
        // about 0.001.
        EXPECT_TRUE(VecNear(Player.GetPosition() - c.vecStart, c.vecShift, 1e-3f)) << c.pszWhy;
        // The first-person camera must make the same shift as the player, including a dropped axis
        // or a cancelled step.
        EXPECT_TRUE(VecNear(Player.GetCamera()->GetPosition() - vecCameraStart, c.vecShift, 1e-3f)) << c.pszWhy;
    }
}

TEST(CPlayerWalking, KeySRisesByAFixedStepPerCallBelowTheShore)
{
    struct Case { D3DXVECTOR3 vecStart; ULONG nDirection; BYTE nKeyState; D3DXVECTOR3 vecShift; const char *pszWhy; };
    // The height is tested before the rise, not after: a start at 871.9 still gets the full 2.5
    // and ends at 874.4, while a start at 872 gets nothing. A blocked or cancelled step loses its
    // horizontal part only.
    const Case cases[] = {
        { { 5000, 860, 5000 },  0,                            0x80, { 0, 2.5f, 0 }, "no direction: rises alone" },
        { { 5000, 871.9f, 5000 }, 0,                          0x80, { 0, 2.5f, 0 }, "just below 872"            },
        { { 5000, 872, 5000 },  0,                            0x80, { 0, 0, 0 },    "at 872 no more"            },
        { { 5000, 860, 5000 },  MOVE_FORWARD | MOVE_BACKWARD, 0x80, { 0, 2.5f, 0 }, "cancelled step, still rises" },
        { { 5000, 860, 5000 },  MOVE_FORWARD,                 0x80, { 0, 2.5f, 10 }, "rises while walking"      },
        { { 3000, 860, 3990 },  MOVE_FORWARD,                 0x80, { 0, 2.5f, 0 }, "blocked step, still rises" },
        { { 5000, 860, 5000 },  0,                            0x01, { 0, 0, 0 },    "the toggle bit alone is not held" },
    };
    for (const Case &c : cases)
    {
        // The key state is set before the player moves and holds for this one case. 0x80 is the
        // bit for a key that is down, 0x01 the toggle bit.
        CHeldKeys Keys("S", c.nKeyState);
        CPlayer Player;
        StandStill(Player, c.vecStart);
        Player.MoveInDirection(c.nDirection, 100.0f, true);
        EXPECT_TRUE(VecNear(Player.GetPosition() - c.vecStart, c.vecShift, 1e-3f)) << c.pszWhy;
    }

    // Per call, not per second: the distance given does not matter, and two calls rise twice.
    CHeldKeys Keys("S");
    CPlayer Player;
    StandStill(Player, D3DXVECTOR3(5000.0f, 860.0f, 5000.0f));
    // 860 + 2.5 + 2.5 = 865, although the two distances differ by a factor of a million.
    Player.MoveInDirection(0, 0.001f, true);
    Player.MoveInDirection(0, 1000.0f, true);
    EXPECT_NEAR(Player.GetPosition().y, 865.0f, 1e-3f);

    // A forward step that climbs has its own vertical part replaced by the rise.
    CPlayerProbe Flyer;
    StandStill(Flyer, D3DXVECTOR3(5000.0f, 860.0f, 5000.0f));
    // The look vector is tilted upwards, so a step of 10 along it is (0, 8, 6). The 8 gives way to
    // the rise of 2.5, which leaves y = 862.5 and z = 5006; adding both would give 870.5.
    Flyer.SetAxes(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0.6f, -0.8f), D3DXVECTOR3(0, 0.8f, 0.6f));
    Flyer.MoveInDirection(MOVE_FORWARD, 100.0f, true);
    EXPECT_TRUE(VecNear(Flyer.GetPosition(), D3DXVECTOR3(5000.0f, 862.5f, 5006.0f), 1e-3f));
}

TEST(CPlayerWalking, AFailedKeyboardReadDropsTheWholeStep)
{
    CHeldKeys Keys("S");
    CPlayer Player;
    StandStill(Player, D3DXVECTOR3(5000.0f, 860.0f, 5000.0f));
    {
        // The inner block bounds the failure: the real function is back at its closing brace,
        // before the second move.
        CFailingKeyboardRead Failing;
        BYTE KeyState[256];
        // Proves that the patched import is the one this program calls; without that the check of
        // the position would say nothing about failed reads.
        ASSERT_FALSE(GetKeyboardState(KeyState)) << "the read is made to fail";
        Player.MoveInDirection(MOVE_FORWARD, 100.0f, true);
    }
    // Compared exactly, since neither the step nor the rise may be applied.
    EXPECT_TRUE(Player.GetPosition() == D3DXVECTOR3(5000.0f, 860.0f, 5000.0f));

    // The same call with a working read moves by both parts, rise 2.5 and step 10, so the earlier
    // standstill came from the failed read.
    Player.MoveInDirection(MOVE_FORWARD, 100.0f, true);
    EXPECT_TRUE(VecNear(Player.GetPosition(), D3DXVECTOR3(5000.0f, 862.5f, 5010.0f), 1e-3f)) << "read restored";
}

TEST(CPlayerWalking, PositionAndOffsetCarryTheFirstPersonCamera)
{
    CPlayer Player;
    Player.SetCameraOffset(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
    EXPECT_TRUE(Player.GetCameraOffset() == D3DXVECTOR3(0.0f, 10.0f, 0.0f)) << "stored without a camera";

    Player.SwitchCamera(CAM_FIRST_PERSON);
    // Given again after the switch, so the heights below do not depend on whether the switch keeps
    // the earlier offset.
    Player.SetCameraOffset(D3DXVECTOR3(0.0f, 10.0f, 0.0f));
    Player.SetPosition(D3DXVECTOR3(1500.0f, 400.0f, 1500.0f));
    // Camera height is player height plus offset: 400 + 10 = 410. The move by 7 then lifts both,
    // to 407 and 417.
    EXPECT_TRUE(VecNear(Player.GetCamera()->GetPosition(), D3DXVECTOR3(1500.0f, 410.0f, 1500.0f), 1e-4f));
    Player.Move(D3DXVECTOR3(0.0f, 7.0f, 0.0f), false);
    EXPECT_TRUE(VecNear(Player.GetCamera()->GetPosition(), D3DXVECTOR3(1500.0f, 417.0f, 1500.0f), 1e-4f));

    // A shift into the velocity moves nothing yet.
    Player.Move(D3DXVECTOR3(0.0f, 50.0f, 0.0f), true);
    // With true as the second argument the shift is added to the velocity, which was zero. The
    // position stays at 407 until an Update uses that velocity.
    EXPECT_TRUE(Player.GetVelocity() == D3DXVECTOR3(0.0f, 50.0f, 0.0f));
    EXPECT_TRUE(VecNear(Player.GetPosition(), D3DXVECTOR3(1500.0f, 407.0f, 1500.0f), 1e-4f));
}

TEST(CPlayerWithoutCamera, MovesWithoutTouchingACamera)
{
    CHeldKeys NoKeys;
    CPlayer Player;
    // Set by hand instead of through StandStill, which would switch to a view and create a camera.
    Player.SetGravity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Player.SetFriction(0.0f);

    Player.SetPosition(D3DXVECTOR3(5000.0f, 900.0f, 5000.0f));
    Player.Move(D3DXVECTOR3(1.0f, 2.0f, 3.0f), false);
    EXPECT_TRUE(VecNear(Player.GetPosition(), D3DXVECTOR3(5001.0f, 902.0f, 5003.0f), 1e-3f));
    Player.MoveInDirection(MOVE_FORWARD, 100.0f, true);
    EXPECT_TRUE(VecNear(Player.GetPosition(), D3DXVECTOR3(5001.0f, 902.0f, 5013.0f), 1e-3f));

    HOOK_LOG Log;
    Player.AddPlayerUpdateHook(RecordPlayer, &Log);
    Player.AddCameraUpdateHook(RecordCamera, &Log);
    Player.SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    Player.Update(0.5f);
    // Velocity 10 for 0.5 s adds 5 to z = 5013.
    EXPECT_TRUE(VecNear(Player.GetPosition(), D3DXVECTOR3(5001.0f, 902.0f, 5018.0f), 1e-3f));
    EXPECT_EQ(Log.Calls, (std::vector<int>{ 1, 2 })) << "both hooks still run";
    EXPECT_EQ(Player.GetCamera(), nullptr);
}

TEST(CPlayerPhysics, SpeedLimitsCutHorizontalAndVerticalVelocityApart)
{
    struct Case { D3DXVECTOR3 vecVelocity, vecGravity; float fMaxXZ, fMaxY; D3DXVECTOR3 vecLimited; const char *pszWhy; };
    // The third case has a horizontal speed of 141.42, so both parts are scaled by 125 / 141.42
    // and become 88.388. In the last one gravity adds -500 x 0.1 = -50 to -390, and the resulting
    // -440 is cut to -400.
    const Case cases[] = {
        { { 200, 0, 0 },   { 0, 0, 0 },    125, 125, { 125, 0, 0 },              "horizontal cut"         },
        { { 0, -900, 0 },  { 0, 0, 0 },    125, 400, { 0, -400, 0 },             "vertical cut"           },
        { { 100, 0, 100 }, { 0, 0, 0 },    125, 400, { 88.388348f, 0, 88.388348f }, "direction kept"      },
        { { 100, -900, 0 }, { 0, 0, 0 },   125, 400, { 100, -400, 0 },           "a fall does not slow walking" },
        { { 30, 0, 40 },   { 0, 0, 0 },    125, 400, { 30, 0, 40 },              "below both limits"      },
        { { 0, -390, 0 },  { 0, -500, 0 }, 125, 400, { 0, -400, 0 },             "gravity first, then the limit" },
    };
    for (const Case &c : cases)
    {
        CPlayer Player;
        // Comes before the other setters because it zeroes gravity and friction, which the case
        // then sets to its own values.
        StandStill(Player, D3DXVECTOR3(5000.0f, 900.0f, 5000.0f));
        Player.SetGravity(c.vecGravity);
        Player.SetMaxSpeedXZ(c.fMaxXZ);
        Player.SetMaxSpeedY(c.fMaxY);
        // Friction is on to show that the hook runs ahead of it: 0.1 s of it would take 25 off the
        // speed, and the logged velocity must not show that.
        Player.SetFriction(250.0f);
        Player.SetVelocity(c.vecVelocity);
        HOOK_LOG Log;
        Player.AddPlayerUpdateHook(RecordPlayer, &Log);

        Player.Update(0.1f);
        // An ASSERT, because the next lines read entry 0 of the log.
        ASSERT_EQ(Log.Velocities.size(), 1u);
        EXPECT_TRUE(VecNear(Log.Velocities[0], c.vecLimited, 1e-3f)) << c.pszWhy << ": limited before the move";
        EXPECT_TRUE(VecNear(Log.Positions[0], D3DXVECTOR3(5000.0f, 900.0f, 5000.0f) + c.vecLimited * 0.1f, 1e-3f))
            << c.pszWhy << ": the hook sees this frame's position";
    }
}

TEST(CPlayerPhysics, FrictionStopsWithoutReversingAndLeavesRestAtRest)
{
    struct Case { D3DXVECTOR3 vecVelocity; D3DXVECTOR3 vecAfter; float fTolerance; const char *pszWhy; };
    // One frame removes 250 x 0.1 = 25 from the speed, measured over the whole vector. 100 becomes
    // 75; 10 and the length 5.39 of (3, -2, 4) are below 25 and end at zero instead of turning
    // round. Rest is its own case, as a zero vector has no direction to brake along.
    const Case cases[] = {
        { { 100, 0, 0 },  { 75, 0, 0 },  1e-4f, "slowed by friction x time"            },
        { { 10, 0, 0 },   { 0, 0, 0 },   0.0f,  "slower than a frame of friction: stops" },
        { { 3, -2, 4 },   { 0, 0, 0 },   1e-5f, "all three components together"        },
        { { 0, 0, 0 },    { 0, 0, 0 },   0.0f,  "at rest stays exactly at rest"         },
    };
    for (const Case &c : cases)
    {
        CPlayer Player;
        StandStill(Player, D3DXVECTOR3(5000.0f, 900.0f, 5000.0f));
        Player.SetFriction(250.0f);
        Player.SetVelocity(c.vecVelocity);
        Player.Update(0.1f);
        EXPECT_TRUE(VecNear(Player.GetVelocity(), c.vecAfter, c.fTolerance)) << c.pszWhy;
    }
}

TEST(CPlayerPhysics, UpdateRunsPlayerHooksThenTheCameraThenCameraHooksThenFriction)
{
    CPlayer Player;
    StandStill(Player, D3DXVECTOR3(5000.0f, 900.0f, 5000.0f));
    // Set before the switch, so that the follow camera starts at (5000, 940, 4940).
    Player.SetCameraOffset(D3DXVECTOR3(0.0f, 40.0f, -60.0f));
    Player.SwitchCamera(CAM_THIRD_PERSON);
    Player.SetCameraLag(0.0f);
    Player.SetFriction(250.0f);
    Player.SetGravity(D3DXVECTOR3(0.0f, -500.0f, 0.0f));
    Player.SetMaxSpeedY(400.0f);
    Player.SetVelocity(D3DXVECTOR3(100.0f, 0.0f, 0.0f));

    HOOK_LOG Log;
    Player.AddPlayerUpdateHook(RecordPlayer, &Log);
    // Registered after RecordPlayer on purpose: hooks run in order of registration, so the log
    // still sees the fall of -50 that this one clears.
    Player.AddPlayerUpdateHook(StopFalling, NULL);
    Player.AddCameraUpdateHook(RecordCamera, &Log);
    Player.Move(D3DXVECTOR3(0.0f, 0.0f, 100.0f), false);   // the follow camera is left behind by a move
    Player.Update(0.1f);

    EXPECT_EQ(Log.Calls, (std::vector<int>{ 1, 2 }));
    EXPECT_TRUE(VecNear(Log.Velocities[0], D3DXVECTOR3(100.0f, -50.0f, 0.0f), 1e-3f)) << "before friction";
    // The player has already gone on to z = 5100 by now, but the camera still stands at its
    // starting place.
    EXPECT_TRUE(VecNear(Log.CameraPositions[0], D3DXVECTOR3(5000.0f, 940.0f, 4940.0f), 1e-3f))
        << "the player hook runs before the camera follows";
    EXPECT_TRUE(VecNear(Log.CameraPositions[1], Player.GetPosition() + D3DXVECTOR3(0.0f, 40.0f, -60.0f), 1e-3f))
        << "the camera hook runs after it";
    // StopFalling leaves (100, 0, 0), and friction takes 25 off it. If friction came first, it
    // would act on (100, -50, 0) and leave about 77.6 in x.
    EXPECT_TRUE(VecNear(Player.GetVelocity(), D3DXVECTOR3(75.0f, 0.0f, 0.0f), 1e-3f))
        << "friction acts last, on the velocity the hooks left";
}

TEST(CPlayerPhysics, TheFollowCameraClosesTheShareOfTheGapThatThePlayersLagGives)
{
    // The player steps 100 units ahead of its third-person camera; one update of 0.1 s with lag L
    // closes 0.1 / L of the gap, all of it with no lag or when the share would pass the whole.
    struct Case { float fLag; float fCameraZ; const char *pszWhy; };
    // The gap is 100, from z = 4940 to 5040. Lag 0.25 closes 0.1 / 0.25 = 0.4 of it and ends at
    // 4980; lag 0.05 would give a share of 2, which is held at 1 so that the camera does not
    // overshoot.
    const Case cases[] = {
        { 0.0f,  5040.0f, "no lag: the camera snaps into place" },
        { 0.25f, 4980.0f, "lag 0.25: four tenths of the gap" },
        { 0.05f, 5040.0f, "lag 0.05: twice the gap, cut to the whole of it" },
    };
    for (const Case &c : cases)
    {
        CPlayer Player;
        StandStill(Player, D3DXVECTOR3(5000.0f, 900.0f, 5000.0f));
        Player.SetCameraOffset(D3DXVECTOR3(0.0f, 40.0f, -60.0f));
        Player.SwitchCamera(CAM_THIRD_PERSON);
        Player.SetCameraLag(c.fLag);
        ASSERT_TRUE(VecNear(Player.GetCamera()->GetPosition(), D3DXVECTOR3(5000.0f, 940.0f, 4940.0f), 1e-3f)) << c.pszWhy;
        Player.Move(D3DXVECTOR3(0.0f, 0.0f, 100.0f), false);
        // Velocity, gravity and friction are all zero here, so this update moves the camera and
        // not the player.
        Player.Update(0.1f);
        EXPECT_TRUE(VecNear(Player.GetCamera()->GetPosition(), D3DXVECTOR3(5000.0f, 940.0f, c.fCameraZ), 1e-3f))
            << c.pszWhy;
    }
}

TEST(CPlayerRotation, WalkingViewsLimitPitchAndRollAndWrapTheYaw)
{
    struct Case { float fPitch1, fPitch2; float fExpected; const char *pszWhy; };
    // The second turn is cut to what still fits: after 85, a turn of 10 counts as 4.
    const Case pitches[] = {
        { 85.0f, 10.0f,  89.0f,  "cut at 89"   },
        { -85.0f, -10.0f, -89.0f, "cut at -89" },
        { 89.0f, 5.0f,   89.0f,  "no further at the limit" },
        { 89.0f, -30.0f, 59.0f,  "back from the limit" },
    };
    for (CAMERA_MODE Mode : { CAM_FIRST_PERSON, CAM_THIRD_PERSON })
    {
        for (const Case &c : pitches)
        {
            CPlayerProbe Player;
            Player.SwitchCamera(Mode);
            Player.Rotate(c.fPitch1, 0.0f, 0.0f);
            Player.Rotate(c.fPitch2, 0.0f, 0.0f);
            EXPECT_EQ(Player.m_fPitch, c.fExpected) << c.pszWhy;
            EXPECT_TRUE(Player.GetLook() == D3DXVECTOR3(0, 0, 1)) << c.pszWhy << ": the body does not pitch";
            if (Mode == CAM_FIRST_PERSON)
            {
                // Positive pitch looks down; the camera was told only the angle that fits.
                const D3DXVECTOR3 &vecLook = Player.GetCamera()->GetLook();
                // Recovers the pitch from the look vector: downward part against horizontal
                // length, in degrees. The minus sign makes looking down positive, like the
                // player's own pitch.
                const float fCameraPitch = atan2f(-vecLook.y, sqrtf(vecLook.x * vecLook.x + vecLook.z * vecLook.z)) *
                                           57.2957764f;
                EXPECT_NEAR(fCameraPitch, c.fExpected, 1e-3f) << c.pszWhy;
            }
        }
    }

    CPlayerProbe Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.Rotate(0.0f, 0.0f, 15.0f);
    Player.Rotate(0.0f, 0.0f, 10.0f);
    // 15 + 10 = 25 is cut at 20. With no pitch, the camera's up vector leans away from the
    // vertical by the same angle.
    EXPECT_EQ(Player.m_fRoll, 20.0f);
    EXPECT_NEAR(AngleBetween(Player.GetCamera()->GetUp(), D3DXVECTOR3(0, 1, 0)), 20.0f, 1e-3f);

    struct YawCase { float fFirst, fSecond, fYaw; const char *pszWhy; };
    // 359 + 2 = 361 becomes 1, and 1 - 2 = -1 becomes 359.
    const YawCase yaws[] = {
        { 359.0f, 2.0f,  1.0f,   "over 360 wraps" },
        { 1.0f,   -2.0f, 359.0f, "below 0 wraps"  },
        { 180.0f, 90.0f, 270.0f, "inside stays"   },
    };
    for (const YawCase &c : yaws)
    {
        CPlayerProbe Turner;
        Turner.SwitchCamera(CAM_FIRST_PERSON);
        Turner.Rotate(0.0f, c.fFirst, 0.0f);
        Turner.Rotate(0.0f, c.fSecond, 0.0f);
        EXPECT_NEAR(Turner.m_fYaw, c.fYaw, 1e-4f) << c.pszWhy;
        const float fRadians = c.fYaw * 0.0174532924f;
        // Yaw 0 looks along +z and grows towards +x, so the look vector is (sin, 0, cos); at 270
        // degrees that is (-1, 0, 0).
        EXPECT_TRUE(VecNear(Turner.GetLook(), D3DXVECTOR3(sinf(fRadians), 0.0f, cosf(fRadians)), 1e-5f)) << c.pszWhy;
        EXPECT_TRUE(Turner.GetUp() == D3DXVECTOR3(0, 1, 0)) << c.pszWhy;
    }
}

TEST(CPlayerRotation, SpaceCraftTurnsTheBodyWithoutLimits)
{
    CPlayerProbe Player;
    Player.SwitchCamera(CAM_SPACE_CRAFT);
    // Here the pitch turns the body itself: look goes from +z to straight down, and up takes the
    // place look had.
    Player.Rotate(90.0f, 0.0f, 0.0f);
    EXPECT_TRUE(VecNear(Player.GetLook(), D3DXVECTOR3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(Player.GetUp(), D3DXVECTOR3(0, 0, 1), 1e-6f));
    EXPECT_EQ(Player.m_fPitch, 0.0f) << "no bookkeeping in free flight";
    // Adds up to a pitch of 190 and a roll of 45, beyond the walking limits of 89 and 20. The axes
    // must still be of unit length and perpendicular.
    Player.Rotate(100.0f, 0.0f, 45.0f);
    EXPECT_EQ(Player.m_fRoll, 0.0f);
    EXPECT_TRUE(IsOrthonormalFrame(Player.GetRight(), Player.GetUp(), Player.GetLook()));

    // Even a turn by nothing straightens skewed axes.
    Player.SetAxes(D3DXVECTOR3(1.0f, 0.1f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.2f), D3DXVECTOR3(0.0f, 0.0f, 2.0f));
    // The look axis keeps its direction and is scaled from length 2 to 1; the other two are
    // brought into line with it.
    Player.Rotate(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(IsOrthonormalFrame(Player.GetRight(), Player.GetUp(), Player.GetLook()));
    EXPECT_TRUE(VecNear(Player.GetLook(), D3DXVECTOR3(0, 0, 1), 1e-6f));

    // Without a camera nothing turns.
    CPlayerProbe Idle;
    Idle.Rotate(10.0f, 20.0f, 30.0f);
    EXPECT_EQ(Idle.m_fYaw, 0.0f);
    EXPECT_TRUE(Idle.GetLook() == D3DXVECTOR3(0, 0, 1));
}
