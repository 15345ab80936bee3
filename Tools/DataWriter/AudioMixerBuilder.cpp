/*
 * Turns a JSON description into an audio mixer object and one further object for each of its
 * groups and snapshots. Reading comes first and goes into plain specs: groups and then effects add
 * their values to one ParameterTable, and snapshots copy the finished table, so this order must
 * hold. BuildConstant then copies the specs into the records of the mixer constant, in which
 * everything refers to everything else by index. Only after the constant has passed validation are
 * the objects made, linked through local identifiers and stored.
 */
#include "Tools/DataWriter/AudioMixerBuilder.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Audio/Mixer/AudioMixerTransfer.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <cstring>
#include <map>

namespace
{
using Json = rapidjson::Value;

// The parameter value table: one named value per slot, in the order the slots were made.
struct ParameterTable
{
    // Names and values run in parallel; byName leads from a name back to its slot in both.
    std::vector<std::string> names;
    std::vector<float> values;
    std::map<std::string, uint32_t> byName;

    // Appends a value and reports its slot. A name can be used only once in the whole mixer, so a
    // group and an effect that share a name must not both add, say, "Music/volume".
    bool Add(const std::string& name, float value, uint32_t& index, std::string& error)
    {
        // The map entry is made before the name is appended, so the current size is exactly the
        // slot the value will get.
        if (!byName.emplace(name, static_cast<uint32_t>(names.size())).second)
        {
            error = "the mixer parameter \"" + name + "\" is named twice";
            return false;
        }
        index = static_cast<uint32_t>(names.size());
        names.push_back(name);
        values.push_back(value);
        return true;
    }
    // Serves snapshots and exposed parameters, which may only name values that groups or effects
    // have added.
    bool Find(const std::string& name, uint32_t& index, std::string& error) const
    {
        const auto found = byName.find(name);
        if (found == byName.end())
        {
            error = "the mixer has no parameter \"" + name + "\"";
            return false;
        }
        index = found->second;
        return true;
    }
};

// A group as it was read. The constant holds the parent and the slots, while the name and
// identifier are kept beside it, because the group also becomes an object of its own.
struct GroupSpec
{
    std::string name;
    int64_t localIdentifier = 0;
    GUID guid = kZeroGUID;
    GroupConstant constant;
};

// An effect's fields before they become its record (which, holding an array, cannot be copied).
struct EffectSpec
{
    std::string name;
    // Kept as a name while reading, as the target may be listed later; sendTargetEffectIndex is
    // filled in once all effects are known.
    std::string sendTarget;
    GUID guid = kZeroGUID;
    int32_t type = kMixerEffectKitMixer;
    uint32_t group = 0;
    uint32_t sendTargetEffectIndex = kMixerNoIndex;
    uint32_t wetMixLevelIndex = kMixerNoIndex;
    // The effect before this one in the same group, or kMixerNoIndex for the group's first.
    uint32_t prevEffectIndex = kMixerNoIndex;
    bool bypass = false;
    // Slots in the parameter table, in the order the description lists the parameters.
    std::vector<uint32_t> parameters;
    bool sideChainTarget = false;
};

// A snapshot as it was read: values has one entry for every slot of the table, while the two
// transition lists run in parallel and cover only the parameters that were listed.
struct SnapshotSpec
{
    std::string name;
    int64_t localIdentifier = 0;
    GUID guid = kZeroGUID;
    std::vector<float> values;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;
};

// Words of a GUID derived from names, so a description always writes the same identities.
GUID DerivedGUID(const std::string& mixer, const char* kind, const std::string& name)
{
    // Each word is the CRC-32 of mixer, kind, name and word number, joined by line breaks. The
    // kind keeps a group and an effect of the same name apart, and the number makes the four words
    // differ. Renaming the mixer or the item therefore changes its GUID, unless the description
    // gives one.
    GUID guid;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const std::string key = mixer + '\n' + kind + '\n' + name + '\n' + std::to_string(i);
        guid.data[i] = ComputeCRC32(key.data(), key.size());
    }
    return guid;
}

