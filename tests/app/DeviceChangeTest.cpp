// Change Device on a started application with its real window, menu and device: the "Direct3D Settings"
// dialog is driven from a timer of the test's thread, which the dialog's own message loop runs.
#include "AppTestSupport.h"
#include "TestDevice.h"

#include <cstring>
#include <new>
#include "resources/resource.h"
#include "tests/support/CFakeDirect3D.h"

namespace {

const char DIALOG_TITLE[] = "Direct3D Settings";

enum DIALOG_STEP { CLICK_WINDOWED, CLICK_FULLSCREEN, CLICK_OK, CLICK_CANCEL, PRESS_ESCAPE, CLOSE_BOX };

// Plays steps on the dialog, one per tick of a thread timer. A timer fires only when no posted message
// waits, so the lists that a step makes the dialog refill through its posted notifications are all
// refilled before the next step.
class CDialogScript
{
public:
    explicit CDialogScript(const std::vector<DIALOG_STEP> &Steps)
    {
        s_Steps        = Steps;
        s_nNext        = 0;
        s_bOwnerless   = true;
        s_nTimer       = SetTimer(NULL, 0, 50, Tick);
    }
    ~CDialogScript()
    {
        KillTimer(NULL, s_nTimer);
    }
    bool Done() const { return s_nNext == s_Steps.size(); }
    bool Ownerless() const { return s_bOwnerless; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND hDlg = FindWindowA("#32770", DIALOG_TITLE);
        if (hDlg == NULL || s_nNext >= s_Steps.size()) return;
        if (GetWindow(hDlg, GW_OWNER) != NULL) s_bOwnerless = false;

        switch (s_Steps[s_nNext++])
        {
        case CLICK_WINDOWED:   SendMessageA(GetDlgItem(hDlg, IDC_WINDOWED), BM_CLICK, 0, 0); break;
        case CLICK_FULLSCREEN: SendMessageA(GetDlgItem(hDlg, IDC_FULLSCREEN), BM_CLICK, 0, 0); break;
        case CLICK_OK:         SendMessageA(GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0); break;
        case CLICK_CANCEL:     SendMessageA(GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0); break;
        // Escape reaches the dialog manager through the modal loop, from whichever control has the keys.
        case PRESS_ESCAPE:     PostMessageA(GetDlgItem(hDlg, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); break;
        case CLOSE_BOX:        PostMessageA(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        }
    }

    static std::vector<DIALOG_STEP> s_Steps;
    static size_t                   s_nNext;
    static bool                     s_bOwnerless;
    UINT_PTR                        s_nTimer;
};
std::vector<DIALOG_STEP> CDialogScript::s_Steps;
size_t                   CDialogScript::s_nNext = 0;
bool                     CDialogScript::s_bOwnerless = true;

bool QuitPosted()
{
    MSG msg;
    return PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void DrainQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

IDirect3DDevice9 *DeviceOf(IDirect3DResource9 *pResource)
{
    IDirect3DDevice9 *pDevice = NULL;
    pResource->GetDevice(&pDevice);
    if (pDevice != NULL) pDevice->Release();
    return pDevice;
}

// A machine that lists a windowed and a full-screen device it then cannot create.
void MakeDevicelessMachine(CFakeDirect3D &Machine)
{
    CFakeDirect3D::Adapter Adapter;
    strcpy(Adapter.Identifier.Description, "fake adapter");
    Adapter.DesktopMode = { 1280, 800, 60, D3DFMT_X8R8G8B8 };
    Adapter.Modes       = { { 1280, 800, 60, D3DFMT_X8R8G8B8 } };
    Adapter.Caps[D3DDEVTYPE_HAL] = CFakeDirect3D::FullCaps(D3DDEVTYPE_HAL);
    Adapter.Combinations = { { D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true },
                             { D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false } };
    Machine.m_Adapters = { Adapter };
}

// The whole object as it lies in memory: position, axes, physics, camera and hooks at once.
std::vector<unsigned char> BytesOf(const CPlayer &Player)
{
    const unsigned char *pBytes = (const unsigned char *)&Player;
    return std::vector<unsigned char>(pBytes, pBytes + sizeof(CPlayer));
}

bool SameSettings(const CD3DSettings &a, const CD3DSettings &b) { return memcmp(&a, &b, sizeof(CD3DSettings)) == 0; }

// An application started as WinMain starts it, beside the test's own g_GameApp (which holds the audio
// library, so this one's audio start-up box is closed at once). Its window, menu and device are real.
class CStartedApp
{
public:
    CStartedApp()
    {
        m_pStorage = static_cast<unsigned char *>(operator new(sizeof(CGameApp)));
        memset(m_pStorage, 0, sizeof(CGameApp));
        {
            CBoxCatcher Catcher;
            m_pApp = new (m_pStorage) CGameApp;
        }
        m_bStarted = m_pApp->InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW);
    }
    ~CStartedApp()
    {
        m_pApp->~CGameApp();
        operator delete(m_pStorage);
        DrainQuit();
    }
    bool Started() const { return m_bStarted; }
    CGameApp *operator->() { return m_pApp; }
    CGameApp &operator*() { return *m_pApp; }

private:
    unsigned char *m_pStorage;
    CGameApp      *m_pApp;
    bool           m_bStarted;
};

class CGameAppDeviceChange : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SetCurrentDirectoryA(WinePath(ULVAR_RUN_DIR).c_str()); }

