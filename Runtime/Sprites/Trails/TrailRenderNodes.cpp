// How trails reach the frame: their ribbons built per view in jobs straight into the dynamic buffer, and
// their render nodes pointing at them.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Sprites/Trails/TrailGeometry.h"
#include "Runtime/Sprites/Trails/TrailPoints.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// One view's trails: the device's entries (the header points at them) and what each job reads.
struct TrailGeometryBatch
{
    // Stays the first member: scheduling passes just the block's address, and the entries are
    // found through this header.
    GeometryJobBlockHeader header;
    TrailGeometryJobInput* inputs;
    uint32_t count;
};

// The list of chunk handles to stamp after scheduling lives on the stack up to this size.
constexpr size_t kStackHandleBytes = 1992;

size_t AlignUp(size_t value, size_t alignment)
{
    // Works for any positive alignment, not just powers of two: 20 aligned to 16 gives 32.
    return (value + alignment - 1) / alignment * alignment;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits, not values: 0 and -0 count as different, which costs no more than a rebuild.
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

void ReleaseInput(TrailGeometryJobInput& input)
{
    if (input.points != nullptr)
        input.points->Release();
    if (input.parameters != nullptr)
        input.parameters->Release();
    // Clearing the pointers makes a second call harmless. That is needed because the job releases
    // its input and FreeTrailGeometryBatch then goes over every input again.
    input.points = nullptr;
    input.parameters = nullptr;
}

// The trail part of a node whose common parts are filled. False, with what the node held released, when
// the payload memory is exhausted.
bool AttachTrailPayload(const TrailRenderer& trail, RenderNodePayloadBuffer& payload, RenderNode& node)
{
    void* memory = payload.Allocate(sizeof(TrailRenderNodeData));
    if (memory == nullptr)
    {
        // The caller will not count this node, so nothing later would release what it holds.
        ReleaseNodeMaterials(node);
        ReleaseNodeCustomProperties(node);
        return false;
    }
    auto* data = new (memory) TrailRenderNodeData();
    trail.FillNodeData(*data);
    node.typeData = data;
    node.drawCallback = &DrawDynamicChunkNode;
    node.drawManyCallback = &DrawDynamicChunkNodes;
    node.batchKind = kRenderNodeBatchable;
    // Lit and unlit trails differ in vertex stride, 52 against 24 bytes, so they get separate
    // batch keys.
    node.batchKey = data->lightingData != 0 ? kTrailLitBatchKey : kTrailBatchKey;
    return true;
}

// Fills nodes for a run of trail entries, either inside a job or outside one. The two variants
// differ in how materials are filled: the threaded fill may decline a trail, which is then
// deferred, while a failure of the other one drops it.
template <bool kInJob>
void BuildTrailNodes(RenderNodeFillContext& context)
{
    for (; context.position < context.end; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        // Stops instead of skipping, which leaves context.position on the first entry that is not
        // a trail.
        if (entry.renderer == nullptr ||
            entry.renderer->GetRendererType() != uint32_t(Renderer::kRendererTrail))
            return;
        if ((entry.flags & RendererCullNode::kPendingRemoval) != 0)
            continue;
        TrailRenderer& trail = static_cast<TrailRenderer&>(*static_cast<Renderer*>(entry.renderer));
        if (trail.GetPointCount() == 0)
            continue;
        // outIndex moves on only after full success, so a slot abandoned halfway is used again by
        // the next trail. Resetting the node clears what the earlier attempt left in it.
        RenderNode& node = context.nodes[context.outIndex];
        node = RenderNode();
        FillNodeBasicData(trail, node, context.CurrentLODFade());
        if ((context.flags & RenderNodeFillContext::kFillLightingData) != 0)
            FillNodeLightingData(trail, node);
        if (kInJob)
        {
            if (!TryFillNodeMaterialsThreaded(trail, context.payload, node))
            {
                context.DeferCurrent();
                continue;
            }
        }
        else if (!FillNodeMaterials(trail, context.payload, node))
        {
            ReleaseNodeCustomProperties(node);
            continue;
        }
        if (!AttachTrailPayload(trail, context.payload, node))
            continue;
        ++context.outIndex;
    }
}
} // namespace

int32_t TrailRenderer::GetVertexCount() const
{
    // The extra position is the Transform's own, which heads the ribbon: 3 recorded points make 4
    // positions.
    return TrailVertexCount(m_PointCount + 1, m_Parameters->numCornerVertices, m_Parameters->numCapVertices);
}

void TrailRenderer::FillNodeData(TrailRenderNodeData& data) const
{
    // The values come from the last build, not from the trail's present state, because they have
    // to describe the bytes already laid out in the chunk. The lighting flag, for one, tells which
    // stride those vertices have.
    data.chunk = m_Chunk;
    data.vertexByteOffset = m_VertexByteOffset;
    data.worldToView = m_BuiltWorldToView;
    data.viewProjection = m_BuiltViewProjection;
    data.cullingMask = m_BuiltCullingMask;
    data.lightingData = m_BuiltLightingData ? 1 : 0;
    // Never past what the chunk holds for it: the trail may have gained a point since the build.
    data.vertexCount = std::min(GetVertexCount(), m_BuiltVertexCount);
}

