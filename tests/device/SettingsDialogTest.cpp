// The "Direct3D Settings" dialog, run for real from this executable's resources over the enumeration of a
// fake Direct3D object. A thread timer drives the modal dialog from inside its own message loop: a timer
// comes only when no posted message is waiting, so every step runs after the cascade of notifications
// that the step before started has settled. Steps act on the dialog's controls with messages and read
// them back.
#include "device/CD3DSettingsDlg.h"
#include "resources/resource.h"
#include "tests/support/CFakeDirect3D.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const D3DDEVTYPE HAL = D3DDEVTYPE_HAL, REF = D3DDEVTYPE_REF;
const D3DFORMAT  X8 = D3DFMT_X8R8G8B8, A8 = D3DFMT_A8R8G8B8, X1 = D3DFMT_X1R5G5B5;
// Values of a combination's Windowed flag, the last member in the combination tables below. The
// enumeration offers a device for windowed or full-screen use only where such a row exists.
const bool       WIN = true, FULL = false;
// DEF is 0 in the Direct3D 9 headers, so a stored default interval looks just like a zeroed field.
// IMM has only the top bit set. The refill cases below depend on that difference.
const ULONG      IMM = D3DPRESENT_INTERVAL_IMMEDIATE, DEF = D3DPRESENT_INTERVAL_DEFAULT;
const ULONG      ONE = D3DPRESENT_INTERVAL_ONE, TWO = D3DPRESENT_INTERVAL_TWO;

// MakeMode without a fourth argument yields the X8R8G8B8 format, which the adapter format lists
// below show. Only modes that name X1 have another format.
const D3DDISPLAYMODE DESKTOP = MakeMode(1280, 800, 60);

// The dialog with the list helpers open to the test of the text rule.
class CProbeDlg : public CD3DSettingsDlg
{
public:
    using CD3DSettingsDlg::AddComboItem;
    using CD3DSettingsDlg::FindComboText;

    // NULL until the dialog's window exists, which DriveTimer uses to ignore early ticks.
    HWND Window() const { return m_hWnd; }
};

typedef std::function<void(CProbeDlg &)> Step;

// What the timer runs: the steps in order, one per tick, then a bounded wait for the dialog to end.
struct DialogDrive
{
    // Borrowed from the caller of RunDialog. It is only used while the timer is alive, and
    // RunDialog kills the timer before it returns.
    CProbeDlg          *pDlg;
    std::vector<Step>   Steps;
    // Index of the step for the next tick. Once it equals the number of steps, ticks only count
    // down nTicksLeft.
    size_t              nNext;
    // Counted down only after the last step has run, so a long list of steps uses up none of the
    // wait.
    int                 nTicksLeft;
};
// A timer procedure gets no user pointer, so the state it needs has to be global. This allows one
// driven dialog at a time.
DialogDrive g_Drive;

// Windows raises shorter timer periods to 10 ms, so a smaller number here would not make the tests
// faster.
const UINT DRIVE_TICK_MS      = 10;
const int  DRIVE_ENDING_TICKS = 300;   // after the last step: the dialog should have ended long before

// Called by the modal loop when it dispatches the timer message, so it runs on the test's own
// thread. Steps may therefore touch the dialog directly, and failed expectations count against the
// running test.
void CALLBACK DriveTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hDlg = g_Drive.pDlg->Window();
    // The timer starts before the dialog is created, so a tick may find no window yet. It may also
    // find one already destroyed. Neither uses up a step or a waiting tick.
    if (!hDlg || !IsWindow(hDlg)) return;
    if (g_Drive.nNext < g_Drive.Steps.size())
    {
        // The index moves on before the step runs, so if a step ever lets another tick through,
        // that tick goes on to the following step and does not repeat this one.
        const size_t nStep = g_Drive.nNext++;
        SCOPED_TRACE(testing::Message() << "step " << nStep + 1);
        g_Drive.Steps[nStep](*g_Drive.pDlg);
        return;
    }
    // With 300 ticks, the first 299 bring the counter down to 1 and return. The 300th makes it 0
    // and falls through to the failure, after about three seconds at 10 ms a tick.
    if (--g_Drive.nTicksLeft > 0) return;
    ADD_FAILURE() << "the dialog did not end after the last step";
    // Without this a dialog that ignores its last step would block the whole test run in its modal
    // loop. IDABORT is neither IDOK nor IDCANCEL, so the test's check of the result fails as well.
    EndDialog(hDlg, IDABORT);
}

// Runs the dialog modally without an owner, as the program does, while the timer runs the steps.
int RunDialog(CProbeDlg &Dlg, CD3DInitialize &Init, CD3DSettings *pSettings, const std::vector<Step> &Steps)
{
    // The whole state is replaced before the timer starts, so the step index and wait of an
    // earlier dialog cannot carry over. The steps are copied, and the initialiser list follows the
    // order of the members.
    g_Drive = { &Dlg, Steps, 0, DRIVE_ENDING_TICKS };
    // With a NULL window the given id is ignored and the system picks one, so the returned value
    // is the only handle for KillTimer. The ticks arrive in the thread's queue and the dialog's
    // modal loop dispatches them.
    const UINT_PTR nTimer = SetTimer(NULL, 0, DRIVE_TICK_MS, DriveTimer);
    // Blocks until the dialog ends, and all steps run inside this call. pSettings may be NULL,
    // which opens the dialog without a stored record.
    const int nResult = Dlg.ShowDialog(&Init, pSettings, NULL);
    // A timer without a window outlives the dialog. Left running, it would tick into the next
    // modal loop with a pointer to a dialog object that is gone.
    KillTimer(NULL, nTimer);
    return nResult;
}

// One list as the user sees it.
struct ListState
{
    std::vector<std::string>  Texts;
    // Item data at the same index as the text. It is cut to 32 bits, enough for formats, rates,
    // intervals and packed sizes.
    std::vector<ULONG>        Data;
    std::string               Selected;   // "(none)" when nothing is selected
    bool                      bEnabled;
};

// Takes a snapshot through messages alone, so it shows what the control holds and not what the
// dialog has stored. Stored values are checked separately through GetD3DSettings after the dialog
// has ended.
ListState ReadList(HWND hDlg, int nID)
{
    ListState List;
    const int nCount = (int)SendDlgItemMessageA(hDlg, nID, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < nCount; ++i)
    {
        // CB_GETLBTEXT is given no buffer size, so the buffer must hold the longest item with its
        // terminator. The longest text the tests add has 255 characters.
        char szText[512] = "";
        SendDlgItemMessageA(hDlg, nID, CB_GETLBTEXT, i, (LPARAM)szText);
        List.Texts.push_back(szText);
        List.Data.push_back((ULONG)SendDlgItemMessageA(hDlg, nID, CB_GETITEMDATA, i, 0));
    }
    const int nSelected = (int)SendDlgItemMessageA(hDlg, nID, CB_GETCURSEL, 0, 0);
    // CB_ERR is -1 and means no selection. For any other index, at() throws if it lies outside the
    // texts just read, where [] would read past the end.
    List.Selected = nSelected == CB_ERR ? "(none)" : List.Texts.at(nSelected);
    List.bEnabled = IsWindowEnabled(GetDlgItem(hDlg, nID)) != FALSE;
    return List;
}