    // Change Device with the dialog driven by the steps; false when the dialog never ran them all.
    bool ChangeDevice(CGameApp &App, const std::vector<DIALOG_STEP> &Steps)
    {
        CDialogScript Script(Steps);
        Command(App, ID_FILE_CHANGEDEVICE);
        EXPECT_TRUE(Script.Ownerless()) << "the dialog has an owner window";
        return Script.Done();
    }
};

} // namespace

TEST_F(CGameAppDeviceChange, OkTwentyTimesRebuildsTheSceneOnANewDeviceAndHoldsNoMoreReferences)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    App->RunFrame();
    const CD3DSettings Settings = App->m_D3DSettings;
    const ULONG nD3DRefs    = RefCount(App->m_pD3D);
    const ULONG nDeviceRefs = RefCount(App->m_pD3DDevice);
    IDirect3D9 *pD3D = App->m_pD3D;

    for (int i = 0; i < 20; i++)
    {
        SCOPED_TRACE(testing::Message() << "change " << i + 1);
        IDirect3DDevice9 *pOld = App->m_pD3DDevice;
        pOld->AddRef();

        ASSERT_TRUE(ChangeDevice(*App, { CLICK_OK }));

        IDirect3DDevice9 *pNew = App->m_pD3DDevice;
        ASSERT_NE(pNew, nullptr);
        EXPECT_NE(pNew, pOld);
        EXPECT_EQ(pOld->Release(), 0u) << "something still holds the old device";
        EXPECT_EQ(App->m_pD3D, pD3D);
        EXPECT_EQ(RefCount(App->m_pD3D), nD3DRefs);
        EXPECT_EQ(RefCount(pNew), nDeviceRefs);
        EXPECT_TRUE(SameSettings(App->m_D3DSettings, Settings));
        EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
        EXPECT_FALSE(QuitPosted());

        // The scene lives on the new device, with the render states sent to it.
        EXPECT_EQ(App->m_Terrain.m_pD3DDevice, pNew);
        ASSERT_NE(App->m_AvatarMesh.m_pVertexBuffer, nullptr);
        EXPECT_EQ(DeviceOf(App->m_AvatarMesh.m_pVertexBuffer), pNew);
        ASSERT_NE(App->m_SkyMesh.m_pVertexBuffer, nullptr);
        EXPECT_EQ(DeviceOf(App->m_SkyMesh.m_pVertexBuffer), pNew);
        ASSERT_NE(App->m_pSkyTextures[0], nullptr);
        EXPECT_EQ(DeviceOf(App->m_pSkyTextures[0]), pNew);
        DWORD nZEnable = 0;
        pNew->GetRenderState(D3DRS_ZENABLE, &nZEnable);
        EXPECT_EQ(nZEnable, (DWORD)D3DZB_TRUE);

        App->RunFrame();
        EXPECT_FALSE(App->m_bLostDevice);
        EXPECT_EQ(pNew->TestCooperativeLevel(), D3D_OK);
    }
}

