/*
 * Carves page-rounded blocks into equal bubbles and hands them out from a free list kept inside
 * the bubbles, so allocating is a pop and freeing a push. When the list is empty, Allocate adds
 * one block. Blocks go back to the label's allocator only in DeallocateAll, which the destructor
 * also runs. Pools registered as static are deleted with the runtime global that lists them.
 */
#include "Runtime/Core/Memory/MemoryPool.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
const int kPoolPageSize = 4096;

int RoundUpToPage(int size)
{
    // Integer division drops the remainder: 5000 becomes 9095 / 4096 = 2 pages, 8192 bytes, while
    // 4096 stays 4096.
    return (size + kPoolPageSize - 1) / kPoolPageSize * kPoolPageSize;
}

struct StaticPoolList
{
    StaticPoolList() : pools(kMemPoolAlloc) {}
    ~StaticPoolList()
    {
        for (MemoryPool* pool : pools)
            PLIMO_DELETE(pool, kMemPoolAlloc);
    }
    dynamic_array<MemoryPool*> pools;
};

RuntimeRegisteredGlobal<StaticPoolList> g_StaticPools("PoolAlloc", "StaticPools",
                                                      kRuntimeGlobalCreateAtInitialization, 0, kMemPoolAlloc);
} // namespace

MemoryPool::MemoryPool(MemLabelIdentifier label, bool, const char*, int bubbleSize, int blockSize,
                       int alignment)
    : m_Blocks(label), m_FreeList(nullptr), m_MayGrow(true), m_Alignment(alignment), m_Label(label)
{
    // A free bubble stores the link to the next one in itself, so it needs room for a pointer.
    m_BubbleSize = bubbleSize < 8 ? 8 : bubbleSize;
    // A block always holds at least one bubble.
    m_BlockSize = RoundUpToPage(blockSize > m_BubbleSize ? blockSize : m_BubbleSize);
    // A remainder stays unused: 24-byte bubbles in a 4096-byte block give 170, with 16 bytes left
    // over.
    m_BubblesPerBlock = m_BlockSize / m_BubbleSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void MemoryPool::AddBlock()
{
    char* block = static_cast<char*>(AllocateWithLabel(
        static_cast<size_t>(m_BlockSize), static_cast<size_t>(m_Alignment), m_Label, kAllocateOptionMayFail));
    if (block == nullptr)
    {
        // The free list stays empty, so Allocate returns null.
        LogMessage("out of memory!", 0, "", 0, kLogModeError, 0);
        return;
    }
    m_Blocks.push_back(block);
    // Bubbles in address order; the last one continues with what was free before.
    for (int i = 0; i < m_BubblesPerBlock; ++i)
    {
        void* next =
            i + 1 < m_BubblesPerBlock ? block + static_cast<size_t>(i + 1) * m_BubbleSize : m_FreeList;
        *reinterpret_cast<void**>(block + static_cast<size_t>(i) * m_BubbleSize) = next;
    }
    m_FreeList = block;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BubbleSize))
    {
        char message[160];
        FormatBuffer(message, sizeof(message),
                     "requested larger amount than block size! requested: %d, blocksize: %d",
                     static_cast<int>(size), m_BubbleSize);
        LogMessage(message, 0, "", 0, kLogModeError, 0);
        return nullptr;
    }
    if (m_FreeList == nullptr && m_MayGrow)
        AddBlock();
    // The link is read now, because the caller's data will overwrite it.
    void* bubble = m_FreeList;
    if (bubble != nullptr)
        m_FreeList = *static_cast<void**>(bubble);
    return bubble;
}

void MemoryPool::Deallocate(void* bubble)
{
    if (bubble == nullptr)
        return;
    *static_cast<void**>(bubble) = m_FreeList;
    m_FreeList = bubble;
}

// Every bubble handed out becomes invalid, but the pool stays usable: the null free list makes the
// next Allocate add a block.
void MemoryPool::DeallocateAll()
{
    for (void* block : m_Blocks)
        FreeWithLabel(block, m_Label);
    m_Blocks.clear();
    m_FreeList = nullptr;
}

void MemoryPool::RegisterStaticPool(MemoryPool* pool)
{
    if (pool != nullptr)
        g_StaticPools.Get().pools.push_back(pool);
}
