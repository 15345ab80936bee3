/*
 * Keeps friction and bounce values in an object and mirrors them into a kit material. Changing a
 * field does not reach the kit by itself: ApplyToKitMaterial() copies the values, and PostLoad()
 * calls it after making the kit material on demand. An object from Create() therefore has no kit
 * material until PostLoad() runs, which InstantiateForCollider() does once the copied values are
 * in place.
 */
#include "Runtime/Physics/Bodies/PhysicMaterial.h"

#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(PhysicMaterial, 134);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

PhysicMaterial::PhysicMaterial(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.6f),
      m_StaticFriction(0.6f), m_Bounciness(0.0f), m_KitMaterial(nullptr), m_Owner(0)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // Does nothing after OnWillDestroy(), because the release leaves the pointer null.
    ReleaseKitMaterial();
}

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    // The owner and the kit material are not transferred; they belong to the running object.
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
}

void PhysicMaterial::ResetDefaults()
{
    Super::ResetDefaults();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

void PhysicMaterial::ApplyToKitMaterial(physx::PxMaterial* target) const
{
    // A null target means the own kit material; if that is missing too, the call does nothing.
    physx::PxMaterial* material = target != nullptr ? target : m_KitMaterial;
    if (material == nullptr)
        return;
    material->setDynamicFriction(m_DynamicFriction);
    material->setStaticFriction(m_StaticFriction);
    // A stored bounciness of 1.5 reaches the kit as 1 while the field keeps 1.5.
    material->setRestitution(std::clamp(m_Bounciness, 0.0f, 1.0f));
    material->setFrictionCombineMode(static_cast<physx::PxCombineMode::Enum>(m_FrictionCombine));
    material->setRestitutionCombineMode(static_cast<physx::PxCombineMode::Enum>(m_BounceCombine));
}

void PhysicMaterial::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    physx::PxPhysics* physics = GetPhysicsSDK();
    if (physics == nullptr)
        return;
    // An existing kit material is kept and updated in place, so shapes that use it get the new
    // values.
    if (m_KitMaterial == nullptr)
    {
        // The kit takes static friction first, the reverse of the order in which the fields are
        // transferred.
        m_KitMaterial = physics->createMaterial(m_StaticFriction, m_DynamicFriction,
                                                std::clamp(m_Bounciness, 0.0f, 1.0f));
        if (m_KitMaterial == nullptr)
            LogReport(
                kLogModeError, GetInstanceID(),
                "Could not create Material. Maybe you have too many materials in your scene. Only 65535 "
                "are allowed.");
    }
    ApplyToKitMaterial();
    const PhysicsManager* manager = FindPhysicsManager();
    // Colliders without a usable material of their own fall back to the kit's default material, so
    // it has to follow this object's values.
    if (manager != nullptr && manager->GetResolvedDefaultMaterial() == this)
        ApplyToKitMaterial(GetKitDefaultMaterial());
}

void PhysicMaterial::OnWillDestroy()
{
    ReleaseKitMaterial();
    Super::OnWillDestroy();
}

void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial == nullptr)
        return;
    m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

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

PhysicMaterial* PhysicMaterial::InstantiateForCollider(PhysicMaterial* material, const Collider& collider)
{
    const int32_t owner = collider.GetInstanceID();
    // Makes repeated calls stable: collider 12 gets a copy with owner 12, and passing that copy
    // back returns it unchanged. Collider 20 passing the same copy gets a new one.
    if (material != nullptr && material->m_Owner == owner)
        return material;
    PhysicMaterial* instance = nullptr;
    if (material == nullptr)
        instance = Create("Default (Instance)", owner);
    else
    {
        const core::string name = core::string(material->GetName()) + " (Instance)";
        instance = Create(name.c_str(), owner);
        if (instance != nullptr)
        {
            // Only the values are copied. The kit pointer stays null, so the instance gets a kit
            // material of its own and later changes do not touch the shared one.
            instance->m_FrictionCombine = material->m_FrictionCombine;
            instance->m_BounceCombine = material->m_BounceCombine;
            instance->m_DynamicFriction = material->m_DynamicFriction;
            instance->m_StaticFriction = material->m_StaticFriction;
            instance->m_Bounciness = material->m_Bounciness;
        }
    }
    // Must follow the copying, since this makes the kit material from the fields.
    if (instance != nullptr)
        instance->PostLoad(kPostLoadCloned);
    return instance;
}