TEST_F(CGameAppDeviceChange, ToFullScreenAndBackThroughTheDialogDetachesAndAttachesTheMenu)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    ASSERT_TRUE(App->m_D3DSettings.Windowed);
    const ULONG nDeviceRefs = RefCount(App->m_pD3DDevice);

    ASSERT_TRUE(ChangeDevice(*App, { CLICK_FULLSCREEN, CLICK_OK }));
    ASSERT_NE(App->m_pD3DDevice, nullptr) << "no full-screen device while the old scene held the old device";
    EXPECT_FALSE(QuitPosted());
    EXPECT_FALSE(App->m_D3DSettings.Windowed);
    D3DPRESENT_PARAMETERS d3dpp = PresentParametersOf(App->m_pD3DDevice);
    EXPECT_FALSE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.BackBufferWidth, 1280u);
    EXPECT_EQ(d3dpp.BackBufferHeight, 800u);
    EXPECT_EQ(GetMenu(App->m_hWnd), (HMENU)NULL);
    EXPECT_EQ(GetWindowLongA(App->m_hWnd, GWL_STYLE) & WS_POPUP, (LONG)WS_POPUP);
    EXPECT_EQ(App->m_nViewWidth, 1280u);
    EXPECT_EQ(App->m_nViewHeight, 800u);
    EXPECT_EQ(App->m_pCamera->GetViewport().Width, 1280u);
    App->RunFrame();
    EXPECT_FALSE(App->m_bLostDevice);

    ASSERT_TRUE(ChangeDevice(*App, { CLICK_WINDOWED, CLICK_OK }));
    ASSERT_NE(App->m_pD3DDevice, nullptr);
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(App->m_D3DSettings.Windowed);
    EXPECT_TRUE(PresentParametersOf(App->m_pD3DDevice).Windowed);
    EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
    EXPECT_EQ(GetWindowLongA(App->m_hWnd, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(RefCount(App->m_pD3DDevice), nDeviceRefs);
    RECT rc;
    GetClientRect(App->m_hWnd, &rc);
    EXPECT_EQ(App->m_nViewWidth, (ULONG)rc.right);
    EXPECT_EQ(App->m_nViewHeight, (ULONG)rc.bottom);
    App->RunFrame();
    EXPECT_FALSE(App->m_bLostDevice);
}

TEST_F(CGameAppDeviceChange, CancelEscapeAndTheCloseBoxChangeNothingEvenAfterEdits)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    const CD3DSettings Settings = App->m_D3DSettings;
    IDirect3DDevice9 *pDevice = App->m_pD3DDevice;

    // While we hold the box's buffer, a rebuild could not hand out the same one again.
    IDirect3DVertexBuffer9 *pAvatarBuffer = App->m_AvatarMesh.m_pVertexBuffer;
    pAvatarBuffer->AddRef();
    const ULONG nDeviceRefs = RefCount(pDevice);

    struct Case { const char *pszWhy; DIALOG_STEP Ending; };
    const Case cases[] = { { "Cancel", CLICK_CANCEL }, { "Escape", PRESS_ESCAPE }, { "the close box", CLOSE_BOX } };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_TRUE(ChangeDevice(*App, { CLICK_FULLSCREEN, c.Ending }));
        EXPECT_EQ(App->m_pD3DDevice, pDevice);
        EXPECT_EQ(RefCount(pDevice), nDeviceRefs);
        EXPECT_TRUE(SameSettings(App->m_D3DSettings, Settings));
        EXPECT_EQ(App->m_AvatarMesh.m_pVertexBuffer, pAvatarBuffer) << "the scene was rebuilt";
        EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
        EXPECT_TRUE(PresentParametersOf(pDevice).Windowed);
        EXPECT_FALSE(QuitPosted());
    }
    pAvatarBuffer->Release();
    App->RunFrame();
    EXPECT_FALSE(App->m_bLostDevice);
}

TEST_F(CGameAppDeviceChange, ALostDeviceFlagIsClearedByANewDeviceAndKeptByACancel)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());

    // A cancelled change keeps the device, lost or not.
    App->m_bLostDevice = true;
    ASSERT_TRUE(ChangeDevice(*App, { CLICK_CANCEL }));
    EXPECT_TRUE(App->m_bLostDevice);

    // The new device is not lost: frames draw again, and go on drawing.
    ASSERT_TRUE(ChangeDevice(*App, { CLICK_OK }));
    EXPECT_FALSE(App->m_bLostDevice) << "every later frame would end early";
    for (int i = 0; i < 3; i++)
    {
        App->RunFrame();
        EXPECT_FALSE(App->m_bLostDevice);
    }
}

