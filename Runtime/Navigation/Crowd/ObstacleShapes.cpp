/*
 * Cuts boxes and capsules with a horizontal height band and measures how deep an agent's disc
 * overlaps the resulting flat footprint. For a box, the corners are sliced into points, the points
 * become a clockwise convex outline, and the segments or the penetration are worked out from that
 * outline. For a capsule, the slice is a circle or a thick segment, and the penetration comes from
 * the nearest point on it. The functions share no state and write only to the caller's buffers.
 * The outward and inside tests depend on the outline being clockwise.
 */
#include "Runtime/Navigation/Crowd/ObstacleShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each pair differs in one bit of the corner index, which is one box axis; the table therefore
// depends on the corner order of ComputeBoxCorners.
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                              {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

Vector2f Flat(const Vector3f& v)
{
    return Vector2f(v.x, v.z);
}

float Length2D(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

Vector2f PointAtHeight(const Vector3f& lower, const Vector3f& upper, float y)
{
    // Needs upper.y above lower.y. For heights 0 and 2, y = 0.5 gives t = 0.25.
    const float t = (y - lower.y) / (upper.y - lower.y);
    return Vector2f(lower.x + (upper.x - lower.x) * t, lower.z + (upper.z - lower.z) * t);
}

// Nearest point of segment ab to p, a for a degenerate segment.
Vector2f NearestOnSegment(const Vector2f& a, const Vector2f& b, const Vector2f& p)
{
    const Vector2f ab = b - a;
    const float lengthSq = ab.x * ab.x + ab.y * ab.y;
    if (lengthSq <= 0.0f)
        return a;
    const Vector2f ap = p - a;
    return a + ab * Clamp01((ap.x * ab.x + ap.y * ab.y) / lengthSq);
}

// Points sort by x, then by z.
bool LessXZ(const Vector2f& a, const Vector2f& b)
{
    if (a.x < b.x)
        return true;
    if (b.x < a.x)
        return false;
    return a.y < b.y;
}

// Not a right turn seen in the clockwise sense: the last point goes.
bool DropsLast(const Vector2f& prev, const Vector2f& last, const Vector2f& next)
{
    // For (0,0), (0,1), (1,1) the value is 1, a right turn, and the middle point stays. Zero also
    // drops the point, which removes collinear and repeated points.
    return (last.y - prev.y) * (next.x - prev.x) - (last.x - prev.x) * (next.y - prev.y) <= 0.0f;
}

int SliceAndHull(Vector2f hull[kBoxSliceMaxPoints + 1], const Vector3f corners[kBoxCornerCount], float yMin,
                 float yMax)
{
    Vector2f points[kBoxSliceMaxPoints];
    const int count = SliceBoxBetweenHeights(points, corners, yMin, yMax);
    return ConvexHull2D(hull, points, count);
}
} // namespace

void ComputeBoxCorners(Vector3f corners[kBoxCornerCount], const Vector3f& centre, const Vector3f& halfExtents,
                       const Vector3f& axis0, const Vector3f& axis1, const Vector3f& axis2)
{
    const Vector3f a = axis0 * halfExtents.x;
    const Vector3f b = axis1 * halfExtents.y;
    const Vector3f c = axis2 * halfExtents.z;
    for (int i = 0; i < kBoxCornerCount; ++i)
        corners[i] = centre + ((i & 1) ? a : -a) + ((i & 2) ? b : -b) + ((i & 4) ? c : -c);
}

int SliceBoxBetweenHeights(Vector2f points[kBoxSliceMaxPoints], const Vector3f corners[kBoxCornerCount],
                           float yMin, float yMax)
{
    // An upright box from height 0 to 2 in a band from 0.5 to 1.8 has no corner inside, but its 4
    // vertical edges are cut twice each. That gives 8 points, equal in pairs once flattened; the
    // hull merges them.
    int count = 0;
    for (int i = 0; i < kBoxCornerCount; ++i)
        if (yMin < corners[i].y && corners[i].y < yMax)
            points[count++] = Flat(corners[i]);
    for (const auto& edge : kBoxEdges)
    {
        const Vector3f* lower = &corners[edge[0]];
        const Vector3f* upper = &corners[edge[1]];
        // Orders the ends by height. A level edge then fails both strict tests below, so
        // PointAtHeight never divides by zero.
        if (upper->y < lower->y)
            std::swap(lower, upper);
        // At most 4 corners lie inside while edges cross; the room of 12 is never exceeded by a real box,
        // the guard only keeps degenerate input in bounds.
        if (lower->y < yMax && yMax < upper->y && count < kBoxSliceMaxPoints)
            points[count++] = PointAtHeight(*lower, *upper, yMax);
        if (lower->y < yMin && yMin < upper->y && count < kBoxSliceMaxPoints)
            points[count++] = PointAtHeight(*lower, *upper, yMin);
    }
    return count;
}

namespace
{
// Sorts the points and writes the clockwise outline (room for 2 * count + 1); returns its size.
int BuildHullOutline(Vector2f* outline, Vector2f* sorted, int count)
{
    // The sort lets two sweeps do the work: the first goes from left to right along the upper
    // side, the second comes back along the lower side.
    std::sort(sorted, sorted + count, LessXZ);
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        while (n >= 2 && DropsLast(outline[n - 2], outline[n - 1], sorted[i]))
            --n;
        outline[n++] = sorted[i];
    }
    // The last point of the first sweep is where the second one starts, so the second may never
    // remove it.
    const int firstPass = n;
    for (int i = count - 2; i >= 0; --i)
    {
        while (n >= firstPass + 1 && DropsLast(outline[n - 2], outline[n - 1], sorted[i]))
            --n;
        outline[n++] = sorted[i];
    }
    // The second sweep ends on the starting point again; the repeat is dropped. A single point
    // stays, and points on one line leave just their two ends.
    if (n > 1)
        --n;
    return n;
}
} // namespace

