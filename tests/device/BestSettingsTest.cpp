// The two best-settings choices, the presentation parameters and the device-creation call, over a fake
// Direct3D object.
#include "device/CMyD3DInit.h"
#include "tests/support/CFakeDirect3D.h"
#include "DirtyMemory.h"
#include "TestDevice.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Short names keep a case on a line or two. In a combination they stand for the device type, the
// display format, the back-buffer format and windowed or not, in that order.
const D3DDEVTYPE HAL = D3DDEVTYPE_HAL, REF = D3DDEVTYPE_REF;
const D3DFORMAT  X8 = D3DFMT_X8R8G8B8, A8 = D3DFMT_A8R8G8B8, R5 = D3DFMT_R5G6B5, X1 = D3DFMT_X1R5G5B5;
const bool       WIN = true, FULL = false;

// A stack full of this reads as an X8R8G8B8 display mode (of 22 x 22 at 22 Hz) wherever a mode lies.
const DWORD STALE_MODE_VALUE = D3DFMT_X8R8G8B8;

// Filled into every record before a choice, so a field the choice leaves alone shows.
const unsigned char UNTOUCHED = 0xA5;

// Opens the inherited BuildPresentParameters to the tests, which call it directly and also compare
// what CreateDisplay hands to Direct3D with its result.
class CTestInit : public CMyD3DInit
{
public:
    using CD3DInitialize::BuildPresentParameters;
};

// Every byte is filled, so a 32-bit field reads 0xA5A5A5A5, which is no size, rate or format that
// a case expects.
CD3DSettings UntouchedSettings()
{
    CD3DSettings Settings;
    memset(&Settings, UNTOUCHED, sizeof(Settings));
    return Settings;
}

// Compares the whole block with the filler, so one field written with another value is enough to
// make it false.
bool IsUntouched(const CD3DSettings::Settings &Block)
{
    CD3DSettings::Settings Pattern;
    memset(&Pattern, UNTOUCHED, sizeof(Pattern));
    return memcmp(&Block, &Pattern, sizeof(Block)) == 0;
}

// All four fields have to agree: the right size at the wrong rate or in the wrong format is a
// different mode.
bool SameMode(const D3DDISPLAYMODE &a, const D3DDISPLAYMODE &b)
{
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}

// For failure messages: 1280 x 800 at 60 Hz in X8R8G8B8 gives "1280x800@60 format 22".
std::string ModeText(const D3DDISPLAYMODE &Mode)
{
    return std::to_string(Mode.Width) + "x" + std::to_string(Mode.Height) + "@" + std::to_string(Mode.RefreshRate) +
           " format " + std::to_string(Mode.Format);
}

// What a successful choice writes into its block. The fake's first accepted depth format is D24X8, its
// only multisample type NONE, and FullCaps put the pure device and IMMEDIATE first.
void ExpectChosen(const CD3DSettings::Settings &Block, ULONG nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBuffer,
                  const D3DDISPLAYMODE &DisplayMode, const char *pszWhy)
{
    EXPECT_EQ(Block.AdapterOrdinal, nOrdinal) << pszWhy;
    EXPECT_TRUE(SameMode(Block.DisplayMode, DisplayMode)) << pszWhy << ": " << ModeText(Block.DisplayMode);
    EXPECT_EQ(Block.DeviceType, DeviceType) << pszWhy;
    EXPECT_EQ(Block.BackBufferFormat, BackBuffer) << pszWhy;
    EXPECT_EQ(Block.DepthStencilFormat, D3DFMT_D24X8) << pszWhy;
    EXPECT_EQ(Block.MultiSampleType, D3DMULTISAMPLE_NONE) << pszWhy;
    EXPECT_EQ(Block.MultiSampleQuality, 0u) << pszWhy;
    EXPECT_EQ(Block.VertexProcessingType, PURE_HARDWARE_VP) << pszWhy;
    EXPECT_EQ(Block.PresentInterval, (ULONG)D3DPRESENT_INTERVAL_IMMEDIATE) << pszWhy;
}

// Where RecordingWndProc leaves the creation pointer, since a window procedure has no other way to
// hand it to the test.
LPVOID g_pCreationData = NULL;

// WM_CREATE is sent while the window is still being created, so the pointer is recorded before
// CreateDisplay returns. The message still goes on to DefWindowProcA, which gives the window its
// ordinary behaviour.
LRESULT CALLBACK RecordingWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) g_pCreationData = ((CREATESTRUCTA *)lParam)->lpCreateParams;
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// FALSE in answer to WM_NCCREATE makes Windows give up the window, and the creating call returns
// NULL.
LRESULT CALLBACK RefusingWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE) return FALSE;
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// In screen coordinates, frame included; all zeros if the window cannot be read.
RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

