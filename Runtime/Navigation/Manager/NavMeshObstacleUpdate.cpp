/*
 * Keeps the manager's table of obstacles and passes each one's state on to the carving manager and
 * the crowd. A component's manager index is its slot in m_Obstacles, and each slot carries two
 * handles: -1 means it has no carving entry, 0 means the crowd does not know it. The regular
 * update refreshes movement first, then decides per obstacle whether it cuts the mesh or is
 * avoided by the crowd, and after that prepares and schedules the carve jobs. RefreshCarving
 * repeats the carving part for one surface and waits for the result.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

void WarnAgentAndObstacle(const GameObject& gameObject)
{
    LogReport(kLogModeWarning, gameObject.GetInstanceID(),
              "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to "
              "errorneous behavior.");
}

int32_t NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    if (m_Store == nullptr)
        CreateNavMesh();
    m_Obstacles.push_back(ObstacleEntry{&obstacle, -1, 0});
    const int32_t index = int32_t(m_Obstacles.size()) - 1;
    // Having an agent component is not enough for the warning: an agent whose manager index is -1
    // is not registered.
    const NavMeshAgent* agent = obstacle.GetGameObject().QueryComponent<NavMeshAgent>();
    if (agent != nullptr && agent->GetManagerIndex() != -1)
        WarnAgentAndObstacle(obstacle.GetGameObject());
    return index;
}

void NavMeshManager::UnregisterObstacle(int32_t index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
        return;
    ObstacleEntry& entry = m_Obstacles[size_t(index)];
    if (entry.carvingHandle != -1 && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carvingHandle);
    if (entry.crowdHandle != 0 && m_Crowd != nullptr)
        m_Crowd->RemoveCrowdObstacle(entry.crowdHandle);
    NavMeshObstacle* leaving = entry.obstacle;
    // The last entry fills the gap and its component is told the new slot. With five entries and
    // index 1, entry 4 moves to slot 1, so a slot number can change whenever another obstacle
    // leaves.
    entry = m_Obstacles[m_Obstacles.size() - 1];
    entry.obstacle->SetManagerIndex(index);
    m_Obstacles.pop_back();
    // Must come after the move: when the leaving obstacle is itself the last entry,
    // SetManagerIndex(index) above has just given it its old slot again.
    leaving->SetManagerIndex(-1);
    DestroyNavMeshIfUnused();
}

void NavMeshManager::UpdateObstaclesAndCarving()
{
    // Runs even without a carving manager, because the crowd is fed here too. With one, the
    // carving entries must be current before the jobs are prepared.
    UpdateObstacles();
    if (m_Carving == nullptr)
        return;
    m_Carving->PrepareCarveJobs();
    m_Carving->ScheduleCarveJobs();
    // Outside play mode the result is needed at once; in play mode this returns without waiting
    // for the jobs.
    if (!IsPlayModeActive())
        m_Carving->CompleteCarveJobs();
}

void NavMeshManager::SyncObstacleCarving(ObstacleEntry& entry)
{
    if (m_Carving == nullptr)
        return;
    // An obstacle cuts the mesh only while it rests. Comparing this with the handle means an
    // unchanged obstacle causes no call.
    const bool carve = entry.obstacle->GetCarving() && !entry.obstacle->IsMoving();
    if (carve && entry.carvingHandle == -1)
        m_Carving->AddObstacle(*entry.obstacle, entry.carvingHandle);
    else if (!carve && entry.carvingHandle != -1)
        m_Carving->RemoveObstacle(entry.carvingHandle);
}

void NavMeshManager::RefreshCarving(int32_t surfaceID)
{
    if (m_Carving == nullptr)
        return;
    m_Carving->CompleteCarveJobs();
    // Only the carving entries: the moving states were brought up to date in this frame's stage.
    for (ObstacleEntry& entry : m_Obstacles)
        SyncObstacleCarving(entry);
    m_Carving->MarkSurfaceDirty(surfaceID);
    m_Carving->PrepareCarveJobs();
    m_Carving->ScheduleCarveJobs();
    m_Carving->CompleteCarveJobs();
}

void NavMeshManager::UpdateObstacles()
{
    if (m_Obstacles.empty())
        return;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const int32_t system = NavMeshObstacle::GetTransformSystem();
    if (dispatch != nullptr && system >= 0)
    {
        // Reading the changes also clears them, so they are kept as flags on the obstacles before
        // the movement update below.
        dispatch->GetAndClearChanged(system, m_ChangedObstacleTransforms);
        for (const TransformRef& ref : m_ChangedObstacleTransforms)
        {
            Transform* transform = ref.hierarchy->transforms[ref.index];
            NavMeshObstacle* obstacle =
                transform != nullptr ? transform->GetGameObject().QueryComponent<NavMeshObstacle>() : nullptr;
            if (obstacle != nullptr)
                obstacle->AddChangeFlags(NavMeshObstacle::kChangedTransform);
        }
    }
    const float deltaTime = GetDeltaTime();
    for (ObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        // Comes first in the loop: the carving sync and the avoidance test both ask IsMoving.
        obstacle.UpdateMovementState(deltaTime);
        SyncObstacleCarving(entry);
        if (m_Crowd == nullptr)
            continue;
        // Without a carving manager nothing is cut out, so a resting carving obstacle is avoided too.
        const bool avoided = m_Carving == nullptr || !obstacle.GetCarving() || obstacle.IsMoving();
        if (!avoided)
        {
            if (entry.crowdHandle != 0)
                m_Crowd->RemoveCrowdObstacle(entry.crowdHandle);
            entry.crowdHandle = 0;
            continue;
        }
        if (entry.crowdHandle == 0)
            entry.crowdHandle = m_Crowd->AddCrowdObstacle();
        Vector3f center, axisX, axisY, axisZ;
        obstacle.ComputeWorldCenterAndAxes(center, axisX, axisY, axisZ);
        m_Crowd->SetObstacleMotion(entry.crowdHandle, center, obstacle.GetVelocity());
        const Vector3f extents = obstacle.ComputeWorldExtents();
        if (obstacle.GetShape() == NavMeshObstacle::kShapeBox)
            m_Crowd->SetObstacleBox(entry.crowdHandle, extents, axisX, axisY, axisZ);
        else if (obstacle.GetShape() == NavMeshObstacle::kShapeCapsule)
            m_Crowd->SetObstacleCapsule(entry.crowdHandle, extents, axisX, axisY, axisZ);
    }
}
