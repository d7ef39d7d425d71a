#pragma once
#include <d3dx9.h>

class CPlayer;

// The camera types; the player holds 0 before its first camera exists.
enum CAMERA_MODE
{
    CAM_FIRST_PERSON = 1,
    CAM_THIRD_PERSON = 2,
    CAM_SPACE_CRAFT  = 3
};

// An axis-aligned box. As the volume of a player or a camera it is relative to the owner's position.
class CBoundingBox
{
public:
    CBoundingBox() : m_vecMin(0.0f, 0.0f, 0.0f), m_vecMax(0.0f, 0.0f, 0.0f) {}

    D3DXVECTOR3 m_vecMin;
    D3DXVECTOR3 m_vecMax;
};

// Degrees to radians and back, formed in single precision as the whole game turns with them.
const float DEG_TO_RAD = 0.0174532924f;
const float RAD_TO_DEG = 57.2957764f;

// Levels a frame of axes: up becomes (0, 1, 0), right and look lose their vertical parts and are
// normalised. An axis that stood vertical has no horizontal direction of its own; it is then derived from
// the other one (look = right x up, right = up x look), so the frame stays usable for later turns.
void LevelAxes(D3DXVECTOR3 &vecRight, D3DXVECTOR3 &vecUp, D3DXVECTOR3 &vecLook);

// The base of the three cameras: position, axes, field of view, clip distances and viewport, with the
// view matrix, the projection matrix and the frustum planes each rebuilt lazily after a change. The
// player creates, drives and deletes its camera; the terrain culls its blocks with IsBoxVisible.
class CCamera
{
public:
                        CCamera();
    virtual            ~CCamera();

    virtual void        SetOwner(CPlayer *pPlayer);
    virtual void        ClearOwner();
    virtual void        SetPosition(const D3DXVECTOR3 &vecPosition);
    virtual void        Move(const D3DXVECTOR3 &vecShift);
    virtual void        Rotate(float x, float y, float z);
    virtual void        Update(float fTimeScale, float fLag);
    virtual void        CopyFrom(const CCamera *pCamera);
    virtual CAMERA_MODE GetMode() const = 0;

    void                SetViewport(ULONG nLeft, ULONG nTop, ULONG nWidth, ULONG nHeight, float fNearZ, float fFarZ,
                                    IDirect3DDevice9 *pDevice);
    void                SetFOV(float fFOV);
    void                SetVolume(const CBoundingBox &Volume);
    const CBoundingBox &GetVolume() const;
    // Takes over a frame of axes as given; the space-craft player hands its own over after every turn.
    void                SetAxes(const D3DXVECTOR3 &vecRight, const D3DXVECTOR3 &vecUp, const D3DXVECTOR3 &vecLook);

    const D3DXMATRIX   &GetViewMatrix();
    const D3DXMATRIX   &GetProjectionMatrix();
    void                ApplyViewTransform(IDirect3DDevice9 *pDevice);
    void                ApplyProjectionTransform(IDirect3DDevice9 *pDevice);
    void                RebuildFrustum();
    bool                IsBoxVisible(const D3DXVECTOR3 &vecMin, const D3DXVECTOR3 &vecMax);
    // Lays a translucent blue-grey over the part of the viewport seen through water, from the stored
    // view and projection matrices. Only mode 1 draws; depth writes are on afterwards in every case.
    void                DrawWaterTint(IDirect3DDevice9 *pDevice, ULONG nMode, float fWaterLevel);

    const D3DXVECTOR3  &GetPosition() const { return m_vecPos; }
    const D3DXVECTOR3  &GetLook() const     { return m_vecLook; }
    const D3DXVECTOR3  &GetUp() const       { return m_vecUp; }
    const D3DXVECTOR3  &GetRight() const    { return m_vecRight; }
    float               GetFOV() const      { return m_fFOV; }
    float               GetNearZ() const    { return m_fNearClip; }
    float               GetFarZ() const     { return m_fFarClip; }
    const D3DVIEWPORT9 &GetViewport() const { return m_Viewport; }
    CPlayer            *GetOwner() const    { return m_pPlayer; }

protected:
    void                CopyValues(const CCamera *pCamera);
    void                MarkMoved();

    CPlayer      *m_pPlayer;          // the owning player, not owned
    CBoundingBox  m_Volume;           // collision volume relative to m_vecPos
    D3DXMATRIX    m_mtxView;
    D3DXMATRIX    m_mtxProj;
    D3DXPLANE     m_Frustum[6];       // left, right, top, bottom, near, far; normals point outwards
    bool          m_bViewDirty;
    bool          m_bProjDirty;
    bool          m_bFrustumDirty;
    float         m_fFOV;             // vertical, degrees
    float         m_fNearClip;
    float         m_fFarClip;         // as stored; the projection reaches FAR_CLIP_SCALE times further
    D3DVIEWPORT9  m_Viewport;
    D3DXVECTOR3   m_vecPos;
    D3DXVECTOR3   m_vecUp;
    D3DXVECTOR3   m_vecLook;
    D3DXVECTOR3   m_vecRight;
};
