#pragma once

#include "Runtime/Core/Modules/IPhysics.h"

// The physics module other subsystems reach through the module-interface table. Rigid bodies keep the
// interface's defaults: the kit makes none.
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
    // Null (the cook reports why) when the mesh cannot be cooked.
    void* CookAndCreateKitMesh(void* mesh, int convex, int inflate, const Matrix4x4f& transform, int transformFlags,
                               float skinWidth) override;
    bool CookMeshToBytes(void* mesh, int convex, int inflate, const Matrix4x4f& transform, int transformFlags,
                         dynamic_array<uint8_t>& bytes) override;
    void ReleaseKitObject(void* kitObject) override;
    void* CreateHeightField(const PhysicsHeightFieldDescription& description) override;
    void ReleaseTriangleMesh(void* physicsMesh) override { ReleaseKitObject(physicsMesh); }
    void ReleaseConvexMesh(void* physicsMesh) override { ReleaseKitObject(physicsMesh); }
    // Null for no block or bytes the kit refuses.
    void* CreateMeshFromMemory(bool convex, const void* data, size_t length) override;
    void FreePhysicsMemory(void* memory) override;
};

// The module's registration: at engine initialisation the module is made and installed, at quit freed.
void InitializePhysicsModule();
void CleanupPhysicsModule();
