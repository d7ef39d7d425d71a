#include "WallTextures.h"

#include <algorithm>
#include <cmath>

#include "HeightMap.h"
#include "Image.h"
#include "Noise.h"

using namespace World;

namespace
{
    const float WALL_LENGTH      = 2000.0f;   // both buildings are 2000 units square
    const float STOREY_HEIGHT    = 160.0f;
    const int   BAYS_PER_WALL    = 12;        // windows side by side on one storey
    const float LOBBY_HEIGHT     = 260.0f;    // the tall glass ground floor
    const float PARAPET_HEIGHT   = 90.0f;     // the solid band at the top

    // One facade: its height, the shares of a storey and a bay that the window fills, its colours.
    struct CFacade
    {
        float  fTop;
        int    nTexelsUp, nTexelsAlong;
        float  fWindowBottom, fWindowTop;     // share of the storey, from its floor
        float  fWindowLeft, fWindowRight;     // share of the bay
        CColor Stone, Trim, Glass, GlassSky, Lit;
        float  fLitShare;                     // windows with the light on
        int    nSeed;
    };

    const CFacade FACADE_A = {
        BUILDING_A_TOP, WALL_A_TEXELS_UP, WALL_A_TEXELS_ALONG,
        0.22f, 0.86f, 0.30f, 0.70f,
        { 0.70f, 0.64f, 0.54f, 1 }, { 0.55f, 0.50f, 0.43f, 1 },
        { 0.14f, 0.19f, 0.30f, 1 }, { 0.45f, 0.56f, 0.68f, 1 }, { 0.95f, 0.84f, 0.55f, 1 },
        0.12f, 41
    };
    const CFacade FACADE_B = {
        BUILDING_B_TOP, WALL_B_TEXELS_UP, WALL_B_TEXELS_ALONG,
        0.12f, 0.92f, 0.22f, 0.78f,
        { 0.45f, 0.46f, 0.49f, 1 }, { 0.30f, 0.33f, 0.38f, 1 },
        { 0.10f, 0.18f, 0.28f, 1 }, { 0.38f, 0.55f, 0.74f, 1 }, { 0.90f, 0.86f, 0.66f, 1 },
        0.06f, 42
    };

    // The colour of a facade at fUp world units above the wall's foot and fAlong units along it.
    CColor FacadeColour(const CFacade &f, float fUp, float fAlong)
    {
        const float fGround = LOT_HEIGHT_SAMPLE * HEIGHT_STEP - BUILDING_BOTTOM;   // the lot's ground on the wall
        const float fHeight = f.fTop - BUILDING_BOTTOM;
        const float fBay = WALL_LENGTH / BAYS_PER_WALL;
        float fWeather = Fbm2(fUp / 900.0f, fAlong / 300.0f, 3, f.nSeed);

        if (fUp < fGround)
            return Scale(f.Trim, 0.7f);                         // the foundation, under the ground
        if (fUp > fHeight - PARAPET_HEIGHT)
            return Scale(f.Trim, 1.0f + 0.05f * fWeather);

        float fAbove = fUp - fGround;
        float fBayPos = std::fmod(fAlong, fBay) / fBay;
        int   nBay = int(fAlong / fBay);

        if (fAbove < LOBBY_HEIGHT)
        {
            // Ground floor: tall panes between narrow posts, a sill strip at the bottom.
            bool bPane = fAbove > 12.0f && fAbove < LOBBY_HEIGHT - 25.0f && fBayPos > 0.08f && fBayPos < 0.92f;
            if (!bPane)
                return f.Trim;
            return Mix(f.Glass, f.Lit, 0.35f + 0.2f * (fAbove / LOBBY_HEIGHT));
        }

        float fStorey = (fAbove - LOBBY_HEIGHT) / STOREY_HEIGHT;
        int   nStorey = int(fStorey);
        float fInStorey = fStorey - nStorey;
        bool bWindow = fInStorey > f.fWindowBottom && fInStorey < f.fWindowTop &&
                       fBayPos > f.fWindowLeft && fBayPos < f.fWindowRight;
        if (!bWindow)
        {
            // Horizontal spandrel bands a shade darker than the piers between the windows.
            bool bSpandrel = fInStorey <= f.fWindowBottom || fInStorey >= f.fWindowTop;
            return Scale(bSpandrel ? Mix(f.Stone, f.Trim, 0.35f) : f.Stone, 1.0f + 0.07f * fWeather);
        }

        // Glass mirrors the sky, brighter towards the top of each pane; a few rooms are lit.
        float fPane = (fInStorey - f.fWindowBottom) / (f.fWindowTop - f.fWindowBottom);
        float fChance = Hash01(nStorey, nBay, f.nSeed);
        if (fChance < f.fLitShare)
            return Mix(f.Lit, f.Glass, 0.25f * fPane);
        CColor c = Mix(f.Glass, f.GlassSky, 0.25f + 0.45f * fPane + 0.2f * fChance);
        // A frame bar across the middle of each window.
        float fFromMiddle = std::fabs(fBayPos - 0.5f * (f.fWindowLeft + f.fWindowRight)) * fBay;
        return fFromMiddle < 3.0f ? f.Trim : c;
    }

    bool WriteFacade(const CFacade &f, const std::string &strPath)
    {
        CImage Image(f.nTexelsUp, f.nTexelsAlong);
        Image.FillSupersampled(2, [&](float u, float v) {
            return FacadeColour(f, u * (f.fTop - BUILDING_BOTTOM), v * WALL_LENGTH);
        });
        return SaveJpeg(Image, strPath);
    }
}

bool WriteWallTextureA(const std::string &strPath)
{
    return WriteFacade(FACADE_A, strPath);
}

bool WriteWallTextureB(const std::string &strPath)
{
    return WriteFacade(FACADE_B, strPath);
}
