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

// The short sounds (effects and speech) are mono at the program's own mixing rate, which is also the rate
// the speech synthesiser speaks at: MPEG-2 layer III, whose frames hold 576 samples.
const int SOUND_SAMPLE_RATE    = 22050;
const int SOUND_BITRATE_KBPS   = 64;
const int SOUND_FRAME_SAMPLES  = 576;

// Encodes to a constant-bit-rate MPEG-1 layer III stream, 44.1 kHz joint stereo, with neither an ID3 tag
// nor an information frame: every frame holds sound, so a decoder that knows nothing of encoder delay
// still plays exactly the frames' samples. Returns an empty vector on failure.
std::vector<uint8_t> EncodeMp3(const CStereo &Sound);

bool WriteMp3(const CStereo &Sound, const std::string &strPath);

// Encodes mono sound (-1..1 at SOUND_SAMPLE_RATE) to a constant-bit-rate MPEG-2 layer III stream whose
// first frame is LAME's information frame: it gives the encoder's delay and padding, so that a player
// that reads it starts the sound at once instead of after the encoder's priming. Empty on failure.
std::vector<uint8_t> EncodeMonoMp3(const std::vector<float> &Sound);

bool WriteMonoMp3(const std::vector<float> &Sound, const std::string &strPath);
