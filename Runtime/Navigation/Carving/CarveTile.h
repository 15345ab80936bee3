#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

struct CarveShape;

enum CarveTileStatus : int32_t
{
    kCarveTileCarved = 0,
    // Nothing cut: the baked tile stands.
    kCarveTileUnchanged = 1,
    // The baked blob cannot be read: the tile is removed.
    kCarveTileFailed = 2,
};

// Rebuilds a baked tile blob with the shapes' footprints cut out, into a new blob with the navigation
// label (owned by the caller). Shapes in world space, sorted by the caller; the surface pose places
// the tile in the world; the weld tolerance is the surface's cell size / 64.
int32_t CarveTile(uint8_t*& blob, int32_t& blobSize, const uint8_t* baked, size_t bakedSize,
                  const CarveShape* shapes, int shapeCount, const Vector3f& surfacePosition,
                  const Quaternionf& surfaceRotation, float agentHeight, float agentRadius,
                  float weldTolerance);