// A settings record for creation tests: windowed block on adapter 1's REF device, full screen at 1024 x 768.
CD3DSettings CreationSettings(bool bWindowed)
{
    CD3DSettings Settings = {};
    Settings.Windowed = bWindowed;
    CD3DSettings::Settings Block = {};
    // Adapter 1 and the REF device rather than 0 and HAL, so that a choice lost on the way to
    // CreateDevice shows.
    Block.AdapterOrdinal       = 1;
    Block.DeviceType           = REF;
    Block.BackBufferFormat     = X8;
    Block.DepthStencilFormat   = D3DFMT_D16;
    Block.VertexProcessingType = HARDWARE_VP;
    Block.PresentInterval      = D3DPRESENT_INTERVAL_ONE;
    // Stored before the display mode is set: the windowed block keeps a mode of zeros, and the
    // full-screen block gets 1024 x 768 at 75 Hz.
    Settings.WindowedSettings   = Block;
    Block.DisplayMode           = MakeMode(1024, 768, 75);
    Settings.FullscreenSettings = Block;
    return Settings;
}

} // namespace

// Each case enumerates a fake machine, lets the method choose and compares the windowed block it
// wrote. Together the cases pin the order of preference: HAL whose back buffer has the desktop
// format, then the first HAL, then the first option of another type.
TEST(FindBestWindowedMode, PrefersHalWithTheDesktopFormatInTheDesktopFormat)
{
    const D3DDISPLAYMODE DESKTOP = MakeMode(1280, 800, 60);
    // One mode in each format, so an R5G6B5 option is passed over for its format and not for want
    // of a mode.
    const std::vector<D3DDISPLAYMODE> MODES = { MakeMode(1280, 800, 60), MakeMode(1024, 768, 60, R5) };
    struct Case
    {
        const char *pszWhy;
        std::vector<CFakeDirect3D::Adapter> Adapters;
        bool bRequireHAL, bRequireREF;
        // When this is false the three fields after it are not looked at; the record must then be
        // unchanged instead.
        bool bFound;
        ULONG nOrdinal; D3DDEVTYPE DeviceType; D3DFORMAT BackBuffer;
    };
    // In the first case HAL with A8 is taken, then replaced by HAL with X8, whose back buffer
    // equals the desktop format. In the second adapter's case its own desktop is R5G6B5, yet its
    // X8 option wins over its R5 one: adapter 0's desktop format, X8, is the one matched, and the
    // result is ordinal 1 with back buffer A8.
    const Case cases[] = {
        { "HAL with the desktop back buffer beats an earlier HAL one",
          { MakeAdapter(DESKTOP, MODES, { { HAL, X8, A8, WIN }, { HAL, X8, X8, WIN } }) }, false, false,
          true, 0, HAL, X8 },
        { "the first HAL one with the desktop back buffer ends the walk, also over later adapters",
          { MakeAdapter(DESKTOP, MODES, { { HAL, X8, X8, WIN } }),
            MakeAdapter(DESKTOP, MODES, { { HAL, X8, X8, WIN } }) },
          false, false, true, 0, HAL, X8 },
        { "without a desktop back buffer the first HAL one beats a later REF one",
          { MakeAdapter(DESKTOP, MODES, { { HAL, X8, A8, WIN }, { REF, X8, X8, WIN } }) }, false, false,
          true, 0, HAL, A8 },
        { "without HAL the first one in the desktop format",
          { MakeAdapter(DESKTOP, MODES, { { REF, X8, A8, WIN }, { REF, X8, X8, WIN } }) }, false, false,
          true, 0, REF, A8 },
        { "full-screen options and other formats are skipped",
          { MakeAdapter(DESKTOP, MODES, { { HAL, R5, R5, WIN }, { HAL, X8, X8, FULL }, { REF, X8, X8, WIN } }) },
          false, false, true, 0, REF, X8 },
        { "a second adapter's HAL beats the first one's REF; it is matched to the default desktop format",
          { MakeAdapter(DESKTOP, MODES, { { REF, X8, X8, WIN } }),
            MakeAdapter(MakeMode(1024, 768, 75, R5), MODES, { { HAL, X8, A8, WIN }, { HAL, R5, R5, WIN } }) },
          false, false, true, 1, HAL, A8 },
        { "REF required",
          { MakeAdapter(DESKTOP, MODES, { { HAL, X8, X8, WIN }, { REF, X8, A8, WIN } }) }, false, true,
          true, 0, REF, A8 },
        { "HAL required but there is none",
          { MakeAdapter(DESKTOP, MODES, { { REF, X8, X8, WIN } }) }, true, false, false, 0, HAL, X8 },
        { "no windowed options",
          { MakeAdapter(DESKTOP, MODES, { { HAL, X8, X8, FULL } }) }, false, false, false, 0, HAL, X8 },
        { "no adapter", {}, false, false, false, 0, HAL, X8 },
    };
    for (const Case &c : cases)
    {
        // A new fake and a new object for each case, so no earlier enumeration can lend its
        // options to a later one.
        CFakeDirect3D D3D;
        D3D.m_Adapters = c.Adapters;
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK) << c.pszWhy;

        CD3DSettings Settings = UntouchedSettings();
        // Kept to show that a failed choice leaves the record as it was, byte for byte.
        const CD3DSettings Before = Settings;
        ASSERT_EQ(Init.FindBestWindowedMode(Settings, c.bRequireHAL, c.bRequireREF), c.bFound) << c.pszWhy;
        if (!c.bFound)
        {
            EXPECT_EQ(memcmp(&Settings, &Before, sizeof(Settings)), 0) << c.pszWhy << ": record changed";
            continue;
        }
        EXPECT_TRUE(Settings.Windowed) << c.pszWhy;
        // DESKTOP is expected for ordinal 1 too: the mode written is the default adapter's desktop
        // mode, not the chosen adapter's own 1024 x 768.
        ExpectChosen(Settings.WindowedSettings, c.nOrdinal, c.DeviceType, c.BackBuffer, DESKTOP, c.pszWhy);
        // A windowed choice may not disturb the full-screen block, which can hold an earlier
        // choice.
        EXPECT_TRUE(IsUntouched(Settings.FullscreenSettings)) << c.pszWhy;
    }
}

