/*
 * Merges small meshes into dynamic vertex-buffer chunks, with job threads moving the vertices to
 * world space so that one draw covers a group. On the calling thread, BuildGroup describes a
 * group's instances in a single allocated job block and cuts them into blocks, one per call of
 * DynamicBatchJob. Destination vertices and strip joins are settled while the group is built, so
 * the jobs read the block, write to their own output and need no order among themselves.
 * DrawDynamicBatch schedules a group, builds the next, then submits the first and releases its
 * mesh references.
 */
#include "Runtime/RenderLoops/Batching/DynamicBatch.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Batching/CopyIndicesWithOffset.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Rendering/DynamicBatchVertices.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace
{
const int kDrawSourceDynamicBatch = 2;

// One node's sub-mesh in a job block.
struct BatchInstance
{
    Matrix4x4f world;
    const VertexData* source;
    // Already advanced to the sub-mesh's first index, but the values still number the source
    // mesh's vertices.
    const uint16_t* indices;
    uint32_t flags;
    uint32_t firstVertex;
    uint32_t vertexCount;
    // The source count; the number written can differ, see InstanceIndexCount.
    uint32_t indexCount;
    // Where its vertices land in the chunk.
    uint32_t destVertex;
};

// The share of one job: a consecutive range of instances. Its GeometryJobData sits at the same
// position in the jobs array.
struct BatchBlock
{
    uint32_t firstInstance;
    uint32_t instanceCount;
    // The last index of the block before it in the chunk, which a strip joins to; -1 for the first.
    int32_t joinIndex;
};

// The job block: the device's job records first, then the group's blocks and instances.
struct DynamicBatchJobBlock
{
    // The three arrays lie in the same allocation as this struct, so freeing the block frees them
    // too.
    GeometryJobData* jobs;
    BatchBlock* blocks;
    BatchInstance* instances;
    DynamicBatchFormat format;
    GfxPrimitiveType topology;
};

// Must match what DynamicBatchJob writes, since the sums become the job's index count and the draw
// range. Eight quad indices give 12, and a remainder of fewer than four is dropped, so 10 also
// give 12. A strip of 5 is padded to 6, and to 8 when it joins one before it.
uint32_t InstanceIndexCount(GfxPrimitiveType topology, uint32_t sourceIndices, bool joined)
{
    if (sourceIndices == 0)
        return 0;
    if (topology == kPrimitiveQuads)
        return sourceIndices / 4 * 6;
    if (topology == kPrimitiveTriangleStrip)
        return sourceIndices + (sourceIndices & 1) + (joined ? 2 : 0);
    return sourceIndices;
}

// Splits each quad along its first and third corner, which keeps the winding: with a delta of 10,
// the quad 0 1 2 3 becomes 10 11 12 and 10 12 13.
size_t WriteQuadsAsTriangles(uint16_t* dst, const uint16_t* src, uint32_t count, int delta)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q, src += 4, dst += 6)
    {
        const uint16_t a = uint16_t(src[0] + delta), b = uint16_t(src[1] + delta);
        const uint16_t c = uint16_t(src[2] + delta), d = uint16_t(src[3] + delta);
        dst[0] = a;
        dst[1] = b;
        dst[2] = c;
        dst[3] = a;
        dst[4] = c;
        dst[5] = d;
    }
    return size_t(quads) * 6;
}

// Builds one group's job block: blocks of up to 64 instances or the job index limit.
struct GroupBuilder
{
    // Null means the builder holds no group, which is what ends the loop in DrawDynamicBatch.
    DynamicBatchJobBlock* block = nullptr;
    // The shared mesh data the group's instances read, held until the group is drawn.
    MeshGeometry* references[kDynamicBatchGroupSize];
    uint32_t referenceCount = 0;
    uint32_t blockCount = 0;
    uint32_t instanceCount = 0;
    // Also the destination vertex of the next instance.
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // Counts the open block alone and restarts with each block, while indices runs on for the
    // group.
    uint32_t blockIndices = 0;
    int32_t lastIndex = -1;

