/*
 * Turns lists of tree instances into meshes of camera-facing quads, four vertices and six indices
 * per tree. Vertices are written once in list order with the tint baked in; draw order lives only
 * in the indices, so a mesh can be re-sorted for another view direction without touching its
 * vertices. Sorting therefore needs the same list, in the same order, that filled the mesh.
 * Corners are not expanded here: each vertex carries the tree position plus offsets, and the
 * camera axes go to the shader through a property sheet.
 */
#include "Runtime/Terrain/Trees/TreeBillboards.h"

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by cell, row by row: x is cell % 3 - 1, and z falls from 1 to -1. Cell 4 is the centre
// and has no direction.
const Vector3f kCellDirections[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1),   Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};

float SrgbToLinear(float c)
{
    // The curve is linear near black and a power above it. Tints are products of values up to 1,
    // so they never reach the last branch.
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

uint8_t PackChannel(float c)
{
    // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128.
    return uint8_t(std::min(std::max(c, 0.0f), 1.0f) * 255.0f + 0.5f);
}

void WriteQuadIndices(uint32_t quad, uint16_t* out)
{
    // Quad 2 gives 8, 9, 10 and 10, 9, 11, both triangles wound the same way. Indices are 16-bit,
    // so quad numbers must stay below 16384.
    const uint16_t base = uint16_t(4 * quad);
    out[0] = base;
    out[1] = uint16_t(base + 1);
    out[2] = uint16_t(base + 2);
    out[3] = uint16_t(base + 2);
    out[4] = uint16_t(base + 1);
    out[5] = uint16_t(base + 3);
}

struct BillboardNames
{
    int32_t right, up, front, position, distances;
};

const BillboardNames& BillboardPropertyNames()
{
    // The names are resolved on the first call and reused afterwards.
    static const BillboardNames names = {
        FastPropertyName::IDFromString("_TreeBillboardCameraRight"),
        FastPropertyName::IDFromString("_TreeBillboardCameraUp"),
        FastPropertyName::IDFromString("_TreeBillboardCameraFront"),
        FastPropertyName::IDFromString("_TreeBillboardCameraPos"),
        FastPropertyName::IDFromString("_TreeBillboardDistances"),
    };
    return names;
}
} // namespace

ColorRGBA8 TreeBillboardTint(const ColorRGBA8& color, const ColorRGBA8& lightmap, bool linear)
{
    // The product is taken on the stored values, before any conversion. With a white lightmap, a
    // channel of 128 stays 128, or becomes 55 when linear is set.
    float c[4] = {color.r / 255.0f * (lightmap.r / 255.0f), color.g / 255.0f * (lightmap.g / 255.0f),
                  color.b / 255.0f * (lightmap.b / 255.0f), color.a / 255.0f * (lightmap.a / 255.0f)};
    // Alpha is left out because it is not a gamma-encoded colour.
    if (linear)
        for (int i = 0; i < 3; ++i)
            c[i] = SrgbToLinear(c[i]);
    return ColorRGBA8(PackChannel(c[0]), PackChannel(c[1]), PackChannel(c[2]), PackChannel(c[3]));
}

// Needs room for 4 * count vertices in out and returns their world box. An empty list gives a
// zero-sized box at the origin.
AABB WriteTreeBillboardVertices(const TreeBillboardSource& source, const uint32_t* list, uint32_t count,
                                TreeBillboardVertex* out)
{
    Vector3f boundsMin(0, 0, 0), boundsMax(0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TreeInstance& instance = (*source.instances)[list[i]];
        const PreparedTreePrototype& prototype = (*source.prototypes)[instance.index];
        const Rectf& cell = (*source.cells)[instance.index];
        const Vector3f p = TreeWorldPosition(instance, source.terrainSize, source.terrainPosition);
        const float E = instance.widthScale * prototype.prefabScale.x;
        const float F = instance.heightScale * prototype.prefabScale.y;
        const float H = prototype.height;
        const float T = prototype.top;
        const float B = prototype.billboardWidth;
        // The quad is as tall as the larger of height and width, with the surplus split evenly
        // above and below. With H 4, B 6, T 3 and scales of 1, M is 6 and P is 1, so the quad runs
        // from -2 to 4 around the tree position.
        const float M = std::max(H, B);
        const float P = (M - H) * 0.5f;
        const ColorRGBA8 tint =
            TreeBillboardTint(instance.color, instance.lightmapColor, source.linearColorSpace);
        const float halfSize = M * E * 0.5f;
        const float halfWidth = B * E * 0.5f;
        const float bottom = -F * (H - T + P);
        const float top = F * (T + P);

        TreeBillboardVertex* v = out + 4 * i;
        for (int corner = 0; corner < 4; ++corner)
        {
            // Bit 0 of the corner selects right and bit 1 upper, the numbering WriteQuadIndices
            // relies on.
            const bool right = (corner & 1) != 0;
            const bool upper = (corner & 2) != 0;
            // All four corners share one position; uv1 holds the sideways and vertical offsets
            // that spread them. uv0 pairs the atlas column with a signed half size, not a finished
            // texture coordinate.
            v[corner].position = p;
            v[corner].color = tint;
            v[corner].uv0[0] = right ? cell.x + cell.width : cell.x;
            v[corner].uv0[1] = upper ? halfSize : -halfSize;
            v[corner].uv1[0] = right ? halfWidth : -halfWidth;
            v[corner].uv1[1] = upper ? top : bottom;
        }

        // Half the width is used on both x and z, since the quad may turn to any heading around
        // the tree.
        const Vector3f center(p.x, p.y + F * (T - H * 0.5f), p.z);
        const Vector3f extents(halfWidth, F * H * 0.5f, halfWidth);
        // The first tree seeds the box; otherwise the origin would be included in it.
        if (i == 0)
        {
            boundsMin = center - extents;
            boundsMax = center + extents;
        }
        else
        {
            boundsMin = TreeBoundsMin(boundsMin, center - extents);
            boundsMax = TreeBoundsMax(boundsMax, center + extents);
        }
    }
    return AABB((boundsMin + boundsMax) * 0.5f, (boundsMax - boundsMin) * 0.5f);
}

