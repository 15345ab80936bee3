/*
 * Lets the audio kit run plug-in effects as units of its own. The registry gathers definitions
 * from the loaded libraries, BuildEffectDescription copies each into a kit description whose
 * callbacks are the Bridge functions, and CreateEffectDSP makes a unit with a fresh
 * AudioEffectState as its user data. A bridge finds that state again, calls the effect and
 * translates the answer. Descriptions are reference counted: the registry entry holds one
 * reference and each unit's state another, so an effect dropped from the registry lives on until
 * its last unit is released.
 */
#include "Runtime/Audio/Effects/EffectHost.h"

#include "Runtime/Audio/Manager/AudioHostState.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <cstring>

namespace
{
const size_t kRegistryReserve = 1024;

// strncpy adds no terminator when the source fills the space, so the last byte is set by hand: a
// 32-byte field keeps at most 31 characters.
void CopyName(char* to, const char* from, size_t size)
{
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

// The copy belongs to the caller and does not depend on the library's memory; null stays null.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(length, 1, kMemAudio));
    std::memcpy(copy, text, length);
    return copy;
}

void RefreshFromHost(AudioEffectState& state)
{
    const AudioHostState& host = *state.host;
    // Only the low two bits follow the host, the rest belong to the instance: state flags 8 with
    // host flags 1 give 9.
    state.flags = (state.flags & ~3u) | (host.flags.load(std::memory_order_relaxed) & 3u);
    // Relaxed loads are enough for single values, but the values read here may come from slightly
    // different moments.
    state.currentDSPTick = host.dspClock.load(std::memory_order_relaxed);
    state.sampleRate = host.sampleRate.load(std::memory_order_relaxed);
    state.dspBufferSize = host.dspBufferSize.load(std::memory_order_relaxed);
}

// The state behind a kit unit: the unit's user data. A failed read passes the kit's answer on.
audiokit::Result StateOf(audiokit::DSPState* kitState, AudioEffectState*& state)
{
    void* data = nullptr;
    const audiokit::Result result = kitState->instance->getUserData(&data);
    if (result != audiokit::kOK)
        return result;
    // The pointer is null once BridgeRelease has cleared it, and a later callback then gets an
    // invalid-handle error.
    state = static_cast<AudioEffectState*>(data);
    return state == nullptr ? audiokit::kErrInvalidHandle : audiokit::kOK;
}

audiokit::Result Answer(int32_t effectResult)
{
    return effectResult == 0 ? audiokit::kOK : audiokit::kErrUnsupported;
}

void FreeState(AudioEffectState* state)
{
    FreeWithLabel(state->spatializerData, kMemAudio);
    // The state still holds the description pointer, so it is freed last.
    ReleaseEffectDescription(state->description);
    FreeWithLabel(state, kMemAudio);
}

audiokit::Result BridgeCreate(audiokit::DSPState* kitState)
{
    AudioEffectState* state = nullptr;
    // The success code is zero, so any error enters the branch and goes back to the kit unchanged.
    // The other bridges do the same.
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    // Done before the effect's create, which can then rely on the sample rate and buffer size.
    RefreshFromHost(*state);
    const AudioEffectDefinition& definition = state->description->definition;
    if ((definition.flags & kAudioEffectSpatializer) != 0)
    {
        AudioSpatializerData* data = static_cast<AudioSpatializerData*>(
            AllocateWithLabel(sizeof(AudioSpatializerData), alignof(AudioSpatializerData), kMemAudio));
        std::memset(data, 0, sizeof(*data));
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->spatializerData = data;
    }
    // The state is completed before the effect sees it: create may already use the unit and the
    // spatializer data.
    kitState->pluginData = state;
    state->dsp = kitState->instance;
    // A failing create leaves the state allocated; CreateEffectDSP frees it when createDSP reports
    // the failure.
    return definition.create != nullptr ? Answer(definition.create(state)) : audiokit::kOK;
}

audiokit::Result BridgeRelease(audiokit::DSPState* kitState)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    // Detached first, so that no later callback can find a state that is about to be freed.
    kitState->instance->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->description->definition;
    // The result is kept in a local because FreeState may free the description that the definition
    // lies in.
    const int32_t effectResult = definition.release != nullptr ? definition.release(state) : 0;
    FreeState(state);
    return Answer(effectResult);
}

