/*
 * Answers Direct3D 9 enumeration calls from the plain records in m_Adapters, so device selection
 * can be exercised against a machine that a test describes. Calls about an adapter's identifier,
 * modes, caps and accepted formats go through Find, which turns the index into a record or NULL.
 * The depth, multisample and creation calls go to std::function members, which the constructor
 * fills with defaults and a test may replace. MakeMode and MakeAdapter build the records, while
 * the counters and m_DesktopModeReads keep a trace of what was asked.
 */
#include "CFakeDirect3D.h"
#include <cstring>

CFakeDirect3D::CFakeDirect3D()
    : m_nRefCount(1), m_nCreateCalls(0)
{
    // The usage is compared as a whole, not bit by bit, so D3DUSAGE_DEPTHSTENCIL combined with
    // another flag is refused, and so is a depth texture.
    m_CheckDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT Format) {
        const bool bDepth = Usage == D3DUSAGE_DEPTHSTENCIL && RType == D3DRTYPE_SURFACE;
        return bDepth && (Format == D3DFMT_D24X8 || Format == D3DFMT_D16) ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    m_CheckDepthStencilMatch = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) { return D3D_OK; };
    // The level count is written only for an accepted type, and a caller that does not want it may
    // pass NULL.
    m_CheckDeviceMultiSampleType = [](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE Type, DWORD *pLevels) {
        if (Type != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
        if (pLevels) *pLevels = 1;
        return D3D_OK;
    };
    // The device pointer is left untouched on this failure; a test that needs creation to succeed
    // replaces the function.
    m_CreateDevice = [](UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **) {
        return D3DERR_NOTAVAILABLE;
    };
}

CFakeDirect3D::~CFakeDirect3D()
{
}

D3DCAPS9 CFakeDirect3D::FullCaps(D3DDEVTYPE DeviceType)
{
    // Starting from zero makes each capability not named below read as missing. A policy that
    // comes to ask for another bit needs it added here, or adapters from MakeAdapter stop
    // qualifying.
    D3DCAPS9 Caps = {};
    Caps.DeviceType            = DeviceType;
    Caps.RasterCaps            = D3DPRASTERCAPS_DITHER;
    Caps.ShadeCaps             = D3DPSHADECAPS_COLORGOURAUDRGB;
    Caps.PrimitiveMiscCaps     = D3DPMISCCAPS_CULLCCW;
    Caps.ZCmpCaps              = D3DPCMPCAPS_LESSEQUAL;
    Caps.TextureOpCaps         = D3DTEXOPCAPS_SELECTARG1;
    Caps.DevCaps               = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    Caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO |
                                 D3DPRESENT_INTERVAL_THREE | D3DPRESENT_INTERVAL_FOUR;
    return Caps;
}

void CFakeDirect3D::AcceptMultiSampleTypes(const std::map<D3DMULTISAMPLE_TYPE, DWORD> &QualityLevels)
{
    // The map is captured by value, so a temporary may be passed in. The default function is
    // replaced whole: D3DMULTISAMPLE_NONE is refused too unless the map lists it.
    m_CheckDeviceMultiSampleType = [QualityLevels](UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE Type,
                                                   DWORD *pLevels) {
        auto it = QualityLevels.find(Type);
        if (it == QualityLevels.end()) return D3DERR_NOTAVAILABLE;
        if (pLevels) *pLevels = it->second;
        return D3D_OK;
    };
}

CFakeDirect3D::Adapter *CFakeDirect3D::Find(UINT nAdapter)
{
    // The pointer goes into the vector itself, so it holds until m_Adapters is resized.
    return nAdapter < m_Adapters.size() ? &m_Adapters[nAdapter] : NULL;
}

HRESULT CFakeDirect3D::QueryInterface(REFIID, void **ppvObject)
{
    // Even a request for IUnknown is refused, and no reference is counted for it.
    if (ppvObject) *ppvObject = NULL;
    return E_NOINTERFACE;
}

ULONG CFakeDirect3D::AddRef()
{
    return ++m_nRefCount;
}

ULONG CFakeDirect3D::Release()
{
    // Reaching 0 destroys nothing, so a test can still read the count after the code under test
    // has let go.
    return --m_nRefCount;
}

HRESULT CFakeDirect3D::RegisterSoftwareDevice(void *)
{
    return D3DERR_NOTAVAILABLE;
}

UINT CFakeDirect3D::GetAdapterCount()
{
    return (UINT)m_Adapters.size();
}

HRESULT CFakeDirect3D::GetAdapterIdentifier(UINT nAdapter, DWORD, D3DADAPTER_IDENTIFIER9 *pIdentifier)
{
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return D3DERR_INVALIDCALL;
    // The scripted failure is returned before the copy, so the caller's structure keeps its old
    // content.
    if (FAILED(pAdapter->hIdentifierResult)) return pAdapter->hIdentifierResult;
    *pIdentifier = pAdapter->Identifier;
    return D3D_OK;
}

