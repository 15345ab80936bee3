/*
 * Draws billboard render nodes as textured geometry and publishes the per-view vectors that turn
 * them. Every vertex carries its instance's world position and the unrotated asset vertex, so no
 * corner is turned here and the world matrix is set to identity. A lone node is written straight
 * into a dynamic buffer chunk. A batch is copied into a shared array, grouped into runs of one
 * asset and filled by geometry jobs. Both paths end in SubmitBillboards. Reference counts keep the
 * instance array and asset data alive until the last job has read them.
 */
#include "Runtime/RenderLoops/Effects/BillboardRendering.h"

#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr float kBillboardTwoPi = 6.28318530717959f;

struct BillboardBuiltins
{
    // -1 means not found yet; users test for >= 0 before touching the device or keyword set.
    int normal = -1;
    int tangent = -1;
    int cameraParams = -1;
    int keyword = -1;
};

// Looks the vector names up on each call until the normal's index is found, then reuses the stored
// indices. The keyword index is checked against its name on each call.
const BillboardBuiltins& BillboardBuiltinIndices()
{
    static BillboardBuiltins builtins;
    if (builtins.normal == -1)
    {
        FindBuiltinVectorParam("plimo_BillboardNormal", &builtins.normal);
        FindBuiltinVectorParam("plimo_BillboardTangent", &builtins.tangent);
        FindBuiltinVectorParam("plimo_BillboardCameraParams", &builtins.cameraParams);
    }
    // The index holds for the life of the keyword registry; one made anew (an engine started again in one
    // process) may have given the name another.
    static const char* const kFaceCameraKeyword = "BILLBOARD_FACE_CAMERA_POS";
    if (builtins.keyword == -1 || std::strcmp(ShaderKeywords::GetName(builtins.keyword), kFaceCameraKeyword) != 0)
        builtins.keyword = ShaderKeywords::GetOrCreate(kFaceCameraKeyword);
    return builtins;
}

// Builds the format once, on the first call that finds a format manager. Until then it gives null,
// and SubmitBillboards passes on a null declaration.
MeshVertexFormat* BillboardFormat()
{
    static MeshVertexFormat* format = nullptr;
    if (format == nullptr && GetMeshVertexFormatManager() != nullptr)
    {
        VertexChannelsInfo layout;
        std::memset(&layout, 0, sizeof(layout));
        // Offsets must follow BillboardVertex: 12 bytes of position at 0, 8 of asset vertex at 12
        // and 16 of instance floats at 20, 36 in all. Change the two together.
        layout.channels[kVertexChannelPosition] = {0, 0, kComponentFormatFloat, 3};
        layout.channels[kVertexChannelTexCoord0] = {0, 12, kComponentFormatFloat, 2};
        layout.channels[kVertexChannelTexCoord1] = {0, 20, kComponentFormatFloat, 4};
        format = GetMeshVertexFormatManager()->GetMeshVertexFormat(layout);
    }
    return format;
}
constexpr uint32_t kBillboardChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1);

// What a job needs of one node, copied out so that jobs never read the render queue. The data
// pointer holds no reference itself; DrawBillboardRun takes one per job.
struct BillboardInstance
{
    const BillboardRenderData* data;
    Vector3f position;
    float instance[4];
};

// The instances of one multi-node draw, shared by its geometry jobs.
struct BillboardInstances
{
    // One reference for DrawBillboardNodes while it forms runs, plus one for each job.
    std::atomic<int32_t> references;
    // Points into the same allocation, behind this header, so freeing the header frees the items
    // too.
    BillboardInstance* items;

    void Release()
    {
        // fetch_sub gives the count before the decrement, so 1 marks the last owner.
        // Acquire-release ordering makes the other jobs' reads finish before the memory is freed.
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            FreeWithLabel(this, kMemTempJobAlloc);
    }
};

// One job's share of a run: items first up to but not including last, with baseVertex the number
// of vertices the run's earlier jobs write.
struct BillboardJob
{
    const BillboardRenderData* data;
    BillboardInstances* instances;
    uint32_t first;
    uint32_t last;
    uint32_t baseVertex;
};

struct BillboardJobBlock
{
    GeometryJobBlockHeader header;
    BillboardJob* jobs;
};

