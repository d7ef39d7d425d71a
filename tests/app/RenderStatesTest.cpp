// The render settings against chosen device capabilities (a Direct3D object that reports them), with the
// states read back from the real device and the grey items and checks read from the real menu.
#include "AppTestSupport.h"
#include "TestDevice.h"

#include <algorithm>
#include "app/CTerrainVertex.h"
#include "resources/resource.h"
#include "tests/support/CFakeDirect3D.h"

namespace {

// The cases clear single bits from this mask and the one below, so each case shows the effect of
// just the capabilities it takes away.
const DWORD ALL_FILTERS = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
// One bit for each of the seven colour operation items in VALIDATED_ITEMS; a new operation needs
// its bit here, or the cases expect its item enabled on a device that lacks it.
const DWORD ALL_OPS = D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                      D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT;

// Every item whose state the capabilities decide.
const UINT VALIDATED_ITEMS[] = {
    ID_MINFILTER_POINT, ID_MINFILTER_LINEAR, ID_MINFILTER_ANISOTROPIC, ID_MAGFILTER_POINT, ID_MAGFILTER_LINEAR,
    ID_MAGFILTER_ANISOTROPIC, ID_MIPFILTER_POINT, ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED, ID_COLOROP_ADDSIGNED2X,
    ID_COLOROP_ADD, ID_COLOROP_SUBTRACT, ID_COLOROP_MODULATE, ID_COLOROP_MODULATE2X, ID_COLOROP_MODULATE4X,
    ID_RENDERMODE_SINGLEPASS, ID_ANISOTROPY_1, ID_ANISOTROPY_2, ID_ANISOTROPY_4, ID_ANISOTROPY_8, ID_ANISOTROPY_16,
    ID_ANISOTROPY_32, ID_ANISOTROPY_64,
};

// GetMenuState returns all bits set for an item the menu does not have, so a missing item also
// reads as greyed.
bool IsGreyed(HMENU hMenu, UINT nItem) { return (GetMenuState(hMenu, nItem, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// Finds the entry by zero-based position: the sixth entry of the third submenu. Adding or moving
// entries ahead of it in the menu resource makes this read a different one. For an entry that
// opens a submenu, GetMenuState puts the item count in the high byte, which the mask drops.
bool ColorOpsGreyed(HMENU hMenu)
{
    return (GetMenuState(GetSubMenu(hMenu, 2), 5, MF_BYPOSITION) & MF_GRAYED) != 0;
}

bool Contains(const std::vector<UINT> &Items, UINT nItem)
{
    return std::find(Items.begin(), Items.end(), nItem) != Items.end();
}

// Tells whether the program was asked to end and takes the message off the queue, so that a quit
// from one case is not seen by the next. PeekMessageA returns nonzero for WM_QUIT, unlike
// GetMessage.
bool TakeQuit()
{
    MSG msg;
    return PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// The application's render settings in one record.
struct SETTINGS
{
    // The case tables fill this record by position, so changing the order of the fields changes
    // what the tables mean.
    D3DTEXTUREFILTERTYPE Min, Mag, Mip;
    D3DTEXTUREOP         ColorOp;
    ULONG                nAnisotropy;
    bool                 bSinglePass;
};

const SETTINGS DEFAULTS = { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, true };

// One CheckDeviceFormat call as the fake received it.
struct FORMAT_CHECK
{
    // The fields follow the parameter order of CheckDeviceFormat, because the fake's callback
    // fills the record by position.
    UINT            nAdapter;
    D3DDEVTYPE      DeviceType;
    D3DFORMAT       AdapterFormat;
    DWORD           nUsage;
    D3DRESOURCETYPE ResourceType;
    D3DFORMAT       CheckFormat;
};

// Fake a device with these caps that makes textures of the accepted formats only and records every format
// asked, on the real device for the Set calls.
class CGameAppRenderStates : public CGameAppTest
{
protected:
    // Installs the fake's answer to format checks but leaves the application on the real Direct3D
    // object. A test moves to the fake by calling UseFakeCaps; without that call it runs against
    // the real capabilities.
    void SetUp() override
    {
        CGameAppTest::SetUp();
        EnsureGameState();
        // One plain and one alpha format, each the first asked of its kind, so that format checks
        // pass unless a test replaces the list.
        m_Accepted = { D3DFMT_DXT1, D3DFMT_DXT3 };
        // The callback captures the fixture and reads m_Accepted at each call, so a test can
        // change the list after SetUp.
        m_FakeD3D.m_CheckDeviceFormat = [this](UINT nAdapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                               DWORD nUsage, D3DRESOURCETYPE ResourceType, D3DFORMAT CheckFormat) {
            // Recorded before the answer is decided, so refused formats appear in the list too.
            m_Checks.push_back({ nAdapter, DeviceType, AdapterFormat, nUsage, ResourceType, CheckFormat });
            const bool bAccepted = std::find(m_Accepted.begin(), m_Accepted.end(), CheckFormat) != m_Accepted.end();
            return bAccepted ? D3D_OK : D3DERR_NOTAVAILABLE;
        };
        m_pRealD3D = App().m_pD3D;
    }
    // Puts the real object back before the base class tears down. The fake is a member of this
    // fixture, so the application would otherwise be left pointing at a destroyed object. This
    // also runs after a failed ASSERT.
    void TearDown() override
    {
        App().m_pD3D = m_pRealD3D;
        CGameAppTest::TearDown();
    }
    // The caps belong to the adapter and device type of the current settings; unreadable caps are a
    // device type the adapter has none for.
    void UseFakeCaps(DWORD nFilterCaps, DWORD nOpCaps, DWORD nMaxTextures, DWORD nMaxAnisotropy,
                     bool bCapsRead = true)
    {
        // Zeroed first, so any capability not set below reads as absent.
        D3DCAPS9 Caps = {};
        Caps.TextureFilterCaps       = nFilterCaps;
        Caps.TextureOpCaps           = nOpCaps;
        Caps.MaxSimultaneousTextures = nMaxTextures;
        Caps.MaxAnisotropy           = nMaxAnisotropy;
        const CD3DSettings::Settings &Settings = *App().m_D3DSettings.GetSettings();
        // The list is rebuilt up to the current adapter, which drops the caps of an earlier call.
        // With ordinal 1 it holds two adapters, and only the second gets caps. The case with
        // unreadable caps depends on this, since it stores nothing.
        m_FakeD3D.m_Adapters.assign(Settings.AdapterOrdinal + 1, CFakeDirect3D::Adapter());
        if (bCapsRead) m_FakeD3D.m_Adapters[Settings.AdapterOrdinal].Caps[Settings.DeviceType] = Caps;
        // Only the Direct3D object is swapped; the device stays real, so states set through it can
        // be read back.
        App().m_pD3D = &m_FakeD3D;
    }
    // Writes the settings straight into the application, without menu commands. The fill mode is
    // not part of the record, so it keeps the value it already had.
    void Settle(const SETTINGS &Settings)
    {
        App().m_MinFilter   = Settings.Min;
        App().m_MagFilter   = Settings.Mag;
        App().m_MipFilter   = Settings.Mip;
        App().m_ColorOp     = Settings.ColorOp;
        App().m_nAnisotropy = Settings.nAnisotropy;
        App().m_bSinglePass = Settings.bSinglePass;
    }
    // Replaces the menu with an unmodified copy of the resource, so greying and checks do not
    // carry over between cases. The handle changes, so m_hMenu must be read again afterwards.
    void FreshMenu()
    {
        DestroyMenu(App().m_hMenu);
        App().m_hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_MAINMENU));
    }

    CFakeDirect3D             m_FakeD3D;
    std::vector<D3DFORMAT>    m_Accepted;
    // In the order asked. It grows until a test clears it; UseFakeCaps does not.
    std::vector<FORMAT_CHECK> m_Checks;
    IDirect3D9               *m_pRealD3D = NULL;
};

} // namespace

TEST_F(CGameAppRenderStates, CapabilitiesGreyItemsFallBackAndMoveTheChecks)
{
    struct Case
    {
        const char       *pszWhy;
        DWORD             nFilterCaps, nOpCaps, nMaxTextures, nMaxAnisotropy;
        bool              bCapsRead;
        // When false, the states are applied with a null camera pointer.
        bool              bCamera;
        SETTINGS          Before;
        // False means the program was asked to end and no state reached the device.
        bool              bApplied;
        // Checked after failed runs too. With no colour operation the minification filter has
        // already dropped from anisotropic to linear when the run gives up, and that change stays.
        SETTINGS          After;
        std::vector<UINT> Greyed;       // of the validated items; the others are enabled
        std::vector<UINT> Checked;      // each radio group's checked item; the others unchecked
    };
    // The highest anisotropy limit in the table is 16, so these two are greyed in every case whose
    // capabilities can be read.
    const UINT A32 = ID_ANISOTROPY_32, A64 = ID_ANISOTROPY_64;
    // Expected checks build on what the loop puts in the menu before each run: "none" for
    // minification and 4 for anisotropy. An anisotropy of 0 matches no item, so the check on 4
    // survives. Without a camera items are still greyed but no check moves, so only those two
    // prepared checks remain. With unreadable capabilities even the greying is untouched, leaving
    // just the anisotropic item the loop greyed itself.
    const Case cases[] = {
        { "a device that has everything keeps every setting",
          ALL_FILTERS, ALL_OPS, 8, 16, true, true, DEFAULTS, true, DEFAULTS,
          { A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_LINEAR, ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_1 } },
        { "no anisotropic minification: the best filter there is",
          ALL_FILTERS & ~D3DPTFILTERCAPS_MINFANISOTROPIC, ALL_OPS, 8, 16, true, true,
          { D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTOP_ADD, 16, true }, true,
          { D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTOP_ADD, 16, true },
          { ID_MINFILTER_ANISOTROPIC, A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_ANISOTROPIC, ID_MIPFILTER_LINEAR, ID_COLOROP_ADD,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_16 } },
        { "point filters only: linear drops to point",
          D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MIPFPOINT, ALL_OPS, 8, 16, true,
          true, DEFAULTS, true, { D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT, D3DTOP_ADDSIGNED, 1, true },
          { ID_MINFILTER_LINEAR, ID_MINFILTER_ANISOTROPIC, ID_MAGFILTER_LINEAR, ID_MAGFILTER_ANISOTROPIC,
            ID_MIPFILTER_LINEAR, A32, A64 },
          { ID_MINFILTER_POINT, ID_MAGFILTER_POINT, ID_MIPFILTER_POINT, ID_COLOROP_ADDSIGNED,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_1 } },
        { "one texture at a time: two passes, and no colour operations to choose",
          ALL_FILTERS, ALL_OPS, 1, 16, true, true, DEFAULTS, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, false },
          { ID_RENDERMODE_SINGLEPASS, A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_LINEAR, ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED,
            ID_RENDERMODE_MULTIPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_1 } },
        { "no anisotropy at all: 0, and the anisotropy check stays where it was",
          ALL_FILTERS, ALL_OPS, 8, 0, true, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 4, true }, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 0, true },
          { ID_ANISOTROPY_1, ID_ANISOTROPY_2, ID_ANISOTROPY_4, ID_ANISOTROPY_8, ID_ANISOTROPY_16, A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_LINEAR, ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_4 } },
        { "anisotropy up to 12: steps above 8 greyed, 16 drops to 8",
          ALL_FILTERS, ALL_OPS, 8, 12, true, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 16, true }, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 8, true },
          { ID_ANISOTROPY_16, A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_LINEAR, ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_8 } },
        { "neither add signed nor modulate 2x: modulate",
          ALL_FILTERS, ALL_OPS & ~(D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_MODULATE2X), 8, 16, true, true,
          DEFAULTS, true, { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_MODULATE, 1, true },
          { ID_COLOROP_ADDSIGNED, ID_COLOROP_MODULATE2X, A32, A64 },
          { ID_MINFILTER_LINEAR, ID_MAGFILTER_LINEAR, ID_MIPFILTER_LINEAR, ID_COLOROP_MODULATE,
            ID_RENDERMODE_SINGLEPASS, ID_FILLMODE_SOLID, ID_ANISOTROPY_1 } },
        { "no camera yet: the states go to the device, the checks stay",
          ALL_FILTERS & ~D3DPTFILTERCAPS_MINFANISOTROPIC, ALL_OPS, 8, 16, true, false,
          { D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, true }, true,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, true },
          { ID_MINFILTER_ANISOTROPIC, A32, A64 },
          { ID_MINFILTER_NONE, ID_ANISOTROPY_4 } },
        { "no colour operation at all: the program ends and no state is set",
          ALL_FILTERS & ~D3DPTFILTERCAPS_MINFANISOTROPIC, 0, 8, 16, true, true,
          { D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, true }, false,
          { D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 1, true },
          { ID_MINFILTER_ANISOTROPIC, ID_COLOROP_ADDSIGNED, ID_COLOROP_ADDSIGNED2X, ID_COLOROP_ADD,
            ID_COLOROP_SUBTRACT, ID_COLOROP_MODULATE, ID_COLOROP_MODULATE2X, ID_COLOROP_MODULATE4X, A32, A64 },
          { ID_MINFILTER_NONE, ID_ANISOTROPY_4 } },
        { "the capabilities cannot be read: the program ends and nothing changes",
          ALL_FILTERS, ALL_OPS, 8, 16, false, true,
          { D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 64, true }, false,
          { D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTOP_ADDSIGNED, 64, true },
          { ID_MINFILTER_ANISOTROPIC },
          { ID_MINFILTER_NONE, ID_ANISOTROPY_4 } },
    };

    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    // Kept because a case may set the application's pointer to null.
    CCamera *pCamera = App().m_pCamera;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        UseFakeCaps(c.nFilterCaps, c.nOpCaps, c.nMaxTextures, c.nMaxAnisotropy, c.bCapsRead);
        Settle(c.Before);
        App().m_pCamera = c.bCamera ? pCamera : NULL;

        // The menu as a run might have left it, and a device state that only a successful apply resets.
        FreshMenu();
        HMENU hMenu = App().m_hMenu;
        // Greyed in advance so that a device with anisotropic minification has to enable the item
        // again, not merely leave it alone.
        EnableMenuItem(hMenu, ID_MINFILTER_ANISOTROPIC, MF_BYCOMMAND | MF_GRAYED);
        CheckMenuRadioItem(hMenu, ID_MINFILTER_NONE, ID_MINFILTER_ANISOTROPIC, ID_MINFILTER_NONE, MF_BYCOMMAND);
        CheckMenuRadioItem(hMenu, ID_ANISOTROPY_1, ID_ANISOTROPY_64, ID_ANISOTROPY_4, MF_BYCOMMAND);
        // The settings ask for solid fill, so reading back solid proves the states were set, and
        // reading back point proves that the run stopped before them.
        pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);

        App().ApplyRenderStates();
        // Restored before any check, so the later cases and TearDown find the camera in place.
        App().m_pCamera = pCamera;

        // Read once in every case, which also empties the queue of a quit message before the next
        // one.
        EXPECT_EQ(TakeQuit(), !c.bApplied);
        const SETTINGS &a = c.After;
        EXPECT_EQ(App().m_MinFilter, a.Min);
        EXPECT_EQ(App().m_MagFilter, a.Mag);
        EXPECT_EQ(App().m_MipFilter, a.Mip);
        EXPECT_EQ(App().m_ColorOp, a.ColorOp);
        EXPECT_EQ(App().m_nAnisotropy, a.nAnisotropy);
        EXPECT_EQ(App().m_bSinglePass, a.bSinglePass);
        // The terrain holds its own pass mode flag, which has to agree with the corrected setting,
        // not with the requested one.
        EXPECT_EQ(App().m_Terrain.m_bSinglePass, a.bSinglePass);

        // Both loops check in both directions: an item missing from the case's list must be
        // enabled or unchecked.
        for (UINT nItem : VALIDATED_ITEMS) EXPECT_EQ(IsGreyed(hMenu, nItem), Contains(c.Greyed, nItem)) << nItem;
        for (UINT nItem : RENDER_COMMANDS) EXPECT_EQ(IsChecked(hMenu, nItem), Contains(c.Checked, nItem)) << nItem;
        // The whole entry is greyed only when the run succeeds, there is a camera and two passes
        // are used. In this table that is just the case with one texture at a time.
        EXPECT_EQ(ColorOpsGreyed(hMenu), c.bApplied && c.bCamera && !a.bSinglePass);

        if (!c.bApplied)
        {
            EXPECT_EQ(RenderState(pDevice, D3DRS_FILLMODE), (DWORD)D3DFILL_POINT);
            continue;
        }
        EXPECT_EQ(RenderState(pDevice, D3DRS_FILLMODE), (DWORD)D3DFILL_SOLID);
        // The second sampler is checked only in single pass, where stage 1 blends the second
        // texture.
        for (DWORD nSampler = 0; nSampler < (a.bSinglePass ? 2u : 1u); nSampler++)
        {
            EXPECT_EQ(SamplerState(pDevice, nSampler, D3DSAMP_MINFILTER), (DWORD)a.Min) << "sampler " << nSampler;
            EXPECT_EQ(SamplerState(pDevice, nSampler, D3DSAMP_MAGFILTER), (DWORD)a.Mag) << "sampler " << nSampler;
            EXPECT_EQ(SamplerState(pDevice, nSampler, D3DSAMP_MIPFILTER), (DWORD)a.Mip) << "sampler " << nSampler;
            EXPECT_EQ(SamplerState(pDevice, nSampler, D3DSAMP_MAXANISOTROPY), a.nAnisotropy) << "sampler " << nSampler;
        }
        EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP), a.bSinglePass ? (DWORD)a.ColorOp : (DWORD)D3DTOP_DISABLE);
    }
}

