#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <map>
#include <vector>

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;
    uint8_t flag = 0;
};

enum : uint32_t
{
    kFirstUserTag = 20000,
    kLayerCount = 32,
    kFirstUserLayer = 8,
};

// Names of tags, layers and sorting layers; game objects keep only the numbers.
class TagManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
public:
    typedef std::vector<core::string, stl_allocator<core::string, kMemDefault, 16>> StringList;
    typedef std::vector<SortingLayerEntry, stl_allocator<SortingLayerEntry, kMemDefault, 16>>
        SortingLayerList;

    TagManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TagManager() override;

    void ResetDefaults() override;

    int32_t TagFromName(const char* name) const;
    core::string NameOfTag(uint32_t tag) const;
    core::string NameOfLayer(uint32_t index) const;
    void AddTagName(uint32_t tag, const char* name);
    void SetLayerName(uint32_t index, const char* name);
    void EnsureDefaultSortingLayer();

    const SortingLayerList& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayer; }

    // What the serialized form holds, for the transfer back ends of the loading layer.
    // Writing: the user tag names in value order, empty ones left out when asked.
    void GetUserTagsForWrite(StringList& tags, bool leaveOutEmpty) const;
    void GetLayerNames(StringList& layers) const;
    // Reading: the defaults, then the stored user tags, layers (user range only) and sorting layers.
    void ReadSerializedData(const StringList* tags, const StringList* layers,
                            SortingLayerList* sortingLayers);
    // Reading the oldest layout: one field per user layer; null where a field is missing.
    void ReadVersion1UserLayers(const char* const* userLayerNames);

private:
    typedef std::map<core::string, uint32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, uint32_t>, kMemDefault, 16>>
        NameToValue;
    typedef std::map<uint32_t, core::string, std::less<uint32_t>,
                     stl_allocator<std::pair<const uint32_t, core::string>, kMemDefault, 16>>
        ValueToName;

    void FinishSortingLayers();

    NameToValue m_TagNames;
    ValueToName m_TagValues;
    NameToValue m_LayerNamesByName;
    core::string m_LayerNames[kLayerCount];
    SortingLayerList m_SortingLayers;
    int32_t m_DefaultSortingLayer;
};

TagManager* GetTagManager();
