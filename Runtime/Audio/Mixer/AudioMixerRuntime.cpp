/*
 * Builds and tears down the live audio graph of one mixer record: a channel group per group, a DSP
 * per effect, fader units, shared side-chain memory and the parameter value tables. Creation
 * allocates the tables first, then links groups, hands out side-chain buffers, creates effects,
 * adds faders and wet/dry paths, and finally lifts the bypasses and runs a first update. The
 * runtime's arrays use the record's indices, so the same record must be passed to every call and
 * must outlive the runtime. Its indices are used unchecked and have to be valid beforehand.
 * Destruction also cleans up a runtime whose allocation stopped halfway.
 */
#include "Runtime/Audio/Mixer/AudioMixerRuntime.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <cstring>
#include <limits>

namespace
{
constexpr const char* kRuntimeSource = "Runtime/Audio/mixer/audiomixerruntime";

// Null stands both for a count of zero and for failed memory, so callers must look at the count to
// tell them apart.
template <typename T>
T* NewArray(kinevra::memory::Allocator& allocator, uint64_t count)
{
    return count == 0 ? nullptr : kinevra::NewRecords<T>(allocator, count);
}

// The count has to be the one the array was made with, as it decides how many destructors run.
// Null is accepted, which lets DestroyMixerRuntime work on a partly allocated runtime.
template <typename T>
void FreeArray(kinevra::memory::Allocator& allocator, T* array, uint64_t count)
{
    if (array == nullptr)
        return;
    for (uint64_t i = 0; i < count; ++i)
        array[i].~T();
    allocator.Deallocate(array);
}

void Fill(float* values, uint32_t count, float value)
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value;
}

// Tells whether an effect owns a side-chain buffer: duck volumes and receives do, a plug-in does
// when its definition carries the flag. A plug-in without a definition gets none.
// CreateMixerRuntime asks once to size the memory and again to hand it out, so both passes must
// get the same answers.
bool IsSideChainTarget(const AudioMixerConstant& constant, const EffectConstant& effect,
                       const MixerPluginDefinitions& plugins)
{
    if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
        return true;
    if (effect.type < kMixerFirstPluginEffect)
        return false;
    const EffectDefinitionEntry* entry =
        FindPluginEffectDefinition(constant, effect.type, plugins.entries, plugins.count);
    return entry != nullptr && (entry->description->definition.flags & kAudioEffectSideChainTarget) != 0;
}

// The definitions of the mixer's own units, built for one runtime; the units keep what they use.
struct UnitEntries
{
    // Indexed by the numeric value of MixerUnit, so the length, the loop bound and the enum have
    // to change together.
    EffectDefinitionEntry* entries[5] = {};
    UnitEntries()
    {
        for (int unit = 0; unit < 5; ++unit)
        {
            AudioEffectDefinition definition;
            BuildMixerUnitDefinition(static_cast<MixerUnit>(unit), definition);
            entries[unit] = BuildEffectDescription(definition);
        }
    }
    ~UnitEntries()
    {
        for (EffectDefinitionEntry* entry : entries)
            ReleaseEffectDefinitionEntry(entry);
    }
    const EffectDefinitionEntry& operator[](MixerUnit unit) const { return *entries[static_cast<int>(unit)]; }
};

// The bypass is set before the unit joins the group, so it does not process sound while the rest
// of the graph is being built. CreateMixerRuntime lifts it at the end.
void AddBypassedUnit(audiokit::DSP* dsp, audiokit::ChannelGroup* group)
{
    PLIMO_MIXER_KIT(dsp->setBypass(true));
    PLIMO_MIXER_KIT(group != nullptr ? group->addDSP(dsp, nullptr) : audiokit::kErrInvalidParam);
}

