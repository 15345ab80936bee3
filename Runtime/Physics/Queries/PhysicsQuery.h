#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Collider;

// A ray with a unit direction, laid out as the managed Ray.
struct PhysicsRay
{
    Vector3f origin;
    Vector3f direction;
};

// What a ray cast reports, laid out as the managed RaycastHit; the collider is the native collider
// until the hit goes to managed code.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f uv;
    Collider* collider;
};
static_assert(sizeof(RaycastHit) == 48);

// Whether queries hit triggers: 0 as the physics settings say, 1 never, 2 always.
enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// The physics scene as queries see it; the physics kit's scene implements it.
class PhysicsSceneQueries
{
public:
    virtual ~PhysicsSceneQueries() = default;
    // The nearest hit within maxDistance of a collider on a layer of the mask.
    virtual bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                         RaycastHit& hit) = 0;
    // Every hit, appended to hits.
    virtual void RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                            dynamic_array<RaycastHit>& hits) = 0;
};

// The scene queries of the physics manager. Until colliders have kit shapes, unless a scene is set, the
// queries cast against the colliders' box, sphere and capsule primitives.
class PhysicsQuery
{
public:
    PhysicsQuery();

    bool Raycast(const PhysicsRay& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                 QueryTriggerInteraction triggers) const;
    // Every hit in the query's reusable list, cleared first.
    const dynamic_array<RaycastHit>& RaycastAll(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                                                QueryTriggerInteraction triggers);
    bool RaycastTest(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                     QueryTriggerInteraction triggers) const;
    // Nearest point on the collider's shape; the point itself when it lies inside or there is no shape.
    // Other than box, sphere, capsule or convex mesh colliders are reported.
    Vector3f ClosestPoint(const Collider& collider, const Vector3f& point) const;

    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    // Null returns to the primitive scene.
    void SetScene(PhysicsSceneQueries* scene);

private:
    bool HitsTriggers(QueryTriggerInteraction triggers) const;

    PhysicsSceneQueries* m_Scene;
    bool m_QueriesHitTriggers;
    dynamic_array<RaycastHit> m_Hits;
};

PhysicsQuery& GetPhysicsQuery();
