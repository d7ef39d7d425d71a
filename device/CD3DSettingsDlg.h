#pragma once
#include <windows.h>
#include "device/CD3DInitialize.h"
#include "device/CD3DSettings.h"

// The modal "Direct3D Settings" dialog (resource 103) over an initialiser's enumeration. It edits a private
// copy of a settings record: each drop-down list holds only what the enumeration found for the choices
// above it. A list is refilled whenever a choice above it changes; the refills chain through selection-change
// notifications that the dialog posts to itself, so each list's handler runs after its list was refilled,
// in posting order. The caller takes the edited copy with GetD3DSettings after IDOK.
class CD3DSettingsDlg
{
public:
                           CD3DSettingsDlg();
    virtual               ~CD3DSettingsDlg();

    int                    ShowDialog(CD3DInitialize *pInitialize, CD3DSettings *pSettings, HWND hWndParent);
    CD3DSettings           GetD3DSettings() const;

protected:
    // The dialog's own machinery, open to a derived dialog that drives or inspects its lists.
    CD3DSettings::Settings *GetSettings();   // the active block of the copy

    static INT_PTR CALLBACK StaticDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    BOOL                   DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    void                   OnAdapterChanged();
    void                   OnDeviceChanged();
    void                   OnWindowedChanged();
    void                   OnAdapterFormatChanged();
    void                   OnResolutionChanged();
    void                   OnRefreshRateChanged();
    void                   OnBackBufferFormatChanged();
    void                   OnDepthStencilFormatChanged();
    void                   OnMultiSampleTypeChanged();
    void                   OnMultiSampleQualityChanged();
    void                   OnVertexProcessingChanged();
    void                   OnPresentIntervalChanged();

    void                   AddComboItem(ULONG nComboID, LPVOID pData, LPCTSTR strText);
    LPVOID                 GetComboSelectedData(ULONG nComboID);
    ULONG                  GetComboItemCount(ULONG nComboID);
    void                   SelectComboItem(ULONG nComboID, int nIndex);
    void                   SelectComboItemData(ULONG nComboID, LPVOID pData);
    void                   ClearCombo(ULONG nComboID);
    bool                   FindComboText(ULONG nComboID, LPCTSTR strText);
    void                   SelectFirstComboItemIfNone(ULONG nComboID);

    CD3DInitialize        *m_pInitialize;   // whose enumeration is shown; not owned, unchanged while the dialog runs
    HWND                   m_hWnd;          // the dialog window, set on WM_INITDIALOG
    CD3DSettings           m_D3DSettings;   // the copy being edited
};
