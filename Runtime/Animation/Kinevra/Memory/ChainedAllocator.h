#pragma once

#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

namespace kinevra
{
namespace memory
{
// Hands out aligned pieces of large blocks and gives them all back at once: the memory of an asset's
// constants, which live exactly as long as the asset's current data.
class ChainedAllocator final : public Allocator
{
public:
    static constexpr uint64_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(MemLabelIdentifier label) : m_Label(label) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t align) override;
    // Pieces are never freed one by one.
    void Deallocate(void*) override {}
    // Frees every block; the next allocation starts a new chain.
    void Reset();
    // Makes a fresh block of at least size bytes current, so that a blob of that size lands in one
    // piece. Room left in the previous block is not used again. Size 0 does nothing.
    void Reserve(size_t size);

    MemLabelIdentifier GetLabel() const { return m_Label; }
    size_t GetBlockCount() const;

private:
    struct Block
    {
        Block* next;
        uintptr_t data;
        uint64_t capacity;
    };

    Block* NewBlock(uint64_t capacity, size_t align);
    void Append(Block* block);

    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    uintptr_t m_Cursor = 0;
    uint64_t m_BlockSize = kDefaultBlockSize;
    MemLabelIdentifier m_Label;
};
} // namespace memory
} // namespace kinevra