int ConvexHull2D(Vector2f* hull, const Vector2f* points, int count)
{
    if (count <= 0)
        return 0;
    Vector2f sorted[2 * kBoxSliceMaxPoints];
    // Points past the 24th are ignored; the overload with the growing array has no such limit.
    count = std::min(count, 2 * kBoxSliceMaxPoints);
    std::copy(points, points + count, sorted);
    // The outline is built in a local buffer of twice the room, as both passes add to it.
    Vector2f outline[4 * kBoxSliceMaxPoints + 1];
    const int n = BuildHullOutline(outline, sorted, count);
    std::copy(outline, outline + n, hull);
    return n;
}

// The points must not lie in hull itself, which is cleared before they are copied.
void ConvexHull2D(dynamic_array<Vector2f>& hull, const Vector2f* points, int count)
{
    hull.clear();
    if (count <= 0)
        return;
    dynamic_array<Vector2f> sorted(kMemTempAlloc);
    sorted.assign(points, points + count);
    // Makes room for both sweeps first, then shrinks to the size of the finished outline.
    hull.resize_uninitialized(2 * size_t(count) + 1);
    hull.resize_uninitialized(size_t(BuildHullOutline(hull.data(), sorted.data(), count)));
}

int GetInflatedHullSegments(ObstacleHullSegment segments[kBoxSliceMaxPoints],
                            Vector2f hullPoints[kBoxSliceMaxPoints], const Vector3f corners[kBoxCornerCount],
                            float yMin, float yMax, float radius)
{
    Vector2f hull[kBoxSliceMaxPoints + 1];
    const int n = SliceAndHull(hull, corners, yMin, yMax);
    if (n < 3)
        return 0;
    for (int k = 0; k < n; ++k)
    {
        const Vector2f& a = hull[k];
        const Vector2f& b = hull[(k + 1) % n];
        const Vector2f d = b - a;
        const float length = Length2D(d);
        // On a clockwise outline (-d.y, d.x) points outwards: a top edge running along (1, 0)
        // moves along (0, 1). An edge too short to have a direction stays in place, which also
        // avoids dividing by zero.
        const Vector2f offset = length > 1e-5f ? Vector2f(-d.y, d.x) * (radius / length) : Vector2f(0, 0);
        segments[k] = ObstacleHullSegment{a + offset, b + offset};
        hullPoints[k] = a;
    }
    return n;
}

bool GetBoxPenetration(float& depth, const Vector3f corners[kBoxCornerCount], const Vector3f& position,
                       float radius, float yMin, float yMax)
{
    depth = 0.0f;
    Vector2f hull[kBoxSliceMaxPoints + 1];
    const int n = SliceAndHull(hull, corners, yMin, yMax);
    if (n < 3)
        return false;
    // The mean of the outline points lies inside the convex outline, so the edges seen from it
    // divide the plane into wedges.
    Vector2f c(0, 0);
    for (int i = 0; i < n; ++i)
        c = c + hull[i];
    c = c * (1.0f / float(n));
    const Vector2f p = Flat(position);
    for (int k = 0; k < n; ++k)
    {
        const Vector2f& a = hull[(k + n - 1) % n];
        const Vector2f& b = hull[k];
        // The agent's position is in this wedge when it comes clockwise after a and before b, as
        // seen from c. The depth is then measured to this edge alone.
        const bool afterA = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x) <= 0.0f;
        const bool beforeB = (p.y - c.y) * (b.x - c.x) - (p.x - c.x) * (b.y - c.y) >= 0.0f;
        if (!afterA || !beforeB)
            continue;
        const float dist = Length2D(p - NearestOnSegment(a, b, p));
        // To the right of a clockwise edge is inside. With radius 0.5, a position 0.2 inside needs
        // a push of 0.7, and one 0.2 outside a push of 0.3.
        if ((b - a).x * (p - a).y - (b - a).y * (p - a).x < 0.0f)
        {
            depth = dist + radius;
            return true;
        }
        if (dist >= radius)
            return false;
        depth = radius - dist;
        return true;
    }
    return false;
}

