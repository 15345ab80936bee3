/*
 * Adapts the physics code to the interface other subsystems call: it casts the untyped objects and
 * pointers they pass, then forwards to the colliders, the queries, the manager, the cooking
 * functions or the kit. Kit objects go out as void* and come back through ReleaseKitObject.
 * InitializePhysicsModule makes the single instance and installs it, and CleanupPhysicsModule
 * takes it out again. Calls given an object of the wrong type return null, zero or false, or do
 * nothing.
 */
#include "Runtime/Physics/Module/PhysicsModule.h"

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/MeshCollision/MemoryStream.h"
#include "Runtime/Physics/MeshCollision/MeshCooking.h"
#include "Runtime/Physics/Module/ScriptCollision.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>

// The pointer must be a CollisionRecord, as the cast cannot check it. The leading :: picks the
// free function; without it the name would find this method.
void* PhysicsModule::MakeScriptCollision(void* collision)
{
    return collision != nullptr ? ::MakeScriptCollision(*static_cast<const CollisionRecord*>(collision))
                                : nullptr;
}

namespace
{
PhysicsModule* s_Module = nullptr;

// Null when the collider has no game object; callers must then do without a transform.
Transform* TransformOf(const Collider& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

// Turns the capsule's upright y axis onto its direction; other directions count as X.
Quaternionf UprightToDirection(int32_t direction)
{
    const float half = 0.70710677f;
    if (direction == 1)
        return Quaternionf::Identity();
    // A quarter turn about x, which takes +y to +z.
    if (direction == 2)
        return Quaternionf(half, 0, 0, half);
    // A quarter turn back about z, which takes +y to +x.
    return Quaternionf(0, 0, -half, half);
}

// Walks depth first, adding an object's own colliders before those of its children. Disabled
// colliders are included; the caller filters them.
void CollectColliders(GameObject& gameObject, bool includeInactive, dynamic_array<Object*>& colliders)
{
    // Cuts off the whole branch, not just this object's own colliders.
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = &gameObject.GetComponentAtIndex(i); component->Is<Collider>())
            colliders.push_back(component);
    if (const Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent()))
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectColliders(*child, includeInactive, colliders);
}
} // namespace

void PhysicsModule::OverlapBoxCollect(const Vector3f& center, const Quaternionf& rotation,
                                      const Vector3f& halfExtents, uint32_t layerMask,
                                      int32_t triggerInteraction, IUserCollect& collector)
{
    // The queries' collector is the physics folder's own, so that their header names no module types.
    struct Forward : PhysicsOverlapCollector
    {
        // Holds a reference only, which suffices because the forwarder lives no longer than the
        // query call.
        explicit Forward(IUserCollect& to) : target(to) {}
        void Collect(Collider* collider) override { target.Collect(collider); }
        IUserCollect& target;
    } forward(collector);
    GetPhysicsQuery().OverlapBoxCollect(center, rotation, halfExtents, layerMask,
                                        QueryTriggerInteraction(triggerInteraction), forward);
}

