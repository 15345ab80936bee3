#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// A bounding-volume node of a height-mesh tile. A leaf (index at least 0) holds count triangles from
// index on; an interior node's negative index is the number of nodes to skip when its box is missed.
struct HeightMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t index;
    int32_t count;
};
static_assert(sizeof(HeightMeshBVNode) == 32);

// One tile of a navigation surface's detailed ground: triangles (three indices each) over the
// vertices, the tile's box, and optionally its bounding-volume nodes in walk order.
struct HeightMeshData
{
    dynamic_array<Vector3f> vertices{kMemAI};
    dynamic_array<uint32_t> indices{kMemAI};
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    dynamic_array<HeightMeshBVNode> nodes{kMemAI};
};

// A terrain a navigation surface was built on: its placement, as the terrain module reads it, and the
// terrain object's instance ID.
struct HeightmapData
{
    Vector3f position;
    int32_t terrainInstanceID;
};

typedef dynamic_array<HeightMeshData> HeightMeshList;
typedef dynamic_array<HeightmapData> HeightmapList;
