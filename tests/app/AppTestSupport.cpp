#include "AppTestSupport.h"

#include <cstring>
#include "resources/resource.h"
#include "tests/support/TestDevice.h"

namespace {

// The static text of a message box.
const int BOX_TEXT_ID = 0xFFFF;

std::vector<CBoxCatcher::BOX> g_Boxes;
HHOOK g_hBoxHook = NULL;

LRESULT CALLBACK CloseBoxHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE)
    {
        HWND hBox = (HWND)wParam;
        char szClass[32] = {}, szText[256] = {}, szCaption[256] = {};
        GetClassNameA(hBox, szClass, sizeof(szClass));
        if (strcmp(szClass, "#32770") == 0)
        {
            GetDlgItemTextA(hBox, BOX_TEXT_ID, szText, sizeof(szText));
            GetWindowTextA(hBox, szCaption, sizeof(szCaption));
            g_Boxes.push_back({ szText, szCaption });
            PostMessageA(hBox, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hBoxHook, nCode, wParam, lParam);
}

} // namespace

std::string WinePath(const std::string &strLinuxPath)
{
    std::string strPath = "Z:" + strLinuxPath;
    for (char &c : strPath) if (c == '/') c = '\\';
    return strPath;
}

void CGameAppTest::SetUpTestSuite()
{
    SetCurrentDirectoryA(WinePath(ULVAR_RUN_DIR).c_str());
}

void CGameAppTest::SetUp()
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);

    CGameApp &App = g_GameApp;
    pDevice->AddRef();
    App.m_pD3DDevice = pDevice;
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

CFakeDirect3D9::CFakeDirect3D9() : m_Caps(), m_hrCaps(D3D_OK), m_Accepted(), m_Checks(), m_nRefCount(1)
{
}

HRESULT CFakeDirect3D9::QueryInterface(REFIID, void **ppvObject)
{
    *ppvObject = NULL;
    return E_NOINTERFACE;
}

ULONG CFakeDirect3D9::AddRef()  { return ++m_nRefCount; }
ULONG CFakeDirect3D9::Release() { return --m_nRefCount; }

HRESULT CFakeDirect3D9::RegisterSoftwareDevice(void *)                       { return E_NOTIMPL; }
UINT    CFakeDirect3D9::GetAdapterCount()                                    { return 1; }
HRESULT CFakeDirect3D9::GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9 *) { return E_NOTIMPL; }
UINT    CFakeDirect3D9::GetAdapterModeCount(UINT, D3DFORMAT)                 { return 0; }
HRESULT CFakeDirect3D9::EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE *) { return E_NOTIMPL; }
HRESULT CFakeDirect3D9::GetAdapterDisplayMode(UINT, D3DDISPLAYMODE *)        { return E_NOTIMPL; }
HRESULT CFakeDirect3D9::CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) { return E_NOTIMPL; }

HRESULT CFakeDirect3D9::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                          D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    m_Checks.push_back({ Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat });
    for (D3DFORMAT Format : m_Accepted)
        if (Format == CheckFormat) return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

HRESULT CFakeDirect3D9::CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD *)
{
    return E_NOTIMPL;
}

HRESULT CFakeDirect3D9::CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) { return E_NOTIMPL; }
HRESULT CFakeDirect3D9::CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT)     { return E_NOTIMPL; }

HRESULT CFakeDirect3D9::GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9 *pCaps)
{
    if (FAILED(m_hrCaps)) return m_hrCaps;
    *pCaps = m_Caps;
    return D3D_OK;
}

HMONITOR CFakeDirect3D9::GetAdapterMonitor(UINT) { return NULL; }

HRESULT CFakeDirect3D9::CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **)
{
    return E_NOTIMPL;
}

ULONG RefCount(IUnknown *pObject)
{
    pObject->AddRef();
    return pObject->Release();
}
