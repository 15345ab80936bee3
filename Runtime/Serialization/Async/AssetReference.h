#pragma once

#include <cstdint>

// Counted references to objects by instance ID (animation playables hold assets this way). While an
// ID has a reference, the unused-asset collection keeps its object. Main thread only.
class AssetReferenceStorage
{
public:
    static void AddReference(int32_t instanceID);
    static void RemoveReference(int32_t instanceID);
    // 0 when the ID has no reference (or the storage does not exist).
    static int32_t GetReferenceCount(int32_t instanceID);
    static bool Exists();
};

class AssetReference
{
public:
    AssetReference() : m_InstanceID(0) {}
    explicit AssetReference(int32_t instanceID);
    AssetReference(const AssetReference& other);
    AssetReference& operator=(const AssetReference& other);
    ~AssetReference();

    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    int32_t m_InstanceID;
};
