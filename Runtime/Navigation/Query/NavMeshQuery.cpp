/*
 * Runs an A* search over the polygons and off-mesh connections of a navigation mesh, and answers
 * the point, height and portal questions the search needs. A search is a sequence over the shared
 * m_Search state: StartFindPath seeds the open list, StepFindPath expands nodes in slices of
 * limited length, one of the two finishing methods turns the parent chain round, and CopyFoundPath
 * writes out the references and resets the state. Tile geometry is stored in the tile's own space,
 * so positions are converted on the way in and out. Nodes belong to the pool and last until the
 * next search clears it.
 */
#include "Runtime/Navigation/Query/NavMeshQuery.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int NextPowerOfTwo(int v)
{
    // Values up to 1 give 1; 250 gives 256.
    int power = 1;
    while (power < v)
        power <<= 1;
    return power;
}

float Distance(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b);
}

// The point itself when it lies inside the polygon in xz, else the outline's nearest point (first edge
// on ties), in the tile's space. The search asks this of every polygon it reaches: one pass over the
// edges, without divisions for the inside test.
Vector3f ClampToOutline(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p, bool& inside)
{
    inside = false;
    const int n = poly.vertCount;
    float best = std::numeric_limits<float>::max();
    Vector3f result = p;
    Vector3f a = tile.Vertex(poly.verts[0]);
    for (int k = 0; k < n; ++k)
    {
        const Vector3f b = tile.Vertex(poly.verts[k + 1 < n ? k + 1 : 0]);
        const float dx = b.x - a.x, dz = b.z - a.z;
        // An end exactly at p.z counts as not above it, so a corner shared by two edges is not
        // counted twice. An edge level in z never enters, hence dz is not zero inside.
        if ((a.z > p.z) != (b.z > p.z))
        {
            // p.x left of the edge's crossing at p.z, with both sides multiplied by dz.
            const float lhs = (p.x - a.x) * dz, rhs = (p.z - a.z) * dx;
            // Multiplying by a negative dz turns the comparison round, so each sign has its own
            // test. An odd number of crossings leaves inside true.
            if (dz > 0 ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
        const float length = dx * dx + dz * dz;
        // An edge without length in xz would divide by zero; its start point is used instead.
        float t = length > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
        const float d = ex * ex + ez * ez;
        if (d < best)
        {
            best = d;
            result = a + (b - a) * t;
        }
        a = b;
    }
    // An inside point keeps its own height, while an outline point takes the height interpolated
    // along its edge.
    return inside ? p : result;
}

// The world-space portal of a link between two polygons: the link's edge, narrowed to the part a
// border link covers.
void PortalOfLink(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshPolyLink& link,
                  Vector3f& left, Vector3f& right)
{
    Vector3f a = tile.Vertex(poly.verts[link.edge]);
    Vector3f b = tile.Vertex(poly.verts[(link.edge + 1) % poly.vertCount]);
    if (link.side != 255 && (link.bmin != 0 || link.bmax != 255))
    {
        // The limits are fractions of the edge in 255ths: bmin 51 and bmax 204 keep the part from
        // 0.2 to 0.8.
        const float s0 = float(link.bmin) / 255.0f, s1 = std::min(float(link.bmax) / 255.0f, 1.0f);
        const Vector3f edge = b - a;
        // The far end is moved first, since both ends are measured from the unchanged a.
        b = a + edge * s1;
        a = a + edge * s0;
    }
    left = NavMesh::ToWorld(tile, a);
    right = NavMesh::ToWorld(tile, b);
}

Vector3f BoundaryPoint(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& pos)
{
    bool inside;
    return NavMesh::ToWorld(tile, ClampToOutline(tile, poly, NavMesh::ToLocal(tile, pos), inside));
}

Vector3f DetailVertex(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshPolyDetail& detail,
                      uint16_t k)
{
    // Low indices name the polygon's own corners and the rest count on into the detail vertices.
    // With 5 corners, index 7 is detail vertex vertBase + 2.
    if (k < poly.vertCount)
        return tile.Vertex(poly.verts[k]);
    const uint32_t v = detail.vertBase + (k - poly.vertCount);
    return Vector3f(tile.detailVerts[3 * v], tile.detailVerts[3 * v + 1], tile.detailVerts[3 * v + 2]);
}
} // namespace

NavMeshQuery::NavMeshQuery(const NavMesh* mesh, int maxNodes)
    : m_Mesh(nullptr), m_Search(), m_SmallPool(nullptr), m_Pool(nullptr), m_Open(nullptr)
{
    ClearState();
    Init(mesh, maxNodes);
}

NavMeshQuery::~NavMeshQuery()
{
    PLIMO_DELETE(m_SmallPool, kMemAI);
    PLIMO_DELETE(m_Pool, kMemAI);
    PLIMO_DELETE(m_Open, kMemAI);
}

NavMeshStatus NavMeshQuery::Init(const NavMesh* mesh, int maxNodes)
{
    m_Mesh = mesh;
    PLIMO_DELETE(m_SmallPool, kMemAI);
    PLIMO_DELETE(m_Pool, kMemAI);
    PLIMO_DELETE(m_Open, kMemAI);
    m_SmallPool = PLIMO_NEW(NavMeshNodePool, kMemAI)(64, 32);
    if (!m_SmallPool->IsReady())
        return kNavMeshFailure | kNavMeshOutOfMemory;
    // Without search nodes the point, height and portal queries still work, and StartFindPath can
    // answer only when start and end are the same polygon.
    if (maxNodes == 0)
        return kNavMeshSuccess;
    // The hash gets about one bucket per four nodes, rounded up to the power of two the pool
    // requires: 1000 nodes give 256 buckets.
    m_Pool = PLIMO_NEW(NavMeshNodePool, kMemAI)(maxNodes, NextPowerOfTwo(std::max(1, maxNodes / 4)));
    m_Open = PLIMO_NEW(NavMeshNodeQueue, kMemAI)(maxNodes + 1);
    if (!m_Pool->IsReady() || !m_Open->IsReady())
        return kNavMeshFailure | kNavMeshOutOfMemory;
    return kNavMeshSuccess;
}

// Forgets the search but leaves the pools alone. The empty area mask lets nothing through
// PassesFilter until a new search sets its filter.
void NavMeshQuery::ClearState()
{
    m_Search.status = 0;
    m_Search.lastBest = nullptr;
    m_Search.first = nullptr;
    m_Search.lastBestHeuristic = 0;
    m_Search.startRef = 0;
    m_Search.endRef = 0;
    m_Search.startPos = Vector3f(0, 0, 0);
    m_Search.endPos = Vector3f(0, 0, 0);
    m_Search.filter = QueryFilter(0, 0);
}

bool NavMeshQuery::PassesFilter(NavMeshPolyRef ref) const
{
    // One shared bit between the polygon's flags and the mask is enough to pass.
    return (m_Mesh->GetPolyFlags(ref) & uint32_t(m_Search.filter.areaMask)) != 0;
}

float NavMeshQuery::GetTraversalCost(const NavMesh& mesh, const float* areaCosts, NavMeshPolyRef ref)
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
        if (const OffMeshConnection* connection = mesh.GetOffMeshConnection(ref))
            if (connection->costModifier != -1.0f)
                return connection->costModifier;
    return areaCosts[mesh.GetPolyArea(ref) & 31];
}

