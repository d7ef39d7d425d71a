/*
 * Paints small pictures of plants, flowers, wings, rain, fur and a glow from formulas and saves
 * them. Each picture is a function from a point to a colour, which the image evaluates over its
 * area; the cut-out shapes return CLEAR outside their outline. Plants share WritePlant, flowers
 * share WriteFlower with a record of their traits, and both wings come from one drawing. Noise and
 * hashes take fixed seeds, so a picture comes out the same on each run.
 */
#include "SceneryTextures.h"

#include <algorithm>
#include <cmath>

#include "Image.h"
#include "Noise.h"

namespace
{
    const float PI = 3.14159265f;
    // For shapes whose outline is a plain inside-or-outside test: only averaging several samples
    // softens their edges. Rain and glow compute a smooth alpha and do without.
    const int   SUPERSAMPLES = 3;
    const float PLANT_ASPECT = 1.2f;        // a plant quad is 1.2 times as tall as wide
    const CColor CLEAR = { 0, 0, 0, 0 };

    // A plant's sprite, drawn in the quad's own proportions: X from -0.5 to 0.5 across, Y from 0 at the
    // foot to PLANT_ASPECT at the top, both in units of the quad's width.
    bool WritePlant(int nSize, const std::string &strPath, CColor (*Shade)(float X, float Y))
    {
        CImage Image(nSize, nSize);
        Image.FillSupersampled(SUPERSAMPLES, [&](float u, float v) {
            return Shade(u - 0.5f, (1.0f - v) * PLANT_ASPECT);
        });
        Image.BleedIntoTransparent();
        return SavePng(Image, strPath);
    }

    CColor Bark(float X, float Y)
    {
        // Noise cells are ten times as tall as wide, which draws the stripes out along the trunk.
        float fStripes = Fbm2(X * 60.0f, Y * 6.0f, 3, 51);
        return Scale({ 0.34f, 0.25f, 0.17f, 1 }, 0.85f + 0.25f * fStripes);
    }

    CColor BroadleafTree(float X, float Y)
    {
        struct CBlob { float x, y, r; };
        const CBlob CROWN[] = {
            {  0.00f, 0.76f, 0.33f }, { -0.21f, 0.64f, 0.22f }, {  0.22f, 0.66f, 0.23f },
            { -0.10f, 0.94f, 0.23f }, {  0.13f, 0.92f, 0.21f }, {  0.02f, 1.04f, 0.14f },
        };
        // 1 at a blob's centre, 0 at its rim, negative outside; the largest value joins the blobs
        // into one crown. Noise then shifts the rim: a gain of 0.11 on the blob of radius 0.33
        // moves it out to about 0.366.
        float fCrown = -1.0f;
        for (const CBlob &b : CROWN)
            fCrown = std::max(fCrown, 1.0f - std::hypot(X - b.x, Y - b.y) / b.r);
        float fLeaves = Fbm2(X * 16.0f, Y * 16.0f, 4, 52);
        fCrown += 0.22f * fLeaves;
        // Gaps open only in the outer crown. A point in a gap falls through to the trunk and bough
        // tests, so wood can show between the leaves.
        bool bGap = Fbm2(X * 11.0f, Y * 11.0f, 2, 53) < -0.42f && fCrown < 0.55f;

        // The limits on X and Y keep noisy leaves off the quad's border at 0.5 and 1.2, where they
        // would be cut straight.
        if (fCrown > 0.0f && !bGap && std::fabs(X) < 0.48f && Y < 1.18f)
        {
            // Lighter towards the top, darker near the rim. At Y = 0.6 with no noise, the light is
            // 0.72 well inside and 0.47 at the rim.
            float fLight = 0.72f + 0.5f * (Y - 0.6f) + 0.35f * fLeaves - 0.25f * (1.0f - std::min(1.0f, fCrown * 4.0f));
            return Scale(Mix({ 0.17f, 0.33f, 0.10f, 1 }, { 0.40f, 0.56f, 0.19f, 1 }, Clamp01(fLight - 0.4f)), Clamp01(fLight + 0.3f));
        }

        // Trunk with a flared foot, and two boughs reaching into the crown.
        float fHalf = 0.036f - 0.018f * std::min(1.0f, Y / 0.65f) + 0.03f * std::max(0.0f, 0.12f - Y) / 0.12f;
        // The half width is 0.066 at the foot, about 0.033 at Y = 0.12 and 0.018 from 0.65 up; the
        // cut at 0.75 lies inside the crown.
        if (std::fabs(X) < fHalf && Y < 0.75f)
            return Bark(X, Y);
        for (float fSide : { -1.0f, 1.0f })
        {
            // t climbs from 0 at Y = 0.45 to 1 at Y = 0.70, while the bough moves 0.16 sideways
            // and thins from 0.017 to 0.003.
            float t = (Y - 0.45f) / 0.25f;
            if (t > 0.0f && t < 1.0f && std::fabs(X - fSide * 0.16f * t) < 0.014f * (1.2f - t))
                return Bark(X, Y);
        }
        return CLEAR;
    }