// A node whose payload was released has null data and is rejected here. NaN sizes fail the
// comparisons as well.
bool IsDrawableBillboard(const BillboardNodeData* payload)
{
    return payload != nullptr && payload->data != nullptr && payload->instance[0] > 0.0f &&
           payload->instance[1] > 0.0f;
}

// Takes only the translation column of the world matrix; rotation and scale are dropped. The
// payload must have passed IsDrawableBillboard, since it is read without a null check.
BillboardInstance BillboardInstanceOf(const RenderNode& node)
{
    const BillboardNodeData& payload = *static_cast<const BillboardNodeData*>(node.typeData);
    BillboardInstance instance;
    instance.data = payload.data;
    instance.position = Vector3f(node.worldMatrix.Get(0, 3), node.worldMatrix.Get(1, 3), node.worldMatrix.Get(2, 3));
    std::memcpy(instance.instance, payload.instance, sizeof(instance.instance));
    return instance;
}

// Indices of every instance, each offset past the vertices before it, then the vertices.
void FillBillboardGeometry(const BillboardInstance* instances, uint32_t first, uint32_t last, uint32_t baseVertex,
                           BillboardVertex* vertices, uint16_t* indices)
{
    for (uint32_t i = first; i < last; ++i)
    {
        const BillboardRenderData& data = *instances[i].data;
        // With a 4-vertex asset and base 0, the second instance starts at base 4, so its index 2
        // becomes 6. The cast to 16 bits relies on the run limit.
        for (uint16_t index : data.indices)
            *indices++ = uint16_t(index + baseVertex);
        baseVertex += uint32_t(data.vertices.size());
    }
    for (uint32_t i = first; i < last; ++i)
    {
        const BillboardInstance& instance = instances[i];
        // All vertices of an instance repeat its position and floats; only assetVertex differs
        // between them.
        for (const Vector2f& v : instance.data->vertices)
        {
            vertices->position = instance.position;
            vertices->assetVertex[0] = v.x;
            vertices->assetVertex[1] = v.y;
            std::memcpy(vertices->instance, instance.instance, sizeof(vertices->instance));
            ++vertices;
        }
    }
}

void BillboardGeometryJob(void* data, unsigned index)
{
    BillboardJobBlock& block = *static_cast<BillboardJobBlock*>(data);
    const GeometryJobData& out = block.header.jobs[index];
    BillboardJob& job = block.jobs[index];
    // Without output memory the fill is skipped, but the references below must still be dropped or
    // the asset and array would leak.
    if (out.vertexData != nullptr && out.indexData != nullptr)
        FillBillboardGeometry(job.instances->items, job.first, job.last, job.baseVertex,
                              static_cast<BillboardVertex*>(out.vertexData), out.indexData);
    // Only after the fill, as either release may free what it read.
    job.data->Release();
    job.instances->Release();
}

// Frees the block with its job tables, which share one allocation. The instance array is separate
// and goes with its own count.
void BillboardGeometryJobCleanup(void* data)
{
    FreeWithLabel(data, kMemTempJobAlloc);
}

void SetBillboardWorldIdentity(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrixAndType(identity, 0);
}

// Sets the asset's properties and submits a chunk holding instanceCount copies of one asset. The
// range starts at zero and must match what was written: 10 instances with 4 vertices and 6 indices
// give 40 and 60.
void SubmitBillboards(GfxDevice& device, const DynamicVBOChunkHandle& chunk, const BillboardRenderData& data,
                      uint32_t instanceCount, uint32_t channelMask)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetBillboardAssetProperties(sheet, data);
    device.SetShaderPropertiesCopied(sheet);
    MeshVertexFormat* format = BillboardFormat();
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(device, channelMask) : nullptr;
    const DynamicVBODrawRange range = {uint32_t(sizeof(BillboardVertex)), 0,
                                       instanceCount * uint32_t(data.vertices.size()), 0,
                                       instanceCount * uint32_t(data.indices.size())};
    device.GetDynamicVBO().SubmitChunk(chunk, channelMask, kBillboardChannels, declaration, &range, 1);
}