    // Frees and releases nothing, so the block and the references of the group before must have
    // been given up already.
    void Reset()
    {
        block = nullptr;
        referenceCount = blockCount = instanceCount = vertices = indices = blockIndices = 0;
        lastIndex = -1;
    }
};

DynamicBatchJobBlock* AllocateJobBlock(const DynamicBatchFormat& format, GfxPrimitiveType topology)
{
    const size_t n = kDynamicBatchGroupSize;
    // Each array has room for a full group. A block holds at least one instance, so there can
    // never be more blocks than instances. The 64 spare bytes cover the rounding of the struct
    // size below.
    const size_t bytes = sizeof(DynamicBatchJobBlock) + n * (sizeof(GeometryJobData) + sizeof(BatchBlock)) +
                         n * sizeof(BatchInstance) + 64;
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc));
    DynamicBatchJobBlock* block = new (memory) DynamicBatchJobBlock();
    uint8_t* cursor = memory + ((sizeof(DynamicBatchJobBlock) + 15) & ~size_t(15));
    block->instances = new (cursor) BatchInstance[n];
    cursor += n * sizeof(BatchInstance);
    block->jobs = new (cursor) GeometryJobData[n];
    cursor += n * sizeof(GeometryJobData);
    block->blocks = new (cursor) BatchBlock[n];
    block->format = format;
    block->topology = topology;
    return block;
}

// A block's totals are known only when no more instances will join it, so this runs before a new
// block is opened and once more at the end of the group. Without blocks it does nothing.
void CloseBlock(GroupBuilder& group, uint32_t stride)
{
    if (group.blockCount == 0)
        return;
    BatchBlock& last = group.block->blocks[group.blockCount - 1];
    GeometryJobData& job = group.block->jobs[group.blockCount - 1];
    job.vertexStride = stride;
    job.vertexCount = 0;
    for (uint32_t i = last.firstInstance; i < last.firstInstance + last.instanceCount; ++i)
        job.vertexCount += group.block->instances[i].vertexCount;
    job.indexCount = group.blockIndices;
}
} // namespace

bool CanDynamicBatchMesh(const MeshGeometry& mesh, uint32_t channelMask, int vertexCount)
{
    if (vertexCount > int(kDynamicBatchMaxMeshVertices) || mesh.vertexData.GetData() == nullptr)
        return false;
    // A mesh of 300 vertices with 3 channels comes to exactly 900 and passes; with 4 channels the
    // most is 225 vertices.
    return uint32_t(vertexCount) * uint32_t(std::popcount(channelMask)) <= kDynamicBatchMaxMeshAttributes &&
           mesh.allowDynamicBatching;
}

uint32_t GetDynamicBatchJobIndexLimit(unsigned workerCount)
{
    // With 4 workers a job takes 8000 indices; with 16 the share of 2000 is raised to 4000, which
    // keeps jobs from becoming too small to be worth scheduling.
    const uint32_t perWorker = kDynamicBatchMaxIndices / (workerCount == 0 ? 1u : workerCount);
    return std::max<uint32_t>(perWorker, kDynamicBatchMinJobIndices);
}

void DynamicBatchJob(void* jobBlock, unsigned jobIndex)
{
    const DynamicBatchJobBlock& data = *static_cast<const DynamicBatchJobBlock*>(jobBlock);
    const GeometryJobData& job = data.jobs[jobIndex];
    // Without output memory the block is skipped and nothing is written.
    if (job.vertexData == nullptr || job.indexData == nullptr)
        return;
    const BatchBlock& block = data.blocks[jobIndex];
    const bool strip = data.topology == kPrimitiveTriangleStrip;
    uint8_t* vertices = static_cast<uint8_t*>(job.vertexData);
    uint16_t* indices = job.indexData;
    for (uint32_t i = block.firstInstance; i < block.firstInstance + block.instanceCount; ++i)
    {
        const BatchInstance& instance = data.instances[i];
        const int delta = int(instance.destVertex) - int(instance.firstVertex);
        if (data.topology == kPrimitiveQuads)
            indices += WriteQuadsAsTriangles(indices, instance.indices, instance.indexCount, delta);
        else
        {
            // Within a block a strip joins to the index just written. The first instance uses the
            // join index worked out at build time, because another job may still be writing the
            // block before.
            const int previous = indices != job.indexData ? int(indices[-1]) : block.joinIndex;
            indices +=
                CopyIndicesWithOffset(indices, instance.indices, instance.indexCount,
                                      int(instance.firstVertex), int(instance.destVertex), strip, previous);
        }
        // Vertices are written in the order in which destVertex was handed out, so the shifted
        // indices point at them.
        TransformVertices(vertices, data.format, instance.world, *instance.source, instance.firstVertex,
                          instance.vertexCount, instance.flags);
        vertices += size_t(instance.vertexCount) * data.format.stride;
    }
}

