/*
 * Keeps an agent's polygon path in step with where it stands and where it is going. Moves over the
 * surface, line-of-sight shortcuts and short searches each yield a polygon list, which is spliced
 * into the front of the path at the furthest polygon both share, so the rest towards the target
 * survives. The path's first entry should stay the polygon under position, since the searches and
 * raycasts start from that pair. Corner search and remaining distance only read the corridor.
 */
#include "Runtime/Navigation/Crowd/AgentCorridor.h"

#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <cmath>
#include <limits>

namespace
{
uint32_t StoreCounter(const AgentCorridor& corridor)
{
    return corridor.mesh != nullptr ? corridor.mesh->GetChangeCounter() : 0;
}

// The furthest path polygon that the list also holds: path index i and list index k, false for none.
bool FindFurthestShared(const dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* list, int count,
                        int& i, int& k)
{
    // Both scans run from the back, so the first match is the last path polygon that the list
    // holds; i and k mean something only on true.
    for (i = int(path.size()) - 1; i >= 0; --i)
        for (k = count - 1; k >= 0; --k)
            if (path[size_t(i)] == list[k])
                return true;
    return false;
}

// New path: head (headCount entries) followed by path[i .. end].
void SplicePath(dynamic_array<NavMeshPolyRef>& path, int i, const NavMeshPolyRef* head, int headCount,
                bool reversed)
{
    const int oldCount = int(path.size());
    const int tail = oldCount - i;
    const int newCount = headCount + tail;
    // Grows before the tail moves and shrinks after, so that no entry is cut off while still to be
    // copied. With path [1,2,3,4], i = 2 and head [1,5,6], the tail is 2 long, the path grows to 5
    // and ends as [1,5,6,3,4].
    if (newCount > oldCount)
        path.resize_uninitialized(size_t(newCount));
    NavMeshPolyRef* data = path.data();
    if (headCount != i)
    {
        // The old and new place of the tail can overlap: a move to the back copies from the end, a
        // move to the front from the start, so no entry is overwritten before it is read.
        if (headCount > i)
            for (int n = tail - 1; n >= 0; --n)
                data[headCount + n] = data[i + n];
        else
            for (int n = 0; n < tail; ++n)
                data[headCount + n] = data[i + n];
    }
    for (int n = 0; n < headCount; ++n)
        data[n] = reversed ? head[-n] : head[n];
    path.resize_uninitialized(size_t(newCount));
}

float DistanceSqXZ(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
} // namespace

bool ReplacePathPrefix(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* list, int count)
{
    int i = 0, k = 0;
    if (path.empty() || !FindFurthestShared(path, list, count, i, k))
        return false;
    // Only the k entries before the shared polygon go in, as that polygon already opens the kept
    // tail: path [1,2,3,4] with list [1,5,3] becomes [1,5,3,4].
    SplicePath(path, i, list, k, false);
    return true;
}

bool ReplacePathPrefixReversed(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* list, int count)
{
    int i = 0, k = 0;
    if (path.empty() || !FindFurthestShared(path, list, count, i, k))
        return false;
    // The entries after the shared one go in, last first, so the path opens with the list's last
    // polygon: [1,2,3] with list [1,5] becomes [5,1,2,3], and with list [1,2] it becomes [2,3].
    const int headCount = count - 1 - k;
    SplicePath(path, i, list + count - 1, headCount, true);
    return true;
}

void ResetCorridor(AgentCorridor& corridor, NavMeshPolyRef ref, const Vector3f& pos)
{
    if (ref == 0)
    {
        InvalidateCorridor(corridor);
        return;
    }
    corridor.path.resize_uninitialized(1);
    corridor.path[0] = ref;
    corridor.position = pos;
    corridor.target = pos;
    corridor.pathState = kCorridorValid;
    corridor.meshVersion = StoreCounter(corridor);
}

void InvalidateCorridor(AgentCorridor& corridor)
{
    corridor.path.resize_uninitialized(1);
    corridor.path[0] = 0;
    corridor.pathState = 0;
    corridor.meshVersion = StoreCounter(corridor);
}

void SetCorridorPath(AgentCorridor& corridor, const Vector3f& target, const NavMeshQuery& query,
                     const NavMeshPolyRef* path, int count, bool partial)
{
    corridor.target = target;
    corridor.path.assign(path, path + count);
    corridor.pathState = uint8_t(kCorridorValid | (partial ? kCorridorPartial : 0));
    if (count > 0)
        query.ProjectToPolygonSurface(corridor.target, path[count - 1], target);
}

void SnapCorridorToTarget(AgentCorridor& corridor)
{
    corridor.position = corridor.target;
    // Read before the resize, which drops all but the first entry.
    const NavMeshPolyRef last = corridor.LastPolygon();
    corridor.path.resize_uninitialized(1);
    corridor.path[0] = last;
}

void MoveCorridorPosition(AgentCorridor& corridor, const Vector3f& pos, const NavMeshQuery& query,
                          const QueryFilter& filter)
{
    // Height is ignored, so a position that differs only in y is no move.
    if (pos.x == corridor.position.x && pos.z == corridor.position.z)
        return;
    static const int kMaxVisited = 16;
    NavMeshPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    Vector3f reached;
    if (!NavMeshStatusSucceeded(query.MoveOverSurface(corridor.FirstPolygon(), corridor.position, pos, filter,
                                                      reached, visited, &visitedCount, kMaxVisited)))
        return;
    ReplacePathPrefixReversed(corridor.path, visited, visitedCount);
    query.ProjectToPolygonSurface(corridor.position, corridor.FirstPolygon(), reached);
}

NavMeshStatus FindCorridorCorners(const AgentCorridor& corridor, Vector3f* positions, uint8_t* flags,
                                  NavMeshPolyRef* polygons, int* count, int max, const NavMeshQuery& query)
{
    int found = 0;
    const NavMeshStatus status =
        query.FindCorners(corridor.position, corridor.target, corridor.path.data(), corridor.PathCount(),
                          positions, flags, polygons, &found, max);
    *count = 0;
    if (NavMeshStatusFailed(status) || found <= 0)
        return kNavMeshSuccess;
    // Leading corners within 0.01 of the position in plan (1e-4 squared) count as reached and are
    // dropped, but a connection's entry is kept however close it is.
    int first = 0;
    while (first < found && (flags[first] & kCornerOffMeshEntry) == 0 &&
           DistanceSqXZ(positions[first], corridor.position) <= 1e-4f)
        ++first;
    int n = 0;
    for (int i = first; i < found; ++i, ++n)
    {
        positions[n] = positions[i];
        flags[n] = flags[i];
        polygons[n] = polygons[i];
        if ((flags[n] & kCornerOffMeshEntry) != 0)
        {
            // The break skips the loop's own increment, so the entry is counted here.
            ++n;
            break;
        }
    }
    *count = n;
    return kNavMeshSuccess | (status & kNavMeshPartialResult);
}

float ComputeRemainingDistance(const Vector3f& from, int count, const uint8_t* flags,
                               const Vector3f* positions, const AgentCorridor& corridor)
{
    if (count == 0)
        return Magnitude(corridor.target - from);
    // Without the end corner the list stops short of the target and the length is unknown. With
    // it, going from (0,0,0) over (3,0,0) to (3,0,4) gives 7.
    if ((flags[count - 1] & kCornerEnd) == 0)
        return std::numeric_limits<float>::infinity();
    float length = 0.0f;
    Vector3f previous = from;
    for (int i = 0; i < count; ++i)
    {
        length += Magnitude(positions[i] - previous);
        previous = positions[i];
    }
    return length;
}

void OptimizeCorridorVisibility(AgentCorridor& corridor, const Vector3f& next, const NavMeshQuery& query,
                                const QueryFilter& filter)
{
    static const int kMaxCrossed = 32;
    NavMeshPolyRef crossed[kMaxCrossed];
    int crossedCount = 0;
    NavMeshQuery::RayHit hit{};
    query.Raycast(corridor.FirstPolygon(), corridor.position, next, filter, hit, crossed, &crossedCount,
                  kMaxCrossed);
    // The ray must get past 99% of the way to next; a shortcut that is blocked earlier leaves the
    // path alone.
    if (crossedCount > 1 && hit.t > 0.99f)
        ReplacePathPrefix(corridor.path, crossed, crossedCount);
}

void OptimizeCorridorTopology(AgentCorridor& corridor, NavMeshQuery& query, const QueryFilter& filter)
{
    if (corridor.PathCount() < 3)
        return;
    static const int kMaxShortcut = 8;
    // The search's state stays in the query across these calls, so no other search may start on it
    // before CopyFoundPath.
    query.StartFindPath(corridor.FirstPolygon(), corridor.LastPolygon(), corridor.position, corridor.target,
                        filter);
    int done = 0;
    const NavMeshStatus step = query.StepFindPath(kMaxShortcut, &done);
    if (!NavMeshStatusSucceeded(step))
        return;
    int count = 0;
    if (!NavMeshStatusSucceeded(
            query.FinishFindPathPartial(corridor.path.data(), corridor.PathCount(), &count)))
        return;
    NavMeshPolyRef found[kMaxShortcut];
    int copied = 0;
    if (!NavMeshStatusSucceeded(query.CopyFoundPath(found, &copied, kMaxShortcut)))
        return;
    ReplacePathPrefix(corridor.path, found, copied);
}
