// The scenery's drawing primitives: trees, weeds and rain drops as billboards turned to the player,
// flowers as two stems and a level head, birds as two flapping wings, each drawn at once from a small
// array on the stack so that nothing is allocated, created or locked per frame.
#include "CTerrain.h"
#include "player/CCamera.h"
#include "player/CPlayer.h"
#include <cmath>

namespace {

// Every scenery vertex is opaque black: the look comes from the texture and the stage states in force.
const ULONG SCENERY_COLOR   = 0xFF000000;
const UINT  QUAD_TRIANGLES  = 2;

// Billboards stand six fifths of their size high. The size is multiplied before it is divided: 6.0f / 5.0f
// as one factor rounds to 1.2f, which moves the top of many sizes by the last bit.
const float BILLBOARD_HEIGHT_TIMES = 6.0f;
const float BILLBOARD_HEIGHT_PARTS = 5.0f;

// A rain drop is a fixed streak, whatever record it comes from.
const float RAIN_HALF_WIDTH = 0.5f;
const float RAIN_HEIGHT     = 32.0f;

// Flowers: the stems hang this far below the head; stem and head sizes are parts of the flower's size.
const float STEM_LENGTH     = 20.0f;
const float STEM_PART       = 10.0f;
const float HEAD_PART       = 2.0f;

// Bird wings: 4 sizes long along the body, reaching 5 sizes out; the flap moves the tips by a fifth.
const float WING_SPAN       = 5.0f;
const float WING_HALF_CHORD = 2.0f;
const float WING_FLAP_PART  = 5.0f;

// The birds turn their wings with 3.1415 / 180, as their flight does, not with pi / 180.
const float BIRD_DEG_TO_RAD = 0.017452778294682503f;

// The top of a tree or weed standing on fY.
float BillboardTop(float fY, float fSize)
{
    return fY + fSize * BILLBOARD_HEIGHT_TIMES / BILLBOARD_HEIGHT_PARTS;
}

} // namespace

// The blend set-up every scenery draw makes; the birds draw with the vertex format the drops left.
void CTerrain::BeginSceneryDraw(bool bSetFVF)
{
    m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (bSetFVF) m_pD3DDevice->SetFVF(VERTEX_FVF);
}

void CTerrain::DrawQuad(const CVertex *pPoints)
{
    m_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, QUAD_TRIANGLES, pPoints, VERTEX_STRIDE);
}

// A vertical quad whose foot is centred on the point and whose width lies square to the line from the
// player. The one-argument arctangent keeps the angle within +-90 degrees, so the texture shows mirrored
// once the player has passed to the other side of the object's x.
void CTerrain::DrawBillboard(float fX, float fY, float fZ, float fHalfWidth, float fTop, CCamera *pCamera)
{
    const D3DXVECTOR3 &vecPlayer = pCamera->GetOwner()->GetPosition();
    const float fDeltaX = fX - vecPlayer.x;
    const float fDeltaZ = fZ - vecPlayer.z;
    // Standing on the object itself there is no direction to face; any facing will do there.
    const float fAngle = (fDeltaX == 0.0f && fDeltaZ == 0.0f) ? 0.0f : atanf(fDeltaZ / fDeltaX);
    const float s = sinf(fAngle) * fHalfWidth;
    const float c = cosf(fAngle) * fHalfWidth;

    CVertex Points[5];
    Points[0] = CVertex(fX - s, fY,   fZ + c, SCENERY_COLOR, 0.0f, 1.0f);
    Points[1] = CVertex(fX + s, fY,   fZ - c, SCENERY_COLOR, 1.0f, 1.0f);
    Points[2] = CVertex(fX + s, fTop, fZ - c, SCENERY_COLOR, 1.0f, 0.0f);
    Points[3] = CVertex(fX - s, fTop, fZ + c, SCENERY_COLOR, 0.0f, 0.0f);
    DrawQuad(Points);
}

void CTerrain::DrawTree(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera)
{
    // The fixed tree of type 2 and never-placed records are not drawn.
    if (nType != 1 && nType != 3)
    {
        BeginSceneryDraw(true);
        return;
    }

    m_pD3DDevice->SetTexture(0, m_pTreeTexture[nType == 1 ? 0 : 1]);
    BeginSceneryDraw(true);
    DrawBillboard(fX, fY, fZ, fSize / 2.0f, BillboardTop(fY, fSize), pCamera);
}

void CTerrain::DrawWeed(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera)
{
    if (nType == 1)      m_pD3DDevice->SetTexture(0, m_pWeedTexture[0]);
    else if (nType == 2) m_pD3DDevice->SetTexture(0, m_pWeedTexture[1]);
    BeginSceneryDraw(true);
    DrawBillboard(fX, fY, fZ, fSize / 2.0f, BillboardTop(fY, fSize), pCamera);
}

void CTerrain::DrawRainDrop(float fX, float fY, float fZ, CCamera *pCamera)
{
    m_pD3DDevice->SetTexture(0, m_pRainTexture);
    BeginSceneryDraw(true);
    DrawBillboard(fX, fY, fZ, RAIN_HALF_WIDTH, fY + RAIN_HEIGHT, pCamera);
}

