/*
 * Creates, checks, searches and frees the constant data a mixer is built from.
 * ValidateMixerConstant checks counts, array presence and indices in one pass, so later code can
 * index the arrays without repeating those tests. Snapshots and exposed parameters are found by
 * comparing name hashes, groups by GUID, and plug-in effects by walking a buffer of packed strings
 * with MixerNameReader. The arrays are separate allocations, so DestroyMixerConstant must be given
 * the allocator they came from.
 */
#include "Runtime/Audio/Mixer/AudioMixerConstant.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

AudioMixerConstant* CreateMixerConstant(kinevra::memory::Allocator& allocator)
{
    return kinevra::NewRecords<AudioMixerConstant>(allocator, 1);
}

namespace
{
// Frees one array and nulls its pointer, so a second release does nothing. Arrays owned by the
// elements are not followed and must be released before this.
template <typename T>
void Release(kinevra::OffsetPtr<T>& pointer, kinevra::memory::Allocator& allocator)
{
    if (pointer.IsNull())
        return;
    allocator.Deallocate(pointer.Get());
    pointer.Set(nullptr);
}

// Number of zero-terminated strings a buffer holds; false when its last string runs to the end unended.
bool CountNames(const char* buffer, uint32_t length, uint32_t& count)
{
    count = 0;
    if (length == 0)
        return true;
    // Checking the last byte is enough: if it is zero, every string in the buffer ends inside it.
    if (buffer == nullptr || buffer[length - 1] != '\0')
        return false;
    // Each zero ends one name, so the five bytes of "A\0BC\0" count as 2. An empty string counts
    // as a name too, which keeps positions in the buffer aligned with indices.
    for (uint32_t i = 0; i < length; ++i)
        count += buffer[i] == '\0' ? 1 : 0;
    return true;
}

bool IndexInside(uint32_t index, uint32_t count)
{
    return index < count;
}

// For links that may be absent: kMixerNoIndex passes, and any other value must be a real index.
bool OptionalIndexInside(uint32_t index, uint32_t count)
{
    return index == kMixerNoIndex || index < count;
}

// A null array is accepted only with a zero count, since loops over it then never read it.
bool ArrayPresent(const void* data, uint32_t count)
{
    return count == 0 || data != nullptr;
}

bool ValidGroups(const AudioMixerConstant& c, uint32_t parameters)
{
    // Group 0 has to be the master, the one group without a parent. The parent walk below relies
    // on this, as it stops on reaching index 0.
    if (c.groupCount == 0 || !ArrayPresent(c.groups.Get(), c.groupCount) ||
        !ArrayPresent(c.groupGUIDs.Get(), c.groupCount) || c.groups[0].parentConstantIndex != -1)
        return false;
    for (uint32_t i = 0; i < c.groupCount; ++i)
    {
        const GroupConstant& group = c.groups[i];
        if (!IndexInside(group.volumeIndex, parameters) || !IndexInside(group.pitchIndex, parameters))
            return false;
        // A chain longer than the group count has looped.
        uint32_t current = i;
        uint32_t steps = 0;
        while (current != 0)
        {
            const int32_t parent = c.groups[current].parentConstantIndex;
            // The sign is tested before the cast, so a second group with parent -1 is refused
            // here. If groups 1 and 2 of three name each other as parent, the fourth step exceeds
            // the count of 3 and the constant is refused.
            if (parent < 0 || static_cast<uint32_t>(parent) >= c.groupCount || ++steps > c.groupCount)
                return false;
            current = static_cast<uint32_t>(parent);
        }
    }
    return true;
}

bool ValidEffects(const AudioMixerConstant& c, uint32_t parameters, uint32_t pluginNames)
{
    if (!ArrayPresent(c.effects.Get(), c.effectCount) || !ArrayPresent(c.effectGUIDs.Get(), c.effectCount))
        return false;
    for (uint32_t i = 0; i < c.effectCount; ++i)
    {
        const EffectConstant& effect = c.effects[i];
        if (effect.type == 0 || !IndexInside(effect.groupConstantIndex, c.groupCount) ||
            !OptionalIndexInside(effect.sendTargetEffectIndex, c.effectCount) ||
            !OptionalIndexInside(effect.wetMixLevelIndex, parameters) ||
            !OptionalIndexInside(effect.prevEffectIndex, c.effectCount) ||
            !ArrayPresent(effect.parameterIndices.Get(), effect.parameterCount))
            return false;
        // Plug-in types count up from kMixerFirstPluginEffect, one per name in the buffer. With
        // two names, the first type plus 0 or 1 passes and plus 2 is refused.
        if (effect.type >= kMixerFirstPluginEffect &&
            static_cast<uint32_t>(effect.type - kMixerFirstPluginEffect) >= pluginNames)
            return false;
        for (uint32_t j = 0; j < effect.parameterCount; ++j)
            if (!IndexInside(effect.parameterIndices[j], parameters))
                return false;
    }
    return true;
}

bool ValidSnapshots(const AudioMixerConstant& c, uint32_t parameters)
{
    if (c.snapshotCount == 0 || !ArrayPresent(c.snapshots.Get(), c.snapshotCount) ||
        !ArrayPresent(c.snapshotGUIDs.Get(), c.snapshotCount))
        return false;
    for (uint32_t i = 0; i < c.snapshotCount; ++i)
    {
        const SnapshotConstant& snapshot = c.snapshots[i];
        // All snapshots must hold the same number of values, so that one parameter index is valid
        // in whichever snapshot is read.
        if (snapshot.transitionCountsDiffer || snapshot.valueCount != parameters ||
            !ArrayPresent(snapshot.values.Get(), snapshot.valueCount) ||
            !ArrayPresent(snapshot.transitionTypes.Get(), snapshot.transitionCount) ||
            !ArrayPresent(snapshot.transitionIndices.Get(), snapshot.transitionCount))
            return false;
        for (uint32_t j = 0; j < snapshot.transitionCount; ++j)
            if (!IndexInside(snapshot.transitionIndices[j], parameters))
                return false;
    }
    return true;
}
} // namespace

