#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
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

// The physics scene as queries see it; the kit's scene answers unless another is set.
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

// Receives every collider a box overlap finds.
class PhysicsOverlapCollector
{
public:
    virtual ~PhysicsOverlapCollector() = default;
    virtual void Collect(Collider* collider) = 0;
};

// The physics kit's scene through the engine's cast filter; nothing is hit while no kit scene exists.
class KitSceneQueries : public PhysicsSceneQueries
{
public:
    KitSceneQueries();
    bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RaycastHit& hit) override;
    void RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                    dynamic_array<RaycastHit>& hits) override;
    bool RaycastTest(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers);
    // Every collider whose shape touches the box, whatever its layer or trigger flag.
    void OverlapBox(const Vector3f& center, const Quaternionf& rotation, const Vector3f& halfExtents,
                    PhysicsOverlapCollector& collector);
};

// The scene queries of the physics manager: closest hit, every hit, any hit, closest points and box
// overlaps.
class PhysicsQuery
{
public:
    PhysicsQuery();

    bool Raycast(const PhysicsRay& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                 QueryTriggerInteraction triggers) const;
    // Every hit in the physics manager's reusable list, cleared first.
    const dynamic_array<RaycastHit>& RaycastAll(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                                                QueryTriggerInteraction triggers);
    bool RaycastTest(const PhysicsRay& ray, float maxDistance, int32_t layerMask,
                     QueryTriggerInteraction triggers) const;
    // Nearest point on the collider's shape; the point itself when it lies inside or there is no shape.
    // Other than box, sphere, capsule or convex mesh colliders are reported.
    Vector3f ClosestPoint(const Collider& collider, const Vector3f& point) const;

    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    // Every collider touching the box; layer mask and triggers do not filter.
    void OverlapBoxCollect(const Vector3f& center, const Quaternionf& rotation, const Vector3f& halfExtents,
                           uint32_t layerMask, QueryTriggerInteraction triggers,
                           PhysicsOverlapCollector& collector);
    // The result list used without a physics manager goes with the kit.
    void ReleaseBuffers() { m_Hits.clear_dealloc(); }
    // Null returns to the kit's scene.
    void SetScene(PhysicsSceneQueries* scene);

private:
    bool HitsTriggers(QueryTriggerInteraction triggers) const;

    KitSceneQueries m_KitScene;
    PhysicsSceneQueries* m_Scene;
    bool m_QueriesHitTriggers;
    dynamic_array<RaycastHit> m_Hits;
};

PhysicsQuery& GetPhysicsQuery();
