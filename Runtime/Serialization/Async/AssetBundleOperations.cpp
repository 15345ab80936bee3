/*
 * Stores each result before the release store of the done flag, so a thread that sees IsDone true
 * also sees the result.
 */
#include "Runtime/Serialization/Async/AssetBundleOperations.h"

void AssetBundleCreateOperation::Complete(int32_t assetBundleInstanceID)
{
    m_AssetBundle = assetBundleInstanceID;
    m_Done.store(true, std::memory_order_release);
}

void AssetBundleLoadOperation::Complete(const dynamic_array<int32_t>& loadedObjects)
{
    m_LoadedObjects = loadedObjects;
    m_Done.store(true, std::memory_order_release);
}
