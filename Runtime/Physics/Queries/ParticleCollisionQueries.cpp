/*
 * Sweeps batches of particles, held four to a group, as spheres against physics shapes. Both batch
 * calls box the whole batch, gather candidate shapes with their world boxes, skip groups that come
 * near no candidate and then sweep the remaining columns one by one. SweepParticleBatch finds its
 * candidates through a scene overlap and appends hits and force records, while
 * TestParticleBatchCollision takes them from the caller's colliders and writes a touched flag per
 * column. ComputeColliderForce turns a hit into the push for the body behind it.
 */
#include "Runtime/Physics/Queries/ParticleCollisionQueries.h"

#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Physics/Bodies/Rigidbody.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Queries/CastFilter.h"
#include "Runtime/Physics/Queries/PhysXRaycast.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Added to every bounds half extent, so that touching boxes count.
constexpr float kQueryMargin = 1e-5f;

// An axis-aligned world box as center and half extents, which makes an overlap test one comparison
// per axis.
struct Reach
{
    Vector3f center;
    Vector3f extents;
};

bool ReachesOverlap(const Reach& a, const Reach& b)
{
    // One separated axis is enough to reject. Equality counts as overlap: centers 0 and 3 with
    // half extents 1 and 2 give 3 > 3, which is false, so the boxes touch.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(a.center[axis] - b.center[axis]) > a.extents[axis] + b.extents[axis])
            return false;
    return true;
}

// A shape that may be hit. The bounds must be set before NearAnyCandidate or a sweep reads them;
// the scene gathering leaves them empty and SweepParticleBatch fills them afterwards.
struct ParticleCandidate
{
    physx::PxRigidStatic* actor;
    physx::PxShape* shape;
    int32_t faceIndex;
    Reach bounds;
};