// Creates the DSP for one effect and adds it to the channel group of the effect's group. The
// side-chain buffers must already be handed out. On failure record.dsp stays null, and later
// passes skip the effect.
void CreateEffect(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t index,
                  audiokit::System& system, const UnitEntries& units, const MixerPluginDefinitions& plugins,
                  float sampleRate)
{
    const EffectConstant& effect = constant.effects[index];
    EffectRuntime& record = runtime.effects[index];
    const uint32_t group = effect.groupConstantIndex;
    audiokit::ChannelGroup* channelGroup = runtime.groupChannelGroups[group];
    // Only used in the failure message at the end: 1 for the mixer's own units, 0 for plug-ins,
    // otherwise the type asked of the kit.
    int32_t kitType = 1;
    switch (effect.type)
    {
    case kMixerEffectDuckVolume:
    case kMixerEffectReceive:
        record.dsp = CreateEffectDSP(
            units[effect.type == kMixerEffectDuckVolume ? MixerUnit::kDuckVolume : MixerUnit::kReceive],
            system, &record, record.sideChainBuffer, nullptr);
        if (record.dsp != nullptr)
            AddBypassedUnit(record.dsp, channelGroup);
        break;
    case kMixerEffectSend:
    {
        const uint32_t target = effect.sendTargetEffectIndex;
        // A send without a buffer to feed is dropped without a word.
        if (target == kMixerNoIndex || runtime.effects[target].sideChainBuffer == nullptr)
            return;
        // The send writes into its target's buffer and does not own it. As all buffers are
        // assigned before any effect is created, a send at index 2 can feed a receive at index 5.
        record.sideChainBuffer = runtime.effects[target].sideChainBuffer;
        record.dsp =
            CreateEffectDSP(units[MixerUnit::kSend], system, &record, record.sideChainBuffer, nullptr);
        if (record.dsp != nullptr)
            AddBypassedUnit(record.dsp, channelGroup);
        break;
    }
    case kMixerEffectFader:
    {
        // A fader effect takes the group's gain over from the VU fader: the flag is set on this
        // state and cleared on the other, so the gain is not applied twice. The VU fader pass in
        // CreateMixerRuntime reads the cleared flag and therefore has to come after the effects.
        FaderState& fader = runtime.embeddedFaderStates[group];
        record.dsp = CreateEffectDSP(units[MixerUnit::kEmbeddedFader], system, &fader, nullptr, nullptr);
        InitFaderState(fader, sampleRate);
        fader.flags |= FaderState::kApplyGain;
        runtime.vuFaderStates[group].flags &= ~uint32_t(FaderState::kApplyGain);
        if (record.dsp != nullptr)
            AddBypassedUnit(record.dsp, channelGroup);
        break;
    }
    default:
        if (effect.type >= kMixerFirstPluginEffect)
        {
            kitType = 0;
            const EffectDefinitionEntry* entry =
                FindPluginEffectDefinition(constant, effect.type, plugins.entries, plugins.count);
            if (entry == nullptr)
            {
                // The name is null when the type lies past the stored strings, and a null must not
                // reach %s. Returning here leaves this as the only message for the effect.
                const char* name = GetPluginEffectName(constant, effect.type);
                LogReport(
                    kLogModeError, 0,
                    "Audio effect %s could not be found. Check that the project contains the correct native "
                    "audio plugin libraries and that the importer settings are set up correctly.",
                    name != nullptr ? name : "");
                return;
            }
            record.dsp = CreateEffectDSP(*entry, system, nullptr, record.sideChainBuffer, nullptr);
            if (record.dsp == nullptr)
                LogReport(
                    kLogModeError, 0,
                    "Audio effect %s could not be found. Check that the project contains the correct native "
                    "audio plugin libraries and that the importer settings are set up correctly.",
                    entry->description->definition.name);
            else
                PLIMO_MIXER_KIT(channelGroup != nullptr ? channelGroup->addDSP(record.dsp, nullptr)
                                                        : audiokit::kErrInvalidParam);
        }
        else
        {
            // Types 1 to 999 go to the kit as they are; anything else arriving here becomes 1. So
            // 7 stays 7, while kMixerEffectKitMixer (-1) and 0 both ask for type 1.
            kitType = effect.type >= 1 ? effect.type : 1;
            audiokit::DSP* dsp = nullptr;
            if (system.createDSPByType(static_cast<audiokit::DSPType>(kitType), &dsp) != audiokit::kOK ||
                dsp == nullptr)
                LogReport(kLogModeError, 0, "Could not initialise internal audio effect");
            else
            {
                record.dsp = dsp;
                PLIMO_MIXER_KIT(channelGroup != nullptr ? channelGroup->addDSP(dsp, nullptr)
                                                        : audiokit::kErrInvalidParam);
            }
        }
        break;
    }
    // Reached with a null DSP only when creation itself failed; a dropped send and an unknown
    // plug-in have already returned.
    if (record.dsp == nullptr)
        LogReport(
            kLogModeError, 0,
            "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to "
            "support it.\n",
            kitType);
}

