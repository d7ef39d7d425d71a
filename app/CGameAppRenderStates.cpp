// The render settings of the Render States menu: checked against the device's capabilities, sent to the
// device with the fixed states, and shown as the menu's grey items and radio checks.
#include "app/CGameApp.h"

#include "app/CTerrainVertex.h"
#include "resources/resource.h"

namespace {

// Which capability table an item marks.
enum { CAPS_MIN, CAPS_MAG, CAPS_MIP, CAPS_COLOROP };

// The menu items that a capability bit decides, in the order they are handled: a D3DPTFILTERCAPS_ bit of
// TextureFilterCaps for the filters, a D3DTEXOPCAPS_ bit of TextureOpCaps for the colour operations, and
// the filter type or colour operation that the bit marks as supported.
const struct { UINT nItem; DWORD nCapsBit; int nTable; int nIndex; } CAPS_ITEMS[] = {
    { ID_MINFILTER_ANISOTROPIC, D3DPTFILTERCAPS_MINFANISOTROPIC, CAPS_MIN,     D3DTEXF_ANISOTROPIC   },
    { ID_MINFILTER_LINEAR,      D3DPTFILTERCAPS_MINFLINEAR,      CAPS_MIN,     D3DTEXF_LINEAR        },
    { ID_MINFILTER_POINT,       D3DPTFILTERCAPS_MINFPOINT,       CAPS_MIN,     D3DTEXF_POINT         },
    { ID_MAGFILTER_ANISOTROPIC, D3DPTFILTERCAPS_MAGFANISOTROPIC, CAPS_MAG,     D3DTEXF_ANISOTROPIC   },
    { ID_MAGFILTER_LINEAR,      D3DPTFILTERCAPS_MAGFLINEAR,      CAPS_MAG,     D3DTEXF_LINEAR        },
    { ID_MAGFILTER_POINT,       D3DPTFILTERCAPS_MAGFPOINT,       CAPS_MAG,     D3DTEXF_POINT         },
    { ID_MIPFILTER_LINEAR,      D3DPTFILTERCAPS_MIPFLINEAR,      CAPS_MIP,     D3DTEXF_LINEAR        },
    { ID_MIPFILTER_POINT,       D3DPTFILTERCAPS_MIPFPOINT,       CAPS_MIP,     D3DTEXF_POINT         },
    { ID_COLOROP_ADDSIGNED,     D3DTEXOPCAPS_ADDSIGNED,          CAPS_COLOROP, D3DTOP_ADDSIGNED      },
    { ID_COLOROP_MODULATE2X,    D3DTEXOPCAPS_MODULATE2X,         CAPS_COLOROP, D3DTOP_MODULATE2X     },
    { ID_COLOROP_MODULATE,      D3DTEXOPCAPS_MODULATE,           CAPS_COLOROP, D3DTOP_MODULATE       },
    { ID_COLOROP_ADD,           D3DTEXOPCAPS_ADD,                CAPS_COLOROP, D3DTOP_ADD            },
    { ID_COLOROP_ADDSIGNED2X,   D3DTEXOPCAPS_ADDSIGNED2X,        CAPS_COLOROP, D3DTOP_ADDSIGNED2X    },
    { ID_COLOROP_MODULATE4X,    D3DTEXOPCAPS_MODULATE4X,         CAPS_COLOROP, D3DTOP_MODULATE4X     },
    { ID_COLOROP_SUBTRACT,      D3DTEXOPCAPS_SUBTRACT,           CAPS_COLOROP, D3DTOP_SUBTRACT       },
};

// The anisotropy steps of the menu, in rising order, with their items.
const struct { UINT nItem; ULONG nStep; } ANISOTROPY_STEPS[] = {
    { ID_ANISOTROPY_1, 1 }, { ID_ANISOTROPY_2, 2 }, { ID_ANISOTROPY_4, 4 }, { ID_ANISOTROPY_8, 8 },
    { ID_ANISOTROPY_16, 16 }, { ID_ANISOTROPY_32, 32 }, { ID_ANISOTROPY_64, 64 },
};

// Two textures at once make single-pass rendering possible.
const ULONG SINGLE_PASS_TEXTURES = 2;

// A filter falls back to the best one the device has.
const D3DTEXTUREFILTERTYPE FILTER_FALLBACKS[] = { D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE };

// The colour operations tried in turn when the chosen one is missing, the default first.
const D3DTEXTUREOP COLOROP_FALLBACKS[] = {
    D3DTOP_ADDSIGNED, D3DTOP_MODULATE2X, D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_ADDSIGNED2X, D3DTOP_MODULATE4X,
    D3DTOP_SUBTRACT,
};

// The terrain's textures are asked in one of these formats, best first.
const D3DFORMAT OPAQUE_FORMATS[] = { D3DFMT_DXT1, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5 };
const D3DFORMAT ALPHA_FORMATS[]  = { D3DFMT_DXT3, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4 };

const char FORMAT_CAPTION[]     = "Error.";
const char NO_OPAQUE_TEXT[]     = "No valid texture formats could be found.";
const char NO_ALPHA_TEXT[]      = "No valid alpha texture formats could be found.";

// The Render States popup of the menu bar, and its Color Blending Ops popup within it.
const int RENDER_STATES_MENU = 2;
const int COLOR_OPS_POPUP    = 5;

void EnableItem(HMENU hMenu, UINT nItem, bool bEnable)
{
    EnableMenuItem(hMenu, nItem, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

// Whether the adapter makes textures of one of the formats while it shows its mode's format; the formats
// are asked in order, up to the first that it makes.
template <size_t nCount>
bool HasTextureFormat(IDirect3D9 *pD3D, const CD3DSettings::Settings &Settings, const D3DFORMAT (&Formats)[nCount])
{
    for (D3DFORMAT Format : Formats)
    {
        if (SUCCEEDED(pD3D->CheckDeviceFormat(Settings.AdapterOrdinal, Settings.DeviceType,
                                              Settings.DisplayMode.Format, 0, D3DRTYPE_TEXTURE, Format)))
            return true;
    }
    return false;
}

// An unsupported setting becomes the first supported one of the order; with none it stays as it was.
template <typename T, size_t nCaps, size_t nOrder>
void FallBack(T &Setting, const bool (&bCaps)[nCaps], const T (&Order)[nOrder])
{
    if (bCaps[Setting]) return;
    for (T Candidate : Order)
    {
        if (bCaps[Candidate])
        {
            Setting = Candidate;
            return;
        }
    }
}

} // namespace

bool CGameApp::ValidateRenderSettings()
{
    const CD3DSettings::Settings &Settings = *m_D3DSettings.GetSettings();

    D3DCAPS9 Caps;
    if (FAILED(m_pD3D->GetDeviceCaps(Settings.AdapterOrdinal, Settings.DeviceType, &Caps))) return false;

    // The tables describe the device of this validation only.
    for (bool &bCaps : m_bMinFilterCaps) bCaps = false;
    for (bool &bCaps : m_bMagFilterCaps) bCaps = false;
    for (bool &bCaps : m_bMipFilterCaps) bCaps = false;
    for (bool &bCaps : m_bColorOpCaps)   bCaps = false;
    m_bMinFilterCaps[D3DTEXF_NONE] = true;
    m_bMagFilterCaps[D3DTEXF_NONE] = true;
    m_bMipFilterCaps[D3DTEXF_NONE] = true;
    m_nMaxTextures   = 0;
    m_nMaxAnisotropy = 0;

    bool *pTables[] = { m_bMinFilterCaps, m_bMagFilterCaps, m_bMipFilterCaps, m_bColorOpCaps };
    for (const auto &Item : CAPS_ITEMS)
    {
        const DWORD nCaps = Item.nTable == CAPS_COLOROP ? Caps.TextureOpCaps : Caps.TextureFilterCaps;
        const bool  bSupported = (nCaps & Item.nCapsBit) != 0;
        EnableItem(m_hMenu, Item.nItem, bSupported);
        if (bSupported) pTables[Item.nTable][Item.nIndex] = true;
    }

    const bool bSinglePass = Caps.MaxSimultaneousTextures >= SINGLE_PASS_TEXTURES;
    EnableItem(m_hMenu, ID_RENDERMODE_SINGLEPASS, bSinglePass);
    if (bSinglePass) m_nMaxTextures = Caps.MaxSimultaneousTextures;

    // Rising steps leave the largest one the device reaches.
    for (const auto &Step : ANISOTROPY_STEPS)
    {
        const bool bSupported = Caps.MaxAnisotropy >= Step.nStep;
        EnableItem(m_hMenu, Step.nItem, bSupported);
        if (bSupported) m_nMaxAnisotropy = Step.nStep;
    }

    FallBack(m_MinFilter, m_bMinFilterCaps, FILTER_FALLBACKS);
    FallBack(m_MagFilter, m_bMagFilterCaps, FILTER_FALLBACKS);
    FallBack(m_MipFilter, m_bMipFilterCaps, FILTER_FALLBACKS);

    FallBack(m_ColorOp, m_bColorOpCaps, COLOROP_FALLBACKS);
    if (!m_bColorOpCaps[m_ColorOp]) return false;

    // Single pass once switched off stays off until the user chooses it again.
    if (m_nMaxTextures < SINGLE_PASS_TEXTURES) m_bSinglePass = false;

    // A device without anisotropic filtering leaves 0, which the samplers take as it is.
    if (m_nAnisotropy > m_nMaxAnisotropy) m_nAnisotropy = m_nMaxAnisotropy;

    if (!HasTextureFormat(m_pD3D, Settings, OPAQUE_FORMATS))
    {
        MessageBoxA(NULL, NO_OPAQUE_TEXT, FORMAT_CAPTION, MB_ICONSTOP);
        return false;
    }
    if (!HasTextureFormat(m_pD3D, Settings, ALPHA_FORMATS))
    {
        MessageBoxA(NULL, NO_ALPHA_TEXT, FORMAT_CAPTION, MB_ICONSTOP);
        return false;
    }
    return true;
}

void CGameApp::ApplyRenderStates()
{
    // After a device change that could not create its device there is none until the quit message is
    // taken; a command that arrives meanwhile keeps its setting, and the next device gets it.
    if (m_pD3DDevice == NULL) return;

    // A device that cannot render the scene ends the program through its message loop.
    if (!ValidateRenderSettings())
    {
        PostQuitMessage(0);
        return;
    }

    m_pD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_pD3DDevice->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    m_pD3DDevice->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    m_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);

    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MINFILTER, m_MinFilter);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, m_MagFilter);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, m_MipFilter);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, m_nAnisotropy);

    m_pD3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);

    m_Terrain.SetSinglePass(m_bSinglePass);

    // Single pass blends the detail texture in on stage 1; multi-pass draws it in a pass of its own.
    if (m_bSinglePass)
    {
        m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, m_ColorOp);
        m_pD3DDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        m_pD3DDevice->SetSamplerState(1, D3DSAMP_MINFILTER, m_MinFilter);
        m_pD3DDevice->SetSamplerState(1, D3DSAMP_MAGFILTER, m_MagFilter);
        m_pD3DDevice->SetSamplerState(1, D3DSAMP_MIPFILTER, m_MipFilter);
        m_pD3DDevice->SetSamplerState(1, D3DSAMP_MAXANISOTROPY, m_nAnisotropy);
    }
    else
    {
        m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pD3DDevice->SetTexture(1, NULL);
    }

    m_pD3DDevice->SetRenderState(D3DRS_FILLMODE, m_FillMode);
    m_pD3DDevice->SetFVF(TERRAIN_VERTEX_FVF);

    RECT rc;
    GetClientRect(m_hWnd, &rc);
    m_nViewWidth  = rc.right - rc.left;
    m_nViewHeight = rc.bottom - rc.top;

    // A resize during start-up comes before the game state has made the camera.
    if (m_pCamera == NULL) return;

    m_pCamera->SetViewport(m_nViewX, m_nViewY, m_nViewWidth, m_nViewHeight, CAMERA_NEAR_Z, CAMERA_FAR_Z, NULL);
    m_pCamera->ApplyViewTransform(m_pD3DDevice);
    m_pCamera->ApplyProjectionTransform(m_pD3DDevice);

    UpdateMenuChecks();
}

