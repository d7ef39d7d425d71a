/*
 * Checks where CTerrain puts trees, weeds, flowers, rain and birds, and how it animates and sorts
 * them. The placement tests seed the shared generator, build a terrain through LoadTerrain and
 * compare its records with values that follow from the draw order, so one extra, missing or
 * reordered draw upsets the expectations after it. The animation and sort tests make a bare
 * CTerrain instead, fill its arrays and call an update or sort method directly. Seeding has to
 * come right before the code under test, because a test's own draws advance the same generator.
 * Ground height is 16 units per step of a map byte, so a sample of 60 is ground at 960.
 */
#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "WinePath.h"
#include "app/Random.h"
#include "player/CPlayer.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// The sample function ignores its coordinates, so the ground has one height throughout: 10 gives
// 160 and 100 gives 1600. The value is captured by copy, so the function can outlive this call.
SampleFunction Flat(BYTE nValue)
{
    return [nValue](ULONG, ULONG) { return nValue; };
}

// Compares the floats exactly, without a tolerance. That suits records made of whole numbers,
// which a float holds exactly, and empty slots, which have to equal a default CPlant in all five
// fields.
bool SamePlant(const CPlant &a, const CPlant &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.type == b.type && a.size == b.size;
}

// Seeds the generator so that its next nCount draws avoid the birds' one-in-200 retarget.
unsigned int SeedWithoutRetarget(int nCount)
{
    // Seeds are tried from 1 upwards until one passes. With 100 draws about three seeds in five do
    // (0.995 to the power 100 is 0.61), so the open loop ends soon.
    for (unsigned int nSeed = 1;; ++nSeed)
    {
        SeedRandom15(nSeed);
        bool bClean = true;
        for (int i = 0; i < nCount && bClean; ++i) bClean = Random15() % 200 != 55;
        if (bClean)
        {
            // The trial draws have moved the generator on, so the seed is set again and the
            // caller's draws replay the ones just checked.
            SeedRandom15(nSeed);
            return nSeed;
        }
    }
}

} // namespace

TEST(CTerrainPlacement, TheFirstBuildFromStateOneStartsWithTheKnownTree)
{
    // The generator's first draws from its initial state decide the first tree try.
    SeedRandom15(1);
    // Pins the generator on its own, so that a failure here is not mistaken for one of the
    // placement rules. The four draws are the x, z, size and type of tree 0, hence the fresh seed
    // before the build.
    const int nFirst[] = { 41, 18467, 6334, 26500 };
    for (int n : nFirst) ASSERT_EQ(Random15(), n);

    // Flat ground at 960 lets every try outside the building lots grow a tree.
    SeedRandom15(1);
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, Flat(60));
    ASSERT_NE(pTerrain, nullptr);
    const CPlant &Tree = pTerrain->m_Trees[0];
    EXPECT_EQ(Tree.x, 410.0f);      // 41 % 1644 x 10
    EXPECT_EQ(Tree.z, 3830.0f);     // 18467 % 1644 x 10
    EXPECT_EQ(Tree.size, 434.0f);   // 6334 % 300 + 400
    // The type comes from parity: an even draw gives 1, an odd one 3.
    EXPECT_EQ(Tree.type, 1) << "26500 is even";
    EXPECT_EQ(Tree.y, 910.0f) << "50 units deep in the ground";
}

