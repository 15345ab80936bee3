#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

// The records scripts exchange with a navigation build, laid out as their managed counterparts.

enum NavMeshBuildSourceShape : int32_t
{
    kBuildSourceMesh = 0,
    kBuildSourceTerrain = 1,
    kBuildSourceBox = 2,
    kBuildSourceSphere = 3,
    kBuildSourceCapsule = 4,
    kBuildSourceModifierBox = 5,
};

// One input of a build: the source-to-world matrix, the primitive's size, its shape and area, the
// mesh or terrain data (by instance ID) and the component it came from.
struct NavMeshBuildSource
{
    Matrix4x4f transform;
    Vector3f size;
    int32_t shape;
    int32_t area;
    int32_t sourceObjectID;
    int32_t componentID;
};
static_assert(sizeof(NavMeshBuildSource) == 92);

// A script's override for a sub-hierarchy (root by its Transform's instance ID).
struct NavMeshBuildMarkup
{
    int32_t overrideArea;
    int32_t area;
    int32_t ignoreFromBuild;
    int32_t rootInstanceID;
};
static_assert(sizeof(NavMeshBuildMarkup) == 16);

// What a build should draw for debugging; it has no effect.
struct NavMeshBuildDebugSettings
{
    uint8_t flags;
};

enum NavMeshCollectGeometry : int32_t
{
    kCollectRenderMeshes = 0,
    kCollectPhysicsColliders = 1,
};
