#pragma once

#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

class Collider;
namespace physx
{
class PxMaterial;
}

// Friction and bounce of the surfaces that use it, carried by a kit material of the same values. A
// collider that asks for its own material gets one it owns: a copy of a shared one, or a default instance.
class PhysicMaterial : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
public:
    DECLARE_SERIALIZE_TYPE("PhysicMaterial")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    // Makes the kit material when there is none (reported when the kit refuses one) and gives it the
    // values; the physics manager's default material also updates the kit's material number 0.
    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void ResetDefaults() override;

    // The collider's own material: a new "Default (Instance)" without one, a copy owned by the collider
    // of a material it does not own, else the material itself. Null when no material can be made.
    static PhysicMaterial* InstantiateForCollider(PhysicMaterial* material, const Collider& collider);

    // The five values into the given kit material, or into the own one; the bounciness clamped to [0, 1].
    void ApplyToKitMaterial(physx::PxMaterial* target = nullptr) const;
    void ReleaseKitMaterial();
    physx::PxMaterial* GetKitMaterial() const { return m_KitMaterial; }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float friction) { m_DynamicFriction = friction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float friction) { m_StaticFriction = friction; }
    // Stored as given; only the kit gets it clamped.
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }
    int32_t GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int32_t mode) { m_FrictionCombine = mode; }
    int32_t GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int32_t mode) { m_BounceCombine = mode; }
    int32_t GetOwnerInstanceID() const { return m_Owner; }

private:
    static PhysicMaterial* Create(const char* name, int32_t owner);

    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    physx::PxMaterial* m_KitMaterial;
    int32_t m_Owner;
};
