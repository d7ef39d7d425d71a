/*
 * Zeroes new enumeration records and frees the tree from the top: deleting an adapter deletes its
 * devices, which delete their options.
 */
#include "device/CD3DEnumeration.h"

CD3DEnumAdapter::CD3DEnumAdapter()
    : Ordinal(0), Identifier()
{
}

CD3DEnumAdapter::~CD3DEnumAdapter()
{
    for (CD3DEnumDevice *pDevice : Devices)
        if (pDevice) delete pDevice;
    Modes.clear();
    Devices.clear();
}

CD3DEnumDevice::CD3DEnumDevice()
    : DeviceType((D3DDEVTYPE)0), Caps()
{
}

CD3DEnumDevice::~CD3DEnumDevice()
{
    for (CD3DEnumDeviceOptions *pDeviceOptions : Options)
        if (pDeviceOptions) delete pDeviceOptions;
    Options.clear();
}

// The lists start empty, and FillSettings reads entry 0 of four of them, so those must be filled
// first.
CD3DEnumDeviceOptions::CD3DEnumDeviceOptions()
    : AdapterOrdinal(0), DeviceType((D3DDEVTYPE)0), Caps(), AdapterFormat(D3DFMT_UNKNOWN),
      BackBufferFormat(D3DFMT_UNKNOWN), Windowed(false)
{
}
