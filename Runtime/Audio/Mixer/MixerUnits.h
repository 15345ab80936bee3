#pragma once

#include "Runtime/Audio/Effects/AudioEffectDefinition.h"

#include <atomic>
#include <cstdint>

namespace audiokit
{
class DSP;
class DSPConnection;
} // namespace audiokit

// The mixer's own units: a ducking compressor listening to a side chain, a receive and a send that move
// signal through side-chain buffers, and the group fader, embedded in the effect chain or after it. Each
// is an effect definition instantiated through the effect host; the process callbacks run on the kit's
// mixer thread and allocate nothing.

enum class MixerUnit
{
    kDuckVolume,
    kReceive,
    kSend,
    kEmbeddedFader,
    kVUFader,
};

// A group fader's state, owned by the mixer's runtime and handed to the unit as its effect data. The
// runtime writes the target gain on the main thread and a block reads it once, so it and the countdown,
// which both threads write, are relaxed atomics of their plain size.
struct FaderState
{
    enum : uint32_t
    {
        kApplyGain = 1u << 0,
        kTrackSuspend = 1u << 2,
    };
    std::atomic<float> targetGain{0.0f};
    float rampedGain = 0.0f;
    float smoothing = 0.0f;
    float suspendLevel = 0.0f;
    uint32_t flags = 0;
    // Samples left before the mixer may be suspended; -1 while suspended.
    std::atomic<int32_t> suspendCountdown{0};
};
static_assert(sizeof(FaderState) == 24, "a fader state is six 32-bit fields");

// One effect of a mixer's running graph. A send's effect data: the level wanted now (wet level, written
// by the runtime update on the main thread) and the level its last block reached (send level).
struct EffectRuntime
{
    audiokit::DSP* dsp = nullptr;
    audiokit::DSPConnection* wetConnection = nullptr;
    audiokit::DSPConnection* dryConnection = nullptr;
    std::atomic<float> wetLevel{0.0f};
    float sendLevel = 0.0f;
    float* sideChainBuffer = nullptr;
};

enum DuckVolumeParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeUpGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount,
};

// A ducking unit's own record, allocated zeroed in 64 bytes by its create callback.
struct DuckVolumeState
{
    float envelope;
    float gain;
    float parameters[kDuckParameterCount];
};

// The unit's definition, every field the unit does not use zero.
void BuildMixerUnitDefinition(MixerUnit unit, AudioEffectDefinition& definition);

// The coefficient that reaches 99 % of a step within the given number of samples (1 for none).
float SmoothingCoefficient(float samples);
void InitFaderState(FaderState& fader, float sampleRate);

int32_t DuckVolumeCreate(AudioEffectState* state);
int32_t DuckVolumeRelease(AudioEffectState* state);
int32_t DuckVolumeSetParameter(AudioEffectState* state, int32_t index, float value);
int32_t DuckVolumeProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                          int32_t outChannels);
int32_t ReceiveProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                       int32_t outChannels);
int32_t SendProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                    int32_t outChannels);
int32_t FaderProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                     int32_t outChannels);
