#pragma once
#include "app/CVertex.h"
#include <d3d9.h>
#include <vector>

// One immediate-mode draw as the device received it, with the states it was drawn with.
struct CRecordedDraw
{
    UINT                    nPrimitives;
    std::vector<CVertex>    Vertices;           // the fan's vertices (primitives + 2)
    IDirect3DBaseTexture9  *pTexture;           // bound on stage 0, not counted
    DWORD                   nAlphaBlend;
    DWORD                   nZWrite;
    DWORD                   nStage1ColorOp;
};

// Listens to the real device while it lives: every DrawPrimitiveUP is recorded with its vertices and
// forwarded, every Clear is counted and forwarded. It swaps the device object's table of methods for a
// copy with two entries of its own, so the device itself draws as usual; one recorder at a time.
class CDeviceRecorder
{
public:
    explicit CDeviceRecorder(IDirect3DDevice9 *pDevice);
    ~CDeviceRecorder();

    std::vector<CRecordedDraw> Draws;
    ULONG                      nClears = 0;

private:
    IDirect3DDevice9 *m_pDevice;
    void            **m_ppOriginalTable;
    std::vector<void *> m_Table;
};
