// The menu's commands sent to the application's window procedure: each render command to the setting it
// stores, the state on the real device and the menu's check mark; the camera commands' presets and their
// order against the switch, watched through a camera of the test's own; Exit; and ids outside the table.
#include "AppTestSupport.h"

#include "player/CCam1stPerson.h"
#include "player/CCam3rdPerson.h"
#include "resources/resource.h"

namespace {

// Answers whether a quit message is waiting and removes it, so that one quit is reported once and
// cannot leak into a later check.
bool TakeQuit()
{
    MSG msg;
    return PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Opens the player's physics and camera to the test.
class CPlayerProbe : public CPlayer
{
public:
    using CPlayer::m_pCamera;
    using CPlayer::m_CameraMode;
    using CPlayer::m_vecGravity;
    using CPlayer::m_fMaxSpeedXZ;
    using CPlayer::m_fMaxSpeedY;
    using CPlayer::m_fFriction;
    using CPlayer::m_fCameraLag;
};

CPlayerProbe &Probe(CPlayer &Player) { return static_cast<CPlayerProbe &>(Player); }

// The physics and camera values of a preset, as the player holds them.
struct PRESET
{
    float       fFriction;
    D3DXVECTOR3 vecGravity;
    float       fMaxSpeedXZ;
    float       fMaxSpeedY;
    // Added to the player's position to place the camera.
    D3DXVECTOR3 vecOffset;
    float       fLag;
};

// Takes the values by copy, so a snapshot made while a camera is being destroyed can still be
// compared afterwards.
PRESET PresetOf(CPlayer &Player)
{
    CPlayerProbe &p = Probe(Player);
    return { p.m_fFriction, p.m_vecGravity, p.m_fMaxSpeedXZ, p.m_fMaxSpeedY, p.GetCameraOffset(), p.m_fCameraLag };
}

// Exact float comparison is right here, because presets are stored as given and not calculated.
bool operator==(const PRESET &a, const PRESET &b)
{
    return a.fFriction == b.fFriction && a.vecGravity == b.vecGravity && a.fMaxSpeedXZ == b.fMaxSpeedXZ &&
           a.fMaxSpeedY == b.fMaxSpeedY && a.vecOffset == b.vecOffset && a.fLag == b.fLag;
}

// GoogleTest finds this operator through the type's namespace and prints readable values when a
// comparison of presets fails, in place of raw bytes.
std::ostream &operator<<(std::ostream &os, const PRESET &p)
{
    return os << "friction " << p.fFriction << ", gravity (" << p.vecGravity.x << ", " << p.vecGravity.y << ", "
              << p.vecGravity.z << "), limits " << p.fMaxSpeedXZ << " and " << p.fMaxSpeedY << ", offset ("
              << p.vecOffset.x << ", " << p.vecOffset.y << ", " << p.vecOffset.z << "), lag " << p.fLag;
}

// What a watched camera saw: where it was put while still the player's camera, and what the player held
// when the switch deleted it.
struct WATCH
{
    // One entry for each SetPosition call, in call order, so the size tells how often the camera
    // was moved.
    std::vector<D3DXVECTOR3> Positions;
    bool                     bDeleted = false;
    // Stays all zero if the camera is not deleted, or has no owner when it is.
    PRESET                   AtDeletion = {};
};

// A camera of the given type that reports to a WATCH.
template <class TCamera>
class CWatchedCamera : public TCamera
{
public:
    // The base class copies its state from pCamera, which must therefore still be alive. Positions
    // set inside the base constructor are not recorded, since virtual calls made there do not
    // reach this class yet.
    CWatchedCamera(const CCamera *pCamera, WATCH &Watch) : TCamera(pCamera), m_Watch(Watch) {}
    // Runs before the base destructor, so the owner can still be asked for. The player's values at
    // this moment show which setters had run before the switch deleted the camera.
    ~CWatchedCamera() override
    {
        CPlayer *pPlayer = this->GetOwner();
        m_Watch.bDeleted = true;
        if (pPlayer != NULL) m_Watch.AtDeletion = PresetOf(*pPlayer);
    }
    // Records the position and then passes it on, so the watched camera behaves like a plain
    // TCamera.
    void SetPosition(const D3DXVECTOR3 &vecPosition) override
    {
        m_Watch.Positions.push_back(vecPosition);
        TCamera::SetPosition(vecPosition);
    }

private:
    // A reference to the test's own object, which must outlive the camera because the destructor
    // writes to it.
    WATCH &m_Watch;
};

class CGameAppCommands : public CGameAppTest
{
protected:
    // Every test starts in first person. The command is sent only when another camera is in use,
    // since for the camera already in use it would merely load the preset again.
    void SetUp() override
    {
        CGameAppTest::SetUp();
        EnsureGameState();
        if (App().m_Player.GetCamera()->GetMode() != CAM_FIRST_PERSON) Command(App(), ID_CAMERA_FIRSTPERSON);
    }

    // Puts a watched camera of the type of the mode in the player's place, built from its current one.
    template <class TCamera>
    void WatchCamera(CAMERA_MODE Mode, WATCH &Watch)
    {
        CPlayerProbe &Player = Probe(App().m_Player);
        CCamera *pOld = Player.m_pCamera;
        // The old camera is the source of the copy, so it can be deleted only after this line.
        CCamera *pWatched = new CWatchedCamera<TCamera>(pOld, Watch);
        pWatched->SetOwner(&Player);
        // The player's pointer, the player's mode and the application's own pointer have to change
        // together. If one were left behind, the next command would see a camera that is gone or a
        // mode that does not fit it.
        Player.m_pCamera    = pWatched;
        Player.m_CameraMode = Mode;
        App().m_pCamera     = pWatched;
        delete pOld;
        // Forgets whatever was recorded while the camera was put in place, so the tests count only
        // moves made by the command they send.
        Watch.Positions.clear();
    }
};

// The values follow the field order of PRESET: friction, gravity, the XZ and Y speed limits,
// camera offset and lag. The eye sits 10 above the player's position.
const PRESET FIRST_PERSON = { 250.0f, { 0.0f, -400.0f, 0.0f }, 125.0f, 400.0f, { 0.0f, 10.0f, 0.0f }, 0.0f };
// No gravity and half the friction of the other two presets, with the camera exactly at the
// player's position.
const PRESET SPACE_CRAFT  = { 125.0f, { 0.0f, 0.0f, 0.0f }, 400.0f, 400.0f, { 0.0f, 0.0f, 0.0f }, 0.0f };
// The same physics as first person; only the camera differs, 40 up and 60 back along z, and it
// follows with a lag.
const PRESET THIRD_PERSON = { 250.0f, { 0.0f, -400.0f, 0.0f }, 125.0f, 400.0f, { 0.0f, 40.0f, -60.0f }, 0.25f };

} // namespace

TEST_F(CGameAppCommands, RenderCommandsStoreTheirValueSendItToTheDeviceAndMoveTheCheck)
{
    enum KIND { FILL, MIN, MAG, MIP, COLOROP, ANISOTROPY, PASS };
    struct Case { UINT nCommand; KIND Kind; DWORD nValue; };
    // Multi-pass has to stay at the end, directly followed by single pass. It disables texture
    // stage 1, and the colour operation rows read their result from that stage.
    const Case cases[] = {
        { ID_FILLMODE_WIREFRAME, FILL, D3DFILL_WIREFRAME }, { ID_FILLMODE_SOLID, FILL, D3DFILL_SOLID },
        { ID_MIPFILTER_NONE, MIP, D3DTEXF_NONE }, { ID_MIPFILTER_POINT, MIP, D3DTEXF_POINT },
        { ID_MIPFILTER_LINEAR, MIP, D3DTEXF_LINEAR },
        { ID_COLOROP_ADDSIGNED2X, COLOROP, D3DTOP_ADDSIGNED2X }, { ID_COLOROP_ADD, COLOROP, D3DTOP_ADD },
        { ID_COLOROP_SUBTRACT, COLOROP, D3DTOP_SUBTRACT }, { ID_COLOROP_MODULATE, COLOROP, D3DTOP_MODULATE },
        { ID_COLOROP_MODULATE2X, COLOROP, D3DTOP_MODULATE2X }, { ID_COLOROP_MODULATE4X, COLOROP, D3DTOP_MODULATE4X },
        { ID_COLOROP_ADDSIGNED, COLOROP, D3DTOP_ADDSIGNED },
        { ID_MINFILTER_NONE, MIN, D3DTEXF_NONE }, { ID_MINFILTER_POINT, MIN, D3DTEXF_POINT },
        { ID_MINFILTER_ANISOTROPIC, MIN, D3DTEXF_ANISOTROPIC }, { ID_MINFILTER_LINEAR, MIN, D3DTEXF_LINEAR },
        { ID_MAGFILTER_NONE, MAG, D3DTEXF_NONE }, { ID_MAGFILTER_POINT, MAG, D3DTEXF_POINT },
        { ID_MAGFILTER_ANISOTROPIC, MAG, D3DTEXF_ANISOTROPIC }, { ID_MAGFILTER_LINEAR, MAG, D3DTEXF_LINEAR },
        { ID_ANISOTROPY_2, ANISOTROPY, 2 }, { ID_ANISOTROPY_4, ANISOTROPY, 4 }, { ID_ANISOTROPY_8, ANISOTROPY, 8 },
        { ID_ANISOTROPY_16, ANISOTROPY, 16 }, { ID_ANISOTROPY_32, ANISOTROPY, 32 },
        { ID_ANISOTROPY_64, ANISOTROPY, 64 }, { ID_ANISOTROPY_1, ANISOTROPY, 1 },
        { ID_RENDERMODE_MULTIPASS, PASS, FALSE }, { ID_RENDERMODE_SINGLEPASS, PASS, TRUE },
    };

    // Steps above what the device filters with fall back to its largest one.
    D3DCAPS9 Caps;
    ASSERT_TRUE(SUCCEEDED(App().m_pD3DDevice->GetDeviceCaps(&Caps)));
    ULONG nLargestStep = 0;
    // Finds the largest power of two up to 64 that the device allows. With a limit of 16 the
    // result is 16, so the commands for 32 and 64 are expected to end at 16.
    for (ULONG nStep = 1; nStep <= 64 && nStep <= Caps.MaxAnisotropy; nStep *= 2) nLargestStep = nStep;
    ASSERT_GE(nLargestStep, 8u) << "the bed's device filters anisotropically";

    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    HMENU hMenu = App().m_hMenu;
    // The high word of WM_COMMAND is 0 for a menu choice and 1 for an accelerator key. Switching
    // it after each command makes sure neither source is ignored.
    WORD nSource = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "command " << c.nCommand << " with high word " << nSource);
        Command(App(), c.nCommand, nSource);
        nSource ^= 1;
        EXPECT_FALSE(TakeQuit());

