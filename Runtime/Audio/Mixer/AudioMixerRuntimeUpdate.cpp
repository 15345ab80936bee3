/*
 * Advances a mixer's snapshot blend once per call of UpdateMixerRuntime and pushes the outcome
 * into the kit. Target snapshot values are blended into currentValues, exposed overrides replace
 * some of them, and a comparison with previousValues marks what UpdateGroups and UpdateEffects
 * have to send on. The setters for snapshots and exposed parameters only alter the runtime's
 * tables, so they are heard after the next update. Gains reach the process callbacks through
 * relaxed atomics, and the master fader's countdown comes back the same way to decide when a
 * silent mixer is suspended.
 */
#include "Runtime/Audio/Mixer/AudioMixerRuntime.h"

#include "Runtime/Audio/Effects/AudioEffectDefinition.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The per-frame step of a mixer's runtime: the snapshot blend, overrides, what changed pushed into the
// kit, and the decision to suspend a silent mixer.

namespace
{

// 2^x with a quadratic for the fraction; the constant is the curve's own, slightly above log2(10).
float ApproximateExp10(float decibelsTimes0_05)
{
    // The floor keeps the exponent finite for the cast to int below, even for an input of minus
    // infinity. For -20 dB as a gain the argument is -1, so x is about -3.323, i is -4 and f is
    // 0.677; the quadratic gives 1.6075, and a sixteenth of that is 0.1005.
    const float x = std::max(decibelsTimes0_05 * 3.3229959f, -127.0f);
    const float i = std::floor(x);
    const float f = x - i;
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * std::ldexp(1.0f, static_cast<int>(i));
}

// From -20 to 0 at t = 0.25, type 0 gives -15, type 1 -16.875, type 2 -18.75 and type 3 -10; type
// 4 is already at the goal and type 5 still at the start. An unknown type yields 0 unless start
// and goal are equal.
float Blend(uint32_t type, float start, float goal, float t)
{
    if (start == goal)
        return goal;
    const float d = goal - start;
    switch (type)
    {
    case 0:
        return start + t * d;
    case 1:
    {
        const float u = std::min(std::max(t, 0.0f), 1.0f);
        return start + (3.0f * u * u - 2.0f * u * u * u) * d;
    }
    case 2:
        return start + t * t * d;
    case 3:
        return start + std::sqrt(t) * d;
    case 4:
        return t > 1e-9f ? goal : start;
    case 5:
        return t < 1.0f ? start : goal;
    default:
        return 0.0f;
    }
}

void ApplyBypassRule(const AudioMixerConstant& constant, const EffectConstant& effect, EffectRuntime& record)
{
    const float wet = record.wetLevel.load(std::memory_order_relaxed);
    const bool bypassed =
        wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    // A send stays active when its group or its own flag asks for bypass; only a wet level of
    // exactly 0 bypasses it. Other negative types are never bypassed.
    const bool wanted = bypassed && (effect.type >= 0 || (effect.type == kMixerEffectSend && wet == 0.0f));
    bool current = false;
    PLIMO_MIXER_KIT(record.dsp->getBypass(&current));
    if (current != wanted)
        PLIMO_MIXER_KIT(record.dsp->setBypass(wanted));
}

void UpdateGroups(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t i = 0; i < constant.groupCount; ++i)
    {
        const GroupConstant& group = constant.groups[i];
        audiokit::ChannelGroup* channelGroup = runtime.groupChannelGroups[i];
        if (runtime.changed[group.volumeIndex] != 0)
        {
            const float gain = MixerDecibelToGain(runtime.currentValues[group.volumeIndex]);
            // Both faders of a group follow the same volume, and kApplyGain selects which of them
            // scales the signal. The kit is told the same gain as the audibility factor.
            for (FaderState* fader : {&runtime.vuFaderStates[i], &runtime.embeddedFaderStates[i]})
            {
                if ((fader->flags & FaderState::kApplyGain) == 0)
                    continue;
                fader->targetGain.store(gain, std::memory_order_relaxed);
                PLIMO_MIXER_KIT(channelGroup != nullptr ? channelGroup->setAudibilityFactor(gain)
                                                        : audiokit::kErrInvalidHandle);
            }
        }
        if (runtime.changed[group.pitchIndex] != 0)
            PLIMO_MIXER_KIT(channelGroup != nullptr
                                ? channelGroup->setPitch(runtime.currentValues[group.pitchIndex])
                                : audiokit::kErrInvalidHandle);
    }
}

