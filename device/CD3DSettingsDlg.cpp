/*
 * Runs a modal dialog that fills its drop-down lists from an initialiser's enumeration and writes
 * the choices into a private settings record. Control runs down a chain: adapter, device, windowed
 * or full screen, adapter format; from there it splits into resolution with refresh rate, and
 * back-buffer format with the lists that depend on it. A handler stores its own choice in the
 * active block, then refills the next lists, reselecting the stored value where it is still
 * offered. Selecting an item posts the next handler's notification, so the record is settled only
 * after the queued messages have run.
 */
#include "device/CD3DSettingsDlg.h"
#include "device/D3DNames.h"
#include "resources/resource.h"
#include <stdio.h>
#include <string.h>

namespace {

// The buffers that the resolution, refresh-rate and quality texts are formatted into.
const int ITEM_TEXT_CHARS = 50;

// FindComboText reads each item into a buffer of this many characters; a longer item is never compared.
const int FIND_TEXT_CHARS = 255;

// A resolution item carries both sizes in its one 32-bit value.
LPVOID PackResolution(ULONG nWidth, ULONG nHeight)
{
    // 1024 x 768 becomes 0x03000400: the width in the low word, the height in the high word. Each
    // size must stay below 65536 to fit its half.
    return (LPVOID)(ULONG_PTR)(nWidth | nHeight << 16);
}

} // namespace

CD3DSettingsDlg::CD3DSettingsDlg()
{
    m_pInitialize = NULL;
    m_hWnd        = NULL;
}

CD3DSettingsDlg::~CD3DSettingsDlg()
{
}

// Blocks until the dialog closes and returns IDOK or IDCANCEL, or 0 or -1 when Windows cannot
// create the dialog. pInitialize must not be null: the adapter list is read from it as soon as the
// dialog opens.
int CD3DSettingsDlg::ShowDialog(CD3DInitialize *pInitialize, CD3DSettings *pSettings, HWND hWndParent)
{
    m_pInitialize = pInitialize;

    if (pSettings)
    {
        m_D3DSettings = *pSettings;
    }
    else
    {
        // Without a record the dialog starts windowed on the first adapter's desktop, which a failed read
        // leaves zeroed like the rest of the record.
        memset(&m_D3DSettings, 0, sizeof(m_D3DSettings));
        // The flag comes first because GetSettings picks the block by it: the adapter and mode
        // below must land in WindowedSettings.
        m_D3DSettings.Windowed = true;

        D3DDISPLAYMODE DisplayMode = {};
        m_pInitialize->GetDirect3D()->GetAdapterDisplayMode(0, &DisplayMode);
        GetSettings()->AdapterOrdinal = 0;
        GetSettings()->DisplayMode    = DisplayMode;
    }

    return (int)DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_D3DSETTINGS), hWndParent,
                                StaticDlgProc, (LPARAM)this);
}

// Returns the flag and both blocks. The edits are in the copy after a cancel too, so the caller
// has to look at ShowDialog's result first.
CD3DSettings CD3DSettingsDlg::GetD3DSettings() const
{
    return m_D3DSettings;
}

CD3DSettings::Settings *CD3DSettingsDlg::GetSettings()
{
    return m_D3DSettings.GetSettings();
}

// Windows needs a plain function to call, so this one keeps the object in the window's user data
// and passes each message on to it.
INT_PTR CALLBACK CD3DSettingsDlg::StaticDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) SetWindowLongPtrA(hWnd, GWLP_USERDATA, lParam);

    // Messages before WM_INITDIALOG find no object yet.
    CD3DSettingsDlg *pDialog = (CD3DSettingsDlg *)GetWindowLongPtrA(hWnd, GWLP_USERDATA);
    if (!pDialog) return FALSE;
    return pDialog->DialogProc(hWnd, uMsg, wParam, lParam);
}