// Draws items first to first + count, which must all share the asset of the first one and stay
// within its run limit.
void DrawBillboardRun(GfxDevice& device, BillboardInstances& instances, uint32_t first, uint32_t count,
                      uint32_t channelMask)
{
    const BillboardRenderData& data = *instances.items[first].data;
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    const uint32_t jobCount = GetBillboardJobCount(count);
    // Rounds up to a multiple of 16, so a 24-byte block would put the tables at 32. The allocation
    // holds the block, then the GeometryJobData table, then the BillboardJob table.
    const size_t jobsAt = (sizeof(BillboardJobBlock) + 15) & ~size_t(15);
    const size_t recordsAt = jobsAt + jobCount * sizeof(GeometryJobData);
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(recordsAt + jobCount * sizeof(BillboardJob), 16,
                                                              kMemTempJobAlloc, kAllocateOptionMayFail));
    // The run is left undrawn. No reference has been taken yet, so there is nothing to undo.
    if (memory == nullptr)
        return;
    BillboardJobBlock& block = *reinterpret_cast<BillboardJobBlock*>(memory);
    block.header.jobs = reinterpret_cast<GeometryJobData*>(memory + jobsAt);
    block.jobs = reinterpret_cast<BillboardJob*>(memory + recordsAt);
    const uint32_t perJob = count / jobCount;
    uint32_t at = first;
    for (uint32_t j = 0; j < jobCount; ++j)
    {
        // The last job takes the remainder: 1025 instances make 2 jobs, of 512 and 513.
        const uint32_t n = j + 1 == jobCount ? first + count - at : perJob;
        GeometryJobData& out = block.header.jobs[j];
        out = GeometryJobData();
        out.vertexCount = n * vertexCount;
        out.indexCount = n * indexCount;
        out.vertexStride = sizeof(BillboardVertex);
        // Both references are taken before scheduling, because a job may run and release them
        // before this function returns.
        data.AddRef();
        instances.references.fetch_add(1, std::memory_order_relaxed);
        // The base counts from the start of the run, not of the array, since each run has its own
        // chunk. With 4 vertices per asset, a job following 512 instances starts at 2048.
        block.jobs[j] = {&data, &instances, at, at + n, (at - first) * vertexCount};
        at += n;
    }
    DynamicVBOChunkHandle chunk;
    // From here on the block belongs to the jobs and is freed by the cleanup callback, so it must
    // not be touched below.
    device.ScheduleDynamicVBOGeometryJobs(&BillboardGeometryJob, &BillboardGeometryJobCleanup, nullptr, memory,
                                          jobCount, kPrimitiveTriangles, &chunk);
    SubmitBillboards(device, chunk, data, count, channelMask);
}
} // namespace

uint32_t GetBillboardRunLimit(uint32_t assetVertexCount)
{
    // A 4-vertex asset allows 16383 instances, 65532 vertices with 65531 as the highest index. An
    // empty asset avoids the division by zero, and one above 65535 vertices gives 0, which the
    // caller raises to 1.
    return assetVertexCount != 0 ? 0xFFFFu / assetVertexCount : 0xFFFFu;
}

uint32_t GetBillboardJobCount(uint32_t instanceCount)
{
    // 1023 instances still make one job and 1024 make two. The result is at least 1, so
    // DrawBillboardRun can divide by it.
    return instanceCount < 512 ? 1 : instanceCount / 512;
}

float SetBillboardCameraParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition)
{
    const BillboardBuiltins& builtins = BillboardBuiltinIndices();
    if (builtins.keyword >= 0)
    {
        // Set or cleared explicitly, so that nothing stays on from the previous view.
        if (faceCameraPosition)
            keywords.Enable(builtins.keyword);
        else
            keywords.Disable(builtins.keyword);
    }
    // The view axis in world space; looking straight up or down, the camera's right axis stands in.
    const Vector3f v(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    // Horizontal and at right angles to the view axis. Its length shrinks to zero as the view
    // turns vertical, hence the test before dividing.
    Vector3f T(-v.z, 0.0f, v.x);
    const float length2 = T.x * T.x + T.z * T.z;
    if (length2 <= 0.000001f)
        T = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    else
        T = T * (1.0f / std::sqrt(length2));
    // In the usual case this is the view axis flattened onto the ground plane and normalized.
    const Vector3f N = Normalize(Vector3f(T.z, 0.0f, -T.x));
    // The heading of that flattened axis, brought into 0 to two pi. An axis of (0, 0, 1) gives T =
    // (-1, 0, 0) and 1.571; (0, 0, -1) gives -1.571, which becomes 4.712.
    float angle = std::atan2(-T.x, T.z);
    if (angle < 0.0f)
        angle += kBillboardTwoPi;
    if (builtins.normal >= 0)
    {
        device.SetBuiltinVector(builtins.normal, BuiltinVector{N.x, N.y, N.z, 0.0f});
        device.SetBuiltinVector(builtins.tangent, BuiltinVector{T.x, T.y, T.z, 0.0f});
        device.SetBuiltinVector(builtins.cameraParams,
                                BuiltinVector{cameraPosition.x, cameraPosition.y, cameraPosition.z, angle});
    }
    return angle;
}

// Saves the keyword state and the three vectors before overwriting them, so the order in the body
// matters. The keyword set and device are kept by reference and must outlive the scope.
BillboardCameraParamsScope::BillboardCameraParamsScope(ShaderKeywordSet& keywords, GfxDevice& device,
                                                       bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                                                       const Vector3f& cameraPosition)
    : m_Keywords(keywords), m_Device(device)
{
    const BillboardBuiltins& builtins = BillboardBuiltinIndices();
    m_KeywordWasOn = builtins.keyword >= 0 && keywords.IsEnabled(builtins.keyword);
    const int indices[3] = {builtins.normal, builtins.tangent, builtins.cameraParams};
    for (int i = 0; i < 3; ++i)
    {
        // A vector that was not found is saved as a placeholder and skipped when restoring.
        const BuiltinVector saved = indices[i] >= 0 ? device.GetBuiltinVector(indices[i]) : BuiltinVector{};
        std::memcpy(m_Saved[i], &saved, sizeof(m_Saved[i]));
    }
    SetBillboardCameraParams(keywords, device, faceCameraPosition, worldToCamera, cameraPosition);
}

// Puts back whatever was set at construction, so nested scopes unwind correctly when they end in
// reverse order.
BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    const BillboardBuiltins& builtins = BillboardBuiltinIndices();
    if (builtins.keyword >= 0)
    {
        if (m_KeywordWasOn)
            m_Keywords.Enable(builtins.keyword);
        else
            m_Keywords.Disable(builtins.keyword);
    }
    const int indices[3] = {builtins.normal, builtins.tangent, builtins.cameraParams};
    for (int i = 0; i < 3; ++i)
        if (indices[i] >= 0)
            m_Device.SetBuiltinVector(indices[i], BuiltinVector{m_Saved[i][0], m_Saved[i][1], m_Saved[i][2], m_Saved[i][3]});
}

void SetBillboardAssetProperties(ShaderPropertySheet& sheet, const BillboardRenderData& data)
{
    static const int32_t info = FastPropertyName::IDFromString("plimo_BillboardInfo");
    static const int32_t size = FastPropertyName::IDFromString("plimo_BillboardSize");
    static const int32_t texCoords = FastPropertyName::IDFromString("plimo_BillboardImageTexCoords");
    const int imageCount = int(data.imageTexCoords.size());
    sheet.ReserveProperties(size_t(imageCount) + 2);
    // The second value is images per radian, so an angle times it gives a position in images: with
    // 8 images it is 1.273, and 1.571 lands on image 2.
    sheet.SetVector(info, Vector4f(float(imageCount), float(imageCount) / kBillboardTwoPi, 0.0f, 0.0f));
    sheet.SetVector(size, Vector4f(data.width, data.height, data.bottom, 0.0f));
    // With no images the array is left unset and the count of 0 above tells so.
    if (imageCount > 0)
        sheet.SetArray(texCoords, ShaderPropertySheet::kVector, data.imageTexCoords.data(), imageCount);
}

