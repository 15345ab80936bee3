#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <map>

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;
    uint8_t flag = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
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
    typedef dynamic_array<core::string> StringList;
    typedef dynamic_array<SortingLayerEntry> SortingLayerList;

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

    // Stored: the user tags, the 32 layer names and the sorting layers. Reading starts from the
    // defaults; stored names never replace the built-in tags and layers.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    typedef std::map<core::string, uint32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, uint32_t>, kMemDefault, 16>>
        NameToValue;
    typedef std::map<uint32_t, core::string, std::less<uint32_t>,
                     stl_allocator<std::pair<const uint32_t, core::string>, kMemDefault, 16>>
        ValueToName;

    template <class TransferFunction>
    void TransferLayers(TransferFunction& transfer);
    // The user tag names in value order, empty ones left out when asked.
    void GetUserTagsForWrite(StringList& tags, bool leaveOutEmpty) const;
    void FinishSortingLayers();

    NameToValue m_TagNames;
    ValueToName m_TagValues;
    NameToValue m_LayerNamesByName;
    core::string m_LayerNames[kLayerCount];
    SortingLayerList m_SortingLayers;
    int32_t m_DefaultSortingLayer;
};

TagManager* GetTagManager();
