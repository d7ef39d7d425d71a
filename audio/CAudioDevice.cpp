/*
 * Keeps the output device and a fixed table of loaded samples, addressed by number handles. Init
 * must succeed before a load, which reads the file part into memory, decodes its frames straight
 * into a new DirectSound buffer and puts the sample in a free slot. Playback goes through a
 * channel handle that GetChannel gives out and FindChannel maps back to the sample. The device
 * owns its samples: FreeSample deletes one, Free the rest.
 */
#include "audio/CAudioDevice.h"

#include <algorithm>
#include <new>
#include <vector>

#include "audio/CMp3Decoder.h"
#include "audio/CMp3Stream.h"

namespace {

// The most bytes a sample is read from: ten minutes at 320 kbit/s with room for tags. Larger files are
// refused before anything is read.
const QWORD MAX_FILE_BYTES = 32 * 1024 * 1024;

// Mixing rates that DirectSound takes.
const DWORD MIN_FREQUENCY = 100;
const DWORD MAX_FREQUENCY = 200000;

// Reads nLength bytes from nOffset on (all to the end when nLength is 0); false when the part is not
// wholly in the file or larger than we read.
bool ReadFilePart(const char *pszFile, QWORD nOffset, DWORD nLength, std::vector<BYTE> &Data)
{
    HANDLE hFile = CreateFileA(pszFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) return false;

    LARGE_INTEGER Size;
    // An offset at or past the end fails, and so does an empty file; the subtraction below
    // therefore cannot wrap.
    bool bOk = GetFileSizeEx(hFile, &Size) && (QWORD)Size.QuadPart > nOffset;
    const QWORD nAvailable = bOk ? (QWORD)Size.QuadPart - nOffset : 0;
    const QWORD nRead = nLength ? nLength : nAvailable;
    // The size cap also keeps the narrowing casts of nRead below from losing bits.
    bOk = bOk && nRead <= nAvailable && nRead <= MAX_FILE_BYTES;

    LARGE_INTEGER Offset;
    Offset.QuadPart = (LONGLONG)nOffset;
    bOk = bOk && SetFilePointerEx(hFile, Offset, NULL, FILE_BEGIN);
    if (bOk)
    {
        // Caught here rather than in LoadSample, so that the file handle is still closed when
        // memory runs out.
        try
        {
            Data.resize((size_t)nRead);
        }
        catch (const std::bad_alloc &)
        {
            bOk = false;
        }
    }
    DWORD nDone = 0;
    bOk = bOk && ReadFile(hFile, Data.data(), (DWORD)nRead, &nDone, NULL) && nDone == nRead;
    CloseHandle(hFile);
    return bOk;
}

} // namespace

CAudioDevice::CAudioDevice()
{
    m_pDirectSound = NULL;
    for (int i = 0; i < MAX_SAMPLES; ++i) m_pSamples[i] = NULL;
    m_nLastHandle = 0;
}

CAudioDevice::~CAudioDevice()
{
    Free();
}

bool CAudioDevice::Init(int nDevice, DWORD nFrequency, DWORD nFlags, HWND hWnd, const GUID *pClassId)
{
    if (m_pDirectSound) return false;
    if (nDevice != AUDIO_DEFAULT_DEVICE || (nFlags & ~AUDIO_INIT_3D) || pClassId) return false;
    if (nFrequency < MIN_FREQUENCY || nFrequency > MAX_FREQUENCY) return false;

    IDirectSound8 *pDirectSound = NULL;
    if (FAILED(DirectSoundCreate8(NULL, &pDirectSound, NULL))) return false;

    // DirectSound wants a window to follow the focus by; without one of the caller's, the desktop's does,
    // and the buffers play with global focus anyway.
    if (!hWnd) hWnd = GetDesktopWindow();
    if (FAILED(pDirectSound->SetCooperativeLevel(hWnd, DSSCL_PRIORITY)))
    {
        pDirectSound->Release();
        return false;
    }

    // The mix runs at the rate asked for where the device takes it, else at the device's own.
    DSBUFFERDESC Desc;
    ZeroMemory(&Desc, sizeof(Desc));
    Desc.dwSize  = sizeof(Desc);
    Desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer *pPrimary = NULL;
    if (SUCCEEDED(pDirectSound->CreateSoundBuffer(&Desc, &pPrimary, NULL)))
    {
        WAVEFORMATEX Format;
        ZeroMemory(&Format, sizeof(Format));
        Format.wFormatTag      = WAVE_FORMAT_PCM;
        Format.nChannels       = 2;
        Format.nSamplesPerSec  = nFrequency;
        Format.wBitsPerSample  = 16;
        Format.nBlockAlign     = 4;
        Format.nAvgBytesPerSec = nFrequency * 4;
        pPrimary->SetFormat(&Format);
        pPrimary->Release();
    }

    // Stored last, so a failed Init leaves the device closed and may be tried again.
    m_pDirectSound = pDirectSound;
    return true;
}

bool CAudioDevice::Free()
{
    if (!m_pDirectSound) return false;
    // Samples go first, since their buffers belong to the DirectSound object released after them.
    for (int i = 0; i < MAX_SAMPLES; ++i)
    {
        delete m_pSamples[i];
        m_pSamples[i] = NULL;
    }
    m_pDirectSound->Release();
    m_pDirectSound = NULL;
    return true;
}

