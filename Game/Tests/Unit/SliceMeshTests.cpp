#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/QuadMesh.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

// The panel components over the slice meshes: nine-slice panels and frames, quads, three-slice bars and
// fill bars, each read back from the mesh the engine holds.

using brenic::Ref;
using Marrowtide::FillBar;
using Marrowtide::FillBarMesh;
using Marrowtide::FrameMesh;
using Marrowtide::NineSliceMesh;
using Marrowtide::QuadMesh;
using Marrowtide::SlicedPanel;
using Marrowtide::ThreeSliceMesh;
namespace PE = PlimoEngine;

namespace GameSliceMeshTests
{
using Lines = std::array<float, 4>;

// Grid column and row of each nine-slice vertex, as the vertex numbering fixes them.
constexpr int kColumn[16] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3};
constexpr int kRow[16] = {2, 3, 3, 2, 3, 2, 3, 2, 0, 1, 1, 0, 1, 0, 1, 0};

struct Objects
{
    ~Objects()
    {
        for (Ref<PE::GameObject> object : made)
            PE::Object::DestroyImmediate(object);
    }
    template <typename T>
    Ref<T> Add()
    {
        made.push_back(NewObject("Panel"));
        return made.back()->AddComponent<T>();
    }
    brenic::HeldRefs<PE::GameObject> made;
};

Ref<PE::Mesh> SharedMesh(Ref<PE::MonoBehaviour> panel)
{
    Ref<PE::Mesh> mesh = panel->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh();
    return PE::Object::op_Implicit(mesh) ? mesh : nullptr;
}

// The x of each grid column and the y of each row, after checking that every vertex of a column (row)
// stands on one x (y).
void GridLines(Ref<PE::Mesh> mesh, Lines& x, Lines& y)
{
    Ref<brenic::Array<PE::Vector3>> v = mesh->get_vertices();
    ASSERT_EQ(v->GetLength(), 16);
    for (int i = 0; i < 16; ++i)
    {
        x[kColumn[i]] = (*v)[i].x;
        y[kRow[i]] = (*v)[i].y;
    }
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ((*v)[i].x, x[kColumn[i]]) << "vertex " << i;
        EXPECT_EQ((*v)[i].y, y[kRow[i]]) << "vertex " << i;
    }
}

void GridUvs(Ref<PE::Mesh> mesh, Lines& u, Lines& v)
{
    Ref<brenic::Array<PE::Vector2>> uv = mesh->get_uv();
    ASSERT_EQ(uv->GetLength(), 16);
    for (int i = 0; i < 16; ++i)
    {
        u[kColumn[i]] = (*uv)[i].x;
        v[kRow[i]] = (*uv)[i].y;
    }
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ((*uv)[i].x, u[kColumn[i]]) << "vertex " << i;
        EXPECT_EQ((*uv)[i].y, v[kRow[i]]) << "vertex " << i;
    }
}

void ExpectLines(const Lines& actual, const Lines& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << " " << i;
}

