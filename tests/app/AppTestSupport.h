#pragma once
// Shared pieces of the scene and render-state tests: the one application object lent a device, a window
// and the real menu; a catcher for message boxes; and a Direct3D object that reports chosen capabilities.
#include "app/CGameApp.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The client size of the window lent to the application.
const UINT TEST_CLIENT_WIDTH  = 200;
const UINT TEST_CLIENT_HEIGHT = 150;

// A Linux path of the build tree as Wine sees it (drive Z:).
std::string WinePath(const std::string &strLinuxPath);

// The terrain's scene pass reaches the application through GetGameApp, so every program that links the
// terrain carries g_GameApp, whose constructor has already started the audio library. The tests use
// that one object: each test lends it the test device, the Direct3D object, a hidden window and menu
// resource 101, with windowed hardware settings and the default render settings; TearDown takes them
// back through ShutDown. The working directory is the run directory with the generated data.
class CGameAppTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void        SetUp() override;
    void        TearDown() override;

    // The state of play, made once per process as at start-up (it registers the terrain's hooks).
    static void EnsureGameState();

    CGameApp &App() { return g_GameApp; }
};

// Message boxes opened by this thread while it lives are read and closed at once.
class CBoxCatcher
{
public:
    struct BOX { std::string strText; std::string strCaption; };

             CBoxCatcher();
            ~CBoxCatcher();
    const std::vector<BOX> &Boxes() const;
};

// A Direct3D object that answers GetDeviceCaps with m_Caps (or m_hrCaps when that fails) and accepts in
// CheckDeviceFormat only the formats in m_Accepted, recording every format asked. Everything else is
// refused. It lives on the stack or in a fixture; its reference count never frees it.
class CFakeDirect3D9 : public IDirect3D9
{
public:
    struct FORMAT_CHECK
    {
        UINT            nAdapter;
        D3DDEVTYPE      DeviceType;
        D3DFORMAT       AdapterFormat;
        DWORD           nUsage;
        D3DRESOURCETYPE ResourceType;
        D3DFORMAT       CheckFormat;
    };

    CFakeDirect3D9();

    D3DCAPS9                  m_Caps;
    HRESULT                   m_hrCaps;
    std::vector<D3DFORMAT>    m_Accepted;
    std::vector<FORMAT_CHECK> m_Checks;

    STDMETHOD_(HRESULT, QueryInterface)(REFIID riid, void **ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(RegisterSoftwareDevice)(void *pInitializeFunction) override;
    STDMETHOD_(UINT, GetAdapterCount)() override;
    STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9 *pIdentifier) override;
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) override;
    STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE *pMode) override;
    STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE *pMode) override;
    STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                               BOOL bWindowed) override;
    STDMETHOD(CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                 D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    STDMETHOD(CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                          D3DMULTISAMPLE_TYPE MultiSampleType, DWORD *pQualityLevels) override;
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
    ULONG m_nRefCount;
};

// The reference count of a COM object, read without changing it.
ULONG RefCount(IUnknown *pObject);
