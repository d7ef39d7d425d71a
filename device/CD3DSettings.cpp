/*
 * Picks the active block; callers write into the record through the pointer.
 */
#include "device/CD3DSettings.h"

CD3DSettings::Settings *CD3DSettings::GetSettings()
{
    return Windowed ? &WindowedSettings : &FullscreenSettings;
}
