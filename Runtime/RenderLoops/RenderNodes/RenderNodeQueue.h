#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Renderer;
class SharedMaterialData;
struct MeshRenderingData;
struct RenderNodeQueue;
struct SkinnedVertexBuffer;
class ShaderPropertySheet;

// Draws one node by itself: its renderer's own draw, after the device has its world matrix.
typedef void (*RenderNodeDrawCallback)(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                                       int subMeshIndex);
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
    const Renderer* renderer = nullptr;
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
    // The draw of the motion-vector pass, which also reads last frame's vertices; null for none.
    RenderNodeDrawCallback motionVectorDrawCallback = nullptr;
    MeshRenderingData* meshData = nullptr;
    RenderNodeCleanupCallback cleanupCallback = nullptr;
    // Line and trail renderers' chunk of the frame.
    const LineGeometryNodeData* lineData = nullptr;
    // The renderer's own property sheet, its value size and layout hash when the node was set up.
    const ShaderPropertySheet* rendererSheet = nullptr;
    uint32_t sheetValueSize = 0;
    uint32_t sheetLayoutHash = 0;
    int32_t meshId = 0;
    float lodFade = 0.0f;
    SpriteNodeData sprite = {};
    // A skinned renderer's current and previous deformed vertices, one reference each.
    SkinnedVertexBuffer* skinnedBuffers[2] = {};

    bool IsMeshBased() const
    {
        return rendererKind == kRendererMesh || rendererKind >= kRendererFirstMeshBased;
    }
};

// Bump memory for what nodes carry, in pages of at least 32768 bytes that live until the queue is
// released; nothing in them is freed one by one. One buffer per thread that fills nodes.
class RenderNodePayloadBuffer
{
public:
    static constexpr size_t kPageSize = 32768;

    RenderNodePayloadBuffer() : m_Pages(kMemRenderer) {}
    ~RenderNodePayloadBuffer() { FreeAll(); }
    RenderNodePayloadBuffer(const RenderNodePayloadBuffer&) = delete;
    RenderNodePayloadBuffer& operator=(const RenderNodePayloadBuffer&) = delete;

    // Sizes round up to 8 bytes.
    void* Allocate(size_t size);
    // The other buffer's pages become this one's, to be freed with it.
    void Adopt(RenderNodePayloadBuffer& other);
    void FreeAll();
    size_t GetPageCount() const { return m_Pages.size(); }

private:
    dynamic_array<void*> m_Pages;
    uint8_t* m_Current = nullptr;
    size_t m_Used = 0;
    size_t m_Capacity = 0;
};

struct RenderNodeQueue
{
    RenderNodeQueue() : nodes(kMemRenderer) {}
    dynamic_array<RenderNode> nodes;
    RenderNodePayloadBuffer payload;
};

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