    CColor ConiferTree(float X, float Y)
    {
        const float CROWN_FOOT = 0.16f, CROWN_TOP = 1.17f, TIERS = 7.0f;
        if (Y >= CROWN_FOOT && Y < CROWN_TOP)
        {
            float fRise = (Y - CROWN_FOOT) / (CROWN_TOP - CROWN_FOOT);
            float fTier = std::fmod(fRise * TIERS, 1.0f);               // 0 at a tier's drooping lower edge
            // Each tier is widest at its lower edge and narrows to 0.72 of that, then the next
            // starts wide again, which makes the steps. Halfway up, fTier is 0.5 and the half
            // width about 0.19.
            float fHalf = 0.44f * (1.0f - fRise) * (0.72f + 0.28f * (1.0f - fTier));
            float fNeedles = Fbm2(X * 30.0f, Y * 30.0f, 3, 54);
            if (std::fabs(X) < fHalf + 0.03f * fNeedles)
            {
                float fLight = 0.7f + 0.35f * fTier + 0.3f * fNeedles - 0.3f * std::fabs(X) / std::max(fHalf, 0.01f);
                return Scale({ 0.11f, 0.27f, 0.13f, 1 }, Clamp01(fLight) + 0.25f);
            }
        }
        // Shows below the crown's foot; higher up the much wider crown has already returned its
        // colour.
        if (std::fabs(X) < 0.028f && Y < 0.4f)
            return Bark(X, Y);
        return CLEAR;
    }

    // Long wavy ribbons of kelp from a common holdfast.
    CColor KelpWeed(float X, float Y)
    {
        const int RIBBONS = 5;
        // The first ribbon that covers the point wins, so lower numbers lie in front.
        for (int i = 0; i < RIBBONS; ++i)
        {
            // The hash's second argument picks a separate trait of ribbon i. Lengths stay within
            // 0.85 to 1.15, below the quad's top.
            float fLength = 0.85f + 0.3f * Hash01(i, 0, 61);
            if (Y > fLength)
                continue;
            float fLean = (i - (RIBBONS - 1) * 0.5f) * 0.07f;
            // Lean and wave both vanish at Y = 0, so the ribbons meet at one point there.
            float fCentre = fLean * Y + 0.07f * std::sin(Y * 7.0f + i * 1.9f) * std::min(1.0f, Y * 3.0f);
            float fHalf = 0.012f + 0.045f * std::sin(PI * Y / fLength) * (0.8f + 0.2f * Hash01(i, 1, 61));
            float d = std::fabs(X - fCentre);
            if (d < fHalf)
            {
                float fShade = 0.8f + 0.25f * (1.0f - d / fHalf) + 0.15f * Fbm2(X * 25.0f, Y * 25.0f, 2, 62);
                // The dark midrib is narrower than the ribbon's least half width, 0.012, so it
                // runs the whole length.
                CColor c = d < 0.006f ? CColor{ 0.26f, 0.24f, 0.10f, 1 } : CColor{ 0.38f, 0.42f, 0.14f, 1 };
                return Scale(c, fShade);
            }
        }
        return CLEAR;
    }

    // A tuft of thin, bending blades of sea grass.
    CColor SeagrassWeed(float X, float Y)
    {
        const int BLADES = 15;
        for (int i = 0; i < BLADES; ++i)
        {
            float fLength = 0.55f + 0.55f * Hash01(i, 0, 63);
            // Also keeps the square root below from a negative argument.
            if (Y > fLength)
                continue;
            float fAngle = (Hash01(i, 1, 63) - 0.5f) * 0.75f;
            float fBend = (Hash01(i, 2, 63) - 0.5f) * 0.5f;
            // Roots lie within 0.03 of the middle. A strongly leaning and bending blade can pass
            // the quad's side, hence the limit on X below.
            float fCentre = (Hash01(i, 3, 63) - 0.5f) * 0.06f + std::tan(fAngle) * Y + fBend * Y * Y;
            float fHalf = 0.016f * std::sqrt(1.0f - Y / fLength) + 0.002f;
            if (std::fabs(X - fCentre) < fHalf && std::fabs(X) < 0.48f)
            {
                CColor c = Mix({ 0.20f, 0.46f, 0.22f, 1 }, { 0.48f, 0.66f, 0.30f, 1 }, Hash01(i, 4, 63));
                return Scale(c, 0.7f + 0.4f * Y / fLength);
            }
        }
        return CLEAR;
    }

