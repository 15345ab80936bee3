/*
 * Keeps a pyramid of patch nodes for one terrain and picks from it, from the root down, the set of
 * patches to draw for a camera. SelectLOD writes the new cut into each node's state,
 * RestrictNeighbours then refines it across tree borders, and UpdateCut compares state with
 * previousState to recycle buffers and visit drawn patches. AcquireBuffers fills what such a patch
 * needs and hands out references. The order matters: restricting reads the neighbouring trees'
 * cuts, and edge masks are right only once all of them are restricted.
 */
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Patches/TerrainIndexPatterns.h"
#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// A patch with this error has its vertices refilled at each UpdateCut that draws it. With a
// positive LOD factor it also fails the distance test in Select, so it splits down to the finest
// allowed level.
const float TerrainPatchTree::kInfinity = std::numeric_limits<float>::infinity();

namespace
{
// One per edge mask for the whole process, each holding a reference of its own; trees take theirs.
TerrainPatchBuffer* s_SharedIndexBuffers[TerrainIndexPatterns::kMaskCount] = {};

// Sums only the axes on which the point lies outside the box, so a point inside gives 0. With
// centre 4, extent 5 and point 10 on one axis, that axis adds (6 - 5) squared = 1.
float PatchSqrDistanceToBox(const Vector3f& point, const AABB& box)
{
    float sum = 0;
    const float p[3] = {point.x, point.y, point.z};
    const float c[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
    const float e[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fabs(p[axis] - c[axis]) - e[axis];
        if (outside > 0)
            sum += outside * outside;
    }
    return sum;
}
} // namespace

TerrainPatchTree::TerrainPatchTree(int32_t terrainDataInstanceID, const Vector3f& terrainPosition)
    : m_Nodes(kMemTerrain), m_LevelOffsets(kMemTerrain), m_Position(terrainPosition),
      m_TerrainData(terrainDataInstanceID), m_CameraPosition(0, 0, 0), m_FreeVertexBuffers(kMemTerrain)
{
    BuildNodes();
}

TerrainPatchTree::~TerrainPatchTree()
{
    ReleaseAllBuffers();
}

TerrainData* TerrainPatchTree::ResolveData() const
{
    return ObjectCast<TerrainData>(Object::IDToPointer(m_TerrainData));
}

// Level 0 is the finest and comes first; the root is the last node, which GetRoot relies on. Two
// levels give 16 + 4 + 1 = 21 nodes at offsets 0, 16 and 20. Without terrain data a single root
// with an empty box remains, so the tree is never without a root.
void TerrainPatchTree::BuildNodes()
{
    const TerrainData* data = ResolveData();
    m_Levels = data != nullptr ? data->GetHeightmap().GetLevels() : 0;
    // The offsets must be complete before the second loop, because Node looks them up.
    m_LevelOffsets.resize_uninitialized(size_t(m_Levels) + 1);
    size_t count = 0;
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        m_LevelOffsets[size_t(level)] = int32_t(count);
        const size_t side = size_t(1) << (m_Levels - level);
        count += side * side;
    }
    m_Nodes.clear();
    m_Nodes.resize_initialized(count);
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t side = 1 << (m_Levels - level);
        for (int32_t y = 0; y < side; ++y)
        {
            for (int32_t x = 0; x < side; ++x)
            {
                TerrainPatchNode& node = Node(x, y, level);
                node.x = x;
                node.y = y;
                node.level = level;
                if (data != nullptr)
                {
                    node.error = data->GetHeightmap().GetPatchError(x, y, level);
                    node.bounds = data->GetHeightmap().GetPatchBounds(x, y, level);
                    // Moves the heightmap's box to the terrain's position, since the camera
                    // distance is measured against it there.
                    node.bounds.m_Center = node.bounds.m_Center + m_Position;
                }
                else
                    node.bounds = AABB(m_Position, Vector3f(0, 0, 0));
            }
        }
    }
}