void WriteTreeBillboardIndices(const TreeBillboardSource& source, const uint32_t* list, uint32_t count,
                               int32_t cell, dynamic_array<uint16_t>& out, dynamic_array<uint32_t>& order)
{
    order.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    // Any other cell, such as -1 or the centre, keeps list order.
    if (cell >= 0 && cell < 9 && cell != 4)
    {
        const Vector3f direction = kCellDirections[cell];
        const auto key = [&](uint32_t quad)
        { return Dot(direction, (*source.instances)[list[quad]].position); };
        // Smallest projection first, so trees farthest from the cell's side are drawn first. For
        // cell 5, direction +x, a tree at x 0.2 precedes one at 0.9, which is back to front for a
        // viewer on the +x side.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    }
    out.resize_uninitialized(size_t(count) * 6);
    for (uint32_t k = 0; k < count; ++k)
        WriteQuadIndices(order[k], out.data() + 6 * k);
}

void FillTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const uint32_t* list,
                           uint32_t count, bool withIndices)
{
    dynamic_array<TreeBillboardVertex> vertices(kMemTempAlloc);
    vertices.resize_uninitialized(size_t(count) * 4);
    const AABB bounds = WriteTreeBillboardVertices(source, list, count, vertices.data());
    // Indices first go, so the new vertex count never falls short of old triangles.
    mesh.ResizeSubMeshList(1, false);
    // Without withIndices the mesh stays free of triangles until SortTreeBillboardMesh supplies
    // them.
    mesh.SetIndices(static_cast<const uint16_t*>(nullptr), 0, 0, kPrimitiveTriangles, false);
    // The channel mask must match the field layout of TreeBillboardVertex, as the array is handed
    // over as raw packed data.
    mesh.SetPackedVertices((1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                               (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1),
                           vertices.data(), count * 4, false);
    if (withIndices)
    {
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        dynamic_array<uint32_t> order(kMemTempAlloc);
        WriteTreeBillboardIndices(source, list, count, -1, indices, order);
        mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, false);
    }
    mesh.AssignBounds(bounds);
}

void SortTreeBillboardMesh(Mesh& mesh, const TreeBillboardSource& source, const uint32_t* list,
                           uint32_t count, int32_t cell)
{
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> order(kMemTempAlloc);
    WriteTreeBillboardIndices(source, list, count, cell, indices, order);
    // The box is saved and put back so that the one computed from the tree sizes outlasts the
    // index change. The vertex positions alone would give a box without any tree's width or
    // height.
    const AABB bounds = mesh.GetBounds();
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, false);
    mesh.AssignBounds(bounds);
}

void SetTreeBillboardCameraParameters(ShaderPropertySheet& sheet, const TreeBillboardCamera& camera,
                                      float treeDistance2)
{
    const BillboardNames& names = BillboardPropertyNames();
    // Earlier contents of the sheet are dropped, so anything else it should carry must be set
    // after this call.
    sheet.Clear(true);
    sheet.SetVector(names.right, Vector4f(camera.right.x, camera.right.y, camera.right.z, 0));
    // The spare w components carry scalars: vertical here, tilt with the position.
    sheet.SetVector(names.up, Vector4f(camera.up.x, camera.up.y, camera.up.z, camera.vertical));
    sheet.SetVector(names.front, Vector4f(camera.front.x, camera.front.y, camera.front.z, 0));
    sheet.SetVector(names.position,
                    Vector4f(camera.position.x, camera.position.y, camera.position.z, camera.tilt));
    sheet.SetVector(names.distances, Vector4f(treeDistance2, 0, 0, 0));
    // The hash comes last so that it covers the values just set.
    sheet.ComputeHash();
}
