/*
 * Keeps a sixteen-vertex panel mesh in step with a stored size, border and texture rectangle. The
 * Apply methods store their value, fetch the mesh's array, rewrite it by the column and row
 * PlaceOf finds, and set it back on the mesh. Rebuild creates the mesh through the virtual
 * CreateMesh and runs them in a fixed order, because ApplyBorder starts from the outer lines
 * ApplySize has written. FrameMesh changes the triangles but keeps the vertices, so the same
 * methods serve it.
 */
#include "Game/Interface/NineSliceMesh.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector2;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
constexpr int32_t kGridVertices = 16;
// Cells are numbered row by row from the bottom left, three to a row. These four share no vertex,
// so their four corners each cover the grid exactly once.
constexpr int32_t kCornerCells[4] = {0, 2, 6, 8};

struct GridPlace
{
    int32_t column;
    int32_t row;
};

// Where each vertex stands in the grid, read from the corner cells, which hold all sixteen.
GridPlace PlaceOf(int32_t vertex)
{
    for (int32_t cell : kCornerCells)
    {
        const int32_t column = cell % 3;
        const int32_t row = cell / 3;
        // In the order CellCorner uses: bottom-left, top-left, top-right, bottom-right. Cell 6 is
        // column 0, row 2, so its corner 2 stands at column 1, row 3.
        const GridPlace corners[4] = {{column, row}, {column, row + 1}, {column + 1, row + 1}, {column + 1, row}};
        for (int32_t k = 0; k < 4; ++k)
            if (SliceMeshFactory::CellCorner(cell, k) == vertex)
                return corners[k];
    }
    return {0, 0};
}
} // namespace

void SlicedPanel::Ctor()
{
    // The defaults are set before the base constructor runs.
    size = Vector2::New(64, 64);
    border = Vector2::New(16, 16);
    uvRect = PE::Rect::New(0, 0, 1, 1);
    PanelMesh::Ctor();
}

Ref<brenic::Array<int32_t>> SlicedPanel::get_Cells()
{
    // The class must be initialised before its static array is read directly.
    brenic::EnsureClassInitialized(brenic::ClassOf<SliceMeshFactory>());
    return SliceMeshFactory::cellCorners;
}

void SlicedPanel::ApplyUvRect(PE::Rect r)
{
    uvRect = r;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector2>> uvs = mesh->get_uv();
    if (uvs->GetLength() != kGridVertices)
        return;
    const float u[4] = {r.x, r.x + r.width / 3.0f, r.x + r.width * 2.0f / 3.0f, r.x + r.width};
    // The rectangle's y counts down from the top while v counts up, hence the flip. For y = 0 and
    // height 0.5, the rows from the bottom get 0.5, 0.667, 0.833 and 1.
    const float v[4] = {1.0f - (r.y + r.height), 1.0f - (r.y + r.height * 2.0f / 3.0f),
                        1.0f - (r.y + r.height / 3.0f), 1.0f - r.y};
    for (int32_t i = 0; i < kGridVertices; ++i)
    {
        const GridPlace at = PlaceOf(i);
        (*uvs)[i] = Vector2::New(u[at.column], v[at.row]);
    }
    mesh->set_uv(uvs);
}

void SlicedPanel::ApplySize(Vector2 s)
{
    size = s;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector3>> vertices = mesh->get_vertices();
    if (vertices->GetLength() != kGridVertices)
        return;
    // Half the inner width. Size 64 with border 16 gives 16, so the lines stand at -32, -16, 16
    // and 32. Size 20 gives 0 by the clamp: the inner lines meet at 0 and the outer ones stay at
    // -16 and 16, wider than the size asked for.
    const float a = PE::Mathf::Max((s.x + border.x * -2.0f) * 0.5f, 0.0f);
    const float b = PE::Mathf::Max((s.y + border.y * -2.0f) * 0.5f, 0.0f);
    const float x[4] = {-a - border.x, -a, a, a + border.x};
    const float y[4] = {-b - border.y, -b, b, b + border.y};
    for (int32_t i = 0; i < kGridVertices; ++i)
    {
        const GridPlace at = PlaceOf(i);
        (*vertices)[i].x = x[at.column];
        (*vertices)[i].y = y[at.row];
    }
    // The array has to be set back for the mesh to take the changes; the bounds then follow the
    // new outline.
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
}

