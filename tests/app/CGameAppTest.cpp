// The application object on the real platform: its construction over garbage, the sound table, the audio
// start-up message, the full-screen toggle on a real window and device, shut-down, and the resources.
#include "TestDevice.h"
#include "WinePath.h"
#include "app/CGameApp.h"
#include "resources/resource.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The program's one object, g_GameApp, is linked in through the terrain's scene pass and starts the audio
// library before main. These tests build objects of their own that start it themselves, so it is freed
// first, as WinMain frees it at the end.
class CFreeTheGlobalAudio : public ::testing::Environment
{
public:
    // A global environment is set up after main has begun but before the first test, so the audio
    // library is free by the time a test builds its own object.
    void SetUp() override { BASS_Free(); }
};
::testing::Environment *const g_pFreeTheGlobalAudio = ::testing::AddGlobalTestEnvironment(new CFreeTheGlobalAudio);

// An application object built in storage full of garbage, as one outside zero-filled static storage
// would be. The audio library is freed after it, as WinMain does, so the next one can start it again.
class CAppOnGarbage
{
public:
    CAppOnGarbage()
    {
        // Raw storage is taken separately from construction so that it can be filled first. A
        // field the constructor forgets then reads as 0xCD bytes instead of a zero that happens to
        // look right.
        m_pStorage = static_cast<unsigned char *>(operator new(sizeof(CGameApp)));
        memset(m_pStorage, 0xCD, sizeof(CGameApp));
        // Without parentheses after the type, the language adds no zeroing of its own that could
        // hide a forgotten field.
        m_pApp = new (m_pStorage) CGameApp;
    }
    ~CAppOnGarbage()
    {
        // Placement new has no matching delete expression, so the destructor is called by hand and
        // the storage goes back through operator delete. A plain delete of the object would try to
        // do both at once.
        m_pApp->~CGameApp();
        operator delete(m_pStorage);
        BASS_Free();
    }
    CGameApp *operator->() { return m_pApp; }
    CGameApp &operator*() { return *m_pApp; }

private:
    unsigned char *m_pStorage;
    CGameApp      *m_pApp;
};

// The run directory holds the generated music; inside Wine its Linux path is on drive Z:.
std::string RunDirFile(const char *pszRelative)
{
    return WinePath(std::string(ULVAR_RUN_DIR) + "/" + pszRelative);
}

// A fresh empty folder to work in, with the given sound files in place; removed afterwards.
class CScratchFolder
{
public:
    // Each name must lie in music or speech\mp3, since no other folders are made. The process id
    // in the root's name keeps two runs at the same time apart.
    explicit CScratchFolder(const std::vector<std::string> &SoundFiles)
    {
        char szTemp[MAX_PATH];
        GetTempPathA(MAX_PATH, szTemp);
        m_strRoot = std::string(szTemp) + "ulvar-app-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_strRoot.c_str(), NULL);
        CreateDirectoryA((m_strRoot + "\\music").c_str(), NULL);
        CreateDirectoryA((m_strRoot + "\\speech").c_str(), NULL);
        CreateDirectoryA((m_strRoot + "\\speech\\mp3").c_str(), NULL);
        for (const std::string &strFile : SoundFiles)
        {
            const std::string strTarget = m_strRoot + "\\" + strFile;
            // One generated track stands in under every name, as the tests ask only whether a slot
            // loaded, not what it plays.
            EXPECT_TRUE(CopyFileA(RunDirFile("music/1.mp3").c_str(), strTarget.c_str(), FALSE)) << strTarget;
            m_Files.push_back(strTarget);
        }
        // The sound files are named by relative paths, so the working directory decides which of
        // them are found. The old one is kept for the destructor to restore.
        GetCurrentDirectoryA(MAX_PATH, m_szPrevious);
        SetCurrentDirectoryA(m_strRoot.c_str());
    }
    // The order matters: Windows does not remove a directory that is a process's current one, and
    // RemoveDirectoryA removes only empty ones. So the folder is left first, then the files go,
    // then the directories from the innermost outwards.
    ~CScratchFolder()
    {
        SetCurrentDirectoryA(m_szPrevious);
        for (const std::string &strFile : m_Files) DeleteFileA(strFile.c_str());
        RemoveDirectoryA((m_strRoot + "\\speech\\mp3").c_str());
        RemoveDirectoryA((m_strRoot + "\\speech").c_str());
        RemoveDirectoryA((m_strRoot + "\\music").c_str());
        RemoveDirectoryA(m_strRoot.c_str());
    }

private:
    std::string              m_strRoot;
    std::vector<std::string> m_Files;
    char                     m_szPrevious[MAX_PATH];
};