// Describes a collider in world terms, with the meaning of size depending on kind: full dimensions
// for box, sphere and capsule, the scale for a mesh. info is written only when the result is true.
// A collider without a transform is treated as unrotated, at scale 1.
bool PhysicsModule::GetColliderShapeInfo(Object* object, ColliderShapeInfo& info)
{
    Collider* collider = ObjectCast<Collider>(object);
    if (collider == nullptr)
        return false;
    const Transform* transform = TransformOf(*collider);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::Identity();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    if (BoxCollider* box = ObjectCast<BoxCollider>(collider))
    {
        info.kind = 1;
        info.position = box->GetWorldCenter();
        info.rotation = rotation;
        // Half extents are doubled because size carries full edge lengths.
        info.size = box->ComputeHalfExtents() * 2.0f;
        info.mesh = nullptr;
    }
    else if (SphereCollider* sphere = ObjectCast<SphereCollider>(collider))
    {
        // A sphere stays round under uneven scale by taking the largest axis, sign ignored. Radius
        // 0.5 under scale (1, -3, 2) gives a diameter of 2 * 0.5 * 3 = 3.
        const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
        const float diameter = 2.0f * std::fabs(sphere->GetRadius()) * largest;
        info.kind = 2;
        info.position =
            transform != nullptr ? transform->TransformPoint(sphere->GetCenter()) : sphere->GetCenter();
        info.rotation = rotation;
        info.size = Vector3f(diameter, diameter, diameter);
        info.mesh = nullptr;
    }
    else if (CapsuleCollider* capsule = ObjectCast<CapsuleCollider>(collider))
    {
        float radius, halfHeight;
        capsule->ComputeScaledRadiusAndHeight(radius, halfHeight);
        info.kind = 3;
        info.position = capsule->GetWorldCenter();
        // The turn onto the capsule's direction applies first, in local space, and the object's
        // rotation after it; swapping the factors would tilt rotated capsules wrongly.
        info.rotation = rotation * UprightToDirection(capsule->GetDirection());
        // halfHeight covers the straight part only, so the two caps add another 2 * radius along
        // y. Radius 0.5 and halfHeight 0.5 give (1, 2, 1).
        info.size = Vector3f(2.0f * radius, 2.0f * halfHeight + 2.0f * radius, 2.0f * radius);
        info.mesh = nullptr;
    }
    else if (MeshCollider* meshCollider = ObjectCast<MeshCollider>(collider))
    {
        Mesh* mesh = ObjectCast<Mesh>(Object::IDToPointer(meshCollider->GetSharedMeshInstanceID()));
        // A mesh collider whose mesh ID leads to no mesh has no shape to describe.
        if (mesh == nullptr)
            return false;
        info.kind = 0;
        info.position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        info.rotation = rotation;
        // The mesh is handed over unscaled, so the receiver has to apply this scale to its
        // vertices.
        info.size = scale;
        info.mesh = mesh;
    }
    else
        return false;
    info.collider = collider;
    return true;
}

void PhysicsModule::CollectCollidersInHierarchy(Object& object, bool includeInactive, bool includeDisabled,
                                                dynamic_array<Object*>& colliders)
{
    GameObject* gameObject = ObjectCast<GameObject>(&object);
    if (gameObject == nullptr)
        return;
    // Marks where this call's results begin; entries the caller already had are neither filtered
    // nor moved.
    const size_t first = colliders.size();
    CollectColliders(*gameObject, includeInactive, colliders);
    if (includeDisabled)
        return;
    // The last one takes a disabled one's place.
    for (size_t i = first; i < colliders.size();)
    {
        if (static_cast<Collider*>(colliders[i])->GetEnabled())
        {
            ++i;
            continue;
        }
        // The index stays put because the collider moved in has not been checked yet. With b and d
        // disabled, A, b, C, d becomes A, d, C and then A, C. The order of the results can
        // therefore change.
        colliders[i] = colliders.back();
        colliders.pop_back();
    }
}

// Without a physics manager the answer is zero gravity, so callers need no check of their own.
Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = FindPhysicsManager();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0, 0, 0);
}

void PhysicsModule::SetCapsuleHeight(Object* capsuleCollider, float height)
{
    if (CapsuleCollider* capsule = ObjectCast<CapsuleCollider>(capsuleCollider))
        capsule->SetHeight(height);
}

// 0 stands for an object that is not a collider.
int32_t PhysicsModule::GetColliderMaterialID(Object* collider)
{
    const Collider* found = ObjectCast<Collider>(collider);
    return found != nullptr ? found->GetMaterialInstanceID() : 0;
}

int32_t PhysicsModule::GetMeshColliderMeshID(Object* meshCollider)
{
    const MeshCollider* found = ObjectCast<MeshCollider>(meshCollider);
    return found != nullptr ? found->GetSharedMeshInstanceID() : 0;
}

