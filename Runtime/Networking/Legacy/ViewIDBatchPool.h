#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstdint>

// Who owns an allocated view ID: view IDs are handed out in batches, the server records which player
// each batch went to and a client keeps the batches it received as free ranges to allocate from.
class ViewIDBatchPool
{
public:
    struct Range
    {
        uint32_t first;
        uint32_t count;
    };

    ViewIDBatchPool();
    void Initialize(uint32_t batchSize, uint32_t minimumAvailable, int32_t serverIndex, int32_t ownIndex);
    // A batch received from the server (client side).
    void AddBatch(uint32_t batchIndex);
    // The next batch, now the player's (server side).
    uint32_t AllocateBatchForPlayer(int32_t player);
    int32_t GetOwner(const NetworkViewID& viewID) const;
    bool IsMine(const NetworkViewID& viewID) const { return GetOwner(viewID) == m_OwnIndex; }
    // IDs the server takes for itself from batches it owns: free, but not a client's own batch.
    void AddFreeRange(uint32_t first, uint32_t count) { m_FreeRanges.push_back(Range{first, count}); }
    // One ID from the free ranges; false when none is left.
    bool TakeID(uint32_t& id);
    uint32_t GetAvailable() const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumAvailable() const { return m_MinimumAvailable; }
    int32_t GetOwnIndex() const { return m_OwnIndex; }
    int32_t GetServerIndex() const { return m_ServerIndex; }
    const dynamic_array<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const dynamic_array<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
    const dynamic_array<Range>& GetFreeRanges() const { return m_FreeRanges; }
    uint32_t m_Requested = 0;

private:
    dynamic_array<int32_t> m_BatchOwners;
    dynamic_array<uint32_t> m_OwnBatches;
    dynamic_array<Range> m_FreeRanges;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinimumAvailable = 100;
    int32_t m_OwnIndex = -1;
    int32_t m_ServerIndex = 0;
};
