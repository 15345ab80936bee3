#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;
struct Ray;

// The interface through which engine code reaches ray casts of the physics integration; null when the module
// is absent.
class IRaycast
{
public:
    // A hit, with the native collider hit.
    struct Hit
    {
        Vector3f point;
        Vector3f normal;
        float distance;
        Object* collider;
    };

    virtual ~IRaycast() = default;
    // The ray's direction is a unit vector; triggerInteraction is 0 (as the physics settings say), 1 (ignore
    // triggers) or 2 (hit them). True when something within the distance on one of the mask's layers is hit.
    virtual bool RaycastClosest(const Ray& ray, float maxDistance, uint32_t layerMask,
                                int32_t triggerInteraction, Hit& hit) = 0;
    // Every hit, appended to hits in the order the scene finds them.
    virtual void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                            dynamic_array<Hit>& hits) = 0;
    // The game object the hit belongs to: its collider's rigid body's, else the collider's; null without one.
    virtual Object* GetHitGameObject(const Hit& hit) = 0;
};
