/*
 * Runs raycasts, box overlaps and closest-point lookups against the physics scene. PhysicsQuery is
 * the front: it settles the trigger setting and forwards rays to m_Scene, which is its own
 * KitSceneQueries unless SetScene installed another. KitSceneQueries builds a CastFilter and the
 * query flags, calls the kit and converts the hits back. Overlaps and closest points don't go
 * through an installed scene. RaycastAll returns a reused list, so its result must be read or
 * copied before the next such call.
 */
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Queries/CastFilter.h"

#include <cfloat>

namespace
{
// The number of touches the kit can hold before it hands them to processTouches; it doesn't limit
// the size of the result.
constexpr uint32_t kTouchBufferSize = 128;

physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f FromKit(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

RaycastHit FillRaycastHit(const physx::PxRaycastHit& hit)
{
    RaycastHit out;
    // The cast is unchecked: a shape's userData has to be its Collider.
    out.collider = static_cast<Collider*>(hit.shape->userData);
    out.point = FromKit(hit.position);
    out.normal = FromKit(hit.normal);
    out.distance = hit.distance;
    // The source triangle of a mesh, else 0xFFFFFFFF.
    out.faceID = hit.faceIndex;
    out.uv = Vector2f(hit.u, hit.v);
    return out;
}

physx::PxHitFlags HitFlags()
{
    physx::PxHitFlags flags(physx::PxHitFlag::eDEFAULT, 0);
    flags |= physx::PxHitFlag::eUV;
    // The backface setting is read anew for each query, and without a manager back faces stay off.
    if (const PhysicsManager* manager = FindPhysicsManager())
        if (manager->GetQueriesHitBackfaces())
            flags |= physx::PxHitFlag::eMESH_BOTH_SIDES;
    return flags;
}

// Both filter flags are needed for CastFilter's two callbacks to run. eANY_HIT lets the kit stop
// at the first accepted hit instead of looking for the nearest.
physx::PxQueryFilterData FilterData(bool anyHit)
{
    physx::PxQueryFilterData data(physx::PxQueryFlags(physx::PxQueryFlag::eSTATIC) |
                                  physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER |
                                  physx::PxQueryFlag::ePOSTFILTER);
    if (anyHit)
        data.flags |= physx::PxQueryFlag::eANY_HIT;
    return data;
}

float KitDistance(float maxDistance)
{
    // Infinity, the usual way to ask for an unlimited ray, becomes the largest finite float;
    // ordinary lengths pass unchanged.
    return maxDistance > FLT_MAX ? FLT_MAX : maxDistance;
}

// Appends every batch of touches to the result list, however many there are.
struct RaycastCallback : physx::PxHitCallback<physx::PxRaycastHit>
{
    RaycastCallback(physx::PxRaycastHit* buffer, dynamic_array<RaycastHit>& out)
        : physx::PxHitCallback<physx::PxRaycastHit>(buffer, kTouchBufferSize), hits(out)
    {
    }
    bool processTouches(const physx::PxRaycastHit* buffer, physx::PxU32 count) override
    {
        hits.reserve(hits.size() + count);
        for (physx::PxU32 i = 0; i < count; ++i)
            hits.push_back(FillRaycastHit(buffer[i]));
        // True asks the kit to go on; false would end the query after the first batch. With a
        // buffer of 128, 300 touches can arrive as 128, 128 and 44.
        return true;
    }
    dynamic_array<RaycastHit>& hits;
};

// Hands each overlapping shape's collider on and records nothing, so that every shape is visited.
class PostFilteredUserCollector : public CastFilter
{
public:
    // No ignored actor, a full layer mask and triggers allowed, so the base class's settings hold
    // nothing back.
    explicit PostFilteredUserCollector(PhysicsOverlapCollector& collector)
        : CastFilter(nullptr, false, 0xFFFFFFFFu, true), m_Collector(collector)
    {
    }
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData&, const physx::PxQueryHit& hit) override
    {
        m_Collector.Collect(static_cast<Collider*>(hit.shape->userData));
        // Rejecting the hit after passing it on keeps the one-element buffer from filling and
        // ending the overlap early.
        return physx::PxQueryHitType::eNONE;
    }

private:
    PhysicsOverlapCollector& m_Collector;
};

} // namespace

