/*
 * Lets threads block on an event flag until another thread sets it. WaitOneFor sleeps on a
 * condition variable shared by all handles and re-checks its own m_Signaled under the shared
 * mutex; Signal changes the flag under that mutex and then wakes the sleepers. A wait leaves the
 * flag as it was, so a set handle lets threads through until it is reset.
 */
#include "Platform/Brenic/ClassLibrary/WaitHandle.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace System::Threading;

namespace
{
struct WaitHandleState
{
    std::mutex mutex;
    std::condition_variable changed;
};

// Never destroyed: a worker may still wait on it while the process ends.
WaitHandleState& GetWaitHandleState()
{
    static WaitHandleState* state = PLIMO_NEW(WaitHandleState, kMemMono);
    return *state;
}
} // namespace

bool WaitHandle::WaitOne()
{
    return WaitOneFor(-1);
}

bool WaitHandle::WaitOneFor(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        brenic::RaiseNew(brenic::ClassOf<System::ArgumentOutOfRangeException>(), "millisecondsTimeout");
    WaitHandleState& state = GetWaitHandleState();
    std::unique_lock<std::mutex> lock(state.mutex);
    // The caller's reference keeps this object alive while it waits.
    auto isSet = [this] { return m_Signaled; };
    // Needs its own branch, as wait_for would treat a negative time as already elapsed. A timeout
    // of 0 goes to wait_for and just reports the current flag.
    if (millisecondsTimeout == -1)
    {
        state.changed.wait(lock, isSet);
        return true;
    }
    return state.changed.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), isSet);
}

bool WaitHandle::Signal(bool signaled)
{
    WaitHandleState& state = GetWaitHandleState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        m_Signaled = signaled;
    }
    // The sleepers may belong to other handles, so waking only one could miss the right thread.
    // Clearing the flag lets nobody proceed and wakes no one.
    if (signaled)
        state.changed.notify_all();
    return true;
}

PLIMO_DESCRIBE(WaitHandle, brenic::kCorlibImage, "System.Threading", "WaitHandle")
{
    d.Field("m_Signaled", &WaitHandle::m_Signaled);
    d.Method("WaitOne", &WaitHandle::WaitOne);
    d.Method("WaitOne", &WaitHandle::WaitOneFor);
}

PLIMO_DESCRIBE(EventWaitHandle, brenic::kCorlibImage, "System.Threading", "EventWaitHandle")
{
    d.Method("Set", &EventWaitHandle::Set);
    d.Method("Reset", &EventWaitHandle::Reset);
}

PLIMO_DESCRIBE(ManualResetEvent, brenic::kCorlibImage, "System.Threading", "ManualResetEvent")
{
    d.Method(".ctor", &ManualResetEvent::CtorInitialState);
}
