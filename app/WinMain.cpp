// The program's entry point: start-up, the looping background music, the message loop and shut-down.
#include "app/CGameApp.h"

namespace {

const char MUSIC_FILE[] = "music\\1.mp3";

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nShowCmd)
{
    // A failed start-up has already said why, or had nothing to say.
    if (!g_GameApp.InitInstance(hInstance, lpCmdLine, nShowCmd)) return 0;

    // Without its music the program does not run; the application object shuts down at exit.
    HSAMPLE hSample = BASS_SampleLoad(FALSE, MUSIC_FILE, 0, 0, 1, AUDIO_SAMPLE_LOOP);
    if (hSample == 0) return 1;
    HCHANNEL hChannel = BASS_SampleGetChannel(hSample, FALSE);
    if (hChannel == 0) return 1;
    if (!BASS_ChannelPlay(hChannel, FALSE)) return 1;

    int nResult = g_GameApp.RunMessageLoop();

    BASS_ChannelStop(hChannel);
    BASS_SampleFree(hSample);
    BASS_Free();
    g_GameApp.ShutDown();
    return nResult;
}
