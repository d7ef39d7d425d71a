#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include "app/CMesh.h"
#include "app/CSceneObject.h"
#include "app/CTimer.h"
#include "audio/AudioLibrary.h"
#include "device/CD3DSettings.h"
#include "player/CPlayer.h"
#include "terrain/CTerrain.h"

// One sample of the sound table and the one playback channel taken for it when it was loaded. A slot
// whose file failed to load or got no channel keeps 0 handles and stays silent.
struct SOUND_SAMPLE
{
    HSAMPLE  hSample;
    HCHANNEL hChannel;
};

// Slots of the sound table: effects, spoken phrases and the two place-bound phrases.
const ULONG SOUND_COUNT = 28;

// The running status line of the title bar. Its longest text: the format's own characters, the longest
// frame-rate text and three floats printed with %f, each at most a sign, 39 integer digits, the point and
// six decimals.
const char   STATUS_FORMAT[]    = "Ulvar Terrain - Pastrel  : %s  : %f : %f : %f";
const size_t STATUS_CONVERSIONS = 4;
const size_t FLOAT_TEXT_LENGTH  = 1 + 39 + 1 + 6;
const size_t STATUS_TEXT_SIZE   = (sizeof(STATUS_FORMAT) - 1 - 2 * STATUS_CONVERSIONS)
                                + (FRAME_RATE_TEXT_SIZE - 1) + 3 * FLOAT_TEXT_LENGTH + 1;

// The camera's near and far distances; the camera stretches the far one for its projection.
const float CAMERA_NEAR_Z = 1.01f;
const float CAMERA_FAR_Z  = 5000.0f;

// The boxes of the device failures, at start-up and after a device change alike.
const char FATAL_CAPTION[]      = "Fatal Error!";
const char ENUMERATION_TEXT[]   = "Device enumeration failed. The application will now exit.";
const char DEVICE_CREATE_TEXT[] = "Device creation failed. The application will now exit.";

// The application object: the window with its device, the message loop that runs one frame whenever no
// message waits, and everything the program keeps for the whole run. Exactly one exists, g_GameApp;
// its constructor runs before WinMain and starts the audio library. Its data is public because the
// subsystems that draw and move the world read it through GetGameApp.
class CGameApp
{
public:
             CGameApp();
    virtual ~CGameApp();

    bool     InitInstance(HINSTANCE hInstance, LPSTR lpCmdLine, int nShowCmd);
    int      RunMessageLoop();
    void     RunFrame();        // one frame; the message loop calls it whenever no message waits
    bool     ShutDown();        // safe to call again

    static LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT  WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void     ProcessInput();    // keys and mouse to the player, the sound triggers, the player's update
    LRESULT  OnCommand(HWND hWnd, WPARAM wParam, LPARAM lParam);   // the menu's commands
    void     ChangeDevice();    // the settings dialog, then a new device on the same window

    bool     BuildScene();      // the terrain, the player's box and the sky box on the current device
    void     ReleaseScene();    // safe to call again
    void     InitGameState();   // once, at start-up, after the first scene build
    void     AnimateScene();
    bool     BuildSkyBox();
    void     RenderSkyBox();    // first in every frame's scene

    bool     ValidateRenderSettings();
    void     ApplyRenderStates();
    void     UpdateMenuChecks();
    D3DTEXTUREOP &GetColorOp();

    // The opaque colour of one corner of the player's box for one draw of the random generator.
    static D3DCOLOR AvatarColour(int nRandom);

    CTerrain            m_Terrain;              // constructed first, destroyed last
    CPlayer             m_Player;
    CCamera            *m_pCamera;              // the player's current camera, not owned; taken again after a switch
    D3DXMATRIX          m_mtxIdentity;          // world transform of the terrain and after the sky box
    CTimer              m_Timer;
    ULONG               m_nLastFrameRate;       // the rate last written to the title bar
    HWND                m_hWnd;
    HICON               m_hIcon;
    HMENU               m_hMenu;
    bool                m_bLostDevice;          // a present failed; frames wait until the device can be reset
    bool                m_bActive;              // the window is not minimised; frames draw only then
    IDirect3D9         *m_pD3D;                 // own reference
    IDirect3DDevice9   *m_pD3DDevice;           // own reference
    CD3DSettings        m_D3DSettings;          // the display settings in force
    D3DFILLMODE         m_FillMode;
    D3DTEXTUREOP        m_ColorOp;              // colour operation of texture stage 1
    D3DTEXTUREFILTERTYPE m_MagFilter;
    D3DTEXTUREFILTERTYPE m_MinFilter;
    D3DTEXTUREFILTERTYPE m_MipFilter;
    ULONG               m_nAnisotropy;
    bool                m_bSinglePass;          // terrain in one pass with two texture stages, else two passes
    bool                m_bMagFilterCaps[10];   // supported, by D3DTEXTUREFILTERTYPE
    bool                m_bMinFilterCaps[10];
    bool                m_bMipFilterCaps[10];
    bool                m_bColorOpCaps[30];     // supported, by D3DTEXTUREOP
    ULONG               m_nMaxTextures;
    ULONG               m_nMaxAnisotropy;
    ULONG               m_nViewX;               // the viewport: the client rectangle
    ULONG               m_nViewY;
    ULONG               m_nViewWidth;
    ULONG               m_nViewHeight;
    POINT               m_OldCursorPos;         // where the left button took the mouse capture
    CSceneObject        m_Avatar;               // drawn for the player in the third-person view
    CMesh               m_AvatarMesh;
    CMesh               m_SkyMesh;
    IDirect3DTexture9  *m_pSkyTextures[6];
    SOUND_SAMPLE        m_Sounds[SOUND_COUNT];
    int                 m_nPlaceSoundCounter;   // frames since the last place-bound phrase
    int                 m_bHasMoved;            // set by the first direction key
    ULONG               m_nTalkDelay;           // frames since the last spoken phrase was asked for

private:
    bool     InitDisplay();
    void     ToggleFullScreen();
};

extern CGameApp g_GameApp;
CGameApp *GetGameApp();