// A parallel path around an effect with a wet control, so its wet level can cross-fade with the dry.
void SplitWetAndDry(const EffectConstant& effect, EffectRuntime& record)
{
    // Cleared first, so an effect that leaves early below has null connections, meaning there is
    // no pair of paths to blend.
    record.wetConnection = nullptr;
    record.dryConnection = nullptr;
    record.wetLevel.store(record.dsp != nullptr ? 1.0f : 0.0f, std::memory_order_relaxed);
    // The side-chain units are given their EffectRuntime record at creation and get no parallel
    // path.
    if (record.dsp == nullptr || effect.wetMixLevelIndex == kMixerNoIndex ||
        effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive ||
        effect.type == kMixerEffectSend)
        return;
    // Before, the signal runs input, effect, output. The link from effect to output becomes the
    // wet connection, and a second link straight from input to output the dry one. The neighbours
    // must be final by now, because a unit inserted later would change who they are.
    audiokit::DSP* input = nullptr;
    audiokit::DSP* output = nullptr;
    PLIMO_MIXER_KIT(record.dsp->getInput(0, &input, nullptr));
    PLIMO_MIXER_KIT(record.dsp->getOutput(0, &output, &record.wetConnection));
    if (input != nullptr && output != nullptr)
        PLIMO_MIXER_KIT(output->addInput(input, &record.dryConnection));
}
} // namespace

// Only logs: the code that made the failing call carries on, so results such as a channel group
// may still be null afterwards.
void ReportMixerKitError(audiokit::Result result, int line)
{
    ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", kRuntimeSource, line,
                  audiokit::ErrorString(result), result);
}

