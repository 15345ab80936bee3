#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Colliders/PrimitiveShapes.h"
#include "Runtime/Physics/Scene/PrimitiveScene.h"

PhysicsQuery::PhysicsQuery() : m_Scene(&GetPrimitiveScene()), m_QueriesHitTriggers(true), m_Hits(kMemPhysics)
{
}

void PhysicsQuery::SetScene(PhysicsSceneQueries* scene)
{
    m_Scene = scene != nullptr ? scene : &GetPrimitiveScene();
}

bool PhysicsQuery::HitsTriggers(QueryTriggerInteraction triggers) const
{
    return triggers == kQueryTriggerUseGlobal ? m_QueriesHitTriggers : triggers == kQueryTriggerCollide;
}

bool PhysicsQuery::Raycast(const PhysicsRay& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                           QueryTriggerInteraction triggers) const
{
    return m_Scene->Raycast(ray, maxDistance, uint32_t(layerMask), HitsTriggers(triggers), hit);
}

const dynamic_array<RaycastHit>& PhysicsQuery::RaycastAll(const PhysicsRay& ray, float maxDistance,
                                                          int32_t layerMask, QueryTriggerInteraction triggers)
{
    m_Hits.clear();
    m_Scene->RaycastAll(ray, maxDistance, uint32_t(layerMask), HitsTriggers(triggers), m_Hits);
    return m_Hits;
}

bool PhysicsQuery::RaycastTest(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction triggers) const
{
    RaycastHit hit;
    return Raycast(ray, maxDistance, hit, layerMask, triggers);
}

Vector3f PhysicsQuery::ClosestPoint(const Collider& collider, const Vector3f& point) const
{
    const MeshCollider* mesh =
        collider.Is<MeshCollider>() ? static_cast<const MeshCollider*>(&collider) : nullptr;
    const bool supported = collider.Is<BoxCollider>() || collider.Is<SphereCollider>() ||
                           collider.Is<CapsuleCollider>() || (mesh != nullptr && mesh->GetConvex());
    if (!supported)
    {
        LogReport(
            kLogModeWarning, collider.GetInstanceID(),
            "Physics.ClosestPoint can only be used with a BoxCollider, SphereCollider, CapsuleCollider and a "
            "convex MeshCollider.");
        return point;
    }
    // Capsules and convex meshes have no primitive yet: nothing to be nearer to.
    return ClosestPointOnPrimitive(GetPrimitiveShape(collider), point);
}

PhysicsQuery& GetPhysicsQuery()
{
    static PhysicsQuery query;
    return query;
}
