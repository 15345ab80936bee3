#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <alloca.h>

namespace
{
StaticVertexFormat s_LineFormat(0x0D);
StaticVertexFormat s_LineFormatWithTangents(0x8F);
const uint32_t kLineStride = 24;
const uint32_t kLineStrideWithTangents = 52;
// Range arrays this large come from temporary memory, smaller ones from the stack.
const size_t kStackRangeBytes = 2000;

void SubmitLineChunk(GfxDevice& device, const LineGeometryNodeData& first, uint32_t channelMask,
                     const DynamicVBODrawRange* ranges, int count)
{
    const StaticVertexFormat& format = first.withNormalsAndTangents ? s_LineFormatWithTangents : s_LineFormat;
    MeshVertexFormat* vertexFormat = format.GetVertexFormat();
    VertexDeclaration* declaration =
        vertexFormat != nullptr ? vertexFormat->GetVertexDeclaration(device, channelMask) : nullptr;
    device.GetDynamicVBO().SubmitChunk(first.chunk, channelMask, format.GetChannelMask(), declaration, ranges,
                                       count);
}

void DrawMeshNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subMeshIndex,
                  bool withPreviousVertices)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderNode& node = queue.nodes[size_t(nodeIndex)];
    if (device == nullptr || node.meshData == nullptr)
        return;
    DrawStreamSet streams;
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType(-1);
    if (!node.meshData->PrepareDraw(*device, channelMask, subMeshIndex, streams, range, false,
                                    withPreviousVertices))
        return;
    device->DrawBuffers(streams.indexBuffer, streams.streams, int(streams.streamCount), &range, 1,
                        streams.declaration, channelMask);
}

DynamicVBODrawRange LineRange(const LineGeometryNodeData& data, const LineGeometryNodeData& first)
{
    return DynamicVBODrawRange{first.withNormalsAndTangents ? kLineStrideWithTangents : kLineStride,
                               data.vertexCount, data.indexCount, 0, 0};
}
} // namespace

int AddMeshRendererNode(RenderNodeQueue& queue, MeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return -1;
    mesh->UploadIfDirty();
    Mesh* additional = renderer.GetAdditionalVertexStreamsMesh();
    if (additional != nullptr)
        additional->UploadIfDirty();
    RenderNode& node = *queue.nodes.emplace_back();
    const RendererTransformInfo& info = renderer.GetTransformInfo();
    node.worldMatrix = info.worldMatrix;
    node.transformType = info.transformType;
    node.rendererKind = kRendererMesh;
    node.staticallyBatched = renderer.IsStaticallyBatched();
    node.staticBatchId = renderer.GetStaticBatchMeshInstanceID();
    node.meshId = mesh->GetInstanceID();
    MeshRenderingData* data = PLIMO_NEW(MeshRenderingData, kMemRenderer)();
    data->Init(*mesh, additional, renderer.GetInstanceID(), nullptr, nullptr);
    node.meshData = data;
    node.drawCallback = &MeshRenderNodeRender;
    node.cleanupCallback = &MeshRenderNodeCleanup;
    return int(queue.nodes.size() - 1);
}

int AddSkinnedMeshRendererNode(RenderNodeQueue& queue, SkinnedMeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return -1;
    mesh->UploadIfDirty();
    if ((renderer.IsSkinPending() || renderer.GetSkinnedVertexBuffer() == nullptr) && !renderer.SkinImmediately())
        return -1;
    if (renderer.GetPendingWriteHandle() != 0)
    {
        if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
            manager->CompletePendingWrite(renderer.GetPendingWriteHandle());
        renderer.SetPendingWriteHandle(0);
    }
    SkinnedVertexBuffer* skinned = renderer.GetSkinnedVertexBuffer();
    if (skinned == nullptr)
        return -1;
    RenderNode& node = *queue.nodes.emplace_back();
    const RendererTransformInfo& info = renderer.GetTransformInfo();
    node.worldMatrix = info.worldMatrix;
    node.transformType = info.transformType;
    node.rendererKind = kRendererSkinned;
    node.meshId = mesh->GetInstanceID();
    if (renderer.GetSkinnedMotionVectors())
        node.flags |= kRenderNodeSkinnedMotionVectors;
    SkinnedVertexBuffer* previous = renderer.GetPreviousSkinnedVertexBuffer();
    MeshRenderingData* data = PLIMO_NEW(MeshRenderingData, kMemRenderer)();
    data->Init(*mesh, nullptr, renderer.GetInstanceID(), skinned->buffer,
               previous != nullptr ? previous->buffer : nullptr);
    node.meshData = data;
    node.skinnedBuffers[0] = skinned;
    node.skinnedBuffers[1] = previous;
    for (SkinnedVertexBuffer* held : node.skinnedBuffers)
        RetainSkinnedVertexBuffer(held);
    node.drawCallback = &MeshRenderNodeRender;
    node.motionVectorDrawCallback = &SkinnedMeshRenderNodeRenderMotionVectors;
    node.cleanupCallback = &MeshRenderNodeCleanup;
    return int(queue.nodes.size() - 1);
}

void MeshRenderNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channelMask, subMeshIndex, false);
}

void SkinnedMeshRenderNodeRenderMotionVectors(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                              int subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channelMask, subMeshIndex, true);
}

void MeshRenderNodeCleanup(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[size_t(nodeIndex)];
    for (SkinnedVertexBuffer*& held : node.skinnedBuffers)
    {
        ReleaseSkinnedVertexBuffer(held);
        held = nullptr;
    }
    if (node.meshData == nullptr)
        return;
    node.meshData->Release();
    PLIMO_DELETE(node.meshData, kMemRenderer);
    node.meshData = nullptr;
}

void ReleaseRenderNodes(RenderNodeQueue& queue)
{
    for (size_t i = 0; i < queue.nodes.size(); ++i)
        if (queue.nodes[i].cleanupCallback != nullptr)
            queue.nodes[i].cleanupCallback(queue, int(i));
    queue.nodes.clear();
}

void LineGeometryRenderNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderNode& node = queue.nodes[size_t(nodeIndex)];
    if (device == nullptr || node.lineData == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrixAndType(identity, 0);
    const DynamicVBODrawRange range = LineRange(*node.lineData, *node.lineData);
    SubmitLineChunk(*device, *node.lineData, channelMask, &range, 1);
}

void LineGeometryRenderNodeRenderBatch(const RenderNodeQueue& queue, const BatchItem* items, int count,
                                       uint32_t channelMask)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || count <= 0)
        return;
    const LineGeometryNodeData* first = queue.nodes[size_t(items[0].nodeIndex)].lineData;
    if (first == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrixAndType(identity, 0);
    const size_t bytes = sizeof(DynamicVBODrawRange) * size_t(count);
    const bool onStack = bytes < kStackRangeBytes;
    DynamicVBODrawRange* ranges = static_cast<DynamicVBODrawRange*>(
        onStack ? alloca(bytes) : AllocateWithLabel(bytes, alignof(DynamicVBODrawRange), kMemTempAlloc));
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const LineGeometryNodeData* data = queue.nodes[size_t(items[i].nodeIndex)].lineData;
        if (data != nullptr)
            ranges[written++] = LineRange(*data, *first);
    }
    SubmitLineChunk(*device, *first, channelMask, ranges, written);
    if (!onStack)
        FreeWithLabel(ranges, kMemTempAlloc);
}
