#include "Runtime/Physics/Bodies/PhysicMaterial.h"

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(PhysicMaterial, 134);

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_DynamicFriction(0.6f), m_StaticFriction(0.6f), m_Bounciness(0.0f),
      m_FrictionCombine(0), m_BounceCombine(0), m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial() = default;

PhysicMaterial* PhysicMaterial::Create(const char* name, int32_t owner)
{
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (material == nullptr)
        return nullptr;
    material->ResetDefaults();
    material->SetName(name);
    material->m_Owner = owner;
    return material;
}

PhysicMaterial* PhysicMaterial::GetInstanceForCollider(PhysicMaterial* material, const Collider& collider)
{
    const int32_t owner = collider.GetInstanceID();
    if (material == nullptr)
        return Create("Default (Instance)", owner);
    if (material->m_Owner == owner)
        return material;
    const core::string name = core::string(material->GetName()) + " (Instance)";
    PhysicMaterial* copy = Create(name.c_str(), owner);
    if (copy == nullptr)
        return nullptr;
    copy->m_DynamicFriction = material->m_DynamicFriction;
    copy->m_StaticFriction = material->m_StaticFriction;
    copy->m_Bounciness = material->m_Bounciness;
    copy->m_FrictionCombine = material->m_FrictionCombine;
    copy->m_BounceCombine = material->m_BounceCombine;
    return copy;
}
