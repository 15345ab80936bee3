#pragma once

#include <cstddef>

struct Matrix4x4f;

// The interface through which engine code reaches the physics module; null when the module is absent.
// Its operations are added by the module that implements it.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // A collision mesh cooked from a mesh's geometry (convex 1 a hull, 0 a triangle mesh); the vertices are
    // transformed by the matrix only when transformFlags is non-zero. Null when the module cannot cook it:
    // the module reports why. The mesh is passed as the engine object it is.
    virtual void* CreateMeshFromMesh(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                                     int transformFlags, float skinWidth)
    {
        (void)mesh;
        (void)convex;
        (void)inflate;
        (void)transform;
        (void)transformFlags;
        (void)skinWidth;
        return nullptr;
    }
    // A collision mesh made from cooked bytes stored with a mesh.
    virtual void* CreateMeshFromCookedData(bool convex, const void* data, size_t length)
    {
        (void)convex;
        (void)data;
        (void)length;
        return nullptr;
    }
    // Drop the caller's reference of a collision mesh.
    virtual void ReleaseTriangleMesh(void* physicsMesh) { (void)physicsMesh; }
    virtual void ReleaseConvexMesh(void* physicsMesh) { (void)physicsMesh; }

    // The managed Collision a script's collision message receives, made from the native collision the
    // message carries; null when none can be made.
    virtual void* ConvertNativeCollisionToManaged(void* collision)
    {
        (void)collision;
        return nullptr;
    }
};
