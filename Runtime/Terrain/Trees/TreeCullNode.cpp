/*
 * Builds a binary tree over the positions of a terrain's mesh trees and walks it for a camera.
 * BuildTreeCullTree collects the usable instance indices in a root, and Split divides them by
 * vertical planes until the leaves are small enough. CullTreeNode then drops nodes out of range,
 * reports distant leaves whole, and sorts the trees of nearer leaves into a near list and a
 * billboard list. Nodes store indices into the instance array, so the array must keep its order,
 * and the prototypes theirs, while the tree is in use.
 */
#include "Runtime/Terrain/Trees/TreeCullNode.h"

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

#include <algorithm>
#include <cmath>

namespace
{

// Shared by the whole recursion. The arrays are held by reference and must outlive the Split call.
struct SplitInput
{
    const dynamic_array<TreeInstance>& instances;
    const dynamic_array<PreparedTreePrototype>& prototypes;
    Vector3f size;
    Vector3f position;
    int32_t limit;
};

// Sets the node's bounds first and then either leaves it a leaf or moves its trees into two
// children. Inner nodes keep their bounds, so a walk can reject a whole branch with one distance
// test. A limit below one still ends, because a single tree has no spread to split.
void Split(TreeCullNode& node, const SplitInput& in)
{
    if (node.instances.empty())
    {
        // With no trees the loop below would leave the bounds at inverted infinities, so they
        // collapse to a point instead.
        node.boundsMin = node.boundsMax = in.position;
        return;
    }
    Vector3f boxMin(INFINITY, INFINITY, INFINITY), boxMax(-INFINITY, -INFINITY, -INFINITY);
    // Two boxes are gathered: the full extent of the trees for culling, and the extent of their
    // base points alone for placing the plane, so one wide crown cannot shift the split.
    Vector3f pointMin = boxMin, pointMax = boxMax;
    for (uint32_t index : node.instances)
    {
        const TreeInstance& instance = in.instances[index];
        const Vector3f p = TreeWorldPosition(instance, in.size, in.position);
        const AABB box = TreeWorldBox(instance, in.prototypes[instance.index], p);
        boxMin = TreeBoundsMin(boxMin, box.GetMin());
        boxMax = TreeBoundsMax(boxMax, box.GetMax());
        pointMin = TreeBoundsMin(pointMin, p);
        pointMax = TreeBoundsMax(pointMax, p);
    }
    node.boundsMin = boxMin;
    node.boundsMax = boxMax;
    if (int32_t(node.instances.size()) <= in.limit)
        return;

    const Vector3f center = (pointMin + pointMax) * 0.5f;
    const Vector3f half = (pointMax - pointMin) * 0.5f;
    // Trees stacked on one spot cannot be split.
    if (half.x <= 1e-6f && half.z <= 1e-6f)
        return;
    // Cuts across the longer horizontal side, with z on a tie. Base points spanning x 10 to 50 and
    // z 0 to 20 give halves of 20 and 10, so the plane faces x at 30.
    const Vector3f normal = half.x > half.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    const float split = Dot(normal, center);

    TreeCullNode* positive = PLIMO_NEW(TreeCullNode, kMemTerrain)(node.database);
    TreeCullNode* nonPositive = PLIMO_NEW(TreeCullNode, kMemTerrain)(node.database);
    for (uint32_t index : node.instances)
    {
        const Vector3f p = TreeWorldPosition(in.instances[index], in.size, in.position);
        (Dot(normal, p) - split > 0 ? positive : nonPositive)->instances.push_back(index);
    }
    // Rounding can put the centre on the largest coordinate, and then no tree is strictly beyond
    // it. Keeping the node as an oversized leaf avoids recursing on the same set for ever.
    if (positive->instances.empty() || nonPositive->instances.empty())
    {
        PLIMO_DELETE(positive, kMemTerrain);
        PLIMO_DELETE(nonPositive, kMemTerrain);
        return;
    }
    node.planeNormal = normal;
    // Stored negated, so that Dot(planeNormal, p) + planeDistance > 0 is the same side test that
    // sorted the trees above.
    node.planeDistance = -split;
    node.positive = positive;
    node.nonPositive = nonPositive;
    // The children hold the indices now; only leaves keep a list.
    node.instances.clear_dealloc();
    Split(*positive, in);
    Split(*nonPositive, in);
}

// Squared distance in the ground plane from a point to a node's rectangle.
float SqrHorizontalDistance(const Vector3f& c, const Vector3f& mn, const Vector3f& mx)
{
    // At most one of the two differences is positive, and inside the span neither is, which gives
    // 0. For a span of 10 to 20, a point at 5 gives 5 and a point at 15 gives 0.
    const float dx = std::max(std::max(mn.x - c.x, c.x - mx.x), 0.0f);
    const float dz = std::max(std::max(mn.z - c.z, c.z - mx.z), 0.0f);
    return dx * dx + dz * dz;
}
} // namespace

Vector3f TreeWorldPosition(const TreeInstance& instance, const Vector3f& terrainSize,
                           const Vector3f& terrainPosition)
{
    return Vector3f(instance.position.x * terrainSize.x, instance.position.y * terrainSize.y,
                    instance.position.z * terrainSize.z) +
           terrainPosition;
}