// A rejected try still uses its x, z and size draws but not the type draw, so trees 1 and 2 take
// three draws where tree 0 took four. Tree 3 therefore checks that the stream stays in step after
// rejections, and the first weed, drop, bird and flower check it over the longer runs of draws
// before them.
TEST(CTerrainPlacement, FromStateOneASmallMapGivesTheKnownFirstRecordOfEachKind)
{
    // 37 x 37 samples, 448 units per cell, one block drawing up to 16128: land at 1600 in columns 0 to
    // 18, ground at 160 from column 19 on, so a try's x decides it and a swapped x and z shows. The
    // records were worked out apart from the program, by this computation of the placement rules:
    //   s = 1; r() = (s := s * 214013 + 2531011 mod 2^32) >> 16 & 0x7FFF
    //   h(x, z) = 0 with x or z at 16128 or more, else 1600 - 1440 * clamp(x / 448 - 18, 0, 1)
    //   trees 0..998: x = r() % 1644 * 10, z likewise, size = r() % 300 + 400;
    //       if h > 900 and outside the lots: type = (r() % 2 == 0 ? 1 : 3), y = h - 50
    //   tree 999: size = r() % 300 + 400
    //   weeds, each until placed: x, z as trees, size = r() % 50 + 40; a try past 16128 is skipped;
    //       if h < 770 and outside the lots: type = (r() % 2 == 0 ? 1 : 2), y = h - 25
    //   2000 drops: x = r() % 2000 + 500, z likewise, y = r() % 2000 + 1700
    //   250 birds: x = r() % 10000 * 10 - 40000, z likewise, size = r() % 100 + 100,
    //       y = r() % 3000 + 29000, heading = target = r() % 360
    //   flowers: x = r() % 1500 + 700, z likewise, size = r() % 3 + 4;
    //       if h > 900 and outside the lots: type = r() % 3 + 1, y = h + 1
    // Tree tries 1 (10850, 9280) and 2 (14100, 6580) fall on low ground and draw no type.
    SeedRandom15(1);
    // The slope between columns 18 and 19 spans x 8064 to 8512. Tree 3 at 7730 is left of it, so h
    // is 1600 and y is 1550; the first weed at 12990 is right of it, so h is 160 and y is 135.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(37, 37, [](ULONG nX, ULONG) { return (BYTE)(nX <= 18 ? 100 : 10); });
    ASSERT_NE(pTerrain, nullptr);
    ASSERT_EQ(pTerrain->m_vecScale.x, 448.0f);

    struct Case { const char *pszWhat; CPlant Actual, Expected; };
    // Plant fields are listed as x, y, z, type, size. A rejected slot is expected to be zero in
    // each of them: type 0 marks it as empty, and the position that was drawn is not kept.
    const Case cases[] = {
        { "tree 0",                  pTerrain->m_Trees[0],   {   410.0f, 1550.0f, 3830.0f, 1, 434.0f } },
        { "tree 1, rejected",        pTerrain->m_Trees[1],   {     0.0f,    0.0f,    0.0f, 0,   0.0f } },
        { "tree 3, after two rejects", pTerrain->m_Trees[3], {  7730.0f, 1550.0f, 1970.0f, 3, 581.0f } },
        { "the first weed",          pTerrain->m_Weeds[0],   { 12990.0f,  135.0f, 6840.0f, 2,  46.0f } },
        { "the first flower",        pTerrain->m_Flowers[0], {   866.0f, 1601.0f,  958.0f, 2,   4.0f } },
    };
    for (const Case &c : cases)
        EXPECT_TRUE(SamePlant(c.Actual, c.Expected)) << c.pszWhat << " is {" << c.Actual.x << ", " << c.Actual.y
            << ", " << c.Actual.z << ", " << c.Actual.type << ", " << c.Actual.size << "}";
    EXPECT_EQ(pTerrain->m_vecRain[0], D3DXVECTOR3(594.0f, 2238.0f, 2013.0f)) << "drop 0";
    // Heading and target come from one draw, so both are 285. An x of 32260 is a remainder of 7226
    // times 10, less 40000.
    const CBird &Bird = pTerrain->m_Birds[0];
    EXPECT_TRUE(Bird.x == 32260.0f && Bird.y == 29246.0f && Bird.z == -14260.0f && Bird.heading == 285.0f &&
                Bird.size == 189.0f && Bird.target == 285.0f)
        << "bird 0 is {" << Bird.x << ", " << Bird.y << ", " << Bird.z << ", " << Bird.heading << ", " << Bird.size
        << ", " << Bird.target << "}";
}

