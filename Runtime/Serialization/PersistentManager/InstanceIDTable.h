#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstdint>
#include <map>

// The file-side identity of a persistent object: the global index of its file and its local
// identifier there. Ordered by file, then identifier.
struct FileObjectKey
{
    int32_t fileIndex = -1;
    int64_t localIdentifier = 0;

    friend bool operator<(const FileObjectKey& a, const FileObjectKey& b)
    {
        return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.localIdentifier < b.localIdentifier;
    }
    friend bool operator==(const FileObjectKey& a, const FileObjectKey& b)
    {
        return a.fileIndex == b.fileIndex && a.localIdentifier == b.localIdentifier;
    }
};

// Both directions between instance IDs and file keys. The IDs handed out are positive and even, so
// they never meet the negative IDs of objects made at run time. Callers hold the manager mutex.
class InstanceIDTable
{
public:
    InstanceIDTable();

    bool Lookup(int32_t instanceID, FileObjectKey* key) const;
    // 0 for file index -1, and for a key that no ID is left for.
    int32_t FindOrAllocate(const FileObjectKey& key);
    void Forget(int32_t instanceID);

    // Reserves the IDs of local identifiers 0..largest of one file, loaded whole: ID = first + 2 * n. False
    // (and no range) when the block would not fit in the positive ID space.
    bool OpenPreallocatedRange(int32_t fileIndex, int64_t largestLocalIdentifier);
    void ClosePreallocatedRange();
    bool IsPreallocatedRangeOpen() const { return m_RangeFileIndex != -1; }
    int32_t GetPreallocatedFileIndex() const { return m_RangeFileIndex; }

    int32_t GetHighestInstanceID() const { return m_HighestInstanceID; }
    size_t GetMappedCount() const { return m_IDToKey.size(); }

private:
    typedef std::map<int32_t, FileObjectKey, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, FileObjectKey>, kMemSerialization, 16>>
        IDToKeyMap;
    typedef std::map<FileObjectKey, int32_t, std::less<FileObjectKey>,
                     stl_allocator<std::pair<const FileObjectKey, int32_t>, kMemSerialization, 16>>
        KeyToIDMap;

    IDToKeyMap m_IDToKey;
    KeyToIDMap m_KeyToID;
    int32_t m_HighestInstanceID = 0;
    int32_t m_RangeFirst = 0;
    int32_t m_RangeLast = 0;
    int32_t m_RangeFileIndex = -1;
};
