// The one application object. It lives in a file of its own so that only what reaches for it (the
// program, the benchmark, the terrain's scene pass) builds it; tests build their own objects.
#include "app/CGameApp.h"

CGameApp g_GameApp;

CGameApp *GetGameApp()
{
    return &g_GameApp;
}
