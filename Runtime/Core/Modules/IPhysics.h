#pragma once

#include <cstddef>

// The interface through which engine code reaches the physics module; null when the module is absent.
// Its operations are added by the module that implements it.
class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Collision meshes cooked from a mesh's current geometry (kind 0 a triangle mesh, 1 a convex mesh);
    // null when the module cannot cook it. The mesh is passed as the engine object it is.
    virtual void* CookMesh(void* mesh, int kind)
    {
        (void)mesh;
        (void)kind;
        return nullptr;
    }
    // A collision mesh from bytes the physics module baked earlier (kind as above); null when it cannot.
    virtual void* CreateMeshFromBakedData(const void* bytes, size_t size, int kind)
    {
        (void)bytes;
        (void)size;
        (void)kind;
        return nullptr;
    }
    virtual void ReleaseMesh(void* physicsMesh, int kind)
    {
        (void)physicsMesh;
        (void)kind;
    }
    // The managed Collision a script's collision message receives, made from the native collision the
    // message carries; null when none can be made.
    virtual void* ConvertNativeCollisionToManaged(void* collision)
    {
        (void)collision;
        return nullptr;
    }
};
