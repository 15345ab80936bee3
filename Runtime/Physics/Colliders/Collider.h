#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

class PhysicMaterial;
class Rigidbody;
namespace physx
{
class PxShape;
}
struct PhysicsRay;
struct RaycastHit;

// The base of every collider kind: material, trigger and enabled flags and the contact offset. A
// collider takes part in contacts and queries through its shape in the physics scene; until colliders
// place kit shapes, box, sphere and capsule colliders answer bounds, closest points and ray casts from
// their primitives (PrimitiveShapes.h), the others take their shapeless paths.
class Collider : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Collider, Component)
public:
    Collider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider() override;

    // Awake colliders are in the primitive scene.
    void PostLoad(PostLoadMode mode) override;

    bool GetEnabled() const override { return m_Enabled != 0; }
    // A change adds the collider to the physics scene or takes it out.
    void SetEnabled(bool enabled) override;
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger != 0; }
    // The body the shape's actor carries; null without a shape.
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual bool SupportsMaterial() const { return true; }

    bool HasShape() const { return m_Shape != nullptr; }
    physx::PxShape* GetShape() const { return m_Shape; }
    // The kit shape that stands for the collider in the physics scene; its user data names the collider.
    void SetShape(physx::PxShape* shape) { m_Shape = shape; }
    // Pairs of this collider and the other make no contacts and no trigger messages.
    void IgnoreCollision(const Collider& other, bool ignore);
    bool IsIgnoringCollisionWith(const Collider& other) const;
    // World box of the primitive; without one, the transform's position and no extent.
    AABB GetBounds() const;
    float GetContactOffset() const { return m_ContactOffset; }
    // 0 or less is reported and ignored; a shapeless collider keeps its offset.
    void SetContactOffset(float offset);
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    PhysicMaterial* GetMaterial() const;
    void SetMaterial(int32_t materialInstanceID);
    // Nearest point of the world bounds.
    Vector3f ClosestPointOnBounds(const Vector3f& position) const;
    // This collider alone, whatever its layer or trigger flag; false without a primitive.
    bool Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const;

protected:
    PPtr<PhysicMaterial> m_Material;
    uint8_t m_IsTrigger;
    uint8_t m_Enabled;
    float m_ContactOffset;
    physx::PxShape* m_Shape;
    // Instance IDs, so that a destroyed collider leaves nothing dangling.
    dynamic_array<int32_t> m_IgnoredColliders;
};
