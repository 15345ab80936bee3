#pragma once

#include "Runtime/Core/Memory/AddressRegistry.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"

// The system heap as an engine allocator: plain malloc blocks with no header, serving global
// new/delete. The C library cannot tell its own blocks from foreign pointers safely, so live blocks
// are kept in an address registry for an exact ownership test. Keeps no statistics.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}
    ~IphoneNewLabelAllocator() override = default;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;

private:
    bool Forget(void* p);

    mutable HeapLock m_Lock;
    AddressRegistry m_Registry;
};
