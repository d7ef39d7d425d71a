#include "player/CPlayer.h"
#include "player/CCam1stPerson.h"
#include "player/CCam3rdPerson.h"
#include "player/CCamSpaceCraft.h"
#include "app/CMesh.h"
#include "app/CSceneObject.h"
#include "app/KeyState.h"
#include <cmath>

namespace {

// Start values of the physics; the game sets its own at once.
const float DEFAULT_MAX_SPEED = 125.0f;
const float DEFAULT_FRICTION  = 250.0f;

// Walking and flying views keep the head from tipping over.
const float MAX_PITCH = 89.0f;
const float MAX_ROLL  = 20.0f;
const float FULL_TURN = 360.0f;

// A walking step covers a tenth of the distance it is given.
const float STEP_SCALE = 0.1f;

// The walkable square, bounds included.
const float WORLD_MIN = 1000.0f;
const float WORLD_MAX = 15000.0f;

// The footprints of the two skyscrapers, widened by 2 units, bounds excluded.
struct BLOCKED_AREA
{
    float fMinX, fMaxX, fMinZ, fMaxZ;
};
const BLOCKED_AREA BLOCKED_AREAS[] = {
    { 1998.0f, 4002.0f, 2998.0f, 5002.0f },
    { 5998.0f, 8002.0f, 2998.0f, 5002.0f },
};

// The fixed tree and the circle the player keeps away from it.
const float TREE_X      = 1500.0f;
const float TREE_Z      = 7000.0f;
const float TREE_RADIUS = 130.0f;

// Key S lifts the player by a fixed step per call while it is below the shore line, 8 units above the
// water; under water the terrain's hook removes gravity while S is held, so the player surfaces.
const float RISE_STEP   = 2.5f;
const float RISE_LIMIT  = 872.0f;

// The avatar box stands on y = 0 of its own frame and is 20 high; lowered by half it is centred.
const float AVATAR_DROP       = 10.0f;
const UINT  AVATAR_VERTICES   = 8;
const UINT  AVATAR_PRIMITIVES = 14;

bool IsBlocked(const D3DXVECTOR3 &vecPoint)
{
    for (const BLOCKED_AREA &Area : BLOCKED_AREAS)
    {
        if (vecPoint.x > Area.fMinX && vecPoint.x < Area.fMaxX && vecPoint.z > Area.fMinZ && vecPoint.z < Area.fMaxZ)
            return true;
    }

    const float fDX       = vecPoint.x - TREE_X;
    const float fDZ       = vecPoint.z - TREE_Z;
    const float fDistance = sqrtf(fDX * fDX + fDZ * fDZ);
    return fDistance < TREE_RADIUS;
}

// Cuts an angle added to an accumulated one so that the sum stays within +-fLimit.
void LimitAngle(float &fAngle, float &fTotal, float fLimit)
{
    fTotal += fAngle;
    if (fTotal > fLimit)
    {
        fAngle -= (fTotal - fLimit);
        fTotal = fLimit;
    }
    if (fTotal < -fLimit)
    {
        fAngle -= (fTotal + fLimit);
        fTotal = -fLimit;
    }
}

void TurnAbout(const D3DXVECTOR3 &vecAxis, float fDegrees, D3DXVECTOR3 &vecFirst, D3DXVECTOR3 &vecSecond)
{
    D3DXMATRIX mtxRotate;
    D3DXMatrixRotationAxis(&mtxRotate, &vecAxis, fDegrees * DEG_TO_RAD);
    D3DXVec3TransformNormal(&vecFirst, &vecFirst, &mtxRotate);
    D3DXVec3TransformNormal(&vecSecond, &vecSecond, &mtxRotate);
}

} // namespace

