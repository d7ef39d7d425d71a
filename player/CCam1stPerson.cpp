#include "player/CCam1stPerson.h"
#include "player/CPlayer.h"

CCam1stPerson::CCam1stPerson(const CCamera *pCamera)
{
    CCam1stPerson::CopyFrom(pCamera);
}

CCam1stPerson::~CCam1stPerson()
{
}

void CCam1stPerson::Rotate(float x, float y, float z)
{
    if (!m_pPlayer) return;

    D3DXMATRIX mtxRotate;
    if (x != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_vecRight, x * DEG_TO_RAD);
        D3DXVec3TransformNormal(&m_vecLook, &m_vecLook, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecUp, &m_vecUp, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecRight, &m_vecRight, &mtxRotate);
    }

    if (y != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_pPlayer->GetUp(), y * DEG_TO_RAD);
        D3DXVec3TransformNormal(&m_vecLook, &m_vecLook, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecUp, &m_vecUp, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecRight, &m_vecRight, &mtxRotate);
    }

    // Only the roll moves the eye: it swings around the player's position, as a head tilts on a body.
    if (z != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_pPlayer->GetLook(), z * DEG_TO_RAD);
        m_vecPos -= m_pPlayer->GetPosition();
        D3DXVec3TransformCoord(&m_vecPos, &m_vecPos, &mtxRotate);
        m_vecPos += m_pPlayer->GetPosition();
        D3DXVec3TransformNormal(&m_vecLook, &m_vecLook, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecUp, &m_vecUp, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecRight, &m_vecRight, &mtxRotate);
    }

    MarkMoved();
}

void CCam1stPerson::CopyFrom(const CCamera *pCamera)
{
    if (!pCamera) return;

    CopyValues(pCamera);
    // Walking views stay level: a view taken over from free flight loses its pitch and roll.
    if (pCamera->GetMode() == CAM_SPACE_CRAFT) LevelAxes(m_vecRight, m_vecUp, m_vecLook);
}
