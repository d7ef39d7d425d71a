// The device set-up on the bed's real Direct3D: enumeration, both choices, windows and devices made,
// restyled and reset. The bed reports one adapter with one mode, 1280 x 800 at 60 Hz, and never
// switches modes, so full screen at that mode is safe.
#include "device/CMyD3DInit.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// These are the formats a display mode may have after enumeration. The enumeration test requires
// each mode to use one of them, but does not require that all three occur.
const D3DFORMAT ADAPTER_FORMATS[] = { D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5 };

// The choices as the application makes them at start-up: full screen aimed at 1280 x 800, then windowed.
CD3DSettings StartUpSettings(CMyD3DInit &Init)
{
    // Both choices write into the same object, each into its own group of settings, so a test can
    // later switch between them by changing only the Windowed flag.
    CD3DSettings Settings = {};
    // Only the size is asked for. The refresh rate 0 and the unknown format leave those two open,
    // and on the bed the choice then takes them from the desktop mode.
    D3DDISPLAYMODE Match = { 1280, 800, 0, D3DFMT_UNKNOWN };
    Init.FindBestFullScreenMode(Settings, &Match, false, false);
    // The order matters: each successful choice also sets the Windowed flag, so the windowed one
    // must come last for the settings to start out windowed.
    Init.FindBestWindowedMode(Settings, false, false);
    return Settings;
}

// Gives the outer rectangle in screen coordinates, frame included. ClientSize gives the inner
// area, and the difference between the two shows whether a frame is in effect.
RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

SIZE ClientSize(HWND hWnd)
{
    RECT rc = {};
    GetClientRect(hWnd, &rc);
    SIZE Size = { rc.right - rc.left, rc.bottom - rc.top };
    return Size;
}

SIZE BackBufferSize(IDirect3DDevice9 *pDevice)
{
    SIZE Size = { 0, 0 };
    IDirect3DSurface9 *pBack = NULL;
    // On failure the size stays 0 x 0, which can't match a window with a visible client area, so
    // the caller's comparison fails instead of passing unnoticed.
    if (FAILED(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack))) return Size;
    D3DSURFACE_DESC Desc;
    pBack->GetDesc(&Desc);
    // GetBackBuffer adds a reference to the surface. It has to be given back here, because a
    // device can't be reset while a back buffer is still referenced.
    pBack->Release();
    Size.cx = Desc.Width;
    Size.cy = Desc.Height;
    return Size;
}

BOOL IsSwapChainWindowed(IDirect3DDevice9 *pDevice)
{
    IDirect3DSwapChain9 *pSwapChain = NULL;
    // The result is a BOOL so that it can carry a third value: -1 equals neither TRUE nor FALSE,
    // so a failed query fails the caller's check whichever mode was expected.
    if (FAILED(pDevice->GetSwapChain(0, &pSwapChain))) return -1;
    D3DPRESENT_PARAMETERS d3dpp = {};
    pSwapChain->GetPresentParameters(&d3dpp);
    pSwapChain->Release();
    return d3dpp.Windowed;
}

