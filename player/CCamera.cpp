/*
 * Holds a camera's position, axes and lens values and derives from them the view matrix, the
 * projection matrix and six culling planes. Setters only store values and raise dirty flags; the
 * getters rebuild what is stale on the next request. The frustum depends on both matrices and
 * fetches them through those getters, so a visibility test needs no preparation. Turning,
 * following and copying are empty here and left to the derived cameras.
 */
#include "player/CCamera.h"

namespace {

// The projection reaches this many times further than the stored far distance.
const float FAR_CLIP_SCALE = 100.0f;

// Defaults of a camera built from nothing.
const float DEFAULT_FOV       = 60.0f;
const float DEFAULT_NEAR_CLIP = 1.0f;
const float DEFAULT_FAR_CLIP  = 100.0f;
const DWORD DEFAULT_WIDTH     = 640;
const DWORD DEFAULT_HEIGHT    = 480;

// A horizontal part shorter than this has no direction worth keeping when a frame is levelled: a vertical
// axis leaves only rounding noise there.
const float MIN_LEVEL_LENGTH = 1e-3f;

// With Direct3D's row vectors, each clip coordinate of a point is its dot product with one column
// of the matrix.
D3DXVECTOR4 MatrixColumn(const D3DXMATRIX &Matrix, int nColumn)
{
    return D3DXVECTOR4(Matrix.m[0][nColumn], Matrix.m[1][nColumn], Matrix.m[2][nColumn], Matrix.m[3][nColumn]);
}

// Normalising scales the offset along with the normal, so the plane equation gives a true signed
// distance.
D3DXPLANE NormalisedPlane(const D3DXVECTOR4 &vecPlane)
{
    D3DXPLANE Plane(vecPlane.x, vecPlane.y, vecPlane.z, vecPlane.w);
    D3DXPlaneNormalize(&Plane, &Plane);
    return Plane;
}

} // namespace

void LevelAxes(D3DXVECTOR3 &vecRight, D3DXVECTOR3 &vecUp, D3DXVECTOR3 &vecLook)
{
    vecUp      = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    vecRight.y = 0.0f;
    vecLook.y  = 0.0f;

    // The lengths are measured after the vertical parts are gone: look (0.6, 0.8, 0) leaves 0.6,
    // enough to keep, and becomes (1, 0, 0).
    const bool bRightLevel = D3DXVec3Length(&vecRight) >= MIN_LEVEL_LENGTH;
    const bool bLookLevel  = D3DXVec3Length(&vecLook) >= MIN_LEVEL_LENGTH;
    if (bRightLevel && bLookLevel)
    {
        D3DXVec3Normalize(&vecRight, &vecRight);
        D3DXVec3Normalize(&vecLook, &vecLook);
    }
    else if (bLookLevel)
    {
        // Right stood vertical (a roll of 90 degrees).
        D3DXVec3Normalize(&vecLook, &vecLook);
        // The operand order matters: up x look with look (0, 0, 1) gives right (1, 0, 0), while
        // swapping them would mirror the frame.
        D3DXVec3Cross(&vecRight, &vecUp, &vecLook);
    }
    else if (bRightLevel)
    {
        // Look stood vertical (straight up or down).
        D3DXVec3Normalize(&vecRight, &vecRight);
        D3DXVec3Cross(&vecLook, &vecRight, &vecUp);
    }
    else
    {
        // No frame left to level: face +z.
        vecRight = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        vecLook  = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
}

CCamera::CCamera()
    : m_pPlayer(NULL),
      m_bViewDirty(true),
      m_bProjDirty(true),
      m_bFrustumDirty(true),
      m_fFOV(DEFAULT_FOV),
      m_fNearClip(DEFAULT_NEAR_CLIP),
      m_fFarClip(DEFAULT_FAR_CLIP),
      m_vecPos(0.0f, 0.0f, 0.0f),
      m_vecUp(0.0f, 1.0f, 0.0f),
      m_vecLook(0.0f, 0.0f, 1.0f),
      m_vecRight(1.0f, 0.0f, 0.0f)
{
    // GetViewMatrix writes only the first three columns, so the fourth column, (0, 0, 0, 1), comes
    // from this identity and must survive.
    D3DXMatrixIdentity(&m_mtxView);
    D3DXMatrixIdentity(&m_mtxProj);
    for (int i = 0; i < 6; ++i) m_Frustum[i] = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);

    m_Viewport.X      = 0;
    m_Viewport.Y      = 0;
    m_Viewport.Width  = DEFAULT_WIDTH;
    m_Viewport.Height = DEFAULT_HEIGHT;
    m_Viewport.MinZ   = 0.0f;
    m_Viewport.MaxZ   = 1.0f;
}

