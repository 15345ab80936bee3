#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/Crowd/CrowdTypes.h"
#include "Runtime/Navigation/Crowd/NeighbourGrid.h"
#include "Runtime/Navigation/Crowd/PathRequestRunner.h"

#include <cstdint>
#include <set>

class HeightMeshQuery;
class NavMesh;
class NavMeshQuery;

// The crowd that moves every navigation agent of the world. Agents and obstacles live in slots named
// by salted handles; an update runs the agents' stages in parallel batches, each batch with its own
// query, and the path search, topology step and link crossing serially on the calling thread.
class CrowdManager
{
public:
    static constexpr int kAvoidanceLevelCount = 5;
    static constexpr int kMaxMainQueryNodes = 512;
    static constexpr int kJobQueryCount = 16;
    static constexpr int kJobQueryNodes = 500;
    static constexpr int kPathGranularity = 32;

    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    // Room for initialRoom agents and obstacles, every avoidance level at its defaults; false for no room.
    bool Initialize(int32_t initialRoom);
    // Queries over the world just made; the old ones went with the old world.
    bool InitQueries(const NavMesh* store, const HeightMeshQuery* heightQuery, int32_t nodeBudget);
    // The world is going: nothing may reach into it any more.
    void ReleaseQueries();

    const AvoidanceParams& GetAvoidanceParams(int index) const { return m_AvoidanceParams[index]; }
    void SetAvoidanceParams(int index, const AvoidanceParams& params) { m_AvoidanceParams[index] = params; }
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetAvoidancePredictionTime(float seconds) { m_AvoidancePredictionTime = seconds; }
    int32_t GetPathfindingIterationsPerUpdate() const { return m_PathfindingIterationsPerUpdate; }
    void SetPathfindingIterationsPerUpdate(int32_t iterations)
    {
        m_PathfindingIterationsPerUpdate = iterations;
    }
    int32_t GetAgentCapacity() const { return int32_t(m_Agents.size()); }
    int32_t GetObstacleCapacity() const { return int32_t(m_Obstacles.size()); }
    const NavMeshQuery* GetQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }
    // Items the neighbour grid is sized for, and how often it was rebuilt for growth.
    int32_t GetNeighbourGridCapacity() const { return m_NeighbourGridCapacity; }
    int32_t GetNeighbourGridRebuilds() const { return m_NeighbourGridRebuilds; }
    const NeighbourHashGrid& GetNeighbourGrid() const { return m_NeighbourGrid; }

    // Agents. An invalid handle makes each a no-op with a neutral answer.
    CrowdHandle AddAgent(const Vector3f& position, uint32_t includeMask, int32_t agentType,
                         const CrowdAgentParams& params);
    void RemoveAgent(CrowdHandle handle);
    const CrowdAgent* GetAgent(CrowdHandle handle) const;
    const LinkTraversal* GetLinkTraversal(CrowdHandle handle) const;
    const QueryFilter* GetAgentFilter(CrowdHandle handle) const;
    void SetAgentParams(CrowdHandle handle, const CrowdAgentParams& params);
    void SetAgentFilter(CrowdHandle handle, uint32_t includeMask, int32_t agentType);
    void SetAgentAreaCosts(CrowdHandle handle, const float* costs, int32_t count);
    bool RequestAgentDestination(CrowdHandle handle, const Vector3f& destination);
    Vector3f GetAgentDestination(CrowdHandle handle) const;
    void SetAgentStopped(CrowdHandle handle, bool stopped);
    bool AgentHasPath(CrowdHandle handle) const;
    // May run from several jobs at once with distinct slots and agents.
    void MoveAgentTo(CrowdHandle handle, int32_t jobQuerySlot, const Vector3f& position);
    Vector3f GetAgentSurfaceUp(CrowdHandle handle) const;

    // Obstacles.
    CrowdHandle AddCrowdObstacle();
    void RemoveCrowdObstacle(CrowdHandle handle);
    void SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(CrowdHandle handle, const Vector3f& extents, const Vector3f& axisX,
                            const Vector3f& axisY, const Vector3f& axisZ);
    void SetObstacleBox(CrowdHandle handle, const Vector3f& extents, const Vector3f& axisX,
                        const Vector3f& axisY, const Vector3f& axisZ);
    const CrowdObstacle* GetObstacle(CrowdHandle handle) const;

    void UpdateCrowd(float deltaTime);

    // Batches for n active agents with w job workers.
    static int ComputeBatchCount(int activeAgents, int workerCount);
    int GetPathRequestQueueLength() const { return m_PathRequestQueueLength; }
    uint32_t GetCurrentPathRequest() const { return m_CurrentPathRequest; }
    const PathRequestRunner& GetPathRequestRunner() const { return m_Runner; }

