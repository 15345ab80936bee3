/*
 * Turns one obstacle shape into the convex set of planes that is cut out of a tile.
 * ComputeCarvePoints samples the shape as points; BuildCarvePlanes flattens them to x and z, takes
 * their hull, thins it with SimplifyHull, widens it with GrowHull and raises a side plane on each
 * resulting edge. The same points, with their heights, then give the planes that close the volume
 * below and above. The points passed to BuildCarvePlanes must therefore be in the same
 * tile-centred frame as the planes.
 */
#include "Runtime/Navigation/Carving/CarveVolume.h"

#include "Runtime/Navigation/Crowd/ObstacleShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
float DistanceSqToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSq = ab.x * ab.x + ab.y * ab.y;
    Vector2f nearest = a;
    // Coinciding neighbours give a zero-length segment; the distance is then taken to a, which
    // avoids dividing by zero.
    if (lengthSq > 0.0f)
    {
        const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSq, 0.0f, 1.0f);
        nearest = a + ab * t;
    }
    const Vector2f d = p - nearest;
    return d.x * d.x + d.y * d.y;
}

Vector2f UnitOrZero(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-5f ? v * (1.0f / length) : Vector2f(0.0f, 0.0f);
}

// The outward normal side of a clockwise edge direction.
Vector2f Left(const Vector2f& v)
{
    return Vector2f(-v.y, v.x);
}

// Emits one or two points per hull corner, in hull order, so the result can be walked as a closed
// outline. Left points outward only for a clockwise hull; the other winding would shrink it.
void GrowHull(dynamic_array<Vector2f>& grown, const dynamic_array<Vector2f>& hull, float r)
{
    const size_t n = hull.size();
    for (size_t k = 0; k < n; ++k)
    {
        const Vector2f& q = hull[(k + n - 1) % n];
        const Vector2f& p = hull[k];
        const Vector2f& s = hull[(k + 1) % n];
        const Vector2f in = UnitOrZero(p - q);
        const Vector2f out = UnitOrZero(s - p);
        const float dot = in.x * out.x + in.y * out.y;
        // Past a right angle, a single mitre point would shoot far out as the turn nears a
        // reversal, so the corner is cut off with two points.
        if (dot < -0.00174542f)
        {
            const float g = std::fabs(dot) * 0.75f + 0.25f;
            grown.push_back(p + in * (r * g) + Left(in) * r);
            grown.push_back(p + in * (r * g) + Left(out) * r);
        }
        else
        {
            // Dividing the mean normal by its squared length puts the point where both offset
            // edges meet. At a right angle the squared length is 0.5, so the point lies 1.414 r
            // from the corner.
            const Vector2f m = (Left(in) + Left(out)) * 0.5f;
            const float lengthSq = m.x * m.x + m.y * m.y;
            grown.push_back(p + (lengthSq > 0.0f ? m * (1.0f / lengthSq) : m) * r);
        }
    }
}
} // namespace

int ComputeCarvePoints(Vector3f points[kCarveMaxShapePoints], const CarveTileShape& shape)
{
    const Vector3f& e = shape.extents;
    if (shape.shape == 1)
    {
        ComputeBoxCorners(points, shape.center, e, shape.axisX, shape.axisY, shape.axisZ);
        return kCarveBoxPointCount;
    }
    if (shape.shape != 0)
        return 0;
    const float radius = std::max(e.x, e.z);
    // Half the length of the straight part; a capsule no taller than its width becomes a sphere.
    const float half = std::max(e.y - radius, 0.0f);
    // 1.0823922 is 1 / cos(22.5 degrees): it pushes the octagon's corners out so that its edges
    // touch the circle instead of cutting inside it. Radius 0.5 gives corners at 0.541.
    const float outer = radius * 1.0823922f;
    const float inner = radius * 0.70710677f * 1.0823922f;
    int count = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float angle = float(k) * 0.78539816f;
        const Vector3f d = shape.axisX * std::cos(angle) + shape.axisZ * std::sin(angle);
        points[count++] = shape.center + d * outer - shape.axisY * half;
        points[count++] = shape.center + d * outer + shape.axisY * half;
        // A ring halfway up each cap, at 45 degrees; with the two rings of the straight part that
        // makes 4 points per direction, 32 before the two poles.
        points[count++] = shape.center + d * inner - shape.axisY * (inner + half);
        points[count++] = shape.center + d * inner + shape.axisY * (inner + half);
    }
    points[count++] = shape.center - shape.axisY * (outer + half);
    points[count++] = shape.center + shape.axisY * (outer + half);
    return count;
}

