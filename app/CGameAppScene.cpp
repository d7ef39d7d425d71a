// The scene that lives in the device (terrain, the player's box, the sky box), the state of play at
// start-up, and the sky box's drawing.
#include "app/CGameApp.h"

#include <cstdint>
#include <cstring>
#include "app/CTerrainVertex.h"
#include "app/CVertex.h"
#include "app/Random.h"

namespace {

const char  HEIGHT_MAP_FILE[] = "Data\\HeightMap.raw";
const ULONG HEIGHT_MAP_SIZE   = 257;      // samples along each side

// The player's box: 6 units square and 20 high, standing on y = 0 of its own frame, drawn as one strip of
// 14 triangles over its 8 corners.
const ULONG AVATAR_VERTEX_COUNT = 8;
const ULONG AVATAR_INDEX_COUNT  = 16;
const float AVATAR_CORNERS[AVATAR_VERTEX_COUNT][3] = {
    { -3.0f,  0.0f, -3.0f }, { -3.0f,  0.0f, 3.0f }, { 3.0f,  0.0f, 3.0f }, { 3.0f,  0.0f, -3.0f },
    { -3.0f, 20.0f, -3.0f }, { -3.0f, 20.0f, 3.0f }, { 3.0f, 20.0f, 3.0f }, { 3.0f, 20.0f, -3.0f },
};
const USHORT AVATAR_INDICES[AVATAR_INDEX_COUNT] = { 5, 6, 4, 7, 0, 3, 1, 2, 3, 7, 2, 6, 1, 5, 0, 4 };

// The state of play at start-up, in world units, seconds and degrees.
const float       START_FRICTION      = 250.0f;
const D3DXVECTOR3 START_GRAVITY(0.0f, -500.0f, 0.0f);
const float       START_MAX_SPEED_XZ  = 125.0f;
const float       START_MAX_SPEED_Y   = 400.0f;
const D3DXVECTOR3 START_CAMERA_OFFSET(0.0f, 10.0f, 0.0f);
const float       START_CAMERA_LAG    = 0.0f;
const D3DXVECTOR3 PLAYER_VOLUME_MIN(-3.0f, -2.0f, -3.0f);
const D3DXVECTOR3 PLAYER_VOLUME_MAX(3.0f, 10.0f, 3.0f);
const float       START_FOV           = 80.0f;
const D3DXVECTOR3 START_POSITION(1500.0f, 400.0f, 1500.0f);
const float       START_PITCH         = 25.0f;
const float       START_YAW           = 45.0f;

// The sky box: a cube of side 20 around its centre, one face per texture, each face a strip of two
// triangles that winds clockwise as seen from inside, so counter-clockwise culling keeps it.
const ULONG SKY_FACE_COUNT     = 6;
const ULONG SKY_FACE_VERTICES  = 4;
const ULONG SKY_VERTEX_COUNT   = SKY_FACE_COUNT * SKY_FACE_VERTICES;
const ULONG SKY_INDEX_COUNT    = SKY_FACE_COUNT * SKY_FACE_VERTICES;
const float SKY_HALF_SIDE      = 10.0f;
const float SKY_CENTRE_RAISE   = 1.3f;    // the cube's centre above the camera

struct SKY_FACE
{
    float       fCorners[SKY_FACE_VERTICES][3];   // in units of SKY_HALF_SIDE
    const char *pszTexture;
};

const SKY_FACE SKY_FACES[SKY_FACE_COUNT] = {
    { { { -1,  1,  1 }, {  1,  1,  1 }, {  1, -1,  1 }, { -1, -1,  1 } }, "Data\\SkyBox_Front.jpg"  },
    { { {  1,  1, -1 }, { -1,  1, -1 }, { -1, -1, -1 }, {  1, -1, -1 } }, "Data\\SkyBox_Back.jpg"   },
    { { { -1,  1, -1 }, { -1,  1,  1 }, { -1, -1,  1 }, { -1, -1, -1 } }, "Data\\SkyBox_Left.jpg"   },
    { { {  1,  1,  1 }, {  1,  1, -1 }, {  1, -1, -1 }, {  1, -1,  1 } }, "Data\\SkyBox_Right.jpg"  },
    { { { -1,  1, -1 }, {  1,  1, -1 }, {  1,  1,  1 }, { -1,  1,  1 } }, "Data\\SkyBox_Top.jpg"    },
    { { { -1, -1,  1 }, {  1, -1,  1 }, {  1, -1, -1 }, { -1, -1, -1 } }, "Data\\SkyBox_Bottom.jpg" },
};

// Texture coordinates of a face's four corners, in the corners' order.
const float SKY_FACE_UV[SKY_FACE_VERTICES][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };

// A face's strip: its corners 0, 1, 3, 2 from the face's first vertex.
const USHORT SKY_FACE_STRIP[SKY_FACE_VERTICES] = { 0, 1, 3, 2 };

// Buffers for hardware transform and lighting go to video memory; otherwise software processing reads them.
bool IsHardwareTnL(CD3DSettings &Settings)
{
    const VERTEXPROCESSING_TYPE VertexProcessing = Settings.GetSettings()->VertexProcessingType;
    return VertexProcessing == HARDWARE_VP || VertexProcessing == PURE_HARDWARE_VP;
}

} // namespace