std::vector<uint32_t> IndicesOf(Ref<PE::Mesh> mesh)
{
    dynamic_array<uint32_t> indices;
    static_cast<::Mesh*>(mesh->GetNativeObject())->GetAllIndices(indices);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

TEST(NineSliceMesh, DefaultsGiveBordersOfSixteenAndTextureThirds)
{
    Objects objects;
    for (Ref<SlicedPanel> panel :
         {Ref<SlicedPanel>(objects.Add<NineSliceMesh>()), Ref<SlicedPanel>(objects.Add<FrameMesh>())})
    {
        Lines x{}, y{}, u{}, v{};
        GridLines(panel->get_CurrentMesh(), x, y);
        GridUvs(panel->get_CurrentMesh(), u, v);
        ExpectLines(x, {-32, -16, 16, 32}, "x");
        ExpectLines(y, {-32, -16, 16, 32}, "y");
        ExpectLines(u, {0, 1.0f / 3, 2.0f / 3, 1}, "u");
        // The rectangle's y runs down from the texture's top, so v counts up from the bottom row.
        ExpectLines(v, {0, 1.0f / 3, 2.0f / 3, 1}, "v");
    }
    // A texture rectangle is cut into thirds whatever the borders.
    Ref<NineSliceMesh> panel = objects.Add<NineSliceMesh>();
    panel->set_Border(PE::Vector2::New(4, 30));
    panel->set_UvRect(PE::Rect::New(0.25f, 0.5f, 0.75f, 0.25f));
    Lines u{}, v{};
    GridUvs(panel->get_CurrentMesh(), u, v);
    ExpectLines(u, {0.25f, 0.5f, 0.75f, 1}, "u");
    ExpectLines(v, {0.25f, 0.25f + 0.25f / 3, 0.25f + 0.5f / 3, 0.5f}, "v");
}

// ApplySize places every line from the stored border, unclamped; ApplyBorder clamps the border to half the
// size and moves only the inner lines.
TEST(NineSliceMesh, SizeAndBorderLinesInEitherOrder)
{
    Objects objects;
    Ref<NineSliceMesh> small = objects.Add<NineSliceMesh>();
    small->size = PE::Vector2::New(20, 20);
    Ref<PE::Mesh> mesh = small->get_CurrentMesh();
    Lines x{}, y{};
    GridLines(mesh, x, y);
    ExpectLines(x, {-16, -6, 6, 16}, "rebuilt x");
    ExpectLines(y, {-16, -6, 6, 16}, "rebuilt y");
    small->ApplySize(PE::Vector2::New(20, 20));
    GridLines(mesh, x, y);
    ExpectLines(x, {-16, 0, 0, 16}, "size alone");
    EXPECT_EQ(small->get_Border().x, 16) << "the clamped border is not stored";

    Ref<NineSliceMesh> panel = objects.Add<NineSliceMesh>();
    panel->set_Size(PE::Vector2::New(100, 60));
    panel->set_Border(PE::Vector2::New(10, 5));
    GridLines(panel->get_CurrentMesh(), x, y);
    ExpectLines(x, {-50, -40, 40, 50}, "border after size x");
    ExpectLines(y, {-30, -25, 25, 30}, "border after size y");
    panel->set_Size(PE::Vector2::New(80, 80));
    GridLines(panel->get_CurrentMesh(), x, y);
    ExpectLines(x, {-40, -30, 30, 40}, "size after border x");
    ExpectLines(y, {-40, -35, 35, 40}, "size after border y");
    const PE::Bounds bounds = panel->get_CurrentMesh()->get_bounds();
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 40) << "bounds follow the size";
}