BOOL CD3DSettingsDlg::DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
    {
        m_hWnd = hWnd;

        // Selecting the stored adapter starts the cascade that fills every other list.
        for (ULONG i = 0; i < m_pInitialize->GetAdapterCount(); ++i)
        {
            CD3DEnumAdapter *pAdapter = m_pInitialize->GetAdapter(i);
            AddComboItem(IDC_ADAPTER, pAdapter, pAdapter->Identifier.Description);
            if (pAdapter->Ordinal == GetSettings()->AdapterOrdinal) SelectComboItemData(IDC_ADAPTER, pAdapter);
        }
        SelectFirstComboItemIfNone(IDC_ADAPTER);
        return TRUE;
    }

    case WM_COMMAND:
    {
        // Lists send other notifications too, such as CBN_DROPDOWN when one opens; reacting to
        // those would refill lists without a new choice.
        const bool bSelChange = HIWORD(wParam) == CBN_SELCHANGE;
        switch (LOWORD(wParam))
        {
        case IDOK:                   EndDialog(hWnd, IDOK); break;
        case IDCANCEL:               EndDialog(hWnd, IDCANCEL); break;
        case IDC_ADAPTER:            if (bSelChange) OnAdapterChanged(); break;
        case IDC_DEVICE:             if (bSelChange) OnDeviceChanged(); break;
        case IDC_ADAPTERFORMAT:      if (bSelChange) OnAdapterFormatChanged(); break;
        case IDC_RESOLUTION:         if (bSelChange) OnResolutionChanged(); break;
        case IDC_REFRESHRATE:        if (bSelChange) OnRefreshRateChanged(); break;
        case IDC_BACKBUFFERFORMAT:   if (bSelChange) OnBackBufferFormatChanged(); break;
        case IDC_MULTISAMPLEQUALITY: if (bSelChange) OnMultiSampleQualityChanged(); break;
        case IDC_DEPTHSTENCILFORMAT: if (bSelChange) OnDepthStencilFormatChanged(); break;
        case IDC_MULTISAMPLETYPE:    if (bSelChange) OnMultiSampleTypeChanged(); break;
        case IDC_VERTEXPROCESSING:   if (bSelChange) OnVertexProcessingChanged(); break;
        case IDC_PRESENTINTERVAL:    if (bSelChange) OnPresentIntervalChanged(); break;

        // Any notification of the radio buttons, a click on the checked one too, refills the display mode.
        case IDC_WINDOWED:
        case IDC_FULLSCREEN:         OnWindowedChanged(); break;
        }
        return TRUE;
    }
    }
    return FALSE;
}

void CD3DSettingsDlg::OnAdapterChanged()
{
    CD3DEnumAdapter *pAdapter = (CD3DEnumAdapter *)GetComboSelectedData(IDC_ADAPTER);
    if (!pAdapter) return;

    GetSettings()->AdapterOrdinal = pAdapter->Ordinal;

    // A window runs in the adapter's current mode. A failed read gives a zeroed mode.
    if (m_D3DSettings.Windowed)
    {
        D3DDISPLAYMODE DisplayMode = {};
        m_pInitialize->GetDirect3D()->GetAdapterDisplayMode(pAdapter->Ordinal, &DisplayMode);
        GetSettings()->DisplayMode = DisplayMode;
    }

    ClearCombo(IDC_DEVICE);
    for (CD3DEnumDevice *pDevice : pAdapter->Devices)
    {
        AddComboItem(IDC_DEVICE, pDevice, DeviceTypeToString(pDevice->DeviceType));
        // A zeroed record holds type 0, which matches no Direct3D device type (D3DDEVTYPE_HAL is
        // 1), so the first device is selected after the loop.
        if (pDevice->DeviceType == GetSettings()->DeviceType) SelectComboItemData(IDC_DEVICE, pDevice);
    }
    SelectFirstComboItemIfNone(IDC_DEVICE);
}