// Comparing two builds byte by byte catches results that depend on leftover memory or on state
// carried from one build to the next, which range checks would miss. The range checks further down
// look at the first build alone, since the second has been compared with it.
TEST(CTerrainPlacement, OneStateAndMapGiveTheSameSceneryInEveryBuild)
{
    struct CScenery { std::vector<CPlant> Trees, Weeds, Flowers; std::vector<D3DXVECTOR3> Rain; std::vector<CBird> Birds; };
    // The records are copied out because the terrain is destroyed when the lambda ends. The lambda
    // returns nothing, which the ASSERT macros require of the function they stand in.
    auto Build = [](CScenery &Scenery) {
        SeedRandom15(4242);
        std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, RandomSamples(5));
        ASSERT_NE(pTerrain, nullptr);
        Scenery.Trees.assign(pTerrain->m_Trees, pTerrain->m_Trees + 1000);
        // Weeds are copied up to the count the build reached, as that can stay below 1000. Trees
        // keep a slot for a rejected try too, so their array is taken whole.
        Scenery.Weeds.assign(pTerrain->m_Weeds, pTerrain->m_Weeds + pTerrain->m_nWeedCount);
        Scenery.Flowers.assign(pTerrain->m_Flowers, pTerrain->m_Flowers + pTerrain->m_nFlowerCount);
        Scenery.Rain.assign(pTerrain->m_vecRain, pTerrain->m_vecRain + pTerrain->m_nRainCount);
        Scenery.Birds.assign(pTerrain->m_Birds, pTerrain->m_Birds + 250);
        EXPECT_EQ(pTerrain->m_nTreeCount, 1000);
        EXPECT_EQ(pTerrain->m_nWeedCount, 1000);
        EXPECT_EQ(pTerrain->m_nFlowerCount, 300);
        EXPECT_EQ(pTerrain->m_nRainCount, 2000);
        EXPECT_TRUE(pTerrain->m_bRaining);
    };
    CScenery First, Second;
    Build(First);
    Build(Second);
    // The byte count for the weeds comes from the first build, so without this check a shorter
    // second list would be read past its end.
    ASSERT_EQ(First.Weeds.size(), Second.Weeds.size());
    EXPECT_EQ(memcmp(First.Trees.data(), Second.Trees.data(), First.Trees.size() * sizeof(CPlant)), 0);
    EXPECT_EQ(memcmp(First.Weeds.data(), Second.Weeds.data(), First.Weeds.size() * sizeof(CPlant)), 0);
    EXPECT_EQ(memcmp(First.Flowers.data(), Second.Flowers.data(), First.Flowers.size() * sizeof(CPlant)), 0);
    EXPECT_EQ(memcmp(First.Rain.data(), Second.Rain.data(), First.Rain.size() * sizeof(D3DXVECTOR3)), 0);
    EXPECT_EQ(memcmp(First.Birds.data(), Second.Birds.data(), First.Birds.size() * sizeof(CBird)), 0);

    // Trees: low ground rejected its tries and left those slots empty; the last one is the fixed tree.
    int nEmpty = 0;
    // Random tries fill slots 0 to 998. Their sizes are a remainder of 0 to 299 plus 400, hence
    // 400 to 699.
    for (int i = 0; i < 999; ++i)
    {
        const CPlant &Tree = First.Trees[i];
        if (Tree.type == 0) { ++nEmpty; EXPECT_TRUE(SamePlant(Tree, CPlant())) << "slot " << i; continue; }
        EXPECT_TRUE(Tree.type == 1 || Tree.type == 3) << "slot " << i;
        EXPECT_GE(Tree.size, 400.0f);
        EXPECT_LE(Tree.size, 699.0f);
    }
    // Heights here spread over 0 to 4080, and ground at 900 or below rejects a try, so far more
    // than 50 slots should be empty. Fewer would mean that low ground is being accepted.
    EXPECT_GT(nEmpty, 50);
    const CPlant &Fixed = First.Trees[999];
    EXPECT_EQ(Fixed.x, 1500.0f);
    EXPECT_EQ(Fixed.z, 7000.0f);
    // Type 2 sets the fixed tree apart, as the random tries give 1 or 3. Its size is still drawn,
    // so a range is checked and not a value.
    EXPECT_EQ(Fixed.type, 2);
    EXPECT_TRUE(Fixed.size >= 400.0f && Fixed.size <= 699.0f);

    for (const D3DXVECTOR3 &vecDrop : First.Rain)
    {
        // Remainders of 0 to 1999 give 500 to 2499 in x and z, and 1700 to 3699 in y.
        ASSERT_TRUE(vecDrop.x >= 500.0f && vecDrop.x <= 2499.0f && vecDrop.z >= 500.0f && vecDrop.z <= 2499.0f);
        ASSERT_TRUE(vecDrop.y >= 1700.0f && vecDrop.y <= 3699.0f);
    }
    for (const CBird &Bird : First.Birds)
    {
        // Bird positions lie on a grid of 10 units: the largest remainder, 9999, gives 99990 -
        // 40000 = 59990.
        ASSERT_TRUE(Bird.x >= -40000.0f && Bird.x <= 59990.0f && Bird.z >= -40000.0f && Bird.z <= 59990.0f);
        ASSERT_TRUE(Bird.y >= 29000.0f && Bird.y <= 31999.0f);
        // With heading and target equal, a new bird flies straight until a retarget or an edge
        // gives it another target.
        ASSERT_EQ(Bird.heading, Bird.target);
    }
    for (const CPlant &Flower : First.Flowers)
    {
        // A flower try on low ground or inside a lot leaves its slot empty, and an empty slot has
        // no position to check.
        if (Flower.type == 0) continue;
        ASSERT_TRUE(Flower.x >= 700.0f && Flower.x <= 2199.0f && Flower.z >= 700.0f && Flower.z <= 2199.0f);
    }
}