bool HasWindowedFrame(HWND hWnd)
{
    // WS_OVERLAPPEDWINDOW is a combination of several style bits. Comparing with the whole mask
    // requires all of them, where a plain test for nonzero would accept a window with just a
    // caption.
    return ((DWORD)GetWindowLongA(hWnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW;
}

bool IsBarePopup(HWND hWnd)
{
    const DWORD nStyle = (DWORD)GetWindowLongA(hWnd, GWL_STYLE);
    // WS_CAPTION is made of two bits, and the negated test requires both to be clear, so a popup
    // with only a thin border does not count as bare.
    return (nStyle & WS_POPUP) && !(nStyle & WS_CAPTION) && !(nStyle & WS_THICKFRAME);
}

// As a macro it reports a failure at the line of the test that uses it. The do-while wrapper makes
// the four checks act as one statement.
#define EXPECT_RECT(rc, l, t, r, b) \
    do { EXPECT_EQ((rc).left, l); EXPECT_EQ((rc).top, t); EXPECT_EQ((rc).right, r); EXPECT_EQ((rc).bottom, b); } while (0)

// Both sizes are read once into locals before they are compared. In windowed use this is the sign
// that the device was made or reset after the window got its final frame and size.
#define EXPECT_BACK_BUFFER_FILLS_CLIENT(pDevice, hWnd) \
    do { const SIZE b = BackBufferSize(pDevice), c = ClientSize(hWnd); \
         EXPECT_EQ(b.cx, c.cx); EXPECT_EQ(b.cy, c.cy); } while (0)

// One real device on a window, made through the initialiser as the application does.
class DeviceOnTheBed : public testing::Test
{
protected:
    // The Direct3D object must exist before the enumeration, and the choices search what was
    // enumerated. A failed ASSERT ends this method and skips the test body, but TearDown still
    // runs, so it must cope with members that are still NULL.
    void SetUp() override
    {
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr) << "no 32-bit GL for Wine's Direct3D";
        ASSERT_EQ(m_Init.Enumerate(m_pD3D), S_OK);
        m_Settings = StartUpSettings(m_Init);
        ASSERT_TRUE(m_Settings.Windowed) << "the bed offers windowed use";
    }

    void TearDown() override
    {
        // The device goes before the window it was created on, and the Direct3D object goes last.
        // A test that has already released one of these must set the member to NULL, or it would
        // be released twice.
        if (m_pDevice) m_pDevice->Release();
        if (m_hWnd) DestroyWindow(m_hWnd);
        if (m_pD3D) m_pD3D->Release();
    }

    // Makes the device on a window of the given style and place, or on a new window when hWnd is NULL.
    void CreateOn(HWND hWnd, LPCSTR pszTitle)
    {
        // This initialiser lives only until the end of the helper. The device outlasts it because
        // GetDirect3DDevice hands out a reference of its own, which the fixture then owns.
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(m_pD3D), S_OK);
        // The size of 1200 x 700 applies to a new framed window. A given window keeps its own
        // size, and full screen takes the size of the mode.
        ASSERT_EQ(Init.CreateDisplay(m_Settings, 0, hWnd, DefWindowProcA, pszTitle, 1200, 700, NULL), S_OK);
        m_hWnd = Init.GetHWND();
        m_pDevice = Init.GetDirect3DDevice();
        ASSERT_NE(m_pDevice, nullptr);
    }

    HWND MakeWindow(DWORD nStyle, int x, int y, int nWidth, int nHeight)
    {
        // The handle is stored at once, so TearDown destroys the window even if no device gets
        // made on it. STATIC is a system class and needs no registration.
        m_hWnd = CreateWindowExA(0, "STATIC", "given window", nStyle, x, y, nWidth, nHeight, NULL, NULL, NULL, NULL);
        return m_hWnd;
    }

    IDirect3D9        *m_pD3D = NULL;
    CMyD3DInit         m_Init;
    CD3DSettings       m_Settings = {};
    HWND               m_hWnd = NULL;
    IDirect3DDevice9  *m_pDevice = NULL;
};

} // namespace

