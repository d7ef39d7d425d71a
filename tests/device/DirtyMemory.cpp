#include "DirtyMemory.h"
#include <cstdlib>
#include <cstring>
#include <new>

// Every heap block of this test program comes filled with DIRTY_BYTE, as a debugging heap fills it, so a
// field that a constructor leaves alone shows instead of reading as the zero of a fresh page.
void *operator new(size_t nSize)
{
    void *p = malloc(nSize ? nSize : 1);
    if (!p) throw std::bad_alloc();
    memset(p, DIRTY_BYTE, nSize);
    return p;
}

void operator delete(void *p) noexcept
{
    free(p);
}

void operator delete(void *p, size_t) noexcept
{
    free(p);
}

void __attribute__((noinline)) DirtyStack(DWORD nValue)
{
    volatile DWORD aValues[4096];
    for (size_t i = 0; i < sizeof(aValues) / sizeof(aValues[0]); ++i) aValues[i] = nValue;
}
