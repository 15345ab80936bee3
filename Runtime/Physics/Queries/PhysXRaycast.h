#pragma once

#include "Runtime/Core/Modules/IRaycast.h"

// The raycast interface other subsystems reach physics through, over the physics scene queries;
// installed while physics runs.
class PhysXRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, uint32_t layerMask, float distance, Hit& hit) override;
    Object* GetHitObject(const Hit& hit) override;
};