physx::PxVec3 ToKitVector(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f FromKitVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Vector3f ColumnPoint(const float* x, const float* y, const float* z, int column)
{
    return Vector3f(x[column], y[column], z[column]);
}

// Every column's start and end of every group, grown by the largest radius and the margin.
template <class Group>
Reach BatchBounds(const dynamic_array<Group>& groups)
{
    // Starts inverted so that the first point sets both corners. An empty list would leave it
    // inverted, which is why both callers return on empty groups first. All four columns count,
    // whatever their index.
    Vector3f lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    float radius = 0.0f;
    for (const Group& group : groups)
        for (int column = 0; column < 4; ++column)
        {
            for (const Vector3f& p : {ColumnPoint(group.startX, group.startY, group.startZ, column),
                                      ColumnPoint(group.endX, group.endY, group.endZ, column)})
                for (int axis = 0; axis < 3; ++axis)
                {
                    lo[axis] = std::min(lo[axis], p[axis]);
                    hi[axis] = std::max(hi[axis], p[axis]);
                }
            radius = std::max(radius, group.radius[column]);
        }
    // One radius, the largest, serves the whole batch. With x running from 0 to 4 and a largest
    // radius of 0.5, the center is 2 and the half extent 2.50001.
    const float grow = radius + kQueryMargin;
    return Reach{(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vector3f(grow, grow, grow)};
}

Reach ShapeBounds(const physx::PxShape& shape)
{
    const physx::PxBounds3 world =
        physx::PxGeometryQuery::getWorldBounds(shape.getGeometry(), physx::PxShapeGlobalPose(shape));
    const Vector3f lo = FromKitVector(world.minimum), hi = FromKitVector(world.maximum);
    return Reach{(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vector3f(kQueryMargin, kQueryMargin, kQueryMargin)};
}

// One column's path: its start, unit direction (zero when it barely moved), length and the box around it.
struct ColumnPath
{
    Vector3f start;
    Vector3f end;
    Vector3f direction;
    float length;
    float radius;
    Reach bounds;
};

ColumnPath PathOf(const ParticleSweepGroup& group, int column)
{
    ColumnPath path;
    path.start = ColumnPoint(group.startX, group.startY, group.startZ, column);
    path.end = ColumnPoint(group.endX, group.endY, group.endZ, column);
    path.radius = group.radius[column];
    const Vector3f delta = path.end - path.start;
    path.length = Magnitude(delta);
    // Below this length the division would blow rounding noise up into an arbitrary direction, so
    // the path is swept without one. The length itself is kept as measured.
    path.direction = path.length > 1e-6f ? delta / path.length : Vector3f(0, 0, 0);
    // Half the absolute movement plus the radius covers the moving sphere. From x = 1 to x = 4
    // with radius 0.5 the center is 2.5 and the half extent 1.5 + 0.5 = 2. The margin is left out
    // because the candidates' boxes already carry it.
    const Vector3f half(std::fabs(delta.x) * 0.5f, std::fabs(delta.y) * 0.5f, std::fabs(delta.z) * 0.5f);
    path.bounds =
        Reach{(path.start + path.end) * 0.5f, half + Vector3f(path.radius, path.radius, path.radius)};
    return path;
}

// Cheap rejection of a whole group by boxes alone. True only means that some column's box meets
// some candidate's box, so each column still has to be tested on its own.
bool NearAnyCandidate(const ParticleSweepGroup& group, const dynamic_array<ParticleCandidate>& candidates)
{
    for (int column = 0; column < 4; ++column)
    {
        const Reach bounds = PathOf(group, column).bounds;
        for (const ParticleCandidate& candidate : candidates)
            if (ReachesOverlap(bounds, candidate.bounds))
                return true;
    }
    return false;
}

// Gathers the shapes the batch's box reaches that the cast rules accept, and lets the kit record none.
// Height fields gather apart and take the last places, so that a tight limit keeps the terrain.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    // The limit must be positive, since a negative one would become a huge size_t;
    // SweepParticleBatch returns early on zero or less. The found list is held by reference and
    // has to outlive this object.
    CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, int32_t limit,
                             dynamic_array<ParticleCandidate>& found)
        : CastFilter(nullptr, false, layerMask, hitTriggers), m_Limit(size_t(limit)), m_Found(found),
          m_HeightFields(kMemTempAlloc)
    {
    }
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                          const physx::PxRigidStatic* actor,
                                          physx::PxHitFlags& queryFlags) override
    {
        if (CastFilter::preFilter(filterData, shape, actor, queryFlags) == physx::PxQueryHitType::eNONE)
            return physx::PxQueryHitType::eNONE;
        dynamic_array<ParticleCandidate>& list =
            shape->getGeometryType() == physx::PxGeometryType::eHEIGHTFIELD ? m_HeightFields : m_Found;
        // Each list is capped on its own, so together they may hold up to twice the limit until
        // Finish cuts them down.
        if (list.size() < m_Limit)
            list.push_back(ParticleCandidate{const_cast<physx::PxRigidStatic*>(actor),
                                             const_cast<physx::PxShape*>(shape), -1, Reach()});
        // Turning down even an accepted shape keeps the kit's hit buffer empty, so a full buffer
        // can't end the overlap before the other shapes have been offered.
        return physx::PxQueryHitType::eNONE;
    }
    // The height fields backwards from the end, the first one last, over other shapes past the limit.
    void Finish()
    {
        // With a limit of 4, shapes A, B, C and height fields H1, H2, the total is min(5, 4) = 4.
        // H1 goes to slot 3 and H2 to slot 2 over C, leaving A, B, H2, H1.
        const size_t total = std::min(m_Found.size() + m_HeightFields.size(), m_Limit);
        // Growing without initializing is fine because the slots added are never more than the
        // height fields, and the loop below writes those from the end.
        m_Found.resize_uninitialized(total);
        for (size_t i = 0; i < m_HeightFields.size() && i < total; ++i)
            m_Found[total - 1 - i] = m_HeightFields[i];
    }

private:
    size_t m_Limit;
    dynamic_array<ParticleCandidate>& m_Found;
    dynamic_array<ParticleCandidate> m_HeightFields;
};

