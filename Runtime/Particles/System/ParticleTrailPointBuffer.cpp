/*
 * Keeps one fixed-length ring of trail points per particle in a flat array, with head, tail and
 * count beside it and a running total of strip vertices. Resize changes the room or the ring
 * length, while SetParticleCount adds and drops particles at the current length. Code that writes
 * the public arrays directly has to call RecountVertices afterwards, because Resize,
 * SetParticleCount, EmptyRing and CopyTrailHistory adjust the total by differences and would carry
 * an error on.
 */
#include "Runtime/Particles/System/ParticleTrailPointBuffer.h"

#include <cstring>

bool ParticleTrailPointBuffer::Resize(size_t capacity, int64_t requestedPoints)
{
    const uint64_t P = requestedPoints < 0
                           ? (pointsPerParticle > kMinimumPointsPerParticle ? pointsPerParticle : kMinimumPointsPerParticle)
                           : uint64_t(requestedPoints);
    if (P == 0)
        return false;
    if (!head.reserve(capacity) || !tail.reserve(capacity) || !count.reserve(capacity))
        return false;
    const size_t n = head.size();
    if (P == pointsPerParticle)
        return points.reserve(capacity * P);

    dynamic_array<Point> moved(points.get_memory_label());
    const size_t room = capacity > n ? capacity : n;
    if (!moved.reserve(room * P) || !moved.resize_uninitialized(n * P))
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        // A shrinking ring keeps the newest points.
        const uint64_t kept = count[i] < P ? count[i] : P;
        // With 8 slots, tail 6 and count 5, shrinking to P = 4 skips one point and moves slots 7,
        // 0, 1, 2 to 0..3, which gives head 3 and tail 0.
        const uint64_t skipped = count[i] - kept;
        for (uint64_t k = 0; k < kept; ++k)
            moved[i * P + k] = points[i * pointsPerParticle + (tail[i] + skipped + k) % pointsPerParticle];
        vertexCount -= VerticesOf(count[i]) - VerticesOf(kept);
        count[i] = kept;
        tail[i] = 0;
        head[i] = kept == 0 ? P - 1 : kept - 1;
    }
    points.swap(moved);
    pointsPerParticle = P;
    return true;
}

bool ParticleTrailPointBuffer::SetParticleCount(size_t n)
{
    const size_t old = head.size();
    // The dropped counts have to be read before the arrays shrink.
    for (size_t i = n; i < old; ++i)
        vertexCount -= VerticesOf(count[i]);
    if (!head.resize_uninitialized(n) || !tail.resize_uninitialized(n) || !count.resize_uninitialized(n) ||
        !points.resize_uninitialized(n * pointsPerParticle))
        return false;
    for (size_t i = old; i < n; ++i)
    {
        // One step forward from this head wraps to slot 0, where tail stands.
        head[i] = pointsPerParticle - 1;
        tail[i] = 0;
        count[i] = 0;
    }
    return true;
}

void ParticleTrailPointBuffer::Clear()
{
    for (size_t i = 0; i < head.size(); ++i)
    {
        head[i] = pointsPerParticle - 1;
        tail[i] = 0;
        count[i] = 0;
    }
    vertexCount = 0;
}

void ParticleTrailPointBuffer::EmptyRing(size_t particle)
{
    vertexCount -= VerticesOf(count[particle]);
    head[particle] = pointsPerParticle - 1;
    tail[particle] = 0;
    count[particle] = 0;
}

void ParticleTrailPointBuffer::CopyTrailHistory(size_t to, size_t from)
{
    if (to == from)
        return;
    vertexCount += VerticesOf(count[from]);
    vertexCount -= VerticesOf(count[to]);
    // The whole ring is copied slot for slot below, so the source's head and tail hold for the
    // copy unchanged.
    head[to] = head[from];
    tail[to] = tail[from];
    count[to] = count[from];
    std::memcpy(&points[to * pointsPerParticle], &points[from * pointsPerParticle], pointsPerParticle * sizeof(Point));
}

void ParticleTrailPointBuffer::Release()
{
    points.clear_dealloc();
    head.clear_dealloc();
    tail.clear_dealloc();
    count.clear_dealloc();
    vertexCount = 0;
}

void ParticleTrailPointBuffer::RecountVertices()
{
    uint64_t total = 0;
    for (size_t i = 0; i < count.size(); ++i)
        total += VerticesOf(count[i]);
    vertexCount = total;
}
