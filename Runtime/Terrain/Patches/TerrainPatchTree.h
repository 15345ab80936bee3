#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Modules/ITerrainManager.h"

#include <cstdint>

class Heightmap;
class Mesh;
class TerrainData;
class TerrainPatchBuffer;

enum TerrainPatchState : uint8_t
{
    kPatchUnused = 0,
    kPatchSplit = 1,
    kPatchDrawn = 2,
};

enum TerrainPatchFlags : uint8_t
{
    kPatchNear = 1,
    kPatchVerticesDirty = 2,
    kPatchIndicesDirty = 4,
};

// One patch of the quad tree: 17 x 17 vertices over 16 << level samples.
struct TerrainPatchNode
{
    TerrainPatchBuffer* indexBuffer = nullptr;
    TerrainPatchBuffer* vertexBuffer = nullptr;
    uint8_t edgeMask = 0;
    uint8_t state = kPatchUnused;
    uint8_t previousState = kPatchUnused;
    uint8_t flags = 0;
    float error = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    AABB bounds;
};

// The level-of-detail tree of one terrain for one camera: each frame a cut by screen-space error,
// neighbours (also across terrains) kept within one level, and the drawn patches' buffers. Vertex
// buffers are recycled through a free list; index buffers are shared by every tree, one per edge mask.
class TerrainPatchTree
{
public:
    static constexpr uint32_t kVertexStride = 32;
    static constexpr uint32_t kVertexCount = 289;
    enum Side
    {
        kLeft = 0,
        kRight = 1,
        kTop = 2,
        kBottom = 3,
    };

    TerrainPatchTree(int32_t terrainDataInstanceID, const Vector3f& terrainPosition);
    ~TerrainPatchTree();
    TerrainPatchTree(const TerrainPatchTree&) = delete;
    TerrainPatchTree& operator=(const TerrainPatchTree&) = delete;

    // The heights changed: errors read again, every patch's vertices made anew when next drawn.
    void RefreshErrors();
    // The resolution changed: every drawn patch released and the nodes built for the new level count.
    void Rebuild();

    // Pixels of screen-space error a world unit of patch error makes at unit distance.
    static float ComputeLODFactor(float nearClip, float fieldOfViewDegrees, float pixelHeight,
                                  float pixelError);
    // The cut for a camera at cameraPosition; maximumLOD is the terrain's setting (negative means 0).
    void SelectLOD(const Vector3f& cameraPosition, float lodFactor, int32_t maximumLOD,
                   float baseMapDistance);
    void SetNeighbours(TerrainPatchTree* top, TerrainPatchTree* right, TerrainPatchTree* bottom,
                       TerrainPatchTree* left);
    TerrainPatchTree* GetNeighbour(Side side) const { return m_Neighbours[side]; }
    // After every neighbouring tree selected its cut.
    void RestrictNeighbours();

    // Walks the cut: edge masks and dirty flags of drawn patches, buffers of patches that left it
    // released, and visit (node) for every drawn patch.
    template <class Visit>
    void UpdateCut(Visit&& visit)
    {
        UpdateNode(GetRoot(), visit);
    }
    // What a drawn patch's render node needs: its vertex and index buffers made current, each with a
    // reference taken for the caller. False (nothing taken) when the data is gone.
    bool AcquireBuffers(TerrainPatchNode& node, TerrainPatchBuffer*& vertices, TerrainPatchBuffer*& indices,
                        uint32_t& indexCount);
    // Every buffer dropped; they come back on demand.
    void ReleaseAllBuffers();

    // For users outside drawing, over the finest patches: one hidden mesh each, local to the terrain and
    // named "<data name>[x][y]", appended to out; or the ground of each whose bounds meet box.
    void BuildPatchMeshes(dynamic_array<Mesh*>& out) const;
    void CollectPatchGeometry(const AABB& box, dynamic_array<TerrainPatchGeometry>& out) const;

