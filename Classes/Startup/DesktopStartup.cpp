/*
 * Decides whether the player gets a desktop window, opens it, and then connects the keyboard and
 * the sound device. The title comes from the bundle and the size from the screen, unless the
 * command line gives another; if the window does not open, neither keys nor sound are hooked up.
 */
#include "Classes/Startup/DesktopStartup.h"

#include "Platform/Desktop/Desktop.h"
#include "Platform/Desktop/DesktopAudio.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Platform/Keyboard/HardwareKeys.h"
#include "Platform/UIKit/PropertyList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"

#include <cstdio>

namespace
{
void SetKeyState(const char* keyName, bool pressed)
{
    // Key events that arrive while there is no input manager are dropped.
    if (InputManager* input = GetInputManager())
        input->SetKeyState(KeyNameToCode(keyName), pressed);
}

// "-window-size WxH"; false leaves the size alone.
bool ReadWindowSize(int32_t& width, int32_t& height)
{
    const core::string text = GetCommandLineValue("window-size");
    if (text.empty())
        return false;
    int w = 0;
    int h = 0;
    char end = 0;
    // The extra %c catches trailing text: "1280x720" converts 2 items and passes, "1280x720p"
    // converts 3 and "1280" only 1, so both are refused. Each side may be 1 to 16384.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
    {
        LogReport(kLogModeWarning, 0, "-window-size needs WIDTHxHEIGHT, got \"%s\"", text.c_str());
        return false;
    }
    width = w;
    height = h;
    return true;
}
} // namespace

void InstallDesktop()
{
    if (HasCommandLineArgument("batchmode") || !DesktopHasDisplay() || DesktopIsWindowOpen())
        return;
    DesktopWindowOptions options;
    // The bundle's display name is kept alive by the bundle's property list.
    const uikit::PropertyList& info = uikit::GetMainBundleInfo();
    const int name = info.Find(uikit::PropertyList::kRoot, "CFBundleDisplayName");
    if (name != uikit::PropertyList::kNone && info.Text(name)[0] != '\0')
        options.title = info.Text(name);
    // The screen size must be set first: ReadWindowSize writes both values or neither, so a
    // missing or bad argument leaves this default, and its result can be ignored.
    GetPlatformScreenSize(0, &options.width, &options.height);
    ReadWindowSize(options.width, options.height);
    options.fullscreen = HasCommandLineArgument("fullscreen");
    if (!DesktopOpenWindow(options))
        return;
    SetHardwareKeyHandler(&SetKeyState);
    // The sound device, unless the mixed sound goes to a file (one block per frame).
    if (!HasCommandLineArgument("audio-capture-file"))
        DesktopRegisterAudioDriver();
}
