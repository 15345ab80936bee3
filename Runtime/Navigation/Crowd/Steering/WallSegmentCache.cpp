/*
 * Collects the walls near a position into a small sorted cache. The query gives the polygons in
 * range of the starting polygon, each of them gives its segments, and those leading onto a polygon
 * the filter admits are left out. The rest are brought to world space where needed, measured
 * horizontally and inserted nearest first, so a full cache loses its farthest wall.
 */
#include "Runtime/Navigation/Crowd/Steering/WallSegmentCache.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>

namespace
{
constexpr int kMaxPolygons = 16;
constexpr int kMaxPolygonSegments = 18;

// Squared distance in the xz plane. Clamping t keeps the nearest point on the segment, and a
// segment of no horizontal length is measured from p. For point (3, 0, 4) and a segment from (0,
// 0, 0) to (2, 0, 0), t is 6 / 4, clamped to 1, and the result is 1 + 16 = 17.
float HorizontalDistanceSq(const Vector3f& point, const Vector3f& p, const Vector3f& q)
{
    const float dx = q.x - p.x, dz = q.z - p.z;
    const float lengthSq = dx * dx + dz * dz;
    float t = lengthSq > 0.0f ? ((point.x - p.x) * dx + (point.z - p.z) * dz) / lengthSq : 0.0f;
    t = std::min(std::max(t, 0.0f), 1.0f);
    const float gx = p.x + dx * t - point.x, gz = p.z + dz * t - point.z;
    return gx * gx + gz * gz;
}

void InsertSegment(WallSegmentCache& cache, const Vector3f& p, const Vector3f& q, float d)
{
    const int room = WallSegmentCache::kMaxSegments;
    int at = 0;
    if (cache.count > 0 && d >= cache.segments[cache.count - 1].distanceSq)
    {
        if (cache.count >= room)
            return;
        at = cache.count;
    }
    else
        while (at < cache.count && cache.segments[at].distanceSq < d)
            ++at;
    // A full cache moves one entry fewer, so its last segment is overwritten instead of running
    // past the array.
    const int moved = std::min(cache.count, room - 1) - at;
    for (int i = at + moved; i > at; --i)
        cache.segments[i] = cache.segments[i - 1];
    cache.segments[at] = WallSegment{p, q, d};
    cache.count = std::min(cache.count + 1, room);
}
} // namespace

void RefreshWallCache(WallSegmentCache& cache, NavMeshPolyRef polygon, const Vector3f& position,
                      const NavMeshQuery& query, const QueryFilter& filter, float range)
{
    if (polygon == 0)
    {
        ClearWallCache(cache);
        return;
    }
    cache.centre = position;
    cache.polygon = polygon;
    cache.range = range;
    cache.count = 0;

    const NavMesh& mesh = *query.GetNavMesh();
    NavMeshPolyRef polygons[kMaxPolygons];
    int polygonCount = 0;
    query.CollectNeighbourPolygons(polygon, position, range, filter, polygons, nullptr, &polygonCount,
                                   kMaxPolygons);
    Matrix4x4f toWorld;
    const NavMeshTile* tile = mesh.GetTileByRef(polygon);
    const bool transformed = tile != nullptr && tile->hasTransform;
    if (transformed)
        toWorld.SetTR(tile->position, tile->rotation);
    const float rangeSq = range * range;
    for (int i = 0; i < polygonCount; ++i)
    {
        float segments[6 * kMaxPolygonSegments];
        NavMeshPolyRef behind[kMaxPolygonSegments];
        int segmentCount = 0;
        query.GetWallSegments(polygons[i], filter, segments, behind, &segmentCount, kMaxPolygonSegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            // Flags 4 against mask 5 share a bit, so the segment is skipped; against mask 3 they
            // share none and it stays a wall, as does one with no polygon behind it.
            if (behind[k] != 0 && (mesh.GetPolyFlags(behind[k]) & uint32_t(filter.areaMask)) != 0)
                continue; // an opening
            const float* s = segments + 6 * k;
            Vector3f p(s[0], s[1], s[2]);
            Vector3f q(s[3], s[4], s[5]);
            if (transformed)
            {
                p = toWorld.MultiplyPoint3(p);
                q = toWorld.MultiplyPoint3(q);
            }
            // A polygon in range can still have walls beyond it, so each wall is tested by itself.
            const float d = HorizontalDistanceSq(position, p, q);
            if (d <= rangeSq)
                InsertSegment(cache, p, q, d);
        }
    }
}
