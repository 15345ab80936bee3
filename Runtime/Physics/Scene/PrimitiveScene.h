#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

class Collider;

// The physics scene the queries use until colliders have kit shapes: every awake collider, cast against
// as its box, sphere or capsule primitive. Disabled colliders, those on inactive game objects and other collider kinds
// are not hit.
class PrimitiveScene : public PhysicsSceneQueries
{
public:
    PrimitiveScene();

    bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RaycastHit& hit) override;
    void RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                    dynamic_array<RaycastHit>& hits) override;

    // Colliders join when they wake and leave when they are destroyed; both are idempotent.
    void Add(Collider& collider);
    void Remove(Collider& collider);

private:
    bool Takes(const Collider& collider, uint32_t layerMask, bool hitTriggers) const;

    dynamic_array<Collider*> m_Colliders;
};

PrimitiveScene& GetPrimitiveScene();