// Runs without the fixture, because the last check counts references to the Direct3D object, and
// the fixture's own initialiser could hold some.
TEST(EnumerationOnTheBed, FindsAnAdapterWithPolicyModesAndCompleteRecords)
{
    IDirect3D9 *pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr);
    {
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(pD3D), S_OK);
        ASSERT_GE(Init.GetAdapterCount(), 1u);
        for (ULONG a = 0; a < Init.GetAdapterCount(); ++a)
        {
            const CD3DEnumAdapter *pAdapter = Init.GetAdapter(a);
            // The emptiness checks guard the loops: a loop over an empty list would run no checks
            // and pass.
            ASSERT_FALSE(pAdapter->Modes.empty());
            for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
            {
                EXPECT_GE(Mode.Width, 640u);
                EXPECT_GE(Mode.Height, 480u);
                EXPECT_GE(Mode.RefreshRate, 60u);
                EXPECT_NE(std::find(std::begin(ADAPTER_FORMATS), std::end(ADAPTER_FORMATS), Mode.Format),
                          std::end(ADAPTER_FORMATS));
            }
            ASSERT_FALSE(pAdapter->Devices.empty());
            for (const CD3DEnumDevice *pDevice : pAdapter->Devices)
            {
                ASSERT_FALSE(pDevice->Options.empty());
                for (const CD3DEnumDeviceOptions *pOptions : pDevice->Options)
                {
                    EXPECT_FALSE(pOptions->DepthFormats.empty());
                    EXPECT_FALSE(pOptions->MultiSampleTypes.empty());
                    // The two lists are parallel: the quality level at an index belongs to the
                    // multisample type at the same index, so their lengths must agree.
                    EXPECT_EQ(pOptions->MultiSampleTypes.size(), pOptions->MultiSampleQualityLevels.size());
                    EXPECT_FALSE(pOptions->VertexProcessingTypes.empty());
                    EXPECT_EQ(std::count(pOptions->VertexProcessingTypes.begin(),
                                         pOptions->VertexProcessingTypes.end(), MIXED_VP), 0);
                    EXPECT_FALSE(pOptions->PresentIntervals.empty());
                }
            }
        }
        const D3DDISPLAYMODE &First = Init.GetAdapter(0)->Modes[0];
        EXPECT_EQ(First.Width, 1280u);
        EXPECT_EQ(First.Height, 800u);
        EXPECT_EQ(First.RefreshRate, 60u) << "mode switching is not off in the bed's prefix";
    }
    // The inner block has ended, so the initialiser is already destroyed. Release returns the
    // count that remains, and 0 means that the reference from Direct3DCreate9 was the last one.
    EXPECT_EQ(pD3D->Release(), 0u) << "the initialiser kept a reference";
}