void TrailRenderer::PrepareNodes(RenderNodeFillContext& context)
{
    BuildTrailNodes<false>(context);
}

void TrailRenderer::PrepareNodesThreaded(RenderNodeFillContext& context)
{
    BuildTrailNodes<true>(context);
}

// Appends one node for this trail outside the culling path and returns its index, or -1 when there
// is nothing to draw or a step fails. The queue is changed only after every step has succeeded.
int TrailRenderer::BuildRenderNode(RenderNodeQueue& queue, RenderNodePayloadBuffer& payload)
{
    // Callback nodes follow the renderer nodes; one added after them would be read as theirs.
    if (m_PointCount == 0 || queue.callbackNodeCount != 0)
        return -1;
    RenderNode node;
    FillNodeBasicData(*this, node, 0.0f);
    FillNodeLightingData(*this, node);
    if (!FillNodeMaterials(*this, payload, node))
    {
        ReleaseNodeCustomProperties(node);
        return -1;
    }
    if (!AttachTrailPayload(*this, payload, node))
        return -1;
    // The array may be longer than the number of nodes in use, so an existing slot is overwritten
    // before the array is grown.
    const uint32_t index = queue.rendererNodeCount;
    if (index < queue.nodes.size())
        queue.nodes[index] = node;
    else
        queue.nodes.push_back(node);
    queue.rendererNodeCount = index + 1;
    return int(index);
}

