/*
 * Turns float samples into MP3 data with LAME and optionally writes them to disk. The stereo and
 * mono entry points differ only in their settings and input checks; both hand over to Encode,
 * which configures one encoder, feeds it, flushes it and closes it. An empty vector means failure,
 * and the writers test for it before they touch the file.
 */
#include "Mp3Encoder.h"

#include <lame/lame.h>

#include "Files.h"

namespace
{
    struct CEncoding
    {
        int        nSampleRate;
        int        nBitRateKbps;
        MPEG_mode  Mode;
        bool       bInfoFrame;
    };

    // Feeds the channels (pRight NULL for mono) through LAME in chunks and collects the stream.
    std::vector<uint8_t> Encode(const CEncoding &Encoding, const float *pLeft, const float *pRight, size_t nSamples)
    {
        std::vector<uint8_t> Mp3;
        lame_global_flags *pLame = lame_init();
        if (!pLame)
            return Mp3;
        lame_set_in_samplerate(pLame, Encoding.nSampleRate);
        lame_set_out_samplerate(pLame, Encoding.nSampleRate);
        lame_set_num_channels(pLame, pRight ? 2 : 1);
        lame_set_mode(pLame, Encoding.Mode);
        lame_set_VBR(pLame, vbr_off);
        lame_set_brate(pLame, Encoding.nBitRateKbps);
        lame_set_quality(pLame, 2);
        // LAME writes this frame by default, so it has to be switched off explicitly for the
        // music.
        lame_set_bWriteVbrTag(pLame, Encoding.bInfoFrame ? 1 : 0);
        if (lame_init_params(pLame) < 0)
        {
            lame_close(pLame);
            return Mp3;
        }

        const int CHUNK = 8192;
        // LAME's worst case for one chunk, here 17440 bytes; the flush and the information frame
        // reuse the buffer.
        std::vector<unsigned char> Buffer(size_t(1.25 * CHUNK + 7200));
        bool bFailed = false;
        for (size_t nAt = 0; nAt < nSamples && !bFailed; nAt += CHUNK)
        {
            int nCount = int(std::min<size_t>(CHUNK, nSamples - nAt));
            // Mono takes its one channel as the left; LAME does not read the right then.
            int nBytes = lame_encode_buffer_ieee_float(pLame, pLeft + nAt, pRight ? pRight + nAt : pLeft + nAt, nCount,
                                                       Buffer.data(), int(Buffer.size()));
            // Only a negative count is an error; 0 is normal while LAME is still gathering samples
            // for a frame.
            bFailed = nBytes < 0;
            if (!bFailed)
                Mp3.insert(Mp3.end(), Buffer.begin(), Buffer.begin() + nBytes);
        }
        int nBytes = bFailed ? -1 : lame_encode_flush(pLame, Buffer.data(), int(Buffer.size()));
        if (nBytes < 0)
            Mp3.clear();
        else
            Mp3.insert(Mp3.end(), Buffer.begin(), Buffer.begin() + nBytes);

        // LAME left room for the information frame at the stream's start; it is known only now.
        if (Encoding.bInfoFrame && !Mp3.empty())
        {
            // This has to come after the flush and before lame_close. The result can be the size
            // needed rather than the size copied, hence the check against the buffer.
            size_t nTag = lame_get_lametag_frame(pLame, Buffer.data(), Buffer.size());
            if (nTag == 0 || nTag > Mp3.size() || nTag > Buffer.size())
                Mp3.clear();
            else
                std::copy(Buffer.begin(), Buffer.begin() + nTag, Mp3.begin());
        }
        lame_close(pLame);
        return Mp3;
    }
}

std::vector<uint8_t> EncodeMp3(const CStereo &Sound)
{
    const CEncoding MUSIC = { MP3_SAMPLE_RATE, MP3_BITRATE_KBPS, JOINT_STEREO, false };
    // Encode takes one sample count for both channels, so unequal lengths could read past the
    // shorter one.
    if (Sound.Right.size() != Sound.Left.size())
        return std::vector<uint8_t>();
    return Encode(MUSIC, Sound.Left.data(), Sound.Right.data(), Sound.Left.size());
}

bool WriteMp3(const CStereo &Sound, const std::string &strPath)
{
    std::vector<uint8_t> Mp3 = EncodeMp3(Sound);
    return !Mp3.empty() && WriteFileBytes(strPath, Mp3.data(), Mp3.size());
}

std::vector<uint8_t> EncodeMonoMp3(const std::vector<float> &Sound)
{
    const CEncoding SHORT_SOUND = { SOUND_SAMPLE_RATE, SOUND_BITRATE_KBPS, MONO, true };
    if (Sound.empty())
        return std::vector<uint8_t>();
    // The null right channel makes Encode set up a single channel.
    return Encode(SHORT_SOUND, Sound.data(), nullptr, Sound.size());
}

bool WriteMonoMp3(const std::vector<float> &Sound, const std::string &strPath)
{
    std::vector<uint8_t> Mp3 = EncodeMonoMp3(Sound);
    return !Mp3.empty() && WriteFileBytes(strPath, Mp3.data(), Mp3.size());
}