void DynamicBatchJobCleanup(void* jobBlock)
{
    // The label must be the one AllocateJobBlock used. No destructors run for what the block
    // holds.
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
}

namespace
{
// What stays the same for the groups of one DrawDynamicBatch call. It holds references, so it must
// not outlive that call.
struct GroupInputs
{
    const RenderNodeQueue& queue;
    const BatchItem* items;
    size_t count;
    const DynamicBatchFormat& format;
    GfxPrimitiveType topology;
    uint32_t jobIndexLimit;
    uint32_t transformFlags;
    bool oddScaleMatters;
};

// Collects the items from next on into one group's job block, up to 88 items or the index limit;
// returns the item after the group.
size_t BuildGroup(const GroupInputs& in, size_t next, GroupBuilder& group)
{
    const bool strip = in.topology == kPrimitiveTriangleStrip;
    group.block = AllocateJobBlock(in.format, in.topology);
    for (; next < in.count && group.instanceCount < kDynamicBatchGroupSize; ++next)
    {
        const RenderNode& node = in.queue.nodes[size_t(in.items[next].nodeIndex)];
        MeshGeometry& mesh = *node.meshData->sharedData;
        const int lastSub = int(mesh.subMeshes.size()) - 1;
        // Skipped items can leave a group without any block, which DrawDynamicBatch has to handle.
        if (lastSub < 0)
            continue;
        const SubMesh& sub = mesh.subMeshes[size_t(std::min(in.items[next].subMeshIndex, lastSub))];
        const uint32_t indexCount = InstanceIndexCount(in.topology, sub.indexCount, group.instanceCount != 0);
        // The first instance is taken whatever its size, so a group always gets on. After that the
        // total must stay below 32000: at 31000, an instance of 1000 goes to the next group. Quads
        // grow by half when written, so a run within the collecting limit may still need several
        // groups.
        if (group.instanceCount != 0 && group.indices + indexCount >= kDynamicBatchMaxIndices)
            break;
        // Neighbours drawing the same mesh share one reference: the count's cache line is read by the
        // jobs of the group before, and touching it for every copy would bounce it between the threads.
        if (group.referenceCount == 0 || group.references[group.referenceCount - 1] != &mesh)
        {
            // Only the last reference is compared, so the meshes A, B, A take three references,
            // and each is released after the draw.
            mesh.AddRef();
            group.references[group.referenceCount++] = &mesh;
        }

        // The index limit is tested before the instance is added, so the last one may carry a
        // block past it: with a limit of 8000, a block at 7990 still takes 300 more.
        const bool newBlock =
            group.blockCount == 0 ||
            group.block->blocks[group.blockCount - 1].instanceCount >= kDynamicBatchBlockInstances ||
            group.blockIndices >= in.jobIndexLimit;
        if (newBlock)
        {
            // Closing comes first because it reads blockCount and blockIndices, which the next
            // lines change.
            CloseBlock(group, in.format.stride);
            group.block->blocks[group.blockCount++] = BatchBlock{group.instanceCount, 0, group.lastIndex};
            group.blockIndices = 0;
        }
        BatchInstance& instance = group.block->instances[group.instanceCount++];
        instance.world = node.worldMatrix;
        instance.source = &mesh.vertexData;
        // Turns a byte offset into a count of 16-bit indices.
        instance.indices = mesh.GetIndices() + sub.firstByte / 2;
        instance.flags = in.transformFlags;
        // The mirrored-scale flag differs per node, so it is added on top of the batch's shared
        // flags, and only when tangents are transformed.
        if (in.oddScaleMatters && (node.transformFlags & kRenderNodeOddNegativeScale) != 0)
            instance.flags |= kTransformOddNegativeScale;
        instance.firstVertex = sub.firstVertex;
        instance.vertexCount = sub.vertexCount;
        instance.indexCount = sub.indexCount;
        // Taken before the total grows: sub-meshes of 24 and 36 vertices land at 0 and 24.
        instance.destVertex = group.vertices;
        group.block->blocks[group.blockCount - 1].instanceCount++;
        group.vertices += sub.vertexCount;
        group.indices += indexCount;
        group.blockIndices += indexCount;
        // The strip's last index as written, which the next block joins to.
        if (strip && sub.indexCount != 0)
            group.lastIndex =
                int32_t(instance.indices[sub.indexCount - 1] + instance.destVertex - sub.firstVertex);
    }
    CloseBlock(group, in.format.stride);
    return next;
}
} // namespace

