/*
 * Connects the engine's labelled entries and the global new and delete operators to one
 * process-wide manager. Every entry reaches it through Manager, which builds it in static storage
 * on first use, so allocation works before InitializeMemoryManager. That call then picks the mode
 * and creates the allocators, and ReleaseMemoryManager, on the same thread, tears them down again.
 * The manager object itself stays, so blocks can still be requested and freed afterwards.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <new>

namespace
{
// The manager is made in place on first use, which happens during static initialisation, and is
// never destroyed: blocks may be freed by static destructors after main returns.
alignas(LabelledMemoryManager) unsigned char s_ManagerStorage[sizeof(LabelledMemoryManager)];
// Constant-initialised, so it is reliably null before any static constructor allocates.
LabelledMemoryManager* s_Manager = nullptr;

MemoryManagerMode BuildDefaultMode()
{
#if PLIMO_SYSTEM_HEAP
    return MemoryManagerMode::kSystemHeap;
#else
    return MemoryManagerMode::kStandard;
#endif
}

__attribute__((noinline)) LabelledMemoryManager& ConstructManager()
{
    // The pointer is set only once the constructor has returned, so the constructor must not
    // allocate through the entries below: that would start a second construction in the same
    // storage.
    s_Manager = new (s_ManagerStorage) LabelledMemoryManager();
    return *s_Manager;
}

// The allocation entries' way to the manager: one load and a rarely taken branch.
inline LabelledMemoryManager& Manager()
{
    if (__builtin_expect(s_Manager == nullptr, 0))
        return ConstructManager();
    return *s_Manager;
}
} // namespace

LabelledMemoryManager& GetMemoryManager()
{
    return Manager();
}

void* AllocateWithLabel(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                        const char* file, int line)
{
    return Manager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                          const char* file, int line)
{
    return Manager().Reallocate(p, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* p, MemLabelIdentifier label)
{
    // Tested here so that freeing null does not build the manager.
    if (p != nullptr)
        Manager().Deallocate(p, label);
}

void ConfigureMemoryManagerFromCommandLine(LabelledMemoryManager& manager)
{
    if (HasCommandLineArgument("debugallocator"))
    {
        const auto value = GetCommandLineValue("debugallocator");
        // "0" gives 0 and "1" gives 1; any other value gives 2.
        const int guardMode = value == "0" ? 0 : value == "1" ? 1 : 2;
        manager.SetMode(MemoryManagerMode::kDebugAllocator, guardMode);
    }
    else
    {
        manager.SetMode(BuildDefaultMode());
    }
}

// The calling thread becomes the manager's set-up thread, so ReleaseMemoryManager has to be called
// from it too. A second call does nothing, even after the release.
void InitializeMemoryManager()
{
    LabelledMemoryManager& manager = GetMemoryManager();
    if (manager.IsSetUp())
        return;
    // Has to come before PrepareForThread, which copies the requested mode once while creating the
    // allocators.
    ConfigureMemoryManagerFromCommandLine(manager);
    manager.PrepareForThread(LabelledMemoryManager::kMainThreadTempBlockSize);
}

void ReleaseMemoryManager()
{
    GetMemoryManager().ReleaseForThread();
}

void ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file)
{
    GetMemoryManager().ReportOutOfMemory(size, alignment, label, line, file);
}

void MemoryManagerBeforeGarbageCollection()
{
}

void MemoryManagerAfterGarbageCollection()
{
}

void* operator new(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    return AllocateWithLabel(size, alignment, label, kAllocateOptionsNone, file, line);
}

// The language calls this form when a constructor throws inside a labelled new expression, so its
// extra parameters must match those of the labelled operator new.
void operator delete(void* p, MemLabelIdentifier label, size_t, const char*, int) noexcept
{
    FreeWithLabel(p, label);
}

// Global new and delete go through the manager under their own label. The language requires a
// throwing new never to return null, so a refused request ends in bad_alloc after the report.
namespace
{
void* GlobalNew(size_t size, size_t alignment, const char* file)
{
    void* p =
        AllocateWithLabel(size == 0 ? 4 : size, alignment, kMemNewDelete, kAllocateOptionsNone, file, 0);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(size_t size)
{
    return GlobalNew(size, 16, "Overloaded New");
}

void* operator new[](size_t size)
{
    return GlobalNew(size, 16, "Overloaded New[]");
}

// Null reaches the caller in place of bad_alloc. A size of 0 is passed on as it is, and Allocate
// raises it to 1.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateWithLabel(size, 16, kMemNewDelete, kAllocateOptionsNone, "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateWithLabel(size, 16, kMemNewDelete, kAllocateOptionsNone, "Overloaded New[]", 0);
}

// The manager rounds the alignment up to a multiple of 16, so 8 becomes 16 and 64 stays 64.
void* operator new(size_t size, std::align_val_t alignment)
{
    return GlobalNew(size, static_cast<size_t>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return GlobalNew(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

// All the delete forms end in this same call. A block made before set-up came from the fallback
// heap, and the manager finds that owner from the pointer.
void operator delete(void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

// The size, like the alignment in the forms below, is not needed, as the block is identified by
// its pointer alone.
void operator delete(void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

// Called by the language when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
