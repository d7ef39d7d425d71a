#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Mp3Encoder.h"

// The data set the tests look at, written once per test run into a fresh temporary folder.
const std::string &DataDir();

std::vector<uint8_t> ReadFile(const std::string &strPath);

// An image decoded with stb_image, always as 4 channels; nChannelsInFile is what the file holds.
struct CDecodedImage
{
    int                  nWidth = 0, nHeight = 0, nChannelsInFile = 0;
    std::vector<uint8_t> Rgba;

    const uint8_t *At(int x, int y) const { return &Rgba[(size_t(y) * nWidth + x) * 4]; }
};

// False when the file does not decode.
bool DecodeImage(const std::string &strPath, CDecodedImage &Image);

// Every file the program opens from its run directory, by the names it opens them with.
struct CExpectedFile
{
    const char *pszPath;
    bool        bSprite;    // a shape on transparent ground
};
extern const CExpectedFile EXPECTED_FILES[];
extern const size_t EXPECTED_FILE_COUNT;

// An MP3 decoded as a decoder that knows nothing of encoder delay or padding does it: every frame's
// samples, in order (LAME's information frame, which holds none, gives none). Mono comes out on both
// channels. pnSampleRate, when given, receives the stream's rate.
CStereo DecodeMp3(const std::vector<uint8_t> &Mp3, int *pnSampleRate = nullptr);

// Root mean square over both channels of nCount samples from nFirst on.
float Rms(const CStereo &Sound, size_t nFirst, size_t nCount);
