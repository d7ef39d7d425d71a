#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "HeightMap.h"
#include "TestDataSet.h"

namespace
{
    bool IsPowerOfTwo(int n)
    {
        return n > 0 && (n & (n - 1)) == 0;
    }

    bool EndsWith(const std::string &s, const char *pszEnd)
    {
        return s.size() >= std::strlen(pszEnd) && s.compare(s.size() - std::strlen(pszEnd), std::string::npos, pszEnd) == 0;
    }

    float Channel(const CDecodedImage &Image, int x, int y, int c)
    {
        return Image.At(x, y)[c] / 255.0f;
    }

    // How far apart, on average, two lines of texels are (x0 == x1 for columns, else rows).
    float LineDifference(const CDecodedImage &Image, bool bColumns, int a, int b)
    {
        int nLength = bColumns ? Image.nHeight : Image.nWidth;
        double fSum = 0.0;
        for (int i = 0; i < nLength; ++i)
            for (int c = 0; c < 3; ++c)
            {
                const uint8_t *p = bColumns ? Image.At(a, i) : Image.At(i, a);
                const uint8_t *q = bColumns ? Image.At(b, i) : Image.At(i, b);
                fSum += std::abs(int(p[c]) - int(q[c]));
            }
        return float(fSum / (nLength * 3));
    }
}

