/*
 * Places box, sphere and capsule colliders in the world and answers ray, bounds and closest-point
 * queries on them through the kit's geometry queries. GetPrimitiveShape reads the collider and its
 * transform once and returns a self-contained value, so a later change to either needs a new call.
 * The three query functions pass that value through ToKitGeometry, whose false result for a shape
 * without a kind sends each of them to its fallback. No state is kept between calls.
 */
#include "Runtime/Physics/Colliders/PrimitiveShapes.h"

#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // With u the vector part and t twice Cross(u, v), v + t * w + Cross(u, t) is the rotated
    // vector, but only for a quaternion of unit length.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Vector3f Scaled(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

Vector3f Absolute(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f FromKit(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The primitive as the kit's geometry and pose; false without one.
bool ToKitGeometry(const PrimitiveShape& shape, physx::PxGeometryHolder& geometry, physx::PxTransform& pose)
{
    // The pose is filled in even when false comes back; the geometry is not, so callers must test
    // the result first.
    pose.p = ToKit(shape.center);
    pose.q.x = shape.rotation.x;
    pose.q.y = shape.rotation.y;
    pose.q.z = shape.rotation.z;
    pose.q.w = shape.rotation.w;
    switch (shape.kind)
    {
    case PrimitiveShape::kBox:
    {
        physx::PxBoxGeometry box;
        box.halfExtents = ToKit(shape.halfExtents);
        geometry = physx::PxGeometryHolder::of(box);
        return true;
    }
    case PrimitiveShape::kSphere:
    {
        physx::PxSphereGeometry sphere;
        sphere.radius = shape.radius;
        geometry = physx::PxGeometryHolder::of(sphere);
        return true;
    }
    case PrimitiveShape::kCapsule:
    {
        physx::PxCapsuleGeometry capsule;
        capsule.radius = shape.radius;
        capsule.halfHeight = shape.halfHeight;
        geometry = physx::PxGeometryHolder::of(capsule);
        return true;
    }
    default:
        return false;
    }
}

// The kit's capsules lie along x; the collider's direction names the axis its own capsule lies along.
Quaternionf CapsuleAxisTurn(int32_t direction)
{
    // Sine and cosine of 45 degrees, half of a quarter turn. Direction 1 turns about z and takes
    // (1, 0, 0) to (0, 1, 0); direction 2 turns by minus 90 degrees about y and takes it to (0, 0,
    // 1).
    const float half = std::sqrt(0.5f);
    if (direction == 1)
        return Quaternionf(0, 0, half, half);
    if (direction == 2)
        return Quaternionf(0, -half, 0, half);
    return Quaternionf::Identity();
}
} // namespace

PrimitiveShape GetPrimitiveShape(const Collider& collider)
{
    PrimitiveShape shape{PrimitiveShape::kNone, Vector3f(0, 0, 0), Quaternionf::Identity(), Vector3f(0, 0, 0),
                         0.0f};
    // Without a game object or transform these values stay: origin, no rotation, unit scale.
    Vector3f position(0, 0, 0);
    Vector3f scale(1, 1, 1);
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (Transform* transform =
            gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr)
    {
        transform->GetPositionAndRotation(position, shape.rotation);
        scale = transform->GetWorldScaleLossy();
    }
    if (collider.Is<BoxCollider>())
    {
        const BoxCollider& box = static_cast<const BoxCollider&>(collider);
        shape.kind = PrimitiveShape::kBox;
        // The centre is scaled in local space, then turned, then moved; scaling after the turn
        // would stretch along world axes.
        shape.center = position + Rotate(shape.rotation, Scaled(box.GetCenter(), scale));
        // A mirrored scale must not give negative extents: size 2 under scale -3 gives a half
        // extent of 3.
        shape.halfExtents = Absolute(Scaled(box.GetSize(), scale)) * 0.5f;
    }
    else if (collider.Is<SphereCollider>())
    {
        const SphereCollider& sphere = static_cast<const SphereCollider&>(collider);
        const Vector3f magnitude = Absolute(scale);
        shape.kind = PrimitiveShape::kSphere;
        shape.center = position + Rotate(shape.rotation, Scaled(sphere.GetCenter(), scale));
        // A sphere stays a sphere under uneven scale, so the largest component counts: radius 0.5
        // under scale (1, -4, 2) becomes 2.
        shape.radius =
            std::fabs(sphere.GetRadius()) * std::max(magnitude.x, std::max(magnitude.y, magnitude.z));
    }
    else if (collider.Is<CapsuleCollider>())
    {
        const CapsuleCollider& capsule = static_cast<const CapsuleCollider&>(collider);
        const Vector3f magnitude = Absolute(scale);
        const int axis = std::clamp(capsule.GetDirection(), 0, 2);
        // The radius follows the larger scale across the axis, the height the scale along it.
        // Direction 1, radius 0.5, height 2 and scale (2, 3, 1) give across 2, radius 1, full
        // height 6, a straight part of 6 - 2 = 4 and halfHeight 2.
        const float across = std::max(magnitude[(axis + 1) % 3], magnitude[(axis + 2) % 3]);
        const float radius = std::max(std::fabs(capsule.GetRadius()) * across, 1e-5f);
        // The caps take one radius at each end. When they use up the height, the straight part
        // stops at 1e-5, because PhysX needs a positive half height.
        const float straight = std::max(
            std::max(std::fabs(capsule.GetHeight() * magnitude[axis]), 1e-5f) - 2.0f * radius, 1e-5f);
        shape.kind = PrimitiveShape::kCapsule;
        shape.center = position + Rotate(shape.rotation, Scaled(capsule.GetCenter(), scale));
        // Must follow the centre, which needs the object's own rotation. The turn stands on the
        // right so that it applies first.
        shape.rotation = shape.rotation * CapsuleAxisTurn(axis);
        shape.radius = radius;
        shape.halfHeight = straight * 0.5f;
    }
    else
        shape.center = position;
    return shape;
}

bool RaycastPrimitive(const PrimitiveShape& shape, const PhysicsRay& ray, float maxDistance, RaycastHit& hit)
{
    physx::PxGeometryHolder geometry;
    physx::PxTransform pose;
    physx::PxGeomRaycastHit found;
    // On a miss, or without a kind, hit keeps its old contents.
    if (!ToKitGeometry(shape, geometry, pose) ||
        !physx::PxGeometryQuery::raycast(ToKit(ray.origin), ToKit(ray.direction), geometry, pose, maxDistance,
                                         found))
        return false;
    hit.point = FromKit(found.position);
    hit.normal = FromKit(found.normal);
    hit.distance = found.distance;
    hit.faceID = 0;
    hit.uv = Vector2f(0, 0);
    return true;
}

AABB GetPrimitiveBounds(const PrimitiveShape& shape)
{
    physx::PxGeometryHolder geometry;
    physx::PxTransform pose;
    if (!ToKitGeometry(shape, geometry, pose))
        return AABB(shape.center, Vector3f(0, 0, 0));
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(geometry, pose);
    const Vector3f min = FromKit(bounds.minimum);
    const Vector3f max = FromKit(bounds.maximum);
    // Kit bounds from 1 to 5 on an axis give centre 3 and extent 2.
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

Vector3f ClosestPointOnPrimitive(const PrimitiveShape& shape, const Vector3f& point)
{
    physx::PxGeometryHolder geometry;
    physx::PxTransform pose;
    if (!ToKitGeometry(shape, geometry, pose))
        return point;
    return FromKit(physx::PxGeometryQuery::closestPoint(ToKit(point), geometry, pose));
}
