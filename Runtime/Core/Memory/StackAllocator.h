#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// A per-thread stack of temporary allocations in one system block. Allocation bumps a pointer past a
// 16-byte header; freeing the top pops it together with every freed allocation directly below it.
// What does not fit goes to the overflow label's allocator. Used by one thread only, so no lock.
class LabelledMemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    // Overflow goes to the given manager's allocator for the label; the process-wide one by default.
    StackAllocator(size_t blockSize, MemLabelIdentifier overflowLabel, const char* name,
                   LabelledMemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;
    void PerFrameUpkeep(bool cleanup) override;

    // Whether the pointer lies in this stack's block, live or not.
    bool IsInBlock(const void* p) const
    {
        const char* c = static_cast<const char*>(p);
        return c >= m_Block && c < m_Block + m_BlockSize;
    }
    bool IsEmpty() const { return m_Top == nullptr; }
    size_t GetStackBlockSize() const { return m_BlockSize; }
    MemLabelIdentifier GetOverflowLabel() const { return m_OverflowLabel; }
    BaseAllocator* GetOverflowAllocator() const;
    // The requested size of a live allocation of this stack.
    static size_t GetAllocationSize(const void* p);

private:
    char* GetEndOfTop() const;
    void Pop();

    char* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredSize;
    MemLabelIdentifier m_OverflowLabel;
    LabelledMemoryManager* m_Manager;
    char* m_Top = nullptr;
};
