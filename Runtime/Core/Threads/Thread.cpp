/*
 * Runs a thread from creation to join and answers which thread is the main one. Run starts
 * ThreadMain, which prepares the thread's memory, names it, calls the entry and clears the running
 * flag; WaitForExit then joins it. Quitting is cooperative: the request is just a flag that the
 * entry has to poll. Priority calls go through a replaceable scheduler table, and name, priority
 * and temporary block size are meant to be set before Run, though the priority can also change
 * later.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/AtomicNode.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/LabelledMemoryManager.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sched.h>

namespace
{
// Written by this static initialiser on the main thread and again by early start-up, before any
// other engine thread exists.
pthread_t s_MainThreadID = pthread_self();

bool SystemGetParameters(pthread_t thread, int* policy, int* priority)
{
    sched_param parameters;
    if (pthread_getschedparam(thread, policy, &parameters) != 0)
        return false;
    *priority = parameters.sched_priority;
    return true;
}

bool SystemSetParameters(pthread_t thread, int policy, int priority)
{
    sched_param parameters;
    parameters.sched_priority = priority;
    return pthread_setschedparam(thread, policy, &parameters) == 0;
}

void SystemGetPriorityRange(int policy, int* minimum, int* maximum)
{
    *minimum = sched_get_priority_min(policy);
    *maximum = sched_get_priority_max(policy);
}

const ThreadScheduler kSystemScheduler = {SystemGetParameters, SystemSetParameters, SystemGetPriorityRange};
std::atomic<const ThreadScheduler*> s_Scheduler{&kSystemScheduler};
} // namespace

Thread::Thread() : m_Handle()
{
}

void Thread::SetName(const char* name)
{
    if (name == nullptr)
    {
        m_Name[0] = '\0';
        return;
    }
    // Cuts longer names to 63 characters and always terminates them.
    std::snprintf(m_Name, sizeof(m_Name), "%s", name);
}

void Thread::MakeSystemName(const char* name, char (&out)[kMaxSystemNameLength + 1])
{
    std::snprintf(out, sizeof(out), "%s", name != nullptr ? name : "");
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processorMask)
{
    m_QuitRequested.store(false, std::memory_order_relaxed);
    m_Entry = entry;
    m_UserData = userData;
    // Set before the thread is created: a short entry may finish and clear the flag before
    // pthread_create returns, and setting it afterwards would leave it true for a thread that has
    // ended.
    m_Running.store(true, std::memory_order_seq_cst);
    m_DefaultPriority = 0;
    m_ProcessorMask = processorMask;

    int result;
    if (stackSize != 0)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // pthread_attr_setstacksize rejects sizes below this minimum, so small requests are raised
        // to it.
        if (stackSize < static_cast<size_t>(PTHREAD_STACK_MIN))
            stackSize = static_cast<size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attributes, stackSize);
        result = pthread_create(&m_Handle, &attributes, &Thread::ThreadMain, this);
        pthread_attr_destroy(&attributes);
    }
    else
    {
        result = pthread_create(&m_Handle, nullptr, &Thread::ThreadMain, this);
    }

    if (result != 0)
    {
        // Nothing runs, so nothing will ever clear the flag or need a join.
        m_HasHandle = false;
        m_Running.store(false, std::memory_order_seq_cst);
        LogReport(kLogModeError, 0, "Failed to create thread '%s': error %d",
                  GetName() != nullptr ? GetName() : "", result);
        return false;
    }
    m_HasHandle = true;

    // Read before any priority of ours is applied, because normal and below-normal priorities are
    // mapped from this value.
    int policy, priority;
    if (s_Scheduler.load(std::memory_order_acquire)->getParameters(m_Handle, &policy, &priority))
        m_DefaultPriority = priority;
    // A priority set before Run was only stored, as there was no handle to apply it to.
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    return true;
}

void* Thread::ThreadMain(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    // Comes before the entry, and the block size is read here once, so changing it after the start
    // has no effect on this thread.
    GetMemoryManager().PrepareForThread(thread->m_TempBlockSize);
    // Processor affinity is kept but not applied, as on the original platform.
    if (thread->m_Name[0] != '\0')
    {
        char systemName[kMaxSystemNameLength + 1];
        MakeSystemName(thread->m_Name, systemName);
        pthread_setname_np(pthread_self(), systemName);
    }
    void* result = thread->m_Entry(thread->m_UserData);
    // The flag falls before the thread's memory is released, so IsRunning returning false does not
    // mean that the thread is gone; only a join proves that.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    FullMemoryBarrier();
    GetMemoryManager().ReleaseForThread();
    return result;
}

void Thread::Join()
{
    // Reports only; the join below still runs and its error path deals with the handle.
    if (m_HasHandle && pthread_equal(m_Handle, pthread_self()))
    {
        LogReport(kLogModeError, 0, "***Thread '%s' tried to join itself!***",
                  GetName() != nullptr ? GetName() : "");
    }
    if (m_HasHandle)
    {
        // glibc detects the self-join and answers EDEADLK instead of blocking.
        const int result = pthread_join(m_Handle, nullptr);
        if (result != 0)
        {
            LogReport(kLogModeError, 0, "Error joining threads: %d", result);
            // Nobody can join a thread whose handle is dropped: let it release itself when it ends.
            if (result == EDEADLK)
                pthread_detach(m_Handle);
        }
    }
    // With the handle dropped, a second Join does nothing.
    m_HasHandle = false;
    m_Handle = pthread_t();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running.load(std::memory_order_acquire) && signalQuit)
        SignalQuit();
    // Joins even when the flag is already false, since a finished thread keeps its resources until
    // it is joined.
    Join();
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
    FullMemoryBarrier();
}

void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    // Without a running thread the value is just kept, and the next Run applies it.
    if (m_Running.load(std::memory_order_acquire) && m_HasHandle)
        ApplyPriority();
}

int Thread::MapPriority(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return defaultPriority;
    case kBelowNormalPriority:
        // With a range of 1 to 99 and a default of 50 this gives 1 + 49 / 2 = 25.
        return minimum + (defaultPriority - minimum) / 2;
    default:
        return minimum;
    }
}

void Thread::ApplyPriority()
{
    const ThreadScheduler* scheduler = s_Scheduler.load(std::memory_order_acquire);
    int policy, current;
    if (!scheduler->getParameters(m_Handle, &policy, &current))
        return;
    int minimum, maximum;
    scheduler->getPriorityRange(policy, &minimum, &maximum);
    const int mapped = MapPriority(m_Priority, minimum, maximum, m_DefaultPriority);
    // Where the range is a single value, as under the normal Linux policy, the mapped value equals
    // the current one and no call is made.
    if (mapped != current)
        scheduler->setParameters(m_Handle, policy, mapped);
}

void Thread::SetSchedulerForTests(const ThreadScheduler* scheduler)
{
    s_Scheduler.store(scheduler != nullptr ? scheduler : &kSystemScheduler, std::memory_order_release);
}

timespec Thread::GetSleepDuration(double seconds)
{
    const float value = static_cast<float>(seconds);
    // Rounds down for negative values, so that a negative duration stays negative.
    const long whole = value < 0.0f ? static_cast<long>(value - 0.99999994f) : static_cast<long>(value);
    // The remainder counts upwards from whole: 1.5 gives 1 second and 500000 microseconds, -0.25
    // gives -1 second and 750000 microseconds.
    const long microseconds = static_cast<long>((value - static_cast<float>(whole)) * 1000000.0f);
    timespec duration;
    duration.tv_sec = whole;
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

void Thread::Sleep(double seconds)
{
    timespec duration = GetSleepDuration(seconds);
    if (duration.tv_sec < 0)
        return;
    // Also reached by positive durations under one microsecond, which truncate to zero: they give
    // up the time slice but do not sleep.
    if (duration.tv_sec == 0 && duration.tv_nsec == 0)
    {
        sched_yield();
        return;
    }
    // nanosleep writes the unslept time back into duration, so an interrupted sleep continues with
    // the rest instead of starting over.
    while (nanosleep(&duration, &duration) != 0 && errno == EINTR)
    {
    }
}

// The epoch is the one the caller read before this comparison. If the main thread changes in
// between, the stored number is already out of date and the next question renews the answer. A new
// thread's answer has epoch 0 while the counter starts at 1, so its first question comes here.
void Thread::RenewMainThreadAnswer(unsigned epoch)
{
    t_MainThreadAnswer.isMain = pthread_equal(pthread_self(), s_MainThreadID) != 0;
    t_MainThreadAnswer.epoch = epoch;
}

void Thread::SetCurrentThreadAsMainThread()
{
    s_MainThreadID = pthread_self();
    // Raised after the ID is written, with release order, so a thread that sees the new epoch also
    // sees the new ID.
    s_MainThreadEpoch.fetch_add(1, std::memory_order_release);
}
