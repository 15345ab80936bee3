#include "Runtime/Physics/Queries/PhysXRaycast.h"

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics/Bodies/Rigidbody.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

bool PhysXRaycast::Raycast(const Ray& ray, uint32_t layerMask, float distance, Hit& hit)
{
    RaycastHit found;
    if (!GetPhysicsQuery().Raycast(PhysicsRay{ray.origin, ray.direction}, distance, found,
                                   static_cast<int32_t>(layerMask), kQueryTriggerIgnore))
        return false;
    hit.point = found.point;
    hit.normal = found.normal;
    hit.distance = found.distance;
    hit.collider = found.collider;
    return true;
}

Object* PhysXRaycast::GetHitObject(const Hit& hit)
{
    const Collider* collider = static_cast<const Collider*>(hit.collider);
    if (collider == nullptr)
        return nullptr;
    if (Rigidbody* body = collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}
