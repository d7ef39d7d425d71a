#include "device/CD3DInitialize.h"
#include <algorithm>
#include <memory>
#include <new>

namespace {

// The tables the walk goes through, each in the order its records keep.
const D3DFORMAT ADAPTER_FORMATS[] = { D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5 };

const D3DDEVTYPE DEVICE_TYPES[] = { D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF };

const D3DFORMAT BACKBUFFER_FORMATS[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5,
    D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_A2B10G10R10
};

const D3DFORMAT DEPTHSTENCIL_FORMATS[] = {
    D3DFMT_D32, D3DFMT_D24X4S4, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D15S1
};

// Every multisample type from D3DMULTISAMPLE_NONE up to this one, ascending.
const ULONG LAST_MULTISAMPLE_TYPE = D3DMULTISAMPLE_16_SAMPLES;

const ULONG PRESENT_INTERVALS[] = {
    D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
    D3DPRESENT_INTERVAL_TWO,       D3DPRESENT_INTERVAL_THREE,   D3DPRESENT_INTERVAL_FOUR
};

// A reset to windowed use always gives this small window, whatever the window was before.
const int RESET_WINDOW_X      = 50;
const int RESET_WINDOW_Y      = 50;
const int RESET_WINDOW_WIDTH  = 400;
const int RESET_WINDOW_HEIGHT = 400;

const UINT WINDOW_CLASS_STYLE = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNCLIENT;
const LONG WINDOWED_STYLE     = WS_OVERLAPPEDWINDOW;
const LONG FULLSCREEN_STYLE   = WS_POPUP | WS_VISIBLE;

// Both choices fill their block the same way: the first entry of each list, the lowest quality level.
void FillSettings(CD3DSettings::Settings &Settings, const CD3DEnumDeviceOptions *pDeviceOptions,
                  const D3DDISPLAYMODE &DisplayMode)
{
    Settings.AdapterOrdinal       = pDeviceOptions->AdapterOrdinal;
    Settings.DisplayMode          = DisplayMode;
    Settings.DeviceType           = pDeviceOptions->DeviceType;
    Settings.BackBufferFormat     = pDeviceOptions->BackBufferFormat;
    Settings.DepthStencilFormat   = pDeviceOptions->DepthFormats[0];
    Settings.MultiSampleType      = pDeviceOptions->MultiSampleTypes[0];
    Settings.MultiSampleQuality   = 0;
    Settings.VertexProcessingType = pDeviceOptions->VertexProcessingTypes[0];
    Settings.PresentInterval      = pDeviceOptions->PresentIntervals[0];
}

// A full-screen window is a bare popup covering the mode. A new style takes effect only when the frame
// is recalculated, which SetWindowPos does not do for an unchanged size without SWP_FRAMECHANGED.
void RestyleFullScreen(HWND hWnd, const D3DDISPLAYMODE &DisplayMode)
{
    SetMenu(hWnd, NULL);
    SetWindowLongA(hWnd, GWL_STYLE, FULLSCREEN_STYLE);
    SetWindowPos(hWnd, NULL, 0, 0, DisplayMode.Width, DisplayMode.Height, SWP_NOZORDER | SWP_FRAMECHANGED);
}

} // namespace

CD3DInitialize::CD3DInitialize()
    : m_pD3D(NULL), m_pD3DDevice(NULL), m_hWnd(NULL)
{
}

// The window and its class stay: from here on they belong to the application.
CD3DInitialize::~CD3DInitialize()
{
    if (m_pD3D) m_pD3D->Release();
    m_pD3D = NULL;
    if (m_pD3DDevice) m_pD3DDevice->Release();
    m_pD3DDevice = NULL;

    for (CD3DEnumAdapter *pAdapter : m_Adapters)
        if (pAdapter) delete pAdapter;
    m_Adapters.clear();
}

