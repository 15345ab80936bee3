/*
 * Hands out view identifiers from numbered batches and tells which player owns one. Batch b covers
 * m_BatchSize identifiers from b * m_BatchSize, so with a size of 100 batch 3 is 300 to 399.
 * AllocateBatchForPlayer records owners, while AddBatch supplies the ranges TakeID draws from;
 * Initialize must come first, as it sets the size.
 */
#include "Runtime/Networking/Legacy/ViewIDBatchPool.h"

#include "Runtime/Core/Memory/MemoryManager.h"

ViewIDBatchPool::ViewIDBatchPool() : m_BatchOwners(kMemNetwork), m_OwnBatches(kMemNetwork), m_FreeRanges(kMemNetwork)
{
}

void ViewIDBatchPool::Initialize(uint32_t batchSize, uint32_t minimumAvailable, int32_t serverIndex, int32_t ownIndex)
{
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerIndex = serverIndex;
    m_OwnIndex = ownIndex;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_Requested = 0;
}

void ViewIDBatchPool::AddBatch(uint32_t batchIndex)
{
    m_OwnBatches.push_back(batchIndex);
    m_FreeRanges.push_back(Range{batchIndex * m_BatchSize, m_BatchSize});
}

uint32_t ViewIDBatchPool::AllocateBatchForPlayer(int32_t player)
{
    m_BatchOwners.push_back(player);
    return uint32_t(m_BatchOwners.size() - 1);
}

int32_t ViewIDBatchPool::GetOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == NetworkViewID::kSceneObject)
        return m_ServerIndex;
    // With size 100, id 342 falls in batch 3. A pool without batches of its own looks the owner
    // up, giving -1 for an unrecorded batch; otherwise any batch not its own is put down to the
    // server.
    const uint32_t batch = m_BatchSize != 0 ? viewID.id / m_BatchSize : 0;
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    for (uint32_t own : m_OwnBatches)
        if (own == batch)
            return m_OwnIndex;
    return m_ServerIndex;
}

bool ViewIDBatchPool::TakeID(uint32_t& id)
{
    // Used-up ranges are dropped only here, on the next call, so ranges are spent in the order
    // they were added.
    while (!m_FreeRanges.empty() && m_FreeRanges[0].count == 0)
        m_FreeRanges.erase(m_FreeRanges.begin());
    if (m_FreeRanges.empty())
        return false;
    Range& range = m_FreeRanges[0];
    id = range.first++;
    --range.count;
    return true;
}

uint32_t ViewIDBatchPool::GetAvailable() const
{
    uint32_t available = 0;
    for (const Range& range : m_FreeRanges)
        available += range.count;
    return available;
}
