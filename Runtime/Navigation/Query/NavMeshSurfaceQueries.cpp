/*
 * Answers geometric questions about the polygon surface, without the sliced path search. Positions
 * come in as world space, are moved into a tile's local space for tests done mostly in the xz
 * plane, and points handed back are moved out again, except for wall segments. Raycast,
 * MoveOverSurface and CollectNeighbourPolygons step from polygon to polygon and use Passes to
 * decide which ones may be entered. The last two share m_SmallPool and clear it first, so nodes of
 * one call do not outlive the next. FindCorners works on a path the caller already has and gets
 * its openings from GetPortalBetween.
 */
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The surface queries of the query object: nearest polygon with a filter, projections, the corners of
// a path, ray casts along the surface and wall segments.

namespace
{
// One shared bit between the polygon's flags and the filter's mask is enough, so a mask of 0
// rejects every polygon.
bool Passes(const NavMesh& mesh, const QueryFilter& filter, NavMeshPolyRef ref)
{
    return (mesh.GetPolyFlags(ref) & uint32_t(filter.areaMask)) != 0;
}

// The y component of the 3-D cross product. It is positive when b lies from a in the sense of +x
// from +z: a = (0, 0, 1) and b = (1, 0, 0) give 1. The funnel in FindCorners depends on this sign.
float Cross2D(const Vector3f& a, const Vector3f& b)
{
    return a.z * b.x - a.x * b.z;
}

// The limits are inclusive, so a point exactly on a face of the box counts as in it.
bool InBox(const Vector3f& p, const Vector3f& center, const Vector3f& extents)
{
    return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y &&
           std::fabs(p.z - center.z) <= extents.z;
}

// Even-odd test with a ray towards +x. For a square from (0, 0) to (2, 2), the point (1, 1) has
// one crossing, at x = 2, and is inside; (-1, 1) has two and is outside. The two z comparisons
// differ only for an edge that spans p.z, which also keeps the divisor from being zero.
bool InsidePoly2D(const Vector3f* v, int n, const Vector3f& p)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if (((v[i].z > p.z) != (v[j].z > p.z)) &&
            (p.x < v[i].x + (p.z - v[i].z) * (v[j].x - v[i].x) / (v[j].z - v[i].z)))
            inside = !inside;
    return inside;
}

// Cyrus-Beck in xz; the leaving edge is -1 when the segment ends inside.
bool ClipSegment(const Vector3f* v, int n, const Vector3f& p0, const Vector3f& p1, float& tmin, float& tmax,
                 int& leaving)
{
    tmin = 0.0f;
    tmax = 1.0f;
    leaving = -1;
    const Vector3f dir = p1 - p0;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        // At parameter t the signed side of this edge is num - t * den, and the inside is where
        // that is not negative. This fixes the winding: along an edge running towards +z the
        // polygon lies on its +x side.
        const Vector3f edge = v[i] - v[j], diff = p0 - v[j];
        const float num = edge.z * diff.x - edge.x * diff.z;
        const float den = dir.z * edge.x - dir.x * edge.z;
        // The segment runs parallel to the edge, so no t can be computed. It is either wholly
        // outside this edge, which settles the result, or the edge puts no limit on it.
        if (std::fabs(den) < 1e-8f)
        {
            if (num < 0.0f)
                return false;
            continue;
        }
        const float t = num / den;
        // A negative den means the segment comes in across this edge and may raise tmin; a
        // positive one means it goes out and may lower tmax. From (1, 1) to (3, 1) in the square
        // 0..2, the edge at x = 2 gives num 2 and den 4, so tmax becomes 0.5.
        if (den < 0.0f)
        {
            if (t > tmin)
                tmin = t;
            if (tmin > tmax)
                return false;
        }
        else
        {
            // The strict comparison leaves the edge at -1 when the segment ends exactly on it, so
            // such an end counts as inside.
            if (t < tmax)
            {
                tmax = t;
                leaving = j;
            }
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}
} // namespace

