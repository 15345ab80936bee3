/*
 * Exercises the drawing of terrain trees from culling to shader values, using small forests whose
 * results can be worked out by hand. Trees are stored as shares of the terrain size, gathered into
 * a cull tree, and sorted by squared distance into near trees, single billboards and whole far
 * leaves. The billboard tests then take index lists like those and check vertices, draw order and
 * meshes, while the last groups check the picture layout, the view factors and the values of a
 * near tree. Leaves and lists hold indices into the instance array, so that array must keep its
 * order for as long as the cull tree is used. Cull trees, meshes and game objects are freed by the
 * test that made them.
 */
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/NearTreeValues.h"
#include "Runtime/Terrain/Trees/TreeBillboards.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"
#include "Runtime/Terrain/Trees/TreeImposterLayout.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace
{
// A mesh tree 4 high and 1.9 wide: bounds centre (0, 2, 0), extents (1, 2, 0.5).
PreparedTreePrototype MeshTree(float bend = 1.0f)
{
    // The billboard width of 1.9 is kept below the bounds width of 2 × 1, so a test can tell which
    // one a box came from: cull boxes reach 1 to each side of a tree, billboard boxes 0.95.
    PreparedTreePrototype p;
    p.kind = PreparedTreePrototype::kMeshTree;
    p.boundsCenter = Vector3f(0, 2, 0);
    p.boundsExtents = Vector3f(1, 2, 0.5f);
    p.height = 4;
    p.top = 4;
    p.billboardWidth = 1.9f;
    p.aspect = 1.9f / 4.0f;
    p.bendFactor = bend;
    return p;
}

TreeInstance Tree(float x, float z, int32_t prototype = 0, float scale = 1.0f)
{
    // x and z are shares of the terrain size, not world units: 0.5 on a terrain 1000 wide stands
    // at 500. White for both colours keeps them neutral in the tint.
    TreeInstance t;
    t.position = Vector3f(x, 0, z);
    t.widthScale = t.heightScale = scale;
    t.color = ColorRGBA8(255, 255, 255, 255);
    t.lightmapColor = ColorRGBA8(255, 255, 255, 255);
    t.index = prototype;
    return t;
}

// Trees on a 1000 × 1000 terrain at the origin.
struct Forest
{
    // Position in this array is a tree's identity: leaves and cull lists refer to trees by it.
    // Culling also writes distances back into the instances, which is why Cull takes the forest as
    // non-const.
    dynamic_array<TreeInstance> instances{kMemTerrain};
    dynamic_array<PreparedTreePrototype> prototypes{kMemTerrain};
    Vector3f size = Vector3f(1000, 100, 1000);
    Vector3f position = Vector3f(0, 0, 0);

    // The caller owns the returned root and releases it with PLIMO_DELETE under kMemTerrain. The
    // result is null when no tree has a usable prototype, and limit is the leaf size above which a
    // split is attempted.
    TreeCullNode* Build(int32_t limit = 500) const
    {
        return BuildTreeCullTree(nullptr, instances, prototypes, size, position, limit);
    }
};

// Collects leaves depth first, positive side first. An inner node must have both children, since
// both are followed without a null check.
void Leaves(TreeCullNode& node, std::vector<TreeCullNode*>& out)
{
    if (node.IsLeaf())
        out.push_back(&node);
    else
    {
        Leaves(*node.positive, out);
        Leaves(*node.nonPositive, out);
    }
}

TEST(TreeCullNode, SplitsMeshTreesAlongTheWiderSideIntoLeavesOfAtMost500)
{
    Forest forest;
    forest.prototypes.push_back(MeshTree());
    forest.prototypes.push_back(PreparedTreePrototype()); // unusable
    // x runs from 0 to about 999 while z stays between 500 and about 567, so x is clearly the
    // wider side. With 1201 trees and at most 500 to a leaf, at least three leaves are needed.
    for (int i = 0; i < 1201; ++i)
        forest.instances.push_back(Tree(float(i) / 1201.0f, 0.5f + 0.1f * float(i % 3) / 3.0f));
    forest.instances.push_back(Tree(0.5f, 0.5f, 1));

    TreeCullNode* root = forest.Build();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->planeNormal, Vector3f(1, 0, 0)) << "spread wider in x than in z";
    std::vector<TreeCullNode*> leaves;
    Leaves(*root, leaves);
    // Leaves store instance indices, so the expected contents are 0 to 1200. Index 1201 belongs to
    // the tree with the unusable prototype, added last.
    std::set<uint32_t> seen;
    for (TreeCullNode* leaf : leaves)
    {
        EXPECT_LE(leaf->instances.size(), 500u);
        seen.insert(leaf->instances.begin(), leaf->instances.end());
    }
    EXPECT_EQ(seen.size(), 1201u) << "every mesh tree once, the unusable one left out";
    EXPECT_EQ(seen.count(1201), 0u);
    // The root's box spans the trees' boxes (±1 in x around the outermost trees).
    EXPECT_NEAR(root->boundsMin.x, -1.0f, 1e-3f);
    // The top is the tree's foot at 0 plus bounds centre 2 plus extent 2.
    EXPECT_NEAR(root->boundsMax.y, 4.0f, 1e-5f);
    PLIMO_DELETE(root, kMemTerrain);

    // The counterpart in z: all the trees share one x, so the split has to turn to the other axis.
    // 600 is enough to go over the default limit of 500.
    Forest deep;
    deep.prototypes.push_back(MeshTree());
    for (int i = 0; i < 600; ++i)
        deep.instances.push_back(Tree(0.5f, float(i) / 600.0f));
    root = deep.Build();
    EXPECT_EQ(root->planeNormal, Vector3f(0, 0, 1));
    PLIMO_DELETE(root, kMemTerrain);

    // One tree over the limit, with no spread on either axis. The limit is therefore a goal and
    // not a hard bound: code that reads a leaf must take its real size instead of assuming 500.
    Forest stacked;
    stacked.prototypes.push_back(MeshTree());
    for (int i = 0; i < 501; ++i)
        stacked.instances.push_back(Tree(0.3f, 0.3f));
    root = stacked.Build();
    EXPECT_TRUE(root->IsLeaf()) << "501 trees on one spot cannot be split";
    EXPECT_EQ(root->instances.size(), 501u);
    PLIMO_DELETE(root, kMemTerrain);

    Forest none;
    none.prototypes.push_back(PreparedTreePrototype());
    none.instances.push_back(Tree(0.5f, 0.5f));
    EXPECT_EQ(none.Build(), nullptr);
}

