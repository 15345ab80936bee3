#include "Platform/Brenic/Threads.h"

#include "Platform/Brenic/GcConfig.h"

namespace brenic
{
namespace
{
// The record lives in uncollectable memory, so what it holds is a root.
thread_local ThreadRecord* t_Current = nullptr;

// A thread that ends while attached leaves the collector first, which would otherwise go on stopping it.
struct DetachAtExit
{
    ~DetachAtExit() { DetachCurrentThread(); }
};
thread_local DetachAtExit t_DetachAtExit;

ThreadRecord* NewRecord(bool mainThread)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(GC_MALLOC_UNCOLLECTABLE(sizeof(ThreadRecord)));
    record->inFlightException = nullptr;
    record->mainThread = mainThread;
    return record;
}
} // namespace

DomainRecord* GetDomain()
{
    static DomainRecord domain = {"Plimo Domain"};
    return &domain;
}

void InitializeMainThread()
{
    t_Current = NewRecord(true);
}

ThreadRecord* GetCurrentThread()
{
    return t_Current;
}

ThreadRecord* AttachCurrentThread()
{
    if (t_Current != nullptr)
        return t_Current;
    GC_stack_base stackBase;
    if (GC_get_stack_base(&stackBase) != GC_SUCCESS)
        return nullptr;
    GC_register_my_thread(&stackBase);
    t_Current = NewRecord(false);
    (void)&t_DetachAtExit;
    return t_Current;
}

void DetachCurrentThread()
{
    if (t_Current == nullptr || t_Current->mainThread)
        return;
    GC_FREE(t_Current);
    t_Current = nullptr;
    GC_unregister_my_thread();
}
} // namespace brenic
