#pragma once
#include <d3d9.h>
#include <cstring>

// A copy of a device object's table of methods that stands in for the original while it is installed, so
// that chosen entries run in front of the device's own methods while the device itself draws as before.
// Tests and benchmarks watch the calls a drawer makes on the real device this way without wrapping it. An
// entry is a plain WINAPI function that receives the device as its first argument, the `this` of the call.
// Tables do not nest: one at a time per device.
class CDeviceMethodTable
{
public:
    enum { DEVICE_METHODS = 119 };   // IDirect3DDevice9's methods, IUnknown's included

    // An entry for a method returning R with the arguments A.
    template <typename R, typename... A> using ENTRY = R (WINAPI *)(IDirect3DDevice9 *, A...);

    explicit CDeviceMethodTable(IDirect3DDevice9 *pDevice);
    ~CDeviceMethodTable();

    // Puts pfnEntry in the method's slot of the copy and returns the device's own method, for the entry
    // to pass the call on to.
    template <typename R, typename... A>
    ENTRY<R, A...> Replace(R (WINAPI IDirect3DDevice9::*pfnMember)(A...), ENTRY<R, A...> pfnEntry)
    {
        const size_t nSlot = Slot(pfnMember);
        m_Table[nSlot] = (void *)pfnEntry;
        return (ENTRY<R, A...>)m_ppOriginalTable[nSlot];
    }

    // Makes the device call through the copy, until the table ends.
    void Install();

private:
    // A pointer to a virtual member holds 1 + the byte offset of its slot in the table (the compiler's ABI).
    template <typename T> static size_t Slot(T pfnMember)
    {
        size_t nValue = 0;
        std::memcpy(&nValue, &pfnMember, sizeof(nValue));
        return (nValue - 1) / sizeof(void *);
    }

    IDirect3DDevice9 *m_pDevice;
    void            **m_ppOriginalTable;
    void             *m_Table[DEVICE_METHODS];
};