NavMeshStatus NavMeshQuery::FindNearestPoly(const Vector3f& center, const Vector3f& extents,
                                            const QueryFilter& filter, NavMeshPolyRef* nearestRef,
                                            Vector3f* nearestPoint) const
{
    // Gathers the best candidates over all calls of ProcessPolygons, which may come once per tile
    // or batch, so the bests are kept in members and not reset there.
    struct NearestQuery : NavMeshProcessCallback
    {
        const NavMeshQuery* query;
        const QueryFilter* filter;
        Vector3f center;
        // Slot 0 is for polygons the centre is beside, slot 1 for those it is over. They are kept
        // apart because their distances measure different things and are not compared with each
        // other.
        float best[2] = {3.4028235e38f, 3.4028235e38f};
        NavMeshPolyRef refs[2] = {0, 0};
        Vector3f points[2];
        void ProcessPolygons(const NavMeshTile* tile, const NavMeshPoly**, const NavMeshPolyRef* found,
                             int count) override
        {
            const Vector3f local = NavMesh::ToLocal(*tile, center);
            for (int i = 0; i < count; ++i)
            {
                if (!Passes(*query->GetNavMesh(), *filter, found[i]))
                    continue;
                const NavMeshPoly& poly = tile->polys[NavMeshRef::Poly(found[i])];
                Vector3f verts[kNavMeshMaxPolyVertices];
                for (int v = 0; v < poly.vertCount; ++v)
                    verts[v] = tile->Vertex(poly.verts[v]);
                const bool over = InsidePoly2D(verts, poly.vertCount, local);
                Vector3f point;
                query->ClosestPointOnPolygonBoundary(found[i], center, point);
                Vector3f onLocal = over ? local : NavMesh::ToLocal(*tile, point);
                float height;
                if (!NavMeshStatusFailed(query->GetPolygonHeight(found[i], onLocal, height)))
                    onLocal.y = height;
                // Both distances are squared, which keeps the order and avoids a root. On a tie
                // the polygon found first stays.
                const float d =
                    over ? (onLocal.y - local.y) * (onLocal.y - local.y) : SqrMagnitude(onLocal - local);
                const int candidate = over ? 1 : 0;
                if (d < best[candidate])
                {
                    best[candidate] = d;
                    refs[candidate] = found[i];
                    points[candidate] = NavMesh::ToWorld(*tile, onLocal);
                }
            }
        }
    } nearest;
    nearest.query = this;
    nearest.filter = &filter;
    nearest.center = center;
    m_Mesh->QueryPolygons(filter.agentTypeID, center, extents, nearest);
    NavMeshPolyRef taken = 0;
    // Slot 1 comes last, so a polygon under or above the centre replaces a nearer one beside it.
    // With a floor 3 below and an edge 0.5 away, the floor wins when extents.y is 3 or more; with
    // extents.y = 2 its point is outside the box and the edge's polygon is taken.
    for (int candidate = 0; candidate < 2; ++candidate)
        if (m_Mesh->IsValidPolyRef(nearest.refs[candidate]) &&
            InBox(nearest.points[candidate], center, extents))
        {
            taken = nearest.refs[candidate];
            if (nearestPoint != nullptr)
                *nearestPoint = nearest.points[candidate];
        }
    // Finding nothing is still a success: the reference is 0 and nearestPoint is left as the
    // caller had it, so callers have to test the reference.
    if (nearestRef != nullptr)
        *nearestRef = taken;
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::ProjectToPolygonSurface(Vector3f& point, NavMeshPolyRef ref,
                                                    const Vector3f& pos) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    Vector3f local = NavMesh::ToLocal(*tile, pos);
    float height;
    // Only the height changes; x and z are not pulled into the polygon. If no height can be found,
    // the position keeps its own and the call still succeeds.
    if (!NavMeshStatusFailed(GetPolygonHeight(ref, local, height)))
        local.y = height;
    point = NavMesh::ToWorld(*tile, local);
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::GetPolygonUpAxis(NavMeshPolyRef ref, Vector3f& up) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Subtracting the transformed origin removes the tile's translation and leaves its rotated y
    // axis. This is the up direction of the whole tile, not the normal of a sloping polygon.
    up = NavMesh::ToWorld(*tile, Vector3f(0, 1, 0)) - NavMesh::ToWorld(*tile, Vector3f(0, 0, 0));
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::FindCorners(const Vector3f& startPos, const Vector3f& endPos,
                                        const NavMeshPolyRef* path, int pathSize, Vector3f* positions,
                                        uint8_t* flags, NavMeshPolyRef* refs, int* count,
                                        int maxCorners) const
{
    *count = 0;
    const NavMeshTile* apexTile;
    const NavMeshPoly* apexPoly;
    // Two slots are the least that can hold a start and an end.
    if (pathSize < 1 || maxCorners < 2 ||
        NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(path[0], &apexTile, &apexPoly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    int n = 0;
    auto emit = [&](const Vector3f& position, uint8_t flag, NavMeshPolyRef ref)
    {
        // A corner where the last one is (a point connection's entry, say) takes its place: doubled
        // corners would fill the caller's buffer before the path's end.
        if (n > 0 && positions[n - 1] == position)
        {
            flags[n - 1] = flag;
            refs[n - 1] = ref;
            return false;
        }
        positions[n] = position;
        flags[n] = flag;
        refs[n] = ref;
        ++n;
        // True tells the caller that the buffer has just become full; every stretch stops on it,
        // so no write goes past maxCorners.
        return n >= maxCorners;
    };
    // The stretch from a to b ends at c; a change between polygons and connections gets its own corner.
    auto emitStretch = [&](int a, int b, const Vector3f& c)
    {
        for (int k = a; k < b; ++k)
        {
            // Steps between two polygons or two connections need no corner of their own; only a
            // change of type does.
            if (NavMeshRef::Type(path[k]) == NavMeshRef::Type(path[k + 1]))
                continue;
            Vector3f left, right;
            if (NavMeshStatusFailed(GetPortalBetween(path[k], path[k + 1], left, right)))
                continue;
            const Vector3f from = positions[n - 1];
            const Vector3f u = right - left, v = c - from, w = left - from;
            const float uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), uw = Dot(u, w), vw = Dot(v, w);
            const float denom = uu * vv - uv * uv;
            // Parameter on the portal of the point nearest to the line from the last corner to c,
            // clamped to the opening. For a portal from (0, 0, 0) to (2, 0, 0) and a line from (1,
            // 0, -1) to (1, 0, 1), uw = -2, vv = 4 and denom = 16, which gives s = 0.5. Parallel
            // lines have no single nearest point, so the middle is used.
            const float s =
                std::fabs(denom) > 1e-12f ? std::clamp((uv * vw - vv * uw) / denom, 0.0f, 1.0f) : 0.5f;
            const bool connection = NavMeshRef::Type(path[k + 1]) == NavMeshRef::kTypeConnection;
            if (emit(left + u * s, connection ? 4 : 0, path[k + 1]))
                return true;
        }
        const bool connection = NavMeshRef::Type(path[b]) == NavMeshRef::kTypeConnection;
        return emit(c, connection ? 4 : 0, path[b]);
    };
    emit(startPos, 1, path[0]);
    if (pathSize >= 2)
    {
        const Vector3f apexWorld = startPos;
        Vector3f apex = NavMesh::ToLocal(*apexTile, apexWorld);
        // Index i stands for the portal from path[i - 1] into path[i], so a corner's index names
        // the polygon entered there. Funnel sides are offsets from the apex, and a zero offset is
        // a side not yet set: its cross products are 0, so the next portal is accepted.
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        Vector3f funnelLeft(0, 0, 0), funnelRight(0, 0, 0);
        for (int i = 1; i <= pathSize; ++i)
        {
            // The extra round with i == pathSize treats the end as a portal of zero width, which
            // makes the funnel give up any corners still needed to reach it.
            Vector3f left = endPos, right = endPos;
            if (i < pathSize && NavMeshStatusFailed(GetPortalBetween(path[i - 1], path[i], left, right)))
            {
                *count = n;
                return kNavMeshFailure | kNavMeshInvalidParam;
            }
            Vector3f pl = NavMesh::ToLocal(*apexTile, left) - apex;
            Vector3f pr = NavMesh::ToLocal(*apexTile, right) - apex;
            // Puts the sides in a fixed order whichever way round the portal came, as the tests
            // below rely on pr turning from pl in the positive sense.
            if (Cross2D(pl, pr) < 0.0f)
                std::swap(pl, pr);
            int corner = -1;
            Vector3f cornerOffset;
            // The whole portal lies past the funnel's left side, so the path must bend round that
            // point. With funnelLeft at x = -1, z = 1 and pr at x = -2, z = 1, the product is -1
            // and the left point becomes the corner. The other branch mirrors this.
            if (Cross2D(funnelLeft, pr) < 0.0f)
            {
                corner = leftIndex;
                cornerOffset = funnelLeft;
            }
            else if (Cross2D(funnelRight, pl) > 0.0f)
            {
                corner = rightIndex;
                cornerOffset = funnelRight;
            }
            if (corner >= 0)
            {
                apex = apex + cornerOffset;
                if (emitStretch(apexIndex, corner, NavMesh::ToWorld(*apexTile, apex)))
                {
                    *count = maxCorners;
                    return kNavMeshSuccess | kNavMeshBufferTooSmall;
                }
                apexIndex = leftIndex = rightIndex = corner;
                funnelLeft = funnelRight = Vector3f(0, 0, 0);
                // Restarts the scan just after the corner: found at portal 3 while looking at
                // portal 6, it goes on with 4. A side is only set at an index above apexIndex, so
                // each restart moves forward and the loop ends.
                i = apexIndex;
                continue;
            }
            // A side moves only when the new point narrows the funnel or keeps it as it is; a
            // wider portal leaves the old side and its index in place.
            if (Cross2D(funnelLeft, pl) >= 0.0f)
            {
                funnelLeft = pl;
                leftIndex = i;
            }
            if (Cross2D(funnelRight, pr) <= 0.0f)
            {
                funnelRight = pr;
                rightIndex = i;
            }
        }
        if (n > 0 && positions[n - 1].x == endPos.x && positions[n - 1].y == endPos.y &&
            positions[n - 1].z == endPos.z)
            --n;
        if (emitStretch(apexIndex, pathSize - 1, endPos))
        {
            *count = maxCorners;
            return kNavMeshSuccess | kNavMeshBufferTooSmall;
        }
    }
    else
    {
        if (positions[0].x == endPos.x && positions[0].y == endPos.y && positions[0].z == endPos.z)
            n = 0;
        emit(endPos, 0, path[0]);
    }
    // The last corner is marked as the end whatever flag it was stored with, so a one-corner
    // result carries 2 and not 1.
    flags[n - 1] = 2;
    *count = n;
    return kNavMeshSuccess;
}

NavMeshStatus NavMeshQuery::Raycast(NavMeshPolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                    const QueryFilter& filter, RayHit& hit, NavMeshPolyRef* visited,
                                    int* visitedCount, int maxVisited) const
{
    hit = RayHit{0, Vector3f(0, 0, 0), 0, 0, 0};
    if (visitedCount != nullptr)
        *visitedCount = 0;
    const NavMeshTile* startTile = m_Mesh->GetTileByRef(startRef);
    if (startRef == 0 || startTile == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // The segment stays in the start tile's space for the whole walk, while vertices are read in
    // the space of the tile each polygon belongs to. The walk therefore relies on linked tiles
    // sharing one placement.
    const Vector3f p0 = NavMesh::ToLocal(*startTile, startPos), p1 = NavMesh::ToLocal(*startTile, endPos);
    NavMeshStatus status = kNavMeshSuccess;
    NavMeshPolyRef cur = startRef, previous = startRef;
    float t = 0.0f, sum = 0.0f;
    int visitedSoFar = 0;
    while (cur != 0)
    {
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(cur, &tile, &poly)))
            break;
        Vector3f verts[kNavMeshMaxPolyVertices];
        for (int v = 0; v < poly->vertCount; ++v)
            verts[v] = tile->Vertex(poly->verts[v]);
        float tmin, tmax;
        int leaving;
        if (!ClipSegment(verts, poly->vertCount, p0, p1, tmin, tmax, leaving) && leaving >= 0)
            break;
        if (tmax > t)
        {
            // Adds the share of the ray spent in this polygon, weighted by its area. On a ray of
            // length 10 with 0.4 at cost 1 and 0.6 at cost 3, sum reaches 2.2 and pathCost 22. The
            // mask keeps the index within 0..31.
            sum += (tmax - t) * filter.areaCosts[poly->area & 31];
            t = tmax;
        }
        if (visitedSoFar < maxVisited && visited != nullptr)
            visited[visitedSoFar++] = cur;
        else
            status |= kNavMeshBufferTooSmall;
        // No edge was crossed before the end of the segment, so the ray arrives. cur stays set,
        // which makes nextPolygon equal to lastPolygon; after a wall it is 0 instead.
        if (leaving < 0)
        {
            t = 1.0f;
            previous = cur;
            break;
        }
        NavMeshPolyRef next = 0;
        for (const NavMeshPolyLink* link = m_Mesh->GetFirstLink(cur); link != nullptr;
             link = m_Mesh->GetLink(link->next))
        {
            if (link->edge != leaving || NavMeshRef::Type(link->ref) != NavMeshRef::kTypePolygon)
                continue;
            // A link may cover only part of the edge, in which case the crossing point has to lie
            // within that part. These two cases cover all of it and need no further test.
            bool passes = link->side == 255 || (link->bmin == 0 && link->bmax == 255);
            if (!passes && (link->side == 0 || link->side == 4 || link->side == 2 || link->side == 6))
            {
                const Vector3f a = verts[leaving], b = verts[(leaving + 1) % poly->vertCount];
                const Vector3f at = p0 + (p1 - p0) * tmax;
                const bool alongZ = link->side == 0 || link->side == 4;
                // The limits are in 255ths of the edge. On an edge from z = 0 to z = 10, a link
                // with 51 and 102 covers z = 2 to 4: a ray leaving at 3 takes it, one leaving at 5
                // tries the next link. The edge can run either way along the axis, hence the min
                // and max below.
                const float s0 = float(link->bmin) / 255.0f, s1 = float(link->bmax) / 255.0f;
                const float e0 = alongZ ? a.z + (b.z - a.z) * s0 : a.x + (b.x - a.x) * s0;
                const float e1 = alongZ ? a.z + (b.z - a.z) * s1 : a.x + (b.x - a.x) * s1;
                const float u = alongZ ? at.z : at.x;
                passes = u >= std::min(e0, e1) && u <= std::max(e0, e1);
            }
            if (passes)
            {
                next = link->ref;
                break;
            }
        }
        // A neighbour the filter refuses stops the ray just like an edge with nothing behind it.
        if (next != 0 && Passes(*m_Mesh, filter, next))
        {
            previous = cur;
            cur = next;
            continue;
        }
        const Vector3f a = verts[leaving], b = verts[(leaving + 1) % poly->vertCount];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f)
        {
            // Perpendicular to the edge and pointing back into the polygon: the edge from (2, 2)
            // to (2, 0) of the square 0..2 gives (-1, 0, 0). An edge without length leaves the
            // normal zero.
            const Vector3f normal(dz / length, 0, -dx / length);
            hit.normal =
                NavMesh::ToWorld(*startTile, normal) - NavMesh::ToWorld(*startTile, Vector3f(0, 0, 0));
        }
        previous = cur;
        cur = 0;
    }
    hit.t = t;
    hit.pathCost = sum * Magnitude(endPos - startPos);
    hit.lastPolygon = previous;
    hit.nextPolygon = cur;
    if (visitedCount != nullptr)
        *visitedCount = visitedSoFar;
    return status;
}