D3DCOLOR CGameApp::AvatarColour(int nRandom)
{
    // The product needs 39 bits, so white is reached exactly at the generator's largest value.
    const uint64_t nColour = (uint64_t)0xFFFFFF * (uint64_t)nRandom / (uint64_t)RANDOM15_MAX;
    return 0xFF000000 | (D3DCOLOR)nColour;
}

bool CGameApp::BuildScene()
{
    const bool bHardwareTnL = IsHardwareTnL(m_D3DSettings);

    ReleaseScene();

    m_Terrain.SetD3DDevice(m_pD3DDevice, bHardwareTnL);
    if (!m_Terrain.LoadHeightMap(HEIGHT_MAP_FILE, HEIGHT_MAP_SIZE, HEIGHT_MAP_SIZE)) return false;

    // The terrain placed its scenery from the generator as it stood, so the first world is the same in
    // every run; what is drawn from here on differs from run to run.
    SeedRandom15(timeGetTime());

    m_AvatarMesh.Release();
    m_AvatarMesh.SetVertexFormat(VERTEX_FVF, VERTEX_STRIDE);
    if (m_AvatarMesh.AddVertex(AVATAR_VERTEX_COUNT) < 0) return false;
    CVertex *pVertex = (CVertex *)m_AvatarMesh.m_pVertex;
    for (ULONG i = 0; i < AVATAR_VERTEX_COUNT; i++)
    {
        const float *pCorner = AVATAR_CORNERS[i];
        pVertex[i] = CVertex(pCorner[0], pCorner[1], pCorner[2], AvatarColour(Random15()), 0.0f, 0.0f);
    }

    if (m_AvatarMesh.AddIndex(AVATAR_INDEX_COUNT) < 0) return false;
    memcpy(m_AvatarMesh.m_pIndex, AVATAR_INDICES, sizeof(AVATAR_INDICES));

    if (FAILED(m_AvatarMesh.BuildBuffers(m_pD3DDevice, bHardwareTnL, true))) return false;

    m_Avatar.m_pMesh = &m_AvatarMesh;
    m_Player.SetAvatar(&m_Avatar);

    if (!BuildSkyBox()) return false;
    return true;
}

void CGameApp::ReleaseScene()
{
    // The device lets go of everything that is about to be released.
    if (m_pD3DDevice != NULL)
    {
        m_pD3DDevice->SetStreamSource(0, NULL, 0, 0);
        m_pD3DDevice->SetIndices(NULL);
        m_pD3DDevice->SetTexture(0, NULL);
        m_pD3DDevice->SetTexture(1, NULL);
    }

    for (ULONG i = 0; i < SKY_FACE_COUNT; i++)
    {
        if (m_pSkyTextures[i] != NULL) m_pSkyTextures[i]->Release();
        m_pSkyTextures[i] = NULL;
    }

    // The meshes' buffers belong to the device as much as the textures do: a shut-down frees them before
    // the device goes, and a rebuild that fails half-way leaves nothing of the old device to draw.
    m_AvatarMesh.Release();
    m_SkyMesh.Release();

    m_Terrain.Release();
}

void CGameApp::InitGameState()
{
    D3DXMatrixIdentity(&m_mtxIdentity);
    m_bActive = true;

    m_Player.SwitchCamera(CAM_FIRST_PERSON);
    m_pCamera = m_Player.GetCamera();

    m_Player.SetFriction(START_FRICTION);
    m_Player.SetGravity(START_GRAVITY);
    m_Player.SetMaxSpeedXZ(START_MAX_SPEED_XZ);
    m_Player.SetMaxSpeedY(START_MAX_SPEED_Y);
    m_Player.SetCameraOffset(START_CAMERA_OFFSET);
    m_Player.SetCameraLag(START_CAMERA_LAG);

    CBoundingBox Volume;
    Volume.m_vecMin = PLAYER_VOLUME_MIN;
    Volume.m_vecMax = PLAYER_VOLUME_MAX;
    m_Player.SetVolume(Volume);

    // The camera only stores the viewport and distances; the device gets its transforms from the render
    // states that follow.
    m_pCamera->SetFOV(START_FOV);
    m_pCamera->SetViewport(m_nViewX, m_nViewY, m_nViewWidth, m_nViewHeight, CAMERA_NEAR_Z, CAMERA_FAR_Z, NULL);
    m_pCamera->SetVolume(Volume);

    m_Player.AddPlayerUpdateHook(CTerrain::UpdatePlayer, &m_Terrain);
    m_Player.AddCameraUpdateHook(CTerrain::UpdateCamera, &m_Terrain);

    m_Player.SetPosition(START_POSITION);
    m_Player.Rotate(START_PITCH, START_YAW, 0.0f);
}

