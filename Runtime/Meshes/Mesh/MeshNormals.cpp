#include "Runtime/Meshes/Mesh/MeshNormals.h"

#include "Runtime/Core/Math/Vector3.h"

#include <cmath>

namespace
{
// kStride 0 reads the stride at run time; packed channels (12) let the compiler see the layout.
template <uint32_t kStride>
struct Channel
{
    uint8_t* base;
    uint32_t stride;

    // Component by component, as the channel's floats are: a store read back by the next triangle then
    // forwards straight from the store buffer.
    float* At(uint32_t index) const
    {
        return reinterpret_cast<float*>(base + size_t(index) * (kStride != 0 ? kStride : stride));
    }
    Vector3f Load(uint32_t index) const
    {
        const float* f = At(index);
        return Vector3f(f[0], f[1], f[2]);
    }
    void Store(uint32_t index, const Vector3f& v) const
    {
        float* f = At(index);
        f[0] = v.x;
        f[1] = v.y;
        f[2] = v.z;
    }
};

template <uint32_t kStride>
void Compute(const Channel<kStride> positions, const uint32_t* indices, uint32_t vertexCount,
             uint32_t triangleCount, const Channel<kStride> normals)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals.Store(v, Vector3f(0, 0, 0));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        // Indices past the vertices would write outside the block: such a triangle is skipped.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f p0 = positions.Load(i0);
        const Vector3f n = Cross(positions.Load(i1) - p0, positions.Load(i2) - p0);
        normals.Store(i0, normals.Load(i0) + n);
        normals.Store(i1, normals.Load(i1) + n);
        normals.Store(i2, normals.Load(i2) + n);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f n = normals.Load(v);
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        if (squared != 0.0f)
            normals.Store(v, n * (1.0f / std::sqrt(squared)));
    }
}
} // namespace

void ComputeVertexNormals(StrideIterator positions, const uint32_t* indices, uint32_t vertexCount,
                          uint32_t triangleCount, StrideIterator normals)
{
    if (normals.pointer == nullptr || positions.pointer == nullptr)
        return;
    if (positions.stride == 12 && normals.stride == 12)
        Compute(Channel<12>{positions.pointer, 12}, indices, vertexCount, triangleCount,
                Channel<12>{normals.pointer, 12});
    else
        Compute(Channel<0>{positions.pointer, positions.stride}, indices, vertexCount, triangleCount,
                Channel<0>{normals.pointer, normals.stride});
}