NavMeshStatus NavMeshQuery::GetWallSegments(NavMeshPolyRef ref, const QueryFilter& filter, float* segments,
                                            NavMeshPolyRef* segmentRefs, int* count, int maxSegments) const
{
    *count = 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    // Keeps scanning when the buffer is full but stores no more. The caller's array must have room
    // for six floats per segment.
    auto output = [&](const Vector3f& a, const Vector3f& b, NavMeshPolyRef behind)
    {
        if (n >= maxSegments)
        {
            status |= kNavMeshBufferTooSmall;
            return;
        }
        float* s = segments + 6 * n;
        s[0] = a.x, s[1] = a.y, s[2] = a.z, s[3] = b.x, s[4] = b.y, s[5] = b.z;
        if (segmentRefs != nullptr)
            segmentRefs[n] = behind;
        ++n;
    };
    const NavMeshPolyRef base = m_Mesh->GetTileRef(tile);
    for (int i = 0, j = poly->vertCount - 1; i < poly->vertCount; j = i++)
    {
        const Vector3f vj = tile->Vertex(poly->verts[j]), vi = tile->Vertex(poly->verts[i]);
        const uint16_t neighbour = poly->neis[j];
        // The edge lies on the tile's border, so what is behind it comes from links, several of
        // which may each cover a part.
        if ((neighbour & kNavMeshExternalLink) != 0)
        {
            struct Interval
            {
                int lo, hi;
                NavMeshPolyRef ref;
            };
            // Room for 16 links and the two end markers inserted after them.
            Interval intervals[18];
            int stored = 0;
            auto insert = [&](int lo, int hi, NavMeshPolyRef behind)
            {
                if (stored >= 18)
                    return;
                int at = 0;
                // Keeps the intervals ordered along the edge, which the gap search below needs.
                while (at < stored && intervals[at].lo < hi)
                    ++at;
                std::move_backward(intervals + at, intervals + stored, intervals + stored + 1);
                intervals[at] = Interval{lo, hi, behind};
                ++stored;
            };
            for (const NavMeshPolyLink* link = m_Mesh->GetFirstLink(ref); link != nullptr;
                 link = m_Mesh->GetLink(link->next))
                if (link->edge == j && NavMeshRef::Type(link->ref) == NavMeshRef::kTypePolygon &&
                    Passes(*m_Mesh, filter, link->ref) && stored < 16)
                    insert(link->bmin, link->bmax, link->ref);
            // Markers just before and after the edge turn the stretches at its ends into ordinary
            // gaps. One link over 51..102 gives walls over 0..51 and 102..255; with no passing
            // link the whole edge is one wall, and a link over 0..255 leaves none.
            insert(-1, 0, 0);
            insert(255, 256, 0);
            for (int k = 1; k < stored; ++k)
            {
                // Openings are reported only when the caller takes references, as nothing else
                // would tell them from walls.
                if (segmentRefs != nullptr && intervals[k].ref != 0)
                    output(vj + (vi - vj) * (float(intervals[k].lo) / 255.0f),
                           vj + (vi - vj) * (float(intervals[k].hi) / 255.0f), intervals[k].ref);
                if (intervals[k - 1].hi != intervals[k].lo)
                    output(vj + (vi - vj) * (float(intervals[k - 1].hi) / 255.0f),
                           vj + (vi - vj) * (float(intervals[k].lo) / 255.0f), 0);
            }
            continue;
        }
        if (neighbour != 0)
        {
            // Neighbours within the tile are stored as index plus one, so that 0 can mean none.
            const NavMeshPolyRef behind = base | NavMeshPolyRef(neighbour - 1);
            if (Passes(*m_Mesh, filter, behind))
            {
                if (segmentRefs != nullptr)
                    output(vj, vi, behind);
            }
            else
                output(vj, vi, 0);
            continue;
        }
        output(vj, vi, 0);
    }
    *count = n;
    return status;
}

