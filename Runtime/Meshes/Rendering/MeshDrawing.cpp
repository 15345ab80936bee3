/*
 * Draws meshes and program-made vertices on the current device right away. The DrawMeshNow
 * variants set a world matrix, go through DrawMeshSubMeshNow to collect the mesh's streams, and
 * end in DrawMeshStreamsSubMesh, which picks the index range and issues the draw.
 * DrawMeshWithDynamicVBO instead copies the mesh into a dynamic chunk on some back ends, and the
 * procedural calls take no mesh at all. Without a device nothing is drawn.
 */
#include "Runtime/Meshes/Rendering/MeshDrawing.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// Renderer codes of the back ends that stream such meshes through their dynamic buffer.
bool StreamsMeshesDynamically(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererMetal || int(device.GetRenderer()) == 18;
}
} // namespace

void DrawMeshNow(uint32_t channels, Mesh& mesh, int subMeshIndex, const Matrix4x4f& matrix,
                 uint32_t matrixType)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Held by value, because the next call overwrites the device's matrix.
    const Matrix4x4f kept = device->GetWorldMatrix();
    device->SetWorldMatrixAndType(matrix, matrixType);
    // Only -1 means all; another negative index, such as -2, is clamped to the first sub-mesh
    // further down.
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshSubMeshNow(channels, mesh, i);
    }
    else
        DrawMeshSubMeshNow(channels, mesh, subMeshIndex);
    device->SetWorldMatrix(kept);
}

void DrawMeshNowMatrix(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex)
{
    DrawMeshNow(channels, mesh, subMeshIndex, matrix, 1);
}

void DrawMeshNowTRS(uint32_t channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
                    int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNow(channels, mesh, subMeshIndex, matrix, 0);
}

void DrawMeshSubMeshNow(uint32_t channels, Mesh& mesh, int subMeshIndex)
{
    DrawStreamSet streams;
    // The streams are collected anew for each sub-mesh, even when DrawMeshNow loops over all of
    // them. A mesh that yields no stream draws nothing.
    if (mesh.FillDrawStreams(streams, channels, nullptr, false) && streams.streamCount != 0)
        DrawMeshStreamsSubMesh(streams, mesh, channels, subMeshIndex);
}

void DrawMeshStreamsSubMesh(const DrawStreamSet& streams, const Mesh& mesh, uint32_t channels,
                            int subMeshIndex)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const int count = mesh.GetSubMeshCount();
    // The count has to be checked before the clamp, whose upper bound would otherwise be -1, below
    // its lower one.
    if (device == nullptr || count == 0)
        return;
    // With three sub-meshes, 7 becomes 2 and -4 becomes 0.
    const int index = std::clamp(subMeshIndex, 0, count - 1);
    // Passed on because an active hull or domain shader can change which indices a sub-mesh is
    // drawn from.
    const bool tessellates = device->IsShaderActive(kShaderHull) || device->IsShaderActive(kShaderDomain);
    const DrawBuffersRange range = mesh.GetSubMeshDrawRange(index, tessellates);
    if (range.indexCount == 0)
        return;
    device->DrawBuffers(streams.indexBuffer, streams.streams, int(streams.streamCount), &range, 1,
                        streams.declaration, channels);
}

void DrawMeshWithDynamicVBO(uint32_t channels, Mesh& mesh, const MeshVertexFormat& format)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const MeshGeometry& geometry = mesh.GetGeometry();
    if (device == nullptr || geometry.indexBuffer.empty())
        return;
    if (!StreamsMeshesDynamically(*device))
    {
        DrawMeshSubMeshNow(channels, mesh, 0);
        return;
    }
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    // The stride follows from the default channel formats, not from the layout the mesh stores.
    const uint32_t stride = ComputeChannelOffsets(format.GetChannelMask(), formats);
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t indexCount = geometry.GetIndexCount();
    // The size check below multiplies in 64 bits, so a large vertex count cannot wrap round and
    // pass.
    const VertexData& vertices = geometry.vertexData;
    // The chunk takes the mesh's bytes as they are: only a single stream of that stride can be copied.
    if (vertices.GetData() == nullptr || uint64_t(vertexCount) * stride > vertices.GetDataSize())
        return;
    DynamicVBO& vbo = device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.BeginChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    std::memcpy(chunk.vertexData, vertices.GetData(), size_t(vertexCount) * stride);
    // Indices are two bytes each, so 36 of them take 72 bytes. The whole index buffer goes in as
    // one triangle list, without regard to sub-meshes.
    std::memcpy(chunk.indexData, geometry.GetIndices(), size_t(indexCount) * 2);
    vbo.EndChunk(chunk, vertexCount, indexCount);
    vbo.SubmitChunk(chunk, channels, format.GetChannelMask(),
                    const_cast<MeshVertexFormat&>(format).GetVertexDeclaration(*device, channels), nullptr,
                    0);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // A single instance needs no instancing support, so it skips this check.
    if (instanceCount > 1 && (GetGraphicsCaps().shaderCapsFlags & kShaderCapsInstancing) == 0)
    {
        LogReport(kLogModeError, 0, "Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device->DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDraw();
    // Vertices count once per instance: 6 vertices in 2 instances add 12.
    const int32_t drawn = vertexCount * instanceCount;
    ++stats.calls;
    ++stats.batches;
    stats.vertices += drawn;
    stats.triangles += drawn;
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Argument buffers are written by compute programs.
    const uint32_t needed = kShaderCapsCompute | kShaderCapsRandomWrite;
    // Both bits have to be set; having just one is not enough.
    if ((GetGraphicsCaps().shaderCapsFlags & needed) != needed)
    {
        LogReport(kLogModeError, 0, "Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (arguments == 0)
    {
        LogReport(kLogModeError, 0, "Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    device->DrawNullGeometryIndirect(topology, arguments, offset);
    GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDraw();
    // The real counts are in the argument buffer, so each counter goes up by just one per call.
    ++stats.calls;
    ++stats.batches;
    ++stats.vertices;
    ++stats.triangles;
}
