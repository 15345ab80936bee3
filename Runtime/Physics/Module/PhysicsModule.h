#pragma once

#include "Runtime/Core/Modules/IPhysics.h"

// The physics module other subsystems reach through the module-interface table. Cooking, height fields
// and rigid bodies keep the interface's defaults: the kit makes none of them yet.
class PhysicsModule : public IPhysics
{
public:
    void OverlapBoxCollect(const Vector3f& center, const Quaternionf& rotation, const Vector3f& halfExtents,
                           uint32_t layerMask, int32_t triggerInteraction, IUserCollect& collector) override;
    bool GetColliderShapeInfo(Object* collider, ColliderShapeInfo& info) override;
    // The game object's and its descendants' colliders.
    void CollectCollidersInHierarchy(Object& gameObject, bool includeInactive, bool includeDisabled,
                                     dynamic_array<Object*>& colliders) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(Object* capsuleCollider, float height) override;
    // The collision a message carries is the physics manager's collision record.
    void* MakeScriptCollision(void* collision) override;
    int32_t GetColliderMaterialID(Object* collider) override;
    int32_t GetMeshColliderMeshID(Object* meshCollider) override;
};

// The module's registration: at engine initialisation the module is made and installed, at quit freed.
void InitializePhysicsModule();
void CleanupPhysicsModule();
