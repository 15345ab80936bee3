/*
 * Turns an agent's path corners into a desired velocity and, once avoidance has had its say, into
 * motion. Steer sets desiredSpeed and desiredVelocity, Separate bends the latter away from
 * neighbours, and AvoidAndIntegrate derives newVelocity from them and moves the agent. The order
 * matters: the braking flag that Steer sets decides in the same update how Integrate changes the
 * velocity. Separate also needs the snapshots taken before.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include <algorithm>
#include <cmath>

namespace
{
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

// Moves from towards to by at most maxDelta.
Vector3f MoveTowards(const Vector3f& from, const Vector3f& to, float maxDelta)
{
    const Vector3f delta = to - from;
    const float length = Magnitude(delta);
    if (length > maxDelta)
        return from + delta * (maxDelta / length);
    return to;
}
} // namespace

// Towards the next corner, slowing down before the end of the path and kept apart from neighbours.
void CrowdManager::Steer(int32_t slot, NavMeshQuery&, float deltaTime)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    // Braking is decided anew in each update; a flag left over would make Integrate ignore the
    // avoidance result.
    agent.flags = uint8_t(agent.flags & ~kCrowdAgentBraking);
    if (agent.state != kCrowdAgentWalking)
    {
        agent.desiredSpeed = 0;
        agent.desiredVelocity = Vector3f(0, 0, 0);
        return;
    }
    const AgentCorridor& corridor = agent.corridor;
    Vector3f direction(0, 0, 0);
    // Without corners the agent heads straight for the corridor's target, and without a path it
    // gets no direction at all.
    if (agent.cornerCount > 0)
        direction = UnitOrZero(agent.cornerPositions[0] - agent.position);
    else if (corridor.PathCount() > 0)
        direction = UnitOrZero(corridor.target - agent.position);
    float speed = (agent.flags & kCrowdAgentStopped) != 0 ? 0.0f : agent.params.maxSpeed;
    agent.desiredSpeed = speed;
    if (agent.remainingDistance < agent.params.stoppingDistance &&
        (agent.cornerCount > 0 || corridor.PathCount() > 1))
        agent.desiredSpeed = speed = 0;

    if ((agent.params.flags & kCrowdAutoBraking) != 0)
    {
        // Braking starts one agent diameter before the end. If the end is not yet among the
        // corners, v equals u and neither branch below applies.
        const float u = 2.0f * agent.params.radius;
        bool hasEnd = false;
        Vector3f end(0, 0, 0);
        if (agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kCornerEnd) != 0)
        {
            end = agent.cornerPositions[agent.cornerCount - 1];
            hasEnd = true;
        }
        else if (agent.cornerCount == 0)
        {
            end = corridor.target;
            hasEnd = true;
        }
        const float toEnd = hasEnd ? Magnitude(end - agent.position) : 0.0f;
        const float v = hasEnd ? std::min(u, toEnd) : u;
        const float s = deltaTime * Magnitude(agent.velocity);
        // The end would be reached or passed in this update, so the agent is put on it. With u = 1
        // and a step s of 0.35, an end 0.3 away meets the first test. A step of 3 with the end 2
        // away needs the second, as v is then still equal to u.
        if ((v < u && v < s + 1e-4f) || (u < s && hasEnd && std::min(s, toEnd) < s))
        {
            agent.desiredSpeed = speed = 0;
            SnapCorridorToTarget(agent.corridor);
            agent.position = agent.corridor.position;
            agent.velocity = Vector3f(0, 0, 0);
            ClearWallCache(agent.walls);
            agent.flags |= kCrowdAgentBraking;
        }
        else if (v < u && v * agent.params.maxSpeed < u * Magnitude(agent.velocity))
        {
            const float current = Magnitude(agent.velocity);
            // Constant deceleration that would stop the agent after the distance v, used once it
            // is faster than maxSpeed * v / u. With v = 0.5, speed 3 and a step of 0.1 s, the new
            // speed is 3 - 0.1 * 9 / 1 = 2.1. The branch above took the cases where v is less than
            // one step, so at most half the speed is lost and v is not zero here.
            agent.desiredSpeed = speed = current - deltaTime * current * current / (2.0f * v);
            ClearWallCache(agent.walls);
            agent.flags |= kCrowdAgentBraking;
        }
    }
    agent.desiredVelocity = direction * speed;
    Separate(agent, speed);
}

// Neighbours of higher priority push twice as hard as equals; lower ones not at all.
void CrowdManager::Separate(CrowdAgent& agent, float speed) const
{
    if (agent.neighbourCount == 0)
        return;
    const float reach = 2.5f * agent.params.radius;
    Vector3f sum(0, 0, 0);
    float count = 0.0f;
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        const CrowdHandle handle = agent.neighbours[i].handle;
        if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
            continue;
        const uint32_t other = CrowdHandleSlot(handle);
        // Neighbours are read from the snapshot because their live positions may already have been
        // snapped to a target by their own Steer.
        const Vector3f delta = agent.position - m_Snapshots[other].position;
        const float distSq = SqrMagnitude(delta);
        if (distSq < 1e-5f || distSq > reach * reach)
            continue;
        const float dist = std::sqrt(distSq);
        const uint8_t own = agent.params.priority, theirs = m_Agents[other].params.priority;
        const float share = theirs > own ? 2.0f : (theirs == own ? 1.0f : 0.0f);
        const float fall = dist / reach;
        // The push fades with the square of the distance. For radius 0.5 the reach is 1.25, and an
        // equal at 0.5 gives (1 - 0.16) * 0.7 = 0.588.
        sum += delta * ((1.0f - fall * fall) * 0.7f * share / dist);
        count += 1.0f;
    }
    if (count <= 1e-4f)
        return;
    agent.desiredVelocity += sum / count;
    const float lengthSq = SqrMagnitude(agent.desiredVelocity);
    // The result ends up below the limit, not on it: a length of 4 with speed 3 becomes 2.25. With
    // speed 0 it becomes zero, so separation does not move a halted agent.
    if (lengthSq > speed * speed)
        agent.desiredVelocity = agent.desiredVelocity * (speed * speed / lengthSq);
}

void CrowdManager::AvoidAndIntegrate(int32_t slot, NavMeshQuery&, float deltaTime)
{
    if (m_Agents[size_t(slot)].state != kCrowdAgentOnLink)
        Avoid(slot);
    Integrate(slot, deltaTime);
}

// The velocity follows the avoidance result within the acceleration; braking slows down at once.
void CrowdManager::Integrate(int32_t slot, float deltaTime)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.previousPosition = agent.position;
    if (agent.state == kCrowdAgentOnLink)
        return;
    // The position advances with the velocity of the previous update; the one chosen now takes
    // effect in the next.
    agent.position = agent.position + agent.velocity * deltaTime;
    const float maxDelta = deltaTime * agent.params.maxAcceleration;
    if ((agent.flags & kCrowdAgentBraking) == 0)
    {
        agent.velocity = MoveTowards(agent.velocity, agent.newVelocity, maxDelta);
        return;
    }
    if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
    {
        // Even while braking, gaining speed stays within the acceleration. The other two
        // velocities are set to the outcome so that all three agree.
        agent.velocity = MoveTowards(agent.velocity, agent.desiredVelocity, maxDelta);
        agent.desiredVelocity = agent.newVelocity = agent.velocity;
    }
    else
        agent.velocity = agent.newVelocity = agent.desiredVelocity;
}
