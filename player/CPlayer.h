#pragma once
#include <d3dx9.h>
#include "player/CCamera.h"

class CSceneObject;
class CPlayer;

// Per-frame hooks run by CPlayer::Update: the terrain keeps the player and the follow camera above the
// ground with them. pContext is whatever was registered with the hook.
typedef void (*PLAYER_UPDATE_HOOK)(LPVOID pContext, CPlayer *pPlayer, float fTimeScale);
typedef void (*CAMERA_UPDATE_HOOK)(LPVOID pContext, CCamera *pCamera, float fTimeScale);

// Direction flags of CPlayer::MoveInDirection, combined by OR.
const ULONG MOVE_FORWARD  = 1;
const ULONG MOVE_BACKWARD = 2;
const ULONG MOVE_LEFT     = 4;
const ULONG MOVE_RIGHT    = 8;

// Entries of each hook table.
const USHORT MAX_HOOKS = 255;

struct PLAYER_HOOK
{
    PLAYER_UPDATE_HOOK pfnHook;
    LPVOID             pContext;
};

struct CAMERA_HOOK
{
    CAMERA_UPDATE_HOOK pfnHook;
    LPVOID             pContext;
};

// The body the user steers: a position with its own axes, pitch, roll and yaw bookkeeping, a velocity
// under gravity, friction and separate horizontal and vertical speed limits, and the one camera through
// which the world is seen, which the player owns. The application drives it every frame; the terrain
// reads and corrects it from its hooks.
class CPlayer
{
public:
                        CPlayer();
    virtual            ~CPlayer();

    bool                SwitchCamera(CAMERA_MODE Mode);
    void                Render(IDirect3DDevice9 *pDevice);

    void                Move(const D3DXVECTOR3 &vecShift, bool bVelocity);
    void                MoveInDirection(ULONG nDirection, float fDistance, bool bVelocity);
    void                Rotate(float x, float y, float z);
    void                Update(float fTimeScale);
    void                SetPosition(const D3DXVECTOR3 &vecPosition);
    void                SetCameraOffset(const D3DXVECTOR3 &vecOffset);

    void                AddPlayerUpdateHook(PLAYER_UPDATE_HOOK pfnHook, LPVOID pContext);
    void                AddCameraUpdateHook(CAMERA_UPDATE_HOOK pfnHook, LPVOID pContext);
    void                RemovePlayerUpdateHook(PLAYER_UPDATE_HOOK pfnHook, LPVOID pContext);
    void                RemoveCameraUpdateHook(CAMERA_UPDATE_HOOK pfnHook, LPVOID pContext);

    void                SetFriction(float fFriction)                 { m_fFriction = fFriction; }
    void                SetGravity(const D3DXVECTOR3 &vecGravity)    { m_vecGravity = vecGravity; }
    void                SetMaxSpeedXZ(float fMaxSpeed)               { m_fMaxSpeedXZ = fMaxSpeed; }
    void                SetMaxSpeedY(float fMaxSpeed)                { m_fMaxSpeedY = fMaxSpeed; }
    void                SetCameraLag(float fLag)                     { m_fCameraLag = fLag; }
    void                SetAvatar(CSceneObject *pAvatar)             { m_pAvatar = pAvatar; }
    void                SetVelocity(const D3DXVECTOR3 &vecVelocity)  { m_vecVelocity = vecVelocity; }
    void                SetVolume(const CBoundingBox &Volume)        { m_Volume = Volume; }

    CCamera            *GetCamera() const                            { return m_pCamera; }
    const CBoundingBox &GetVolume() const                            { return m_Volume; }
    const D3DXVECTOR3  &GetPosition() const                          { return m_vecPos; }
    const D3DXVECTOR3  &GetLook() const                              { return m_vecLook; }
    const D3DXVECTOR3  &GetUp() const                                { return m_vecUp; }
    const D3DXVECTOR3  &GetRight() const                             { return m_vecRight; }
    const D3DXVECTOR3  &GetCameraOffset() const                      { return m_vecCamOffset; }
    const D3DXVECTOR3  &GetVelocity() const                          { return m_vecVelocity; }

protected:
    void                OrthonormaliseAxes();

    CCamera      *m_pCamera;                    // owned; NULL exactly while m_CameraMode is 0
    CSceneObject *m_pAvatar;                    // drawn in third person; not owned
    CBoundingBox  m_Volume;                     // relative to m_vecPos; the ground hook reads m_vecMin.y
    CAMERA_MODE   m_CameraMode;
    D3DXVECTOR3   m_vecPos;
    D3DXVECTOR3   m_vecUp;
    D3DXVECTOR3   m_vecRight;
    D3DXVECTOR3   m_vecLook;
    D3DXVECTOR3   m_vecCamOffset;               // in the player's own frame: right, up, look
    float         m_fPitch;                     // degrees, within +-MAX_PITCH in first and third person
    float         m_fRoll;                      // degrees, within +-MAX_ROLL in first and third person
    float         m_fYaw;                       // degrees, wrapped into 0..360 by Rotate
    D3DXVECTOR3   m_vecVelocity;                // units per second
    D3DXVECTOR3   m_vecGravity;                 // units per second squared
    float         m_fMaxSpeedXZ;
    float         m_fMaxSpeedY;
    float         m_fFriction;                  // deceleration, units per second squared
    float         m_fCameraLag;                 // seconds; 0 snaps the follow camera into place
    PLAYER_HOOK   m_PlayerHooks[MAX_HOOKS];
    CAMERA_HOOK   m_CameraHooks[MAX_HOOKS];
    USHORT        m_nPlayerHooks;
    USHORT        m_nCameraHooks;
};
