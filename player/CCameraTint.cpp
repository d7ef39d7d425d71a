#include "player/CCamera.h"
#include "player/CScreenVertex.h"
#include "app/PlaneSide.h"
#include <cmath>

namespace {

// Only this mode draws; the scene pass always asks for it.
const ULONG TINT_MODE_DRAW = 1;

// The colour seen through water, at 191/255 opacity. The whole-viewport case is one step less blue than the
// clipped polygon.
const D3DCOLOR TINT_COLOUR_WHOLE   = 0xBF547686;
const D3DCOLOR TINT_COLOUR_CLIPPED = 0xBF547687;

// A near plane whose normal is this close to vertical (1 - |n.y|, about 2.56 degrees) is taken as horizontal.
const float VERTICAL_VIEW_TOLERANCE = 0.001f;

// Half the length of the stretch of water line that is projected; long enough that both ends fall far
// outside any viewport.
const float WATER_LINE_HALF_LENGTH = 1000.0f;

// A camera right axis whose horizontal part is shorter than this gives no horizontal forward of its own.
const float MIN_HORIZONTAL_LENGTH = 1e-3f;

// A straight line cuts the rectangle's outline at most twice, so the clipped polygon has at most five corners.
const int MAX_TINT_VERTICES = 5;

const D3DXVECTOR3 WORLD_UP(0.0f, 1.0f, 0.0f);

// Which side of the projected water line a device point lies on: -1 under the water, +1 above, 0 on it.
int LineSide(const D3DXVECTOR2 &vecPoint, const D3DXVECTOR2 &vecPointOnLine, const D3DXVECTOR2 &vecLineNormal)
{
    const D3DXVECTOR2 vecOffset = vecPoint - vecPointOnLine;
    return PlaneSide(D3DXVec2Dot(&vecOffset, &vecLineNormal));
}

// Maps a device point (x to the right, y upwards, -1 to 1) into the viewport's pixels. The halving is done
// on the unsigned sizes, as integers; the scaling in floating point.
CScreenVertex ViewportVertex(const D3DVIEWPORT9 &Viewport, const D3DXVECTOR2 &vecDevice)
{
    const float fWidth  = (float)Viewport.Width;
    const float fHeight = (float)Viewport.Height;
    const float x = (float)Viewport.X + (float)(Viewport.Width / 2) + fWidth * vecDevice.x / 2.0f;
    const float y = (float)Viewport.Y + (float)(Viewport.Height / 2) - fHeight * vecDevice.y / 2.0f;
    return CScreenVertex(x, y, 0.0f, 1.0f, TINT_COLOUR_CLIPPED);
}

// The general case: projects the line where the water plane cuts the near plane onto the screen, and clips
// the viewport to its side under the water. Fills at most MAX_TINT_VERTICES points and returns their number.
int ClipViewportToWaterLine(const CCamera &Camera, const D3DXMATRIX &mtxCombined, const D3DXPLANE &NearPlane,
                            float fWaterLevel, CScreenVertex *pPoints)
{
    const D3DXVECTOR3 &vecCameraPos = Camera.GetPosition();
    const D3DVIEWPORT9 &Viewport    = Camera.GetViewport();
    const D3DXVECTOR3 PlaneNormal(NearPlane.a, NearPlane.b, NearPlane.c);

    // The water line's direction, and a horizontal forward to slide along onto the near plane.
    D3DXVECTOR3 vecRight, vecOut;
    D3DXVec3Cross(&vecRight, &WORLD_UP, &Camera.GetLook());
    D3DXVec3Normalize(&vecRight, &vecRight);
    D3DXVec3Cross(&vecOut, &Camera.GetRight(), &WORLD_UP);
    if (D3DXVec3Length(&vecOut) < MIN_HORIZONTAL_LENGTH)
    {
        // A camera rolled a quarter turn has a vertical right axis and so no horizontal forward of its own;
        // the horizontal part of the look reaches the same water line.
        D3DXVec3Cross(&vecOut, &vecRight, &WORLD_UP);
    }
    D3DXVec3Normalize(&vecOut, &vecOut);

    // A point of the water plane straight below or above the camera, slid onto the near plane: it then lies
    // on the water line.
    D3DXVECTOR3 vecPoint[2];
    vecPoint[0] = D3DXVECTOR3(vecCameraPos.x, fWaterLevel, vecCameraPos.z);
    const D3DXVECTOR3 vecTowardsPlane = -PlaneNormal;
    const float t = PlaneDotPoint(NearPlane, vecPoint[0]) * (1.0f / D3DXVec3Dot(&vecTowardsPlane, &vecOut));
    vecPoint[0] += vecOut * t;

    // Two points far apart on the water line, projected to device coordinates.
    D3DXVECTOR3 vecIntersect[2];
    vecIntersect[0] = vecPoint[0] - vecRight * WATER_LINE_HALF_LENGTH;
    vecIntersect[1] = vecPoint[0] + vecRight * WATER_LINE_HALF_LENGTH;
    D3DXVec3TransformCoord(&vecPoint[0], &vecIntersect[0], &mtxCombined);
    D3DXVec3TransformCoord(&vecPoint[1], &vecIntersect[1], &mtxCombined);

    // The screen line through them; its normal, the direction from the first to the second turned a quarter
    // turn counter-clockwise, points away from the water.
    const D3DXVECTOR2 vecPointOnPlane(vecPoint[1].x, vecPoint[1].y);
    D3DXVECTOR2 vecPlaneNormal(-(vecPoint[1].y - vecPoint[0].y), vecPoint[1].x - vecPoint[0].x);
    D3DXVec2Normalize(&vecPlaneNormal, &vecPlaneNormal);

    // Clip the viewport's corners, clockwise on the screen from the top left, to the side under the water.
    const D3DXVECTOR2 vecScreenPoints[4] = {
        D3DXVECTOR2(-1.0f, 1.0f), D3DXVECTOR2(1.0f, 1.0f), D3DXVECTOR2(1.0f, -1.0f), D3DXVECTOR2(-1.0f, -1.0f)
    };
    int nPoints = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        const int nSideI = LineSide(vecScreenPoints[i], vecPointOnPlane, vecPlaneNormal);
        if (nSideI <= 0) pPoints[nPoints++] = ViewportVertex(Viewport, vecScreenPoints[i]);
        if (nSideI == 0) continue;

        const int nSideJ = LineSide(vecScreenPoints[j], vecPointOnPlane, vecPlaneNormal);
        if (nSideJ == 0 || nSideJ == nSideI) continue;

        const D3DXVECTOR2 Direction  = vecScreenPoints[j] - vecScreenPoints[i];
        const D3DXVECTOR2 Direction2 = vecPointOnPlane - vecScreenPoints[i];
        const float s = D3DXVec2Dot(&Direction2, &vecPlaneNormal) / D3DXVec2Dot(&Direction, &vecPlaneNormal);
        const D3DXVECTOR2 vecIntersection = vecScreenPoints[i] + Direction * s;
        pPoints[nPoints++] = ViewportVertex(Viewport, vecIntersection);
    }
    return nPoints;
}

} // namespace

