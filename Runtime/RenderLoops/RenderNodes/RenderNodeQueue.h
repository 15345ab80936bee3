#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class BaseRenderer;
class SharedMaterialData;
struct MeshRenderingData;
struct RenderNodeQueue;
struct SkinnedVertexBuffer;
class ShaderPropertySheet;

// Draws one node by itself: its renderer's own draw, after the device has its world matrix.
typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                       int subMeshIndex);
struct BatchRun;
// Draws a run of neighbouring nodes of one type that share a pass, as few draws as the type can make of it.
typedef void (*RenderNodeDrawManyCallback)(RenderNodeQueue& queue, const BatchRun& batch,
                                           uint32_t channelMask);
struct ShaderPassContext;
// Draws a callback node at its render-queue position with the job's pass context.
typedef void (*RenderNodeQueueDrawCallback)(const RenderNodeQueue& queue, int nodeIndex,
                                            ShaderPassContext& context);
// Drops what the node holds once the frame is drawn.
typedef void (*RenderNodeCleanupCallback)(RenderNodeQueue& queue, int nodeIndex);
struct LineGeometryNodeData;

enum RendererKind : int32_t
{
    kRendererMesh = 1,
    kRendererSkinned = 2,
    // Kinds from here on draw meshes as well; those in between cannot be batched.
    kRendererFirstMeshBased = 10,
};

enum : uint32_t
{
    // Batch kinds: bit 0 may batch with neighbours; mesh nodes add bit 1 when not statically batched.
    kRenderNodeBatchable = 1u << 0,
    kRenderNodeNotStaticallyBatched = 1u << 1,
    // Node flags.
    kRenderNodeExcludeFromDynamicBatching = 1u << 2,
    kRenderNodeSkinnedMotionVectors = 1u << 9,
    // Transform flags.
    kRenderNodeOddNegativeScale = 1u << 2,
};

// What sprite renderers add to their nodes.
struct SpriteNodeData
{
    float color[4];
    uint8_t flipX;
    uint8_t flipY;
};

// A node's material: its shared record (one reference held) and its own render queue, -1 for the shader's.
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterial;
    int32_t customRenderQueue;
};

// Where a node sits among the light probes: tetrahedron weights and index, -1 outside any.
struct RenderNodeProbeInterpolation
{
    float weights[4] = {0, 0, 0, 0};
    float fifth = 0.0f;
    int32_t tetrahedronIndex = -1;
};

// One renderer prepared for drawing in a camera's frame.
struct RenderNode
{
    Matrix4x4f worldMatrix;
    Matrix4x4f previousWorldMatrix;
    AABB worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint16_t staticBatchSubMeshStart = 0;
    // 0 when not statically batched.
    uint16_t staticBatchSubMeshCount = 0;
    uint32_t layer = 0;
    int32_t rendererInstanceID = 0;
    const BaseRenderer* renderer = nullptr;
    // materialCount entries in the queue's payload memory, or null.
    RenderNodeMaterial* materials = nullptr;
    int32_t materialCount = 0;
    uint32_t batchKind = 0;
    uint32_t transformType = 0;
    uint32_t transformFlags = 0;
    int32_t rendererKind = kRendererMesh;
    int32_t staticBatchId = 0;
    bool staticallyBatched = false;
    uint32_t flags = 0;
    const SharedShaderProperties* sharedProperties = nullptr;
    RenderNodeDrawCallback drawCallback = nullptr;
    RenderNodeDrawManyCallback drawManyCallback = nullptr;
    // The draw of the motion-vector pass, which also reads last frame's vertices; null for none.
    RenderNodeDrawCallback motionVectorDrawCallback = nullptr;
    MeshRenderingData* meshData = nullptr;
    RenderNodeCleanupCallback cleanupCallback = nullptr;
    // Line and trail renderers' chunk of the frame.
    const LineGeometryNodeData* lineData = nullptr;
    // The renderer's own property sheet (one reference held, null for none), its value size and layout
    // hash when the node was set up, and its two hash words (0 without a sheet).
    ShaderPropertySheet* customProperties = nullptr;
    uint32_t customPropertiesHash = 0;
    uint32_t customInstancedHash = 0;
    uint32_t sheetValueSize = 0;
    uint32_t sheetLayoutHash = 0;
    int32_t meshId = 0;
    float lodFade = 0.0f;
    // Sorting layer and order; the sorting group's index in bits 12-31 (0xFFFFF none), order in 0-11.
    uint32_t sortingOrderKey = 0;
    uint32_t sortingGroupKey = 0xFFFFF000u;
    // Written by the sorts: their last key.
    uint16_t sortTieBreak = 0;
    // 0 a renderer's node, 1 a callback node drawn at a render-queue position (its layer) by its
    // queueDrawCallback.
    uint32_t nodeKind = 0;
    RenderNodeQueueDrawCallback queueDrawCallback = nullptr;
    // The particle renderers' own value; 0 for the others.
    uint32_t typeValue = 0;
    // A renderer type's own draw data in the queue's payload memory (particle renderers); null for the
    // others.
    const void* typeData = nullptr;
    // Per-type batching key: neighbours batch only with equal keys.
    uint32_t batchKey = 0;
    // Lighting: the renderer's lightmaps and flag bits, then what the probe lookup found (-1: none).
    Vector4f lightmapST = Vector4f(1, 1, 0, 0);
    Vector4f dynamicLightmapST = Vector4f(1, 1, 0, 0);
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t dynamicLightmapIndex = 0xFFFF;
    uint32_t rendererFlags = 0;
    int16_t lightProbeProxyVolumeIndex = -1;
    int16_t probeAnchorIndex0 = -1;
    int16_t probeAnchorIndex1 = -1;
    AABB probeSampleBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RenderNodeProbeInterpolation probeInterpolation;
    SpriteNodeData sprite = {};
    // A skinned renderer's current and previous deformed vertices, one reference each.
    SkinnedVertexBuffer* skinnedBuffers[2] = {};

