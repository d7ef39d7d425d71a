// Drives and reads the program's main window from another process, as the shell would: the commands
// that an X display cannot give without a window manager (minimise, restore, an exact resize) and the
// window's Win32 state (menu, style, rectangles) for the end-to-end tests.
//   window_control query | minimize | restore | resize WIDTH HEIGHT | close
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The main window's class carries the start-up title as its name.
const char WINDOW_CLASS[] = "Ulvar Terrain :: Pastrel";

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: window_control query | minimize | restore | resize WIDTH HEIGHT | close\n");
        return 2;
    }
    HWND hWnd = FindWindowA(WINDOW_CLASS, NULL);
    if (hWnd == NULL)
    {
        fprintf(stderr, "window_control: no window of class \"%s\"\n", WINDOW_CLASS);
        return 1;
    }

    // The close box's message; the window may be gone before anything could be read back.
    if (strcmp(argv[1], "close") == 0) return PostMessageA(hWnd, WM_CLOSE, 0, 0) ? 0 : 1;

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