// Message boxes that the calling thread opens are read and closed by this hook as soon as they show.
struct SHOWN_BOX { std::wstring strText; std::wstring strCaption; };
std::vector<SHOWN_BOX> g_ShownBoxes;
HHOOK g_hBoxHook = NULL;

// The wide functions are used throughout, so Cyrillic text arrives intact whatever the ANSI code
// page is. The dialog class is the only filter, so any dialog opened on this thread while the hook
// is set is answered with OK, not just message boxes.
LRESULT CALLBACK CloseBoxHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE)
    {
        HWND hBox = (HWND)wParam;
        wchar_t szClass[32] = {}, szText[256] = {}, szCaption[256] = {};
        GetClassNameW(hBox, szClass, 32);
        if (wcscmp(szClass, L"#32770") == 0)
        {
            GetDlgItemTextW(hBox, 0xFFFF, szText, 256);    // the box's static text
            GetWindowTextW(hBox, szCaption, 256);
            g_ShownBoxes.push_back({ szText, szCaption });
            // The message waits in the queue until the box runs its modal loop, which then ends as
            // if OK had been clicked.
            PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hBoxHook, nCode, wParam, lParam);
}

class CBoxCatcher
{
public:
    CBoxCatcher()
    {
        g_ShownBoxes.clear();
        // Bound to the current thread, so the catcher must be made on the thread that opens the
        // boxes.
        g_hBoxHook = SetWindowsHookExW(WH_CBT, CloseBoxHook, NULL, GetCurrentThreadId());
    }
    ~CBoxCatcher() { UnhookWindowsHookEx(g_hBoxHook); }
};

// Holds Shift (or lets it go) in this thread's keyboard state, as GetKeyState reads it.
void SetShiftHeld(bool bHeld)
{
    BYTE Keys[256];
    // SetKeyboardState replaces all 256 keys, so the present state is read first and only Shift is
    // altered.
    GetKeyboardState(Keys);
    // The high bit of a key's byte means held down; GetKeyState reports it as a negative value.
    Keys[VK_SHIFT] = bHeld ? 0x80 : 0;
    SetKeyboardState(Keys);
}

void PressEnter(CGameApp &App, bool bShift)
{
    SetShiftHeld(bShift);
    // Sent within the same thread, the message runs the window procedure before the call returns.
    // Shift is therefore still held while the key is handled, and the toggle is over when it is
    // let go.
    EXPECT_EQ(SendMessageA(App.m_hWnd, WM_KEYDOWN, VK_RETURN, 0), 0);
    SetShiftHeld(false);
}

// What the window procedure saw of the menu while ShutDown ran.
HMENU   g_hMenuUnderTest   = NULL;
// The procedure that WatchMenuProc replaced; each message is passed on to it, so the window
// behaves as before.
WNDPROC g_pfnAppProc       = NULL;
// Counted so that a test can tell a menu that stayed alive from one that was never looked at.
int     g_nFrameChanges    = 0;
// Once false it stays false until a test sets it again, so one bad moment among several frame
// changes is not lost.
bool    g_bMenuAliveAtEach = true;

LRESULT CALLBACK WatchMenuProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Taking the menu away changes the window's frame; the menu must still exist while that happens.
    if (uMsg == WM_NCCALCSIZE)
    {
        g_nFrameChanges++;
        if (!IsMenu(g_hMenuUnderTest)) g_bMenuAliveAtEach = false;
    }
    return CallWindowProcA(g_pfnAppProc, hWnd, uMsg, wParam, lParam);
}

} // namespace

