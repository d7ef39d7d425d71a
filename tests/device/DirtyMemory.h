#pragma once

#include <windows.h>

// Every fresh heap block of a test program that links DirtyMemory.cpp holds this byte until written.
const unsigned char DIRTY_BYTE = 0xA5;

// Fills the stack below the caller with nValue, so the locals of the caller's next call start with it.
void DirtyStack(DWORD nValue);
