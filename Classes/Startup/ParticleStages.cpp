/*
 * Hands the particle system a table of clock functions and puts its two steps into the player
 * loop. Each clock function asks the time manager when called, so particles see the current values
 * and not those at installation.
 */
#include "Classes/Startup/ParticleStages.h"

#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleSystemUpdate.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

void InstallParticleStages()
{
    ParticleTimeSource time;
    time.time = [] { return GetTimeManager().GetCurTime(); };
    time.deltaTime = [] { return GetTimeManager().GetDeltaTime(); };
    time.unscaledDeltaTime = [] { return GetTimeManager().GetUnscaledDeltaTime(); };
    time.fixedDeltaTime = [] { return GetTimeManager().GetFixedDeltaTime(); };
    // Dividing by the time scale recovers the real length of a fixed step: 0.02 at scale 0.5 gives
    // 0.04. At scale zero the fixed step is returned as it is, which avoids dividing by zero.
    time.unscaledFixedDeltaTime = [] {
        const TimeManager& manager = GetTimeManager();
        return manager.GetTimeScale() > 0.0f ? manager.GetFixedDeltaTime() / manager.GetTimeScale()
                                              : manager.GetFixedDeltaTime();
    };
    time.maximumParticleTimestep = [] { return GetTimeManager().GetMaximumParticleTimestep(); };
    // Play mode, not the frame's copy of it: systems woken while the first scene loads play on awake.
    time.isWorldPlaying = &IsPlayModeActive;
    SetParticleTimeSource(time);
    PlayerLoopCallbacks[kSlotParticlesUpdate] = &ParticleSystemFrameUpdate;
    PlayerLoopCallbacks[kSlotParticlesEndOfFrame] = &ParticleSystemEndOfFrame;
}