// For a polygon, p and height are in the tile's space; for a connection, p is compared directly
// with the end points.
NavMeshStatus NavMeshQuery::GetPolygonHeight(NavMeshPolyRef ref, const Vector3f& p, float& height) const
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
    {
        const OffMeshConnection* connection = m_Mesh->GetOffMeshConnection(ref);
        if (connection == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        const Vector3f a = connection->ends[0].segmentStart, b = connection->ends[1].segmentStart;
        const float d0 = Distance(p, a), d1 = Distance(p, b);
        // Blends the end heights by distance. With ends at 0 and 4, and p at distance 1 from the
        // first and 3 from the second, the height is 1. Coinciding ends with p on them would
        // divide by zero, so that case takes the first end's height.
        height = d0 + d1 > 0.0f ? a.y + (b.y - a.y) * d0 / (d0 + d1) : a.y;
        return kNavMeshSuccess;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshPolyDetail& detail = tile->detailMeshes[NavMeshRef::Poly(ref)];
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        // Each triangle takes four entries, of which the first three are its corner indices.
        const uint16_t* tri = &tile->detailTris[4 * (detail.triBase + t)];
        const Vector3f a = DetailVertex(*tile, *poly, detail, tri[0]),
                       b = DetailVertex(*tile, *poly, detail, tri[1]),
                       c = DetailVertex(*tile, *poly, detail, tri[2]);
        const float v0x = c.x - a.x, v0z = c.z - a.z, v1x = b.x - a.x, v1z = b.z - a.z, v2x = p.x - a.x,
                    v2z = p.z - a.z;
        const float denom = v0x * v1z - v0z * v1x;
        // A triangle with almost no area in xz would make the division below unstable; its edges
        // still count in the fallback.
        if (std::fabs(denom) < 1e-12f)
            continue;
        // Solves p - a = u * (c - a) + v * (b - a) in xz, so u is the weight of c and v that of b.
        // Dividing by the signed denom makes the result independent of the triangle's winding.
        const float u = (v1z * v2x - v1x * v2z) / denom;
        const float v = (v0x * v2z - v0z * v2x) / denom;
        // The small tolerance lets a point on an edge shared by two triangles be accepted despite
        // rounding.
        if (u >= -1e-4f && v >= -1e-4f && u + v <= 1.0001f)
        {
            height = a.y + (c.y - a.y) * u + (b.y - a.y) * v;
            return kNavMeshSuccess;
        }
    }
    // Outside every triangle: the height on the nearest detail edge.
    float best = std::numeric_limits<float>::max();
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = &tile->detailTris[4 * (detail.triBase + t)];
        for (int e = 0; e < 3; ++e)
        {
            const Vector3f a = DetailVertex(*tile, *poly, detail, tri[e]);
            const Vector3f b = DetailVertex(*tile, *poly, detail, tri[(e + 1) % 3]);
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float length = dx * dx + dz * dz;
            const float s =
                length > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length, 0.0f, 1.0f) : 0.0f;
            const float ex = a.x + s * dx - p.x, ez = a.z + s * dz - p.z;
            const float d = ex * ex + ez * ez;
            if (d < best)
            {
                best = d;
                height = a.y + (b.y - a.y) * s;
            }
        }
    }
    // With no detail triangles, best is never lowered: the call fails and height stays unwritten.
    return best < std::numeric_limits<float>::max() ? kNavMeshSuccess : kNavMeshFailure;
}

