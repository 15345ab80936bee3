/*
 * Routes temporary allocations to the calling thread's own stack allocator, found through a
 * pthread key. A table guarded by a mutex lists the allocators for work that crosses threads:
 * adding up statistics and recognising a block that belongs to another thread's stack. A thread
 * calls PrepareForThread before it allocates and ReleaseForThread before it ends. A stack pointer
 * freed on another thread is reported and left alone.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<int> s_TLSAllocatorInstances{0};
} // namespace

// The key has no destructor callback, so a thread that ends does not release its allocator by
// itself; ReleaseForThread does that.
template <class T>
TLSAllocator<T>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the count before this instance, so the first sees 0 and a second one logs.
    if (s_TLSAllocatorInstances.fetch_add(1) >= 1)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "",
                   0, kLogModeError, 0);
    // Each instance has its own key, so a second front (tests, a second manager) still works.
    if (pthread_key_create(&m_ThreadKey, nullptr) != 0)
        LogMessage("TLS allocator could not create its thread key", 0, "", 0, kLogModeError, 0);
    std::memset(m_Table, 0, sizeof(m_Table));
}

// Deleting the key frees no per-thread allocator; each thread has to release its own first.
template <class T>
TLSAllocator<T>::~TLSAllocator()
{
    pthread_key_delete(m_ThreadKey);
    s_TLSAllocatorInstances.fetch_sub(1);
}

template <class T>
T* TLSAllocator<T>::FindOtherThreadOwner(const void* p, const T* own) const
{
    // The lock keeps the listed allocators alive and their block bounds steady during the search.
    // Callers use the result only as a yes or no, since the allocator may be released once the
    // lock is gone.
    Mutex::AutoLock lock(m_TableMutex);
    for (T* allocator : m_Table)
        if (allocator != nullptr && allocator != own && allocator->IsInBlock(p))
            return allocator;
    return nullptr;
}

template <class T>
void TLSAllocator<T>::ReportFreedOnWrongThread() const
{
    LogMessage(
        "A temporary allocation was freed or reallocated on a thread other than the one that allocated "
        "it; it is left to its own thread's stack.",
        0, "", 0, kLogModeError, 0);
}

template <class T>
void* TLSAllocator<T>::Allocate(size_t size, size_t alignment)
{
    T* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template <class T>
void* TLSAllocator<T>::Reallocate(void* p, size_t size, size_t alignment)
{
    T* allocator = GetThreadAllocator();
    // A pointer into this thread's own block skips the search and its lock. An overflow pointer is
    // searched for, not found, and passed on to the stack, which hands it to its overflow
    // allocator.
    if (p != nullptr && (allocator == nullptr || !allocator->IsInBlock(p)))
    {
        // Another thread's stack block must not be resized or freed from here, and no heap may see
        // it either: copy it into a block of this thread and leave the original where it is.
        if (T* other = FindOtherThreadOwner(p, allocator))
        {
            (void)other;
            ReportFreedOnWrongThread();
            void* copy = nullptr;
            // A thread without a stack copies into the overflow heap, with the alignment raised to
            // a multiple of 16: 8 becomes 16 and 24 becomes 32.
            if (allocator != nullptr)
                copy = allocator->Allocate(size, alignment);
            else if (BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow))
                copy = overflow->Allocate(size, alignment < 16 ? 16 : (alignment + 15) & ~size_t(15));
            if (copy != nullptr)
            {
                // The old size comes from the header in front of p, so the block must still be
                // live on its owner's stack.
                const size_t oldSize = T::GetAllocationSize(p);
                std::memcpy(copy, p, oldSize < size ? oldSize : size);
            }
            return copy;
        }
    }
    return allocator != nullptr ? allocator->Reallocate(p, size, alignment) : nullptr;
}

template <class T>
void TLSAllocator<T>::Deallocate(void* p)
{
    DeallocateIfOwned(p);
}

template <class T>
bool TLSAllocator<T>::DeallocateIfOwned(void* p)
{
    T* allocator = GetThreadAllocator();
    if (p != nullptr && (allocator == nullptr || !allocator->IsInBlock(p)) &&
        FindOtherThreadOwner(p, allocator))
    {
        // Popping another thread's stack from here would corrupt it, and handing the block to a
        // heap would corrupt that heap.
        ReportFreedOnWrongThread();
        // True here means dealt with, not freed; false would tell the caller that the block
        // belongs elsewhere.
        return true;
    }
    if (allocator == nullptr)
        return false;
    allocator->Deallocate(p);
    return true;
}

template <class T>
bool TLSAllocator<T>::Owns(const void* p) const
{
    // The answer depends on the thread: a block on another thread's stack is not owned here.
    const T* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->Owns(p);
}

template <class T>
size_t TLSAllocator<T>::GetBlockSize(const void* p) const
{
    const T* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetBlockSize(p) : 0;
}

template <class T>
template <typename Getter>
uint64_t TLSAllocator<T>::SumOverThreads(Getter getter) const
{
    // Taken so that a thread ending meanwhile cannot free a stack being read.
    Mutex::AutoLock lock(m_TableMutex);
    // The mutex holds the table still but does not stop other threads from allocating, so the
    // total is approximate.
    uint64_t sum = 0;
    for (const T* allocator : m_Table)
        if (allocator != nullptr)
            sum += getter(*allocator);
    return sum;
}

template <class T>
uint64_t TLSAllocator<T>::GetUsedBytes() const
{
    return SumOverThreads([](const T& a) { return a.GetUsedBytes(); });
}

template <class T>
uint64_t TLSAllocator<T>::GetReservedBytes() const
{
    return SumOverThreads([](const T& a) { return a.GetReservedBytes(); });
}

template <class T>
uint64_t TLSAllocator<T>::GetOverheadBytes() const
{
    return SumOverThreads([](const T& a) { return a.GetOverheadBytes(); });
}

// Must run on the thread that will use the allocator, since pthread_setspecific sets the value for
// the calling thread only.
template <class T>
void TLSAllocator<T>::PrepareForThread(BaseAllocator* perThreadAllocator)
{
    T* allocator = static_cast<T*>(perThreadAllocator);
    pthread_setspecific(m_ThreadKey, allocator);
    Mutex::AutoLock lock(m_TableMutex);
    for (T*& entry : m_Table)
    {
        if (entry == nullptr)
        {
            entry = allocator;
            return;
        }
    }
    // A full table leaves the allocator reachable through the key only.
}

// The key and the table entry are cleared before the destructor runs, so no lookup can reach a
// half-destroyed allocator. Taking the lock also waits for a search or a sum that is still reading
// it.
template <class T>
void TLSAllocator<T>::ReleaseForThread()
{
    T* allocator = GetThreadAllocator();
    if (allocator == nullptr)
        return;
    pthread_setspecific(m_ThreadKey, nullptr);
    {
        Mutex::AutoLock lock(m_TableMutex);
        for (T*& entry : m_Table)
            if (entry == allocator)
                entry = nullptr;
    }
    allocator->~T();
    FreeWithLabel(allocator, kMemManager);
}

template <class T>
void TLSAllocator<T>::PerFrameUpkeep(bool cleanup)
{
    T* allocator = GetThreadAllocator();
    if (allocator == nullptr)
        return;
    // Upkeep may move the block, which other threads read under the table lock.
    Mutex::AutoLock lock(m_TableMutex);
    allocator->PerFrameUpkeep(cleanup);
}

template class TLSAllocator<StackAllocator>;
