#include "Runtime/Meshes/Strips/TriangleStrips.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Patches/TerrainIndexPatterns.h"
#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
class PatchTreeTest : public testing::Test
{
protected:
    void TearDown() override
    {
        m_Trees.clear();
        for (TerrainData* data : m_Data)
            Object::DestroyAndFree(data);
    }
    TerrainData& NewData(int32_t levels, float size = 256)
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Data.push_back(data);
        const float step = size / float(16 << levels);
        data->GetHeightmap().Reset(levels, Vector3f(step, 100, step));
        return *data;
    }
    // A hilly map whose coarse patches all have an error.
    TerrainData& NewHills(int32_t levels, float size = 256)
    {
        TerrainData& data = NewData(levels, size);
        Heightmap& map = data.GetHeightmap();
        for (int32_t x = 0; x < map.GetWidth(); ++x)
            for (int32_t z = 0; z < map.GetHeight(); ++z)
                map.SetRawHeight(x, z, int16_t(((x * 7 + z * 13) % 5) * 2000));
        map.RecomputeLODData(0, 0, map.GetWidth(), map.GetHeight(), false);
        return data;
    }
    TerrainPatchTree& NewTree(TerrainData& data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        m_Trees.push_back(std::make_unique<TerrainPatchTree>(data.GetInstanceID(), position));
        return *m_Trees.back();
    }
    static std::vector<const TerrainPatchNode*> Drawn(const TerrainPatchTree& tree)
    {
        std::vector<const TerrainPatchNode*> drawn;
        for (const TerrainPatchNode& node : tree.GetNodes())
            if (node.state == kPatchDrawn)
                drawn.push_back(&node);
        return drawn;
    }
    std::vector<TerrainData*> m_Data;
    std::vector<std::unique_ptr<TerrainPatchTree>> m_Trees;
};

// Twice the signed area (negative for the patches' winding) of a triangle of patch vertices (index 17 x + y)
// in the x-y plane.
int32_t DoubleArea(uint32_t a, uint32_t b, uint32_t c)
{
    const int32_t ax = int32_t(a / 17), ay = int32_t(a % 17), bx = int32_t(b / 17), by = int32_t(b % 17),
                  cx = int32_t(c / 17), cy = int32_t(c % 17);
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

std::multiset<std::array<uint32_t, 3>> Canonical(const uint32_t* indices, size_t count)
{
    std::multiset<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        std::array<uint32_t, 3> t = {indices[i], indices[i + 1], indices[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        triangles.insert(t);
    }
    return triangles;
}
} // namespace

// Every mask tiles the 16 x 16 quads once with one winding, stitched sides using every other border
// vertex; the uploaded list holds the same triangles as the pattern.
TEST(TerrainIndexPatterns, EveryMaskCoversThePatchOnceWithOneWinding)
{
    for (uint32_t mask = 0; mask < 16; ++mask)
    {
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        TerrainIndexPatterns::BuildTriangles(mask, triangles);
        int32_t stitched = 0;
        for (int32_t side = 0; side < 4; ++side)
            stitched += (mask & (1u << side)) == 0 ? 1 : 0;
        ASSERT_EQ(size_t(512 - 8 * stitched) * 3, triangles.size()) << "mask " << mask;

        int32_t area = 0;
        std::set<uint32_t> used;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const int32_t twice = DoubleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
            ASSERT_LT(twice, 0) << "mask " << mask << " triangle " << i / 3;
            area += twice;
            used.insert(triangles.begin() + i, triangles.begin() + i + 3);
        }
        EXPECT_EQ(-2 * 256, area) << "mask " << mask;
        for (int32_t side = 0; side < 4; ++side)
        {
            if ((mask & (1u << side)) != 0)
                continue;
            for (int32_t along = 1; along < 16; along += 2)
            {
                const uint32_t vertex = side == 0   ? uint32_t(along)
                                        : side == 1 ? uint32_t(17 * 16 + along)
                                        : side == 2 ? uint32_t(17 * along + 16)
                                                    : uint32_t(17 * along);
                EXPECT_EQ(0u, used.count(vertex)) << "mask " << mask << " side " << side << " at " << along;
            }
        }

        dynamic_array<uint16_t> list(kMemTempAlloc);
        TerrainIndexPatterns::BuildDrawList(mask, list);
        std::vector<uint32_t> wide(list.begin(), list.end());
        EXPECT_EQ(Canonical(triangles.data(), triangles.size()), Canonical(wide.data(), wide.size()))
            << "mask " << mask;
    }
}

