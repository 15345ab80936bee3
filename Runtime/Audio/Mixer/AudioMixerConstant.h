#pragma once

#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Utilities/GUID.h"

#include <cstddef>
#include <cstdint>

struct EffectDefinitionEntry;

// A mixer's whole processing structure as one flat record: groups (a tree under the master, group 0),
// their effects, the snapshots between which the mixer blends, and the names and GUIDs that tie them to
// assets. Every reference is an index into the record's own arrays or into the parameter value table
// (one float per value the mixer can blend, copied whole in each snapshot), so the record is used where
// it was loaded. The record and each array are separate allocations of the owner's allocator.

enum : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectFader = -2,
    kMixerEffectKitMixer = -1,
    kMixerFirstPluginEffect = 1000,
};

inline constexpr uint32_t kMixerNoIndex = 0xFFFFFFFFu;

struct GroupConstant
{
    static const char* GetTypeString() { return "GroupConstant"; }
    static constexpr uint64_t kMinStreamedSize = 16;
    int32_t parentConstantIndex = -1;
    uint32_t volumeIndex = 0;
    uint32_t pitchIndex = 0;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EffectConstant
{
    static const char* GetTypeString() { return "EffectConstant"; }
    static constexpr uint64_t kMinStreamedSize = 28;
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    uint32_t parameterCount = 0;
    kinevra::OffsetPtr<uint32_t> parameterIndices;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SnapshotConstant
{
    static const char* GetTypeString() { return "SnapshotConstant"; }
    static constexpr uint64_t kMinStreamedSize = 16;
    uint32_t nameHash = 0;
    uint32_t valueCount = 0;
    kinevra::OffsetPtr<float> values;
    // Never stored: 0 when loaded.
    uint32_t transitionType = 0;
    uint32_t transitionCount = 0;
    kinevra::OffsetPtr<uint32_t> transitionTypes;
    kinevra::OffsetPtr<uint32_t> transitionIndices;
    // In memory only: a reader found the two transition arrays stored with different counts.
    bool transitionCountsDiffer = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    static const char* GetTypeString() { return "AudioMixerConstant"; }
    uint32_t groupCount = 0;
    kinevra::OffsetPtr<GroupConstant> groups;
    kinevra::OffsetPtr<GUID> groupGUIDs;
    uint32_t effectCount = 0;
    kinevra::OffsetPtr<EffectConstant> effects;
    kinevra::OffsetPtr<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    uint32_t snapshotCount = 0;
    kinevra::OffsetPtr<SnapshotConstant> snapshots;
    kinevra::OffsetPtr<GUID> snapshotGUIDs;
    uint32_t groupNameBufferLength = 0;
    kinevra::OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameBufferLength = 0;
    kinevra::OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferLength = 0;
    kinevra::OffsetPtr<char> pluginEffectNameBuffer;
    uint32_t exposedParameterCount = 0;
    kinevra::OffsetPtr<uint32_t> exposedParameterNames;
    kinevra::OffsetPtr<uint32_t> exposedParameterIndices;
    // In memory only: a reader found two arrays of one count stored with different counts.
    bool sharedCountsDiffer = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The parameter value table's length: the values of snapshot 0.
    uint32_t ParameterCount() const { return snapshotCount == 0 ? 0 : snapshots[0].valueCount; }
};

// A fresh, all-zero record from the allocator; null when it has no memory.
AudioMixerConstant* CreateMixerConstant(kinevra::memory::Allocator& allocator);
// Gives every array back, inner arrays before the arrays that hold them, and last the record.
void DestroyMixerConstant(AudioMixerConstant* constant, kinevra::memory::Allocator& allocator);

// An element's own arrays, given back and cleared.
void ReleaseEffectArrays(EffectConstant& effect, kinevra::memory::Allocator& allocator);
void ReleaseSnapshotArrays(SnapshotConstant& snapshot, kinevra::memory::Allocator& allocator);

// Whether the runtime can use the record as it stands: counts that agree, at least one snapshot, tables of
// one length, every index inside its array, every parent chain ending at the master, effect types that
// name something, and name buffers whose strings end inside them.
bool ValidateMixerConstant(const AudioMixerConstant& constant);

// The CRC-32 of a name's bytes, as the record stores names.
uint32_t MixerNameHash(const char* name);
// Index of the first match, -1 when none.
int32_t FindSnapshotByName(const AudioMixerConstant& constant, const char* name);
int32_t FindExposedParameter(const AudioMixerConstant& constant, const char* name);
int32_t FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid);
// String (type - 1000) of the plug-in name buffer; null when the type is no plug-in or lies past the
// buffer's strings.
const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type);
// The first of the given definitions whose name is the plug-in's name byte for byte; null for none.
const EffectDefinitionEntry* FindPluginEffectDefinition(const AudioMixerConstant& constant, int32_t type,
                                                        const EffectDefinitionEntry* const* entries,
                                                        size_t entryCount);

// The strings of a name buffer in order; past its end every further name is empty.
class MixerNameReader
{
public:
    MixerNameReader(const char* buffer, uint32_t length) : m_Buffer(buffer), m_Length(length) {}
    const char* Next();
    // The next stored string; null past the end or for a last string without its zero.
    const char* NextStored();

private:
    const char* m_Buffer;
    uint32_t m_Length;
    uint32_t m_Position = 0;
};