TEST_F(DeviceOnTheBed, BothChoicesSucceed)
{
    D3DDISPLAYMODE Desktop = {};
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &Desktop), D3D_OK);

    CD3DSettings Settings = {};
    D3DDISPLAYMODE Match = { 1280, 800, 0, D3DFMT_UNKNOWN };
    ASSERT_TRUE(m_Init.FindBestFullScreenMode(Settings, &Match, false, false));
    EXPECT_FALSE(Settings.Windowed);
    // A reference into the settings, not a copy. The windowed choice further down fills the other
    // group and sets the flag in the same object.
    const CD3DSettings::Settings &Full = Settings.FullscreenSettings;
    EXPECT_EQ(Full.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(Full.DisplayMode.Width, 1280u);
    EXPECT_EQ(Full.DisplayMode.Height, 800u);
    EXPECT_EQ(Full.DisplayMode.RefreshRate, Desktop.RefreshRate);
    EXPECT_EQ(Full.DisplayMode.Format, Desktop.Format);
    EXPECT_EQ(Full.BackBufferFormat, Desktop.Format);

    ASSERT_TRUE(m_Init.FindBestWindowedMode(Settings, false, false));
    EXPECT_TRUE(Settings.Windowed);
    const CD3DSettings::Settings &Win = Settings.WindowedSettings;
    EXPECT_EQ(Win.AdapterOrdinal, 0u);
    EXPECT_EQ(Win.DeviceType, D3DDEVTYPE_HAL);
    // A display mode is four 32-bit fields without padding, so comparing the bytes compares
    // exactly width, height, refresh rate and format.
    EXPECT_EQ(memcmp(&Win.DisplayMode, &Desktop, sizeof(Desktop)), 0);
    EXPECT_EQ(Win.BackBufferFormat, Desktop.Format);
    EXPECT_EQ(Win.DepthStencilFormat, D3DFMT_D24X8) << "the first depth format Wine accepts";
    EXPECT_EQ(Win.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(Win.MultiSampleQuality, 0u);
    EXPECT_TRUE(Win.VertexProcessingType == PURE_HARDWARE_VP || Win.VertexProcessingType == HARDWARE_VP);
}

TEST_F(DeviceOnTheBed, CreateDisplayMakesAHiddenWindowOfTheOuterSizeWithItsDevice)
{
    CreateOn(NULL, "Device test :: windowed");
    ASSERT_TRUE(IsWindow(m_hWnd));

    char szText[64] = "";
    GetWindowTextA(m_hWnd, szText, sizeof(szText));
    EXPECT_STREQ(szText, "Device test :: windowed");
    // The window class is registered under the title, so the same text is expected again for the
    // class name.
    GetClassNameA(m_hWnd, szText, sizeof(szText));
    EXPECT_STREQ(szText, "Device test :: windowed");
    const RECT rc = WindowRect(m_hWnd);
    EXPECT_EQ(rc.right - rc.left, 1200);
    EXPECT_EQ(rc.bottom - rc.top, 700);
    EXPECT_FALSE(IsWindowVisible(m_hWnd)) << "the application shows the window itself";
    EXPECT_TRUE(HasWindowedFrame(m_hWnd));

    D3DDEVICE_CREATION_PARAMETERS Creation = {};
    ASSERT_EQ(m_pDevice->GetCreationParameters(&Creation), D3D_OK);
    EXPECT_EQ(Creation.hFocusWindow, m_hWnd);
    EXPECT_EQ(Creation.AdapterOrdinal, m_Settings.WindowedSettings.AdapterOrdinal);
    EXPECT_EQ(Creation.DeviceType, D3DDEVTYPE_HAL);
    // A pure device is also created with the hardware vertex processing flag, so this one bit
    // covers both vertex processing types that the windowed choice may yield.
    EXPECT_NE(Creation.BehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING, 0u);
    EXPECT_EQ(IsSwapChainWindowed(m_pDevice), TRUE);
    EXPECT_BACK_BUFFER_FILLS_CLIENT(m_pDevice, m_hWnd);
    EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
}

// Counts the references step by step: the initialiser holds one and each of the two calls adds
// one, which makes three. Its destruction leaves two, so the first Release returns 1 and the
// second 0. The pointers stay in locals and m_pDevice stays NULL, so TearDown does not release the
// device again.
TEST_F(DeviceOnTheBed, EveryDeviceReferenceHandedOutIsTheCallersAndTheInitialiserReleasesOnlyItsOwn)
{
    IDirect3DDevice9 *pFirst = NULL, *pSecond = NULL;
    {
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(m_pD3D), S_OK);
        ASSERT_EQ(Init.CreateDisplay(m_Settings, 0, NULL, DefWindowProcA, "Device test :: references", 640, 480,
                                     NULL), S_OK);
        m_hWnd = Init.GetHWND();
        pFirst = Init.GetDirect3DDevice();
        pSecond = Init.GetDirect3DDevice();
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst, pSecond);
    }
    EXPECT_EQ(pFirst->Release(), 1u);
    EXPECT_EQ(pSecond->Release(), 0u);
    EXPECT_TRUE(IsWindow(m_hWnd)) << "the window is the caller's";
}

TEST_F(DeviceOnTheBed, CreateDisplayOnAGivenWindowKeepsItsPlaceAndSizeAndTakesTheWindowedFrame)
{
    // The style has no WS_VISIBLE, so the window starts hidden, and the visibility check below
    // proves that CreateDisplay shows a given window, unlike one that it makes itself.
    ASSERT_NE(MakeWindow(WS_POPUP, 100, 120, 640, 480), (HWND)NULL);
    HWND hGiven = m_hWnd;
    CreateOn(hGiven, NULL);
    EXPECT_EQ(m_hWnd, hGiven);

    const RECT rc = WindowRect(m_hWnd);
    // The right and bottom edges are place plus size: 100 + 640 = 740 and 120 + 480 = 600.
    EXPECT_RECT(rc, 100, 120, 740, 600);
    EXPECT_TRUE(HasWindowedFrame(m_hWnd));
    EXPECT_TRUE(IsWindowVisible(m_hWnd));
    const SIZE Client = ClientSize(m_hWnd);
    // A bare popup's client area is the full 640 x 480. It shrinks only once the system has
    // recalculated the frame, so changing the style bits alone would not satisfy this.
    EXPECT_LT(Client.cx, 640) << "the new frame did not take effect";
    EXPECT_LT(Client.cy, 480) << "the new frame did not take effect";
    EXPECT_BACK_BUFFER_FILLS_CLIENT(m_pDevice, m_hWnd);
}

