#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Scene flow components: a launcher that records the first launch, tells its listeners and loads the
// next scene, the first launch's turn to it, and a pause that comes a set time after the scene starts.

namespace Marrowtide
{
// What a launcher tells before it leaves the scene.
class LaunchListener : public GameBehaviour
{
    PLIMO_CLASS(LaunchListener, GameBehaviour)
public:
    virtual void OnLaunch() {}
};

class SceneLauncher : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SceneLauncher, PlimoEngine::MonoBehaviour)
public:
    void Launch();
    static void LoadScene(brenic::Ref<System::String> name);

    brenic::Ref<brenic::Array<brenic::Ref<LaunchListener>>> notified;
    brenic::Ref<System::String> sceneName;
    int32_t firstLaunchValue;
};

// The title's first-launch turn: until a launcher has recorded the first launch, the title hands the
// start to its launcher (the tutorial) instead of staying. It does so again while the save slot's tutorial
// waits for its second visit: its first part played, its end not yet.
class FirstLaunchStart : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FirstLaunchStart, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<SceneLauncher> launcher;

private:
    void Update();
};

class DelayedPause : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DelayedPause, PlimoEngine::MonoBehaviour)
public:
    static constexpr const char* kPauseMethod = "PauseNow";

    void PauseNow();

    float delay;

private:
    void Start();
};
} // namespace Marrowtide
