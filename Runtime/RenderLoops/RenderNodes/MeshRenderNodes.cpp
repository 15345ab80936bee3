/*
 * Builds render nodes for mesh, skinned mesh and intermediate renderers, and draws mesh and line
 * geometry nodes. A builder walks its context's run of visible entries, fills the slot at outIndex
 * with base data, materials and a payload record, and advances outIndex only when the node is
 * complete. The callbacks stored in the node later draw it and release what it holds. Main-thread
 * builders upload meshes and skin on the spot, while the job variant defers entries that would
 * need such work. Since a failed entry's slot is reused, whatever it acquired has to be released
 * before moving on.
 */
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"

#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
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
#include "Runtime/RenderLoops/Batching/BatchedNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"

#include <alloca.h>

namespace
{
StaticVertexFormat s_LineFormat(0x0D);
StaticVertexFormat s_LineFormatWithTangents(0x8F);
// These strides have to match the two formats above: LineRange picks the stride and
// SubmitLineChunk the format from the same withNormalsAndTangents flag.
const uint32_t kLineStride = 24;
const uint32_t kLineStrideWithTangents = 52;
// Range arrays this large come from temporary memory, smaller ones from the stack.
const size_t kStackRangeBytes = 2000;

// Leaves the world matrix alone, so callers set it first. The chunk and the layout come from first
// and apply to all the ranges.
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

// Shared by the normal and the motion vector callbacks, which differ only in withPreviousVertices.
// PrepareDraw fills the streams and the range; when it returns false nothing is drawn.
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

// The counts come from data but the stride comes from first, because a submission uses a single
// layout. A single draw passes the same node for both.
DynamicVBODrawRange LineRange(const LineGeometryNodeData& data, const LineGeometryNodeData& first)
{
    DynamicVBODrawRange range{};
    range.stride = first.withNormalsAndTangents ? kLineStrideWithTangents : kLineStride;
    range.vertexCount = data.vertexCount;
    range.indexCount = data.indexCount;
    return range;
}
} // namespace