void CD3DSettingsDlg::OnDeviceChanged()
{
    CD3DEnumDevice *pDevice = (CD3DEnumDevice *)GetComboSelectedData(IDC_DEVICE);
    if (!pDevice) return;

    GetSettings()->DeviceType = pDevice->DeviceType;

    bool bWindowedPossible = false, bFullScreenPossible = false;
    for (const CD3DEnumDeviceOptions *pOptions : pDevice->Options)
    {
        if (pOptions->Windowed) bWindowedPossible = true;
        else bFullScreenPossible = true;
    }

    EnableWindow(GetDlgItem(m_hWnd, IDC_WINDOWED), bWindowedPossible);
    EnableWindow(GetDlgItem(m_hWnd, IDC_FULLSCREEN), bFullScreenPossible);

    // A stored windowed flag gives way when the device has no windowed record: the full-screen
    // button is checked, and OnWindowedChanged then sets the flag to false.
    if (m_D3DSettings.Windowed && bWindowedPossible)
        CheckRadioButton(m_hWnd, IDC_WINDOWED, IDC_FULLSCREEN, IDC_WINDOWED);
    else
        CheckRadioButton(m_hWnd, IDC_WINDOWED, IDC_FULLSCREEN, IDC_FULLSCREEN);

    // Checking a button from code sends no click notification, so the handler is called directly
    // and not through the queue.
    OnWindowedChanged();
}

// The radio button is the source and the flag follows it. A window gets one fixed entry in each of
// three disabled lists; full screen gets a free choice.
void CD3DSettingsDlg::OnWindowedChanged()
{
    CD3DEnumAdapter *pAdapter = (CD3DEnumAdapter *)GetComboSelectedData(IDC_ADAPTER);
    CD3DEnumDevice  *pDevice  = (CD3DEnumDevice *)GetComboSelectedData(IDC_DEVICE);
    if (!pAdapter || !pDevice) return;

    if (IsDlgButtonChecked(m_hWnd, IDC_WINDOWED))
    {
        // Set before the GetSettings calls, which now return the windowed block. Adapter and
        // device are written again because that block may only now have become active, with older
        // choices in it.
        m_D3DSettings.Windowed = true;
        GetSettings()->AdapterOrdinal = pAdapter->Ordinal;
        GetSettings()->DeviceType     = pDevice->DeviceType;

        // A window takes the desktop mode stored before; the user cannot choose it.
        const D3DDISPLAYMODE &DisplayMode = GetSettings()->DisplayMode;
        char strResolution[ITEM_TEXT_CHARS], strRefreshRate[ITEM_TEXT_CHARS];
        snprintf(strResolution, sizeof(strResolution), "%d x %d", (int)DisplayMode.Width, (int)DisplayMode.Height);
        snprintf(strRefreshRate, sizeof(strRefreshRate), "%d Hz", (int)DisplayMode.RefreshRate);

        ClearCombo(IDC_ADAPTERFORMAT);
        // The single item still carries the format as its data, because OnBackBufferFormatChanged
        // reads the adapter format from this list in both modes.
        AddComboItem(IDC_ADAPTERFORMAT, (LPVOID)(ULONG_PTR)DisplayMode.Format, FormatToString(DisplayMode.Format, true));
        // Posts the notification that leads on to the back-buffer list. The resolution and
        // refresh-rate selections below post theirs too, but those handlers return at once in a
        // window.
        SelectComboItem(IDC_ADAPTERFORMAT, 0);
        EnableWindow(GetDlgItem(m_hWnd, IDC_ADAPTERFORMAT), FALSE);

        ClearCombo(IDC_RESOLUTION);
        AddComboItem(IDC_RESOLUTION, PackResolution(DisplayMode.Width, DisplayMode.Height), strResolution);
        SelectComboItem(IDC_RESOLUTION, 0);
        EnableWindow(GetDlgItem(m_hWnd, IDC_RESOLUTION), FALSE);

        ClearCombo(IDC_REFRESHRATE);
        AddComboItem(IDC_REFRESHRATE, (LPVOID)(ULONG_PTR)DisplayMode.RefreshRate, strRefreshRate);
        SelectComboItem(IDC_REFRESHRATE, 0);
        EnableWindow(GetDlgItem(m_hWnd, IDC_REFRESHRATE), FALSE);
    }
    else
    {
        m_D3DSettings.Windowed = false;
        GetSettings()->AdapterOrdinal = pAdapter->Ordinal;
        GetSettings()->DeviceType     = pDevice->DeviceType;

        // Every adapter format of the device once, also those that only windowed records carry.
        ClearCombo(IDC_ADAPTERFORMAT);
        for (const CD3DEnumDeviceOptions *pOptions : pDevice->Options)
        {
            LPCTSTR strFormat = FormatToString(pOptions->AdapterFormat, true);
            // Records also differ by back-buffer format and windowed flag, so one adapter format
            // can turn up several times; the item text serves as the key.
            if (FindComboText(IDC_ADAPTERFORMAT, strFormat)) continue;
            AddComboItem(IDC_ADAPTERFORMAT, (LPVOID)(ULONG_PTR)pOptions->AdapterFormat, strFormat);
            if (pOptions->AdapterFormat == GetSettings()->DisplayMode.Format)
                SelectComboItemData(IDC_ADAPTERFORMAT, (LPVOID)(ULONG_PTR)pOptions->AdapterFormat);
        }
        SelectFirstComboItemIfNone(IDC_ADAPTERFORMAT);

        // The resolution and refresh-rate lists follow from the adapter format's handler.
        EnableWindow(GetDlgItem(m_hWnd, IDC_ADAPTERFORMAT), TRUE);
        EnableWindow(GetDlgItem(m_hWnd, IDC_RESOLUTION), TRUE);
        EnableWindow(GetDlgItem(m_hWnd, IDC_REFRESHRATE), TRUE);
    }
}