bool CD3DInitialize::ValidateDisplayMode(const D3DDISPLAYMODE &)                  { return true; }
bool CD3DInitialize::ValidateDevice(const D3DDEVTYPE &, const D3DCAPS9 &)          { return true; }
bool CD3DInitialize::ValidateDeviceOptions(const D3DFORMAT &, bool)                { return true; }
bool CD3DInitialize::ValidateDepthStencilFormat(const D3DFORMAT &)                 { return true; }
bool CD3DInitialize::ValidateMultiSampleType(const D3DMULTISAMPLE_TYPE &)          { return true; }
bool CD3DInitialize::ValidateVertexProcessingType(const VERTEXPROCESSING_TYPE &)   { return true; }
bool CD3DInitialize::ValidatePresentInterval(const ULONG &)                        { return true; }

HRESULT CD3DInitialize::Enumerate(IDirect3D9 *pD3D)
{
    m_pD3D = pD3D;
    if (!m_pD3D) return E_FAIL;
    m_pD3D->AddRef();

    // Out of memory anywhere in the walk ends it; each record being built frees itself on the way out,
    // and the adapters recorded before stay until this object is destroyed.
    HRESULT hRet = E_FAIL;
    try
    {
        hRet = EnumerateAdapters();
    }
    catch (const std::bad_alloc &)
    {
        hRet = E_OUTOFMEMORY;
    }
    if (FAILED(hRet)) return hRet;
    return S_OK;
}

// List positions count only recorded adapters; each record keeps its own ordinal.
HRESULT CD3DInitialize::EnumerateAdapters()
{
    const UINT nAdapterCount = m_pD3D->GetAdapterCount();
    for (UINT nOrdinal = 0; nOrdinal < nAdapterCount; ++nOrdinal)
    {
        // The identifier only names the adapter: an unreadable one leaves the record's zeroed identifier.
        std::unique_ptr<CD3DEnumAdapter> pAdapter(new CD3DEnumAdapter);
        pAdapter->Ordinal = nOrdinal;
        m_pD3D->GetAdapterIdentifier(nOrdinal, 0, &pAdapter->Identifier);

        HRESULT hRet = EnumerateDisplayModes(pAdapter.get());
        if (SUCCEEDED(hRet)) hRet = EnumerateDevices(pAdapter.get());
        if (FAILED(hRet))
        {
            if (hRet == E_ABORT) continue;
            return hRet;
        }

        // The list takes ownership only once the append has succeeded.
        m_Adapters.push_back(pAdapter.get());
        pAdapter.release();
    }
    return S_OK;
}

