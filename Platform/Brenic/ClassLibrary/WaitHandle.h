#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// System.Threading's wait handles: events threads wait on, set and reset from any thread. Every handle
// waits on one process-wide lock and condition, so a handle holds no native resource that would need a
// finaliser; waits are few and short here, and a wake-up meant for another handle only re-checks a flag.

namespace System::Threading
{
class WaitHandle : public Object
{
    PLIMO_CLASS(WaitHandle, Object)
public:
    // Waits until the handle is set; true.
    bool WaitOne();
    // Waits at most that long (-1: without end); true when the handle was set. ArgumentOutOfRangeException
    // for a timeout below -1.
    bool WaitOneFor(int32_t millisecondsTimeout);

protected:
    bool Signal(bool signaled);

private:
    bool m_Signaled;
};

class EventWaitHandle : public WaitHandle
{
    PLIMO_CLASS(EventWaitHandle, WaitHandle)
public:
    // Both answer true, as the class library's do when the handle is open.
    bool Set() { return Signal(true); }
    bool Reset() { return Signal(false); }
};

// Stays set until reset: every waiter goes.
class ManualResetEvent : public EventWaitHandle
{
    PLIMO_CLASS(ManualResetEvent, EventWaitHandle)
public:
    void CtorInitialState(bool initialState) { Signal(initialState); }
};
} // namespace System::Threading