TEST(NineSliceMesh, PropertiesBuildTheMeshFirstAndLeaveAnotherMeshAlone)
{
    Objects objects;
    using Set = void (*)(Ref<SlicedPanel>);
    const Set setters[] = {
        [](Ref<SlicedPanel> p) { p->set_Size(PE::Vector2::New(40, 40)); },
        [](Ref<SlicedPanel> p) { p->set_Border(PE::Vector2::New(8, 8)); },
        [](Ref<SlicedPanel> p) { p->set_UvRect(PE::Rect::New(0, 0, 0.5f, 0.5f)); },
    };
    for (Set set : setters)
    {
        Ref<NineSliceMesh> panel = objects.Add<NineSliceMesh>();
        ASSERT_FALSE(SharedMesh(panel));
        set(panel);
        ASSERT_TRUE(SharedMesh(panel));
        EXPECT_EQ(SharedMesh(panel)->get_vertexCount(), 16);
    }
    Lines x{}, y{}, u{}, v{};
    GridLines(SharedMesh(objects.made[0]->GetComponent<NineSliceMesh>()), x, y);
    ExpectLines(x, {-20, -4, 4, 20}, "built, then sized");
    GridUvs(SharedMesh(objects.made[2]->GetComponent<NineSliceMesh>()), u, v);
    ExpectLines(u, {0, 0.5f / 3, 1.0f / 3, 0.5f}, "built, then given its rectangle");

    // A quad set by other code keeps its four vertices; the values are stored all the same.
    Ref<FrameMesh> frame = objects.Add<FrameMesh>();
    Ref<PE::Mesh> quad = Marrowtide::SliceMeshFactory::CreateQuad();
    frame->SetMesh(quad);
    frame->set_Size(PE::Vector2::New(90, 90));
    frame->set_Border(PE::Vector2::New(3, 3));
    frame->set_UvRect(PE::Rect::New(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(SharedMesh(frame), quad);
    EXPECT_EQ((*quad->get_vertices())[0].x, -0.5f);
    EXPECT_EQ((*quad->get_uv())[2].x, 1.0f);
    EXPECT_EQ(frame->get_Size().x, 90);
    EXPECT_EQ(frame->get_Border().x, 3);
    EXPECT_EQ(frame->get_UvRect().x, 0.5f);
    PE::Object::DestroyImmediate(quad);
}

// A rebuilt frame shows white at alpha 1; a rebuilt panel gets its alpha back, not its colour. An equal
// colour set again changes nothing.
TEST(NineSliceMesh, RebuildsReapplyOnlyWhatTheirKindKeeps)
{
    Objects objects;
    const PE::Color red = PE::Color::New(1, 0, 0, 1);
    struct Case
    {
        Ref<SlicedPanel> panel;
        float alphaAfter;
    };
    for (const Case& c : {Case{objects.Add<FrameMesh>(), 1.0f}, Case{objects.Add<NineSliceMesh>(), 0.5f}})
    {
        c.panel->get_CurrentMesh();
        c.panel->set_Color(red);
        c.panel->set_Alpha(0.5f);
        Ref<PE::Mesh> old = SharedMesh(c.panel);
        c.panel->RebuildMesh();
        ASSERT_NE(SharedMesh(c.panel), old);
        c.panel->set_Color(red);
        for (int32_t i = 0; i < 16; ++i)
        {
            const PE::Color shown = (*SharedMesh(c.panel)->get_colors())[i];
            EXPECT_EQ(shown.g, 1.0f) << "white, not red";
            EXPECT_EQ(shown.a, c.alphaAfter);
        }
        PE::Object::DestroyImmediate(old);
    }
}

TEST(FrameMesh, TheFrameLeavesTheCentreCellOpen)
{
    Ref<PE::Mesh> frame = FrameMesh::CreateFrameMesh();
    const std::vector<uint32_t> indices = IndicesOf(frame);
    ASSERT_EQ(indices.size(), 48u);
    EXPECT_EQ(frame->get_vertexCount(), 16);
    EXPECT_EQ(frame->get_colors()->GetLength(), 16);
    // Each triangle lies in one cell: the one of its lowest column and row. Every cell but 4 holds two.
    std::multiset<int> cells;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        int column = 3, row = 3;
        for (size_t k = 0; k < 3; ++k)
        {
            column = std::min(column, kColumn[indices[t + k]]);
            row = std::min(row, kRow[indices[t + k]]);
        }
        cells.insert(3 * row + column);
    }
    for (int cell = 0; cell < 9; ++cell)
        EXPECT_EQ(cells.count(cell), cell == 4 ? 0u : 2u) << "cell " << cell;
    PE::Object::DestroyImmediate(frame);
}

TEST(QuadMesh, CreateStoresValuesAndTheFirstAccessBuildsWithThem)
{
    Objects objects;
    objects.made.push_back(NewObject("Quad"));
    Ref<QuadMesh> quad =
        QuadMesh::Create(objects.made.back(), PE::Vector2::New(10, 4), PE::Rect::New(0.5f, 0.25f, 0.5f, 0.5f));
    ASSERT_TRUE(PE::Object::op_Implicit(objects.made.back()->GetComponent<PE::MeshFilter>()));
    EXPECT_FALSE(SharedMesh(quad)) << "no mesh before the first access";
    quad->set_Color(PE::Color::New(0, 0, 1, 1));
    quad->set_Alpha(0.25f);
    EXPECT_FALSE(SharedMesh(quad));
    Ref<PE::Mesh> mesh = quad->get_CurrentMesh();
    Ref<brenic::Array<PE::Vector3>> v = mesh->get_vertices();
    Ref<brenic::Array<PE::Vector2>> uv = mesh->get_uv();
    EXPECT_EQ((*v)[0].x, -5);
    EXPECT_EQ((*v)[0].y, -2);
    EXPECT_EQ((*v)[2].x, 5);
    EXPECT_EQ((*v)[2].y, 2);
    // Bottom-left takes the rectangle's bottom, measured down from the top: 1 - (0.25 + 0.5).
    EXPECT_EQ((*uv)[0].x, 0.5f);
    EXPECT_EQ((*uv)[0].y, 0.25f);
    EXPECT_EQ((*uv)[2].x, 1.0f);
    EXPECT_EQ((*uv)[2].y, 0.75f);
    const PE::Color shown = (*mesh->get_colors())[3];
    EXPECT_EQ(shown.b, 1.0f);
    EXPECT_EQ(shown.r, 0.0f);
    EXPECT_EQ(shown.a, 0.25f) << "the colour, then the alpha";

    // Left alone, the component's start builds it.
    objects.made.push_back(NewObject("Started quad"));
    Ref<QuadMesh> started = QuadMesh::Create(objects.made.back(), PE::Vector2::New(6, 6), PE::Rect::New(0, 0, 1, 1));
    EXPECT_FALSE(SharedMesh(started));
    RunFrames(1);
    ASSERT_TRUE(SharedMesh(started));
    EXPECT_EQ((*SharedMesh(started)->get_vertices())[2].x, 3);
}

TEST(ThreeSliceMesh, CapsKeepTheirLengthAlongEitherAxis)
{
    Objects objects;
    Ref<ThreeSliceMesh> bar = objects.Add<ThreeSliceMesh>();
    Ref<brenic::Array<PE::Vector3>> v = bar->get_CurrentMesh()->get_vertices();
    const float steps[4] = {-32, -16, 16, 32};
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ((*v)[i].x, steps[i / 2]) << i;
        EXPECT_EQ((*v)[i].y, i % 2 == 0 ? -32 : 32) << i;
    }
    // Even vertices on the bottom edge take the rectangle's top: the bar shows it upside down.
    Ref<brenic::Array<PE::Vector2>> uv = bar->get_CurrentMesh()->get_uv();
    EXPECT_EQ((*uv)[0].y, 1.0f);
    EXPECT_EQ((*uv)[1].y, 0.0f);
    EXPECT_FLOAT_EQ((*uv)[2].x, 1.0f / 3);

    // Setting the direction, even to the same value, always makes a new strip.
    Ref<PE::Mesh> first = bar->get_CurrentMesh();
    bar->set_Vertical(false);
    Ref<PE::Mesh> second = bar->get_CurrentMesh();
    EXPECT_NE(second, first);
    bar->set_Alpha(0.5f);
    bar->set_Vertical(true);
    Ref<PE::Mesh> vertical = bar->get_CurrentMesh();
    EXPECT_NE(vertical, second);
    v = vertical->get_vertices();
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ((*v)[i].y, steps[i / 2]) << i;
        EXPECT_EQ((*v)[i].x, i % 2 == 0 ? -32 : 32) << i;
    }
    EXPECT_EQ((*vertical->get_colors())[0].a, 0.5f) << "the new strip takes the alpha";
    uv = vertical->get_uv();
    EXPECT_EQ((*uv)[0].y, 0.0f);
    EXPECT_FLOAT_EQ((*uv)[2].y, 1.0f / 3);
    EXPECT_EQ((*uv)[1].x, 1.0f);

    // The cap moves the inner pairs at once and is not clamped.
    bar->set_CapSize(40);
    v = vertical->get_vertices();
    EXPECT_EQ((*v)[2].y, 8);
    EXPECT_EQ((*v)[4].y, -8);
    for (Ref<PE::Mesh> dropped : {first, second})
        PE::Object::DestroyImmediate(dropped);
}

