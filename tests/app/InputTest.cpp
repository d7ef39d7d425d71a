// The frame's input step on the real platform: keys held in this thread's keyboard state (SetKeyboardState),
// the mouse captured by a window of this thread and moved with SetCursorPos, the view read back from the
// test device, and the sounds it starts read back from the audio library as playing channels. Only the
// failed keyboard read needs a stand-in: this program's import of GetKeyboardState is bent to fail once.
#include "WinePath.h"
#include "TestDevice.h"
#include "app/CGameApp.h"
#include "app/Random.h"
#include "audio/CAudioDevice.h"
#include "tests/player/PlayerTestSupport.h"

#include <gtest/gtest.h>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// Where the cursor was when the left button took the capture, and a spot far from any place-bound phrase.
const POINT       ANCHOR = { 400, 300 };
const D3DXVECTOR3 OPEN_GROUND(10000.0f, 800.0f, 10000.0f);

// The ground around the first skyscraper, clear of its walls.
const float PLACE_X = 1900.0f;
const float PLACE_Z = 2900.0f;

// A view matrix no camera builds, so a view transform that was not set shows.
const D3DXMATRIX UNSET_VIEW(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);

void HoldKeys(const std::vector<int> &Keys)
{
    BYTE KeyState[256] = {};
    for (int nKey : Keys) KeyState[nKey] = 0x80;
    SetKeyboardState(KeyState);
}

// The player built afresh at a start, in the first-person view, with no gravity and no hooks, so that
// only the input moves it.
void ResetPlayer(CPlayer &Player, const D3DXVECTOR3 &vecStart)
{
    Player.~CPlayer();
    new (&Player) CPlayer;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.SetPosition(vecStart);
}

bool IsPlaying(HCHANNEL hChannel)
{
    CAudioSample *pSample = GetAudioDevice()->FindChannel(hChannel);
    return pSample != NULL && pSample->IsPlaying();
}