void TerrainPatchTree::RefreshErrors()
{
    const TerrainData* data = ResolveData();
    for (TerrainPatchNode& node : m_Nodes)
    {
        if (data != nullptr)
            node.error = data->GetHeightmap().GetPatchError(node.x, node.y, node.level);
        // Set on undrawn nodes too; a drawn one is refilled at its next AcquireBuffers.
        node.flags |= kPatchVerticesDirty;
    }
}

void TerrainPatchTree::Rebuild()
{
    for (TerrainPatchNode& node : m_Nodes)
    {
        // The node array is about to be replaced, so vertex buffers move to the free list first or
        // their only pointers would be lost. They stay usable at the new resolution because every
        // patch has the same vertex count.
        if (node.previousState == kPatchDrawn)
            ReleaseNode(node);
        node.state = node.previousState = kPatchUnused;
    }
    BuildNodes();
}

float TerrainPatchTree::ComputeLODFactor(float nearClip, float fieldOfViewDegrees, float pixelHeight,
                                         float pixelError)
{
    // The angle expression is half the field of view in radians. The near clip distance cancels
    // out, leaving the cotangent of that half angle times pixelHeight / (2 * pixelError). For 90
    // degrees, 1000 pixels and an allowed error of 5 the factor is 100, so a patch with error 0.5
    // is split up to a distance of 50.
    const float t = nearClip * std::tan(fieldOfViewDegrees * 0.5f / 360.0f * 2.0f * float(M_PI));
    return (nearClip / std::fabs(t)) / (2.0f * pixelError / pixelHeight);
}

void TerrainPatchTree::SelectLOD(const Vector3f& cameraPosition, float lodFactor, int32_t maximumLOD,
                                 float baseMapDistance)
{
    // Clamped to the tree's depth because Select stops on equality: with 3 levels and a setting of
    // 5 the test would never match and the recursion would run past level 0. Clamped to 3, it
    // draws just the root.
    m_MaximumLOD = maximumLOD >= 0 ? std::min(maximumLOD, m_Levels) : 0;
    m_LODFactor = lodFactor;
    m_CameraPosition = cameraPosition;
    // Squaring a larger distance would overflow to infinity, so it is capped at the largest float.
    m_BaseMapDistanceSqr = baseMapDistance >= std::sqrt(std::numeric_limits<float>::max())
                               ? std::numeric_limits<float>::max()
                               : baseMapDistance * baseMapDistance;
    Select(GetRoot());
}

// Draws the node when its error is small enough at this distance, or when it has reached the
// finest allowed level; otherwise splits it. Both sides of the comparison are squared to avoid a
// square root.
void TerrainPatchTree::Select(TerrainPatchNode& node)
{
    const float distanceSqr = PatchSqrDistanceToBox(m_CameraPosition, node.bounds);
    const float projected = m_LODFactor * node.error;
    if (distanceSqr > projected * projected || node.level == m_MaximumLOD)
    {
        MarkDrawn(node);
        return;
    }
    node.state = kPatchSplit;
    // Bit 0 of child picks the column and bit 1 the row: child 3 of node (1, 2) is (3, 5) one
    // level finer.
    for (int32_t child = 0; child < 4; ++child)
        Select(Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1));
}

// Also wipes states left below by an earlier, finer cut, which would otherwise make covered
// patches look present to Restrict and ComputeEdgeMask.
void TerrainPatchTree::MarkDrawn(TerrainPatchNode& node)
{
    node.state = kPatchDrawn;
    if (PatchSqrDistanceToBox(m_CameraPosition, node.bounds) < m_BaseMapDistanceSqr)
        node.flags |= kPatchNear;
    else
        node.flags &= uint8_t(~kPatchNear);
    ClearBelow(node);
}

void TerrainPatchTree::ClearBelow(TerrainPatchNode& node)
{
    if (node.level == 0)
        return;
    for (int32_t child = 0; child < 4; ++child)
    {
        TerrainPatchNode& below = Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1);
        // States are only ever set from the root down, so below an unused node all are unused already.
        if (below.state == kPatchUnused)
            continue;
        // Cleared before descending, so the whole subtree is unused once the call returns.
        below.state = kPatchUnused;
        ClearBelow(below);
    }
}

