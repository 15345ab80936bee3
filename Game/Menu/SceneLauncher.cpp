/*
 * Leaves one scene for the next and starts a delayed pause. Launch stores the first-launch value,
 * tells the listeners in array order and loads the scene. FirstLaunchStart decides on its first
 * Update whether to call Launch, and DelayedPause has the engine call PauseNow later by name.
 */
#include "Game/Menu/SceneLauncher.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Flow/SaveData.h"
#include "Game/Menu/GameSettings.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
// The slot's tutorial value once its first part is played; its end stores 4.
constexpr int32_t kTutorialFirstPartDone = 1;
} // namespace

// The scene load comes last, so the listeners hear of it while their scene is still there. Without
// an array the scene is loaded directly.
void SceneLauncher::Launch()
{
    GameSettings::set_FirstLaunchDone(firstLaunchValue);
    for (int32_t i = 0; notified && i < notified->GetLength(); ++i)
        (*notified)[i]->OnLaunch();
    LoadScene(sceneName);
}

void SceneLauncher::LoadScene(Ref<System::String> name)
{
    GameSettings::LoadScene(name);
}

void FirstLaunchStart::Update()
{
    // Once, after every object of the title has started.
    set_enabled(false);
    // The save slot is read only once the first launch is recorded. From then on a tutorial value
    // of 1 launches again, while 4 stays on the title.
    const bool teaching =
        !GameSettings::get_FirstLaunchDone() || SaveData::get_TutorialValue() == kTutorialFirstPartDone;
    if (teaching && PlimoEngine::Object::op_Implicit(launcher))
        launcher->Launch();
}

void DelayedPause::Start()
{
    // The engine finds the method by its name, so kPauseMethod must match the name described for
    // PauseNow below.
    Invoke(brenic::Strings::FromUtf8(kPauseMethod), delay);
}

void DelayedPause::PauseNow()
{
    GameSettings::SetPaused(true);
}
} // namespace Marrowtide

using Marrowtide::DelayedPause;
using Marrowtide::FirstLaunchStart;
using Marrowtide::LaunchListener;
using Marrowtide::SceneLauncher;
PLIMO_DESCRIBE(LaunchListener, kMarrowtideImage, "", "LaunchListener")
{
    d.Method("OnLaunch", &LaunchListener::OnLaunch);
}
PLIMO_DESCRIBE(SceneLauncher, kMarrowtideImage, "", "SceneLauncher")
{
    d.Field("notified", &SceneLauncher::notified, brenic::kFieldPublic)
        .Field("sceneName", &SceneLauncher::sceneName, brenic::kFieldPublic)
        .Field("firstLaunchValue", &SceneLauncher::firstLaunchValue, brenic::kFieldPublic);
    d.Method("Launch", &SceneLauncher::Launch);
    d.Method("LoadScene", &SceneLauncher::LoadScene);
}
PLIMO_DESCRIBE(FirstLaunchStart, kMarrowtideImage, "", "FirstLaunchStart")
{
    d.Field("launcher", &FirstLaunchStart::launcher, brenic::kFieldPublic);
    d.Method("Update", &FirstLaunchStart::Update);
}
PLIMO_DESCRIBE(DelayedPause, kMarrowtideImage, "", "DelayedPause")
{
    d.Field("delay", &DelayedPause::delay, brenic::kFieldPublic);
    d.Method("Start", &DelayedPause::Start);
    d.Method("PauseNow", &DelayedPause::PauseNow);
}
