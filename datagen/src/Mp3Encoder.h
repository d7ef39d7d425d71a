#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Stereo sound as the generator makes it: one float per sample and channel, -1..1.
struct CStereo
{
    std::vector<float> Left;
    std::vector<float> Right;
};

const int MP3_SAMPLE_RATE   = 44100;
const int MP3_BITRATE_KBPS  = 128;
const int MP3_FRAME_SAMPLES = 1152;     // samples per channel in one MPEG-1 layer III frame

// Encodes to a constant-bit-rate MPEG-1 layer III stream, 44.1 kHz joint stereo, with neither an ID3 tag
// nor an information frame: every frame holds sound, so a decoder that knows nothing of encoder delay
// still plays exactly the frames' samples. Returns an empty vector on failure.
std::vector<uint8_t> EncodeMp3(const CStereo &Sound);

bool WriteMp3(const CStereo &Sound, const std::string &strPath);
