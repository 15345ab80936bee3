/*
 * Builds the starting meshes from fixed corner tables that share one vertex numbering per shape.
 * Each builder sets the vertices first, then the colours, UVs and triangles, and ends in Finish,
 * which derives normals and bounds from them. The nine-slice cell table is also copied into a
 * static array by Cctor, which CellCorner reads, so callers can find a cell's vertices without
 * knowing their order.
 */
#include "Game/Interface/SliceMeshFactory.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
Ref<brenic::Array<int32_t>> SliceMeshFactory::cellCorners;

namespace
{
// Neighbouring cells share vertices, so 16 serve all nine. Cell 4, the centre, has corners 10, 3,
// 5 and 12, which are (-0.1, -0.1), (-0.1, 0.1), (0.1, 0.1) and (0.1, -0.1) in kNinePositions.
constexpr int32_t kCellCorners[9][4] = {
    {8, 9, 10, 11}, {11, 10, 12, 13}, {13, 12, 14, 15}, {9, 0, 3, 10}, {10, 3, 5, 12},
    {12, 5, 7, 14}, {0, 1, 2, 3},     {3, 2, 4, 5},     {5, 4, 6, 7},
};

// Clockwise as the camera sees it.
constexpr const int32_t* kQuadOrder = kCellTriangleCorners;

// Not in row order: vertices 0 to 7 lie on the upper two grid lines and 8 to 15 on the lower two.
// Reordering them means changing kNineUvs and kCellCorners alike.
constexpr float kNinePositions[16][2] = {
    {-0.3f, 0.1f}, {-0.3f, 0.3f}, {-0.1f, 0.3f},  {-0.1f, 0.1f},  {0.1f, 0.3f},   {0.1f, 0.1f},
    {0.3f, 0.3f},  {0.3f, 0.1f},  {-0.3f, -0.3f}, {-0.3f, -0.1f}, {-0.1f, -0.1f}, {-0.1f, -0.3f},
    {0.1f, -0.1f}, {0.1f, -0.3f}, {0.3f, -0.1f},  {0.3f, -0.3f},
};
// U is 1 just on the right edge and V just on the top edge, so vertex 6, the top right corner,
// gets (1, 1) and the inner vertices get (0, 0).
constexpr float kNineUvs[16][2] = {
    {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0},
};
// Ends of three equal segments across a width of 1; each x serves a bottom and a top vertex.
constexpr float kThreeX[4] = {-0.5f, -1.0f / 6.0f, 1.0f / 6.0f, 0.5f};
constexpr float kThreeUvs[8][2] = {{0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};

// Segment k: 2k bottom-left, 2k + 1 top-left, 2k + 3 top-right, 2k + 2 bottom-right when horizontal.
constexpr int32_t kThreeHorizontal[18] = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 4, 5, 7, 4, 7, 6};
// The same triangles reversed: the vertical strip puts 2k + 1 right of 2k, not above it.
constexpr int32_t kThreeVertical[18] = {3, 1, 0, 2, 3, 0, 5, 3, 2, 4, 5, 2, 7, 5, 4, 6, 7, 4};

Ref<brenic::Array<PE::Color>> White(int32_t count)
{
    Ref<brenic::Array<PE::Color>> colors = brenic::NewArrayOf<PE::Color>(count);
    for (int32_t i = 0; i < count; ++i)
        (*colors)[i] = PE::Color::get_white();
    return colors;
}

Ref<brenic::Array<int32_t>> Indices(const int32_t* values, int32_t count)
{
    Ref<brenic::Array<int32_t>> indices = brenic::NewArrayOf<int32_t>(count);
    for (int32_t i = 0; i < count; ++i)
        (*indices)[i] = values[i];
    return indices;
}

// Comes after set_triangles, since normals are computed from the triangles and their winding.
Ref<PE::Mesh> Finish(Ref<PE::Mesh> mesh)
{
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

// Flattens the table to four entries per cell: corner 2 of cell 4 lands at index 4 * 4 + 2 = 18
// and holds vertex 5.
void SliceMeshFactory::Cctor()
{
    cellCorners = brenic::NewArrayOf<int32_t>(36);
    for (int32_t c = 0; c < 9; ++c)
        for (int32_t k = 0; k < 4; ++k)
            (*cellCorners)[4 * c + k] = kCellCorners[c][k];
}

int32_t SliceMeshFactory::CellCorner(int32_t cell, int32_t k)
{
    // The array is filled by Cctor, so the class must be initialized before the read. Cell must be
    // 0 to 8 and k 0 to 3; a k of 4 would land on the next cell's first corner.
    brenic::EnsureClassInitialized(brenic::ClassOf<SliceMeshFactory>());
    return (*cellCorners)[4 * cell + k];
}

Ref<PE::Mesh> SliceMeshFactory::CreateQuad(Vector2 size, PE::Vector4 uvBounds)
{
    const float hx = size.x / 2.0f;
    const float hy = size.y / 2.0f;
    Ref<PE::Mesh> mesh = PE::Mesh::New();
    Ref<brenic::Array<Vector3>> vertices = brenic::NewArrayOf<Vector3>(4);
    (*vertices)[0] = Vector3::New(-hx, -hy, 0);
    (*vertices)[1] = Vector3::New(-hx, hy, 0);
    (*vertices)[2] = Vector3::New(hx, hy, 0);
    (*vertices)[3] = Vector3::New(hx, -hy, 0);
    mesh->set_vertices(vertices);
    mesh->set_colors(White(4));
    Ref<brenic::Array<Vector2>> uvs = brenic::NewArrayOf<Vector2>(4);
    (*uvs)[0] = Vector2::New(uvBounds.x, uvBounds.y);
    (*uvs)[1] = Vector2::New(uvBounds.x, uvBounds.w);
    (*uvs)[2] = Vector2::New(uvBounds.z, uvBounds.w);
    (*uvs)[3] = Vector2::New(uvBounds.z, uvBounds.y);
    mesh->set_uv(uvs);
    mesh->set_triangles(Indices(kQuadOrder, 6));
    return Finish(mesh);
}

Ref<PE::Mesh> SliceMeshFactory::CreateQuad()
{
    return CreateQuad(Vector2::New(1, 1), PE::Vector4::New(0, 0, 1, 1));
}

Ref<PE::Mesh> SliceMeshFactory::CreateNineSlice()
{
    Ref<PE::Mesh> mesh = PE::Mesh::New();
    Ref<brenic::Array<Vector3>> vertices = brenic::NewArrayOf<Vector3>(16);
    Ref<brenic::Array<Vector2>> uvs = brenic::NewArrayOf<Vector2>(16);
    for (int32_t i = 0; i < 16; ++i)
    {
        (*vertices)[i] = Vector3::New(kNinePositions[i][0], kNinePositions[i][1], 0);
        (*uvs)[i] = Vector2::New(kNineUvs[i][0], kNineUvs[i][1]);
    }
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    // Reads the count back from the mesh, so the vertices have to be set by now.
    mesh->set_colors(White(mesh->get_vertexCount()));
    int32_t indices[54];
    for (int32_t c = 0; c < 9; ++c)
        for (int32_t m = 0; m < 6; ++m)
            indices[6 * c + m] = kCellCorners[c][kQuadOrder[m]];
    mesh->set_triangles(Indices(indices, 54));
    return Finish(mesh);
}

Ref<PE::Mesh> SliceMeshFactory::CreateThreeSlice(bool vertical)
{
    Ref<PE::Mesh> mesh = PE::Mesh::New();
    Ref<brenic::Array<Vector3>> vertices = brenic::NewArrayOf<Vector3>(8);
    Ref<brenic::Array<Vector2>> uvs = brenic::NewArrayOf<Vector2>(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        (*vertices)[i] = Vector3::New(kThreeX[i / 2], i % 2 == 0 ? -0.5f : 0.5f, 0);
        (*uvs)[i] = Vector2::New(kThreeUvs[i][0], kThreeUvs[i][1]);
    }
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->set_colors(White(mesh->get_vertexCount()));
    // The flag changes the winding alone. The starting positions run left to right either way, so
    // the vertical order suits the positions its component writes later.
    mesh->set_triangles(Indices(vertical ? kThreeVertical : kThreeHorizontal, 18));
    return Finish(mesh);
}
} // namespace Marrowtide

using Marrowtide::SliceMeshFactory;
PLIMO_DESCRIBE(SliceMeshFactory, kMarrowtideImage, "", "SliceMeshFactory")
{
    d.StaticField("cellCorners", &SliceMeshFactory::cellCorners);
    d.Method("CreateNineSlice", &SliceMeshFactory::CreateNineSlice);
    d.Method("CreateThreeSlice", &SliceMeshFactory::CreateThreeSlice);
}