        // Each case below fetches the value the application stored and the one the device reports,
        // and the shared checks after the switch compare both with the table.
        DWORD nStored = 0, nOnDevice = 0;
        UINT nChecked = c.nCommand;
        switch (c.Kind)
        {
        case FILL:
            nStored = App().m_FillMode;
            pDevice->GetRenderState(D3DRS_FILLMODE, &nOnDevice);
            break;
        case MIN:
            nStored = App().m_MinFilter;
            pDevice->GetSamplerState(0, D3DSAMP_MINFILTER, &nOnDevice);
            break;
        case MAG:
            nStored = App().m_MagFilter;
            // Read from sampler 1, while the min and mip filters are read from sampler 0, so the
            // filter commands are seen to reach both samplers.
            pDevice->GetSamplerState(1, D3DSAMP_MAGFILTER, &nOnDevice);
            break;
        case MIP:
            nStored = App().m_MipFilter;
            pDevice->GetSamplerState(0, D3DSAMP_MIPFILTER, &nOnDevice);
            break;
        case COLOROP:
            nStored = App().m_ColorOp;
            pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &nOnDevice);
            break;
        case ANISOTROPY:
            nStored = App().m_nAnisotropy;
            pDevice->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &nOnDevice);
            if (c.nValue > nLargestStep)
            {
                EXPECT_EQ(nStored, nLargestStep) << "a step the device lacks falls back";
                EXPECT_EQ(nOnDevice, nLargestStep);
                // Skips the shared checks, which compare with the requested step and would fail
                // here by design.
                continue;
            }
            break;
        case PASS:
            nStored = App().m_bSinglePass;
            // The terrain keeps its own copy of the flag, and the two must not drift apart.
            EXPECT_EQ(App().m_Terrain.m_bSinglePass, App().m_bSinglePass);
            pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &nOnDevice);
            // Reduces the operation to 1 or 0 so it can be compared with TRUE and FALSE: stage 1
            // is in use in single pass and disabled in multi-pass.
            nOnDevice = nOnDevice != D3DTOP_DISABLE;
            break;
        }
        EXPECT_EQ(nStored, c.nValue);
        EXPECT_EQ(nOnDevice, c.nValue);
        EXPECT_TRUE(IsChecked(hMenu, nChecked));
    }
}