// The integers count as flags, any non-zero value being true. The result is a convex or a triangle
// mesh according to convex, and the caller has to release it.
void* PhysicsModule::CookAndCreateKitMesh(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                                           int transformFlags, float skinWidth)
{
    Mesh* source = ObjectCast<Mesh>(static_cast<Object*>(mesh));
    if (source == nullptr)
        return nullptr;
    return CookMesh(*source, convex != 0, inflate != 0, transform, transformFlags, skinWidth);
}

// Unlike the bake, this applies the transform and appends to bytes instead of replacing them; on
// failure bytes is left alone. No skin width is passed, so the cooking object's current one
// applies.
bool PhysicsModule::CookMeshToBytes(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                                    int transformFlags, dynamic_array<uint8_t>& bytes)
{
    Mesh* source = ObjectCast<Mesh>(static_cast<Object*>(mesh));
    if (source == nullptr)
        return false;
    MemoryStream stream(kMemTempAlloc);
    if (!CookMeshToStream(*source, convex != 0, inflate != 0, &transform, transformFlags, stream))
        return false;
    bytes.insert(bytes.end(), stream.GetData(), stream.GetData() + stream.GetSize());
    return true;
}

// The pointer must be a kit object that this module handed out: the cast from void* is unchecked.
// Null is accepted and ignored.
void PhysicsModule::ReleaseKitObject(void* kitObject)
{
    if (kitObject != nullptr)
        static_cast<physx::kit::RefCounted*>(kitObject)->release();
}

void* PhysicsModule::CreateHeightField(const PhysicsHeightFieldDescription& description)
{
    physx::PxPhysics* physics = GetPhysicsSDK();
    // One sample format is supported; a description with another is refused before the kit sees
    // it.
    if (physics == nullptr || description.format != physx::PxHeightFieldFormat::eS16_TM)
        return nullptr;
    physx::PxHeightFieldDesc desc;
    desc.nbRows = description.rows;
    desc.nbColumns = description.columns;
    desc.format = physx::PxHeightFieldFormat::eS16_TM;
    // Points at the caller's samples without copying them, so they must stay valid until the
    // create call returns.
    desc.samples.data = description.samples;
    desc.samples.stride = description.stride;
    desc.thickness = description.thickness;
    desc.convexEdgeThreshold = description.convexEdgeThreshold;
    desc.flags = description.flags;
    return physics->createHeightField(desc);
}

// Rebuilds a kit mesh from cooked bytes. They must come from a cook of the same kind, as convex
// alone decides how they are read.
void* PhysicsModule::CreateMeshFromMemory(bool convex, const void* data, size_t length)
{
    physx::PxPhysics* physics = GetPhysicsSDK();
    // Without a block there is nothing to read: a fresh block would hold no mesh.
    if (physics == nullptr || data == nullptr || length == 0 || length > UINT32_MAX)
        return nullptr;
    MemoryStream stream(kMemPhysics);
    // The stream takes its own copy of the block and returns 0 when it cannot grow, in which case
    // there is nothing to create from. The copy is freed on return, after the kit has read it.
    if (stream.write(data, uint32_t(length)) != length)
        return nullptr;
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

void PhysicsModule::FreePhysicsMemory(void* memory)
{
    // Matches the plain global operator new; a block from AllocateWithLabel must not be passed
    // here. No destructor runs, since the type is unknown.
    if (memory != nullptr)
        ::operator delete(memory);
}

void InitializePhysicsModule()
{
    // The label has to agree with the one in CleanupPhysicsModule, which frees this block.
    void* storage = AllocateWithLabel(sizeof(PhysicsModule), 16, kMemPhysics);
    s_Module = new (storage) PhysicsModule();
    SetIPhysics(s_Module);
}

void CleanupPhysicsModule()
{
    // The interface is withdrawn before the module is freed, so a lookup in between cannot return
    // a dangling pointer.
    SetIPhysics(nullptr);
    PLIMO_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
}
