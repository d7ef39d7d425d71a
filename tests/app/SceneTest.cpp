// The scene on the real device with the generated data: its build, rebuild and release, the avatar's
// colours, the random order of the build, the state of play, and the sky box drawn around the camera.
#include "AppTestSupport.h"

#include <cstring>
#include <memory>
#include <new>
#include "app/CVertex.h"
#include "app/Random.h"
#include "tests/support/TestDevice.h"

namespace {

// Builds the game's scene on a Direct3D 9 device and checks what it leaves in the application
// object, in the device and in the back buffer. Two tests work without App(); those of the
// CGameAppScene suite share its meshes, terrain, camera and sky textures from one step to the
// next. There the scene or the sky is built first, then EnsureGameState supplies a camera where
// one is needed, then the drawing follows. Leaks show as a changed reference count of the device.
// The failure cases swap the working directory, because the data files are opened by relative
// paths.
const ULONG AVATAR_VERTICES = 8;
const ULONG AVATAR_INDICES  = 16;
const ULONG SKY_ELEMENTS    = 24;     // vertices and indices alike
// Magenta, so a pixel the sky has covered can be told from a cleared one.
const D3DCOLOR CLEAR_COLOUR = 0x00FF00FF;

// A copy of the run directory's data with one file left out; the working directory while it lives.
class CDataWithout
{
public:
    // The name to leave out carries its folder, as in "Data\\HeightMap.raw". The process id in the
    // folder's name keeps parallel runs apart, but two objects in one process would share a
    // folder, so they must not overlap.
    explicit CDataWithout(const char *pszMissing)
    {
        char szTemp[MAX_PATH];
        GetTempPathA(MAX_PATH, szTemp);
        // GetTempPathA ends its answer with a backslash, so the folder name follows directly.
        m_strRoot = std::string(szTemp) + "ulvar-scene-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_strRoot.c_str(), NULL);
        CreateDirectoryA((m_strRoot + "\\Data").c_str(), NULL);

        // The source is an absolute path and does not depend on the current directory.
        const std::string strSource = WinePath(ULVAR_RUN_DIR) + "\\Data\\";
        WIN32_FIND_DATAA Found;
        HANDLE hFind = FindFirstFileA((strSource + "*").c_str(), &Found);
        while (hFind != INVALID_HANDLE_VALUE)
        {
            const std::string strName = Found.cFileName;
            // Subfolders are skipped, and with them the "." and ".." entries. The prefix is put
            // back before comparing: a found "SkyBox_Top.jpg" becomes "Data\\SkyBox_Top.jpg" and
            // then matches the name to leave out.
            if (!(Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && "Data\\" + strName != pszMissing)
            {
                CopyFileA((strSource + strName).c_str(), (m_strRoot + "\\Data\\" + strName).c_str(), FALSE);
                // The destructor deletes by this list, so it touches nothing but the names copied
                // here.
                m_Files.push_back(m_strRoot + "\\Data\\" + strName);
            }
            if (!FindNextFileA(hFind, &Found)) break;
        }
        FindClose(hFind);
        // The switch comes last, once the copies are in place; the old directory is kept for the
        // way back.
        GetCurrentDirectoryA(MAX_PATH, m_szPrevious);
        SetCurrentDirectoryA(m_strRoot.c_str());
    }
    ~CDataWithout()
    {
        // Leaving the folder has to come first, since Windows does not remove a directory that is
        // a process's current one. The files go before Data and Data before the root, because
        // RemoveDirectoryA takes empty directories only.
        SetCurrentDirectoryA(m_szPrevious);
        for (const std::string &strFile : m_Files) DeleteFileA(strFile.c_str());
        RemoveDirectoryA((m_strRoot + "\\Data").c_str());
        RemoveDirectoryA(m_strRoot.c_str());
    }

private:
    std::string              m_strRoot;
    std::vector<std::string> m_Files;
    char                     m_szPrevious[MAX_PATH];
};

// The diffuse colours of the avatar's vertex buffer (the managed pool keeps a readable copy).
std::vector<D3DCOLOR> ReadAvatarColours(CMesh &Mesh)
{
    std::vector<D3DCOLOR> Colours;
    void *pData = NULL;
    // A failed lock gives an empty list, which the caller has to tell apart by its size.
    if (FAILED(Mesh.m_pVertexBuffer->Lock(0, 0, &pData, D3DLOCK_READONLY))) return Colours;
    // The buffer is read as an array of CVertex, so its vertices must have exactly that layout.
    const CVertex *pVertex = (const CVertex *)pData;
    for (ULONG i = 0; i < Mesh.m_nVertexCount; i++) Colours.push_back(pVertex[i].diffuse);
    Mesh.m_pVertexBuffer->Unlock();
    return Colours;
}

float Distance(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

} // namespace

TEST(CGameAppAvatar, ColourSpansBlackToWhiteOverTheGeneratorsRange)
{
    struct Case { int nRandom; D3DCOLOR Colour; };
    // The expected values are r * 0xFFFFFF / 32767 rounded down, with full alpha. For 20000 the
    // quotient is 10240311.9, cut to 10240311 = 0x9C4137. 129 is the first r whose product,
    // 2164260735, no longer fits a signed 32-bit integer, so a calculation done in that width
    // fails here.
    const Case cases[] = {
        { 0,     0xFF000000 },
        { 129,   0xFF010202 },
        { 20000, 0xFF9C4137 },
        { 32767, 0xFFFFFFFF },
    };
    for (const Case &c : cases) EXPECT_EQ(CGameApp::AvatarColour(c.nRandom), c.Colour) << "r = " << c.nRandom;
}

TEST(CGameAppSceneFields, StartEmptyInStorageFullOfGarbage)
{
    // g_GameApp holds the audio library already, so this object's start-up box is closed at once.
    std::unique_ptr<unsigned char[]> pStorage(new unsigned char[sizeof(CGameApp)]);
    // A fresh allocation may happen to hold zeros; with 0xCD in each byte, a field the constructor
    // forgets cannot pass for NULL or 0.
    memset(pStorage.get(), 0xCD, sizeof(CGameApp));
    CGameApp *pApp = NULL;
    {
        // The catcher lives just as long as the constructor runs, which is why pApp is declared
        // outside the block.
        CBoxCatcher Catcher;
        pApp = new (pStorage.get()) CGameApp;
    }

    EXPECT_EQ(pApp->m_pCamera, nullptr);
    EXPECT_EQ(pApp->m_Player.GetCamera(), nullptr);
    EXPECT_EQ(pApp->m_Terrain.m_pD3DDevice, nullptr);
    EXPECT_EQ(pApp->m_Terrain.m_nMeshCount, 0u);
    for (CMesh *pMesh : { &pApp->m_AvatarMesh, &pApp->m_SkyMesh })
    {
        EXPECT_EQ(pMesh->m_pVertexBuffer, nullptr);
        EXPECT_EQ(pMesh->m_nVertexCount, 0u);
    }
    EXPECT_EQ(pApp->m_Avatar.m_pMesh, nullptr);
    // An object made by placement new must be destroyed by hand, because the unique_ptr knows just
    // bytes. This has to happen while the storage is still there.
    pApp->~CGameApp();
}

// TEST_F takes its suite name from the fixture's name, so the alias gives these tests a suite of
// their own with the same fixture.
typedef CGameAppTest CGameAppScene;

TEST_F(CGameAppScene, BuildsTerrainBoxAndSkyAndReleaseFreesAllOfItBeforeTheDevice)
{
    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    // Buffers and textures hold references to their device, so this count, taken before anything
    // is built, is the mark to come back to after the release.
    const ULONG nDeviceRefs = RefCount(pDevice);

    ASSERT_TRUE(App().BuildScene());
    EXPECT_EQ(App().m_Terrain.m_pD3DDevice, pDevice);
    EXPECT_GT(App().m_Terrain.m_nMeshCount, 0u);
    EXPECT_EQ(App().m_Avatar.m_pMesh, &App().m_AvatarMesh);
    for (CMesh *pMesh : { &App().m_AvatarMesh, &App().m_SkyMesh })
    {
        EXPECT_NE(pMesh->m_pVertexBuffer, nullptr);
        EXPECT_NE(pMesh->m_pIndexBuffer, nullptr);
        EXPECT_EQ(pMesh->m_pVertex, nullptr) << "the copies are freed once the buffers exist";
    }
    for (IDirect3DTexture9 *pTexture : App().m_pSkyTextures) EXPECT_NE(pTexture, nullptr);

    // The box stands 0 to 20 units high and 6 units square around its own axis.
    EXPECT_EQ(App().m_AvatarMesh.m_BoundsMin, D3DXVECTOR3(-3.0f, 0.0f, -3.0f));
    EXPECT_EQ(App().m_AvatarMesh.m_BoundsMax, D3DXVECTOR3(3.0f, 20.0f, 3.0f));

    App().RenderSkyBox();   // leaves the sky's buffers and a face texture bound
    App().ReleaseScene();

    // The device keeps a bound buffer or texture alive even after its owner has released it, so
    // clearing the meshes is not enough: the bindings must go too. The getters add a reference to
    // what they return; with the expected NULL there is nothing to give back.
    IDirect3DVertexBuffer9 *pStream = NULL;
    UINT nOffset = 0, nStride = 0;
    IDirect3DIndexBuffer9 *pIndices = NULL;
    IDirect3DBaseTexture9 *pTexture0 = NULL, *pTexture1 = NULL;
    pDevice->GetStreamSource(0, &pStream, &nOffset, &nStride);
    pDevice->GetIndices(&pIndices);
    pDevice->GetTexture(0, &pTexture0);
    pDevice->GetTexture(1, &pTexture1);
    EXPECT_EQ(pStream, nullptr);
    EXPECT_EQ(pIndices, nullptr);
    EXPECT_EQ(pTexture0, nullptr);
    EXPECT_EQ(pTexture1, nullptr);

    for (CMesh *pMesh : { &App().m_AvatarMesh, &App().m_SkyMesh })
    {
        EXPECT_EQ(pMesh->m_pVertexBuffer, nullptr) << "a mesh kept buffers of the device";
        EXPECT_EQ(pMesh->m_pIndexBuffer, nullptr);
        EXPECT_EQ(pMesh->m_nVertexCount, 0u);
    }
    for (IDirect3DTexture9 *pTexture : App().m_pSkyTextures) EXPECT_EQ(pTexture, nullptr);
    EXPECT_EQ(App().m_Terrain.m_pD3DDevice, nullptr);
    EXPECT_EQ(RefCount(pDevice), nDeviceRefs) << "something of the scene still holds the device";

    App().ReleaseScene();   // again: nothing left to release
    EXPECT_EQ(RefCount(pDevice), nDeviceRefs);
}

TEST_F(CGameAppScene, ARebuildMakesOneBoxAndOneSkyAndHoldsNoMore)
{
    ASSERT_TRUE(App().BuildScene());
    // Counted after the first build, so the second must free as much as it creates for the counts
    // to agree.
    const ULONG nDeviceRefs = RefCount(App().m_pD3DDevice);

    ASSERT_TRUE(App().BuildScene());
    // A rebuild that appended to the old mesh would give 16 vertices here and 48 for the sky.
    EXPECT_EQ(App().m_AvatarMesh.m_nVertexCount, AVATAR_VERTICES);
    EXPECT_EQ(App().m_AvatarMesh.m_nIndexCount, AVATAR_INDICES);
    EXPECT_EQ(App().m_SkyMesh.m_nVertexCount, SKY_ELEMENTS);
    EXPECT_EQ(App().m_SkyMesh.m_nIndexCount, SKY_ELEMENTS);
    EXPECT_EQ(RefCount(App().m_pD3DDevice), nDeviceRefs);
}

TEST_F(CGameAppScene, SceneryComesFromTheGeneratorAsFoundAndTheBoxFromTheClock)
{
    // A terrain loaded on its own from seed 1 is the scenery of the first start of every run.
    std::unique_ptr<CTerrain> pAlone(new CTerrain);
    SeedRandom15(1);
    // The device must be set before the load, as the terrain creates its resources on it.
    pAlone->SetD3DDevice(App().m_pD3DDevice, true);
    ASSERT_TRUE(pAlone->LoadHeightMap("Data\\HeightMap.raw", 257, 257));

    // Loading the lone terrain has used up draws, so the seed is set again. Both terrains then
    // start at the same point of the sequence, and a draw made by BuildScene before the terrain
    // would shift the scenery.
    SeedRandom15(1);
    // The two readings enclose the moment at which the build takes its own seed from the same
    // clock.
    const DWORD nBefore = timeGetTime();
    ASSERT_TRUE(App().BuildScene());
    const DWORD nAfter = timeGetTime();

    // A rejected try leaves its slot as an earlier build left it, so only the placed slots compare.
    CTerrain &Terrain = App().m_Terrain;
    ASSERT_EQ(Terrain.m_nTreeCount, pAlone->m_nTreeCount);
    ASSERT_EQ(Terrain.m_nFlowerCount, pAlone->m_nFlowerCount);
    for (long i = 0; i < Terrain.m_nTreeCount; i++)
    {
        if (pAlone->m_Trees[i].type == 0) continue;
        ASSERT_EQ(Terrain.m_Trees[i].x, pAlone->m_Trees[i].x) << "tree " << i;
        ASSERT_EQ(Terrain.m_Trees[i].z, pAlone->m_Trees[i].z) << "tree " << i;
    }
    for (long i = 0; i < Terrain.m_nFlowerCount; i++)
    {
        if (pAlone->m_Flowers[i].type == 0) continue;
        ASSERT_EQ(Terrain.m_Flowers[i].x, pAlone->m_Flowers[i].x) << "flower " << i;
    }
    EXPECT_EQ(Terrain.m_Birds[0].x, pAlone->m_Birds[0].x);
    // The lone terrain is done with once its positions are compared, so it gives up its resources
    // while the device still lives.
    pAlone->Release();

    // The box's colours are the first eight draws after a reseed from the clock during the build.
    const std::vector<D3DCOLOR> Colours = ReadAvatarColours(App().m_AvatarMesh);
    // This also stops on a failed lock. Without it an empty list would match the first seed tried,
    // and the test would pass without comparing a colour.
    ASSERT_EQ(Colours.size(), AVATAR_VERTICES);
    bool bFound = false;
    // Each millisecond of the build is tried as the seed, both ends included: a build from 1000 to
    // 1040 gives up to 41 tries.
    for (DWORD nSeed = nBefore; nSeed <= nAfter && !bFound; nSeed++)
    {
        SeedRandom15(nSeed);
        bool bMatches = true;
        // After a mismatch the && skips the remaining draws. That does no harm, as the seed is
        // already ruled out and the next try seeds afresh.
        for (D3DCOLOR Colour : Colours) bMatches = bMatches && CGameApp::AvatarColour(Random15()) == Colour;
        bFound = bMatches;
    }
    EXPECT_TRUE(bFound) << "no clock value between " << nBefore << " and " << nAfter << " gives the box's colours";
}

TEST_F(CGameAppScene, AMissingFileFailsTheBuildAndLeavesNoOldBuffersToDraw)
{
    struct Case { const char *pszMissing; bool bReachesTheSky; };
    // The flag tells how far the build gets: without either of the first two files it stops before
    // the box and the sky, while the last one is missed among the sky's faces.
    const Case cases[] = {
        { "Data\\HeightMap.raw",      false },
        { "Data\\Detail_Texture.jpg", false },
        { "Data\\SkyBox_Top.jpg",     true  },
    };
    for (const Case &c : cases)
    {
        // A full build first, so that there are old buffers which the failing build could leave
        // behind. It runs on the complete data, because the reduced copy is removed at the end of
        // each round.
        ASSERT_TRUE(App().BuildScene()) << "the build before the failing one";

        CDataWithout Data(c.pszMissing);
        EXPECT_FALSE(App().BuildScene()) << c.pszMissing;
        if (!c.bReachesTheSky)
        {
            EXPECT_EQ(App().m_AvatarMesh.m_pVertexBuffer, nullptr) << c.pszMissing << ": the old box is still there";
            EXPECT_EQ(App().m_SkyMesh.m_pVertexBuffer, nullptr) << c.pszMissing << ": the old sky is still there";
            for (IDirect3DTexture9 *pTexture : App().m_pSkyTextures) EXPECT_EQ(pTexture, nullptr) << c.pszMissing;
        }
        else
        {
            // Every face is tried; only the missing one stays empty.
            EXPECT_NE(App().m_SkyMesh.m_pVertexBuffer, nullptr);
            // Index 4 is the slot of SkyBox_Top.jpg; the comparison demands a texture in the other
            // five and none there.
            for (int i = 0; i < 6; i++) EXPECT_EQ(App().m_pSkyTextures[i] == nullptr, i == 4) << "face " << i;
        }
    }
}

TEST_F(CGameAppScene, TheGameStartsInFirstPersonAndTheGroundCatchesThePlayer)
{
    ASSERT_TRUE(App().BuildScene());
    // The player and the camera are read from here on, so the state of play must exist by now.
    EnsureGameState();

    CPlayer &Player = App().m_Player;
    CCamera *pCamera = App().m_pCamera;
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera, Player.GetCamera());
    EXPECT_EQ(pCamera->GetMode(), CAM_FIRST_PERSON);
    EXPECT_TRUE(App().m_bActive);
    EXPECT_FLOAT_EQ(pCamera->GetFOV(), 80.0f);
    EXPECT_FLOAT_EQ(pCamera->GetNearZ(), 1.01f);
    EXPECT_FLOAT_EQ(pCamera->GetFarZ(), 5000.0f);
    EXPECT_EQ(Player.GetVolume().m_vecMin, D3DXVECTOR3(-3.0f, -2.0f, -3.0f));
    EXPECT_EQ(pCamera->GetVolume().m_vecMax, D3DXVECTOR3(3.0f, 10.0f, 3.0f));
    D3DXMATRIX mtxIdentity;
    D3DXMatrixIdentity(&mtxIdentity);
    EXPECT_TRUE(App().m_mtxIdentity == mtxIdentity);