    // A flower head from above: P is the point from the head's centre, 1 at the edge of the quad.
    struct CFlower
    {
        int    nPetals;
        float  fRoundness;      // 1: round petals, larger: narrower petals
        float  fCentre;         // radius of the centre disc
        CColor Petal, Base, Heart;
        // Seeds only the speckles of the centre disc. WriteFlower's callers fill this struct by
        // position, so the order of the fields matters.
        int    nSeed;
    };

    CColor FlowerHead(const CFlower &f, float Px, float Py)
    {
        float r = std::hypot(Px, Py), a = std::atan2(Py, Px);
        if (r < f.fCentre)
        {
            // Adding 1 keeps the coordinates positive; truncation would otherwise merge the cells
            // on both sides of zero.
            float fDots = Hash01(int((Px + 1) * 40), int((Py + 1) * 40), f.nSeed);
            return Scale(f.Heart, 0.8f + 0.3f * fDots);
        }
        float fLobe = std::pow(std::fabs(std::cos(0.5f * f.nPetals * a)), f.fRoundness);
        // Reaches 0.92 at a petal's middle and 0.322 between petals. With five petals, 36 degrees
        // from a tip gives a cosine of 0. The centre disc must stay smaller than 0.322 for the
        // petals to close around it.
        float fEdge = 0.92f * (0.35f + 0.65f * fLobe);
        if (r < fEdge)
        {
            // Six whole waves a petal, so no seam shows where the angle jumps from PI to -PI.
            float fVeins = 0.9f + 0.1f * std::sin(a * f.nPetals * 6.0f);
            return Scale(Mix(f.Base, f.Petal, SmoothStep(f.fCentre, f.fCentre + 0.35f, r)), fVeins);
        }
        return CLEAR;
    }

    bool WriteFlower(const CFlower &f, const std::string &strPath)
    {
        CImage Image(FLOWER_TEXTURE_SIZE, FLOWER_TEXTURE_SIZE);
        Image.FillSupersampled(SUPERSAMPLES, [&](float u, float v) { return FlowerHead(f, 2.0f * u - 1.0f, 2.0f * v - 1.0f); });
        Image.BleedIntoTransparent();
        return SavePng(Image, strPath);
    }

    // a: along the body from the front (0) to the back (1); b: out from the root (0) to the tip (1).
    // A broad soaring wing: a nearly straight leading edge, a trailing edge that sweeps forward to a
    // rounded tip, and the long primary feathers spread like fingers there.
    CColor Wing(float a, float b)
    {
        if (b > 0.98f)
            return CLEAR;
        float fLead = 0.26f + 0.08f * b * b;
        float fTip = SmoothStep(0.5f, 1.0f, b);
        // The trailing edge goes from 0.80 at the root to 0.44 at the tip; with the leading edge's
        // rounding, a chord of only about 0.05 is left at b = 0.98.
        float fTrail = 0.80f - 0.06f * b - 0.30f * fTip * fTip;
        fTrail -= 0.025f * std::fabs(std::sin(b * PI * 11.0f)) * (1.0f - fTip);     // the secondaries' tips
        fLead += 0.06f * std::pow(SmoothStep(0.85f, 0.98f, b), 2.0f);                // the rounded tip
        if (a < fLead || a > fTrail)
            return CLEAR;

        // Slotted primaries towards the tip: narrow gaps between the long feathers.
        float fChord = (a - fLead) / std::max(fTrail - fLead, 0.01f);
        // The sine is zero at each quarter of the chord, so three inner slots part four feathers.
        // They widen from nothing at b = 0.72 to full width at 0.9.
        if (b > 0.72f && std::fabs(std::sin(fChord * PI * 4.0f)) < 0.32f * SmoothStep(0.72f, 0.9f, b))
            return CLEAR;

        CColor c = { 0.23f, 0.19f, 0.16f, 1 };
        if (a - fLead < 0.07f && b < 0.75f)
            c = { 0.42f, 0.35f, 0.27f, 1 };                       // the lighter coverts along the front
        // Comes after the coverts so that the body's colour wins where both apply.
        if (b < 0.05f)
            c = { 0.17f, 0.14f, 0.12f, 1 };                       // the body
        float fShafts = 0.9f + 0.1f * std::sin((fChord * 14.0f + b * 3.0f) * PI);
        return Scale(c, fShafts * (0.9f + 0.15f * Fbm2(a * 12.0f, b * 12.0f, 2, 71)));
    }

