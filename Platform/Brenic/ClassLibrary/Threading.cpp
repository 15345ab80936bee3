/*
 * Lets threads lock managed objects through a single table of owners and depths, and keeps a
 * synchronization context for each thread. Enter adds an entry, deepens one the thread already
 * owns, or waits; Exit undoes one Enter and, at the last, either drops the entry or wakes the
 * waiters. The table is read and changed only under its mutex, which is held for the bookkeeping
 * and not for as long as an object stays locked.
 */
#include "Platform/Brenic/ClassLibrary/Threading.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Handles.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using brenic::ClassOf;
using brenic::Ref;
using namespace System::Threading;

namespace
{
// The side table: one entry per object some thread holds or waits for; an entry goes once nobody does.
struct MonitorEntry
{
    const System::Object* object;
    // Names the holder only while count is above zero.
    std::thread::id owner;
    // Enters not yet matched by an Exit; zero marks an entry that is free but still waited for.
    int32_t count;
    // Threads blocked in Enter; while there are any, Exit keeps the entry.
    int32_t waiters;
};

struct MonitorTable
{
    std::mutex mutex;
    // Shared by the waiters of all objects, so each one tests its own entry after waking.
    std::condition_variable released;
    std::vector<MonitorEntry, StlLabelAllocator<MonitorEntry, kMemMono>> entries;

    // Call with the mutex held. The pointer lasts only until entries changes or the mutex is let
    // go.
    MonitorEntry* Find(const System::Object* object)
    {
        for (MonitorEntry& entry : entries)
            if (entry.object == object)
                return &entry;
        return nullptr;
    }

    void Forget(const System::Object* object)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].object == object)
            {
                // Order has no meaning here, so the last entry fills the gap instead of shifting
                // the rest.
                entries[i] = entries.back();
                entries.pop_back();
                return;
            }
    }
};

MonitorTable& GetMonitorTable()
{
    // Made on first use and never deleted, so it outlasts static destruction for threads still
    // running then.
    static MonitorTable* table = PLIMO_NEW(MonitorTable, kMemMono);
    return *table;
}

// The current context of each thread, behind a strong handle: thread-local memory is not scanned.
thread_local uint32_t t_ContextHandle = brenic::kNoHandle;

void RequireObject(Ref<System::Object> obj)
{
    if (!obj)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "obj");
}
} // namespace

void Monitor::Enter(Ref<Object> obj)
{
    RequireObject(obj);
    MonitorTable& table = GetMonitorTable();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(table.mutex);
    MonitorEntry* entry = table.Find(obj.GetObject());
    if (entry == nullptr)
    {
        table.entries.push_back(MonitorEntry{obj.GetObject(), self, 1, 0});
        return;
    }
    if (entry->owner == self)
    {
        ++entry->count;
        return;
    }
    // Counted before the wait, so that Exit leaves the entry in place and the lookup in the wait
    // condition always finds it.
    ++entry->waiters;
    // The entry may move inside the table while this thread waits: look it up again each time.
    table.released.wait(lock, [&] { return table.Find(obj.GetObject())->count == 0; });
    // The wait returns with the mutex held and count at zero, so no other thread can claim the
    // object before these lines do.
    entry = table.Find(obj.GetObject());
    --entry->waiters;
    entry->owner = self;
    entry->count = 1;
}

void Monitor::Exit(Ref<Object> obj)
{
    RequireObject(obj);
    MonitorTable& table = GetMonitorTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        MonitorEntry* entry = table.Find(obj.GetObject());
        if (entry == nullptr || entry->count == 0 || entry->owner != std::this_thread::get_id())
            brenic::RaiseNew(
                ClassOf<SynchronizationLockException>(),
                "Object synchronization method was called from an unsynchronized block of code.");
        // After two Enters the first Exit stops here with count 1, and the object stays held.
        if (--entry->count > 0)
            return;
        // A default id matches no running thread, so Enter cannot mistake a freed entry for a
        // re-entry.
        entry->owner = std::thread::id();
        if (entry->waiters == 0)
        {
            table.Forget(obj.GetObject());
            return;
        }
    }
    // Waking just one thread could pick one that waits for a different object and leave the right
    // one asleep. The mutex is already released here, so woken threads need not block on it again.
    table.released.notify_all();
}

bool Monitor::IsEntered(Ref<Object> obj)
{
    RequireObject(obj);
    MonitorTable& table = GetMonitorTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const MonitorEntry* entry = table.Find(obj.GetObject());
    return entry != nullptr && entry->count > 0 && entry->owner == std::this_thread::get_id();
}

Ref<SynchronizationContext> SynchronizationContext::get_Current()
{
    return Ref<SynchronizationContext>::FromObject(brenic::GetHandleTarget(t_ContextHandle));
}

void SynchronizationContext::SetSynchronizationContext(Ref<SynchronizationContext> syncContext)
{
    const uint32_t previous = t_ContextHandle;
    // The new handle is made before the old one is freed, so setting the same context again never
    // leaves it without a handle.
    t_ContextHandle = brenic::NewStrongHandle(syncContext.GetObject());
    if (previous != brenic::kNoHandle)
        brenic::FreeHandle(previous);
}

PLIMO_DESCRIBE(Monitor, brenic::kCorlibImage, "System.Threading", "Monitor")
{
    d.Method("Enter", &Monitor::Enter);
    d.Method("Exit", &Monitor::Exit);
    d.Method("IsEntered", &Monitor::IsEntered);
}

PLIMO_DESCRIBE(SendOrPostCallback, brenic::kCorlibImage, "System.Threading", "SendOrPostCallback")
{
    d.Method("Invoke", &SendOrPostCallback::Invoke);
}

PLIMO_DESCRIBE(SynchronizationContext, brenic::kCorlibImage, "System.Threading", "SynchronizationContext")
{
    d.Method("Send", &SynchronizationContext::Send, brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("Post", &SynchronizationContext::Post, brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("get_Current", &SynchronizationContext::get_Current);
    d.Method("SetSynchronizationContext", &SynchronizationContext::SetSynchronizationContext);
}
