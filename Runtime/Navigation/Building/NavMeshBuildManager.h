#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

class NavMeshBuildOperation;
class NavMeshData;
class WorkerJobQueue;

// The asynchronous builds of the navigation manager: each is prepared on the "NavMesh Builder" queue,
// and finished (applied, its callback run) by the first frame update after it is done. Main thread only.
class NavMeshBuildManager
{
public:
    NavMeshBuildManager() = default;
    virtual ~NavMeshBuildManager();

    NavMeshBuildManager(const NavMeshBuildManager&) = delete;
    NavMeshBuildManager& operator=(const NavMeshBuildManager&) = delete;

    // Cancels the other builds of the same data, keeps a reference and queues the preparation.
    void ScheduleBuildOperation(NavMeshBuildOperation& operation);
    // Finishes every build that is done, in the order they were scheduled.
    void UpdateBuildOperations();
    // The pending builds of data apply nothing; they still finish.
    void CancelBuildOperationsForData(const NavMeshData* data);

    // Null until the first asynchronous build.
    WorkerJobQueue* GetQueue() const { return m_Queue; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    WorkerJobQueue* m_Queue = nullptr;
    dynamic_array<NavMeshBuildOperation*> m_Pending{kMemAI};
};
