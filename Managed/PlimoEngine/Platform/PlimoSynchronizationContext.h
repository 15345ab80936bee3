#pragma once

#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Threading.h"

// The main thread's synchronization context: a queue of work the engine drains every frame, under the
// queue's own monitor.

namespace PlimoEngine
{
class PlimoSynchronizationContext : public System::Threading::SynchronizationContext
{
    PLIMO_CLASS(PlimoSynchronizationContext, System::Threading::SynchronizationContext)
public:
    static constexpr int32_t kQueueCapacity = 20;

    struct WorkRequest
    {
        PLIMO_VALUE_TYPE(WorkRequest)
    public:
        void Invoke() { callback->Invoke(state); }

        brenic::Ref<System::Threading::SendOrPostCallback> callback;
        brenic::Ref<System::Object> state;
    };

    void Ctor();
    // Makes a context current on the calling thread when it has none.
    static void InitializeSynchronizationContext();
    // Runs the current context's work when it is exactly this class.
    static void ExecuteTasks();
    // Runs the queued requests, oldest first, with the queue's monitor held; what a request raises
    // leaves the monitor and goes on to the caller.
    void Exec();

    brenic::Ref<System::Collections::Generic::Queue<WorkRequest>> workQueue;
};
} // namespace PlimoEngine