// A plane with a zero normal gives the same signed distance everywhere, namely its w. With w = 1
// any box is inside; with w = -1 any box is outside, and one such plane among the six is enough to
// hide everything.
const Vector4f kSeeAll[6] = {Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1),
                             Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1)};
const Vector4f kSeeNothing[6] = {Vector4f(0, 0, 0, -1), Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1),
                                 Vector4f(0, 0, 0, 1),  Vector4f(0, 0, 0, 1), Vector4f(0, 0, 0, 1)};

struct CullResult
{
    // Both lists hold indices into the forest's instances. The node pointers in farLeaves are
    // borrowed from the cull tree and must not be followed after the root is deleted.
    dynamic_array<uint32_t> nearList{kMemTerrain};
    dynamic_array<uint32_t> billboards{kMemTerrain};
    std::vector<std::pair<TreeCullNode*, int32_t>> farLeaves;
};

CullResult Cull(Forest& forest, TreeCullNode& root, const Vector3f& camera, const TreeDrawLimits& limits,
                float treeDistance, const Vector4f* planes = kSeeAll)
{
    CullResult result;
    TreeCullPass pass;
    pass.planes = planes;
    pass.camera = camera;
    // Limits are handed over squared, to be compared with squared distances without taking a root:
    // a limit of 100 becomes 10000. Of the draw limits, just the outer end of the band matters
    // here; its start and fade width play no part in the sorting.
    pass.limit2 = limits.limit * limits.limit;
    pass.distance2 = treeDistance * treeDistance;
    pass.terrainSize = forest.size;
    pass.terrainPosition = forest.position;
    pass.nearList = &result.nearList;
    pass.billboardList = &result.billboards;
    pass.user = &result;
    // The callback captures nothing and finds its result through the user pointer, so pass.user
    // must point at the same CullResult that the two list pointers belong to.
    pass.farLeaf = [](void* user, TreeCullNode& node, int32_t cell) {
        static_cast<CullResult*>(user)->farLeaves.push_back({&node, cell});
    };
    CullTreeNode(root, forest.instances, forest.prototypes, pass);
    return result;
}

