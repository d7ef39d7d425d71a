#include "app/CGameApp.h"

#include <cstdio>
#include "device/CMyD3DInit.h"
#include "resources/resource.h"

namespace {

// The audio library's version that the program was written for (2.4), in the high word of its version.
const DWORD AUDIO_VERSION          = 0x0204;
const DWORD AUDIO_FREQUENCY        = 22050;

// The sound table's files, by slot: effects under music\, phrases under speech\mp3\.
const char *const SOUND_FILES[SOUND_COUNT] = {
    "music\\diving_short.mp3",
    "music\\shagi_trava_short.mp3",
    "music\\swim_short.mp3",
    "music\\breathe_short.mp3",
    "music\\kashel_short.mp3",
    "music\\poperhnulsya.mp3",
    "music\\smeh_short1.mp3",
    "music\\smeh_short2.mp3",
    "music\\jump_small2.mp3",
    "speech\\mp3\\1.mp3",
    "speech\\mp3\\2.mp3",
    "speech\\mp3\\3.mp3",
    "speech\\mp3\\4.mp3",
    "speech\\mp3\\5.mp3",
    "speech\\mp3\\6.mp3",
    "speech\\mp3\\7.mp3",
    "speech\\mp3\\8.mp3",
    "speech\\mp3\\9.mp3",
    "speech\\mp3\\10.mp3",
    "speech\\mp3\\11.mp3",
    "speech\\mp3\\12.mp3",
    "speech\\mp3\\13.mp3",
    "speech\\mp3\\14.mp3",
    "speech\\mp3\\15.mp3",
    "speech\\mp3\\16.mp3",
    "speech\\mp3\\17.mp3",
    "speech\\mp3\\ostanki_pogibshey.mp3",
    "speech\\mp3\\kak_zabratsa_na_neboskreb.mp3",
};

// The audio messages are Russian ("BASS version error." and "Could not initialise BASS."). They are
// shown through the wide message box so that they read right whatever the system's ANSI code page.
const wchar_t AUDIO_VERSION_TEXT[] =
    L"\u041E\u0448\u0438\u0431\u043A\u0430 \u0432\u0435\u0440\u0441\u0438\u0438 BASS.";
const wchar_t AUDIO_INIT_TEXT[] =
    L"\u041D\u0435 \u0443\u0434\u0430\u043B\u043E\u0441\u044C "
    L"\u0438\u043D\u0438\u0446\u0438\u0430\u043B\u0438\u0437\u0438\u0440\u043E\u0432\u0430\u0442\u044C BASS.";

const char WINDOW_TITLE[]  = "Ulvar Terrain :: Pastrel";
const ULONG WINDOW_WIDTH   = 1200;
const ULONG WINDOW_HEIGHT  = 700;

// The full-screen mode asked of the best-mode choice; refresh rate and format come from the desktop.
const UINT FULLSCREEN_WIDTH  = 1280;
const UINT FULLSCREEN_HEIGHT = 800;

const char NO_DIRECT3D_TEXT[]    = "No compatible Direct3D object could be created.";

// The back buffer's colour before anything is drawn: the sky (red 0x79, green 0xD3, blue 0xFF).
const D3DCOLOR SKY_COLOUR = 0x0079D3FF;

// The frame's two texts live outside the frame, so a frame allocates nothing.
char szFrameRateText[FRAME_RATE_TEXT_SIZE];
char szStatusText[STATUS_TEXT_SIZE];

} // namespace

CGameApp::CGameApp()
    : m_Terrain(), m_Player(), m_pCamera(NULL),
      m_mtxIdentity(), m_Timer(), m_nLastFrameRate(0), m_hWnd(NULL), m_hIcon(NULL), m_hMenu(NULL),
      m_bLostDevice(false), m_bActive(false), m_pD3D(NULL), m_pD3DDevice(NULL), m_D3DSettings(),
      m_FillMode(D3DFILL_SOLID), m_ColorOp(D3DTOP_ADDSIGNED), m_MagFilter(D3DTEXF_LINEAR),
      m_MinFilter(D3DTEXF_LINEAR), m_MipFilter(D3DTEXF_LINEAR), m_nAnisotropy(1), m_bSinglePass(true),
      m_bMagFilterCaps(), m_bMinFilterCaps(), m_bMipFilterCaps(), m_bColorOpCaps(), m_nMaxTextures(0),
      m_nMaxAnisotropy(0), m_nViewX(0), m_nViewY(0), m_nViewWidth(0), m_nViewHeight(0), m_OldCursorPos(),
      m_Avatar(), m_AvatarMesh(), m_SkyMesh(), m_pSkyTextures(), m_Sounds(), m_nPlaceSoundCounter(0),
      m_bHasMoved(0), m_nTalkDelay(0)
{
    D3DXMatrixIdentity(&m_mtxIdentity);

    // Audio failures are reported and the program goes on without sound.
    if (HIWORD(BASS_GetVersion()) != AUDIO_VERSION)
        MessageBoxW(NULL, AUDIO_VERSION_TEXT, NULL, MB_OK);
    if (!BASS_Init(AUDIO_DEFAULT_DEVICE, AUDIO_FREQUENCY, AUDIO_INIT_3D, NULL, NULL))
        MessageBoxW(NULL, AUDIO_INIT_TEXT, NULL, MB_OK);

    // A file that does not load leaves its slot silent for the whole run.
    for (ULONG i = 0; i < SOUND_COUNT; i++)
    {
        m_Sounds[i].hSample = BASS_SampleLoad(FALSE, SOUND_FILES[i], 0, 0, 1, 0);
        if (m_Sounds[i].hSample != 0) m_Sounds[i].hChannel = BASS_SampleGetChannel(m_Sounds[i].hSample, FALSE);
    }
}

