#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

#include <cstdint>

class Mesh;
class TreeDatabase;

inline Vector3f TreeBoundsMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f TreeBoundsMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Where a tree stands and how far it reaches, from its normalised position.
Vector3f TreeWorldPosition(const TreeInstance& instance, const Vector3f& terrainSize,
                           const Vector3f& terrainPosition);
AABB TreeWorldBox(const TreeInstance& instance, const PreparedTreePrototype& prototype,
                  const Vector3f& worldPosition);

// A node of the spatial split of a terrain's mesh trees: leaves hold the instances, inner nodes a vertical
// split plane. A far leaf is drawn as one prebuilt billboard mesh while it stays far.
struct TreeCullNode
{
    explicit TreeCullNode(const TreeDatabase* database);
    ~TreeCullNode();
    TreeCullNode(const TreeCullNode&) = delete;
    TreeCullNode& operator=(const TreeCullNode&) = delete;

    bool IsLeaf() const { return positive == nullptr; }

    const TreeDatabase* database;
    dynamic_array<uint32_t> instances;
    Vector3f boundsMin = Vector3f(0, 0, 0);
    Vector3f boundsMax = Vector3f(0, 0, 0);
    // Named "tree billboard"; owned by the tree renderer, which destroys it.
    Mesh* batchMesh = nullptr;
    int32_t lastSortedCell = -1;
    int32_t currentCell = -1;
    // 0 no mesh, 1 drawn this frame, -1 drawn last frame.
    int32_t batchState = 0;
    Vector3f planeNormal = Vector3f(1, 0, 0);
    float planeDistance = 0;
    TreeCullNode* positive = nullptr;
    TreeCullNode* nonPositive = nullptr;
};

// The split of every mesh tree (prototype kind 1) into leaves of at most limit trees; null without any.
TreeCullNode* BuildTreeCullTree(const TreeDatabase* database, const dynamic_array<TreeInstance>& instances,
                                const dynamic_array<PreparedTreePrototype>& prototypes,
                                const Vector3f& terrainSize, const Vector3f& terrainPosition, int32_t limit);

// One camera's walk over the split, far to near.
struct TreeCullPass
{
    const Vector4f* planes = nullptr; // six
    Vector3f camera = Vector3f(0, 0, 0);
    float limit2 = 0;    // squared cross-fade limit: trees beyond it are billboards
    float distance2 = 0; // squared tree distance: trees beyond it are not drawn
    Vector3f terrainSize = Vector3f(0, 0, 0);
    Vector3f terrainPosition = Vector3f(0, 0, 0);
    dynamic_array<uint32_t>* nearList = nullptr;
    dynamic_array<uint32_t>* billboardList = nullptr;
    // A visible far leaf, with the side of it the camera is on (view cell 0..8).
    void (*farLeaf)(void* user, TreeCullNode& node, int32_t cell) = nullptr;
    void* user = nullptr;
};

// Writes each met tree's squared horizontal distance into its run-time word.
void CullTreeNode(TreeCullNode& node, dynamic_array<TreeInstance>& instances,
                  const dynamic_array<PreparedTreePrototype>& prototypes, const TreeCullPass& pass);

// The 3 × 3 cell of the camera around a leaf's rectangle: column by x (left, inside, right), row by z
// (beyond the maximum, inside, before the minimum).
int32_t TreeViewCell(const Vector3f& camera, const Vector3f& boundsMin, const Vector3f& boundsMax);
