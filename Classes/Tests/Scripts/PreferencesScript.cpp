// PreferencesScript: stores an int, a float and a string through PlimoEngine.PlayerPrefs and quits
// (mode 0), or reads them back and quits (mode 1). The store is written at the player's shutdown. The
// int is stored under a key with "@" and read under the "_" spelling. Mode 2 stores a value, lets the
// application resign active in the next run-loop turn and logs whether the store's file is on disk
// then, before quitting.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UserDefaults/PreferenceStore.h"

#include <cstdio>
#include <sys/stat.h>

namespace PlimoPlayerTests
{
class PreferencesScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PreferencesScript, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { mode = 0; }
    int32_t mode;

private:
    void Start();
};
} // namespace PlimoPlayerTests

namespace
{
void ResignAndLookAtTheStore(void*)
{
    uikit::Application::Shared().ResignActive();
    struct stat info;
    const char* path = PlayerPrefs::GetStoreFilePath();
    const bool written = path != nullptr && stat(path, &info) == 0;
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(
        written ? "PreferencesScript: written at the pause" : "PreferencesScript: not written at the pause"));
    PlimoEngine::Application::Quit();
}
} // namespace

namespace PlimoPlayerTests
{
void PreferencesScript::Start()
{
    using PlimoEngine::PlayerPrefs;
    auto FromUtf8 = [](const char* text) { return brenic::Strings::FromUtf8(text); };
    char line[256];
    if (mode == 2)
    {
        PlayerPrefs::SetInt(FromUtf8("paused"), 1);
        uikit::RunLoop::Main().PerformNextTurn(&ResignAndLookAtTheStore, nullptr);
        return;
    }
    if (mode == 0)
    {
        PlayerPrefs::SetInt(FromUtf8("player@level"), 42);
        PlayerPrefs::SetFloat(FromUtf8("volume"), 0.75f);
        PlayerPrefs::SetString(FromUtf8("name"), FromUtf8("Ada \xC3\xA9"));
        std::snprintf(line, sizeof line, "PreferencesScript: stored");
    }
    else
    {
        const core::string name =
            brenic::Strings::ToUtf8(PlayerPrefs::GetString(FromUtf8("name"), FromUtf8("none")));
        std::snprintf(line, sizeof line, "PreferencesScript: level %d volume %.2f name %s missing %d has %d",
                      PlayerPrefs::GetInt(FromUtf8("player_level"), -1),
                      static_cast<double>(PlayerPrefs::GetFloat(FromUtf8("volume"), -1.0f)), name.c_str(),
                      PlayerPrefs::GetInt(FromUtf8("volume"), -1),
                      PlayerPrefs::HasKey(FromUtf8("name")) ? 1 : 0);
    }
    PlimoEngine::Debug::Log(FromUtf8(line));
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::PreferencesScript, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "PreferencesScript")
{
    d.Field("mode", &PlimoPlayerTests::PreferencesScript::mode, brenic::kFieldPublic);
}
