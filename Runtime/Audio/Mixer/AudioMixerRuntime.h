#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Audio/Mixer/AudioMixerConstant.h"
#include "Runtime/Audio/Mixer/MixerUnits.h"

#include <cstddef>
#include <cstdint>
#include <limits>

struct EffectDefinitionEntry;

// No exposed override; also what the previous values start from, so every first value counts as changed.
inline constexpr float kMixerNoOverride = -std::numeric_limits<float>::infinity();

// A mixer's live structure in the kit: a channel group per mixer group nested as the group tree under a
// muted holding group, the effects as units of their groups, a fader per group, side-chain buffers from
// sends to their targets, and the value tables of the snapshot blend. Built once from a constant, changed
// afterwards only in values, bypass states, activity and the master's parent.
struct AudioMixerRuntime
{
    audiokit::ChannelGroup** groupChannelGroups;
    audiokit::DSP** vuFaders;
    FaderState* embeddedFaderStates;
    FaderState* vuFaderStates;
    EffectRuntime* effects;
    uint32_t parameterCount;
    float* startValues;
    float* currentValues;
    float* previousValues;
    uint8_t* changed;
    float* exposedOverrides;
    float transitionProgress;
    float transitionTime;
    int32_t targetSnapshot;
    uint8_t* groupMuted;
    audiokit::ChannelGroup* muteGroup;
    float* sideChainMemory;
    const AudioMixerConstant* constant;
};

// Plug-in definitions the mixer may instantiate, in registry order.
struct MixerPluginDefinitions
{
    const EffectDefinitionEntry* const* entries = nullptr;
    size_t count = 0;
};

// Never fails as a whole: a refused kit call is printed and the build goes on with what it has. The
// constant must have passed ValidateMixerConstant. Null only when memory runs out.
AudioMixerRuntime* CreateMixerRuntime(const AudioMixerConstant& constant, audiokit::System& system,
                                      kinevra::memory::Allocator& allocator, int32_t startSnapshot,
                                      bool suspendEnabled, const MixerPluginDefinitions& plugins);
void DestroyMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant,
                         audiokit::System& system, kinevra::memory::Allocator& allocator);

// The group's channel group, the holding group when the group is muted, none for an unknown GUID.
audiokit::ChannelGroup* GetGroupChannelGroupByGUID(const AudioMixerConstant& constant,
                                                   const AudioMixerRuntime& runtime, const GUID& guid);
// Moves the master group (and everything under it) below the target.
void AttachMixerOutput(AudioMixerRuntime& runtime, audiokit::ChannelGroup* target);
// Stores the group's effective mute and tells its plug-in effects.
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group,
                   bool muted);

// The mixer's one conversion from decibels: a base-2 approximation, 0 at -80 dB and below.
float MixerDecibelToGain(float decibels);
// The same curve without the cut: the suspend threshold's power.
float MixerDecibelToPower(float decibels);

void UpdateMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, float timeStep,
                        float suspendThreshold);
// A new target restarts the blend from the current values; the same target only changes the time.
void SetTargetSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float transitionTime);
void SetExposedParameter(AudioMixerRuntime& runtime, uint32_t exposed, float value);
void ClearExposedParameter(AudioMixerRuntime& runtime, uint32_t exposed);
void ClearExposedParameters(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
bool IsChannelGroupPlaying(audiokit::ChannelGroup* group);
void SetMixerSuspended(AudioMixerRuntime& runtime, bool suspend);

// Prints a refused kit call of the mixer runtime; the caller goes on as if it had succeeded.
void ReportMixerKitError(audiokit::Result result, int line);
#define PLIMO_MIXER_KIT(call)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        const audiokit::Result mixerKitResult_ = (call);                                                     \
        if (mixerKitResult_ != audiokit::kOK)                                                                \
            ReportMixerKitError(mixerKitResult_, __LINE__);                                                  \
    } while (false)