// A try that lands beyond 16128 has no drawn ground beneath it, so it has to be dropped, or the
// tree would float beside the land.
TEST(CTerrainPlacement, OnTheGeneratedMapEveryTreeStandsOnTheDrawnGround)
{
    // The blocks draw the ground up to 16128 in x and z; the tries reach 16430.
    std::vector<BYTE> Samples(257 * 257);
    FILE *pFile = fopen(WinePath(std::string(ULVAR_RUN_DIR) + "/Data/HeightMap.raw").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    // A short file fails here, before the samples it lacks could pass as ground at height 0.
    ASSERT_EQ(fread(Samples.data(), 1, Samples.size(), pFile), Samples.size());
    fclose(pFile);

    SeedRandom15(1);
    std::unique_ptr<CTerrain> pTerrain =
        LoadTerrain(257, 257, [&](ULONG nX, ULONG nZ) { return Samples[nZ * 257 + nX]; });
    ASSERT_NE(pTerrain, nullptr);
    int nTrees = 0;
    for (const CPlant &Tree : pTerrain->m_Trees)
    {
        if (Tree.type == 0) continue;
        ++nTrees;
        EXPECT_LE(Tree.x, 16128.0f) << "tree at " << Tree.x << ", " << Tree.z;
        EXPECT_LE(Tree.z, 16128.0f) << "tree at " << Tree.x << ", " << Tree.z;
    }
    EXPECT_GT(nTrees, 300) << "the generated land still grows a forest";
}

// The lot edges count as outside: x 1800 and 4200, and z 2800 and 5200, are free, while 10 units
// further in is taken. Ten is the grid of the tree tries, so these are the closest positions a try
// can take on the edge and just within it. An x of 5000 lies in the gap between the lots.
TEST(CTerrainPlacement, BuildingLotsExcludeTheirInsideOnly)
{
    struct Case { long nX, nZ; bool bInside; };
    const Case cases[] = {
        { 1800, 3000, false }, { 4200, 3000, false }, { 1810, 3000, true }, { 4190, 5190, true },
        { 3000, 2800, false }, { 3000, 5200, false }, { 3000, 2810, true },
        { 5000, 4000, false }, { 5810, 4000, true },  { 8200, 4000, false }, { 8190, 2810, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CTerrain::IsInBuildingZone(c.nX, c.nZ), c.bInside) << c.nX << ", " << c.nZ;

    // On high flat ground every try grows a tree, except inside the lots.
    SeedRandom15(77);
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, Flat(100));
    ASSERT_NE(pTerrain, nullptr);
    // Tree coordinates are multiples of 10, so the casts to long lose nothing. A slot passes if it
    // is empty or lies outside the lots.
    for (const CPlant &Tree : pTerrain->m_Trees)
        ASSERT_FALSE(CTerrain::IsInBuildingZone((long)Tree.x, (long)Tree.z) && Tree.type != 0) << Tree.x << ", " << Tree.z;
}

// A weed is tried again until it is placed, unlike a tree, which gets one try. On a map without
// low ground the build therefore has to give up with a count of 0 instead of trying for ever.
TEST(CTerrainPlacement, WeedsGrowOnlyOnLowDrawnGroundAndStopWhenThereIsNone)
{
    // The 257 map's blocks end at 16128; the tries reach 16430.
    struct Case { SampleFunction fnSample; long nWeeds; const char *pszWhy; };
    // In the third case the low samples begin at index 253, which is 253 x 64 = 16192, past the
    // last drawn sample, 252, at 16128. A search for low ground that looked at the raw samples
    // would find some there, although no try could ever be accepted on it.
    const Case cases[] = {
        { Flat(10), 1000, "low everywhere" },
        { Flat(200), 0, "no low ground at all" },
        { [](ULONG nX, ULONG nZ) { return (BYTE)(nX > 252 || nZ > 252 ? 10 : 200); }, 0,
          "low ground only where no block draws" },
    };
    for (const Case &c : cases)
    {
        SeedRandom15(9);
        std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, c.fnSample);
        ASSERT_NE(pTerrain, nullptr) << c.pszWhy;
        EXPECT_EQ(pTerrain->m_nWeedCount, c.nWeeds) << c.pszWhy;
        for (long i = 0; i < pTerrain->m_nWeedCount; ++i)
        {
            const CPlant &Weed = pTerrain->m_Weeds[i];
            // Strictly below, because the ground already ends at 16128 itself.
            ASSERT_LT(Weed.x, 16128.0f) << c.pszWhy;
            ASSERT_LT(Weed.z, 16128.0f) << c.pszWhy;
            ASSERT_EQ(Weed.y, 160.0f - 25.0f) << c.pszWhy;
            ASSERT_TRUE(Weed.type == 1 || Weed.type == 2) << c.pszWhy;
            ASSERT_TRUE(Weed.size >= 40.0f && Weed.size <= 89.0f) << c.pszWhy;
        }
    }
}

