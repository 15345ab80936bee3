/*
 * Recycles the port arrays of playables through one free list per capacity class. Acquire pops a
 * block or creates one when the list is empty, which also flags the pool for Refill; Release
 * empties the block and pushes it back. Growing moves a playable's entries to a block one level
 * up.
 */
#include "Runtime/Animation/Playables/ConnectionBlock.h"

#include "Runtime/Core/Memory/MemoryManager.h"

ConnectionBlock::ConnectionBlock() : inputs(kMemDirector), outputs(kMemDirector), level(0)
{
    _next = nullptr;
}

ConnectionBlock* ConnectionBlockPool::Create(int32_t level)
{
    ConnectionBlock* block = PLIMO_NEW(ConnectionBlock, kMemDirector)();
    block->level = level;
    // Level 0 holds 4 entries, level 2 holds 16 and the top level, 4, holds 64.
    const size_t capacity = size_t(4) << level;
    block->inputs.reserve(capacity);
    block->outputs.reserve(capacity);
    __atomic_add_fetch(&m_Created[level], 1, __ATOMIC_RELAXED);
    return block;
}

ConnectionBlock* ConnectionBlockPool::Acquire(int32_t level)
{
    ConnectionBlock* block = static_cast<ConnectionBlock*>(m_Free[level].Pop());
    if (block == nullptr)
    {
        block = Create(level);
        __atomic_store_n(&m_NeedsRefill, true, __ATOMIC_RELEASE);
    }
    block->SetNext(nullptr);
    __atomic_add_fetch(&m_InUse[level], 1, __ATOMIC_RELAXED);
    return block;
}

void ConnectionBlockPool::Release(ConnectionBlock* block)
{
    block->inputs.clear();
    block->outputs.clear();
    __atomic_sub_fetch(&m_InUse[block->level], 1, __ATOMIC_RELAXED);
    // The push comes last: from then on another thread may pop the block and fill it.
    m_Free[block->level].Push(block);
}

void ConnectionBlockPool::Refill()
{
    if (!NeedsRefill())
        return;
    for (int32_t level = 0; level < kConnectionBlockLevels; ++level)
    {
        const uint32_t total = GetCreatedCount(level);
        // Levels never used, or with blocks still free, are left alone.
        if (total == 0 || !m_Free[level].IsEmpty())
            continue;
        // At the growth factor of 1, a dry level with 3 created blocks gets 3 more.
        const uint32_t count = static_cast<uint32_t>(static_cast<float>(total) * m_GrowthFactor);
        for (uint32_t i = 0; i < count; ++i)
            m_Free[level].Push(Create(level));
    }
    __atomic_store_n(&m_NeedsRefill, false, __ATOMIC_RELEASE);
}

void ConnectionBlockPool::FreePooled()
{
    for (int32_t level = 0; level < kConnectionBlockLevels; ++level)
    {
        while (AtomicNode* node = m_Free[level].Pop())
        {
            // Only pooled blocks are freed and subtracted, so blocks still held by playables stay
            // counted.
            PLIMO_DELETE(static_cast<ConnectionBlock*>(node), kMemDirector);
            __atomic_sub_fetch(&m_Created[level], 1, __ATOMIC_RELAXED);
        }
    }
    __atomic_store_n(&m_NeedsRefill, false, __ATOMIC_RELEASE);
}

ConnectionBlockPool& GetConnectionBlockPool()
{
    static ConnectionBlockPool pool;
    return pool;
}

ConnectionBlock* GrowConnectionBlock(ConnectionBlock* block)
{
    // No class lies above this one, so the block keeps its address and doubles, from 64 to 128
    // entries the first time.
    if (block->level >= kConnectionBlockTopLevel)
    {
        block->inputs.reserve(block->inputs.capacity() * 2);
        block->outputs.reserve(block->outputs.capacity() * 2);
        return block;
    }
    ConnectionBlockPool& pool = GetConnectionBlockPool();
    ConnectionBlock* grown = pool.Acquire(block->level + 1);
    grown->inputs.assign(block->inputs.begin(), block->inputs.end());
    grown->outputs.assign(block->outputs.begin(), block->outputs.end());
    // The entries are copied by now. The caller has to continue with the returned pointer, since
    // the old block may be handed out again at once.
    pool.Release(block);
    return grown;
}