void CGameApp::UpdateMenuChecks()
{
    // A setting outside its group leaves the group's checks as they stand.
    if (m_MinFilter <= D3DTEXF_ANISOTROPIC)
        CheckMenuRadioItem(m_hMenu, ID_MINFILTER_NONE, ID_MINFILTER_ANISOTROPIC, ID_MINFILTER_NONE + m_MinFilter,
                           MF_BYCOMMAND);
    if (m_MagFilter <= D3DTEXF_ANISOTROPIC)
        CheckMenuRadioItem(m_hMenu, ID_MAGFILTER_NONE, ID_MAGFILTER_ANISOTROPIC, ID_MAGFILTER_NONE + m_MagFilter,
                           MF_BYCOMMAND);
    if (m_MipFilter <= D3DTEXF_LINEAR)
        CheckMenuRadioItem(m_hMenu, ID_MIPFILTER_NONE, ID_MIPFILTER_LINEAR, ID_MIPFILTER_NONE + m_MipFilter,
                           MF_BYCOMMAND);

    UINT nColorOpItem = 0;
    switch (m_ColorOp)
    {
    case D3DTOP_MODULATE:    nColorOpItem = ID_COLOROP_MODULATE;    break;
    case D3DTOP_MODULATE2X:  nColorOpItem = ID_COLOROP_MODULATE2X;  break;
    case D3DTOP_MODULATE4X:  nColorOpItem = ID_COLOROP_MODULATE4X;  break;
    case D3DTOP_ADD:         nColorOpItem = ID_COLOROP_ADD;         break;
    case D3DTOP_ADDSIGNED:   nColorOpItem = ID_COLOROP_ADDSIGNED;   break;
    case D3DTOP_ADDSIGNED2X: nColorOpItem = ID_COLOROP_ADDSIGNED2X; break;
    case D3DTOP_SUBTRACT:    nColorOpItem = ID_COLOROP_SUBTRACT;    break;
    default:                 break;
    }
    if (nColorOpItem != 0)
        CheckMenuRadioItem(m_hMenu, ID_COLOROP_ADDSIGNED, ID_COLOROP_MODULATE4X, nColorOpItem, MF_BYCOMMAND);

    CheckMenuRadioItem(m_hMenu, ID_RENDERMODE_SINGLEPASS, ID_RENDERMODE_MULTIPASS,
                       m_bSinglePass ? ID_RENDERMODE_SINGLEPASS : ID_RENDERMODE_MULTIPASS, MF_BYCOMMAND);

    if (m_FillMode == D3DFILL_SOLID)
        CheckMenuRadioItem(m_hMenu, ID_FILLMODE_SOLID, ID_FILLMODE_WIREFRAME, ID_FILLMODE_SOLID, MF_BYCOMMAND);
    else if (m_FillMode == D3DFILL_WIREFRAME)
        CheckMenuRadioItem(m_hMenu, ID_FILLMODE_SOLID, ID_FILLMODE_WIREFRAME, ID_FILLMODE_WIREFRAME, MF_BYCOMMAND);

    for (const auto &Step : ANISOTROPY_STEPS)
    {
        if (m_nAnisotropy == Step.nStep)
        {
            CheckMenuRadioItem(m_hMenu, ID_ANISOTROPY_1, ID_ANISOTROPY_64, Step.nItem, MF_BYCOMMAND);
            break;
        }
    }

    // The colour operations blend stage 1, which only single-pass rendering uses.
    EnableMenuItem(GetSubMenu(m_hMenu, RENDER_STATES_MENU), COLOR_OPS_POPUP,
                   MF_BYPOSITION | (m_bSinglePass ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

D3DTEXTUREOP &CGameApp::GetColorOp()
{
    return m_ColorOp;
}
