#include "Runtime/Core/Memory/BaseAllocator.h"

#include <atomic>
#include <cstring>

namespace
{
// Serial numbers start above the range the manager reserves for its own bookkeeping.
std::atomic<int> s_NextSerialNumber{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_SerialNumber(s_NextSerialNumber.fetch_add(1) + 1)
{
}

void* BaseAllocator::MoveToNewBlock(void* p, size_t oldSize, size_t size, size_t alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

bool BaseAllocator::DeallocateIfOwned(void* p)
{
    if (!Owns(p))
        return false;
    Deallocate(p);
    return true;
}