void CCamera::DrawWaterTint(IDirect3DDevice9 *pDevice, ULONG nMode, float fWaterLevel)
{
    CScreenVertex Points[MAX_TINT_VERTICES];
    int nPoints = 0;

    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

    if (nMode == TINT_MODE_DRAW)
    {
        // The near plane from the matrices as the scene pass left them, normal pointing back out of the frustum.
        D3DXMATRIX mtxCombined;
        D3DXMatrixMultiply(&mtxCombined, &m_mtxView, &m_mtxProj);
        const D3DXPLANE NearPlane = NearPlaneOf(mtxCombined);
        const D3DXVECTOR3 PlaneNormal(NearPlane.a, NearPlane.b, NearPlane.c);

        if (1.0f - fabsf(D3DXVec3Dot(&PlaneNormal, &WORLD_UP)) < VERTICAL_VIEW_TOLERANCE)
        {
            // Looking straight up or down: the near plane is horizontal, so all of it is under the water or
            // none of it is.
            const float fNearPlaneY = m_vecPos.y - PlaneNormal.y * PlaneDotPoint(NearPlane, m_vecPos);
            if (fWaterLevel >= fNearPlaneY)
            {
                const float fLeft   = (float)m_Viewport.X;
                const float fTop    = (float)m_Viewport.Y;
                const float fRight  = fLeft + (float)m_Viewport.Width;
                const float fBottom = fTop + (float)m_Viewport.Height;
                Points[0] = CScreenVertex(fLeft, fTop, 0.0f, 1.0f, TINT_COLOUR_WHOLE);
                Points[1] = CScreenVertex(fRight, fTop, 0.0f, 1.0f, TINT_COLOUR_WHOLE);
                Points[2] = CScreenVertex(fRight, fBottom, 0.0f, 1.0f, TINT_COLOUR_WHOLE);
                Points[3] = CScreenVertex(fLeft, fBottom, 0.0f, 1.0f, TINT_COLOUR_WHOLE);
                nPoints   = 4;
            }
        }
        else
        {
            nPoints = ClipViewportToWaterLine(*this, mtxCombined, NearPlane, fWaterLevel, Points);
        }

        if (nPoints > 2)
        {
            // The tint makes its own colour and opacity: alpha from the vertex colour, laid over the picture.
            // Whatever drew before it (a billboard's texture alpha, the terrain's second pass's blend factors)
            // must not show through.
            pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            pDevice->SetFVF(SCREENVERTEX_FVF);
            pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, nPoints - 2, Points, SCREENVERTEX_STRIDE);
            pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        }
    }

    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
