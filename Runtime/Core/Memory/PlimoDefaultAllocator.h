#pragma once

#include "Runtime/Core/Memory/AddressRegistry.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"

// The engine's general heap: system blocks with an aligned header, recorded in an exact address
// registry so that ownership can be answered for any pointer.
template <typename LLAllocator>
class PlimoDefaultAllocator : public BaseAllocator
{
public:
    explicit PlimoDefaultAllocator(const char* name);
    ~PlimoDefaultAllocator() override = default;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;

private:
    // Per-block bookkeeping beyond the requested size: the header and the worst-case alignment slack.
    static constexpr uint64_t kBlockOverhead = 23;

    void RegisterBlock(void* p, size_t size);
    void UnregisterBlock(void* p, size_t size);

    mutable HeapLock m_Lock;
    AddressRegistry m_Registry;
};
