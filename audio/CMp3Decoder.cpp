#include "audio/CMp3Decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// The frames go to the decoder in pieces of this size, so that what one call gives stays small.
const DWORD SOURCE_CHUNK_BYTES = 8 * 1024;
// The most PCM one byte of layer III becomes is 96 bytes (8 kbit/s at 24 kHz, stereo); a call may also
// finish a frame held over from the call before, at most 1441 bytes.
const DWORD SCRATCH_BYTES = (SOURCE_CHUNK_BYTES + 1441) * 96;

} // namespace

CMp3Decoder::CMp3Decoder()
{
    memset(&m_PcmFormat, 0, sizeof(m_PcmFormat));
    m_hStream = NULL;
}

CMp3Decoder::~CMp3Decoder()
{
    Close();
}

bool CMp3Decoder::Open(const CMp3Stream &Stream)
{
    Close();
    const MP3_FRAME_HEADER &Frame = Stream.m_FirstFrame;

    // The source format as the decoder expects it: one frame per block, the block the size of a frame
    // without its padding byte, and padding as each header says.
    MPEGLAYER3WAVEFORMAT Mp3Format;
    memset(&Mp3Format, 0, sizeof(Mp3Format));
    Mp3Format.wfx.wFormatTag      = WAVE_FORMAT_MPEGLAYER3;
    Mp3Format.wfx.nChannels       = Frame.nChannels;
    Mp3Format.wfx.nSamplesPerSec  = Frame.nSampleRate;
    Mp3Format.wfx.nAvgBytesPerSec = Frame.nBitRate / 8;
    Mp3Format.wfx.nBlockAlign     = 1;
    Mp3Format.wfx.wBitsPerSample  = 0;
    Mp3Format.wfx.cbSize          = MPEGLAYER3_WFX_EXTRA_BYTES;
    Mp3Format.wID                 = MPEGLAYER3_ID_MPEG;
    Mp3Format.fdwFlags            = MPEGLAYER3_FLAG_PADDING_ISO;
    Mp3Format.nBlockSize          = (WORD)(Frame.nSamplesPerFrame / 8 * Frame.nBitRate / Frame.nSampleRate);
    Mp3Format.nFramesPerBlock     = 1;
    Mp3Format.nCodecDelay         = 0;

    m_PcmFormat.wFormatTag      = WAVE_FORMAT_PCM;
    m_PcmFormat.nChannels       = Frame.nChannels;
    m_PcmFormat.nSamplesPerSec  = Frame.nSampleRate;
    m_PcmFormat.wBitsPerSample  = 16;
    m_PcmFormat.nBlockAlign     = (WORD)(Frame.nChannels * 2);
    m_PcmFormat.nAvgBytesPerSec = Frame.nSampleRate * m_PcmFormat.nBlockAlign;
    m_PcmFormat.cbSize          = 0;

    if (acmStreamOpen(&m_hStream, NULL, &Mp3Format.wfx, &m_PcmFormat, NULL, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0)
    {
        m_hStream = NULL;
        return false;
    }
    m_Scratch.resize(SCRATCH_BYTES);
    return true;
}

DWORD CMp3Decoder::Decode(const CMp3Stream &Stream, const BYTE *pFrames, BYTE *pOutput)
{
    if (!m_hStream) return 0;
    const DWORD nBlock = m_PcmFormat.nBlockAlign;
    const DWORD nWanted = Stream.m_nSampleCount * nBlock;
    DWORD nSkip = Stream.m_nSkipSamples * nBlock;
    DWORD nWritten = 0;

    // Every call either takes source bytes or gives PCM; once the source is used up, calls with no source
    // collect what the decoder still holds, until one gives nothing.
    DWORD nUsed = 0;
    bool bFirst = true;
    while (nWritten < nWanted)
    {
        const DWORD nSource = std::min(Stream.m_nFrameBytes - nUsed, SOURCE_CHUNK_BYTES);
        ACMSTREAMHEADER Header;
        memset(&Header, 0, sizeof(Header));
        Header.cbStruct    = sizeof(Header);
        Header.pbSrc       = const_cast<BYTE *>(pFrames + nUsed);
        Header.cbSrcLength = nSource;
        Header.pbDst       = m_Scratch.data();
        Header.cbDstLength = (DWORD)m_Scratch.size();
        if (acmStreamPrepareHeader(m_hStream, &Header, 0) != 0) break;
        DWORD nFlags = bFirst ? ACM_STREAMCONVERTF_START : 0;
        if (nUsed + nSource == Stream.m_nFrameBytes) nFlags |= ACM_STREAMCONVERTF_END;
        const MMRESULT Result = acmStreamConvert(m_hStream, &Header, nFlags);
        acmStreamUnprepareHeader(m_hStream, &Header, 0);
        if (Result != 0) break;
        bFirst = false;

        DWORD nGiven = std::min(Header.cbDstLengthUsed, Header.cbDstLength);
        const BYTE *pGiven = m_Scratch.data();
        const DWORD nCut = std::min(nSkip, nGiven);
        nSkip -= nCut;
        pGiven += nCut;
        nGiven -= nCut;
        const DWORD nCopy = std::min(nGiven, nWanted - nWritten);
        memcpy(pOutput + nWritten, pGiven, nCopy);
        nWritten += nCopy;

        const DWORD nTaken = std::min(Header.cbSrcLengthUsed, nSource);
        if (nTaken == 0 && Header.cbDstLengthUsed == 0)
        {
            // A decoder that takes nothing more of the source has reached what it cannot decode.
            if (nSource == 0) break;
            nUsed = Stream.m_nFrameBytes;
            continue;
        }
        nUsed += nTaken;
    }

    memset(pOutput + nWritten, 0, nWanted - nWritten);
    return nWritten / nBlock;
}

void CMp3Decoder::Close()
{
    if (m_hStream) acmStreamClose(m_hStream, 0);
    m_hStream = NULL;
}