CGameApp::~CGameApp()
{
    ShutDown();
}

bool CGameApp::InitInstance(HINSTANCE, LPSTR, int)
{
    if (!InitDisplay())
    {
        ShutDown();
        return false;
    }

    // A scene that cannot be built has nothing to say; its files are simply missing.
    if (!BuildScene())
    {
        ShutDown();
        return false;
    }

    InitGameState();
    ApplyRenderStates();
    return true;
}

bool CGameApp::InitDisplay()
{
    // Its destructor drops its own references to the Direct3D object and the device; ours stay.
    CMyD3DInit Initialize;

    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_pD3D == NULL)
    {
        MessageBoxA(m_hWnd, NO_DIRECT3D_TEXT, FATAL_CAPTION, MB_ICONSTOP);
        return false;
    }

    if (FAILED(Initialize.Enumerate(m_pD3D)))
    {
        MessageBoxA(m_hWnd, ENUMERATION_TEXT, FATAL_CAPTION, MB_ICONSTOP);
        return false;
    }

    // The windowed choice comes last, so the program starts windowed whenever it can.
    D3DDISPLAYMODE MatchMode = { FULLSCREEN_WIDTH, FULLSCREEN_HEIGHT, 0, D3DFMT_UNKNOWN };
    Initialize.FindBestFullScreenMode(m_D3DSettings, &MatchMode, false, false);
    Initialize.FindBestWindowedMode(m_D3DSettings, false, false);

    if (FAILED(Initialize.CreateDisplay(m_D3DSettings, 0, NULL, StaticWndProc, WINDOW_TITLE, WINDOW_WIDTH,
                                        WINDOW_HEIGHT, this)))
    {
        MessageBoxA(m_hWnd, DEVICE_CREATE_TEXT, FATAL_CAPTION, MB_ICONSTOP);
        return false;
    }

    m_pD3DDevice = Initialize.GetDirect3DDevice();
    m_hWnd       = Initialize.GetHWND();

    HINSTANCE hModule = GetModuleHandleA(NULL);
    m_hIcon = LoadIconA(hModule, MAKEINTRESOURCEA(IDI_MAINICON));
    m_hMenu = LoadMenuA(hModule, MAKEINTRESOURCEA(IDR_MAINMENU));
    SetClassLongA(m_hWnd, GCL_HICON, (LONG)m_hIcon);

    // A full-screen window has no menu.
    if (m_D3DSettings.Windowed) SetMenu(m_hWnd, m_hMenu);

    CheckMenuRadioItem(m_hMenu, ID_CAMERA_FIRSTPERSON, ID_CAMERA_THIRDPERSON, ID_CAMERA_FIRSTPERSON, MF_BYCOMMAND);
    CheckMenuRadioItem(m_hMenu, ID_FILLMODE_SOLID, ID_FILLMODE_WIREFRAME, ID_FILLMODE_SOLID, MF_BYCOMMAND);

    RECT rc;
    GetClientRect(m_hWnd, &rc);
    m_nViewX      = rc.left;
    m_nViewY      = rc.top;
    m_nViewWidth  = rc.right - rc.left;
    m_nViewHeight = rc.bottom - rc.top;

    // From here on, with the device stored, every resize resets the device.
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

int CGameApp::RunMessageLoop()
{
    MSG msg;
    for (;;)
    {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        else
        {
            RunFrame();
        }
    }
    return 0;
}

