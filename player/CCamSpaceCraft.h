#pragma once
#include "player/CCamera.h"

// The free-flight camera: turns without limits about the player's own axes, swinging its position
// around the player.
class CCamSpaceCraft : public CCamera
{
public:
    explicit            CCamSpaceCraft(const CCamera *pCamera);
    virtual            ~CCamSpaceCraft();

    virtual void        Rotate(float x, float y, float z);
    virtual void        CopyFrom(const CCamera *pCamera);
    virtual CAMERA_MODE GetMode() const { return CAM_SPACE_CRAFT; }
};
