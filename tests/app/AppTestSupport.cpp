/*
 * Lends the global application object a device, a window, a menu and render settings before a
 * test, and has the application's own ShutDown give them back afterwards. Message boxes are met by
 * a CBT hook on the constructing thread, which notes their texts and presses OK for them. The
 * notes and the hook handle are shared by the whole file, so catchers must not overlap.
 */
#include "AppTestSupport.h"

#include <cstring>
#include "resources/resource.h"
#include "tests/support/TestDevice.h"

namespace {

// The static text of a message box.
const int BOX_TEXT_ID = 0xFFFF;

const char SETTINGS_DIALOG_CAPTION[] = "Direct3D Settings";

std::vector<CBoxCatcher::BOX> g_Boxes;
HHOOK g_hBoxHook = NULL;

LRESULT CALLBACK CloseBoxHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    // On activation the box's controls already exist, so its text can be read; when the window is
    // being created they do not.
    if (nCode == HCBT_ACTIVATE)
    {
        HWND hBox = (HWND)wParam;
        char szClass[32] = {}, szText[256] = {}, szCaption[256] = {};
        GetClassNameA(hBox, szClass, sizeof(szClass));
        // Message boxes are of the dialog class; the settings dialog is left to the tests that drive it.
        GetWindowTextA(hBox, szCaption, sizeof(szCaption));
        if (strcmp(szClass, "#32770") == 0 && strcmp(szCaption, SETTINGS_DIALOG_CAPTION) != 0)
        {
            GetDlgItemTextA(hBox, BOX_TEXT_ID, szText, sizeof(szText));
            g_Boxes.push_back({ szText, szCaption });
            // Posted, not sent, so the box finishes activating and its own message loop then takes
            // the OK.
            PostMessageA(hBox, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hBoxHook, nCode, wParam, lParam);
}

} // namespace

void CGameAppTest::SetUpTestSuite()
{
    SetCurrentDirectoryA(WinePath(ULVAR_RUN_DIR).c_str());
}

void CGameAppTest::SetUp()
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);

    CGameApp &App = g_GameApp;
    // ShutDown releases the device, so the application gets a reference of its own and the shared
    // test device outlives the test.
    pDevice->AddRef();
    App.m_pD3DDevice = pDevice;
    // GetDirect3D adds a reference itself, so this one needs no AddRef.
    pDevice->GetDirect3D(&App.m_pD3D);

    App.m_hWnd = CreateWindowA("STATIC", "scene test", WS_POPUP, 0, 0, TEST_CLIENT_WIDTH, TEST_CLIENT_HEIGHT, NULL,
                               NULL, NULL, NULL);
    App.m_hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(App.m_hMenu, nullptr);

    CD3DSettings Settings = {};
    Settings.Windowed = true;
    CD3DSettings::Settings &Windowed = Settings.WindowedSettings;
    Windowed.AdapterOrdinal       = D3DADAPTER_DEFAULT;
    Windowed.DisplayMode.Format   = D3DFMT_X8R8G8B8;
    Windowed.DeviceType           = D3DDEVTYPE_HAL;
    Windowed.BackBufferFormat     = D3DFMT_X8R8G8B8;
    Windowed.DepthStencilFormat   = D3DFMT_D24X8;
    Windowed.VertexProcessingType = HARDWARE_VP;
    Windowed.PresentInterval      = D3DPRESENT_INTERVAL_IMMEDIATE;
    App.m_D3DSettings = Settings;

    App.m_FillMode    = D3DFILL_SOLID;
    App.m_ColorOp     = D3DTOP_ADDSIGNED;
    App.m_MagFilter   = D3DTEXF_LINEAR;
    App.m_MinFilter   = D3DTEXF_LINEAR;
    App.m_MipFilter   = D3DTEXF_LINEAR;
    App.m_nAnisotropy = 1;
    App.m_bSinglePass = true;
    App.m_Terrain.SetSinglePass(true);
}

void CGameAppTest::TearDown()
{
    // The scene, the device, the Direct3D object, the menu and the window, as at the end of a run.
    g_GameApp.ShutDown();

    // A quit posted by a failed check must not reach the next test.
    MSG msg;
    while (PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

void CGameAppTest::EnsureGameState()
{
    static bool s_bDone = false;
    if (s_bDone) return;
    g_GameApp.InitGameState();
    s_bDone = true;
}

CBoxCatcher::CBoxCatcher()
{
    // The list is emptied here and not in the destructor, so each catcher starts from nothing.
    g_Boxes.clear();
    g_hBoxHook = SetWindowsHookExA(WH_CBT, CloseBoxHook, NULL, GetCurrentThreadId());
}

CBoxCatcher::~CBoxCatcher()
{
    UnhookWindowsHookEx(g_hBoxHook);
    g_hBoxHook = NULL;
}

const std::vector<CBoxCatcher::BOX> &CBoxCatcher::Boxes() const
{
    return g_Boxes;
}

ULONG RefCount(IUnknown *pObject)
{
    // Release returns the count after its own decrement: an object at 1 goes to 2 and back, and 1
    // is returned.
    pObject->AddRef();
    return pObject->Release();
}

bool IsChecked(HMENU hMenu, UINT nItem)
{
    return (GetMenuState(hMenu, nItem, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

LRESULT Command(CGameApp &App, UINT nCommand, WORD nSource)
{
    // Calls the procedure directly, so the command has been carried out on return.
    return App.WindowProc(App.m_hWnd, WM_COMMAND, MAKEWPARAM(nCommand, nSource), 0);
}