TEST_F(PatchTreeTest, MaximumLODAtOrAboveTheLevelsDrawsOnlyTheRoot)
{
    TerrainData& data = NewHills(3);
    for (int32_t maximum : {3, 7})
    {
        TerrainPatchTree& tree = NewTree(data);
        tree.SelectLOD(Vector3f(128, 10, 128), 1000, maximum, 1000);
        const auto drawn = Drawn(tree);
        ASSERT_EQ(1u, drawn.size()) << maximum;
        EXPECT_EQ(3, drawn[0]->level);
    }
}

// A camera inside a patch always refines it; far away the root suffices; errors not yet computed always
// refine down to the finest level.
TEST_F(PatchTreeTest, SelectionFollowsDistanceAndError)
{
    TerrainData& flat = NewData(2);
    TerrainPatchTree& inside = NewTree(flat);
    inside.SelectLOD(Vector3f(10, 0, 10), 1, 0, 1000);
    int32_t finest = 0;
    for (const TerrainPatchNode* node : Drawn(inside))
        finest += node->level == 0 && node->x == 0 && node->y == 0 ? 1 : 0;
    EXPECT_EQ(1, finest) << "the patch around the camera is refined to level 0 even with no error";

    TerrainPatchTree& far = NewTree(flat);
    far.SelectLOD(Vector3f(5000, 0, 5000), 1, 0, 1000);
    ASSERT_EQ(1u, Drawn(far).size());
    EXPECT_EQ(0u, Drawn(far)[0]->flags & kPatchNear) << "beyond the base-map distance";

    TerrainData& pending = NewData(2);
    pending.GetHeightmap().RecomputeLODData(0, 0, 65, 65, true);
    TerrainPatchTree& refined = NewTree(pending);
    refined.SelectLOD(Vector3f(1e6f, 0, 1e6f), 1, 0, 1000);
    const auto drawn = Drawn(refined);
    EXPECT_EQ(16u, drawn.size());
    for (const TerrainPatchNode* node : drawn)
        EXPECT_EQ(0, node->level);
}

// Two terrains side by side: refinement near the shared border of one forces the other's border patches
// within one level, and no two drawn patches sharing an edge anywhere differ by more than one level.
TEST_F(PatchTreeTest, RestrictionReachesAcrossNeighbouringTerrains)
{
    TerrainData& data = NewHills(3);
    TerrainPatchTree& left = NewTree(data);
    TerrainPatchTree& right = NewTree(data, Vector3f(256, 0, 0));
    left.SetNeighbours(nullptr, &right, nullptr, nullptr);
    right.SetNeighbours(nullptr, nullptr, nullptr, &left);
    const Vector3f camera(250, 10, 128);
    const float factor = TerrainPatchTree::ComputeLODFactor(0.3f, 60, 600, 5);
    left.SelectLOD(camera, factor, 0, 1000);
    right.SelectLOD(Vector3f(1e6f, 0, 1e6f), factor, 0, 1000);
    ASSERT_EQ(1u, Drawn(right).size()) << "alone, the far terrain draws its root";
    left.RestrictNeighbours();
    right.RestrictNeighbours();

    int32_t leftFinest = 3;
    for (const TerrainPatchNode* node : Drawn(left))
        leftFinest = std::min(leftFinest, node->level);
    ASSERT_EQ(0, leftFinest);
    EXPECT_GT(Drawn(right).size(), 1u);

    // Every drawn patch against every drawn patch it touches, in world units.
    struct Placed
    {
        float x0, z0, x1, z1;
        int32_t level;
    };
    std::vector<Placed> placed;
    for (TerrainPatchTree* tree : {&left, &right})
        for (const TerrainPatchNode* node : Drawn(*tree))
        {
            const float span = 32.0f * float(1 << node->level);
            const float ox = tree->GetTerrainPosition().x;
            placed.push_back({ox + span * float(node->x), span * float(node->y),
                              ox + span * float(node->x + 1), span * float(node->y + 1), node->level});
        }
    for (const Placed& a : placed)
        for (const Placed& b : placed)
        {
            const bool shareX = (a.x1 == b.x0 || b.x1 == a.x0) && a.z0 < b.z1 && b.z0 < a.z1;
            const bool shareZ = (a.z1 == b.z0 || b.z1 == a.z0) && a.x0 < b.x1 && b.x0 < a.x1;
            if (shareX || shareZ)
                EXPECT_LE(std::abs(a.level - b.level), 1)
                    << a.x0 << "," << a.z0 << " / " << b.x0 << "," << b.z0;
        }
}

