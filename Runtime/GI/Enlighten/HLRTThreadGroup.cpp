/*
 * Runs the kit's tasks on a fixed set of engine threads, one task per thread and run. Each thread
 * has a record with its own semaphores: RunTasks stores a task and signals start, the worker runs
 * it and signals done, and RunTasks returns once every dispatched task has finished. A slot
 * without a thread has its task run by the caller, so the kit gets the same result before Start,
 * after Stop or when a thread could not be created.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"

#include <algorithm>
#include <atomic>

struct HLRTThreadGroup::WorkerRecord
{
    Thread* thread = nullptr;
    // Written before the start semaphore is signalled, read after it was waited on.
    const Enlighten::ThreadTask* task = nullptr;
    // Start passes ownership of the task field to the worker and done passes it back, so the field
    // needs no lock.
    Semaphore start;
    Semaphore done;
    // Signalled once the starting thread has set the priority: Thread's own fields are not for two threads
    // at once.
    Semaphore ready;
    // Main thread only: the task of this run went to the thread.
    bool dispatched = false;
};

namespace
{
void* WorkerLoop(void* userData)
{
    auto* record = static_cast<HLRTThreadGroup::WorkerRecord*>(userData);
    // Holds the worker back until Start has finished with the Thread object, as the priority is
    // read just below.
    record->ready.WaitForSignal();
    Thread& thread = *record->thread;
    ConsolePrintf("  Thread -> id: %llx -> priority: %d \n", (unsigned long long)Thread::GetCurrentThreadID(),
                  thread.GetPriority());
    while (!thread.IsQuitSignaled())
    {
        record->start.WaitForSignal();
        // Stop wakes the thread through the same semaphore as a task does, so quitting has to be
        // tested again after the wait.
        if (thread.IsQuitSignaled())
            break;
        if (record->task != nullptr)
            Enlighten::RunThreadTask(*record->task);
        // Cleared before done is signalled; afterwards the caller may already be storing the next
        // run's task here.
        record->task = nullptr;
        record->done.Signal();
    }
    return nullptr;
}
} // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    HLRTThreadGroup* group = new (kMemGI, 16, __FILE__, __LINE__) HLRTThreadGroup();
    // At least one slot, so RunTasks always has a task to run.
    group->m_ThreadCount = std::max(1, threadCount);
    return group;
}

void HLRTThreadGroup::Release()
{
    this->~HLRTThreadGroup();
    FreeWithLabel(this, kMemGI);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    // Workers use the records and Thread objects, so they must be joined before the arrays go.
    Stop();
}

void HLRTThreadGroup::Start()
{
    // A second Start therefore joins and frees the earlier threads instead of leaking them.
    Stop();
    m_Threads.resize_initialized(size_t(m_ThreadCount), nullptr);
    m_Records.resize_initialized(size_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = new (kMemGI, 16, __FILE__, __LINE__) Thread();
        m_Records[i] = new (kMemGI, 16, __FILE__, __LINE__) WorkerRecord();
    }
    ConsolePrintf("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        WorkerRecord& record = *m_Records[i];
        record.thread = m_Threads[i];
        record.task = nullptr;
        m_Threads[i]->SetName("EnlightenWorker");
        if (m_Threads[i]->Run(&WorkerLoop, &record))
        {
            m_Threads[i]->SetPriority(kBelowNormalPriority);
            record.ready.Signal();
        }
        else
        {
            // Its tasks run on the caller instead.
            PLIMO_DELETE(m_Threads[i], kMemGI);
            // The null record makes RunTasks run this slot's task itself, and the null thread
            // makes Stop skip it.
            m_Threads[i] = nullptr;
            PLIMO_DELETE(m_Records[i], kMemGI);
            m_Records[i] = nullptr;
        }
    }
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i] == nullptr)
            continue;
        // Quit must be set before the wake-up. The other way round, a worker could wake, see no
        // quit request, and go back to waiting on a semaphore that nobody signals again.
        m_Threads[i]->SignalQuit();
        m_Records[i]->start.Signal();
        m_Threads[i]->WaitForExit(true);
    }
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        PLIMO_DELETE(m_Threads[i], kMemGI);
        m_Threads[i] = nullptr;
        PLIMO_DELETE(m_Records[i], kMemGI);
        m_Records[i] = nullptr;
    }
}

void HLRTThreadGroup::RunTasks(const Enlighten::ThreadTask* tasks)
{
    // A group that is not started runs the tasks on the caller, so the kit's work is never lost.
    for (size_t i = 0; i < size_t(m_ThreadCount); ++i)
    {
        // Slot i takes tasks[i], so the array must hold m_ThreadCount tasks. With four slots and
        // no thread in slot 2, tasks 0, 1 and 3 go to workers and task 2 runs here, before task 3
        // is handed out.
        WorkerRecord* record = i < m_Records.size() ? m_Records[i] : nullptr;
        if (record != nullptr)
        {
            record->task = &tasks[i];
            record->dispatched = true;
            record->start.Signal();
        }
        else
            Enlighten::RunThreadTask(tasks[i]);
    }
    for (WorkerRecord* record : m_Records)
        if (record != nullptr && record->dispatched)
        {
            // Waits only for records dispatched in this run; waiting on any other would block
            // forever, since its worker never signals done.
            record->done.WaitForSignal();
            record->dispatched = false;
        }
}

int32_t ComputeGIWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent)
{
    const float fraction = std::clamp(float(cpuUsagePercent) / 100.0f, 0.0f, 1.0f);
    // Eight processors at 50 percent give 4. At 10 percent the product 0.8 truncates to 0, which
    // the next line raises to 1.
    const int32_t count = std::min(processorCount, int32_t(float(processorCount) * fraction));
    return count < 2 ? 1 : count;
}

int32_t GetGIWorkerThreadCount()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    // Without settings the share is 0, which ends up as one thread.
    const int32_t usage = settings != nullptr ? settings->GetActiveTierSettings().realtimeGICPUUsage : 0;
    return ComputeGIWorkerThreadCount(GetProcessorCount(), usage);
}
