#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
void* SystemAllocate(size_t size, size_t alignment)
{
    // malloc already gives the alignment of max_align_t; posix_memalign only for stricter ones.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}
} // namespace

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* p = SystemAllocate(size, alignment);
    if (p == nullptr)
        return nullptr;
    HeapLock::AutoLock lock(m_Lock);
    if (!m_Registry.Add(p))
    {
        std::free(p);
        return nullptr;
    }
    return p;
}

bool IphoneNewLabelAllocator::Forget(void* p)
{
    HeapLock::AutoLock lock(m_Lock);
    return m_Registry.Remove(p);
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    // A pointer the system heap does not know is neither copied nor freed.
    const bool known = p != nullptr && Owns(p);
    if (alignment > 8 || !known)
    {
        void* q = Allocate(size, alignment);
        if (q == nullptr)
            return nullptr;
        if (known && Forget(p))
        {
            const size_t oldSize = malloc_usable_size(p);
            std::memcpy(q, p, oldSize < size ? oldSize : size);
            std::free(p);
        }
        return q;
    }

    // realloc may hand the old address to another thread at once, so it leaves the registry first
    // and comes back if the system refuses.
    Forget(p);
    void* q = std::realloc(p, size);
    HeapLock::AutoLock lock(m_Lock);
    m_Registry.Add(q != nullptr ? q : p);
    return q;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Forget(p);
    std::free(p);
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* p)
{
    if (p == nullptr || !Forget(p))
        return false;
    std::free(p);
    return true;
}

bool IphoneNewLabelAllocator::Owns(const void* p) const
{
    if (p == nullptr)
        return false;
    HeapLock::AutoLock lock(m_Lock);
    return m_Registry.Contains(p);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* p) const
{
    return p == nullptr ? 0 : malloc_usable_size(const_cast<void*>(p));
}