// Sides against a coarser patch are stitched; sides on the terrain border or against finer or equal
// patches stay regular.
TEST_F(PatchTreeTest, EdgeMasksStitchSidesAgainstCoarserPatches)
{
    TerrainData& data = NewHills(2);
    TerrainPatchTree& tree = NewTree(data);
    tree.SelectLOD(Vector3f(1, 10, 1), 4, 0, 1000);
    tree.RestrictNeighbours();
    int32_t drawn = 0, stitched = 0;
    tree.UpdateCut(
        [&](TerrainPatchNode& node)
        {
            ++drawn;
            EXPECT_NE(0, node.flags & kPatchVerticesDirty) << "new in the cut";
            for (int32_t side = 0; side < 4; ++side)
            {
                if ((node.edgeMask & (1u << side)) != 0)
                    continue;
                ++stitched;
                const TerrainPatchNode* same = tree.FindNode(node.x + (side == 0   ? -1
                                                                       : side == 1 ? 1
                                                                                   : 0),
                                                             node.y + (side == 2   ? 1
                                                                       : side == 3 ? -1
                                                                                   : 0),
                                                             node.level);
                ASSERT_NE(nullptr, same);
                EXPECT_EQ(kPatchUnused, same->state);
            }
        });
    EXPECT_GT(drawn, 4);
    EXPECT_GT(stitched, 0);
}

