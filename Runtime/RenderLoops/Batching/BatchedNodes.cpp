/*
 * Walks a run of queued nodes from front to back and merges neighbours into shared draws. The loop
 * in DrawBatchedNodes prepares the node it stands on, then hands it to the static path, the
 * dynamic path or a single draw. Both run functions extend greedily from that start node, compare
 * later nodes with it because its buffers, layout and topology stand for the whole batch, and
 * return the index where the loop goes on. One channel mask, widened before the loop, feeds the
 * preparation, the eligibility checks and the draws, so these agree on the channels.
 */
#include "Runtime/RenderLoops/Batching/BatchedNodes.h"

#include "Runtime/GfxDevice/Batching/StaticBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Rendering/DynamicBatchVertices.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/Batching/DynamicBatch.h"
#include "Runtime/RenderLoops/Instancing/InstancedNodes.h"

#include <algorithm>
#include <cstring>

namespace
{
// What the walk knows of one node it may batch.
struct PreparedNode
{
    const RenderNode* node;
    const MeshGeometry* mesh;
    const SubMesh* subMesh;
    MeshDrawBuffers buffers;
};

// False means there is no sub-mesh to draw or the buffers could not be prepared, and out may then
// be partly filled. The main loop skips such a node; a run function ends its run there, so the
// main loop meets the node again and skips it.
bool Prepare(GfxDevice& device, const RenderNodeQueue& queue, const BatchItem& item, uint32_t channelMask,
             PreparedNode& out)
{
    out.node = &queue.nodes[size_t(item.nodeIndex)];
    const MeshRenderingData* data = out.node->meshData;
    if (data == nullptr || data->sharedData == nullptr || data->sharedData->subMeshes.empty())
        return false;
    if (!data->PrepareDraw(device, channelMask, out.buffers))
        return false;
    out.mesh = data->sharedData;
    const size_t last = out.mesh->subMeshes.size() - 1;
    // Clamps the index into range: with 3 sub-meshes, -1 picks 0 and 7 picks 2. The empty check
    // above keeps last from wrapping around.
    out.subMesh = &out.mesh->subMeshes[std::min(size_t(std::max(item.subMeshIndex, 0)), last)];
    return true;
}

bool SameLayout(const MeshDrawBuffers& a, const MeshDrawBuffers& b)
{
    return std::memcmp(&a.channels, &b.channels, sizeof(a.channels)) == 0;
}

// Strips need connecting indices when they are merged, other topologies are just appended. Run
// totals pass 3, the worst case per strip: one index to even out an odd count and two for the
// join, so a strip of 5 is budgeted as 8.
uint32_t StripExtra(const SubMesh& sub, uint32_t extra)
{
    return sub.topology == kPrimitiveTriangleStrip ? extra : 0;
}

StaticBatchSubMesh ToStaticBatchSubMesh(const SubMesh& sub)
{
    return StaticBatchSubMesh{sub.firstByte,
                              sub.indexCount,
                              sub.firstVertex,
                              sub.vertexCount,
                              GfxPrimitiveType(sub.topology),
                              sub.convertedFirstByte,
                              sub.convertedIndexCount};
}

// Goes through the node's own callback; a node without one sets the matrix but draws nothing.
void DrawSingle(GfxDevice& device, const RenderNodeQueue& queue, const BatchItem& item, uint32_t channelMask)
{
    const RenderNode& node = queue.nodes[size_t(item.nodeIndex)];
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    if (node.drawCallback != nullptr)
        node.drawCallback(queue, item.nodeIndex, channelMask, item.subMeshIndex);
}

bool MayStartDynamicBatch(const BatchRun& run, const PreparedNode& p, uint32_t channelMask)
{
    const RenderNode& node = *p.node;
    // The index test is strict: a triangle list of 31999 indices may start a batch, one of 32000
    // may not, and for a strip 31998 is the largest. These checks cover the start node alone;
    // DrawDynamicRun tests the nodes that follow.
    return run.allowDynamicBatching && (node.flags & kRenderNodeExcludeFromDynamicBatching) == 0 &&
           node.meshData->additionalStreams == nullptr && p.subMesh->topology != kPrimitiveLineStrip &&
           p.subMesh->indexCount + StripExtra(*p.subMesh, 1) < kDynamicBatchMaxIndices &&
           CanDynamicBatchMesh(*p.mesh, channelMask, int(p.subMesh->vertexCount));
}

// The static batch that starts at items[first]; returns the item after it.
size_t DrawStaticRun(GfxDevice& device, RenderNodeQueue& queue, const BatchRun& run, size_t first,
                     const PreparedNode& start, uint32_t channelMask)
{
    const size_t kStackSubMeshes = 64;
    StaticBatchSubMesh onStack[kStackSubMeshes];
    dynamic_array<StaticBatchSubMesh> onHeap(kMemTempAlloc);
    StaticBatchSubMesh* subs = onStack;
    auto append = [&](size_t n, const SubMesh& sub)
    {
        // The 65th entry moves the list to the heap: the 64 on the stack are copied over and subs
        // becomes null, which from then on marks the heap array as the one in use. Entries must be
        // appended in order, with n as the count so far.
        if (n == kStackSubMeshes)
        {
            onHeap.assign(onStack, onStack + kStackSubMeshes);
            subs = nullptr;
        }
        if (subs == nullptr)
            onHeap.push_back(ToStaticBatchSubMesh(sub));
        else
            subs[n] = ToStaticBatchSubMesh(sub);
    };

    size_t n = 0;
    append(n++, *start.subMesh);
    uint32_t indices = start.subMesh->indexCount + StripExtra(*start.subMesh, 3);
    size_t next = first + 1;
    for (; next < run.count; ++next)
    {
        PreparedNode p;
        if (!Prepare(device, queue, run.items[next], channelMask, p))
            break;
        const uint32_t added = p.subMesh->indexCount + StripExtra(*p.subMesh, 3);
        // A node that fails here is not consumed; next stays on it and the main loop starts afresh
        // from it. The start node's own size is not tested, so a first sub-mesh above the limit is
        // still drawn, by itself.
        if (!p.node->staticallyBatched || p.node->staticBatchId != start.node->staticBatchId ||
            p.subMesh->topology != start.subMesh->topology || !p.buffers.SameStreams(start.buffers) ||
            !SameLayout(p.buffers, start.buffers) || indices + added > kStaticBatchMaxIndices)
            break;
        indices += added;
        append(n++, *p.subMesh);
    }
    // The heap pointer is taken only now, since push_back may have moved the storage. The start
    // node's world matrix serves the whole run.
    DrawStaticBatch(device, start.node->worldMatrix, subs != nullptr ? subs : onHeap.data(), n,
                    start.buffers.indexBuffer, start.buffers.streams, start.buffers.streamCount,
                    start.buffers.declaration, channelMask);
    return next;
}

// The dynamic batch that may start at items[first]; returns the item after it, or first when fewer than
// two nodes were collected.
size_t DrawDynamicRun(GfxDevice& device, RenderNodeQueue& queue, const BatchRun& run, size_t first,
                      const PreparedNode& start, uint32_t channelMask)
{
    uint32_t vertices = start.subMesh->vertexCount;
    uint32_t indices = start.subMesh->indexCount + StripExtra(*start.subMesh, 3);
    // The mesh data and sub-mesh of the node last taken: a node drawing the same passes every check of
    // the mesh, its buffers and layout as that one did, so only its own flags and the totals are left.
    const MeshRenderingData* lastData = start.node->meshData;
    int lastSubMeshIndex = run.items[first].subMeshIndex;
    const SubMesh* lastSubMesh = start.subMesh;
    size_t next = first + 1;
    for (; next < run.count; ++next)
    {
        const BatchItem& item = run.items[next];
        const RenderNode& node = queue.nodes[size_t(item.nodeIndex)];
        const SubMesh* sub = lastSubMesh;
        if (node.meshData != lastData || item.subMeshIndex != lastSubMeshIndex)
        {
            PreparedNode p;
            if (!Prepare(device, queue, item, channelMask, p))
                break;
            if (node.meshData->additionalStreams != nullptr ||
                p.subMesh->topology != start.subMesh->topology ||
                !CanDynamicBatchMesh(*p.mesh, channelMask, int(p.subMesh->vertexCount)) ||
                !p.buffers.SameStreams(start.buffers) || !SameLayout(p.buffers, start.buffers))
                break;
            sub = p.subMesh;
        }
        const uint32_t addedIndices = sub->indexCount + StripExtra(*sub, 3);
        // With at most 65535 vertices in a run, the highest vertex number is 65534, which fits the
        // 16-bit indices the jobs write.
        if (node.staticallyBatched || (node.flags & kRenderNodeExcludeFromDynamicBatching) != 0 ||
            vertices + sub->vertexCount > kDynamicBatchMaxVertices ||
            indices + addedIndices > kDynamicBatchMaxIndices)
            break;
        vertices += sub->vertexCount;
        indices += addedIndices;
        lastData = node.meshData;
        lastSubMeshIndex = item.subMeshIndex;
        lastSubMesh = sub;
    }
    // No draw has been issued at this point, so the caller can still draw the node singly.
    if (next - first < 2)
        return first;
    // A run whose vertex or index total is zero is consumed without a draw, as next still moves
    // past it.
    if (vertices != 0 && indices != 0)
    {
        const DynamicBatchFormat format = BuildDynamicBatchFormat(
            start.mesh->vertexData.GetChannels(), channelMask, GetGraphicsCaps().dynamicBatchChannelMask);
        DrawDynamicBatch(device, queue, run.items + first, next - first, channelMask, channelMask, format,
                         GfxPrimitiveType(start.subMesh->topology));
    }
    return next;
}
} // namespace

