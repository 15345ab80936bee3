#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Building/NavMeshTileBuild.h"
#include "Runtime/Navigation/Data/NavMeshData.h"

#include <atomic>

// One run-time build: its sources in the asset's space, the tiles it rebuilds and the ones it removes.
struct RuntimeNavMeshBuilder
{
    NavMeshBuildSettings settings;
    NavMeshTileConfig base;
    dynamic_array<RuntimeBuildSource> sources{kMemAI};
    Vector3f assetPosition{0, 0, 0};
    Quaternionf assetRotation;
    dynamic_array<int32_t> tileCoords{kMemAI}; // x, z pairs
    dynamic_array<NavMeshTileData> results{kMemAI};
    dynamic_array<int32_t> removals{kMemAI};
    JobDoneFence tileFence;
    // Tile jobs read it once, on entry, while the main thread may set it.
    std::atomic<bool> cancelled{false};
    std::atomic<int32_t> builtTiles{0};

    ~RuntimeNavMeshBuilder();
};

// Takes the script's sources; those it cannot use are reported and skipped. A terrain becomes a mesh
// source for each of its patches inside the local bounds.
void PrepareSources(RuntimeNavMeshBuilder& job, const NavMeshBuildSource* sources, size_t count,
                    const Vector3f& assetPosition, const Quaternionf& assetRotation, const AABB& localBounds);

// Hashes every tile the sources reach and schedules the changed ones' builds on the job system (their
// fence is the job's tile fence); tiles of the asset no new tile matches go on the removals list.
void ScheduleTileBuilds(const NavMeshData& data, RuntimeNavMeshBuilder& job, const NavMeshBuildSettings& validated,
                        const AABB& localBounds);

// The hash of tile i's inputs; zero when no source reaches it.
Hash128 HashTileInputs(const RuntimeNavMeshBuilder& job, int32_t x, int32_t z);

// The fraction of scheduled tiles built so far; 0 without any.
float GetBuildProgress(const RuntimeNavMeshBuilder* job);

// Waits for the tile builds, then swaps the built tiles into the asset and every loaded instance of it;
// a cancelled job applies nothing.
void ApplyBuildResults(NavMeshData& data, RuntimeNavMeshBuilder& job, const AABB& localBounds);

// A whole build on the calling thread: the settings validated, the sources prepared, the changed
// tiles built and applied. False, nothing built, without data.
bool RunNavMeshBuild(NavMeshData* data, const NavMeshBuildSettings& settings, const NavMeshBuildSource* sources,
                     size_t count, const AABB& localBounds);
