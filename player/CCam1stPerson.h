#pragma once
#include "player/CCamera.h"

// The camera in the player's eyes: travels with the player at its camera offset, pitches about its own
// right axis, yaws about the player's up axis and rolls around the player.
class CCam1stPerson : public CCamera
{
public:
    explicit            CCam1stPerson(const CCamera *pCamera);
    virtual            ~CCam1stPerson();

    virtual void        Rotate(float x, float y, float z);
    virtual void        CopyFrom(const CCamera *pCamera);
    virtual CAMERA_MODE GetMode() const { return CAM_FIRST_PERSON; }
};
