#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// What one detail prototype is reduced to before patch meshes are built; empty when it cannot be used.
struct DetailGeometry
{
    dynamic_array<Vector3f> vertices{kMemTerrain};
    dynamic_array<Vector3f> normals{kMemTerrain};
    dynamic_array<Vector2f> uvs{kMemTerrain};
    dynamic_array<ColorRGBA8> colors{kMemTerrain};
    dynamic_array<uint16_t> triangles{kMemTerrain};

    void Clear()
    {
        vertices.clear();
        uvs.clear();
        colors.clear();
        triangles.clear();
    }
};
