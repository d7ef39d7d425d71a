// Our audio library: a small sample player with the eight calls the program makes. MP3 files are decoded
// whole at load time through the system's ACM MP3 decoder; each sample gets one DirectSound buffer, which
// DirectSound mixes with the others in its own thread. Only one thread may call the library.
#pragma once

#include <windows.h>

typedef DWORD HSAMPLE;          // a loaded sample; 0 is never a valid handle
typedef DWORD HCHANNEL;         // the one playback channel of a sample; 0 is never a valid handle
typedef unsigned long long QWORD;

// The version this library answers: 2.4 in the high word, our own revision in the low word.
#define AUDIO_LIBRARY_VERSION   0x02040000

// BASS_Init: the default output device, and the one flag we accept (three-dimensional sound asked for;
// samples play unpositioned since nothing positions them).
#define AUDIO_DEFAULT_DEVICE    (-1)
#define AUDIO_INIT_3D           0x0004

// BASS_SampleLoad: the one flag we accept, a sample that plays in a loop until it is stopped.
#define AUDIO_SAMPLE_LOOP       0x0004

extern "C" {

// The library's version, AUDIO_LIBRARY_VERSION.
DWORD    BASS_GetVersion();

// Opens the output device: nDevice AUDIO_DEFAULT_DEVICE, nFrequency the mixing rate (100 to 200000 Hz),
// nFlags 0 or AUDIO_INIT_3D, hWnd the window DirectSound cooperates with (NULL: the desktop window),
// pClassId NULL. Non-zero on success; 0 when there is no output device, on a second call before
// BASS_Free, and for any other argument.
BOOL     BASS_Init(int nDevice, DWORD nFrequency, DWORD nFlags, HWND hWnd, const GUID *pClassId);

// Loads and decodes an MP3 file whole: bFromMemory FALSE (loading from memory is refused), pFile the ANSI
// file name, nOffset and nLength the part of the file to read (0 and 0: the whole file), nMax 1 (one
// playback at a time), nFlags 0 or AUDIO_SAMPLE_LOOP. The sample handle, or 0 on any failure.
HSAMPLE  BASS_SampleLoad(BOOL bFromMemory, const void *pFile, QWORD nOffset, DWORD nLength, DWORD nMax,
                         DWORD nFlags);

// The sample's one channel (the same handle on every call). With bOnlyNew TRUE, 0 while it is playing.
HCHANNEL BASS_SampleGetChannel(HSAMPLE hSample, BOOL bOnlyNew);

// Starts the channel from the start of its sample. With bRestart FALSE a playing channel goes on where it
// is. Non-zero on success.
BOOL     BASS_ChannelPlay(HCHANNEL hChannel, BOOL bRestart);

// Stops the channel and rewinds it to the start. Non-zero for a valid channel.
BOOL     BASS_ChannelStop(HCHANNEL hChannel);

// Stops the sample's channel and frees both; their handles are invalid from then on.
BOOL     BASS_SampleFree(HSAMPLE hSample);

// Frees every sample and the output device. BASS_Init may be called again afterwards.
BOOL     BASS_Free();

} // extern "C"
