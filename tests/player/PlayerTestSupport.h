#pragma once
#include "player/CPlayer.h"
#include "player/CCam1stPerson.h"
#include "player/CCam3rdPerson.h"
#include "player/CCamSpaceCraft.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

// Opens the protected state of a camera type to the tests.
template <class TCamera>
class CCameraProbe : public TCamera
{
public:
    explicit CCameraProbe(const CCamera *pCamera = NULL) : TCamera(pCamera) {}

    using CCamera::m_Frustum;
    using CCamera::m_bViewDirty;
    using CCamera::m_bProjDirty;
    using CCamera::m_bFrustumDirty;
};

// Opens the protected state of the player to the tests.
class CPlayerProbe : public CPlayer
{
public:
    void SetAxes(const D3DXVECTOR3 &vecRight, const D3DXVECTOR3 &vecUp, const D3DXVECTOR3 &vecLook)
    {
        m_vecRight = vecRight;
        m_vecUp    = vecUp;
        m_vecLook  = vecLook;
    }

    using CPlayer::m_CameraMode;
    using CPlayer::m_fPitch;
    using CPlayer::m_fRoll;
    using CPlayer::m_fYaw;
    using CPlayer::m_fMaxSpeedXZ;
    using CPlayer::m_fMaxSpeedY;
    using CPlayer::m_fFriction;
    using CPlayer::m_fCameraLag;
    using CPlayer::m_PlayerHooks;
    using CPlayer::m_CameraHooks;
    using CPlayer::m_nPlayerHooks;
    using CPlayer::m_nCameraHooks;
};

inline ::testing::AssertionResult VecNear(const D3DXVECTOR3 &vecActual, const D3DXVECTOR3 &vecExpected,
                                          float fTolerance)
{
    if (fabsf(vecActual.x - vecExpected.x) <= fTolerance && fabsf(vecActual.y - vecExpected.y) <= fTolerance &&
        fabsf(vecActual.z - vecExpected.z) <= fTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << vecActual.x << ", " << vecActual.y << ", " << vecActual.z
                                         << ") is not within " << fTolerance << " of (" << vecExpected.x << ", "
                                         << vecExpected.y << ", " << vecExpected.z << ")";
}

inline ::testing::AssertionResult MatrixNear(const D3DXMATRIX &mtxActual, const D3DXMATRIX &mtxExpected,
                                             float fTolerance)
{
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            if (!(fabsf(mtxActual.m[nRow][nColumn] - mtxExpected.m[nRow][nColumn]) <= fTolerance))
                return ::testing::AssertionFailure() << "element " << nRow + 1 << nColumn + 1 << " is "
                                                     << mtxActual.m[nRow][nColumn] << ", expected "
                                                     << mtxExpected.m[nRow][nColumn];
    return ::testing::AssertionSuccess();
}

// Right, up and look of unit length, at right angles, and right x up = look.
inline ::testing::AssertionResult IsOrthonormalFrame(const D3DXVECTOR3 &vecRight, const D3DXVECTOR3 &vecUp,
                                                     const D3DXVECTOR3 &vecLook)
{
    const float fTolerance = 1e-5f;
    D3DXVECTOR3 vecCross;
    D3DXVec3Cross(&vecCross, &vecRight, &vecUp);
    if (fabsf(D3DXVec3Length(&vecRight) - 1.0f) > fTolerance || fabsf(D3DXVec3Length(&vecUp) - 1.0f) > fTolerance ||
        fabsf(D3DXVec3Length(&vecLook) - 1.0f) > fTolerance || fabsf(D3DXVec3Dot(&vecRight, &vecUp)) > fTolerance ||
        fabsf(D3DXVec3Dot(&vecUp, &vecLook)) > fTolerance || fabsf(D3DXVec3Dot(&vecLook, &vecRight)) > fTolerance)
        return ::testing::AssertionFailure() << "the axes are not orthonormal";
    return VecNear(vecCross, vecLook, fTolerance) << " (right x up against look)";
}

// The angle between two directions, in degrees; from the sine and the cosine, so that small angles
// are not lost in the rounding of a cosine near 1.
inline float AngleBetween(const D3DXVECTOR3 &vecA, const D3DXVECTOR3 &vecB)
{
    D3DXVECTOR3 vecUnitA, vecUnitB, vecCross;
    D3DXVec3Normalize(&vecUnitA, &vecA);
    D3DXVec3Normalize(&vecUnitB, &vecB);
    D3DXVec3Cross(&vecCross, &vecUnitA, &vecUnitB);
    return atan2f(D3DXVec3Length(&vecCross), D3DXVec3Dot(&vecUnitA, &vecUnitB)) * 57.2957764f;
}

// Holds this thread's keyboard state (SetKeyboardState) for a test: the given keys down, all others up,
// and every key up again afterwards.
class CHeldKeys
{
public:
    explicit CHeldKeys(const char *pszKeys = "", BYTE nState = 0x80)
    {
        BYTE KeyState[256];
        memset(KeyState, 0, sizeof(KeyState));
        for (const char *p = pszKeys; *p; ++p) KeyState[(BYTE)*p] = nState;
        SetKeyboardState(KeyState);
    }
    ~CHeldKeys()
    {
        BYTE KeyState[256];
        memset(KeyState, 0, sizeof(KeyState));
        SetKeyboardState(KeyState);
    }
};
