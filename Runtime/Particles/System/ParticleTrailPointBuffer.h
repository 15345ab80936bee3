#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// Per-particle trail points: a ring of pointsPerParticle points for every particle. Particle i owns
// points [i P, (i + 1) P); head is the newest point, tail the oldest. The per-particle arrays follow the
// particle count; the vertex count of the trails the rings hold is kept as they change.
class ParticleTrailPointBuffer
{
public:
    struct Point
    {
        float x, y, z, time;
    };
    static constexpr uint64_t kMinimumPointsPerParticle = 4;

    explicit ParticleTrailPointBuffer(MemLabelIdentifier label)
        : points(label), head(label), tail(label), count(label)
    {
    }

    // The strip vertices a ring of n points draws: none when empty, else two per point and four joining.
    static uint64_t VerticesOf(uint64_t n) { return n == 0 ? 0 : 2 * n + 4; }

    // Room for capacity particles; requestedPoints < 0 keeps the ring size (at least 4). A new ring size
    // keeps every particle's points in age order, the oldest first.
    bool Resize(size_t capacity, int64_t requestedPoints);
    // Particles [old count, n) get empty rings; particles past n leave with theirs.
    bool SetParticleCount(size_t n);
    // Every ring empty.
    void Clear();
    void EmptyRing(size_t particle);
    // Particle to takes from's ring; from keeps its own until it is dropped.
    void CopyTrailHistory(size_t to, size_t from);
    void Release();

    size_t GetParticleCount() const { return head.size(); }
    uint64_t GetPointsPerParticle() const { return pointsPerParticle; }
    uint64_t GetVertexCount() const { return vertexCount; }
    // After rings were written directly: the count of what they now hold.
    void RecountVertices();

    Point& PointAt(size_t particle, uint64_t slot) { return points[particle * pointsPerParticle + slot]; }
    const Point& PointAt(size_t particle, uint64_t slot) const { return points[particle * pointsPerParticle + slot]; }

    dynamic_array<Point> points;
    dynamic_array<uint64_t> head, tail, count;

private:
    uint64_t pointsPerParticle = kMinimumPointsPerParticle;
    uint64_t vertexCount = 0;
};
