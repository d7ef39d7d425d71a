#include "device/CD3DSettingsDlg.h"
#include <string.h>

// The dialog template in the program's resources.
static const int IDD_D3DSETTINGS_TEMPLATE = 103;

CD3DSettingsDlg::CD3DSettingsDlg()
{
    m_pInitialize = NULL;
    m_hWnd        = NULL;
}

CD3DSettingsDlg::~CD3DSettingsDlg()
{
}

int CD3DSettingsDlg::ShowDialog(CD3DInitialize *pInitialize, CD3DSettings *pSettings, HWND hWndParent)
{
    m_pInitialize = pInitialize;
    if (pSettings)
        m_D3DSettings = *pSettings;
    else
        memset(&m_D3DSettings, 0, sizeof(m_D3DSettings));

    return (int)DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_D3DSETTINGS_TEMPLATE), hWndParent,
                                StaticDlgProc, (LPARAM)this);
}

CD3DSettings CD3DSettingsDlg::GetD3DSettings() const
{
    return m_D3DSettings;
}

INT_PTR CALLBACK CD3DSettingsDlg::StaticDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}
