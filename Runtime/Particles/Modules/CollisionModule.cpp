/*
 * Bounces particles off a list of planes or off surfaces found by physics queries, and applies
 * damping, lifetime loss, kill speeds, sub-emitters and event records. For planes, PreparePlanes
 * builds a world space array in the update context, PlanesToSimulationSpace converts it in place,
 * Update reads it, and ReleasePlanes frees it, in that order. Update first collects candidates
 * without moving particles, then ApplyResponse changes the particles that were hit.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include "Runtime/Core/Containers/ParticleCollisionCache.h"
#include "Runtime/Core/Math/RobustNormalize.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>

CollisionModule::CollisionModule()
{
    m_Dampen.Init(kMinMaxCurveConstant, 0.0f);
    m_Bounce.Init(kMinMaxCurveConstant, 1.0f);
    m_EnergyLossOnCollision.Init(kMinMaxCurveConstant, 0.0f);
    // Reset does not touch the random state, so it is seeded only here and then runs on from step
    // to step.
    collisionRandom.Seed(0);
    Reset();
}

// The module owns the cache that PreparePlanes creates on demand.
CollisionModule::~CollisionModule()
{
    if (cache != nullptr)
        DeleteWithLabel(cache, kMemParticles);
}

// Restores the settings only: the plane list, the cache and the random state stay as they are.
void CollisionModule::Reset()
{
    enabled = false;
    type = kPlaneCollision;
    collisionMode = kCollision3D;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Init(kMinMaxCurveConstant, 0.0f);
    m_Bounce.Init(kMinMaxCurveConstant, 1.0f);
    m_EnergyLossOnCollision.Init(kMinMaxCurveConstant, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    interiorCollisions = false;
    maxCollisionShapes = 256;
    collidesWith = BitField(0xFFFFFFFFu);
    quality = kCollisionQualityHigh;
    voxelSize = 0.5f;
    collisionMessages = false;
}

void CollisionModule::Validate()
{
    ClampCurveScalar(m_Dampen, 0.0f, 1.0f);
    // Bounce scales the speed leaving the surface: 1 returns all of the normal speed, 2 doubles
    // it.
    ClampCurveScalar(m_Bounce, 0.0f, 2.0f);
    ClampCurveScalar(m_EnergyLossOnCollision, 0.0f, 1.0f);
    maxKillSpeed = std::max(maxKillSpeed, 0.0f);
    // Needs the corrected maximum from the line before: a minimum of 5 with a maximum of 3 becomes
    // 3.
    minKillSpeed = std::min(minKillSpeed, maxKillSpeed);
    radiusScale = std::max(radiusScale, 0.01f);
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
    colliderForce = std::max(colliderForce, 0.0f);
}

namespace
{
// Gives null for an empty reference, for an ID that no longer finds an object, and for an object
// that is not a Transform.
Transform* PlaneTransform(const CollisionModule::PlaneReference& reference)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    Object* object = Object::IDToPointer(reference.GetInstanceID());
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}

bool UsesCache(const CollisionModule& m)
{
    return m.type == kWorldCollision &&
           (m.quality == kCollisionQualityMedium || m.quality == kCollisionQualityLow);
}
} // namespace

void CollisionModule::PreparePlanes(ParticleUpdateContext& c)
{
    // Has to come before the plane test, since the world collision that uses the cache returns
    // there. Once made, the cache is kept even if the quality changes later.
    if (cache == nullptr && UsesCache(*this))
        cache = PLIMO_NEW(ParticleCollisionCache, kMemParticles)();
    if (type != kPlaneCollision)
        return;
    // Counts the usable planes first so the array has the exact size. The filling loop must skip
    // by the same test, or n would no longer match count.
    size_t count = 0;
    for (const PlaneReference& reference : planes)
        count += PlaneTransform(reference) != nullptr ? 1 : 0;
    if (count == 0)
        return;
    CollisionPlane* out = static_cast<CollisionPlane*>(
        AllocateWithLabel(count * sizeof(CollisionPlane), alignof(CollisionPlane), kMemTempJobAlloc,
                          kAllocateOptionsNone));
    size_t n = 0;
    for (const PlaneReference& reference : planes)
    {
        Transform* transform = PlaneTransform(reference);
        if (transform == nullptr)
            continue;
        const Vector3f normal = transform->TransformDirection(Vector3f(0, 1, 0));
        float inverse = 0.0f;
        out[n].normal = RobustNormalize(normal, inverse);
        // Points on the plane satisfy Dot(normal, p) + distance = 0. A plane facing up at height 2
        // gets distance -2, so a point at height 5 yields 3. The inverse length applied to the
        // normal has to scale the distance too.
        out[n].distance = -Dot(normal, transform->GetPosition()) * inverse;
        out[n].instanceID = transform->GetInstanceID();
        ++n;
    }
    // The context holds the array from here until ReleasePlanes.
    c.collisionPlanes = out;
    c.planeCount = count;
}

// Particles simulated in world space can use the planes as prepared. Otherwise the planes are
// overwritten with their local form, so this must run once per preparation.
void CollisionModule::PlanesToSimulationSpace(ParticleUpdateContext& c) const
{
    if (type != kPlaneCollision || c.settings->moveWithTransform == kWorldSpace || c.planeCount == 0)
        return;
    const Matrix4x4f& m = c.state->worldToLocal;
    for (size_t i = 0; i < c.planeCount; ++i)
    {
        CollisionPlane& plane = c.collisionPlanes[i];
        Vector3f n = m.MultiplyVector3(plane.normal);
        // The normal times minus the distance is a point on the plane, valid because the normal
        // has unit length. The point is converted as a position and the distance is then rebuilt
        // from it, which brings in the transform's translation.
        const Vector3f p = m.MultiplyPoint3(plane.normal * -plane.distance);
        const float length = Magnitude(n);
        // A matrix that flattens the normal to almost nothing would cause a division by nearly
        // zero, so a fixed direction takes its place.
        n = length > 1e-5f ? n / length : Vector3f(0, 0, 1);
        float inverse = 0.0f;
        plane.normal = RobustNormalize(n, inverse);
        plane.distance = -Dot(n, p) * inverse;
    }
}

void CollisionModule::ReleasePlanes(ParticleUpdateContext& c)
{
    if (c.collisionPlanes != nullptr)
        FreeWithLabel(c.collisionPlanes, kMemTempJobAlloc);
    // Cleared so that a second call frees nothing and later steps see no planes.
    c.collisionPlanes = nullptr;
    c.planeCount = 0;
}

// The query points at the module's own curves and cache, so it must not outlive the module.
WorldCollisionQuery CollisionModule::MakeQuery(const ParticleUpdateContext& c, size_t first, size_t count) const
{
    WorldCollisionQuery q;
    q.bounce = &m_Bounce;
    q.energyLoss = &m_EnergyLossOnCollision;
    q.dampen = &m_Dampen;
    // Squared here so the response can compare squared speeds without a root.
    q.minKillSpeedSquared = minKillSpeed * minKillSpeed;
    q.maxKillSpeedSquared = maxKillSpeed * maxKillSpeed;
    q.halfRadiusScale = radiusScale * 0.5f;
    // A non-null cache also tells ApplyResponse to check each hit against the particle's path.
    q.cache = UsesCache(*this) ? cache : nullptr;
    q.raycast = collisionMode == kCollision3D ? GetIRaycast() : nullptr;
    q.physics2D = collisionMode == kCollision2D ? GetIPhysics2D() : nullptr;
    q.budget = c.state->raycastBudgetThisStep;
    const uint64_t next = c.state->nextQueryStart;
    // Takes up the start stored in the state if it still lies inside the range. With first 10 and
    // count 50, a stored 30 gives 30, while 4 and 60 both give 10.
    q.windowStart = next < count ? std::max<size_t>(size_t(next), first) : first;
    q.voxelSize = voxelSize;
    q.world = type != kPlaneCollision;
    q.filter.collidesWith = collidesWith.m_Bits;
    q.filter.maxCollisionShapes = maxCollisionShapes;
    q.filter.colliderForce = colliderForce;
    // Below high quality, dynamic colliders are left out whatever the setting says.
    q.filter.collidesWithDynamic = quality == kCollisionQualityHigh && collidesWithDynamic;
    q.filter.multiplyColliderForceByParticleSize = multiplyColliderForceByParticleSize;
    q.filter.multiplyColliderForceByParticleSpeed = multiplyColliderForceByParticleSpeed;
    q.filter.multiplyColliderForceByCollisionAngle = multiplyColliderForceByCollisionAngle;
    return q;
}

void CollisionModule::Update(ParticleUpdateContext& c, ParticleBuffer& b, size_t first, float dt)
{
    const size_t count = b.GetParticleCount();
    if (count == first)
        return;
    // Must be set before the response, which asks the buffer whether to record events.
    b.SetRecordsCollisionEvents(collisionMessages);
    const WorldCollisionQuery query = MakeQuery(c, first, count);
    dynamic_array<CollisionCandidate> candidates(kMemTempJobAlloc);
    candidates.reserve(std::min<size_t>(count, 32));
    if (type == kPlaneCollision)
        FindPlaneCandidates(c, query, b, first, candidates);
    else if (query.raycast != nullptr || query.physics2D != nullptr)
        QueryWorld(candidates, c, query, b, first, dt);
    if (candidates.empty())
        return;
    // Events already in the buffer keep their order; only those added by this call are sorted. An
    // index is kept, not a pointer, because appending may move the array.
    const size_t eventsBefore = b.collisionEvents.size();
    ApplyResponse(c, query, b, candidates, dt);
    if (b.RecordsCollisionEvents())
        SortCollisionEvents(b.collisionEvents.data() + eventsBefore,
                            b.collisionEvents.data() + b.collisionEvents.size());
}

// Yields at most one candidate per particle: the first plane in list order that it touches, not
// the nearest.
void CollisionModule::FindPlaneCandidates(const ParticleUpdateContext& c, const WorldCollisionQuery& q,
                                          const ParticleBuffer& b, size_t first,
                                          dynamic_array<CollisionCandidate>& out)
{
    const size_t count = b.GetParticleCount();
    const ParticleVectorArrays& size = b.HasScaledSize() ? b.scaledSize : b.birthSize;
    const float* sx = size.x.data();
    // Null pointers for y and z mark sizes that have only the x value.
    const float* sy = b.Has3DSize() ? size.y.data() : nullptr;
    const float* sz = b.Has3DSize() ? size.z.data() : nullptr;
    const float *px = b.position.x.data(), *py = b.position.y.data(), *pz = b.position.z.data();
    const float *vx = b.velocity.x.data(), *vy = b.velocity.y.data(), *vz = b.velocity.z.data();
    const float *mx = b.moduleVelocity.x.data(), *my = b.moduleVelocity.y.data(), *mz = b.moduleVelocity.z.data();
    // Locals, so appending a candidate does not make the loop read them again.
    const CollisionPlane* const planes = c.collisionPlanes;
    const size_t planeCount = c.planeCount;
    const float halfScale = q.halfRadiusScale;
    for (size_t i = first; i < count; ++i)
    {
        const Vector3f p(px[i], py[i], pz[i]);
        // The largest axis stands for the whole particle: size (1, 3, 2) with a half scale of 0.5
        // gives radius 1.5.
        const float s = sy != nullptr ? std::max(sx[i], std::max(sy[i], sz[i])) : sx[i];
        const float r = s * halfScale;
        for (size_t k = 0; k < planeCount; ++k)
        {
            const CollisionPlane& plane = planes[k];
            const float dist = Dot(plane.normal, p) + plane.distance;
            // The distance is signed, so a particle behind the plane counts as touching, however
            // deep it is.
            if (dist > r)
                continue;
            const Vector3f v(vx[i] + mx[i], vy[i] + my[i], vz[i] + mz[i]);
            const float vn = Dot(plane.normal, v);
            // Motion along the plane gives no time of contact and would divide by zero below.
            if (vn == 0.0f)
                continue;
            // The time along the velocity at which the centre is one radius from the plane,
            // negative when that lies in the past. With dist 0.2, r 0.5 and vn -2 it is -0.15,
            // which puts the centre back at height 0.5. The candidate's point is therefore the
            // particle's centre at contact, not a point on the plane.
            const float t = -(dist - r) / vn;
            out.push_back(CollisionCandidate{int32_t(i), p, v, plane.normal, p + v * t, plane.instanceID,
                                             plane.instanceID});
            break;
        }
    }
}

void CollisionModule::ApplyResponse(ParticleUpdateContext& c, const WorldCollisionQuery& q, ParticleBuffer& b,
                                    const dynamic_array<CollisionCandidate>& candidates, float dt)
{
    const size_t n = candidates.size();
    // Values are produced four at a time, so the buffers are rounded up to a multiple of four: 5
    // candidates need room for 8.
    const size_t m = (n + 3) & ~size_t(3);
    StackOrTempBuffer<float> bounceBuffer(m), lossBuffer(m), dampenBuffer(m);
    float* bounce = bounceBuffer.Get();
    float* loss = lossBuffer.Get();
    float* dampen = dampenBuffer.Get();
    // Without the buffers the step has no response, and the particles keep their positions and
    // velocities.
    if (bounce == nullptr || loss == nullptr || dampen == nullptr)
        return;
    const float zeroTimes[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < m; k += 4)
    {
        float random[4], value[4];
        uint32_t words[4];
        const auto draw = [&] {
            collisionRandom.Next(words);
            for (int j = 0; j < 4; ++j)
                random[j] = XorShiftRandom::ToFloat01(words[j]);
        };
        // Bounce, loss and dampen each take their own draw, in this order, for every group of
        // four. Reordering them would change the outcome for the same random state.
        draw();
        EvaluateMinMaxCurve4(*q.bounce, zeroTimes, random, value);
        // Stored as the share of the normal part to take away: a bounce of 1 removes nothing, 0
        // removes all of it.
        for (int j = 0; j < 4; ++j)
            bounce[k + j] = 1.0f - value[j];
        draw();
        EvaluateMinMaxCurve4(*q.energyLoss, zeroTimes, random, value);
        for (int j = 0; j < 4; ++j)
            loss[k + j] = value[j];
        draw();
        EvaluateMinMaxCurve4(*q.dampen, zeroTimes, random, value);
        // Stored as the share to keep, so it can be multiplied in directly.
        for (int j = 0; j < 4; ++j)
            dampen[k + j] = 1.0f - value[j];
    }

    // Collision sub-emitters may add particles; this step's particles end where they were.
    const size_t count = b.GetParticleCount();
    const bool world = c.settings->moveWithTransform == kWorldSpace;
    const float dead = std::bit_cast<float>(kParticleDeadAgeBits);
    const bool cached = q.cache != nullptr;
    const bool records = b.RecordsCollisionEvents();
    const size_t collisionSubEmitters = c.collisionCount;
    const float minKill2 = q.minKillSpeedSquared, maxKill2 = q.maxKillSpeedSquared;
    float *age, *px, *py, *pz, *vx, *vy, *vz;
    const float *mx, *my, *mz;
    // A system that is its own sub-emitter may grow its arrays while the response runs.
    const auto readArrays = [&] {
        age = b.agePercent.data();
        px = b.position.x.data(), py = b.position.y.data(), pz = b.position.z.data();
        vx = b.velocity.x.data(), vy = b.velocity.y.data(), vz = b.velocity.z.data();
        mx = b.moduleVelocity.x.data(), my = b.moduleVelocity.y.data(), mz = b.moduleVelocity.z.data();
    };
    readArrays();
    const CollisionCandidate* const list = candidates.data();
    // k also selects the values drawn above, so a candidate that is skipped still uses up its own.
    for (size_t k = n; k-- > 0;)
    {
        const CollisionCandidate& candidate = list[k];
        const size_t i = size_t(candidate.particleIndex);
        const Vector3f N = candidate.normal;
        Vector3f H = candidate.point;
        const Vector3f M(mx[i], my[i], mz[i]);
        const Vector3f V = Vector3f(vx[i], vy[i], vz[i]) + M;
        const Vector3f P(px[i], py[i], pz[i]);
        if (cached)
        {
            // A cached surface counts only when this step's path crosses it while approaching.
            const Vector3f D = V * dt;
            const float a = Dot(N, D);
            // Movement away from the surface is no hit, and movement nearly parallel to it would
            // divide by almost zero.
            if (a >= 0.0f || std::fabs(a) < 1.1920929e-7f)
                continue;
            // P is the end of this step's path and P - D its start, with t the fraction covered at
            // the crossing. For a surface at height 0, a path from 3 down to -1 gives t = 0.75;
            // outside 0 to 1 the surface was not reached.
            const float t = -(Dot(N, P - D) - Dot(N, H)) / a;
            if (t < 0.0f || t > 1.0f)
                continue;
            // The cache supplies only the plane; the contact point becomes the place where this
            // particle crosses it.
            H = (P - D) + D * t;
        }
        // Age is a percentage of the lifetime, so a loss of 0.25 adds 25.
        age[i] += loss[k] * 100.0f;
        const float speed2 = SqrMagnitude(V);
        // A killed particle only gets the dead age here. It is still moved, still triggers
        // sub-emitters and is still recorded below.
        if (age[i] > 100.0f || speed2 < minKill2 || speed2 > maxKill2)
            age[i] = dead;

        // The way travelled past the contact is mirrored, damped, then shortened along the normal.
        // A particle 0.4 below an upward surface is mirrored to 0.4 above; with dampen 0.5 that is
        // 0.2, and with bounce 0.5 it ends at 0.1.
        Vector3f Q = P - H;
        Q = Q - N * (2.0f * Dot(Q, N));
        Q = Q * dampen[k];
        Q = Q - N * (bounce[k] * Dot(N, Q));
        const Vector3f placed = H + Q;
        px[i] = placed.x;
        py[i] = placed.y;
        pz[i] = placed.z;

        // The total velocity bounces in the same way: (3, -2, 0) on an upward surface with dampen
        // 0 and bounce 0.5 becomes (3, 1, 0). The module velocity is subtracted last, so that
        // adding it again gives this result.
        Vector3f W = V - N * (2.0f * Dot(V, N));
        W = W * dampen[k];
        W = W - N * (bounce[k] * Dot(N, W)) - M;
        vx[i] = W.x;
        vy[i] = W.y;
        vz[i] = W.z;

        // Comes after the new position and velocity are stored, so the buffer handed to the
        // spawning already holds the bounced state.
        if (collisionSubEmitters != 0)
        {
            EmissionAccumulator scratch;
            scratch.random.Seed(c.state->emission.random.x);
            for (size_t j = 0; j < collisionSubEmitters; ++j)
                SpawnSubEmitterParticles(scratch, c, b, kSubEmitterCollision, j, i, 0.0001f, 0.0001f);
            readArrays();
        }
        // A collider ID of 0 leaves no record, though the particle has bounced all the same.
        if (records && candidate.colliderID != 0)
        {
            // Holds the total velocity from before the bounce.
            ParticleCollisionRecord record{H, N, V, candidate.colliderID, candidate.bodyID};
            if (!world)
            {
                // Records are in world space, so a system simulated in another space converts them
                // here.
                record.intersection = c.state->localToWorld.MultiplyPoint3(H);
                record.normal = c.state->localToWorld.MultiplyVector3(N);
                record.velocity = c.state->localToWorld.MultiplyVector3(V);
            }
            b.collisionEvents.push_back(record);
        }
    }
    // Dead particles are not removed here, so the candidates' indices stay valid throughout the
    // loop.
    b.Resize(count);
}