    CImage WingImage()
    {
        CImage Image(WING_TEXTURE_SIZE, WING_TEXTURE_SIZE);
        // Wing counts b from the root, the texture from the tip, hence 1 - v.
        Image.FillSupersampled(SUPERSAMPLES, [](float u, float v) { return Wing(u, 1.0f - v); });
        Image.BleedIntoTransparent();
        return Image;
    }
}

bool WriteBroadleafTree(const std::string &strPath)
{
    return WritePlant(TREE_TEXTURE_SIZE, strPath, BroadleafTree);
}

bool WriteConiferTree(const std::string &strPath)
{
    return WritePlant(TREE_TEXTURE_SIZE, strPath, ConiferTree);
}

bool WriteKelpWeed(const std::string &strPath)
{
    return WritePlant(WEED_TEXTURE_SIZE, strPath, KelpWeed);
}

bool WriteSeagrassWeed(const std::string &strPath)
{
    return WritePlant(WEED_TEXTURE_SIZE, strPath, SeagrassWeed);
}

bool WritePoppyFlower(const std::string &strPath)
{
    // An exponent below 1 fattens the petals: midway between tip and notch the edge is at about
    // 0.81, against 0.67 for the daisy's 1.6.
    return WriteFlower({ 5, 0.6f, 0.20f, { 0.88f, 0.13f, 0.10f, 1 }, { 0.55f, 0.05f, 0.05f, 1 }, { 0.12f, 0.08f, 0.06f, 1 }, 81 }, strPath);
}

bool WriteDaisyFlower(const std::string &strPath)
{
    return WriteFlower({ 14, 1.6f, 0.28f, { 0.97f, 0.96f, 0.92f, 1 }, { 0.86f, 0.84f, 0.70f, 1 }, { 0.96f, 0.74f, 0.10f, 1 }, 82 }, strPath);
}

bool WriteBellFlower(const std::string &strPath)
{
    return WriteFlower({ 6, 1.0f, 0.14f, { 0.50f, 0.34f, 0.88f, 1 }, { 0.30f, 0.18f, 0.60f, 1 }, { 0.98f, 0.85f, 0.25f, 1 }, 83 }, strPath);
}

bool WriteRightWing(const std::string &strPath)
{
    return SavePng(WingImage(), strPath);
}

bool WriteLeftWing(const std::string &strPath)
{
    return SavePng(WingImage().MirroredX(), strPath);
}

bool WriteRainStreak(const std::string &strPath)
{
    // Brighter and more opaque towards the falling drop's head at the bottom, fading into its trail.
    CImage Image(RAIN_TEXTURE_WIDTH, RAIN_TEXTURE_HEIGHT);
    Image.Fill([](float u, float v) {
        float fAcross = (u - 0.5f) / 0.22f;
        // The last factor has its edges reversed: it falls from 1 at v = 0.95 to 0 at the bottom
        // and closes the drop's head.
        float fAlpha = std::exp(-fAcross * fAcross) * (0.12f + 0.6f * std::pow(v, 1.5f)) * SmoothStep(1.0f, 0.95f, v);
        // Less than one step of 8-bit alpha counts as fully transparent.
        if (fAlpha < 1.0f / 255.0f)
            return CLEAR;
        return CColor{ 0.78f, 0.84f, 0.95f, fAlpha };
    });
    Image.BleedIntoTransparent();
    return SavePng(Image, strPath);
}

bool WriteFurTexture(const std::string &strPath)
{
    CImage Image(256, 256);
    Image.Fill([](float u, float v) {
        // Both layers are stretched along v, 8 and 16 times, into strands; the weights add up to 1
        // and so keep the range of a single Fbm2.
        float fStrands = Fbm2(u * 16.0f, v * 2.0f, 3, 91) * 0.6f + Fbm2(u * 64.0f, v * 4.0f, 2, 92) * 0.4f;
        return Scale({ 0.45f, 0.36f, 0.28f, 1 }, 0.8f + 0.5f * fStrands);
    });
    return SaveJpeg(Image, strPath);
}

bool WriteGlowSprite(const std::string &strPath)
{
    CImage Image(128, 128);
    Image.Fill([](float u, float v) {
        float r = std::hypot(2.0f * u - 1.0f, 2.0f * v - 1.0f);
        // Alpha is 0.8 out to r = 0.2, 0.4 at 0.55 and 0 from 0.9 on, so the glow ends before the
        // quad's sides.
        float fAlpha = SmoothStep(0.9f, 0.2f, r) * 0.8f;
        return fAlpha < 1.0f / 255.0f ? CLEAR : CColor{ 0.95f, 0.93f, 0.85f, fAlpha };
    });
    Image.BleedIntoTransparent();
    return SavePng(Image, strPath);
}
