#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/Core/Threads/AtomicStack.h"

#include <cstdint>

class Playable;

// One port of a playable: the weight and the playable on the other side (null for an empty port).
struct ConnectionEntry
{
    float weight;
    Playable* source;
};

// An output port claimed by a playable output rather than by another playable.
inline Playable* const kOutputClaimedMarker = reinterpret_cast<Playable*>(static_cast<uintptr_t>(2));

// The inputs and outputs of one playable. Blocks come in five capacity classes (4 << level entries)
// and are recycled, so that creating and connecting playables during play allocates only when a class
// ran dry.
struct ConnectionBlock : AtomicNode
{
    ConnectionBlock();

    dynamic_array<ConnectionEntry> inputs;
    dynamic_array<ConnectionEntry> outputs;
    int32_t level;
};

enum
{
    kConnectionBlockLevels = 5,
    kConnectionBlockTopLevel = kConnectionBlockLevels - 1,
};

// Lock-free free lists per level: playables of multithreaded graphs may take blocks on job threads.
// A level that ran dry is doubled by the next refill, which the director runs once per frame outside
// any evaluation.
class ConnectionBlockPool
{
public:
    ConnectionBlock* Acquire(int32_t level);
    void Release(ConnectionBlock* block);
    void Refill();
    // Frees every pooled block and forgets the counts (director shutdown).
    void FreePooled();

    uint32_t GetCreatedCount(int32_t level) const { return __atomic_load_n(&m_Created[level], __ATOMIC_RELAXED); }
    uint32_t GetInUseCount(int32_t level) const { return __atomic_load_n(&m_InUse[level], __ATOMIC_RELAXED); }
    bool NeedsRefill() const { return __atomic_load_n(&m_NeedsRefill, __ATOMIC_ACQUIRE); }

private:
    ConnectionBlock* Create(int32_t level);

    AtomicStack m_Free[kConnectionBlockLevels];
    uint32_t m_Created[kConnectionBlockLevels] = {};
    uint32_t m_InUse[kConnectionBlockLevels] = {};
    bool m_NeedsRefill = false;
    float m_GrowthFactor = 1.0f;
};

ConnectionBlockPool& GetConnectionBlockPool();

// Replaces a full block by one of the next level with the same entries, or doubles a top-level
// block in place. The old block goes back to its pool.
ConnectionBlock* GrowConnectionBlock(ConnectionBlock* block);