TEST(TreeDrawLimits, BandArithmetic)
{
    struct Case
    {
        float treeDistance, billboardDistance, crossFade;
        float start, fade, limit;
    };
    // The rows fit start = min(billboardDistance, treeDistance), fade = crossFade held between 0
    // and treeDistance - start, and limit = start + fade. In the last row 80 is cut to 100 - 50 =
    // 50, which puts the limit at 100 and not at 130.
    const Case cases[] = {
        {100, 150, 5, 100, 0, 100}, // billboards start at the tree distance: no band
        {5000, 50, -3, 50, 0, 50},  // a negative band is none
        {100, 50, 20, 50, 20, 70},
        {100, 50, 80, 50, 50, 100}, // the band ends at the tree distance
    };
    for (const Case& c : cases)
    {
        const TreeDrawLimits l = ComputeTreeDrawLimits(c.treeDistance, c.billboardDistance, c.crossFade);
        EXPECT_EQ(l.billboardStart, c.start)
            << c.treeDistance << " " << c.billboardDistance << " " << c.crossFade;
        EXPECT_EQ(l.fade, c.fade);
        EXPECT_EQ(l.limit, c.limit);
    }
    // The fade takes a squared distance and falls linearly across the band from 50 to 70: at 60 it
    // is (70 - 60) / 20 = 0.5.
    const TreeDrawLimits band = ComputeTreeDrawLimits(100, 50, 20);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 50 * 50), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 60 * 60), 0.5f);
    EXPECT_FLOAT_EQ(ComputeTreeFade(band, 70 * 70), 0.0f);
    // A band of zero width must give 1 even far past its limit of 50, where the band formula would
    // divide by zero.
    EXPECT_EQ(ComputeTreeFade(ComputeTreeDrawLimits(5000, 50, -3), 4000 * 4000), 1.0f);
}

TEST(TreeCullNode, SortsTreesIntoNearAndBillboardListsAtTheLimit)
{
    Forest forest;
    forest.prototypes.push_back(MeshTree());
    // Camera at (500, 0, 0); trees along +z at 10, 100 (exactly the limit), 150 and 300 (past the tree
    // distance).
    for (float z : {10.0f, 100.0f, 150.0f, 300.0f})
        forest.instances.push_back(Tree(0.5f, z / 1000.0f));
    TreeCullNode* root = forest.Build();
    const Vector3f camera(500, 0, 0);
    // Limit 100 with no band, and tree distance 200. Tree 0 at 10 is near, trees 1 and 2 at 100
    // and 150 become billboards, and tree 3 at 300 lands in neither list.
    const TreeDrawLimits limits = ComputeTreeDrawLimits(200, 100, 0);

    CullResult seen = Cull(forest, *root, camera, limits, 200);
    EXPECT_EQ(std::vector<uint32_t>(seen.nearList.begin(), seen.nearList.end()), std::vector<uint32_t>({0}));
    EXPECT_EQ(std::vector<uint32_t>(seen.billboards.begin(), seen.billboards.end()),
              std::vector<uint32_t>({1, 2}))
        << "a tree exactly at the limit is a billboard";
    // Culling leaves the squared distance from the camera in the instance, so later steps can use
    // it without measuring again.
    EXPECT_NEAR(forest.instances[1].temporaryDistance, 100.0f * 100.0f, 0.5f);

    // Out of the frustum, trees at or past the limit stay on the near list for the renderer to drop.
    CullResult hidden = Cull(forest, *root, camera, limits, 200, kSeeNothing);
    // Three and not four: the tree at 300 is still dropped for its distance, whatever the frustum
    // says.
    EXPECT_EQ(hidden.nearList.size(), 3u);
    EXPECT_TRUE(hidden.billboards.empty());
    PLIMO_DELETE(root, kMemTerrain);
}

