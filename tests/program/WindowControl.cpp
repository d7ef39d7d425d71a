// Drives and reads the program's main window from another process, as the shell would: the commands
// that an X display cannot give without a window manager (minimise, restore, an exact resize) and the
// window's Win32 state (menu, style, rectangles) for the end-to-end tests.
// It also sends menu commands as the menu would, and presses the buttons of the "Direct3D Settings" dialog.
//   window_control query | minimize | restore | resize WIDTH HEIGHT | close | command ID
//   window_control dialog (query | ok | cancel | windowed | fullscreen)
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The main window's class carries the start-up title as its name.
const char WINDOW_CLASS[] = "Ulvar Terrain :: Pastrel";

const char DIALOG_CLASS[] = "#32770";
const char DIALOG_TITLE[] = "Direct3D Settings";

// The dialog's buttons, as its resource numbers them.
const int IDC_WINDOWED   = 1006;
const int IDC_FULLSCREEN = 1008;

// Prints whether the dialog shows and whether it has an owner; presses a button of it if asked. The click
// is posted: the program's modal loop handles it after this process has gone.
int ControlDialog(const char *pszAction)
{
    HWND hDlg = FindWindowA(DIALOG_CLASS, DIALOG_TITLE);
    if (strcmp(pszAction, "query") == 0)
    {
        printf("shown=%d owned=%d\n", hDlg != NULL && IsWindowVisible(hDlg) ? 1 : 0,
               hDlg != NULL && GetWindow(hDlg, GW_OWNER) != NULL ? 1 : 0);
        return 0;
    }
    if (hDlg == NULL)
    {
        fprintf(stderr, "window_control: no \"%s\" dialog\n", DIALOG_TITLE);
        return 1;
    }

    int nButton = 0;
    if (strcmp(pszAction, "ok") == 0) nButton = IDOK;
    else if (strcmp(pszAction, "cancel") == 0) nButton = IDCANCEL;
    else if (strcmp(pszAction, "windowed") == 0) nButton = IDC_WINDOWED;
    else if (strcmp(pszAction, "fullscreen") == 0) nButton = IDC_FULLSCREEN;
    else
    {
        fprintf(stderr, "window_control: unknown dialog action %s\n", pszAction);
        return 2;
    }
    return PostMessageA(GetDlgItem(hDlg, nButton), BM_CLICK, 0, 0) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: window_control query | minimize | restore | resize WIDTH HEIGHT | close | command ID"
                        " | dialog (query | ok | cancel | windowed | fullscreen)\n");
        return 2;
    }
    if (strcmp(argv[1], "dialog") == 0 && argc == 3) return ControlDialog(argv[2]);

    HWND hWnd = FindWindowA(WINDOW_CLASS, NULL);
    if (hWnd == NULL)
    {
        fprintf(stderr, "window_control: no window of class \"%s\"\n", WINDOW_CLASS);
        return 1;
    }

    // The close box's message; the window may be gone before anything could be read back.
    if (strcmp(argv[1], "close") == 0) return PostMessageA(hWnd, WM_CLOSE, 0, 0) ? 0 : 1;

    // A menu command, posted as the menu posts it; Change Device opens a modal dialog, and Exit ends the run.
    if (strcmp(argv[1], "command") == 0 && argc == 3)
        return PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(atoi(argv[2]), 0), 0) ? 0 : 1;

    if (strcmp(argv[1], "minimize") == 0)
    {
        ShowWindow(hWnd, SW_MINIMIZE);
    }
    else if (strcmp(argv[1], "restore") == 0)
    {
        ShowWindow(hWnd, SW_RESTORE);
    }
    else if (strcmp(argv[1], "resize") == 0 && argc == 4)
    {
        SetWindowPos(hWnd, NULL, 0, 0, atoi(argv[2]), atoi(argv[3]), SWP_NOMOVE | SWP_NOZORDER);
    }
    else if (strcmp(argv[1], "query") != 0)
    {
        fprintf(stderr, "window_control: unknown command %s\n", argv[1]);
        return 2;
    }

    RECT rcWindow, rcClient;
    GetWindowRect(hWnd, &rcWindow);
    GetClientRect(hWnd, &rcClient);
    const LONG nStyle = GetWindowLongA(hWnd, GWL_STYLE);
    printf("iconic=%d menu=%d popup=%d x=%ld y=%ld width=%ld height=%ld client_width=%ld client_height=%ld\n",
           IsIconic(hWnd) ? 1 : 0, GetMenu(hWnd) != NULL ? 1 : 0, (nStyle & WS_POPUP) ? 1 : 0,
           rcWindow.left, rcWindow.top, rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top,
           rcClient.right, rcClient.bottom);
    return 0;
}