typedef std::vector<std::string> Texts;

// A macro, so that a failure is reported at the line of the step that called it. The list is read
// once for both checks. An expected list with several texts needs parentheses around it, because
// the preprocessor would otherwise split it at the commas inside the braces.
#define EXPECT_LIST(hDlg, nID, ExpectedTexts, ExpectedSelected) \
    do { const ListState l = ReadList(hDlg, nID); \
         EXPECT_EQ(l.Texts, ExpectedTexts) << "list " << nID; \
         EXPECT_EQ(l.Selected, ExpectedSelected) << "list " << nID; } while (0)

// As the user picks an item: the list selects it and tells the dialog at once.
void Choose(HWND hDlg, int nID, const char *pszText)
{
    // Starting at -1 searches the list from its first item. The whole text must match, but Windows
    // ignores case here, unlike the dialog's own FindComboText.
    const LRESULT nIndex = SendDlgItemMessageA(hDlg, nID, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)pszText);
    // A failed ASSERT returns from Choose only: nothing is selected or notified, and the calling
    // step carries on with its next line.
    ASSERT_NE(nIndex, CB_ERR) << "list " << nID << " has no item " << pszText;
    SendDlgItemMessageA(hDlg, nID, CB_SETCURSEL, nIndex, 0);
    // CB_SETCURSEL sends no notification of its own, so without this line the dialog would never
    // learn of the choice. The message is sent, not posted: the handler has finished when Choose
    // returns, while anything it posts waits until the step is over.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)GetDlgItem(hDlg, nID));
}

// The list's notification without any change of its selection.
void Notify(HWND hDlg, int nID)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)GetDlgItem(hDlg, nID));
}

void Click(HWND hDlg, int nID)
{
    // BM_CLICK acts like a press and release of the mouse: an automatic radio button changes its
    // check mark, and the dialog receives BN_CLICKED. It is handled before the call returns.
    SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
}

bool IsChecked(HWND hDlg, int nID)
{
    return IsDlgButtonChecked(hDlg, nID) == BST_CHECKED;
}

bool IsEnabled(HWND hDlg, int nID)
{
    return IsWindowEnabled(GetDlgItem(hDlg, nID)) != FALSE;
}

CD3DSettings::Settings Block(ULONG nAdapter, const D3DDISPLAYMODE &Mode, D3DDEVTYPE DeviceType, D3DFORMAT BackBuffer,
                             D3DFORMAT DepthStencil, D3DMULTISAMPLE_TYPE MultiSample, ULONG nQuality,
                             VERTEXPROCESSING_TYPE VertexProcessing, ULONG nInterval)
{
    // Filled by position, so the arguments must keep the order of the structure's members.
    CD3DSettings::Settings Settings = { nAdapter, Mode, DeviceType, BackBuffer, DepthStencil, MultiSample, nQuality,
                                        VertexProcessing, nInterval };
    return Settings;
}

std::string Describe(const CD3DSettings::Settings &s)
{
    // Blocks are compared as text, so that a failure prints both in full and padding bytes play no
    // part. A member added to Settings must be added here too, or differences in it would go
    // unnoticed. The hex switch stays in force for all later numbers, which is why the interval
    // comes last: IMM prints as 80000000, the rest in decimal.
    std::ostringstream Out;
    Out << "adapter " << s.AdapterOrdinal << ", " << s.DisplayMode.Width << "x" << s.DisplayMode.Height << "@"
        << s.DisplayMode.RefreshRate << " format " << s.DisplayMode.Format << ", device " << s.DeviceType
        << ", back " << s.BackBufferFormat << ", depth " << s.DepthStencilFormat << ", ms " << s.MultiSampleType
        << "/" << s.MultiSampleQuality << ", vp " << s.VertexProcessingType << ", interval " << std::hex
        << s.PresentInterval;
    return Out.str();
}

#define EXPECT_BLOCK(Actual, Expected) EXPECT_EQ(Describe(Actual), Describe(Expected))

// The machine the dialog shows: one adapter with a HAL device in two back-buffer formats for both uses
// and a full-screen X1R5G5B5 combination, and a REF device in X8R8G8B8. Its 800 x 600 size comes at two
// rates, 60 Hz twice. Every combination has D24X8 and D16, three multisample types and every interval
// that its use allows.
CFakeDirect3D::Adapter DialogAdapter()
{
    // The order of both tables decides the order of the list items the tests expect. A8 comes
    // before X8 among the HAL rows, so A8R8G8B8 is the first back buffer and is selected when the
    // stored format is not in the list. A row names the device, adapter format, back buffer and
    // use.
    return MakeAdapter(DESKTOP,
        { MakeMode(640, 480, 60), MakeMode(800, 600, 60), MakeMode(800, 600, 75), MakeMode(800, 600, 60),
          MakeMode(1280, 800, 60), MakeMode(800, 600, 60, X1) },
        { { HAL, X8, A8, FULL }, { HAL, X8, A8, WIN }, { HAL, X8, X8, FULL }, { HAL, X8, X8, WIN },
          { HAL, X1, X1, FULL }, { REF, X8, X8, FULL }, { REF, X8, X8, WIN } });
}

// A second adapter, whose desktop is 1024 x 768 at 75 Hz, with a HAL device for both uses.
CFakeDirect3D::Adapter SecondCard()
{
    // The modes share only 640 x 480 with the first adapter, so the stored 800 x 600 has no match
    // here. The 75 Hz mode comes first, and only 1024 x 768 has two rates.
    CFakeDirect3D::Adapter Card = MakeAdapter(MakeMode(1024, 768, 75),
        { MakeMode(1024, 768, 75), MakeMode(1024, 768, 60), MakeMode(640, 480, 60) },
        { { HAL, X8, X8, FULL }, { HAL, X8, X8, WIN } });
    // Replaces the description that MakeAdapter fills in, which the adapter list shows as "Fake
    // adapter", so the two cards can be told apart by text.
    strcpy(Card.Identifier.Description, "Second card");
    return Card;
}

// The fake and its enumeration by the base initialiser, which keeps everything the fake reports.
class CMachine
{
public:
    // Adjust sees the fake with its standard adapter and multisample types already in place, and
    // runs before the enumeration. It can therefore add, remove or change adapters and the records
    // will follow.
    explicit CMachine(const std::function<void(CFakeDirect3D &)> &Adjust = nullptr)
    {
        m_D3D.m_Adapters.push_back(DialogAdapter());
        // The number beside each type is its count of quality levels, and the quality list runs
        // from 0 to one less: 3 levels give "0", "1", "2", and 1 level gives just "0".
        m_D3D.AcceptMultiSampleTypes({ { D3DMULTISAMPLE_NONE, 1 }, { D3DMULTISAMPLE_NONMASKABLE, 3 },
                                       { D3DMULTISAMPLE_4_SAMPLES, 2 } });
        if (Adjust) Adjust(m_D3D);
        // A constructor cannot use the fatal ASSERT macros, so the result is kept and each test
        // asserts on it before opening a dialog.
        m_hEnumerated = m_Init.Enumerate(&m_D3D);
    }

