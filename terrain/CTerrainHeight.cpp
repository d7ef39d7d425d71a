// The height under a point of the map, the ground's normals and the hooks that keep the player and the
// third-person camera on the ground and switch the walker to swimming at the water line.
#include "CTerrain.h"
#include "app/KeyState.h"
#include "player/CPlayer.h"
#include "player/CCam3rdPerson.h"
#include <cmath>

namespace {

// Physics the ground hook sets in first person: swimming below the water line, walking above it.
const float HOOK_FRICTION      = 250.0f;
const float SWIM_SINK          = -260.0f;   // gravity under water; none while key S is held
const float SWIM_MAX_SPEED_XZ  = 40.0f;
const float SWIM_MAX_SPEED_Y   = 60.0f;
const float WALK_GRAVITY       = -500.0f;
const float WALK_MAX_SPEED_XZ  = 125.0f;
const float WALK_MAX_SPEED_Y   = 400.0f;

} // namespace

float CTerrain::GetHeight(float fX, float fZ, bool bReverseQuad) const
{
    const float gx = fX / m_vecScale.x;
    const float gz = fZ / m_vecScale.z;

    // Compared as floats before any conversion, so NaN, negative and huge points fall out here; the
    // bounds are signed, so a terrain without samples answers 0 everywhere.
    if (!m_pHeightMap) return 0.0f;
    if (!(gx >= 0.0f && gx < (float)((long)m_nMapWidth - 1))) return 0.0f;
    if (!(gz >= 0.0f && gz < (float)((long)m_nMapHeight - 1))) return 0.0f;

    const ULONG ix = (ULONG)gx;
    const ULONG iz = (ULONG)gz;
    const float fx = gx - (float)ix;
    const float fz = gz - (float)iz;

    const BYTE *pRow     = m_pHeightMap + iz * m_nMapWidth + ix;
    const BYTE *pNextRow = pRow + m_nMapWidth;
    float A, B, C, D;

    // The fourth corner is put on the plane of the triangle under the point, so the interpolation below
    // gives that triangle's height exactly.
    if (bReverseQuad)
    {
        A = (float)pRow[0] * m_vecScale.y;
        D = (float)pNextRow[1] * m_vecScale.y;
        if (fz > fx)
        {
            C = (float)pNextRow[0] * m_vecScale.y;
            B = D - C + A;
        }
        else
        {
            B = (float)pRow[1] * m_vecScale.y;
            C = D - B + A;
        }
    }
    else
    {
        B = (float)pRow[1] * m_vecScale.y;
        C = (float)pNextRow[0] * m_vecScale.y;
        if (fx < 1.0f - fz)
        {
            A = (float)pRow[0] * m_vecScale.y;
            D = B - A + C;
        }
        else
        {
            D = (float)pNextRow[1] * m_vecScale.y;
            A = C - D + B;
        }
    }

    const float fNear = (B - A) * fx + A;
    const float fFar  = (D - C) * fx + C;
    return (fFar - fNear) * fz + fNear;
}

D3DXVECTOR3 CTerrain::GetHeightMapNormal(ULONG nX, ULONG nZ) const
{
    if (!m_pHeightMap || nX >= m_nMapWidth || nZ >= m_nMapHeight) return D3DXVECTOR3(0.0f, 1.0f, 0.0f);

    // On the last column or row the slope comes from the neighbour behind, with the sign turned so that
    // it still runs towards +x and +z.
    const float h0 = (float)m_pHeightMap[nZ * m_nMapWidth + nX] * m_vecScale.y;
    float fRiseX, fRiseZ;
    if (nX + 1 < m_nMapWidth) fRiseX = (float)m_pHeightMap[nZ * m_nMapWidth + nX + 1] * m_vecScale.y - h0;
    else                      fRiseX = h0 - (float)m_pHeightMap[nZ * m_nMapWidth + nX - 1] * m_vecScale.y;
    if (nZ + 1 < m_nMapHeight) fRiseZ = (float)m_pHeightMap[(nZ + 1) * m_nMapWidth + nX] * m_vecScale.y - h0;
    else                       fRiseZ = h0 - (float)m_pHeightMap[(nZ - 1) * m_nMapWidth + nX] * m_vecScale.y;

    const D3DXVECTOR3 vecEdge1(0.0f, fRiseZ, m_vecScale.z);
    const D3DXVECTOR3 vecEdge2(m_vecScale.x, fRiseX, 0.0f);
    D3DXVECTOR3 vecNormal;
    D3DXVec3Cross(&vecNormal, &vecEdge1, &vecEdge2);
    D3DXVec3Normalize(&vecNormal, &vecNormal);
    return vecNormal;
}

