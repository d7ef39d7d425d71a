#include "TerrainTestSupport.h"
#include "TestDevice.h"
#include "app/CMesh.h"
#include "player/CCam1stPerson.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

const D3DCOLOR CLEAR_COLOR = 0x00FF00FF;

// The stage states the application's render set-up leaves for the ground (the terrain relies on them).
void ApplyGameStates(IDirect3DDevice9 *pDevice, bool bSinglePass)
{
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    if (bSinglePass)
    {
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
        pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    }
    else
    {
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pDevice->SetTexture(1, NULL);
    }
}

// The device looks straight down on the whole map, whatever the culling camera sees: a block the
// camera rejects leaves the clear colour where the device would have drawn it.
void LookDownOnTheMap(IDirect3DDevice9 *pDevice, float fSide)
{
    D3DXMATRIX mtxView, mtxProj, mtxWorld;
    const D3DXVECTOR3 vecEye(fSide / 2, 10000.0f, fSide / 2), vecAt(fSide / 2, 0.0f, fSide / 2), vecUp(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&mtxView, &vecEye, &vecAt, &vecUp);
    D3DXMatrixOrthoLH(&mtxProj, fSide * 4.0f / 3.0f, fSide, 1.0f, 20000.0f);
    D3DXMatrixIdentity(&mtxWorld);
    pDevice->SetTransform(D3DTS_VIEW, &mtxView);
    pDevice->SetTransform(D3DTS_PROJECTION, &mtxProj);
    pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
}

void DrawFrame(IDirect3DDevice9 *pDevice, CTerrain &Terrain, CCamera *pCamera)
{
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOR, 1.0f, 0);
    pDevice->BeginScene();
    Terrain.Render(pCamera);
    pDevice->EndScene();
}

// One channel of a grey pixel, or -1 when the pixel is not grey.
int Grey(DWORD nPixel)
{
    const int r = (nPixel >> 16) & 0xFF, g = (nPixel >> 8) & 0xFF, b = nPixel & 0xFF;
    return (std::abs(r - g) <= 2 && std::abs(g - b) <= 2) ? g : -1;
}

// Pixels of the far half (z beyond the middle: upper half of the picture) and the near half.
const UINT FAR_ROW = 60, NEAR_ROW = 180, MIDDLE_COLUMN = 160;

} // namespace

TEST(CTerrainRender, DrawsOnlyTheBlocksInTheCamerasFrustum)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    // 73 samples: 2 x 2 blocks of 8064 units.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(73, 73, [](ULONG, ULONG) { return (BYTE)10; });
    ASSERT_NE(pTerrain, nullptr);
    ASSERT_EQ(pTerrain->m_nMeshCount, 4u);

    // A camera on the line between the block rows, looking towards +z: the near rows lie behind it.
    CCam1stPerson Camera(NULL);
    Camera.SetPosition(D3DXVECTOR3(8064.0f, 2000.0f, 8064.0f));
    ASSERT_FALSE(Camera.IsBoxVisible(pTerrain->m_ppMeshes[0]->m_BoundsMin, pTerrain->m_ppMeshes[0]->m_BoundsMax));
    ASSERT_TRUE(Camera.IsBoxVisible(pTerrain->m_ppMeshes[2]->m_BoundsMin, pTerrain->m_ppMeshes[2]->m_BoundsMax));

    for (bool bSinglePass : { true, false })
    {
        const char *pszMode = bSinglePass ? "single pass" : "two passes";
        pTerrain->SetSinglePass(bSinglePass);
        ApplyGameStates(pDevice, bSinglePass);
        LookDownOnTheMap(pDevice, 16128.0f);
        DrawFrame(pDevice, *pTerrain, &Camera);
        EXPECT_NE(ReadBackBufferPixel(pDevice, MIDDLE_COLUMN, FAR_ROW), CLEAR_COLOR) << pszMode;
        EXPECT_EQ(ReadBackBufferPixel(pDevice, MIDDLE_COLUMN, NEAR_ROW), CLEAR_COLOR) << pszMode << ": culled";
        EXPECT_EQ(ReadBackBufferPixel(pDevice, 100, NEAR_ROW), CLEAR_COLOR) << pszMode << ": culled";
        EXPECT_EQ(ReadBackBufferPixel(pDevice, 220, NEAR_ROW), CLEAR_COLOR) << pszMode << ": culled";

        // Without a camera every block is drawn.
        ApplyGameStates(pDevice, bSinglePass);
        DrawFrame(pDevice, *pTerrain, NULL);
        EXPECT_NE(ReadBackBufferPixel(pDevice, MIDDLE_COLUMN, NEAR_ROW), CLEAR_COLOR) << pszMode;
        EXPECT_EQ(ReadBackBufferPixel(pDevice, 10, NEAR_ROW), CLEAR_COLOR) << pszMode << ": beside the map";
    }
}