TEST(Textures, EveryImageLoadsWithPowerOfTwoSidesAndSpritesStandOnTransparentGround)
{
    for (size_t i = 0; i < EXPECTED_FILE_COUNT; ++i)
    {
        std::string strName = EXPECTED_FILES[i].pszPath;
        bool bPng = EndsWith(strName, ".png");
        if (!bPng && !EndsWith(strName, ".jpg"))
            continue;
        std::string strPath = DataDir() + "/" + strName;
        std::vector<uint8_t> Bytes = ReadFile(strPath);
        ASSERT_GT(Bytes.size(), 33u) << strName;

        CDecodedImage Image;
        ASSERT_TRUE(DecodeImage(strPath, Image)) << strName;
        EXPECT_TRUE(IsPowerOfTwo(Image.nWidth) && IsPowerOfTwo(Image.nHeight)) << strName << " is " << Image.nWidth << " x " << Image.nHeight;

        if (!bPng)
        {
            // A baseline JPEG: SOI marker, and a frame header the loader can read.
            EXPECT_TRUE(Bytes[0] == 0xFF && Bytes[1] == 0xD8) << strName;
            EXPECT_EQ(Image.nChannelsInFile, 3) << strName;
            continue;
        }

        // PNG IHDR: 8 bits per channel, colour type 6 (RGBA); 16-bit files do not load in the program.
        EXPECT_EQ(std::memcmp(Bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0) << strName;
        EXPECT_EQ(std::memcmp(Bytes.data() + 12, "IHDR", 4), 0) << strName;
        EXPECT_EQ(Bytes[24], 8) << strName << ": bit depth";
        EXPECT_EQ(Bytes[25], 6) << strName << ": colour type";

        ASSERT_TRUE(EXPECTED_FILES[i].bSprite) << strName;
        int w = Image.nWidth - 1, h = Image.nHeight - 1;
        for (auto Corner : { std::make_pair(0, 0), std::make_pair(w, 0), std::make_pair(0, h), std::make_pair(w, h) })
            EXPECT_EQ(Image.At(Corner.first, Corner.second)[3], 0) << strName << " corner " << Corner.first << "," << Corner.second;
        int nSeen = 0;
        for (size_t k = 3; k < Image.Rgba.size(); k += 4)
            nSeen += Image.Rgba[k] > 100;
        EXPECT_GT(nSeen, int(Image.Rgba.size() / 4 / 50)) << strName << ": the shape is missing";
    }
}

TEST(Textures, RepeatingTexturesTileAndTheDetailIsMidGrey)
{
    for (const char *pszName : { "Data/Detail_Texture.jpg", "Data/Water_Texture.jpg" })
    {
        CDecodedImage Image;
        ASSERT_TRUE(DecodeImage(DataDir() + "/" + pszName, Image)) << pszName;
        // Across the wrap the texture changes no more than between two neighbouring lines inside it.
        float fInsideColumns = LineDifference(Image, true, Image.nWidth / 2, Image.nWidth / 2 + 1);
        float fInsideRows = LineDifference(Image, false, Image.nHeight / 2, Image.nHeight / 2 + 1);
        EXPECT_LT(LineDifference(Image, true, Image.nWidth - 1, 0), 1.5f * fInsideColumns + 1.0f) << pszName;
        EXPECT_LT(LineDifference(Image, false, Image.nHeight - 1, 0), 1.5f * fInsideRows + 1.0f) << pszName;
    }

    // Added signed to the ground, a mean of 128 leaves its brightness as it is.
    CDecodedImage Detail;
    ASSERT_TRUE(DecodeImage(DataDir() + "/Data/Detail_Texture.jpg", Detail));
    double fSum = 0.0, fSquares = 0.0;
    for (size_t k = 0; k < Detail.Rgba.size(); k += 4)
    {
        double g = (Detail.Rgba[k] + Detail.Rgba[k + 1] + Detail.Rgba[k + 2]) / 3.0;
        fSum += g;
        fSquares += g * g;
    }
    double fPixels = Detail.Rgba.size() / 4.0, fMean = fSum / fPixels;
    EXPECT_NEAR(fMean, 128.0, 1.0);
    EXPECT_GT(std::sqrt(fSquares / fPixels - fMean * fMean), 8.0) << "the detail has no grain";
}

TEST(Textures, BaseTextureLiesOverTheMapRowsAlongRows)
{
    CHeightMap Map = MakeHeightMap();
    CDecodedImage Base;
    ASSERT_TRUE(DecodeImage(DataDir() + "/Data/Base_Texture_BigPoint.jpg", Base));

    // Texel (i, j) lies over world x = (i + 0.5) / width * 16384, z likewise from the row: grass must be
    // green there where the map is meadow, and lake floors not.
    int nMeadow = 0, nGreenMeadow = 0, nLake = 0, nGreenLake = 0;
    for (int j = 0; j < Base.nHeight; j += 4)
        for (int i = 0; i < Base.nWidth; i += 4)
        {
            float x = (i + 0.5f) / Base.nWidth * 16384.0f, z = (j + 0.5f) / Base.nHeight * 16384.0f;
            float fSample = Map.HeightAt(x, z) / 16.0f;
            bool bGreen = Channel(Base, i, j, 1) > Channel(Base, i, j, 0) + 0.04f && Channel(Base, i, j, 1) > Channel(Base, i, j, 2);
            bool bLot = x > 1700 && x < 8300 && z > 2700 && z < 5300;
            if (fSample > 60.0f && fSample < 110.0f && !bLot)
            {
                ++nMeadow;
                nGreenMeadow += bGreen;
            }
            if (fSample < 50.0f)
            {
                ++nLake;
                nGreenLake += bGreen;
            }
        }
    ASSERT_GT(nMeadow, 1000);
    ASSERT_GT(nLake, 500);
    EXPECT_GT(nGreenMeadow, 0.8 * nMeadow);
    EXPECT_LT(nGreenLake, 0.1 * nLake);
}

TEST(Textures, WindowsStandUprightOnTheWalls)
{
    // u runs up the wall (texture columns), v along it (rows); the walls are 2000 wide and rise from 500
    // to 7000 and to 28000. A window is a run of glass (bluish) texels: in world units it must be taller
    // than wide, and a plausible size for a storey.
    struct Case { const char *pszFile; float fHeight; };
    for (const Case &c : { Case{ "Data/skyscraperwall.jpg", 6500.0f }, Case{ "Data/skyscraperwall2.jpg", 27500.0f } })
    {
        CDecodedImage Wall;
        ASSERT_TRUE(DecodeImage(DataDir() + "/" + c.pszFile, Wall)) << c.pszFile;
        auto Glass = [&](int x, int y) { return Channel(Wall, x, y, 2) > Channel(Wall, x, y, 0) + 0.12f; };

        // The typical run length through the middle of the texture, along u and along v.
        auto TypicalRun = [&](bool bAlongU) {
            std::vector<int> Runs;
            int nLines = bAlongU ? Wall.nHeight : Wall.nWidth, nLength = bAlongU ? Wall.nWidth : Wall.nHeight;
            for (int nLine = nLines / 4; nLine < 3 * nLines / 4; nLine += 3)
            {
                int nRun = 0;
                for (int k = nLength / 4; k < 3 * nLength / 4; ++k)
                {
                    bool bGlass = bAlongU ? Glass(k, nLine) : Glass(nLine, k);
                    if (bGlass)
                        ++nRun;
                    else if (nRun > 0)
                    {
                        Runs.push_back(nRun);
                        nRun = 0;
                    }
                }
            }
            if (Runs.empty())
                return 0;
            std::sort(Runs.begin(), Runs.end());
            return Runs[Runs.size() / 2];
        };
        float fUp = TypicalRun(true) * c.fHeight / Wall.nWidth;
        float fAcross = TypicalRun(false) * 2000.0f / Wall.nHeight;
        EXPECT_GT(fUp, 1.1f * fAcross) << c.pszFile << ": windows " << fAcross << " wide and " << fUp << " high";
        EXPECT_GT(fUp, 40.0f) << c.pszFile;
        EXPECT_LT(fUp, 400.0f) << c.pszFile;
    }
}