// Odd cell rows are cut along the other diagonal (see the strips), so whoever follows the ground passes
// the parity of the row under the point.
bool CTerrain::IsOddRow(float fZ) const
{
    const float gz = fZ / m_vecScale.z;
    if (!(gz >= 0.0f && gz < 2147483648.0f)) return false;
    return ((long)gz % 2) != 0;
}

void CTerrain::UpdatePlayer(LPVOID pContext, CPlayer *pPlayer, float)
{
    if (!pContext || !pPlayer) return;
    const CTerrain *pTerrain = (const CTerrain *)pContext;

    const CBoundingBox Volume = pPlayer->GetVolume();
    D3DXVECTOR3 vecPosition   = pPlayer->GetPosition();
    D3DXVECTOR3 vecVelocity   = pPlayer->GetVelocity();

    // The volume's foot is below the position, so the player stays that far above the ground.
    const float fGround = pTerrain->GetHeight(vecPosition.x, vecPosition.z, pTerrain->IsOddRow(vecPosition.z))
                        - Volume.m_vecMin.y;
    if (fGround > vecPosition.y)
    {
        vecVelocity.y = 0.0f;
        vecPosition.y = fGround;
        pPlayer->SetVelocity(vecVelocity);
        pPlayer->SetPosition(vecPosition);
    }

    // Only the walker swims; the other cameras keep the physics their menu preset gave them.
    if (pPlayer->GetCamera()->GetMode() != CAM_FIRST_PERSON) return;

    const float fWaterLevel = WATER_LEVEL * pTerrain->m_vecScale.y;
    if (vecPosition.y < fWaterLevel)
    {
        pPlayer->SetFriction(HOOK_FRICTION);
        BYTE nKeys[256];
        if (!GetKeyboardState(nKeys)) return;
        // Holding S takes gravity away, so the walking step can lift the swimmer to the surface.
        if (IsKeyHeld(nKeys, 'S')) pPlayer->SetGravity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        else                            pPlayer->SetGravity(D3DXVECTOR3(0.0f, SWIM_SINK, 0.0f));
        pPlayer->SetMaxSpeedXZ(SWIM_MAX_SPEED_XZ);
        pPlayer->SetMaxSpeedY(SWIM_MAX_SPEED_Y);
    }
    else
    {
        pPlayer->SetFriction(HOOK_FRICTION);
        pPlayer->SetGravity(D3DXVECTOR3(0.0f, WALK_GRAVITY, 0.0f));
        pPlayer->SetMaxSpeedXZ(WALK_MAX_SPEED_XZ);
        pPlayer->SetMaxSpeedY(WALK_MAX_SPEED_Y);
    }
}

void CTerrain::UpdateCamera(LPVOID pContext, CCamera *pCamera, float)
{
    if (!pContext || !pCamera) return;
    if (pCamera->GetMode() != CAM_THIRD_PERSON) return;
    const CTerrain *pTerrain = (const CTerrain *)pContext;

    const CBoundingBox Volume = pCamera->GetVolume();
    D3DXVECTOR3 vecPosition   = pCamera->GetPosition();
    const float fGround = pTerrain->GetHeight(vecPosition.x, vecPosition.z, pTerrain->IsOddRow(vecPosition.z))
                        - Volume.m_vecMin.y;
    if (fGround > vecPosition.y)
    {
        vecPosition.y = fGround;
        pCamera->SetPosition(vecPosition);
    }

    // Lifting moved the camera off its line to the player, so it is aimed again every frame.
    CPlayer *pOwner = pCamera->GetOwner();
    if (pOwner) static_cast<CCam3rdPerson *>(pCamera)->LookAtPoint(pOwner->GetPosition());
}