// Without a "guid" the value passed in stays as it is, so callers put the derived GUID there
// first. After a failure some words may already be replaced; callers then give up the whole build.
bool ReadGUID(const Json& node, GUID& guid, std::string& error)
{
    if (!node.HasMember("guid"))
        return true;
    const Json& words = node["guid"];
    if (!words.IsArray() || words.Size() != 4)
    {
        error = "a \"guid\" is four unsigned words";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < 4; ++i)
    {
        if (!words[i].IsUint())
        {
            error = "a \"guid\" is four unsigned words";
            return false;
        }
        guid.data[i] = words[i].GetUint();
    }
    return true;
}

// A missing key succeeds and leaves the value alone, so the caller sets the default beforehand. A
// key of the wrong type is an error and does not fall back to that default.
bool ReadNumber(const Json& node, const char* key, float& value, std::string& error)
{
    if (!node.HasMember(key))
        return true;
    if (!node[key].IsNumber())
    {
        error = std::string("\"") + key + "\" must be a number";
        return false;
    }
    value = node[key].GetFloat();
    return true;
}

// Follows the same rule as ReadNumber: absent keeps the caller's value, and anything but true or
// false fails.
bool ReadFlag(const Json& node, const char* key, bool& value, std::string& error)
{
    if (!node.HasMember(key))
        return true;
    if (!node[key].IsBool())
    {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    value = node[key].GetBool();
    return true;
}

// Reads what groups and snapshots need to become objects of their own. Effects do not pass through
// here, since they live only inside the constant and need no identifier.
bool ReadNamedAsset(const Json& node, const char* what, std::string& name, int64_t& localIdentifier,
                    std::string& error)
{
    if (!node.IsObject() || !node.HasMember("name") || !node["name"].IsString() ||
        !node.HasMember("localIdentifier") || !node["localIdentifier"].IsInt64())
    {
        error = std::string("every mixer ") + what + " needs a \"name\" and a \"localIdentifier\"";
        return false;
    }
    name = node["name"].GetString();
    localIdentifier = node["localIdentifier"].GetInt64();
    return true;
}

// Reads the groups in order, checks the tree they form and gives each one its volume and pitch
// slots. The first is the master, and every later one must name a parent listed before it, so
// parents always have lower indices and no cycle can arise.
bool ReadGroups(const Json& list, const std::string& mixer, std::vector<GroupSpec>& groups,
                ParameterTable& table, std::string& error)
{
    if (!list.IsArray() || list.Empty())
    {
        error = "a mixer needs its \"groups\", the master first";
        return false;
    }
    std::map<std::string, int32_t> byName;
    for (const Json& node : list.GetArray())
    {
        GroupSpec group;
        if (!ReadNamedAsset(node, "group", group.name, group.localIdentifier, error))
            return false;
        const int32_t index = static_cast<int32_t>(groups.size());
        // The group is entered before its parent is looked up, so one that names itself does find
        // an entry; the comparison with its own index below refuses that.
        if (!byName.emplace(group.name, index).second)
        {
            error = "the mixer group \"" + group.name + "\" is listed twice";
            return false;
        }
        // A "parent" of null counts as none, which is allowed for the master and refused for the
        // others.
        const bool hasParent = node.HasMember("parent") && !node["parent"].IsNull();
        if (index == 0 && hasParent)
        {
            error = "the master group \"" + group.name + "\" has no parent";
            return false;
        }
        if (index > 0)
        {
            // A parent that is missing or not a string becomes the end iterator, so it fails in
            // the same way as an unknown name.
            const auto parent = hasParent && node["parent"].IsString()
                                    ? byName.find(node["parent"].GetString())
                                    : byName.end();
            if (parent == byName.end() || parent->second == index)
            {
                error = "the mixer group \"" + group.name + "\" names no parent listed before it";
                return false;
            }
            // With Master, Music under Master and Drums under Music, Music stores 0 and Drums
            // stores 1. The master keeps the record's initial value.
            group.constant.parentConstantIndex = parent->second;
        }
        float volume = 0.0f;
        float pitch = 1.0f;
        // Has to come before ReadGUID, which replaces it only when the description has a "guid".
        group.guid = DerivedGUID(mixer, "group", group.name);
        if (!ReadNumber(node, "volume", volume, error) || !ReadNumber(node, "pitch", pitch, error) ||
            !ReadFlag(node, "mute", group.constant.mute, error) ||
            !ReadFlag(node, "solo", group.constant.solo, error) ||
            !ReadFlag(node, "bypassEffects", group.constant.bypassEffects, error) ||
            !ReadGUID(node, group.guid, error))
            return false;
        // Groups are the first to add to the table, and each adds two values, so group i has its
        // volume in slot 2i and its pitch in slot 2i + 1: slots 2 and 3 for the second group.
        if (!table.Add(group.name + "/volume", volume, group.constant.volumeIndex, error) ||
            !table.Add(group.name + "/pitch", pitch, group.constant.pitchIndex, error))
            return false;
        groups.push_back(group);
    }
    return true;
}

// Settles the effect's type from either "plugin" or "kind", never both, and whether it is a
// side-chain target. A plug-in that is new to the mixer is added to the shared list.
bool ReadEffectKind(const Json& node, EffectSpec& effect, std::vector<std::string>& plugins,
                    std::string& error)
{
    if (node.HasMember("plugin"))
    {
        if (!node["plugin"].IsString() || node["plugin"].GetStringLength() == 0 || node.HasMember("kind"))
        {
            error = "a plug-in effect names its plug-in, and only that";
            return false;
        }
        const std::string name = node["plugin"].GetString();
        size_t index = 0;
        // Two effects with the same plug-in share one entry. When the search ends at the size of
        // the list, the name is new and is appended at just that index.
        while (index < plugins.size() && plugins[index] != name)
            ++index;
        if (index == plugins.size())
            plugins.push_back(name);
        // The position in the list is part of the type: the first plug-in gives
        // kMixerFirstPluginEffect, the second one more. The list must therefore keep its order
        // until its names are written.
        effect.type = kMixerFirstPluginEffect + static_cast<int32_t>(index);
        // Only a plug-in effect takes this flag from the description; for the named kinds the
        // table below decides, and for a numbered kit unit it stays false.
        return ReadFlag(node, "sideChainTarget", effect.sideChainTarget, error);
    }
    if (!node.HasMember("kind"))
    {
        error = "a mixer effect needs its \"kind\" or its \"plugin\"";
        return false;
    }
    const Json& kind = node["kind"];
    if (kind.IsInt())
    {
        if (kind.GetInt() < 1 || kind.GetInt() > 999)
        {
            error = "a kit unit type lies between 1 and 999";
            return false;
        }
        effect.type = kind.GetInt();
        return true;
    }
    const struct
    {
        const char* name;
        int32_t type;
        bool sideChainTarget;
    } kinds[] = {{"duckVolume", kMixerEffectDuckVolume, true},
                 {"receive", kMixerEffectReceive, true},
                 {"send", kMixerEffectSend, false},
                 {"fader", kMixerEffectFader, false},
                 {"mixer", kMixerEffectKitMixer, false}};
    // A "kind" that is neither an integer nor a string matches nothing here and ends in the error
    // below.
    for (const auto& k : kinds)
    {
        if (kind.IsString() && std::strcmp(kind.GetString(), k.name) == 0)
        {
            effect.type = k.type;
            effect.sideChainTarget = k.sideChainTarget;
            return true;
        }
    }
    error = "unknown mixer effect kind (duckVolume, receive, send, fader, mixer or a kit unit type)";
    return false;
}

// Reads the effects in one pass, chains them within their groups, and links sends to their targets
// in a second pass. The groups must have been read before, as effects are matched to them by name.
bool ReadEffects(const Json& root, const std::string& mixer, const std::vector<GroupSpec>& groups,
                 std::vector<EffectSpec>& effects, std::vector<std::string>& plugins, ParameterTable& table,
                 std::string& error)
{
    // A mixer without effects is valid, unlike one without groups or snapshots.
    if (!root.HasMember("effects"))
        return true;
    if (!root["effects"].IsArray())
    {
        error = "the mixer's \"effects\" must be a list";
        return false;
    }
    std::map<std::string, uint32_t> byName;
    // The latest effect seen for each group. If effects 0 and 2 are in group A and effect 1 is in
    // B, their previous effects are none, 0 and none respectively.
    std::vector<uint32_t> lastOfGroup(groups.size(), kMixerNoIndex);
    for (const Json& node : root["effects"].GetArray())
    {
        const uint32_t index = static_cast<uint32_t>(effects.size());
        EffectSpec effect;
        if (!node.IsObject() || !node.HasMember("group") || !node["group"].IsString())
        {
            error = "every mixer effect names its \"group\"";
            return false;
        }
        // An unnamed effect is called after its index, so the third in the list becomes "effect2".
        // That name counts like any other: it appears in parameter names, can be a send's target
        // and must not be repeated.
        effect.name = node.HasMember("name") && node["name"].IsString() ? node["name"].GetString()
                                                                        : "effect" + std::to_string(index);
        if (!byName.emplace(effect.name, index).second)
        {
            error = "the mixer effect \"" + effect.name + "\" is listed twice";
            return false;
        }
        uint32_t group = 0;
        while (group < groups.size() && groups[group].name != node["group"].GetString())
            ++group;
        if (group == groups.size())
        {
            error = "the mixer effect \"" + effect.name + "\" names no group of the mixer";
            return false;
        }
        effect.group = group;
        // Read before the entry is overwritten on the next line; the other way round the effect
        // would precede itself.
        effect.prevEffectIndex = lastOfGroup[group];
        lastOfGroup[group] = index;
        effect.guid = DerivedGUID(mixer, "effect", effect.name);
        // The type has to be known before "sendTarget" is looked at, because only a send may have
        // one.
        if (!ReadEffectKind(node, effect, plugins, error) ||
            !ReadFlag(node, "bypass", effect.bypass, error) || !ReadGUID(node, effect.guid, error))
            return false;
        if (node.HasMember("sendTarget"))
        {
            if (effect.type != kMixerEffectSend || !node["sendTarget"].IsString())
            {
                error = "only a send names a \"sendTarget\", by the effect's name";
                return false;
            }
            effect.sendTarget = node["sendTarget"].GetString();
        }
        // Only an effect that gives "wet" gets a slot for it; otherwise the index stays
        // kMixerNoIndex.
        if (node.HasMember("wet"))
        {
            float wet = 0.0f;
            if (!ReadNumber(node, "wet", wet, error) ||
                !table.Add(effect.name + "/wet", wet, effect.wetMixLevelIndex, error))
                return false;
        }
        if (node.HasMember("parameters"))
        {
            if (!node["parameters"].IsArray())
            {
                error = "an effect's \"parameters\" must be a list";
                return false;
            }
            for (const Json& parameter : node["parameters"].GetArray())
            {
                float value = 0.0f;
                uint32_t slot = 0;
                if (!parameter.IsObject() || !parameter.HasMember("name") || !parameter["name"].IsString() ||
                    !parameter.HasMember("value"))
                {
                    error = "every effect parameter has a \"name\" and a \"value\"";
                    return false;
                }
                // The full name joins effect and parameter with a slash, so different effects can
                // have parameters of the same name.
                if (!ReadNumber(parameter, "value", value, error) ||
                    !table.Add(effect.name + "/" + parameter["name"].GetString(), value, slot, error))
                    return false;
                effect.parameters.push_back(slot);
            }
        }
        effects.push_back(effect);
    }
    for (EffectSpec& effect : effects)
    {
        // Either not a send or a send without a target; its index stays kMixerNoIndex.
        if (effect.sendTarget.empty())
            continue;
        const auto target = byName.find(effect.sendTarget);
        if (target == byName.end())
        {
            error = "the send \"" + effect.name + "\" names no effect of the mixer";
            return false;
        }
        effect.sendTargetEffectIndex = target->second;
    }
    return true;
}

// Reads the snapshots and completes each one to a full set of values. The table is const here: a
// snapshot can change the value of a known parameter but cannot add one.
bool ReadSnapshots(const Json& root, const std::string& mixer, const ParameterTable& table,
                   std::vector<SnapshotSpec>& snapshots, std::string& error)
{
    if (!root.HasMember("snapshots") || !root["snapshots"].IsArray() || root["snapshots"].Empty())
    {
        error = "a mixer needs at least one of its \"snapshots\"";
        return false;
    }
    for (const Json& node : root["snapshots"].GetArray())
    {
        SnapshotSpec snapshot;
        if (!ReadNamedAsset(node, "snapshot", snapshot.name, snapshot.localIdentifier, error))
            return false;
        snapshot.guid = DerivedGUID(mixer, "snapshot", snapshot.name);
        if (!ReadGUID(node, snapshot.guid, error))
            return false;
        // The snapshot starts from the values of the groups and effects and then overwrites those
        // it lists. With Master/volume at 0 and Master/pitch at 1, a snapshot that sets only the
        // volume to -10 holds -10 and 1. The table must be complete by now, or later slots would
        // be missing from the copy.
        snapshot.values = table.values;
        // Both members map parameter names to numbers, so one loop handles them and the key
        // decides which check and which destination apply.
        for (const char* key : {"values", "transitions"})
        {
            if (!node.HasMember(key))
                continue;
            if (!node[key].IsObject())
            {
                error = std::string("a snapshot's \"") + key + "\" maps parameter names to numbers";
                return false;
            }
            for (const auto& entry : node[key].GetObject())
            {
                uint32_t slot = 0;
                // A name that the table does not know fails the build, so a misspelt parameter is
                // reported and not dropped.
                if (!table.Find(entry.name.GetString(), slot, error))
                    return false;
                const bool values = std::strcmp(key, "values") == 0;
                // Values can be any number, while a transition has to be an unsigned integer.
                if (values ? !entry.value.IsNumber() : !entry.value.IsUint())
                {
                    error = values ? "a snapshot value must be a number"
                                   : "a transition is a curve number (0 to 5)";
                    return false;
                }
                if (values)
                    snapshot.values[slot] = entry.value.GetFloat();
                else
                {
                    // Both lists are extended together, so that the type at position j belongs to
                    // the slot at position j.
                    snapshot.transitionTypes.push_back(entry.value.GetUint());
                    snapshot.transitionIndices.push_back(slot);
                }
            }
        }
        snapshots.push_back(snapshot);
    }
    return true;
}

// Writes the names as one block, each ended by a zero byte that is counted in the length: "Master"
// and "Music" take 7 + 6 = 13 bytes. The names have no index of their own, so their order must
// match the records they belong to.
void FillNames(kinevra::OffsetPtr<char>& data, uint32_t& length, const std::vector<std::string>& names,
               kinevra::memory::Allocator& allocator)
{
    std::string joined;
    for (const std::string& name : names)
        joined += name + '\0';
    if (char* bytes = kinevra::NewRecordArray(data, length, joined.size(), allocator))
        std::memcpy(bytes, joined.data(), joined.size());
}

// Copies the specs into a new constant whose records and arrays all come from the given allocator.
// The caller owns the result and has to pass it to the mixer or destroy it with that same
// allocator. Null is returned only when the constant itself could not be created.
AudioMixerConstant* BuildConstant(const std::vector<GroupSpec>& groups,
                                  const std::vector<EffectSpec>& effects,
                                  const std::vector<std::string>& plugins,
                                  const std::vector<SnapshotSpec>& snapshots,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& exposed,
                                  kinevra::memory::Allocator& allocator)
{
    AudioMixerConstant* c = CreateMixerConstant(allocator);
    if (c == nullptr)
        return nullptr;
    // Takes the lengths of arrays that have no count field here, such as the GUIDs, which are as
    // long as the groups, effects or snapshots they belong to.
    uint32_t count = 0;
    GroupConstant* groupArray = kinevra::NewRecordArray(c->groups, c->groupCount, groups.size(), allocator);
    GUID* groupGUIDs = kinevra::NewRecordArray(c->groupGUIDs, count, groups.size(), allocator);
    // If either array is missing, the loop does not run at all, so no entry is written through a
    // null pointer.
    for (size_t i = 0; groupArray != nullptr && groupGUIDs != nullptr && i < groups.size(); ++i)
    {
        groupArray[i] = groups[i].constant;
        groupGUIDs[i] = groups[i].guid;
    }
    EffectConstant* effectArray = kinevra::NewRecordArray(c->effects, c->effectCount, effects.size(), allocator);
    GUID* effectGUIDs = kinevra::NewRecordArray(c->effectGUIDs, count, effects.size(), allocator);
    for (size_t i = 0; effectArray != nullptr && effectGUIDs != nullptr && i < effects.size(); ++i)
    {
        const EffectSpec& from = effects[i];
        EffectConstant& to = effectArray[i];
        to.type = from.type;
        to.groupConstantIndex = from.group;
        to.sendTargetEffectIndex = from.sendTargetEffectIndex;
        to.wetMixLevelIndex = from.wetMixLevelIndex;
        to.prevEffectIndex = from.prevEffectIndex;
        to.bypass = from.bypass;
        if (uint32_t* p =
                kinevra::NewRecordArray(to.parameterIndices, to.parameterCount, effects[i].parameters.size(), allocator))
            std::memcpy(p, effects[i].parameters.data(), sizeof(uint32_t) * effects[i].parameters.size());
        effectGUIDs[i] = from.guid;
        // One buffer for each side-chain target: a duckVolume, a receive and a plug-in flagged as
        // a target add up to three.
        c->numSideChainBuffers += effects[i].sideChainTarget ? 1 : 0;
    }
    SnapshotConstant* snapshotArray = kinevra::NewRecordArray(c->snapshots, c->snapshotCount, snapshots.size(), allocator);
    GUID* snapshotGUIDs = kinevra::NewRecordArray(c->snapshotGUIDs, count, snapshots.size(), allocator);
    std::vector<std::string> snapshotNames;
    for (size_t i = 0; snapshotArray != nullptr && snapshotGUIDs != nullptr && i < snapshots.size(); ++i)
    {
        const SnapshotSpec& from = snapshots[i];
        SnapshotConstant& to = snapshotArray[i];
        // Uses the same hash function as the exposed parameter names.
        to.nameHash = MixerNameHash(from.name.c_str());
        if (float* v = kinevra::NewRecordArray(to.values, to.valueCount, from.values.size(), allocator))
            std::memcpy(v, from.values.data(), sizeof(float) * from.values.size());
        // Receives the length of the index list, which equals that of the types; the record stores
        // that number once, as transitionCount.
        uint32_t transitions = 0;
        uint32_t* types =
            kinevra::NewRecordArray(to.transitionTypes, to.transitionCount, from.transitionTypes.size(), allocator);
        uint32_t* indices =
            kinevra::NewRecordArray(to.transitionIndices, transitions, from.transitionIndices.size(), allocator);
        for (size_t j = 0; types != nullptr && indices != nullptr && j < from.transitionTypes.size(); ++j)
        {
            types[j] = from.transitionTypes[j];
            indices[j] = from.transitionIndices[j];
        }
        snapshotGUIDs[i] = from.guid;
        // Collected in the same loop that fills the records, so name i belongs to snapshot i.
        snapshotNames.push_back(from.name);
    }
    std::vector<std::string> groupNames;
    for (const GroupSpec& group : groups)
        groupNames.push_back(group.name);
    FillNames(c->groupNameBuffer, c->groupNameBufferLength, groupNames, allocator);
    FillNames(c->snapshotNameBuffer, c->snapshotNameBufferLength, snapshotNames, allocator);
    FillNames(c->pluginEffectNameBuffer, c->pluginEffectNameBufferLength, plugins, allocator);
    // Exposed parameters are stored as two parallel arrays, the hash of the public name and the
    // slot it controls; the name itself is not kept.
    uint32_t* names = kinevra::NewRecordArray(c->exposedParameterNames, c->exposedParameterCount, exposed.size(), allocator);
    uint32_t* indices = kinevra::NewRecordArray(c->exposedParameterIndices, count, exposed.size(), allocator);
    for (size_t k = 0; names != nullptr && indices != nullptr && k < exposed.size(); ++k)
    {
        names[k] = exposed[k].first;
        indices[k] = exposed[k].second;
    }
    return c;
}

// Turns a fileID and pathID pair into the instance ID that references assigns to it. Both members
// are required here, and the pair is registered only after the checks have passed.
bool ReadReference(const Json& node, JsonReferences& references, int32_t& instanceID, std::string& error)
{
    if (!node.IsObject() || !node.HasMember("fileID") || !node["fileID"].IsInt() ||
        !node.HasMember("pathID") || !node["pathID"].IsInt64())
    {
        error = "a reference is an object with fileID and pathID";
        return false;
    }
    instanceID = references.Add(node["fileID"].GetInt(), node["pathID"].GetInt64());
    return true;
}

// Appends an empty object with its identity set and leaves it last, so that the caller can fill it
// through assets.back(). Growing the vector can move earlier entries, so no reference to one
// should be kept across calls.
void AddAsset(std::vector<DescribedObject>& assets, int64_t localIdentifier, int32_t classID,
              const char* className)
{
    assets.emplace_back();
    assets.back().localIdentifier = localIdentifier;
    assets.back().classID = classID;
    assets.back().className = className;
}
} // namespace