// The expected height comes from the triangles in the mesh buffers, through CDrawnSurface, and not
// from the samples. If placement cut a cell along the other diagonal than the mesh does, plants
// inside that cell would float or sink.
TEST(CTerrainPlacement, PlantsStandOnTheDrawnGroundInEvenAndOddRows)
{
    // Rough ground, so the two splits of a cell differ, with enough land for trees and flowers.
    SeedRandom15(31);
    const SampleFunction fnRandom = RandomSamples(8);
    // The corner of 40 x 40 samples gets bytes 60 to 159, heights 960 to 2544, which passes the
    // limit of 900. It reaches to 39 x 64 = 2496 in x and z and so covers the flowers' range of
    // 700 to 2199. The rest stays fully random and supplies low ground for the weeds.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(257, 257, [&](ULONG nX, ULONG nZ) {
        return (BYTE)(nX < 40 && nZ < 40 ? 60 + fnRandom(nX, nZ) % 100 : fnRandom(nX, nZ));
    });
    ASSERT_NE(pTerrain, nullptr);
    CDrawnSurface Surface(*pTerrain);

    struct Group { const CPlant *pPlants; long nCount; float fLift; const char *pszName; };
    // fLift is what placement adds to the ground height, so taking it off y gives the ground back.
    // The tree count of 999 leaves out the fixed tree in the last slot.
    const Group Groups[] = {
        { pTerrain->m_Trees, 999, -50.0f, "tree" },
        { pTerrain->m_Weeds, pTerrain->m_nWeedCount, -25.0f, "weed" },
        { pTerrain->m_Flowers, pTerrain->m_nFlowerCount, 1.0f, "flower" },
    };
    for (const Group &G : Groups)
    {
        int nOddRows = 0, nChecked = 0;
        for (long i = 0; i < G.nCount; ++i)
        {
            const CPlant &Plant = G.pPlants[i];
            float fGround = 0.0f;
            // Empty slots and positions without drawn ground are passed over and not counted. The
            // minimum of 20 after the loop keeps the test from passing on nothing.
            if (Plant.type == 0 || !Surface.HeightAt(Plant.x, Plant.z, &fGround)) continue;
            ++nChecked;
            // A cell is 64 units deep, so z / 64 is its row: z 3830 falls in row 59, an odd one.
            nOddRows += ((long)(Plant.z / 64.0f)) % 2;
            ASSERT_NEAR(Plant.y - G.fLift, fGround, 0.01f) << G.pszName << " " << i << " at " << Plant.x << ", " << Plant.z;
        }
        EXPECT_GT(nOddRows, nChecked / 4) << G.pszName << ": odd rows were seen";
        EXPECT_GT(nChecked, 20) << G.pszName;
    }
}

// From 0 the flap climbs by 0.3 a frame and turns at 3.3 after 11 frames. It then takes 22 frames
// down to -3.3 and 22 back up, which makes 44; the 132 frames cover three periods.
TEST(CTerrainAnimation, WingsFlapBetweenAboutThreePointThreeAndMinusItEvery44Frames)
{
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    pTerrain->m_fWingFlap = 0.0f;
    pTerrain->m_nFlapDirection = 1;
    std::vector<float> Flaps;
    std::vector<long> Directions;
    for (int i = 0; i < 132; ++i)
    {
        pTerrain->UpdateWingFlap();
        Flaps.push_back(pTerrain->m_fWingFlap);
        Directions.push_back(pTerrain->m_nFlapDirection);
    }
    // The turn comes at the eleventh step and not the tenth, so the swing reaches 3.3 and not 3.
    // Turning one step sooner at both ends would cut the period from 44 frames to 40.
    EXPECT_NEAR(Flaps[9], 3.0f, 1e-5f);
    EXPECT_EQ(Directions[9], 1) << "ten steps stop just short of 3";
    EXPECT_NEAR(Flaps[10], 3.3f, 1e-5f);
    EXPECT_EQ(Directions[10], 2) << "the eleventh step turns the wings down";
    EXPECT_NEAR(*std::min_element(Flaps.begin(), Flaps.end()), -3.3f, 1e-5f);
    EXPECT_NEAR(*std::max_element(Flaps.begin(), Flaps.end()), 3.3f, 1e-5f);
    for (int i = 0; i + 44 < 132; ++i)
    {
        ASSERT_NEAR(Flaps[i + 44], Flaps[i], 1e-4f) << "frame " << i;
        ASSERT_EQ(Directions[i + 44], Directions[i]) << "frame " << i;
    }
    // A height is passed once on the way up and once on the way down, so equal heights alone do
    // not show a repeat. The directions at two frames and the next height have to match as well.
    for (int nPeriod = 1; nPeriod < 44; ++nPeriod)
        EXPECT_FALSE(Directions[nPeriod] == Directions[0] && Directions[nPeriod + 11] == Directions[11] &&
                     std::fabs(Flaps[nPeriod] - Flaps[0]) < 1e-4f && std::fabs(Flaps[nPeriod + 1] - Flaps[1]) < 1e-4f)
            << "no shorter period " << nPeriod;
}

