// Decodes the frames that CMp3Stream found into 16-bit PCM through the system's ACM MP3 decoder (the one
// Windows ships, and Wine's in its place), in one pass at load time.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
#include <vector>

#include "audio/CMp3Stream.h"

class CMp3Decoder
{
public:
             CMp3Decoder();
    virtual ~CMp3Decoder();

    // Opens a decoder for the stream's format; fills m_PcmFormat.
    bool     Open(const CMp3Stream &Stream);
    // Decodes the stream's frames (pFrames, as Parse left them) and writes the stream's m_nSampleCount
    // samples to pOutput (m_PcmFormat.nBlockAlign bytes each), leaving out the first m_nSkipSamples.
    // Where the decoder gives fewer, the rest is silence. Returns the samples written, 0 on failure.
    DWORD    Decode(const CMp3Stream &Stream, const BYTE *pFrames, BYTE *pOutput);
    void     Close();

    WAVEFORMATEX m_PcmFormat;       // the decoded sound: the stream's rate and channels, 16 bits

private:
    HACMSTREAM m_hStream;
    std::vector<BYTE> m_Scratch;    // what one conversion call gives, before it is cut and copied
};
