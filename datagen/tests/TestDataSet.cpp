#include "TestDataSet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stb_image.h>

#include "DataSet.h"

namespace fs = std::filesystem;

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
};
const size_t EXPECTED_FILE_COUNT = sizeof(EXPECTED_FILES) / sizeof(EXPECTED_FILES[0]);

namespace
{
    // A temporary folder that is removed when the test program ends.
    struct CTempDir
    {
        std::string strPath;

        explicit CTempDir(const char *pszName)
        {
            std::string strTemplate = (fs::temp_directory_path() / (std::string(pszName) + "-XXXXXX")).string();
            std::vector<char> Buffer(strTemplate.begin(), strTemplate.end());
            Buffer.push_back('\0');
            if (mkdtemp(Buffer.data()))
                strPath = Buffer.data();
        }
        ~CTempDir()
        {
            std::error_code Error;
            if (!strPath.empty())
                fs::remove_all(strPath, Error);
        }
    };

    std::string WriteDataSetInto(const CTempDir &Dir)
    {
        std::vector<std::string> Problems;
        bool bWritten = !Dir.strPath.empty() && WriteDataSet(Dir.strPath, Problems);
        for (const std::string &strProblem : Problems)
            ADD_FAILURE() << strProblem;
        return bWritten ? Dir.strPath : std::string();
    }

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
    static CTempDir Dir("datagen-tests");
    static const std::string strDir = WriteDataSetInto(Dir);
    return strDir;
}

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
    unsigned char *pPixels = stbi_load_from_memory(Bytes.data(), int(Bytes.size()), &Image.nWidth, &Image.nHeight,
                                                   &Image.nChannelsInFile, 4);
    if (!pPixels)
        return false;
    Image.Rgba.assign(pPixels, pPixels + size_t(Image.nWidth) * Image.nHeight * 4);
    stbi_image_free(pPixels);
    return true;
}

TEST(DataSet, WritesExactlyTheProgramsFilesAndTheSameBytesOnEveryRun)
{
    ASSERT_FALSE(DataDir().empty());
    std::map<std::string, std::vector<uint8_t>> First = FilesUnder(DataDir());

    std::vector<std::string> Expected, Written;
    for (size_t i = 0; i < EXPECTED_FILE_COUNT; ++i)
        Expected.push_back(EXPECTED_FILES[i].pszPath);
    for (const auto &File : First)
        Written.push_back(File.first);
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Written, Expected);

    CTempDir Again("datagen-again");
    ASSERT_FALSE(WriteDataSetInto(Again).empty());
    std::map<std::string, std::vector<uint8_t>> Second = FilesUnder(Again.strPath);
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
    EXPECT_FALSE(WriteDataSet(Dir.strPath, Problems));
    ASSERT_FALSE(Problems.empty());
    EXPECT_NE(Problems[0].find("Data/HeightMap.raw"), std::string::npos) << Problems[0];
}
