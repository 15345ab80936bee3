/*
 * Fills a mesh's vertex record from separate per-channel arrays, and tests what a transfer has
 * read before the mesh is used. The tests measure against the vertex count and the index buffer
 * size, so they have to run once vertices, indices, skin and blend shapes are all in place. A part
 * that fails is reported and dropped together with what depends on it, and the rest of the mesh
 * stays.
 */
#include "Runtime/Meshes/Mesh/MeshTransfer.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cstring>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Mesh)

namespace
{
// Writes through the stride iterator, so the values land in the vertex record although data is
// const. The shorter count ends the copy: 4 vertices and 3 values fill three vertices and leave
// the fourth as it was. bytes must not exceed sizeof(T).
template <typename T>
void CopyIntoChannel(const VertexData& data, int channel, const dynamic_array<T>& values, uint32_t bytes)
{
    if (values.empty() || !data.HasChannel(channel))
        return;
    StrideIterator it = data.MakeStrideIterator(channel);
    const uint32_t count = std::min<uint32_t>(data.GetVertexCount(), uint32_t(values.size()));
    for (uint32_t v = 0; v < count; ++v, it.pointer += it.stride)
        std::memcpy(it.pointer, &values[v], bytes);
}

// Offsets are in bytes and an index takes two, so an odd first byte fails. The sum is made in 64
// bits, where it cannot wrap: firstByte 12 with 6 indices needs a buffer of at least 24 bytes.
bool SubMeshIsSound(const SubMesh& subMesh, uint64_t indexBytes)
{
    return subMesh.topology <= kPrimitivePoints && subMesh.firstByte % 2 == 0 &&
           uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 <= indexBytes;
}

bool BlendShapesAreSound(const BlendShapeData& shapes, uint32_t vertexCount)
{
    for (const BlendShapeVertex& vertex : shapes.vertices)
        if (vertex.index >= vertexCount)
            return false;
    for (const MeshBlendShape& shape : shapes.shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            return false;
    if (shapes.fullWeights.size() != shapes.shapes.size())
        return false;
    // Negative values are refused before the casts, since frameIndex -1 with frameCount 1 would
    // wrap to 0 and pass. A channel at frame 2 with 3 frames needs at least 5 shapes.
    for (const MeshBlendShapeChannel& channel : shapes.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > shapes.shapes.size())
            return false;
    return true;
}
} // namespace

void Mesh::AssignChannelArrays(const MeshChannelArrays& arrays)
{
    uint32_t channels = 0;
    const struct
    {
        bool present;
        int channel;
    } kPresent[] = {{!arrays.vertices.empty(), kVertexChannelPosition},
                    {!arrays.normals.empty(), kVertexChannelNormal},
                    {!arrays.colors.empty(), kVertexChannelColor},
                    {!arrays.uv.empty(), kVertexChannelTexCoord0},
                    {!arrays.uv1.empty(), kVertexChannelTexCoord1},
                    {!arrays.tangents.empty(), kVertexChannelTangent}};
    for (const auto& entry : kPresent)
        if (entry.present)
            channels |= 1u << entry.channel;
    // The positions alone set the vertex count; longer arrays of other channels are cut to it.
    const uint32_t count = uint32_t(arrays.vertices.size());
    // A record that already has this count and exactly these channels is overwritten in place.
    if (GetChannelMask() != channels || GetVertexCount() != count)
    {
        m_Geometry->vertexData.Clear();
        ReshapeVerticesDefault(count, channels);
    }
    const VertexData& data = m_Geometry->vertexData;
    CopyIntoChannel(data, kVertexChannelPosition, arrays.vertices, 12);
    CopyIntoChannel(data, kVertexChannelNormal, arrays.normals, 12);
    CopyIntoChannel(data, kVertexChannelTexCoord0, arrays.uv, 8);
    CopyIntoChannel(data, kVertexChannelTexCoord1, arrays.uv1, 8);
    CopyIntoChannel(data, kVertexChannelTangent, arrays.tangents, 16);
    CopyIntoChannel(data, kVertexChannelColor, arrays.colors, 4);
}

void Mesh::CheckLoadedData()
{
    MeshGeometry& geometry = *m_Geometry;
    const uint32_t vertexCount = geometry.vertexData.GetVertexCount();
    const char* name = GetName();

    // Ranges past the index buffer or of an unknown topology are dropped one by one.
    dynamic_array<SubMesh>& subMeshes = geometry.subMeshes;
    const size_t storedSubMeshes = subMeshes.size();
    size_t kept = 0;
    // Kept entries move down in their old order; kept never passes i, so no unread entry is
    // overwritten.
    for (size_t i = 0; i < subMeshes.size(); ++i)
        if (SubMeshIsSound(subMeshes[i], geometry.indexBuffer.size()))
            subMeshes[kept++] = subMeshes[i];
    if (kept != storedSubMeshes)
    {
        LogReport(
            kLogModeError, GetInstanceID(),
            "Mesh '%s': %u sub-meshes lie outside the index buffer or have no known topology and are dropped",
            name, unsigned(storedSubMeshes - kept));
        subMeshes.resize_uninitialized(kept);
    }

    // Every sub-mesh reads the one index buffer: an index past the vertices drops all of them.
    const uint16_t* indices = geometry.GetIndices();
    for (uint32_t i = 0; i < geometry.GetIndexCount(); ++i)
        if (indices[i] >= vertexCount)
        {
            LogReport(kLogModeError, GetInstanceID(),
                      "Mesh '%s': index %u is past its %u vertices; the indices and sub-meshes are dropped",
                      name, unsigned(indices[i]), vertexCount);
            geometry.indexBuffer.clear_dealloc();
            subMeshes.clear();
            // The indices pointer is stale once the buffer is freed, so the loop must end here.
            break;
        }

    // A skin is either absent or has one entry per vertex; a single negative bone index also fails
    // it.
    bool skinSound = geometry.skin.empty() || geometry.skin.size() == vertexCount;
    for (size_t v = 0; skinSound && v < geometry.skin.size(); ++v)
        for (int32_t bone : geometry.skin[v].boneIndex)
            skinSound &= bone >= 0;
    if (!skinSound)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Mesh '%s': its skin does not match its %u vertices and is dropped", name, vertexCount);
        geometry.skin.clear_dealloc();
    }
    // Skin entries name bones by index, so they go too when the two bone lists disagree.
    if (geometry.bindPoses.size() != m_BoneNameHashes.size())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Mesh '%s': %u bind poses but %u bone names; the bones and the skin are dropped", name,
                  unsigned(geometry.bindPoses.size()), unsigned(m_BoneNameHashes.size()));
        geometry.bindPoses.clear_dealloc();
        m_BoneNameHashes.clear_dealloc();
        geometry.skin.clear_dealloc();
    }

    if (!BlendShapesAreSound(m_Shapes, vertexCount))
    {
        LogReport(kLogModeError, GetInstanceID(), "Mesh '%s': its blend shapes are damaged and are dropped",
                  name);
        m_Shapes.Clear();
    }
    // Set even when nothing was dropped.
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
}