// In full screen this stores the format and refills the resolutions; in a window the mode is
// fixed, so only the back-buffer part runs.
void CD3DSettingsDlg::OnAdapterFormatChanged()
{
    if (!m_D3DSettings.Windowed)
    {
        CD3DEnumAdapter *pAdapter = (CD3DEnumAdapter *)GetComboSelectedData(IDC_ADAPTER);
        if (!pAdapter) return;

        D3DDISPLAYMODE &DisplayMode = GetSettings()->DisplayMode;
        // Written before the loops because the mode filter and the back-buffer filter both compare
        // against this stored format. Width and height still hold the earlier choice, which the
        // loop tries to keep.
        DisplayMode.Format = (D3DFORMAT)(ULONG_PTR)GetComboSelectedData(IDC_ADAPTERFORMAT);

        // One item per size: the refresh rates of a size are listed by the resolution's handler.
        ClearCombo(IDC_RESOLUTION);
        for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
        {
            if (Mode.Format != DisplayMode.Format) continue;

            char strResolution[ITEM_TEXT_CHARS];
            snprintf(strResolution, sizeof(strResolution), "%d x %d", (int)Mode.Width, (int)Mode.Height);
            // 1024 x 768 at 60 Hz and at 75 Hz are two modes but give one item.
            if (FindComboText(IDC_RESOLUTION, strResolution)) continue;

            AddComboItem(IDC_RESOLUTION, PackResolution(Mode.Width, Mode.Height), strResolution);
            if (Mode.Width == DisplayMode.Width && Mode.Height == DisplayMode.Height)
                SelectComboItemData(IDC_RESOLUTION, PackResolution(Mode.Width, Mode.Height));
        }
        SelectFirstComboItemIfNone(IDC_RESOLUTION);
    }

    CD3DEnumDevice *pDevice = (CD3DEnumDevice *)GetComboSelectedData(IDC_DEVICE);
    if (!pDevice) return;

    ClearCombo(IDC_BACKBUFFERFORMAT);
    for (const CD3DEnumDeviceOptions *pOptions : pDevice->Options)
    {
        // Only records for the current mode and adapter format count, so a back-buffer format
        // offered here has a record that OnBackBufferFormatChanged can find.
        if (pOptions->Windowed != m_D3DSettings.Windowed) continue;
        if (pOptions->AdapterFormat != GetSettings()->DisplayMode.Format) continue;

        LPCTSTR strFormat = FormatToString(pOptions->BackBufferFormat, true);
        if (FindComboText(IDC_BACKBUFFERFORMAT, strFormat)) continue;

        AddComboItem(IDC_BACKBUFFERFORMAT, (LPVOID)(ULONG_PTR)pOptions->BackBufferFormat, strFormat);
        if (pOptions->BackBufferFormat == GetSettings()->BackBufferFormat)
            SelectComboItemData(IDC_BACKBUFFERFORMAT, (LPVOID)(ULONG_PTR)pOptions->BackBufferFormat);
    }
    SelectFirstComboItemIfNone(IDC_BACKBUFFERFORMAT);
}

