/*
 * Gives crowd agents new destinations and turns them into paths, one search at a time.
 * RequestAgentDestination snaps a destination to a polygon and queues the agent's slot, unless its
 * present corridor already leads there. ProcessPathRequests walks the queue from the front within
 * an iteration budget, hands an entry to the runner and joins the finished path to the agent's
 * corridor. Both work on the queue, m_CurrentPathRequest and the agent's requestState, which goes
 * from none to queued to searching and back to none.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>

bool CrowdManager::RequestAgentDestination(CrowdHandle handle, const Vector3f& destination)
{
    CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr || m_Query == nullptr)
        return false;
    const int32_t slot = int32_t(agent - m_Agents.data());
    // The destination and its flag stay set even when the lookup below finds no polygon and the
    // call returns false.
    agent->destination = destination;
    agent->flags |= kCrowdAgentDestinationSet;
    NavMeshPolyRef ref = 0;
    Vector3f point = destination;
    m_Query->FindNearestPoly(destination, SearchExtents(*agent), m_Filters[size_t(slot)], &ref, &point);
    if (ref == 0)
    {
        agent->destinationPolygon = 0;
        return false;
    }
    if (agent->state != kCrowdAgentOnLink)
        agent->state = kCrowdAgentWalking;
    switch (agent->requestState)
    {
    case kCrowdRequestSearching:
        if (agent->destinationPolygon == ref)
            return true;
        // The runner serves one request, so the old search is dropped and the agent queues again
        // at the back. Removing entry 0 relies on the searching agent standing at the front of the
        // queue.
        m_Runner.Reset();
        m_CurrentPathRequest = 0;
        RemoveQueueEntry(0);
        break;
    case kCrowdRequestQueued:
        // The entry keeps its place: ProcessPathRequests looks up agent->destination afresh when
        // it starts the search, so the newer point is used.
        agent->destinationPolygon = ref;
        return true;
    default:
    {
        const AgentCorridor& corridor = agent->corridor;
        const NavMesh* store = m_Query->GetNavMesh();
        // The corridor already ends in this polygon and its path belongs to the present state of
        // the mesh, so moving the target is enough. A mesh version of 0 never qualifies.
        if (corridor.LastPolygon() == ref && corridor.meshVersion != 0 && store != nullptr &&
            corridor.meshVersion == store->GetChangeCounter())
        {
            agent->corridor.target = point;
            agent->remainingDistance = -1.0f;
            return true;
        }
        break;
    }
    }
    // An agent has one entry at most: a queued agent returned above and a searching one gave up
    // its entry.
    m_PathRequestQueue[size_t(m_PathRequestQueueLength++)] = slot;
    agent->destinationPolygon = ref;
    agent->requestState = kCrowdRequestQueued;
    agent->flags |= kCrowdAgentRequestPending;
    agent->projectedDestination = point;
    return true;
}

void CrowdManager::ProcessPathRequests()
{
    int budget = m_PathfindingIterationsPerUpdate;
    int32_t i = 0;
    while (i < m_PathRequestQueueLength)
    {
        const int32_t slot = m_PathRequestQueue[size_t(i)];
        CrowdAgent& agent = m_Agents[size_t(slot)];
        const QueryFilter& filter = m_Filters[size_t(slot)];
        bool remove = false;
        const uint8_t needed = kCrowdAgentActive | kCrowdAgentRequestPending;
        // Both flags must be set. Otherwise the entry leaves the queue, and a search running for
        // this agent is stopped with it.
        if ((agent.flags & needed) != needed)
        {
            if (agent.requestState == kCrowdRequestSearching)
            {
                m_Runner.Reset();
                m_CurrentPathRequest = 0;
            }
            agent.requestState = kCrowdRequestNone;
            remove = true;
        }
        if (!remove && agent.requestState == kCrowdRequestQueued)
        {
            NavMeshPolyRef ref = 0;
            Vector3f point = agent.destination;
            m_Query->FindNearestPoly(agent.destination, SearchExtents(agent), filter, &ref, &point);
            agent.destinationPolygon = ref;
            const NavMeshPolyRef start = agent.corridor.FirstPolygon();
            const uint32_t id =
                (ref == 0 || start == 0)
                    ? 0
                    : m_Runner.StartPathRequest(start, ref, agent.corridor.position, point, filter);
            if (id == 0)
            {
                agent.requestState = kCrowdRequestNone;
                remove = true;
            }
            else
            {
                m_CurrentPathRequest = id;
                agent.requestState = kCrowdRequestSearching;
                agent.projectedDestination = point;
                // Cut the corridor down to the start polygon. The join below needs the corridor's
                // last polygon to be the first one of the result.
                SetCorridorPath(agent.corridor, agent.corridor.position, *m_Query, &start, 1, false);
            }
        }
        if (!remove && agent.requestState == kCrowdRequestSearching)
        {
            int used = 0;
            m_Runner.UpdatePathRequest(budget, &used);
            budget -= used;
            const NavMeshStatus status = m_Runner.GetStatus();
            if (m_Runner.GetRequestID() != m_CurrentPathRequest || NavMeshStatusFailed(status))
            {
                agent.corridor.pathState = uint8_t(agent.corridor.pathState & ~kCorridorValid);
                agent.requestState = kCrowdRequestNone;
                remove = true;
            }
            else if (NavMeshStatusSucceeded(status))
            {
                const int granularity = kPathGranularity;
                // Rounds the path length up to whole steps: if the granularity were 32, a path of
                // 33 polygons would ask for 64 entries.
                const size_t needed =
                    size_t((m_Runner.GetPathCount() + granularity - 1) / granularity * granularity);
                if (m_PathBuffer.size() < needed)
                    m_PathBuffer.resize_uninitialized(needed);
                int count = 0;
                Vector3f endPos;
                uint32_t version = 0;
                const NavMeshStatus taken =
                    m_Runner.TakePathResult(m_CurrentPathRequest, m_PathBuffer.data(), &count, &endPos,
                                            &version, int(m_PathBuffer.size()));
                agent.corridor.meshVersion = version;
                AgentCorridor& corridor = agent.corridor;
                if (NavMeshStatusSucceeded(taken) && count > 0 && corridor.LastPolygon() == m_PathBuffer[0])
                {
                    // Polygons in front of the joint are kept. With a corridor N, S and a result
                    // S, T, U, one is kept and the joined path is N, S, T, U.
                    const int kept = corridor.PathCount() - 1;
                    if (kept > 0)
                    {
                        const int size = int(m_PathBuffer.size());
                        const int moved = std::min(count, size - kept);
                        // Copied from the back, as the target range overlaps the source further
                        // up. What does not fit behind the kept polygons is cut off.
                        for (int n = moved - 1; n >= 0; --n)
                            m_PathBuffer[size_t(n + kept)] = m_PathBuffer[size_t(n)];
                        for (int n = 0; n < kept; ++n)
                            m_PathBuffer[size_t(n)] = corridor.path[size_t(n)];
                        count = kept + moved;
                    }
                    bool ok = true;
                    const NavMeshPolyRef last = m_PathBuffer[size_t(count - 1)];
                    // The path stops short of the destination polygon, so the end point is moved
                    // onto the last polygon it does reach.
                    if (last != agent.destinationPolygon)
                        ok = !NavMeshStatusFailed(m_Query->ClosestPointOnPolygon(last, endPos, endPos));
                    if (ok)
                        SetCorridorPath(corridor, endPos, *m_Query, m_PathBuffer.data(), count,
                                        NavMeshStatusDetail(status, kNavMeshPartialResult));
                }
                agent.requestState = kCrowdRequestNone;
                remove = true;
            }
        }
        if (remove)
        {
            agent.flags = uint8_t(agent.flags & ~kCrowdAgentRequestPending);
            m_Runner.Reset();
            m_CurrentPathRequest = 0;
            // Another entry now stands at i, so i is not advanced.
            RemoveQueueEntry(i);
        }
        else
            ++i;
        // Tested after the entry, so the first one is handled whatever the budget.
        if (budget <= 0)
            break;
    }
}