    bool IsMeshBased() const
    {
        return rendererKind == kRendererMesh || rendererKind >= kRendererFirstMeshBased;
    }
};

// The pages that hold what a queue's nodes carry, handed out to every thread that fills the queue's nodes
// and freed together with the queue. The number of pages is capped so that a runaway frame fails its
// nodes instead of taking all memory.
class RenderNodePageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;
    static constexpr size_t kPageSize = 32768;

    explicit RenderNodePageAllocator(const char* name, uint32_t maxPages = kMaxPages);
    ~RenderNodePageAllocator() { FreeAll(); }
    RenderNodePageAllocator(const RenderNodePageAllocator&) = delete;
    RenderNodePageAllocator& operator=(const RenderNodePageAllocator&) = delete;

    // Any thread; null, with an error naming the allocator and its limit, once every page is taken.
    void* AllocatePage(size_t size);
    void FreeAll();
    uint32_t GetPageCount() const;
    uint32_t GetMaxPages() const { return m_MaxPages; }

private:
    const char* m_Name;
    uint32_t m_MaxPages;
    mutable Mutex m_Lock;
    dynamic_array<void*> m_Pages;
};

// Bump memory over an allocator's pages for one thread that fills nodes; a request that does not fit the
// current page takes a new one of at least kPageSize bytes. Nothing is freed one by one.
class RenderNodePayloadBuffer
{
public:
    RenderNodePayloadBuffer() = default;
    explicit RenderNodePayloadBuffer(RenderNodePageAllocator& pages) : m_Pages(&pages) {}
    RenderNodePayloadBuffer(const RenderNodePayloadBuffer&) = delete;
    RenderNodePayloadBuffer& operator=(const RenderNodePayloadBuffer&) = delete;

    void Bind(RenderNodePageAllocator& pages);
    // Sizes round up to 8 bytes; null when the allocator has no page left.
    void* Allocate(size_t size);
    // Starts over on a fresh page (the old pages stay the allocator's).
    void Reset();

private:
    RenderNodePageAllocator* m_Pages = nullptr;
    uint8_t* m_Current = nullptr;
    size_t m_Used = 0;
    size_t m_Capacity = 0;
};

struct RenderNodeQueue
{
    explicit RenderNodeQueue(uint32_t maxPages = RenderNodePageAllocator::kMaxPages)
        : nodes(kMemRenderer), pages("RenderNodeQueue", maxPages), payload(pages)
    {
    }
    // Every node's clean-up, then its property sheet and material references are dropped.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;
    // Renderer nodes first, then the callback nodes appended after them.
    uint32_t rendererNodeCount = 0;
    uint32_t callbackNodeCount = 0;
    dynamic_array<RenderNode> nodes;
    RenderNodePageAllocator pages;
    // What the main thread adds outside a preparation.
    RenderNodePayloadBuffer payload;
};

// Runs every node's clean-up, drops its property sheet and materials, empties the queue and frees its
// payload memory.
void ReleaseRenderNodes(RenderNodeQueue& queue);

// One node of a run with the sub-mesh it draws.
struct BatchItem
{
    int32_t nodeIndex;
    int32_t subMeshIndex;
};

struct InstancingLayout;

// Consecutive nodes that share one material pass.
struct BatchRun
{
    const BatchItem* items = nullptr;
    size_t count = 0;
    bool instanced = false;
    bool allowDynamicBatching = false;
    // The pass's layout, for instanced runs.
    const InstancingLayout* instancing = nullptr;
};
