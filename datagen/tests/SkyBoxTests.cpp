#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "TestDataSet.h"

namespace
{
    // The cube as the program draws it: each face's corners in the order that takes the texture
    // coordinates (0, 0), (1, 0), (1, 1), (0, 1).
    struct Face
    {
        const char *pszFile;
        float       c[4][3];
    };
    const Face FACES[6] = {
        { "Data/SkyBox_Front.jpg",  { { -10,  10,  10 }, {  10,  10,  10 }, {  10, -10,  10 }, { -10, -10,  10 } } },
        { "Data/SkyBox_Back.jpg",   { {  10,  10, -10 }, { -10,  10, -10 }, { -10, -10, -10 }, {  10, -10, -10 } } },
        { "Data/SkyBox_Left.jpg",   { { -10,  10, -10 }, { -10,  10,  10 }, { -10, -10,  10 }, { -10, -10, -10 } } },
        { "Data/SkyBox_Right.jpg",  { {  10,  10,  10 }, {  10,  10, -10 }, {  10, -10, -10 }, {  10, -10,  10 } } },
        { "Data/SkyBox_Top.jpg",    { { -10,  10, -10 }, {  10,  10, -10 }, {  10,  10,  10 }, { -10,  10,  10 } } },
        { "Data/SkyBox_Bottom.jpg", { { -10, -10,  10 }, {  10, -10,  10 }, {  10, -10, -10 }, { -10, -10, -10 } } },
    };

    bool SamePoint(const float *a, const float *b)
    {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }

    // The edge texel of a face's texture at a point P on one of its edges (texture address mode clamp).
    const uint8_t *TexelAt(const Face &f, const CDecodedImage &Image, const float P[3])
    {
        float u = 0.0f, v = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            u += (P[i] - f.c[0][i]) * (f.c[1][i] - f.c[0][i]) / 400.0f;
            v += (P[i] - f.c[0][i]) * (f.c[3][i] - f.c[0][i]) / 400.0f;
        }
        int x = std::min(Image.nWidth - 1, std::max(0, int(u * Image.nWidth)));
        int y = std::min(Image.nHeight - 1, std::max(0, int(v * Image.nHeight)));
        return Image.At(x, y);
    }

    // Mean colour difference (0..255) along the edge from corner A to corner B, sampled on both faces;
    // bReversed walks one face's edge backwards, which a real seam must not match.
    float EdgeDifference(int f1, int f2, const float *A, const float *B, const CDecodedImage Images[6], bool bReversed)
    {
        const int STEPS = 200;
        double fSum = 0.0;
        for (int s = 0; s < STEPS; ++s)
        {
            float t = (s + 0.5f) / STEPS, P[3], Q[3];
            for (int i = 0; i < 3; ++i)
            {
                P[i] = A[i] + t * (B[i] - A[i]);
                Q[i] = bReversed ? B[i] + t * (A[i] - B[i]) : P[i];
            }
            const uint8_t *p = TexelAt(FACES[f1], Images[f1], P), *q = TexelAt(FACES[f2], Images[f2], Q);
            for (int c = 0; c < 3; ++c)
                fSum += std::abs(int(p[c]) - int(q[c]));
        }
        return float(fSum / (STEPS * 3));
    }
}

TEST(SkyBox, AdjacentFacesMeetWithoutSeams)
{
    CDecodedImage Images[6];
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_TRUE(DecodeImage(DataDir() + "/" + FACES[i].pszFile, Images[i])) << FACES[i].pszFile;
        EXPECT_EQ(Images[i].nWidth, Images[i].nHeight) << FACES[i].pszFile;
    }

    // Every pair of faces that shares two corners shares the edge between them: the cube's 12 edges.
    int nEdges = 0;
    for (int f1 = 0; f1 < 6; ++f1)
        for (int f2 = f1 + 1; f2 < 6; ++f2)
        {
            std::vector<const float *> Shared;
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    if (SamePoint(FACES[f1].c[a], FACES[f2].c[b]))
                        Shared.push_back(FACES[f1].c[a]);
            if (Shared.size() != 2)
                continue;
            ++nEdges;
            float fSeam = EdgeDifference(f1, f2, Shared[0], Shared[1], Images, false);
            float fReversed = EdgeDifference(f1, f2, Shared[0], Shared[1], Images, true);
            EXPECT_LT(fSeam, 4.0f) << FACES[f1].pszFile << " | " << FACES[f2].pszFile;
            // Edges whose sky changes along them prove the faces are turned right, not just alike.
            if (fReversed > 4.0f)
            {
                EXPECT_GT(fReversed, 2.0f * fSeam) << FACES[f1].pszFile << " | " << FACES[f2].pszFile;
            }
        }
    EXPECT_EQ(nEdges, 12);
}

TEST(SkyBox, BlueOverheadPaleAtTheHorizon)
{
    CDecodedImage Top, Front;
    ASSERT_TRUE(DecodeImage(DataDir() + "/Data/SkyBox_Top.jpg", Top));
    ASSERT_TRUE(DecodeImage(DataDir() + "/Data/SkyBox_Front.jpg", Front));

    // Medians, so the clouds (white, the minority) do not count: over the top face and over the side
    // face's middle row, which looks at the horizon.
    auto Median = [](const CDecodedImage &Image, int y0, int y1, auto Value) {
        std::vector<int> Values;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < Image.nWidth; ++x)
                Values.push_back(Value(Image.At(x, y)));
        std::nth_element(Values.begin(), Values.begin() + Values.size() / 2, Values.end());
        return Values[Values.size() / 2];
    };
    auto Blueness = [](const uint8_t *p) { return int(p[2]) - int(p[0]); };
    auto Lightness = [](const uint8_t *p) { return int(p[0]) + int(p[1]) + int(p[2]); };
    int h = Front.nHeight / 2;
    EXPECT_GT(Median(Top, 0, Top.nHeight, Blueness), 100);
    EXPECT_LT(Median(Front, h - 4, h + 4, Blueness), Median(Top, 0, Top.nHeight, Blueness) / 2) << "the horizon is hazy";
    EXPECT_GT(Median(Front, h - 4, h + 4, Lightness), Median(Top, 0, Top.nHeight, Lightness)) << "the horizon is pale";
}
