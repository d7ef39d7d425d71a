#pragma once
// Shared pieces of the scene and render-state tests: the one application object lent a device, a window
// and the real menu, and a catcher for message boxes.
#include "WinePath.h"
#include "app/CGameApp.h"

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