audiokit::Result BridgeReset(audiokit::DSPState* kitState)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    // A callback the effect does not supply counts as success.
    return definition.reset != nullptr ? Answer(definition.reset(state)) : audiokit::kOK;
}

audiokit::Result BridgeProcess(audiokit::DSPState* kitState, float* in, float* out, unsigned length,
                               int inChannels, int outChannels)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    RefreshFromHost(*state);
    const AudioEffectDefinition& definition = state->description->definition;
    // Null for effects that are not side-chain targets, which skips both clearings below.
    float* sideChain = (state->flags & AudioEffectState::kFlagSideChainTarget) != 0 ? state->sideChainBuffer : nullptr;
    // Length counts frames: 1024 frames of stereo take 1024 × 2 × 4 = 8192 bytes.
    const size_t sideChainBytes = sizeof(float) * length * static_cast<size_t>(inChannels);
    // Blocks were skipped: what the senders left there is stale.
    const bool skipped = state->currentDSPTick - state->previousDSPTick != length;
    if (sideChain != nullptr && skipped)
        std::memset(sideChain, 0, sideChainBytes);
    const int32_t effectResult =
        definition.process != nullptr ? definition.process(state, in, out, length, inChannels, outChannels) : 0;
    // On the regular path the effect has to read the buffer before it is emptied for the next
    // block.
    if (sideChain != nullptr && !skipped)
        std::memset(sideChain, 0, sideChainBytes);
    // Updated after the effect has run, so during process the effect still sees the tick of its
    // last block. A failing block counts as processed too.
    state->previousDSPTick = state->currentDSPTick;
    return Answer(effectResult);
}

audiokit::Result BridgeSetPosition(audiokit::DSPState* kitState, unsigned position)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setPosition != nullptr ? Answer(definition.setPosition(state, position)) : audiokit::kOK;
}

audiokit::Result BridgeSetParameter(audiokit::DSPState* kitState, int index, float value)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.setFloatParameter != nullptr ? Answer(definition.setFloatParameter(state, index, value))
                                                   : audiokit::kOK;
}

audiokit::Result BridgeGetParameter(audiokit::DSPState* kitState, int index, float* value, char* valueText)
{
    AudioEffectState* state = nullptr;
    if (const audiokit::Result result = StateOf(kitState, state))
        return result;
    const AudioEffectDefinition& definition = state->description->definition;
    return definition.getFloatParameter != nullptr
               ? Answer(definition.getFloatParameter(state, index, value, valueText))
               : audiokit::kOK;
}
} // namespace

