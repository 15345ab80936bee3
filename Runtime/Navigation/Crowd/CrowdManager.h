#pragma once

#include <cstdint>

class HeightMeshQuery;
class NavMesh;
class NavMeshQuery;

// How one avoidance level samples velocities around the desired one.
struct AvoidanceParams
{
    float velocityBias = 0.7f;
    float weightDesiredVelocity = 0.2f;
    float weightCurrentVelocity = 0.1f;
    float weightTimeOfImpact = 2.0f;
    uint8_t adaptiveDivisions = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

// The crowd that moves navigation agents. So far what the navigation manager sets up: the slot room,
// the five avoidance levels, the look-ahead and search budget it copies in, and the query over the
// current world.
class CrowdManager
{
public:
    static constexpr int kAvoidanceLevelCount = 5;
    static constexpr int kMaxMainQueryNodes = 512;

    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    // Room for initialRoom agents and obstacles, every avoidance level at its defaults; false for no room.
    bool Initialize(int32_t initialRoom);
    // A query over the world just made; the old one went with the old world.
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
    int32_t GetAgentCapacity() const { return m_AgentCapacity; }
    int32_t GetObstacleCapacity() const { return m_ObstacleCapacity; }
    const NavMeshQuery* GetQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }

private:
    AvoidanceParams m_AvoidanceParams[kAvoidanceLevelCount];
    float m_AvoidancePredictionTime;
    int32_t m_PathfindingIterationsPerUpdate;
    int32_t m_AgentCapacity;
    int32_t m_ObstacleCapacity;
    NavMeshQuery* m_Query;
    const HeightMeshQuery* m_HeightQuery;
};