// Buffers of patches that leave the cut return to the free list and are taken again; index buffers are
// one per mask for every tree; a render node's references keep its buffers alive after the tree is gone.
TEST_F(PatchTreeTest, BuffersAreRecycledSharedAndOutliveTheirTree)
{
    TerrainData& data = NewHills(2);
    TerrainPatchTree& tree = NewTree(data);
    TerrainPatchTree& other = NewTree(data);
    const float factor = TerrainPatchTree::ComputeLODFactor(0.3f, 60, 600, 5);
    auto frame = [&](TerrainPatchTree& t, const Vector3f& camera, std::vector<TerrainPatchBuffer*>& held)
    {
        t.SelectLOD(camera, factor, 0, 1000);
        t.RestrictNeighbours();
        // Render nodes are filled after the whole walk, as the camera's render queue does.
        std::vector<TerrainPatchNode*> cut;
        t.UpdateCut([&](TerrainPatchNode& node) { cut.push_back(&node); });
        for (TerrainPatchNode* drawn : cut)
        {
            TerrainPatchNode& node = *drawn;
            TerrainPatchBuffer *vertices = nullptr, *indices = nullptr;
            uint32_t count = 0;
            ASSERT_TRUE(t.AcquireBuffers(node, vertices, indices, count));
            EXPECT_EQ(TerrainPatchTree::kVertexCount * TerrainPatchTree::kVertexStride, vertices->GetSize());
            EXPECT_EQ(indices->GetSize() / 2, count);
            held.push_back(vertices);
            held.push_back(indices);
        }
    };
    auto drop = [](std::vector<TerrainPatchBuffer*>& held)
    {
        for (TerrainPatchBuffer* buffer : held)
            buffer->Release();
        held.clear();
    };
    std::vector<TerrainPatchBuffer*> held;
    frame(tree, Vector3f(1, 10, 1), held);
    const size_t nearCount = Drawn(tree).size();
    drop(held);
    EXPECT_EQ(0u, tree.GetFreeVertexBufferCount());

    frame(tree, Vector3f(1e6f, 0, 1e6f), held);
    ASSERT_EQ(1u, Drawn(tree).size());
    EXPECT_EQ(nearCount - 1, tree.GetFreeVertexBufferCount()) << "one of the released buffers is taken again";
    drop(held);

    // The same mask hands out the same index buffer in another tree.
    frame(other, Vector3f(1e6f, 0, 1e6f), held);
    TerrainPatchBuffer* rootIndices = tree.GetRoot().indexBuffer;
    EXPECT_EQ(rootIndices, other.GetRoot().indexBuffer);
    EXPECT_EQ(512u * 3, rootIndices->GetSize() / 2);

    // Held by a render node past the tree's end: still readable, freed by the last release.
    TerrainPatchBuffer* vertices = held[0];
    m_Trees.clear();
    EXPECT_EQ(1, vertices->GetRefCount());
    volatile uint8_t first = vertices->GetData()[0];
    (void)first;
    drop(held);
}

// Render nodes drawn on another thread keep reading their buffers while the main thread moves the cut
// and finally destroys the tree: each node's references keep its buffers whole until it is done.
TEST(PatchTreeThreads, DrawnNodesOutliveTheTreesReleases)
{
    TerrainData* data = static_cast<TerrainData*>(
        Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
    data->GetHeightmap().Reset(2, Vector3f(4, 50, 4));
    auto* tree = new TerrainPatchTree(data->GetInstanceID(), Vector3f(0, 0, 0));

    struct Payload
    {
        TerrainPatchBuffer* vertices;
        TerrainPatchBuffer* indices;
    };
    std::vector<Payload> handed;
    std::mutex lock;
    std::atomic<bool> done{false};
    std::thread renderThread(
        [&]
        {
            uint32_t sum = 0;
            for (;;)
            {
                // Read before the swap: once set, everything handed before it is in this batch.
                const bool finished = done.load();
                std::vector<Payload> batch;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    batch.swap(handed);
                }
                for (const Payload& node : batch)
                {
                    for (size_t i = 0; i < node.indices->GetSize(); i += 64)
                        sum += node.indices->GetData()[i];
                    sum += node.vertices->GetData()[0];
                    node.vertices->Release();
                    node.indices->Release();
                }
                if (finished && batch.empty())
                    break;
                std::this_thread::yield();
            }
            EXPECT_GE(sum, 0u);
        });
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        const Vector3f camera = frame % 2 == 0 ? Vector3f(1, 10, 1) : Vector3f(1e6f, 0, 1e6f);
        tree->SelectLOD(camera, 100, 0, 1000);
        tree->RestrictNeighbours();
        std::vector<TerrainPatchNode*> cut;
        tree->UpdateCut([&](TerrainPatchNode& node) { cut.push_back(&node); });
        for (TerrainPatchNode* node : cut)
        {
            Payload payload{};
            uint32_t count = 0;
            ASSERT_TRUE(tree->AcquireBuffers(*node, payload.vertices, payload.indices, count));
            std::lock_guard<std::mutex> hold(lock);
            handed.push_back(payload);
        }
        if (frame % 10 == 9)
            tree->ReleaseAllBuffers();
    }
    delete tree;
    done.store(true);
    renderThread.join();
    Object::DestroyAndFree(data);
}