void CD3DSettingsDlg::OnResolutionChanged()
{
    if (m_D3DSettings.Windowed) return;

    CD3DEnumAdapter *pAdapter = (CD3DEnumAdapter *)GetComboSelectedData(IDC_ADAPTER);
    if (!pAdapter) return;

    D3DDISPLAYMODE &DisplayMode = GetSettings()->DisplayMode;
    // The packed value splits back into its words: 0x03000400 gives width 0x0400 = 1024 and height
    // 0x0300 = 768. With nothing selected it is 0, so the size becomes 0 x 0.
    const ULONG nResolution = (ULONG)(ULONG_PTR)GetComboSelectedData(IDC_RESOLUTION);
    DisplayMode.Width  = LOWORD(nResolution);
    DisplayMode.Height = HIWORD(nResolution);

    const D3DFORMAT AdapterFormat = (D3DFORMAT)(ULONG_PTR)GetComboSelectedData(IDC_ADAPTERFORMAT);
    ClearCombo(IDC_REFRESHRATE);
    for (const D3DDISPLAYMODE &Mode : pAdapter->Modes)
    {
        if (Mode.Format != AdapterFormat) continue;
        if (Mode.Width != DisplayMode.Width || Mode.Height != DisplayMode.Height) continue;

        char strRefreshRate[ITEM_TEXT_CHARS];
        snprintf(strRefreshRate, sizeof(strRefreshRate), "%d Hz", (int)Mode.RefreshRate);
        if (FindComboText(IDC_REFRESHRATE, strRefreshRate)) continue;

        AddComboItem(IDC_REFRESHRATE, (LPVOID)(ULONG_PTR)Mode.RefreshRate, strRefreshRate);
        // A stored 75 Hz stays selected if the new size offers it; otherwise the first rate listed
        // is taken, and OnRefreshRateChanged stores it.
        if (Mode.RefreshRate == DisplayMode.RefreshRate)
            SelectComboItemData(IDC_REFRESHRATE, (LPVOID)(ULONG_PTR)Mode.RefreshRate);
    }
    SelectFirstComboItemIfNone(IDC_REFRESHRATE);
}

void CD3DSettingsDlg::OnRefreshRateChanged()
{
    if (m_D3DSettings.Windowed) return;
    GetSettings()->DisplayMode.RefreshRate = (ULONG)(ULONG_PTR)GetComboSelectedData(IDC_REFRESHRATE);
}