TEST_F(DeviceOnTheBed, WindowedResetMovesTheWindowTo50By50At400By400AndResetsTheDevice)
{
    // The popup already in place shows that the frame is recalculated even when nothing moves.
    struct Case { const char *pszWhy; DWORD nStyle; RECT Start; };
    const Case cases[] = {
        { "framed window elsewhere",         WS_OVERLAPPEDWINDOW, { 10, 10, 810, 610 } },
        { "bare popup already at the place", WS_POPUP,            { 50, 50, 450, 450 } },
    };
    for (const Case &c : cases)
    {
        ASSERT_NE(MakeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 320, 240), (HWND)NULL);
        CreateOn(m_hWnd, NULL);
        // The row's style is set after the device is made, because CreateDisplay gives the window
        // the windowed frame. The call replaces the whole style, so WS_VISIBLE has to be added to
        // keep the window shown.
        SetWindowLongA(m_hWnd, GWL_STYLE, c.nStyle | WS_VISIBLE);
        SetWindowPos(m_hWnd, NULL, c.Start.left, c.Start.top, c.Start.right - c.Start.left,
                     c.Start.bottom - c.Start.top, SWP_NOZORDER | SWP_FRAMECHANGED);

        // A fresh initialiser without an enumeration is enough for a reset: device, settings and
        // window all come in as arguments.
        CMyD3DInit Reset;
        EXPECT_EQ(Reset.ResetDisplay(m_pDevice, m_Settings, m_hWnd), S_OK) << c.pszWhy;
        const RECT rc = WindowRect(m_hWnd);
        EXPECT_RECT(rc, 50, 50, 450, 450);
        EXPECT_TRUE(HasWindowedFrame(m_hWnd)) << c.pszWhy;
        EXPECT_LT(ClientSize(m_hWnd).cy, 400) << c.pszWhy << ": the new frame did not take effect";
        EXPECT_BACK_BUFFER_FILLS_CLIENT(m_pDevice, m_hWnd);
        EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK) << c.pszWhy;

        // Each row has its own window and device, so both are released here. Setting the members
        // to NULL keeps TearDown from touching them again after the last row.
        m_pDevice->Release();
        m_pDevice = NULL;
        DestroyWindow(m_hWnd);
        m_hWnd = NULL;
    }
}

TEST_F(DeviceOnTheBed, ResetWithoutAWindowLeavesTheWindowAloneAndFollowsItsClientSize)
{
    ASSERT_NE(MakeWindow(WS_OVERLAPPEDWINDOW, 30, 40, 640, 480), (HWND)NULL);
    CreateOn(m_hWnd, NULL);
    // The window is resized after the device is made, so the back buffer still has the old client
    // size. Only a reset that reads the client area anew makes the final comparison hold.
    SetWindowPos(m_hWnd, NULL, 60, 70, 500, 300, SWP_NOZORDER);
    const RECT Before = WindowRect(m_hWnd);
    const LONG nStyle = GetWindowLongA(m_hWnd, GWL_STYLE);

    CMyD3DInit Reset;
    EXPECT_EQ(Reset.ResetDisplay(m_pDevice, m_Settings, NULL), S_OK);
    const RECT After = WindowRect(m_hWnd);
    EXPECT_RECT(After, Before.left, Before.top, Before.right, Before.bottom);
    EXPECT_EQ(GetWindowLongA(m_hWnd, GWL_STYLE), nStyle);
    EXPECT_BACK_BUFFER_FILLS_CLIENT(m_pDevice, m_hWnd);
}