// The bar grows from its left edge; anchor 1 shows the right-hand part of the texture.
TEST(FillBar, TheValueIsStoredAsGivenAndShownClamped)
{
    Objects objects;
    // A required script component comes only with a script record, which the scene's data gives.
    Ref<FillBarMesh> made = objects.Add<FillBarMesh>();
    Ref<FillBar> fill = made->get_gameObject()->AddComponent<FillBar>();
    Ref<FillBarMesh> bar = fill->get_Bar();
    ASSERT_EQ(bar, made);
    struct Case
    {
        float value;
        float left;
        float right;
    };
    for (const Case c : {Case{1.5f, -32, 32}, Case{-0.2f, -32, -32}, Case{0.25f, -32, -16}})
    {
        fill->set_Value(c.value);
        EXPECT_EQ(fill->get_Value(), c.value);
        Ref<brenic::Array<PE::Vector3>> v = bar->get_CurrentMesh()->get_vertices();
        EXPECT_EQ((*v)[0].x, c.left) << c.value;
        EXPECT_EQ((*v)[1].x, c.left) << c.value;
        EXPECT_EQ((*v)[2].x, c.right) << c.value;
        EXPECT_EQ((*v)[3].x, c.right) << c.value;
        EXPECT_EQ((*v)[2].y, 32);
    }
    for (int32_t anchor : {0, FillBarMesh::kRightAnchor})
    {
        bar->textureAnchor = anchor;
        bar->SetFill(0.25f);
        Ref<brenic::Array<PE::Vector2>> uv = bar->get_CurrentMesh()->get_uv();
        EXPECT_EQ((*uv)[0].x, anchor == 0 ? 0.0f : 0.75f);
        EXPECT_EQ((*uv)[2].x, anchor == 0 ? 0.25f : 1.0f);
        EXPECT_EQ((*uv)[0].y, 0.0f);
        EXPECT_EQ((*uv)[1].y, 1.0f);
    }
    fill->set_Alpha(0.5f);
    EXPECT_EQ(bar->get_Alpha(), 0.5f);
    EXPECT_EQ((*bar->get_CurrentMesh()->get_colors())[0].a, 0.5f);
}

