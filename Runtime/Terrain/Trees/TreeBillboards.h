#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

#include <cstdint>

class Mesh;
class ShaderPropertySheet;

// One corner of a far tree's camera-facing quad: the tree's base, its tint, the picture's edge in the
// imposter atlas (u) with half the quad's size (v), and the corner's offset the shader expands along the
// camera's axes.
struct TreeBillboardVertex
{
    Vector3f position;
    ColorRGBA8 color;
    float uv0[2];
    float uv1[2];
};
static_assert(sizeof(TreeBillboardVertex) == 32, "packed as the mesh's own vertex layout");

// Tint × baked light; r, g and b taken to linear in linear colour space.
ColorRGBA8 TreeBillboardTint(const ColorRGBA8& color, const ColorRGBA8& lightmapColor, bool linearColorSpace);

// What the quads of a set of trees are made from.
struct TreeBillboardSource
{
    const dynamic_array<TreeInstance>* instances = nullptr;
    const dynamic_array<PreparedTreePrototype>* prototypes = nullptr;
    const dynamic_array<Rectf>* cells = nullptr; // imposter cell per prototype
    Vector3f terrainSize = Vector3f(0, 0, 0);
    Vector3f terrainPosition = Vector3f(0, 0, 0);
    bool linearColorSpace = false;
};

// Four corners per listed tree; returns the box of all quads.
AABB WriteTreeBillboardVertices(const TreeBillboardSource& source, const uint32_t* list, uint32_t count,
                                TreeBillboardVertex* out);
// Six indices per quad in the order that draws the quads far from a camera in view cell first; cell 4
// (inside the leaf) and cells outside 0..8 keep the list order.
void WriteTreeBillboardIndices(const TreeBillboardSource& source, const uint32_t* list, uint32_t count,
                               int32_t cell, dynamic_array<uint16_t>& out, dynamic_array<uint32_t>& scratch);

// The mesh gets the quads (and, asked to, their indices in list order) and their box.
void FillTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const uint32_t* list,
                           uint32_t count, bool withIndices);
// The quad order of a batch mesh re-sorted for the cell.
void SortTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const uint32_t* list,
                           uint32_t count, int32_t cell);

// The five camera values the billboard shader expands quads with, into the sheet (cleared first).
struct TreeBillboardCamera
{
    Vector3f right, up, front; // the imposter camera's axes
    Vector3f position;         // the drawing camera's
    float tilt = 0;
    float vertical = 0.1f;
};
void SetTreeBillboardCameraParameters(ShaderPropertySheet& sheet, const TreeBillboardCamera& camera,
                                      float treeDistance2);
