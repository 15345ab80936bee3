#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Temporary entries over the system heap; the labelled manager replaces them.

void* AllocateWithLabel(size_t size, size_t alignment, MemLabelIdentifier, int, const char*, int)
{
    if (alignment < 16)
        alignment = 16;
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}

void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                          const char* file, int line)
{
    if (p == nullptr)
        return AllocateWithLabel(size, alignment, label, options, file, line);
    if (size == 0)
    {
        std::free(p);
        return nullptr;
    }
    void* q = AllocateWithLabel(size, alignment, label, options, file, line);
    if (q == nullptr)
        return nullptr;
    size_t old = malloc_usable_size(p);
    std::memcpy(q, p, old < size ? old : size);
    std::free(p);
    return q;
}

void FreeWithLabel(void* p, MemLabelIdentifier)
{
    std::free(p);
}

void InitializeMemoryManager()
{
}
void ReleaseMemoryManager()
{
}

void* operator new(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line)
{
    return AllocateWithLabel(size, alignment, label, 0, file, line);
}

void operator delete(void* p, MemLabelIdentifier label, size_t, const char*, int) noexcept
{
    FreeWithLabel(p, label);
}

// Minimal manager surface until the labelled manager lands.
#include "Runtime/Core/Memory/LabelledMemoryManager.h"

LabelledMemoryManager::LabelledMemoryManager() {}
LabelledMemoryManager::~LabelledMemoryManager() {}

LabelledMemoryManager& GetMemoryManager()
{
    static LabelledMemoryManager* manager = new (std::malloc(sizeof(LabelledMemoryManager))) LabelledMemoryManager();
    return *manager;
}

void LabelledMemoryManager::PrepareForThread(size_t) {}
void LabelledMemoryManager::ReleaseForThread() {}
void LabelledMemoryManager::PerFrameUpkeep(bool) {}
void LabelledMemoryManager::ThreadPerFrameUpkeep() {}
BaseAllocator* LabelledMemoryManager::GetAllocator(MemLabelIdentifier) const
{
    return nullptr;
}