// Finds the first option record that matches the mode and both formats, and fills four lists from
// it that do not depend on each other.
void CD3DSettingsDlg::OnBackBufferFormatChanged()
{
    CD3DEnumDevice *pDevice = (CD3DEnumDevice *)GetComboSelectedData(IDC_DEVICE);
    if (!pDevice) return;

    const D3DFORMAT AdapterFormat    = (D3DFORMAT)(ULONG_PTR)GetComboSelectedData(IDC_ADAPTERFORMAT);
    const D3DFORMAT BackBufferFormat = (D3DFORMAT)(ULONG_PTR)GetComboSelectedData(IDC_BACKBUFFERFORMAT);
    const CD3DEnumDeviceOptions *pOptions = NULL;
    for (const CD3DEnumDeviceOptions *pCandidate : pDevice->Options)
    {
        if (pCandidate->Windowed != m_D3DSettings.Windowed) continue;
        if (pCandidate->AdapterFormat != AdapterFormat) continue;
        if (pCandidate->BackBufferFormat != BackBufferFormat) continue;
        pOptions = pCandidate;
        break;
    }

    // Without a matching combination the four lists below keep what they show.
    if (!pOptions) return;

    CD3DSettings::Settings *pSettings = GetSettings();
    // Has to be stored before the multisample notification queued below is handled, since
    // OnMultiSampleTypeChanged finds its record through this field.
    pSettings->BackBufferFormat = pOptions->BackBufferFormat;

    // The stored choice survives a change of back-buffer format when the new record offers it too.
    // The depth format is not written here: OnDepthStencilFormatChanged stores whatever ends up
    // selected. The three lists below work the same way.
    ClearCombo(IDC_DEPTHSTENCILFORMAT);
    for (D3DFORMAT DepthFormat : pOptions->DepthFormats)
    {
        AddComboItem(IDC_DEPTHSTENCILFORMAT, (LPVOID)(ULONG_PTR)DepthFormat, FormatToString(DepthFormat, true));
        if (DepthFormat == pSettings->DepthStencilFormat)
            SelectComboItemData(IDC_DEPTHSTENCILFORMAT, (LPVOID)(ULONG_PTR)DepthFormat);
    }
    SelectFirstComboItemIfNone(IDC_DEPTHSTENCILFORMAT);

    ClearCombo(IDC_MULTISAMPLETYPE);
    for (D3DMULTISAMPLE_TYPE MultiSampleType : pOptions->MultiSampleTypes)
    {
        AddComboItem(IDC_MULTISAMPLETYPE, (LPVOID)(ULONG_PTR)MultiSampleType, MultiSampleTypeToString(MultiSampleType));
        if (MultiSampleType == pSettings->MultiSampleType)
            SelectComboItemData(IDC_MULTISAMPLETYPE, (LPVOID)(ULONG_PTR)MultiSampleType);
    }
    SelectFirstComboItemIfNone(IDC_MULTISAMPLETYPE);

    ClearCombo(IDC_VERTEXPROCESSING);
    for (VERTEXPROCESSING_TYPE VertexProcessingType : pOptions->VertexProcessingTypes)
    {
        AddComboItem(IDC_VERTEXPROCESSING, (LPVOID)(ULONG_PTR)VertexProcessingType,
                     VertexProcessingTypeToString(VertexProcessingType));
        if (VertexProcessingType == pSettings->VertexProcessingType)
            SelectComboItemData(IDC_VERTEXPROCESSING, (LPVOID)(ULONG_PTR)VertexProcessingType);
    }
    SelectFirstComboItemIfNone(IDC_VERTEXPROCESSING);

    ClearCombo(IDC_PRESENTINTERVAL);
    for (ULONG PresentInterval : pOptions->PresentIntervals)
    {
        AddComboItem(IDC_PRESENTINTERVAL, (LPVOID)(ULONG_PTR)PresentInterval, PresentIntervalToString(PresentInterval));
        if (PresentInterval == pSettings->PresentInterval)
            SelectComboItemData(IDC_PRESENTINTERVAL, (LPVOID)(ULONG_PTR)PresentInterval);
    }
    SelectFirstComboItemIfNone(IDC_PRESENTINTERVAL);
}

