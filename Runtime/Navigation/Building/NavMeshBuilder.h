#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include <atomic>

class NavMeshData;
class Transform;
class WorkerJobQueue;
struct RuntimeNavMeshBuilder;

// Run-time building of navigation data from script-given sources: the tiles whose inputs changed are
// voxelised and swapped into the data and its loaded instances.
namespace NavMeshBuilder
{
// Gathers build sources from the loaded scene into out (cleared first); false only when colliders are
// asked for and there is no physics module. Markups leave sub-hierarchies out or give them an area.
// Active terrains follow the meshes or colliders.
bool CollectSources(int32_t includedLayerMask, const AABB& includedWorldBounds, Transform* root,
                    bool useBounds, NavMeshCollectGeometry geometry, int32_t defaultArea,
                    const NavMeshBuildMarkup* markups, size_t markupCount,
                    dynamic_array<NavMeshBuildSource>& out);

// Rebuilds data from the sources on the calling thread. A mesh source whose mesh is gone is reported
// by index and skipped. False, nothing built, without data.
bool UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& settings,
                       const NavMeshBuildSource* sources, size_t count, const AABB& localBounds,
                       const NavMeshBuildDebugSettings& debug);
} // namespace NavMeshBuilder

// The asynchronous form of UpdateNavMeshData: the sources are prepared on the calling thread, the tiles
// hashed on the "NavMesh Builder" thread and built on the job system; the navigation manager's frame
// update applies them once done. The creator holds the first reference.
class NavMeshBuildOperation : public AsyncOperation
{
public:
    static NavMeshBuildOperation* Create(NavMeshData& data, const NavMeshBuildSettings& settings,
                                         const NavMeshBuildSource* sources, size_t count,
                                         const AABB& localBounds, const NavMeshBuildDebugSettings& debug);
    ~NavMeshBuildOperation() override;

    bool IsDone() const override;
    float GetProgress() const override;
    // Null once cancelled.
    NavMeshData* GetTarget() const { return m_Target; }
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    const NavMeshBuildSettings& GetSettings() const { return m_Settings; }

    // The build manager's steps, on the main thread.
    void SchedulePreparation(WorkerJobQueue& queue);
    void CancelIfTarget(const NavMeshData& data);
    void Finish();

private:
    NavMeshBuildOperation(NavMeshData& target, const NavMeshBuildSettings& settings, const AABB& localBounds);
    static void RunPreparation(void* operation);
    void WaitForPreparation();

    NavMeshData* m_Target;
    NavMeshBuildSettings m_Settings;
    RuntimeNavMeshBuilder* m_Job;
    AABB m_LocalBounds;
    // Set by the builder thread once the tiles are scheduled; read by the main thread.
    std::atomic<bool> m_Prepared;
    JobDoneFence m_PreparationFence;
    WorkerJobQueue* m_Queue;
};