    // Declared before the initialiser, which was given its address: members are destroyed in
    // reverse order, so the fake outlives m_Init.
    CFakeDirect3D   m_D3D;
    CD3DInitialize  m_Init;
    HRESULT         m_hEnumerated;
};

// A full-screen record at 800 x 600, 75 Hz, whose windowed block is on the desktop.
CD3DSettings FullScreenRecord()
{
    CD3DSettings Settings = {};
    Settings.Windowed           = false;
    // The two blocks differ in size, rate, depth format and interval, so the lists reveal which
    // block is on show: D24X8 and IMMEDIATE for windowed, D16 and ONE for full screen.
    Settings.WindowedSettings   = Block(0, DESKTOP, HAL, X8, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, HARDWARE_VP, IMM);
    Settings.FullscreenSettings = Block(0, MakeMode(800, 600, 75), HAL, X8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0,
                                        HARDWARE_VP, ONE);
    return Settings;
}

CD3DSettings WindowedRecord()
{
    // Only the flag differs from the full-screen record, so a test that switches use finds known
    // values in the other block.
    CD3DSettings Settings = FullScreenRecord();
    Settings.Windowed = true;
    return Settings;
}

// Sizes in order of first appearance among the X8 modes. The three X8 modes of 800 x 600 give one
// item, and the X1 mode adds none.
const Texts ALL_X8_RESOLUTIONS = { "640 x 480", "800 x 600", "1280 x 800" };

} // namespace

TEST(SettingsDialogTemplate, HoldsTheTwentyNineControlsWithTheirIdsTextsStylesAndPlaces)
{
    // The dialog resource is linked into the test executable itself, so the module of the running
    // process is searched. The test walks the raw template bytes and opens no window.
    HRSRC hInfo = FindResourceA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_D3DSETTINGS), (LPCSTR)RT_DIALOG);
    ASSERT_NE(hInfo, (HRSRC)NULL);
    const BYTE *pTemplate = (const BYTE *)LockResource(LoadResource(GetModuleHandleA(NULL), hInfo));
    ASSERT_NE(pTemplate, nullptr);

    // The classic template, not the extended one that starts with 1, 0xFFFF.
    const DLGTEMPLATE *pDialog = (const DLGTEMPLATE *)pTemplate;
    // An extended template starts with the words 1 and 0xFFFF, which read as one little-endian
    // DWORD give 0xFFFF0001. Its header is laid out differently, so the walk must stop here if it
    // is found.
    ASSERT_NE(*(const DWORD *)pTemplate, 0xFFFF0001u);
    // DS_SETFONT matters to the parsing below as well: only with it do a point size and a font
    // name follow the caption.
    EXPECT_EQ(pDialog->style, (DWORD)(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                      DS_SETFONT));
    EXPECT_EQ(pDialog->cx, 477);
    EXPECT_EQ(pDialog->cy, 154);
    // Fatal, because the loop below reads as many items as its table has. With fewer in the
    // template it would run past the end.
    ASSERT_EQ(pDialog->cdit, 29);

    // Reads a zero-terminated UTF-16 text or an ordinal (0xFFFF, value) and moves past it.
    const WORD *pWord = (const WORD *)(pDialog + 1);
    // Captures the position by reference, so each call moves on to the next field. An ordinal
    // comes back as "#" and its number, for example "#128". Only the low byte of a character is
    // kept, which is enough for the ASCII texts expected here.
    auto ReadText = [&pWord]() {
        std::string Text;
        if (*pWord == 0xFFFF)
        {
            Text = "#" + std::to_string(pWord[1]);
            pWord += 2;
            return Text;
        }
        while (*pWord) Text += (char)*pWord++;
        ++pWord;
        return Text;
    };
    // A template without a menu or a class of its own stores a single zero word for each, which
    // reads as an empty text.
    EXPECT_EQ(ReadText(), "") << "menu";
    EXPECT_EQ(ReadText(), "") << "class";
    EXPECT_EQ(ReadText(), "Direct3D Settings");
    EXPECT_EQ(*pWord++, 8) << "point size";
    EXPECT_EQ(ReadText(), "Tahoma");

    const DWORD CHILD = WS_CHILD | WS_VISIBLE;
    const DWORD LABEL = CHILD | SS_LEFT | WS_GROUP, GROUP = CHILD | BS_GROUPBOX;
    const DWORD LIST  = CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, RADIO = CHILD | BS_AUTORADIOBUTTON;
    // Predefined window classes are stored as ordinals: 0x80 for button, 0x82 for static and 0x85
    // for combo box, here in decimal.
    const std::string BUTTON = "#128", STATIC = "#130", COMBO = "#133";
    struct Control { int nID; std::string Class; std::string Text; DWORD nStyle; short x, y, cx, cy; };
    // The order counts as much as the values: it is the tab order, and the Alt key of a label
    // moves the focus to the control that follows it, so each label stands directly before its
    // list. The height of a list is that of its dropped-down state, which is why 100 or 200 units
    // fit among rows 18 apart.
    const Control controls[] = {
        { IDOK,     BUTTON, "OK",                        CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, 368, 136, 50, 14 },
        { IDCANCEL, BUTTON, "Cancel",                    CHILD | BS_PUSHBUTTON | WS_TABSTOP,    421, 136, 50, 14 },
        { -1,       BUTTON, "Adapter and device",        GROUP,   7,   7, 196,  50 },
        { -1,       STATIC, "Display &Adapter:",         LABEL,  17,  20,  62,   8 },
        { 1001,     COMBO,  "",                          LIST,   83,  18, 114, 100 },
        { -1,       STATIC, "Render &Device:",           LABEL,  17,  38,  62,   8 },
        { 1002,     COMBO,  "",                          LIST,   83,  36, 114, 100 },
        { -1,       BUTTON, "Display mode settings",     GROUP,   7,  59, 196,  72 },
        { -1,       STATIC, "Adapter F&ormat:",          LABEL,  17,  75,  62,   8 },
        { 1003,     COMBO,  "",                          LIST,   83,  73, 114, 100 },
        { -1,       STATIC, "&Resolution:",              LABEL,  17,  93,  62,   8 },
        { 1004,     COMBO,  "",                          LIST,   83,  91,  64, 200 },
        { -1,       STATIC, "R&efresh Rate:",            LABEL,  17, 111,  62,   8 },
        { 1005,     COMBO,  "",                          LIST,   83, 109,  64, 200 },
        { 1006,     BUTTON, "&Windowed",                 RADIO, 151,  94,  47,   8 },
        { 1008,     BUTTON, "&Fullscreen",               RADIO, 151, 111,  47,   8 },
        { -1,       BUTTON, "Device settings",           GROUP, 207,   7, 264, 124 },
        { -1,       STATIC, "&Back Buffer Format:",      LABEL, 219,  21,  95,   8 },
        { 1009,     COMBO,  "",                          LIST,  320,  19, 142, 100 },
        { -1,       STATIC, "De&pth-Stencil Buffer Format:", LABEL, 219, 39, 96, 8 },
        { 1011,     COMBO,  "",                          LIST,  320,  37, 142, 100 },
        { -1,       STATIC, "&Multisample Type:",        LABEL, 219,  57,  96,   8 },
        { 1012,     COMBO,  "",                          LIST,  320,  55, 142, 100 },
        { -1,       STATIC, "Multisample &Quality:",     LABEL, 219,  75,  96,   8 },
        { 1010,     COMBO,  "",                          LIST,  320,  73, 142, 100 },
        { -1,       STATIC, "&Vertex Processing:",       LABEL, 219,  93,  96,   8 },
        { 1013,     COMBO,  "",                          LIST,  320,  91, 142, 100 },
        { -1,       STATIC, "Present &Interval:",        LABEL, 219, 111,  96,   8 },
        { 1014,     COMBO,  "",                          LIST,  320, 109, 142, 100 },
    };
    for (const Control &c : controls)
    {
        // Each item starts on a 4-byte boundary, while the texts before it may end on any even
        // address. Adding 3 and clearing the two low bits rounds up: an address ending in 0x12
        // becomes 0x14, and one ending in 0x14 stays.
        pWord = (const WORD *)(((ULONG_PTR)pWord + 3) & ~(ULONG_PTR)3);
        const DLGITEMTEMPLATE *pItem = (const DLGITEMTEMPLATE *)pWord;
        pWord = (const WORD *)(pItem + 1);
        // The two calls run from left to right, as declarators in one declaration do, so the class
        // is read before the text. As arguments of one function call their order would not be
        // fixed.
        const std::string Class = ReadText(), Text = ReadText();
        // The size in bytes of the item's creation data, which follows this word. It has to be
        // skipped for the next item to be found, hence the byte pointer in the next line.
        const WORD nExtra = *pWord++;
        pWord = (const WORD *)((const BYTE *)pWord + nExtra);

        SCOPED_TRACE(c.Text.empty() ? std::to_string(c.nID) : c.Text);
        // The id field is an unsigned WORD, so -1 is stored as 65535. The cast to short turns it
        // back into -1 for the comparison.
        EXPECT_EQ((short)pItem->id, c.nID);
        EXPECT_EQ(Class, c.Class);
        EXPECT_EQ(Text, c.Text);
        EXPECT_EQ(pItem->style, c.nStyle) << std::hex << pItem->style << " != " << c.nStyle;
        EXPECT_EQ(pItem->x, c.x);
        EXPECT_EQ(pItem->y, c.y);
        EXPECT_EQ(pItem->cx, c.cx);
        EXPECT_EQ(pItem->cy, c.cy);
    }
}

