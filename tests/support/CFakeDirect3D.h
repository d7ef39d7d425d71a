#pragma once
#include <d3d9.h>
#include <functional>
#include <map>
#include <vector>

// A Direct3D object that reports a machine described by plain data: adapters with identifiers, desktop
// modes and display modes of any formats, caps per device type, and the format combinations that
// CheckDeviceType accepts. The other checks and CreateDevice run replaceable functions. It lives on the
// caller's stack: Release never deletes it, and m_nRefCount shows what the code under test holds.
class CFakeDirect3D : public IDirect3D9
{
public:
    struct Combination
    {
        D3DDEVTYPE DeviceType;
        D3DFORMAT  AdapterFormat;
        D3DFORMAT  BackBufferFormat;
        bool       Windowed;
    };

    struct Adapter
    {
        D3DADAPTER_IDENTIFIER9          Identifier         = {};
        HRESULT                         hIdentifierResult  = D3D_OK;
        D3DDISPLAYMODE                  DesktopMode        = {};
        HRESULT                         hDesktopResult     = D3D_OK;
        std::vector<D3DDISPLAYMODE>     Modes;                       // each format's modes in this order
        HRESULT                         hEnumModesResult   = D3D_OK; // every EnumAdapterModes call returns it
        std::map<D3DDEVTYPE, D3DCAPS9>  Caps;                        // device types whose caps can be read
        std::vector<Combination>        Combinations;                // what CheckDeviceType accepts
        ULONG                           nModeCountQueries  = 0;
    };

    // The depth, multisample and creation calls, each replaceable by a test.
    typedef std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT)> CheckFormatFn;
    typedef std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT)> CheckMatchFn;
    typedef std::function<HRESULT(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD *)> CheckMultiSampleFn;
    typedef std::function<HRESULT(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS *, IDirect3DDevice9 **)> CreateFn;

             CFakeDirect3D();
    virtual ~CFakeDirect3D();

    // Caps with everything the application's policy asks for, hardware transform and lighting on a pure
    // device, and every present interval.
    static D3DCAPS9 FullCaps(D3DDEVTYPE DeviceType);

    // Makes CheckDeviceMultiSampleType accept exactly these types, each with its quality-level count,
    // for every surface format and use.
    void AcceptMultiSampleTypes(const std::map<D3DMULTISAMPLE_TYPE, DWORD> &QualityLevels);

    std::vector<Adapter>  m_Adapters;
    ULONG                 m_nRefCount;          // starts at 1: the creator's reference
    CheckFormatFn         m_CheckDeviceFormat;  // default: D24X8 and D16 as depth-stencil surfaces
    CheckMatchFn          m_CheckDepthStencilMatch;        // default: every pair matches
    CheckMultiSampleFn    m_CheckDeviceMultiSampleType;    // default: D3DMULTISAMPLE_NONE with one level
    CreateFn              m_CreateDevice;       // default: D3DERR_NOTAVAILABLE
    ULONG                 m_nCreateCalls;
    std::vector<UINT>     m_DesktopModeReads;   // the adapter of every GetAdapterDisplayMode call, in order

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void **ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDirect3D9
    STDMETHOD(RegisterSoftwareDevice)(void *pInitializeFunction) override;
    STDMETHOD_(UINT, GetAdapterCount)() override;
    STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9 *pIdentifier) override;
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) override;
    STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE *pMode) override;
    STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE *pMode) override;
    STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat,
                               D3DFORMAT BackBufferFormat, WINBOOL bWindowed) override;
    STDMETHOD(CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                 D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    STDMETHOD(CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                          WINBOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                          DWORD *pQualityLevels) override;
    STDMETHOD(CheckDepthStencilMatch)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                      D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    STDMETHOD(CheckDeviceFormatConversion)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                           D3DFORMAT TargetFormat) override;
    STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9 *pCaps) override;
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT Adapter) override;
    STDMETHOD(CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                            D3DPRESENT_PARAMETERS *pPresentationParameters,
                            IDirect3DDevice9 **ppReturnedDeviceInterface) override;

private:
    Adapter *Find(UINT nAdapter);
};

D3DDISPLAYMODE MakeMode(UINT nWidth, UINT nHeight, UINT nRefreshRate, D3DFORMAT Format = D3DFMT_X8R8G8B8);

// An adapter with that desktop mode and those modes, whose CheckDeviceType accepts exactly the given
// combinations; every device type that appears in them has FullCaps.
CFakeDirect3D::Adapter MakeAdapter(const D3DDISPLAYMODE &DesktopMode, const std::vector<D3DDISPLAYMODE> &Modes,
                                   const std::vector<CFakeDirect3D::Combination> &Combinations);