// Returns null when one of the runtime's tables cannot be allocated, and also for a record without
// groups, because the group arrays are required. Failures of the audio kit are only reported and
// leave null entries. Missing side-chain memory is tolerated too: sends are then dropped.
AudioMixerRuntime* CreateMixerRuntime(const AudioMixerConstant& constant, audiokit::System& system,
                                      kinevra::memory::Allocator& allocator, int32_t startSnapshot,
                                      bool suspendEnabled, const MixerPluginDefinitions& plugins)
{
    const uint32_t snapshotCount = constant.snapshotCount;
    // Clamps to the existing snapshots: with 3 of them, -2 becomes 0 and 7 becomes 2. The record
    // must have at least one, otherwise the result could be -1.
    const int32_t start = startSnapshot < 0 ? 0
                          : static_cast<uint32_t>(startSnapshot) >= snapshotCount
                              ? static_cast<int32_t>(snapshotCount) - 1
                              : startSnapshot;
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    const uint32_t parameters = constant.ParameterCount();
    const uint32_t exposed = constant.exposedParameterCount;

    AudioMixerRuntime* runtime = NewArray<AudioMixerRuntime>(allocator, 1);
    if (runtime == nullptr)
        return nullptr;
    // Every pointer must be null before the first allocation, since DestroyMixerRuntime tells by
    // null what was never made.
    std::memset(runtime, 0, sizeof(*runtime));
    runtime->constant = &constant;
    runtime->groupChannelGroups = NewArray<audiokit::ChannelGroup*>(allocator, groups);
    runtime->vuFaders = NewArray<audiokit::DSP*>(allocator, groups);
    runtime->embeddedFaderStates = NewArray<FaderState>(allocator, groups);
    runtime->vuFaderStates = NewArray<FaderState>(allocator, groups);
    runtime->groupMuted = NewArray<uint8_t>(allocator, groups);
    runtime->effects = NewArray<EffectRuntime>(allocator, effects);
    runtime->parameterCount = parameters;
    runtime->startValues = NewArray<float>(allocator, parameters);
    runtime->currentValues = NewArray<float>(allocator, parameters);
    runtime->previousValues = NewArray<float>(allocator, parameters);
    runtime->changed = NewArray<uint8_t>(allocator, parameters);
    runtime->exposedOverrides = NewArray<float>(allocator, exposed);
    // Effects, parameters and exposed parameters may number zero, and then a null array is
    // correct. Groups have no such exception, as the master is always needed.
    const bool complete =
        runtime->groupChannelGroups != nullptr && runtime->vuFaders != nullptr &&
        runtime->embeddedFaderStates != nullptr && runtime->vuFaderStates != nullptr &&
        runtime->groupMuted != nullptr && (effects == 0 || runtime->effects != nullptr) &&
        (parameters == 0 || (runtime->startValues != nullptr && runtime->currentValues != nullptr &&
                             runtime->previousValues != nullptr && runtime->changed != nullptr)) &&
        (exposed == 0 || runtime->exposedOverrides != nullptr);
    if (!complete)
    {
        DestroyMixerRuntime(runtime, constant, system, allocator);
        return nullptr;
    }

    // A permanently muted group. The master hangs under it until AttachMixerOutput gives it a real
    // target, and lookups of muted groups are answered with it.
    PLIMO_MIXER_KIT(system.createChannelGroup("MuteGroup", &runtime->muteGroup));
    if (runtime->muteGroup != nullptr)
        PLIMO_MIXER_KIT(runtime->muteGroup->setMute(true));

    int rate = 48000;
    int outputChannels = 8;
    // A failed call may have written some of its outputs, so both defaults are set again.
    if (system.getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != audiokit::kOK)
    {
        rate = 48000;
        outputChannels = 8;
    }
    unsigned blockLength = 0;
    // A length of 0 makes every side-chain buffer empty, so no memory is allocated and sends are
    // dropped.
    if (system.getDSPBufferSize(&blockLength, nullptr) != audiokit::kOK)
        blockLength = 0;
    const float sampleRate = static_cast<float>(rate);

    // The name buffer is read in step with the groups, so Next must be called exactly once per
    // group and in index order.
    MixerNameReader names(constant.groupNameBuffer.Get(), constant.groupNameBufferLength);
    for (uint32_t i = 0; i < groups; ++i)
    {
        if (i == 0)
            InitFaderState(runtime->vuFaderStates[0], sampleRate);
        // Provisional: every group's gain starts with its VU fader until a fader effect claims it
        // in CreateEffect.
        runtime->vuFaderStates[i].flags |= FaderState::kApplyGain;
        PLIMO_MIXER_KIT(system.createChannelGroup(names.Next(), &runtime->groupChannelGroups[i]));
    }
    if (runtime->muteGroup != nullptr)
        PLIMO_MIXER_KIT(runtime->muteGroup->addGroup(runtime->groupChannelGroups[0]));
    // Done in a second pass because a parent may have a higher index than its child. The master is
    // left out, having no parent to index with.
    for (uint32_t i = 1; i < groups; ++i)
    {
        audiokit::ChannelGroup* parent = runtime->groupChannelGroups[constant.groups[i].parentConstantIndex];
        PLIMO_MIXER_KIT(parent != nullptr ? parent->addGroup(runtime->groupChannelGroups[i])
                                          : audiokit::kErrInvalidHandle);
    }

    // One block of side-chain memory for the targets there are, whatever the stored count says.
    uint32_t targets = 0;
    for (uint32_t k = 0; k < effects; ++k)
        targets += IsSideChainTarget(constant, constant.effects[k], plugins) ? 1 : 0;
    // Floats for one target, computed in 64 bits so the products cannot wrap at 32. With blocks of
    // 1024 samples and 8 channels a target gets 8192 floats; three targets share 24576, and the
    // second begins at 8192.
    const uint64_t bufferFloats = static_cast<uint64_t>(blockLength) * static_cast<uint64_t>(outputChannels);
    runtime->sideChainMemory = NewArray<float>(allocator, bufferFloats * targets);
    for (uint32_t k = 0, next = 0; k < effects && runtime->sideChainMemory != nullptr; ++k)
        if (IsSideChainTarget(constant, constant.effects[k], plugins))
            runtime->effects[k].sideChainBuffer = runtime->sideChainMemory + bufferFloats * next++;

    {
        // The braces bound the life of the unit definitions: they must last through both loops,
        // which create units from them, and are released right after.
        const UnitEntries units;
        for (uint32_t k = 0; k < effects; ++k)
            CreateEffect(constant, *runtime, k, system, units, plugins, sampleRate);
        for (uint32_t i = 0; i < groups; ++i)
        {
            // The master always gets a VU fader. Another group gets one only if it still applies
            // the gain, that is, if no fader effect took it over.
            if (i != 0 && (runtime->vuFaderStates[i].flags & FaderState::kApplyGain) == 0)
                continue;
            audiokit::DSP* fader = CreateEffectDSP(units[MixerUnit::kVUFader], system,
                                                   &runtime->vuFaderStates[i], nullptr, nullptr);
            runtime->vuFaders[i] = fader;
            if (fader != nullptr)
                AddBypassedUnit(fader, runtime->groupChannelGroups[i]);
        }
    }

    // Runs after all effects and faders have joined their groups, because it records connections
    // between neighbouring units.
    for (uint32_t k = 0; k < effects; ++k)
        SplitWetAndDry(constant.effects[k], runtime->effects[k]);

    if (parameters != 0)
    {
        std::memcpy(runtime->startValues, constant.snapshots[0].values.Get(), sizeof(float) * parameters);
        Fill(runtime->previousValues, parameters, kMixerNoOverride);
    }
    // Every slot starts with the marker for no override, so no exposed parameter begins
    // overridden.
    if (exposed != 0)
        Fill(runtime->exposedOverrides, exposed, kMixerNoOverride);
    // Progress 1 is the end of a transition, so the start snapshot counts as reached rather than
    // as something to fade towards.
    runtime->transitionProgress = 1.0f;
    runtime->transitionTime = 0.0f;
    runtime->targetSnapshot = start;

    // Bypasses are lifted only once the graph, the connections and the value tables are all in
    // place.
    for (uint32_t k = 0; k < effects; ++k)
        if (runtime->effects[k].dsp != nullptr)
            PLIMO_MIXER_KIT(runtime->effects[k].dsp->setBypass(false));
    for (uint32_t i = 0; i < groups; ++i)
        if (runtime->vuFaders[i] != nullptr)
            PLIMO_MIXER_KIT(runtime->vuFaders[i]->setBypass(false));
    // Only the master's fader state carries this flag.
    if (suspendEnabled)
        runtime->vuFaderStates[0].flags |= FaderState::kTrackSuspend;
    UpdateMixerRuntime(constant, *runtime, 0.0f, 10000.0f);
    return runtime;
}