// With nothing selected this stores 0, which is D3DFMT_UNKNOWN.
void CD3DSettingsDlg::OnDepthStencilFormatChanged()
{
    GetSettings()->DepthStencilFormat = (D3DFORMAT)(ULONG_PTR)GetComboSelectedData(IDC_DEPTHSTENCILFORMAT);
}

void CD3DSettingsDlg::OnMultiSampleTypeChanged()
{
    CD3DSettings::Settings *pSettings = GetSettings();
    pSettings->MultiSampleType = (D3DMULTISAMPLE_TYPE)(ULONG_PTR)GetComboSelectedData(IDC_MULTISAMPLETYPE);

    CD3DEnumDevice *pDevice = (CD3DEnumDevice *)GetComboSelectedData(IDC_DEVICE);
    if (!pDevice) return;

    // The combination is found from the stored formats, not from the lists' selections.
    const CD3DEnumDeviceOptions *pOptions = NULL;
    for (const CD3DEnumDeviceOptions *pCandidate : pDevice->Options)
    {
        if (pCandidate->Windowed != m_D3DSettings.Windowed) continue;
        if (pCandidate->AdapterFormat != pSettings->DisplayMode.Format) continue;
        if (pCandidate->BackBufferFormat != pSettings->BackBufferFormat) continue;
        pOptions = pCandidate;
        break;
    }
    if (!pOptions) return;

    ULONG nLevelCount = 0;
    // The two arrays run in parallel: the level count at index i belongs to the type at index i. A
    // type that is not found leaves the count at 0 and the list empty.
    for (size_t i = 0; i < pOptions->MultiSampleTypes.size(); ++i)
    {
        if (pOptions->MultiSampleTypes[i] != pSettings->MultiSampleType) continue;
        nLevelCount = pOptions->MultiSampleQualityLevels[i];
        break;
    }

    ClearCombo(IDC_MULTISAMPLEQUALITY);
    // A count of 4 gives levels 0 to 3. A stored quality of 5 matches none of them, so the first
    // item is selected instead.
    for (ULONG nLevel = 0; nLevel < nLevelCount; ++nLevel)
    {
        char strQuality[ITEM_TEXT_CHARS];
        snprintf(strQuality, sizeof(strQuality), "%d", (int)nLevel);
        AddComboItem(IDC_MULTISAMPLEQUALITY, (LPVOID)(ULONG_PTR)nLevel, strQuality);
        if (nLevel == pSettings->MultiSampleQuality)
            SelectComboItemData(IDC_MULTISAMPLEQUALITY, (LPVOID)(ULONG_PTR)nLevel);
    }
    SelectFirstComboItemIfNone(IDC_MULTISAMPLEQUALITY);
}

// Level 0 and no selection both read as 0, so either way the lowest level is stored.
void CD3DSettingsDlg::OnMultiSampleQualityChanged()
{
    GetSettings()->MultiSampleQuality = (ULONG)(ULONG_PTR)GetComboSelectedData(IDC_MULTISAMPLEQUALITY);
}

void CD3DSettingsDlg::OnVertexProcessingChanged()
{
    GetSettings()->VertexProcessingType =
        (VERTEXPROCESSING_TYPE)(ULONG_PTR)GetComboSelectedData(IDC_VERTEXPROCESSING);
}

void CD3DSettingsDlg::OnPresentIntervalChanged()
{
    GetSettings()->PresentInterval = (ULONG)(ULONG_PTR)GetComboSelectedData(IDC_PRESENTINTERVAL);
}

// The data is attached through the index that the list returns, so it lands on the new item
// wherever the list places it.
void CD3DSettingsDlg::AddComboItem(ULONG nComboID, LPVOID pData, LPCTSTR strText)
{
    const LRESULT nIndex = SendDlgItemMessageA(m_hWnd, nComboID, CB_ADDSTRING, 0, (LPARAM)strText);
    SendDlgItemMessageA(m_hWnd, nComboID, CB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)pData);
}