// Returns an entry that owns the first reference to a deep copy, so neither names, tables nor
// texts point into the library's data. The callbacks still do, and the library has to stay loaded
// while they can be called.
EffectDefinitionEntry* BuildEffectDescription(const AudioEffectDefinition& source)
{
    EffectDescription* description = PLIMO_NEW(EffectDescription, kMemAudio);
    description->references.store(1, std::memory_order_relaxed);
    audiokit::DSPDescription& kit = description->kit;
    kit = audiokit::DSPDescription{};
    AudioEffectDefinition& definition = description->definition;
    // Copies the library's pointers as well; the parameter table is replaced further down.
    definition = source;
    CopyName(kit.name, source.name, sizeof(kit.name));
    CopyName(definition.name, source.name, sizeof(definition.name));
    kit.version = source.effectVersion;
    kit.channels = static_cast<int>(source.channels);
    kit.create = &BridgeCreate;
    kit.release = &BridgeRelease;
    kit.reset = &BridgeReset;
    kit.read = &BridgeProcess;
    kit.setPosition = &BridgeSetPosition;
    kit.setParameter = &BridgeSetParameter;
    kit.getParameter = &BridgeGetParameter;
    // A count without a table is treated as zero, which keeps the loops here and in
    // ReleaseEffectDescription from indexing a null table.
    const uint32_t count = source.parameterDefinitions != nullptr ? source.parameterCount : 0;
    definition.parameterCount = count;
    kit.parameterCount = static_cast<int>(count);
    definition.parameterDefinitions = nullptr;
    kit.parameters = nullptr;
    if (count > 0)
    {
        definition.parameterDefinitions = static_cast<AudioEffectParameterDefinition*>(AllocateWithLabel(
            sizeof(AudioEffectParameterDefinition) * count, alignof(AudioEffectParameterDefinition), kMemAudio));
        kit.parameters = static_cast<audiokit::DSPParameterDesc*>(
            AllocateWithLabel(sizeof(audiokit::DSPParameterDesc) * count, alignof(audiokit::DSPParameterDesc), kMemAudio));
        // Two parallel tables are filled, one for the effect interface and one for the kit. Each
        // gets its own copy of the text, because the release frees both.
        for (uint32_t i = 0; i < count; ++i)
        {
            const AudioEffectParameterDefinition& from = source.parameterDefinitions[i];
            AudioEffectParameterDefinition& copy = definition.parameterDefinitions[i];
            copy = from;
            copy.description = DuplicateText(from.description);
            audiokit::DSPParameterDesc& parameter = kit.parameters[i];
            // The table is raw memory, so the record is given defined values before single fields
            // are set.
            parameter = audiokit::DSPParameterDesc{};
            parameter.minimum = from.minimum;
            parameter.maximum = from.maximum;
            parameter.defaultValue = from.defaultValue;
            CopyName(parameter.name, from.name, sizeof(parameter.name));
            CopyName(parameter.label, from.unit, sizeof(parameter.label));
            parameter.description = DuplicateText(from.description);
        }
    }
    EffectDefinitionEntry* entry = PLIMO_NEW(EffectDefinitionEntry, kMemAudio);
    entry->description = description;
    // An entry made during Refresh has to survive the sweep at the end of that same call.
    entry->kept = true;
    // Zero marks an entry with a description; any other value makes CreateEffectDSP ask the kit
    // for one of its own units.
    entry->builtInType = 0;
    return entry;
}

void ReleaseEffectDescription(EffectDescription* description)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes what other threads did with the description visible before
    // it is freed.
    if (description == nullptr || description->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (uint32_t i = 0; i < description->definition.parameterCount; ++i)
    {
        FreeWithLabel(const_cast<char*>(description->definition.parameterDefinitions[i].description), kMemAudio);
        FreeWithLabel(const_cast<char*>(description->kit.parameters[i].description), kMemAudio);
    }
    FreeWithLabel(description->definition.parameterDefinitions, kMemAudio);
    FreeWithLabel(description->kit.parameters, kMemAudio);
    PLIMO_DELETE(description, kMemAudio);
}

void ReleaseEffectDefinitionEntry(EffectDefinitionEntry* entry)
{
    if (entry == nullptr)
        return;
    // Drops the registry's reference only; units still playing keep the description.
    ReleaseEffectDescription(entry->description);
    PLIMO_DELETE(entry, kMemAudio);
}

