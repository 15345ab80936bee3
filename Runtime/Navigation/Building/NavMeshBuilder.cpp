/*
 * Runs a navigation build either at once on the calling thread or as an operation in steps. Create
 * prepares the sources and hands the operation to the build manager, RunPreparation schedules the
 * tile jobs on the queue's thread, and Finish applies their results on the main thread. m_Job
 * carries the data between these steps, and m_Prepared tells the main thread when the tile fence
 * may be read. Cancelling clears m_Target, so Finish then has nothing to apply.
 */
#include "Runtime/Navigation/Building/NavMeshBuilder.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Building/NavMeshBuildManager.h"
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cmath>

bool NavMeshBuilder::UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& settings,
                                       const NavMeshBuildSource* sources, size_t count,
                                       const AABB& localBounds, const NavMeshBuildDebugSettings& debug)
{
    (void)debug;
    // A pending asynchronous build of the data would apply tile indices this build changes.
    if (data != nullptr)
        GetNavMeshManager().GetBuildManager().CancelBuildOperationsForData(data);
    return RunNavMeshBuild(data, settings, sources, count, localBounds);
}

NavMeshBuildOperation::NavMeshBuildOperation(NavMeshData& target, const NavMeshBuildSettings& settings,
                                             const AABB& localBounds)
    : AsyncOperation(kMemAI), m_Target(&target), m_Settings(settings), m_Job(nullptr),
      m_LocalBounds(localBounds), m_Prepared(false), m_Queue(nullptr)
{
}

NavMeshBuildOperation::~NavMeshBuildOperation()
{
    WaitForPreparation();
    PLIMO_DELETE(m_Job, kMemAI);
}

NavMeshBuildOperation* NavMeshBuildOperation::Create(NavMeshData& data, const NavMeshBuildSettings& settings,
                                                     const NavMeshBuildSource* sources, size_t count,
                                                     const AABB& localBounds,
                                                     const NavMeshBuildDebugSettings& debug)
{
    (void)debug;
    InstallNavMeshBuildAllocator();
    NavMeshBuildOperation* operation =
        PLIMO_NEW_ASYNC_OPERATION(NavMeshBuildOperation, kMemAI)(data, settings, localBounds);
    operation->m_Job = PLIMO_NEW(RuntimeNavMeshBuilder, kMemAI)();
    // The job has to be filled before the operation is scheduled, since the queue's thread may
    // start reading it at once.
    PrepareSources(*operation->m_Job, sources, count, data.GetPosition(), data.GetRotation(), localBounds);
    GetNavMeshManager().GetBuildManager().ScheduleBuildOperation(*operation);
    return operation;
}

bool NavMeshBuildOperation::IsDone() const
{
    // The acquire pairs with the release in RunPreparation, so tileFence is not read while that
    // job may still be writing it. Past this point a null job means Finish has already run.
    if (!m_Prepared.load(std::memory_order_acquire))
        return false;
    return m_Job == nullptr || m_Job->tileFence.IsEmpty() || IsJobFenceDone(m_Job->tileFence);
}

float NavMeshBuildOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_Prepared.load(std::memory_order_acquire) ? GetBuildProgress(m_Job) : 0.0f;
}

void NavMeshBuildOperation::SchedulePreparation(WorkerJobQueue& queue)
{
    m_Queue = &queue;
    m_PreparationFence = queue.ScheduleSingleJob(&NavMeshBuildOperation::RunPreparation, this, nullptr, 0, 1);
}

void NavMeshBuildOperation::RunPreparation(void* user)
{
    NavMeshBuildOperation& operation = *static_cast<NavMeshBuildOperation*>(user);
    // The target is only cleared by the main thread after waiting for this job.
    if (operation.m_Target != nullptr)
        ScheduleTileBuilds(*operation.m_Target, *operation.m_Job,
                           ValidateNavMeshBuildSettings(operation.m_Settings), operation.m_LocalBounds);
    // Stored last, and also when the target is null: without it IsDone would stay false and the
    // manager would keep the operation pending.
    operation.m_Prepared.store(true, std::memory_order_release);
}

void NavMeshBuildOperation::WaitForPreparation()
{
    if (m_Queue != nullptr && !m_PreparationFence.IsEmpty())
        m_Queue->Complete(m_PreparationFence);
    // An empty fence turns further calls into no-ops, which matters because CancelIfTarget and
    // Finish may both wait on the same operation.
    m_PreparationFence = JobDoneFence();
}

void NavMeshBuildOperation::CancelIfTarget(const NavMeshData& data)
{
    if (m_Target != &data)
        return;
    // The preparation reads the target: it must be over before the target may go.
    m_Job->cancelled.store(true, std::memory_order_relaxed);
    WaitForPreparation();
    // The tile fence is settled once the preparation is over, so this wait has to come second.
    // With the target cleared afterwards, a repeated cancel for the same data returns at the first
    // test.
    WaitForJobFence(m_Job->tileFence);
    m_Target = nullptr;
}

void NavMeshBuildOperation::Finish()
{
    WaitForPreparation();
    if (m_Target != nullptr)
        ApplyBuildResults(*m_Target, *m_Job, m_LocalBounds);
    PLIMO_DELETE(m_Job, kMemAI);
    // Clearing the pointer keeps IsDone and GetProgress valid for holders of the finished
    // operation: they report done and 1.0.
    m_Job = nullptr;
}