CCamera::~CCamera()
{
}

void CCamera::SetOwner(CPlayer *pPlayer)
{
    m_pPlayer = pPlayer;
}

void CCamera::ClearOwner()
{
    m_pPlayer = NULL;
}

void CCamera::SetPosition(const D3DXVECTOR3 &vecPosition)
{
    m_vecPos = vecPosition;
    MarkMoved();
}

void CCamera::Move(const D3DXVECTOR3 &vecShift)
{
    m_vecPos += vecShift;
    MarkMoved();
}

void CCamera::Rotate(float, float, float)
{
}

void CCamera::Update(float, float)
{
}

void CCamera::CopyFrom(const CCamera *)
{
}

// The two depth arguments become the clip distances of the projection; the viewport's own depth
// range stays 0 to 1. Without a device the values are still stored.
void CCamera::SetViewport(ULONG nLeft, ULONG nTop, ULONG nWidth, ULONG nHeight, float fNearZ, float fFarZ,
                          IDirect3DDevice9 *pDevice)
{
    m_Viewport.X      = nLeft;
    m_Viewport.Y      = nTop;
    m_Viewport.Width  = nWidth;
    m_Viewport.Height = nHeight;
    m_Viewport.MinZ   = 0.0f;
    m_Viewport.MaxZ   = 1.0f;
    m_fNearClip       = fNearZ;
    m_fFarClip        = fFarZ;
    m_bProjDirty      = true;
    m_bFrustumDirty   = true;

    if (pDevice) pDevice->SetViewport(&m_Viewport);
}

// Only the lens changes, so the view matrix stays valid while the projection and the planes built
// from it do not.
void CCamera::SetFOV(float fFOV)
{
    m_fFOV          = fFOV;
    m_bProjDirty    = true;
    m_bFrustumDirty = true;
}

void CCamera::SetVolume(const CBoundingBox &Volume)
{
    m_Volume.m_vecMin = Volume.m_vecMin;
    m_Volume.m_vecMax = Volume.m_vecMax;
}

const CBoundingBox &CCamera::GetVolume() const
{
    return m_Volume;
}

void CCamera::SetAxes(const D3DXVECTOR3 &vecRight, const D3DXVECTOR3 &vecUp, const D3DXVECTOR3 &vecLook)
{
    m_vecRight = vecRight;
    m_vecUp    = vecUp;
    m_vecLook  = vecLook;
    MarkMoved();
}

const D3DXMATRIX &CCamera::GetViewMatrix()
{
    if (m_bViewDirty)
    {
        // Rotations leave the axes slightly skewed; straighten them around look and keep the result.
        D3DXVec3Normalize(&m_vecLook, &m_vecLook);
        // Look keeps its direction and up only fixes the roll: right comes from both, then up is
        // rebuilt perpendicular to the other two.
        D3DXVec3Cross(&m_vecRight, &m_vecUp, &m_vecLook);
        D3DXVec3Normalize(&m_vecRight, &m_vecRight);
        D3DXVec3Cross(&m_vecUp, &m_vecLook, &m_vecRight);
        D3DXVec3Normalize(&m_vecUp, &m_vecUp);

        m_mtxView._11 = m_vecRight.x; m_mtxView._12 = m_vecUp.x; m_mtxView._13 = m_vecLook.x;
        m_mtxView._21 = m_vecRight.y; m_mtxView._22 = m_vecUp.y; m_mtxView._23 = m_vecLook.y;
        m_mtxView._31 = m_vecRight.z; m_mtxView._32 = m_vecUp.z; m_mtxView._33 = m_vecLook.z;
        // The translation must use the straightened axes. A camera at (0, 0, -10) facing +z gets
        // 10 in _43, so the world origin lies at view depth 10.
        m_mtxView._41 = -D3DXVec3Dot(&m_vecPos, &m_vecRight);
        m_mtxView._42 = -D3DXVec3Dot(&m_vecPos, &m_vecUp);
        m_mtxView._43 = -D3DXVec3Dot(&m_vecPos, &m_vecLook);

        m_bViewDirty = false;
    }
    return m_mtxView;
}

const D3DXMATRIX &CCamera::GetProjectionMatrix()
{
    if (m_bProjDirty)
    {
        // A window without client area has no aspect: its projection and frustum would be infinite or
        // NaN. Keep the last projection until the viewport has an area again.
        if (m_Viewport.Width == 0 || m_Viewport.Height == 0) return m_mtxProj;

        // The casts come before the division, since 640 / 480 in integers would give 1 instead of
        // about 1.33.
        const float fAspect = (float)m_Viewport.Width / (float)m_Viewport.Height;
        D3DXMatrixPerspectiveFovLH(&m_mtxProj, m_fFOV * DEG_TO_RAD, fAspect, m_fNearClip,
                                   m_fFarClip * FAR_CLIP_SCALE);
        m_bProjDirty = false;
    }
    return m_mtxProj;
}