namespace
{
// Neither user reuses slots from the front of its queue, so this limits the polygons expanded in
// one call, not just those waiting.
const int kLocalQueueSize = 48;

// Squared xz distance from p to the segment ab, with the parameter of the nearest point.
float SegmentDistanceSq2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length = dx * dx + dz * dz;
    // An edge without length gives t = 0 and so the distance to a. For p at (3, 4) and a segment
    // from (0, 0) to (10, 0), t is 0.3 and the result 16.
    t = length > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
    return ex * ex + ez * ez;
}

// Separating axis test for convex outlines: they overlap unless the normal of some edge of either
// one splits them.
bool OutlinesOverlap2D(const Vector3f* a, int na, const Vector3f* b, int nb)
{
    auto separated = [](const Vector3f* axes, int n, const Vector3f* p, int np, const Vector3f* q, int nq)
    {
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float nx = axes[i].z - axes[j].z, nz = axes[j].x - axes[i].x;
            float minA = std::numeric_limits<float>::max(), maxA = -minA, minB = minA, maxB = -minA;
            for (int k = 0; k < np; ++k)
            {
                const float d = nx * p[k].x + nz * p[k].z;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (int k = 0; k < nq; ++k)
            {
                const float d = nx * q[k].x + nz * q[k].z;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            // The small margin makes outlines that merely share an edge count as separate. Without
            // it, rounding could make neighbours overlap and CollectNeighbourPolygons would drop
            // them.
            if (maxA - 1e-4f < minB || minA + 1e-4f > maxB)
                return true;
        }
        return false;
    };
    return !separated(a, na, a, na, b, nb) && !separated(b, nb, a, na, b, nb);
}
} // namespace