TEST_F(CGameAppDeviceChange, ASceneThatCannotBeRebuiltEndsTheProgramWithoutAMessage)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());

    // From a folder without the data, the rebuild on the new device fails.
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH, szTemp);
    ASSERT_TRUE(SetCurrentDirectoryA(szTemp));
    bool bDone = false;
    {
        CBoxCatcher Catcher;
        bDone = ChangeDevice(*App, { CLICK_OK });
        EXPECT_TRUE(Catcher.Boxes().empty());
    }
    SetCurrentDirectoryA(WinePath(ULVAR_RUN_DIR).c_str());
    ASSERT_TRUE(bDone);

    ASSERT_TRUE(QuitPosted()) << "frames would go on drawing a scene that is not there";
    EXPECT_EQ(App->RunMessageLoop(), 0) << "the loop ends on the quit message, as after a failed start-up";
}

TEST_F(CGameAppDeviceChange, FailedEnumerationOrCreationSaysSoAndEndsTheProgram)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    IDirect3D9 *pRealD3D = App->m_pD3D;
    const CD3DSettings Settings = App->m_D3DSettings;

    // A machine whose display modes cannot be read: no dialog and no change.
    {
        CFakeDirect3D Broken;
        CFakeDirect3D::Adapter Adapter;
        Adapter.Modes            = { { 1280, 800, 60, D3DFMT_X8R8G8B8 } };
        Adapter.hEnumModesResult = D3DERR_INVALIDCALL;
        Broken.m_Adapters = { Adapter };
        App->m_pD3D = &Broken;
        CBoxCatcher Catcher;
        EXPECT_FALSE(ChangeDevice(*App, { CLICK_OK })) << "the dialog ran";
        ASSERT_EQ(Catcher.Boxes().size(), 1u);
        EXPECT_EQ(Catcher.Boxes()[0].strText, "Device enumeration failed. The application will now exit.");
        EXPECT_EQ(Catcher.Boxes()[0].strCaption, "Fatal Error!");
        EXPECT_TRUE(QuitPosted());
        EXPECT_NE(App->m_pD3DDevice, nullptr);
        EXPECT_TRUE(SameSettings(App->m_D3DSettings, Settings));
        App->m_pD3D = pRealD3D;
        DrainQuit();
    }

    // A machine that lists a device it then cannot create: the device is gone, the new settings stay.
    {
        CFakeDirect3D Machine;
        MakeDevicelessMachine(Machine);
        App->m_pD3D = &Machine;
        CBoxCatcher Catcher;
        EXPECT_TRUE(ChangeDevice(*App, { CLICK_OK }));
        EXPECT_EQ(Machine.m_nCreateCalls, 1u);
        ASSERT_EQ(Catcher.Boxes().size(), 1u);
        EXPECT_EQ(Catcher.Boxes()[0].strText, "Device creation failed. The application will now exit.");
        EXPECT_EQ(Catcher.Boxes()[0].strCaption, "Fatal Error!");
        EXPECT_TRUE(QuitPosted());
        EXPECT_EQ(App->m_pD3DDevice, nullptr);
        EXPECT_TRUE(App->m_D3DSettings.Windowed);
        EXPECT_EQ(App->m_D3DSettings.WindowedSettings.DisplayMode.Width, 1280u);

        // Shift+Enter before the quit is taken finds no device and does nothing.
        BYTE Keys[256];
        GetKeyboardState(Keys);
        Keys[VK_SHIFT] = 0x80;
        SetKeyboardState(Keys);
        EXPECT_EQ(SendMessageA(App->m_hWnd, WM_KEYDOWN, VK_RETURN, 0), 0);
        Keys[VK_SHIFT] = 0;
        SetKeyboardState(Keys);
        EXPECT_TRUE(App->m_D3DSettings.Windowed);
        App->m_pD3D = pRealD3D;
    }
}

