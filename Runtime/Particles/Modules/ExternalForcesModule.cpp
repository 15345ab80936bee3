/*
 * Pushes particles with the scene's wind sources in three stages that share the update context.
 * Gather copies each source into a temporary array with its pulse already applied, Update reads
 * that array to change velocities, and Release frees it. Gather must therefore come before Update,
 * and Release only after the last Update that reads the array.
 */
#include "Runtime/Particles/Modules/ExternalForcesModule.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <cmath>

float WindPulseFactor(float pulseMagnitude, float pulseFrequency, float tau)
{
    // Three cosines of different speeds are averaged, so the pulse takes long to repeat. The
    // factor swings around 1 by at most about pulseMagnitude: at tau 0 with magnitude 0.5 it is
    // 1.4995, and magnitude 0 gives exactly 1.
    const float a = tau * 3.1415927f * pulseFrequency;
    return pulseMagnitude * ((std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f) + 1.0f;
}

void ExternalForcesModule::Gather(ParticleUpdateContext& c)
{
    // Frees an array left from an earlier Gather and zeroes the count, so both early returns below
    // leave a context that Update skips.
    Release(c);
    // The first pass only sizes the array. The list must not grow before the second pass, which
    // writes without a bounds check.
    size_t count = 0;
    for (const WindSource* source = GetFirstWindSource(); source != nullptr; source = source->next)
        ++count;
    c.windTime = float(GetGameTimeSinceLevelLoad());
    if (count == 0)
        return;
    WindSnapshot* snapshots = static_cast<WindSnapshot*>(
        AllocateWithLabel(count * sizeof(WindSnapshot), 16, kMemTempJobAlloc, kAllocateOptionsNone));
    if (snapshots == nullptr)
        return;
    size_t n = 0;
    for (const WindSource* source = GetFirstWindSource(); source != nullptr; source = source->next, ++n)
    {
        WindSnapshot& s = snapshots[n];
        const Transform* transform = source->owner != nullptr ? source->owner->QueryComponent<Transform>() : nullptr;
        Matrix4x4f m;
        // A source without an owner or transform acts from the origin along +Z.
        if (transform != nullptr)
            m = transform->GetLocalToWorldMatrix();
        else
            m.SetIdentity();
        const Vector3f position = m.GetPosition(), direction = m.GetAxisZ();
        s.position[0] = position.x;
        s.position[1] = position.y;
        s.position[2] = position.z;
        s.direction[0] = direction.x;
        s.direction[1] = direction.y;
        s.direction[2] = direction.z;
        s.mode = source->mode;
        s.radius = source->radius;
        s.strength = source->mainStrength * WindPulseFactor(source->pulseMagnitude, source->pulseFrequency, c.windTime);
    }
    c.windSnapshots = snapshots;
    c.windCount = count;
}

void ExternalForcesModule::Release(ParticleUpdateContext& c)
{
    // The label must match the one used in Gather's allocation.
    if (c.windSnapshots != nullptr)
        FreeWithLabel(const_cast<WindSnapshot*>(c.windSnapshots), kMemTempJobAlloc);
    c.windSnapshots = nullptr;
    c.windCount = 0;
}

namespace
{
// Whether the sphere reaches the box: the squared distance from its centre to the box below radius².
bool SphereTouchesBox(const Vector3f& p, float radius, const MinMaxAABB& box)
{
    float sq = 0.0f;
    const float c[3] = {p.x, p.y, p.z};
    const float lo[3] = {box.m_Min.x, box.m_Min.y, box.m_Min.z};
    const float hi[3] = {box.m_Max.x, box.m_Max.y, box.m_Max.z};
    for (int a = 0; a < 3; ++a)
    {
        // Distance outside the box on this axis, zero between its faces. For a box from 0 to 2 and
        // centre (3, 1, 1), sq is 1: radius 1.5 reaches it, radius 1 merely touches and is
        // rejected. Radius 0 fails too, which keeps the division by radius in Update away from
        // zero.
        const float d = c[a] < lo[a] ? lo[a] - c[a] : (c[a] > hi[a] ? c[a] - hi[a] : 0.0f);
        sq += d * d;
    }
    return sq < radius * radius;
}
} // namespace

void ExternalForcesModule::Update(const ParticleUpdateContext& c, ParticleBuffer& b, size_t first, size_t end,
                                  ParticleDeltaTimes dt) const
{
    if (c.windCount == 0 || first >= end)
        return;
    // Snapshots are in world space, so they are used unchanged for world simulation and taken
    // through worldToLocal otherwise, to match the space of the particle arrays.
    const bool world = c.settings->moveWithTransform == kWorldSpace;
    Matrix4x4f s;
    if (world)
        s.SetIdentity();
    else
        s = c.state->worldToLocal;
    const MinMaxAABB& bounds = c.state->bounds;
    float* vx = b.velocity.x.data();
    float* vy = b.velocity.y.data();
    float* vz = b.velocity.z.data();
    const float* px = b.position.x.data();
    const float* py = b.position.y.data();
    const float* pz = b.position.z.data();
    for (size_t w = 0; w < c.windCount; ++w)
    {
        const WindSnapshot& snapshot = c.windSnapshots[w];
        const Vector3f p =
            s.MultiplyPoint3(Vector3f(snapshot.position[0], snapshot.position[1], snapshot.position[2]));
        const Vector3f d =
            s.MultiplyVector3(Vector3f(snapshot.direction[0], snapshot.direction[1], snapshot.direction[2]));
        const float strength = snapshot.strength * multiplier;
        // Mode 0 pushes every particle equally along the direction, wherever it is. Mode 1 acts
        // around a point, and other values add nothing.
        if (snapshot.mode == 0)
        {
            for (size_t j = first; j < end; ++j)
            {
                // Delta times are indexed from the start of the range, particle arrays from the
                // start of the buffer.
                const float k = dt[j - first] * strength;
                vx[j] += d.x * k;
                vy[j] += d.y * k;
                vz[j] += d.z * k;
            }
        }
        else if (snapshot.mode == 1 && SphereTouchesBox(p, snapshot.radius, bounds))
        {
            const float inverseRadius = 1.0f / snapshot.radius;
            for (size_t j = first; j < end; ++j)
            {
                const float k = dt[j - first] * strength;
                // The offset runs from particle to centre, so a positive strength pulls inwards
                // and a negative one pushes out.
                const float ux = p.x - px[j], uy = p.y - py[j], uz = p.z - pz[j];
                const float sq = ux * ux + uy * uy + uz * uz;
                const float length = std::sqrt(sq);
                // At the centre there is no direction to normalise, so the push becomes zero
                // instead of dividing by zero.
                const float scale = sq > 1e-30f ? 1.0f / length : 0.0f;
                float q = length * inverseRadius;
                q = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
                // Falls off with the square of the distance: at half the radius 1 - 0.25 = 0.75 of
                // the strength remains, and from the radius outwards nothing.
                const float push = k * (1.0f - q * q) * scale;
                vx[j] += ux * push;
                vy[j] += uy * push;
                vz[j] += uz * push;
            }
        }
    }
}