void UpdateEffects(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t k = 0; k < constant.effectCount; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        EffectRuntime& record = runtime.effects[k];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex != kMixerNoIndex && runtime.changed[effect.wetMixLevelIndex] != 0)
        {
            const float wet = MixerDecibelToGain(runtime.currentValues[effect.wetMixLevelIndex]);
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wetConnection != nullptr)
            {
                PLIMO_MIXER_KIT(record.wetConnection->setMix(wet));
                // The dry path carries what the wet one does not; a previous split in the chain does not
                // scale it (its linear level is no decibel value).
                if (record.dryConnection != nullptr)
                    PLIMO_MIXER_KIT(record.dryConnection->setMix(1.0f - wet));
            }
            // The wet level is an input of the rule, so reaching or leaving 0 can switch the
            // bypass state.
            ApplyBypassRule(constant, effect, record);
        }
        for (uint32_t j = 0; j < effect.parameterCount; ++j)
        {
            const uint32_t index = effect.parameterIndices[j];
            if (runtime.changed[index] == 0)
                continue;
            const audiokit::Result result =
                record.dsp->setParameter(static_cast<int>(j), runtime.currentValues[index]);
            // 35: a value that is no finite, normal float, which the kit refuses quietly.
            if (result != audiokit::kOK && result != 35)
                ReportMixerKitError(result, __LINE__);
        }
    }
}
} // namespace

float MixerDecibelToGain(float decibels)
{
    // Without the cut, -80 dB would come out near 0.0001, and the bypass rule's test for a wet
    // level of exactly 0 would not hold.
    return decibels <= -80.0f ? 0.0f : ApproximateExp10(decibels * 0.05f);
}

float MixerDecibelToPower(float decibels)
{
    // A tenth instead of a twentieth gives the square of the amplitude, the scale on which
    // FaderProcess keeps suspendLevel.
    return ApproximateExp10(decibels * 0.1f);
}

void UpdateMixerRuntime(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, float timeStep,
                        float suspendThreshold)
{
    // A time of zero or less completes the blend at once and keeps the division below valid. With
    // a time of 2 and a step of 0.5, progress grows by 0.25.
    if (runtime.transitionTime <= 0.0f)
        runtime.transitionProgress = 1.0f;
    else
        runtime.transitionProgress =
            std::min(runtime.transitionProgress + timeStep / runtime.transitionTime, 1.0f);

    const uint32_t parameters = runtime.parameterCount;
    const float t = runtime.transitionProgress;
    const SnapshotConstant& target = constant.snapshots[runtime.targetSnapshot];
    const float* goal = target.values.Get();
    for (uint32_t i = 0; i < parameters; ++i)
        runtime.currentValues[i] = Blend(target.transitionType, runtime.startValues[i], goal[i], t);
    // Parameters with their own transition type are blended again from the same start and goal,
    // replacing the result of the snapshot's general type.
    for (uint32_t j = 0; j < target.transitionCount; ++j)
    {
        const uint32_t i = target.transitionIndices[j];
        runtime.currentValues[i] = Blend(target.transitionTypes[j], runtime.startValues[i], goal[i], t);
    }
    // Overrides come after both blends, or the blend would overwrite them. A cleared override
    // needs no restoring, since currentValues is rebuilt on each update.
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        if (runtime.exposedOverrides[k] != kMixerNoOverride)
            runtime.currentValues[constant.exposedParameterIndices[k]] = runtime.exposedOverrides[k];
    for (uint32_t i = 0; i < parameters; ++i)
        runtime.changed[i] = runtime.currentValues[i] != runtime.previousValues[i] ? 1 : 0;

    UpdateGroups(constant, runtime);
    UpdateEffects(constant, runtime);
    // Copied only after both passes, so next time the comparison is against what was last handed
    // to the kit.
    for (uint32_t i = 0; i < parameters; ++i)
        runtime.previousValues[i] = runtime.currentValues[i];

    if (IsChannelGroupPlaying(runtime.groupChannelGroups[0]))
    {
        SetMixerSuspended(runtime, false);
        return;
    }
    FaderState& master = runtime.vuFaderStates[0];
    // The exchange succeeds only from 0: a positive countdown is still running, and -1 means the
    // suspension was already requested. It is tested last, so a level above the threshold does not
    // use it up.
    int32_t countdown = 0;
    if ((master.flags & FaderState::kTrackSuspend) != 0 && suspendThreshold > master.suspendLevel &&
        master.suspendCountdown.compare_exchange_strong(countdown, -1, std::memory_order_relaxed))
        SetMixerSuspended(runtime, true);
}