// The one option would fit an X8R8G8B8 desktop, so finding it here would mean that the method used
// a mode it never received.
TEST(FindBestWindowedMode, UnreadableDesktopModeMatchesNothing)
{
    CFakeDirect3D D3D;
    D3D.m_Adapters = { MakeAdapter(MakeMode(1280, 800, 60), { MakeMode(1280, 800, 60) }, { { HAL, X8, X8, WIN } }) };
    // Makes the fake's desktop mode query fail while the enumeration still succeeds.
    D3D.m_Adapters[0].hDesktopResult = D3DERR_INVALIDCALL;
    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);

    CD3DSettings Settings = UntouchedSettings();
    // Comes right before the call, so that the method's own locals land on the stale values;
    // another call in between could overwrite them.
    DirtyStack(STALE_MODE_VALUE);
    EXPECT_FALSE(Init.FindBestWindowedMode(Settings, false, false));
    EXPECT_TRUE(IsUntouched(Settings.WindowedSettings));
}

// Two choices are tested at once: the option, by device type and format, and then a display mode
// in that option's format. The aimed mode comes from the adapter's desktop, with width and height
// replaced when a match mode is given.
TEST(FindBestFullScreenMode, PicksOptionsForTheAimedFormatAndTheModeClosestToTheAimedMode)
{
    const D3DDISPLAYMODE DESKTOP = MakeMode(1024, 768, 60);
    // Rate 0 and an unknown format: just the width and height are meant to count, and the desktop
    // supplies 60 Hz and X8R8G8B8.
    D3DDISPLAYMODE Match1280 = MakeMode(1280, 800, 0, D3DFMT_UNKNOWN);
    struct Case
    {
        const char *pszWhy;
        std::vector<CFakeDirect3D::Adapter> Adapters;
        D3DDISPLAYMODE *pMatchMode;
        bool bRequireHAL, bRequireREF;
        bool bFound;
        // The expected mode is part of the case here, since it is picked from the adapter's list
        // and need not be the desktop's.
        ULONG nOrdinal; D3DDEVTYPE DeviceType; D3DFORMAT BackBuffer; D3DDISPLAYMODE Mode;
    };
    // A single option, so that these cases turn on the choice of mode alone.
    const std::vector<CFakeDirect3D::Combination> HAL_X8 = { { HAL, X8, X8, FULL } };
    // An exact match wins wherever it stands in the list. Aiming at 1280 x 800 at 60 Hz with 1280
    // x 800 at 75 Hz and then 1280 x 1024 at 60 Hz on offer, neither is exact and both have the
    // width, so the later one is taken. With no X8 mode 1280 wide, the first X8 mode, 800 x 600,
    // is taken; the 1280 x 800 mode in R5 does not count. Unlike the windowed choice, each adapter
    // aims at its own desktop mode, which is why the second adapter's 1280 x 1024 at 75 Hz in R5
    // is found.
    const Case cases[] = {
        { "no match mode aims at the desktop mode",
          { MakeAdapter(DESKTOP, { MakeMode(800, 600, 60), MakeMode(1024, 768, 75), MakeMode(1024, 768, 60),
                                   MakeMode(1280, 800, 60) }, HAL_X8) },
          NULL, false, false, true, 0, HAL, X8, MakeMode(1024, 768, 60) },
        { "1280 x 800 aims at the desktop rate and format",
          { MakeAdapter(DESKTOP, { MakeMode(1280, 800, 75), MakeMode(1280, 800, 60), MakeMode(1280, 800, 85),
                                   MakeMode(1280, 800, 60, R5) }, HAL_X8) },
          &Match1280, false, false, true, 0, HAL, X8, MakeMode(1280, 800, 60) },
        { "aimed size only at another rate: the last mode of the aimed width wins, whatever its height",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60), MakeMode(1280, 800, 75), MakeMode(1280, 1024, 60) },
                        HAL_X8) },
          &Match1280, false, false, true, 0, HAL, X8, MakeMode(1280, 1024, 60) },
        { "no mode of the aimed width: the first mode of the taken format",
          { MakeAdapter(DESKTOP, { MakeMode(800, 600, 60), MakeMode(1024, 768, 60), MakeMode(1280, 800, 60, R5) },
                        HAL_X8) },
          &Match1280, false, false, true, 0, HAL, X8, MakeMode(800, 600, 60) },
        { "HAL in the aimed format with that back buffer ends the walk, also over later adapters",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60), MakeMode(1024, 768, 60, R5) },
                        { { HAL, X8, A8, FULL }, { HAL, X8, X8, FULL }, { HAL, R5, R5, FULL } }),
            MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60) }, HAL_X8) },
          NULL, false, false, true, 0, HAL, X8, MakeMode(1024, 768, 60) },
        { "HAL in the aimed format beats an earlier HAL one in another format, and a later REF one loses",
          { MakeAdapter(MakeMode(1024, 768, 60, R5), { MakeMode(1024, 768, 60), MakeMode(1024, 768, 60, R5) },
                        { { HAL, X8, X8, FULL }, { HAL, R5, X1, FULL }, { REF, R5, R5, FULL } }) },
          NULL, false, false, true, 0, HAL, X1, MakeMode(1024, 768, 60, R5) },
        { "a second adapter's HAL beats the first one's REF and aims at its own desktop mode",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60) }, { { REF, X8, X8, FULL } }),
            MakeAdapter(MakeMode(1280, 1024, 75, R5), { MakeMode(1280, 1024, 60, R5), MakeMode(1280, 1024, 75, R5) },
                        { { HAL, R5, R5, FULL } }) },
          NULL, false, false, true, 1, HAL, R5, MakeMode(1280, 1024, 75, R5) },
        { "REF required",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60) }, { { HAL, X8, X8, FULL }, { REF, X8, A8, FULL } }) },
          NULL, false, true, true, 0, REF, A8, MakeMode(1024, 768, 60) },
        { "HAL required but there is none",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60) }, { { REF, X8, X8, FULL } }) },
          NULL, true, false, false, 0, HAL, X8, {} },
        { "windowed options only",
          { MakeAdapter(DESKTOP, { MakeMode(1024, 768, 60) }, { { HAL, X8, X8, WIN } }) },
          &Match1280, false, false, false, 0, HAL, X8, {} },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        D3D.m_Adapters = c.Adapters;
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK) << c.pszWhy;

        CD3DSettings Settings = UntouchedSettings();
        const CD3DSettings Before = Settings;
        ASSERT_EQ(Init.FindBestFullScreenMode(Settings, c.pMatchMode, c.bRequireHAL, c.bRequireREF), c.bFound)
            << c.pszWhy;
        // As in the windowed test, a choice that finds nothing must not leave a half-written
        // record.
        if (!c.bFound)
        {
            EXPECT_EQ(memcmp(&Settings, &Before, sizeof(Settings)), 0) << c.pszWhy << ": record changed";
            continue;
        }
        // The filler makes this flag non-zero, so the choice itself must have cleared it.
        EXPECT_FALSE(Settings.Windowed) << c.pszWhy;
        ExpectChosen(Settings.FullscreenSettings, c.nOrdinal, c.DeviceType, c.BackBuffer, c.Mode, c.pszWhy);
        EXPECT_TRUE(IsUntouched(Settings.WindowedSettings)) << c.pszWhy;
    }
}