// Draws one node on the calling thread: reserve a chunk, fill it, close it with the counts
// written, submit. Custom properties are applied even when the node turns out not to be drawable.
void DrawBillboardNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int)
{
    GfxDevice& device = CurrentGfxDevice();
    const RenderNode& node = queue.nodes[size_t(nodeIndex)];
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesCopied(*node.customProperties);
    const BillboardNodeData* payload = static_cast<const BillboardNodeData*>(node.typeData);
    if (!IsDrawableBillboard(payload))
        return;
    const BillboardRenderData& data = *payload->data;
    SetBillboardWorldIdentity(device);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    // If no chunk can be had, the node is skipped for this draw.
    if (!vbo.BeginChunk(sizeof(BillboardVertex), vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    const BillboardInstance instance = BillboardInstanceOf(node);
    FillBillboardGeometry(&instance, 0, 1, 0, static_cast<BillboardVertex*>(chunk.vertexData),
                          static_cast<uint16_t*>(chunk.indexData));
    vbo.EndChunk(chunk, vertexCount, indexCount);
    SubmitBillboards(device, chunk, data, 1, channelMask);
}

// Draws a batch in as few runs as its assets and the index limit allow. The first node's custom
// properties stand for the whole batch, and a single node takes the direct path without jobs.
void DrawBillboardNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = CurrentGfxDevice();
    if (batch.count == 1)
    {
        DrawBillboardNode(queue, batch.items[0].nodeIndex, channelMask, batch.items[0].subMeshIndex);
        return;
    }
    const RenderNode& firstNode = queue.nodes[size_t(batch.items[0].nodeIndex)];
    if (firstNode.customProperties != nullptr)
        device.SetShaderPropertiesCopied(*firstNode.customProperties);
    SetBillboardWorldIdentity(device);
    const size_t instancesAt = (sizeof(BillboardInstances) + 15) & ~size_t(15);
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(instancesAt + batch.count * sizeof(BillboardInstance),
                                                              16, kMemTempJobAlloc, kAllocateOptionMayFail));
    if (memory == nullptr)
        return;
    BillboardInstances* instances = new (memory) BillboardInstances();
    // This function's own reference keeps early jobs from freeing the array while later runs are
    // still being formed.
    instances->references.store(1, std::memory_order_relaxed);
    instances->items = reinterpret_cast<BillboardInstance*>(memory + instancesAt);
    uint32_t drawable = 0;
    for (size_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.nodes[size_t(batch.items[i].nodeIndex)];
        // Undrawable nodes are left out, so the array may end up shorter than its allocation.
        if (IsDrawableBillboard(static_cast<const BillboardNodeData*>(node.typeData)))
            instances->items[drawable++] = BillboardInstanceOf(node);
    }
    // Runs of one asset, gathered forward in list order, bounded so that 16-bit indices never overflow.
    BillboardInstance* items = instances->items;
    for (uint32_t start = 0; start < drawable;)
    {
        const BillboardRenderData* asset = items[start].data;
        const uint32_t limit = std::max<uint32_t>(GetBillboardRunLimit(uint32_t(asset->vertices.size())), 1);
        uint32_t end = start + 1;
        // Pulls later items of the same asset up to the run's end and shifts those between back by
        // one, keeping their order: A B A C A becomes A A A B C. Items before start never move,
        // which matters because jobs of earlier runs may be reading them.
        for (uint32_t j = end; j < drawable && end - start < limit; ++j)
        {
            if (items[j].data != asset)
                continue;
            // Copied first, as the shift overwrites slot j.
            const BillboardInstance moved = items[j];
            std::memmove(items + end + 1, items + end, (j - end) * sizeof(BillboardInstance));
            items[end++] = moved;
        }
        DrawBillboardRun(device, *instances, start, end - start, channelMask);
        start = end;
    }
    // Frees the array at once if no job was scheduled or all have finished; otherwise the last job
    // does.
    instances->Release();
}

// Drops the node's reference and clears the pointer, so a second call does nothing. Jobs in flight
// hold references of their own.
void ReleaseBillboardNode(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[size_t(nodeIndex)];
    BillboardNodeData* payload = const_cast<BillboardNodeData*>(static_cast<const BillboardNodeData*>(node.typeData));
    if (payload != nullptr && payload->data != nullptr)
    {
        payload->data->Release();
        payload->data = nullptr;
    }
}
