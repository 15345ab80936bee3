#include "Runtime/Core/Memory/BaseAllocator.h"

#include <atomic>

namespace
{
// Serial numbers start above the range the manager reserves for its own bookkeeping.
std::atomic<int> s_NextSerialNumber{16};
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_SerialNumber(s_NextSerialNumber.fetch_add(1) + 1)
{
}

bool BaseAllocator::DeallocateIfOwned(void* p)
{
    if (!Owns(p))
        return false;
    Deallocate(p);
    return true;
}
