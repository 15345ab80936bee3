/*
 * Connects the audio module to the engine's module start and stop and to the player loop.
 * Installation sets the time callbacks first and then registers the start and stop functions,
 * which create or destroy the module and fill or empty its loop slots. Each stage looks the audio
 * interface up anew on every call and does nothing while there is none.
 */
#include "Classes/Startup/AudioStages.h"

#include "Runtime/Audio/Manager/AudioTimeSource.h"
#include "Runtime/Audio/Module/AudioModule.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"

namespace
{
// Inside the fixed-step loop, while the world plays.
void AudioFixedUpdateStage()
{
    IAudio* audio = GetIAudio();
    if (audio != nullptr && IsWorldPlayingThisFrame())
        audio->FixedUpdate();
}

// After the scripts' and the director's late update, every frame.
void AudioUpdateStage()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

// Shortly before rendering, while rendering is enabled and the device can take work.
void AudioGraphicsStage()
{
    IAudio* audio = GetIAudio();
    // The order matters: the current device is asked for its state only once IsGfxDevice has
    // confirmed that there is one.
    if (audio != nullptr && IsPlayerRenderingEnabled() && IsGfxDevice() && CurrentGfxDevice().IsValidState())
        audio->VideoGraphicsUpdate();
}

void StartAudioModule()
{
    CreateAudioModule();
    PlayerLoopCallbacks[kSlotAudioFixedUpdate] = &AudioFixedUpdateStage;
    PlayerLoopCallbacks[kSlotAudioUpdate] = &AudioUpdateStage;
    PlayerLoopCallbacks[kSlotAudioGfxUpdate] = &AudioGraphicsStage;
}

void StopAudioModule()
{
    // The slots are emptied before the module goes, the reverse of the start, so the loop holds no
    // stage for a destroyed module.
    PlayerLoopCallbacks[kSlotAudioFixedUpdate] = nullptr;
    PlayerLoopCallbacks[kSlotAudioUpdate] = nullptr;
    PlayerLoopCallbacks[kSlotAudioGfxUpdate] = nullptr;
    DestroyAudioModule();
}
} // namespace

void InstallAudioModule()
{
    AudioTimeSource time;
    time.isPlayerPaused = [] { return GetPlayerPauseState() == kPlayerPaused; };
    time.deltaTime = []
    {
        // Looked up at each call, so installation may come before the time manager exists; until
        // then the delta is 0.
        const TimeManager* manager = FindTimeManager();
        return manager != nullptr ? manager->GetDeltaTime() : 0.0f;
    };
    time.unscaledDeltaTime = []
    {
        const TimeManager* manager = FindTimeManager();
        return manager != nullptr ? manager->GetUnscaledDeltaTime() : 0.0f;
    };
    time.inverseDeltaTime = []
    {
        const TimeManager* manager = FindTimeManager();
        const float delta = manager != nullptr ? manager->GetDeltaTime() : 0.0f;
        // A delta of 0.02 gives 50. At 1e-5 or below, including 0 without a manager, the result is
        // 1, which avoids a division by zero or a huge rate.
        return delta > 1e-5f ? 1.0f / delta : 1.0f;
    };
    SetAudioTimeSource(time);
    SetEngineModuleCallbacks(kModuleAudio, &StartAudioModule, &StopAudioModule);
}