TEST(CGameAppConstruction, SetsEveryFieldItselfAndLoadsTheSoundTableBySlot)
{
    // Two files of the table exist: slot 8 (the jump) and slot 25 (the last numbered phrase).
    CScratchFolder Folder({ "music\\jump_small2.mp3", "speech\\mp3\\17.mp3" });
    // Declared after the folder for two reasons: its constructor runs with the folder as the
    // working directory, and it is destroyed first, before the folder's files are deleted.
    CAppOnGarbage App;

    const D3DXMATRIX mtxIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_TRUE(App->m_mtxIdentity == mtxIdentity);
    EXPECT_EQ(App->m_Timer.GetFrameRate(), 0u);
    EXPECT_EQ(App->m_Timer.GetTimeElapsed(), 0.0f);
    EXPECT_EQ(App->m_nLastFrameRate, 0u);
    EXPECT_EQ(App->m_hWnd, (HWND)NULL);
    EXPECT_EQ(App->m_hIcon, (HICON)NULL);
    EXPECT_EQ(App->m_hMenu, (HMENU)NULL);
    EXPECT_FALSE(App->m_bLostDevice);
    EXPECT_FALSE(App->m_bActive);
    EXPECT_EQ(App->m_pD3D, nullptr);
    EXPECT_EQ(App->m_pD3DDevice, nullptr);
    const CD3DSettings ZeroSettings = {};
    EXPECT_EQ(memcmp(&App->m_D3DSettings, &ZeroSettings, sizeof(CD3DSettings)), 0);

    EXPECT_EQ(App->m_FillMode, D3DFILL_SOLID);
    EXPECT_EQ(App->m_ColorOp, D3DTOP_ADDSIGNED);
    EXPECT_EQ(App->m_MagFilter, D3DTEXF_LINEAR);
    EXPECT_EQ(App->m_MinFilter, D3DTEXF_LINEAR);
    EXPECT_EQ(App->m_MipFilter, D3DTEXF_LINEAR);
    EXPECT_EQ(App->m_nAnisotropy, 1u);
    EXPECT_TRUE(App->m_bSinglePass);
    for (bool bCap : App->m_bMagFilterCaps) EXPECT_FALSE(bCap);
    for (bool bCap : App->m_bMinFilterCaps) EXPECT_FALSE(bCap);
    for (bool bCap : App->m_bMipFilterCaps) EXPECT_FALSE(bCap);
    for (bool bCap : App->m_bColorOpCaps) EXPECT_FALSE(bCap);
    EXPECT_EQ(App->m_nMaxTextures, 0u);
    EXPECT_EQ(App->m_nMaxAnisotropy, 0u);
    // One sum stands for four checks. Garbage does not cancel out: four 32-bit fields left at
    // 0xCDCDCDCD would add up, after wrapping, to 0x37373734.
    EXPECT_EQ(App->m_nViewX + App->m_nViewY + App->m_nViewWidth + App->m_nViewHeight, 0u);
    EXPECT_EQ(App->m_OldCursorPos.x, 0);
    EXPECT_EQ(App->m_OldCursorPos.y, 0);
    for (IDirect3DTexture9 *pTexture : App->m_pSkyTextures) EXPECT_EQ(pTexture, nullptr);
    EXPECT_EQ(App->m_nPlaceSoundCounter, 0);
    EXPECT_EQ(App->m_bHasMoved, 0);
    EXPECT_EQ(App->m_nTalkDelay, 0u);

    for (ULONG i = 0; i < SOUND_COUNT; i++)
    {
        // Both directions are checked: the two slots with a file must hold handles, and the others
        // must hold zero although their files are missing and the storage began as garbage.
        const bool bLoaded = (i == 8 || i == 25);
        EXPECT_EQ(App->m_Sounds[i].hSample != 0, bLoaded) << "slot " << i;
        EXPECT_EQ(App->m_Sounds[i].hChannel != 0, bLoaded) << "slot " << i;
    }
}

TEST(CGameAppConstruction, AFailedAudioStartUpSaysSoInRussianWhateverTheCodePage)
{
    // The library is already started, so the application's own start-up of it fails.
    ASSERT_TRUE(BASS_Init(AUDIO_DEFAULT_DEVICE, 44100, 0, NULL, NULL));
    // Must be in place before the application is built, because the box opens during construction
    // and would otherwise wait for a click.
    CBoxCatcher Boxes;
    {
        // The inner block ends the object's life before the checks. Its destructor also frees the
        // library that this test started by hand, so the next test can start it again.
        CAppOnGarbage App;
    }

    ASSERT_EQ(g_ShownBoxes.size(), 1u) << "the version is right, so only the start-up box shows";
    // Compared as wide characters, so text that had passed through a code page without Cyrillic
    // would not match.
    EXPECT_EQ(g_ShownBoxes[0].strText, L"Не удалось инициализировать BASS.");
    EXPECT_EQ(g_ShownBoxes[0].strCaption, L"Error") << "no caption of its own: the system's default";
}