TEST_F(CGameAppCommands, CameraCommandsLoadTheirPresetAndThenSwitch)
{
    struct Case { const char *pszWhy; UINT nCommand; CAMERA_MODE Mode; const PRESET *pPreset; };
    // The six rows cover every change between two different modes. Each row starts from the mode
    // the row before ended in, and the first relies on SetUp's first person, so rows cannot be
    // reordered or removed one at a time.
    const Case cases[] = {
        { "first person to third person", ID_CAMERA_THIRDPERSON, CAM_THIRD_PERSON, &THIRD_PERSON },
        { "third person to space craft", ID_CAMERA_SPACECRAFT, CAM_SPACE_CRAFT, &SPACE_CRAFT },
        { "space craft to first person", ID_CAMERA_FIRSTPERSON, CAM_FIRST_PERSON, &FIRST_PERSON },
        { "first person to space craft", ID_CAMERA_SPACECRAFT, CAM_SPACE_CRAFT, &SPACE_CRAFT },
        { "space craft to third person", ID_CAMERA_THIRDPERSON, CAM_THIRD_PERSON, &THIRD_PERSON },
        { "third person to first person", ID_CAMERA_FIRSTPERSON, CAM_FIRST_PERSON, &FIRST_PERSON },
    };
    const UINT CAMERA_ITEMS[] = { ID_CAMERA_FIRSTPERSON, ID_CAMERA_SPACECRAFT, ID_CAMERA_THIRDPERSON };

    CPlayerProbe &Player = Probe(App().m_Player);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        // Kept for its address only. The switch deletes this camera, so it must not be read
        // through after the command.
        const CCamera *pBefore = Player.GetCamera();
        EXPECT_EQ(Command(App(), c.nCommand), 0);

        EXPECT_EQ(Player.m_CameraMode, c.Mode);
        ASSERT_NE(Player.GetCamera(), nullptr);
        EXPECT_NE(Player.GetCamera(), pBefore);
        EXPECT_EQ(Player.GetCamera()->GetMode(), c.Mode);
        EXPECT_EQ(App().m_pCamera, Player.GetCamera()) << "the application still points at the deleted camera";
        EXPECT_EQ(PresetOf(Player), *c.pPreset);
        // Exactly one of the three items may be checked, so the two others are tested for having
        // lost their mark.
        for (UINT nItem : CAMERA_ITEMS) EXPECT_EQ(IsChecked(App().m_hMenu, nItem), nItem == c.nCommand) << nItem;
        EXPECT_FALSE(TakeQuit());
    }
}

