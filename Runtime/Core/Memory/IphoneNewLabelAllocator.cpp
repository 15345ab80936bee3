#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
void* SystemAllocate(size_t size, size_t alignment)
{
    if (alignment <= 8)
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
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Registry.Add(p))
    {
        std::free(p);
        return nullptr;
    }
    return p;
}

bool IphoneNewLabelAllocator::Forget(void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Registry.Contains(p))
        return false;
    m_Registry.Remove(p);
    return true;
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
    Mutex::AutoLock lock(m_Mutex);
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
    Mutex::AutoLock lock(m_Mutex);
    return m_Registry.Contains(p);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* p) const
{
    return p == nullptr ? 0 : malloc_usable_size(const_cast<void*>(p));
}
