// The ground's drawing: the blocks the camera sees, with the base and detail textures in one pass or two,
// followed by the scene pass.
#include "CTerrain.h"
#include "TerrainLayout.h"
#include "app/CMesh.h"
#include "player/CCamera.h"

using namespace TerrainLayout;

void CTerrain::Render(CCamera *pCamera)
{
    if (!m_pD3DDevice) return;

    m_pD3DDevice->SetTexture(0, m_pBaseTexture);
    if (m_bSinglePass) m_pD3DDevice->SetTexture(1, m_pDetailTexture);
    if (m_nMeshCount > 0) m_pD3DDevice->SetFVF(m_ppMeshes[0]->m_nFVFCode);

    DrawBlocks(pCamera);

    // Without a second stage the detail is blended onto the ground in a second pass: each pixel becomes
    // detail x ground + ground x detail, twice their product.
    if (!m_bSinglePass)
    {
        m_pD3DDevice->SetTexture(0, m_pDetailTexture);
        m_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
        m_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
        m_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);

        DrawBlocks(pCamera);

        m_pD3DDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    RenderObjects(pCamera);
}

// Blocks are the unit of culling: a block the camera sees in part is drawn whole.
void CTerrain::DrawBlocks(CCamera *pCamera)
{
    for (ULONG i = 0; i < m_nMeshCount; ++i)
    {
        CMesh *pMesh = m_ppMeshes[i];
        if (pCamera && !pCamera->IsBoxVisible(pMesh->m_BoundsMin, pMesh->m_BoundsMax)) continue;
        m_pD3DDevice->SetStreamSource(0, pMesh->m_pVertexBuffer, 0, pMesh->m_nStride);
        m_pD3DDevice->SetIndices(pMesh->m_pIndexBuffer);
        m_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, BLOCK_VERTICES, 0, m_nPrimitiveCount);
    }
}

