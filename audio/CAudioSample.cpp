#include "audio/CAudioSample.h"

CAudioSample::CAudioSample()
{
    m_hSample  = 0;
    m_hChannel = 0;
    m_bLoop    = false;
    m_nBytes   = 0;
    m_pBuffer  = NULL;
}

CAudioSample::~CAudioSample()
{
    Release();
}

bool CAudioSample::Create(IDirectSound8 *pDirectSound, const WAVEFORMATEX &Format, DWORD nBytes, bool bLoop)
{
    Release();

    // Global focus: the sound goes on whichever window has the focus, as the library may have been given
    // no window of the program's own. The second position call gives the cursor that is really playing.
    WAVEFORMATEX BufferFormat = Format;
    DSBUFFERDESC Desc;
    ZeroMemory(&Desc, sizeof(Desc));
    Desc.dwSize        = sizeof(Desc);
    Desc.dwFlags       = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    Desc.dwBufferBytes = nBytes;
    Desc.lpwfxFormat   = &BufferFormat;
    if (FAILED(pDirectSound->CreateSoundBuffer(&Desc, &m_pBuffer, NULL)))
    {
        m_pBuffer = NULL;
        return false;
    }
    m_nBytes = nBytes;
    m_bLoop  = bLoop;
    return true;
}

bool CAudioSample::IsPlaying() const
{
    DWORD nStatus = 0;
    if (!m_pBuffer || FAILED(m_pBuffer->GetStatus(&nStatus))) return false;
    return (nStatus & DSBSTATUS_PLAYING) != 0;
}

bool CAudioSample::Play(bool bRestart)
{
    if (!m_pBuffer) return false;
    if (!bRestart && IsPlaying()) return true;

    // A sample that has ended stopped at its end: it starts over.
    m_pBuffer->Stop();
    if (FAILED(m_pBuffer->SetCurrentPosition(0))) return false;
    return SUCCEEDED(m_pBuffer->Play(0, 0, m_bLoop ? DSBPLAY_LOOPING : 0));
}

void CAudioSample::Stop()
{
    if (!m_pBuffer) return;
    m_pBuffer->Stop();
    m_pBuffer->SetCurrentPosition(0);
}

void CAudioSample::Release()
{
    if (m_pBuffer)
    {
        m_pBuffer->Stop();
        m_pBuffer->Release();
    }
    m_pBuffer = NULL;
    m_nBytes  = 0;
}