TEST(CGameAppWindow, ShiftEnterTogglesFullScreenOnlyWithADeviceAndAFullScreenMode)
{
    CAppOnGarbage App;
    ASSERT_TRUE(App->InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW));
    ASSERT_NE(App->m_pD3DDevice, nullptr);
    ASSERT_TRUE(App->m_D3DSettings.Windowed) << "the bed offers a windowed combination";
    EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
    // A copy, because the mode is blanked below and must be put back for the real toggle.
    const CD3DSettings::Settings FullScreen = App->m_D3DSettings.FullscreenSettings;
    EXPECT_EQ(FullScreen.DisplayMode.Width, 1280u);
    EXPECT_EQ(FullScreen.DisplayMode.Height, 800u);

    // Enter alone is swallowed.
    PressEnter(*App, false);
    EXPECT_TRUE(App->m_D3DSettings.Windowed);

    // With no full-screen mode chosen, the toggle would reset to a 0 x 0 mode: nothing happens.
    App->m_D3DSettings.FullscreenSettings = CD3DSettings::Settings();
    // The checks after this look at the device and the menu as well as the flag, so a toggle that
    // reset the device but left the flag alone would also be noticed.
    PressEnter(*App, true);
    EXPECT_TRUE(App->m_D3DSettings.Windowed);
    EXPECT_EQ(App->m_pD3DDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_TRUE(PresentParametersOf(App->m_pD3DDevice).Windowed);
    EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
    App->m_D3DSettings.FullscreenSettings = FullScreen;

    // Full screen at the chosen mode, without the menu; then back to a window with the menu.
    PressEnter(*App, true);
    // An assertion that stops the test, since the full-screen checks below mean nothing if the
    // toggle did not happen.
    ASSERT_FALSE(App->m_D3DSettings.Windowed);
    D3DPRESENT_PARAMETERS d3dpp = PresentParametersOf(App->m_pD3DDevice);
    EXPECT_FALSE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.BackBufferWidth, 1280u);
    EXPECT_EQ(d3dpp.BackBufferHeight, 800u);
    EXPECT_EQ(GetMenu(App->m_hWnd), (HMENU)NULL);
    // WS_POPUP is the top bit, 0x80000000, which is negative as a LONG; the cast gives both sides
    // the same sign.
    EXPECT_EQ(GetWindowLongA(App->m_hWnd, GWL_STYLE) & WS_POPUP, (LONG)WS_POPUP);

    PressEnter(*App, true);
    ASSERT_TRUE(App->m_D3DSettings.Windowed);
    EXPECT_TRUE(PresentParametersOf(App->m_pD3DDevice).Windowed);
    EXPECT_EQ(GetMenu(App->m_hWnd), App->m_hMenu);
    RECT rcWindow;
    GetWindowRect(App->m_hWnd, &rcWindow);
    // The outer rectangle, frame included, is measured. Its right and bottom edges are exclusive,
    // so a window at 50 that is 400 wide has its right edge at 450.
    EXPECT_EQ(rcWindow.left, 50);
    EXPECT_EQ(rcWindow.top, 50);
    EXPECT_EQ(rcWindow.right - rcWindow.left, 400);
    EXPECT_EQ(rcWindow.bottom - rcWindow.top, 400);
    EXPECT_EQ(App->m_pD3DDevice->TestCooperativeLevel(), D3D_OK);

    // Without a device there is nothing to reset: the key does nothing.
    IDirect3DDevice9 *pDevice = App->m_pD3DDevice;
    // Only the pointer is hidden; no reference is released. It has to be put back below so that
    // the application still owns its device when it is destroyed.
    App->m_pD3DDevice = NULL;
    PressEnter(*App, true);
    EXPECT_TRUE(App->m_D3DSettings.Windowed);
    App->m_pD3DDevice = pDevice;
}

