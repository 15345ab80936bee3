/*
 * Answers the raycast interface by passing each ray to the shared PhysicsQuery and converting its
 * hits into the interface's own struct. GetHitGameObject later resolves such a hit to an object
 * through the collider stored in it.
 */
#include "Runtime/Physics/Queries/PhysXRaycast.h"

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Physics/Bodies/Rigidbody.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

namespace
{
IRaycast::Hit ToInterfaceHit(const RaycastHit& found)
{
    IRaycast::Hit hit;
    hit.point = found.point;
    hit.normal = found.normal;
    hit.distance = found.distance;
    hit.collider = found.collider;
    return hit;
}
} // namespace

bool PhysXRaycast::RaycastClosest(const Ray& ray, float maxDistance, uint32_t layerMask,
                                  int32_t triggerInteraction, Hit& hit)
{
    // A local result keeps the caller's hit untouched when nothing is struck.
    RaycastHit found;
    if (!GetPhysicsQuery().Raycast(PhysicsRay{ray.origin, ray.direction}, maxDistance, found,
                                   static_cast<int32_t>(layerMask),
                                   QueryTriggerInteraction(triggerInteraction)))
        return false;
    hit = ToInterfaceHit(found);
    return true;
}

void PhysXRaycast::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                              int32_t triggerInteraction, dynamic_array<Hit>& hits)
{
    // This refers to a shared list that the next RaycastAll clears, so the hits are copied out at
    // once. They are appended to what the caller's list already holds.
    const dynamic_array<RaycastHit>& found = GetPhysicsQuery().RaycastAll(
        PhysicsRay{ray.origin, ray.direction}, maxDistance, static_cast<int32_t>(layerMask),
        QueryTriggerInteraction(triggerInteraction));
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(ToInterfaceHit(hit));
}

Object* PhysXRaycast::GetHitGameObject(const Hit& hit)
{
    const Collider* collider = static_cast<const Collider*>(hit.collider);
    if (collider == nullptr)
        return nullptr;
    // The body's object takes precedence, so a hit on a collider attached to a body on another
    // object resolves to the object with the body.
    if (Rigidbody* body = collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}
