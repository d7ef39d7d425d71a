// The commands of the main window's menu: Change Device, which re-creates the device on the same window
// with the settings chosen in the "Direct3D Settings" dialog; Exit; the three cameras with their mode
// presets; and the render settings, which are only stored here and then checked and sent to the device
// with all the others.
#include "app/CGameApp.h"

#include "device/CD3DSettingsDlg.h"
#include "device/CMyD3DInit.h"
#include "resources/resource.h"

namespace {

// What a camera command loads into the player before it switches: the mode's physics, where the camera
// rides and how far it lags behind (seconds).
struct CAMERA_PRESET
{
    UINT        nCommand;
    CAMERA_MODE Mode;
    float       fFriction;
    D3DXVECTOR3 vecGravity;
    float       fMaxSpeedXZ;
    float       fMaxSpeedY;
    D3DXVECTOR3 vecCameraOffset;
    float       fCameraLag;
};

// First person walks under gravity with the eye 10 units up; the space craft flies without gravity and
// faster; the third-person camera trails 60 behind and 40 above, closing in over a quarter of a second.
const CAMERA_PRESET CAMERA_PRESETS[] = {
    { ID_CAMERA_FIRSTPERSON, CAM_FIRST_PERSON, 250.0f, D3DXVECTOR3(0.0f, -400.0f, 0.0f), 125.0f, 400.0f,
      D3DXVECTOR3(0.0f, 10.0f, 0.0f), 0.0f },
    { ID_CAMERA_SPACECRAFT, CAM_SPACE_CRAFT, 125.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 400.0f, 400.0f,
      D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.0f },
    { ID_CAMERA_THIRDPERSON, CAM_THIRD_PERSON, 250.0f, D3DXVECTOR3(0.0f, -400.0f, 0.0f), 125.0f, 400.0f,
      D3DXVECTOR3(0.0f, 40.0f, -60.0f), 0.25f },
};

// The values of each render-setting group, in the order of the group's command ids.
const D3DTEXTUREFILTERTYPE FILTER_COMMANDS[] = { D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC };
const D3DTEXTUREFILTERTYPE MIP_COMMANDS[]    = { D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR };
const D3DTEXTUREOP         COLOROP_COMMANDS[] = {
    D3DTOP_ADDSIGNED, D3DTOP_ADDSIGNED2X, D3DTOP_ADD, D3DTOP_SUBTRACT, D3DTOP_MODULATE, D3DTOP_MODULATE2X,
    D3DTOP_MODULATE4X,
};
const ULONG ANISOTROPY_COMMANDS[] = { 1, 2, 4, 8, 16, 32, 64 };

// Stores the value of a group's command when the id is one of the group's; tells whether it was.
template <typename T, size_t nCount>
bool StoreFromGroup(UINT nCommand, UINT nFirst, const T (&Values)[nCount], T &Setting)
{
    if (nCommand < nFirst || nCommand >= nFirst + nCount) return false;
    Setting = Values[nCommand - nFirst];
    return true;
}

// Stores the setting that a render command chooses; tells whether the id was a render command.
bool StoreRenderSetting(CGameApp &App, UINT nCommand)
{
    switch (nCommand)
    {
    case ID_FILLMODE_SOLID:
        App.m_FillMode = D3DFILL_SOLID;
        return true;
    case ID_FILLMODE_WIREFRAME:
        App.m_FillMode = D3DFILL_WIREFRAME;
        return true;
    case ID_RENDERMODE_SINGLEPASS:
    case ID_RENDERMODE_MULTIPASS:
        App.m_bSinglePass = (nCommand == ID_RENDERMODE_SINGLEPASS);
        App.m_Terrain.SetSinglePass(App.m_bSinglePass);
        return true;
    }

    return StoreFromGroup(nCommand, ID_MIPFILTER_NONE, MIP_COMMANDS, App.m_MipFilter)
        || StoreFromGroup(nCommand, ID_COLOROP_ADDSIGNED, COLOROP_COMMANDS, App.m_ColorOp)
        || StoreFromGroup(nCommand, ID_MINFILTER_NONE, FILTER_COMMANDS, App.m_MinFilter)
        || StoreFromGroup(nCommand, ID_MAGFILTER_NONE, FILTER_COMMANDS, App.m_MagFilter)
        || StoreFromGroup(nCommand, ID_ANISOTROPY_1, ANISOTROPY_COMMANDS, App.m_nAnisotropy);
}

const CAMERA_PRESET *FindCameraPreset(UINT nCommand)
{
    for (const CAMERA_PRESET &Preset : CAMERA_PRESETS)
    {
        if (Preset.nCommand == nCommand) return &Preset;
    }
    return NULL;
}

// The preset goes in before the switch: the new offset moves the camera still in use, and the new camera
// is built from that one. The player deletes its old camera on a switch, so ours is taken again.
void SelectCamera(CGameApp &App, const CAMERA_PRESET &Preset)
{
    CheckMenuRadioItem(App.m_hMenu, ID_CAMERA_FIRSTPERSON, ID_CAMERA_THIRDPERSON, Preset.nCommand, MF_BYCOMMAND);

    CPlayer &Player = App.m_Player;
    Player.SetFriction(Preset.fFriction);
    Player.SetGravity(Preset.vecGravity);
    Player.SetMaxSpeedXZ(Preset.fMaxSpeedXZ);
    Player.SetMaxSpeedY(Preset.fMaxSpeedY);
    Player.SetCameraOffset(Preset.vecCameraOffset);
    Player.SetCameraLag(Preset.fCameraLag);

    Player.SwitchCamera(Preset.Mode);
    App.m_pCamera = Player.GetCamera();
}

} // namespace