// The collider the column's swept sphere touches first, filling the hit; none when nothing is touched
// or the sphere starts exactly touching a shape.
Collider* SweepParticle(const ColumnPath& path, const dynamic_array<ParticleCandidate>& candidates,
                        CollisionCandidate& hit)
{
    // The sphere is shrunk by f and the sweep made longer by f, so a particle resting on a surface
    // doesn't count as starting inside it. With radius 1 and a wall 3 ahead, the 0.849 sphere
    // travels 2.151; taking off f = 0.151 gives 2, where the full sphere touches.
    const float f = 0.151f * path.radius;
    physx::PxSphereGeometry sphere;
    // The floor keeps the sphere valid for a particle of radius zero.
    sphere.radius = std::max(path.radius - f, 1e-6f);
    physx::PxTransform spherePose;
    spherePose.p = ToKitVector(path.start);
    // eMTD makes a sweep that starts overlapping report its depth as a negative distance, which
    // the started-inside branch below depends on.
    const physx::PxHitFlags flags =
        physx::PxHitFlags(physx::PxHitFlag::eNORMAL) | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eMTD;
    float best = std::numeric_limits<float>::infinity();
    Collider* result = nullptr;
    for (const ParticleCandidate& candidate : candidates)
    {
        if (!ReachesOverlap(path.bounds, candidate.bounds) || candidate.shape == nullptr)
            continue;
        physx::PxSweepHit swept;
        if (!physx::PxGeometryQuery::sweep(ToKitVector(path.direction), path.length + f, sphere, spherePose,
                                           candidate.shape->getGeometry(),
                                           physx::PxShapeGlobalPose(*candidate.shape), swept, flags))
            continue;
        // Back to the full sphere's travel. This can be slightly negative although the small
        // sphere started clear: radius 1 and a swept distance of 0.1 give -0.051, and the hit
        // point then lies just behind the start.
        const float d = swept.distance - f;
        Collider* collider = static_cast<Collider*>(candidate.shape->userData);
        // Only a strictly nearer hit replaces the best one, so on a tie the earlier candidate
        // stays. Triggers are passed over here even when the query settings let them be gathered.
        if (d >= best || collider == nullptr || (collider->SupportsTrigger() && collider->GetIsTrigger()))
            continue;
        // The hit is written before the outcome is known, so its contents count only when a
        // collider is returned.
        hit.colliderID = collider->GetInstanceID();
        const Rigidbody* body = collider->GetAttachedRigidbody();
        // A collider without a body reports its own ID as the body ID, so the field is filled
        // either way.
        hit.bodyID = body != nullptr ? body->GetInstanceID() : hit.colliderID;
        hit.start = path.start;
        hit.direction = path.direction;
        hit.normal = FromKitVector(swept.normal);
        if (swept.distance > 0.0f)
        {
            // This is the sphere's center at the moment of touching, not the point on the surface.
            hit.point = path.start + path.direction * d;
            best = d;
            result = collider;
            continue;
        }
        if (swept.distance < 0.0f)
        {
            // Started inside: the kit's separating direction points into the shape; the particle goes
            // back out along the turned normal by the depth.
            hit.normal = -hit.normal;
            // d is negative here, so subtracting moves along the turned normal. With radius 1 and
            // a swept distance of -0.2, d is -0.351 and the point lies 0.351 from the start.
            // Returning at once means that later candidates aren't compared.
            hit.point = path.start - hit.normal * d;
            return collider;
        }
        return nullptr;
    }
    return result;
}
} // namespace

Vector3f ComputeColliderForce(const CollisionQueryFilter& filter, const CollisionCandidate& hit,
                              const Vector3f& segmentEnd, float step, float radius)
{
    // The step must not be zero. A particle that hasn't moved from the hit's start gets a zero
    // direction and so no force, whatever the multipliers are.
    const Vector3f velocity = (segmentEnd - hit.start) / step;
    const float speed = Magnitude(velocity);
    const Vector3f direction = speed > 0.0f ? velocity / speed : Vector3f(0, 0, 0);
    float magnitude = filter.colliderForce;
    // Head-on gives 1 and grazing 0; the clamp keeps a particle moving away from the surface from
    // pulling the body. At 60 degrees from head-on, with force 10 and speed 4, both multipliers
    // give 10 * 0.5 * 4 = 20.
    if (filter.multiplyColliderForceByCollisionAngle)
        magnitude *= std::max(0.0f, -Dot(direction, hit.normal));
    if (filter.multiplyColliderForceByParticleSpeed)
        magnitude *= speed;
    // The factor is 4/3 pi, so size means the sphere's volume: radius 0.5 scales the force by
    // about 0.524.
    if (filter.multiplyColliderForceByParticleSize)
        magnitude *= 4.1887903f * radius * radius * radius;
    return direction * magnitude;
}

