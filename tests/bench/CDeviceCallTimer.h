#pragma once
#include "CDeviceMethodTable.h"

// Times every call the program makes on its device, so that a benchmark can tell the program's own work
// from the device's. While it lives, the device object's table of methods is replaced by a copy whose
// entries read the processor's time-stamp counter around the real method (far cheaper than the
// performance counter, so that tens of thousands of calls a frame are timed without much cost); the
// device draws as before. Calls that the device makes into itself while one of its methods runs are
// counted with the outer call. Told to skip the device, the entries only count the calls and answer 0
// (D3D_OK) at once: the frame then costs what the program itself does, with nothing drawn.
class CDeviceCallTimer
{
public:
    enum MODE { TIME_CALLS, SKIP_DEVICE };

    CDeviceCallTimer(IDirect3DDevice9 *pDevice, MODE Mode);
    ~CDeviceCallTimer();

    static unsigned long long s_nCycles;  // time-stamp counter cycles spent inside device methods
    static ULONG              s_nCalls;   // device methods called

private:
    CDeviceMethodTable m_Table;
};
