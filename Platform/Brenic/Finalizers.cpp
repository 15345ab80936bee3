#include "Platform/Brenic/Finalizers.h"

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/GcConfig.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstring>

namespace brenic
{
namespace
{
// Objects found unreachable, waiting for the drain. The list lives in uncollectable memory, so the
// collector keeps what it holds (and what that reaches) until the finaliser ran.
struct PendingList
{
    System::Object** objects = nullptr;
    size_t count = 0;
    size_t capacity = 0;
};

Mutex s_PendingMutex;
PendingList s_Pending;

// A handful of classes at most: a fixed table, no allocation.
constexpr int kMaxStaticRootReleases = 32;
Mutex s_StaticRootMutex;
void (*s_StaticRootReleases[kMaxStaticRootReleases])() = {};
int s_StaticRootReleaseCount = 0;

// Called by the collector inside GC_invoke_finalizers: a C frame, so it only queues the object.
void QueueFinalizable(void* object, void*)
{
    Mutex::AutoLock lock(s_PendingMutex);
    if (s_Pending.count == s_Pending.capacity)
    {
        const size_t capacity = s_Pending.capacity == 0 ? 64 : s_Pending.capacity * 2;
        System::Object** objects =
            static_cast<System::Object**>(GC_MALLOC_UNCOLLECTABLE(capacity * sizeof(void*)));
        if (s_Pending.count > 0)
            std::memcpy(objects, s_Pending.objects, s_Pending.count * sizeof(void*));
        GC_FREE(s_Pending.objects);
        s_Pending.objects = objects;
        s_Pending.capacity = capacity;
    }
    s_Pending.objects[s_Pending.count++] = static_cast<System::Object*>(object);
}

System::Object* TakePending()
{
    Mutex::AutoLock lock(s_PendingMutex);
    if (s_Pending.count == 0)
        return nullptr;
    System::Object* object = s_Pending.objects[--s_Pending.count];
    s_Pending.objects[s_Pending.count] = nullptr;
    return object;
}
} // namespace

void RegisterForFinalization(System::Object* object)
{
    GC_REGISTER_FINALIZER_NO_ORDER(object, &QueueFinalizable, nullptr, nullptr, nullptr);
}

void RegisterStaticRootRelease(void (*release)())
{
    Mutex::AutoLock lock(s_StaticRootMutex);
    for (int i = 0; i < s_StaticRootReleaseCount; ++i)
    {
        if (s_StaticRootReleases[i] == release)
            return;
    }
    if (s_StaticRootReleaseCount == kMaxStaticRootReleases)
    {
        LogReport(kLogModeError, 0, "Too many classes release static roots at shutdown; one is kept alive.");
        return;
    }
    s_StaticRootReleases[s_StaticRootReleaseCount++] = release;
}

void ReleaseStaticRoots()
{
    int count;
    {
        Mutex::AutoLock lock(s_StaticRootMutex);
        count = s_StaticRootReleaseCount;
    }
    // Entries are only ever appended, so the first count stay valid without the lock; the functions
    // may run managed code that registers more.
    for (int i = 0; i < count; ++i)
        s_StaticRootReleases[i]();
}

void DrainFinalizers()
{
    if (!IsInitialized())
        return;
    if (GetGCStressInterval() > 0)
        Collect();
    GC_invoke_finalizers();
    while (System::Object* object = TakePending())
    {
        try
        {
            object->Finalize();
        }
        catch (const ManagedException& raised)
        {
            char message[1024];
            GetExceptionMessage(raised.exception, message, sizeof message);
            LogReport(kLogModeError, 0, "%s", message);
        }
    }
}
} // namespace brenic
