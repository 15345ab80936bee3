#pragma once

#include "Runtime/Core/Modules/IRaycast.h"

// The raycast interface other subsystems reach physics through, over the physics scene queries;
// installed while physics runs.
class PhysXRaycast : public IRaycast
{
public:
    bool RaycastClosest(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                        Hit& hit) override;
    void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                    dynamic_array<Hit>& hits) override;
    Object* GetHitGameObject(const Hit& hit) override;
};