namespace
{
// Either dirty bit is enough. A null mesh counts as having nothing pending, so an absent
// additional streams mesh does not defer its renderer.
bool HasPendingUpload(const Mesh* mesh)
{
    return mesh != nullptr && (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0;
}

// The mesh part of a mesh renderer's node, after the base fill: the geometry held in payload memory and
// the mesh callbacks.
static_assert(alignof(MeshRenderingData) <= 8, "payload memory is 8-byte aligned");

// Expects base data and materials to be in the node already. On failure it releases both the
// materials and the custom properties, so callers only drop the slot and must not release them
// again.
bool FinishMeshNode(RenderNode& node, RenderNodePayloadBuffer& payload, Mesh& mesh, Mesh* additional,
                    int32_t rendererID, int32_t staticBatchId, uint32_t batchKind)
{
    void* memory = payload.Allocate(sizeof(MeshRenderingData));
    if (memory == nullptr)
    {
        ReleaseNodeMaterials(node);
        ReleaseNodeCustomProperties(node);
        return false;
    }
    node.meshId = mesh.GetInstanceID();
    node.staticBatchId = staticBatchId;
    // The record is constructed in payload memory and is not owned through the pointer: clean-up
    // calls Release on it and never deletes it.
    MeshRenderingData* data = new (memory) MeshRenderingData();
    data->Init(mesh, additional, rendererID, nullptr, nullptr);
    node.meshData = data;
    node.batchKind = batchKind;
    node.drawCallback = &MeshRenderNodeRender;
    node.drawManyCallback = &MeshRenderNodeRenderMany;
    node.cleanupCallback = &MeshRenderNodeCleanup;
    return true;
}

// A renderer that is not statically batched gets both flags, 1 + 2 = 3; a statically batched one
// gets only the batchable flag, 1.
bool FinishMeshNode(RenderNode& node, RenderNodePayloadBuffer& payload, const MeshRenderer& renderer, Mesh& mesh)
{
    return FinishMeshNode(node, payload, mesh, renderer.GetAdditionalVertexStreamsMesh(), renderer.GetInstanceID(),
                          renderer.GetStaticBatchMeshID(),
                          kRenderNodeBatchable |
                              (renderer.IsStaticallyBatched() ? 0u : uint32_t(kRenderNodeNotStaticallyBatched)));
}

// One body serves both threads. With kInJob set, entries that need an upload or unready materials
// go to DeferCurrent; otherwise the uploads happen here and the materials are filled directly.
template <bool kInJob>
void BuildMeshRendererNodesOf(RenderNodeFillContext& context)
{
    for (; context.position < context.end; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        // An entry of another type ends the run with position still on it, so it is not consumed.
        if (entry.renderer == nullptr || entry.renderer->GetRendererType() != uint32_t(Renderer::kRendererMesh))
            return;
        MeshRenderer& renderer = static_cast<MeshRenderer&>(*entry.renderer);
        Mesh* mesh = renderer.GetCachedMesh();
        if ((entry.flags & RendererCullNode::kPendingRemoval) != 0 || mesh == nullptr)
            continue;
        Mesh* additional = renderer.GetAdditionalVertexStreamsMesh();
        // Tested before the slot is touched, since a job must not upload. The additional streams
        // mesh counts as well, because its data is drawn together with the main mesh.
        if (kInJob && (HasPendingUpload(mesh) || HasPendingUpload(additional)))
        {
            context.DeferCurrent();
            continue;
        }
        if (!kInJob)
        {
            mesh->UploadIfDirty();
            if (additional != nullptr)
                additional->UploadIfDirty();
        }
        // The slot may hold leftovers of an entry that failed, hence the reset. With three entries
        // of which the second fails, the first lands in slot 0, the third overwrites slot 1, and
        // outIndex ends 2 higher.
        RenderNode& node = context.nodes[context.outIndex];
        node = RenderNode();
        FillNodeBasicData(renderer, node, context.CurrentLODFade());
        if ((context.flags & RenderNodeFillContext::kFillLightingData) != 0)
            FillNodeLightingData(renderer, node);
        if (kInJob)
        {
            if (!TryFillNodeMaterialsThreaded(renderer, context.payload, node))
            {
                context.DeferCurrent();
                continue;
            }
        }
        else if (!FillNodeMaterials(renderer, context.payload, node))
        {
            // The materials were not filled, so only the custom properties are given back here,
            // unlike the later failure in FinishMeshNode, which releases both.
            ReleaseNodeCustomProperties(node);
            continue;
        }
        // Out of payload memory: the node fails here, the entry is not deferred.
        if (!FinishMeshNode(node, context.payload, renderer, *mesh))
            continue;
        ++context.outIndex;
    }
}
} // namespace

namespace
{
// Indexed by node kind and null until SetIntermediateNodeFinisher stores a function. The table is
// shared by all contexts.
IntermediateNodeFinisher s_NodeFinishers[kIntermediateNodeKindCount] = {};

// A kind without its function gives no node: its geometry cannot be drawn.
bool FinishOwnNode(IntermediateRenderer& renderer, RenderNode& node, RenderNodePayloadBuffer& payload)
{
    // A plain node is complete as the caller filled it. The range test comes before the table
    // lookup, so an out-of-range kind behaves like one without a finisher.
    const IntermediateNodeKind kind = renderer.GetNodeKind();
    if (kind == kIntermediateNodePlain)
        return true;
    const IntermediateNodeFinisher finisher =
        kind > 0 && kind < kIntermediateNodeKindCount ? s_NodeFinishers[kind] : nullptr;
    return finisher != nullptr && finisher(renderer, node, payload);
}
} // namespace

// A later call for the same kind replaces the earlier function, and null removes it. Kinds outside
// the table are ignored.
void SetIntermediateNodeFinisher(IntermediateNodeKind kind, IntermediateNodeFinisher finisher)
{
    if (kind > 0 && kind < kIntermediateNodeKindCount)
        s_NodeFinishers[kind] = finisher;
}

// Has the same walk and slot rules as the mesh builder but no deferral: mesh uploads and material
// filling happen here directly. After the shared fill, the node is finished either as a mesh node
// or by the finisher of its kind.
void BuildIntermediateRendererNodes(RenderNodeFillContext& context)
{
    for (; context.position < context.end; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        if (entry.renderer == nullptr || entry.renderer->GetRendererType() != IntermediateRenderer::kRendererType)
            return;
        if ((entry.flags & RendererCullNode::kPendingRemoval) != 0)
            continue;
        IntermediateRenderer& renderer = static_cast<IntermediateRenderer&>(*entry.renderer);
        // Null has two meanings here: the renderer draws geometry of its own, or its mesh is gone.
        // The next test separates them, so past it a null mesh means own geometry.
        Mesh* mesh = renderer.IsMeshIntermediateRenderer() ? renderer.GetMesh() : nullptr;
        // A mesh renderer whose mesh went away is listed and culled but draws nothing.
        if (renderer.IsMeshIntermediateRenderer() && mesh == nullptr)
            continue;
        if (mesh != nullptr)
            mesh->UploadIfDirty();
        RenderNode& node = context.nodes[context.outIndex];
        node = RenderNode();
        FillNodeBasicData(renderer, node, context.CurrentLODFade());
        if ((context.flags & RenderNodeFillContext::kFillLightingData) != 0)
            FillNodeLightingData(renderer, node);
        if (!FillNodeMaterials(renderer, context.payload, node))
        {
            ReleaseNodeCustomProperties(node);
            continue;
        }
        if (mesh != nullptr)
        {
            // Slot k draws sub-mesh start + k.
            node.staticBatchSubMeshStart = uint16_t(renderer.GetSubsetIndex(0));
            // These nodes are never statically batched, so the value is 3 for a batchable renderer
            // and 2 otherwise.
            const uint32_t batchKind =
                (renderer.IsBatchable() ? uint32_t(kRenderNodeBatchable) : 0u) | kRenderNodeNotStaticallyBatched;
            // The mesh's own instance ID takes the place of a static batch ID, and the renderer ID
            // is 0. A failure has already released the node's materials and properties.
            if (!FinishMeshNode(node, context.payload, *mesh, nullptr, 0, mesh->GetInstanceID(), batchKind))
                continue;
        }
        else if (!FinishOwnNode(renderer, node, context.payload))
        {
            // FinishOwnNode releases nothing itself, so a finisher that returns false must leave
            // the materials and custom properties for this code to release.
            ReleaseNodeMaterials(node);
            ReleaseNodeCustomProperties(node);
            continue;
        }
        ++context.outIndex;
    }
}

void BuildMeshRendererNodes(RenderNodeFillContext& context)
{
    BuildMeshRendererNodesOf<false>(context);
}

void BuildMeshRendererNodesThreaded(RenderNodeFillContext& context)
{
    BuildMeshRendererNodesOf<true>(context);
}

// Appends a single node outside a builder run, with no LOD fade and no lighting data. It returns
// the new node's index, so a queue of 5 nodes yields 5. On failure the appended node is popped
// again and the queue keeps its former size.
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
    FillNodeBasicData(renderer, node, 0.0f);
    if (!FillNodeMaterials(renderer, queue.payload, node))
    {
        ReleaseNodeCustomProperties(node);
        queue.nodes.pop_back();
        return -1;
    }
    // The materials and properties are already released when this fails, so only the node itself
    // has to go.
    if (!FinishMeshNode(node, queue.payload, renderer, *mesh))
    {
        queue.nodes.pop_back();
        return -1;
    }
    return int(queue.nodes.size() - 1);
}