TEST(TreeCullNode, MeetsLeavesFromFarToNearAndHandsOnWholeFarLeaves)
{
    Forest forest;
    forest.prototypes.push_back(MeshTree());
    for (int i = 0; i < 4; ++i)
        forest.instances.push_back(Tree(0.1f + 0.001f * i, 0.5f)); // west cluster around x = 100
    for (int i = 0; i < 4; ++i)
        forest.instances.push_back(Tree(0.9f + 0.001f * i, 0.5f)); // east cluster around x = 900
    // With a limit of 4 the eight trees split into one leaf per cluster: indices 0 to 3 in the
    // west, 4 to 7 in the east.
    TreeCullNode* root = forest.Build(4);
    ASSERT_FALSE(root->IsLeaf());

    // Camera in the east: everything near, west first.
    CullResult near = Cull(forest, *root, Vector3f(950, 0, 500), ComputeTreeDrawLimits(2000, 2000, 0), 2000);
    // Both limits are 2000, so all eight trees count as near and the order of the list shows the
    // order in which the leaves were met: the west leaf, about 850 away, before the east one,
    // about 50 away.
    ASSERT_EQ(near.nearList.size(), 8u);
    EXPECT_LT(near.nearList[0], 4u);
    EXPECT_GE(near.nearList[7], 4u);

    // With billboards from 200 on, the west leaf is far: handed on whole, with the camera east of it
    // and inside its z range (cell 5).
    CullResult far = Cull(forest, *root, Vector3f(950, 0, 500), ComputeTreeDrawLimits(2000, 200, 0), 2000);
    // The west leaf's box ends near x = 104, some 846 from the camera and well past 200, so its
    // trees are not sorted one by one. The east trees stay within 200 and fill the near list.
    ASSERT_EQ(far.farLeaves.size(), 1u);
    EXPECT_EQ(far.farLeaves[0].second, 5);
    EXPECT_EQ(far.farLeaves[0].first->instances.size(), 4u);
    EXPECT_EQ(far.nearList.size(), 4u);

    CullResult hidden =
        Cull(forest, *root, Vector3f(950, 0, 500), ComputeTreeDrawLimits(2000, 200, 0), 2000, kSeeNothing);
    EXPECT_TRUE(hidden.farLeaves.empty()) << "a far leaf out of the frustum is not drawn";
    PLIMO_DELETE(root, kMemTerrain);
}

TEST(TreeViewCell, NineCellsAroundALeaf)
{
    const Vector3f mn(0, 0, 0), mx(10, 5, 10);
    struct Case
    {
        float x, z;
        int32_t cell;
    };
    // The cell is 3 × row + column. The column is 0, 1 or 2 for x below, inside or above the box;
    // the row runs the other way, 0 for z above the box and 2 for z below it. So (11, 5) gives 3 ×
    // 1 + 2 = 5.
    const Case cases[] = {{-1, 11, 0}, {5, 11, 1},  {11, 11, 2}, {-1, 5, 3}, {5, 5, 4},
                          {11, 5, 5},  {-1, -1, 6}, {5, -1, 7},  {11, -1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeViewCell(Vector3f(c.x, 0, c.z), mn, mx), c.cell) << c.x << ", " << c.z;
}

TEST(TreeBillboards, CornersFollowThePrototypeShape)
{
    dynamic_array<PreparedTreePrototype> prototypes(kMemTerrain);
    prototypes.push_back(MeshTree());
    // Wider than high, unlike the first prototype, so the width and not the height sets the size
    // of the square quad.
    PreparedTreePrototype wide = MeshTree();
    wide.height = 2;
    wide.top = 2;
    wide.billboardWidth = 3;
    prototypes.push_back(wide);
    dynamic_array<TreeInstance> instances(kMemTerrain);
    instances.push_back(Tree(0.5f, 0.25f, 0));
    instances.push_back(Tree(0.5f, 0.25f, 1));
    dynamic_array<Rectf> cells(kMemTerrain);
    cells.push_back(Rectf(0.1f, 0, 0.3f, 1));
    cells.push_back(Rectf(0.5f, 0, 0.2f, 1));
    TreeBillboardSource source;
    source.instances = &instances;
    source.prototypes = &prototypes;
    source.cells = &cells;
    source.terrainSize = Vector3f(100, 10, 100);
    source.terrainPosition = Vector3f(0, 5, 0);

    const uint32_t list[2] = {0, 1};
    // Four vertices are written per list entry, so the buffer needs 4 × 2 places. Entry n owns
    // vertices 4n to 4n + 3, in the order bottom left, bottom right, top left, top right.
    TreeBillboardVertex v[8];
    const AABB box = WriteTreeBillboardVertices(source, list, 2, v);
    // All four corners share the tree's foot: 0.5 × 100 = 50, 5 + 0 × 10 = 5 and 0.25 × 100 = 25.
    // What sets the corners apart is carried in the two uv sets.
    for (int corner = 0; corner < 8; ++corner)
        EXPECT_EQ(v[corner].position, Vector3f(50, 5, 25));
    // 4 high, 1.9 wide: M = 4, P = 0.
    const float tall[4][4] = {
        {0.1f, -2, -0.95f, 0}, {0.4f, -2, 0.95f, 0}, {0.1f, 2, -0.95f, 4}, {0.4f, 2, 0.95f, 4}};
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_FLOAT_EQ(v[corner].uv0[0], tall[corner][0]) << corner;
        EXPECT_FLOAT_EQ(v[corner].uv0[1], tall[corner][1]) << corner;
        EXPECT_FLOAT_EQ(v[corner].uv1[0], tall[corner][2]) << corner;
        EXPECT_FLOAT_EQ(v[corner].uv1[1], tall[corner][3]) << corner;
    }
    // 2 high, 3 wide: M = 3, P = 0.5, so the quad is square and spans -0.5 to 2.5.
    EXPECT_FLOAT_EQ(v[4].uv1[1], -0.5f);
    EXPECT_FLOAT_EQ(v[7].uv1[1], 2.5f);
    EXPECT_FLOAT_EQ(v[7].uv1[0], 1.5f);
    EXPECT_FLOAT_EQ(v[7].uv0[1], 1.5f);
    EXPECT_FLOAT_EQ(v[5].uv0[0], 0.7f);
    // The box of both: the tall tree's 0..4 in height, the wide one's ±1.5 across.
    EXPECT_FLOAT_EQ(box.GetMin().y, 5.0f);
    EXPECT_FLOAT_EQ(box.GetMax().y, 9.0f);
    EXPECT_FLOAT_EQ(box.GetMax().x, 51.5f);
}

