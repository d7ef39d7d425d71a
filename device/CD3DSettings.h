#pragma once
#include <d3d9.h>
#include "device/CD3DEnumeration.h"

// The display settings that the device initialiser, the application and the settings dialog hand to
// each other: a windowed flag and one block per mode, so the full-screen toggle only flips the flag.
// A plain record copied by value; its holders start it zeroed (CD3DSettings Settings = {}).
class CD3DSettings
{
public:
    struct Settings
    {
        ULONG                  AdapterOrdinal;
        D3DDISPLAYMODE         DisplayMode;          // full screen: the mode to switch to; windowed: a desktop mode
        D3DDEVTYPE             DeviceType;
        D3DFORMAT              BackBufferFormat;
        D3DFORMAT              DepthStencilFormat;   // of the automatic depth-stencil surface
        D3DMULTISAMPLE_TYPE    MultiSampleType;
        ULONG                  MultiSampleQuality;   // 0 to the type's level count minus 1
        VERTEXPROCESSING_TYPE  VertexProcessingType;
        ULONG                  PresentInterval;      // one D3DPRESENT_INTERVAL_ value
    };

    Settings *GetSettings();

    bool      Windowed;             // true: WindowedSettings is the active block
    Settings  WindowedSettings;
    Settings  FullscreenSettings;
};

static_assert(sizeof(CD3DSettings::Settings) == 12 * 4, "a settings block is twelve 32-bit values");