    // From (1500, 400, 1500), below the ground, the terrain's hook lifts the player onto it within a
    // few frames of gravity; the camera follows 10 units above.
    Player.SetPosition(D3DXVECTOR3(1500.0f, 400.0f, 1500.0f));
    Player.SetVelocity(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Thirty steps of a thirtieth make one second of game time, handed over as fixed steps so that
    // the result does not depend on the machine's speed.
    for (int i = 0; i < 30; i++) Player.Update(1.0f / 30.0f);
    const D3DXVECTOR3 &vecPos = Player.GetPosition();
    // GetHeight is told whether the row is odd, so the flag has to be worked out from the same z.
    const float fGround = App().m_Terrain.GetHeight(vecPos.x, vecPos.z, App().m_Terrain.IsOddRow(vecPos.z));
    // Guards the test itself: on ground below 400 the player would have fallen onto it, and the
    // lift would not be tested.
    EXPECT_GT(fGround, 400.0f) << "the start lies below the ground of the generated map";
    // The volume reaches 2 units below the player's position, so standing on ground at 450 means a
    // y of 452, give or take one unit.
    EXPECT_NEAR(vecPos.y, fGround - Player.GetVolume().m_vecMin.y, 1.0f);
    EXPECT_NEAR(Distance(pCamera->GetPosition(), vecPos + D3DXVECTOR3(0.0f, 10.0f, 0.0f)), 0.0f, 0.01f);
}

// The sky box drawn around the camera into a depth buffer cleared to the depth of a chosen distance:
// a face lying nearer shows, one lying further is hidden. So every face shows from inside with
// counter-clockwise culling, and its distance gives the cube's centre 1.3 units above the camera.
TEST_F(CGameAppScene, SkyFacesShowFromInsideAroundAPointAboveTheCamera)
{
    // The sky alone is enough here; without terrain nothing else can cover the pixel that is read.
    ASSERT_TRUE(App().BuildSkyBox());
    EnsureGameState();
    // Depth test and culling must be the game's own, as the result rests on both.
    App().ApplyRenderStates();
    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;
    const D3DXVECTOR3 vecEye = App().m_pCamera->GetPosition();

    const float fNear = 1.01f, fFar = 5000.0f, fFOV = 80.0f * D3DX_PI / 180.0f;
    D3DXMATRIX mtxProj;
    D3DXMatrixPerspectiveFovLH(&mtxProj, fFOV, 320.0f / 240.0f, fNear, fFar);
    pDevice->SetTransform(D3DTS_PROJECTION, &mtxProj);
    // Gives the value the projection writes for a distance: 0 at the near plane, 1 at the far one.
    // For a face 10 units away that is about 0.8992; clearing for 9.9 gives 0.8982 and hides it,
    // clearing for 10.1 gives 0.9002 and lets it show.
    auto DepthAt = [&](float fDistance) { return fFar / (fFar - fNear) * (1.0f - fNear / fDistance); };

    struct Case { const char *pszFace; D3DXVECTOR3 vecLook; D3DXVECTOR3 vecUp; float fDistance; };
    // The faces lie 10 units from the cube's centre. With the centre 1.3 higher than the eye the
    // top is at 10 + 1.3 = 11.3 and the bottom at 10 - 1.3 = 8.7, while the sides stay at 10.
    // Looking straight up or down needs z as the up vector, because one parallel to the view gives
    // no valid matrix.
    const Case cases[] = {
        { "front",  {  0,  0,  1 }, { 0, 1, 0 }, 10.0f },
        { "back",   {  0,  0, -1 }, { 0, 1, 0 }, 10.0f },
        { "left",   { -1,  0,  0 }, { 0, 1, 0 }, 10.0f },
        { "right",  {  1,  0,  0 }, { 0, 1, 0 }, 10.0f },
        { "top",    {  0,  1,  0 }, { 0, 0, 1 }, 11.3f },
        { "bottom", {  0, -1,  0 }, { 0, 0, 1 }, 8.7f  },
    };
    for (const Case &c : cases)
    {
        D3DXMATRIX mtxView;
        const D3DXVECTOR3 vecAt = vecEye + c.vecLook;
        D3DXMatrixLookAtLH(&mtxView, &vecEye, &vecAt, &c.vecUp);
        pDevice->SetTransform(D3DTS_VIEW, &mtxView);

        // The two clears bracket the face within 0.2 units, so a face at the wrong distance fails
        // one of them.
        for (float fShift : { -0.1f, 0.1f })
        {
            pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR_COLOUR, DepthAt(c.fDistance + fShift), 0);
            pDevice->BeginScene();
            App().RenderSkyBox();
            pDevice->EndScene();
            // The centre of the 320 by 240 picture lies on the view axis, where the face's
            // distance is the one in the table. The mask drops the alpha byte, which the pixel is
            // compared without.
            const bool bShown = ReadBackBufferPixel(pDevice, 160, 120) != (CLEAR_COLOUR & 0x00FFFFFF);
            EXPECT_EQ(bShown, fShift > 0.0f) << c.pszFace << " face with the depth buffer at "
                                             << c.fDistance + fShift << " units";
        }
    }
}

TEST_F(CGameAppScene, SkyBoxRestoresTheFixedStatesWhateverWasSetBefore)
{
    ASSERT_TRUE(App().BuildSkyBox());
    EnsureGameState();
    IDirect3DDevice9 *pDevice = App().m_pD3DDevice;

    struct Case { bool bCamera; bool bSinglePass; DWORD nStage1Op; };
    const Case cases[] = {
        { true,  true,  D3DTOP_MODULATE },     // single pass: stage 1 gets the colour operation back
        { true,  false, D3DTOP_DISABLE },      // multi-pass: stage 1 stays as the render states left it
        { false, true,  D3DTOP_DISABLE },      // no camera: nothing is touched
    };
    for (const Case &c : cases)
    {
        App().m_bSinglePass = c.bSinglePass;
        App().m_ColorOp     = D3DTOP_MODULATE;
        // The pointer is set aside so that the case without a camera can put it back right after
        // the drawing; nothing between may leave the test early.
        CCamera *pCamera    = App().m_pCamera;
        if (!c.bCamera) App().m_pCamera = NULL;

        // The states set here differ from those expected after a drawn sky, so a right value
        // afterwards must come from RenderSkyBox and not from what was there before.
        D3DXMATRIX mtxOdd;
        D3DXMatrixScaling(&mtxOdd, 2.0f, 3.0f, 4.0f);
        pDevice->SetTransform(D3DTS_WORLD, &mtxOdd);
        pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

        pDevice->BeginScene();
        App().RenderSkyBox();
        pDevice->EndScene();
        App().m_pCamera = pCamera;

        D3DXMATRIX mtxWorld, mtxIdentity;
        DWORD nZWrite = 0, nAddressU = 0, nAddressV = 0, nStage1Op = 0;
        D3DXMatrixIdentity(&mtxIdentity);
        pDevice->GetTransform(D3DTS_WORLD, &mtxWorld);
        pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &nZWrite);
        pDevice->GetSamplerState(0, D3DSAMP_ADDRESSU, &nAddressU);
        pDevice->GetSamplerState(0, D3DSAMP_ADDRESSV, &nAddressV);
        pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &nStage1Op);
        const char *pszCase = !c.bCamera ? "no camera" : c.bSinglePass ? "single pass" : "multi-pass";
        // Without a camera the odd values must survive unchanged, which shows that the call
        // returns before its first state change.
        EXPECT_TRUE((mtxWorld == (c.bCamera ? mtxIdentity : mtxOdd))) << pszCase;
        EXPECT_EQ(nZWrite, c.bCamera ? (DWORD)TRUE : (DWORD)FALSE) << pszCase;
        EXPECT_EQ(nAddressU, c.bCamera ? (DWORD)D3DTADDRESS_WRAP : (DWORD)D3DTADDRESS_MIRROR) << pszCase;
        EXPECT_EQ(nAddressV, c.bCamera ? (DWORD)D3DTADDRESS_WRAP : (DWORD)D3DTADDRESS_BORDER) << pszCase;
        EXPECT_EQ(nStage1Op, c.nStage1Op) << pszCase;
    }
}
