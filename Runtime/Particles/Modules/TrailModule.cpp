/*
 * Records the paths of particles as rings of time-stamped points, one ring per particle in the
 * buffer's trail history. Each step UpdateTrails advances the module's clock, drops expired points
 * from the tail, then adds the current position at the head if the particle has a trail and has
 * moved far enough. The clock belongs to the module and the points to the buffer, and expiry
 * compares the two.
 */
#include "Runtime/Particles/Modules/TrailModule.h"

#include "Runtime/Particles/Modules/ParticleModuleSupport.h"

#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include <algorithm>

void TrailModule::Reset()
{
    enabled = false;
    ratio = 1.0f;
    lifetime.Init(kMinMaxCurveConstant, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    colorOverLifetime.ResetToWhite(kMinMaxGradientColor);
    widthOverTrail.Init(kMinMaxCurveConstant, 1.0f);
    colorOverTrail.ResetToWhite(kMinMaxGradientColor);
    clock = 0.0f;
    worldSpaceChanged = false;
}

void TrailModule::CheckConsistency()
{
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    ClampCurveScalar(lifetime, 0.0f, 1.0f);
    minVertexDistance = std::max(0.0f, minVertexDistance);
    // Written as a negated test so that NaN becomes 0 too.
    if (!(widthOverTrail.GetScalar() > 0.0f))
        widthOverTrail.SetScalar(0.0f);
    widthOverTrail.UpdateOptimized();
}


void TrailModule::UpdateTrails(const ParticleUpdateContext& c, ParticleBuffer& b, size_t first, float dt)
{
    if (!b.HasTrailHistory())
        return;
    ParticleTrailPointBuffer& rings = b.trailHistory;
    if (worldSpaceChanged)
    {
        rings.Clear();
        worldSpaceChanged = false;
    }
    // Advanced before any point is stamped, so a point recorded in this step starts with age 0.
    clock += dt;
    uint64_t P0 = rings.GetPointsPerParticle();
    const size_t count = b.GetParticleCount();
    const bool toWorld = worldSpace && c.settings->moveWithTransform != kWorldSpace;
    const float minimum2 = minVertexDistance * minVertexDistance;
    for (size_t i = first; i < count; ++i)
    {
        const uint32_t seed = b.particleSeed[i];
        float L = EvaluateMinMaxCurveAtTime(lifetime, b.agePercent[i] * 0.01f)
                      .Evaluate(ModuleRandom01(seed, kTrailModuleLifetimeSalt));
        if (sizeAffectsLifetime)
            L *= ParticleLargestSize(b, i);
        // The curve gives a share of the particle's lifetime: 0.5 with an inverse lifetime of 0.25
        // (4 seconds) keeps points for 2 seconds.
        const float expiry = L / b.invStartLifetime[i];
        // Read again for each particle, because an earlier one in this loop may have grown the
        // rings.
        const uint64_t P = rings.GetPointsPerParticle();
        // Points are stored oldest first from the tail, so the loop can stop at the first that is
        // still young enough. Emptying a ring leaves the tail one past the head, which is where
        // the next point goes.
        while (rings.count[i] > 0 && clock > expiry + rings.PointAt(i, rings.tail[i]).time)
        {
            rings.tail[i] = (rings.tail[i] + 1) % P;
            --rings.count[i];
        }
        // A ratio of 0 needs its own test, since a random value of 0 would pass the comparison.
        // Dead particles gain no points, but their old ones have already been expired above.
        if (ratio == 0.0f || !(ratio >= ModuleRandom01(seed, kTrailModuleRatioSalt) && b.agePercent[i] < 100.0f))
            continue;
        Vector3f q(b.position.x[i], b.position.y[i], b.position.z[i]);
        if (toWorld)
            q = c.state->localToWorld.MultiplyPoint3(q);
        if (rings.count[i] > 0)
        {
            const ParticleTrailPointBuffer::Point& newest = rings.PointAt(i, rings.head[i]);
            const float dx = q.x - newest.x, dy = q.y - newest.y, dz = q.z - newest.z;
            // With a minimum distance of 0 a particle at rest still adds nothing, as 0 <= 0 holds.
            if (dx * dx + dy * dy + dz * dz <= minimum2)
                continue;
        }
        // A full ring doubles the capacity of all rings, so 8 points become 16. If that fails the
        // remaining particles are left as they are for this step, and the vertices are still
        // recounted.
        if (rings.count[i] == P0)
        {
            P0 *= 2;
            if (!rings.Resize(b.GetCapacity(), int64_t(P0)))
                break;
        }
        const uint64_t ring = rings.GetPointsPerParticle();
        rings.head[i] = (rings.head[i] + 1) % ring;
        rings.PointAt(i, rings.head[i]) = ParticleTrailPointBuffer::Point{q.x, q.y, q.z, clock};
        ++rings.count[i];
    }
    rings.RecountVertices();
}