TEST(CGameAppFrame, ALostDeviceWaitsUntilItCanBeResetAndThenDrawsAgain)
{
    CAppOnGarbage App;
    ASSERT_TRUE(App->InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW));
    PressEnter(*App, true);
    ASSERT_FALSE(App->m_D3DSettings.Windowed);
    // One frame drawn normally first, so that a loss seen later comes from the change of focus and
    // not from the switch to full screen.
    App->RunFrame();
    ASSERT_FALSE(App->m_bLostDevice);

    // A full-screen device is lost when its application loses the focus: the present fails.
    SendMessageA(App->m_hWnd, WM_ACTIVATEAPP, FALSE, 0);
    // Confirms the premise before the frame runs: the device is lost already, but the application
    // learns of it only when it presents.
    ASSERT_EQ(App->m_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    App->RunFrame();
    EXPECT_TRUE(App->m_bLostDevice);
    // This frame starts with the flag already set, so it takes the waiting path rather than the
    // path of a failed present.
    App->RunFrame();
    EXPECT_TRUE(App->m_bLostDevice) << "no reset while the device cannot be reset";

    // Back in focus the device can be reset, and the next frame does it.
    SendMessageA(App->m_hWnd, WM_ACTIVATEAPP, TRUE, 0);
    // Not reset is a different state from lost: the device can now be brought back, but only by a
    // reset.
    ASSERT_EQ(App->m_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    App->RunFrame();
    EXPECT_FALSE(App->m_bLostDevice);
    EXPECT_EQ(App->m_pD3DDevice->TestCooperativeLevel(), D3D_OK);
    // A further frame is needed because the last one may have cleared the flag by the reset alone;
    // this one would set it again if presenting still failed.
    App->RunFrame();
    EXPECT_FALSE(App->m_bLostDevice) << "the reset device presents";
}

TEST(CGameAppFrame, TheTitleShowsTheFrameRateAndThePositionInTheOrderXZY)
{
    CAppOnGarbage App;
    ASSERT_TRUE(App->InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW));
    const char szStartTitle[] = "Ulvar Terrain :: Pastrel";
    char szTitle[256] = "";
    GetWindowTextA(App->m_hWnd, szTitle, sizeof(szTitle));
    EXPECT_STREQ(szTitle, szStartTitle) << "no rate before the first counted second";

    // Three different coordinates, so that a swap of any two shows. The title is written once the first
    // second has been counted, from the position at the start of that frame.
    const D3DXVECTOR3 vecPlace(100.0f, 950.0f, 200.0f);
    const DWORD nStart = GetTickCount();
    // The loop ends at the first change of title or after 60 seconds. The unsigned difference
    // stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 0x200, or 512 ms.
    while (strcmp(szTitle, szStartTitle) == 0 && GetTickCount() - nStart < 60000)
    {
        // Put back before each frame, because a frame may move the player and it is not known
        // beforehand which one will write the title.
        App->m_Player.SetPosition(vecPlace);
        App->RunFrame();
        GetWindowTextA(App->m_hWnd, szTitle, sizeof(szTitle));
    }

    const std::string strTitle = szTitle;
    const std::string strHead = "Ulvar Terrain - Pastrel  : ";
    const std::string strTail = " FPS  : 100.000000 : 200.000000 : 950.000000";
    // Guards the unsigned subtractions below and proves that at least one character of rate
    // exists. After a timeout the title is still the starting one, 24 characters against 27 + 44 =
    // 71, and the test stops here.
    ASSERT_GT(strTitle.size(), strHead.size() + strTail.size()) << strTitle;
    EXPECT_EQ(strTitle.substr(0, strHead.size()), strHead) << strTitle;
    EXPECT_EQ(strTitle.substr(strTitle.size() - strTail.size()), strTail) << strTitle;
    // What is left between head and tail is the rate. At 60 frames a second the title has 27 + 2 +
    // 44 = 73 characters, and the 2 from position 27 are "60".
    const std::string strRate = strTitle.substr(strHead.size(), strTitle.size() - strHead.size() - strTail.size());
    EXPECT_EQ(strRate.find_first_not_of("0123456789"), std::string::npos) << strTitle;
    // Rules out both a rate of zero and a leading zero.
    EXPECT_NE(strRate[0], '0') << strTitle;
}