TEST(FindBestFullScreenMode, UnreadableDesktopModeAimsAtAZeroedMode)
{
    // Aiming at nothing: no format to prefer, so the first HAL options (a stale X8R8G8B8 aim would take
    // the X8R8G8B8 back buffer); no width, so the first mode. With a match mode only its width and height
    // are aimed at, at a rate of 0 that no mode has.
    struct Case { bool bMatch; D3DDISPLAYMODE Expected; };
    // Without a match mode the aimed width is 0, which no mode has, so the first mode, 800 x 600,
    // is expected. With one, 1280 x 800 at 0 Hz equals neither the 60 nor the 75 Hz mode, so the
    // last of that width, 75 Hz, is expected.
    const Case cases[] = {
        { false, MakeMode(800, 600, 60) },
        { true,  MakeMode(1280, 800, 75) },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        D3D.m_Adapters = { MakeAdapter(MakeMode(1024, 768, 60),
            { MakeMode(800, 600, 60), MakeMode(1280, 800, 60), MakeMode(1280, 800, 75), MakeMode(1024, 768, 60) },
            { { HAL, X8, A8, FULL }, { HAL, X8, X8, FULL } }) };
        D3D.m_Adapters[0].hDesktopResult = D3DERR_INVALIDCALL;
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);

        // Made anew for each case and passed by pointer, or left out as NULL when the case has no
        // match mode.
        D3DDISPLAYMODE Match = MakeMode(1280, 800, 0, D3DFMT_UNKNOWN);
        CD3DSettings Settings = UntouchedSettings();
        // Last step before the choice, so that an unset desktop mode would read as X8R8G8B8 and
        // change the back buffer chosen.
        DirtyStack(STALE_MODE_VALUE);
        ASSERT_TRUE(Init.FindBestFullScreenMode(Settings, c.bMatch ? &Match : NULL, false, false));
        ExpectChosen(Settings.FullscreenSettings, 0, HAL, A8, c.Expected, c.bMatch ? "with match" : "without match");
    }
}

