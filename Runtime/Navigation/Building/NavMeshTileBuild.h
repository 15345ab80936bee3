#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Building/NavMeshTileConfig.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

#include <cstdint>

class ThreadSharedData;

// One source as the tile builds read it, in the asset's local space. A mesh holds a counted reference
// to its shared geometry, which the build job releases.
struct RuntimeBuildSource
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    Matrix4x4f transform;
    uint8_t area;
    uint8_t shape;
    AABB localBounds;
    const ThreadSharedData* geometry;
    Vector3f size;
};

// What a tile build reads: the build's validated settings and voxel configuration and its sources.
struct NavMeshTileBuildInput
{
    NavMeshBuildSettings settings;
    NavMeshTileConfig base;
    const RuntimeBuildSource* sources = nullptr;
    size_t sourceCount = 0;
};

// Routes the voxel library's allocations to the engine allocator (may fail). The hooks are
// process-wide: install them once on the main thread, before any build's tile jobs run.
void InstallNavMeshBuildAllocator();

// Voxelises and polygonises tile (x, z) into blob. A tile that fails, or that no triangle reaches,
// becomes the header-only tile.
void BuildTile(const NavMeshTileBuildInput& input, int32_t x, int32_t z, dynamic_array<uint8_t>& blob);
