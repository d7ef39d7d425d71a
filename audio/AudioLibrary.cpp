/*
 * Forwards the C calls to the one device object and turns BOOL arguments into bool; it keeps no
 * state itself. The channel calls look their handle up each time, so a zero or freed handle finds
 * no sample and the call returns FALSE.
 */
#include "audio/AudioLibrary.h"

#include "audio/CAudioDevice.h"

DWORD BASS_GetVersion()
{
    return AUDIO_LIBRARY_VERSION;
}

BOOL BASS_Init(int nDevice, DWORD nFrequency, DWORD nFlags, HWND hWnd, const GUID *pClassId)
{
    return GetAudioDevice()->Init(nDevice, nFrequency, nFlags, hWnd, pClassId);
}

HSAMPLE BASS_SampleLoad(BOOL bFromMemory, const void *pFile, QWORD nOffset, DWORD nLength, DWORD nMax, DWORD nFlags)
{
    // Tested first, because the next line takes pFile for a file name.
    if (bFromMemory) return 0;
    return GetAudioDevice()->LoadSample((const char *)pFile, nOffset, nLength, nMax, nFlags);
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE hSample, BOOL bOnlyNew)
{
    return GetAudioDevice()->GetChannel(hSample, bOnlyNew != FALSE);
}

BOOL BASS_ChannelPlay(HCHANNEL hChannel, BOOL bRestart)
{
    CAudioSample *pSample = GetAudioDevice()->FindChannel(hChannel);
    return pSample && pSample->Play(bRestart != FALSE);
}

BOOL BASS_ChannelStop(HCHANNEL hChannel)
{
    CAudioSample *pSample = GetAudioDevice()->FindChannel(hChannel);
    if (!pSample) return FALSE;
    pSample->Stop();
    return TRUE;
}

BOOL BASS_SampleFree(HSAMPLE hSample)
{
    return GetAudioDevice()->FreeSample(hSample);
}

BOOL BASS_Free()
{
    return GetAudioDevice()->Free();
}