private:
    struct Batch
    {
        int32_t first;
        int32_t count;
    };
    // What other agents see of an agent during stages 3 and 4, taken before each of them, so that a
    // batch's writes never reach another batch's reads.
    struct AgentSnapshot
    {
        Vector3f position;
        Vector3f velocity;
        Quaternionf surfaceRotation;
    };
    typedef void (CrowdManager::*AgentStage)(int32_t slot, NavMeshQuery& query, float deltaTime);

    void Purge();
    void GrowAgents(int32_t n);
    void GrowObstacles(int32_t n);
    void ResizeNeighbourGrid();
    CrowdAgent* FindAgent(CrowdHandle handle);
    const CrowdAgent* FindAgent(CrowdHandle handle) const;
    int32_t FindObstacleSlot(CrowdHandle handle) const;
    Vector3f SearchExtents(const CrowdAgent& agent) const;
    void CorrectHeight(Vector3f& position) const;
    void RemoveQueueEntry(int32_t index);

    // Runs stage over every batch as one parallel-for and waits.
    void RunStage(AgentStage stage, float deltaTime);
    static void RunStageJob(void* userData, unsigned index);

    // Stages (AgentCorridorStages.cpp, Steering/).
    void CheckPathValidity(int32_t slot, NavMeshQuery& query, float deltaTime);
    void ResetAgentPath(int32_t slot, NavMeshPolyRef current);
    void FindCornersAndShortcut(int32_t slot, NavMeshQuery& query, float deltaTime);
    void Steer(int32_t slot, NavMeshQuery& query, float deltaTime);
    void Separate(CrowdAgent& agent, float speed) const;
    void CornersAndSteering(int32_t slot, NavMeshQuery& query, float deltaTime);
    void Integrate(int32_t slot, float deltaTime);
    void AvoidAndIntegrate(int32_t slot, NavMeshQuery& query, float deltaTime);
    // Steering/CrowdNeighbours.cpp.
    void RebuildNeighbourGrid();
    void UpdateWallCache(int32_t slot, NavMeshQuery& query);
    void NeighboursAndWalls(int32_t slot, NavMeshQuery& query, float deltaTime);
    // Steering/CrowdAvoidance.cpp.
    Quaternionf SurfaceRotation(const CrowdAgent& agent) const;
    void TakeAgentSnapshot();
    void Avoid(int32_t slot);
    void ResolveCollisions();
    void Reanchor(int32_t slot, NavMeshQuery& query, float deltaTime);
    void StoreActualVelocity(int32_t slot, NavMeshQuery& query, float deltaTime);
    void OptimizeTopologyStep(float deltaTime);
    // PathRequests.cpp.
    void ProcessPathRequests();
    // CrowdLinks.cpp.
    void UpdateLinks(float deltaTime);
    void EndLinkTraversal(int32_t slot, bool moveToEnd);
    bool MoveCorridorOverLink(int32_t slot, NavMeshPolyRef link, Vector3f& start, Vector3f& end);

    NavMeshQuery* m_JobQueries[kJobQueryCount];
    int32_t m_FirstFreeAgent;
    int32_t m_ActiveAgentCount;
    int32_t m_FirstFreeObstacle;
    int32_t m_ActiveObstacleCount;
    QueryFilter* m_DefaultFilter;
    dynamic_array<CrowdAgent> m_Agents;
    dynamic_array<LinkTraversal> m_Links;
    dynamic_array<QueryFilter> m_Filters;
    dynamic_array<NavMeshPolyRef> m_PathBuffer;
    dynamic_array<CrowdObstacle> m_Obstacles;
    dynamic_array<int32_t> m_PathRequestQueue;
    dynamic_array<int32_t> m_ActiveAgents;
    dynamic_array<int32_t> m_ActiveObstacles;
    dynamic_array<Batch> m_Batches;
    dynamic_array<AgentSnapshot> m_Snapshots;
    NeighbourHashGrid m_NeighbourGrid;
    PathRequestRunner m_Runner;
    AvoidanceParams m_AvoidanceParams[kAvoidanceLevelCount];
    std::set<NavMeshPolyRef, std::less<NavMeshPolyRef>, stl_allocator<NavMeshPolyRef, kMemAI>> m_LinksInUse;
    float m_AvoidancePredictionTime;
    int32_t m_PathfindingIterationsPerUpdate;
    uint32_t m_CurrentPathRequest;
    int32_t m_PathRequestQueueLength;
    NavMeshQuery* m_Query;
    const HeightMeshQuery* m_HeightQuery;
    int32_t m_NeighbourGridCapacity;
    int32_t m_NeighbourGridRebuilds;
    // The stage being run by the parallel-for and its delta time.
    AgentStage m_Stage;
    float m_StageDeltaTime;
};