TEST(TreeBillboards, TintsInGammaAndLinearSpace)
{
    const ColorRGBA8 white(255, 255, 255, 255), grey(128, 128, 128, 255);
    const ColorRGBA8 gamma = TreeBillboardTint(white, grey, false);
    EXPECT_EQ(gamma.r, 128); // 0.502
    EXPECT_EQ(gamma.a, 255);
    // The product of the two colours, about 0.502, is converted to linear, about 0.216, and then
    // stored as a byte: 0.216 × 255 = 55. Alpha does not go through the conversion.
    const ColorRGBA8 linear = TreeBillboardTint(white, grey, true);
    EXPECT_EQ(linear.g, 55); // 0.216
    EXPECT_EQ(linear.a, 255) << "alpha stays as it is";
    EXPECT_EQ(TreeBillboardTint(ColorRGBA8(255, 0, 255, 255), white, true).b, 255);
}

TEST(TreeBillboards, QuadsAreSortedFarFirstForTheViewCell)
{
    dynamic_array<PreparedTreePrototype> prototypes(kMemTerrain);
    prototypes.push_back(MeshTree());
    dynamic_array<TreeInstance> instances(kMemTerrain);
    instances.push_back(Tree(0.2f, 0.9f));
    instances.push_back(Tree(0.6f, 0.1f));
    instances.push_back(Tree(0.4f, 0.5f));
    // No cells and no terrain size are set: the order of the quads comes from the instances' own x
    // and z.
    TreeBillboardSource source;
    source.instances = &instances;
    source.prototypes = &prototypes;
    const uint32_t list[3] = {0, 1, 2};
    dynamic_array<uint16_t> indices(kMemTerrain);
    dynamic_array<uint32_t> scratch(kMemTerrain);
    // Turns the index buffer back into list positions. Each quad has six indices as two triangles,
    // 0 1 2 and 2 1 3, and its first index divided by 4 is its place in the list, so 8 means entry
    // 2. The same index array serves all the calls, so each call must replace its contents.
    const auto quadOrder = [&](int32_t cell)
    {
        WriteTreeBillboardIndices(source, list, 3, cell, indices, scratch);
        std::vector<int> order;
        for (size_t k = 0; k < indices.size(); k += 6)
        {
            EXPECT_EQ(indices[k + 3], indices[k + 2]);
            EXPECT_EQ(indices[k + 5], indices[k] + 3);
            order.push_back(indices[k] / 4);
        }
        return order;
    };
    EXPECT_EQ(quadOrder(4), std::vector<int>({0, 1, 2})) << "inside the leaf: list order";
    EXPECT_EQ(quadOrder(5), std::vector<int>({0, 2, 1})) << "camera east: westmost first";
    EXPECT_EQ(quadOrder(7), std::vector<int>({0, 2, 1})) << "camera south: northmost first";
    EXPECT_EQ(quadOrder(1), std::vector<int>({1, 2, 0}));
    // For a diagonal view the trees are ranked by x + z: 1.1 for tree 0, 0.9 for tree 2 and 0.7
    // for tree 1. The largest sum is farthest from a camera in the south-west.
    EXPECT_EQ(quadOrder(6), std::vector<int>({0, 2, 1})) << "camera south-west: the north-east corner first";
}