CPlayer::CPlayer()
    : m_pCamera(NULL),
      m_pAvatar(NULL),
      m_CameraMode((CAMERA_MODE)0),
      m_vecPos(0.0f, 0.0f, 0.0f),
      m_vecUp(0.0f, 1.0f, 0.0f),
      m_vecRight(1.0f, 0.0f, 0.0f),
      m_vecLook(0.0f, 0.0f, 1.0f),
      m_vecCamOffset(0.0f, 0.0f, 0.0f),
      m_fPitch(0.0f),
      m_fRoll(0.0f),
      m_fYaw(0.0f),
      m_vecVelocity(0.0f, 0.0f, 0.0f),
      m_vecGravity(0.0f, 0.0f, 0.0f),
      m_fMaxSpeedXZ(DEFAULT_MAX_SPEED),
      m_fMaxSpeedY(DEFAULT_MAX_SPEED),
      m_fFriction(DEFAULT_FRICTION),
      m_fCameraLag(0.0f),
      m_nPlayerHooks(0),
      m_nCameraHooks(0)
{
    for (USHORT i = 0; i < MAX_HOOKS; ++i)
    {
        m_PlayerHooks[i].pfnHook  = NULL;
        m_PlayerHooks[i].pContext = NULL;
        m_CameraHooks[i].pfnHook  = NULL;
        m_CameraHooks[i].pContext = NULL;
    }
}

CPlayer::~CPlayer()
{
    delete m_pCamera;
    m_pCamera = NULL;
    m_pAvatar = NULL;
}

bool CPlayer::SwitchCamera(CAMERA_MODE Mode)
{
    if (m_pCamera && Mode == m_CameraMode) return true;

    // The new camera reads the old one before the player changes its own axes.
    CCamera *pNewCamera = NULL;
    switch (Mode)
    {
    case CAM_FIRST_PERSON: pNewCamera = new CCam1stPerson(m_pCamera);  break;
    case CAM_THIRD_PERSON: pNewCamera = new CCam3rdPerson(m_pCamera);  break;
    case CAM_SPACE_CRAFT:  pNewCamera = new CCamSpaceCraft(m_pCamera); break;
    default:               return false;
    }

    if (m_CameraMode == CAM_SPACE_CRAFT)
    {
        // Back on the ground: stand upright and keep only the heading, as a yaw from +z.
        LevelAxes(m_vecRight, m_vecUp, m_vecLook);
        m_fPitch = 0.0f;
        m_fRoll  = 0.0f;
        const D3DXVECTOR3 vecAhead(0.0f, 0.0f, 1.0f);
        float fCosine = D3DXVec3Dot(&m_vecLook, &vecAhead);
        if (fCosine > 1.0f) fCosine = 1.0f;
        if (fCosine < -1.0f) fCosine = -1.0f;
        m_fYaw = acosf(fCosine) * RAD_TO_DEG;
        if (m_vecLook.x < 0.0f) m_fYaw = -m_fYaw;
    }
    else if (m_pCamera && Mode == CAM_SPACE_CRAFT)
    {
        // Flight starts along the line of sight, pitch and roll included.
        m_vecRight = m_pCamera->GetRight();
        m_vecLook  = m_pCamera->GetLook();
        m_vecUp    = m_pCamera->GetUp();
    }

    m_CameraMode = Mode;
    pNewCamera->SetOwner(this);
    delete m_pCamera;
    m_pCamera = pNewCamera;
    return true;
}

void CPlayer::Render(IDirect3DDevice9 *pDevice)
{
    if (!pDevice) return;
    // The avatar is seen only from behind; the other views are inside it.
    if (m_pCamera && m_CameraMode != CAM_THIRD_PERSON) return;
    if (!m_pAvatar) return;

    D3DXMATRIX &mtxWorld = m_pAvatar->m_mtxWorld;
    mtxWorld._11 = m_vecRight.x; mtxWorld._12 = m_vecRight.y; mtxWorld._13 = m_vecRight.z;
    mtxWorld._21 = m_vecUp.x;    mtxWorld._22 = m_vecUp.y;    mtxWorld._23 = m_vecUp.z;
    mtxWorld._31 = m_vecLook.x;  mtxWorld._32 = m_vecLook.y;  mtxWorld._33 = m_vecLook.z;
    mtxWorld._41 = m_vecPos.x;   mtxWorld._42 = m_vecPos.y - AVATAR_DROP; mtxWorld._43 = m_vecPos.z;

    const CMesh *pMesh = m_pAvatar->m_pMesh;
    pDevice->SetTransform(D3DTS_WORLD, &mtxWorld);
    pDevice->SetFVF(pMesh->m_nFVFCode);
    pDevice->SetStreamSource(0, pMesh->m_pVertexBuffer, 0, pMesh->m_nStride);
    pDevice->SetIndices(pMesh->m_pIndexBuffer);
    pDevice->SetTexture(0, NULL);
    pDevice->SetTexture(1, NULL);
    pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, AVATAR_VERTICES, 0, AVATAR_PRIMITIVES);
}