// Makes both choices in one record, in either order. The later one sets which block is active, and
// the earlier one's block has to survive it.
TEST(FindBestModes, TheChoiceMadeLastDecidesTheActiveBlock)
{
    CFakeDirect3D D3D;
    D3D.m_Adapters = { MakeAdapter(MakeMode(1280, 800, 60), { MakeMode(1024, 768, 60), MakeMode(1280, 800, 60) },
                                   { { HAL, X8, X8, FULL }, { HAL, X8, X8, WIN } }) };
    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    // A size other than the desktop's 1280 x 800, so that the widths tell the two blocks apart.
    D3DDISPLAYMODE Match = MakeMode(1024, 768, 0, D3DFMT_UNKNOWN);

    CD3DSettings Settings = UntouchedSettings();
    ASSERT_TRUE(Init.FindBestFullScreenMode(Settings, &Match, false, false));
    ASSERT_TRUE(Init.FindBestWindowedMode(Settings, false, false));
    EXPECT_TRUE(Settings.Windowed);
    // Compares addresses: GetSettings gives the active block inside the record, not a copy.
    EXPECT_EQ(Settings.GetSettings(), &Settings.WindowedSettings);
    EXPECT_EQ(Settings.FullscreenSettings.DisplayMode.Width, 1024u);
    EXPECT_EQ(Settings.WindowedSettings.DisplayMode.Width, 1280u);

    // Filled again, or the first round's full-screen block could pass for the second round's.
    Settings = UntouchedSettings();
    ASSERT_TRUE(Init.FindBestWindowedMode(Settings, false, false));
    ASSERT_TRUE(Init.FindBestFullScreenMode(Settings, &Match, false, false));
    EXPECT_FALSE(Settings.Windowed);
    EXPECT_EQ(Settings.GetSettings(), &Settings.FullscreenSettings);
    EXPECT_FALSE(IsUntouched(Settings.WindowedSettings));
}

