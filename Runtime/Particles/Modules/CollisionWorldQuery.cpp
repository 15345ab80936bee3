/*
 * Finds the collisions of moving particles with the world's colliders, by sweeping their paths in
 * groups of four or by reading earlier hits back from a voxel cache. Without a cache, QueryWorld
 * sweeps every particle from first on; with one, it sweeps the window that the budget allows,
 * stores those hits and hands the particles on either side to LookupCache. Sweeps and cache keys
 * work in world space, while points and normals reach the candidate list in simulation space. The
 * state receives the start of the next window and the budget left over.
 */
#include "Runtime/Core/Containers/ParticleCollisionCache.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rotation of a matrix without its scale, for normals; degenerate columns give the identity axes.
void RotationColumns(const Matrix4x4f& m, Vector3f& x, Vector3f& y, Vector3f& z)
{
    const Vector3f c0 = m.GetAxisX(), c1 = m.GetAxisY();
    const Vector3f y1 = c1 - c0 * Dot(c0, c1);
    // Both lengths are divisors below, so if either vector has all but vanished the two axes fall
    // back together.
    if (SqrMagnitude(c0) <= 1e-30f || SqrMagnitude(y1) <= 1e-30f)
    {
        x = Vector3f(1, 0, 0);
        y = Vector3f(0, 1, 0);
    }
    else
    {
        x = c0 / Magnitude(c0);
        y = y1 / Magnitude(y1);
    }
    z = Cross(x, y);
}
} // namespace

void CollisionModule::QueryWorld(dynamic_array<CollisionCandidate>& out, ParticleUpdateContext& c,
                                 const WorldCollisionQuery& q, ParticleBuffer& b, size_t first, float dt)
{
    const size_t count = b.GetParticleCount();
    ParticleRuntimeState& state = *c.state;
    size_t begin = first, end = count;
    if (q.cache != nullptr)
    {
        begin = q.windowStart;
        // The budget counts particles, and a negative one counts as zero. windowStart must not
        // pass count, because the sizes below come from the unsigned end - begin.
        end = std::min<size_t>(count, q.windowStart + size_t(std::max<int64_t>(q.budget, 0)));
    }
    state.nextQueryStart = q.windowStart + uint64_t(std::max<int64_t>(q.budget, 0));
    const int64_t processed = int64_t(end - begin);
    // The unused budget is rounded up to whole groups of four: a budget of 10 with 5 particles
    // swept leaves 5, stored as 8.
    state.raycastBudgetThisStep = q.budget > processed ? ((q.budget - processed + 3) & ~int64_t(3)) : 0;

    const bool world = c.settings->moveWithTransform == kWorldSpace;
    if (begin != end)
    {
        dynamic_array<ParticleSweepGroup> groups(kMemTempAlloc);
        groups.resize_uninitialized((end - begin + 3) / 4);
        const float probe = std::max(q.voxelSize, 4.0f * q.voxelSize);
        for (size_t i = begin; i < end; ++i)
        {
            const Vector3f p(b.position.x[i], b.position.y[i], b.position.z[i]);
            const Vector3f start = ParticleStepStart(b, i, dt);
            Vector3f stop = p;
            if (q.cache != nullptr)
            {
                // A fixed-length probe along the motion, so the hit it finds serves the cell for a while.
                const Vector3f d = p - start;
                const float d2 = SqrMagnitude(d);
                // A particle that did not move has no direction, so its sweep gets no length
                // instead of a division by zero.
                stop = start + (d2 > 1e-30f ? d / std::sqrt(d2) : Vector3f(0, 0, 0)) * probe;
            }
            SetSweepColumn(groups[(i - begin) / 4], int((i - begin) % 4), int32_t(i), start, stop,
                      ParticleLargestSize(b, i) * q.halfRadiusScale);
        }
        ParticleSweepGroup& last = groups.back();
        // Six particles fill two groups and leave columns 2 and 3 of the second unset; these copy
        // column 0 under the index end, which no swept particle has.
        for (size_t column = (end - begin) % 4; column != 0 && column < 4; ++column)
            SetSweepColumn(last, int(column), int32_t(end), Vector3f(last.startX[0], last.startY[0], last.startZ[0]),
                      Vector3f(last.endX[0], last.endY[0], last.endZ[0]), last.radius[0]);
        if (!world)
        {
            const Matrix4x4f& m = state.localToWorld;
            for (ParticleSweepGroup& g : groups)
                for (int k = 0; k < 4; ++k)
                    SetSweepColumn(g, k, g.index[k], m.MultiplyPoint3(Vector3f(g.startX[k], g.startY[k], g.startZ[k])),
                              m.MultiplyPoint3(Vector3f(g.endX[k], g.endY[k], g.endZ[k])), g.radius[k]);
        }
        // out may already hold candidates, so the steps below touch just those that this sweep
        // appends.
        const size_t before = out.size();
        if (q.raycast != nullptr)
            q.raycast->SweepParticleBatch(Vector4f(dt, dt, dt, dt), groups, uint32_t(end), q.filter, out,
                                          state.colliderForces);
        if (!world)
        {
            Vector3f x, y, z;
            RotationColumns(state.worldToLocal, x, y, z);
            for (size_t k = before; k < out.size(); ++k)
            {
                CollisionCandidate& h = out[k];
                h.point = state.worldToLocal.MultiplyPoint3(h.point);
                h.normal = x * h.normal.x + y * h.normal.y + z * h.normal.z;
            }
        }
        // Storing comes after the change of space because LookupCache returns the stored point and
        // normal as they are. It comes before the lookups so that this step's hits can serve them.
        if (q.cache != nullptr)
            for (size_t k = before; k < out.size(); ++k)
            {
                const CollisionCandidate& h = out[k];
                q.cache->Store(h.start, h.direction, h.normal, h.point, h.colliderID, h.bodyID, q.voxelSize);
            }
    }
    if (q.cache == nullptr)
        return;
    if (first < begin)
        LookupCache(out, c, b, q, first, begin, dt);
    if (end < count)
        LookupCache(out, c, b, q, end, count, dt);
}

void CollisionModule::LookupCache(dynamic_array<CollisionCandidate>& out, const ParticleUpdateContext& c,
                                  const ParticleBuffer& b, const WorldCollisionQuery& q, size_t from, size_t to,
                                  float dt)
{
    const bool world = c.settings->moveWithTransform == kWorldSpace;
    const Matrix4x4f& m = c.state->localToWorld;
    for (size_t i = from; i < to; ++i)
    {
        Vector3f p(b.position.x[i], b.position.y[i], b.position.z[i]);
        Vector3f start = ParticleStepStart(b, i, dt);
        if (!world)
        {
            // The cache was filled from world-space sweeps, so the key must be in world space too.
            p = m.MultiplyPoint3(p);
            start = m.MultiplyPoint3(start);
        }
        CollisionCandidate h;
        // A miss leaves the particle without a candidate from this lookup.
        if (!q.cache->Find(start, p - start, h.normal, h.point, h.colliderID, h.bodyID, q.voxelSize))
            continue;
        h.particleIndex = int32_t(i);
        h.start = start;
        h.direction = p - start;
        out.push_back(h);
    }
}