// Releases the kit's objects first and the memory last, because the units were given pointers to
// fader states, effect records and side-chain buffers inside these arrays. The array checks let it
// run on a runtime whose allocation failed partway. Null is ignored.
void DestroyMixerRuntime(AudioMixerRuntime* runtime, const AudioMixerConstant& constant,
                         audiokit::System& system, kinevra::memory::Allocator& allocator)
{
    if (runtime == nullptr)
        return;
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    for (uint32_t k = 0; k < effects && runtime->effects != nullptr; ++k)
        if (runtime->effects[k].dsp != nullptr)
            PLIMO_MIXER_KIT(runtime->effects[k].dsp->release());
    for (uint32_t i = 0; i < groups && runtime->groupChannelGroups != nullptr; ++i)
    {
        if (runtime->vuFaders != nullptr && runtime->vuFaders[i] != nullptr)
            PLIMO_MIXER_KIT(runtime->vuFaders[i]->release());
        if (runtime->groupChannelGroups[i] != nullptr)
            PLIMO_MIXER_KIT(runtime->groupChannelGroups[i]->release());
    }
    if (runtime->muteGroup != nullptr)
        PLIMO_MIXER_KIT(runtime->muteGroup->release());
    // Stands between the releases and the frees, so the kit processes an update while the memory
    // its units pointed to still exists.
    PLIMO_MIXER_KIT(system.update());
    FreeArray(allocator, runtime->groupChannelGroups, groups);
    FreeArray(allocator, runtime->vuFaders, groups);
    FreeArray(allocator, runtime->embeddedFaderStates, groups);
    FreeArray(allocator, runtime->vuFaderStates, groups);
    FreeArray(allocator, runtime->groupMuted, groups);
    FreeArray(allocator, runtime->effects, effects);
    FreeArray(allocator, runtime->startValues, runtime->parameterCount);
    FreeArray(allocator, runtime->currentValues, runtime->parameterCount);
    FreeArray(allocator, runtime->previousValues, runtime->parameterCount);
    FreeArray(allocator, runtime->changed, runtime->parameterCount);
    FreeArray(allocator, runtime->exposedOverrides, constant.exposedParameterCount);
    // One block for all targets. The buffer pointers in the effect records point into it, several
    // possibly to the same place, and are never freed singly.
    allocator.Deallocate(runtime->sideChainMemory);
    allocator.Deallocate(runtime);
}