// Builds the mixer into object and appends its groups, then its snapshots, to assets. The
// localIdentifier of object is used by both as the link back to the mixer, so it must be right
// when this is called. Every check that can fail comes before the first object is stored, so a
// failed call leaves object and assets as they were.
bool BuildAudioMixerObjects(const rapidjson::Value& description, DescribedObject& object,
                            std::vector<DescribedObject>& assets, std::string& error)
{
    if (!description.IsObject())
    {
        error = "an audio mixer is described by an object";
        return false;
    }
    // A missing name is taken as empty. It also feeds the derived GUIDs, so two unnamed mixers
    // with equal group names get equal group GUIDs.
    const std::string name = description.HasMember("name") && description["name"].IsString()
                                 ? description["name"].GetString()
                                 : "";
    ParameterTable table;
    std::vector<GroupSpec> groups;
    std::vector<EffectSpec> effects;
    std::vector<std::string> plugins;
    std::vector<SnapshotSpec> snapshots;
    if (!description.HasMember("groups") || !ReadGroups(description["groups"], name, groups, table, error))
    {
        // The error is still empty only when "groups" is missing altogether, since ReadGroups
        // reports its own failures.
        if (error.empty())
            error = "a mixer needs its \"groups\", the master first";
        return false;
    }
    if (!ReadEffects(description, name, groups, effects, plugins, table, error) ||
        !ReadSnapshots(description, name, table, snapshots, error))
        return false;

    std::vector<std::pair<uint32_t, uint32_t>> exposed;
    if (description.HasMember("exposed"))
    {
        if (!description["exposed"].IsArray())
        {
            error = "the mixer's \"exposed\" must be a list";
            return false;
        }
        for (const Json& entry : description["exposed"].GetArray())
        {
            uint32_t slot = 0;
            if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString() ||
                !entry.HasMember("parameter") || !entry["parameter"].IsString())
            {
                error = "every exposed parameter has a \"name\" and the \"parameter\" it controls";
                return false;
            }
            if (!table.Find(entry["parameter"].GetString(), slot, error))
                return false;
            exposed.emplace_back(MixerNameHash(entry["name"].GetString()), slot);
        }
    }
    // The first snapshot starts unless another is named; ReadSnapshots has made sure that there is
    // one.
    size_t start = 0;
    if (description.HasMember("startSnapshot"))
    {
        const Json& wanted = description["startSnapshot"];
        // A "startSnapshot" that is not a string matches nothing, so the search runs to the end
        // and gives the same error as an unknown name.
        while (start < snapshots.size() &&
               !(wanted.IsString() && snapshots[start].name == wanted.GetString()))
            ++start;
        if (start == snapshots.size())
        {
            error = "the mixer's \"startSnapshot\" names none of its snapshots";
            return false;
        }
    }

    // Made off the registry: only their stored fields are used.
    AudioMixer mixer(kMemAudio, kCreateObjectFromNonMainThread);
    mixer.SetName(name.c_str());
    AudioMixerConstant* constant =
        BuildConstant(groups, effects, plugins, snapshots, exposed, mixer.GetAllocator());
    // The mixer does not hold the constant yet, so on this path it has to be destroyed here.
    if (constant == nullptr || !ValidateMixerConstant(*constant))
    {
        DestroyMixerConstant(constant, mixer.GetAllocator());
        error = "the mixer \"" + name + "\" could not be built";
        return false;
    }
    mixer.SetMixerConstant(constant);
    JsonReferences references;
    // Group 0 is the master by the rule in ReadGroups. The objects of this description are
    // referred to by fileID 0 and their local identifiers.
    mixer.SetMasterGroup(PPtr<AudioMixerGroup>(references.Add(0, groups[0].localIdentifier)));
    for (const SnapshotSpec& snapshot : snapshots)
        mixer.AddSnapshot(PPtr<AudioMixerSnapshot>(references.Add(0, snapshot.localIdentifier)));
    mixer.SetStartSnapshot(PPtr<AudioMixerSnapshot>(references.Add(0, snapshots[start].localIdentifier)));
    if (description.HasMember("outputGroup"))
    {
        int32_t output = 0;
        if (!ReadReference(description["outputGroup"], references, output, error))
            return false;
        mixer.SetOutputGroup(PPtr<AudioMixerGroup>(output));
    }
    // Starting from the mixer's own settings means that a key left out of the description keeps
    // the default of the AudioMixer class.
    float threshold = mixer.GetSuspendThreshold();
    bool suspend = mixer.GetEnableSuspend();
    if (!ReadNumber(description, "suspendThreshold", threshold, error) ||
        !ReadFlag(description, "enableSuspend", suspend, error))
        return false;
    mixer.SetSuspendThreshold(threshold);
    mixer.SetEnableSuspend(suspend);
    if (description.HasMember("updateMode"))
    {
        if (!description["updateMode"].IsInt())
        {
            error = "the mixer's \"updateMode\" must be an integer";
            return false;
        }
        mixer.SetUpdateMode(description["updateMode"].GetInt());
    }
    // Comes after the last setter and the last added reference, as the object is written with what
    // both hold at this point.
    StoreBuiltObject(object, mixer, "AudioMixer", &references);

    for (size_t i = 0; i < groups.size(); ++i)
    {
        AudioMixerGroup group(kMemAudio, kCreateObjectFromNonMainThread);
        // Each stored object has its own set of references, so those of the mixer and of other
        // groups are not mixed in.
        JsonReferences groupReferences;
        group.SetName(groups[i].name.c_str());
        group.SetAudioMixer(PPtr<AudioMixer>(groupReferences.Add(0, object.localIdentifier)));
        group.SetGroupID(groups[i].guid);
        // Finds the direct children by their parent index, in the order of the description. With
        // Master, Music under Master and Drums under Music, the master gets only Music, and Music
        // gets Drums.
        for (const GroupSpec& child : groups)
            if (child.constant.parentConstantIndex == static_cast<int32_t>(i))
                group.AddChild(PPtr<AudioMixerGroup>(groupReferences.Add(0, child.localIdentifier)));
        AddAsset(assets, groups[i].localIdentifier, 273, "AudioMixerGroup");
        StoreBuiltObject(assets.back(), group, "AudioMixerGroup", &groupReferences);
    }
    for (const SnapshotSpec& spec : snapshots)
    {
        AudioMixerSnapshot snapshot(kMemAudio, kCreateObjectFromNonMainThread);
        JsonReferences snapshotReferences;
        snapshot.SetName(spec.name.c_str());
        snapshot.SetAudioMixer(PPtr<AudioMixer>(snapshotReferences.Add(0, object.localIdentifier)));
        // The same GUID that BuildConstant put in the snapshotGUIDs entry, which ties this object
        // to its record in the constant.
        snapshot.SetSnapshotID(spec.guid);
        AddAsset(assets, spec.localIdentifier, 272, "AudioMixerSnapshot");
        StoreBuiltObject(assets.back(), snapshot, "AudioMixerSnapshot", &snapshotReferences);
    }
    return true;
}
