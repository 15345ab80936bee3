/*
 * Keeps agents from running into neighbours, obstacles and walls, first by choice of velocity and
 * then by pushing overlaps apart. TakeAgentSnapshot copies the state that Avoid reads of the agent
 * and its neighbours, so it has to run before Avoid. Avoid fills a scene in the agent's surface
 * frame and lets the sampler write newVelocity. ResolveCollisions works on the live positions
 * instead and corrects them in several passes. Both use the neighbour lists gathered earlier, and
 * PriorityShare decides how much an agent yields to another.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Crowd/ObstacleShapes.h"
#include "Runtime/Navigation/Crowd/Steering/ObstacleAvoidance.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCollisionPasses = 4;

float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}

// A quaternion and its negative stand for the same rotation, so both the difference and the sum
// are tested. The limit is on the squared length, which means 1e-5 in length.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return SqrMagnitude(a - b) <= 1e-10f || SqrMagnitude(a + b) <= 1e-10f;
}

// Neighbour lists need not be mutual: they are limited in length and leave out agents of lower
// priority, so this looks through the other agent's own list.
bool HoldsNeighbour(const CrowdAgent& agent, CrowdHandle handle)
{
    for (int i = 0; i < agent.neighbourCount; ++i)
        if (agent.neighbours[i].handle == handle)
            return true;
    return false;
}

// Weight of n's push on the agent: all of it from above, half between equals, none from below.
float PriorityShare(uint8_t own, uint8_t other, float above, float equal)
{
    return other > own ? above : (other == own ? equal : 0.0f);
}
} // namespace

// The rotation comes from the tile under the corridor's first polygon. Without a mesh, a tile or a
// tile transform it is the identity.
Quaternionf CrowdManager::SurfaceRotation(const CrowdAgent& agent) const
{
    const NavMeshTile* tile = agent.corridor.mesh != nullptr
                                  ? agent.corridor.mesh->GetTileByRef(agent.corridor.FirstPolygon())
                                  : nullptr;
    return tile != nullptr && tile->hasTransform ? tile->rotation : Quaternionf(0, 0, 0, 1);
}

// Integrate changes an agent's position and velocity right after its Avoid. Reading neighbours
// from these copies gives the same result whichever agent goes first.
void CrowdManager::TakeAgentSnapshot()
{
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int32_t slot = m_ActiveAgents[size_t(i)];
        const CrowdAgent& agent = m_Agents[size_t(slot)];
        m_Snapshots[size_t(slot)] = AgentSnapshot{agent.position, agent.velocity, SurfaceRotation(agent)};
    }
}

void CrowdManager::Avoid(int32_t slot)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if ((agent.params.flags & kCrowdObstacleAvoidance) == 0)
    {
        // Integrate follows newVelocity, so it has to be set even when nothing is avoided.
        agent.newVelocity = agent.desiredVelocity;
        return;
    }
    const AgentSnapshot& own = m_Snapshots[size_t(slot)];
    const CrowdHandle self = MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), agent.salt);
    const float height = agent.params.height;
    // About 10 KB: a buffer of the job's own stack, made afresh for each agent.
    AvoidanceScene scene;
    BeginAvoidanceScene(scene, own.position, own.surfaceRotation, agent.params.radius, height);
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        const CrowdHandle handle = agent.neighbours[i].handle;
        const uint32_t other = CrowdHandleSlot(handle);
        if (CrowdHandleKindOf(handle) == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = m_Obstacles[other];
            if (obstacle.shape == kCrowdObstacleCapsule)
                AddAvoidanceCapsule(scene, obstacle.position, obstacle.extents, obstacle.axisY,
                                    obstacle.velocity);
            else if (obstacle.shape == kCrowdObstacleBox)
                AddAvoidanceBox(scene, obstacle.position, obstacle.extents, obstacle.axisX, obstacle.axisY,
                                obstacle.axisZ, obstacle.velocity);
            // The height test for obstacles is left to the Add functions, which slice the shape
            // between the agent's feet and its height.
            continue;
        }
        const CrowdAgent& n = m_Agents[other];
        const AgentSnapshot& seen = m_Snapshots[other];
        // A neighbour that does not hold this agent will not make way for it, so the agent takes
        // the whole avoidance on itself. If both hold each other, equals take half each and the
        // one of higher priority leaves it to the other.
        const float weight = HoldsNeighbour(n, self)
                                 ? PriorityShare(agent.params.priority, n.params.priority, 1.0f, 0.5f)
                                 : 1.0f;
        const Vector3f up = NavMesh::Rotate(seen.surfaceRotation, Vector3f(0, 1, 0));
        if (SameRotation(seen.surfaceRotation, own.surfaceRotation))
        {
            const float h = Dot(up, seen.position - own.position);
            // Positions are at the feet. With both agents 2 high, a neighbour 2.5 above or 2.5
            // below is passed over, while one 1.5 above still counts.
            if (h > height || h < -n.params.height)
                continue;
            AddAvoidanceCircle(scene, seen.position, seen.velocity, n.params.radius, weight);
        }
        else
        {
            // On a differently turned surface the neighbour leans in this agent's frame, so a
            // circle would not fit. It goes in as a capsule centred half its height up its own
            // axis, and the weight is not used.
            const float half = n.params.height * 0.5f;
            AddAvoidanceCapsule(scene, seen.position + up * half,
                                Vector3f(n.params.radius, half, n.params.radius), up, seen.velocity);
        }
    }
    for (int i = 0; i < agent.walls.count; ++i)
        AddAvoidanceWall(scene, agent.walls.segments[i].p, agent.walls.segments[i].q);
    // The type comes from the agent's parameters and is clamped so that it cannot index outside
    // the table.
    const int level = std::min(std::max(int(agent.params.avoidanceType), 0), kAvoidanceLevelCount - 1);
    SampleAvoidanceVelocity(scene, agent.newVelocity, own.velocity, agent.desiredVelocity,
                            m_AvoidanceParams[level], agent.desiredSpeed, m_AvoidancePredictionTime);
}

void CrowdManager::ResolveCollisions()
{
    for (int pass = 0; pass < kCollisionPasses; ++pass)
    {
        // The first loop works out all displacements from unmoved positions and the second applies
        // them, so the order of agents does not change a pass.
        for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
        {
            const int32_t slot = m_ActiveAgents[size_t(i)];
            CrowdAgent& agent = m_Agents[size_t(slot)];
            agent.displacement = Vector3f(0, 0, 0);
            if (agent.state == kCrowdAgentOnLink || agent.neighbourCount == 0)
                continue;
            const Quaternionf toSurface = Conjugate(SurfaceRotation(agent));
            const float radius = agent.params.radius;
            float count = 0.0f;
            for (int k = 0; k < agent.neighbourCount; ++k)
            {
                const CrowdHandle handle = agent.neighbours[k].handle;
                const uint32_t other = CrowdHandleSlot(handle);
                if (CrowdHandleKindOf(handle) == kCrowdHandleAgent)
                {
                    const CrowdAgent& n = m_Agents[other];
                    const Vector3f delta = agent.position - n.position;
                    const float reach = radius + n.params.radius;
                    const float distSq = SqrMagnitude(delta);
                    if (distSq > reach * reach)
                        continue;
                    const float dist = std::sqrt(distSq);
                    const Vector3f& d = agent.desiredVelocity;
                    // Nearly coincident agents have no usable direction between them. The lower
                    // slot steps to one side of its desired velocity and the higher slot to the
                    // other, so two agents with the same heading part.
                    if (dist < 1e-4f)
                        agent.displacement += uint32_t(slot) <= other ? Vector3f(d.z, 0, -d.x) * 0.01f
                                                                      : Vector3f(-d.z, 0, d.x) * 0.01f;
                    else
                        agent.displacement +=
                            delta * ((reach - dist) *
                                     PriorityShare(agent.params.priority, n.params.priority, 1.0f, 0.5f) *
                                     0.7f / dist);
                    count += 1.0f;
                    continue;
                }
                const CrowdObstacle& obstacle = m_Obstacles[other];
                // In the surface frame the agent is an upright shape at the origin, which is what
                // the penetration functions are given.
                const Vector3f rel = NavMesh::Rotate(toSurface, obstacle.position - agent.position);
                const Vector3f axisY = NavMesh::Rotate(toSurface, obstacle.axisY);
                float depth = 0.0f;
                if (obstacle.shape == kCrowdObstacleCapsule)
                    GetCapsulePenetration(depth, rel, obstacle.extents, axisY, Vector3f(0, 0, 0), radius,
                                          0.0f, agent.params.height);
                else if (obstacle.shape == kCrowdObstacleBox)
                {
                    Vector3f corners[kBoxCornerCount];
                    ComputeBoxCorners(corners, rel, obstacle.extents,
                                      NavMesh::Rotate(toSurface, obstacle.axisX), axisY,
                                      NavMesh::Rotate(toSurface, obstacle.axisZ));
                    GetBoxPenetration(depth, corners, Vector3f(0, 0, 0), radius, 0.0f, agent.params.height);
                }
                else
                    continue;
                if (depth <= 0.0f)
                    continue;
                const float length = Magnitude(rel);
                // The push stays in the surface frame, as flat surfaces make it the world's.
                agent.displacement +=
                    length > 1e-4f ? rel * (-depth * 0.7f / length) : Vector3f(depth * 0.7f, 0, 0);
                count += 1.0f;
            }
            // The average keeps an agent pressed from several sides from being thrown by the sum
            // of the pushes.
            if (count > 1e-4f)
                agent.displacement = agent.displacement / count;
        }
        for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
        {
            CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
            if (agent.state != kCrowdAgentOnLink)
                agent.position += agent.displacement;
        }
    }
}