    int32_t GetLevels() const { return m_Levels; }
    int32_t GetTerrainDataInstanceID() const { return m_TerrainData; }
    const Vector3f& GetTerrainPosition() const { return m_Position; }
    TerrainPatchNode* FindNode(int32_t x, int32_t y, int32_t level);
    TerrainPatchNode& GetRoot() { return m_Nodes[m_Nodes.size() - 1]; }
    const dynamic_array<TerrainPatchNode>& GetNodes() const { return m_Nodes; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }

    // Lighting copied into every patch renderer.
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t lightmapIndexDynamic = 0xFFFF;
    Vector4f lightmapScaleOffset{1, 1, 0, 0};
    Vector4f lightmapScaleOffsetDynamic{1, 1, 0, 0};

    // The process's shared index buffers, dropped at module cleanup.
    static void CleanupSharedIndexBuffers();
    // Their device copies deleted (the device's resources are let go); uploaded again when next drawn.
    static void ReleaseSharedDeviceBuffers();

private:
    TerrainData* ResolveData() const;
    void BuildNodes();
    TerrainPatchNode& Node(int32_t x, int32_t y, int32_t level)
    {
        const int32_t side = 1 << (m_Levels - level);
        return m_Nodes[size_t(m_LevelOffsets[size_t(level)] + x + y * side)];
    }
    // The node at (x, y, level) seen from tree, which becomes the tree that holds it.
    static TerrainPatchNode* Locate(TerrainPatchTree*& tree, int32_t x, int32_t y, int32_t level);
    static TerrainPatchNode* SameLevelNeighbour(TerrainPatchTree*& tree, const TerrainPatchNode& node,
                                                int32_t side);
    TerrainPatchBuffer* TakeFreeVertexBuffer();
    void Select(TerrainPatchNode& node);
    void MarkDrawn(TerrainPatchNode& node);
    void ClearBelow(TerrainPatchNode& node);
    void Restrict(TerrainPatchNode& node);
    void ForceSplit(TerrainPatchNode& node);
    void ReleaseNode(TerrainPatchNode& node);
    void ReleaseBelow(TerrainPatchNode& node);
    void ReleaseVertexBuffer(TerrainPatchNode& node);
    void ComputeEdgeMask(TerrainPatchNode& node);
    void FillVertices(const TerrainData& data, const TerrainPatchNode& node, TerrainPatchBuffer& buffer);
    TerrainPatchBuffer* GetIndexBuffer(uint32_t mask);

    template <class Visit>
    void UpdateNode(TerrainPatchNode& node, Visit& visit)
    {
        const uint8_t previous = node.previousState;
        if (node.state == kPatchDrawn)
        {
            ComputeEdgeMask(node);
            if (previous != kPatchDrawn || node.error == kInfinity)
                node.flags |= kPatchVerticesDirty;
            visit(node);
            if (previous == kPatchSplit)
                ReleaseBelow(node);
        }
        else if (node.state == kPatchSplit)
        {
            if (previous == kPatchDrawn)
                ReleaseVertexBuffer(node);
            for (int32_t child = 0; child < 4; ++child)
                UpdateNode(Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1), visit);
        }
        else if (previous == kPatchDrawn)
            ReleaseNode(node);
        else if (previous == kPatchSplit)
            ReleaseBelow(node);
        node.previousState = node.state;
    }

    static const float kInfinity;

    TerrainPatchTree* m_Neighbours[4] = {};
    dynamic_array<TerrainPatchNode> m_Nodes;
    dynamic_array<int32_t> m_LevelOffsets;
    int32_t m_Levels = 0;
    Vector3f m_Position;
    int32_t m_TerrainData;
    Vector3f m_CameraPosition;
    float m_LODFactor = 0;
    float m_BaseMapDistanceSqr = 0;
    int32_t m_MaximumLOD = 0;
    dynamic_array<TerrainPatchBuffer*> m_FreeVertexBuffers;
    TerrainPatchBuffer* m_IndexBuffers[16] = {};
};
