/*
 * Tracks asynchronous navigation builds from scheduling to completion. A build joins m_Pending
 * with a reference held, is prepared on a queue created on first use, and leaves the list in the
 * update that finds it done, where its result is applied and its callback runs.
 */
#include "Runtime/Navigation/Building/NavMeshBuildManager.h"

#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"

NavMeshBuildManager::~NavMeshBuildManager()
{
    if (m_Queue != nullptr)
    {
        m_Queue->Shutdown(WorkerJobQueue::kQuitWhenIdle);
        PLIMO_DELETE(m_Queue, kMemAI);
    }
    for (NavMeshBuildOperation* operation : m_Pending)
        operation->Release();
}

void NavMeshBuildManager::ScheduleBuildOperation(NavMeshBuildOperation& operation)
{
    if (m_Queue == nullptr)
    {
        m_Queue = PLIMO_NEW(WorkerJobQueue, kMemAI)(1, 64 * 1024, -1, 0, "NavMesh Builder", "Worker Thread");
        m_Queue->SetThreadPriority(kBelowNormalPriority);
    }
    // Must come before the push_back below: the new operation has the same target and would
    // otherwise cancel itself.
    CancelBuildOperationsForData(operation.GetTarget());
    operation.Retain();
    m_Pending.push_back(&operation);
    operation.SchedulePreparation(*m_Queue);
}

void NavMeshBuildManager::UpdateBuildOperations()
{
    if (m_Pending.empty())
        return;
    dynamic_array<NavMeshBuildOperation*> done(kMemTempAlloc);
    size_t kept = 0;
    for (NavMeshBuildOperation* operation : m_Pending)
    {
        if (operation->IsDone())
            done.push_back(operation);
        else
            m_Pending[kept++] = operation;
    }
    // The list is compacted before callbacks run, because a callback may schedule another build
    // and append to m_Pending. With A and C done out of A, B, C, D, it now holds B, D.
    m_Pending.resize_initialized(kept);
    for (NavMeshBuildOperation* operation : done)
    {
        operation->Finish();
        if (operation->HasCompletionCallback())
            operation->GetCompletionCallback().Invoke();
        operation->Release();
    }
}

void NavMeshBuildManager::CancelBuildOperationsForData(const NavMeshData* data)
{
    if (data == nullptr)
        return;
    for (NavMeshBuildOperation* operation : m_Pending)
        operation->CancelIfTarget(*data);
}