void ReleaseEffectArrays(EffectConstant& effect, kinevra::memory::Allocator& allocator)
{
    Release(effect.parameterIndices, allocator);
    // The count goes to zero along with the array, so a loop bounded by it never touches the null
    // pointer.
    effect.parameterCount = 0;
}

void ReleaseSnapshotArrays(SnapshotConstant& snapshot, kinevra::memory::Allocator& allocator)
{
    Release(snapshot.values, allocator);
    Release(snapshot.transitionTypes, allocator);
    Release(snapshot.transitionIndices, allocator);
    snapshot.valueCount = 0;
    snapshot.transitionCount = 0;
}

// Works on a partly filled or refused constant as well: null arrays are skipped, even where their
// count is not zero.
void DestroyMixerConstant(AudioMixerConstant* constant, kinevra::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The arrays inside each effect and snapshot go first, because their pointers are stored in
    // the arrays freed below.
    for (uint32_t i = 0; i < constant->effectCount && !constant->effects.IsNull(); ++i)
        ReleaseEffectArrays(constant->effects[i], allocator);
    for (uint32_t i = 0; i < constant->snapshotCount && !constant->snapshots.IsNull(); ++i)
        ReleaseSnapshotArrays(constant->snapshots[i], allocator);
    Release(constant->groups, allocator);
    Release(constant->groupGUIDs, allocator);
    Release(constant->effects, allocator);
    Release(constant->effectGUIDs, allocator);
    Release(constant->snapshots, allocator);
    Release(constant->snapshotGUIDs, allocator);
    Release(constant->groupNameBuffer, allocator);
    Release(constant->snapshotNameBuffer, allocator);
    Release(constant->pluginEffectNameBuffer, allocator);
    Release(constant->exposedParameterNames, allocator);
    Release(constant->exposedParameterIndices, allocator);
    // The record goes last, since the pointers released above live in it.
    allocator.Deallocate(constant);
}

