/*
 * Chooses the neighbours that an agent has to mind in avoidance. CollectNeighbours asks the grid
 * for candidates around the agent, drops those that cannot matter and estimates for the rest how
 * soon contact could come. InsertNeighbour keeps the soonest of them in order. The agent's own
 * list is all that is written; the grid and the other slots are just read.
 */
#include "Runtime/Navigation/Crowd/Steering/NeighbourCollection.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMaxNeighbourCandidates = 64;

// Keeps the list ascending by time and at most full entries long.
void InsertNeighbour(CrowdAgent& agent, CrowdHandle handle, float time)
{
    const int room = CrowdAgent::kMaxNeighbours;
    int at = agent.neighbourCount;
    // Equal times keep the order in which they came.
    while (at > 0 && time < agent.neighbours[at - 1].timeToContact)
        --at;
    if (at >= room)
        return;
    // In a full list the last entry is overwritten by the shift. With 8 entries and a place at 3,
    // entries 3 to 6 move up and the old entry 7 is lost.
    const int last = std::min(agent.neighbourCount, room - 1);
    for (int i = last; i > at; --i)
        agent.neighbours[i] = agent.neighbours[i - 1];
    agent.neighbours[at] = CrowdNeighbour{handle, time};
    agent.neighbourCount = std::min(agent.neighbourCount + 1, room);
}
} // namespace

void CollectNeighbours(CrowdAgent& agent, int32_t slot, const NeighbourContext& context)
{
    // Cleared before the early return, so an agent on a link does not keep old neighbours.
    agent.neighbourCount = 0;
    if (agent.state == kCrowdAgentOnLink || (agent.params.flags & kCrowdObstacleAvoidance) == 0)
        return;
    const float horizon = context.horizon;
    const float radius = agent.params.radius;
    // This covers the agent's own travel. The travel of others is already in their grid boxes.
    const float reach = radius + agent.params.maxSpeed * horizon;
    CrowdHandle candidates[kMaxNeighbourCandidates];
    const int found = QueryNeighbourBox(*context.grid, agent.position.x - reach, agent.position.z - reach,
                                        agent.position.x + reach, agent.position.z + reach, candidates,
                                        kMaxNeighbourCandidates);
    const float desiredSq = SqrMagnitude(agent.desiredVelocity);
    // Below a desired speed of 0.1 there is no heading, and nothing counts as behind.
    const bool hasHeading = desiredSq > 0.01f;
    const Vector3f heading = hasHeading ? agent.desiredVelocity / std::sqrt(desiredSq) : Vector3f(0, 0, 0);
    for (int i = 0; i < found; ++i)
    {
        const CrowdHandle handle = candidates[i];
        Vector3f position, velocity;
        float candidateRadius;
        const uint32_t kind = CrowdHandleKindOf(handle);
        if (kind == kCrowdHandleAgent)
        {
            const CrowdAgent& other = context.agents[CrowdHandleSlot(handle)];
            if (CrowdHandleSlot(handle) == uint32_t(slot) || other.params.priority < agent.params.priority)
                continue;
            position = other.position;
            velocity = other.velocity;
            candidateRadius = other.params.radius;
        }
        else if (kind == kCrowdHandleObstacle)
        {
            const CrowdObstacle& obstacle = context.obstacles[CrowdHandleSlot(handle)];
            position = obstacle.position;
            velocity = obstacle.velocity;
            // Half the diagonal of the bounds, so the circle encloses them: extents of 3 and 4
            // give 5.
            candidateRadius = std::sqrt(obstacle.boundsExtents.x * obstacle.boundsExtents.x +
                                        obstacle.boundsExtents.z * obstacle.boundsExtents.z);
        }
        else
        {
            LogReport(kLogModeError, 0, "CollectNeighbourObstacles. Unknown neighbour type %i", int(kind));
            continue;
        }
        const Vector3f offset = position - agent.position;
        // Left out when it lies behind by more than both radii together.
        if (hasHeading && Dot(heading, offset) < -(radius + candidateRadius))
            continue;
        // The earliest possible contact, as if both came straight at each other. A distance of 6
        // with radii of 0.5 and speeds of 3.5 and 1.5 gives 5 / 5 = 1. Overlapping things get a
        // negative time and sort first.
        const float time =
            (Magnitude(offset) - candidateRadius - radius) / (agent.params.maxSpeed + Magnitude(velocity));
        if (time > horizon)
            continue;
        InsertNeighbour(agent, handle, time);
    }
}
