#pragma once
// Shared pieces of the scene and render-state tests: the one application object lent a device, a window
// and the real menu, and a catcher for message boxes.
#include "WinePath.h"
#include "app/CGameApp.h"
#include "resources/resource.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The client size of the window lent to the application.
const UINT TEST_CLIENT_WIDTH  = 200;
const UINT TEST_CLIENT_HEIGHT = 150;


// The terrain's scene pass reaches the application through GetGameApp, so every program that links the
// terrain carries g_GameApp, whose constructor has already started the audio library. The tests use
// that one object: each test lends it the test device, the Direct3D object, a hidden window and menu
// resource 101, with windowed hardware settings and the default render settings; TearDown takes them
// back through ShutDown. The working directory is the run directory with the generated data.
class CGameAppTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void        SetUp() override;
    void        TearDown() override;

    // The state of play, made once per process as at start-up (it registers the terrain's hooks).
    static void EnsureGameState();

    CGameApp &App() { return g_GameApp; }
};

// Message boxes opened by this thread while it lives are read and closed at once.
class CBoxCatcher
{
public:
    struct BOX { std::string strText; std::string strCaption; };

             CBoxCatcher();
            ~CBoxCatcher();
    const std::vector<BOX> &Boxes() const;
};

// The reference count of a COM object, read without changing it.
ULONG RefCount(IUnknown *pObject);

// A menu command handed to the application's window procedure. From the menu the high word is 0; from an
// accelerator it is 1.
LRESULT Command(CGameApp &App, UINT nCommand, WORD nSource = 0);

// Whether the menu item carries its check mark.
bool IsChecked(HMENU hMenu, UINT nItem);

// Every command of the Render States menu, which are also the items of its radio groups.
inline const UINT RENDER_COMMANDS[] = {
    ID_MINFILTER_NONE, ID_MINFILTER_POINT, ID_MINFILTER_LINEAR, ID_MINFILTER_ANISOTROPIC, ID_MAGFILTER_NONE,
    ID_MAGFILTER_POINT, ID_MAGFILTER_LINEAR, ID_MAGFILTER_ANISOTROPIC, ID_MIPFILTER_NONE, ID_MIPFILTER_POINT,
    ID_MIPFILTER_LINEAR, ID_COLOROP_ADDSIGNED, ID_COLOROP_ADDSIGNED2X, ID_COLOROP_ADD, ID_COLOROP_SUBTRACT,
    ID_COLOROP_MODULATE, ID_COLOROP_MODULATE2X, ID_COLOROP_MODULATE4X, ID_RENDERMODE_SINGLEPASS,
    ID_RENDERMODE_MULTIPASS, ID_FILLMODE_SOLID, ID_FILLMODE_WIREFRAME, ID_ANISOTROPY_1, ID_ANISOTROPY_2,
    ID_ANISOTROPY_4, ID_ANISOTROPY_8, ID_ANISOTROPY_16, ID_ANISOTROPY_32, ID_ANISOTROPY_64,
};