HRESULT CD3DInitialize::EnumerateDisplayModes(CD3DEnumAdapter *pAdapter)
{
    for (D3DFORMAT AdapterFormat : ADAPTER_FORMATS)
    {
        const UINT nModeCount = m_pD3D->GetAdapterModeCount(pAdapter->Ordinal, AdapterFormat);
        for (UINT nMode = 0; nMode < nModeCount; ++nMode)
        {
            D3DDISPLAYMODE Mode = {};
            const HRESULT hRet = m_pD3D->EnumAdapterModes(pAdapter->Ordinal, AdapterFormat, nMode, &Mode);
            if (FAILED(hRet)) return hRet;

            if (!ValidateDisplayMode(Mode)) continue;
            pAdapter->Modes.push_back(Mode);
        }
    }
    return pAdapter->Modes.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumerateDevices(CD3DEnumAdapter *pAdapter)
{
    for (D3DDEVTYPE DeviceType : DEVICE_TYPES)
    {
        // A device type whose caps cannot be read is simply not there.
        D3DCAPS9 Caps = {};
        if (FAILED(m_pD3D->GetDeviceCaps(pAdapter->Ordinal, DeviceType, &Caps))) continue;
        if (!ValidateDevice(DeviceType, Caps)) continue;

        std::unique_ptr<CD3DEnumDevice> pDevice(new CD3DEnumDevice);
        pDevice->DeviceType = DeviceType;
        pDevice->Caps       = Caps;

        const HRESULT hRet = EnumerateDeviceOptions(pDevice.get(), pAdapter);
        if (FAILED(hRet))
        {
            if (hRet == E_ABORT) continue;
            return hRet;
        }

        pAdapter->Devices.push_back(pDevice.get());
        pDevice.release();
    }
    return pAdapter->Devices.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumerateDeviceOptions(CD3DEnumDevice *pDevice, CD3DEnumAdapter *pAdapter)
{
    // The modes come grouped by adapter format, so this keeps the format table's order, restricted to
    // the formats that kept at least one validated mode.
    std::vector<D3DFORMAT> AdapterFormats;
    for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
        if (std::find(AdapterFormats.begin(), AdapterFormats.end(), Mode.Format) == AdapterFormats.end())
            AdapterFormats.push_back(Mode.Format);

    for (D3DFORMAT AdapterFormat : AdapterFormats)
    {
        for (D3DFORMAT BackBufferFormat : BACKBUFFER_FORMATS)
        {
            for (bool bWindowed : { false, true })
            {
                if (FAILED(m_pD3D->CheckDeviceType(pAdapter->Ordinal, pDevice->DeviceType, AdapterFormat,
                                                   BackBufferFormat, bWindowed)))
                    continue;

                std::unique_ptr<CD3DEnumDeviceOptions> pDeviceOptions(new CD3DEnumDeviceOptions);
                pDeviceOptions->AdapterOrdinal   = pAdapter->Ordinal;
                pDeviceOptions->DeviceType       = pDevice->DeviceType;
                pDeviceOptions->Caps             = pDevice->Caps;
                pDeviceOptions->AdapterFormat    = AdapterFormat;
                pDeviceOptions->BackBufferFormat = BackBufferFormat;
                pDeviceOptions->Windowed         = bWindowed;
                if (!ValidateDeviceOptions(BackBufferFormat, bWindowed)) continue;

                HRESULT hRet = EnumerateDepthStencilFormats(pDeviceOptions.get());
                if (SUCCEEDED(hRet)) hRet = EnumerateMultiSampleTypes(pDeviceOptions.get());
                if (SUCCEEDED(hRet)) hRet = EnumerateVertexProcessingTypes(pDeviceOptions.get());
                if (SUCCEEDED(hRet)) hRet = EnumeratePresentIntervals(pDeviceOptions.get());
                if (FAILED(hRet))
                {
                    if (hRet == E_ABORT) continue;
                    return hRet;
                }

                pDevice->Options.push_back(pDeviceOptions.get());
                pDeviceOptions.release();
            }
        }
    }
    return pDevice->Options.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumerateDepthStencilFormats(CD3DEnumDeviceOptions *pDeviceOptions)
{
    for (D3DFORMAT DepthStencilFormat : DEPTHSTENCIL_FORMATS)
    {
        if (FAILED(m_pD3D->CheckDeviceFormat(pDeviceOptions->AdapterOrdinal, pDeviceOptions->DeviceType,
                                             pDeviceOptions->AdapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, DepthStencilFormat)))
            continue;
        if (FAILED(m_pD3D->CheckDepthStencilMatch(pDeviceOptions->AdapterOrdinal, pDeviceOptions->DeviceType,
                                                  pDeviceOptions->AdapterFormat, pDeviceOptions->BackBufferFormat,
                                                  DepthStencilFormat)))
            continue;
        if (!ValidateDepthStencilFormat(DepthStencilFormat)) continue;

        pDeviceOptions->DepthFormats.push_back(DepthStencilFormat);
    }
    return pDeviceOptions->DepthFormats.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumerateMultiSampleTypes(CD3DEnumDeviceOptions *pDeviceOptions)
{
    for (ULONG nType = D3DMULTISAMPLE_NONE; nType <= LAST_MULTISAMPLE_TYPE; ++nType)
    {
        const D3DMULTISAMPLE_TYPE MultiSampleType = (D3DMULTISAMPLE_TYPE)nType;
        DWORD Quality = 0;
        if (FAILED(m_pD3D->CheckDeviceMultiSampleType(pDeviceOptions->AdapterOrdinal, pDeviceOptions->DeviceType,
                                                      pDeviceOptions->BackBufferFormat, pDeviceOptions->Windowed,
                                                      MultiSampleType, &Quality)))
            continue;
        if (!ValidateMultiSampleType(MultiSampleType)) continue;

        pDeviceOptions->MultiSampleTypes.push_back(MultiSampleType);
        pDeviceOptions->MultiSampleQualityLevels.push_back(Quality);
    }
    return pDeviceOptions->MultiSampleTypes.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumerateVertexProcessingTypes(CD3DEnumDeviceOptions *pDeviceOptions)
{
    std::vector<VERTEXPROCESSING_TYPE> &Types = pDeviceOptions->VertexProcessingTypes;
    const DWORD DevCaps = pDeviceOptions->Caps.DevCaps;

    if (DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
    {
        if ((DevCaps & D3DDEVCAPS_PUREDEVICE) && ValidateVertexProcessingType(PURE_HARDWARE_VP))
            Types.push_back(PURE_HARDWARE_VP);
        if (ValidateVertexProcessingType(HARDWARE_VP)) Types.push_back(HARDWARE_VP);
        if (ValidateVertexProcessingType(MIXED_VP))    Types.push_back(MIXED_VP);
    }
    if (ValidateVertexProcessingType(SOFTWARE_VP)) Types.push_back(SOFTWARE_VP);

    return Types.empty() ? E_ABORT : S_OK;
}

HRESULT CD3DInitialize::EnumeratePresentIntervals(CD3DEnumDeviceOptions *pDeviceOptions)
{
    for (ULONG Interval : PRESENT_INTERVALS)
    {
        // A windowed swap chain presents at most once per refresh.
        if (pDeviceOptions->Windowed &&
            (Interval == D3DPRESENT_INTERVAL_TWO || Interval == D3DPRESENT_INTERVAL_THREE ||
             Interval == D3DPRESENT_INTERVAL_FOUR))
            continue;

        // Every device supports the default interval; it is neither a caps bit nor up for validation.
        if (Interval == D3DPRESENT_INTERVAL_DEFAULT)
        {
            pDeviceOptions->PresentIntervals.push_back(Interval);
            continue;
        }

        if (!(pDeviceOptions->Caps.PresentationIntervals & Interval)) continue;
        if (!ValidatePresentInterval(Interval)) continue;
        pDeviceOptions->PresentIntervals.push_back(Interval);
    }
    return pDeviceOptions->PresentIntervals.empty() ? E_ABORT : S_OK;
}

// The first HAL windowed combination in the desktop format whose back buffer has that format; failing
// that the first HAL one in the desktop format; failing that the first one in the desktop format.
bool CD3DInitialize::FindBestWindowedMode(CD3DSettings &D3DSettings, bool bRequireHAL, bool bRequireREF)
{
    // One desktop mode, the default adapter's, serves every adapter. A failed read leaves it zeroed.
    D3DDISPLAYMODE DisplayMode = {};
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &DisplayMode);

    CD3DEnumDeviceOptions *pBestOptions = NULL;
    bool bFound = false;
    for (size_t a = 0; a < m_Adapters.size() && !bFound; ++a)
    {
        const CD3DEnumAdapter *pAdapter = m_Adapters[a];
        for (size_t d = 0; d < pAdapter->Devices.size() && !bFound; ++d)
        {
            const CD3DEnumDevice *pDevice = pAdapter->Devices[d];
            if (bRequireHAL && pDevice->DeviceType != D3DDEVTYPE_HAL) continue;
            if (bRequireREF && pDevice->DeviceType != D3DDEVTYPE_REF) continue;

            for (size_t o = 0; o < pDevice->Options.size() && !bFound; ++o)
            {
                CD3DEnumDeviceOptions *pDeviceOptions = pDevice->Options[o];
                if (!pDeviceOptions->Windowed) continue;
                if (pDeviceOptions->AdapterFormat != DisplayMode.Format) continue;

                const bool bHAL = (pDeviceOptions->DeviceType == D3DDEVTYPE_HAL);
                const bool bMatchesDesktop = (pDeviceOptions->BackBufferFormat == pDeviceOptions->AdapterFormat);
                if (!pBestOptions || (bHAL && bMatchesDesktop) ||
                    (pBestOptions->DeviceType != D3DDEVTYPE_HAL && bHAL))
                {
                    pBestOptions = pDeviceOptions;
                    if (bHAL && bMatchesDesktop) bFound = true;
                }
            }
        }
    }
    if (!pBestOptions) return false;

    D3DSettings.Windowed = true;
    FillSettings(D3DSettings.WindowedSettings, pBestOptions, DisplayMode);
    return true;
}

// On one adapter: the first HAL full-screen combination in the aimed format whose back buffer has that
// format; failing that the first HAL one in the aimed format; failing that the first HAL one; failing
// that the first one. Then the mode that best fits the aimed mode.
bool CD3DInitialize::FindBestFullScreenMode(CD3DSettings &D3DSettings, D3DDISPLAYMODE *pMatchMode,
                                            bool bRequireHAL, bool bRequireREF)
{
    D3DDISPLAYMODE BestAdapterDisplayMode = {};
    CD3DEnumAdapter *pBestAdapter = NULL;
    CD3DEnumDeviceOptions *pBestOptions = NULL;
    bool bFound = false;
    for (size_t a = 0; a < m_Adapters.size() && !bFound; ++a)
    {
        CD3DEnumAdapter *pAdapter = m_Adapters[a];

        // Aim at the adapter's desktop mode (zeroed when unreadable), with what the caller asked for
        // in place of each member it gave.
        D3DDISPLAYMODE AdapterDisplayMode = {};
        m_pD3D->GetAdapterDisplayMode(pAdapter->Ordinal, &AdapterDisplayMode);
        if (pMatchMode)
        {
            if (pMatchMode->Width)       AdapterDisplayMode.Width       = pMatchMode->Width;
            if (pMatchMode->Height)      AdapterDisplayMode.Height      = pMatchMode->Height;
            if (pMatchMode->Format)      AdapterDisplayMode.Format      = pMatchMode->Format;
            if (pMatchMode->RefreshRate) AdapterDisplayMode.RefreshRate = pMatchMode->RefreshRate;
        }

        for (size_t d = 0; d < pAdapter->Devices.size() && !bFound; ++d)
        {
            const CD3DEnumDevice *pDevice = pAdapter->Devices[d];
            if (bRequireHAL && pDevice->DeviceType != D3DDEVTYPE_HAL) continue;
            if (bRequireREF && pDevice->DeviceType != D3DDEVTYPE_REF) continue;

            for (size_t o = 0; o < pDevice->Options.size() && !bFound; ++o)
            {
                CD3DEnumDeviceOptions *pDeviceOptions = pDevice->Options[o];
                if (pDeviceOptions->Windowed) continue;

                const bool bHAL = (pDeviceOptions->DeviceType == D3DDEVTYPE_HAL);
                const bool bAimedFormat = (pDeviceOptions->AdapterFormat == AdapterDisplayMode.Format);
                const bool bMatchesDisplay = (pDeviceOptions->BackBufferFormat == pDeviceOptions->AdapterFormat);
                if (!pBestOptions ||
                    (pBestOptions->DeviceType != D3DDEVTYPE_HAL && pDevice->DeviceType == D3DDEVTYPE_HAL) ||
                    (bHAL && bAimedFormat && pBestOptions->AdapterFormat != AdapterDisplayMode.Format) ||
                    (bHAL && bAimedFormat && bMatchesDisplay))
                {
                    pBestAdapter = pAdapter;
                    pBestOptions = pDeviceOptions;
                    BestAdapterDisplayMode = AdapterDisplayMode;
                    if (bHAL && bAimedFormat && bMatchesDisplay) bFound = true;
                }
            }
        }
    }
    if (!pBestOptions) return false;

    // The first exact match wins; without one the last mode of the aimed width, whatever its height and
    // rate; without any of that width the first mode of the format.
    D3DDISPLAYMODE BestDisplayMode = {};
    for (const D3DDISPLAYMODE &Mode : pBestAdapter->Modes)
    {
        if (Mode.Format != pBestOptions->AdapterFormat) continue;

        if (Mode.Width == BestAdapterDisplayMode.Width && Mode.Height == BestAdapterDisplayMode.Height &&
            Mode.RefreshRate == BestAdapterDisplayMode.RefreshRate)
        {
            BestDisplayMode = Mode;
            break;
        }
        else if (Mode.Width == BestAdapterDisplayMode.Width)
        {
            BestDisplayMode = Mode;
        }
        else if (BestDisplayMode.Width == 0)
        {
            BestDisplayMode = Mode;
        }
    }

    D3DSettings.Windowed = false;
    FillSettings(D3DSettings.FullscreenSettings, pBestOptions, BestDisplayMode);
    return true;
}

D3DPRESENT_PARAMETERS CD3DInitialize::BuildPresentParameters(CD3DSettings &D3DSettings, ULONG Flags)
{
    const CD3DSettings::Settings *pSettings = D3DSettings.GetSettings();

    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));

    // A windowed back buffer of 0 x 0 takes the window's client size.
    if (!D3DSettings.Windowed)
    {
        d3dpp.BackBufferWidth            = pSettings->DisplayMode.Width;
        d3dpp.BackBufferHeight           = pSettings->DisplayMode.Height;
        d3dpp.FullScreen_RefreshRateInHz = pSettings->DisplayMode.RefreshRate;
    }
    d3dpp.BackBufferFormat       = pSettings->BackBufferFormat;
    d3dpp.BackBufferCount        = 1;
    d3dpp.MultiSampleType        = pSettings->MultiSampleType;
    d3dpp.MultiSampleQuality     = pSettings->MultiSampleQuality;
    d3dpp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
    d3dpp.hDeviceWindow          = NULL;   // the focus window given at creation serves
    d3dpp.Windowed               = D3DSettings.Windowed;
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = pSettings->DepthStencilFormat;
    d3dpp.Flags                  = Flags | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    d3dpp.PresentationInterval   = pSettings->PresentInterval;
    return d3dpp;
}

HRESULT CD3DInitialize::CreateDisplay(CD3DSettings &D3DSettings, ULONG Flags, HWND hWnd, WNDPROC pWndProc,
                                      LPCTSTR Title, ULONG Width, ULONG Height, LPVOID lParam)
{
    const CD3DSettings::Settings *pSettings = D3DSettings.GetSettings();

    if (!hWnd)
    {
        // A class already registered under the title serves as well, so the result is not looked at.
        WNDCLASSA wc;
        wc.style         = WINDOW_CLASS_STYLE;
        wc.lpfnWndProc   = pWndProc;
        wc.cbClsExtra    = 0;
        wc.cbWndExtra    = 0;
        wc.hInstance     = GetModuleHandleA(NULL);
        wc.hIcon         = NULL;
        wc.hCursor       = LoadCursorA(NULL, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName  = NULL;
        wc.lpszClassName = Title;
        RegisterClassA(&wc);

        // A windowed window stays hidden: the application shows it once it is set up.
        if (D3DSettings.Windowed)
            m_hWnd = CreateWindowExA(0, Title, Title, WINDOWED_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, Width, Height,
                                     NULL, NULL, wc.hInstance, lParam);
        else
            m_hWnd = CreateWindowExA(0, Title, Title, FULLSCREEN_STYLE, 0, 0, pSettings->DisplayMode.Width,
                                     pSettings->DisplayMode.Height, NULL, NULL, wc.hInstance, lParam);
        if (!m_hWnd) return E_FAIL;
    }
    else
    {
        m_hWnd = hWnd;
        if (!D3DSettings.Windowed)
        {
            RestyleFullScreen(m_hWnd, pSettings->DisplayMode);
        }
        else
        {
            // A window given for windowed use keeps its place and size; the application attaches the menu.
            RECT rc;
            GetWindowRect(m_hWnd, &rc);
            SetWindowLongA(m_hWnd, GWL_STYLE, WINDOWED_STYLE);
            SetWindowPos(m_hWnd, HWND_NOTOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                         SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }

    D3DPRESENT_PARAMETERS d3dpp = BuildPresentParameters(D3DSettings, 0);

    ULONG BehaviourFlags = Flags;
    switch (pSettings->VertexProcessingType)
    {
    case PURE_HARDWARE_VP: BehaviourFlags |= D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE; break;
    case HARDWARE_VP:      BehaviourFlags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; break;
    case MIXED_VP:         BehaviourFlags |= D3DCREATE_MIXED_VERTEXPROCESSING; break;
    case SOFTWARE_VP:      BehaviourFlags |= D3DCREATE_SOFTWARE_VERTEXPROCESSING; break;
    }

    m_pD3DDevice = NULL;
    const HRESULT hRet = m_pD3D->CreateDevice(pSettings->AdapterOrdinal, pSettings->DeviceType, m_hWnd,
                                              BehaviourFlags, &d3dpp, &m_pD3DDevice);
    if (FAILED(hRet))
    {
        if (m_pD3DDevice) m_pD3DDevice->Release();
        m_pD3DDevice = NULL;
        return hRet;
    }
    return S_OK;
}

// Works on its arguments only, so a nested reset from the window procedure cannot disturb it.
HRESULT CD3DInitialize::ResetDisplay(IDirect3DDevice9 *pD3DDevice, CD3DSettings &D3DSettings, HWND hWnd)
{
    D3DPRESENT_PARAMETERS d3dpp = BuildPresentParameters(D3DSettings, 0);

    if (hWnd)
    {
        if (!D3DSettings.Windowed)
        {
            RestyleFullScreen(hWnd, D3DSettings.GetSettings()->DisplayMode);
        }
        else
        {
            // The caller attaches the menu again.
            SetWindowLongA(hWnd, GWL_STYLE, WINDOWED_STYLE);
            SetWindowPos(hWnd, HWND_NOTOPMOST, RESET_WINDOW_X, RESET_WINDOW_Y, RESET_WINDOW_WIDTH,
                         RESET_WINDOW_HEIGHT, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }

    const HRESULT hRet = pD3DDevice->Reset(&d3dpp);
    if (FAILED(hRet)) return hRet;
    return S_OK;
}

IDirect3DDevice9 *CD3DInitialize::GetDirect3DDevice()
{
    if (!m_pD3DDevice) return NULL;
    m_pD3DDevice->AddRef();
    return m_pD3DDevice;
}

HWND CD3DInitialize::GetHWND() const
{
    return m_hWnd;
}

IDirect3D9 *CD3DInitialize::GetDirect3D() const
{
    return m_pD3D;
}

ULONG CD3DInitialize::GetAdapterCount() const
{
    return (ULONG)m_Adapters.size();
}

CD3DEnumAdapter *CD3DInitialize::GetAdapter(ULONG nAdapter) const
{
    if (nAdapter >= m_Adapters.size()) return NULL;
    return m_Adapters[nAdapter];
}