TEST(SettingsDialog, CascadesFromAdapterDownToPresentIntervalAndHandsBackTheEditsAfterOK)
{
    // The second card gets ordinal 1. Moving to it and then to full screen makes stored values
    // meet lists that lack them.
    CMachine Machine([](CFakeDirect3D &D3D) { D3D.m_Adapters.push_back(SecondCard()); });
    ASSERT_EQ(Machine.m_hEnumerated, S_OK);

    CD3DSettings Settings = WindowedRecord();
    CProbeDlg Dlg;
    const int nResult = RunDialog(Dlg, Machine.m_Init, &Settings, {
        [](CProbeDlg &d) {
            HWND h = d.Window();
            char szCaption[64] = "";
            GetWindowTextA(h, szCaption, sizeof(szCaption));
            EXPECT_STREQ(szCaption, "Direct3D Settings");
            EXPECT_EQ(GetWindow(h, GW_OWNER), (HWND)NULL);

            EXPECT_LIST(h, IDC_ADAPTER, (Texts{ "Fake adapter", "Second card" }), "Fake adapter");
            EXPECT_LIST(h, IDC_DEVICE, (Texts{ "D3DDEVTYPE_HAL", "D3DDEVTYPE_REF" }), "D3DDEVTYPE_HAL");
            EXPECT_TRUE(IsChecked(h, IDC_WINDOWED) && !IsChecked(h, IDC_FULLSCREEN));
            EXPECT_LIST(h, IDC_BACKBUFFERFORMAT, (Texts{ "D3DFMT_A8R8G8B8", "D3DFMT_X8R8G8B8" }), "D3DFMT_X8R8G8B8");
            EXPECT_LIST(h, IDC_DEPTHSTENCILFORMAT, (Texts{ "D3DFMT_D24X8", "D3DFMT_D16" }), "D3DFMT_D24X8");
            EXPECT_LIST(h, IDC_MULTISAMPLETYPE,
                        (Texts{ "D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_NONMASKABLE", "D3DMULTISAMPLE_4_SAMPLES" }),
                        "D3DMULTISAMPLE_NONE");
            EXPECT_LIST(h, IDC_MULTISAMPLEQUALITY, (Texts{ "0" }), "0");
            EXPECT_LIST(h, IDC_VERTEXPROCESSING,
                        (Texts{ "PURE_HARDWARE_VP", "HARDWARE_VP", "MIXED_VP", "SOFTWARE_VP" }), "HARDWARE_VP");
            // Windowed use stops at ONE. TWO, THREE and FOUR appear only after the switch to full
            // screen two steps later.
            EXPECT_LIST(h, IDC_PRESENTINTERVAL,
                        (Texts{ "D3DPRESENT_INTERVAL_IMMEDIATE", "D3DPRESENT_INTERVAL_DEFAULT",
                                "D3DPRESENT_INTERVAL_ONE" }), "D3DPRESENT_INTERVAL_IMMEDIATE");
            // The item data packs the width in the low word and the height in the high word. The
            // shift binds tighter than the OR, so the value is 1280 + 800 * 65536 = 52430080.
            EXPECT_EQ(ReadList(h, IDC_RESOLUTION).Data, (std::vector<ULONG>{ 1280 | 800 << 16 }));
            // Comes last in its step because the lists that depend on the adapter are read only
            // once they have settled, on the next tick.
            Choose(h, IDC_ADAPTER, "Second card");
        },
        [](CProbeDlg &d) {
            HWND h = d.Window();
            // Windowed on the second adapter: its own desktop mode and device.
            EXPECT_LIST(h, IDC_DEVICE, (Texts{ "D3DDEVTYPE_HAL" }), "D3DDEVTYPE_HAL");
            EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1024 x 768" }), "1024 x 768");
            EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "75 Hz" }), "75 Hz");
            EXPECT_LIST(h, IDC_BACKBUFFERFORMAT, (Texts{ "D3DFMT_X8R8G8B8" }), "D3DFMT_X8R8G8B8");
            Click(h, IDC_FULLSCREEN);
        },
        [](CProbeDlg &d) {
            HWND h = d.Window();
            // The stored 800 x 600 is not among the second adapter's sizes; its 75 Hz is.
            EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_X8R8G8B8" }), "D3DFMT_X8R8G8B8");
            // With no item for the stored size, the first one is selected. The rate list is then
            // built for 1024 x 768, where the stored 75 Hz does exist and stays selected.
            EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1024 x 768", "640 x 480" }), "1024 x 768");
            EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "75 Hz", "60 Hz" }), "75 Hz");
            EXPECT_LIST(h, IDC_PRESENTINTERVAL,
                        (Texts{ "D3DPRESENT_INTERVAL_IMMEDIATE", "D3DPRESENT_INTERVAL_DEFAULT", "D3DPRESENT_INTERVAL_ONE",
                                "D3DPRESENT_INTERVAL_TWO", "D3DPRESENT_INTERVAL_THREE", "D3DPRESENT_INTERVAL_FOUR" }),
                        "D3DPRESENT_INTERVAL_ONE");
            EXPECT_TRUE(IsEnabled(h, IDC_ADAPTERFORMAT) && IsEnabled(h, IDC_RESOLUTION) && IsEnabled(h, IDC_REFRESHRATE));
            Choose(h, IDC_REFRESHRATE, "60 Hz");
            Choose(h, IDC_MULTISAMPLETYPE, "D3DMULTISAMPLE_NONMASKABLE");
        },
        [](CProbeDlg &d) {
            HWND h = d.Window();
            EXPECT_LIST(h, IDC_MULTISAMPLEQUALITY, (Texts{ "0", "1", "2" }), "0");
            // Stores a quality that the next type does not offer, so the following step can show
            // what becomes of it.
            Choose(h, IDC_MULTISAMPLEQUALITY, "2");
            Choose(h, IDC_MULTISAMPLETYPE, "D3DMULTISAMPLE_4_SAMPLES");
        },
        [](CProbeDlg &d) {
            HWND h = d.Window();
            // Two levels: the stored quality 2 gives way to the first.
            EXPECT_LIST(h, IDC_MULTISAMPLEQUALITY, (Texts{ "0", "1" }), "0");
            Choose(h, IDC_MULTISAMPLEQUALITY, "1");
            Choose(h, IDC_DEPTHSTENCILFORMAT, "D3DFMT_D24X8");
            Choose(h, IDC_VERTEXPROCESSING, "SOFTWARE_VP");
            Choose(h, IDC_PRESENTINTERVAL, "D3DPRESENT_INTERVAL_IMMEDIATE");
            // OK comes in the same step as the four choices, with no turn of the message loop
            // between them. The block checked below therefore shows that they were kept without
            // waiting for posted messages.
            Click(h, IDOK);
        },
    });

    EXPECT_EQ(nResult, IDOK);
    // The window is gone by now, but the dialog object still holds its edited copy, and this call
    // reads it.
    const CD3DSettings Result = Dlg.GetD3DSettings();
    EXPECT_FALSE(Result.Windowed);
    // Ordinal and size come from the adapter change and its fallback to the first size, while 60
    // Hz and the remaining edits were chosen by hand. Device and back buffer are the stored
    // values, which the second card also offers.
    EXPECT_BLOCK(Result.FullscreenSettings, Block(1, MakeMode(1024, 768, 60), HAL, X8, D3DFMT_D24X8,
                                                  D3DMULTISAMPLE_4_SAMPLES, 1, SOFTWARE_VP, IMM));
    // The windowed block took the second card's ordinal and desktop while it was on show. The
    // edits made after the switch to full screen did not reach it.
    EXPECT_BLOCK(Result.WindowedSettings, Block(1, MakeMode(1024, 768, 75), HAL, X8, D3DFMT_D24X8,
                                                D3DMULTISAMPLE_NONE, 0, HARDWARE_VP, IMM));
    EXPECT_BLOCK(Settings.FullscreenSettings, FullScreenRecord().FullscreenSettings) << "the caller's record is a copy";
}

