/*
 * Takes agents across off-mesh links, from the corner where a link begins to its far end. One pass
 * starts crossings for agents close enough to a link entry, and a second moves those under way, so
 * a crossing begun in an update also advances in it. One agent at a time holds a link through
 * m_LinksInUse, and a nonzero traversal.link marks the holder's slot, so the two must change
 * together.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>

// Does nothing for an agent that is on no link, so RemoveAgent can call it for any agent. The end
// points, travelled and length stay readable afterwards, and UpdateLinks relies on that.
void CrowdManager::EndLinkTraversal(int32_t slot, bool moveToEnd)
{
    LinkTraversal& traversal = m_Links[size_t(slot)];
    if (traversal.link == 0)
        return;
    CrowdAgent& agent = m_Agents[size_t(slot)];
    m_LinksInUse.erase(traversal.link);
    traversal.link = 0;
    agent.state = kCrowdAgentWalking;
    agent.remainingDistance = -1.0f;
    if (moveToEnd)
        agent.position = traversal.linkEnd;
}

// Cuts the corridor so that it begins with the polygon after the link. With path [A, L, B, C] and
// link L, index is 1, prev is A, next is B, and [B, C] remains.
bool CrowdManager::MoveCorridorOverLink(int32_t slot, NavMeshPolyRef link, Vector3f& start, Vector3f& end)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    AgentCorridor& corridor = agent.corridor;
    int index = 0;
    while (index < corridor.PathCount() && corridor.path[size_t(index)] != link)
        ++index;
    // Fails when the link is not in the path, and also when it is the last entry, as there is then
    // no polygon to land on.
    if (index + 1 >= corridor.PathCount())
        return false;
    const NavMeshPolyRef prev = index > 0 ? corridor.path[size_t(index - 1)] : 0;
    const NavMeshPolyRef next = corridor.path[size_t(index + 1)];
    // prev and next must be read before this erase shifts the path. A failure further down leaves
    // the path already cut; the caller clears kCorridorValid on false.
    corridor.path.erase(corridor.path.begin(), corridor.path.begin() + index + 1);
    const NavMesh& mesh = *m_Query->GetNavMesh();
    const OffMeshConnection* connection = mesh.GetOffMeshConnection(link);
    if (connection == nullptr)
        return false;
    const NavMeshStatus status =
        connection->width > 0.0f
            ? mesh.GetOffMeshConnectionEndPointsNear(prev, link, next, agent.position, start, end)
            : mesh.GetOffMeshConnectionEndPoints(prev, link, start, end);
    if (NavMeshStatusFailed(status))
        return false;
    corridor.position = end;
    return true;
}

void CrowdManager::UpdateLinks(float deltaTime)
{
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int32_t slot = m_ActiveAgents[size_t(i)];
        CrowdAgent& agent = m_Agents[size_t(slot)];
        if (agent.state == kCrowdAgentOnLink)
            continue;
        const int last = agent.cornerCount - 1;
        bool trigger = false;
        if (last >= 0 && (agent.cornerFlags[last] & kCornerOffMeshEntry) != 0)
        {
            const float distanceSq = SqrMagnitude(agent.cornerPositions[last] - agent.position);
            // Radius 0.5 gives a reach of 1.125. The second test catches fast agents that could
            // pass the corner in one step: speed 10 and a deltaTime of 0.2 cover 2.
            const float reach = 2.25f * agent.params.radius;
            trigger = distanceSq < reach * reach ||
                      distanceSq < deltaTime * deltaTime * SqrMagnitude(agent.velocity);
        }
        if (!trigger)
        {
            if (agent.state == kCrowdAgentWaitingAtLink)
                agent.state = kCrowdAgentWalking;
            continue;
        }
        agent.state = kCrowdAgentWaitingAtLink;
        const NavMeshPolyRef connection = agent.cornerPolygons[last];
        // The agent keeps waiting and tries again next update. Within one pass the first agent in
        // m_ActiveAgents order gets a free link.
        if (m_LinksInUse.count(connection) != 0)
            continue;
        Vector3f start, end;
        if (!MoveCorridorOverLink(slot, connection, start, end))
        {
            agent.corridor.pathState = uint8_t(agent.corridor.pathState & ~kCorridorValid);
            continue;
        }
        LinkTraversal& traversal = m_Links[size_t(slot)];
        traversal.linkStart = agent.cornerPositions[last];
        traversal.linkEnd = end;
        m_LinksInUse.insert(connection);
        traversal.approachStart = agent.position;
        traversal.link = connection;
        traversal.travelled = 0;
        traversal.length = Magnitude(traversal.linkEnd - traversal.linkStart);
        agent.state = kCrowdAgentOnLink;
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }

    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int32_t slot = m_ActiveAgents[size_t(i)];
        CrowdAgent& agent = m_Agents[size_t(slot)];
        LinkTraversal& traversal = m_Links[size_t(slot)];
        // An agent skipped here keeps its link and its progress, so others go on waiting for that
        // link.
        if ((agent.flags & kCrowdAgentStopped) != 0 || traversal.link == 0 ||
            (agent.params.flags & kCrowdAutoTraverseLinks) == 0)
            continue;
        traversal.travelled += 2.0f * agent.params.maxSpeed * deltaTime;
        // With length 4 and radius 0.5, approach is min(0.6, 1.125) = 0.6 and crossing is 3.4. The
        // first 0.6 brings the agent onto the link start, the rest carries it to the end.
        const float approach = std::min(0.15f * traversal.length, 2.25f * agent.params.radius);
        const float crossing = traversal.length - approach;
        Vector3f direction;
        if (traversal.travelled < approach)
        {
            const float t = approach > 0 ? traversal.travelled / approach : 1.0f;
            agent.position = traversal.approachStart + (traversal.linkStart - traversal.approachStart) * t;
            direction = traversal.linkStart - traversal.approachStart;
        }
        else if (traversal.travelled < traversal.length)
        {
            const float t = crossing > 0 ? (traversal.travelled - approach) / crossing : 1.0f;
            agent.position = traversal.linkStart + (traversal.linkEnd - traversal.linkStart) * t;
            direction = traversal.linkEnd - traversal.linkStart;
        }
        else
        {
            // travelled can exceed length, so t can pass 1: 4.14 on that link gives 3.54 / 3.4,
            // about 1.04. MoveCorridorPosition takes this overshoot past linkEnd into the
            // corridor.
            EndLinkTraversal(slot, false);
            const float t = crossing > 0 ? (traversal.travelled - approach) / crossing : 1.0f;
            agent.position = traversal.linkStart + (traversal.linkEnd - traversal.linkStart) * t;
            MoveCorridorPosition(agent.corridor, agent.position, *m_Query, m_Filters[size_t(slot)]);
            agent.position = agent.corridor.position;
            direction = agent.position - traversal.linkEnd;
        }
        // Landing exactly on linkEnd gives a zero direction, which must not be divided by its
        // length.
        const float length = Magnitude(direction);
        direction = length > 0 ? direction / length : Vector3f(0, 0, 0);
        agent.velocity = agent.newVelocity = direction * agent.params.maxSpeed;
    }
}
