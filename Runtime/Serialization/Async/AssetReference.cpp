/*
 * Keeps a count per instance ID and marks each counted ID during unused-asset collection, so that
 * those objects survive it. AssetReference handles add to the count when constructed or copied and
 * take it off again when destroyed. The map lives from CreateStorage to DestroyStorage; outside
 * that time adding and removing do nothing, so a handle may outlive the storage.
 */
#include "Runtime/Serialization/Async/AssetReference.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

namespace
{
typedef dense_hash_map<int32_t, int32_t, IntegerHashFunctor, std::equal_to<int32_t>,
                       stl_allocator<std::pair<const int32_t, int32_t>, kMemAssetReference, 16>>
    ReferenceCounts;

ReferenceCounts* s_References = nullptr;

void MarkReferencedAssets(GarbageCollectorObjectMapping* collector)
{
    if (s_References == nullptr)
        return;
    for (const auto& entry : *s_References)
        GarbageCollector::MarkInstanceID(entry.first, collector);
}

void CreateStorage(void*)
{
    s_References = PLIMO_NEW(ReferenceCounts, kMemAssetReference)(0, -1);
    EngineCallbackHub::Get().collectingUnusedAssets.Register(&MarkReferencedAssets);
}

void DestroyStorage(void*)
{
    // The callback is taken off before the map it walks is freed.
    EngineCallbackHub::Get().collectingUnusedAssets.Unregister(&MarkReferencedAssets);
    PLIMO_DELETE(s_References, kMemAssetReference);
    s_References = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_StorageRegistration(&CreateStorage, &DestroyStorage, 0);
} // namespace

void AssetReferenceStorage::AddReference(int32_t instanceID)
{
    if (s_References == nullptr || instanceID == 0)
        return;
    // A new entry starts at 0, so the first reference makes it 1.
    ++(*s_References)[instanceID];
}

void AssetReferenceStorage::RemoveReference(int32_t instanceID)
{
    if (s_References == nullptr || instanceID == 0)
        return;
    auto found = s_References->find(instanceID);
    if (found == s_References->end())
        return;
    // The entry goes when its count reaches 0, because MarkReferencedAssets marks every key
    // without looking at the counts. Two references to one ID need two removals: 2, then 1, then
    // erased.
    if (--found->second <= 0)
        s_References->erase(found);
}

int32_t AssetReferenceStorage::GetReferenceCount(int32_t instanceID)
{
    if (s_References == nullptr || instanceID == 0)
        return 0;
    const auto found = s_References->find(instanceID);
    return found != s_References->end() ? found->second : 0;
}

bool AssetReferenceStorage::Exists()
{
    return s_References != nullptr;
}

AssetReference::AssetReference(int32_t instanceID) : m_InstanceID(instanceID)
{
    if (m_InstanceID != 0)
        AssetReferenceStorage::AddReference(m_InstanceID);
}

AssetReference::AssetReference(const AssetReference& other) : m_InstanceID(other.m_InstanceID)
{
    if (m_InstanceID != 0)
        AssetReferenceStorage::AddReference(m_InstanceID);
}

AssetReference& AssetReference::operator=(const AssetReference& other)
{
    // Equal IDs leave early: the count already covers this handle, and removing first could take
    // it from 1 to 0 and erase the entry for nothing.
    if (this == &other || m_InstanceID == other.m_InstanceID)
        return *this;
    if (m_InstanceID != 0)
        AssetReferenceStorage::RemoveReference(m_InstanceID);
    m_InstanceID = other.m_InstanceID;
    if (m_InstanceID != 0)
        AssetReferenceStorage::AddReference(m_InstanceID);
    return *this;
}

AssetReference::~AssetReference()
{
    if (m_InstanceID != 0)
        AssetReferenceStorage::RemoveReference(m_InstanceID);
}