LRESULT CGameApp::OnCommand(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    // Only the id counts: a command from the menu, an accelerator or another program acts alike.
    const UINT nCommand = LOWORD(wParam);

    // Sent, not posted, so the close handling has posted the quit message before this returns.
    if (nCommand == ID_FILE_EXIT)
    {
        SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }

    const CAMERA_PRESET *pPreset = FindCameraPreset(nCommand);
    if (nCommand == ID_FILE_CHANGEDEVICE)
        ChangeDevice();
    else if (pPreset != NULL)
        SelectCamera(*this, *pPreset);
    else if (StoreRenderSetting(*this, nCommand))
        ApplyRenderStates();   // checks the new value against the device and moves the menu's checks

    return DefWindowProcA(hWnd, WM_COMMAND, wParam, lParam);
}

void CGameApp::ChangeDevice()
{
    // Both live for this change only: the machine is enumerated afresh every time.
    CMyD3DInit      Initialize;
    CD3DSettingsDlg SettingsDlg;

    if (FAILED(Initialize.Enumerate(m_pD3D)))
    {
        MessageBoxA(m_hWnd, ENUMERATION_TEXT, FATAL_CAPTION, MB_ICONSTOP);
        PostQuitMessage(0);
        return;
    }

    // The dialog starts from the settings in force. Cancel, Escape and the close box change nothing.
    if (SettingsDlg.ShowDialog(&Initialize, &m_D3DSettings, NULL) != IDOK) return;
    m_D3DSettings = SettingsDlg.GetD3DSettings();

    // Without a device of ours, the resizes of the restyle below do not reset anything. The scene still
    // holds the old device until the rebuild releases it.
    if (m_pD3DDevice != NULL) m_pD3DDevice->Release();
    m_pD3DDevice = NULL;

    if (FAILED(Initialize.CreateDisplay(m_D3DSettings, 0, m_hWnd, NULL, NULL, CW_USEDEFAULT, CW_USEDEFAULT, NULL)))
    {
        MessageBoxA(m_hWnd, DEVICE_CREATE_TEXT, FATAL_CAPTION, MB_ICONSTOP);
        PostQuitMessage(0);
        return;
    }
    m_pD3DDevice = Initialize.GetDirect3DDevice();

    // A device lost before the change is gone with it; the new one is not lost, and a flag left set would
    // stop every frame for good, since the new device never asks to be reset.
    m_bLostDevice = false;

    // The full-screen restyle took the menu away.
    if (m_D3DSettings.Windowed) SetMenu(m_hWnd, m_hMenu);

    // A scene that cannot be rebuilt ends the program as a failed start-up does, before any frame draws
    // with what the old device left behind.
    if (!BuildScene())
    {
        PostQuitMessage(0);
        return;
    }

    ApplyRenderStates();
}
