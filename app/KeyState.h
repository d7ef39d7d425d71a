#pragma once
#include <windows.h>

// A key counts as held when any of the four high bits of its byte in a GetKeyboardState buffer is set.
// The input step, the player's walking step and the terrain's swimming hook each read the keyboard into a
// buffer of their own and ask this.
const BYTE KEY_HELD_MASK = 0xF0;

inline bool IsKeyHeld(const BYTE *pKeyState, int nKey)
{
    return (pKeyState[nKey] & KEY_HELD_MASK) != 0;
}