namespace
{
// Main thread only: a renderer that became visible is skinned here, and a pending device write must be
// handed back before its buffer is drawn. Null: nothing to draw.
Mesh* ReadySkinnedMesh(SkinnedMeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return nullptr;
    // The order matters: mesh changes are uploaded before skinning reads the mesh, and the pending
    // write is completed last, just before the buffer is handed out for drawing.
    mesh->UploadIfDirty();
    // SkinImmediately runs only when skinning is pending or no skinned buffer exists yet; a
    // renderer that is already skinned skips it.
    if ((renderer.IsSkinPending() || renderer.GetSkinnedVertexBuffer() == nullptr) &&
        !renderer.SkinImmediately())
        return nullptr;
    // Read after the skinning step, so a handle set there is completed too. It is then reset to 0,
    // so a second call in the same state does not complete the same write twice.
    if (renderer.GetPendingWriteHandle() != 0)
    {
        if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
            manager->CompletePendingWrite(renderer.GetPendingWriteHandle());
        renderer.SetPendingWriteHandle(0);
    }
    // Callers dereference the skinned buffer without a test of their own, so a non-null mesh
    // returned here also promises a non-null buffer.
    return renderer.GetSkinnedVertexBuffer() != nullptr ? mesh : nullptr;
}

// The whole node of a visible skinned renderer; false: no node, nothing held.
bool FillSkinnedMeshNode(RenderNode& node, RenderNodePayloadBuffer& payload, SkinnedMeshRenderer& renderer,
                         float lodFade, bool withLighting)
{
    // Runs before the node acquires anything, so this early exit has nothing to release. The later
    // exits give back what was taken up to that point.
    Mesh* mesh = ReadySkinnedMesh(renderer);
    if (mesh == nullptr)
        return false;
    FillNodeBasicData(renderer, node, lodFade);
    if (withLighting)
        FillNodeLightingData(renderer, node);
    if (!FillNodeMaterials(renderer, payload, node))
    {
        ReleaseNodeCustomProperties(node);
        return false;
    }
    void* memory = payload.Allocate(sizeof(MeshRenderingData));
    if (memory == nullptr)
    {
        ReleaseNodeMaterials(node);
        ReleaseNodeCustomProperties(node);
        return false;
    }
    // The current buffer is non-null after ReadySkinnedMesh. The previous one may be null, in
    // which case the mesh data gets a null previous buffer.
    SkinnedVertexBuffer* skinned = renderer.GetSkinnedVertexBuffer();
    SkinnedVertexBuffer* previous = renderer.GetPreviousSkinnedVertexBuffer();
    node.meshId = mesh->GetInstanceID();
    if (renderer.GetSkinnedMotionVectors())
        node.flags |= kRenderNodeSkinnedMotionVectors;
    MeshRenderingData* data = new (memory) MeshRenderingData();
    data->Init(*mesh, nullptr, renderer.GetInstanceID(), skinned->buffer,
               previous != nullptr ? previous->buffer : nullptr);
    node.meshData = data;
    // The node keeps its own reference on both buffers, so they outlast a renderer that swaps or
    // drops them before the draw. MeshRenderNodeCleanup gives these references back, so the two
    // have to stay paired.
    node.skinnedBuffers[0] = skinned;
    node.skinnedBuffers[1] = previous;
    for (SkinnedVertexBuffer* held : node.skinnedBuffers)
        RetainSkinnedVertexBuffer(held);
    node.drawCallback = &MeshRenderNodeRender;
    node.drawManyCallback = &MeshRenderNodeRenderMany;
    // Only skinned nodes get this callback here; it draws through the same path as the normal one
    // but asks for the previous vertices too.
    node.motionVectorDrawCallback = &SkinnedMeshRenderNodeRenderMotionVectors;
    node.cleanupCallback = &MeshRenderNodeCleanup;
    return true;
}
} // namespace