// Checks each field against the active block. The back-buffer size and rate are the exception:
// they stay 0 when windowed, where Direct3D takes the size from the window's client area.
TEST(BuildPresentParameters, WindowedTakesTheClientSizeAndFullScreenTheMode)
{
    struct Case { bool bWindowed; ULONG nFlags; UINT nWidth, nHeight, nRate; DWORD nExpectedFlags; };
    // The discard flag is expected in every row, alone or joined to what the caller passed; the
    // last row shows that the caller's flag is kept.
    const Case cases[] = {
        { true,  0,                                  0,    0,   0,  D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL },
        { false, 0,                                  1024, 768, 75, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL },
        { true,  D3DPRESENTFLAG_LOCKABLE_BACKBUFFER, 0,    0,   0,
          D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL },
    };
    for (const Case &c : cases)
    {
        CD3DSettings Settings = CreationSettings(c.bWindowed);
        // A windowed block can carry a desktop mode; this one must not reach the parameters, which
        // still expect 0 x 0 at 0 Hz.
        Settings.WindowedSettings.DisplayMode      = MakeMode(1280, 800, 60);
        // Values other than zero, so that a multisample field that is not copied shows.
        Settings.WindowedSettings.MultiSampleType  = D3DMULTISAMPLE_2_SAMPLES;
        Settings.WindowedSettings.MultiSampleQuality = 1;
        // Differs from the windowed block's X8R8G8B8, so reading the wrong block gives the wrong
        // format.
        Settings.FullscreenSettings.BackBufferFormat = R5;

        CTestInit Init;
        const D3DPRESENT_PARAMETERS d3dpp = Init.BuildPresentParameters(Settings, c.nFlags);
        const CD3DSettings::Settings &Block = *Settings.GetSettings();
        EXPECT_EQ(d3dpp.BackBufferWidth, c.nWidth);
        EXPECT_EQ(d3dpp.BackBufferHeight, c.nHeight);
        EXPECT_EQ(d3dpp.FullScreen_RefreshRateInHz, c.nRate);
        EXPECT_EQ(d3dpp.BackBufferFormat, Block.BackBufferFormat);
        EXPECT_EQ(d3dpp.BackBufferCount, 1u);
        EXPECT_EQ(d3dpp.MultiSampleType, Block.MultiSampleType);
        EXPECT_EQ(d3dpp.MultiSampleQuality, Block.MultiSampleQuality);
        EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_DISCARD);
        // With no device window named, Direct3D uses the focus window given to CreateDevice.
        EXPECT_EQ(d3dpp.hDeviceWindow, (HWND)NULL);
        EXPECT_EQ(d3dpp.Windowed, c.bWindowed ? TRUE : FALSE);
        EXPECT_EQ(d3dpp.EnableAutoDepthStencil, TRUE);
        EXPECT_EQ(d3dpp.AutoDepthStencilFormat, Block.DepthStencilFormat);
        EXPECT_EQ(d3dpp.Flags, c.nExpectedFlags);
        EXPECT_EQ(d3dpp.PresentationInterval, Block.PresentInterval);
    }
}

// The fake catches the arguments of CreateDevice and then refuses, so the flags can be checked
// without any device being made.
TEST(CreateDisplay, AddsTheVertexProcessingFlagsToTheCallersFlags)
{
    struct Case { ULONG nType; DWORD nAdded; };
    // The types are 0 and 5 in the last rows, which match none of the four above: they add no flag
    // and the call still goes through.
    const Case cases[] = {
        { PURE_HARDWARE_VP, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE },
        { HARDWARE_VP,      D3DCREATE_HARDWARE_VERTEXPROCESSING },
        { MIXED_VP,         D3DCREATE_MIXED_VERTEXPROCESSING },
        { SOFTWARE_VP,      D3DCREATE_SOFTWARE_VERTEXPROCESSING },
        { 0,                0 },
        { 5,                0 },
    };
    HWND hWnd = CreateWindowA("STATIC", "flags", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        // Starting values that differ from the expected ones, so a CreateDevice that is never
        // reached cannot pass.
        UINT nAdapter = 99;
        D3DDEVTYPE DeviceType = (D3DDEVTYPE)0;
        HWND hFocus = NULL;
        DWORD nFlags = 0;
        D3DPRESENT_PARAMETERS Params = {};
        // The parameters are copied during the call, as the pointer need not be good after it.
        D3D.m_CreateDevice = [&](UINT a, D3DDEVTYPE t, HWND h, DWORD f, D3DPRESENT_PARAMETERS *p, IDirect3DDevice9 **) {
            nAdapter = a; DeviceType = t; hFocus = h; nFlags = f; Params = *p;
            return D3DERR_NOTAVAILABLE;
        };
        CTestInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);

        CD3DSettings Settings = CreationSettings(true);
        // The cast lets the numbers 0 and 5 into the enumeration's field.
        Settings.WindowedSettings.VertexProcessingType = (VERTEXPROCESSING_TYPE)c.nType;
        EXPECT_EQ(Init.CreateDisplay(Settings, D3DCREATE_FPU_PRESERVE, hWnd, NULL, NULL, 0, 0, NULL),
                  D3DERR_NOTAVAILABLE);
        // The caller's flag has to survive next to the added ones: for MIXED_VP the result is
        // FPU_PRESERVE with MIXED_VERTEXPROCESSING and nothing more.
        EXPECT_EQ(nFlags, D3DCREATE_FPU_PRESERVE | c.nAdded) << "type " << c.nType;
        EXPECT_EQ(nAdapter, 1u);
        EXPECT_EQ(DeviceType, REF);
        EXPECT_EQ(hFocus, hWnd);
        // Ties the two methods together: CreateDisplay must hand over just what
        // BuildPresentParameters gives for the same settings and no extra flags.
        const D3DPRESENT_PARAMETERS Expected = Init.BuildPresentParameters(Settings, 0);
        EXPECT_EQ(memcmp(&Params, &Expected, sizeof(Params)), 0);
        EXPECT_EQ(Init.GetDirect3DDevice(), nullptr);
        // The window is remembered even though no device came of it.
        EXPECT_EQ(Init.GetHWND(), hWnd);
    }
    DestroyWindow(hWnd);
}