// Two stems meeting in an L under the head, each showing the whole ground texture, and the head lying
// level on top.
void CTerrain::DrawFlower(float fX, float fY, float fZ, long nType, float fSize, CCamera *pCamera)
{
    (void)pCamera;
    const float d = fSize / STEM_PART;
    const float h = fSize / HEAD_PART;
    const float fFoot = fY - STEM_LENGTH;
    CVertex Points[5];

    BeginSceneryDraw(true);
    m_pD3DDevice->SetTexture(0, m_pBaseTexture);
    Points[0] = CVertex(fX - d, fY,    fZ - d, SCENERY_COLOR, 0.0f, 1.0f);
    Points[1] = CVertex(fX - d, fFoot, fZ - d, SCENERY_COLOR, 1.0f, 1.0f);
    Points[2] = CVertex(fX + d, fFoot, fZ - d, SCENERY_COLOR, 1.0f, 0.0f);
    Points[3] = CVertex(fX + d, fY,    fZ - d, SCENERY_COLOR, 0.0f, 0.0f);
    DrawQuad(Points);

    m_pD3DDevice->SetTexture(0, m_pBaseTexture);
    Points[0] = CVertex(fX - d, fY,    fZ - d, SCENERY_COLOR, 0.0f, 1.0f);
    Points[1] = CVertex(fX - d, fFoot, fZ - d, SCENERY_COLOR, 1.0f, 1.0f);
    Points[2] = CVertex(fX - d, fFoot, fZ + d, SCENERY_COLOR, 1.0f, 0.0f);
    Points[3] = CVertex(fX - d, fY,    fZ + d, SCENERY_COLOR, 0.0f, 0.0f);
    DrawQuad(Points);

    // A head of an unknown type keeps the ground texture.
    if (nType >= 1 && nType <= 3) m_pD3DDevice->SetTexture(0, m_pFlowerTexture[nType - 1]);
    Points[0] = CVertex(fX - h, fY, fZ - h, SCENERY_COLOR, 0.0f, 1.0f);
    Points[1] = CVertex(fX + h, fY, fZ - h, SCENERY_COLOR, 1.0f, 1.0f);
    Points[2] = CVertex(fX + h, fY, fZ + h, SCENERY_COLOR, 1.0f, 0.0f);
    Points[3] = CVertex(fX - h, fY, fZ + h, SCENERY_COLOR, 0.0f, 0.0f);
    DrawQuad(Points);
}

// Two wings rooted on the body line, their tips raised or lowered together by the flap, turned to the
// heading and moved to the bird. Both use the right-wing texture, so the second shows its mirror image.
void CTerrain::DrawBird(float fX, float fY, float fZ, long nType, float fSize, float fFlap, float fHeading,
                        CCamera *pCamera, long nIndex)
{
    (void)pCamera;
    (void)nIndex;
    BeginSceneryDraw(false);
    if (nType != 1) return;

    const float s = fSize;
    const float fTipOut = -WING_SPAN * s + fFlap * s / WING_FLAP_PART;
    const float fTipUp  = fFlap * s / WING_FLAP_PART;
    const float fChord  = WING_HALF_CHORD * s;
    const D3DXVECTOR3 vecBird(fX, fY, fZ);
    CVertex Points[4], Points2[4];

    struct CWingCorner { float x, y, z, tu, tv; };
    const CWingCorner Wing[4] = {
        { fTipOut, fTipUp, -fChord, 0.0f, 0.0f },
        { 0.0f,    0.0f,   -fChord, 0.0f, 1.0f },
        { 0.0f,    0.0f,    fChord, 1.0f, 1.0f },
        { fTipOut, fTipUp,  fChord, 1.0f, 0.0f },
    };

    m_pD3DDevice->SetTexture(0, m_pWingTexture[1]);
    for (int i = 0; i < 4; ++i)
    {
        const D3DXVECTOR3 vecPoint = RotateY(Wing[i].x, Wing[i].y, Wing[i].z, fHeading) + vecBird;
        Points[i] = CVertex(vecPoint.x, vecPoint.y, vecPoint.z, SCENERY_COLOR, Wing[i].tu, Wing[i].tv);
    }
    DrawQuad(Points);

    // The second wing reaches out to the other side: 5s - f x s / 5 in place of -5s + f x s / 5.
    m_pD3DDevice->SetTexture(0, m_pWingTexture[1]);
    for (int i = 0; i < 4; ++i)
    {
        const bool  bTip = (i == 0 || i == 3);
        const float fOut = bTip ? WING_SPAN * s - fFlap * s / WING_FLAP_PART : 0.0f;
        const D3DXVECTOR3 vecPoint = RotateY(fOut, Wing[i].y, Wing[i].z, fHeading) + vecBird;
        Points2[i] = CVertex(vecPoint.x, vecPoint.y, vecPoint.z, SCENERY_COLOR, Wing[i].tu, Wing[i].tv);
    }
    DrawQuad(Points2);
}

// The row vector times Direct3D's y-rotation matrix, with the birds' own degree factor.
D3DXVECTOR3 CTerrain::RotateY(float fX, float fY, float fZ, float fDegrees)
{
    const float fAngle = fDegrees * BIRD_DEG_TO_RAD;
    const float fSin = sinf(fAngle);
    const float fCos = cosf(fAngle);
    return D3DXVECTOR3(fCos * fX + fSin * fZ, fY, -fSin * fX + fCos * fZ);
}
