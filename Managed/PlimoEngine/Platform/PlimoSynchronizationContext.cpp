/*
 * Keeps a queue of callbacks for a thread and runs them on demand.
 * InitializeSynchronizationContext installs the context, and ExecuteTasks later finds it as the
 * current one and drains its queue through Exec.
 */
#include "Managed/PlimoEngine/Platform/PlimoSynchronizationContext.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlimoSynchronizationContext;

void PlimoSynchronizationContext::Ctor()
{
    workQueue = brenic::New<System::Collections::Generic::Queue<WorkRequest>>();
    workQueue->CtorWithCapacity(kQueueCapacity);
}

void PlimoSynchronizationContext::InitializeSynchronizationContext()
{
    if (!SynchronizationContext::get_Current())
        SynchronizationContext::SetSynchronizationContext(brenic::New<PlimoSynchronizationContext>());
}

void PlimoSynchronizationContext::ExecuteTasks()
{
    Ref<SynchronizationContext> context = SynchronizationContext::get_Current();
    // The exact class comparison is what makes the cast below valid; with no context, or one of
    // another class, nothing runs.
    if (context && context->GetClass() == brenic::ClassOf<PlimoSynchronizationContext>())
        static_cast<PlimoSynchronizationContext*>(context.Get())->Exec();
}

void PlimoSynchronizationContext::Exec()
{
    System::Threading::MonitorScope lock(workQueue);
    // The count is read again on every turn, so work added meanwhile runs in the same pass. A
    // request is removed before it is invoked: if the second of three raises, it is not repeated,
    // and the third stays queued for the next call.
    while (workQueue->get_Count() > 0)
        workQueue->Dequeue().Invoke();
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoSynchronizationContext::WorkRequest, kPlimoEngineImage, "PlimoEngine",
                          "WorkRequest")
{
    // The name above does not mention the enclosing class, so the nesting is stated here.
    d.NestedIn<PlimoSynchronizationContext>();
    d.Field("callback", &PlimoSynchronizationContext::WorkRequest::callback);
    d.Field("state", &PlimoSynchronizationContext::WorkRequest::state);
    d.Method("Invoke", &PlimoSynchronizationContext::WorkRequest::Invoke);
}

PLIMO_DESCRIBE(PlimoSynchronizationContext, kPlimoEngineImage, "PlimoEngine", "PlimoSynchronizationContext")
{
    d.Field("workQueue", &PlimoSynchronizationContext::workQueue);
    d.Method("InitializeSynchronizationContext",
             &PlimoSynchronizationContext::InitializeSynchronizationContext);
    d.Method("ExecuteTasks", &PlimoSynchronizationContext::ExecuteTasks);
    d.Method("Exec", &PlimoSynchronizationContext::Exec);
}