UINT CFakeDirect3D::GetAdapterModeCount(UINT nAdapter, D3DFORMAT Format)
{
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return 0;
    // Queries for an unknown adapter are not counted, since there is no record to hold the number.
    ++pAdapter->nModeCountQueries;
    UINT nCount = 0;
    for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
        if (Mode.Format == Format) ++nCount;
    return nCount;
}

HRESULT CFakeDirect3D::EnumAdapterModes(UINT nAdapter, D3DFORMAT Format, UINT nMode, D3DDISPLAYMODE *pMode)
{
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return D3DERR_INVALIDCALL;
    if (FAILED(pAdapter->hEnumModesResult)) return pAdapter->hEnumModesResult;
    for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
    {
        if (Mode.Format != Format) continue;
        // nMode counts down over modes of the wanted format alone. With formats A, B, A and index
        // 1 for A, the first A lowers it to 0, B is skipped, and the second A is returned. An
        // index past the last match falls through to the error.
        if (nMode-- == 0)
        {
            *pMode = Mode;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeDirect3D::GetAdapterDisplayMode(UINT nAdapter, D3DDISPLAYMODE *pMode)
{
    // Noted before the lookup, so reads of an unknown adapter and reads that fail appear in the
    // list too.
    m_DesktopModeReads.push_back(nAdapter);
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return D3DERR_INVALIDCALL;
    if (FAILED(pAdapter->hDesktopResult)) return pAdapter->hDesktopResult;
    *pMode = pAdapter->DesktopMode;
    return D3D_OK;
}

HRESULT CFakeDirect3D::CheckDeviceType(UINT nAdapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat,
                                       D3DFORMAT BackBufferFormat, WINBOOL bWindowed)
{
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return D3DERR_INVALIDCALL;
    // The four values must match together. The BOOL is reduced to true or false first, so a
    // non-zero value other than TRUE still matches a windowed combination.
    for (const Combination &c : pAdapter->Combinations)
        if (c.DeviceType == DevType && c.AdapterFormat == DisplayFormat && c.BackBufferFormat == BackBufferFormat &&
            c.Windowed == (bWindowed != FALSE))
            return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

HRESULT CFakeDirect3D::CheckDeviceFormat(UINT nAdapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                         D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    // The index is passed on without being checked against m_Adapters; a replacement that cares
    // must check it.
    return m_CheckDeviceFormat(nAdapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat);
}

HRESULT CFakeDirect3D::CheckDeviceMultiSampleType(UINT nAdapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                  WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                                  DWORD *pQualityLevels)
{
    return m_CheckDeviceMultiSampleType(nAdapter, DeviceType, SurfaceFormat, Windowed, MultiSampleType,
                                        pQualityLevels);
}

HRESULT CFakeDirect3D::CheckDepthStencilMatch(UINT nAdapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    return m_CheckDepthStencilMatch(nAdapter, DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
}

HRESULT CFakeDirect3D::CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT)
{
    return D3DERR_NOTAVAILABLE;
}

HRESULT CFakeDirect3D::GetDeviceCaps(UINT nAdapter, D3DDEVTYPE DeviceType, D3DCAPS9 *pCaps)
{
    Adapter *pAdapter = Find(nAdapter);
    if (!pAdapter) return D3DERR_INVALIDCALL;
    // Looking up with find keeps an unlisted device type out of the map, where operator[] would
    // add zeroed caps and report success next time.
    auto it = pAdapter->Caps.find(DeviceType);
    if (it == pAdapter->Caps.end()) return D3DERR_NOTAVAILABLE;
    *pCaps = it->second;
    return D3D_OK;
}

HMONITOR CFakeDirect3D::GetAdapterMonitor(UINT)
{
    return NULL;
}

HRESULT CFakeDirect3D::CreateDevice(UINT nAdapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                    D3DPRESENT_PARAMETERS *pPresentationParameters,
                                    IDirect3DDevice9 **ppReturnedDeviceInterface)
{
    // Counted before the call, so failed attempts count and a replacement function sees its own
    // call included.
    ++m_nCreateCalls;
    return m_CreateDevice(nAdapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                          ppReturnedDeviceInterface);
}

D3DDISPLAYMODE MakeMode(UINT nWidth, UINT nHeight, UINT nRefreshRate, D3DFORMAT Format)
{
    D3DDISPLAYMODE Mode = { nWidth, nHeight, nRefreshRate, Format };
    return Mode;
}

CFakeDirect3D::Adapter MakeAdapter(const D3DDISPLAYMODE &DesktopMode, const std::vector<D3DDISPLAYMODE> &Modes,
                                   const std::vector<CFakeDirect3D::Combination> &Combinations)
{
    CFakeDirect3D::Adapter Adapter;
    strcpy(Adapter.Identifier.Description, "Fake adapter");
    Adapter.DesktopMode  = DesktopMode;
    Adapter.Modes        = Modes;
    Adapter.Combinations = Combinations;
    // A device type that occurs in several combinations gets the same caps again; one that occurs
    // in none has no entry, and GetDeviceCaps refuses it.
    for (const CFakeDirect3D::Combination &c : Combinations)
        Adapter.Caps[c.DeviceType] = CFakeDirect3D::FullCaps(c.DeviceType);
    return Adapter;
}