void SlicedPanel::ApplyBorder(Vector2 bd)
{
    border = bd;
    Ref<PE::Mesh> mesh = get_CurrentMesh();
    Ref<brenic::Array<Vector3>> vertices = mesh->get_vertices();
    if (vertices->GetLength() != kGridVertices)
        return;
    const Vector2 outer = get_Size();
    // At most half the size, so the inner lines can meet but not cross: a border of 40 on a size
    // of 64 becomes 32.
    const float bx = PE::Mathf::Clamp(bd.x, 0.0f, outer.x * 0.5f);
    const float by = PE::Mathf::Clamp(bd.y, 0.0f, outer.y * 0.5f);
    // The outer lines are read from the mesh, not worked out from the size: left and bottom from
    // cell 0, top from cell 6, right from cell 2.
    const Vector3 bottomLeft = (*vertices)[SliceMeshFactory::CellCorner(0, 0)];
    const float y3 = (*vertices)[SliceMeshFactory::CellCorner(6, 1)].y;
    const float x3 = (*vertices)[SliceMeshFactory::CellCorner(2, 3)].x;
    const float innerX[2] = {bottomLeft.x + bx, x3 - bx};
    const float innerY[2] = {bottomLeft.y + by, y3 - by};
    for (int32_t i = 0; i < kGridVertices; ++i)
    {
        const GridPlace at = PlaceOf(i);
        // Columns and rows 0 and 3 are the outline and keep their place. A vertex on an edge of
        // the grid moves along that edge.
        if (at.column == 1 || at.column == 2)
            (*vertices)[i].x = innerX[at.column - 1];
        if (at.row == 1 || at.row == 2)
            (*vertices)[i].y = innerY[at.row - 1];
    }
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
}

void SlicedPanel::Rebuild()
{
    if (ExistingMesh())
        return;
    // Set first, so that the calls below find this mesh as the current one.
    SetMesh(CreateMesh());
    ApplySize(size);
    ApplyBorder(border);
    ApplyUvRect(uvRect);
    ReapplyLook();
}

Ref<PE::Mesh> SlicedPanel::CreateMesh()
{
    return SliceMeshFactory::CreateNineSlice();
}

Ref<PE::Mesh> FrameMesh::CreateFrameMesh()
{
    // The factory's grid, placeholders and colours; only the centre cell's triangles go.
    Ref<PE::Mesh> mesh = SliceMeshFactory::CreateNineSlice();
    // Eight cells of two triangles, six indices each. Cell 4 is the centre, column 1 and row 1.
    Ref<brenic::Array<int32_t>> indices = brenic::NewArrayOf<int32_t>(48);
    int32_t at = 0;
    for (int32_t cell = 0; cell < 9; ++cell)
    {
        if (cell == 4)
            continue;
        for (int32_t corner : kCellTriangleCorners)
            (*indices)[at++] = SliceMeshFactory::CellCorner(cell, corner);
    }
    mesh->set_triangles(indices);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace Marrowtide

using Marrowtide::FrameMesh;
using Marrowtide::NineSliceMesh;
using Marrowtide::SlicedPanel;
PLIMO_DESCRIBE(SlicedPanel, kMarrowtideImage, "", "SlicedPanel")
{
    d.Field("size", &SlicedPanel::size, brenic::kFieldPublic)
        .Field("border", &SlicedPanel::border, brenic::kFieldPublic)
        .Field("uvRect", &SlicedPanel::uvRect, brenic::kFieldPublic);
    d.Method("get_Border", &SlicedPanel::get_Border);
    d.Method("set_Border", &SlicedPanel::set_Border);
    d.Method("ApplyUvRect", &SlicedPanel::ApplyUvRect);
    d.Method("ApplySize", &SlicedPanel::ApplySize);
    d.Method("ApplyBorder", &SlicedPanel::ApplyBorder);
    d.Method("get_Cells", &SlicedPanel::get_Cells);
}
PLIMO_DESCRIBE(NineSliceMesh, kMarrowtideImage, "", "NineSliceMesh") {}
PLIMO_DESCRIBE(FrameMesh, kMarrowtideImage, "", "FrameMesh")
{
    d.Method("CreateFrameMesh", &FrameMesh::CreateFrameMesh);
}
