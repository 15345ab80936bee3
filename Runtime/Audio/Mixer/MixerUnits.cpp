/*
 * Implements the mixer's built-in units: ducking, receive, send and the two faders, along with the
 * definitions through which the kit side calls them. A send adds its scaled input to a side-chain
 * buffer, which receive units mix into their signal and duck units use to detect level. Only the
 * duck unit creates its own record; sends and faders expect effectData to be supplied, and the
 * mixer's update passes them new gains through atomics. Each process callback carries its ramp or
 * envelope over to the next block.
 */
#include "Runtime/Audio/Mixer/MixerUnits.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const size_t kDuckStateBytes = 64;
static_assert(sizeof(DuckVolumeState) <= kDuckStateBytes, "the ducking record fits its allocation");

// DuckVolumeSetParameter stores values by row position and DuckVolumeProcess reads them by the
// kDuck constants, so the rows must keep the order of those constants.
AudioEffectParameterDefinition s_DuckParameters[kDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f,
     1.0f, 1.0f, 100.0f, 1.0f},
};

// The detector's coefficient counts interleaved samples, so its time constants do too.
float DetectorCoefficient(float seconds, float sampleRate, int32_t channels)
{
    // After this many steps 1% of a level difference is left. An attack of 0.1 s at 48000 Hz in
    // stereo makes 9600 samples and a coefficient near 0.00048; a time of 0 gives 1, which follows
    // at once.
    const float samples = static_cast<float>(channels) * seconds * sampleRate;
    return samples > 0.0f ? 1.0f - std::pow(0.00999999f, 1.0f / samples) : 1.0f;
}

size_t SampleCount(uint32_t length, int32_t channels)
{
    return static_cast<size_t>(length) * static_cast<size_t>(std::max(channels, 0));
}
} // namespace

void BuildMixerUnitDefinition(MixerUnit unit, AudioEffectDefinition& definition)
{
    definition = AudioEffectDefinition{};
    definition.structureSize = sizeof(AudioEffectDefinition);
    definition.parameterStructureSize = sizeof(AudioEffectParameterDefinition);
    const char* name = "";
    switch (unit)
    {
    case MixerUnit::kDuckVolume:
        name = "Duck Volume";
        definition.parameterCount = kDuckParameterCount;
        definition.flags = kAudioEffectSideChainTarget;
        definition.create = &DuckVolumeCreate;
        definition.release = &DuckVolumeRelease;
        definition.process = &DuckVolumeProcess;
        definition.parameterDefinitions = s_DuckParameters;
        definition.setFloatParameter = &DuckVolumeSetParameter;
        break;
    case MixerUnit::kReceive:
        name = "Receive";
        definition.flags = kAudioEffectSideChainTarget;
        definition.process = &ReceiveProcess;
        break;
    case MixerUnit::kSend:
        name = "Send";
        definition.process = &SendProcess;
        break;
    case MixerUnit::kEmbeddedFader:
    case MixerUnit::kVUFader:
        name = unit == MixerUnit::kEmbeddedFader ? "EmbeddedFader" : "VUFader";
        definition.process = &FaderProcess;
        break;
    }
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
}

float SmoothingCoefficient(float samples)
{
    return samples > 0.0f ? 1.0f - std::pow(0.01f, 1.0f / samples) : 1.0f;
}

void InitFaderState(FaderState& fader, float sampleRate)
{
    // FaderProcess smooths once per frame, not per sample, so the channel count stays out: 0.3 s
    // at 48000 Hz is 14400 frames.
    fader.smoothing = SmoothingCoefficient(0.3f * sampleRate);
}

int32_t DuckVolumeCreate(AudioEffectState* state)
{
    void* record = AllocateWithLabel(kDuckStateBytes, alignof(DuckVolumeState), kMemAudio);
    // Parameters start at zero, not at the table's defaults, until DuckVolumeSetParameter fills
    // them.
    std::memset(record, 0, kDuckStateBytes);
    state->effectData = record;
    return 0;
}

int32_t DuckVolumeRelease(AudioEffectState* state)
{
    FreeWithLabel(state->effectData, kMemAudio);
    state->effectData = nullptr;
    return 0;
}

int32_t DuckVolumeSetParameter(AudioEffectState* state, int32_t index, float value)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectData);
    if (duck != nullptr && index >= 0 && index < kDuckParameterCount)
        duck->parameters[index] = value;
    return 0;
}