TEST_F(CGameAppCommands, ThePresetReachesTheOldCameraBeforeTheSwitchBuildsTheNewOneFromIt)
{
    CPlayerProbe &Player = Probe(App().m_Player);
    // Copied once and used for all three parts below, which works because a camera command does
    // not move the player.
    const D3DXVECTOR3 vecPos = Player.GetPosition();

    // Third person to first person: the old camera is moved to the new eye height, then copied.
    WATCH Watch;
    WatchCamera<CCam3rdPerson>(CAM_THIRD_PERSON, Watch);
    Command(App(), ID_CAMERA_FIRSTPERSON);
    ASSERT_TRUE(Watch.bDeleted);
    // Exactly one move is expected: the preset's offset. None would mean the offset came after the
    // switch, and two that something moved the old camera again.
    ASSERT_EQ(Watch.Positions.size(), 1u) << "the offset did not move the camera in use";
    EXPECT_EQ(Watch.Positions[0], vecPos + FIRST_PERSON.vecOffset);
    // The old camera's last view of the player already shows the complete new preset, so all the
    // values were set before the deletion.
    EXPECT_EQ(Watch.AtDeletion, FIRST_PERSON) << "a setter ran after the switch";
    // The new camera got its position from the old one, which is why the offset had to reach the
    // old one first.
    EXPECT_EQ(App().m_pCamera->GetPosition(), vecPos + FIRST_PERSON.vecOffset);

    // First person to third person: the same order with the trailing offset.
    Watch = WATCH();
    WatchCamera<CCam1stPerson>(CAM_FIRST_PERSON, Watch);
    Command(App(), ID_CAMERA_THIRDPERSON);
    ASSERT_TRUE(Watch.bDeleted);
    ASSERT_EQ(Watch.Positions.size(), 1u);
    // The first person camera is moved to the third person offset, (0, 40, -60) from the player,
    // before it is replaced.
    EXPECT_EQ(Watch.Positions[0], vecPos + THIRD_PERSON.vecOffset);
    EXPECT_EQ(Watch.AtDeletion, THIRD_PERSON);
    EXPECT_EQ(App().m_pCamera->GetMode(), CAM_THIRD_PERSON);

    // The camera already in use: the preset is loaded again and moves it, and it stays.
    Watch = WATCH();
    WatchCamera<CCam3rdPerson>(CAM_THIRD_PERSON, Watch);
    CCamera *pWatched = App().m_pCamera;
    // Friction, lag and gravity are pushed away from the third person preset. Without this the
    // player would already hold the expected values, and the comparison below would pass even if
    // the command did nothing.
    Player.SetFriction(1.0f);
    Player.SetCameraLag(7.0f);
    Player.SetGravity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Command(App(), ID_CAMERA_THIRDPERSON);
    // No switch takes place when the mode is already right, so the same object must remain in both
    // the player and the application.
    EXPECT_FALSE(Watch.bDeleted);
    ASSERT_EQ(Watch.Positions.size(), 1u);
    EXPECT_EQ(Watch.Positions[0], vecPos + THIRD_PERSON.vecOffset);
    EXPECT_EQ(Player.GetCamera(), pWatched);
    EXPECT_EQ(App().m_pCamera, pWatched);
    EXPECT_EQ(PresetOf(Player), THIRD_PERSON);
    EXPECT_TRUE(IsChecked(App().m_hMenu, ID_CAMERA_THIRDPERSON));

    // The watched camera goes while its watch still lives.
    Command(App(), ID_CAMERA_FIRSTPERSON);
    EXPECT_TRUE(Watch.bDeleted);
}