// The first seed from which the draws pass the test; the generator is left at that seed.
unsigned int SeedFor(const std::function<bool()> &DrawsPass)
{
    for (unsigned int nSeed = 1; nSeed < 10000000; nSeed++)
    {
        SeedRandom15(nSeed);
        if (DrawsPass())
        {
            SeedRandom15(nSeed);
            return nSeed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

// The four chance draws of a frame above the diving band: which of the slots 4 to 7 they start.
std::set<ULONG> ChanceHits()
{
    std::set<ULONG> Hits;
    if (Random15() % 12000 == 77)  Hits.insert(4);
    if (Random15() % 15000 == 777) Hits.insert(5);
    if (Random15() % 18000 == 777) Hits.insert(6);
    if (Random15() % 19000 == 777) Hits.insert(7);
    return Hits;
}

void SeedWithoutChances()
{
    SeedFor([] { return ChanceHits().empty(); });
}

// This program's import of GetKeyboardState, bent while an object lives so that one read fails.
BOOL(WINAPI *g_pfnRealGetKeyboardState)(PBYTE) = NULL;
int g_nReads      = 0;
int g_nFailedRead = 0;

BOOL WINAPI GetKeyboardStateFailingOnce(PBYTE pKeyState)
{
    if (++g_nReads == g_nFailedRead) return FALSE;
    return g_pfnRealGetKeyboardState(pKeyState);
}

class CFailingKeyboardRead
{
public:
    // nRead counts the reads from now on, from 1.
    explicit CFailingKeyboardRead(int nRead)
    {
        g_nReads      = 0;
        g_nFailedRead = nRead;
        g_pfnRealGetKeyboardState =
            (BOOL(WINAPI *)(PBYTE))(void *)GetProcAddress(GetModuleHandleA("user32.dll"), "GetKeyboardState");
        m_ppSlot = FindImportSlot((void *)g_pfnRealGetKeyboardState);
        if (m_ppSlot) Write((void *)GetKeyboardStateFailingOnce);
    }
    ~CFailingKeyboardRead()
    {
        if (m_ppSlot) Write((void *)g_pfnRealGetKeyboardState);
    }
    bool IsInPlace() const { return m_ppSlot != NULL; }

private:
    // The entry of this program's import address table that holds the function.
    static void **FindImportSlot(void *pfnFunction)
    {
        BYTE *pBase = (BYTE *)GetModuleHandleA(NULL);
        const IMAGE_NT_HEADERS *pHeaders = (const IMAGE_NT_HEADERS *)(pBase + ((IMAGE_DOS_HEADER *)pBase)->e_lfanew);
        const IMAGE_DATA_DIRECTORY &Imports = pHeaders->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (IMAGE_IMPORT_DESCRIPTOR *pDll = (IMAGE_IMPORT_DESCRIPTOR *)(pBase + Imports.VirtualAddress); pDll->Name;
             pDll++)
        {
            for (IMAGE_THUNK_DATA *pThunk = (IMAGE_THUNK_DATA *)(pBase + pDll->FirstThunk); pThunk->u1.Function;
                 pThunk++)
                if ((void *)pThunk->u1.Function == pfnFunction) return (void **)&pThunk->u1.Function;
        }
        return NULL;
    }

    void Write(void *pfnFunction)
    {
        DWORD nOld = 0;
        VirtualProtect(m_ppSlot, sizeof(void *), PAGE_READWRITE, &nOld);
        *m_ppSlot = pfnFunction;
        VirtualProtect(m_ppSlot, sizeof(void *), nOld, &nOld);
    }

    void **m_ppSlot;
};

// The application object lent a window of this thread (for the capture), the test device, a fresh player
// and a sound table whose every slot holds the same short tone.
class CGameAppInputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CGameApp &App = g_GameApp;
        App.m_hWnd = CreateWindowA("STATIC", "input test", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
        App.m_pD3DDevice = GetTestDevice();
        if (App.m_pD3DDevice) App.m_pD3DDevice->AddRef();

        const std::string strTone = WinePath(INPUT_TONE_FILE);
        for (SOUND_SAMPLE &Sound : App.m_Sounds)
        {
            Sound.hSample  = BASS_SampleLoad(FALSE, strTone.c_str(), 0, 0, 1, 0);
            Sound.hChannel = BASS_SampleGetChannel(Sound.hSample, FALSE);
        }

        // The walking distance follows the smoothed frame time, which needs a few ticks to be above 0.
        for (int i = 0; i < 5; i++)
        {
            Sleep(15);
            App.m_Timer.Tick(0.0f);
        }
    }

    // The application's own reference and the window go, as at the end of a run.
    static void TearDownTestSuite() { g_GameApp.ShutDown(); }

    void SetUp() override
    {
        ASSERT_NE(App().m_pD3DDevice, nullptr);
        ASSERT_GT(App().m_Timer.GetTimeElapsed(), 0.0f);
        for (const SOUND_SAMPLE &Sound : App().m_Sounds) ASSERT_NE(Sound.hChannel, 0u) << "the tone did not load";
        Reset();
    }

    void TearDown() override { Reset(); }

    // No key held, no capture, every counter at 0 and the player afresh on open ground, all silent.
    void Reset()
    {
        HoldKeys({});
        ReleaseCapture();
        App().m_OldCursorPos = ANCHOR;
        App().m_bHasMoved = 0;
        App().m_nTalkDelay = 0;
        App().m_nPlaceSoundCounter = 0;
        PlaceAt(OPEN_GROUND);
        StopSounds();
    }

    CGameApp &App() { return g_GameApp; }

    void PlaceAt(const D3DXVECTOR3 &vecStart)
    {
        ResetPlayer(App().m_Player, vecStart);
        App().m_pCamera = App().m_Player.GetCamera();
        App().m_pD3DDevice->SetTransform(D3DTS_VIEW, &UNSET_VIEW);
    }

    void StopSounds()
    {
        for (const SOUND_SAMPLE &Sound : App().m_Sounds) BASS_ChannelStop(Sound.hChannel);
    }

    std::set<ULONG> PlayingSlots()
    {
        std::set<ULONG> Slots;
        for (ULONG i = 0; i < SOUND_COUNT; i++)
            if (IsPlaying(App().m_Sounds[i].hChannel)) Slots.insert(i);
        return Slots;
    }

    // One frame's input with the keys held; the sounds it started, stopped again for the next frame.
    std::set<ULONG> FrameSounds(const std::vector<int> &Keys)
    {
        HoldKeys(Keys);
        App().ProcessInput();
        const std::set<ULONG> Slots = PlayingSlots();
        StopSounds();
        return Slots;
    }

    D3DXMATRIX DeviceView()
    {
        D3DXMATRIX mtxView;
        App().m_pD3DDevice->GetTransform(D3DTS_VIEW, &mtxView);
        return mtxView;
    }
};

std::string Describe(const std::set<ULONG> &Slots)
{
    std::string strText = "{";
    for (ULONG nSlot : Slots) strText += " " + std::to_string(nSlot);
    return strText + " }";
}

// The calls that a frame's input should make on the player, played on a second player for comparison.
struct PLAYER_CALLS
{
    bool                     bJumps;
    std::vector<D3DXVECTOR3> Turns;         // Rotate(pitch, yaw, roll), in order
    int                      nDirection;    // MoveInDirection with these bits; -1: no walking step
    bool                     bUpdates;      // Update, then the view transform

    void PlayOn(CPlayer &Player, float fTimeElapsed) const
    {
        if (bJumps) Player.Move(D3DXVECTOR3(0.0f, 7.0f, 0.0f), false);
        for (const D3DXVECTOR3 &vecTurn : Turns) Player.Rotate(vecTurn.x, vecTurn.y, vecTurn.z);
        if (nDirection >= 0) Player.MoveInDirection((ULONG)nDirection, 500.0f * fTimeElapsed, true);
        if (bUpdates) Player.Update(fTimeElapsed);
    }
};

::testing::AssertionResult SamePlace(const CPlayer &Actual, const CPlayer &Expected)
{
    const D3DXVECTOR3 *pActual[] = { &Actual.GetPosition(), &Actual.GetLook(), &Actual.GetUp(), &Actual.GetRight(),
                                     &Actual.GetCamera()->GetPosition(), &Actual.GetCamera()->GetLook(),
                                     &Actual.GetCamera()->GetUp(), &Actual.GetCamera()->GetRight() };
    const D3DXVECTOR3 *pExpected[] = { &Expected.GetPosition(), &Expected.GetLook(), &Expected.GetUp(),
                                       &Expected.GetRight(), &Expected.GetCamera()->GetPosition(),
                                       &Expected.GetCamera()->GetLook(), &Expected.GetCamera()->GetUp(),
                                       &Expected.GetCamera()->GetRight() };
    const char *pszNames[] = { "position", "look", "up", "right",
                               "camera position", "camera look", "camera up", "camera right" };
    for (int i = 0; i < 8; i++)
    {
        const D3DXVECTOR3 vecDiff = *pActual[i] - *pExpected[i];
        if (D3DXVec3Length(&vecDiff) > 1e-4f)
            return ::testing::AssertionFailure()
                   << pszNames[i] << " (" << pActual[i]->x << ", " << pActual[i]->y << ", " << pActual[i]->z
                   << ") expected (" << pExpected[i]->x << ", " << pExpected[i]->y << ", " << pExpected[i]->z << ")";
    }

    // The player's own sums of its turns must agree to the last bit: a turn a little off in its last digits
    // (the mouse's travel divided another way) moves the axes by less than the tolerance above.
    const CPlayerProbe &ActualTurns = static_cast<const CPlayerProbe &>(Actual);
    const CPlayerProbe &ExpectedTurns = static_cast<const CPlayerProbe &>(Expected);
    const float fActualTurns[] = { ActualTurns.m_fPitch, ActualTurns.m_fYaw, ActualTurns.m_fRoll };
    const float fExpectedTurns[] = { ExpectedTurns.m_fPitch, ExpectedTurns.m_fYaw, ExpectedTurns.m_fRoll };
    const char *pszTurnNames[] = { "pitch", "yaw", "roll" };
    for (int i = 0; i < 3; i++)
    {
        if (fActualTurns[i] != fExpectedTurns[i])
            return ::testing::AssertionFailure() << pszTurnNames[i] << " " << fActualTurns[i] << " expected "
                                                 << fExpectedTurns[i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(CGameAppInputTest, KeysAndTheCapturedMouseReachThePlayer)
{
    struct Case
    {
        const char      *pszWhy;
        std::vector<int> Keys;
        bool             bCapture;
        POINT            Travel;        // of the cursor from the anchor
        PLAYER_CALLS     Calls;
    };
    const D3DXVECTOR3 PITCH_DOWN(0.5f, 0, 0), PITCH_UP(-0.5f, 0, 0), YAW_LEFT(0, -0.5f, 0), YAW_RIGHT(0, 0.5f, 0);
    const Case cases[] = {
        { "nothing held",            {},                      false, { 0, 0 },   { false, {}, -1, true } },
        { "Up",                      { VK_UP },               false, { 0, 0 },   { false, {}, 1, true } },
        { "Down",                    { VK_DOWN },             false, { 0, 0 },   { false, {}, 2, true } },
        { "Z",                       { 'Z' },                 false, { 0, 0 },   { false, {}, 4, true } },
        { "X",                       { 'X' },                 false, { 0, 0 },   { false, {}, 8, true } },
        { "Up and Down: 3",          { VK_UP, VK_DOWN },      false, { 0, 0 },   { false, {}, 3, true } },
        { "Up and X: a diagonal",    { VK_UP, 'X' },          false, { 0, 0 },   { false, {}, 9, true } },
        { "S alone walks with 0",    { 'S' },                 false, { 0, 0 },   { false, {}, 0, true } },
        { "J lifts",                 { 'J' },                 false, { 0, 0 },   { true, {}, -1, true } },
        { "A looks down",            { 'A' },                 false, { 0, 0 },   { false, { PITCH_DOWN }, -1, true } },
        { "Q looks up",              { 'Q' },                 false, { 0, 0 },   { false, { PITCH_UP }, -1, true } },
        { "A and Q both turn",       { 'A', 'Q' },            false, { 0, 0 },
          { false, { PITCH_DOWN, PITCH_UP }, -1, true } },
        { "Left",                    { VK_LEFT },             false, { 0, 0 },   { false, { YAW_LEFT }, -1, true } },
        { "Right",                   { VK_RIGHT },            false, { 0, 0 },   { false, { YAW_RIGHT }, -1, true } },
        { "captured mouse: pitch and yaw", {},                true,  { 30, 9 },
          { false, { D3DXVECTOR3(3, 10, 0) }, -1, true } },
        { "captured mouse, leftwards",     {},                true,  { -6, -3 },
          { false, { D3DXVECTOR3(-1, -2, 0) }, -1, true } },
        // Travel that is no multiple of three: each difference is divided in double, then rounded to float.
        { "captured mouse: 31 and -4 pixels", {},             true,  { 31, -4 },
          { false, { D3DXVECTOR3((float)(-4 / 3.0), (float)(31 / 3.0), 0) }, -1, true } },
        { "right button: pitch and roll",  { VK_RBUTTON },    true,  { 30, 9 },
          { false, { D3DXVECTOR3(3, 0, -10) }, -1, true } },
        { "S holds the mouse still",       { 'S' },           true,  { 30, 9 },  { false, {}, 0, true } },
        { "no capture: the mouse does nothing", { VK_RBUTTON }, false, { 30, 9 }, { false, {}, -1, true } },
        { "everything in the frame's order", { 'J', 'A', VK_RIGHT, VK_UP }, true, { 12, -3 },
          { true, { PITCH_DOWN, YAW_RIGHT, D3DXVECTOR3(-1, 4, 0) }, 1, true } },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        Reset();
        if (c.bCapture) SetCapture(App().m_hWnd);
        SetCursorPos(ANCHOR.x + c.Travel.x, ANCHOR.y + c.Travel.y);
        HoldKeys(c.Keys);

        App().ProcessInput();

        CPlayer Expected;
        Expected.SwitchCamera(CAM_FIRST_PERSON);
        Expected.SetPosition(OPEN_GROUND);
        c.Calls.PlayOn(Expected, App().m_Timer.GetTimeElapsed());
        EXPECT_TRUE(SamePlace(App().m_Player, Expected));
        EXPECT_EQ(App().m_bHasMoved, c.Calls.nDirection > 0 ? 1 : 0);

        POINT Cursor;
        GetCursorPos(&Cursor);
        const POINT Left = c.bCapture ? ANCHOR : POINT{ ANCHOR.x + c.Travel.x, ANCHOR.y + c.Travel.y };
        EXPECT_EQ(Cursor.x, Left.x) << "the captured cursor goes back to the anchor, a free one stays";
        EXPECT_EQ(Cursor.y, Left.y);

        EXPECT_TRUE(DeviceView() == App().m_pCamera->GetViewMatrix()) << "the camera's view goes to the device";
    }
}

TEST_F(CGameAppInputTest, AFailedKeyboardReadEndsTheStepThere)
{
    struct Case
    {
        int          nFailedRead;
        PLAYER_CALLS Calls;
    };
    // Every key of the three reads is held and the captured mouse moved; the walking step would be the
    // fourth read.
    const std::vector<int> Keys = { 'J', 'A', VK_LEFT, VK_UP };
    const Case cases[] = {
        { 1, { false, {}, -1, false } },
        { 2, { true, { D3DXVECTOR3(0.5f, 0, 0) }, -1, false } },
        { 3, { true, { D3DXVECTOR3(0.5f, 0, 0), D3DXVECTOR3(0, -0.5f, 0) }, -1, false } },
        { 4, { true, { D3DXVECTOR3(0.5f, 0, 0), D3DXVECTOR3(0, -0.5f, 0), D3DXVECTOR3(3, 10, 0) }, 1, true } },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE("read " + std::to_string(c.nFailedRead) + " fails");
        Reset();
        SetCapture(App().m_hWnd);
        SetCursorPos(ANCHOR.x + 30, ANCHOR.y + 9);
        HoldKeys(Keys);
        {
            CFailingKeyboardRead Failure(c.nFailedRead);
            ASSERT_TRUE(Failure.IsInPlace());
            App().ProcessInput();
        }

        CPlayer Expected;
        Expected.SwitchCamera(CAM_FIRST_PERSON);
        Expected.SetPosition(OPEN_GROUND);
        {
            // The walking step of the last case reads the keyboard itself, and that read fails.
            CFailingKeyboardRead Failure(c.nFailedRead == 4 ? 1 : 0);
            c.Calls.PlayOn(Expected, App().m_Timer.GetTimeElapsed());
        }
        EXPECT_TRUE(SamePlace(App().m_Player, Expected));
        EXPECT_EQ(App().m_bHasMoved, c.nFailedRead > 1 ? 1 : 0);
        EXPECT_EQ(PlayingSlots().count(8), c.nFailedRead > 1 ? 1u : 0u) << "the jump sound";
        EXPECT_EQ(DeviceView() == UNSET_VIEW, !c.Calls.bUpdates) << "the view transform comes last";
        POINT Cursor;
        GetCursorPos(&Cursor);
        EXPECT_EQ(Cursor.x == ANCHOR.x && Cursor.y == ANCHOR.y, c.nFailedRead > 2)
            << "the cursor goes back after the second read";
    }
}

TEST_F(CGameAppInputTest, HeightsStartTheirSoundsOnceTheFirstStepWasTaken)
{
    // Slots: 0 diving, 1 steps on grass, 2 swimming, 3 breathing.
    struct Case
    {
        float           fHeight;
        int             bHasMoved;
        bool            bWalks;
        std::set<ULONG> Sounds;
    };
    const Case cases[] = {
        { 849.9f, 0, false, {} },     { 849.9f, 1, false, { 0 } },    { 849.9f, 1, true, { 0 } },
        { 850.0f, 0, false, {} },     { 850.0f, 1, false, {} },       { 850.0f, 1, true, { 2 } },
        { 865.0f, 0, false, {} },     { 865.0f, 1, false, { 3 } },    { 865.0f, 1, true, { 2, 3 } },
        { 865.1f, 0, false, {} },     { 865.1f, 1, false, { 3 } },    { 865.1f, 1, true, { 3 } },
        { 872.0f, 0, false, {} },     { 872.0f, 1, false, { 3 } },    { 872.0f, 1, true, { 3 } },
        { 872.1f, 0, false, {} },     { 872.1f, 1, false, { 3 } },    { 872.1f, 1, true, { 1, 3 } },
        { 872.1f, 0, true, { 1, 3 } },   // the first step sounds in its own frame
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE("height " + std::to_string(c.fHeight) + ", moved " + std::to_string(c.bHasMoved) +
                     (c.bWalks ? ", walking" : ""));
        Reset();
        PlaceAt(D3DXVECTOR3(OPEN_GROUND.x, c.fHeight, OPEN_GROUND.z));
        App().m_bHasMoved = c.bHasMoved;
        SeedWithoutChances();

        const std::set<ULONG> Sounds = FrameSounds(c.bWalks ? std::vector<int>{ VK_UP } : std::vector<int>{});
        EXPECT_EQ(Sounds, c.Sounds) << Describe(Sounds);
    }
}

TEST_F(CGameAppInputTest, BeforeTheFirstStepOnlyTheJumpSoundsAndNoCounterMoves)
{
    PlaceAt(D3DXVECTOR3(PLACE_X, 872.1f, PLACE_Z));
    App().m_nTalkDelay = 5;
    App().m_nPlaceSoundCounter = 5;

    const std::set<ULONG> Sounds = FrameSounds({ 'J', 'T' });
    EXPECT_EQ(Sounds, std::set<ULONG>{ 8 }) << Describe(Sounds);
    EXPECT_EQ(App().m_nTalkDelay, 5u);
    EXPECT_EQ(App().m_nPlaceSoundCounter, 5);
    EXPECT_FLOAT_EQ(App().m_Player.GetPosition().y, 872.1f + 7.0f);
}

TEST_F(CGameAppInputTest, CoughsChokingAndLaughterTakeTheirChanceOnlyAboveTheWaterAndOutsideTheTalkDelay)
{
    struct Case
    {
        ULONG nSlot;
        float fHeight;
        ULONG nTalkDelay;
        bool  bStarts;
    };
    const Case cases[] = {
        { 4, 900.0f, 0, true },  { 5, 900.0f, 0, true },  { 6, 900.0f, 0, true },  { 7, 900.0f, 0, true },
        { 4, 900.0f, 7, false }, { 7, 900.0f, 7, false }, { 4, 850.0f, 0, false }, { 6, 850.0f, 0, false },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE("slot " + std::to_string(c.nSlot) + " at " + std::to_string(c.fHeight) + ", delay " +
                     std::to_string(c.nTalkDelay));
        Reset();
        PlaceAt(D3DXVECTOR3(OPEN_GROUND.x, c.fHeight, OPEN_GROUND.z));
        App().m_bHasMoved = 1;
        App().m_nTalkDelay = c.nTalkDelay;
        SeedFor([&] { return ChanceHits() == std::set<ULONG>{ c.nSlot }; });

        const std::set<ULONG> Sounds = FrameSounds({});
        EXPECT_EQ(Sounds.count(c.nSlot), c.bStarts ? 1u : 0u) << Describe(Sounds);
        for (ULONG nOther = 4; nOther <= 7; nOther++)
        {
            if (nOther != c.nSlot) { EXPECT_EQ(Sounds.count(nOther), 0u) << Describe(Sounds); }
        }
    }
}

TEST_F(CGameAppInputTest, KeyTSpeaksThePhraseOfTheDrawForTheBand)
{
    struct Case
    {
        float fHeight;
        int   nDraw;        // the value drawn, modulo the band's count
        int   nSlot;        // -1: nothing is spoken
    };
    const int LAND[16]  = { 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25 };
    const int WATER[13] = { 11, 12, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25 };
    std::vector<Case> cases;
    for (int i = 0; i < 16; i++) cases.push_back({ 872.1f, i, LAND[i] });
    for (int i = 0; i < 13; i++) cases.push_back({ i % 2 ? 850.0f : 865.0f, i, WATER[i] });
    for (float fHeight : { 849.9f, 865.1f, 872.0f }) cases.push_back({ fHeight, 0, -1 });

    for (const Case &c : cases)
    {
        SCOPED_TRACE("height " + std::to_string(c.fHeight) + ", draw " + std::to_string(c.nDraw));
        Reset();
        PlaceAt(D3DXVECTOR3(OPEN_GROUND.x, c.fHeight, OPEN_GROUND.z));
        App().m_bHasMoved = 1;
        const int nCount = c.fHeight > 872.0f ? 16 : 13;
        SeedFor([&] { return Random15() % nCount == c.nDraw; });

        std::set<ULONG> Phrases;
        for (ULONG nSlot : FrameSounds({ 'T' }))
            if (nSlot >= 9 && nSlot <= 25) Phrases.insert(nSlot);
        EXPECT_EQ(Phrases, c.nSlot < 0 ? std::set<ULONG>{} : std::set<ULONG>{ (ULONG)c.nSlot }) << Describe(Phrases);
        EXPECT_EQ(App().m_nTalkDelay, 1u) << "the delay starts even where nothing is spoken";
    }
}

TEST_F(CGameAppInputTest, KeyTHeldSpeaksEvery333Frames)
{
    PlaceAt(D3DXVECTOR3(OPEN_GROUND.x, 900.0f, OPEN_GROUND.z));
    App().m_bHasMoved = 1;

    std::vector<int> Spoken;
    for (int nFrame = 0; nFrame < 700; nFrame++)
    {
        for (ULONG nSlot : FrameSounds({ 'T' }))
            if (nSlot >= 9 && nSlot <= 25)
            {
                Spoken.push_back(nFrame);
                break;
            }
        if (nFrame == 332) { EXPECT_EQ(App().m_nTalkDelay, 333u); }
    }
    EXPECT_EQ(Spoken, (std::vector<int>{ 0, 333, 666 }));
}

TEST_F(CGameAppInputTest, PlaceBoundPhrasesStartAtMostEvery999FramesAndNotFromASilentSlot)
{
    App().m_bHasMoved = 1;
    PlaceAt(D3DXVECTOR3(PLACE_X, 900.0f, PLACE_Z));

    // A draw of 0 that finds the first place-bound phrase silent starts nothing and leaves the counter at 0.
    const HCHANNEL hRuins = App().m_Sounds[26].hChannel;
    App().m_Sounds[26].hChannel = 0;
    SeedFor([] { return Random15() % 2 == 0; });
    std::set<ULONG> Sounds = FrameSounds({});
    App().m_Sounds[26].hChannel = hRuins;
    EXPECT_EQ(Sounds.count(26) + Sounds.count(27), 0u) << Describe(Sounds);
    EXPECT_EQ(App().m_nPlaceSoundCounter, 0);

    // The next frame draws again: 0 starts the first phrase, and the counter runs from there.
    SeedFor([] { return Random15() % 2 == 0; });
    Sounds = FrameSounds({});
    EXPECT_EQ(Sounds.count(26), 1u) << Describe(Sounds);
    EXPECT_EQ(Sounds.count(27), 0u) << Describe(Sounds);
    EXPECT_EQ(App().m_nPlaceSoundCounter, 2) << "1 for the start, 1 for the frame";

    // Leaving the place does not stop the counter.
    PlaceAt(D3DXVECTOR3(PLACE_X - 200.0f, 900.0f, PLACE_Z));
    for (int nFrame = 1; nFrame < 998; nFrame++) FrameSounds({});
    EXPECT_EQ(App().m_nPlaceSoundCounter, 999);
    FrameSounds({});
    EXPECT_EQ(App().m_nPlaceSoundCounter, 0) << "back to 0 on reaching 1000";

    // Back inside, a draw of 1 starts the second phrase at once.
    PlaceAt(D3DXVECTOR3(5900.0f, 900.0f, 5100.0f));
    SeedFor([] { return Random15() % 2 == 1; });
    Sounds = FrameSounds({});
    EXPECT_EQ(Sounds.count(27), 1u) << Describe(Sounds);
    EXPECT_EQ(App().m_nPlaceSoundCounter, 2);

    // Staying inside, the next start comes 999 frames after this one.
    int nNextStart = -1;
    for (int nFrame = 1; nFrame <= 1000 && nNextStart < 0; nFrame++)
    {
        Sounds = FrameSounds({});
        if (Sounds.count(26) || Sounds.count(27)) nNextStart = nFrame;
    }
    EXPECT_EQ(nNextStart, 999);
}

TEST_F(CGameAppInputTest, PlaceBoundPhrasesStartOnlyStrictlyInsideTheTwoRectangles)
{
    struct Case
    {
        float       fX, fZ;
        bool        bStarts;
        const char *pszWhy;
    };
    // A point on a bound keeps the other coordinate well inside, so only that one comparison decides.
    const Case cases[] = {
        { PLACE_X, PLACE_Z, true,  "inside the first, near its corner" },
        { 7000.0f, 4000.0f, true,  "inside the second" },
        { 1800.0f, 4000.0f, false, "on the first's least x" },
        { 4200.0f, 4000.0f, false, "on the first's greatest x" },
        { 3000.0f, 2800.0f, false, "on the first's least z" },
        { 3000.0f, 5200.0f, false, "on the first's greatest z" },
        { 5800.0f, 4000.0f, false, "on the second's least x" },
        { 8200.0f, 4000.0f, false, "on the second's greatest x" },
        { 7000.0f, 2800.0f, false, "on the second's least z" },
        { 7000.0f, 5200.0f, false, "on the second's greatest z" },
        { 5000.0f, 4000.0f, false, "in the gap between the two" },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        Reset();
        App().m_bHasMoved = 1;
        PlaceAt(D3DXVECTOR3(c.fX, 900.0f, c.fZ));

        const std::set<ULONG> Sounds = FrameSounds({});
        EXPECT_EQ(Sounds.count(26) + Sounds.count(27), c.bStarts ? 1u : 0u) << Describe(Sounds);
        EXPECT_EQ(App().m_nPlaceSoundCounter, c.bStarts ? 2 : 0);
    }
}