void CGameApp::RunFrame()
{
    m_Timer.Tick(0.0f);
    if (!m_bActive) return;

    // The title shows the player's position at the start of the frame, before this frame's input.
    const D3DXVECTOR3 vecPos = m_Player.GetPosition();

    if (m_Timer.GetFrameRate() != m_nLastFrameRate)
    {
        m_nLastFrameRate = m_Timer.GetFrameRate(szFrameRateText);
        snprintf(szStatusText, sizeof(szStatusText), STATUS_FORMAT, szFrameRateText, (double)vecPos.x,
                 (double)vecPos.z, (double)vecPos.y);
        SetWindowTextA(m_hWnd, szStatusText);
    }

    // A lost device draws nothing until it can be reset.
    if (m_bLostDevice)
    {
        if (m_pD3DDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) return;

        CMyD3DInit Initialize;
        Initialize.ResetDisplay(m_pD3DDevice, m_D3DSettings, m_hWnd);
        ApplyRenderStates();
        m_bLostDevice = false;
    }

    ProcessInput();
    AnimateScene();

    m_pD3DDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, SKY_COLOUR, 1.0f, 0);
    m_pD3DDevice->BeginScene();

    // The sky first, so that everything drawn after it covers it; the avatar shows in third person only.
    RenderSkyBox();
    m_Player.Render(m_pD3DDevice);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mtxIdentity);
    m_Terrain.Render(m_pCamera);

    m_pD3DDevice->EndScene();
    if (FAILED(m_pD3DDevice->Present(NULL, NULL, NULL, NULL))) m_bLostDevice = true;
}

bool CGameApp::ShutDown()
{
    // The scene holds the device's resources, so it goes before the device.
    ReleaseScene();

    if (m_pD3DDevice != NULL) m_pD3DDevice->Release();
    if (m_pD3D != NULL) m_pD3D->Release();
    m_pD3DDevice = NULL;
    m_pD3D       = NULL;

    // The window lets go of its menu before the menu is destroyed.
    SetMenu(m_hWnd, NULL);
    if (m_hMenu != NULL) DestroyMenu(m_hMenu);
    m_hMenu = NULL;

    if (m_hWnd != NULL) DestroyWindow(m_hWnd);
    m_hWnd = NULL;
    return true;
}

LRESULT CALLBACK CGameApp::StaticWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The application object arrives as the window's creation data; messages before it get the defaults.
    if (uMsg == WM_CREATE)
        SetWindowLongA(hWnd, GWL_USERDATA, (LONG)((CREATESTRUCTA *)lParam)->lpCreateParams);

    CGameApp *pApp = (CGameApp *)GetWindowLongA(hWnd, GWL_USERDATA);
    if (pApp != NULL) return pApp->WindowProc(hWnd, uMsg, wParam, lParam);
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

LRESULT CGameApp::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
        return 0;

    // The window stays until ShutDown destroys it after the loop.
    case WM_DESTROY:
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;

    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
        {
            m_bActive = false;
        }
        else
        {
            m_bActive     = true;
            m_nViewWidth  = LOWORD(lParam);
            m_nViewHeight = HIWORD(lParam);

            // The back buffer follows the new client size; the window itself is left as it is. A reset
            // device has lost its states.
            if (m_pD3DDevice != NULL)
            {
                CMyD3DInit Initialize;
                Initialize.ResetDisplay(m_pD3DDevice, m_D3DSettings, NULL);
                ApplyRenderStates();
            }
        }
        return 0;

    // Every key is swallowed; only Escape and Shift+Enter act.
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) PostQuitMessage(0);
        else if (wParam == VK_RETURN && (GetKeyState(VK_SHIFT) & 0xFF00) != 0) ToggleFullScreen();
        return 0;

    case WM_COMMAND:
        return OnCommand(hWnd, wParam, lParam);

    case WM_LBUTTONDOWN:
        SetCapture(m_hWnd);
        GetCursorPos(&m_OldCursorPos);
        return 0;

    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    }

    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

void CGameApp::ToggleFullScreen()
{
    // Without a device there is nothing to reset. Without a full-screen mode (the best-mode choice found
    // none) the reset would ask for a 0 x 0 mode, and no later toggle would bring the device back.
    if (m_pD3DDevice == NULL) return;
    if (m_D3DSettings.FullscreenSettings.DisplayMode.Width == 0) return;

    CMyD3DInit Initialize;
    m_D3DSettings.Windowed = !m_D3DSettings.Windowed;
    Initialize.ResetDisplay(m_pD3DDevice, m_D3DSettings, m_hWnd);
    ApplyRenderStates();

    // The full-screen restyle took the menu away.
    if (m_D3DSettings.Windowed) SetMenu(m_hWnd, m_hMenu);
}
