#include "player/CCam3rdPerson.h"
#include "player/CPlayer.h"

namespace {

// Closer than this to its place the camera lands at once instead of creeping on.
const float SNAP_DISTANCE = 0.01f;

} // namespace

CCam3rdPerson::CCam3rdPerson(const CCamera *pCamera)
{
    CCam3rdPerson::CopyFrom(pCamera);
}

CCam3rdPerson::~CCam3rdPerson()
{
}

// The player's moves and turns reach this camera only through its follow in Update.
void CCam3rdPerson::Move(const D3DXVECTOR3 &)
{
}

void CCam3rdPerson::Rotate(float, float, float)
{
}

void CCam3rdPerson::Update(float fTimeScale, float fLag)
{
    if (!m_pPlayer) return;

    float fFollow = 1.0f;
    if (fLag != 0.0f) fFollow = fTimeScale * (1.0f / fLag);

    // The place the camera wants: the offset taken in the player's own frame.
    D3DXMATRIX mtxRotate;
    D3DXMatrixIdentity(&mtxRotate);
    const D3DXVECTOR3 &vecRight = m_pPlayer->GetRight();
    const D3DXVECTOR3 &vecUp    = m_pPlayer->GetUp();
    const D3DXVECTOR3 &vecLook  = m_pPlayer->GetLook();
    mtxRotate._11 = vecRight.x; mtxRotate._12 = vecRight.y; mtxRotate._13 = vecRight.z;
    mtxRotate._21 = vecUp.x;    mtxRotate._22 = vecUp.y;    mtxRotate._23 = vecUp.z;
    mtxRotate._31 = vecLook.x;  mtxRotate._32 = vecLook.y;  mtxRotate._33 = vecLook.z;
    D3DXVECTOR3 vecOffset;
    D3DXVec3TransformCoord(&vecOffset, &m_pPlayer->GetCameraOffset(), &mtxRotate);
    const D3DXVECTOR3 vecPosition = m_pPlayer->GetPosition() + vecOffset;

    D3DXVECTOR3 vecDir = vecPosition - m_vecPos;
    const float fLength = D3DXVec3Length(&vecDir);
    D3DXVec3Normalize(&vecDir, &vecDir);

    // Close a part of the remaining distance, never more than all of it.
    float fDistance = fLength * fFollow;
    if (fLength < fDistance) fDistance = fLength;
    if (fLength < SNAP_DISTANCE) fDistance = fLength;

    if (fDistance > 0.0f)
    {
        m_vecPos += vecDir * fDistance;
        LookAtPoint(m_pPlayer->GetPosition());
        MarkMoved();
    }
}

void CCam3rdPerson::CopyFrom(const CCamera *pCamera)
{
    if (!pCamera) return;

    CopyValues(pCamera);
    if (pCamera->GetMode() == CAM_SPACE_CRAFT) LevelAxes(m_vecRight, m_vecUp, m_vecLook);
}

void CCam3rdPerson::LookAtPoint(const D3DXVECTOR3 &vecTarget)
{
    D3DXMATRIX Matrix;
    D3DXMatrixLookAtLH(&Matrix, &m_vecPos, &vecTarget, &m_pPlayer->GetUp());

    m_vecRight = D3DXVECTOR3(Matrix._11, Matrix._21, Matrix._31);
    m_vecUp    = D3DXVECTOR3(Matrix._12, Matrix._22, Matrix._32);
    m_vecLook  = D3DXVECTOR3(Matrix._13, Matrix._23, Matrix._33);
    MarkMoved();
}
