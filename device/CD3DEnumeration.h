#pragma once
#include <d3d9.h>
#include <vector>

// How a device transforms and lights vertices; each value maps to its creation flags in
// CD3DInitialize::CreateDisplay. HARDWARE_VP and PURE_HARDWARE_VP mean hardware transform and lighting,
// which decides how vertex and index buffers are created everywhere. Fixed at 32 bits: it is one of the
// twelve 32-bit values of a settings block.
enum VERTEXPROCESSING_TYPE : ULONG
{
    SOFTWARE_VP      = 1,
    MIXED_VP         = 2,
    HARDWARE_VP      = 3,
    PURE_HARDWARE_VP = 4
};

// The enumeration tree that CD3DInitialize::Enumerate builds: adapters, their device types, and each
// device type's usable combinations of formats and windowed use. A level that found nothing usable is
// never recorded, so every record is usable all the way down. The best-settings choice and the settings
// dialog read these records and offer nothing else. Each record owns the records below it.

class CD3DEnumDeviceOptions;
class CD3DEnumDevice;

// One usable adapter.
class CD3DEnumAdapter
{
public:
     CD3DEnumAdapter();
    ~CD3DEnumAdapter();

    CD3DEnumAdapter(const CD3DEnumAdapter &) = delete;
    CD3DEnumAdapter &operator=(const CD3DEnumAdapter &) = delete;

    ULONG                          Ordinal;
    D3DADAPTER_IDENTIFIER9         Identifier;   // Description is the adapter's text in the dialog; zero when unreadable
    std::vector<D3DDISPLAYMODE>    Modes;        // grouped X8R8G8B8, X1R5G5B5, R5G6B5; Direct3D's order within a format
    std::vector<CD3DEnumDevice *>  Devices;      // HAL, SW, REF; owned
};

// One usable device type of an adapter.
class CD3DEnumDevice
{
public:
     CD3DEnumDevice();
    ~CD3DEnumDevice();

    CD3DEnumDevice(const CD3DEnumDevice &) = delete;
    CD3DEnumDevice &operator=(const CD3DEnumDevice &) = delete;

    D3DDEVTYPE                            DeviceType;
    D3DCAPS9                              Caps;
    std::vector<CD3DEnumDeviceOptions *>  Options;   // by adapter format, back-buffer format, full screen first; owned
};

// One usable combination of adapter format, back-buffer format and windowed or full-screen use.
class CD3DEnumDeviceOptions
{
public:
    CD3DEnumDeviceOptions();

    CD3DEnumDeviceOptions(const CD3DEnumDeviceOptions &) = delete;
    CD3DEnumDeviceOptions &operator=(const CD3DEnumDeviceOptions &) = delete;

    ULONG                               AdapterOrdinal;
    D3DDEVTYPE                          DeviceType;
    D3DCAPS9                            Caps;
    D3DFORMAT                           AdapterFormat;             // the display format
    D3DFORMAT                           BackBufferFormat;
    bool                                Windowed;
    std::vector<D3DMULTISAMPLE_TYPE>    MultiSampleTypes;          // ascending
    std::vector<ULONG>                  MultiSampleQualityLevels;  // level counts, parallel to MultiSampleTypes
    std::vector<D3DFORMAT>              DepthFormats;              // in the depth-stencil table's order
    std::vector<VERTEXPROCESSING_TYPE>  VertexProcessingTypes;     // strongest first
    std::vector<ULONG>                  PresentIntervals;          // D3DPRESENT_INTERVAL_ values, in table order
};
