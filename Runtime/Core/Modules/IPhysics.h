#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class Object;
struct Matrix4x4f;

// What the physics module tells of one collider: its kind (0 mesh, 1 box, 2 sphere, 3 capsule) and the
// world placement and size of its shape. Size: a box's full world size; a sphere's world diameter on all
// three axes; a capsule's (diameter, full height, diameter); a mesh collider's transform's world scale.
// The core knows no collider or mesh class: both are the engine objects they are.
struct ColliderShapeInfo
{
    Object* collider = nullptr;
    int32_t kind = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf::Identity();
    Vector3f size = Vector3f(0, 0, 0);
    // The mesh collider's mesh, null for the other kinds.
    Object* mesh = nullptr;
};

// A height field as the terrain hands it over: rows x columns samples, row after row, stride bytes
// apart. Format 1 is the only one: each sample the 16-bit height, then the first material byte (0x7f in
// its low bits a hole, bit 0x80 the tessellation bit), then the second.
struct PhysicsHeightFieldDescription
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    int32_t format = 1;
    const void* samples = nullptr;
    uint32_t stride = 4;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

// The interface through which engine code reaches the physics module; null when the module is absent.
// An operation the module does not answer keeps the default here.
class IPhysics
{
public:
    // Receives every collider a box overlap finds.
    class IUserCollect
    {
    public:
        virtual void Collect(Object* collider) = 0;
        virtual ~IUserCollect() = default;
    };

    virtual ~IPhysics() = default;

    // Every collider whose shape touches the box, whatever its layer or trigger flag.
    virtual void OverlapBoxCollect(const Vector3f& center, const Quaternionf& rotation,
                                   const Vector3f& halfExtents, uint32_t layerMask,
                                   int32_t triggerInteraction, IUserCollect& collector)
    {
        (void)center, (void)rotation, (void)halfExtents, (void)layerMask, (void)triggerInteraction,
            (void)collector;
    }
    // False for null, for an object that is no collider and for a mesh collider without a mesh.
    virtual bool GetColliderShapeInfo(Object* collider, ColliderShapeInfo& info)
    {
        (void)collider, (void)info;
        return false;
    }
    // The colliders of the game object and its descendants, appended; inactive ones only when asked, and
    // disabled ones only when asked (then in no particular order).
    virtual void CollectCollidersInHierarchy(Object& gameObject, bool includeInactive, bool includeDisabled,
                                             dynamic_array<Object*>& colliders)
    {
        (void)gameObject, (void)includeInactive, (void)includeDisabled, (void)colliders;
    }
    // Rigid bodies: none exists yet, so these do nothing and answer zero.
    virtual void SetRigidBodyState(Object* body, const Vector3f& position, const Quaternionf& rotation,
                                   const Vector3f& velocity, const Vector3f& angularVelocity)
    {
        (void)body, (void)position, (void)rotation, (void)velocity, (void)angularVelocity;
    }
    virtual void GetRigidBodyState(Object* body, Vector3f& position, Quaternionf& rotation,
                                   Vector3f& velocity, Vector3f& angularVelocity)
    {
        (void)body, (void)position, (void)rotation, (void)velocity, (void)angularVelocity;
    }
    virtual Vector3f GetRigidBodyVelocity(Object* body)
    {
        (void)body;
        return Vector3f(0, 0, 0);
    }
    virtual Vector3f GetGravity() { return Vector3f(0, 0, 0); }
    virtual bool IsRigidBodyKinematic(Object* body)
    {
        (void)body;
        return false;
    }
    virtual void SetCapsuleHeight(Object* capsuleCollider, float height)
    {
        (void)capsuleCollider, (void)height;
    }

    // The managed Collision a script's collision message receives, made from the native collision the
    // message carries; null when none can be made.
    virtual void* MakeScriptCollision(void* collision)
    {
        (void)collision;
        return nullptr;
    }
    // Instance IDs, 0 for none or for an object of another kind.
    virtual int32_t GetColliderMaterialID(Object* collider)
    {
        (void)collider;
        return 0;
    }
    virtual int32_t GetMeshColliderMeshID(Object* meshCollider)
    {
        (void)meshCollider;
        return 0;
    }

    // A collision mesh cooked from a mesh's geometry (convex 1 a hull, 0 a triangle mesh); the vertices are
    // transformed by the matrix only when transformFlags is non-zero. Null when the module cannot cook it:
    // the module reports why. The mesh is passed as the engine object it is.
    virtual void* CookAndCreateKitMesh(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                                       int transformFlags, float skinWidth)
    {
        (void)mesh, (void)convex, (void)inflate, (void)transform, (void)transformFlags, (void)skinWidth;
        return nullptr;
    }
    // The cooked bytes of the same, appended; false when nothing could be cooked.
    virtual bool CookMeshToBytes(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                                 int transformFlags, dynamic_array<uint8_t>& bytes)
    {
        (void)mesh, (void)convex, (void)inflate, (void)transform, (void)transformFlags, (void)bytes;
        return false;
    }
    // Drops the caller's reference of a kit object.
    virtual void ReleaseKitObject(void* kitObject) { (void)kitObject; }
    // A kit height field, released through ReleaseKitObject; null when the module cannot make it.
    virtual void* CreateHeightField(const PhysicsHeightFieldDescription& description)
    {
        (void)description;
        return nullptr;
    }
    // Drop the caller's reference of a collision mesh.
    virtual void ReleaseTriangleMesh(void* physicsMesh) { (void)physicsMesh; }
    virtual void ReleaseConvexMesh(void* physicsMesh) { (void)physicsMesh; }
    // A collision mesh made from cooked bytes stored with a mesh.
    virtual void* CreateMeshFromMemory(bool convex, const void* data, size_t length)
    {
        (void)convex, (void)data, (void)length;
        return nullptr;
    }
    virtual void FreePhysicsMemory(void* memory) { (void)memory; }
};
