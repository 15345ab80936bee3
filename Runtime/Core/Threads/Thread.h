#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>

enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// The scheduler calls that priorities go through. Under the normal Linux policy every priority maps
// to the same value, so tests install their own to see the mapping at work.
struct ThreadScheduler
{
    bool (*getParameters)(pthread_t thread, int* policy, int* priority);
    bool (*setParameters)(pthread_t thread, int policy, int priority);
    void (*getPriorityRange)(int policy, int* minimum, int* maximum);
};

// Every thread the engine starts: it names itself, sets up its temporary allocator, runs the entry
// and is joined by its owner. The name is copied, so callers may pass temporary text.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    static constexpr int kMaxNameLength = 63;
    // The kernel keeps at most 15 characters of a thread name.
    static constexpr int kMaxSystemNameLength = 15;
    static constexpr size_t kDefaultTempBlockSize = 64 * 1024;

    Thread();
    // Releases nothing: the thread must have been joined before its object goes.
    ~Thread() {}

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; a stack size of 0 keeps the system default, a processor mask of -1 means no
    // affinity. Returns false, with a report, when the system refuses the thread.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    // Joins the thread, first asking it to quit when signalQuit is set.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();

    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessorMask() const { return m_ProcessorMask; }

    void SetName(const char* name);
    // The full name; null when none was set.
    const char* GetName() const { return m_Name[0] != '\0' ? m_Name : nullptr; }

    void SetTempBlockSize(size_t size) { m_TempBlockSize = size; }
    size_t GetTempBlockSize() const { return m_TempBlockSize; }

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    static void Sleep(double seconds);
    // The duration Sleep waits: seconds converted to single precision and truncated, the rest in whole
    // microseconds. A negative result means no wait at all.
    static timespec GetSleepDuration(double seconds);

    static pthread_t GetCurrentThreadID() { return pthread_self(); }
    // Asked on every call into an audio channel: each thread keeps its answer, renewed when the main
    // thread changes, instead of calling into the C library each time.
    static bool CurrentThreadIsMainThread()
    {
        const unsigned epoch = s_MainThreadEpoch.load(std::memory_order_acquire);
        if (t_MainThreadAnswer.epoch != epoch)
            RenewMainThreadAnswer(epoch);
        return t_MainThreadAnswer.isMain;
    }
    // Records the calling thread as the main thread; early start-up calls it on the main thread.
    static void SetCurrentThreadAsMainThread();

    // Maps an engine priority onto the policy's range: high to the maximum, normal to the priority the
    // thread was created with, below normal halfway from the minimum to that, anything else the minimum.
    static int MapPriority(int priority, int minimum, int maximum, int defaultPriority);
    // Null restores the system scheduler.
    static void SetSchedulerForTests(const ThreadScheduler* scheduler);
    // The name the kernel gets: the full name cut to what the kernel accepts.
    static void MakeSystemName(const char* name, char (&out)[kMaxSystemNameLength + 1]);

private:
    struct MainThreadAnswer
    {
        unsigned epoch;
        bool isMain;
    };
    static inline std::atomic<unsigned> s_MainThreadEpoch{1};
    static inline constinit thread_local MainThreadAnswer t_MainThreadAnswer = {0, false};
    static void RenewMainThreadAnswer(unsigned epoch);

    static void* ThreadMain(void* thread);
    void ApplyPriority();
    void Join();

    pthread_t m_Handle;
    bool m_HasHandle = false;
    int m_DefaultPriority = 0;
    int m_ProcessorMask = 0;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int m_Priority = kNormalPriority;
    size_t m_TempBlockSize = kDefaultTempBlockSize;
    char m_Name[kMaxNameLength + 1] = {};
};
