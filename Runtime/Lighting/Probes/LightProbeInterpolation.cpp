/*
 * Finds the light probe cell around a position and the weights of its probes. FindTetrahedron
 * walks from cell to neighbouring cell, leaving each through the face with the lowest weight.
 * Inner cells get their weights from a matrix, while outer cells go through SolveOuterCell, which
 * solves for a distance t and takes barycentric weights in the triangle moved by it. The walk
 * indexes arrays without checks, so ValidateLightProbeTessellation has to pass beforehand.
 */
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"

#include "Runtime/RenderLoops/Lighting/LightProbeData.h"

#include <cmath>

namespace
{
float Area2D(float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Twice the signed area, positive for counter-clockwise points: (0, 0), (1, 0), (0, 1) gives
    // 1.
    return (x1 - x2) * (y2 - y3) - (x2 - x3) * (y1 - y2);
}

// The smallest root >= 0 of t^3 + k0 t^2 + k1 t + k2, the largest when all are negative.
double SolveCubic(double k0, double k1, double k2)
{
    // Substituting t = y - b removes the squared term and leaves y^3 + 3qy + 2r. The sign of d
    // then tells one real root (positive) from three.
    const double b = k0 * 0.3333333333333333;
    const double q = k1 / 3.0 - b * b;
    const double r = b * b * b - b * k1 * 0.5 + k2 * 0.5;
    const double d = q * q * q + r * r;
    if (d > 0.0)
    {
        const double s0 = std::sqrt(d) - r;
        const double s = s0 > 0.0 ? std::cbrt(s0) : -std::cbrt(-s0);
        return s - b - q / s;
    }
    // Three real roots come from the cosine form. For k0 = -6, k1 = 11, k2 = -6 the loop finds 3,
    // 1 and 2 in that order and returns 1.
    const double root = std::sqrt(-q * q * q);
    const double theta = std::acos(-r / root);
    const double c = std::cbrt(root);
    const double k = c - q / c;
    // 2 pi and 4 pi as single-precision values, as the baked data was solved against them.
    const double offsets[3] = {0.0, 6.2831854820251465, 12.566370964050293};
    double best = 0.0;
    bool found = false;
    double largest = -INFINITY;
    for (double offset : offsets)
    {
        const double t = k * std::cos((theta + offset) / 3.0) - b;
        if (t >= 0.0 && (!found || t < best))
        {
            best = t;
            found = true;
        }
        if (t > largest)
            largest = t;
    }
    return found ? best : largest;
}

float SolveQuadratic(float k0, float k1, float k2)
{
    // Without a squared term the equation is linear, and without a linear term either there is
    // nothing to solve, so the result is 0.
    if (std::fabs(k0) < 1e-5f)
        return std::fabs(k1) > 1e-5f ? -k2 / k1 : 0.0f;
    const float q = k1 * k1 - 4.0f * k0 * k2;
    if (q < 0.0f)
        return 0.0f;
    // Only the root with the plus sign is taken: 1, -3, 2 gives 2, not 1.
    return (0.5f / k0) * (std::sqrt(q) - k1);
}

bool InRange(int32_t index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}
} // namespace

Vector3f TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    // The largest component of the normal picks the axis to drop, so the divisor is twice the
    // largest projected area and the result stays accurate for triangles seen edge-on in another
    // plane.
    const Vector3f m = Cross(b - a, c - a);
    const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
    float u, v;
    if (ax >= ay && ax >= az)
    {
        u = Area2D(p.y, p.z, b.y, b.z, c.y, c.z) / m.x;
        v = Area2D(p.y, p.z, c.y, c.z, a.y, a.z) / m.x;
    }
    else if (ay >= ax && ay >= az)
    {
        // Projecting to x and z reverses the winding relative to the normal's y, hence the minus
        // sign.
        u = Area2D(p.x, p.z, b.x, b.z, c.x, c.z) / -m.y;
        v = Area2D(p.x, p.z, c.x, c.z, a.x, a.z) / -m.y;
    }
    else
    {
        u = Area2D(p.x, p.y, b.x, b.y, c.x, c.y) / m.z;
        v = Area2D(p.x, p.y, c.x, c.y, a.x, a.y) / m.z;
    }
    return Vector3f(u, v, 1.0f - u - v);
}