void SetTargetSnapshot(AudioMixerRuntime& runtime, int32_t snapshot, float transitionTime)
{
    const int32_t last = static_cast<int32_t>(runtime.constant->snapshotCount) - 1;
    snapshot = snapshot < 0 ? 0 : snapshot > last ? last : snapshot;
    if (snapshot != runtime.targetSnapshot)
    {
        // The current values include the overrides and any unfinished blend, so a switch halfway
        // continues from there without a jump.
        for (uint32_t i = 0; i < runtime.parameterCount; ++i)
            runtime.startValues[i] = runtime.currentValues[i];
        runtime.transitionProgress = 0.0f;
        runtime.targetSnapshot = snapshot;
    }
    // Progress is kept for an unchanged target: halfway through a blend, a new time of 2 seconds
    // leaves 1 second to go.
    runtime.transitionTime = transitionTime;
}

void SetExposedParameter(AudioMixerRuntime& runtime, uint32_t exposed, float value)
{
    // An index out of range is ignored. Passing kMixerNoOverride as the value has the same effect
    // as clearing.
    if (exposed < runtime.constant->exposedParameterCount)
        runtime.exposedOverrides[exposed] = value;
}

void ClearExposedParameter(AudioMixerRuntime& runtime, uint32_t exposed)
{
    if (exposed < runtime.constant->exposedParameterCount)
        runtime.exposedOverrides[exposed] = kMixerNoOverride;
}

void ClearExposedParameters(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    for (uint32_t k = 0; k < constant.exposedParameterCount; ++k)
        runtime.exposedOverrides[k] = kMixerNoOverride;
}

void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime)
{
    // UpdateEffects applies the rule only when a wet level changes, so a change of a bypass flag
    // alone needs this pass.
    for (uint32_t k = 0; k < constant.effectCount; ++k)
        if (runtime.effects[k].dsp != nullptr)
            ApplyBypassRule(constant, constant.effects[k], runtime.effects[k]);
}

bool IsChannelGroupPlaying(audiokit::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    // A failed channel count does not end the search; the subgroups are still asked. The recursion
    // also finds channels of other mixers attached below this group.
    if (group->getNumChannels(&channels) == audiokit::kOK)
    {
        for (int i = 0; i < channels; ++i)
        {
            audiokit::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(i, &channel) == audiokit::kOK && channel != nullptr &&
                channel->isPlaying(&playing) == audiokit::kOK && playing)
                return true;
        }
    }
    int groups = 0;
    if (group->getNumGroups(&groups) != audiokit::kOK)
        return false;
    for (int i = 0; i < groups; ++i)
    {
        audiokit::ChannelGroup* sub = nullptr;
        if (group->getGroup(i, &sub) == audiokit::kOK && IsChannelGroupPlaying(sub))
            return true;
    }
    return false;
}

void SetMixerSuspended(AudioMixerRuntime& runtime, bool suspend)
{
    audiokit::ChannelGroup* master = runtime.groupChannelGroups[0];
    audiokit::DSP* head = nullptr;
    if (master == nullptr || master->getDSPHead(&head) != audiokit::kOK || head == nullptr)
        return;
    bool active = false;
    PLIMO_MIXER_KIT(head->getActive(&active));
    if (active && !suspend)
    {
        audiokit::System* system = nullptr;
        int rate = 0;
        PLIMO_MIXER_KIT(head->getSystemObject(&system));
        if (system != nullptr)
            PLIMO_MIXER_KIT(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // FaderProcess lowers this by the frames it handles, so the rate amounts to about one
        // second without playing channels before suspension. While something plays, each update
        // sets it anew. A mixer just woken has an inactive head here and gets its countdown on the
        // next update.
        runtime.vuFaderStates[0].suspendCountdown.store(rate, std::memory_order_relaxed);
    }
    PLIMO_MIXER_KIT(head->setActive(!suspend));
}