int GetCapsuleSlice(Vector2f points[2], float& radius, const Vector3f& centre, const Vector3f& extents,
                    const Vector3f& axis, float yMin, float yMax)
{
    // extents.y is half the full height, caps included, so h is half the length of the inner
    // segment: extents (0.5, 2, 0.5) give r = 0.5 and h = 1.5.
    const float r = std::max(extents.x, extents.z);
    const float h = std::max(extents.y - r, 0.0f);
    // Flips a downward axis so that top is never below bottom, as the height comparisons below
    // expect.
    const float s = axis.y < 0.0f ? -1.0f : 1.0f;
    const Vector3f top = centre + axis * (s * h);
    const Vector3f bottom = centre - axis * (s * h);
    const float yt = top.y;
    const float yb = bottom.y;
    const float m = std::fabs(axis.y);
    // Zero for an upright capsule and r for a level one; it widens the cut of a leaning capsule.
    const float v = r * (1.0f - m);
    const float span = yt - yb;
    // A level segment has no span; its far end is meant then.
    auto lerp = [&](float t)
    {
        const float f = span > 0.0f ? Clamp01(t / span) : 1.0f;
        return Vector2f(bottom.x + (top.x - bottom.x) * f, bottom.z + (top.z - bottom.z) * f);
    };
    // The band ends below the lower cap's centre, so the cap is cut at yMax, the band's nearest
    // height.
    if (yMax < yb)
    {
        const float e = yb - yMax;
        if (r < e)
            return 0;
        points[0] = Flat(bottom);
        // The circle of a sphere cut at distance e from its centre: r = 0.5 and e = 0.3 give 0.4.
        radius = std::sqrt(r * r - e * e);
        // Close to upright, the two ends nearly coincide in the plane, so one circle will do.
        if (m > 0.99f)
            return 1;
        points[1] = r > yt - yMax ? Flat(top) : lerp(v + e);
        return 2;
    }
    if (yMin <= yt)
    {
        // The band meets the inner segment, which is clipped to the band plus v on either side.
        // With heights 0 to 2, v = 0.1 and a band from 0.5 to 1.5, the ends lie at fractions 0.2
        // and 0.8.
        points[0] = yb < yMin ? lerp(yMin - yb - v) : Flat(bottom);
        points[1] = yMax < yt ? lerp(v + yMax - yb) : Flat(top);
        radius = r;
        return 2;
    }
    // The mirrored case: the band starts above the upper cap's centre, so that cap is cut at yMin.
    const float e = yMin - yt;
    if (r < e)
        return 0;
    points[0] = Flat(top);
    radius = std::sqrt(r * r - e * e);
    if (m > 0.99f)
        return 1;
    points[1] = r > yMin - yb ? Flat(bottom) : lerp(yMin - yb - v);
    return 2;
}

bool GetCapsulePenetration(float& depth, const Vector3f& centre, const Vector3f& extents,
                           const Vector3f& axis, const Vector3f& position, float agentRadius, float yMin,
                           float yMax)
{
    depth = 0.0f;
    Vector2f points[2];
    float radius = 0.0f;
    const int n = GetCapsuleSlice(points, radius, centre, extents, axis, yMin, yMax);
    if (n == 0)
        return false;
    const Vector2f p = Flat(position);
    Vector2f nearest = points[0];
    if (n == 2)
    {
        Vector2f d = points[1] - points[0];
        const float length = Length2D(d);
        // Points that almost coincide leave d unscaled; t is then held within the tiny length, so
        // nearest stays at point 0.
        if (length > 1e-5f)
            d = d * (1.0f / length);
        const Vector2f rel = p - points[0];
        const float t = std::min(std::max(rel.x * d.x + rel.y * d.y, 0.0f), length);
        nearest = points[0] + d * t;
    }
    // Distance 0.7 with radii 0.5 and 0.4 gives a gap of -0.2 and so a depth of 0.2. Exact
    // touching counts as contact with depth 0.
    const float gap = Length2D(p - nearest) - radius - agentRadius;
    if (gap > 0.0f)
        return false;
    depth = -gap;
    return true;
}

// Half size of the upright bounding box: the radius in every direction plus the share of the inner
// segment along each world axis. Extents (0.5, 2, 0.5) on axis (1, 0, 0) give (2, 0.5, 0.5).
Vector3f GetCapsuleExtents(const Vector3f& extents, const Vector3f& axis)
{
    const float r = std::max(extents.x, extents.z);
    const float h = std::max(extents.y - r, 0.0f);
    return Vector3f(r + std::fabs(axis.x) * h, r + std::fabs(axis.y) * h, r + std::fabs(axis.z) * h);
}

Vector3f GetBoxExtents(const Vector3f& e, const Vector3f& a0, const Vector3f& a1, const Vector3f& a2)
{
    // Absolute values add up the farthest reach of the corners. A box of half extents 1, turned 45
    // degrees about y, reaches about 1.414 in x and z and 1 in y.
    return Vector3f(std::fabs(a0.x) * e.x + std::fabs(a1.x) * e.y + std::fabs(a2.x) * e.z,
                    std::fabs(a0.y) * e.x + std::fabs(a1.y) * e.y + std::fabs(a2.y) * e.z,
                    std::fabs(a0.z) * e.x + std::fabs(a1.z) * e.y + std::fabs(a2.z) * e.z);
}
