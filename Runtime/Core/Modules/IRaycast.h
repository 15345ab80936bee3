#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;
struct Ray;

// The interface through which engine code reaches ray casts of the physics integration; null when the module
// is absent.
class IRaycast
{
public:
    // The nearest hit, with the native collider hit.
    struct Hit
    {
        Vector3f point;
        Vector3f normal;
        float distance;
        Object* collider;
    };

    virtual ~IRaycast() = default;
    // The ray's direction is a unit vector; triggers are not hit. True when something within the distance
    // on one of the mask's layers is hit.
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, float distance, Hit& hit) = 0;
    // The game object the hit belongs to: its collider's rigid body's, else the collider's; null without one.
    virtual Object* GetHitObject(const Hit& hit) = 0;
};