TEST_F(CGameAppRenderStates, TextureFormatsAreAskedBestFirstAndTheirLackEndsTheProgram)
{
    struct Case
    {
        std::vector<D3DFORMAT> Accepted;
        // The exact sequence expected, ending at the first accepted format of each kind.
        std::vector<D3DFORMAT> Asked;
        const char            *pszBox;      // NULL: none
    };
    // Plain formats are searched before alpha ones. Where only A8R8G8B8 is accepted, all four
    // plain formats are refused and the search ends there, so the usable alpha format is never
    // asked about. Where only R5G6B5 is accepted, the plain search stops at its third format, then
    // all four alpha formats are refused and the second message appears.
    const Case cases[] = {
        { { D3DFMT_DXT1, D3DFMT_DXT3 }, { D3DFMT_DXT1, D3DFMT_DXT3 }, NULL },
        { { D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4 },
          { D3DFMT_DXT1, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
            D3DFMT_DXT3, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4 }, NULL },
        { { D3DFMT_A8R8G8B8 },
          { D3DFMT_DXT1, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5 },
          "No valid texture formats could be found." },
        { { D3DFMT_R5G6B5 },
          { D3DFMT_DXT1, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
            D3DFMT_DXT3, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4 },
          "No valid alpha texture formats could be found." },
    };

    // The adapter's own format is asked about, not the back buffer's.
    App().m_D3DSettings.WindowedSettings.DisplayMode.Format = D3DFMT_R5G6B5;
    // Adapter 1 and the reference device are chosen so that a check using a fixed adapter 0 or the
    // hardware device would fail. They must be set before UseFakeCaps, which files the caps under
    // the current adapter and device type.
    App().m_D3DSettings.WindowedSettings.AdapterOrdinal     = 1;
    App().m_D3DSettings.WindowedSettings.DeviceType         = D3DDEVTYPE_REF;
    for (const Case &c : cases)
    {
        // Full capabilities, so only the texture formats can make validation fail.
        UseFakeCaps(ALL_FILTERS, ALL_OPS, 8, 16);
        m_Accepted = c.Accepted;
        // Without this the requests of the previous case would be counted again.
        m_Checks.clear();

        // Created anew for each case and before validation, so that it catches the message box and
        // its list starts empty.
        CBoxCatcher Catcher;
        const bool bValid = App().ValidateRenderSettings();

        EXPECT_EQ(bValid, c.pszBox == NULL);
        std::vector<D3DFORMAT> Asked;
        for (const FORMAT_CHECK &Check : m_Checks)
        {
            Asked.push_back(Check.CheckFormat);
            EXPECT_EQ(Check.nAdapter, 1u);
            EXPECT_EQ(Check.DeviceType, D3DDEVTYPE_REF);
            EXPECT_EQ(Check.AdapterFormat, D3DFMT_R5G6B5);
            EXPECT_EQ(Check.nUsage, 0u);
            EXPECT_EQ(Check.ResourceType, D3DRTYPE_TEXTURE);
        }
        // Compares order and length as well as content, so a repeated request or one made after a
        // match fails.
        EXPECT_EQ(Asked, c.Asked);
        if (c.pszBox == NULL)
        {
            EXPECT_TRUE(Catcher.Boxes().empty());
            continue;
        }
        // An ASSERT, because the next lines index the first box.
        ASSERT_EQ(Catcher.Boxes().size(), 1u);
        EXPECT_EQ(Catcher.Boxes()[0].strText, c.pszBox);
        EXPECT_EQ(Catcher.Boxes()[0].strCaption, "Error.");
    }
}