// A step is 100 units: x loses sin(heading) x 100 and z loses cos(heading) x 100. The heading then
// moves by at most 3 degrees towards the target, compared as plain numbers, so 350 with target 10
// counts down to 347.
TEST(CTerrainAnimation, BirdsFlyAStepAndTurnThreeDegreesTowardsTheirTarget)
{
    struct Case { CBird Start; float fX, fZ, fHeading, fTarget; const char *pszWhy; };
    // Bird fields are listed as x, y, z, heading, size, target. The bird at -49990 would step to
    // -50090, so it keeps its place and gets target 270, which leads towards +x, while its heading
    // goes from 90 to 93. The bird in the corner does take its step but still gets a new target,
    // 180, towards +z. With heading 180, 3.1415 falls short of pi and leaves x at about -0.009
    // instead of 0.
    const Case cases[] = {
        { { 0, 30000, 0, 0, 150, 0 },          0.0f, -100.0f, 0.0f, 0.0f, "heading 0 flies towards -z" },
        { { 0, 30000, 0, 180, 150, 180 },      (float)(0.0 - sin(180.0 / 180.0 * 3.1415f) * 100.0), 100.0f, 180.0f, 180.0f,
          "heading 180 towards +z, turned with 3.1415 for pi" },
        { { -49990, 30000, 0, 90, 150, 90 },   -49990.0f, 0.0f, 93.0f, 270.0f,
          "would leave the square: stays, and turns back" },
        { { 0, 30000, 0, 10, 150, 11.5f },     (float)(0.0 - sinf(10.0f / 180.0f * 3.1415f) * 100.0f),
          (float)(0.0 - cosf(10.0f / 180.0f * 3.1415f) * 100.0f), 11.5f, 11.5f, "settles on the target" },
        { { 0, 30000, 0, 350, 150, 10 },       (float)(0.0 - sinf(350.0f / 180.0f * 3.1415f) * 100.0f),
          (float)(0.0 - cosf(350.0f / 180.0f * 3.1415f) * 100.0f), 347.0f, 10.0f, "turns the long way round, without wrapping" },
        { { 68050, 30000, -48050, 45, 150, 45 }, 68050.0f - sinf(45.0f / 180.0f * 3.1415f) * 100.0f,
          -48050.0f - cosf(45.0f / 180.0f * 3.1415f) * 100.0f, 48.0f, 180.0f, "in a corner the z rule wins" },
    };
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    for (int i = 0; i < 100; ++i) pTerrain->m_Birds[i] = cases[i % 6].Start;
    pTerrain->m_Birds[150] = { 5, 6, 7, 8, 9, 10 };
    // A flying bird uses one draw for its retarget chance. A hit would replace the expected target
    // and take a further draw, shifting the birds after it, so the seed has to rule hits out for
    // 100 draws.
    SeedWithoutRetarget(100);
    pTerrain->UpdateBirds();
    for (int i = 0; i < 100; ++i)
    {
        const Case &c = cases[i % 6];
        const CBird &Bird = pTerrain->m_Birds[i];
        // Positions may differ by 4 units in the last place, since the expected values mix float
        // and double arithmetic. Height, heading and target are compared exactly.
        ASSERT_FLOAT_EQ(Bird.x, c.fX) << c.pszWhy;
        ASSERT_FLOAT_EQ(Bird.z, c.fZ) << c.pszWhy;
        ASSERT_EQ(Bird.y, 30000.0f) << c.pszWhy;
        ASSERT_EQ(Bird.heading, c.fHeading) << c.pszWhy;
        ASSERT_EQ(Bird.target, c.fTarget) << c.pszWhy;
    }
    EXPECT_EQ(pTerrain->m_Birds[150].x, 5.0f) << "only the first 100 birds fly";

    // One frame in 200 on average a bird picks a new target from the next draw.
    unsigned int nSeed = 1;
    // Finds a seed whose first draw is a hit; the draw after it is the new target. Bird 0 draws
    // first in a frame, so reseeding replays this pair for it.
    for (;; ++nSeed) { SeedRandom15(nSeed); if (Random15() % 200 == 55) break; }
    const float fTarget = (float)(Random15() % 360);
    // This position is far from the edges, so no edge rule replaces the target that was drawn.
    pTerrain->m_Birds[0] = { 0, 30000, 0, 100, 150, 100 };
    SeedRandom15(nSeed);
    pTerrain->UpdateBirds();
    EXPECT_EQ(pTerrain->m_Birds[0].target, fTarget);
}