NavMeshStatus NavMeshQuery::MoveOverSurface(NavMeshPolyRef startRef, const Vector3f& startPos,
                                            const Vector3f& endPos, const QueryFilter& filter,
                                            Vector3f& resultPos, NavMeshPolyRef* visited, int* visitedCount,
                                            int maxVisited) const
{
    *visitedCount = 0;
    const NavMeshTile* startTile;
    const NavMeshPoly* startPoly;
    if (startRef == 0 || NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(startRef, &startTile, &startPoly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (!Passes(*m_Mesh, filter, startRef))
        return kNavMeshFailure;
    const Vector3f start = NavMesh::ToLocal(*startTile, startPos), end = NavMesh::ToLocal(*startTile, endPos);
    NavMeshNodePool& pool = *m_SmallPool;
    pool.Clear();
    NavMeshNode* startNode = pool.GetNode(startRef);
    startNode->state = NavMeshNode::kClosed;
    const Vector3f center = (start + end) * 0.5f;
    // Circle around the middle of the move that just holds both ends. Edges outside it are not
    // crossed, which keeps the search near the move.
    const float radius = Magnitude(end - start) * 0.5f + 0.001f;
    const float radiusSq = radius * radius;
    Vector3f best = start;
    float bestDistance = 3.4028235e38f;
    NavMeshNode* bestNode = nullptr;
    NavMeshNode* queue[kLocalQueueSize];
    int head = 0, tail = 0;
    queue[tail++] = startNode;
    NavMeshStatus status = kNavMeshSuccess;
    while (head < tail)
    {
        NavMeshNode* cur = queue[head++];
        Vector3f verts[kNavMeshMaxPolyVertices];
        NavMeshPolyRef neighbours[4 * kNavMeshMaxPolyVertices];
        const int n = m_Mesh->GetPolyGeometry(cur->ref, verts, neighbours, 4);
        bool inside = n > 0;
        for (int i = 0, j = n - 1; i < n && inside; j = i++)
            inside = (end.x - verts[j].x) * (verts[i].z - verts[j].z) >=
                     (end.z - verts[j].z) * (verts[i].x - verts[j].x);
        // The target lies over this polygon, so the search ends. The result takes the target's own
        // height, not that of the surface.
        if (inside)
        {
            bestNode = cur;
            best = end;
            break;
        }
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            int counted = 0;
            float t;
            const float edgeDistance = SegmentDistanceSq2D(center, verts[j], verts[i], t);
            for (int k = 0; k < 4; ++k)
            {
                const NavMeshPolyRef next = neighbours[4 * j + k];
                if (next == 0)
                    break;
                NavMeshNode* node = pool.GetNode(next);
                if (node == nullptr || (node->state & NavMeshNode::kClosed) != 0 ||
                    !Passes(*m_Mesh, filter, next) || edgeDistance > radiusSq)
                    continue;
                node->state = NavMeshNode::kClosed;
                // Parents are stored as pool index plus one, leaving 0 for the start, which has
                // none.
                node->SetParent(pool.IndexOf(cur) + 1);
                ++counted;
                if (tail < kLocalQueueSize)
                    queue[tail++] = node;
            }
            // Nothing new was opened through this edge, so it is a place where the move may have
            // to stop: a wall, a refused or distant neighbour, or one already reached. The
            // stopping point nearest the target is kept.
            if (counted == 0)
            {
                const float d = SegmentDistanceSq2D(end, verts[j], verts[i], t);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = verts[j] + (verts[i] - verts[j]) * t;
                    bestNode = cur;
                }
            }
        }
    }
    if (bestNode != nullptr)
    {
        NavMeshNode* chain[64];
        int length = 0;
        // Follows the parents from the end back to the start. The loop after it writes the chain
        // in reverse, so a short buffer loses the polygons at the far end and keeps the start.
        for (NavMeshNode* node = bestNode; node != nullptr && length < 64;
             node = node->Parent() != 0 ? pool.NodeAt(node->Parent() - 1) : nullptr)
            chain[length++] = node;
        int written = 0;
        for (int i = length - 1; i >= 0; --i)
        {
            if (written >= maxVisited)
            {
                status |= kNavMeshBufferTooSmall;
                break;
            }
            visited[written++] = chain[i]->ref;
        }
        *visitedCount = written;
    }
    resultPos = NavMesh::ToWorld(*startTile, best);
    return status;
}

