// One loaded sample: its decoded sound in a DirectSound secondary buffer, which is also its one playback
// channel. DirectSound mixes the buffers that play in its own thread.
#pragma once

#include <windows.h>
#include <dsound.h>

#include "audio/AudioLibrary.h"

class CAudioSample
{
public:
             CAudioSample();
    virtual ~CAudioSample();

    // Makes the buffer for nBytes of sound in the given PCM format; the sound is written through Lock.
    bool     Create(IDirectSound8 *pDirectSound, const WAVEFORMATEX &Format, DWORD nBytes, bool bLoop);
    bool     IsPlaying() const;
    // Starts from the start; with bRestart false a playing sample goes on where it is.
    bool     Play(bool bRestart);
    // Stops and rewinds to the start.
    void     Stop();
    void     Release();

    HSAMPLE  m_hSample;
    HCHANNEL m_hChannel;            // 0 until the channel is asked for
    bool     m_bLoop;               // plays round until stopped
    DWORD    m_nBytes;              // size of the sound in the buffer
    IDirectSoundBuffer *m_pBuffer;
};