TEST(SettingsDialog, FindsAdaptersByOrdinalWhenADroppedAdapterShiftsTheListPositions)
{
    // Adapter 0 reports no display mode, so the enumeration drops it and the list holds the adapters of
    // ordinals 1 and 2 at positions 0 and 1. Every adapter has its own desktop, so the mode on show and
    // the fake's record of reads tell whose desktop was read.
    struct Case
    {
        const char              *pszWhy;
        bool                     bSecondCardWindowed;   // false: the second card offers full screen only
        std::vector<Step>        Steps;                 // the last one ends the dialog
        ULONG                    nWindowedOrdinal;      // the windowed block after OK
        D3DDISPLAYMODE           WindowedMode;
        // Compared as a whole, so an extra read, a missing one or a read of the wrong ordinal
        // fails the case.
        std::vector<UINT>        DesktopReads;          // the ordinals asked for their desktop mode, in order
    };
    const Case cases[] = {
        { "the stored ordinal 2 selects the second item; choosing the first stores ordinal 1 and its desktop",
          true,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_ADAPTER, (Texts{ "Fake adapter", "Second card" }), "Second card");
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1024 x 768" }), "1024 x 768");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "75 Hz" }), "75 Hz");
                // The item is at position 0 but has ordinal 1. Code that took the position for the
                // ordinal would read the dropped adapter's 1600 x 1200 desktop, which the next
                // step would notice.
                Choose(h, IDC_ADAPTER, "Fake adapter");
            },
            [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1280 x 800" }), "1280 x 800");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "60 Hz" }), "60 Hz");
                Click(h, IDOK);
          } },
          1, DESKTOP, { 2, 1 } },

        // Without a windowed device the cascade moves on to the full-screen block, so the windowed block
        // keeps what the adapter's own handler stored in it.
        { "an adapter without windowed use leaves its ordinal and desktop in the windowed block",
          false,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_EQ(ReadList(h, IDC_ADAPTER).Selected, "Second card");
                // The record opens as windowed, but this card has no windowed combination, so the
                // dialog has to turn to full screen on its own.
                EXPECT_TRUE(IsChecked(h, IDC_FULLSCREEN));
                Click(h, IDOK);
          } },
          2, MakeMode(1024, 768, 75), { 2 } },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        CMachine Machine([&c](CFakeDirect3D &D3D) {
            // Inserting at the front moves the standard adapter to ordinal 1 and makes the second
            // card ordinal 2. The empty mode list is what gets the new adapter dropped, although
            // it does have a combination.
            D3D.m_Adapters.insert(D3D.m_Adapters.begin(),
                                  MakeAdapter(MakeMode(1600, 1200, 85), {}, { { HAL, X8, X8, WIN } }));
            D3D.m_Adapters.push_back(SecondCard());
            // This index counts the fake's adapters, so it is the ordinal 2 and not the position 1
            // that the card has in the dialog's list.
            if (!c.bSecondCardWindowed) D3D.m_Adapters[2].Combinations = { { HAL, X8, X8, FULL } };
        });
        ASSERT_EQ(Machine.m_hEnumerated, S_OK);
        ASSERT_EQ(Machine.m_Init.GetAdapterCount(), 2u) << "adapter 0 is dropped";

        CD3DSettings Settings = WindowedRecord();
        // Both blocks start on the second card. A change made while windowed must move the
        // windowed block alone, and the full-screen ordinal is checked to be still 2.
        Settings.WindowedSettings.AdapterOrdinal   = 2;
        Settings.FullscreenSettings.AdapterOrdinal = 2;
        CProbeDlg Dlg;
        EXPECT_EQ(RunDialog(Dlg, Machine.m_Init, &Settings, c.Steps), IDOK);

        const CD3DSettings Result = Dlg.GetD3DSettings();
        // Only ordinal and mode are replaced. The device, formats, vertex processing and interval
        // must come through each adapter change, since both cards offer the stored values.
        CD3DSettings::Settings Expected = Settings.WindowedSettings;
        Expected.AdapterOrdinal = c.nWindowedOrdinal;
        Expected.DisplayMode    = c.WindowedMode;
        EXPECT_BLOCK(Result.WindowedSettings, Expected);
        EXPECT_EQ(Result.FullscreenSettings.AdapterOrdinal, 2u);
        EXPECT_EQ(Machine.m_D3D.m_DesktopModeReads, c.DesktopReads);
    }
}