KitSceneQueries::KitSceneQueries() = default;

bool KitSceneQueries::Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                              RaycastHit& hit)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    // Hits count as blocking here, so the kit keeps just the nearest one. RaycastAll passes false
    // instead, which makes each hit a touch and lets the ray go on through.
    CastFilter filter(nullptr, true, layerMask, hitTriggers);
    physx::PxRaycastBuffer found;
    found.block.distance = FLT_MAX;
    if (!scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), found, HitFlags(),
                        FilterData(false), &filter) ||
        !found.hasBlock)
        return false;
    hit = FillRaycastHit(found.block);
    return true;
}

void KitSceneQueries::RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask,
                                 bool hitTriggers, dynamic_array<RaycastHit>& hits)
{
    physx::PxScene* scene = GetPhysicsScene();
    PhysicsManager* manager = FindPhysicsManager();
    if (scene == nullptr || manager == nullptr)
        return;
    CastFilter filter(nullptr, false, layerMask, hitTriggers);
    // The manager's kit hit array is the touch buffer, flushed into the result list whenever it fills.
    dynamic_array<physx::PxRaycastHit>& touches = manager->GetQueryBuffers().raycastHits;
    // The entries may stay uninitialized because the callback reads only as many as the kit says
    // it has written.
    touches.resize_uninitialized(kTouchBufferSize);
    RaycastCallback callback(touches.data(), hits);
    scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), callback, HitFlags(),
                   FilterData(false), &filter);
}

bool KitSceneQueries::RaycastTest(const PhysicsRay& ray, float maxDistance, uint32_t layerMask,
                                  bool hitTriggers)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    // Any blocking hit answers the question, so together with eANY_HIT the search needn't find the
    // nearest.
    CastFilter filter(nullptr, true, layerMask, hitTriggers);
    physx::PxRaycastBuffer found;
    return scene->raycast(ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), found,
                          physx::PxHitFlags(), FilterData(true), &filter) &&
           found.hasBlock;
}

void KitSceneQueries::OverlapBox(const Vector3f& center, const Quaternionf& rotation,
                                 const Vector3f& halfExtents, PhysicsOverlapCollector& collector)
{
    physx::PxScene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    physx::PxBoxGeometry box;
    box.halfExtents = ToKit(halfExtents);
    physx::PxTransform pose;
    pose.p = ToKit(center);
    pose.q.x = rotation.x;
    pose.q.y = rotation.y;
    pose.q.z = rotation.z;
    pose.q.w = rotation.w;
    PostFilteredUserCollector filter(collector);
    physx::PxOverlapBufferN<1> found;
    // Post-filter only: neither the layer mask nor the trigger setting filters an overlap.
    scene->overlap(box, pose, found,
                   physx::PxQueryFilterData(physx::PxQueryFlags(physx::PxQueryFlag::eSTATIC) |
                                            physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePOSTFILTER),
                   &filter);
}

// m_Scene points at a member of this same object, so a plain copy would keep using the first
// object's kit scene.
PhysicsQuery::PhysicsQuery() : m_Scene(&m_KitScene), m_QueriesHitTriggers(true), m_Hits(kMemPhysics)
{
}

void PhysicsQuery::SetScene(PhysicsSceneQueries* scene)
{
    // Null brings back the built-in scene. An installed one is neither copied nor deleted here, so
    // it must stay alive until it is replaced.
    m_Scene = scene != nullptr ? scene : &m_KitScene;
}

bool PhysicsQuery::HitsTriggers(QueryTriggerInteraction triggers) const
{
    // Values other than 0..2 ignore triggers.
    return triggers == kQueryTriggerUseGlobal ? m_QueriesHitTriggers : triggers == kQueryTriggerCollide;
}