TEST(CTerrainRender, BlendsTheDetailInOneOrTwoPassesAndLeavesTheirStates)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    // Ground above the water line, so the water beneath it does not change the picture.
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(37, 37, [](ULONG nX, ULONG nZ) { return (BYTE)(60 + (nX + nZ) % 4); });
    ASSERT_NE(pTerrain, nullptr);
    const float fSide = 36.0f * pTerrain->m_vecScale.x;

    // Base 0x40 and detail 0xC0: signed addition gives 0x80, twice the product 0x60, the base alone 0x40.
    struct Case { bool bSinglePass; int nGrey; const char *pszWhy; };
    const Case cases[] = {
        { true,  0x80, "one pass: base + detail - 0.5 on stage 1" },
        { false, 0x60, "two passes: the second doubles base x detail" },
        { true,  0x80, "back to one pass in the very next frame" },
    };
    for (const Case &c : cases)
    {
        pTerrain->SetSinglePass(c.bSinglePass);
        ApplyGameStates(pDevice, c.bSinglePass);
        LookDownOnTheMap(pDevice, fSide);
        DrawFrame(pDevice, *pTerrain, NULL);
        EXPECT_NEAR(Grey(ReadBackBufferPixel(pDevice, MIDDLE_COLUMN, 120)), c.nGrey, 3) << c.pszWhy;

        // The scene pass that follows the blocks owns the vertex format, stage 0's texture and the blend
        // factors; what the second pass changes for the blocks alone must be set back.
        EXPECT_EQ(RenderState(pDevice, D3DRS_ALPHABLENDENABLE), (DWORD)FALSE) << c.pszWhy;
        EXPECT_EQ(StageState(pDevice, 0, D3DTSS_TEXCOORDINDEX), 0u) << c.pszWhy;
        EXPECT_EQ(BoundTexture(pDevice, 1), c.bSinglePass ? pTerrain->m_pDetailTexture : nullptr) << c.pszWhy;
    }
}

TEST(CTerrainRender, AReleasedTerrainDrawsNothingAndBindsNothing)
{
    IDirect3DDevice9 *pDevice = GetTestDevice();
    ASSERT_NE(pDevice, nullptr);
    std::unique_ptr<CTerrain> pTerrain = LoadTerrain(37, 37, [](ULONG, ULONG) { return (BYTE)10; });
    ASSERT_NE(pTerrain, nullptr);
    IDirect3DTexture9 *pMarker = NULL;
    ASSERT_EQ(D3DXCreateTexture(pDevice, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pMarker), D3D_OK);

    pTerrain->Release();
    ApplyGameStates(pDevice, true);
    LookDownOnTheMap(pDevice, 36.0f * pTerrain->m_vecScale.x);
    pDevice->SetTexture(0, pMarker);
    DrawFrame(pDevice, *pTerrain, NULL);
    EXPECT_EQ(ReadBackBufferPixel(pDevice, MIDDLE_COLUMN, 120), CLEAR_COLOR);
    EXPECT_EQ(BoundTexture(pDevice, 0), pMarker);

    pDevice->SetTexture(0, NULL);
    pMarker->Release();
}