void CPlayer::Move(const D3DXVECTOR3 &vecShift, bool bVelocity)
{
    if (bVelocity)
    {
        m_vecVelocity += vecShift;
        return;
    }

    m_vecPos += vecShift;
    if (m_pCamera) m_pCamera->Move(vecShift);
}

void CPlayer::MoveInDirection(ULONG nDirection, float fDistance, bool)
{
    D3DXVECTOR3 vecShift(0.0f, 0.0f, 0.0f);
    if (nDirection & MOVE_FORWARD)  vecShift += (m_vecLook * fDistance) * STEP_SCALE;
    if (nDirection & MOVE_BACKWARD) vecShift -= (m_vecLook * fDistance) * STEP_SCALE;
    if (nDirection & MOVE_RIGHT)    vecShift += (m_vecRight * fDistance) * STEP_SCALE;
    if (nDirection & MOVE_LEFT)     vecShift -= (m_vecRight * fDistance) * STEP_SCALE;

    // Every test judges where the whole step would end, also after a component has been dropped.
    const D3DXVECTOR3 vecShiftTest = m_vecPos + vecShift;

    // Each axis alone, so the player slides along the border of the square.
    if (vecShiftTest.x < WORLD_MIN || vecShiftTest.x > WORLD_MAX) vecShift.x = 0.0f;
    if (vecShiftTest.z < WORLD_MIN || vecShiftTest.z > WORLD_MAX) vecShift.z = 0.0f;

    if (IsBlocked(vecShiftTest)) vecShift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);

    BYTE KeyState[256];
    if (!GetKeyboardState(KeyState)) return;

    bool bRise = false;
    if (IsKeyHeld(KeyState, 'S') && vecShiftTest.y < RISE_LIMIT)
    {
        vecShift.y = RISE_STEP;
        bRise      = true;
    }

    if (nDirection != 0 || bRise) Move(vecShift, false);
}

void CPlayer::Rotate(float x, float y, float z)
{
    if (!m_pCamera) return;

    if (m_CameraMode == CAM_FIRST_PERSON || m_CameraMode == CAM_THIRD_PERSON)
    {
        if (x != 0.0f) LimitAngle(x, m_fPitch, MAX_PITCH);
        if (y != 0.0f)
        {
            m_fYaw += y;
            if (m_fYaw > FULL_TURN) m_fYaw -= FULL_TURN;
            if (m_fYaw < 0.0f) m_fYaw += FULL_TURN;
        }
        if (z != 0.0f) LimitAngle(z, m_fRoll, MAX_ROLL);

        m_pCamera->Rotate(x, y, z);

        // Pitch and roll turn only the view; the body follows the yaw alone and stays upright.
        if (y != 0.0f) TurnAbout(m_vecUp, y, m_vecLook, m_vecRight);
    }
    else if (m_CameraMode == CAM_SPACE_CRAFT)
    {
        m_pCamera->Rotate(x, y, z);

        if (x != 0.0f) TurnAbout(m_vecRight, x, m_vecLook, m_vecUp);
        if (y != 0.0f) TurnAbout(m_vecUp, y, m_vecLook, m_vecRight);
        if (z != 0.0f) TurnAbout(m_vecLook, z, m_vecUp, m_vecRight);
    }

    OrthonormaliseAxes();

    // The camera turned about the axes as they stood before this turn, the player about the axes as
    // each of its steps left them; under pitch and yaw together the two part a little more with every
    // call, and the view would drift from the direction of flight. The camera takes the player's axes.
    if (m_CameraMode == CAM_SPACE_CRAFT) m_pCamera->SetAxes(m_vecRight, m_vecUp, m_vecLook);
}