// A connection's nearer end start when both ends are connected (end 0 on ties).
static NavMeshStatus ClosestPointOnConnection(const NavMesh& mesh, NavMeshPolyRef ref, const Vector3f& pos,
                                              Vector3f& point)
{
    const OffMeshConnection* connection = mesh.GetOffMeshConnection(ref);
    if (connection == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // A connection attached at one end cannot be crossed; the plain failure tells this apart from
    // a bad reference.
    if (connection->ends[0].connectedPolygon == 0 || connection->ends[1].connectedPolygon == 0)
        return kNavMeshFailure;
    const Vector3f a = connection->ends[0].segmentStart, b = connection->ends[1].segmentStart;
    point = SqrMagnitude(pos - b) < SqrMagnitude(pos - a) ? b : a;
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolygonBoundary(NavMeshPolyRef ref, const Vector3f& pos,
                                                          Vector3f& point) const
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
        return ClosestPointOnConnection(*m_Mesh, ref, pos, point);
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // A position inside the polygon in xz comes back as it is, not moved to the outline.
    point = BoundaryPoint(*tile, *poly, pos);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ClosestPointOnPolygon(NavMeshPolyRef ref, const Vector3f& pos,
                                                  Vector3f& point) const
{
    if (NavMeshRef::Type(ref) == NavMeshRef::kTypeConnection)
        return ClosestPointOnConnection(*m_Mesh, ref, pos, point);
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    bool inside;
    Vector3f local = ClampToOutline(*tile, *poly, NavMesh::ToLocal(*tile, pos), inside);
    float height;
    // If no height is found, the point keeps the height that the clamping gave it.
    if (!NavMeshStatusFailed(GetPolygonHeight(ref, local, height)))
        local.y = height;
    point = NavMesh::ToWorld(*tile, local);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::GetPortalBetween(NavMeshPolyRef from, NavMeshPolyRef to, Vector3f& left,
                                             Vector3f& right) const
{
    if (NavMeshRef::Type(from) == NavMeshRef::kTypeConnection ||
        NavMeshRef::Type(to) == NavMeshRef::kTypeConnection)
    {
        // Only one of the two needs to be a connection; if both are, from supplies the end points.
        const NavMeshPolyRef connectionRef =
            NavMeshRef::Type(from) == NavMeshRef::kTypeConnection ? from : to;
        const OffMeshConnection* connection = m_Mesh->GetOffMeshConnection(connectionRef);
        if (connection == nullptr)
            return kNavMeshFailure;
        for (const NavMeshPolyLink* link = m_Mesh->GetFirstLink(from); link != nullptr;
             link = m_Mesh->GetLink(link->next))
        {
            // The link's edge number selects the connection's end, 0 or 1, so larger values cannot
            // be used as an index here.
            if (link->ref != to || link->edge >= 2)
                continue;
            const OffMeshConnection::End& end = connection->ends[link->edge];
            left = end.segmentStart;
            right = end.segmentEnd;
            if (link->bmin != 0 || link->bmax != 255)
            {
                const Vector3f segment = end.segmentEnd - end.segmentStart;
                left = end.segmentStart + segment * (float(link->bmin) / 255.0f);
                right = end.segmentStart + segment * std::min(float(link->bmax) / 255.0f, 1.0f);
            }
            return kNavMeshSuccess;
        }
        return kNavMeshFailure;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    const NavMeshTile* toTile;
    const NavMeshPoly* toPoly;
    // The target's tile and polygon serve only to reject a stale reference; the portal comes from
    // the link on the from side.
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(from, &tile, &poly)) ||
        NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    for (const NavMeshPolyLink* link = m_Mesh->GetFirstLink(from); link != nullptr;
         link = m_Mesh->GetLink(link->next))
    {
        if (link->ref != to)
            continue;
        PortalOfLink(*tile, *poly, *link, left, right);
        return kNavMeshSuccess;
    }
    return kNavMeshFailure | kNavMeshInvalidParam;
}

NavMeshStatus NavMeshQuery::StartFindPath(NavMeshPolyRef startRef, NavMeshPolyRef endRef,
                                          const Vector3f& startPos, const Vector3f& endPos,
                                          const QueryFilter& filter)
{
    ClearState();
    // The status is a failure until every check has passed, so an early return cannot leave a
    // search that StepFindPath would run.
    m_Search.status = kNavMeshFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    m_Search.startPos = startPos;
    m_Search.endPos = endPos;
    m_Search.filter = filter;
    if (startRef == 0 || endRef == 0 || !m_Mesh->IsValidPolyRef(startRef) || !m_Mesh->IsValidPolyRef(endRef))
        return m_Search.status = kNavMeshFailure | kNavMeshInvalidParam;
    // Only the start is tested against the filter here. An end that the filter excludes is turned
    // away in Expand, and the search then yields a partial path.
    if (!PassesFilter(startRef))
        return m_Search.status = kNavMeshFailure;
    // No nodes are made in this case, so the finishing and copying methods each treat equal
    // references separately.
    if (startRef == endRef)
        return m_Search.status = kNavMeshSuccess;
    if (m_Pool == nullptr || m_Open == nullptr)
        return m_Search.status = kNavMeshFailure | kNavMeshOutOfMemory;
    m_Pool->Clear();
    m_Open->Clear();
    Vector3f closest;
    ClosestPointOnPolygon(startRef, endPos, closest);
    // The estimate is the straight distance to the goal, scaled to stay slightly below it; Expand
    // uses the same scale, so totals are comparable.
    const float heuristic = Distance(endPos, closest) * 0.999f;
    NavMeshNode* start = m_Pool->GetNode(startRef);
    start->position = startPos;
    start->cost = 0;
    start->total = heuristic;
    start->state = NavMeshNode::kOpen;
    m_Open->Push(start);
    m_Search.lastBest = start;
    m_Search.lastBestHeuristic = heuristic;
    return m_Search.status = kNavMeshInProgress;
}

void NavMeshQuery::Expand(NavMeshNode* best, const NavMeshTile* bestTile, const NavMeshPoly* bestPoly,
                          float bestCost, NavMeshPolyRef parentRef, const NavMeshPolyLink& link)
{
    const NavMeshPolyRef target = link.ref;
    // Going straight back to the polygon the search came from cannot shorten the path.
    if (target == 0 || target == parentRef)
        return;
    // A polygon target is looked up once for its flags, its portal and its boundary.
    const NavMeshTile* tile = nullptr;
    const NavMeshPoly* poly = nullptr;
    if (NavMeshRef::Type(target) == NavMeshRef::kTypePolygon)
    {
        if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(target, &tile, &poly)) ||
            (poly->flags & uint32_t(m_Search.filter.areaMask)) == 0)
            return;
    }
    else if (!PassesFilter(target))
        return;
    NavMeshNode* node = m_Pool->GetNode(target);
    if (node == nullptr)
    {
        // A full pool does not end the search: it goes on with the nodes it has, and the detail
        // bit travels with the result.
        m_Search.status |= kNavMeshOutOfNodes;
        return;
    }
    // The pool hands out new nodes with state 0, so neither bit set means a first visit. A node
    // left early by a return below stays in that state and is treated as new next time.
    const bool seen = (node->state & (NavMeshNode::kOpen | NavMeshNode::kClosed)) != 0;
    // The entry point is chosen on the first visit and kept, even if a cheaper route arrives later
    // through another portal.
    if (!seen)
    {
        Vector3f left, right;
        if (bestPoly != nullptr && poly != nullptr)
            PortalOfLink(*bestTile, *bestPoly, link, left, right);
        else if (NavMeshStatusFailed(GetPortalBetween(best->ref, target, left, right)))
            return;
        const Vector3f portal = right - left;
        const float length = SqrMagnitude(portal);
        // The length is squared, so portals up to 0.01 long are treated as a point.
        if (length > 1e-4f)
        {
            // Enters at the portal point nearest to the previous position, but at least 5% away
            // from either corner. For a portal from x = 0 to x = 10 and a position at x = 12, t is
            // cut from 1.2 to 0.95, giving x = 9.5.
            const float t = std::clamp(Dot(best->position - left, portal) / length, 0.05f, 0.95f);
            node->position = left + portal * t;
        }
        else
            node->position = left;
    }
    // The stretch up to the portal lies in the polygon being left, so that polygon's cost applies.
    float cost = best->cost + Distance(best->position, node->position) * bestCost;
    // The end polygon also pays for its last leg to the end position. Its cost is then complete,
    // which is why its heuristic stays 0.
    if (target == m_Search.endRef)
        cost += Distance(node->position, m_Search.endPos) *
                GetTraversalCost(*m_Mesh, m_Search.filter.areaCosts, target);
    // A node seen before has the same heuristic as then, and already took part in the best-node
    // choice: at no lower cost its total cannot fall, so its boundary is not worked out again.
    if (seen && cost >= node->cost)
        return;
    float heuristic = 0;
    if (target != m_Search.endRef)
    {
        Vector3f onBoundary;
        if (poly != nullptr)
            onBoundary = BoundaryPoint(*tile, *poly, m_Search.endPos);
        else if (NavMeshStatusFailed(ClosestPointOnPolygonBoundary(target, m_Search.endPos, onBoundary)))
            return;
        heuristic = Distance(m_Search.endPos, onBoundary) * 0.999f;
    }
    // Remembers the node closest to the goal, the end of a partial path if the goal is never
    // reached. On ties the earlier node stays.
    if (heuristic < m_Search.lastBestHeuristic)
    {
        m_Search.lastBestHeuristic = heuristic;
        m_Search.lastBest = node;
    }
    const float total = cost + heuristic;
    if ((node->state & NavMeshNode::kOpen) != 0 && total >= node->total)
        return;
    // A closed node reached at a lower total falls through and is opened again.
    if ((node->state & NavMeshNode::kClosed) != 0 && total >= node->total)
        return;
    node->ref = target;
    // Stored as index + 1, so that 0 can mean no parent.
    node->SetParent(m_Pool->IndexOf(best) + 1);
    node->cost = cost;
    node->total = total;
    node->state &= ~NavMeshNode::kClosed;
    // The new total must be in place by now, since both calls order the heap by it.
    if ((node->state & NavMeshNode::kOpen) != 0)
        m_Open->Modify(node);
    else
    {
        node->state |= NavMeshNode::kOpen;
        m_Open->Push(node);
    }
}

NavMeshStatus NavMeshQuery::StepFindPath(int maxIterations, int* doneIterations)
{
    if (doneIterations != nullptr)
        *doneIterations = 0;
    if (!NavMeshStatusInProgress(m_Search.status))
        return m_Search.status;
    // The mesh may have changed since the previous slice, so the stored references are checked on
    // every call.
    if (!m_Mesh->IsValidPolyRef(m_Search.startRef) || !m_Mesh->IsValidPolyRef(m_Search.endRef))
        return m_Search.status = kNavMeshFailure;
    int iterations = 0;
    while (iterations < maxIterations && !m_Open->Empty())
    {
        NavMeshNode* best = m_Open->Pop();
        best->state = (best->state & ~NavMeshNode::kOpen) | NavMeshNode::kClosed;
        ++iterations;
        if (best->ref == m_Search.endRef)
        {
            // Expand may have left lastBest on another node whose estimate was already 0, for
            // instance a polygon above or below the end position, so the goal is set explicitly.
            m_Search.lastBest = best;
            // Replaces the progress state but keeps detail bits such as kNavMeshOutOfNodes.
            m_Search.status = kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Search.status;
        }
        const NavMeshPolyRef parentRef = best->Parent() != 0 ? m_Pool->NodeAt(best->Parent() - 1)->ref : 0;
        // A polygon is resolved once: its validity, its links and its geometry for the expansion.
        const NavMeshTile* bestTile = nullptr;
        const NavMeshPoly* bestPoly = nullptr;
        const bool bestValid =
            NavMeshRef::Type(best->ref) == NavMeshRef::kTypePolygon
                ? !NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(best->ref, &bestTile, &bestPoly))
                : m_Mesh->IsValidPolyRef(best->ref);
        // A polygon that vanished during the search makes the collected chain unusable, so the
        // whole search fails.
        if (!bestValid || (parentRef != 0 && !m_Mesh->IsValidPolyRef(parentRef)))
        {
            m_Search.status = kNavMeshFailure;
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Search.status;
        }
        const float bestCost = bestPoly != nullptr
                                   ? m_Search.filter.areaCosts[bestPoly->area & 31]
                                   : GetTraversalCost(*m_Mesh, m_Search.filter.areaCosts, best->ref);
        // The polygon's position in the tile's array is also its index into the table of first
        // links.
        const NavMeshPolyLink* first =
            bestPoly != nullptr ? m_Mesh->GetLink(uint32_t(bestTile->firstLink[bestPoly - bestTile->polys]))
                                : m_Mesh->GetFirstLink(best->ref);
        for (const NavMeshPolyLink* link = first; link != nullptr; link = m_Mesh->GetLink(link->next))
            Expand(best, bestTile, bestPoly, bestCost, parentRef, *link);
    }
    // An exhausted open list counts as success although the goal was not reached; FinishFindPath
    // then marks the result as partial. If only the iterations ran out, the status stays in
    // progress and the next call continues.
    if (m_Open->Empty())
        m_Search.status = kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return m_Search.status;
}

