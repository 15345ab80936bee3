#include "Runtime/Meshes/Mesh/MeshNormals.h"

#include "Runtime/Core/Math/Vector3.h"

#include <cmath>
#include <cstring>

namespace
{
Vector3f Load(const StrideIterator& it, uint32_t index)
{
    Vector3f v;
    std::memcpy(&v, it.pointer + size_t(index) * it.stride, sizeof(v));
    return v;
}

void Store(const StrideIterator& it, uint32_t index, const Vector3f& v)
{
    std::memcpy(it.pointer + size_t(index) * it.stride, &v, sizeof(v));
}
} // namespace

void ComputeVertexNormals(StrideIterator positions, const uint32_t* indices, uint32_t vertexCount,
                          uint32_t triangleCount, StrideIterator normals)
{
    if (normals.pointer == nullptr || positions.pointer == nullptr)
        return;
    for (uint32_t v = 0; v < vertexCount; ++v)
        Store(normals, v, Vector3f(0, 0, 0));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        // Indices past the vertices would write outside the block: such a triangle is skipped.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f p0 = Load(positions, i0);
        const Vector3f n = Cross(Load(positions, i1) - p0, Load(positions, i2) - p0);
        Store(normals, i0, Load(normals, i0) + n);
        Store(normals, i1, Load(normals, i1) + n);
        Store(normals, i2, Load(normals, i2) + n);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f n = Load(normals, v);
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        if (squared != 0.0f)
            Store(normals, v, n * (1.0f / std::sqrt(squared)));
    }
}