TEST(CTerrainSort, BirdsEndHighestFirstAsAReorderingOfTheSameBirds)
{
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    SeedRandom15(3);
    pTerrain->InitBirds();
    // InitBirds gives heights of 29000 to 31999, so these two have to end up in front. Sizes 1 and
    // 2 mark which of them came first, which is how a sort that is not stable would show.
    pTerrain->m_Birds[7].y = pTerrain->m_Birds[8].y = 40000.0f;   // equal heights keep their order
    pTerrain->m_Birds[7].size = 1.0f;
    pTerrain->m_Birds[8].size = 2.0f;
    std::vector<CBird> Before(pTerrain->m_Birds, pTerrain->m_Birds + 250);

    // Height alone decides the order, so no camera is passed. The whole array of 250 is sorted,
    // not just the 100 birds that fly.
    pTerrain->SortBirds(NULL);
    for (int i = 0; i + 1 < 250; ++i) ASSERT_GE(pTerrain->m_Birds[i].y, pTerrain->m_Birds[i + 1].y) << i;
    EXPECT_EQ(pTerrain->m_Birds[0].size, 1.0f);
    EXPECT_EQ(pTerrain->m_Birds[1].size, 2.0f);

    // The key covers all six fields, so two lists with the same records fall into the same order.
    // A sort that moved a bird without one of its fields would leave a record with no match.
    auto Key = [](const CBird &a, const CBird &b) {
        return std::tie(a.x, a.y, a.z, a.heading, a.size, a.target) < std::tie(b.x, b.y, b.z, b.heading, b.size, b.target);
    };
    std::vector<CBird> After(pTerrain->m_Birds, pTerrain->m_Birds + 250);
    std::sort(Before.begin(), Before.end(), Key);
    std::sort(After.begin(), After.end(), Key);
    EXPECT_EQ(memcmp(Before.data(), After.data(), Before.size() * sizeof(CBird)), 0) << "the same birds, whole";
}

// UpdateRain looks at a drop's height before moving it: above 1000 the drop falls by 16, at 1000
// or below it respawns if it rains and otherwise stays. A drop can therefore end a frame below the
// floor, as 1010 becomes 994, and respawn in the next.
TEST(CTerrainAnimation, RainFallsToItsFloorAndRespawnsAroundThePlayerWhileItRains)
{
    CPlayer Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    Player.SetPosition(D3DXVECTOR3(5000.5f, 50.0f, -2000.5f));
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);
    // The other drops start so high that they neither reach the floor nor draw numbers, which
    // leaves the first three draws to drop 2.
    for (D3DXVECTOR3 &vecDrop : pTerrain->m_vecRain) vecDrop = D3DXVECTOR3(0.0f, 1e6f, 0.0f);
    pTerrain->m_nRainCount = 2000;
    pTerrain->m_bRaining   = true;
    pTerrain->m_vecRain[0] = D3DXVECTOR3(10.0f, 3000.0f, 20.0f);
    pTerrain->m_vecRain[1] = D3DXVECTOR3(10.0f, 1010.0f, 20.0f);
    pTerrain->m_vecRain[2] = D3DXVECTOR3(10.0f, 1000.0f, 20.0f);

    // The one drop at the floor respawns with the next three draws, in the order x, z, y.
    SeedRandom15(7);
    // Declarators are evaluated from left to right, so the draws are taken in the order x, z, y.
    const int rX = Random15() % 2000, rZ = Random15() % 2000, rY = Random15() % 500;
    SeedRandom15(7);
    pTerrain->UpdateRain(Player.GetCamera());
    EXPECT_EQ(pTerrain->m_vecRain[0], D3DXVECTOR3(10.0f, 2984.0f, 20.0f));
    EXPECT_EQ(pTerrain->m_vecRain[1], D3DXVECTOR3(10.0f, 994.0f, 20.0f)) << "falls below the floor once";
    // The range starts 1000 below the player's coordinate: r + 5000.5 - 1000, cut to a whole
    // number, is r + 4000, so x runs from 4000 to 5999.
    EXPECT_EQ(pTerrain->m_vecRain[2].x, (float)(rX + 4000)) << "truncated: 4000.5 + r loses its half";
    // r - 2000.5 - 1000 is negative for each r up to 1999, so cutting moves it upwards: r = 0
    // gives -3000 and r = 1999 gives -1001.
    EXPECT_EQ(pTerrain->m_vecRain[2].z, (float)(long)((float)rZ - 3000.5f)) << "truncated towards zero";
    EXPECT_EQ(pTerrain->m_vecRain[2].y, (float)(rY + 2700));
    EXPECT_EQ(pTerrain->m_vecRain[1999].y, 1e6f - 16.0f);

    // Drop 1 now starts the frame at 994, so it respawns here. Its place is checked against the
    // ranges and not against predicted draws.
    pTerrain->UpdateRain(Player.GetCamera());
    const D3DXVECTOR3 vecRespawned = pTerrain->m_vecRain[1];
    EXPECT_TRUE(vecRespawned.y >= 2700.0f && vecRespawned.y <= 3199.0f) << "respawns the frame after";
    EXPECT_TRUE(vecRespawned.x >= 4000.0f && vecRespawned.x <= 5999.0f);
    EXPECT_TRUE(vecRespawned.z >= -3000.0f && vecRespawned.z <= -1001.0f);

    // Without rain, drops that came down wait at the floor and the rest keep falling.
    pTerrain->m_bRaining = false;
    pTerrain->m_vecRain[3] = D3DXVECTOR3(10.0f, 1000.0f, 20.0f);
    pTerrain->m_vecRain[4] = D3DXVECTOR3(10.0f, 994.0f, 20.0f);
    pTerrain->UpdateRain(Player.GetCamera());
    EXPECT_EQ(pTerrain->m_vecRain[3], D3DXVECTOR3(10.0f, 1000.0f, 20.0f));
    EXPECT_EQ(pTerrain->m_vecRain[4], D3DXVECTOR3(10.0f, 994.0f, 20.0f));
    // Drop 0 has fallen in three frames by now: 3000 - 3 x 16 = 2952.
    EXPECT_EQ(pTerrain->m_vecRain[0].y, 2984.0f - 32.0f);
}

