#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>

class PreloadManagerOperation;

// Flags of UpdatePreloadingOnMainThread.
enum : int
{
    // Do not start the thread; complete whether or not scene activation is allowed.
    kPreloadStopping = 1 << 0,
    // Waiting for everything: complete whether or not scene activation is allowed.
    kPreloadWaitingForAll = 1 << 1,
};

// The clock and sleep the manager times itself with; tests install a controllable one. Ticks are
// converted to nanoseconds with ticksToNanoseconds.
struct PreloadClock
{
    uint64_t (*getTicks)() = nullptr;
    uint64_t (*ticksToNanoseconds)(uint64_t ticks) = nullptr;
    void (*sleep)(double seconds) = nullptr;
};
// Null fields fall back to the monotonic clock and Thread::Sleep.
void SetPreloadClock(const PreloadClock& clock);

// The loading thread attaches to the scripting domain it was started from; the scripting runtime installs
// these.
struct PreloadScriptingHooks
{
    void* (*getCurrentScriptingDomain)() = nullptr;
    void* (*attachThreadToDomain)(void* domain) = nullptr;
    void (*detachThread)(void* thread) = nullptr;
};
void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks);

// Runs loading work on the "PlimoPreload" thread, one operation at a time, highest priority first,
// and integrates finished work on the main thread within a per-frame budget.
class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();

    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void AddToQueue(PreloadManagerOperation* operation);
    bool HasPendingOperations();
    // True when an operation completed.
    bool UpdatePreloadingOnMainThread(int flags, int budgetMs);
    void UpdateForFrame();
    void WaitForAllOperations();
    void Stop();

    // The integration budget per frame for a loading-thread priority.
    static int GetIntegrationBudgetMs(int threadPriority);
    Thread& GetThread() { return m_Thread; }

private:
    static void* ThreadEntry(void* manager);
    void Run();
    void StartThreadIfNeeded(bool stopping);

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_PendingOperations;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    void* m_ScriptingDomain = nullptr;
};

// Created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManager();
void DestroyPreloadManager();