void TerrainPatchTree::SetNeighbours(TerrainPatchTree* top, TerrainPatchTree* right, TerrainPatchTree* bottom,
                                     TerrainPatchTree* left)
{
    m_Neighbours[kTop] = top;
    m_Neighbours[kRight] = right;
    m_Neighbours[kBottom] = bottom;
    m_Neighbours[kLeft] = left;
}

// Each step over a border moves to the neighbouring tree and re-enters it at the opposite side.
// With 8 patches per side, (-1, 3) becomes (7, 3) in the left tree. Null means no terrain lies
// there or the tree reached has no such level.
TerrainPatchNode* TerrainPatchTree::Locate(TerrainPatchTree*& tree, int32_t x, int32_t y, int32_t level)
{
    for (;;)
    {
        if (level > tree->m_Levels || level < 0)
            return nullptr;
        const int32_t side = 1 << (tree->m_Levels - level);
        TerrainPatchTree* next = nullptr;
        if (x < 0)
        {
            next = tree->m_Neighbours[kLeft];
            x = side - 1;
        }
        else if (x >= side)
        {
            next = tree->m_Neighbours[kRight];
            x = 0;
        }
        else if (y >= side)
        {
            next = tree->m_Neighbours[kTop];
            y = 0;
        }
        else if (y < 0)
        {
            next = tree->m_Neighbours[kBottom];
            y = side - 1;
        }
        else
            return &tree->Node(x, y, level);
        if (next == nullptr)
            return nullptr;
        tree = next;
    }
}

TerrainPatchNode* TerrainPatchTree::FindNode(int32_t x, int32_t y, int32_t level)
{
    TerrainPatchTree* tree = this;
    return Locate(tree, x, y, level);
}

// side is in the order of the Side enum, which kOffsets must match. tree changes only when the
// step crosses into another terrain, so callers pass a local copy of their own pointer.
TerrainPatchNode* TerrainPatchTree::SameLevelNeighbour(TerrainPatchTree*& tree, const TerrainPatchNode& node,
                                                       int32_t side)
{
    static const int32_t kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int32_t x = node.x + kOffsets[side][0], y = node.y + kOffsets[side][1];
    // Asked eight times for every drawn patch; most neighbours lie in the same tree, which needs no walk.
    if (node.level >= 0 && node.level <= tree->m_Levels)
    {
        const int32_t length = 1 << (tree->m_Levels - node.level);
        if (x >= 0 && y >= 0 && x < length && y < length)
            return &tree->Node(x, y, node.level);
    }
    return Locate(tree, x, y, node.level);
}

void TerrainPatchTree::RestrictNeighbours()
{
    Restrict(GetRoot());
}

// Looks only from the finer side of a border: a drawn patch checks whether the ground next to it
// is covered by something more than one level coarser. An unused neighbour means that one of its
// ancestors is drawn; a split one is finer and does its own check.
void TerrainPatchTree::Restrict(TerrainPatchNode& node)
{
    if (node.state == kPatchSplit)
    {
        for (int32_t child = 0; child < 4; ++child)
            Restrict(Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1));
        return;
    }
    if (node.state != kPatchDrawn)
        return;
    for (int32_t side = 0; side < 4; ++side)
    {
        // The neighbour's parent lives in the neighbour's own tree.
        TerrainPatchTree* owner = this;
        const TerrainPatchNode* neighbour = SameLevelNeighbour(owner, node, side);
        // A root has no parent to look at, so it ends the search.
        if (neighbour == nullptr || neighbour->state != kPatchUnused || neighbour->level == owner->m_Levels)
            continue;
        // A drawn parent is one level coarser, which the stitched edge joins; only a parent that is
        // itself covered is split down to it.
        TerrainPatchNode& parent = owner->Node(neighbour->x / 2, neighbour->y / 2, neighbour->level + 1);
        // Splitting the grandparent leaves the parent drawn. With a level 0 patch beside a drawn
        // level 3 one, this asks for the level 2 node, and ForceSplit first works its way up to
        // level 3.
        if (parent.state == kPatchUnused && parent.level < owner->m_Levels)
            owner->ForceSplit(owner->Node(parent.x / 2, parent.y / 2, parent.level + 1));
    }
}

