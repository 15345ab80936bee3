/*
 * Runs the steps that keep crowd agents' corridors usable: checking and repairing paths,
 * shortening them, finding corners and tying positions back to the mesh. An agent and its filter
 * share one slot index. The steps signal each other through the agent's flags, state and corridor:
 * a corner search that yields a single corner and a partial result clears the corridor's valid
 * bit, which the validity check turns into a replan flag for agents that repath automatically.
 * Per-slot steps search with the query they are given, while OptimizeTopologyStep uses the
 * manager's own.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kRepairIterations = 128;
constexpr int kRepairMaxPath = 128;
constexpr int kCheckedPolygons = 8;
constexpr int kRepairLookAhead = 21;
constexpr float kTopologyInterval = 0.5f;

bool PassesMask(const NavMesh& mesh, NavMeshPolyRef ref, uint32_t mask)
{
    return ref != 0 && (mesh.GetPolyFlags(ref) & mask) != 0;
}
} // namespace

void CrowdManager::ResetAgentPath(int32_t slot, NavMeshPolyRef current)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    ResetCorridor(agent.corridor, current, agent.position);
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    // The other flags stay, so a set destination outlives the reset and the replan can still serve
    // it.
    agent.flags = uint8_t((agent.flags & ~kCrowdAgentRequestPending) | kCrowdAgentReplan);
    agent.destinationPolygon = 0;
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f(0, 0, 0);
}

void CrowdManager::CheckPathValidity(int32_t slot, NavMeshQuery& query, float)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state == kCrowdAgentOnLink)
        return;
    const QueryFilter& filter = m_Filters[size_t(slot)];
    const uint32_t mask = uint32_t(filter.areaMask);
    const NavMesh& mesh = *query.GetNavMesh();
    AgentCorridor& corridor = agent.corridor;
    bool reset = false;
    NavMeshPolyRef current = corridor.FirstPolygon();
    if (!PassesMask(mesh, current, mask))
    {
        // The agent is moved to the nearest polygon its filter accepts. path[0] still holds the
        // failing one, so for an agent that is not idle the check below stops at j = 0 and looks
        // for a repair from current.
        NavMeshPolyRef ref = 0;
        Vector3f point = agent.position;
        query.FindNearestPoly(agent.position, SearchExtents(agent), filter, &ref, &point);
        current = ref;
        if (ref == 0)
            reset = true;
        else
            agent.position = point;
    }
    if (!reset && agent.state == kCrowdAgentIdle)
    {
        ResetCorridor(corridor, current, agent.position);
    }
    else if (!reset)
    {
        const int length = corridor.PathCount();
        const int checked = std::min(length, kCheckedPolygons);
        int j = 0;
        while (j < checked && PassesMask(mesh, corridor.path[size_t(j)], mask))
            ++j;
        if (j < checked)
        {
            const bool partial = (corridor.pathState & kCorridorPartial) != 0;
            const int window = std::min(length, j + kRepairLookAhead);
            // j is the first failing polygon and k the next passing one. With 12 polygons of which
            // 3 and 4 fail, goal is path[5], keepFrom is 6, and entries 6 to 11 are appended
            // behind the repair.
            int k = j + 1;
            while (k < window && !PassesMask(mesh, corridor.path[size_t(k)], mask))
                ++k;
            NavMeshPolyRef goal = 0;
            Vector3f endPos = corridor.target;
            int keepFrom = length; // old path entries after the goal that stay
            bool repair = false;
            if (k < window)
            {
                goal = corridor.path[size_t(k)];
                keepFrom = k + 1;
                repair = true;
            }
            else if (window < length)
                reset = j <= 1;
            else
            {
                // No polygon from j to the path's end passes, so a new goal is sought near the old
                // target and no old entry is kept.
                query.FindNearestPoly(corridor.target, SearchExtents(agent), filter, &goal, &endPos);
                repair = goal != 0;
                reset = !repair && j <= 1;
            }
            if (repair)
            {
                query.StartFindPath(current, goal, agent.position, endPos, filter);
                int done = 0;
                query.StepFindPath(kRepairIterations, &done);
                int count = 0;
                const NavMeshStatus finished = query.FinishFindPath(&count);
                NavMeshPolyRef found[kRepairMaxPath];
                int copied = 0;
                // A partial repair would not join up with the entries kept behind the goal, so it
                // counts as failed.
                if ((finished & (kNavMeshFailure | kNavMeshPartialResult)) != 0 ||
                    NavMeshStatusFailed(query.CopyFoundPath(found, &copied, kRepairMaxPath)))
                    reset = true;
                else
                {
                    const NavMeshPolyRef oldLast = corridor.LastPolygon();
                    dynamic_array<NavMeshPolyRef> repaired(kMemTempAlloc);
                    repaired.assign(found, found + copied);
                    for (int n = keepFrom; n < length; ++n)
                        repaired.push_back(corridor.path[size_t(n)]);
                    // The last polygon differs only when the goal was looked up anew; if the path
                    // is then also short, the agent asks for a full replan.
                    if (repaired.size() <= 7 && (agent.params.flags & kCrowdAutoRepath) != 0 &&
                        repaired[repaired.size() - 1] != oldLast)
                        agent.flags |= kCrowdAgentReplan;
                    SetCorridorPath(corridor, endPos, query, repaired.data(), int(repaired.size()), partial);
                }
            }
        }
    }
    if (reset)
        ResetAgentPath(slot, current);

    if ((agent.flags & kCrowdAgentDestinationSet) == 0 || (agent.params.flags & kCrowdAutoRepath) == 0)
        return;
    bool replan = (corridor.pathState & kCorridorValid) == 0;
    // A partial path is worth another try once the agent is within its radius of the path's end
    // and the mesh has changed since the recorded version.
    if (!replan && (corridor.pathState & kCorridorPartial) != 0 &&
        (corridor.meshVersion == 0 || corridor.meshVersion != mesh.GetChangeCounter()) &&
        agent.cornerCount > 0 && (agent.cornerFlags[0] & kCornerEnd) != 0 &&
        SqrMagnitude(agent.cornerPositions[0] - agent.position) < agent.params.radius * agent.params.radius)
        replan = true;
    if (replan)
        agent.flags |= kCrowdAgentReplan;
}

void CrowdManager::OptimizeTopologyStep(float deltaTime)
{
    // One agent is served per call, the one waiting longest beyond the interval: timers of 0.55,
    // 0.7 and 0.6 pick the second, and the others keep theirs for the next call.
    int32_t best = -1;
    float bestTimer = kTopologyInterval;
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        if (agent.state != kCrowdAgentWalking || agent.corridor.PathCount() < 3)
            continue;
        agent.topologyTimer += deltaTime;
        if (agent.topologyTimer > bestTimer)
        {
            bestTimer = agent.topologyTimer;
            best = m_ActiveAgents[size_t(i)];
        }
    }
    if (best < 0)
        return;
    OptimizeCorridorTopology(m_Agents[size_t(best)].corridor, *m_Query, m_Filters[size_t(best)]);
    m_Agents[size_t(best)].topologyTimer = 0;
}

void CrowdManager::FindCornersAndShortcut(int32_t slot, NavMeshQuery& query, float)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state != kCrowdAgentWalking)
        return;
    AgentCorridor& corridor = agent.corridor;
    const QueryFilter& filter = m_Filters[size_t(slot)];
    const NavMeshStatus status =
        FindCorridorCorners(corridor, agent.cornerPositions, agent.cornerFlags, agent.cornerPolygons,
                            &agent.cornerCount, CrowdAgent::kMaxCorners, query);
    agent.remainingDistance = ComputeRemainingDistance(agent.position, agent.cornerCount, agent.cornerFlags,
                                                       agent.cornerPositions, corridor);
    if (agent.cornerCount == 0)
        return;
    if (agent.cornerCount == 1)
    {
        if (NavMeshStatusDetail(status, kNavMeshPartialResult))
            corridor.pathState = uint8_t(corridor.pathState & ~kCorridorValid);
        else if (SqrMagnitude(corridor.position - agent.cornerPositions[0]) >= 1e-4f)
            OptimizeCorridorVisibility(corridor, agent.cornerPositions[0], query, filter);
        return;
    }
    const Vector3f& first = agent.cornerPositions[0];
    const Vector3f& second = agent.cornerPositions[1];
    if (SqrMagnitude(corridor.position - second) < 1e-4f)
        return;
    NavMeshQuery::RayHit hit{};
    // Compares the cost straight to the second corner (c1) with that by way of the first (c2 +
    // c3): 5 against 3 + 4 tries the shortcut. The costs alone do not prove a clear line, so
    // OptimizeCorridorVisibility casts again and checks how far the ray got.
    query.Raycast(corridor.FirstPolygon(), corridor.position, second, filter, hit, nullptr, nullptr, 0);
    const float c1 = hit.pathCost;
    if (c1 < 1.0f)
        return;
    query.Raycast(corridor.FirstPolygon(), corridor.position, first, filter, hit, nullptr, nullptr, 0);
    const float c2 = hit.pathCost;
    query.Raycast(agent.cornerPolygons[0], first, second, filter, hit, nullptr, nullptr, 0);
    const float c3 = hit.pathCost;
    if (c1 < c2 + c3)
        OptimizeCorridorVisibility(corridor, second, query, filter);
}

void CrowdManager::CornersAndSteering(int32_t slot, NavMeshQuery& query, float deltaTime)
{
    FindCornersAndShortcut(slot, query, deltaTime);
    Steer(slot, query, deltaTime);
}

void CrowdManager::Reanchor(int32_t slot, NavMeshQuery& query, float)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state == kCrowdAgentOnLink)
    {
        agent.remainingDistance = std::numeric_limits<float>::infinity();
        return;
    }
    AgentCorridor& corridor = agent.corridor;
    MoveCorridorPosition(corridor, agent.position, query, m_Filters[size_t(slot)]);
    // The corridor decides where the agent ends up: a failed move leaves corridor.position as it
    // was and so puts the agent back there.
    agent.position = corridor.position;
    if (agent.state == kCrowdAgentIdle)
        ResetCorridor(corridor, corridor.FirstPolygon(), corridor.position);
    FindCorridorCorners(corridor, agent.cornerPositions, agent.cornerFlags, agent.cornerPolygons,
                        &agent.cornerCount, CrowdAgent::kMaxCorners, query);
    agent.remainingDistance = ComputeRemainingDistance(agent.position, agent.cornerCount, agent.cornerFlags,
                                                       agent.cornerPositions, corridor);
    // Done last and on the agent alone, so the corridor keeps its own height. MoveCorridorPosition
    // ignores y, so the difference does not count as a move.
    if (m_HeightQuery != nullptr && m_HeightQuery->GetSurfaceCount() > 0)
        m_HeightQuery->SetPositionHeight(agent.position);
}

void CrowdManager::StoreActualVelocity(int32_t slot, NavMeshQuery&, float deltaTime)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    // Turns the field from a position into a velocity: going from x = 2 to 2.5 in 0.1 gives 5. It
    // must still hold the position from before the move, and deltaTime must not be zero.
    agent.previousPosition = (agent.position - agent.previousPosition) / deltaTime;
}
