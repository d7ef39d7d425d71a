// The library's state behind the eight calls: the DirectSound object of the output device and the table
// of loaded samples, found by their handles. Handles are counted up and never given twice in a run, so a
// handle of a freed sample, or of a session before BASS_Free, stays invalid.
#pragma once

#include <windows.h>
#include <dsound.h>

#include "audio/AudioLibrary.h"
#include "audio/CAudioSample.h"

// Samples loaded at one time; a load beyond them fails.
const int MAX_SAMPLES = 256;

class CAudioDevice
{
public:
             CAudioDevice();
    virtual ~CAudioDevice();

    bool     Init(int nDevice, DWORD nFrequency, DWORD nFlags, HWND hWnd, const GUID *pClassId);
    bool     Free();
    HSAMPLE  LoadSample(const char *pszFile, QWORD nOffset, DWORD nLength, DWORD nMax, DWORD nFlags);
    HCHANNEL GetChannel(HSAMPLE hSample, bool bOnlyNew);
    bool     FreeSample(HSAMPLE hSample);

    CAudioSample *FindSample(HSAMPLE hSample) const;
    CAudioSample *FindChannel(HCHANNEL hChannel) const;

    IDirectSound8 *m_pDirectSound;  // NULL while the library is not started
    CAudioSample  *m_pSamples[MAX_SAMPLES];

private:
    DWORD    NewHandle();
    bool     DecodeInto(CAudioSample *pSample, BYTE *pFile, DWORD nFileBytes, bool bLoop);

    DWORD    m_nLastHandle;
};

// The one device of the process, made at its first use (the program starts the library from a static
// constructor, before any order among static objects could be relied on).
CAudioDevice *GetAudioDevice();