TEST(SettingsDialog, CancelEscapeAndTheCloseBoxReturnCancelAndLeaveTheCallersRecord)
{
    struct Case { const char *pszWhy; void (*Close)(HWND); };
    // Escape is posted because the modal loop must see the key: it is the dialog's message
    // handling that turns it into a cancel, and a message sent straight to a control would bypass
    // that. The key goes to the focused control, or to the dialog if nothing has the focus. The
    // dialog then closes after the step has returned.
    const Case cases[] = {
        { "Cancel",    [](HWND h) { Click(h, IDCANCEL); } },
        { "Escape",    [](HWND h) { PostMessageA(GetFocus() ? GetFocus() : h, WM_KEYDOWN, VK_ESCAPE, 0); } },
        { "close box", [](HWND h) { SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); } },
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        CMachine Machine;
        ASSERT_EQ(Machine.m_hEnumerated, S_OK);
        CD3DSettings Settings = WindowedRecord();
        const CD3DSettings Original = Settings;

        CProbeDlg Dlg;
        // Edits are made in both uses before closing, so an unchanged record afterwards means
        // something.
        const int nResult = RunDialog(Dlg, Machine.m_Init, &Settings, {
            [](CProbeDlg &d) { Choose(d.Window(), IDC_DEVICE, "D3DDEVTYPE_REF"); Click(d.Window(), IDC_FULLSCREEN); },
            [](CProbeDlg &d) { Choose(d.Window(), IDC_RESOLUTION, "640 x 480"); },
            [&c](CProbeDlg &d) { c.Close(d.Window()); },
        });

        EXPECT_EQ(nResult, IDCANCEL);
        // A comparison of all bytes covers the flag and both blocks at once.
        EXPECT_EQ(memcmp(&Settings, &Original, sizeof(Settings)), 0);
        // The dialog's own copy keeps the abandoned edits: only a caller that got IDOK takes it.
        EXPECT_FALSE(Dlg.GetD3DSettings().Windowed);
        // The full-screen block was stored with HAL, and REF was chosen while windowed. The switch
        // to full screen therefore carried the selected device over into that block.
        EXPECT_EQ(Dlg.GetD3DSettings().FullscreenSettings.DeviceType, REF);
    }
}