NavMeshStatus NavMeshQuery::CollectNeighbourPolygons(NavMeshPolyRef startRef, const Vector3f& centerPos,
                                                     float radius, const QueryFilter& filter,
                                                     NavMeshPolyRef* refs, NavMeshPolyRef* parents,
                                                     int* count, int maxResult) const
{
    *count = 0;
    const NavMeshTile* startTile;
    const NavMeshPoly* startPoly;
    if (startRef == 0 || NavMeshStatusFailed(m_Mesh->GetTileAndPolyByRef(startRef, &startTile, &startPoly)))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshNodePool& pool = *m_SmallPool;
    pool.Clear();
    pool.GetNode(startRef)->state = NavMeshNode::kClosed;
    if (maxResult < 1)
        return kNavMeshSuccess | kNavMeshBufferTooSmall;
    NavMeshStatus status = kNavMeshSuccess;
    int n = 0;
    // The start is taken without asking the filter, unlike in MoveOverSurface, and has parent 0.
    refs[n] = startRef;
    if (parents != nullptr)
        parents[n] = 0;
    ++n;
    const Vector3f center = NavMesh::ToLocal(*startTile, centerPos);
    const float radiusSq = radius * radius;
    NavMeshNode* queue[kLocalQueueSize];
    int head = 0, tail = 0;
    queue[tail++] = pool.FindNode(startRef);
    while (head < tail)
    {
        NavMeshNode* cur = queue[head++];
        for (const NavMeshPolyLink* link = m_Mesh->GetFirstLink(cur->ref); link != nullptr;
             link = m_Mesh->GetLink(link->next))
        {
            const NavMeshPolyRef target = link->ref;
            if (target == 0 || NavMeshRef::Type(target) != NavMeshRef::kTypePolygon)
                continue;
            NavMeshNode* node = pool.GetNode(target);
            if (node == nullptr || (node->state & NavMeshNode::kClosed) != 0 ||
                !Passes(*m_Mesh, filter, target))
                continue;
            Vector3f left, right;
            if (NavMeshStatusFailed(GetPortalBetween(cur->ref, target, left, right)))
                continue;
            float t;
            // Distance is measured to the opening, not to the polygon behind it. A polygon refused
            // here stays open, so it can still be reached through a nearer portal.
            if (SegmentDistanceSq2D(center, NavMesh::ToLocal(*startTile, left),
                                    NavMesh::ToLocal(*startTile, right), t) > radiusSq)
                continue;
            // Closed before the overlap test, so a polygon refused for overlapping is not tried
            // again from another side. It is not queued either, and nothing is reached through it.
            node->state = NavMeshNode::kClosed;
            node->SetParent(pool.IndexOf(cur) + 1);
            Vector3f candidate[kNavMeshMaxPolyVertices];
            const int nc = m_Mesh->GetPolyGeometry(target, candidate, nullptr, 0);
            bool overlaps = false;
            for (int r = 0; r < n && !overlaps; ++r)
            {
                bool linked = false;
                for (const NavMeshPolyLink* back = m_Mesh->GetFirstLink(cur->ref); back != nullptr && !linked;
                     back = m_Mesh->GetLink(back->next))
                    linked = back->ref == refs[r];
                // Polygons linked to the current one are left out of the test, as they may meet
                // the candidate around a common corner. The others, the current one included, must
                // not overlap it in xz, which keeps out a floor lying above one already taken.
                if (linked)
                    continue;
                Vector3f recorded[kNavMeshMaxPolyVertices];
                const int nr = m_Mesh->GetPolyGeometry(refs[r], recorded, nullptr, 0);
                overlaps = OutlinesOverlap2D(candidate, nc, recorded, nr);
            }
            if (overlaps)
                continue;
            if (n < maxResult)
            {
                refs[n] = target;
                if (parents != nullptr)
                    parents[n] = cur->ref;
                ++n;
            }
            else
                status |= kNavMeshBufferTooSmall;
            if (tail < kLocalQueueSize)
                queue[tail++] = node;
        }
    }
    *count = n;
    return status;
}