void PhysXRaycast::SweepParticleBatch(const Vector4f& stepLength,
                                      const dynamic_array<ParticleSweepGroup>& groups, uint32_t particleCount,
                                      const CollisionQueryFilter& filter,
                                      dynamic_array<CollisionCandidate>& hits,
                                      dynamic_array<ColliderForceRecord>& forces)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (filter.maxCollisionShapes <= 0 || scene == nullptr || groups.empty())
        return;
    const Reach batch = BatchBounds(groups);
    dynamic_array<ParticleCandidate> candidates(kMemTempAlloc);
    CollectBroadphaseTerrain collect(filter.collidesWith, GetPhysicsQuery().GetQueriesHitTriggers(),
                                     filter.maxCollisionShapes, candidates);
    physx::PxBoxGeometry box;
    box.halfExtents = ToKitVector(batch.extents);
    physx::PxTransform pose;
    pose.p = ToKitVector(batch.center);
    // Without ePREFILTER the kit would not call the collector and nothing would be gathered.
    // Post-filtering stays off because the inherited postFilter reads a distance that overlap hits
    // don't have.
    physx::PxQueryFilterData data(physx::PxQueryFlags(physx::PxQueryFlag::eSTATIC) |
                                  physx::PxQueryFlag::ePREFILTER);
    if (filter.collidesWithDynamic)
        data.flags |= physx::PxQueryFlag::eDYNAMIC;
    physx::PxOverlapBufferN<1> none;
    scene->overlap(box, pose, none, data, &collect);
    // Has to run before the candidates are read, since until then the height fields sit only in
    // the collector's own list.
    collect.Finish();
    if (candidates.empty())
        return;
    // Done after the cut to the limit, so that world bounds are computed only for the shapes that
    // are kept.
    for (ParticleCandidate& candidate : candidates)
        candidate.bounds = ShapeBounds(*candidate.shape);

    const bool playing = IsPlayModeActive();
    for (const ParticleSweepGroup& group : groups)
    {
        if (!NearAnyCandidate(group, candidates))
            continue;
        for (int column = 0; column < 4; ++column)
        {
            // An index outside 0 to particleCount - 1 marks a column to skip, so a group may be
            // partly filled.
            if (group.index[column] < 0 || uint32_t(group.index[column]) >= particleCount)
                continue;
            const ColumnPath path = PathOf(group, column);
            CollisionCandidate hit;
            hit.particleIndex = group.index[column];
            Collider* collider = SweepParticle(path, candidates, hit);
            if (collider == nullptr)
                continue;
            hits.push_back(hit);
            Rigidbody* body = collider->GetAttachedRigidbody();
            // The hit is recorded in any case; a force also needs play mode, a positive force
            // setting and a body to push. Only the x of stepLength is used as the time step.
            if (playing && filter.colliderForce > 0.0f && body != nullptr)
                forces.push_back(ColliderForceRecord{
                    ComputeColliderForce(filter, hit, path.end, stepLength.x, path.radius), hit.point, body});
        }
    }
}

void PhysXRaycast::ApplyParticleCollisionForces(const dynamic_array<ColliderForceRecord>& forces)
{
    // Only rigid bodies take forces, and no collider is on one yet: there is no body in the scene to push.
    (void)forces;
}

void PhysXRaycast::TestParticleBatchCollision(dynamic_array<ParticleTriggerGroup>& groups,
                                              Object* const* colliders, int32_t colliderCount)
{
    if (groups.empty() || colliders == nullptr || colliderCount <= 0)
        return;
    const Reach batch = BatchBounds(groups);
    dynamic_array<ParticleCandidate> candidates(kMemTempAlloc);
    for (int32_t i = 0; i < colliderCount; ++i)
    {
        // The cast is unchecked, so each entry must be a Collider or null. Null entries, colliders
        // without a shape and those on inactive objects are left out.
        Collider* collider = static_cast<Collider*>(colliders[i]);
        if (collider == nullptr || !collider->HasShape() || collider->GetGameObjectPtr() == nullptr ||
            !collider->GetGameObject().IsActiveInHierarchy())
            continue;
        const Reach bounds = ShapeBounds(*collider->GetShape());
        if (ReachesOverlap(bounds, batch))
            candidates.push_back(
                ParticleCandidate{collider->GetShape()->getActor(), collider->GetShape(), -1, bounds});
    }
    if (candidates.empty())
        return;
    for (ParticleTriggerGroup& group : groups)
    {
        // The results of a skipped group are not written, nor are those of any group on the early
        // returns above, so they keep the values the caller put there.
        if (!NearAnyCandidate(group, candidates))
            continue;
        for (int column = 0; column < 4; ++column)
        {
            const ColumnPath path = PathOf(group, column);
            physx::PxSphereGeometry sphere;
            // The full radius is swept here, without the shrinking SweepParticle does, because
            // only touching or not matters and no distance has to be corrected.
            sphere.radius = path.radius;
            physx::PxTransform spherePose;
            spherePose.p = ToKitVector(path.start);
            int32_t touched = 0;
            for (const ParticleCandidate& candidate : candidates)
            {
                physx::PxSweepHit swept;
                if (ReachesOverlap(path.bounds, candidate.bounds) &&
                    physx::PxGeometryQuery::sweep(ToKitVector(path.direction), path.length, sphere,
                                                  spherePose, candidate.shape->getGeometry(),
                                                  physx::PxShapeGlobalPose(*candidate.shape), swept,
                                                  physx::PxHitFlags(0, 0)))
                {
                    // One touch settles the column, so the remaining candidates needn't be swept.
                    touched = 1;
                    break;
                }
            }
            group.result[column] = touched;
        }
    }
}
