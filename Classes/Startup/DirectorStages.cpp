#include "Classes/Startup/DirectorStages.h"

#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

namespace
{
DirectorFrameTime FrameTime(bool fixedStep)
{
    const TimeManager* time = FindTimeManager();
    if (time == nullptr)
        return DirectorFrameTime{1.0f, 0.0f, 0.0f};
    return DirectorFrameTime{time->GetTimeScale(), fixedStep ? time->GetFixedDeltaTime() : time->GetDeltaTime(),
                             time->GetUnscaledDeltaTime()};
}

void SampleTime()
{
    DirectorScheduler* director = DirectorScheduler::Get();
    if (director == nullptr)
        return;
    // Without a running kit, graphs on the audio clock stand still.
    DSPClockSample audio{false, 0, 0, 0};
    IAudio* kit = GetIAudio();
    if (kit != nullptr && !kit->IsAudioDisabled() && kit->GetOutputSampleRate() > 0)
        audio = DSPClockSample{true, static_cast<uint32_t>(kit->GetOutputSampleRate()),
                               static_cast<uint32_t>(kit->GetDSPBufferSize()), kit->GetDSPClock()};
    director->SampleFrameTime(FrameTime(false), audio);
}

void SampleFixedTime()
{
    if (DirectorScheduler* director = DirectorScheduler::Get())
        director->SampleFixedTime(FrameTime(true));
}

// Stages 0 to 5 work only while the world plays this frame.
template <int Stage>
void WorldStage()
{
    DirectorScheduler* director = DirectorScheduler::Get();
    if (director != nullptr && IsWorldPlayingThisFrame())
        director->UpdateStage(Stage);
}

// The update stage, after the scripts' Update.
void UpdateStage()
{
    WorldStage<2>();
}

void PostUpdate()
{
    DirectorScheduler* director = DirectorScheduler::Get();
    if (director != nullptr && IsWorldPlayingThisFrame())
        director->PostUpdate();
}

// Destroyed playables go at the end of the update also while the world stands still.
void LateStage()
{
    WorldStage<5>();
    if (DirectorScheduler* director = DirectorScheduler::Get())
        director->LateCleanup();
}

// Before rendering: while rendering is enabled and the device can take work, whether or not the world
// plays.
void RenderStage()
{
    DirectorScheduler* director = DirectorScheduler::Get();
    if (director != nullptr && IsPlayerRenderingEnabled() && IsGfxDevice() && CurrentGfxDevice().IsValidState())
        director->UpdateStage(6);
}
} // namespace

void InstallDirectorStages()
{
    PlayerLoopCallbacks[kSlotDirectorSampleTime] = &SampleTime;
    PlayerLoopCallbacks[kSlotDirectorFixedSampleTime] = &SampleFixedTime;
    PlayerLoopCallbacks[kSlotDirectorFixedUpdate] = &WorldStage<0>;
    PlayerLoopCallbacks[kSlotDirectorFixedUpdatePostPhysics] = &WorldStage<1>;
    PlayerLoopCallbacks[kSlotDirectorUpdate] = &UpdateStage;
    PlayerLoopCallbacks[kSlotDirectorStage3] = &WorldStage<3>;
    PlayerLoopCallbacks[kSlotDirectorStage4] = &WorldStage<4>;
    PlayerLoopCallbacks[kSlotDirectorPostUpdate] = &PostUpdate;
    PlayerLoopCallbacks[kSlotDirectorLateUpdate] = &LateStage;
    PlayerLoopCallbacks[kSlotDirectorRenderUpdate] = &RenderStage;
}
