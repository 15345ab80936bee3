/*
 * Moves operations through two lists guarded by one mutex: AddToQueue fills the pending list, Run
 * moves the best one to the integration list and performs it, and the main thread finishes that
 * list from the front. The operation's state, not its place in a list, tells the main thread that
 * Perform is over. One semaphore wakes the thread for new work; the other holds it back after
 * operations that must be integrated before the next starts. The thread is started from the
 * main-thread update, so queued work depends on that update being called.
 */
#include "Runtime/Serialization/Preload/PreloadManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Preload/PreloadManagerOperation.h"
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"

#include <climits>
#include <ctime>

namespace
{
enum
{
    kPreloadStackSize = 128 * 1024,
    kPreloadTempAllocatorSize = 256 * 1024,
    kWaitBudgetMs = 16,
};

uint64_t MonotonicTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Already nanoseconds, which is why IdentityNanoseconds is the matching conversion: 2 s and 5
    // ns give 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t IdentityNanoseconds(uint64_t ticks)
{
    return ticks;
}

// The three pointers are never null, so callers use them untested; SetPreloadClock replaces each
// missing one separately.
PreloadClock s_Clock = {&MonotonicTicks, &IdentityNanoseconds, &Thread::Sleep};
PreloadScriptingHooks s_ScriptingHooks;
PreloadManager* s_Manager = nullptr;

double TicksToMs(uint64_t ticks)
{
    // With the default clock, 1500000 ticks become 1.5 ms.
    return static_cast<double>(s_Clock.ticksToNanoseconds(ticks)) * 1e-9 * 1000.0;
}
} // namespace

void SetPreloadClock(const PreloadClock& clock)
{
    s_Clock.getTicks = clock.getTicks != nullptr ? clock.getTicks : &MonotonicTicks;
    s_Clock.ticksToNanoseconds =
        clock.ticksToNanoseconds != nullptr ? clock.ticksToNanoseconds : &IdentityNanoseconds;
    s_Clock.sleep = clock.sleep != nullptr ? clock.sleep : &Thread::Sleep;
}

void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

PreloadManager::PreloadManager() : m_PendingOperations(kMemDynamicArray), m_IntegrationQueue(kMemDynamicArray)
{
    m_Thread.SetName("PlimoPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int PreloadManager::GetIntegrationBudgetMs(int threadPriority)
{
    switch (threadPriority)
    {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 10;
    case 3:
        return 4;
    case 4:
        return 50;
    default:
        return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // The queue holds its own reference, dropped when the operation completes or when Stop
    // discards it.
    operation->Retain();
    m_PendingOperations.push_back(operation);
    // One signal per operation, because Run takes at most one for each wake-up.
    m_WorkSemaphore.Signal();
}

bool PreloadManager::HasPendingOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_PendingOperations.empty() || !m_IntegrationQueue.empty();
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    void* attached = nullptr;
    if (s_ScriptingHooks.attachThreadToDomain != nullptr && m_ScriptingDomain != nullptr)
        attached = s_ScriptingHooks.attachThreadToDomain(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;

    for (;;)
    {
        m_WorkSemaphore.WaitForSignal();
        // Tested before an operation is picked, so a quit seen here leaves the pending ones for
        // Stop to discard.
        if (m_Thread.IsQuitSignaled())
            break;

        PreloadManagerOperation* operation = nullptr;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            size_t best = 0;
            for (size_t i = 0; i < m_PendingOperations.size(); ++i)
            {
                // Only a strictly higher priority overtakes: equal ones run in queuing order.
                if (operation == nullptr || m_PendingOperations[i]->GetPriority() > operation->GetPriority())
                {
                    operation = m_PendingOperations[i];
                    best = i;
                }
            }
            if (operation != nullptr)
            {
                m_PendingOperations.erase(m_PendingOperations.begin() + best);
                // Done under the same lock as the removal, so HasPendingOperations never finds the
                // operation missing from both lists. The main thread may already time-slice it
                // while Perform is still running.
                m_IntegrationQueue.push_back(operation);
            }
        }

        if (operation != nullptr)
        {
            operation->m_ThreadStart = s_Clock.getTicks();
            operation->Perform();
            operation->m_ThreadTime = s_Clock.getTicks() - operation->m_ThreadStart;
            // Asked before the state changes: once kPerformed is visible, the main thread may
            // complete and release the operation, so the pointer is not used after that.
            const bool continues = operation->ContinuesWithoutIntegration();
            operation->SetState(PreloadManagerOperation::kPerformed);
            if (!continues)
                m_IntegrationSemaphore.WaitForSignal();
        }
    }

    if (attached != nullptr && s_ScriptingHooks.detachThread != nullptr)
        s_ScriptingHooks.detachThread(attached);
}

void PreloadManager::StartThreadIfNeeded(bool stopping)
{
    if (stopping || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingOperations.empty())
            return;
    }
    // Read on the calling thread before the new one starts; Run attaches to it and then clears the
    // field.
    m_ScriptingDomain = s_ScriptingHooks.getCurrentScriptingDomain != nullptr
                            ? s_ScriptingHooks.getCurrentScriptingDomain()
                            : nullptr;
    m_Thread.SetTempBlockSize(kPreloadTempAllocatorSize);
    m_Thread.Run(&ThreadEntry, this, kPreloadStackSize);
}

bool PreloadManager::UpdatePreloadingOnMainThread(int flags, int budgetMs)
{
    const bool stopping = (flags & kPreloadStopping) != 0;
    StartThreadIfNeeded(stopping);
    // Loads wait for the procedural work they queued, so it is stepped here too.
    if (IsProceduralWorkPending())
        UpdateProceduralWork(stopping);

    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue[0];
    }

    // Sampled before the slice. If Perform ends while the slice runs, the slice's answer may
    // predate the last results, so completion is left to a later call.
    const PreloadManagerOperation::State state = operation->GetState();
    const uint64_t slicedStart = s_Clock.getTicks();
    const bool sliced = operation->IntegrateTimeSliced(budgetMs);
    operation->m_TimeSlicedIntegration += s_Clock.getTicks() - slicedStart;
    if (!sliced)
        return false;

    const bool allowActivation = operation->GetAllowSceneActivation();
    // A performed operation that may not activate stays at the front and holds back those behind
    // it, unless one of the two flags overrides that.
    if (state != PreloadManagerOperation::kPerformed ||
        !(stopping || allowActivation || (flags & kPreloadWaitingForAll) != 0))
        return false;

    const uint64_t integrateStart = s_Clock.getTicks();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Run only appends to this list, so the front read earlier is still in place. The lock is
        // released before IntegrateMainThread, which may therefore queue more work.
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    operation->IntegrateMainThread();
    // Must give the same answer as it did on the loading thread, or signals and waits no longer
    // pair up.
    if (!operation->ContinuesWithoutIntegration())
        m_IntegrationSemaphore.Signal();

    const uint64_t now = s_Clock.getTicks();
    // The total runs from the start of Perform, so time spent in the pending list is not in it.
    operation->ReportTimes(TicksToMs(operation->m_ThreadTime), TicksToMs(now - integrateStart),
                           TicksToMs(operation->m_TimeSlicedIntegration),
                           TicksToMs(now - operation->m_ThreadStart));

    // Done is set before the callback, so code it runs already sees IsDone as true. The release
    // comes last because it may free the operation.
    operation->SetState(PreloadManagerOperation::kDone);
    operation->GetCompletionCallback().Invoke();
    operation->Release();
    return true;
}

