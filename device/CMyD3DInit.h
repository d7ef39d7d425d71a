#pragma once
#include "device/CD3DInitialize.h"

// The application's validation policy over the enumeration: display modes of at least 640 x 480 at
// 60 Hz, devices with the few capabilities the renderer relies on, and no mixed vertex processing.
class CMyD3DInit : public CD3DInitialize
{
public:
                  CMyD3DInit();
    virtual      ~CMyD3DInit();

    virtual bool  ValidateDisplayMode(const D3DDISPLAYMODE &Mode) override;
    virtual bool  ValidateDevice(const D3DDEVTYPE &DeviceType, const D3DCAPS9 &Caps) override;
    virtual bool  ValidateVertexProcessingType(const VERTEXPROCESSING_TYPE &VertexProcessingType) override;
};
