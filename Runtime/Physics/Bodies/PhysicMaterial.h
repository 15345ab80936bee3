#pragma once

#include "Runtime/SceneGraph/Tags/NamedObject.h"

class Collider;

// Friction and bounce of the surfaces that use it. A collider that asks for its own material gets one
// it owns: a copy of a shared one, or a default instance.
class PhysicMaterial : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
public:
    PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    // The collider's own material: a new "Default (Instance)" without one, a copy owned by the collider
    // of a material it does not own, else the material itself. Null when no material can be made.
    static PhysicMaterial* GetInstanceForCollider(PhysicMaterial* material, const Collider& collider);

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float friction) { m_DynamicFriction = friction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int32_t GetOwnerInstanceID() const { return m_Owner; }

private:
    static PhysicMaterial* Create(const char* name, int32_t owner);

    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    int32_t m_Owner;
};