TEST(CGameAppWindow, ShutDownLetsTheWindowGoOfItsMenuBeforeDestroyingBoth)
{
    CAppOnGarbage App;
    ASSERT_TRUE(App->InitInstance(GetModuleHandleA(NULL), NULL, SW_SHOW));
    // Kept aside, since ShutDown clears the application's own handles and the checks afterwards
    // still need to ask about these.
    const HWND hWnd = App->m_hWnd;
    g_hMenuUnderTest = App->m_hMenu;
    ASSERT_EQ(GetMenu(hWnd), g_hMenuUnderTest);

    // Subclasses the window after start-up, so only frame changes from here on are seen. Storing a
    // procedure's address in a LONG works because pointers are 32 bits wide in this build.
    g_pfnAppProc = (WNDPROC)SetWindowLongA(hWnd, GWL_WNDPROC, (LONG)WatchMenuProc);
    g_nFrameChanges = 0;
    g_bMenuAliveAtEach = true;
    EXPECT_TRUE(App->ShutDown());

    EXPECT_GT(g_nFrameChanges, 0) << "the menu was never taken from the window";
    EXPECT_TRUE(g_bMenuAliveAtEach) << "the menu was destroyed while the window still held it";
    EXPECT_FALSE(IsWindow(hWnd));
    // Destroying a window also destroys a menu still attached to it, but not one already taken
    // off. ShutDown detaches the menu, so it has to destroy it separately, and this shows that it
    // did.
    EXPECT_FALSE(IsMenu(g_hMenuUnderTest));
    EXPECT_EQ(App->m_hWnd, (HWND)NULL);
    EXPECT_EQ(App->m_hMenu, (HMENU)NULL);
    EXPECT_EQ(App->m_pD3DDevice, nullptr);
    EXPECT_EQ(App->m_pD3D, nullptr);
    EXPECT_TRUE(App->ShutDown()) << "a second shut-down finds nothing left to release";
}

TEST(CGameAppTexts, BuffersFitTheLongestStatusLineAndFrameRate)
{
    // With no buffer, snprintf only returns the length it would write, without the terminating
    // zero. A ULONG is 32 bits on Windows, so "4294967295 FPS" gives 14, and the constant must be
    // 15.
    const int nLongestRate = snprintf(NULL, 0, "%lu FPS", ULONG_MAX);
    EXPECT_EQ((size_t)nLongestRate + 1, FRAME_RATE_TEXT_SIZE);

    // The negated largest float is the longest coordinate: a sign, 39 digits, the point and six
    // decimals make 47 characters. The sizes are compared for equality, so changing the format
    // means changing the constant too.
    const int nLongestStatus = snprintf(NULL, 0, STATUS_FORMAT, "4294967295 FPS", (double)-FLT_MAX,
                                        (double)-FLT_MAX, (double)-FLT_MAX);
    EXPECT_EQ((size_t)nLongestStatus + 1, STATUS_TEXT_SIZE);
}