TEST(TreeBillboards, MeshesTakeTheQuadsAndTheirBox)
{
    dynamic_array<PreparedTreePrototype> prototypes(kMemTerrain);
    prototypes.push_back(MeshTree());
    dynamic_array<TreeInstance> instances(kMemTerrain);
    instances.push_back(Tree(0.1f, 0.1f));
    instances.push_back(Tree(0.3f, 0.1f));
    dynamic_array<Rectf> cells(kMemTerrain);
    cells.push_back(Rectf(0, 0, 1, 1));
    TreeBillboardSource source;
    source.instances = &instances;
    source.prototypes = &prototypes;
    source.cells = &cells;
    source.terrainSize = Vector3f(100, 10, 100);
    const uint32_t list[2] = {0, 1};

    Mesh* mesh = Mesh::CreateFromCode(kMemTerrain);
    FillTreeBillboardMesh(*mesh, source, list, 2, true);
    EXPECT_EQ(mesh->GetVertexCount(), 8u);
    dynamic_array<uint32_t> all(kMemTerrain);
    mesh->GetAllIndices(all);
    // The second quad repeats the first quad's pattern with 4 added, because its vertices follow
    // those of the first.
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.end()),
              std::vector<uint32_t>({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMin().x, 10.0f - 0.95f);
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMax().x, 30.0f + 0.95f);

    // Sorting rewrites the indices and leaves the vertices where they are. Tree 1 at x = 30 is now
    // drawn first, so the first index is 4, the start of its vertices.
    SortTreeBillboardMesh(*mesh, source, list, 2, 3); // camera west: eastmost first
    mesh->GetAllIndices(all);
    EXPECT_EQ(all[0], 4u);
    EXPECT_FLOAT_EQ(mesh->GetBounds().GetMax().x, 30.0f + 0.95f) << "sorting keeps the box";
    Object::DestroyAndFree(mesh);
}

Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    // A missing property comes back as NaN, which equals nothing, so a wrong name fails the
    // comparison instead of passing as a zero.
    const int index =
        sheet.FindPropertyIndex(FastPropertyName::IDFromString(name), ShaderPropertySheet::kVector);
    return index < 0 ? Vector4f(NAN, NAN, NAN, NAN) : sheet.GetVector(index);
}

TEST(TreeBillboards, CameraParametersReplaceTheSheet)
{
    ShaderPropertySheet sheet(kMemTerrain);
    // A leftover from earlier use. The count of exactly five below shows that the sheet is emptied
    // before the camera values go in; without that it would be six.
    sheet.SetFloat(FastPropertyName::IDFromString("_Stale"), 1.0f);
    TreeBillboardCamera camera;
    camera.right = Vector3f(1, 0, 0);
    camera.up = Vector3f(0, 1, 0);
    camera.front = Vector3f(0, 0, 1);
    camera.position = Vector3f(3, 4, 5);
    camera.tilt = 0.25f;
    camera.vertical = 0.5f;
    SetTreeBillboardCameraParameters(sheet, camera, 400.0f);
    EXPECT_EQ(sheet.GetPropertyCount(), 5);
    EXPECT_EQ(sheet.GetName(0), FastPropertyName::IDFromString("_TreeBillboardCameraRight"));
    EXPECT_EQ(sheet.GetName(4), FastPropertyName::IDFromString("_TreeBillboardDistances"));
    // Two scalars travel in spare w components: the vertical factor with the up vector, the tilt
    // with the position.
    EXPECT_EQ(VectorOf(sheet, "_TreeBillboardCameraUp").w, 0.5f);
    EXPECT_EQ(VectorOf(sheet, "_TreeBillboardCameraPos").w, 0.25f);
    EXPECT_EQ(VectorOf(sheet, "_TreeBillboardCameraPos").y, 4.0f);
    EXPECT_EQ(VectorOf(sheet, "_TreeBillboardDistances").x, 400.0f);
    EXPECT_NE(sheet.GetHash(), 0u);
}

