/*
 * Finds out what is near an agent: other agents and obstacles through a hash grid, walls through a
 * cache on the agent. RebuildNeighbourGrid has to run after things have moved and before
 * NeighboursAndWalls, which queries the grid for one slot and then updates that slot's walls. Grid
 * boxes and search ranges both depend on m_AvoidancePredictionTime, so what may be met within that
 * time is found.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Crowd/Steering/NeighbourCollection.h"
#include "Runtime/Navigation/Crowd/Steering/WallSegmentCache.h"

#include <algorithm>
#include <cmath>

// Sized from the capacities and not the active counts, so it has to run again when either capacity
// changes.
void CrowdManager::ResizeNeighbourGrid()
{
    m_NeighbourGridCapacity = 8 * (GetAgentCapacity() + GetObstacleCapacity());
    InitNeighbourGrid(m_NeighbourGrid, m_NeighbourGridCapacity);
    ++m_NeighbourGridRebuilds;
}

// A cell is as large as the average box swept within the horizon, and at least 1. With a horizon
// of 2, two agents of radius 0.5 moving at 3 and 0 along x sweep 7 and 1, which gives cells of 4.
void CrowdManager::RebuildNeighbourGrid()
{
    const float horizon = m_AvoidancePredictionTime;
    float sumX = 0.0f, sumZ = 0.0f;
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        sumX += 2.0f * agent.params.radius + std::fabs(agent.velocity.x) * horizon;
        sumZ += 2.0f * agent.params.radius + std::fabs(agent.velocity.z) * horizon;
    }
    for (int32_t i = 0; i < m_ActiveObstacleCount; ++i)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(i)])];
        sumX += 2.0f * obstacle.boundsExtents.x + std::fabs(obstacle.velocity.x) * horizon;
        sumZ += 2.0f * obstacle.boundsExtents.z + std::fabs(obstacle.velocity.z) * horizon;
    }
    const int32_t things = m_ActiveAgentCount + m_ActiveObstacleCount;
    const float cellX = things > 0 ? std::max(sumX / float(things), 1.0f) : 1.0f;
    const float cellZ = things > 0 ? std::max(sumZ / float(things), 1.0f) : 1.0f;
    m_NeighbourGrid.inverseCellSizeX = 1.0f / cellX;
    m_NeighbourGrid.inverseCellSizeZ = 1.0f / cellZ;
    // The boxes are entered by cell, so the cell size has to be set before the first insert.
    ClearNeighbourGrid(m_NeighbourGrid);

    auto insert =
        [&](CrowdHandle handle, const Vector3f& position, const Vector3f& velocity, float growX, float growZ)
    {
        // The box covers the way from here to the predicted position. At x = 10 with velocity -2,
        // horizon 2 and radius 0.5 it spans 5.5 to 10.5.
        const Vector3f ahead = position + velocity * horizon;
        InsertNeighbourBox(m_NeighbourGrid, handle, std::min(position.x, ahead.x) - growX,
                           std::min(position.z, ahead.z) - growZ, std::max(position.x, ahead.x) + growX,
                           std::max(position.z, ahead.z) + growZ);
    };
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int32_t slot = m_ActiveAgents[size_t(i)];
        const CrowdAgent& agent = m_Agents[size_t(slot)];
        insert(MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), agent.salt), agent.position, agent.velocity,
               agent.params.radius, agent.params.radius);
    }
    for (int32_t i = 0; i < m_ActiveObstacleCount; ++i)
    {
        const int32_t slot = m_ActiveObstacles[size_t(i)];
        const CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
        insert(MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(slot), obstacle.salt), obstacle.position,
               obstacle.velocity, obstacle.boundsExtents.x, obstacle.boundsExtents.z);
    }
}

void CrowdManager::UpdateWallCache(int32_t slot, NavMeshQuery& query)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state == kCrowdAgentOnLink || (agent.params.flags & kCrowdObstacleAvoidance) == 0)
        return;
    // Half the distance covered at full speed within the horizon, plus the radius: 0.5 + 0.5 * 2 *
    // 4 = 4.5 for radius 0.5, horizon 2 and speed 4.
    const float range = agent.params.radius + 0.5f * m_AvoidancePredictionTime * agent.params.maxSpeed;
    bool hasGoal = false;
    Vector3f goal(0, 0, 0);
    if (agent.cornerCount > 0)
    {
        // A first corner that is just a bend is no goal, and the walls around it still matter.
        if ((agent.cornerFlags[0] & (kCornerEnd | kCornerOffMeshEntry)) != 0)
        {
            goal = agent.cornerPositions[0];
            hasGoal = true;
        }
    }
    else
    {
        goal = agent.corridor.target;
        hasGoal = true;
    }
    // Near the goal walls only hold the agent back.
    if (hasGoal && SqrMagnitude(goal - agent.position) < range * range)
    {
        ClearWallCache(agent.walls);
        return;
    }
    const float quarter = range * 0.25f;
    const NavMeshPolyRef first = agent.corridor.FirstPolygon();
    // The cache is refreshed when the agent enters another polygon or has moved more than a
    // quarter of the range from its centre, 1.125 for a range of 4.5.
    if (agent.walls.polygon != first || SqrMagnitude(agent.walls.centre - agent.position) > quarter * quarter)
        RefreshWallCache(agent.walls, first, agent.position, query, m_Filters[size_t(slot)], range);
}

void CrowdManager::NeighboursAndWalls(int32_t slot, NavMeshQuery& query, float)
{
    const NeighbourContext context{&m_NeighbourGrid, m_Agents.data(), m_Obstacles.data(),
                                   m_AvoidancePredictionTime};
    CollectNeighbours(m_Agents[size_t(slot)], slot, context);
    UpdateWallCache(slot, query);
}
