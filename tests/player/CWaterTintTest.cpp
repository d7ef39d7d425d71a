/*
 * Checks how a camera tints the part of its view that lies under water: the polygon it sends to
 * the device, the colour and states it uses, and the pixels that result. Each case sets up a
 * camera, lets it draw once and compares the recorded fan with expected corners or, where the
 * water line cuts an edge, with conditions the point must meet. Further tests replay the recorded
 * states up to the draw, try modes that draw nothing and read back pixels. A recorder has to be
 * built after the preparing state changes and before the draw, so that its list holds the tint's
 * calls alone.
 */
#include "PlayerTestSupport.h"
#include "CDeviceRecorder.h"
#include "TestDevice.h"
#include "player/CScreenVertex.h"
#include <cstdio>

namespace {

const float    WATER       = 864.0f;
// Expected when the camera looks straight up or down. It differs from TINT_CLIPPED by one step of
// blue, which the eye can't see but which lets a test tell the two ways of drawing apart.
const D3DCOLOR TINT_WHOLE  = 0xBF547686;
// Expected for every other direction, even when the whole viewport is under water. The alpha 0xBF
// is 191, so the tint covers about 75 percent of what is behind it.
const D3DCOLOR TINT_CLIPPED = 0xBF547687;

// An expected vertex that is a crossing of the water line with the viewport's outline: it lies on an edge of
// the viewport and on the near plane at the water level.
const float CROSSING = -1e9f;

// A camera's orientation as world vectors. In each frame used here the three are unit vectors at
// right angles and right x up = look, the left-handed order; a new frame has to keep this or the
// view matrix would mirror or skew the picture.
struct Axes
{
    D3DXVECTOR3 vecRight, vecUp, vecLook;
};

const Axes LEVEL         = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
const Axes STRAIGHT_DOWN = { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } };
const Axes STRAIGHT_UP   = { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } };
// Written out because Rolled(90) would leave a tiny non-zero cosine. Here up has no vertical part
// at all, so height changes only across the screen and not down it.
const Axes QUARTER_ROLL  = { { 0, 1, 0 }, { -1, 0, 0 }, { 0, 0, 1 } };   // right exactly vertical

// Level, rolled by the given angle about the look axis.
Axes Rolled(float fDegrees)
{
    // A positive angle lifts the right side: at 20 degrees right is (0.940, 0.342, 0), so the top
    // right corner is the highest point of the near plane.
    const float s = sinf(fDegrees * DEG_TO_RAD), c = cosf(fDegrees * DEG_TO_RAD);
    const Axes Frame = { { c, s, 0 }, { -s, c, 0 }, { 0, 0, 1 } };
    return Frame;
}

// A camera as the game sets it up (field of view 80, near 1.01, far 5000), with its matrices brought up to
// date the way the scene pass does before it asks for the tint. It stands somewhere over the map unless it
// is asked to stand over the origin.
void SetUpCamera(CCamera &Camera, float fEyeY, const Axes &Frame, ULONG nX = 0, ULONG nY = 0, ULONG nWidth = 1200,
                 ULONG nHeight = 700, bool bAtOrigin = false)
{
    Camera.SetFOV(80.0f);
    Camera.SetViewport(nX, nY, nWidth, nHeight, 1.01f, 5000.0f, NULL);
    Camera.SetPosition(bAtOrigin ? D3DXVECTOR3(0.0f, fEyeY, 0.0f) : D3DXVECTOR3(3000.0f, fEyeY, 1000.0f));
    Camera.SetAxes(Frame.vecRight, Frame.vecUp, Frame.vecLook);
    // The getters are called for their effect, after all the setters, since a later change of
    // position or axes would make the matrices stale again.
    Camera.GetProjectionMatrix();
    Camera.GetViewMatrix();
}