// Makes the node drawn by splitting its ancestors first, then splits it. An already split node is
// left as it is.
void TerrainPatchTree::ForceSplit(TerrainPatchNode& node)
{
    if (node.state == kPatchUnused && node.level < m_Levels)
        ForceSplit(Node(node.x / 2, node.y / 2, node.level + 1));
    if (node.state != kPatchDrawn)
        return;
    node.state = kPatchSplit;
    for (int32_t child = 0; child < 4; ++child)
        MarkDrawn(Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1));
    // The finer children may now border patches that are too coarse for them, so the rule spreads
    // outwards. All four are marked first, so that each check sees its siblings as drawn.
    for (int32_t child = 0; child < 4; ++child)
        Restrict(Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1));
}

// A side keeps full resolution at the edge of the terrains or beside a patch of equal or finer
// level; it is stitched only beside a coarser one. With just the left neighbour unused the mask is
// 14. A finer neighbour does the stitching on its own side.
void TerrainPatchTree::ComputeEdgeMask(TerrainPatchNode& node)
{
    uint8_t mask = 0;
    for (int32_t side = 0; side < 4; ++side)
    {
        TerrainPatchTree* owner = this;
        const TerrainPatchNode* neighbour = SameLevelNeighbour(owner, node, side);
        if (neighbour == nullptr || neighbour->state != kPatchUnused)
            mask |= uint8_t(1u << side);
    }
    if (mask != node.edgeMask)
    {
        node.edgeMask = mask;
        node.flags |= kPatchIndicesDirty;
    }
}

