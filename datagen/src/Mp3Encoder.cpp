#include "Mp3Encoder.h"

#include <lame/lame.h>

#include "Files.h"

std::vector<uint8_t> EncodeMp3(const CStereo &Sound)
{
    std::vector<uint8_t> Mp3;
    lame_global_flags *pLame = lame_init();
    if (!pLame)
        return Mp3;
    lame_set_in_samplerate(pLame, MP3_SAMPLE_RATE);
    lame_set_out_samplerate(pLame, MP3_SAMPLE_RATE);
    lame_set_num_channels(pLame, 2);
    lame_set_mode(pLame, JOINT_STEREO);
    lame_set_VBR(pLame, vbr_off);
    lame_set_brate(pLame, MP3_BITRATE_KBPS);
    lame_set_quality(pLame, 2);
    lame_set_bWriteVbrTag(pLame, 0);
    if (lame_init_params(pLame) < 0)
    {
        lame_close(pLame);
        return Mp3;
    }

    const int CHUNK = 8192;
    std::vector<unsigned char> Buffer(size_t(1.25 * CHUNK + 7200));
    size_t nSamples = Sound.Left.size();
    bool bFailed = false;
    for (size_t nAt = 0; nAt < nSamples && !bFailed; nAt += CHUNK)
    {
        int nCount = int(std::min<size_t>(CHUNK, nSamples - nAt));
        int nBytes = lame_encode_buffer_ieee_float(pLame, Sound.Left.data() + nAt, Sound.Right.data() + nAt, nCount,
                                                   Buffer.data(), int(Buffer.size()));
        bFailed = nBytes < 0;
        if (!bFailed)
            Mp3.insert(Mp3.end(), Buffer.begin(), Buffer.begin() + nBytes);
    }
    int nBytes = bFailed ? -1 : lame_encode_flush(pLame, Buffer.data(), int(Buffer.size()));
    if (nBytes < 0)
        Mp3.clear();
    else
        Mp3.insert(Mp3.end(), Buffer.begin(), Buffer.begin() + nBytes);
    lame_close(pLame);
    return Mp3;
}

bool WriteMp3(const CStereo &Sound, const std::string &strPath)
{
    std::vector<uint8_t> Mp3 = EncodeMp3(Sound);
    return !Mp3.empty() && WriteFileBytes(strPath, Mp3.data(), Mp3.size());
}