void SimplifyHull(dynamic_array<Vector2f>& hull, float tolerance)
{
    size_t i = 0;
    while (hull.size() > 2 && i < hull.size())
    {
        const size_t n = hull.size();
        const Vector2f& a = hull[(i + n - 1) % n];
        const Vector2f& b = hull[(i + 1) % n];
        if (DistanceSqToSegment(hull[i], a, b) < tolerance * tolerance)
        {
            const bool wasLast = i == n - 1;
            hull.erase(hull.begin() + i, hull.begin() + i + 1);
            if (wasLast)
                break;
            // The index stays put because the next point has moved into this slot; it is now
            // measured against the neighbours left after the removal.
            continue;
        }
        ++i;
    }
}

bool BuildCarvePlanes(dynamic_array<Plane>& planes, const CarveTileShape& shape, const Vector3f& tileCenter,
                      const Vector3f* points, int count, float agentHeight, float agentRadius)
{
    planes.clear();
    Vector2f flat[kCarveMaxShapePoints];
    count = std::min(count, kCarveMaxShapePoints);
    for (int i = 0; i < count; ++i)
        flat[i] = Vector2f(points[i].x, points[i].z);
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    ConvexHull2D(hull, flat, count);
    SimplifyHull(hull, 0.1f * agentRadius);
    // A hull of 2 points (collinear input) would grow into a thin box around a line: no volume.
    if (hull.size() < 3)
        return false;
    dynamic_array<Vector2f> grown(kMemTempAlloc);
    GrowHull(grown, hull, agentRadius);
    if (grown.size() < 3)
        return false;

    for (size_t k = 0; k < grown.size(); ++k)
    {
        const Vector2f& a = grown[k];
        const Vector2f& b = grown[(k + 1) % grown.size()];
        planes.push_back(CarveEdgePlane(Vector3f(a.x, 0.0f, a.y), Vector3f(b.x, 0.0f, b.y)));
    }

    const Vector3f& e = shape.extents;
    // Each axis is scaled by its own y, so flipping an axis changes nothing. A cube gives straight
    // up in any rotation, since its three weights are equal.
    Vector3f up = shape.axisX * (std::max(e.y, e.z) * shape.axisX.y) +
                  shape.axisY * (std::max(e.x, e.z) * shape.axisY.y) +
                  shape.axisZ * (std::max(e.x, e.y) * shape.axisZ.y);
    const float upLength = Magnitude(up);
    up = upLength > 1e-5f ? up / upLength : Vector3f(0.0f, 0.0f, 0.0f);
    if (SqrMagnitude(up) <= 1e-10f)
        up = Vector3f(0.0f, 1.0f, 0.0f);
    float lo = Dot(up, points[0]);
    float hi = lo;
    for (int i = 1; i < count; ++i)
    {
        lo = std::min(lo, Dot(up, points[i]));
        hi = std::max(hi, Dot(up, points[i]));
    }
    const float upSq = SqrMagnitude(up);
    // The bottom is lowered by the agent height, so ground without headroom under the shape is cut
    // too. With the lowest point at 1 and an agent height of 2, an upright volume starts at -1.
    planes.push_back(Plane{-up, (lo - agentHeight) * upSq});
    planes.push_back(Plane{up, -hi * upSq});
    // 0.9848077 is cos(10 degrees). Sloping end planes keep rising across the grown outline,
    // beyond the shape's own height, so level planes cap them.
    if (std::fabs(up.y) <= 0.9848077f)
    {
        planes.push_back(
            Plane{Vector3f(0.0f, -1.0f, 0.0f), shape.bounds.m_Min.y - tileCenter.y - agentHeight});
        planes.push_back(Plane{Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - tileCenter.y)});
    }
    return true;
}
