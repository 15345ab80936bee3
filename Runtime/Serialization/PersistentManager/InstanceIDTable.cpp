/*
 * Maps instance IDs to file object keys and back through two hash maps that FindOrAllocate and
 * Forget change together. While a preallocated range is open, identifiers inside it are turned
 * into IDs by arithmetic and take up no map entries. New IDs and new ranges both start two above
 * m_HighestInstanceID, which is not lowered by Forget or by closing a range, so their IDs are not
 * handed out again.
 */
#include "Runtime/Serialization/PersistentManager/InstanceIDTable.h"

#include <limits>

namespace
{
constexpr int64_t kLargestInstanceID = std::numeric_limits<int32_t>::max() - 1;
}

InstanceIDTable::InstanceIDTable() = default;

bool InstanceIDTable::Lookup(int32_t instanceID, FileObjectKey* key) const
{
    // With a range from 102 to 110, ID 106 gives local identifier (106 - 102) / 2 = 2, while 105
    // is off the step of two and goes to the map.
    if (m_RangeFileIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast &&
        (static_cast<int64_t>(instanceID) - m_RangeFirst) % 2 == 0)
    {
        key->fileIndex = m_RangeFileIndex;
        key->localIdentifier = (static_cast<int64_t>(instanceID) - m_RangeFirst) / 2;
        return true;
    }
    const auto found = m_IDToKey.find(instanceID);
    if (found == m_IDToKey.end())
    {
        *key = FileObjectKey();
        return false;
    }
    *key = found->second;
    return true;
}

int32_t InstanceIDTable::FindOrAllocate(const FileObjectKey& key)
{
    if (key.fileIndex == -1)
        return 0;
    // Only identifiers inside the reserved block come from it; negative or larger ones would land on
    // IDs that belong to other objects.
    if (m_RangeFileIndex != -1 && key.fileIndex == m_RangeFileIndex && key.localIdentifier >= 0 &&
        key.localIdentifier <= (static_cast<int64_t>(m_RangeLast) - m_RangeFirst) / 2)
        return static_cast<int32_t>(m_RangeFirst + 2 * key.localIdentifier);

    const auto found = m_KeyToID.find(key);
    if (found != m_KeyToID.end())
        return found->second;
    if (m_HighestInstanceID > kLargestInstanceID - 2)
        return 0;
    const int32_t instanceID = m_HighestInstanceID + 2;
    m_HighestInstanceID = instanceID;
    m_KeyToID.emplace(key, instanceID);
    m_IDToKey.emplace(instanceID, key);
    return instanceID;
}

void InstanceIDTable::Forget(int32_t instanceID)
{
    const auto found = m_IDToKey.find(instanceID);
    if (found == m_IDToKey.end())
        return;
    m_KeyToID.erase(found->second);
    m_IDToKey.erase(found);
}

bool InstanceIDTable::OpenPreallocatedRange(int32_t fileIndex, int64_t largestLocalIdentifier)
{
    const int64_t largest = largestLocalIdentifier > 0 ? largestLocalIdentifier : 0;
    const int64_t first = static_cast<int64_t>(m_HighestInstanceID) + 2;
    // Halving the room that is left, instead of doubling the identifier, keeps a huge value from
    // overflowing. On failure the table is unchanged.
    if (fileIndex < 0 || largest > (kLargestInstanceID - first) / 2)
        return false;
    const int64_t last = first + 2 * largest;
    m_RangeFirst = static_cast<int32_t>(first);
    m_RangeLast = static_cast<int32_t>(last);
    m_HighestInstanceID = m_RangeLast;
    m_RangeFileIndex = fileIndex;
    return true;
}

void InstanceIDTable::ClosePreallocatedRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFileIndex = -1;
}
