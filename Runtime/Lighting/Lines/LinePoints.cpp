/*
 * Turns line positions into the per-station data of a ribbon and packs finished vertices into a
 * byte stream. PrepareLinePoints first fills the stations, then derives lengths and sides from
 * neighbouring stations, and last joins neighbouring sides through ComputeLineMiter, so its three
 * loops must keep their order. The two emit functions carry a line-space point back through
 * fromLine and move the write pointer by exactly one vertex.
 */
#include "Runtime/Lighting/Lines/LinePoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
float LineLength2(const Vector4f& d)
{
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
}

// Away from zero to a magnitude of at least 0.01, keeping the sign (zero counts as positive).
float LineAwayFromZero(float v)
{
    if (v >= 0.0f)
        return v < 0.01f ? 0.01f : v;
    return v > -0.01f ? -0.01f : v;
}

Vector2f LineNormalized2D(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector has no direction, so it becomes (1, 0) instead of dividing by zero.
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(1.0f, 0.0f);
}

float ClampLineSlope(float m)
{
    if (std::isnan(m))
        return 0.0f;
    // A vertical edge arrives as an infinite slope. Bounding it keeps infinity minus infinity, and
    // so NaN, out of the intersection arithmetic in ComputeLineMiter.
    return std::clamp(m, -100000.0f, 100000.0f);
}

void StoreLinePosition(uint8_t* at, const Matrix4x4f& m, const Vector4f& p)
{
    const Vector3f world = m.MultiplyPoint3(Vector3f(p.x, p.y, p.z));
    const float xyz[3] = {world.x, world.y, world.z};
    std::memcpy(at, xyz, sizeof(xyz));
}
} // namespace