// The node's reference passes to the free list without a release, so the count stays the same.
void TerrainPatchTree::ReleaseVertexBuffer(TerrainPatchNode& node)
{
    if (node.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
    node.vertexBuffer = nullptr;
}

void TerrainPatchTree::ReleaseNode(TerrainPatchNode& node)
{
    ReleaseVertexBuffer(node);
    // Only the pointer is dropped: the reference belongs to m_IndexBuffers, not to the node.
    node.indexBuffer = nullptr;
    node.flags &= uint8_t(~(kPatchVerticesDirty | kPatchIndicesDirty));
}

// Works from previousState, the cut of the last update, because the current states below are
// already cleared. Resetting it makes these patches count as newly drawn, and so be refilled, when
// they return.
void TerrainPatchTree::ReleaseBelow(TerrainPatchNode& node)
{
    if (node.level == 0)
        return;
    for (int32_t child = 0; child < 4; ++child)
    {
        TerrainPatchNode& below = Node(node.x * 2 + (child & 1), node.y * 2 + (child >> 1), node.level - 1);
        if (below.previousState == kPatchDrawn)
            ReleaseNode(below);
        below.previousState = kPatchUnused;
        ReleaseBelow(below);
    }
}

void TerrainPatchTree::FillVertices(const TerrainData& data, const TerrainPatchNode& node,
                                    TerrainPatchBuffer& buffer)
{
    HeightmapNeighbours neighbours;
    // In the order of the Side enum, so that slot and m_Neighbours share an index.
    const Heightmap** slots[4] = {&neighbours.left, &neighbours.right, &neighbours.top, &neighbours.bottom};
    for (int32_t side = 0; side < 4; ++side)
    {
        const TerrainPatchTree* tree = m_Neighbours[side];
        const TerrainData* other = tree != nullptr ? tree->ResolveData() : nullptr;
        *slots[side] = other != nullptr ? &other->GetHeightmap() : nullptr;
    }
    uint8_t* base = buffer.GetData();
    // Vertices are interleaved: position at byte 0, normal at 12 and coordinate at 24, making the
    // 32 byte stride.
    data.GetHeightmap().FillPatchVertices(node.x, node.y, node.level, reinterpret_cast<Vector3f*>(base),
                                          kVertexStride, reinterpret_cast<Vector3f*>(base + 12),
                                          kVertexStride, reinterpret_cast<Vector2f*>(base + 24),
                                          kVertexStride, &neighbours);
}

TerrainPatchBuffer* TerrainPatchTree::TakeFreeVertexBuffer()
{
    // A buffer a render node still holds is not written over while it may be drawn.
    for (size_t i = m_FreeVertexBuffers.size(); i-- > 0;)
    {
        TerrainPatchBuffer* buffer = m_FreeVertexBuffers[i];
        // A count of 1 is the tree's own reference; anything higher means a render node still
        // holds it.
        if (buffer->GetRefCount() != 1)
            continue;
        // The last entry fills the gap, as the order of the list carries no meaning.
        m_FreeVertexBuffers[i] = m_FreeVertexBuffers.back();
        m_FreeVertexBuffers.pop_back();
        return buffer;
    }
    return nullptr;
}

// Looks in the tree's own table first, then in the process's, and builds the list only when
// neither has it. The node gets a borrowed pointer.
TerrainPatchBuffer* TerrainPatchTree::GetIndexBuffer(uint32_t mask)
{
    if (m_IndexBuffers[mask] != nullptr)
        return m_IndexBuffers[mask];
    TerrainPatchBuffer*& shared = s_SharedIndexBuffers[mask];
    if (shared == nullptr)
    {
        dynamic_array<uint16_t> list(kMemTempAlloc);
        TerrainIndexPatterns::BuildDrawList(mask, list);
        shared = TerrainPatchBuffer::Create(list.size() * sizeof(uint16_t), kMemGeometry);
        if (!list.empty())
            std::memcpy(shared->GetData(), list.data(), list.size() * sizeof(uint16_t));
    }
    // The reference from Create belongs to the shared table; this one is the tree's and is dropped
    // in ReleaseAllBuffers.
    shared->AddRef();
    m_IndexBuffers[mask] = shared;
    return shared;
}

bool TerrainPatchTree::AcquireBuffers(TerrainPatchNode& node, TerrainPatchBuffer*& vertices,
                                      TerrainPatchBuffer*& indices, uint32_t& indexCount)
{
    const TerrainData* data = ResolveData();
    if (data == nullptr)
        return false;
    if ((node.flags & kPatchVerticesDirty) != 0 || node.vertexBuffer == nullptr)
    {
        // The old buffer goes to the end of the free list, where the search starts, so it is
        // reused at once unless a render node still holds it. In that case the new vertices go
        // into another buffer.
        ReleaseVertexBuffer(node);
        node.vertexBuffer = TakeFreeVertexBuffer();
        if (node.vertexBuffer == nullptr)
            node.vertexBuffer = TerrainPatchBuffer::Create(kVertexCount * kVertexStride, kMemTerrain);
        FillVertices(*data, node, *node.vertexBuffer);
        // A recycled buffer may have a device copy with another patch's vertices; without this the
        // next upload would keep it.
        node.vertexBuffer->MarkChanged();
        node.flags &= uint8_t(~kPatchVerticesDirty);
    }
    // The null test matters for a new node: its mask starts at 0, so a computed mask of 0 sets no
    // dirty flag.
    if ((node.flags & kPatchIndicesDirty) != 0 || node.indexBuffer == nullptr)
    {
        node.indexBuffer = GetIndexBuffer(node.edgeMask);
        node.flags &= uint8_t(~kPatchIndicesDirty);
    }
    vertices = node.vertexBuffer;
    indices = node.indexBuffer;
    // These references are the caller's to release and keep both buffers alive even if the tree
    // drops its own.
    vertices->AddRef();
    indices->AddRef();
    indexCount = uint32_t(indices->GetSize() / sizeof(uint16_t));
    return true;
}

void TerrainPatchTree::ReleaseAllBuffers()
{
    for (TerrainPatchNode& node : m_Nodes)
    {
        if (node.vertexBuffer != nullptr)
            node.vertexBuffer->Release();
        node.vertexBuffer = nullptr;
        node.indexBuffer = nullptr;
        // Marks both kinds dirty so that a patch still drawn fills and looks up its buffers again.
        node.flags |= kPatchVerticesDirty | kPatchIndicesDirty;
    }
    for (TerrainPatchBuffer* buffer : m_FreeVertexBuffers)
        buffer->Release();
    m_FreeVertexBuffers.clear();
    for (TerrainPatchBuffer*& buffer : m_IndexBuffers)
    {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
}

// Drops the process's references only; a tree that took a buffer keeps it alive until it releases
// its own.
void TerrainPatchTree::CleanupSharedIndexBuffers()
{
    for (TerrainPatchBuffer*& buffer : s_SharedIndexBuffers)
    {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
}

void TerrainPatchTree::ReleaseSharedDeviceBuffers()
{
    for (TerrainPatchBuffer* buffer : s_SharedIndexBuffers)
        if (buffer != nullptr)
            buffer->ReleaseDeviceBuffer();
}

// Uses the full resolution pattern because all patches here are level 0 and none borders a coarser
// one. Vertices and bounds stay relative to the terrain, without m_Position.
void TerrainPatchTree::BuildPatchMeshes(dynamic_array<Mesh*>& out) const
{
    const TerrainData* data = ResolveData();
    if (data == nullptr)
        return;
    dynamic_array<uint16_t> strip(kMemTempAlloc);
    TerrainIndexPatterns::BuildStrip(TerrainIndexPatterns::kRegularMask, strip);
    // One scratch buffer, refilled for each patch in turn.
    dynamic_array<uint8_t> vertices(kVertexCount * kVertexStride, kMemTempAlloc);
    const Heightmap& map = data->GetHeightmap();
    const int32_t n = 1 << m_Levels;
    const uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
        {
            uint8_t* base = vertices.data();
            map.FillPatchVertices(x, y, 0, reinterpret_cast<Vector3f*>(base), kVertexStride,
                                  reinterpret_cast<Vector3f*>(base + 12), kVertexStride,
                                  reinterpret_cast<Vector2f*>(base + 24), kVertexStride, nullptr);
            Mesh* mesh = Mesh::CreateFromCode();
            mesh->SetHideFlags(61);
            char name[256];
            std::snprintf(name, sizeof(name), "%s[%i][%i]", data->GetName(), int(x), int(y));
            mesh->SetName(name);
            mesh->SetPackedVertices(channels, base, kVertexCount, false);
            if (!strip.empty())
                mesh->SetIndices(strip.data(), uint32_t(strip.size()), 0, kPrimitiveTriangleStrip, false);
            mesh->AssignBounds(map.GetPatchBounds(x, y, 0));
            out.push_back(mesh);
        }
}

void TerrainPatchTree::CollectPatchGeometry(const AABB& box, dynamic_array<TerrainPatchGeometry>& out) const
{
    const TerrainData* data = ResolveData();
    if (data == nullptr)
        return;
    dynamic_array<uint16_t> strip(kMemTempAlloc);
    TerrainIndexPatterns::BuildStrip(TerrainIndexPatterns::kRegularMask, strip);
    const MinMaxAABB wanted(box.GetMin(), box.GetMax());
    const Heightmap& map = data->GetHeightmap();
    const int32_t n = 1 << m_Levels;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
        {
            // Level 0 starts at offset 0, so x + y * n indexes the node directly. These bounds
            // include the terrain's position, so box must be given in the same space.
            const AABB& bounds = m_Nodes[size_t(x + y * n)].bounds;
            if (!IntersectMinMaxAABB(wanted, MinMaxAABB(bounds.GetMin(), bounds.GetMax())))
                continue;
            TerrainPatchGeometry& geometry = *out.emplace_back();
            geometry.positions.resize_uninitialized(kVertexCount);
            map.FillPatchPositions(x, y, 0, geometry.positions.data());
            // The heightmap's positions are local; adding the terrain's position brings them into
            // the space of box.
            for (Vector3f& position : geometry.positions)
                position += m_Position;
            geometry.strip.assign(strip.begin(), strip.end());
        }
}
