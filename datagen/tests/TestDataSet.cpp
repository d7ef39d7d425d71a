/*
 * Writes the generated data set into a temporary folder and reads it back for the tests as raw
 * bytes, decoded images or decoded sound. DataDir does the writing on its first call and returns
 * the same path from then on. ReadFile, DecodeImage and DataDir report failure through their
 * results (no bytes, false, an empty path), so callers have to check them. The tests at the end
 * look at the set as a whole: its list of files, its repeatability, and the problems reported when
 * a folder cannot be written.
 */
#include "TestDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <map>
#include <stb_image.h>

#include "DataSet.h"

namespace fs = std::filesystem;

// The order here does not matter to the file list test, which sorts the paths, but each path must
// be relative, use forward slashes and appear once. The extern declaration in the header makes
// this const array visible to the other test files.
const CExpectedFile EXPECTED_FILES[] = {
    { "Data/HeightMap.raw",             false },
    { "Data/Base_Texture_BigPoint.jpg", false },
    { "Data/Detail_Texture.jpg",        false },
    { "Data/Water_Texture.jpg",         false },
    { "Data/skyscraperwall.jpg",        false },
    { "Data/skyscraperwall2.jpg",       false },
    { "Data/tree.png",                  true  },
    { "Data/preservativ.png",           true  },
    { "Data/rain.png",                  true  },
    { "Data/tree3.png",                 true  },
    { "Data/beard.jpg",                 false },
    { "Data/krilo_right.png",           true  },
    { "Data/krilo_left.png",            true  },
    { "Data/weads4.png",                true  },
    { "Data/weads5.png",                true  },
    { "Data/flower1.png",               true  },
    { "Data/flower2.png",               true  },
    { "Data/flower3.png",               true  },
    { "Data/SkyBox_Front.jpg",          false },
    { "Data/SkyBox_Back.jpg",           false },
    { "Data/SkyBox_Left.jpg",           false },
    { "Data/SkyBox_Right.jpg",          false },
    { "Data/SkyBox_Top.jpg",            false },
    { "Data/SkyBox_Bottom.jpg",         false },
    { "music/1.mp3",                    false },
    { "music/diving_short.mp3",         false },
    { "music/shagi_trava_short.mp3",    false },
    { "music/swim_short.mp3",           false },
    { "music/breathe_short.mp3",        false },
    { "music/kashel_short.mp3",         false },
    { "music/poperhnulsya.mp3",         false },
    { "music/smeh_short1.mp3",          false },
    { "music/smeh_short2.mp3",          false },
    { "music/jump_small2.mp3",          false },
    { "speech/mp3/1.mp3",               false },
    { "speech/mp3/2.mp3",               false },
    { "speech/mp3/3.mp3",               false },
    { "speech/mp3/4.mp3",               false },
    { "speech/mp3/5.mp3",               false },
    { "speech/mp3/6.mp3",               false },
    { "speech/mp3/7.mp3",               false },
    { "speech/mp3/8.mp3",               false },
    { "speech/mp3/9.mp3",               false },
    { "speech/mp3/10.mp3",              false },
    { "speech/mp3/11.mp3",              false },
    { "speech/mp3/12.mp3",              false },
    { "speech/mp3/13.mp3",              false },
    { "speech/mp3/14.mp3",              false },
    { "speech/mp3/15.mp3",              false },
    { "speech/mp3/16.mp3",              false },
    { "speech/mp3/17.mp3",              false },
    { "speech/mp3/ostanki_pogibshey.mp3",         false },
    { "speech/mp3/kak_zabratsa_na_neboskreb.mp3", false },
};
const size_t EXPECTED_FILE_COUNT = sizeof(EXPECTED_FILES) / sizeof(EXPECTED_FILES[0]);

namespace
{
    // A temporary folder that is removed when the test program ends.
    struct CTempDir
    {
        // Empty when the folder could not be made.
        std::string strPath;

        // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy of
        // the template.
        explicit CTempDir(const char *pszName)
        {
            std::string strTemplate = (fs::temp_directory_path() / (std::string(pszName) + "-XXXXXX")).string();
            std::vector<char> Buffer(strTemplate.begin(), strTemplate.end());
            Buffer.push_back('\0');
            if (mkdtemp(Buffer.data()))
                strPath = Buffer.data();
        }
        // The error code overload reports a failed removal through Error instead of throwing out
        // of the destructor. Pass this type by reference, since destroying a copy would delete the
        // folder too.
        ~CTempDir()
        {
            std::error_code Error;
            if (!strPath.empty())
                fs::remove_all(strPath, Error);
        }
    };

    // Returns the folder, or an empty string if it does not exist or the writing failed. Each
    // problem also becomes a failure of the test that is running.
    std::string WriteDataSetInto(const CTempDir &Dir)
    {
        std::vector<std::string> Problems;
        bool bWritten = !Dir.strPath.empty() && WriteDataSet(Dir.strPath, Problems);
        for (const std::string &strProblem : Problems)
            ADD_FAILURE() << strProblem;
        return bWritten ? Dir.strPath : std::string();
    }

    // Keys are paths relative to strDir with forward slashes, the form EXPECTED_FILES uses, so the
    // two can be compared directly.
    std::map<std::string, std::vector<uint8_t>> FilesUnder(const std::string &strDir)
    {
        std::map<std::string, std::vector<uint8_t>> Files;
        for (const fs::directory_entry &Entry : fs::recursive_directory_iterator(strDir))
            if (Entry.is_regular_file())
                Files[fs::relative(Entry.path(), strDir).generic_string()] = ReadFile(Entry.path().string());
        return Files;
    }
}