HSAMPLE CAudioDevice::LoadSample(const char *pszFile, QWORD nOffset, DWORD nLength, DWORD nMax, DWORD nFlags)
{
    if (!m_pDirectSound || !pszFile || nMax != 1 || (nFlags & ~AUDIO_SAMPLE_LOOP)) return 0;
    int nSlot = 0;
    while (nSlot < MAX_SAMPLES && m_pSamples[nSlot]) ++nSlot;
    if (nSlot == MAX_SAMPLES) return 0;

    // Declared outside the try so that the handler can delete a half-made sample; deleting NULL
    // does nothing.
    CAudioSample *pSample = NULL;
    try
    {
        std::vector<BYTE> File;
        if (!ReadFilePart(pszFile, nOffset, nLength, File)) return 0;
        pSample = new CAudioSample();
        if (!DecodeInto(pSample, File.data(), (DWORD)File.size(), (nFlags & AUDIO_SAMPLE_LOOP) != 0))
        {
            delete pSample;
            return 0;
        }
    }
    catch (const std::bad_alloc &)
    {
        delete pSample;
        return 0;
    }

    // Handle and slot are taken once decoding has worked, so a failed load leaves the table as it
    // was.
    pSample->m_hSample = NewHandle();
    m_pSamples[nSlot] = pSample;
    return pSample->m_hSample;
}

// Parse moves the frames to the front of pFile, so the file's bytes are changed and Decode must
// get the same pointer. On false the caller deletes the sample, along with any buffer made for it.
bool CAudioDevice::DecodeInto(CAudioSample *pSample, BYTE *pFile, DWORD nFileBytes, bool bLoop)
{
    CMp3Stream Stream;
    if (!Stream.Parse(pFile, nFileBytes)) return false;
    CMp3Decoder Decoder;
    if (!Decoder.Open(Stream)) return false;

    // The sound is decoded straight into the buffer, which holds no less than DirectSound allows.
    const DWORD nBytes = Stream.m_nSampleCount * Decoder.m_PcmFormat.nBlockAlign;
    // One second of 44100 Hz stereo takes 44100 * 4 = 176400 bytes. Parse caps the sound at 600
    // seconds, so even 48000 Hz stereo gives at most 115200000 bytes and the product fits a DWORD.
    if (!pSample->Create(m_pDirectSound, Decoder.m_PcmFormat, std::max<DWORD>(nBytes, DSBSIZE_MIN), bLoop)) return false;
    void *pLocked = NULL;
    DWORD nLocked = 0;
    if (FAILED(pSample->m_pBuffer->Lock(0, 0, &pLocked, &nLocked, NULL, NULL, DSBLOCK_ENTIREBUFFER))) return false;
    DWORD nDecoded = 0;
    // Decode fills nBytes in full, silence included, so a smaller lock must not reach it. Whatever
    // the buffer has beyond that is zeroed, which is silence in 16-bit PCM.
    if (nLocked >= nBytes)
    {
        ZeroMemory((BYTE *)pLocked + nBytes, nLocked - nBytes);
        nDecoded = Decoder.Decode(Stream, pFile, (BYTE *)pLocked);
    }
    pSample->m_pBuffer->Unlock(pLocked, nLocked, NULL, 0);
    return nDecoded > 0;
}

HCHANNEL CAudioDevice::GetChannel(HSAMPLE hSample, bool bOnlyNew)
{
    CAudioSample *pSample = FindSample(hSample);
    if (!pSample) return 0;
    if (bOnlyNew && pSample->IsPlaying()) return 0;
    if (!pSample->m_hChannel) pSample->m_hChannel = NewHandle();
    return pSample->m_hChannel;
}

bool CAudioDevice::FreeSample(HSAMPLE hSample)
{
    for (int i = 0; i < MAX_SAMPLES; ++i)
    {
        if (hSample && m_pSamples[i] && m_pSamples[i]->m_hSample == hSample)
        {
            delete m_pSamples[i];
            m_pSamples[i] = NULL;
            return true;
        }
    }
    return false;
}

CAudioSample *CAudioDevice::FindSample(HSAMPLE hSample) const
{
    for (int i = 0; i < MAX_SAMPLES; ++i)
        if (hSample && m_pSamples[i] && m_pSamples[i]->m_hSample == hSample) return m_pSamples[i];
    return NULL;
}

CAudioSample *CAudioDevice::FindChannel(HCHANNEL hChannel) const
{
    // A sample whose channel was not asked for holds 0 there, so without the test of hChannel a
    // zero handle would match it.
    for (int i = 0; i < MAX_SAMPLES; ++i)
        if (hChannel && m_pSamples[i] && m_pSamples[i]->m_hChannel == hChannel) return m_pSamples[i];
    return NULL;
}

DWORD CAudioDevice::NewHandle()
{
    // Skips 0 when the counter wraps, as 0 means no handle: after 0xFFFFFFFF comes 1.
    if (++m_nLastHandle == 0) ++m_nLastHandle;
    return m_nLastHandle;
}

CAudioDevice *GetAudioDevice()
{
    static CAudioDevice Device;
    return &Device;
}
