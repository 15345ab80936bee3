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

// Towards the next corner at full speed; no braking ramp or separation yet, only the arrival on the
// target, so that an agent ends its path standing on it.
void CrowdManager::Steer(int32_t slot, NavMeshQuery&, float deltaTime)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.flags = uint8_t(agent.flags & ~kCrowdAgentBraking);
    if (agent.state != kCrowdAgentWalking)
    {
        agent.desiredSpeed = 0;
        agent.desiredVelocity = Vector3f(0, 0, 0);
        return;
    }
    const AgentCorridor& corridor = agent.corridor;
    Vector3f direction(0, 0, 0);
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
        if ((v < u && v < s + 1e-4f) || (u < s && hasEnd && std::min(s, toEnd) < s))
        {
            agent.desiredSpeed = speed = 0;
            SnapCorridorToTarget(agent.corridor);
            agent.position = agent.corridor.position;
            agent.velocity = Vector3f(0, 0, 0);
            agent.flags |= kCrowdAgentBraking;
        }
    }
    agent.desiredVelocity = direction * speed;
}

// Without avoidance the new velocity is the desired one; the velocity follows it within the acceleration.
void CrowdManager::Integrate(int32_t slot, NavMeshQuery&, float deltaTime)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.previousPosition = agent.position;
    if (agent.state == kCrowdAgentOnLink)
        return;
    agent.newVelocity = agent.desiredVelocity;
    agent.position = agent.position + agent.velocity * deltaTime;
    const float maxDelta = deltaTime * agent.params.maxAcceleration;
    if ((agent.flags & kCrowdAgentBraking) == 0)
    {
        agent.velocity = MoveTowards(agent.velocity, agent.newVelocity, maxDelta);
        return;
    }
    if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
    {
        agent.velocity = MoveTowards(agent.velocity, agent.desiredVelocity, maxDelta);
        agent.desiredVelocity = agent.newVelocity = agent.velocity;
    }
    else
        agent.velocity = agent.newVelocity = agent.desiredVelocity;
}