float PrepareLinePoints(LinePoints& line, const Matrix4x4f& toLine, const Vector3f* positions)
{
    const size_t P = line.stationCount;
    const bool closed = line.closed && P >= 4;
    const size_t first = closed ? 1 : 0;
    const size_t read = closed ? P - 3 : P;
    for (size_t i = 0; i < read; ++i)
    {
        const Vector3f p = toLine.MultiplyPoint3(positions[i]);
        line.points[first + i] = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    if (closed)
    {
        // With seven stations, four positions fill stations 1 to 4; station 0 then repeats station
        // 4, and stations 5 and 6 repeat 1 and 2. The last copy must follow the one before it,
        // because with four stations it reads station 2 just after that is written.
        line.points[0] = line.points[P - 3];
        line.points[P - 2] = line.points[1];
        line.points[P - 1] = line.points[2];
    }
    float total = 0.0f;
    Vector4f last(1.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < P; ++i)
    {
        // Station 0 has no segment ending at it and borrows the direction of the first one.
        const size_t j = i > 0 ? i : 1;
        Vector4f d(0, 0, 0, 0);
        if (P >= 2)
        {
            const Vector4f& a = line.points[j - 1];
            const Vector4f& b = line.points[j];
            d = Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
        }
        const float length = std::sqrt(LineLength2(d));
        // A loop counts stations 2 to P - 2, which takes every edge once, the closing one
        // included, and leaves out the repeated ends. Seven stations give four counted segments.
        const bool counted = closed ? (i >= 2 && i + 2 <= P) : i >= 1;
        line.segmentLengths[i] = counted ? length : 0.0f;
        total += line.segmentLengths[i];
        if (LineLength2(d) < 1e-6f)
        {
            Vector4f next(0, 0, 0, 0);
            if (j + 1 < P)
            {
                const Vector4f& a = line.points[j];
                const Vector4f& b = line.points[j + 1];
                next = Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
            }
            // A segment shorter than about 0.001 has no reliable direction. It takes that of the
            // next segment, or, if that is short too, the last usable one, which starts out as the
            // x axis.
            d = LineLength2(next) < 1e-6f ? last : next;
        }
        if (LineLength2(d) >= 1e-6f)
            last = d;
        Vector2f side;
        if (line.alignment == 1)
            side = Vector2f(d.y, -d.x);
        else
        {
            const Vector4f& p = line.points[i];
            const float qx = LineAwayFromZero(p.x), qy = LineAwayFromZero(p.y), qz = LineAwayFromZero(p.z);
            // These are the x and y of the cross product of the point, seen from the line-space
            // origin, with d. Components near zero were pushed out to 0.01 so that a point at the
            // origin still yields a side. For a point near (0, 0, -1) and d = (-1, 0, 0) the side
            // is (0, 1).
            side = Vector2f(d.z * qy - d.y * qz, d.x * qz - d.z * qx);
        }
        line.sides[i] = LineNormalized2D(side);
    }
    for (size_t k = 0; k + 2 < P; ++k)
    {
        // Side k + 1 belongs to the segment ending at station k + 1 and side k + 2 to the one
        // leaving it, so both edges of that joint meet here.
        const Vector2f a(-line.sides[k + 1].x, -line.sides[k + 1].y);
        const Vector2f b(-line.sides[k + 2].x, -line.sides[k + 2].y);
        line.miters[k] = ComputeLineMiter(a, b);
    }
    return std::max(total, 1e-6f);
}

Vector2f ComputeLineMiter(const Vector2f& a, const Vector2f& b)
{
    // Each offset edge passes through the tip of its side and runs at right angles to it, hence
    // slope -x / y. For a = (0, 1) and b = (1, 0) the slopes are 0 and -100000, and the edges
    // cross at about (1, 1).
    const float m1 = ClampLineSlope(a.y != 0.0f ? a.x / -a.y : (a.x >= 0.0f ? -INFINITY : INFINITY));
    const float m2 = ClampLineSlope(b.y != 0.0f ? -b.x / b.y : (b.x >= 0.0f ? -INFINITY : INFINITY));
    // Parallel edges have no single crossing point, and the division below would blow up.
    if (std::fabs(m1 - m2) < 1e-5f)
        return a;
    const float c1 = a.y - m1 * a.x, c2 = b.y - m2 * b.x;
    const float x = (c2 - c1) / (m1 - m2);
    const float y = m1 * x + c1;
    const float dx = a.x - b.x, dy = a.y - b.y, sx = a.x + b.x, sy = a.y + b.y;
    // The weight falls from 1 to 0 as the squared length of a - b or of a + b drops below 0.02, so
    // the joint blends smoothly into a instead of jumping.
    const float w = std::min(std::clamp(50.0f * (dx * dx + dy * dy), 0.0f, 1.0f),
                             std::clamp(50.0f * (sx * sx + sy * sy), 0.0f, 1.0f));
    Vector2f r(a.x + (x - a.x) * w, a.y + (y - a.y) * w);
    const float length = std::sqrt(r.x * r.x + r.y * r.y);
    if (length > 4.0f)
        r = Vector2f(r.x * 4.0f / length, r.y * 4.0f / length);
    return r;
}

void EmitLineVertex(uint8_t*& out, const Matrix4x4f& fromLine, const Vector4f& p, ColorRGBA8 color, float u, float v)
{
    StoreLinePosition(out, fromLine, p);
    std::memcpy(out + 12, &color, 4);
    const float uv[2] = {u, v};
    std::memcpy(out + 16, uv, sizeof(uv));
    out += sizeof(LineVertex);
}

void EmitLitLineVertex(uint8_t*& out, const Matrix4x4f& fromLine, const Vector4f& p, ColorRGBA8 color, float u,
                       float v, const Vector2f& side)
{
    StoreLinePosition(out, fromLine, p);
    const float normal[3] = {fromLine.Get(0, 2), fromLine.Get(1, 2), fromLine.Get(2, 2)};
    // The offsets are written out by hand and must follow LitLineVertex: normal at 12, colour at
    // 24, uv at 28, tangent at 36, ending at 52.
    std::memcpy(out + 12, normal, sizeof(normal));
    std::memcpy(out + 24, &color, 4);
    const float uv[2] = {u, v};
    std::memcpy(out + 28, uv, sizeof(uv));
    const float tangent[4] = {fromLine.Get(0, 0) * side.y + fromLine.Get(0, 1) * side.x,
                              fromLine.Get(1, 0) * side.y + fromLine.Get(1, 1) * side.x,
                              fromLine.Get(2, 0) * side.y + fromLine.Get(2, 1) * side.x, 1.0f};
    std::memcpy(out + 36, tangent, sizeof(tangent));
    out += sizeof(LitLineVertex);
}
