/*
 * Turns a camera rigidly around its player, one axis at a time, by reading the player's axes and
 * position through the owner pointer. CPlayer::Rotate calls in before it turns itself and
 * afterwards overwrites the camera's axes through SetAxes, so the lasting result of a turn here is
 * the swung position. Without an owner a turn does nothing.
 */
#include "player/CCamSpaceCraft.h"
#include "player/CPlayer.h"

CCamSpaceCraft::CCamSpaceCraft(const CCamera *pCamera)
{
    CCamSpaceCraft::CopyFrom(pCamera);
}

CCamSpaceCraft::~CCamSpaceCraft()
{
}

void CCamSpaceCraft::Rotate(float x, float y, float z)
{
    if (!m_pPlayer) return;

    const D3DXVECTOR3 &vecCentre = m_pPlayer->GetPosition();
    D3DXMATRIX mtxRotate;
    // The position is made relative to the player before rotating, because the matrix turns about
    // the origin, and is shifted back afterwards.
    if (x != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_pPlayer->GetRight(), x * DEG_TO_RAD);
        D3DXVec3TransformNormal(&m_vecLook, &m_vecLook, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecUp, &m_vecUp, &mtxRotate);
        m_vecPos -= vecCentre;
        D3DXVec3TransformCoord(&m_vecPos, &m_vecPos, &mtxRotate);
        m_vecPos += vecCentre;
    }

    if (y != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_pPlayer->GetUp(), y * DEG_TO_RAD);
        D3DXVec3TransformNormal(&m_vecLook, &m_vecLook, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecRight, &m_vecRight, &mtxRotate);
        m_vecPos -= vecCentre;
        D3DXVec3TransformCoord(&m_vecPos, &m_vecPos, &mtxRotate);
        m_vecPos += vecCentre;
    }

    if (z != 0.0f)
    {
        D3DXMatrixRotationAxis(&mtxRotate, &m_pPlayer->GetLook(), z * DEG_TO_RAD);
        D3DXVec3TransformNormal(&m_vecUp, &m_vecUp, &mtxRotate);
        D3DXVec3TransformNormal(&m_vecRight, &m_vecRight, &mtxRotate);
        m_vecPos -= vecCentre;
        D3DXVec3TransformCoord(&m_vecPos, &m_vecPos, &mtxRotate);
        m_vecPos += vecCentre;
    }

    MarkMoved();
}

void CCamSpaceCraft::CopyFrom(const CCamera *pCamera)
{
    // Given null, the camera keeps the defaults from the base constructor.
    if (!pCamera) return;

    CopyValues(pCamera);
}