// Turns the parent chain round in place, so that first leads from the start to last. For nodes 0,
// 1 and 2 the parent fields 0, 1, 2 become 2, 3, 0, and the count is 3. The parents are lost, so
// the search cannot be stepped further afterwards.
int NavMeshQuery::ReversePath(NavMeshNode* last)
{
    NavMeshNode* previous = nullptr;
    NavMeshNode* node = last;
    int count = 0;
    while (node != nullptr)
    {
        NavMeshNode* parent = node->Parent() != 0 ? m_Pool->NodeAt(node->Parent() - 1) : nullptr;
        // The old parent was read just above, because this overwrites the field. The open and
        // closed bits are kept.
        node->SetParent(previous != nullptr ? m_Pool->IndexOf(previous) + 1 : 0);
        previous = node;
        node = parent;
        ++count;
    }
    m_Search.first = previous;
    return count;
}

NavMeshStatus NavMeshQuery::FinishFindPath(int* pathCount)
{
    *pathCount = 0;
    if (NavMeshStatusFailed(m_Search.status))
    {
        ClearState();
        return kNavMeshFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        // The state is kept so that CopyFoundPath can still write the single reference.
        return kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
    }
    // A search that never took the goal ends at the node with the lowest estimate, and the result
    // says so.
    if (m_Search.lastBest->ref != m_Search.endRef)
        m_Search.status |= kNavMeshPartialResult;
    *pathCount = ReversePath(m_Search.lastBest);
    return kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
}