// The node is appended first and filled in place. A failed fill holds nothing, so popping it is
// all the undo needed.
int AddSkinnedMeshRendererNode(RenderNodeQueue& queue, SkinnedMeshRenderer& renderer)
{
    RenderNode& node = *queue.nodes.emplace_back();
    if (FillSkinnedMeshNode(node, queue.payload, renderer, 0.0f, false))
        return int(queue.nodes.size() - 1);
    queue.nodes.pop_back();
    return -1;
}

// Skinned entries are not deferred: each one is skinned and completed here, or yields no node.
// Like the other builders it stops at the first entry of a different type, leaving position on it.
void BuildSkinnedMeshRendererNodes(RenderNodeFillContext& context)
{
    for (; context.position < context.end; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        if (entry.renderer == nullptr ||
            entry.renderer->GetRendererType() != uint32_t(Renderer::kRendererSkinnedMesh))
            return;
        if ((entry.flags & RendererCullNode::kPendingRemoval) != 0)
            continue;
        RenderNode& node = context.nodes[context.outIndex];
        node = RenderNode();
        // outIndex moves only on success, so the next entry reuses the slot of a failed one.
        if (FillSkinnedMeshNode(node, context.payload, static_cast<SkinnedMeshRenderer&>(*entry.renderer),
                                context.CurrentLODFade(),
                                (context.flags & RenderNodeFillContext::kFillLightingData) != 0))
            ++context.outIndex;
    }
}

void MeshRenderNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channelMask, subMeshIndex, false);
}

void MeshRenderNodeRenderMany(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        DrawBatchedNodes(*device, queue, batch, channelMask);
}

void SkinnedMeshRenderNodeRenderMotionVectors(const RenderNodeQueue& queue, int nodeIndex,
                                              uint32_t channelMask, int subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channelMask, subMeshIndex, true);
}

// Undoes what the finishing code acquired. Each pointer is cleared once released, so a repeated
// call finds no mesh data to release a second time.
void MeshRenderNodeCleanup(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[size_t(nodeIndex)];
    for (SkinnedVertexBuffer*& held : node.skinnedBuffers)
    {
        ReleaseSkinnedVertexBuffer(held);
        held = nullptr;
    }
    // The record itself lives in the queue's payload pages.
    if (node.meshData == nullptr)
        return;
    // Release drops what the record holds on the mesh. The record's memory is not freed here.
    node.meshData->Release();
    node.meshData = nullptr;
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
    // The node acts as its own first, so its range and the submitted layout agree.
    const DynamicVBODrawRange range = LineRange(*node.lineData, *node.lineData);
    SubmitLineChunk(*device, *node.lineData, channelMask, &range, 1);
}

// Collects one range per node and submits them together. The first node supplies the chunk and the
// layout, so the nodes of a run need to share both.
void LineGeometryRenderNodeRenderBatch(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const BatchItem* items = batch.items;
    const int count = int(batch.count);
    if (device == nullptr || count <= 0)
        return;
    // items[0] may be read because an empty run has already returned. If the first node has no
    // line data the whole run is skipped, as there is no chunk to submit from.
    const LineGeometryNodeData* first = queue.nodes[size_t(items[0].nodeIndex)].lineData;
    if (first == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrixAndType(identity, 0);
    const size_t bytes = sizeof(DynamicVBODrawRange) * size_t(count);
    // Exactly kStackRangeBytes already goes to temporary memory. The same flag decides whether the
    // array is freed at the end, as alloca memory must not be passed to FreeWithLabel.
    const bool onStack = bytes < kStackRangeBytes;
    DynamicVBODrawRange* ranges = static_cast<DynamicVBODrawRange*>(
        onStack ? alloca(bytes) : AllocateWithLabel(bytes, alignof(DynamicVBODrawRange), kMemTempAlloc));
    // Nodes without line data leave no gap: written counts only the stored ranges and cannot
    // exceed count, the size of the array.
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