TEST_F(CGameAppCommands, ExitClosesTheWindowAtOnceAndReturnsZero)
{
    // The application's own procedure on the lent window, as the program's window has it.
    SetWindowLongA(App().m_hWnd, GWL_USERDATA, (LONG)&App());
    SetWindowLongA(App().m_hWnd, GWL_WNDPROC, (LONG)CGameApp::StaticWndProc);

    EXPECT_EQ(Command(App(), ID_FILE_EXIT), 0);
    // Looking for the quit also removes it, which keeps it from reaching the tests that follow.
    EXPECT_TRUE(TakeQuit()) << "the close handling had not run when the command returned";
    MSG msg;
    // A posted close would still lie in the queue at this point, while a sent one has been handled
    // before the command returned.
    EXPECT_FALSE(PeekMessageA(&msg, App().m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "WM_CLOSE was posted, not sent";
    // The default handling of WM_CLOSE destroys the window, so this also shows that the
    // application handles the message itself.
    EXPECT_TRUE(IsWindow(App().m_hWnd)) << "the window stays until the shut-down destroys it";
}

TEST_F(CGameAppCommands, IdsOutsideTheTableChangeNothing)
{
    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    for (UINT nCommand : { 0u, 40007u, 40015u, 40018u, 40046u, 1u })
    {
        SCOPED_TRACE(testing::Message() << "command " << nCommand);
        // First brings the device in line with the settings; then the next two lines plant one
        // mismatch on the device and one in the menu. A command that applied the states or
        // refreshed the menu by mistake would wipe them out.
        App().ApplyRenderStates();
        // Point fill is set by none of the fill commands tested above, so finding it afterwards
        // means that nobody wrote the fill mode in between.
        pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
        CheckMenuRadioItem(App().m_hMenu, ID_MINFILTER_NONE, ID_MINFILTER_ANISOTROPIC, ID_MINFILTER_NONE, MF_BYCOMMAND);
        const CCamera *pCamera = App().m_pCamera;
        // A copy of the values, so a preset loaded by the command would show up as a difference.
        const PRESET Before = PresetOf(App().m_Player);

        EXPECT_EQ(Command(App(), nCommand), 0);

        DWORD nFill = 0;
        pDevice->GetRenderState(D3DRS_FILLMODE, &nFill);
        EXPECT_EQ(nFill, (DWORD)D3DFILL_POINT) << "the render states were applied";
        EXPECT_TRUE(IsChecked(App().m_hMenu, ID_MINFILTER_NONE));
        EXPECT_EQ(App().m_pCamera, pCamera);
        EXPECT_EQ(PresetOf(App().m_Player), Before);
        // The point fill went straight to the device, so the stored setting has to be solid still.
        EXPECT_EQ(App().m_FillMode, D3DFILL_SOLID);
        EXPECT_FALSE(TakeQuit());
    }
}