float SolveOuterCell(const Vector3f vertices[3], const Vector3f rays[3], const Vector3f& position,
                     const LightProbeTetrahedron& cell, float weights[4])
{
    const float side =
        Dot(position - vertices[0], Cross(vertices[2] - vertices[0], vertices[1] - vertices[0]));
    if (side < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        // A lone negative fourth weight makes FindTetrahedron leave through neighbour 3. The value
        // returned here is the negative plane term, not a slide distance.
        weights[3] = -1.0f;
        return side;
    }
    float k[3];
    for (int r = 0; r < 3; ++r)
        k[r] = cell.matrix.Get(r, 0) * position.x + cell.matrix.Get(r, 1) * position.y +
               cell.matrix.Get(r, 2) * position.z + cell.matrix.Get(r, 3);
    // Exactly -1 in the fourth index selects the cubic; other negative values mark an outer cell
    // whose equation is quadratic.
    const float t = cell.indices[3] == -1 ? float(SolveCubic(k[0], k[1], k[2])) : SolveQuadratic(k[0], k[1], k[2]);
    const Vector3f w = TriangleBarycentric(vertices[0] + rays[0] * t, vertices[1] + rays[1] * t,
                                           vertices[2] + rays[2] * t, position);
    weights[0] = w.x;
    weights[1] = w.y;
    weights[2] = w.z;
    // With 0 here, a negative weight among the first three decides the exit, so the walk moves on
    // to one of the neighbours 0 to 2.
    weights[3] = 0.0f;
    return t;
}

void FindTetrahedron(const LightProbeData& probes, const Vector3f& position, int32_t& cell, float weights[4],
                     float& t)
{
    const int32_t count = int32_t(probes.tetrahedra.size());
    if (cell < 0 || cell >= count)
        cell = 0;
    // No valid cell equals -1, so the two-cell check cannot fire early. A walk A, B, A stops on
    // the third visit with A's weights, of which some may still be negative.
    int32_t previous = -1, beforePrevious = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        const LightProbeTetrahedron& c = probes.tetrahedra[size_t(cell)];
        const Vector3f* p = probes.positions.data();
        if (c.indices[3] >= 0)
        {
            const Vector3f d = position - p[c.indices[3]];
            for (int r = 0; r < 3; ++r)
                weights[r] = c.matrix.Get(r, 0) * d.x + c.matrix.Get(r, 1) * d.y + c.matrix.Get(r, 2) * d.z;
            // The matrix yields three weights relative to the fourth probe, which takes the
            // remainder so that the four sum to 1.
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        }
        else
        {
            const Vector3f vertices[3] = {p[c.indices[0]], p[c.indices[1]], p[c.indices[2]]};
            const Vector3f* h = probes.hullRays.data();
            const Vector3f rays[3] = {h[c.indices[0]], h[c.indices[1]], h[c.indices[2]]};
            // Inner cells do not write t. A walk that ends in one leaves the caller's value, or
            // that of an outer cell passed on the way.
            t = SolveOuterCell(vertices, rays, position, c, weights);
        }
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Two cells sharing a face, each sending the walk to the other: settle in this one.
        if (cell == beforePrevious)
            return;
        beforePrevious = previous;
        previous = cell;
        const float* w = weights;
        int face;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        else
            face = 3;
        cell = c.neighbors[face];
    }
}

bool ValidateLightProbeTessellation(const LightProbeData& probes)
{
    const size_t cells = probes.tetrahedra.size();
    const size_t positions = probes.positions.size();
    for (const LightProbeTetrahedron& c : probes.tetrahedra)
    {
        // Outer cells have three probes, and the same indices are used for their hull rays, so
        // both arrays are checked. All four neighbours must exist for either kind, and an empty
        // tessellation passes.
        const bool outer = c.indices[3] < 0;
        for (int i = 0; i < (outer ? 3 : 4); ++i)
            if (!InRange(c.indices[i], positions) || (outer && !InRange(c.indices[i], probes.hullRays.size())))
                return false;
        for (int32_t neighbor : c.neighbors)
            if (!InRange(neighbor, cells))
                return false;
    }
    return true;
}