audiokit::DSP* CreateEffectDSP(const EffectDefinitionEntry& entry, audiokit::System& system, void* effectData,
                               float* sideChainBuffer, void* ambisonicData, AudioSpatializerData** spatializerData)
{
    audiokit::DSP* dsp = nullptr;
    // The kit's own units have no state and no bridges, so the remaining arguments go unused and
    // spatializerData is not written.
    if (entry.builtInType != 0)
        return system.createDSPByType(static_cast<audiokit::DSPType>(entry.builtInType), &dsp) == audiokit::kOK ? dsp
                                                                                                          : nullptr;
    EffectDescription* description = entry.description;
    AudioEffectState* state =
        static_cast<AudioEffectState*>(AllocateWithLabel(sizeof(AudioEffectState), alignof(AudioEffectState), kMemAudio));
    // Zeroed memory gives null pointers, clear flags and a previous tick of 0 until the bridges
    // fill them in.
    std::memset(state, 0, sizeof(*state));
    state->structureSize = kAudioEffectStatePublicSize;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->ambisonicData = ambisonicData;
    state->host = &GetAudioHostState();
    state->hostAPIVersion = kAudioEffectHostAPIVersion;
    if ((description->definition.flags & kAudioEffectSideChainTarget) != 0)
        state->flags |= AudioEffectState::kFlagSideChainTarget;
    // Taken before the unit exists, since both ways of ending the state, the failure path below
    // and BridgeRelease, drop it through FreeState.
    description->references.fetch_add(1, std::memory_order_relaxed);
    state->description = description;
    // The description is shared by all units of the effect, and its user data is how the state
    // reaches the new one. It is set for this call alone, so two calls for the same entry must not
    // overlap.
    description->kit.userData = state;
    const audiokit::Result result = system.createDSP(&description->kit, &dsp);
    description->kit.userData = nullptr;
    if (result != audiokit::kOK)
    {
        FreeState(state);
        return nullptr;
    }
    // Filled by BridgeCreate during createDSP. Effects without the spatializer flag give null
    // here, and after a failure the caller's pointer is left as it was.
    if (spatializerData != nullptr)
        *spatializerData = state->spatializerData;
    return dsp;
}

EffectDefinitionRegistry::EffectDefinitionRegistry() : m_Entries(kMemDynamicArray)
{
}

EffectDefinitionRegistry::~EffectDefinitionRegistry()
{
    Clear();
}

// Brings the entries in line with the loaded libraries by mark and sweep: unmark, mark what is
// still listed or newly added, then release the rest. The array handed out belongs to the registry
// and may move or change at the next Refresh or Clear.
int EffectDefinitionRegistry::Refresh(bool audioDisabled, EffectDefinitionEntry* const*& entries)
{
    entries = nullptr;
    // With audio off the caller gets an empty list, but existing entries are neither checked nor
    // released.
    if (audioDisabled)
        return 0;
    if (m_Entries.capacity() == 0)
        m_Entries.reserve(kRegistryReserve);
    for (EffectDefinitionEntry* entry : m_Entries)
        entry->kept = entry->builtInType != 0;
    const size_t libraries = GetNativePluginCount();
    for (size_t library = 0; library < libraries; ++library)
    {
        void* list = nullptr;
        const int64_t count = GetPluginAudioEffectDefinitions(library, &list);
        AudioEffectDefinition* const* definitions = static_cast<AudioEffectDefinition* const*>(list);
        for (int64_t i = 0; definitions != nullptr && i < count; ++i)
        {
            const AudioEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            EffectDefinitionEntry* found = nullptr;
            for (EffectDefinitionEntry* entry : m_Entries)
                if (entry->description != nullptr &&
                    std::strncmp(entry->description->definition.name, definition->name, sizeof(definition->name)) == 0)
                    found = entry;
            if (found != nullptr)
                found->kept = true;
            else
                m_Entries.push_back(BuildEffectDescription(*definition));
        }
    }
    for (size_t i = 0; i < m_Entries.size();)
    {
        if (m_Entries[i]->kept)
        {
            ++i;
            continue;
        }
        ReleaseEffectDefinitionEntry(m_Entries[i]);
        // The last entry fills the gap and i stays put, so that entry is checked next: with A
        // dropped, A B C becomes C B. The order is therefore not stable across refreshes.
        m_Entries[i] = m_Entries.back();
        m_Entries.pop_back();
    }
    entries = m_Entries.empty() ? nullptr : m_Entries.data();
    return static_cast<int>(m_Entries.size());
}

// One shared bit with the mask is enough. Matches are appended to what the array already holds,
// and built-in entries, which have no description, are passed over.
void EffectDefinitionRegistry::GetWithFlags(uint64_t mask, dynamic_array<EffectDefinitionEntry*>& found) const
{
    for (EffectDefinitionEntry* entry : m_Entries)
        if (entry->description != nullptr && (entry->description->definition.flags & mask) != 0)
            found.push_back(entry);
}

void EffectDefinitionRegistry::Clear()
{
    for (EffectDefinitionEntry* entry : m_Entries)
        ReleaseEffectDefinitionEntry(entry);
    m_Entries.clear();
}
