#include "Runtime/Physics/Colliders/PrimitiveShapes.h"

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

Vector3f Clamped(const Vector3f& v, const Vector3f& extent)
{
    return Vector3f(std::clamp(v.x, -extent.x, extent.x), std::clamp(v.y, -extent.y, extent.y),
                    std::clamp(v.z, -extent.z, extent.z));
}

bool Inside(const Vector3f& local, const Vector3f& extent)
{
    return std::fabs(local.x) <= extent.x && std::fabs(local.y) <= extent.y && std::fabs(local.z) <= extent.z;
}

bool RaycastBox(const PrimitiveShape& box, const PhysicsRay& ray, float maxDistance, RaycastHit& hit)
{
    const Quaternionf inverse = Conjugate(box.rotation);
    const Vector3f origin = Rotate(inverse, ray.origin - box.center);
    const Vector3f direction = Rotate(inverse, ray.direction);
    if (Inside(origin, box.halfExtents))
    {
        hit.point = ray.origin;
        hit.normal = -ray.direction;
        hit.distance = 0.0f;
        return true;
    }
    float enter = 0.0f;
    float leave = maxDistance;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis];
        const float d = direction[axis];
        const float e = box.halfExtents[axis];
        if (d == 0.0f)
        {
            if (o < -e || o > e)
                return false;
            continue;
        }
        float near = (-e - o) / d;
        float far = (e - o) / d;
        float sign = -1.0f;
        if (near > far)
        {
            std::swap(near, far);
            sign = 1.0f;
        }
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, far);
        if (enter > leave)
            return false;
    }
    if (enterAxis < 0)
        return false;
    Vector3f normal(0, 0, 0);
    normal[enterAxis] = enterSign;
    hit.point = ray.origin + ray.direction * enter;
    hit.normal = Rotate(box.rotation, normal);
    hit.distance = enter;
    return true;
}

bool RaycastSphere(const PrimitiveShape& sphere, const PhysicsRay& ray, float maxDistance, RaycastHit& hit)
{
    const Vector3f offset = ray.origin - sphere.center;
    const float c = Dot(offset, offset) - sphere.radius * sphere.radius;
    if (c <= 0.0f)
    {
        hit.point = ray.origin;
        hit.normal = -ray.direction;
        hit.distance = 0.0f;
        return true;
    }
    const float b = Dot(offset, ray.direction);
    const float discriminant = b * b - c;
    if (b > 0.0f || discriminant < 0.0f)
        return false;
    const float distance = -b - std::sqrt(discriminant);
    if (distance > maxDistance)
        return false;
    hit.point = ray.origin + ray.direction * distance;
    hit.normal = (hit.point - sphere.center) / sphere.radius;
    hit.distance = distance;
    return true;
}
} // namespace

PrimitiveShape GetPrimitiveShape(const Collider& collider)
{
    PrimitiveShape shape{PrimitiveShape::kNone, Vector3f(0, 0, 0), Quaternionf::Identity(), Vector3f(0, 0, 0),
                         0.0f};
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
        shape.center = position + Rotate(shape.rotation, Scaled(box.GetCenter(), scale));
        shape.halfExtents = Absolute(Scaled(box.GetSize(), scale)) * 0.5f;
    }
    else if (collider.Is<SphereCollider>())
    {
        const SphereCollider& sphere = static_cast<const SphereCollider&>(collider);
        const Vector3f magnitude = Absolute(scale);
        shape.kind = PrimitiveShape::kSphere;
        shape.center = position + Rotate(shape.rotation, Scaled(sphere.GetCenter(), scale));
        shape.radius =
            std::fabs(sphere.GetRadius()) * std::max(magnitude.x, std::max(magnitude.y, magnitude.z));
    }
    else
        shape.center = position;
    return shape;
}

bool RaycastPrimitive(const PrimitiveShape& shape, const PhysicsRay& ray, float maxDistance, RaycastHit& hit)
{
    bool found = false;
    if (shape.kind == PrimitiveShape::kBox)
        found = RaycastBox(shape, ray, maxDistance, hit);
    else if (shape.kind == PrimitiveShape::kSphere)
        found = RaycastSphere(shape, ray, maxDistance, hit);
    if (found)
    {
        hit.faceID = 0;
        hit.uv = Vector2f(0, 0);
    }
    return found;
}

AABB GetPrimitiveBounds(const PrimitiveShape& shape)
{
    if (shape.kind == PrimitiveShape::kSphere)
        return AABB(shape.center, Vector3f(shape.radius, shape.radius, shape.radius));
    if (shape.kind != PrimitiveShape::kBox)
        return AABB(shape.center, Vector3f(0, 0, 0));
    // The rotated box's extent along each world axis.
    const Vector3f x = Absolute(Rotate(shape.rotation, Vector3f(shape.halfExtents.x, 0, 0)));
    const Vector3f y = Absolute(Rotate(shape.rotation, Vector3f(0, shape.halfExtents.y, 0)));
    const Vector3f z = Absolute(Rotate(shape.rotation, Vector3f(0, 0, shape.halfExtents.z)));
    return AABB(shape.center, x + y + z);
}

Vector3f ClosestPointOnPrimitive(const PrimitiveShape& shape, const Vector3f& point)
{
    if (shape.kind == PrimitiveShape::kBox)
    {
        const Vector3f local = Rotate(Conjugate(shape.rotation), point - shape.center);
        return shape.center + Rotate(shape.rotation, Clamped(local, shape.halfExtents));
    }
    if (shape.kind == PrimitiveShape::kSphere)
    {
        const Vector3f offset = point - shape.center;
        const float distance = Magnitude(offset);
        if (distance <= shape.radius)
            return point;
        return shape.center + offset * (shape.radius / distance);
    }
    return point;
}
