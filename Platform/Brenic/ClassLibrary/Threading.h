#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// System.Threading: object monitors (re-entrant, kept in a side table keyed by the object, since the
// object header has no monitor word) and the synchronization context.

namespace System::Threading
{
class Monitor : public Object
{
    PLIMO_CLASS(Monitor, Object)
public:
    // Raises ArgumentNullException for null; waits while another thread holds the object.
    static void Enter(brenic::Ref<Object> obj);
    // Raises SynchronizationLockException when the calling thread does not hold the object.
    static void Exit(brenic::Ref<Object> obj);
    static bool IsEntered(brenic::Ref<Object> obj);
};

// Holds a monitor for the scope of a C++ block, as a lock statement does (the exit runs on a raise too).
class MonitorScope
{
public:
    explicit MonitorScope(brenic::Ref<Object> obj) : m_Object(obj.GetObject()) { Monitor::Enter(obj); }
    ~MonitorScope() { Monitor::Exit(brenic::Ref<Object>::FromObject(m_Object)); }
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;

private:
    Object* m_Object; // on the stack, where the collector sees it
};

class SendOrPostCallback : public MulticastDelegate
{
    PLIMO_CLASS(SendOrPostCallback, MulticastDelegate)
public:
    void Invoke(brenic::Ref<Object> state) { brenic::InvokeDelegate(this, state); }
};

// The base context runs Send at once and Post on the calling thread too (no thread pool here).
class SynchronizationContext : public Object
{
    PLIMO_CLASS(SynchronizationContext, Object)
public:
    virtual void Send(brenic::Ref<SendOrPostCallback> d, brenic::Ref<Object> state) { d->Invoke(state); }
    virtual void Post(brenic::Ref<SendOrPostCallback> d, brenic::Ref<Object> state) { d->Invoke(state); }

    // The calling thread's context, null until one is set.
    static brenic::Ref<SynchronizationContext> get_Current();
    static void SetSynchronizationContext(brenic::Ref<SynchronizationContext> syncContext);
};
} // namespace System::Threading