TEST_F(DeviceOnTheBed, ResetHandsBackTheDevicesFailureAndLeavesTheWindowWhereItPutIt)
{
    ASSERT_NE(MakeWindow(WS_OVERLAPPEDWINDOW, 30, 40, 640, 480), (HWND)NULL);
    CreateOn(m_hWnd, NULL);

    // Wine's HAL has no D32 depth buffer.
    CD3DSettings Unsupported = m_Settings;
    Unsupported.WindowedSettings.DepthStencilFormat = D3DFMT_D32;
    CMyD3DInit Reset;
    EXPECT_TRUE(FAILED(Reset.ResetDisplay(m_pDevice, Unsupported, m_hWnd)));
    // The window is moved before the device is reset and is not moved back on failure, so the new
    // place shows despite the error.
    const RECT rc = WindowRect(m_hWnd);
    EXPECT_RECT(rc, 50, 50, 450, 450);

    // After a failed reset the device can't present until a later reset succeeds. Passing no
    // window keeps this second reset from moving it again.
    EXPECT_EQ(Reset.ResetDisplay(m_pDevice, m_Settings, NULL), S_OK) << "a good reset recovers the device";
    EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
}

TEST_F(DeviceOnTheBed, FullScreenAtTheDesktopModeAndBackToWindowed)
{
    // SetUp filled both groups of settings, so changing the flag alone selects full screen.
    m_Settings.Windowed = false;
    CreateOn(NULL, "Device test :: full screen");
    RECT rc = WindowRect(m_hWnd);
    EXPECT_RECT(rc, 0, 0, 1280, 800);
    EXPECT_TRUE(IsWindowVisible(m_hWnd));
    EXPECT_TRUE(IsBarePopup(m_hWnd));
    EXPECT_EQ(IsSwapChainWindowed(m_pDevice), FALSE);
    SIZE Back = BackBufferSize(m_pDevice);
    EXPECT_EQ(Back.cx, 1280);
    EXPECT_EQ(Back.cy, 800);
    EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);

    // Windowed: the small window, and the menu left alone for the caller.
    HMENU hMenu = CreateMenu();
    AppendMenuA(hMenu, MF_STRING, 1, "&File");
    // The menu is attached while the window is still a full-screen popup, so the reset to windowed
    // meets a window that has one and must leave it in place.
    SetMenu(m_hWnd, hMenu);
    m_Settings.Windowed = true;
    CMyD3DInit ToWindowed;
    EXPECT_EQ(ToWindowed.ResetDisplay(m_pDevice, m_Settings, m_hWnd), S_OK);
    rc = WindowRect(m_hWnd);
    EXPECT_RECT(rc, 50, 50, 450, 450);
    EXPECT_TRUE(HasWindowedFrame(m_hWnd));
    EXPECT_EQ(GetMenu(m_hWnd), hMenu);
    EXPECT_EQ(IsSwapChainWindowed(m_pDevice), TRUE);
    EXPECT_BACK_BUFFER_FILLS_CLIENT(m_pDevice, m_hWnd);
    EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);

    // Full screen again: the menu goes, the popup covers the mode.
    m_Settings.Windowed = false;
    CMyD3DInit ToFullScreen;
    EXPECT_EQ(ToFullScreen.ResetDisplay(m_pDevice, m_Settings, m_hWnd), S_OK);
    rc = WindowRect(m_hWnd);
    EXPECT_RECT(rc, 0, 0, 1280, 800);
    // The reset detaches the menu but does not destroy it, and the handle stays with the test.
    EXPECT_EQ(GetMenu(m_hWnd), (HMENU)NULL);
    EXPECT_TRUE(IsBarePopup(m_hWnd));
    EXPECT_EQ(IsSwapChainWindowed(m_pDevice), FALSE);
    Back = BackBufferSize(m_pDevice);
    EXPECT_EQ(Back.cx, 1280);
    EXPECT_EQ(Back.cy, 800);
    EXPECT_EQ(m_pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);

    m_Settings.Windowed = true;
    CMyD3DInit Leave;
    EXPECT_EQ(Leave.ResetDisplay(m_pDevice, m_Settings, m_hWnd), S_OK);
    // A window destroys only the menu that is attached to it. This one was detached by the
    // full-screen reset, so the test has to free it.
    DestroyMenu(hMenu);
}