// UseFakeCaps is not called here, so the real capabilities decide and the chosen settings must
// survive validation unchanged.
TEST_F(CGameAppRenderStates, EveryStateReadsBackFromTheRealDeviceInBothPassModes)
{
    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    IDirect3DTexture9 *pDetail = NULL;
    ASSERT_TRUE(SUCCEEDED(D3DXCreateTexture(pDevice, 4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &pDetail)));

    // Single pass goes first, so the multi-pass run finds stage 1 in use and has to switch it off.
    for (bool bSinglePass : { true, false })
    {
        SCOPED_TRACE(bSinglePass ? "single pass" : "multi-pass");
        App().m_bSinglePass = bSinglePass;
        // These four values differ from DEFAULTS, so states left over from a default setup would
        // not pass.
        App().m_ColorOp     = D3DTOP_SUBTRACT;
        App().m_FillMode    = D3DFILL_WIREFRAME;
        App().m_MinFilter   = D3DTEXF_ANISOTROPIC;
        App().m_nAnisotropy = 4;
        // Bound again for each mode, because the multi-pass run is expected to unbind it.
        pDevice->SetTexture(1, pDetail);
        // A different vertex format, so that the terrain's format read back below must have been
        // set by the run.
        pDevice->SetFVF(D3DFVF_XYZ);
        App().ApplyRenderStates();
        ASSERT_FALSE(TakeQuit()) << "the real device passes the checks";

        const struct { D3DRENDERSTATETYPE State; DWORD nValue; } Render[] = {
            { D3DRS_ZENABLE, D3DZB_TRUE }, { D3DRS_DITHERENABLE, TRUE }, { D3DRS_SHADEMODE, D3DSHADE_GOURAUD },
            { D3DRS_CULLMODE, D3DCULL_CCW }, { D3DRS_LIGHTING, FALSE }, { D3DRS_FILLMODE, D3DFILL_WIREFRAME },
        };
        for (const auto &r : Render) EXPECT_EQ(RenderState(pDevice, r.State), r.nValue) << "render state " << r.State;

        EXPECT_EQ(SamplerState(pDevice, 0, D3DSAMP_MINFILTER), (DWORD)D3DTEXF_ANISOTROPIC);
        EXPECT_EQ(SamplerState(pDevice, 0, D3DSAMP_MAXANISOTROPY), 4u);
        // Stage 0 passes the first texture's colour through unchanged, using the first set of
        // texture coordinates.
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_COLORARG1), (DWORD)D3DTA_TEXTURE);
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_COLOROP), (DWORD)D3DTOP_SELECTARG1);
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_TEXCOORDINDEX), 0u);

        // GetTexture adds a reference, which the Release below gives back. It yields null when
        // nothing is bound.
        IDirect3DBaseTexture9 *pBound = NULL;
        pDevice->GetTexture(1, &pBound);
        if (bSinglePass)
        {
            // The argument order matters for subtract, which computes argument 1 minus argument 2:
            // the result of stage 0 less the detail texture. Swapped arguments would give a
            // different picture.
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLORARG1), (DWORD)D3DTA_CURRENT);
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLORARG2), (DWORD)D3DTA_TEXTURE);
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP), (DWORD)D3DTOP_SUBTRACT);
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_TEXCOORDINDEX), 1u);
            EXPECT_EQ(SamplerState(pDevice, 1, D3DSAMP_MINFILTER), (DWORD)D3DTEXF_ANISOTROPIC);
            EXPECT_EQ(SamplerState(pDevice, 1, D3DSAMP_MAXANISOTROPY), 4u);
            EXPECT_EQ(pBound, pDetail) << "single pass leaves the terrain's detail texture to the terrain";
        }
        else
        {
            // A disabled stage ends the texture cascade, so only stage 0 contributes in each pass.
            EXPECT_EQ(StageState(pDevice, 1, D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
            EXPECT_EQ(pBound, nullptr);
        }
        if (pBound) pBound->Release();
        EXPECT_EQ(App().m_Terrain.m_bSinglePass, bSinglePass);

        DWORD nFVF = 0;
        pDevice->GetFVF(&nFVF);
        EXPECT_EQ(nFVF, TERRAIN_VERTEX_FVF);

        // The camera takes the window's client area and hands the device its view and projection.
        EXPECT_EQ(App().m_nViewWidth, TEST_CLIENT_WIDTH);
        EXPECT_EQ(App().m_nViewHeight, TEST_CLIENT_HEIGHT);
        EXPECT_EQ(App().m_pCamera->GetViewport().Width, TEST_CLIENT_WIDTH);
        EXPECT_EQ(App().m_pCamera->GetViewport().Height, TEST_CLIENT_HEIGHT);
        D3DXMATRIX mtxView, mtxProj;
        pDevice->GetTransform(D3DTS_VIEW, &mtxView);
        pDevice->GetTransform(D3DTS_PROJECTION, &mtxProj);
        // The matrices are compared exactly, with no tolerance, since the device should return the
        // very values it was given.
        EXPECT_TRUE(mtxView == App().m_pCamera->GetViewMatrix());
        EXPECT_TRUE(mtxProj == App().m_pCamera->GetProjectionMatrix());
    }
    // Unbound before the release, so the device does not keep the texture alive or carry it into
    // later tests.
    pDevice->SetTexture(1, NULL);
    pDetail->Release();
}