// Collects the trails that need geometry for this view into one job batch sharing one chunk. Each
// trail records the view, the offset and the vertex count it was built with, and receives the
// chunk's handle after scheduling. FillNodeData copies those records, so nodes filled before this
// call would describe earlier geometry.
void TrailRenderer::PrepareForCamera(BaseRenderer* const* renderers, int count, Camera* camera,
                                     const Matrix4x4f& worldToView)
{
    if (count <= 0 || camera == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    const DynamicVBO& vbo = device.GetDynamicVBO();

    // One block for the batch: header, then the entries, then the inputs.
    const size_t entriesAt = AlignUp(sizeof(TrailGeometryBatch), 8);
    // Room is reserved for all the renderers passed in, since how many are really built is known
    // only after the loop.
    const size_t inputsAt = AlignUp(entriesAt + size_t(count) * sizeof(GeometryJobData), 16);
    const size_t bytes = inputsAt + size_t(count) * sizeof(TrailGeometryJobInput);
    auto* memory =
        static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc, kAllocateOptionMayFail));
    const size_t handleBytes = size_t(count) * sizeof(DynamicVBOChunkHandle*);
    DynamicVBOChunkHandle* handlesOnStack[kStackHandleBytes / sizeof(DynamicVBOChunkHandle*)];
    // With 8-byte pointers, up to 249 trails need no heap allocation here.
    const bool handlesSmall = handleBytes <= kStackHandleBytes;
    auto** handles = handlesSmall ? handlesOnStack
                                  : static_cast<DynamicVBOChunkHandle**>(AllocateWithLabel(
                                        handleBytes, alignof(void*), kMemTempAlloc, kAllocateOptionMayFail));
    // Leaving at this point keeps every trail's build records as they were, as none has been
    // touched yet.
    if (memory == nullptr || handles == nullptr)
    {
        FreeWithLabel(memory, kMemTempJobAlloc);
        if (!handlesSmall)
            FreeWithLabel(handles, kMemTempAlloc);
        return;
    }
    auto* batch = new (memory) TrailGeometryBatch();
    batch->header.jobs = new (memory + entriesAt) GeometryJobData[size_t(count)];
    batch->inputs = reinterpret_cast<TrailGeometryJobInput*>(memory + inputsAt);
    batch->count = 0;

    Matrix4x4f viewToWorld;
    InvertAffineMatrix4x4(worldToView, viewToWorld);
    const Matrix4x4f viewProjection = camera->GetViewProjectionMatrix();
    const int32_t cullingMask = int32_t(camera->GetCullingMask());
    const float now = float(GetGameCurrentTime());
    const bool playing = IsPlayModeActive();

    uint32_t scheduled = 0;
    uint32_t byteOffset = 0;
    for (int i = 0; i < count; ++i)
    {
        TrailRenderer& trail = static_cast<TrailRenderer&>(*static_cast<Renderer*>(renderers[i]));
        // Built earlier this frame for the same view: that geometry serves this one too.
        if (vbo.IsHandleValid(trail.m_Chunk) && trail.m_BuiltCullingMask == cullingMask &&
            SameMatrix(trail.m_BuiltWorldToView, worldToView) &&
            SameMatrix(trail.m_BuiltViewProjection, viewProjection))
            continue;
        // Expiry comes before the point count is read, so the position count, the oldest index and
        // the vertex count below all describe the same ring.
        trail.RemoveExpiredPoints(now, true, playing);
        if (trail.m_PointCount == 0)
            continue;
        const LineParameters& parameters = *trail.m_Parameters;
        TrailGeometryJobInput& input = *new (&batch->inputs[scheduled]) TrailGeometryJobInput();
        // The input holds references, not copies. A point recorded while the job is pending makes
        // the trail switch to its own copy of the buffer, and the job goes on reading the old one.
        input.parameters = trail.AcquireParameters();
        input.points = trail.AcquirePointBuffer();
        input.positionCount = trail.m_PointCount + 1;
        input.oldestIndex = trail.m_OldestIndex;
        input.position = trail.m_TransformInfo.worldMatrix.GetPosition();
        if (parameters.alignment == 0)
        {
            // The view's inverse was computed once before the loop and serves all view-facing
            // trails.
            input.worldToView = worldToView;
            input.viewToWorld = viewToWorld;
        }
        else
            ComputeTrailLineMatrices(parameters.alignment, worldToView, trail.m_TransformInfo.worldMatrix,
                                     trail.m_PointBounds, input.worldToView, input.viewToWorld);
        // Raised only once the input holds its references, because the final release walks exactly
        // this many inputs.
        batch->count = scheduled + 1;

        GeometryJobData& entry = batch->header.jobs[scheduled];
        const bool lit = parameters.generateLightingData;
        const uint32_t stride = uint32_t(TrailVertexStride(lit));
        entry.vertexCount = uint32_t(trail.GetVertexCount());
        // The ribbon is a plain triangle strip, so no indices are requested.
        entry.indexCount = 0;
        entry.vertexStride = stride;
        // The offset has to be a whole number of this trail's vertices. If 10 unlit vertices end
        // at byte 240, a lit trail with stride 52 starts at 260, which is its vertex 5.
        byteOffset = uint32_t(AlignTrailVertexOffset(int32_t(byteOffset), int32_t(stride)));
        trail.m_VertexByteOffset = int32_t(byteOffset);
        byteOffset += stride * entry.vertexCount;
        trail.m_BuiltVertexCount = int32_t(entry.vertexCount);
        trail.m_BuiltWorldToView = worldToView;
        trail.m_BuiltViewProjection = viewProjection;
        trail.m_BuiltCullingMask = cullingMask;
        trail.m_BuiltLightingData = lit;
        // The chunk is not known until scheduling, so the address of the trail's handle is kept
        // and filled in afterwards.
        handles[scheduled] = &trail.m_Chunk;
        ++scheduled;
    }

    // With no jobs the device never receives the block, so it is freed here. Otherwise the same
    // function is handed over together with the jobs.
    if (scheduled == 0)
        FreeTrailGeometryBatch(batch);
    else
    {
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&TrailGeometryJob, &FreeTrailGeometryBatch, nullptr, batch,
                                              scheduled, kPrimitiveTriangleStrip, &chunk);
        // All trails of the batch get the same handle; their byte offsets tell them apart.
        for (uint32_t i = 0; i < scheduled; ++i)
            *handles[i] = chunk;
    }
    if (!handlesSmall)
        FreeWithLabel(handles, kMemTempAlloc);
}

// Builds one trail's ribbon. The index picks both the device's entry, which says where to write,
// and the matching input, which says what to build.
void TrailGeometryJob(void* jobBlock, unsigned index)
{
    TrailGeometryBatch& batch = *static_cast<TrailGeometryBatch*>(jobBlock);
    const GeometryJobData& entry = batch.header.jobs[index];
    TrailGeometryJobInput& input = batch.inputs[index];
    // Without memory to write to, the build is skipped, but the references are still released
    // below.
    if (entry.vertexData != nullptr && input.points != nullptr)
    {
        uint8_t* start = static_cast<uint8_t*>(entry.vertexData);
        uint8_t* out = start;
        BuildTrailGeometry(out, input);
        // What the builder did not write collapses rather than showing stale bytes.
        const size_t total = size_t(entry.vertexCount) * entry.vertexStride;
        // If the builder returned early, out has not moved, so written is 0 and the trail's whole
        // range is cleared.
        const size_t written = std::min(size_t(out - start), total);
        if (written < total)
            std::memset(start + written, 0, total - written);
    }
    // Released here and not just with the block, so a trail can become the sole holder of its
    // points again sooner and change them without a copy.
    ReleaseInput(input);
}

void FreeTrailGeometryBatch(void* jobBlock)
{
    TrailGeometryBatch& batch = *static_cast<TrailGeometryBatch*>(jobBlock);
    // Jobs that never ran still hold their records.
    for (uint32_t i = 0; i < batch.count; ++i)
        ReleaseInput(batch.inputs[i]);
    // The header, entries and inputs share one allocation, so one call frees them all. It runs no
    // destructors, which is why the references are released by hand first.
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
}