TEST(Resources, MenuHasTheCommandsInTheirPlacesInBritishEnglish)
{
    HMODULE hModule = GetModuleHandleA(NULL);
    // Asks for the language explicitly, whereas LoadMenuA leaves the choice to the system and
    // would not show which one it took.
    EXPECT_NE(FindResourceExA(hModule, (LPCSTR)RT_MENU, MAKEINTRESOURCEA(IDR_MAINMENU),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)), (HRSRC)NULL);
    // The sublanguage sits above the ten bits of the primary language: 2 * 1024 + 9 = 2057.
    EXPECT_EQ(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), 2057);

    // Each item by its path of positions; a popup has id 0 here, a separator the text "-".
    struct Item { std::vector<int> Path; const char *pszText; UINT nId; };
    // Positions count from 0 and include separators. { 2, 2, 3, 4 } is the third menu, its third
    // entry Filter, the fourth entry there, Set Max Anisotropy, and its fifth item, "&16" with id
    // 40043.
    const Item items[] = {
        { { 0 }, "&File", 0 },
        { { 0, 0 }, "&Change Device", 40009 }, { { 0, 1 }, "-", 0 }, { { 0, 2 }, "E&xit", 40006 },
        { { 1 }, "&Camera", 0 },
        { { 1, 0 }, "&First Person Mode", 40010 }, { { 1, 1 }, "&Space Craft Mode", 40011 },
        { { 1, 2 }, "&Third Person Mode", 40012 },
        { { 2 }, "&Render States", 0 },
        { { 2, 0 }, "&Fill Mode", 0 }, { { 2, 0, 0 }, "&Solid", 40013 }, { { 2, 0, 1 }, "&Wireframe", 40014 },
        { { 2, 1 }, "-", 0 },
        { { 2, 2 }, "F&ilter", 0 },
        { { 2, 2, 0 }, "Mi&nification", 0 },
        { { 2, 2, 0, 0 }, "&None", 40031 }, { { 2, 2, 0, 1 }, "&Point", 40032 },
        { { 2, 2, 0, 2 }, "&Linear", 40033 }, { { 2, 2, 0, 3 }, "&Anisotropic", 40034 },
        { { 2, 2, 1 }, "&Magnification", 0 },
        { { 2, 2, 1, 0 }, "&None", 40035 }, { { 2, 2, 1, 1 }, "&Point", 40036 },
        { { 2, 2, 1, 2 }, "&Linear", 40037 }, { { 2, 2, 1, 3 }, "&Anisotropic", 40038 },
        { { 2, 2, 2 }, "-", 0 },
        { { 2, 2, 3 }, "&Set Max Anisotropy", 0 },
        { { 2, 2, 3, 0 }, "&1", 40039 }, { { 2, 2, 3, 1 }, "&2", 40040 }, { { 2, 2, 3, 2 }, "&4", 40041 },
        { { 2, 2, 3, 3 }, "&8", 40042 }, { { 2, 2, 3, 4 }, "&16", 40043 }, { { 2, 2, 3, 5 }, "&32", 40044 },
        { { 2, 2, 3, 6 }, "&64", 40045 },
        { { 2, 3 }, "&Mip Filter", 0 },
        { { 2, 3, 0 }, "&None", 40019 }, { { 2, 3, 1 }, "&Point", 40020 }, { { 2, 3, 2 }, "&Linear", 40021 },
        { { 2, 4 }, "-", 0 },
        { { 2, 5 }, "&Color Blending Ops", 0 },
        { { 2, 5, 0 }, "A&dd Signed", 40024 }, { { 2, 5, 1 }, "Add Si&gned 2x", 40025 },
        { { 2, 5, 2 }, "&Add", 40026 }, { { 2, 5, 3 }, "&Subtract", 40027 }, { { 2, 5, 4 }, "&Modulate", 40028 },
        { { 2, 5, 5 }, "Modulate &2x", 40029 }, { { 2, 5, 6 }, "Modulate &4x", 40030 },
        { { 2, 6 }, "Render Mode", 0 },
        { { 2, 6, 0 }, "&Single Pass", 40022 }, { { 2, 6, 1 }, "&Multi Pass", 40023 },
    };
    HMENU hMenu = LoadMenuA(hModule, MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(hMenu, (HMENU)NULL);
    for (const Item &item : items)
    {
        HMENU hParent = hMenu;
        // Stops before the last step, which is the item's own position. { 2, 2, 0, 1 } descends
        // through 2, 2 and 0 and leaves 1; a path of one step stays on the menu bar.
        for (size_t i = 0; i + 1 < item.Path.size(); i++) hParent = GetSubMenu(hParent, item.Path[i]);
        ASSERT_NE(hParent, (HMENU)NULL) << item.pszText;
        const int nPos = item.Path.back();

        char szText[64] = {};
        MENUITEMINFOA Info = {};
        Info.cbSize     = sizeof(Info);
        Info.fMask      = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
        Info.dwTypeData = szText;
        // The call replaces this capacity with the text's length, so the structure is built afresh
        // for each item.
        Info.cch        = sizeof(szText);
        // TRUE selects by position, as separators and popups have no command id to be found by.
        ASSERT_TRUE(GetMenuItemInfoA(hParent, nPos, TRUE, &Info)) << item.pszText;
        if (strcmp(item.pszText, "-") == 0)
        {
            EXPECT_TRUE(Info.fType & MFT_SEPARATOR) << "separator at " << nPos;
            continue;
        }
        EXPECT_EQ(Info.fState & (MFS_CHECKED | MFS_GRAYED), 0u) << item.pszText << ": checks and greying come at run time";
        EXPECT_STREQ(szText, item.pszText);
        // An item opens a submenu exactly when the table gives it id 0; separators, which also
        // have 0, have been skipped above.
        EXPECT_EQ(Info.hSubMenu != NULL, item.nId == 0) << item.pszText;
        if (item.nId != 0) { EXPECT_EQ(Info.wID, item.nId) << item.pszText; }
    }

    // No popup holds more than the items above.
    EXPECT_EQ(GetMenuItemCount(hMenu), 3);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(hMenu, 0)), 3);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(hMenu, 1)), 3);
    // Five popups and two separators.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(hMenu, 2)), 7);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(hMenu, 2), 2)), 4);
    // This menu was never attached to a window, so nothing else would destroy it.
    DestroyMenu(hMenu);
}