// Uses the reference count of a real device to show that a device pointer returned along with an
// error is let go and not kept.
TEST(CreateDisplay, FailedCreationReleasesADeviceThatCameBackAllTheSame)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    // Release returns the count that is left, so this pair reads the count without changing it.
    pDevice->AddRef();
    const ULONG nBefore = pDevice->Release();

    CFakeDirect3D D3D;
    D3D.m_CreateDevice = [&](UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **ppDevice) {
        // A pointer handed out through a COM out parameter carries a reference, which the receiver
        // then owns.
        pDevice->AddRef();
        *ppDevice = pDevice;
        return D3DERR_DRIVERINTERNALERROR;
    };
    HWND hWnd = CreateWindowA("STATIC", "half", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL, NULL, NULL, NULL);
    {
        // The inner scope destroys the object before the count is read again, so whatever its
        // destructor releases is included.
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
        CD3DSettings Settings = CreationSettings(true);
        EXPECT_EQ(Init.CreateDisplay(Settings, 0, hWnd, NULL, NULL, 0, 0, NULL), D3DERR_DRIVERINTERNALERROR);
        EXPECT_EQ(Init.GetDirect3DDevice(), nullptr);
    }
    pDevice->AddRef();
    // With n references before, the fake made it n + 1 and CreateDisplay must bring it back to n.
    // The probe goes to n + 1 and Release answers n; a leaked reference would give n + 1, a double
    // release n - 1.
    EXPECT_EQ(pDevice->Release(), nBefore);
    DestroyWindow(hWnd);
}

// Passes no window, so CreateDisplay has to create one from the window procedure, title, size and
// creation data. The device is refused afterwards, and the window is then inspected.
TEST(CreateDisplay, MakesTheWindowItIsNotGiven)
{
    // Expected holds the size in its right and bottom members; the position is checked separately.
    struct Case { bool bWindowed; const char *pszTitle; RECT Expected; bool bVisible; DWORD nStyle; };
    // Both cases ask for 1200 x 700. Only the windowed one gets it; full screen takes 1024 x 768
    // from its display mode. The windowed window stays hidden, while the popup is visible from the
    // start.
    const Case cases[] = {
        { true,  "Fake windowed display",    { 0, 0, 1200, 700 }, false, WS_OVERLAPPEDWINDOW },
        { false, "Fake full-screen display", { 0, 0, 1024, 768 }, true,  WS_POPUP | WS_VISIBLE },
    };
    for (const Case &c : cases)
    {
        CFakeDirect3D D3D;
        HWND hFocus = NULL;
        D3D.m_CreateDevice = [&](UINT, D3DDEVTYPE, HWND h, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **) {
            hFocus = h;
            return D3DERR_NOTAVAILABLE;
        };
        CMyD3DInit Init;
        ASSERT_EQ(Init.Enumerate(&D3D), S_OK);

        int nCreationData = 0;
        // Cleared for each case: the local above may have the same address as in the round before,
        // so an old pointer could pass for a new one.
        g_pCreationData = NULL;
        CD3DSettings Settings = CreationSettings(c.bWindowed);
        EXPECT_EQ(Init.CreateDisplay(Settings, 0, NULL, RecordingWndProc, c.pszTitle, 1200, 700, &nCreationData),
                  D3DERR_NOTAVAILABLE);

        // The window stays after a failed creation; it belongs to the caller.
        HWND hWnd = Init.GetHWND();
        ASSERT_TRUE(IsWindow(hWnd)) << c.pszTitle;
        // The window just made has to exist before CreateDevice is called, as it is the focus
        // window.
        EXPECT_EQ(hFocus, hWnd);
        EXPECT_EQ(g_pCreationData, &nCreationData) << c.pszTitle;
        char szText[64] = "";
        GetWindowTextA(hWnd, szText, sizeof(szText));
        EXPECT_STREQ(szText, c.pszTitle);
        // The window class goes by the title too, so the cases use different titles and do not
        // share a class.
        GetClassNameA(hWnd, szText, sizeof(szText));
        EXPECT_STREQ(szText, c.pszTitle);
        const RECT rc = WindowRect(hWnd);
        EXPECT_EQ(rc.right - rc.left, c.Expected.right) << c.pszTitle;
        EXPECT_EQ(rc.bottom - rc.top, c.Expected.bottom) << c.pszTitle;
        // The place of a windowed window is left open; a full-screen one has to cover the screen
        // from its corner.
        if (!c.bWindowed)
        {
            EXPECT_EQ(rc.left, 0);
            EXPECT_EQ(rc.top, 0);
        }
        EXPECT_EQ(IsWindowVisible(hWnd) != FALSE, c.bVisible) << c.pszTitle;
        // The mask drops bits that Windows adds by itself, such as WS_CLIPSIBLINGS, and keeps
        // those that set a framed window apart from a popup.
        EXPECT_EQ((DWORD)GetWindowLongA(hWnd, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_POPUP | WS_VISIBLE), c.nStyle)
            << c.pszTitle;
        // Each round cleans up its own window, since CreateDisplay leaves it to the caller.
        DestroyWindow(hWnd);
    }
}

