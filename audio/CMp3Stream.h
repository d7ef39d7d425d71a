// The layer III audio frames of an MP3 file, found in the file's bytes before anything is decoded: ID3
// tags are skipped, every frame is checked against the first one, damaged stretches are skipped and a
// frame cut off by the end of the data is dropped, so the decoder never reads a byte that is not there.
// A LAME info frame at the start is not audio: it gives the encoder's delay and padding, which are cut
// from the decoded sound so that a looping sample meets its own start without a gap.
#pragma once

#include <windows.h>

// MPEG version of a frame header, from its two version bits.
enum MP3_VERSION { MP3_VERSION_25 = 0, MP3_VERSION_2 = 2, MP3_VERSION_1 = 3 };

// One decoded frame header of layer III.
struct MP3_FRAME_HEADER
{
    MP3_VERSION Version;
    DWORD       nBitRate;           // bits per second
    DWORD       nSampleRate;        // samples per second
    WORD        nChannels;          // 1 or 2
    DWORD       nSamplesPerFrame;   // 1152 for MPEG-1, 576 for MPEG-2 and 2.5
    DWORD       nFrameBytes;        // the whole frame, header and padding byte included
    DWORD       nSideInfoBytes;     // bytes between the header and the frame's main data
};

class CMp3Stream
{
public:
             CMp3Stream();
    virtual ~CMp3Stream();

    // Finds the audio frames in the nSize bytes of pData and moves them together to the start of pData.
    // False when there is no frame, a tag runs past the end, or the sound is longer than allowed.
    bool     Parse(BYTE *pData, DWORD nSize);

    static bool ReadFrameHeader(const BYTE *pHeader, MP3_FRAME_HEADER *pFrame);

    MP3_FRAME_HEADER m_FirstFrame;  // the first audio frame; every other frame has its version, rate and channels
    DWORD    m_nFrameBytes;         // bytes of audio frames at the start of the data after Parse
    DWORD    m_nFrameCount;         // audio frames there
    DWORD    m_nSkipSamples;        // samples per channel at the start of the decoded sound that the encoder added
    DWORD    m_nSampleCount;        // samples per channel that the sound keeps after the cut

private:
    bool     SkipId3v2Tag(const BYTE *pData, DWORD nSize, DWORD *pnTagBytes) const;
    DWORD    FindFrame(const BYTE *pData, DWORD nFrom, DWORD nEnd, const MP3_FRAME_HEADER *pMatch) const;
    bool     IsFrameAt(const BYTE *pData, DWORD nPos, DWORD nEnd, const MP3_FRAME_HEADER *pMatch,
                       MP3_FRAME_HEADER *pFrame) const;
    bool     ReadInfoFrame(const BYTE *pFrame, const MP3_FRAME_HEADER &Header);
    void     CutEncoderPadding();

    bool     m_bHasEncoderDelay;    // the info frame gave the encoder's delay and padding
    DWORD    m_nEncoderDelay;       // samples the encoder put before the sound
    DWORD    m_nEncoderPadding;     // samples the encoder put after it
    DWORD    m_nInfoFrameCount;     // audio frames the info frame counts; 0 when it does not say
};