void PreloadManager::UpdateForFrame()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The call stands left of the || so that each operation is asked, even after one has said
        // yes.
        for (PreloadManagerOperation* operation : m_PendingOperations)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
    }
    if (mustComplete)
    {
        WaitForAllOperations();
        return;
    }

    const int budget = GetIntegrationBudgetMs(m_Thread.GetPriority());
    const uint64_t start = s_Clock.getTicks();
    int remaining = budget;
    while (remaining > 0 && UpdatePreloadingOnMainThread(0, remaining))
    {
        // Whole milliseconds, rounded down: with a budget of 10, 3.9 ms used counts as 3 and
        // leaves 7, while 12 ms leaves -2 and ends the loop.
        const uint64_t elapsedMs = s_Clock.ticksToNanoseconds(s_Clock.getTicks() - start) / 1000000u;
        remaining = budget - static_cast<int>(elapsedMs);
    }
}

void PreloadManager::WaitForAllOperations()
{
    const int priority = m_Thread.GetPriority();
    m_Thread.SetPriority(kHighPriority);
    while (HasPendingOperations())
    {
        UpdatePreloadingOnMainThread(kPreloadWaitingForAll, kWaitBudgetMs);
        s_Clock.sleep(0.010);
        s_Clock.sleep(0.001);
    }
    // UpdateForFrame derives its budget from this priority, so the raised value must not outlast
    // the wait.
    m_Thread.SetPriority(priority);
}

void PreloadManager::Stop()
{
    // Quit is set before the signal; a thread woken the other way round could miss it and go on
    // with pending work.
    m_Thread.SignalQuit();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // The thread may be waiting on m_IntegrationSemaphore, which is signalled only when an
        // operation is integrated, so without these updates it might never exit.
        UpdatePreloadingOnMainThread(kPreloadStopping, INT_MAX);
        s_Clock.sleep(0.010);
    }
    m_Thread.WaitForExit(false);
    // Drops the signals of operations the thread never took.
    m_WorkSemaphore.Reset();

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_PendingOperations)
    {
        // Operations that were never begun do not invoke their callback.
        operation->GetCompletionCallback().Discard();
        operation->Release();
    }
    m_PendingOperations.clear();
    m_ScriptingDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(PreloadManager, kMemDynamicArray);
    return *s_Manager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_Manager;
}

void StopPreloadManager()
{
    if (s_Manager != nullptr)
        s_Manager->Stop();
}

void DestroyPreloadManager()
{
    if (s_Manager == nullptr)
        return;
    PLIMO_DELETE(s_Manager, kMemDynamicArray);
    // Cleared only after the destructor's Stop, so operations integrated there still reach this
    // manager through GetPreloadManagerPtr.
    s_Manager = nullptr;
}