TEST(TreeImposterLayout, CellsShareAPowerOfTwoWidth)
{
    const auto layoutOf = [](std::initializer_list<float> aspects)
    {
        dynamic_array<PreparedTreePrototype> prototypes(kMemTerrain);
        for (float a : aspects)
        {
            // Changes the aspect and nothing else, so the height and width of the mesh tree stay
            // inconsistent with it; the layout is expected to go by the aspect.
            PreparedTreePrototype p = MeshTree();
            p.aspect = a;
            prototypes.push_back(p);
        }
        TreeImposterLayout layout;
        ComputeTreeImposterLayout(prototypes, layout);
        return layout;
    };
    struct Case
    {
        std::vector<float> aspects;
        int32_t width;
    };
    // Totals 122.6 (nearer 128), 96 exactly (a tie: the larger), 508.6 and 9 × 257 (capped).
    EXPECT_EQ(layoutOf({0.475f}).width, 128);
    EXPECT_EQ(layoutOf({95.0f / 256.0f}).width, 128);
    EXPECT_EQ(layoutOf({0.475f, 2.0f, 0.5f}).width, 512);
    EXPECT_EQ(layoutOf({1, 1, 1, 1, 1, 1, 1, 1, 1}).width, 2048);

    const TreeImposterLayout layout = layoutOf({0.475f, 2.0f, 0.5f});
    const double total = 256 * 0.475 + 1 + 257 + 129;
    ASSERT_EQ(layout.cells.size(), 3u);
    EXPECT_FLOAT_EQ(layout.cells[0].x, 1.0f / 512);
    // A cell is its share of the total less one texel at either side, which keeps neighbouring
    // pictures apart: 256 / 508.6 - 2 / 512 is about 0.499. The next cell starts after the shares
    // before it, without their extra texels, and then one texel in.
    EXPECT_NEAR(layout.cells[1].width, 256 / total - 2.0 / 512, 1e-6)
        << "an aspect above 1 takes a full share";
    EXPECT_NEAR(layout.cells[2].x, (256 * 0.475 + 256) / total + 1.0 / 512, 1e-6);
    EXPECT_EQ(layout.cells[2].height, 1.0f);
}

TEST(TreeImposterLayout, ViewFactorsAndStableViews)
{
    const float deg = 3.14159265f / 180.0f;
    struct Case
    {
        float pitch, vertical, tilt;
    };
    // The vertical factor fits a smooth step of t = (|pitch| - 40) / 50 with a floor of 0.1. For
    // -70 degrees t is 0.6, and 0.36 × (3 - 1.2) = 0.648. The tilt is 1 - cos(pitch), so the sign
    // of the pitch does not matter to either value.
    const Case cases[] = {
        {0, 0.1f, 0},
        {40, 0.1f, 1 - std::cos(40 * deg)}, // t = 0
        {65, 0.5f, 1 - std::cos(65 * deg)},
        {90, 1.0f, 1},
        {350, 0.1f, 1 - std::cos(10 * deg)}, // wraps to -10
        {-70, 0.648f, 1 - std::cos(70 * deg)},
    };
    for (const Case& c : cases)
    {
        const TreeImposterViewFactors f = ComputeTreeImposterViewFactors(c.pitch * deg);
        EXPECT_NEAR(f.vertical, c.vertical, 1e-4f) << c.pitch;
        EXPECT_NEAR(f.tilt, c.tilt, 1e-5f) << c.pitch;
    }
    // The first two angles are compared with the last two, each pair on its own. A change of 0.05
    // degrees is still stable and 0.11 is not, so the tolerance lies between them. 359.95 against
    // 0.02 is a step of 0.07, not of nearly 360.
    EXPECT_TRUE(IsTreeImposterViewStable(10.05f * deg, 0, 10 * deg, 0));
    EXPECT_FALSE(IsTreeImposterViewStable(10.11f * deg, 0, 10 * deg, 0));
    EXPECT_FALSE(IsTreeImposterViewStable(0, -0.11f * deg, 0, 0));
    EXPECT_TRUE(IsTreeImposterViewStable(0, 359.95f * deg, 0, 0.02f * deg)) << "compared across the wrap";
    EXPECT_FALSE(IsTreeImposterViewStable(0, 0, INFINITY, 0)) << "nothing pictured yet";
}

