#pragma once
#include <d3dx9.h>

class CMesh;

// A world transform paired with a mesh it does not own; the player's avatar is one.
class CSceneObject
{
public:
    CSceneObject() : m_pMesh(NULL) { D3DXMatrixIdentity(&m_mtxWorld); }
    explicit CSceneObject(CMesh *pMesh) : m_pMesh(pMesh) { D3DXMatrixIdentity(&m_mtxWorld); }

    D3DXMATRIX m_mtxWorld;
    CMesh     *m_pMesh;     // not owned, may be NULL
};
