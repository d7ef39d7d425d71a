#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "HeightMap.h"
#include "TestDataSet.h"

namespace
{
    // The smallest map the world accepts: level land at 70 (above the settled rain), the two lots at
    // their height, one deep lake near the far corner, and the ring past the drawn ground at 55.
    CHeightMap MinimalWorld()
    {
        CHeightMap Map;
        for (int z = 0; z < Map.nSize; ++z)
            for (int x = 0; x < Map.nSize; ++x)
            {
                bool bLot = z >= 43 && z <= 82 && ((x >= 28 && x <= 66) || (x >= 90 && x <= 129));
                bool bLake = x >= 150 && z >= 150;
                bool bRing = x >= 252 || z >= 252;
                Map.At(x, z) = bRing ? 55 : bLot ? LOT_HEIGHT_SAMPLE : (bLake ? 40 : 70);
            }
        return Map;
    }

    bool Mentions(const std::vector<std::string> &Problems, const std::string &strWhat)
    {
        for (const std::string &strProblem : Problems)
            if (strProblem.find(strWhat) != std::string::npos)
                return true;
        return false;
    }
}

TEST(HeightMap, GeneratedMapMeetsTheWorldsNeedsAndIsWrittenAsRawSamples)
{
    CHeightMap Map = MakeHeightMap();
    for (const std::string &strProblem : CheckHeightMap(Map))
        ADD_FAILURE() << strProblem;

    std::vector<uint8_t> File = ReadFile(DataDir() + "/" + HEIGHT_MAP_PATH);
    ASSERT_EQ(File.size(), 257u * 257u);
    EXPECT_TRUE(File == Map.Samples);

    // Row z, column x: the start lies on land, the middle of the big lake at (9200, 9400) under water,
    // which the transposed map would not show.
    EXPECT_GT(File[size_t(1500 / 64) * 257 + 1500 / 64], 56);
    EXPECT_LE(File[size_t(9400 / 64) * 257 + 9200 / 64], 48);
    EXPECT_GT(File[size_t(9400 / 64) * 257 + 14000 / 64], 54) << "land east of the lake";

    // Past the program's last block (sample 252) nothing may grow: no tree or flower above 56 steps
    // (896 units, under the 900 they need), no weed at 48 or below (under 770 units).
    int nHighest = 0, nLowest = 255;
    for (int z = 0; z < 257; ++z)
        for (int x = 0; x < 257; ++x)
            if (x >= 252 || z >= 252)
            {
                nHighest = std::max(nHighest, int(File[size_t(z) * 257 + x]));
                nLowest = std::min(nLowest, int(File[size_t(z) * 257 + x]));
            }
    EXPECT_LE(nHighest, 56);
    EXPECT_GT(nLowest, 48);
    EXPECT_GT(File[size_t(200) * 257 + 236], 56) << "the mountains still stand before the ring";
}

TEST(HeightMap, CheckFindsEachPlaceTheWorldCannotUse)
{
    ASSERT_TRUE(CheckHeightMap(MinimalWorld()).empty());

    // The start lies in the flower square, which lies in the rain square: a fault there breaks all three.
    struct Case
    {
        const char                       *pszWhy;
        std::function<void(CHeightMap &)> Break;
        std::vector<const char *>         Problems;
    };
    const Case cases[] = {
        { "start cell under water",         [](CHeightMap &m) { m.At(24, 23) = 50; },   { "start point", "flower square", "rain square" } },
        { "a sandy spot in the flowers",    [](CHeightMap &m) { m.At(12, 33) = 56; },   { "flower square", "rain square" } },
        { "rain square's far edge sample",  [](CHeightMap &m) { m.At(40, 20) = 64; },   { "rain square" } },
        { "just outside the rain square",   [](CHeightMap &m) { m.At(41, 20) = 64; },   {} },
        { "a bump on lot A under the wall", [](CHeightMap &m) { m.At(31, 60) = LOT_HEIGHT_SAMPLE + 1; },  { "building lot A" } },
        { "a dip in lot B's margin",        [](CHeightMap &m) { m.At(128, 81) = LOT_HEIGHT_SAMPLE - 1; }, { "building lot B" } },
        { "just outside lot B's margin",    [](CHeightMap &m) { m.At(130, 81) = LOT_HEIGHT_SAMPLE - 1; }, {} },
        { "the fixed tree in a pond",       [](CHeightMap &m) { m.At(23, 110) = 53; },  { "fixed tree" } },
        { "lakes too shallow for weeds",    [](CHeightMap &m) { for (uint8_t &h : m.Samples) if (h < 54) h = 49; }, { "lake floors" } },
        { "the southern land all sand",     [](CHeightMap &m) { for (int z = 90; z < 235; ++z) for (int x = 16; x < 150; ++x) m.At(x, z) = 55;
                                                                for (int z = 90; z < 150; ++z) for (int x = 150; x < 235; ++x) m.At(x, z) = 55; },
                                                                { "fixed tree", "tree land" } },
        { "tree land on the ring's first column", [](CHeightMap &m) { m.At(252, 100) = 57; },  { "outer ring" } },
        { "weed ground in the ring's corner",     [](CHeightMap &m) { m.At(256, 256) = 48; },  { "outer ring" } },
        { "the ring at its highest and lowest",   [](CHeightMap &m) { m.At(100, 252) = 56; m.At(256, 3) = 49; }, {} },
        { "high land just inside the ring",       [](CHeightMap &m) { m.At(251, 251) = 200; }, {} },
        { "a map of another size",          [](CHeightMap &m) { m.nSize = 129; m.Samples.resize(129 * 129); }, { "not 257 x 257" } },
    };
    for (const Case &c : cases)
    {
        CHeightMap Map = MinimalWorld();
        c.Break(Map);
        std::vector<std::string> Problems = CheckHeightMap(Map);
        for (const char *pszProblem : c.Problems)
            EXPECT_TRUE(Mentions(Problems, pszProblem)) << c.pszWhy << ": no problem with the " << pszProblem;
        EXPECT_EQ(Problems.size(), c.Problems.size()) << c.pszWhy << (Problems.empty() ? "" : ": " + Problems[0]);
    }
}
