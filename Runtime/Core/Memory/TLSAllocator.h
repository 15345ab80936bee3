#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <pthread.h>

// The process-wide front for temporary allocations: each engine thread registers its own per-thread
// allocator, and every request is served by the calling thread's one without locking. Threads
// without one get null, which the memory manager sends on to the overflow label.
// Instantiated for StackAllocator only (in TLSAllocator.cpp).
template <class PerThreadAllocator>
class TLSAllocator final : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;
    bool IsUsableOnThread() const override { return GetThreadAllocator() != nullptr; }
    bool VerifyHeap() override { return true; }

    uint64_t GetUsedBytes() const override;
    uint64_t GetReservedBytes() const override;
    uint64_t GetOverheadBytes() const override;

    // Takes the calling thread's allocator; its record must come from label kMemManager, which
    // ReleaseForThread frees it with.
    void PrepareForThread(BaseAllocator* perThreadAllocator) override;
    void ReleaseForThread() override;
    void PerFrameUpkeep(bool cleanup) override;

    PerThreadAllocator* GetThreadAllocator() const
    {
        return static_cast<PerThreadAllocator*>(pthread_getspecific(m_ThreadKey));
    }

private:
    PerThreadAllocator* FindOtherThreadOwner(const void* p, const PerThreadAllocator* own) const;
    void ReportFreedOnWrongThread() const;
    template <typename Getter>
    uint64_t SumOverThreads(Getter getter) const;

    pthread_key_t m_ThreadKey;
    mutable Mutex m_TableMutex;
    PerThreadAllocator* m_Table[kMaxThreads];
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
