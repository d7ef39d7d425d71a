#pragma once
#include "CDeviceMethodTable.h"
#include <cstring>
#include <vector>

// Listens to the real device while it lives and writes down what a drawer asks of it: the calls that set
// render states, texture-stage states and the vertex format, and every draw from memory, in order, each
// draw with a copy of its vertices and the states it was drawn with; Clear is counted. Every call goes on
// to the device, which draws as usual. Tests read back what the device alone cannot show: the order of the
// calls, the vertices of a fan, the states in force at one draw of many. One recorder at a time.
class CDeviceRecorder
{
public:
    enum CALL_KIND
    {
        CALL_RENDER_STATE,   // nArg0 state, nArg1 value
        CALL_STAGE_STATE,    // nArg0 stage, nArg1 state, nArg2 value
        CALL_FVF,            // nArg0 format
        CALL_DRAW_UP         // nArg0 primitive type, nArg1 primitive count, nArg2 stride; the draw in m_Draws
    };

    struct Call
    {
        CALL_KIND Kind;
        DWORD     nArg0;
        DWORD     nArg1;
        DWORD     nArg2;
    };

    // One DrawPrimitiveUP as the device received it.
    struct Draw
    {
        D3DPRIMITIVETYPE        Type;
        UINT                    nPrimitives;
        UINT                    nStride;
        std::vector<BYTE>       Bytes;            // the vertices the draw reads, as passed
        size_t                  nCall;            // where the draw lies in m_Calls
        IDirect3DBaseTexture9  *pTexture;         // bound on stage 0 at the draw, not counted
        DWORD                   nAlphaBlend;      // D3DRS_ALPHABLENDENABLE at the draw
        DWORD                   nSrcBlend;        // D3DRS_SRCBLEND at the draw
        DWORD                   nDestBlend;       // D3DRS_DESTBLEND at the draw
        DWORD                   nCullMode;        // D3DRS_CULLMODE at the draw
        DWORD                   nZWrite;          // D3DRS_ZWRITEENABLE at the draw
        DWORD                   nStage0AlphaOp;   // stage 0's D3DTSS_ALPHAOP at the draw
        DWORD                   nStage0AlphaArg1; // stage 0's D3DTSS_ALPHAARG1 at the draw
        DWORD                   nStage0AlphaArg2; // stage 0's D3DTSS_ALPHAARG2 at the draw
        DWORD                   nStage1ColorOp;   // stage 1's D3DTSS_COLOROP at the draw

        // The vertices as the drawer's vertex type; none when the stride is not that type's size.
        template <typename VERTEX> std::vector<VERTEX> Vertices() const
        {
            std::vector<VERTEX> Result;
            if (nStride != sizeof(VERTEX) || Bytes.empty()) return Result;
            Result.resize(Bytes.size() / sizeof(VERTEX));
            std::memcpy(&Result[0], &Bytes[0], Result.size() * sizeof(VERTEX));
            return Result;
        }
    };

    explicit CDeviceRecorder(IDirect3DDevice9 *pDevice);
    ~CDeviceRecorder();

    std::vector<Call> m_Calls;
    std::vector<Draw> m_Draws;
    ULONG             m_nClears;

private:
    CDeviceMethodTable m_Table;
};