TEST(NearTreeValues, NoWindKeepsTreesUprightAndTheFadeSquashes)
{
    // A bend factor of 2 makes sure that the upright result comes from the missing wind and not
    // from a tree that cannot bend.
    const PreparedTreePrototype prototype = MeshTree(2.0f);
    TreeInstance tree = Tree(0.5f, 0.5f, 0, 1.5f);
    tree.color = ColorRGBA8(255, 128, 0, 255);
    // The expected tint is colour × (lightmap + 1) >> 8. The added one lets a white lightmap leave
    // a colour as it is, where 255 × 255 >> 8 would darken it to 254.
    tree.lightmapColor = ColorRGBA8(255, 127, 255, 255);
    NearTreeInput input;
    input.instance = &tree;
    input.prototype = &prototype;
    input.worldPosition = Vector3f(10, 0, 20);
    input.time = 3.0f;
    input.cameraForward = Vector3f(0, 0, 1);
    input.verticalFactor = 0.5f;

    NearTreeValues values;
    ComputeNearTreeValues(input, values);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(values.bend.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << "no wind source: no bend";
    // (255 × 256) >> 8 = 255, (128 × 128) >> 8 = 64.
    EXPECT_FLOAT_EQ(values.tint.r, 1.0f);
    EXPECT_FLOAT_EQ(values.tint.g, 64.0f / 255.0f);
    EXPECT_EQ(values.scale.x, 1.5f);
    // Width 1.9 × scale 1.5, halved, then times the vertical factor 0.5: 0.7125.
    EXPECT_FLOAT_EQ(values.squashPlaneNormal.w, 1.9f * 1.5f * 0.5f * 0.5f);
    EXPECT_EQ(values.squashAmount, 1.0f);
    EXPECT_TRUE(values.shadows);
    EXPECT_EQ(values.wind.x, 0.0f);

    input.fade = 0.5f;
    ComputeNearTreeValues(input, values);
    // A linear blend from 0.04 to 1 fits both checks: 0.04 + 0.96 × 0.5 = 0.52, and 1 for a tree
    // that is not fading.
    EXPECT_FLOAT_EQ(values.squashAmount, 0.52f);
    EXPECT_FALSE(values.shadows) << "a fading tree casts no shadow";

    ShaderPropertySheet sheet(kMemTerrain);
    WriteNearTreeProperties(sheet, values, false);
    const char* const order[6] = {"_TerrainEngineBendTree", "_TreeInstanceColor", "_TreeInstanceScale",
                                  "_SquashPlaneNormal",     "_SquashAmount",      "_Wind"};
    ASSERT_EQ(sheet.GetPropertyCount(), 6);
    for (const char* name : order)
        EXPECT_TRUE(sheet.HasProperty(FastPropertyName::IDFromString(name))) << name;
    EXPECT_FLOAT_EQ(VectorOf(sheet, "_TreeInstanceColor").y, 64.0f / 255.0f);
    ShaderPropertySheet linear(kMemTerrain);
    // The values keep the gamma tint and the conversion happens on writing, so one set of values
    // can fill sheets for either colour space.
    WriteNearTreeProperties(linear, values, true);
    EXPECT_NEAR(VectorOf(linear, "_TreeInstanceColor").y, GammaToLinear(64.0f / 255.0f), 1e-6f);
}

TEST(NearTreeValues, WindBendsTreesDownwind)
{
    GameObject* owner = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    owner->ResetDefaults();
    Transform* transform = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    transform->ResetDefaults();
    owner->AddComponentInternal(transform);
    // Blowing along +x (forward turned a quarter about y), without turbulence so the noise stays out.
    const float s = std::sqrt(0.5f);
    // The source's direction comes from its owner's rotation, so the owner needs a transform
    // before the source can blow anywhere.
    transform->SetRotation(Quaternionf(0, s, 0, s));
    WindSource source;
    source.owner = owner;
    source.mainStrength = 3.0f;
    source.turbulence = 0.0f;
    source.pulseMagnitude = 0.0f;
    // Registers the source in a list shared by the whole process; the near tree input does not
    // mention it.
    AddWindSource(source);

    const PreparedTreePrototype prototype = MeshTree(1.0f);
    const TreeInstance tree = Tree(0.5f, 0.5f);
    NearTreeInput input;
    input.instance = &tree;
    input.prototype = &prototype;
    NearTreeValues values;
    ComputeNearTreeValues(input, values);
    EXPECT_NEAR(values.wind.x, 3.0f, 1e-5f);
    // The up vector goes through the bend matrix, so its x is the sine of the lean: 3 × 7 = 21
    // degrees, about 0.358, with a bend factor of 1.
    const Vector3f top = values.bend.MultiplyVector3(Vector3f(0, 1, 0));
    // 7 degrees per unit of strength.
    EXPECT_NEAR(top.x, std::sin(21.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_NEAR(top.z, 0.0f, 1e-5f);

    // Must come before the owner is destroyed and before the local source goes out of scope, since
    // the list refers to it. A source left behind would also bend trees in later tests.
    RemoveWindSource(source);
    DestroyGameObjectHierarchy(*owner);
}
} // namespace