// The group a source should play into. For a muted group that is the silent mute group instead of
// its own; an unknown GUID gives null.
audiokit::ChannelGroup* GetGroupChannelGroupByGUID(const AudioMixerConstant& constant,
                                                   const AudioMixerRuntime& runtime, const GUID& guid)
{
    const int32_t group = FindGroupIndexByGUID(constant, guid);
    if (group < 0)
        return nullptr;
    return runtime.groupMuted[group] != 0 ? runtime.muteGroup : runtime.groupChannelGroups[group];
}

// Moves the master, with everything below it, from the mute group or an earlier target to the new
// one. A null target is only reported and the routing stays as it was.
void AttachMixerOutput(AudioMixerRuntime& runtime, audiokit::ChannelGroup* target)
{
    PLIMO_MIXER_KIT(target != nullptr ? target->addGroup(runtime.groupChannelGroups[0])
                                      : audiokit::kErrInvalidParam);
}

// Marks this one group, not its children. It moves no channels: the mark takes effect when
// GetGroupChannelGroupByGUID is next asked for the group. An index out of range is ignored.
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool muted)
{
    if (group >= constant.groupCount)
        return;
    runtime.groupMuted[group] = muted ? 1 : 0;
    for (uint32_t k = 0; k < constant.effectCount; ++k)
    {
        const EffectConstant& effect = constant.effects[k];
        audiokit::DSP* dsp = runtime.effects[k].dsp;
        // Types below 0 are the mixer's own units and are passed over. Of the others, only a DSP
        // with user data has a state whose muted flag can be set or cleared.
        if (effect.groupConstantIndex != group || effect.type < 0 || dsp == nullptr)
            continue;
        void* userData = nullptr;
        PLIMO_MIXER_KIT(dsp->getUserData(&userData));
        if (AudioEffectState* state = static_cast<AudioEffectState*>(userData))
            state->flags = muted ? (state->flags | AudioEffectState::kFlagMuted)
                                 : (state->flags & ~uint32_t(AudioEffectState::kFlagMuted));
    }
}
