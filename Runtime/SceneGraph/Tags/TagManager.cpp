/*
 * Maps tag, layer and sorting-layer numbers to names and back, and moves the project's own names
 * through a transfer. The constructor and each read begin with ResetDefaults, which empties the
 * tables and enters the built-ins through AddTagName and SetLayerName, the same methods that later
 * take the stored names. Neither method overwrites an entry, so the built-ins have to go in first.
 * After a read, FinishSortingLayers makes sure that the default sorting layer exists and notes its
 * position.
 */
#include "Runtime/SceneGraph/Tags/TagManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"

#include <algorithm>
#include <cstdio>

PLIMO_REGISTER_CLASS(TagManager, 78, .flags1 = 1);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(TagManager)

namespace
{
struct BuiltinName
{
    uint32_t value;
    const char* name;
};

// The values are written out because they are not positions: 4 is not used, and 7 stands before 6.
const BuiltinName kBuiltinTags[] = {
    {0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
    {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};

// Indices 3, 6 and 7 have no built-in name; user layers begin at 8.
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};

void LogAlreadyRegistered(const char* prefix, const char* name, int32_t instanceID)
{
    core::string message(prefix, kMemTempAlloc);
    message += name;
    message += " already registered";
    // The text goes through "%s" so that a percent sign in a name is not read as a format.
    LogReport(kLogModeLog, instanceID, "%s", message.c_str());
}
} // namespace

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetGameManager(kTagManager));
}

TagManager::TagManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(label), m_DefaultSortingLayer(0)
{
    // Virtual, but called from a constructor it runs this class's version.
    ResetDefaults();
}

TagManager::~TagManager() = default;

void TagManager::ResetDefaults()
{
    // The tables must be empty before the built-ins are added, or each of them would meet its old
    // entry and be logged as a duplicate.
    m_TagNames.clear();
    m_TagValues.clear();
    m_LayerNamesByName.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();

    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayer = 0;

    for (const BuiltinName& tag : kBuiltinTags)
        AddTagName(tag.value, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        SetLayerName(layer.value, layer.name);
}

int32_t TagManager::TagFromName(const char* name) const
{
    const auto it = m_TagNames.find(core::string(name != nullptr ? name : "", kMemTempAlloc));
    // -1 marks an unknown name; 0 cannot, as it is the value of "Untagged".
    return it != m_TagNames.end() ? static_cast<int32_t>(it->second) : -1;
}

core::string TagManager::NameOfTag(uint32_t tag) const
{
    const auto it = m_TagValues.find(tag);
    return it != m_TagValues.end() ? it->second : core::string();
}

core::string TagManager::NameOfLayer(uint32_t index) const
{
    if (index >= kLayerCount)
    {
        LogReport(kLogModeError, GetInstanceID(), "Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[index];
}

void TagManager::AddTagName(uint32_t tag, const char* name)
{
    const core::string text(name != nullptr ? name : "");
    // The first value registered for a name stays. A user tag "Player" at 20000 is logged,
    // TagFromName still gives 6, and NameOfTag(20000) gives "Player". Repeated empty names are
    // expected and not logged here.
    if (!m_TagNames.emplace(text, tag).second && !text.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", text.c_str(), GetInstanceID());
    if (!m_TagValues.emplace(tag, text).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", text.c_str(), GetInstanceID());
}

void TagManager::SetLayerName(uint32_t index, const char* name)
{
    if (index >= kLayerCount)
        return;
    const core::string text(name != nullptr ? name : "");
    if (!m_LayerNamesByName.emplace(text, index).second && !text.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", text.c_str(), GetInstanceID());
    // A named layer keeps its name; only an unnamed index accepts a new one.
    if (!m_LayerNames[index].empty())
    {
        LogAlreadyRegistered("Default GameObject BitMask for name: ", text.c_str(), GetInstanceID());
        return;
    }
    m_LayerNames[index] = text;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        // ID 0 identifies the default layer, whatever its name or position.
        if (entry.uniqueID == 0)
            return;
    }
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultSortingLayer = 0;
}

void TagManager::FinishSortingLayers()
{
    EnsureDefaultSortingLayer();
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        // The default layer need not come first: IDs 5, 0, 9 give index 1.
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayer = static_cast<int32_t>(i);
            break;
        }
    }
}

void TagManager::GetUserTagsForWrite(StringList& tags, bool leaveOutEmpty) const
{
    // Every user tag is written, also past 30000: reading numbers tags by position without a limit, so a
    // cap here would drop tags the project holds.
    for (auto it = m_TagValues.lower_bound(kFirstUserTag); it != m_TagValues.end(); ++it)
    {
        if (leaveOutEmpty && it->second.empty())
            continue;
        tags.push_back(it->second);
    }
}

template <class TransferFunction>
void TagManager::TransferLayers(TransferFunction& transfer)
{
    // The oldest layout stores one field per layer; only the user layers are taken from it.
    if (transfer.IsVersionEqual(1))
    {
        char field[32];
        core::string name(kMemTempAlloc);
        for (uint32_t i = 0; i < kLayerCount; ++i)
        {
            std::snprintf(field, sizeof(field), i < kFirstUserLayer ? "Builtin Layer %u" : "User Layer %u",
                          i);
            name.clear();
            transfer.Transfer(name, field);
            if (i >= kFirstUserLayer && transfer.DidReadLastField())
                SetLayerName(i, name.c_str());
        }
        return;
    }

    StringList layers(kMemTempAlloc);
    for (const core::string& layer : m_LayerNames)
        layers.push_back(layer);
    // Writing stores all 32 names, built-in ones included; reading skips the first eight.
    transfer.Transfer(layers, "layers");
    if (!transfer.IsReading())
        return;
    // A shorter list leaves the remaining layers unnamed, and entries past 32 are ignored.
    const size_t end = std::min<size_t>(layers.size(), kLayerCount);
    for (size_t i = kFirstUserLayer; i < end; ++i)
        SetLayerName(static_cast<uint32_t>(i), layers[i].c_str());
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    // Names only: a reference remap has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    // Without this reset, names from an earlier read would survive and block the new ones.
    if (transfer.IsReading())
        ResetDefaults();

    StringList tags(kMemTempAlloc);
    if (!transfer.IsReading())
        GetUserTagsForWrite(tags, (transfer.GetFlags() & kReadWriteFromSerializedFile) != 0);
    transfer.Transfer(tags, "tags");
    if (transfer.IsReading() && transfer.DidReadLastField())
    {
        // The position gives the value: the third entry becomes tag 20002.
        for (size_t i = 0; i < tags.size(); ++i)
            AddTagName(kFirstUserTag + static_cast<uint32_t>(i), tags[i].c_str());
    }

    TransferLayers(transfer);

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if (transfer.IsReading())
        FinishSortingLayers();
}