TEST(Resources, HelpLinesAndIconAreThere)
{
    struct Line { UINT nId; const char *pszText; };
    // A help line is stored as a string under the same id as its menu command, so renumbering a
    // command means moving its string as well.
    const Line lines[] = {
        { 40009, "Change the device, adapter and initialization settings." },
        { 40010, "Switch to the first person style camera mode." },
        { 40011, "Switch to the space craft style camera mode." },
        { 40012, "Switch to the third person style camera mode." },
        { 40013, "Renders scene using a solid fill mode" },
        { 40014, "Renders scene using a wireframe fill mode" },
        { 40019, "Disable Mip-Mapping." },
        { 40020, "Sample mip-maps using point filtering." },
        { 40021, "Sample mip-maps using linear filtering." },
        { 40022, "Render the two layers of terrain using single-pass multitexturing." },
        { 40023, "Render the two layers of terrain using multiple-pass multitexturing." },
        { 40024, "Blend textures using 'Add Signed' color operation." },
        { 40025, "Blend textures using 'Add Signed 2x' color operation." },
        { 40026, "Blend textures using 'Add' color operation." },
        { 40027, "Blend textures using 'Subtract' color operation." },
        { 40028, "Blend textures using 'Modulate' color operation." },
        { 40029, "Blend textures using 'Modulate 2x' color operation." },
        { 40030, "Blend textures using 'Modulate 4x' color operation." },
        { 40031, "Disable Filtering." }, { 40035, "Disable Filtering." },
        { 40032, "Render scene using point filtering." }, { 40036, "Render scene using point filtering." },
        { 40033, "Render scene using linear filtering." }, { 40037, "Render scene using linear filtering." },
        { 40034, "Render scene using anisotropic filtering." }, { 40038, "Render scene using anisotropic filtering." },
    };
    HMODULE hModule = GetModuleHandleA(NULL);
    for (const Line &line : lines)
    {
        char szText[128] = {};
        // LoadStringA returns the number of characters copied, and 0 when the id has no string.
        EXPECT_GT(LoadStringA(hModule, line.nId, szText, sizeof(szText)), 0) << line.nId;
        EXPECT_STREQ(szText, line.pszText) << line.nId;
    }
    // Strings are stored in blocks of 16 ids; every block of the help lines is British English.
    for (UINT nId : { 40009u, 40022u, 40038u })
    {
        // Block numbers start at 1: 40009 / 16 + 1 = 2501 holds ids 40000 to 40015. In the same
        // way 40022 falls in block 2502 and 40038 in 2503, so the three ids reach every block from
        // the first help line to the last.
        EXPECT_NE(FindResourceExA(hModule, (LPCSTR)RT_STRING, MAKEINTRESOURCEA(nId / 16 + 1),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)), (HRSRC)NULL) << nId;
    }
    for (UINT nId : { 40006u, 40039u, 40045u })
    {
        char szText[128] = {};
        // These ids lie in blocks that do exist, next to ids with text, so the 0 comes from an
        // empty entry and not from a missing block.
        EXPECT_EQ(LoadStringA(hModule, nId, szText, sizeof(szText)), 0) << nId << " has no help line";
    }

    EXPECT_NE(LoadIconA(hModule, MAKEINTRESOURCEA(IDI_MAINICON)), (HICON)NULL);
}