// The vertices of the recorded draws, with the primitive type and count checked on the way.
std::vector<CScreenVertex> DrawnFan(const CDeviceRecorder &Recorder, int &nDraws)
{
    std::vector<CScreenVertex> Fan;
    nDraws = 0;
    for (const CDeviceRecorder::Draw &Draw : Recorder.m_Draws)
    {
        ++nDraws;
        EXPECT_EQ(Draw.Type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(Draw.nStride, 20u) << "stride";
        // Each draw replaces the fan of the one before, so the result is the last draw's, or empty
        // if there was none. Callers check nDraws to be sure that there was only one.
        Fan = Draw.Vertices<CScreenVertex>();
        // A fan's first triangle takes three vertices and each further one adds a vertex: 2
        // triangles make 4, 3 make 5.
        EXPECT_EQ(Draw.nPrimitives + 2, Fan.size()) << "a fan of count - 2 triangles";
    }
    return Fan;
}

// The world point of the near plane that a viewport pixel shows: the inverse of the tint's mapping.
D3DXVECTOR3 NearPlanePoint(CCamera &Camera, float x, float y)
{
    // Half the size is an integer division, as in the mapping being undone. For a viewport at x 10
    // and 1201 wide the centre is 610, so pixel 9.5 gives -600.5 * 2 / 1201 = -1, the left edge in
    // device coordinates.
    const D3DVIEWPORT9 &Viewport = Camera.GetViewport();
    const float u = (x - (float)Viewport.X - (float)(Viewport.Width / 2)) * 2.0f / (float)Viewport.Width;
    // The sign turns because screen y grows downwards and device y upwards: y 556.5 of 700 gives
    // -0.59.
    const float v = -(y - (float)Viewport.Y - (float)(Viewport.Height / 2)) * 2.0f / (float)Viewport.Height;
    D3DXMATRIX mtxCombined, mtxInverse;
    // Direct3D multiplies row vectors from the left, so view comes before projection; the other
    // order would invert a different transform.
    D3DXMatrixMultiply(&mtxCombined, &Camera.GetViewMatrix(), &Camera.GetProjectionMatrix());
    D3DXMatrixInverse(&mtxInverse, NULL, &mtxCombined);
    // Depth 0 is the near plane in Direct3D.
    const D3DXVECTOR3 vecDevice(u, v, 0.0f);
    D3DXVECTOR3 vecWorld;
    // TransformCoord also divides by w, which the inverse of a perspective projection needs to
    // give a world point.
    D3DXVec3TransformCoord(&vecWorld, &vecDevice, &mtxInverse);
    return vecWorld;
}

// True for a point within a hundredth of a pixel of the viewport's outline. The range checks are
// needed as well, since a point far beyond a corner can still lie on the extension of an edge. It
// is used only for even-sized viewports, where the drawn corners and the viewport's agree.
bool OnViewportEdge(const D3DVIEWPORT9 &Viewport, const CScreenVertex &Vertex)
{
    const float fTolerance = 0.01f;
    const float fLeft = (float)Viewport.X, fRight = fLeft + (float)Viewport.Width;
    const float fTop = (float)Viewport.Y, fBottom = fTop + (float)Viewport.Height;
    const bool bInsideX = Vertex.x >= fLeft - fTolerance && Vertex.x <= fRight + fTolerance;
    const bool bInsideY = Vertex.y >= fTop - fTolerance && Vertex.y <= fBottom + fTolerance;
    return bInsideX && bInsideY &&
           (fabsf(Vertex.x - fLeft) < fTolerance || fabsf(Vertex.x - fRight) < fTolerance ||
            fabsf(Vertex.y - fTop) < fTolerance || fabsf(Vertex.y - fBottom) < fTolerance);
}

// A colour laid over another at 191/255, channel by channel, as the blend of source alpha and inverse source
// alpha gives it.
DWORD Over(D3DCOLOR Tint, DWORD nBackground)
{
    DWORD nResult = 0;
    // Covers blue, green and red; the top byte is left out, as alpha plays no part in the
    // comparison.
    for (int nShift = 0; nShift <= 16; nShift += 8)
    {
        const DWORD nTint = (Tint >> nShift) & 0xFF, nBack = (nBackground >> nShift) & 0xFF;
        // Adding 127 rounds to nearest instead of down. TINT_WHOLE over 0x808080 gives blue (134 *
        // 191 + 128 * 64 + 127) / 255 = 132, green 121 and red 95, together 0x5F7984.
        nResult |= ((nTint * 0xBF + nBack * (0xFF - 0xBF) + 127) / 255) << nShift;
    }
    return nResult;
}

::testing::AssertionResult ColourNear(DWORD nActual, DWORD nExpected)
{
    for (int nShift = 0; nShift <= 16; nShift += 8)
    {
        const int nDifference = (int)((nActual >> nShift) & 0xFF) - (int)((nExpected >> nShift) & 0xFF);
        // Two steps either way allow for the device's own rounding. This is too coarse to tell the
        // two tints apart, which only the check of the vertices' diffuse does.
        if (nDifference < -2 || nDifference > 2)
        {
            char szText[64];
            snprintf(szText, sizeof(szText), "0x%06lX, expected 0x%06lX", (unsigned long)nActual,
                     (unsigned long)nExpected);
            return ::testing::AssertionFailure() << szText;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The device finds each field by the format flags alone, so a member moved or added would be read
// as something else. 0x44 is D3DFVF_XYZRHW with D3DFVF_DIFFUSE: four floats in bytes 0 to 15, then
// the colour, 20 bytes in all.
TEST(CCameraWaterTint, ScreenVertexHasTheLayoutOfItsFormat)
{
    EXPECT_EQ(SCREENVERTEX_FVF, 0x44u);
    EXPECT_EQ(sizeof(CScreenVertex), 20u);
    EXPECT_EQ(offsetof(CScreenVertex, rhw), 12u);
    EXPECT_EQ(offsetof(CScreenVertex, diffuse), 16u);
    const CScreenVertex Default;
    // A default vertex is not ready to draw: the tint has to set rhw to 1, which the coverage test
    // checks on each vertex.
    EXPECT_EQ(Default.rhw, 0.0f);
    EXPECT_EQ(Default.diffuse, 0xFF000000u) << "opaque black";
}

TEST(CCameraWaterTint, CoversThePartOfTheViewportSeenThroughWater)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);

    // The eye 0.5 above the water sees the water line at device y -0.59: the near plane's half height is 0.8475.
    const float fHalfHeight = 1.01f * tanf(40.0f * DEG_TO_RAD);
    // 0.5 / 0.8475 is 0.59 of the half height below the centre: 350 + 206.5 = 556.5.
    const float fLine       = 350.0f + 350.0f * (0.5f / fHalfHeight);

    struct Vertex { float x, y; };
    struct Case
    {
        const char *pszWhy;
        float       fEyeY;
        Axes        Frame;
        float       fWater;
        ULONG       nX, nY, nWidth, nHeight;
        D3DCOLOR    Colour;
        // Zero means that no draw call at all is expected, not an empty one.
        int         nVertices;
        // Five are enough, because one straight line can cut at most one corner off a rectangle
        // and so adds at most one vertex.
        Vertex      Expected[5];
    };
    // The corners are compared by index, so order matters: clockwise from the top left, each
    // crossing standing where its edge is passed. In a CROSSING entry the y of 0 is a filler that
    // is not checked. The vertical cases turn on the near distance 1.01: an eye 1 above the water
    // puts the near plane at 863.99, just under 864, and one 1.02 above puts it at 864.01.
    const Case cases[] = {
        { "eye 0.5 above the water looking level: the band below the line", WATER + 0.5f, LEVEL, WATER,
          0, 0, 1200, 700, TINT_CLIPPED, 4, { { 1200, fLine }, { 1200, 700 }, { 0, 700 }, { 0, fLine } } },
        { "eye 5 above the water: the near plane is wholly above it", WATER + 5.0f, LEVEL, WATER,
          0, 0, 1200, 700, 0, 0, {} },
        { "deep under the water looking level: the whole viewport", 500.0f, LEVEL, WATER,
          0, 0, 1200, 700, TINT_CLIPPED, 4, { { 0, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "straight down with the near plane just under the water", WATER + 1.0f, STRAIGHT_DOWN, WATER,
          0, 0, 1200, 700, TINT_WHOLE, 4, { { 0, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "straight down with the near plane just above the water", WATER + 1.02f, STRAIGHT_DOWN, WATER,
          0, 0, 1200, 700, 0, 0, {} },
        { "straight down from under the water", 500.0f, STRAIGHT_DOWN, WATER,
          0, 0, 1200, 700, TINT_WHOLE, 4, { { 0, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "straight up from under the water", WATER - 1.02f, STRAIGHT_UP, WATER,
          0, 0, 1200, 700, TINT_WHOLE, 4, { { 0, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "straight up with the near plane above the water", WATER - 1.0f, STRAIGHT_UP, WATER,
          0, 0, 1200, 700, 0, 0, {} },
        { "rolled, eye under the water: the line cuts off the top right corner", WATER - 0.5f, Rolled(20.0f),
          WATER, 0, 0, 1200, 700, TINT_CLIPPED, 5,
          { { 0, 0 }, { CROSSING, 0 }, { CROSSING, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "rolled the other way: the top left corner is cut off", WATER - 0.5f, Rolled(-20.0f),
          WATER, 0, 0, 1200, 700, TINT_CLIPPED, 5,
          { { CROSSING, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 }, { CROSSING, 0 } } },
        { "odd sizes: corners half a pixel left of and above the viewport's", 500.0f, LEVEL, WATER,
          10, 20, 1201, 701, TINT_CLIPPED, 4, { { 9.5f, 19.5f }, { 1210.5f, 19.5f }, { 1210.5f, 720.5f },
                                               { 9.5f, 720.5f } } },
        { "odd sizes looking straight down: the viewport exactly", 500.0f, STRAIGHT_DOWN, WATER,
          10, 20, 1201, 701, TINT_WHOLE, 4, { { 10, 20 }, { 1211, 20 }, { 1211, 721 }, { 10, 721 } } },
        // Water at 0 and the camera over the origin, where floats are fine enough to put the line within the
        // side tolerance of two corners, 3e-6 inside the viewport: they count as on it.
        { "water line just under the top edge: its corners stay corners", -fHalfHeight * (1.0f - 3e-6f), LEVEL,
          0.0f, 0, 0, 1200, 700, TINT_CLIPPED, 4, { { 0, 0 }, { 1200, 0 }, { 1200, 700 }, { 0, 700 } } },
        { "water line just over the bottom edge: two corners on it draw nothing", fHalfHeight * (1.0f - 3e-6f),
          LEVEL, 0.0f, 0, 0, 1200, 700, 0, 0, {} },
        { "rolled a quarter turn: the water line stands upright, the water on the left", WATER + 0.5f, QUARTER_ROLL,
          WATER, 0, 0, 1200, 700, TINT_CLIPPED, 4, { { 0, 0 }, { CROSSING, 0 }, { CROSSING, 0 }, { 0, 700 } } },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        CCam1stPerson Camera(NULL);
        // A water level of exactly 0 marks the cases that need the origin. The distance they test
        // is about 2.5e-6, while neighbouring floats near 864 are 6.1e-5 apart, so it would vanish
        // there.
        SetUpCamera(Camera, c.fEyeY, c.Frame, c.nX, c.nY, c.nWidth, c.nHeight, c.fWater == 0.0f);
        CDeviceRecorder Recorder(pDevice);
        pDevice->BeginScene();
        Camera.DrawWaterTint(pDevice, 1, c.fWater);
        // The scene is closed before the checks, since a failing ASSERT leaves the test at once
        // and would otherwise leave it open.
        pDevice->EndScene();

        int nDraws = 0;
        const std::vector<CScreenVertex> Fan = DrawnFan(Recorder, nDraws);
        EXPECT_EQ(nDraws, c.nVertices ? 1 : 0);
        // Has to stop the test on a mismatch, because the loop below indexes Fan up to the
        // expected count.
        ASSERT_EQ((int)Fan.size(), c.nVertices);
        for (int i = 0; i < c.nVertices; ++i)
        {
            const CScreenVertex &Vertex = Fan[i];
            EXPECT_EQ(Vertex.diffuse, c.Colour) << "vertex " << i;
            EXPECT_EQ(Vertex.z, 0.0f);
            EXPECT_EQ(Vertex.rhw, 1.0f);
            // The exact comparison works because the table holds the very same constant, a value
            // no viewport coordinate comes near.
            if (c.Expected[i].x == CROSSING)
            {
                EXPECT_TRUE(OnViewportEdge(Camera.GetViewport(), Vertex)) << "vertex " << i;
                // One pixel is 2 * 0.8475 / 700 = 0.0024 world units high, so this tolerance
                // amounts to about four pixels.
                EXPECT_NEAR(NearPlanePoint(Camera, Vertex.x, Vertex.y).y, c.fWater, 0.01f)
                    << "vertex " << i << " at (" << Vertex.x << ", " << Vertex.y << ") lies on the water line";
            }
            else
            {
                EXPECT_NEAR(Vertex.x, c.Expected[i].x, 0.05f) << "vertex " << i;
                EXPECT_NEAR(Vertex.y, c.Expected[i].y, 0.05f) << "vertex " << i;
            }
        }
        // Checked for the cases without a draw too: depth writes, blending and stage 0 must end up
        // the same whether or not there was anything to tint.
        EXPECT_EQ(RenderState(pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE);
        EXPECT_EQ(RenderState(pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE);
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_COLORARG1), (DWORD)D3DTA_TEXTURE) << "stage 0's colour from the texture";
    }
}

// Leaves unsuitable states on the device, then rebuilds from the recorded calls what the tint had
// set by the time it drew. Reading the device afterwards would show only what the tint leaves
// behind.
TEST(CCameraWaterTint, DrawsWithItsOwnBlendWhateverWasSetBefore)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CCam1stPerson Camera(NULL);
    SetUpCamera(Camera, 500.0f, LEVEL);

    // What a billboard and the terrain's second pass leave: alpha from the texture, other blend factors.
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

    CDeviceRecorder Recorder(pDevice);
    pDevice->BeginScene();
    Camera.DrawWaterTint(pDevice, 1, WATER);
    pDevice->EndScene();

    // The states in force at the draw, from the calls made before it.
    DWORD RenderAtDraw[256] = {}, StageAtDraw[64] = {}, nFVF = 0;
    bool bDrawn = false;
    for (const CDeviceRecorder::Call &Call : Recorder.m_Calls)
    {
        // Stops at the draw, so that the calls restoring states after it don't overwrite the
        // values being checked.
        if (Call.Kind == CDeviceRecorder::CALL_DRAW_UP) { bDrawn = true; break; }
        if (Call.Kind == CDeviceRecorder::CALL_RENDER_STATE && Call.nArg0 < 256) RenderAtDraw[Call.nArg0] = Call.nArg1;
        // The array has room for one stage, so calls for the others are skipped; the bounds keep
        // an unexpected state number from writing outside it.
        if (Call.Kind == CDeviceRecorder::CALL_STAGE_STATE && Call.nArg0 == 0 && Call.nArg1 < 64)
            StageAtDraw[Call.nArg1] = Call.nArg2;
        if (Call.Kind == CDeviceRecorder::CALL_FVF) nFVF = Call.nArg0;
    }
    ASSERT_TRUE(bDrawn);
    EXPECT_EQ(RenderAtDraw[D3DRS_ZWRITEENABLE], (DWORD)FALSE);
    EXPECT_EQ(RenderAtDraw[D3DRS_ALPHABLENDENABLE], (DWORD)TRUE);
    EXPECT_EQ(RenderAtDraw[D3DRS_SRCBLEND], (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderAtDraw[D3DRS_DESTBLEND], (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(StageAtDraw[D3DTSS_COLORARG1], (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(StageAtDraw[D3DTSS_ALPHAOP], (DWORD)D3DTOP_SELECTARG1);
    EXPECT_EQ(StageAtDraw[D3DTSS_ALPHAARG1], (DWORD)D3DTA_DIFFUSE);
    EXPECT_EQ(nFVF, 0x44u);
}

// Modes other than 1 must make exactly two calls, depth writes off and on again, even with the
// whole view under water. The camera stands where mode 1 would tint everything, so a stray draw
// can't be missed.
TEST(CCameraWaterTint, OtherModesOnlySwitchDepthWritesOffAndOn)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    CCam1stPerson Camera(NULL);
    SetUpCamera(Camera, 500.0f, LEVEL);

    for (ULONG nMode : { 0ul, 2ul, 0xFFFFFFFFul })
    {
        // Made before the recorder exists, so it isn't counted. Starting from FALSE also shows
        // that the call ends with depth writes on instead of putting the former value back.
        pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        CDeviceRecorder Recorder(pDevice);
        Camera.DrawWaterTint(pDevice, nMode, WATER);
        ASSERT_EQ(Recorder.m_Calls.size(), 2u) << "mode " << nMode;
        EXPECT_EQ(Recorder.m_Calls[0].Kind, CDeviceRecorder::CALL_RENDER_STATE);
        EXPECT_EQ(Recorder.m_Calls[0].nArg0, (DWORD)D3DRS_ZWRITEENABLE);
        EXPECT_EQ(Recorder.m_Calls[0].nArg1, (DWORD)FALSE);
        EXPECT_EQ(Recorder.m_Calls[1].nArg0, (DWORD)D3DRS_ZWRITEENABLE);
        EXPECT_EQ(Recorder.m_Calls[1].nArg1, (DWORD)TRUE);
        EXPECT_EQ(RenderState(pDevice, D3DRS_ZWRITEENABLE), (DWORD)TRUE);
    }
}

// The picture: a grey back buffer, the tint over its part under the water, once after the water draw's
// states and once after a billboard's, whose texture has no alpha at all and whose blend factors are others.
TEST(CCameraWaterTint, ScreenshotCarriesTheTintColourWhateverDrewBefore)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    const DWORD BACKGROUND = 0x808080;

    IDirect3DTexture9 *pClearTexture = NULL;
    ASSERT_TRUE(SUCCEEDED(pDevice->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pClearTexture, NULL)));
    D3DLOCKED_RECT Locked;
    ASSERT_TRUE(SUCCEEDED(pClearTexture->LockRect(0, &Locked, NULL, 0)));
    *(DWORD *)Locked.pBits = 0x00FFFFFF;
    pClearTexture->UnlockRect(0);

    struct Case { const char *pszWhy; bool bBillboardBefore; float fEyeY; Axes Frame; D3DCOLOR Tint; bool bBandOnly; };
    const Case cases[] = {
        { "after the water draw, eye just above the water", false, WATER + 0.5f, LEVEL, TINT_CLIPPED, true },
        { "after the water draw, looking straight down from under it", false, 500.0f, STRAIGHT_DOWN, TINT_WHOLE,
          false },
        { "after a billboard, looking straight down from under the water", true, 500.0f, STRAIGHT_DOWN, TINT_WHOLE,
          false },
        { "after a billboard, eye just above the water", true, WATER + 0.5f, LEVEL, TINT_CLIPPED, true },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        // The render settings' stage 0: colour from the first argument.
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        if (c.bBillboardBefore)
        {
            pDevice->SetTexture(0, pClearTexture);
            // Modulating with the texture's alpha of 0 gives 0 whatever the vertex alpha is, so
            // the tint shows only if it selects its own alpha.
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
            pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        }
        else
        {
            pDevice->SetTexture(0, NULL);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }

        CCam1stPerson Camera(NULL);
        SetUpCamera(Camera, c.fEyeY, c.Frame, 0, 0, 320, 240);
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | BACKGROUND, 1.0f, 0);
        pDevice->BeginScene();
        Camera.DrawWaterTint(pDevice, 1, WATER);
        pDevice->EndScene();

        // The line of the first and last case lies at y 190.8 of 240.
        EXPECT_TRUE(ColourNear(ReadBackBufferPixel(pDevice, 160, 220), Over(c.Tint, BACKGROUND)));
        // This pixel and the one at (315, 5) lie on opposite sides of the diagonal from top left
        // to bottom right. In the cases that fill the viewport they thus fall in different
        // triangles of the fan, and both must have been drawn.
        EXPECT_TRUE(ColourNear(ReadBackBufferPixel(pDevice, 5, 235), Over(c.Tint, BACKGROUND)));
        // With only the band tinted, the upper pixels must keep the clear colour, so a tint over
        // the whole view fails here.
        const DWORD nAboveLine = c.bBandOnly ? BACKGROUND : Over(c.Tint, BACKGROUND);
        EXPECT_TRUE(ColourNear(ReadBackBufferPixel(pDevice, 160, 100), nAboveLine));
        EXPECT_TRUE(ColourNear(ReadBackBufferPixel(pDevice, 315, 5), nAboveLine));
    }
    // The last case leaves the texture bound, and the device holds a reference to it for as long
    // as it is. Unbinding first lets the Release below really free it.
    pDevice->SetTexture(0, NULL);
    pClearTexture->Release();
}