TEST_F(CGameAppDeviceChange, AfterAFailedCreationCommandsKeepTheirSettingsAndCallNoDevice)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    IDirect3D9 *pRealD3D = App->m_pD3D;
    CFakeDirect3D Machine;
    MakeDevicelessMachine(Machine);
    App->m_pD3D = &Machine;
    {
        CBoxCatcher Catcher;
        ASSERT_TRUE(ChangeDevice(*App, { CLICK_OK }));
        ASSERT_EQ(Catcher.Boxes().size(), 1u);
    }
    App->m_pD3D = pRealD3D;
    ASSERT_EQ(App->m_pD3DDevice, nullptr);
    ASSERT_TRUE(QuitPosted());

    // Commands queued before the quit, or sent by another program, still reach the window: each keeps
    // its setting for a device to come and neither crashes nor says anything.
    CBoxCatcher Catcher;
    for (UINT nCommand : RENDER_COMMANDS)
        EXPECT_EQ(Command(*App, nCommand), 0) << nCommand;
    EXPECT_EQ(App->m_FillMode, D3DFILL_WIREFRAME);
    EXPECT_EQ(App->m_MinFilter, D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(App->m_MagFilter, D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(App->m_MipFilter, D3DTEXF_LINEAR);
    EXPECT_EQ(App->m_ColorOp, D3DTOP_MODULATE4X);
    EXPECT_EQ(App->m_nAnisotropy, 64u) << "checked against a device that is not there";
    EXPECT_FALSE(App->m_bSinglePass);
    EXPECT_FALSE(App->m_Terrain.m_bSinglePass);

    EXPECT_EQ(Command(*App, ID_CAMERA_THIRDPERSON), 0);
    EXPECT_EQ(App->m_pCamera->GetMode(), CAM_THIRD_PERSON);
    EXPECT_EQ(App->m_pCamera, App->m_Player.GetCamera());

    EXPECT_TRUE(Catcher.Boxes().empty());
    std::vector<UINT> Posted;
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) Posted.push_back(msg.message);
    EXPECT_EQ(Posted, std::vector<UINT>{ WM_QUIT }) << "the failed creation's quit, and nothing after it";
}

TEST_F(CGameAppDeviceChange, WithADeviceARenderCommandStoresChecksAndAppliesItsSetting)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());
    D3DCAPS9 Caps;
    ASSERT_TRUE(SUCCEEDED(App->m_pD3DDevice->GetDeviceCaps(&Caps)));
    ASSERT_LT(Caps.MaxAnisotropy, 64u);

    // A setting beyond the device shows that the command's check ran.
    App->m_nAnisotropy = 64;
    EXPECT_EQ(Command(*App, ID_FILLMODE_WIREFRAME), 0);

    EXPECT_EQ(App->m_FillMode, D3DFILL_WIREFRAME);
    EXPECT_EQ(RenderState(App->m_pD3DDevice, D3DRS_FILLMODE), (DWORD)D3DFILL_WIREFRAME);
    EXPECT_TRUE(IsChecked(App->m_hMenu, ID_FILLMODE_WIREFRAME));
    EXPECT_LE(App->m_nAnisotropy, Caps.MaxAnisotropy);
    EXPECT_EQ(App->m_nAnisotropy, App->m_nMaxAnisotropy);
    EXPECT_EQ(SamplerState(App->m_pD3DDevice, 0, D3DSAMP_MAXANISOTROPY), App->m_nAnisotropy);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(CGameAppDeviceChange, LeavesThePlayerAloneAndKeepsTheRenderSettings)
{
    CStartedApp App;
    ASSERT_TRUE(App.Started());

    // A player somewhere of its own, in a camera of its own, with physics of its own.
    Command(*App, ID_CAMERA_SPACECRAFT);
    Command(*App, ID_FILLMODE_WIREFRAME);
    CPlayer &Player = App->m_Player;
    Player.SetPosition(D3DXVECTOR3(1234.5f, 2345.5f, 3456.5f));
    Player.Rotate(10.0f, 20.0f, 30.0f);
    Player.SetVelocity(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    Player.SetFriction(77.0f);
    const std::vector<unsigned char> PlayerBefore = BytesOf(Player);
    CCamera *pCamera = Player.GetCamera();
    const D3DXMATRIX mtxView = pCamera->GetViewMatrix();

    ASSERT_TRUE(ChangeDevice(*App, { CLICK_OK }));
    ASSERT_NE(App->m_pD3DDevice, nullptr);

    EXPECT_TRUE(BytesOf(Player) == PlayerBefore) << "position, camera or physics changed";
    EXPECT_EQ(App->m_pCamera, pCamera);
    EXPECT_EQ(pCamera->GetMode(), CAM_SPACE_CRAFT);
    EXPECT_TRUE(pCamera->GetViewMatrix() == mtxView) << "the camera moved";

    EXPECT_EQ(App->m_FillMode, D3DFILL_WIREFRAME);
    EXPECT_EQ(RenderState(App->m_pD3DDevice, D3DRS_FILLMODE), (DWORD)D3DFILL_WIREFRAME);
    EXPECT_TRUE(IsChecked(App->m_hMenu, ID_FILLMODE_WIREFRAME));
}