TEST(SettingsDialog, EdgeCasesOfTheRefills)
{
    const std::string LONG_254(254, 'w'), LONG_255(255, 'w');
    struct Case
    {
        const char                                *pszWhy;
        std::function<void(CFakeDirect3D &)>       Machine;    // changes to the machine before the enumeration
        std::function<void(CD3DInitialize &)>      Records;    // changes to the records after it
        const CD3DSettings                        *pSettings;  // NULL: opened without a record
        std::vector<Step>                          Steps;      // the last one ends the dialog
        std::function<void(const CD3DSettings &)>  Check;      // the dialog's copy after OK
    };
    // The table keeps pointers to these records and its lambdas hold references to them, so they
    // must be declared first and live as long as the table.
    const CD3DSettings Full = FullScreenRecord(), Windowed = WindowedRecord();
    CD3DSettings DefaultInterval = WindowedRecord();
    // The two blocks get different intervals, 0 and 2, so the case can also tell which block the
    // interval list was filled from.
    DefaultInterval.WindowedSettings.PresentInterval   = DEF;
    DefaultInterval.FullscreenSettings.PresentInterval = TWO;
    CD3DSettings WindowedOnRef = WindowedRecord();
    WindowedOnRef.WindowedSettings.DeviceType = REF;

    const Case cases[] = {
        { "opened without a record: windowed on adapter 0's desktop, stored zeros kept where they are items",
          nullptr, nullptr, NULL,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_TRUE(IsChecked(h, IDC_WINDOWED));
                EXPECT_LIST(h, IDC_DEVICE, (Texts{ "D3DDEVTYPE_HAL", "D3DDEVTYPE_REF" }), "D3DDEVTYPE_HAL");
                EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_X8R8G8B8" }), "D3DFMT_X8R8G8B8");
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1280 x 800" }), "1280 x 800");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "60 Hz" }), "60 Hz");
                // A zeroed back-buffer format is not in the list, so the first item, A8R8G8B8,
                // takes its place. The same happens to depth format and vertex processing, while
                // multisample type and quality 0 are real items and stay.
                EXPECT_EQ(ReadList(h, IDC_BACKBUFFERFORMAT).Selected, "D3DFMT_A8R8G8B8");
                EXPECT_EQ(ReadList(h, IDC_DEPTHSTENCILFORMAT).Selected, "D3DFMT_D24X8");
                EXPECT_EQ(ReadList(h, IDC_MULTISAMPLETYPE).Selected, "D3DMULTISAMPLE_NONE");
                EXPECT_LIST(h, IDC_MULTISAMPLEQUALITY, (Texts{ "0" }), "0");
                EXPECT_EQ(ReadList(h, IDC_VERTEXPROCESSING).Selected, "PURE_HARDWARE_VP");
                // The stored 0 matches the second item. A fallback to the first would have given
                // IMMEDIATE.
                EXPECT_EQ(ReadList(h, IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_DEFAULT");
                Click(h, IDOK);
          } },
          [](const CD3DSettings &r) {
                EXPECT_TRUE(r.Windowed);
                EXPECT_BLOCK(r.WindowedSettings, Block(0, DESKTOP, HAL, A8, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0,
                                                       PURE_HARDWARE_VP, DEF));
                // The dialog never left windowed use, so the full-screen block must still hold the
                // zeros it started with.
                const CD3DSettings::Settings Zero = {};
                EXPECT_BLOCK(r.FullscreenSettings, Zero);
          } },

        { "a stored D3DPRESENT_INTERVAL_DEFAULT (data 0) stays selected behind IMMEDIATE through every refill",
          nullptr, nullptr, &DefaultInterval,
          { [](CProbeDlg &d) {
                // A search that took item data 0 for "not found" would fall back to IMMEDIATE, the
                // first item. The steps repeat the check after changes of back buffer, device and
                // use, each of which refills the list.
                EXPECT_EQ(ReadList(d.Window(), IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_DEFAULT");
                Choose(d.Window(), IDC_BACKBUFFERFORMAT, "D3DFMT_A8R8G8B8");
            },
            [](CProbeDlg &d) {
                EXPECT_EQ(ReadList(d.Window(), IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_DEFAULT");
                Choose(d.Window(), IDC_DEVICE, "D3DDEVTYPE_REF");
            },
            [](CProbeDlg &d) {
                EXPECT_EQ(ReadList(d.Window(), IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_DEFAULT");
                Click(d.Window(), IDC_FULLSCREEN);
            },
            [](CProbeDlg &d) {
                // The full-screen block keeps its own stored interval.
                EXPECT_EQ(ReadList(d.Window(), IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_TWO");
                Click(d.Window(), IDOK);
          } },
          [](const CD3DSettings &r) {
                EXPECT_EQ(r.WindowedSettings.PresentInterval, DEF);
                EXPECT_EQ(r.FullscreenSettings.PresentInterval, TWO);
          } },

        { "a device without a windowed combination: Windowed disabled, full screen checked, the copy switches",
          [](CFakeDirect3D &D3D) {
                // Only the windowed REF row goes. The full-screen one stays, so REF is still
                // listed and only its windowed use is gone.
                auto &Combinations = D3D.m_Adapters[0].Combinations;
                Combinations.erase(std::remove_if(Combinations.begin(), Combinations.end(),
                    [](const CFakeDirect3D::Combination &c) { return c.DeviceType == REF && c.Windowed; }),
                    Combinations.end());
          },
          nullptr, &WindowedOnRef,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_FALSE(IsEnabled(h, IDC_WINDOWED));
                EXPECT_FALSE(IsChecked(h, IDC_WINDOWED));
                EXPECT_TRUE(IsEnabled(h, IDC_FULLSCREEN) && IsChecked(h, IDC_FULLSCREEN));
                EXPECT_EQ(ReadList(h, IDC_DEVICE).Selected, "D3DDEVTYPE_REF");
                EXPECT_TRUE(ReadList(h, IDC_ADAPTERFORMAT).bEnabled);
                Click(h, IDOK);
          } },
          [&WindowedOnRef](const CD3DSettings &r) {
                EXPECT_FALSE(r.Windowed);
                // The full-screen block takes over REF from the windowed one and keeps its other
                // values, all of which REF offers in X8R8G8B8. The windowed block stays as it was
                // opened.
                CD3DSettings::Settings Expected = WindowedOnRef.FullscreenSettings;
                Expected.DeviceType = REF;
                EXPECT_BLOCK(r.FullscreenSettings, Expected);
                EXPECT_BLOCK(r.WindowedSettings, WindowedOnRef.WindowedSettings);
          } },

        { "windowed: one disabled item each; resolution and rate notices change nothing, the format's refills",
          nullptr, nullptr, &Windowed,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                for (int nID : { IDC_ADAPTERFORMAT, IDC_RESOLUTION, IDC_REFRESHRATE })
                {
                    const ListState List = ReadList(h, nID);
                    EXPECT_EQ(List.Texts.size(), 1u) << nID;
                    EXPECT_FALSE(List.bEnabled) << nID;
                }
                // A rate item carries the rate itself as its data.
                EXPECT_EQ(ReadList(h, IDC_REFRESHRATE).Data, (std::vector<ULONG>{ 60 }));

                // With nothing selected a storing handler would store zeros.
                SendDlgItemMessageA(h, IDC_RESOLUTION, CB_SETCURSEL, (WPARAM)-1, 0);
                SendDlgItemMessageA(h, IDC_REFRESHRATE, CB_SETCURSEL, (WPARAM)-1, 0);
                Notify(h, IDC_RESOLUTION);
                Notify(h, IDC_REFRESHRATE);

                // Used as a marker: item 0, A8R8G8B8, is selected without telling the dialog, so
                // the stored format is still X8R8G8B8. If the adapter format's notice refills the
                // list, the stored format is selected again; if not, the marker remains.
                SendDlgItemMessageA(h, IDC_BACKBUFFERFORMAT, CB_SETCURSEL, 0, 0);
                Notify(h, IDC_ADAPTERFORMAT);
            },
            [](CProbeDlg &d) {
                EXPECT_EQ(ReadList(d.Window(), IDC_BACKBUFFERFORMAT).Selected, "D3DFMT_X8R8G8B8") << "not refilled";
                // The refill began at the back buffers: the resolution list still lacks the
                // selection taken away in the step before.
                EXPECT_EQ(ReadList(d.Window(), IDC_RESOLUTION).Selected, "(none)");
                Click(d.Window(), IDOK);
          } },
          [&Windowed](const CD3DSettings &r) { EXPECT_BLOCK(r.WindowedSettings, Windowed.WindowedSettings); } },

        { "full screen lists each adapter format once, also one that only windowed combinations carry",
          [](CFakeDirect3D &D3D) {
                // Turns the only X1 combination into a windowed one, so the format stays in the
                // records but has nothing to offer in full screen.
                for (CFakeDirect3D::Combination &c : D3D.m_Adapters[0].Combinations)
                    if (c.AdapterFormat == X1) c.Windowed = WIN;
          },
          nullptr, &Full,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_X8R8G8B8", "D3DFMT_X1R5G5B5" }), "D3DFMT_X8R8G8B8");
                EXPECT_TRUE(ReadList(h, IDC_ADAPTERFORMAT).bEnabled);
                Choose(h, IDC_ADAPTERFORMAT, "D3DFMT_X1R5G5B5");
            },
            [](CProbeDlg &d) {
                // No full-screen combination in that format: the lists below keep what they showed.
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "800 x 600" }), "800 x 600");
                EXPECT_LIST(h, IDC_BACKBUFFERFORMAT, Texts{}, "(none)");
                EXPECT_EQ(ReadList(h, IDC_DEPTHSTENCILFORMAT).Selected, "D3DFMT_D16");
                Click(h, IDOK);
          } },
          [](const CD3DSettings &r) {
                // The only X1 mode of 800 x 600 runs at 60 Hz, so the stored 75 gives way to it.
                // The empty back-buffer list stores nothing, which leaves X8 in the block beside
                // an X1 display mode.
                EXPECT_BLOCK(r.FullscreenSettings, Block(0, MakeMode(800, 600, 60, X1), HAL, X8, D3DFMT_D16,
                                                         D3DMULTISAMPLE_NONE, 0, HARDWARE_VP, ONE));
          } },

        { "an adapter format without display modes leaves the resolutions empty and the stored size and rate",
          nullptr,
          [](CD3DInitialize &Init) {
                // Done on the enumerated records, because the X1 combination has to survive. The
                // format is then still listed in full screen while no mode belongs to it.
                std::vector<D3DDISPLAYMODE> &Modes = Init.GetAdapter(0)->Modes;
                Modes.erase(std::remove_if(Modes.begin(), Modes.end(),
                                           [](const D3DDISPLAYMODE &m) { return m.Format == X1; }), Modes.end());
          },
          &Full,
          { [](CProbeDlg &d) { Choose(d.Window(), IDC_ADAPTERFORMAT, "D3DFMT_X1R5G5B5"); },
            [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_RESOLUTION, Texts{}, "(none)");
                // These are still the rates of the X8 mode: without a resolution the rate list is
                // not refilled. The back buffers below are, and offer X1 alone.
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "60 Hz", "75 Hz" }), "75 Hz");
                EXPECT_LIST(h, IDC_BACKBUFFERFORMAT, (Texts{ "D3DFMT_X1R5G5B5" }), "D3DFMT_X1R5G5B5");
                Click(h, IDOK);
          } },
          [](const CD3DSettings &r) {
                EXPECT_BLOCK(r.FullscreenSettings, Block(0, MakeMode(800, 600, 75, X1), HAL, X1, D3DFMT_D16,
                                                         D3DMULTISAMPLE_NONE, 0, HARDWARE_VP, ONE));
          } },

        { "modes of one size at several rates give one resolution item and each rate once",
          nullptr, nullptr, &Full,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_RESOLUTION, ALL_X8_RESOLUTIONS, "800 x 600");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "60 Hz", "75 Hz" }), "75 Hz");
                // This size has one mode, at 60 Hz, so the stored 75 Hz cannot be kept and the
                // expected block below has 60.
                Choose(h, IDC_RESOLUTION, "640 x 480");
            },
            [](CProbeDlg &d) {
                EXPECT_LIST(d.Window(), IDC_REFRESHRATE, (Texts{ "60 Hz" }), "60 Hz");
                Click(d.Window(), IDOK);
          } },
          [&Full](const CD3DSettings &r) {
                CD3DSettings::Settings Expected = Full.FullscreenSettings;
                Expected.DisplayMode = MakeMode(640, 480, 60);
                EXPECT_BLOCK(r.FullscreenSettings, Expected);
          } },

        { "a list text of 255 characters or more is never found; 254 fit the buffer",
          nullptr, nullptr, &Full,
          { [LONG_254, LONG_255](CProbeDlg &d) {
                // The rate list just serves as a place for the long texts, with NULL as item data.
                // OK follows in the same step, so no refill removes them before they are looked
                // for.
                d.AddComboItem(IDC_REFRESHRATE, NULL, LONG_254.c_str());
                d.AddComboItem(IDC_REFRESHRATE, NULL, LONG_255.c_str());
                EXPECT_TRUE(d.FindComboText(IDC_REFRESHRATE, "75 Hz"));
                EXPECT_TRUE(d.FindComboText(IDC_REFRESHRATE, LONG_254.c_str()));
                // The text is in the list, as the line that added it shows, so the answer comes
                // from the length rule. The search for "75 Hz" above shows that items within the
                // limit are found.
                EXPECT_FALSE(d.FindComboText(IDC_REFRESHRATE, LONG_255.c_str()));
                EXPECT_FALSE(d.FindComboText(IDC_REFRESHRATE, "75 hz")) << "compared case-sensitively";
                Click(d.Window(), IDOK);
          } },
          nullptr },

        { "clicking the checked Fullscreen button refills the display mode and everything below",
          nullptr, nullptr, &Full,
          { [](CProbeDlg &d) {
                // The lists are emptied behind the dialog's back, so whatever they hold in the
                // next step was put there by the click. The interval is the last list of the
                // cascade, and its return shows that the refill went all the way down.
                for (int nID : { IDC_ADAPTERFORMAT, IDC_RESOLUTION, IDC_REFRESHRATE, IDC_BACKBUFFERFORMAT,
                                 IDC_PRESENTINTERVAL })
                    SendDlgItemMessageA(d.Window(), nID, CB_RESETCONTENT, 0, 0);
                Click(d.Window(), IDC_FULLSCREEN);
            },
            [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_TRUE(IsChecked(h, IDC_FULLSCREEN));
                EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_X8R8G8B8", "D3DFMT_X1R5G5B5" }), "D3DFMT_X8R8G8B8");
                EXPECT_LIST(h, IDC_RESOLUTION, ALL_X8_RESOLUTIONS, "800 x 600");
                EXPECT_EQ(ReadList(h, IDC_REFRESHRATE).Selected, "75 Hz");
                EXPECT_EQ(ReadList(h, IDC_BACKBUFFERFORMAT).Selected, "D3DFMT_X8R8G8B8");
                EXPECT_EQ(ReadList(h, IDC_PRESENTINTERVAL).Selected, "D3DPRESENT_INTERVAL_ONE");
                Click(h, IDOK);
          } },
          [&Full](const CD3DSettings &r) { EXPECT_BLOCK(r.FullscreenSettings, Full.FullscreenSettings); } },

        { "clicking the checked Windowed button refills the three fixed items and the back buffers",
          nullptr, nullptr, &Windowed,
          { [](CProbeDlg &d) {
                for (int nID : { IDC_ADAPTERFORMAT, IDC_RESOLUTION, IDC_REFRESHRATE, IDC_BACKBUFFERFORMAT })
                    SendDlgItemMessageA(d.Window(), nID, CB_RESETCONTENT, 0, 0);
                // The button is already checked, so its state does not change. An automatic radio
                // button still notifies its dialog on such a click, and the refill depends on
                // that.
                Click(d.Window(), IDC_WINDOWED);
            },
            [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_X8R8G8B8" }), "D3DFMT_X8R8G8B8");
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "1280 x 800" }), "1280 x 800");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "60 Hz" }), "60 Hz");
                EXPECT_EQ(ReadList(h, IDC_BACKBUFFERFORMAT).Selected, "D3DFMT_X8R8G8B8");
                Click(h, IDOK);
          } },
          [&Windowed](const CD3DSettings &r) { EXPECT_BLOCK(r.WindowedSettings, Windowed.WindowedSettings); } },

        { "an unreadable desktop mode opens on a zeroed mode",
          [](CFakeDirect3D &D3D) { D3D.m_Adapters[0].hDesktopResult = D3DERR_NOTAVAILABLE; },
          nullptr, NULL,
          { [](CProbeDlg &d) {
                HWND h = d.Window();
                EXPECT_LIST(h, IDC_ADAPTERFORMAT, (Texts{ "D3DFMT_UNKNOWN" }), "D3DFMT_UNKNOWN");
                EXPECT_LIST(h, IDC_RESOLUTION, (Texts{ "0 x 0" }), "0 x 0");
                EXPECT_LIST(h, IDC_REFRESHRATE, (Texts{ "0 Hz" }), "0 Hz");
                // No combination has the format UNKNOWN, so the cascade ends at an empty
                // back-buffer list and the lists below it are not filled.
                EXPECT_LIST(h, IDC_BACKBUFFERFORMAT, Texts{}, "(none)");
                Click(h, IDOK);
          } },
          [](const CD3DSettings &r) {
                const D3DDISPLAYMODE Zero = {};
                // HAL is the one value that differs from zero: the device list does not depend on
                // the display mode, so its first item was selected and stored. The rest keeps its
                // initial zeros.
                EXPECT_BLOCK(r.WindowedSettings, Block(0, Zero, HAL, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN,
                                                       D3DMULTISAMPLE_NONE, 0, (VERTEXPROCESSING_TYPE)0, 0));
          } },
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.pszWhy);
        // Each case gets a fresh fake and enumeration, so changes to the machine or its records do
        // not reach the next one. An empty function leaves the standard machine as it is.
        CMachine Machine(c.Machine);
        ASSERT_EQ(Machine.m_hEnumerated, S_OK);
        if (c.Records) c.Records(Machine.m_Init);

        CD3DSettings Settings = {};
        // The dialog is given a copy, so the shared records stay as they were for the cases that
        // follow. Cases without a record pass NULL and not the zeroed structure, since opening
        // without one is what they test.
        if (c.pSettings) Settings = *c.pSettings;
        CProbeDlg Dlg;
        EXPECT_EQ(RunDialog(Dlg, Machine.m_Init, c.pSettings ? &Settings : NULL, c.Steps), IDOK);
        // The case on text lengths has no check here, since its expectations are all inside its
        // single step.
        if (c.Check) c.Check(Dlg.GetD3DSettings());
    }
}