// A window that cannot be made ends the attempt early: E_FAIL, no window kept, and Direct3D not
// asked for a device at all.
TEST(CreateDisplay, FailsWithoutADeviceWhenTheWindowCannotBeMade)
{
    CFakeDirect3D D3D;
    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    CD3DSettings Settings = CreationSettings(true);
    EXPECT_EQ(Init.CreateDisplay(Settings, 0, NULL, RefusingWndProc, "Refused display", 1200, 700, NULL), E_FAIL);
    EXPECT_EQ(Init.GetHWND(), (HWND)NULL);
    EXPECT_EQ(D3D.m_nCreateCalls, 0u);
    EXPECT_EQ(Init.GetDirect3DDevice(), nullptr);
}

// On the real device Direct3D restyles a full-screen window itself; without it the restyle must stand alone.
TEST(CreateDisplay, FullScreenRestylesAGivenWindowIntoABarePopupOverTheMode)
{
    // The outer size already equals the mode, so the window rectangle alone could not tell whether
    // the frame has gone.
    HWND hWnd = CreateWindowA("STATIC", "framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, NULL, NULL,
                              NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    // A menu bar takes room from the client area as well, so it has to be removed along with the
    // frame.
    HMENU hMenu = CreateMenu();
    AppendMenuA(hMenu, MF_STRING, 1, "&File");
    SetMenu(hWnd, hMenu);

    // No CreateDevice handler is set; the fake then answers D3DERR_NOTAVAILABLE, and the restyling
    // must show in spite of that failure.
    CFakeDirect3D D3D;
    CMyD3DInit Init;
    ASSERT_EQ(Init.Enumerate(&D3D), S_OK);
    CD3DSettings Settings = CreationSettings(false);
    EXPECT_EQ(Init.CreateDisplay(Settings, 0, hWnd, NULL, NULL, 0, 0, NULL), D3DERR_NOTAVAILABLE);

    EXPECT_EQ(GetMenu(hWnd), (HMENU)NULL);
    // Leaves just the popup bit: the caption, the sizing border and the buttons of the old style
    // must be gone.
    EXPECT_EQ((DWORD)GetWindowLongA(hWnd, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_POPUP), (DWORD)WS_POPUP);
    const RECT rc = WindowRect(hWnd);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 1024);
    EXPECT_EQ(rc.bottom, 768);
    RECT rcClient = {};
    // Windows keeps the old frame's measurements after a style change until it is told to work the
    // frame out again. Client and window are both 1024 x 768 only once that has happened.
    GetClientRect(hWnd, &rcClient);
    EXPECT_EQ(rcClient.right, 1024) << "the frame of the old style is still there";
    EXPECT_EQ(rcClient.bottom, 768) << "the frame of the old style is still there";

    DestroyWindow(hWnd);
    // Destroying a window frees just the menu still attached to it; this one has been detached, so
    // the test frees it.
    DestroyMenu(hMenu);
}