bool ValidateMixerConstant(const AudioMixerConstant& c)
{
    if (c.sharedCountsDiffer || c.snapshotCount == 0 || c.snapshots.IsNull())
        return false;
    // The parameter count is taken only after the snapshots are known to be present, and the
    // checks below measure all parameter indices against it.
    const uint32_t parameters = c.ParameterCount();
    uint32_t groupNames = 0;
    uint32_t snapshotNames = 0;
    uint32_t pluginNames = 0;
    if (!CountNames(c.groupNameBuffer.Get(), c.groupNameBufferLength, groupNames) ||
        !CountNames(c.snapshotNameBuffer.Get(), c.snapshotNameBufferLength, snapshotNames) ||
        !CountNames(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferLength, pluginNames))
        return false;
    if (!ValidSnapshots(c, parameters) || !ValidGroups(c, parameters) ||
        !ValidEffects(c, parameters, pluginNames))
        return false;
    if (!ArrayPresent(c.exposedParameterNames.Get(), c.exposedParameterCount) ||
        !ArrayPresent(c.exposedParameterIndices.Get(), c.exposedParameterCount))
        return false;
    for (uint32_t k = 0; k < c.exposedParameterCount; ++k)
        if (!IndexInside(c.exposedParameterIndices[k], parameters))
            return false;
    return true;
}

// The name must not be null. The terminator is left out of the hash, and upper and lower case give
// different hashes.
uint32_t MixerNameHash(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

int32_t FindSnapshotByName(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.snapshotCount && !constant.snapshots.IsNull(); ++i)
        if (constant.snapshots[i].nameHash == hash)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns the position in the exposed list; exposedParameterIndices at that position holds the
// parameter it controls. As with snapshots, the first matching hash wins.
int32_t FindExposedParameter(const AudioMixerConstant& constant, const char* name)
{
    const uint32_t hash = MixerNameHash(name);
    for (uint32_t i = 0; i < constant.exposedParameterCount && !constant.exposedParameterNames.IsNull(); ++i)
        if (constant.exposedParameterNames[i] == hash)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t FindGroupIndexByGUID(const AudioMixerConstant& constant, const GUID& guid)
{
    for (uint32_t i = 0; i < constant.groupCount && !constant.groupGUIDs.IsNull(); ++i)
        if (constant.groupGUIDs[i] == guid)
            return static_cast<int32_t>(i);
    return -1;
}

const char* GetPluginEffectName(const AudioMixerConstant& constant, int32_t type)
{
    if (type < kMixerFirstPluginEffect)
        return nullptr;
    const uint32_t wanted = static_cast<uint32_t>(type - kMixerFirstPluginEffect);
    MixerNameReader reader(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferLength);
    // For type kMixerFirstPluginEffect + 2, wanted is 2 and the third string is returned. The loop
    // has no bound of its own: it ends at the wanted name, or with null once the buffer runs out.
    // NextStored is used because Next would turn that null into an empty string.
    for (uint32_t i = 0;; ++i)
    {
        const char* name = reader.NextStored();
        if (name == nullptr || i == wanted)
            return name;
    }
}

const EffectDefinitionEntry* FindPluginEffectDefinition(const AudioMixerConstant& constant, int32_t type,
                                                        const EffectDefinitionEntry* const* entries,
                                                        size_t entryCount)
{
    const char* name = GetPluginEffectName(constant, type);
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < entryCount; ++i)
    {
        const EffectDefinitionEntry* entry = entries[i];
        if (entry == nullptr || entry->description == nullptr)
            continue;
        const char* candidate = entry->description->definition.name;
        const size_t size = sizeof(entry->description->definition.name);
        // The length test keeps the comparison of length + 1 bytes inside the fixed-size name
        // array, even if that array has no terminator. Including the zero byte makes it an exact
        // match: "Echo" does not match "EchoLong", whose fifth byte is 'L'.
        if (length < size && std::memcmp(candidate, name, length + 1) == 0)
            return entry;
    }
    return nullptr;
}

const char* MixerNameReader::NextStored()
{
    if (m_Buffer == nullptr || m_Position >= m_Length)
        return nullptr;
    const char* name = m_Buffer + m_Position;
    const void* zero = std::memchr(name, '\0', m_Length - m_Position);
    if (zero == nullptr)
    {
        // Moving to the end makes later calls return null as well, so an unterminated tail is
        // never handed out as a string.
        m_Position = m_Length;
        return nullptr;
    }
    // The next read starts just past the terminator. For "A\0BC\0" with length 5 the position goes
    // from 0 to 2 and then to 5, after which null is returned.
    m_Position = static_cast<uint32_t>(static_cast<const char*>(zero) - m_Buffer) + 1;
    return name;
}

// Callers always get a usable string, but cannot tell a stored empty name from the end of the
// buffer.
const char* MixerNameReader::Next()
{
    const char* name = NextStored();
    return name != nullptr ? name : "";
}