int32_t DuckVolumeProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                          int32_t)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectData);
    const size_t count = SampleCount(length, inChannels);
    if (duck == nullptr)
    {
        std::memcpy(out, in, sizeof(float) * count);
        return 0;
    }
    const float* parameters = duck->parameters;
    const float rate = static_cast<float>(state->sampleRate);
    const float attack = DetectorCoefficient(parameters[kDuckAttackTime], rate, inChannels);
    const float release = DetectorCoefficient(parameters[kDuckReleaseTime], rate, inChannels);
    const float makeUp = std::pow(10.0f, parameters[kDuckMakeUpGain] * 0.05f);
    // The reciprocal of the threshold's power, so that x below is 1 exactly at the threshold. At
    // -10 dB it is 10.
    const float thresholdFactor = std::pow(10.0f, -parameters[kDuckThreshold] * 0.1f);
    const float knee = parameters[kDuckKnee];
    const float kneeFactor = std::pow(10.0f, -knee * 0.1f);
    const float kneeTop = 1.0f / kneeFactor;
    // Halved because x is a power and the gain an amplitude. Ratio 2 gives -0.25: 20 dB over the
    // threshold x is 100 and the gain 0.316, or -10 dB, leaving 10 dB over.
    const float slope = (1.0f / parameters[kDuckRatio] - 1.0f) * 0.5f;
    // Chosen so that the knee meets the straight part. With a knee of 10 and a slope of -0.25,
    // above is 20 at the top and the exponent -0.25, the same as 10 to the slope. A knee of 0
    // makes both bounds 1, so the middle branch is never reached.
    const float kneeCoefficient = slope * 0.025f / (knee > 0.0f ? knee : 1.0f);
    const float mix = parameters[kDuckSidechainMix];
    // The host hands every side-chain target its buffer; without one the detector hears silence there.
    const float* sideChain = state->sideChainBuffer;
    float envelope = duck->envelope;
    float gain = duck->gain;
    for (size_t i = 0; i < count; ++i)
    {
        const float input = in[i];
        const float side = sideChain != nullptr ? sideChain[i] : 0.0f;
        const float detector = input + (side - input) * mix;
        const float power = detector * detector + 1e-11f;
        // Rising power uses the attack, falling power the release. One envelope runs through the
        // interleaved samples, so all channels share the detector. The tiny constants keep it
        // above zero in silence.
        envelope += (power - envelope) * (power > envelope ? attack : release) + 1e-16f;
        const float x = thresholdFactor * envelope;
        if (x < kneeFactor)
            gain = makeUp;
        else if (x >= kneeTop)
            gain = makeUp * std::pow(x, slope);
        else
        {
            const float above = 10.0f * std::log10(x) + knee;
            gain = makeUp * std::pow(10.0f, kneeCoefficient * above * above);
        }
        out[i] = input * gain;
    }
    duck->envelope = envelope;
    duck->gain = gain;
    return 0;
}

int32_t ReceiveProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                       int32_t)
{
    const size_t count = SampleCount(length, inChannels);
    const float* sideChain = state->sideChainBuffer;
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i] + (sideChain != nullptr ? sideChain[i] : 0.0f);
    return 0;
}

int32_t SendProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    const size_t count = SampleCount(length, inChannels);
    std::memcpy(out, in, sizeof(float) * count);
    EffectRuntime* send = static_cast<EffectRuntime*>(state->effectData);
    float* target = state->sideChainBuffer;
    if (send == nullptr || target == nullptr || count == 0)
        return 0;
    const float wanted = send->wetLevel.load(std::memory_order_relaxed);
    const float step = (wanted - send->sendLevel) / static_cast<float>(count);
    float level = send->sendLevel;
    for (size_t i = 0; i < count; ++i)
    {
        // Adding instead of assigning lets several sends feed one target. The level moves per
        // interleaved sample from the last block's value to the wanted one, which avoids a step at
        // the block border.
        target[i] += level * in[i];
        level += step;
    }
    // Storing the wanted level itself keeps rounding in the ramp from building up over blocks.
    send->sendLevel = wanted;
    return 0;
}

int32_t FaderProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    FaderState* fader = static_cast<FaderState*>(state->effectData);
    const size_t channels = static_cast<size_t>(std::max(inChannels, 0));
    const size_t count = SampleCount(length, inChannels);
    if (fader == nullptr)
    {
        std::memcpy(out, in, sizeof(float) * count);
        return 0;
    }
    const float target = fader->targetGain.load(std::memory_order_relaxed);
    if ((fader->flags & FaderState::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && length > 0)
    {
        const float step = (target - fader->rampedGain) / static_cast<float>(length);
        float gain = fader->rampedGain;
        for (uint32_t f = 0; f < length; ++f)
        {
            // Stepping before use makes the last frame land on the target, and one gain per frame
            // keeps the channels in balance.
            gain += step;
            for (size_t c = 0; c < channels; ++c)
                out[f * channels + c] = in[f * channels + c] * gain;
        }
        fader->rampedGain = gain;
    }
    else
        std::memcpy(out, in, sizeof(float) * count);
    if ((fader->flags & FaderState::kTrackSuspend) != 0)
    {
        float level = fader->suspendLevel;
        const float smoothing = fader->smoothing;
        for (uint32_t f = 0; f < length; ++f)
        {
            // Measured on the output, so the level includes the fader's gain. The squared peak is
            // a power, comparable with the suspend threshold.
            float peak = 0.0f;
            for (size_t c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(out[f * channels + c]));
            level += (peak * peak - level) * smoothing + 1e-16f;
        }
        fader->suspendLevel = level;
        // The main thread may set the countdown meanwhile: lower only what was read.
        int32_t countdown = fader->suspendCountdown.load(std::memory_order_relaxed);
        // A failed exchange reloads the countdown and tries again. It stops at 0, which
        // UpdateMixerRuntime turns into -1, and values of 0 or below are left alone. From 48000 in
        // blocks of 1024 frames it takes 47 blocks.
        while (countdown > 0 &&
               !fader->suspendCountdown.compare_exchange_weak(
                   countdown, std::max(0, countdown - static_cast<int32_t>(length)), std::memory_order_relaxed))
        {
        }
    }
    return 0;
}
