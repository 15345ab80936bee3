#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class ThreadSharedData;
class Component;

// What a build needs of a mesh source's mesh. Meshes live above navigation: the player fills these hooks.
struct NavMeshSourceMesh
{
    bool readable = false;
    const char* name = "";
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // A counted reference to the mesh's shared geometry, released by whoever asked for it.
    ThreadSharedData* geometry = nullptr;
};

// A mesh renderer as source collection sees it.
struct NavMeshRendererCandidate
{
    Component* renderer = nullptr;
    bool enabled = false;
    int32_t meshID = 0;
    AABB worldBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};

// An active terrain as source collection sees it.
struct NavMeshTerrainCandidate
{
    Component* terrain = nullptr;
    // 0 without terrain data.
    int32_t terrainDataID = 0;
    AABB worldBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    Vector3f position{0, 0, 0};
    // The terrain collider of its game object; null when it has none.
    Component* collider = nullptr;
};

// One terrain patch's geometry, the caller's only reference, with the patch's world bounds.
struct NavMeshTerrainPatch
{
    ThreadSharedData* geometry = nullptr;
    AABB worldBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};

struct NavMeshGeometryHooks
{
    // The mesh renderers of root's game object and its descendants, depth first, past no inactive game
    // object; without a root every mesh renderer of the renderer system, its world data brought up to
    // date first. Main thread.
    void (*collectMeshRenderers)(Component* root, dynamic_array<NavMeshRendererCandidate>& out) = nullptr;
    // The mesh with the instance ID (loaded if need be); false when there is none. Main thread.
    bool (*acquireMesh)(int32_t meshID, NavMeshSourceMesh& out) = nullptr;
    // Appends the geometry's vertex positions and its triangles, sub-mesh by sub-mesh (lists as they are,
    // quads as two triangles, strips converted); any thread.
    void (*readTriangles)(const ThreadSharedData& geometry, dynamic_array<Vector3f>& positions,
                          dynamic_array<int32_t>& triangles) = nullptr;
    // The terrain module's active terrains, in its order. Main thread.
    void (*collectTerrains)(dynamic_array<NavMeshTerrainCandidate>& out) = nullptr;
    // The patches of the terrain data (by instance ID, not loaded) placed at position whose world bounds
    // overlap worldBox, their positions relative to the terrain; false when the ID names no terrain data.
    // Main thread.
    bool (*collectTerrainPatches)(int32_t terrainDataID, const Vector3f& position, const AABB& worldBox,
                                  dynamic_array<NavMeshTerrainPatch>& out) = nullptr;
};

void SetNavMeshGeometryHooks(const NavMeshGeometryHooks& hooks);
const NavMeshGeometryHooks& GetNavMeshGeometryHooks();
