/*
 * Checks the vertex layout, texture coordinates and triangle winding of the factory's meshes, then
 * when a panel builds its mesh and writes colours into it. The factory tests read indices through
 * the native mesh and judge winding by signed area. The panel test drives a small subclass whose
 * rebuild takes its quad from the same factory, so both halves rest on the same mesh code.
 */
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

// The slice mesh factory's meshes and the panel mesh base: built on first use, colour and alpha written
// only on change, a new mesh on RebuildMesh.

using brenic::Ref;
using Marrowtide::PanelMesh;
using Marrowtide::SliceMeshFactory;
namespace PE = PlimoEngine;

namespace GamePanelMeshTests
{
// A panel whose rebuild builds a quad when the filter has none.
class QuadPanel : public PanelMesh
{
    PLIMO_CLASS(QuadPanel, PanelMesh)
public:
    void Rebuild() override
    {
        ++rebuilds;
        // A mesh already in the filter is kept, so calling this twice builds one quad. RebuildMesh
        // can therefore get a new mesh out of it only when the filter is empty at the time of the
        // call.
        if (!PE::Object::op_Implicit(get_Filter()->get_sharedMesh()))
            SetMesh(SliceMeshFactory::CreateQuad());
    }
    int32_t rebuilds;
};

// The mesh's index list, read from the engine's own mesh.
std::vector<uint32_t> IndicesOf(Ref<PE::Mesh> mesh)
{
    dynamic_array<uint32_t> indices;
    // The leading :: picks the engine's own Mesh rather than the managed PE::Mesh that wraps it.
    static_cast<::Mesh*>(mesh->GetNativeObject())->GetAllIndices(indices);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

// Twice the signed area of each triangle in the xy plane; negative is clockwise as a camera looking along
// +z sees it.
std::vector<float> Windings(Ref<PE::Mesh> mesh)
{
    const std::vector<uint32_t> indices = IndicesOf(mesh);
    Ref<brenic::Array<PE::Vector3>> v = mesh->get_vertices();
    std::vector<float> areas;
    // Comparing i + 2 keeps an incomplete last triangle from reading past the end of the list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const PE::Vector3 a = (*v)[indices[i]], b = (*v)[indices[i + 1]], c = (*v)[indices[i + 2]];
        // The z part of the cross product of ab and ac. Corners (-0.5, -0.5), (-0.5, 0.5), (0.5,
        // 0.5) in that order give 0 * 1 - 1 * 1 = -1, which is clockwise.
        areas.push_back((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    return areas;
}

TEST(SliceMeshFactory, IndexListsAreWoundAlike)
{
    // Each cell is two triangles, so six indices: one cell here, nine cells make 54 and three make
    // 18.
    EXPECT_EQ(IndicesOf(SliceMeshFactory::CreateQuad()).size(), 6u);
    EXPECT_EQ(IndicesOf(SliceMeshFactory::CreateNineSlice()).size(), 54u);
    const std::vector<uint32_t> across = IndicesOf(SliceMeshFactory::CreateThreeSlice(false));
    const std::vector<uint32_t> down = IndicesOf(SliceMeshFactory::CreateThreeSlice(true));
    ASSERT_EQ(across.size(), 18u);
    ASSERT_EQ(down.size(), 18u);
    // The vertical table holds the same triangles in the opposite order of their vertices.
    for (size_t t = 0; t < 18; t += 3)
    {
        // Sorting makes the comparison ignore vertex order within a triangle, so it shows only
        // that both tables join the same vertices. The winding is checked separately below.
        std::vector<uint32_t> forward(across.begin() + t, across.begin() + t + 3);
        std::vector<uint32_t> backward(down.begin() + t, down.begin() + t + 3);
        std::sort(forward.begin(), forward.end());
        std::sort(backward.begin(), backward.end());
        EXPECT_EQ(forward, backward) << t;
    }
    for (Ref<PE::Mesh> mesh : {SliceMeshFactory::CreateQuad(), SliceMeshFactory::CreateNineSlice(),
                               SliceMeshFactory::CreateThreeSlice(false)})
        for (float area : Windings(mesh))
            EXPECT_LT(area, 0.0f);
    // The vertical strip, laid out with 2k + 1 right of 2k, is wound the same way again.
    Ref<PE::Mesh> vertical = SliceMeshFactory::CreateThreeSlice(true);
    Ref<brenic::Array<PE::Vector3>> v = vertical->get_vertices();
    // The factory gives both orientations the same positions, pairs stacked in y and advancing
    // along x. Here the pairs lie side by side in x and climb in y, so vertex 5 goes to (0.5, -0.5
    // + 2 / 3). That swap of axes mirrors the strip, and the opposite index order turns it
    // clockwise again.
    for (int32_t i = 0; i < 8; ++i)
        (*v)[i] = PE::Vector3::New(i % 2 == 0 ? -0.5f : 0.5f, -0.5f + static_cast<float>(i / 2) / 3.0f, 0);
    vertical->set_vertices(v);
    for (float area : Windings(vertical))
        EXPECT_LT(area, 0.0f);
}

TEST(SliceMeshFactory, QuadNineAndThreeSlices)
{
    Ref<PE::Mesh> quad = SliceMeshFactory::CreateQuad();
    ASSERT_EQ(quad->get_vertexCount(), 4);
    EXPECT_EQ((*quad->get_vertices())[0].x, -0.5f);
    EXPECT_EQ((*quad->get_vertices())[2].y, 0.5f);
    EXPECT_EQ((*quad->get_uv())[2].x, 1.0f);
    EXPECT_EQ((*quad->get_uv())[0].y, 0.0f);
    Ref<PE::Mesh> bounded =
        SliceMeshFactory::CreateQuad(PE::Vector2::New(4, 2), PE::Vector4::New(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ((*bounded->get_vertices())[3].x, 2.0f);
    EXPECT_EQ((*bounded->get_vertices())[3].y, -1.0f);
    // Vertex 1 is the top left corner, so it takes its u from the bounds' x and its v from their
    // w.
    EXPECT_EQ((*bounded->get_uv())[1].x, 0.1f);
    EXPECT_EQ((*bounded->get_uv())[1].y, 0.4f);
    EXPECT_EQ((*bounded->get_colors())[2].a, 1.0f);

    Ref<PE::Mesh> nine = SliceMeshFactory::CreateNineSlice();
    ASSERT_EQ(nine->get_vertexCount(), 16);
    // Vertices are not numbered from the grid's bottom left: vertex 0 sits at (-0.3, 0.1), the
    // lower left corner of cell 6. Go through CellCorner to find a cell's vertices.
    EXPECT_EQ((*nine->get_vertices())[0].x, -0.3f);
    EXPECT_EQ((*nine->get_vertices())[0].y, 0.1f);
    EXPECT_EQ((*nine->get_vertices())[15].x, 0.3f);
    EXPECT_EQ((*nine->get_uv())[6].x, 1.0f);
    EXPECT_EQ(nine->get_colors()->GetLength(), 16);
    // The corner cells hold every vertex once; each cell's corners sit where their names say.
    std::set<int32_t> corners;
    for (int32_t cell : {0, 2, 6, 8})
        for (int32_t k = 0; k < 4; ++k)
            corners.insert(SliceMeshFactory::CellCorner(cell, k));
    // Four cells with four corners make 16 lookups, and the set drops repeats, so a vertex shared
    // between two corner cells would lower the count.
    EXPECT_EQ(corners.size(), 16u);
    Ref<brenic::Array<PE::Vector3>> v = nine->get_vertices();
    for (int32_t cell = 0; cell < 9; ++cell)
    {
        const PE::Vector3 bl = (*v)[SliceMeshFactory::CellCorner(cell, 0)];
        const PE::Vector3 tr = (*v)[SliceMeshFactory::CellCorner(cell, 2)];
        // Cells run left to right, then upwards: cell 5 is column 2, row 1, so its lower left
        // corner is (0.1, -0.1). Corner 0 is the lower left and corner 2 the upper right.
        EXPECT_FLOAT_EQ(bl.x, -0.3f + 0.2f * static_cast<float>(cell % 3)) << cell;
        EXPECT_FLOAT_EQ(bl.y, -0.3f + 0.2f * static_cast<float>(cell / 3)) << cell;
        EXPECT_GT(tr.x, bl.x);
        EXPECT_GT(tr.y, bl.y);
    }
    for (bool vertical : {false, true})
    {
        Ref<PE::Mesh> three = SliceMeshFactory::CreateThreeSlice(vertical);
        ASSERT_EQ(three->get_vertexCount(), 8);
        EXPECT_FLOAT_EQ((*three->get_vertices())[2].x, -1.0f / 6.0f);
        EXPECT_EQ((*three->get_vertices())[3].y, 0.5f);
        EXPECT_EQ((*three->get_uv())[7].x, 1.0f);
    }
}

TEST(PanelMesh, BuiltOnFirstUseAndColoursOnlyOnChange)
{
    Ref<PE::GameObject> owner = NewObject("Panel");
    Ref<QuadPanel> panel = owner->AddComponent<QuadPanel>();
    EXPECT_TRUE(PE::Object::op_Implicit(panel->get_Filter()));
    // Without a mesh the values are only stored.
    panel->set_Alpha(0.5f);
    panel->set_Color(PE::Color::New(1, 0, 0, 1));
    EXPECT_FALSE(PE::Object::op_Implicit(panel->get_Filter()->get_sharedMesh()));
    Ref<PE::Mesh> mesh = panel->get_CurrentMesh();
    ASSERT_TRUE(PE::Object::op_Implicit(mesh));
    EXPECT_EQ(panel->get_CurrentMesh(), mesh) << "built once";

    auto firstColour = [&] { return (*mesh->get_colors())[0]; };
    // Puts a colour into vertex 0 behind the panel's back. Its alpha of 0.125 matches no value the
    // panel is given, so finding it afterwards proves that nothing was written.
    auto mark = [&]
    {
        Ref<brenic::Array<PE::Color>> colors = mesh->get_colors();
        (*colors)[0] = PE::Color::New(0, 0, 0, 0.125f);
        mesh->set_colors(colors);
    };
    mark();
    panel->set_Alpha(0.5f);
    panel->set_Color(PE::Color::New(1, 0, 0, 1));
    EXPECT_EQ(firstColour().a, 0.125f) << "the same values leave the mesh alone";
    panel->set_Color(PE::Color::New(0, 1, 0, 0.75f));
    EXPECT_EQ(firstColour().g, 1.0f);
    EXPECT_EQ(firstColour().a, 0.75f) << "the colour's own alpha";
    // The stored alpha is still 0.5, since setting the colour wrote 0.75 to the mesh without
    // changing it. Applying it replaces only the alpha and leaves the green in place.
    panel->ApplyAlpha(panel->get_Alpha());
    EXPECT_EQ(firstColour().a, 0.5f);
    EXPECT_EQ(firstColour().g, 1.0f);

    panel->RebuildMesh();
    Ref<PE::Mesh> rebuilt = panel->get_Filter()->get_sharedMesh();
    EXPECT_NE(rebuilt, mesh);
    EXPECT_TRUE(PE::Object::op_Implicit(mesh)) << "the old mesh is dropped, not destroyed";
    PE::Object::DestroyImmediate(owner);
    // The panel let go of this mesh in RebuildMesh, so destroying the owner does not cover it.
    PE::Object::DestroyImmediate(mesh);
}
} // namespace GamePanelMeshTests

using GamePanelMeshTests::QuadPanel;
PLIMO_DESCRIBE(QuadPanel, kGameUnitTestImage, "GamePanelMeshTests", "QuadPanel")
{
    d.Field("rebuilds", &QuadPanel::rebuilds);
}