NavMeshStatus NavMeshQuery::FinishFindPathPartial(const NavMeshPolyRef* existing, int existingCount,
                                                  int* pathCount)
{
    *pathCount = 0;
    if (existingCount == 0)
        return kNavMeshFailure;
    if (NavMeshStatusFailed(m_Search.status))
    {
        ClearState();
        return kNavMeshFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        return kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
    }
    // Walks the earlier path from its end and stops at the first polygon that the search has a
    // node for. With a path A, B, C, D and nodes for A and B, the new path ends at B.
    for (int i = existingCount - 1; i >= 0; --i)
        if (NavMeshNode* node = m_Pool->FindNode(existing[i]))
        {
            *pathCount = ReversePath(node);
            return kNavMeshSuccess | (m_Search.status & kNavMeshStatusDetailMask);
        }
    return kNavMeshFailure;
}

NavMeshStatus NavMeshQuery::CopyFoundPath(NavMeshPolyRef* refs, int* count, int maxPath)
{
    *count = 0;
    if (NavMeshStatusFailed(m_Search.status))
    {
        ClearState();
        return kNavMeshFailure;
    }
    NavMeshStatus status = m_Search.status & kNavMeshStatusDetailMask;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (maxPath > 0)
            refs[(*count)++] = m_Search.startRef;
    }
    else
    {
        // No finishing method has turned the chain round yet. The state is left as it is, so the
        // search can still be finished.
        if (m_Search.first == nullptr)
            return kNavMeshFailure;
        // After the reversal the parent field names the next node, so this runs from the start
        // towards the end and stops when refs holds maxPath entries.
        for (NavMeshNode* node = m_Search.first; node != nullptr && maxPath > 0;
             node = node->Parent() != 0 ? m_Pool->NodeAt(node->Parent() - 1) : nullptr)
        {
            refs[(*count)++] = node->ref;
            if (*count >= maxPath)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
        }
    }
    // The result can be copied once: the reset drops the pointer to the first node.
    ClearState();
    return kNavMeshSuccess | status;
}
