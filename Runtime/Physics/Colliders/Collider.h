#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

class PhysicMaterial;
class Rigidbody;
class Transform;
namespace physx
{
class PxMaterial;
class PxShape;
struct PxGeometryHolder;
struct PxTransform;
} // namespace physx
struct PhysicsRay;
struct RaycastHit;

// The base of every collider kind. An enabled collider on an active game object owns one kit shape on a
// static actor of its own in the physics scene, placed at its world pose; the shape carries the filter
// words the pair filter and the queries read: layer and contact-report bits, the collider's address
// halves, the actor kind. Concrete kinds supply the geometry and how it follows the scale.
class Collider : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Collider, Component)
public:
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    Collider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Collider() override;
    static void InitializeClass();

    // Releases or creates the shape as the enabled and active state demand.
    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void Deactivate(int mode) override;
    void SupportedMessagesChanged(uint32_t mask) override;
    // A collider added at run time takes its kind's defaults, then fits its object's renderer.
    void ResetDefaults() override;
    void ResetFromContext() override { FitToRendererBounds(); }
    virtual void ResetToDefaults() {}
    virtual void FitToRendererBounds() {}

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The body the shape's actor carries; no collider has one here.
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }

    bool HasShape() const { return m_Shape != nullptr; }
    physx::PxShape* GetShape() const { return m_Shape; }
    // Pairs of this collider and the other make no contacts and no trigger messages.
    void SetIgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoringCollisionWith(const Collider& other) const;
    // World box of the shape; without one, the transform's position and no extent.
    virtual AABB GetWorldBounds() const;
    float GetContactOffset() const { return m_ContactOffset; }
    // Ignored without a shape; 0 or less is reported and ignored.
    void SetContactOffset(float offset);
    int32_t GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    PhysicMaterial* GetMaterial() const;
    void SetMaterial(int32_t materialInstanceID);
    // Nearest point of the world bounds and its squared distance; inside, the position itself and 0.
    Vector3f ClosestPointOnBounds(const Vector3f& position, float* squaredDistance = nullptr) const;
    // This collider alone, whatever its layer or trigger flag; false without a shape or at distance 0.
    bool Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const;
    // The world pose of the shape for closest-point queries: centre offset and axis turn included.
    virtual void GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const;

    // "OnLayersChanged": the filter words take the game object's current layer.
    void RefreshLayerFilterData();
    void RecreateShape();
    void CreateShapeIfNeeded();
    // Scale bit (0x8) rewrites the geometry; any change places the actor again.
    virtual void HandleTransformChanged(uint32_t changeMask);

protected:
    virtual void CreateShape() = 0;
    virtual void ApplyScale() = 0;
    virtual void ReleaseShape();
    virtual void UpdateStaticActorPose();
    // Makes the actor and shape for a prepared geometry; reports and leaves the collider shapeless at the
    // kit's shape limit.
    void CreateActorAndShape(const physx::PxGeometryHolder& geometry);
    void SetStaticActorPose(const Vector3f& position, const Quaternionf& rotation);
    Transform* GetTransformPtr() const;
    physx::PxMaterial* ResolveKitMaterial() const;

    PPtr<PhysicMaterial> m_Material;
    physx::PxShape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
    // Sorted by address, no duplicates.
    dynamic_array<Collider*> m_IgnoredColliders;
    float m_ContactOffset;
};

// The contact-report bits of word0 for a game object's supported-message mask.
uint32_t ColliderContactReportBits(uint32_t supportedMessages);
