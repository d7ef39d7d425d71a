#include "device/CMyD3DInit.h"

namespace {

const ULONG MIN_MODE_WIDTH        = 640;
const ULONG MIN_MODE_HEIGHT       = 480;
const ULONG MIN_MODE_REFRESH_RATE = 60;   // also rules out modes that report no rate (0 Hz)

} // namespace

CMyD3DInit::CMyD3DInit()
    : CD3DInitialize()
{
}

CMyD3DInit::~CMyD3DInit()
{
}

bool CMyD3DInit::ValidateDisplayMode(const D3DDISPLAYMODE &Mode)
{
    if (Mode.Width < MIN_MODE_WIDTH) return false;
    if (Mode.Height < MIN_MODE_HEIGHT) return false;
    if (Mode.RefreshRate < MIN_MODE_REFRESH_RATE) return false;
    return true;
}

// What the renderer relies on, whatever the device type: dithering, Gouraud shading, counter-clockwise
// culling, a less-or-equal depth test and a texture stage that selects its first argument.
bool CMyD3DInit::ValidateDevice(const D3DDEVTYPE &, const D3DCAPS9 &Caps)
{
    if (!(Caps.RasterCaps & D3DPRASTERCAPS_DITHER)) return false;
    if (!(Caps.ShadeCaps & D3DPSHADECAPS_COLORGOURAUDRGB)) return false;
    if (!(Caps.PrimitiveMiscCaps & D3DPMISCCAPS_CULLCCW)) return false;
    if (!(Caps.ZCmpCaps & D3DPCMPCAPS_LESSEQUAL)) return false;
    if (!(Caps.TextureOpCaps & D3DTEXOPCAPS_SELECTARG1)) return false;
    return true;
}

// The program runs with either hardware or software vertex processing, never mixed.
bool CMyD3DInit::ValidateVertexProcessingType(const VERTEXPROCESSING_TYPE &VertexProcessingType)
{
    return VertexProcessingType != MIXED_VP;
}
