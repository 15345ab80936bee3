#include "Platform/Brenic/Handles.h"

#include "Platform/Brenic/GcConfig.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <vector>

namespace brenic
{
namespace
{
// Handle numbers: slot index times two, plus one for weak handles. Slots sit in fixed chunks that never
// move, because weak slots are registered with the collector by address.
constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxChunks = 1u << 20;

struct HandleTable
{
    bool weak;
    std::vector<void**, StlLabelAllocator<void**, kMemMono>> chunks;
    std::vector<uint32_t, StlLabelAllocator<uint32_t, kMemMono>> freeSlots;
    uint32_t used = 0;

    void** Slot(uint32_t index) { return &chunks[index / kChunkSlots][index % kChunkSlots]; }

    bool TakeSlot(uint32_t* index)
    {
        if (!freeSlots.empty())
        {
            *index = freeSlots.back();
            freeSlots.pop_back();
            return true;
        }
        if (used == chunks.size() * kChunkSlots)
        {
            if (chunks.size() == kMaxChunks)
                return false;
            // Strong slots are roots the collector scans; weak ones must not be.
            const size_t bytes = kChunkSlots * sizeof(void*);
            void** chunk = static_cast<void**>(weak ? GC_MALLOC_ATOMIC_UNCOLLECTABLE(bytes) : GC_MALLOC_UNCOLLECTABLE(bytes));
            if (chunk == nullptr)
                return false;
            for (uint32_t i = 0; i < kChunkSlots; ++i)
                chunk[i] = nullptr;
            chunks.push_back(chunk);
        }
        *index = used++;
        return true;
    }
};

struct HandleTables
{
    Mutex mutex;
    HandleTable strong{false, {}, {}};
    HandleTable weak{true, {}, {}};
};

// Made on first use and kept for the life of the process, like the objects the handles hold.
HandleTables& Tables()
{
    static HandleTables* tables = PLIMO_NEW(HandleTables, kMemMono);
    return *tables;
}

uint32_t NewHandle(bool weak, System::Object* object)
{
    if (object == nullptr)
        return kNoHandle;
    HandleTables& tables = Tables();
    HandleTable& table = weak ? tables.weak : tables.strong;
    Mutex::AutoLock lock(tables.mutex);
    uint32_t index;
    if (!table.TakeSlot(&index))
        return kNoHandle;
    void** slot = table.Slot(index);
    *slot = object;
    if (table.weak)
        GC_general_register_disappearing_link(slot, object);
    return index * 2 + (table.weak ? 1 : 0);
}

// Runs under the collector's lock, so a weak target cannot be cleared halfway through the read.
void* ReadSlot(void* slot)
{
    return *static_cast<void**>(slot);
}
} // namespace

uint32_t NewStrongHandle(System::Object* object)
{
    return NewHandle(false, object);
}

uint32_t NewWeakHandle(System::Object* object)
{
    return NewHandle(true, object);
}

System::Object* GetHandleTarget(uint32_t handle)
{
    if (handle == kNoHandle)
        return nullptr;
    HandleTables& tables = Tables();
    HandleTable& table = (handle & 1) ? tables.weak : tables.strong;
    const uint32_t index = handle / 2;
    void** slot;
    {
        Mutex::AutoLock lock(tables.mutex);
        if (index >= table.used)
            return nullptr;
        slot = table.Slot(index);
    }
    if (!table.weak)
        return static_cast<System::Object*>(*slot);
    return static_cast<System::Object*>(GC_call_with_alloc_lock(&ReadSlot, slot));
}

void FreeHandle(uint32_t handle)
{
    if (handle == kNoHandle)
        return;
    HandleTables& tables = Tables();
    HandleTable& table = (handle & 1) ? tables.weak : tables.strong;
    const uint32_t index = handle / 2;
    Mutex::AutoLock lock(tables.mutex);
    if (index >= table.used)
        return;
    void** slot = table.Slot(index);
    if (table.weak && *slot != nullptr)
        GC_unregister_disappearing_link(slot);
    *slot = nullptr;
    table.freeSlots.push_back(index);
}
} // namespace brenic
