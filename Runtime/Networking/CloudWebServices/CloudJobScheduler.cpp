#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"

#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
// The settings of the engine's background worker queue.
const size_t kTempBlockSize = 32768;
const int kNoAffinity = -1;
const int kQueueFlags = 2;
} // namespace

CloudJobScheduler::~CloudJobScheduler()
{
    Stop();
}

bool CloudJobScheduler::Start()
{
    if (m_Started)
        return false;
    WorkerJobQueue* queue = PLIMO_NEW(WorkerJobQueue, kMemCloudService)(1, kTempBlockSize, kNoAffinity, kQueueFlags,
                                                                        "CloudJobScheduler", "Worker Thread");
    queue->SetThreadPriority(kBelowNormalPriority);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_Queue = queue;
    }
    m_Started = true;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Started)
        return false;
    WorkerJobQueue* queue;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        queue = m_Queue;
        m_Queue = nullptr;
    }
    queue->Shutdown(WorkerJobQueue::kQuitWhenIdle);
    PLIMO_DELETE(queue, kMemCloudService);
    m_Started = false;
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunc function, void* userData)
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Queue == nullptr)
        return false;
    // Through the group queue, which keeps the order of scheduling.
    m_Queue->ScheduleSingleJob(function, userData, nullptr, 0, 0);
    return true;
}
} // namespace CloudWebService
} // namespace PlimoEngine