// The width scale acts on x and z and the height scale on y, for the centre as well as the
// extents. A centre 3 above the base with a height scale of 2 ends up 6 above it.
AABB TreeWorldBox(const TreeInstance& instance, const PreparedTreePrototype& prototype,
                  const Vector3f& worldPosition)
{
    const float w = instance.widthScale;
    const float h = instance.heightScale;
    const Vector3f& c = prototype.boundsCenter;
    const Vector3f& e = prototype.boundsExtents;
    return AABB(worldPosition + Vector3f(c.x * w, c.y * h, c.z * w), Vector3f(e.x * w, e.y * h, e.z * w));
}

TreeCullNode::TreeCullNode(const TreeDatabase* owner) : database(owner), instances(kMemTerrain)
{
}

// Each node owns its children, so deleting the root frees the whole tree. The batch mesh is not
// touched here.
TreeCullNode::~TreeCullNode()
{
    if (positive)
        PLIMO_DELETE(positive, kMemTerrain);
    if (nonPositive)
        PLIMO_DELETE(nonPositive, kMemTerrain);
}

TreeCullNode* BuildTreeCullTree(const TreeDatabase* database, const dynamic_array<TreeInstance>& instances,
                                const dynamic_array<PreparedTreePrototype>& prototypes,
                                const Vector3f& terrainSize, const Vector3f& terrainPosition, int32_t limit)
{
    TreeCullNode* root = PLIMO_NEW(TreeCullNode, kMemTerrain)(database);
    for (uint32_t i = 0; i < instances.size(); ++i)
    {
        const int32_t prototype = instances[i].index;
        // Split and CullTreeNode index the prototypes with no range check of their own, so bad
        // indices have to be kept out here.
        if (prototype >= 0 && size_t(prototype) < prototypes.size() &&
            prototypes[prototype].kind == PreparedTreePrototype::kMeshTree)
            root->instances.push_back(i);
    }
    if (root->instances.empty())
    {
        PLIMO_DELETE(root, kMemTerrain);
        return nullptr;
    }
    Split(*root, SplitInput{instances, prototypes, terrainSize, terrainPosition, limit});
    return root;
}

int32_t TreeViewCell(const Vector3f& c, const Vector3f& mn, const Vector3f& mx)
{
    // A camera exactly on the maximum edge counts as inside, one exactly on the minimum edge as
    // outside. For a rectangle of 10 to 20 on both axes, a camera at x 25, z 15 gets column 2 and
    // row 3, so cell 5; at x 15, z 15 it gets cell 4.
    const int32_t column = c.x > mx.x ? 2 : (c.x > mn.x ? 1 : 0);
    const int32_t row = c.z > mx.z ? 0 : (c.z > mn.z ? 3 : 6);
    return column + row;
}

void CullTreeNode(TreeCullNode& node, dynamic_array<TreeInstance>& instances,
                  const dynamic_array<PreparedTreePrototype>& prototypes, const TreeCullPass& pass)
{
    // Measured to the nearest edge of the rectangle and without height, so a camera above a node
    // is at distance 0.
    const float d2 = SqrHorizontalDistance(pass.camera, node.boundsMin, node.boundsMax);
    if (d2 > pass.distance2)
        return;
    if (!node.IsLeaf())
    {
        // The far side first, so that trees are met from far to near.
        const bool cameraPositive = Dot(node.planeNormal, pass.camera) + node.planeDistance > 0;
        CullTreeNode(cameraPositive ? *node.nonPositive : *node.positive, instances, prototypes, pass);
        CullTreeNode(cameraPositive ? *node.positive : *node.nonPositive, instances, prototypes, pass);
        return;
    }
    // Even the nearest edge is past the limit, so the leaf is handled as one piece. Its trees
    // reach neither list and their temporaryDistance is not updated.
    if (d2 > pass.limit2)
    {
        const AABB box((node.boundsMin + node.boundsMax) * 0.5f, (node.boundsMax - node.boundsMin) * 0.5f);
        if (pass.farLeaf && IntersectAABBFrustumFull(box, pass.planes))
            pass.farLeaf(pass.user, node, TreeViewCell(pass.camera, node.boundsMin, node.boundsMax));
        return;
    }
    for (uint32_t index : node.instances)
    {
        TreeInstance& instance = instances[index];
        const Vector3f p = TreeWorldPosition(instance, pass.terrainSize, pass.terrainPosition);
        const float dx = p.x - pass.camera.x;
        const float dz = p.z - pass.camera.z;
        const float s = dx * dx + dz * dz;
        // Written before the range test, so trees that are too far and get skipped carry a current
        // distance too.
        instance.temporaryDistance = s;
        if (s >= pass.distance2)
            continue;
        // Trees at or past the limit that fail the frustum test stay on the near list; the renderer
        // drops them again with its own limit test.
        if (s >= pass.limit2 &&
            IntersectAABBFrustumFull(TreeWorldBox(instance, prototypes[instance.index], p), pass.planes))
            pass.billboardList->push_back(index);
        else
            pass.nearList->push_back(index);
    }
}
