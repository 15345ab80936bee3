#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// The wrappers of the physics system's engine objects and the scene queries. Their members come with
// the scripts that use them; the engine calls reach them through the internal calls.

namespace PlimoEngine
{
class Collider : public Component
{
    PLIMO_CLASS(Collider, Component)
};

class BoxCollider : public Collider
{
    PLIMO_CLASS(BoxCollider, Collider)
};

class SphereCollider : public Collider
{
    PLIMO_CLASS(SphereCollider, Collider)
};

class CapsuleCollider : public Collider
{
    PLIMO_CLASS(CapsuleCollider, Collider)
};

class MeshCollider : public Collider
{
    PLIMO_CLASS(MeshCollider, Collider)
};

class Rigidbody : public Component
{
    PLIMO_CLASS(Rigidbody, Component)
};

class PhysicMaterial : public Object
{
    PLIMO_CLASS(PhysicMaterial, Object)
};

class Physics : public System::Object
{
    PLIMO_CLASS(Physics, System::Object)
public:
    // Whether anything on the layers lies along the ray within maxDistance, triggers as the settings say.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    // Every hit along the ray within maxDistance.
    static brenic::Ref<brenic::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction,
                                                             float maxDistance, int32_t layerMask);
};
} // namespace PlimoEngine