bool PhysicsQuery::Raycast(const PhysicsRay& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                           QueryTriggerInteraction triggers) const
{
    // The cast keeps the bits, so a mask of -1 becomes 0xFFFFFFFF and takes in all 32 layers.
    return m_Scene->Raycast(ray, maxDistance, uint32_t(layerMask), HitsTriggers(triggers), hit);
}

const dynamic_array<RaycastHit>& PhysicsQuery::RaycastAll(const PhysicsRay& ray, float maxDistance,
                                                          int32_t layerMask, QueryTriggerInteraction triggers)
{
    // The manager's hit list; a scene a test installs may run without a manager, on the query's own.
    PhysicsManager* manager = FindPhysicsManager();
    dynamic_array<RaycastHit>& hits = manager != nullptr ? manager->GetQueryBuffers().hits : m_Hits;
    // The scene's RaycastAll appends, so without this the hits of the previous call would come
    // back too.
    hits.clear();
    m_Scene->RaycastAll(ray, maxDistance, uint32_t(layerMask), HitsTriggers(triggers), hits);
    return hits;
}

bool PhysicsQuery::RaycastTest(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction triggers) const
{
    // The shortcut is used only for the built-in scene; an installed one answers through a full
    // Raycast whose hit is dropped.
    if (m_Scene == &m_KitScene)
        return const_cast<KitSceneQueries&>(m_KitScene)
            .RaycastTest(ray, maxDistance, uint32_t(layerMask), HitsTriggers(triggers));
    RaycastHit hit;
    return Raycast(ray, maxDistance, hit, layerMask, triggers);
}

void PhysicsQuery::OverlapBoxCollect(const Vector3f& center, const Quaternionf& rotation,
                                     const Vector3f& halfExtents, uint32_t, QueryTriggerInteraction,
                                     PhysicsOverlapCollector& collector)
{
    // The layer mask and trigger arguments are left unnamed because they have no effect, and the
    // built-in scene answers even when another is installed.
    m_KitScene.OverlapBox(center, rotation, halfExtents, collector);
}

Vector3f PhysicsQuery::ClosestPoint(const Collider& collider, const Vector3f& point) const
{
    const MeshCollider* mesh =
        collider.Is<MeshCollider>() ? static_cast<const MeshCollider*>(&collider) : nullptr;
    // A mesh that isn't convex can't be measured this way, so the caller gets a warning and its
    // own point back, which looks the same as a point inside the collider.
    if (mesh != nullptr && !mesh->GetConvex())
    {
        LogReport(
            kLogModeWarning, collider.GetInstanceID(),
            "Physics.ClosestPoint can only be used with a BoxCollider, SphereCollider, CapsuleCollider and a "
            "convex MeshCollider.");
        return point;
    }
    const physx::PxShape* shape = collider.GetShape();
    // Without a shape there is nothing to measure against, and the point comes back without a
    // warning.
    if (shape == nullptr)
        return point;
    Vector3f position;
    Quaternionf rotation;
    collider.GetShapeWorldPose(position, rotation);
    physx::PxTransform pose;
    pose.p = ToKit(position);
    pose.q.x = rotation.x;
    pose.q.y = rotation.y;
    pose.q.z = rotation.z;
    pose.q.w = rotation.w;
    physx::PxVec3 closest;
    const float distance =
        physx::PxGeometryQuery::pointDistance(ToKit(point), shape->getGeometry(), pose, &closest);
    // The kit gives zero for a point inside and a negative value when it can't measure; in both
    // cases the input is returned. For an unrotated box of half extent 1 at the origin, (3, 0, 0)
    // gives (1, 0, 0), while (0.5, 0, 0) comes back unchanged.
    return distance > 0.0f ? FromKit(closest) : point;
}

PhysicsQuery& GetPhysicsQuery()
{
    // Built on the first call and shared by all callers, so a scene set through SetScene affects
    // each of them.
    static PhysicsQuery query;
    return query;
}
