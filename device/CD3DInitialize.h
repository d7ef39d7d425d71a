#pragma once
#include <windows.h>
#include <d3d9.h>
#include <vector>
#include "device/CD3DEnumeration.h"
#include "device/CD3DSettings.h"

// The device initialiser. One object serves one job on a Direct3D object that the application created:
// it enumerates what the machine supports into a tree of records, chooses the best windowed and full-screen
// settings from that tree, creates the application's window (or restyles one it is given) with a device for
// the active settings, and resets an existing device when the settings or the window style change.
// Construction makes no Direct3D call, so a reset can use a fresh object on every window message.
// The seven Validate hooks accept everything here; a derived class narrows what the enumeration keeps.
class CD3DInitialize
{
public:
                       CD3DInitialize();
    virtual           ~CD3DInitialize();

    CD3DInitialize(const CD3DInitialize &) = delete;
    CD3DInitialize &operator=(const CD3DInitialize &) = delete;

    virtual bool       ValidateDisplayMode(const D3DDISPLAYMODE &Mode);
    virtual bool       ValidateDevice(const D3DDEVTYPE &DeviceType, const D3DCAPS9 &Caps);
    virtual bool       ValidateDeviceOptions(const D3DFORMAT &BackBufferFormat, bool Windowed);
    virtual bool       ValidateDepthStencilFormat(const D3DFORMAT &DepthStencilFormat);
    virtual bool       ValidateMultiSampleType(const D3DMULTISAMPLE_TYPE &MultiSampleType);
    virtual bool       ValidateVertexProcessingType(const VERTEXPROCESSING_TYPE &VertexProcessingType);
    virtual bool       ValidatePresentInterval(const ULONG &PresentInterval);

    HRESULT            Enumerate(IDirect3D9 *pD3D);
    bool               FindBestWindowedMode(CD3DSettings &D3DSettings, bool bRequireHAL, bool bRequireREF);
    bool               FindBestFullScreenMode(CD3DSettings &D3DSettings, D3DDISPLAYMODE *pMatchMode,
                                              bool bRequireHAL, bool bRequireREF);
    HRESULT            CreateDisplay(CD3DSettings &D3DSettings, ULONG Flags, HWND hWnd, WNDPROC pWndProc,
                                     LPCTSTR Title, ULONG Width, ULONG Height, LPVOID lParam);
    HRESULT            ResetDisplay(IDirect3DDevice9 *pD3DDevice, CD3DSettings &D3DSettings, HWND hWnd);

    IDirect3DDevice9  *GetDirect3DDevice();   // with an added reference that the caller releases
    HWND               GetHWND() const;
    IDirect3D9        *GetDirect3D() const;   // no added reference; valid while this object lives
    ULONG              GetAdapterCount() const;
    CD3DEnumAdapter   *GetAdapter(ULONG nAdapter) const;

protected:
    D3DPRESENT_PARAMETERS BuildPresentParameters(CD3DSettings &D3DSettings, ULONG Flags);

    // The levels of the walk. Each returns S_OK when it recorded something and E_ABORT when it found
    // nothing usable (the caller then drops its record and goes on); any other failure ends the walk.
    HRESULT            EnumerateAdapters();
    HRESULT            EnumerateDisplayModes(CD3DEnumAdapter *pAdapter);
    HRESULT            EnumerateDevices(CD3DEnumAdapter *pAdapter);
    HRESULT            EnumerateDeviceOptions(CD3DEnumDevice *pDevice, CD3DEnumAdapter *pAdapter);
    HRESULT            EnumerateDepthStencilFormats(CD3DEnumDeviceOptions *pDeviceOptions);
    HRESULT            EnumerateMultiSampleTypes(CD3DEnumDeviceOptions *pDeviceOptions);
    HRESULT            EnumerateVertexProcessingTypes(CD3DEnumDeviceOptions *pDeviceOptions);
    HRESULT            EnumeratePresentIntervals(CD3DEnumDeviceOptions *pDeviceOptions);

    IDirect3D9                      *m_pD3D;        // own reference, taken by Enumerate
    IDirect3DDevice9                *m_pD3DDevice;  // the reference that CreateDisplay's creation gave
    HWND                             m_hWnd;        // the window CreateDisplay created or restyled
    std::vector<CD3DEnumAdapter *>   m_Adapters;    // ascending ordinals, owned
};