TEST(CTerrainSort, TreesAndWeedsEndFarthestFromThePlayerFirstAsAReorderingOfTheSamePlants)
{
    CPlayer Player;
    Player.SwitchCamera(CAM_FIRST_PERSON);
    const D3DXVECTOR3 vecPlayer(3000.0f, 900.0f, 4000.0f);
    Player.SetPosition(vecPlayer);
    std::unique_ptr<CTerrain> pTerrain(new CTerrain);

    // The pointers to the count and to the sort method let one body test both kinds. The count is
    // set through its pointer because the sort takes the number of plants from the terrain.
    struct Group { CPlant *pPlants; long *pnCount; void (CTerrain::*pfnSort)(CCamera *); const char *pszName; };
    const Group Groups[] = {
        { pTerrain->m_Trees, &pTerrain->m_nTreeCount, &CTerrain::SortTrees, "trees" },
        { pTerrain->m_Weeds, &pTerrain->m_nWeedCount, &CTerrain::SortWeeds, "weeds" },
    };
    SeedRandom15(12);
    for (const Group &G : Groups)
    {
        *G.pnCount = 300;
        // One plant more than the count is written, so slot 300 can show whether the sort reaches
        // past the plants in use. Size holds the index as a unique tag. Random positions stay
        // within 6500 units of the player, so the pair placed 9000 away has to come out in front.
        for (long i = 0; i < 301; ++i)
            G.pPlants[i] = { (float)(Random15() % 8000), (float)(Random15() % 1000), (float)(Random15() % 8000), 1,
                             (float)i };
        // Two plants at the same distance, mirrored about the player, keep their order.
        G.pPlants[10] = { vecPlayer.x + 9000.0f, vecPlayer.y, vecPlayer.z, 1, 1000.0f };
        G.pPlants[20] = { vecPlayer.x - 9000.0f, vecPlayer.y, vecPlayer.z, 1, 2000.0f };
        const CPlant Beyond = G.pPlants[300];
        std::vector<CPlant> Before(G.pPlants, G.pPlants + 300);

        (pTerrain.get()->*G.pfnSort)(Player.GetCamera());

        for (long i = 0; i + 1 < 300; ++i)
            ASSERT_GE(GetDistance(vecPlayer.x, vecPlayer.y, vecPlayer.z, G.pPlants[i].x, G.pPlants[i].y, G.pPlants[i].z),
                      GetDistance(vecPlayer.x, vecPlayer.y, vecPlayer.z, G.pPlants[i + 1].x, G.pPlants[i + 1].y,
                                  G.pPlants[i + 1].z)) << G.pszName << " " << i;
        EXPECT_EQ(G.pPlants[0].size, 1000.0f) << G.pszName;
        EXPECT_EQ(G.pPlants[1].size, 2000.0f) << G.pszName;
        EXPECT_TRUE(SamePlant(G.pPlants[300], Beyond)) << G.pszName << ": only the plants in use move";

        // The sizes are unique here, so sorting by size alone brings both lists into one definite
        // order before their bytes are compared.
        auto Key = [](const CPlant &a, const CPlant &b) { return a.size < b.size; };
        std::vector<CPlant> After(G.pPlants, G.pPlants + 300);
        std::sort(Before.begin(), Before.end(), Key);
        std::sort(After.begin(), After.end(), Key);
        EXPECT_EQ(memcmp(Before.data(), After.data(), Before.size() * sizeof(CPlant)), 0) << G.pszName;
    }
    // Checks the distance function used above on its own: 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_NEAR(GetDistance(0, 0, 0, 3, 4, 12), 13.0f, 1e-6f);
}
