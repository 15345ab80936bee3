#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Bounds.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include <cstdint>

// The physics system's engine objects: colliders of each shape, rigid bodies and physic materials. Every
// property is the engine's; a destroyed collider raises NullReferenceException from the engine side.

namespace PlimoEngine
{
class Rigidbody : public Component
{
    PLIMO_CLASS(Rigidbody, Component)
};

class PhysicMaterial : public Object
{
    PLIMO_CLASS(PhysicMaterial, Object)
};

class Collider : public Component
{
    PLIMO_CLASS(Collider, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    brenic::Ref<Rigidbody> get_attachedRigidbody();
    bool get_isTrigger();
    void set_isTrigger(bool value);
    float get_contactOffset();
    void set_contactOffset(float value);
    // The collider's own material: the first read of a shared one makes the engine copy it.
    brenic::Ref<PhysicMaterial> get_material();
    void set_material(brenic::Ref<PhysicMaterial> value);
    brenic::Ref<PhysicMaterial> get_sharedMaterial();
    void set_sharedMaterial(brenic::Ref<PhysicMaterial> value);
    Vector3 ClosestPointOnBounds(Vector3 position);
    Vector3 ClosestPoint(Vector3 position);
    Bounds get_bounds();
    // Against this collider alone.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);

private:
    static bool Internal_Raycast(brenic::Ref<Collider> col, Ray ray, RaycastHit& hitInfo, float maxDistance);

    friend struct brenic::Describe<Collider>;
};

class BoxCollider : public Collider
{
    PLIMO_CLASS(BoxCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    void set_size(Vector3 value);
    // Half the size.
    Vector3 get_extents();
    void set_extents(Vector3 value);
};

class SphereCollider : public Collider
{
    PLIMO_CLASS(SphereCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value);
    float get_radius();
    void set_radius(float value);
};

class CapsuleCollider : public Collider
{
    PLIMO_CLASS(CapsuleCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value);
    float get_radius();
    void set_radius(float value);
    float get_height();
    void set_height(float value);
    // 0 X, 1 Y, 2 Z.
    int32_t get_direction();
    void set_direction(int32_t value);
};

class MeshCollider : public Collider
{
    PLIMO_CLASS(MeshCollider, Collider)
public:
    // The mesh, typed as an engine object until the managed meshes arrive.
    brenic::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(brenic::Ref<Mesh> value);
    bool get_convex();
    void set_convex(bool value);
    bool get_inflateMesh();
    void set_inflateMesh(bool value);
    float get_skinWidth();
    void set_skinWidth(float value);
    // Kept for scripts that still set it: every mesh is smoothed alike, so it always reads true.
    bool get_smoothSphereCollisions() { return true; }
    void set_smoothSphereCollisions(bool) {}
};

// The collider a character moves with.
class CharacterController : public Collider
{
    PLIMO_CLASS(CharacterController, Collider)
};
} // namespace PlimoEngine
