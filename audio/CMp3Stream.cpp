#include "audio/CMp3Stream.h"

#include <cstring>

namespace {

// The longest sound a sample may hold: ten minutes, whatever the file's header or tags claim.
const DWORD MAX_DECODED_SECONDS = 600;

// Layer III decoders give their output this many samples late; encoders count their delay without it.
const DWORD DECODER_DELAY = 529;

const DWORD ID3V2_HEADER_BYTES = 10;
const DWORD ID3V2_FOOTER_BYTES = 10;
const BYTE  ID3V2_FLAG_FOOTER  = 0x10;
const DWORD ID3V1_TAG_BYTES    = 128;
const DWORD FRAME_HEADER_BYTES = 4;

// Bit rates in kbit/s by the header's bit-rate index; 0 (free format) and 15 are not allowed.
const DWORD BIT_RATES_MPEG1[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
const DWORD BIT_RATES_MPEG2[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
const DWORD SAMPLE_RATES_MPEG1[3] = { 44100, 48000, 32000 };

// The fields of a Xing or Info frame that come before the LAME extension, by the bits of its flags word.
const DWORD XING_FLAG_FRAMES  = 0x1;
const DWORD XING_FLAG_BYTES   = 0x2;
const DWORD XING_FLAG_TOC     = 0x4;
const DWORD XING_FLAG_QUALITY = 0x8;
const DWORD XING_TOC_BYTES    = 100;
// In the LAME extension: the 12-bit encoder delay and padding follow the version text and six more fields.
const DWORD LAME_DELAY_OFFSET = 21;
const DWORD LAME_EXTENSION_BYTES = 24;
// Fraunhofer's info frame sits at a fixed place after the header.
const DWORD VBRI_OFFSET = 36;

DWORD ReadBigEndian32(const BYTE *p)
{
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3];
}

bool SameFormat(const MP3_FRAME_HEADER &a, const MP3_FRAME_HEADER &b)
{
    return a.Version == b.Version && a.nSampleRate == b.nSampleRate && a.nChannels == b.nChannels;
}

} // namespace

CMp3Stream::CMp3Stream()
{
    memset(&m_FirstFrame, 0, sizeof(m_FirstFrame));
    m_nFrameBytes      = 0;
    m_nFrameCount      = 0;
    m_nSkipSamples     = 0;
    m_nSampleCount     = 0;
    m_bHasEncoderDelay = false;
    m_nEncoderDelay    = 0;
    m_nEncoderPadding  = 0;
    m_nInfoFrameCount  = 0;
}

CMp3Stream::~CMp3Stream()
{
}

bool CMp3Stream::ReadFrameHeader(const BYTE *pHeader, MP3_FRAME_HEADER *pFrame)
{
    // Eleven sync bits, then version, layer (01 is layer III) and the protection bit.
    if (pHeader[0] != 0xFF || (pHeader[1] & 0xE0) != 0xE0) return false;
    const DWORD nVersionBits = (pHeader[1] >> 3) & 0x3;
    const DWORD nLayerBits   = (pHeader[1] >> 1) & 0x3;
    if (nVersionBits == 1 || nLayerBits != 1) return false;

    const DWORD nBitRateIndex    = pHeader[2] >> 4;
    const DWORD nSampleRateIndex = (pHeader[2] >> 2) & 0x3;
    const DWORD nPadding         = (pHeader[2] >> 1) & 0x1;
    const DWORD nChannelMode     = pHeader[3] >> 6;
    const DWORD nEmphasis        = pHeader[3] & 0x3;
    if (nBitRateIndex == 0 || nBitRateIndex == 15 || nSampleRateIndex == 3 || nEmphasis == 2) return false;

    const MP3_VERSION Version = (MP3_VERSION)nVersionBits;
    const bool bMpeg1 = (Version == MP3_VERSION_1);
    pFrame->Version     = Version;
    pFrame->nBitRate    = (bMpeg1 ? BIT_RATES_MPEG1 : BIT_RATES_MPEG2)[nBitRateIndex] * 1000;
    pFrame->nSampleRate = SAMPLE_RATES_MPEG1[nSampleRateIndex] / (bMpeg1 ? 1 : Version == MP3_VERSION_2 ? 2 : 4);
    pFrame->nChannels   = (nChannelMode == 3) ? 1 : 2;
    pFrame->nSamplesPerFrame = bMpeg1 ? 1152 : 576;
    // Bytes per frame: samples per frame / 8 bits times the bit rate over the sample rate.
    pFrame->nFrameBytes = (bMpeg1 ? 144 : 72) * pFrame->nBitRate / pFrame->nSampleRate + nPadding;
    if (bMpeg1) pFrame->nSideInfoBytes = (pFrame->nChannels == 1) ? 17 : 32;
    else        pFrame->nSideInfoBytes = (pFrame->nChannels == 1) ? 9 : 17;
    return true;
}

bool CMp3Stream::Parse(BYTE *pData, DWORD nSize)
{
    DWORD nBegin = 0, nEnd = nSize;
    if (!SkipId3v2Tag(pData, nSize, &nBegin)) return false;
    if (nEnd - nBegin >= ID3V1_TAG_BYTES && memcmp(pData + nEnd - ID3V1_TAG_BYTES, "TAG", 3) == 0)
        nEnd -= ID3V1_TAG_BYTES;

    DWORD nPos = FindFrame(pData, nBegin, nEnd, NULL);
    if (nPos >= nEnd) return false;
    MP3_FRAME_HEADER Frame;
    ReadFrameHeader(pData + nPos, &Frame);
    if (ReadInfoFrame(pData + nPos, Frame)) nPos += Frame.nFrameBytes;
    const MP3_FRAME_HEADER Format = Frame;

    // Frames follow one another; where one does not, the data is damaged and the walk picks up again at
    // the next frame that a second one confirms. The frames move down over what was skipped.
    const unsigned long long nMaxSamples = (unsigned long long)MAX_DECODED_SECONDS * Format.nSampleRate;
    m_nFrameBytes = 0;
    m_nFrameCount = 0;
    while (nPos < nEnd)
    {
        if (!IsFrameAt(pData, nPos, nEnd, &Format, &Frame))
        {
            nPos = FindFrame(pData, nPos + 1, nEnd, &Format);
            continue;
        }
        memmove(pData + m_nFrameBytes, pData + nPos, Frame.nFrameBytes);
        m_nFrameBytes += Frame.nFrameBytes;
        nPos += Frame.nFrameBytes;
        if ((unsigned long long)++m_nFrameCount * Format.nSamplesPerFrame > nMaxSamples) return false;
    }
    if (m_nFrameCount == 0) return false;

    ReadFrameHeader(pData, &m_FirstFrame);
    CutEncoderPadding();
    return true;
}

bool CMp3Stream::SkipId3v2Tag(const BYTE *pData, DWORD nSize, DWORD *pnTagBytes) const
{
    *pnTagBytes = 0;
    if (nSize < ID3V2_HEADER_BYTES || memcmp(pData, "ID3", 3) != 0) return true;
    if (pData[3] == 0xFF || pData[4] == 0xFF) return true;
    for (int i = 6; i < 10; ++i) if (pData[i] & 0x80) return true;

    // The size is stored seven bits to a byte and leaves out the header and the footer.
    const DWORD nBody = ((DWORD)pData[6] << 21) | ((DWORD)pData[7] << 14) | ((DWORD)pData[8] << 7) | pData[9];
    const DWORD nTag = ID3V2_HEADER_BYTES + nBody + ((pData[5] & ID3V2_FLAG_FOOTER) ? ID3V2_FOOTER_BYTES : 0);
    if (nTag > nSize) return false;
    *pnTagBytes = nTag;
    return true;
}

bool CMp3Stream::IsFrameAt(const BYTE *pData, DWORD nPos, DWORD nEnd, const MP3_FRAME_HEADER *pMatch,
                           MP3_FRAME_HEADER *pFrame) const
{
    if (nEnd - nPos < FRAME_HEADER_BYTES || !ReadFrameHeader(pData + nPos, pFrame)) return false;
    if (pMatch && !SameFormat(*pFrame, *pMatch)) return false;
    return pFrame->nFrameBytes <= nEnd - nPos;
}

DWORD CMp3Stream::FindFrame(const BYTE *pData, DWORD nFrom, DWORD nEnd, const MP3_FRAME_HEADER *pMatch) const
{
    // Sync bits also turn up inside audio data: a frame counts only when the next one starts right after
    // it, or when it ends exactly where the data does.
    MP3_FRAME_HEADER Frame, Next;
    for (DWORD nPos = nFrom; nPos < nEnd; ++nPos)
    {
        if (!IsFrameAt(pData, nPos, nEnd, pMatch, &Frame)) continue;
        const DWORD nNext = nPos + Frame.nFrameBytes;
        if (nNext == nEnd) return nPos;
        if (nEnd - nNext >= FRAME_HEADER_BYTES && ReadFrameHeader(pData + nNext, &Next) && SameFormat(Next, Frame))
            return nPos;
    }
    return nEnd;
}

bool CMp3Stream::ReadInfoFrame(const BYTE *pFrame, const MP3_FRAME_HEADER &Header)
{
    const DWORD nEnd = Header.nFrameBytes;
    if (nEnd >= VBRI_OFFSET + 4 && memcmp(pFrame + VBRI_OFFSET, "VBRI", 4) == 0) return true;

    DWORD nPos = FRAME_HEADER_BYTES + Header.nSideInfoBytes;
    if (nEnd < nPos + 8) return false;
    if (memcmp(pFrame + nPos, "Xing", 4) != 0 && memcmp(pFrame + nPos, "Info", 4) != 0) return false;
    const DWORD nFlags = ReadBigEndian32(pFrame + nPos + 4);
    nPos += 8;

    // The fields are there only as far as the frame holds them.
    if (nFlags & XING_FLAG_FRAMES)
    {
        if (nEnd < nPos + 4) return true;
        m_nInfoFrameCount = ReadBigEndian32(pFrame + nPos);
        nPos += 4;
    }
    if (nFlags & XING_FLAG_BYTES)   nPos += 4;
    if (nFlags & XING_FLAG_TOC)     nPos += XING_TOC_BYTES;
    if (nFlags & XING_FLAG_QUALITY) nPos += 4;
    if (nEnd < nPos + LAME_EXTENSION_BYTES || memcmp(pFrame + nPos, "LAME", 4) != 0) return true;

    const BYTE *pDelay = pFrame + nPos + LAME_DELAY_OFFSET;
    m_nEncoderDelay   = ((DWORD)pDelay[0] << 4) | (pDelay[1] >> 4);
    m_nEncoderPadding = ((DWORD)(pDelay[1] & 0x0F) << 8) | pDelay[2];
    m_bHasEncoderDelay = true;
    return true;
}

void CMp3Stream::CutEncoderPadding()
{
    const DWORD nTotal = m_nFrameCount * m_FirstFrame.nSamplesPerFrame;
    m_nSkipSamples = 0;
    m_nSampleCount = nTotal;
    if (!m_bHasEncoderDelay) return;

    // A delay and padding that leave nothing are not believed.
    const DWORD nSkip = m_nEncoderDelay + DECODER_DELAY;
    if (nSkip >= nTotal || m_nEncoderDelay + m_nEncoderPadding >= nTotal) return;
    m_nSkipSamples = nSkip;
    m_nSampleCount = nTotal - nSkip;

    // The padding lies after the last frame the encoder wrote: when frames are missing, that end is gone.
    const bool bWhole = (m_nInfoFrameCount == 0 || m_nInfoFrameCount == m_nFrameCount);
    const DWORD nEncoded = nTotal - m_nEncoderDelay - m_nEncoderPadding;
    if (bWhole && nEncoded < m_nSampleCount) m_nSampleCount = nEncoded;
}
