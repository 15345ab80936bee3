#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class ThreadSharedData;

// What a build needs of a mesh source's mesh. Meshes live above navigation: the player fills these hooks.
struct NavMeshSourceMesh
{
    bool readable = false;
    const char* name = "";
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // A counted reference to the mesh's shared geometry, released by whoever asked for it.
    ThreadSharedData* geometry = nullptr;
};

struct NavMeshGeometryHooks
{
    // The mesh with the instance ID (loaded if need be); false when there is none. Main thread.
    bool (*acquireMesh)(int32_t meshID, NavMeshSourceMesh& out) = nullptr;
    // Appends the geometry's vertex positions and its triangles, sub-mesh by sub-mesh (lists as they are,
    // quads as two triangles, strips converted); any thread.
    void (*readTriangles)(const ThreadSharedData& geometry, dynamic_array<Vector3f>& positions,
                          dynamic_array<int32_t>& triangles) = nullptr;
};

void SetNavMeshGeometryHooks(const NavMeshGeometryHooks& hooks);
const NavMeshGeometryHooks& GetNavMeshGeometryHooks();