uint32_t CompleteBatchChannelMask(uint32_t channelMask)
{
    const uint32_t middle = channelMask & 0x7Cu;
    // Zero must leave here, because the bit scans below are undefined for it.
    if (middle == 0)
        return channelMask;
    const int low = __builtin_ctz(middle);
    const int high = 31 - __builtin_clz(middle);
    // For a mask of 0x29 the middle part is 0x28, so low is 3 and high is 5; filled becomes 0x3F
    // without its lowest three bits, 0x38, and the result is 0x39.
    const uint32_t filled = ((2u << high) - 1u) & ~((1u << low) - 1u);
    return channelMask | filled;
}

void DrawBatchedNodes(GfxDevice& device, RenderNodeQueue& queue, const BatchRun& run, uint32_t channelMask)
{
    if (run.count == 0)
        return;
    // Instanced runs get the caller's mask before it is widened; one without instancing data draws
    // nothing.
    if (run.instanced)
    {
        if (run.instancing != nullptr)
            DrawInstancedNodes(device, *run.instancing, queue, run.items, run.count, channelMask,
                               PrepareMeshInstanceDraw);
        return;
    }
    // The first node's shared properties are set once for the whole run; those of later nodes are
    // not looked at here.
    const RenderNode& first = queue.nodes[size_t(run.items[0].nodeIndex)];
    if (first.sharedProperties != nullptr)
        device.SetShaderPropertiesShared(*first.sharedProperties);
    channelMask = CompleteBatchChannelMask(channelMask);

    size_t i = 0;
    // Each pass consumes at least one item: a static run returns i + 1 or more, and a dynamic run
    // that returns i falls through to the single draw.
    while (i < run.count)
    {
        const RenderNode& node = queue.nodes[size_t(run.items[i].nodeIndex)];
        if (!node.IsMeshBased())
        {
            DrawSingle(device, queue, run.items[i], channelMask);
            ++i;
            continue;
        }
        PreparedNode p;
        if (!Prepare(device, queue, run.items[i], channelMask, p))
        {
            ++i;
            continue;
        }
        if (node.staticallyBatched)
        {
            i = DrawStaticRun(device, queue, run, i, p, channelMask);
            continue;
        }
        if (MayStartDynamicBatch(run, p, channelMask))
        {
            const size_t after = DrawDynamicRun(device, queue, run, i, p, channelMask);
            if (after != i)
            {
                i = after;
                continue;
            }
        }
        DrawSingle(device, queue, run.items[i], channelMask);
        ++i;
    }
}