void CGameApp::AnimateScene()
{
    // The scenery animates inside the terrain's scene pass.
}

bool CGameApp::BuildSkyBox()
{
    m_SkyMesh.Release();
    m_SkyMesh.SetVertexFormat(TERRAIN_VERTEX_FVF, TERRAIN_VERTEX_STRIDE);

    if (m_SkyMesh.AddVertex(SKY_VERTEX_COUNT) < 0) return false;
    CTerrainVertex *pVertex = (CTerrainVertex *)m_SkyMesh.m_pVertex;
    for (ULONG nFace = 0; nFace < SKY_FACE_COUNT; nFace++)
    {
        for (ULONG nCorner = 0; nCorner < SKY_FACE_VERTICES; nCorner++)
        {
            const float *pCorner = SKY_FACES[nFace].fCorners[nCorner];
            CTerrainVertex Vertex(pCorner[0] * SKY_HALF_SIDE, pCorner[1] * SKY_HALF_SIDE, pCorner[2] * SKY_HALF_SIDE,
                                  SKY_FACE_UV[nCorner][0], SKY_FACE_UV[nCorner][1]);
            // Nothing samples the second pair; it is zeroed so the buffer holds no stray memory.
            Vertex.tu1 = 0.0f;
            Vertex.tv1 = 0.0f;
            pVertex[nFace * SKY_FACE_VERTICES + nCorner] = Vertex;
        }
    }

    if (m_SkyMesh.AddIndex(SKY_INDEX_COUNT) < 0) return false;
    for (ULONG nFace = 0; nFace < SKY_FACE_COUNT; nFace++)
        for (ULONG i = 0; i < SKY_FACE_VERTICES; i++)
            m_SkyMesh.m_pIndex[nFace * SKY_FACE_VERTICES + i] = (USHORT)(nFace * SKY_FACE_VERTICES + SKY_FACE_STRIP[i]);

    if (FAILED(m_SkyMesh.BuildBuffers(m_pD3DDevice, IsHardwareTnL(m_D3DSettings), true))) return false;

    // Every face is tried, so one missing file leaves the others loaded.
    HRESULT hrAll = D3D_OK;
    for (ULONG i = 0; i < SKY_FACE_COUNT; i++)
        hrAll |= D3DXCreateTextureFromFileA(m_pD3DDevice, SKY_FACES[i].pszTexture, &m_pSkyTextures[i]);
    return !FAILED(hrAll);
}

void CGameApp::RenderSkyBox()
{
    D3DXMATRIX mtxWorld;
    D3DXMatrixIdentity(&mtxWorld);
    if (m_pCamera == NULL || m_pD3DDevice == NULL) return;

    const D3DXVECTOR3 &CamPos = m_pCamera->GetPosition();
    D3DXMatrixTranslation(&mtxWorld, CamPos.x, CamPos.y + SKY_CENTRE_RAISE, CamPos.z);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &mtxWorld);

    // The sky writes no depth, so everything drawn after it covers it.
    m_pD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

    // Clamped, the faces meet without seams.
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

    // Only the face texture colours the sky; in multi-pass mode stage 1 is disabled already.
    if (m_bSinglePass) m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    m_pD3DDevice->SetFVF(m_SkyMesh.m_nFVFCode);
    m_pD3DDevice->SetIndices(m_SkyMesh.m_pIndexBuffer);
    m_pD3DDevice->SetStreamSource(0, m_SkyMesh.m_pVertexBuffer, 0, m_SkyMesh.m_nStride);
    for (ULONG i = 0; i < SKY_FACE_COUNT; i++)
    {
        m_pD3DDevice->SetTexture(0, m_pSkyTextures[i]);
        m_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, SKY_VERTEX_COUNT, i * SKY_FACE_VERTICES, 2);
    }

    // The fixed values that the rest of the frame expects, not the ones found before.
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    m_pD3DDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    m_pD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_pD3DDevice->SetTransform(D3DTS_WORLD, &m_mtxIdentity);
    if (m_bSinglePass) m_pD3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, m_ColorOp);
}