const std::string &DataDir()
{
    // Both statics are set up on the first call, the folder before the data set, and the folder
    // goes when the program exits. A failed write is not tried again: the path stays empty for the
    // rest of the run.
    static CTempDir Dir("datagen-tests");
    static const std::string strDir = WriteDataSetInto(Dir);
    return strDir;
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<uint8_t> ReadFile(const std::string &strPath)
{
    std::vector<uint8_t> Bytes;
    if (FILE *pFile = std::fopen(strPath.c_str(), "rb"))
    {
        uint8_t Buffer[65536];
        size_t n;
        while ((n = std::fread(Buffer, 1, sizeof(Buffer), pFile)) > 0)
            Bytes.insert(Bytes.end(), Buffer, Buffer + n);
        std::fclose(pFile);
    }
    return Bytes;
}

bool DecodeImage(const std::string &strPath, CDecodedImage &Image)
{
    std::vector<uint8_t> Bytes = ReadFile(strPath);
    // The 4 asks for RGBA whatever the file holds, while nChannelsInFile still receives the file's
    // own count. That lets a test tell a three-channel JPEG from an RGBA sprite.
    unsigned char *pPixels = stbi_load_from_memory(Bytes.data(), int(Bytes.size()), &Image.nWidth, &Image.nHeight,
                                                   &Image.nChannelsInFile, 4);
    if (!pPixels)
        return false;
    // Widening to size_t before multiplying keeps the byte count out of int range limits. The
    // pixels are copied because the decoder's buffer has to be given back to stb_image.
    Image.Rgba.assign(pPixels, pPixels + size_t(Image.nWidth) * Image.nHeight * 4);
    stbi_image_free(pPixels);
    return true;
}

CStereo DecodeMp3(const std::vector<uint8_t> &Mp3, int *pnSampleRate)
{
    // The decoder takes the whole stream at once and gives one frame a call. A call that gives nothing
    // has read a header, skipped an information frame or run out; a few in a row mean the end.
    const int EMPTY_CALLS_AT_THE_END = 4;
    CStereo Sound;
    hip_t pHip = hip_decode_init();
    // 1152 samples per channel is the most one layer III frame holds.
    std::vector<short> Left(1152), Right(1152);
    mp3data_struct Info = {};
    int nSamples = hip_decode1_headers(pHip, const_cast<unsigned char *>(Mp3.data()), Mp3.size(), Left.data(),
                                       Right.data(), &Info);
    // The body handles the result of the call before it, and the step then asks for the next frame
    // with no new input, draining what the decoder has buffered. A negative result is an error and
    // ends the loop, keeping the samples decoded so far.
    for (int nEmpty = 0; nSamples >= 0 && nEmpty < EMPTY_CALLS_AT_THE_END;
         nSamples = hip_decode1_headers(pHip, nullptr, 0, Left.data(), Right.data(), &Info))
    {
        nEmpty = nSamples > 0 ? 0 : nEmpty + 1;
        for (int i = 0; i < nSamples; ++i)
        {
            // Scales 16-bit samples to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384
            // gives 0.5.
            Sound.Left.push_back(Left[i] / 32768.0f);
            Sound.Right.push_back((Info.stereo == 2 ? Right[i] : Left[i]) / 32768.0f);
        }
    }
    hip_decode_exit(pHip);
    // The rate is 0 if no frame header was ever read.
    if (pnSampleRate)
        *pnSampleRate = Info.header_parsed ? Info.samplerate : 0;
    return Sound;
}

// The range must lie inside both channels, as nothing here checks it. The divisor counts both: 220
// samples of 0.5 on each side sum to 110, and 110 / 440 = 0.25, whose root is 0.5 again. A count
// of zero gives 0 rather than a division by zero.
float Rms(const CStereo &Sound, size_t nFirst, size_t nCount)
{
    double fSum = 0.0;
    for (size_t i = nFirst; i < nFirst + nCount; ++i)
        fSum += Sound.Left[i] * Sound.Left[i] + Sound.Right[i] * Sound.Right[i];
    return nCount ? float(std::sqrt(fSum / (2.0 * nCount))) : 0.0f;
}

TEST(DataSet, WritesExactlyTheProgramsFilesAndTheSameBytesOnEveryRun)
{
    ASSERT_FALSE(DataDir().empty());
    std::map<std::string, std::vector<uint8_t>> First = FilesUnder(DataDir());

    std::vector<std::string> Expected, Written;
    for (size_t i = 0; i < EXPECTED_FILE_COUNT; ++i)
        Expected.push_back(EXPECTED_FILES[i].pszPath);
    // The map hands out its keys in sorted order, so only Expected needs sorting.
    for (const auto &File : First)
        Written.push_back(File.first);
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Written, Expected);

    CTempDir Again("datagen-again");
    ASSERT_FALSE(WriteDataSetInto(Again).empty());
    std::map<std::string, std::vector<uint8_t>> Second = FilesUnder(Again.strPath);
    // A file absent from the second run is looked up as an empty entry, and so differs from any
    // first copy that has bytes.
    for (const auto &File : First)
        EXPECT_TRUE(Second[File.first] == File.second) << File.first << " differs between two runs";
}

TEST(DataSet, ReportsAFolderItCannotWriteTo)
{
    CTempDir Dir("datagen-blocked");
    ASSERT_FALSE(Dir.strPath.empty());
    // A file where the Data folder should be: nothing under Data/ can be created.
    std::FILE *pFile = std::fopen((Dir.strPath + "/Data").c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fclose(pFile);

    std::vector<std::string> Problems;
    // Called directly, because WriteDataSetInto would turn the problems expected here into test
    // failures.
    EXPECT_FALSE(WriteDataSet(Dir.strPath, Problems));
    ASSERT_FALSE(Problems.empty());
    EXPECT_NE(Problems[0].find("Data/HeightMap.raw"), std::string::npos) << Problems[0];
}