// The arrays are read from the mesh once: a vertex array swapped in behind the bar's back is overwritten
// from the bar's own copy, whose z never changed.
TEST(FillBar, RepeatedFillsReuseTheArraysReadOnce)
{
    Objects objects;
    Ref<FillBarMesh> bar = objects.Add<FillBarMesh>();
    bar->SetFill(0.5f);
    Ref<PE::Mesh> mesh = bar->get_CurrentMesh();
    Ref<brenic::Array<PE::Vector3>> lifted = brenic::NewArrayOf<PE::Vector3>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*lifted)[i] = PE::Vector3::New(0, 0, 5);
    mesh->set_vertices(lifted);
    for (float f : {0.1f, 0.6f, 0.9f})
        bar->SetFill(f);
    Ref<brenic::Array<PE::Vector3>> v = mesh->get_vertices();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*v)[i].z, 0.0f) << i;
    EXPECT_FLOAT_EQ((*v)[2].x, -32 + 64 * 0.9f);
    EXPECT_EQ(bar->fill, 0.9f);
    // Size and rectangle show the whole bar until the next fill.
    bar->set_Size(PE::Vector2::New(100, 10));
    v = mesh->get_vertices();
    EXPECT_EQ((*v)[0].x, -50);
    EXPECT_EQ((*v)[2].x, 50);
    EXPECT_EQ((*v)[1].y, 5);
}
} // namespace GameSliceMeshTests