void CPlayer::Update(float fTimeScale)
{
    m_vecVelocity += m_vecGravity * fTimeScale;

    // Horizontal and vertical speeds are limited apart, so falling never slows walking.
    const float fSpeedXZ = sqrtf(m_vecVelocity.x * m_vecVelocity.x + m_vecVelocity.z * m_vecVelocity.z);
    if (fSpeedXZ > m_fMaxSpeedXZ)
    {
        m_vecVelocity.x *= (m_fMaxSpeedXZ / fSpeedXZ);
        m_vecVelocity.z *= (m_fMaxSpeedXZ / fSpeedXZ);
    }
    const float fSpeedY = sqrtf(m_vecVelocity.y * m_vecVelocity.y);
    if (fSpeedY > m_fMaxSpeedY) m_vecVelocity.y *= (m_fMaxSpeedY / fSpeedY);

    Move(m_vecVelocity * fTimeScale, false);

    // The counts are read anew before every call: a hook may add another, which then runs in this pass.
    for (USHORT i = 0; i < m_nPlayerHooks; ++i)
        m_PlayerHooks[i].pfnHook(m_PlayerHooks[i].pContext, this, fTimeScale);

    if (m_pCamera) m_pCamera->Update(fTimeScale, m_fCameraLag);

    for (USHORT i = 0; i < m_nCameraHooks; ++i)
        m_CameraHooks[i].pfnHook(m_CameraHooks[i].pContext, m_pCamera, fTimeScale);

    // Friction acts last, on what the hooks left, and stops the player rather than reversing it.
    D3DXVECTOR3 vecDec = -m_vecVelocity;
    D3DXVec3Normalize(&vecDec, &vecDec);
    float fDec = m_fFriction * fTimeScale;
    const float fSpeed = D3DXVec3Length(&m_vecVelocity);
    if (fSpeed < fDec) fDec = fSpeed;
    m_vecVelocity += vecDec * fDec;
}

void CPlayer::SetPosition(const D3DXVECTOR3 &vecPosition)
{
    Move(vecPosition - m_vecPos, false);
}

void CPlayer::SetCameraOffset(const D3DXVECTOR3 &vecOffset)
{
    m_vecCamOffset = vecOffset;
    if (m_pCamera) m_pCamera->SetPosition(m_vecPos + vecOffset);
}

void CPlayer::AddPlayerUpdateHook(PLAYER_UPDATE_HOOK pfnHook, LPVOID pContext)
{
    if (m_nPlayerHooks >= MAX_HOOKS) return;

    m_PlayerHooks[m_nPlayerHooks].pfnHook  = pfnHook;
    m_PlayerHooks[m_nPlayerHooks].pContext = pContext;
    m_nPlayerHooks++;
}

void CPlayer::AddCameraUpdateHook(CAMERA_UPDATE_HOOK pfnHook, LPVOID pContext)
{
    if (m_nCameraHooks >= MAX_HOOKS) return;

    m_CameraHooks[m_nCameraHooks].pfnHook  = pfnHook;
    m_CameraHooks[m_nCameraHooks].pContext = pContext;
    m_nCameraHooks++;
}

void CPlayer::RemovePlayerUpdateHook(PLAYER_UPDATE_HOOK pfnHook, LPVOID pContext)
{
    for (USHORT i = 0; i < m_nPlayerHooks; ++i)
    {
        if (m_PlayerHooks[i].pfnHook != pfnHook || m_PlayerHooks[i].pContext != pContext) continue;

        for (USHORT j = i + 1; j < m_nPlayerHooks; ++j) m_PlayerHooks[j - 1] = m_PlayerHooks[j];
        m_nPlayerHooks--;
        return;
    }
}

void CPlayer::RemoveCameraUpdateHook(CAMERA_UPDATE_HOOK pfnHook, LPVOID pContext)
{
    for (USHORT i = 0; i < m_nCameraHooks; ++i)
    {
        if (m_CameraHooks[i].pfnHook != pfnHook || m_CameraHooks[i].pContext != pContext) continue;

        for (USHORT j = i + 1; j < m_nCameraHooks; ++j) m_CameraHooks[j - 1] = m_CameraHooks[j];
        m_nCameraHooks--;
        return;
    }
}

void CPlayer::OrthonormaliseAxes()
{
    D3DXVec3Normalize(&m_vecLook, &m_vecLook);
    D3DXVec3Cross(&m_vecRight, &m_vecUp, &m_vecLook);
    D3DXVec3Normalize(&m_vecRight, &m_vecRight);
    D3DXVec3Cross(&m_vecUp, &m_vecLook, &m_vecRight);
    D3DXVec3Normalize(&m_vecUp, &m_vecUp);
}
