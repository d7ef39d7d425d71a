#pragma once
#include <d3dx9.h>

// What the water surface's clip at the near plane and the underwater tint's clip of the viewport share:
// the camera's near plane and the three-way side test. A point whose signed distance lies within the
// tolerance counts as on the plane (or line), so a corner that touches it stays a corner and no sliver of
// an edge is cut off beside it.
const float PLANE_SIDE_TOLERANCE = 1e-5f;

// -1 on the negative side, +1 on the positive side, 0 on the plane itself.
inline int PlaneSide(float fDistance)
{
    if (fDistance < -PLANE_SIDE_TOLERANCE) return -1;
    if (fDistance > PLANE_SIDE_TOLERANCE)  return 1;
    return 0;
}

// a*x + b*y + c*z + d, written out: the cross-compiler's D3DXPlaneDotCoord takes a four-component point.
inline float PlaneDotPoint(const D3DXPLANE &Plane, const D3DXVECTOR3 &vecPoint)
{
    return Plane.a * vecPoint.x + Plane.b * vecPoint.y + Plane.c * vecPoint.z + Plane.d;
}

// The near plane of a view x projection matrix, its normal pointing back out of the view volume: minus the
// matrix's third column, normalised, since clip-space z is 0 on the near plane.
inline D3DXPLANE NearPlaneOf(const D3DXMATRIX &mtxViewProj)
{
    D3DXPLANE Plane(-mtxViewProj._13, -mtxViewProj._23, -mtxViewProj._33, -mtxViewProj._43);
    D3DXPlaneNormalize(&Plane, &Plane);
    return Plane;
}
