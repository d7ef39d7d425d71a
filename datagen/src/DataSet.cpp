/*
 * Makes, checks and writes the height map on the calling thread, and only then runs the remaining
 * writers as a list of jobs shared out among threads. A job pairs a path below the run folder with
 * the function that writes it. The threads draw jobs from one atomic counter and leave each result
 * in a slot of its own, so they need no lock. The slots become lines of Problems after the threads
 * are joined.
 */
#include "DataSet.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "HeightMap.h"
#include "Music.h"
#include "SceneryTextures.h"
#include "SkyBox.h"
#include "Sounds.h"
#include "Speech.h"
#include "TerrainTextures.h"
#include "WallTextures.h"

namespace
{
    struct CJob
    {
        std::string                              strPath;
        std::function<bool(const std::string &)> Write;
    };

    // Every file besides the height map, the slowest first so that the threads finish together.
    std::vector<CJob> DataFiles(const CHeightMap &Map)
    {
        // The lambdas hold references to Map and to the table entries, so Map must outlive the
        // last job; WriteDataSet keeps it until its threads are joined.
        std::vector<CJob> Jobs = {
            { "music/1.mp3",                    WriteMusic },
            { "Data/Base_Texture_BigPoint.jpg", [&Map](const std::string &strPath) { return WriteBaseTexture(Map, strPath); } },
        };
        for (const CSkyFace &Face : SKY_FACES)
            Jobs.push_back({ std::string("Data/") + Face.pszFile, [&Face](const std::string &strPath) { return WriteSkyFace(Face, strPath); } });

        const CJob TEXTURES[] = {
            { "Data/Detail_Texture.jpg",  WriteDetailTexture },
            { "Data/Water_Texture.jpg",   WriteWaterTexture },
            { "Data/skyscraperwall.jpg",  WriteWallTextureA },
            { "Data/skyscraperwall2.jpg", WriteWallTextureB },
            { "Data/tree.png",            WriteBroadleafTree },
            { "Data/preservativ.png",     WriteGlowSprite },
            { "Data/rain.png",            WriteRainStreak },
            { "Data/tree3.png",           WriteConiferTree },
            { "Data/beard.jpg",           WriteFurTexture },
            { "Data/krilo_right.png",     WriteRightWing },
            { "Data/krilo_left.png",      WriteLeftWing },
            { "Data/weads4.png",          WriteKelpWeed },
            { "Data/weads5.png",          WriteSeagrassWeed },
            { "Data/flower1.png",         WritePoppyFlower },
            { "Data/flower2.png",         WriteDaisyFlower },
            { "Data/flower3.png",         WriteBellFlower },
        };
        Jobs.insert(Jobs.end(), std::begin(TEXTURES), std::end(TEXTURES));

        for (size_t i = 0; i < SOUND_EFFECT_COUNT; ++i)
        {
            const CSoundEffect &Effect = SOUND_EFFECTS[i];
            Jobs.push_back({ Effect.pszPath, [&Effect](const std::string &strPath) { return WriteSoundEffect(Effect, strPath); } });
        }
        for (size_t i = 0; i < PHRASE_COUNT; ++i)
        {
            const CPhrase &Phrase = PHRASES[i];
            Jobs.push_back({ Phrase.pszPath, [&Phrase](const std::string &strPath) { return WritePhrase(Phrase, strPath); } });
        }
        return Jobs;
    }
}

bool WriteDataSet(const std::string &strRunDir, std::vector<std::string> &Problems)
{
    CHeightMap Map = MakeHeightMap();
    std::vector<std::string> MapProblems = CheckHeightMap(Map);
    if (!MapProblems.empty())
    {
        for (const std::string &strProblem : MapProblems)
            Problems.push_back("height map: " + strProblem);
        return false;
    }
    if (!WriteHeightMap(Map, strRunDir + "/" + HEIGHT_MAP_PATH))
    {
        Problems.push_back(std::string("could not write ") + HEIGHT_MAP_PATH);
        return false;
    }

    std::vector<CJob> Jobs = DataFiles(Map);
    // One char per job, not vector<bool>: its packed bits would make threads that store
    // neighbouring results race on the same byte.
    std::vector<char> Written(Jobs.size());
    std::atomic<size_t> nNext(0);
    auto Worker = [&]() {
        // nNext++ hands out each index once: of two threads one gets 0, the other 1, and whichever
        // finishes first takes 2. An index past the list ends the loop.
        for (size_t i = nNext++; i < Jobs.size(); i = nNext++)
            Written[i] = Jobs[i].Write(strRunDir + "/" + Jobs[i].strPath);
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives one
    // thread, and it never starts more threads than jobs.
    unsigned nThreads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(Jobs.size()));
    std::vector<std::thread> Threads;
    for (unsigned i = 0; i < nThreads; ++i)
        Threads.emplace_back(Worker);
    for (std::thread &Thread : Threads)
        Thread.join();

    // Goes in list order, so the messages come out in the same order however the threads ran.
    for (size_t i = 0; i < Jobs.size(); ++i)
        if (!Written[i])
            Problems.push_back("could not write " + Jobs[i].strPath);
    return Problems.empty();
}