void DrawDynamicBatch(GfxDevice& device, RenderNodeQueue& queue, const BatchItem* items, size_t count,
                      uint32_t channelMask, uint32_t transformChannelMask, const DynamicBatchFormat& format,
                      GfxPrimitiveType topology)
{
    device.SetDrawSourceMarker(kDrawSourceDynamicBatch);
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Quads are written as triangles.
    const GfxPrimitiveType drawTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    VertexDeclaration* declaration = device.GetVertexDeclaration(format.layout);
    const RenderNode& firstNode = queue.nodes[size_t(items[0].nodeIndex)];
    const bool oddScaleMatters = (transformChannelMask & (1u << kVertexChannelTangent)) != 0;
    uint32_t transformFlags = 0;
    if ((transformChannelMask & (1u << kVertexChannelNormal)) != 0)
        transformFlags |= kTransformNormals;
    if (oddScaleMatters)
        transformFlags |= kTransformTangents;
    const uint32_t jobIndexLimit = GetDynamicBatchJobIndexLimit(GetJobWorkerCount());
    const GroupInputs inputs = {queue,    items,         count,          format,
                                topology, jobIndexLimit, transformFlags, oddScaleMatters};

    // The next group is built while the jobs write the one before it, so the calling thread does not sit
    // out their run; the groups are still scheduled and drawn one after another, as the chunk is one.
    GroupBuilder groups[2];
    size_t next = count != 0 ? BuildGroup(inputs, 0, groups[0]) : count;
    // The two builders take turns. If the index limit is not reached, 200 items give groups of 88,
    // 88 and 24 in slots 0, 1 and 0; then following stays without a block and the loop ends.
    for (int current = 0; groups[current].block != nullptr; current ^= 1)
    {
        GroupBuilder& group = groups[current];
        GroupBuilder& following = groups[current ^ 1];
        DynamicVBOChunkHandle chunk;
        if (group.blockCount != 0)
            device.ScheduleDynamicVBOGeometryJobs(DynamicBatchJob, DynamicBatchJobCleanup, nullptr,
                                                  group.block, group.blockCount, drawTopology, &chunk);
        following.Reset();
        if (next < count)
            next = BuildGroup(inputs, next, following);
        // A group with blocks has passed its job block to the device together with the cleanup
        // callback. One without was never scheduled, so its block is freed in the other branch.
        if (group.blockCount != 0)
        {
            if (firstNode.sharedProperties != nullptr)
                device.SetShaderPropertiesShared(*firstNode.sharedProperties);
            // The jobs have already applied each node's matrix, so the draw itself must not
            // transform again.
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrixAndType(identity, 0);
            const DynamicVBODrawRange range = {format.stride, 0, group.vertices, 0, group.indices};
            vbo.SubmitChunk(chunk, channelMask, format.channelMask, declaration, &range, 1);
        }
        else
            DynamicBatchJobCleanup(group.block);
        // The jobs read vertices and indices straight from these meshes, so the references are
        // held until the chunk has been submitted.
        for (uint32_t i = 0; i < group.referenceCount; ++i)
            device.ReleaseSharedRenderData(group.references[i]);
        group.block = nullptr;
    }
    device.SetDrawSourceMarker(0);
}
