/*
 * Answers ray casts by walking a flat list of collider pointers and testing each collider that
 * passes the filter as a primitive shape. The filter reads layer, trigger flag and active state at
 * cast time, so a change to them needs no second registration. The list holds bare pointers, so a
 * collider must be removed before it is freed.
 */
#include "Runtime/Physics/Scene/PrimitiveScene.h"

#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Colliders/PrimitiveShapes.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>

PrimitiveScene::PrimitiveScene() : m_Colliders(kMemPhysics)
{
}

void PrimitiveScene::Add(Collider& collider)
{
    if (std::find(m_Colliders.begin(), m_Colliders.end(), &collider) == m_Colliders.end())
        m_Colliders.push_back(&collider);
}

void PrimitiveScene::Remove(Collider& collider)
{
    // The last pointer fills the gap, which avoids shifting but changes the order that RaycastAll
    // reports in.
    Collider** found = std::find(m_Colliders.begin(), m_Colliders.end(), &collider);
    if (found == m_Colliders.end())
        return;
    *found = m_Colliders.back();
    m_Colliders.pop_back();
}

bool PrimitiveScene::Takes(const Collider& collider, uint32_t layerMask, bool hitTriggers) const
{
    const GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !collider.GetEnabled())
        return false;
    if (collider.GetIsTrigger() && !hitTriggers)
        return false;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    return gameObject->GetLayer() < 32 && (layerMask & (1u << gameObject->GetLayer())) != 0;
}

bool PrimitiveScene::Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                             RaycastHit& hit)
{
    bool found = false;
    // Shrinks with each accepted hit: from 100, hits at 8 and then 5 leave a limit of 5.
    float nearest = maxDistance;
    for (Collider* collider : m_Colliders)
    {
        if (!Takes(*collider, layerMask, hitTriggers))
            continue;
        // A separate record keeps the caller's hit untouched when nothing is found.
        RaycastHit candidate;
        if (!RaycastPrimitive(GetPrimitiveShape(*collider), ray, nearest, candidate))
            continue;
        candidate.collider = collider;
        hit = candidate;
        nearest = candidate.distance;
        found = true;
    }
    return found;
}

void PrimitiveScene::RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask,
                                bool hitTriggers, dynamic_array<RaycastHit>& hits)
{
    for (Collider* collider : m_Colliders)
    {
        if (!Takes(*collider, layerMask, hitTriggers))
            continue;
        RaycastHit hit;
        if (!RaycastPrimitive(GetPrimitiveShape(*collider), ray, maxDistance, hit))
            continue;
        hit.collider = collider;
        hits.push_back(hit);
    }
}

PrimitiveScene& GetPrimitiveScene()
{
    static PrimitiveScene scene;
    return scene;
}