void CCamera::ApplyViewTransform(IDirect3DDevice9 *pDevice)
{
    if (!pDevice) return;
    pDevice->SetTransform(D3DTS_VIEW, &GetViewMatrix());
}

void CCamera::ApplyProjectionTransform(IDirect3DDevice9 *pDevice)
{
    if (!pDevice) return;
    pDevice->SetTransform(D3DTS_PROJECTION, &GetProjectionMatrix());
}

void CCamera::RebuildFrustum()
{
    if (!m_bFrustumDirty) return;

    D3DXMATRIX mtxViewProj;
    // Fetching the matrices also clears their own flags, which is why the frustum needs a separate
    // one.
    D3DXMatrixMultiply(&mtxViewProj, &GetViewMatrix(), &GetProjectionMatrix());

    // Each plane of the clip volume is a sum of the columns of view x projection.
    const D3DXVECTOR4 vecColumn1 = MatrixColumn(mtxViewProj, 0);
    const D3DXVECTOR4 vecColumn2 = MatrixColumn(mtxViewProj, 1);
    const D3DXVECTOR4 vecColumn3 = MatrixColumn(mtxViewProj, 2);
    const D3DXVECTOR4 vecColumn4 = MatrixColumn(mtxViewProj, 3);
    // A point inside the clip volume has w + x >= 0; the negation turns that into a value of at
    // most zero, so positive means outside.
    m_Frustum[0] = NormalisedPlane(-(vecColumn4 + vecColumn1));   // left
    m_Frustum[1] = NormalisedPlane(-(vecColumn4 - vecColumn1));   // right
    m_Frustum[2] = NormalisedPlane(-(vecColumn4 - vecColumn2));   // top
    m_Frustum[3] = NormalisedPlane(-(vecColumn4 + vecColumn2));   // bottom
    // Direct3D clip depth starts at 0 rather than -w, so the near plane needs the third column
    // alone.
    m_Frustum[4] = NormalisedPlane(-vecColumn3);                  // near
    m_Frustum[5] = NormalisedPlane(-(vecColumn4 - vecColumn3));   // far

    m_bFrustumDirty = false;
}

// The test is conservative: a box beyond a corner of the frustum, yet not wholly outside one
// single plane, still counts as visible.
bool CCamera::IsBoxVisible(const D3DXVECTOR3 &vecMin, const D3DXVECTOR3 &vecMax)
{
    RebuildFrustum();

    for (int i = 0; i < 6; ++i)
    {
        const D3DXPLANE  &Plane = m_Frustum[i];
        const D3DXVECTOR3 vecNormal(Plane.a, Plane.b, Plane.c);

        // The corner that lies furthest inside this plane: if even it is outside, the whole box is.
        D3DXVECTOR3 vecNearPoint;
        vecNearPoint.x = (vecNormal.x > 0.0f) ? vecMin.x : vecMax.x;
        vecNearPoint.y = (vecNormal.y > 0.0f) ? vecMin.y : vecMax.y;
        vecNearPoint.z = (vecNormal.z > 0.0f) ? vecMin.z : vecMax.z;

        // With an outward normal (1, 0, 0) and d = -10, a box spanning x 12 to 15 gives 12 - 10 =
        // 2 and is culled; one spanning 8 to 15 gives -2 and passes. Touching the plane counts as
        // visible.
        if (D3DXVec3Dot(&vecNormal, &vecNearPoint) + Plane.d > 0.0f) return false;
    }
    return true;
}

// The source must not be null; the derived CopyFrom methods check that first. The owner is not
// taken over, so SwitchCamera sets it separately.
void CCamera::CopyValues(const CCamera *pCamera)
{
    m_vecPos    = pCamera->GetPosition();
    m_vecRight  = pCamera->GetRight();
    m_vecLook   = pCamera->GetLook();
    m_vecUp     = pCamera->GetUp();
    m_fFOV      = pCamera->GetFOV();
    m_fNearClip = pCamera->GetNearZ();
    m_fFarClip  = pCamera->GetFarZ();
    m_Viewport  = pCamera->GetViewport();
    SetVolume(pCamera->GetVolume());

    // The matrices and planes are not copied, so all three must be rebuilt from the new values.
    m_bViewDirty    = true;
    m_bProjDirty    = true;
    m_bFrustumDirty = true;
}

// Code that writes the position or axes directly must call this, or the old view and planes stay
// in use. The projection does not depend on either.
void CCamera::MarkMoved()
{
    m_bViewDirty    = true;
    m_bFrustumDirty = true;
}