// NULL stands for no selection, but also for an item whose data is 0, such as quality level 0.
// Only the adapter and device lists, which hold pointers, can tell an empty selection by it.
LPVOID CD3DSettingsDlg::GetComboSelectedData(ULONG nComboID)
{
    const LRESULT nIndex = SendDlgItemMessageA(m_hWnd, nComboID, CB_GETCURSEL, 0, 0);
    if (nIndex == CB_ERR) return NULL;
    return (LPVOID)SendDlgItemMessageA(m_hWnd, nComboID, CB_GETITEMDATA, (WPARAM)nIndex, 0);
}

ULONG CD3DSettingsDlg::GetComboItemCount(ULONG nComboID)
{
    return (ULONG)SendDlgItemMessageA(m_hWnd, nComboID, CB_GETCOUNT, 0, 0);
}

// Selecting from code raises no notification, so the list's handler is queued here, behind the ones
// posted before it.
void CD3DSettingsDlg::SelectComboItem(ULONG nComboID, int nIndex)
{
    HWND hWndCombo = GetDlgItem(m_hWnd, nComboID);
    SendMessageA(hWndCombo, CB_SETCURSEL, (WPARAM)nIndex, 0);
    // The message has the form of a real notification, control handle included, so DialogProc
    // treats both alike. It carries no index: the handler reads whatever is selected when it runs.
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(nComboID, CBN_SELCHANGE), (LPARAM)hWndCombo);
}

// Selects the first item with this data and queues its handler. If no item has it, the selection
// stays as it is and nothing is posted, which leaves the case to SelectFirstComboItemIfNone.
void CD3DSettingsDlg::SelectComboItemData(ULONG nComboID, LPVOID pData)
{
    const ULONG nCount = GetComboItemCount(nComboID);
    for (ULONG i = 0; i < nCount; ++i)
    {
        if ((LPVOID)SendDlgItemMessageA(m_hWnd, nComboID, CB_GETITEMDATA, i, 0) != pData) continue;
        SelectComboItem(nComboID, (int)i);
        return;
    }
}

// Emptying the list also drops its selection. SelectFirstComboItemIfNone depends on that: with an
// old selection left it would return early.
void CD3DSettingsDlg::ClearCombo(ULONG nComboID)
{
    SendDlgItemMessageA(m_hWnd, nComboID, CB_RESETCONTENT, 0, 0);
}

// Compares whole texts, case included, against the list itself, so the refills can skip duplicates
// without keeping a set of their own.
bool CD3DSettingsDlg::FindComboText(ULONG nComboID, LPCTSTR strText)
{
    char strItem[FIND_TEXT_CHARS];
    const ULONG nCount = GetComboItemCount(nComboID);
    for (ULONG i = 0; i < nCount; ++i)
    {
        // Only a text that fits the buffer with its terminating zero is read.
        const LRESULT nLength = SendDlgItemMessageA(m_hWnd, nComboID, CB_GETLBTEXTLEN, i, 0);
        // The length excludes the terminating zero, so 254 characters still fit and 255 do not.
        // CB_ERR is negative and is skipped as well.
        if (nLength < 0 || nLength >= FIND_TEXT_CHARS) continue;

        SendDlgItemMessageA(m_hWnd, nComboID, CB_GETLBTEXT, i, (LPARAM)strItem);
        if (lstrcmpA(strItem, strText) == 0) return true;
    }
    return false;
}

// The last step of every refill: a stored value that is not among the new items gives way to the first.
void CD3DSettingsDlg::SelectFirstComboItemIfNone(ULONG nComboID)
{
    // CB_SETCURSEL acts at once, so a match found during the refill already shows here and its
    // handler is not queued a second time.
    if (SendDlgItemMessageA(m_hWnd, nComboID, CB_GETCURSEL, 0, 0) != CB_ERR) return;
    // An empty list posts nothing, so the chain stops at it.
    if (GetComboItemCount(nComboID) == 0) return;
    SelectComboItem(nComboID, 0);
}
