#pragma once
#include "player/CCamera.h"

// The follow camera: ignores the player's moves and turns, and instead closes on the point at the camera
// offset in the player's own frame with a lag, always looking at the player.
class CCam3rdPerson : public CCamera
{
public:
    explicit            CCam3rdPerson(const CCamera *pCamera);
    virtual            ~CCam3rdPerson();

    virtual void        Move(const D3DXVECTOR3 &vecShift);
    virtual void        Rotate(float x, float y, float z);
    virtual void        Update(float fTimeScale, float fLag);
    virtual void        CopyFrom(const CCamera *pCamera);
    virtual CAMERA_MODE GetMode() const { return CAM_THIRD_PERSON; }

    void                LookAtPoint(const D3DXVECTOR3 &vecTarget);
};
