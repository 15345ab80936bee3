#include "Runtime/Navigation/Carving/DynamicMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const float kWeld = 0.01f;

// A clockwise square of side 2 at the origin (x right, z up): (0,0), (0,2), (2,2), (2,0).
void AddSquare(DynamicMesh& mesh, float size = 2.0f)
{
    mesh.AddVertex(Vector3f(0, 0, 0));
    mesh.AddVertex(Vector3f(0, 0, size));
    mesh.AddVertex(Vector3f(size, 0, size));
    mesh.AddVertex(Vector3f(size, 0, 0));
    const uint16_t square[] = {0, 1, 2, 3};
    mesh.AddPolygon(square, 4, 0);
}

// Vertical planes of a clockwise outline, inside to the right.
DynamicMesh::DetailHull Region(std::initializer_list<Vector3f> outline, int32_t baked = 0)
{
    DynamicMesh::DetailHull region;
    const std::vector<Vector3f> points(outline);
    for (size_t k = 0; k < points.size(); ++k)
        region.planes.push_back(CarveEdgePlane(points[k], points[(k + 1) % points.size()]));
    region.polygons.push_back(baked);
    return region;
}

float PolygonArea(const DynamicMesh& mesh, const DynamicMesh::Polygon& polygon)
{
    const auto& v = mesh.GetVertices();
    float area = 0;
    for (int k = 1; k + 1 < polygon.vertexCount; ++k)
        area += CarveTurn(v[polygon.vertices[0]], v[polygon.vertices[k]], v[polygon.vertices[k + 1]]);
    return area * 0.5f;
}

float MeshArea(const DynamicMesh& mesh)
{
    float area = 0;
    for (const DynamicMesh::Polygon& polygon : mesh.GetPolygons())
        area += PolygonArea(mesh, polygon);
    return area;
}

// Every polygon convex and clockwise, no repeated vertex in a row, every vertex used.
void ExpectSoundMesh(const DynamicMesh& mesh)
{
    std::vector<bool> used(mesh.GetVertices().size(), false);
    for (const DynamicMesh::Polygon& polygon : mesh.GetPolygons())
    {
        ASSERT_GE(polygon.vertexCount, 3);
        ASSERT_LE(polygon.vertexCount, 6);
        for (int k = 0; k < polygon.vertexCount; ++k)
        {
            const uint16_t a = polygon.vertices[k];
            const uint16_t b = polygon.vertices[(k + 1) % polygon.vertexCount];
            EXPECT_NE(a, b);
            used[a] = true;
        }
    }
    for (size_t v = 0; v < used.size(); ++v)
        EXPECT_TRUE(used[v]) << v;
}
} // namespace

TEST(DynamicMesh, ClipPolygonByPlanesTagsSourceEdgesAndCuts)
{
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0)};
    // One plane keeping x <= 1: the left half, its new edge along the plane.
    const Plane keepLeft{Vector3f(1, 0, 0), -1};
    DynamicMesh::TaggedPolygon inside;
    DynamicMesh::ClipPolygonByPlanes(inside, square, 4, &keepLeft, 1, kWeld);
    ASSERT_EQ(inside.vertices.size(), 4u);
    // The walk starts with the edge (last, first): the crossing back inside at (1,0) lies on the cut, the
    // kept corners keep their edges, the crossing out at (1,2) ends source edge 2.
    const Vector3f expected[] = {Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(1, 0, 2)};
    const uint8_t tags[] = {0x80, 0, 1, 2};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(inside.vertices[i], expected[i]);
        EXPECT_EQ(inside.tags[i], tags[i]);
    }

    // Entirely outside one plane: empty; a plane that misses: unchanged.
    const Plane planes[] = {Plane{Vector3f(1, 0, 0), 5}, Plane{Vector3f(1, 0, 0), -5}};
    DynamicMesh::ClipPolygonByPlanes(inside, square, 4, &planes[0], 1, kWeld);
    EXPECT_TRUE(inside.vertices.empty());
    DynamicMesh::ClipPolygonByPlanes(inside, square, 4, &planes[1], 1, kWeld);
    EXPECT_EQ(inside.vertices.size(), 4u);
}

TEST(DynamicMesh, SubtractInsideCoversTheRestOfTheSource)
{
    const Vector3f square[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, 0)};
    struct Case
    {
        const char* name;
        std::vector<Plane> planes;
        float outsideArea;
    };
    const Case cases[] = {
        {"half", {Plane{Vector3f(1, 0, 0), -1}}, 2.0f},
        {"hole",
         {CarveEdgePlane(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 1.5f)),
          CarveEdgePlane(Vector3f(0.5f, 0, 1.5f), Vector3f(1.5f, 0, 1.5f)),
          CarveEdgePlane(Vector3f(1.5f, 0, 1.5f), Vector3f(1.5f, 0, 0.5f)),
          CarveEdgePlane(Vector3f(1.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f))},
         3.0f},
        {"corner", {Plane{Vector3f(1, 0, 1), -1}}, 3.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicMesh::TaggedPolygon inside;
        DynamicMesh::ClipPolygonByPlanes(inside, square, 4, c.planes.data(), int(c.planes.size()), kWeld);
        dynamic_array<DynamicMesh::Triangle> triangles(kMemTempAlloc);
        DynamicMesh::SubtractInside(triangles, square, 4, inside, c.planes.data(), kWeld);
        float area = 0;
        for (const DynamicMesh::Triangle& t : triangles)
        {
            const float turn = CarveTurn(t.v[0], t.v[1], t.v[2]);
            EXPECT_GT(turn, 0) << "clockwise";
            area += turn * 0.5f;
        }
        EXPECT_NEAR(area, c.outsideArea, 1e-4f);
    }
}

TEST(DynamicMesh, MergingRefusesConcaveAndOversizedPolygons)
{
    using Piece = DynamicMesh::Piece;
    auto merged = [](std::initializer_list<Piece> list)
    {
        dynamic_array<Piece> pieces(kMemTempAlloc);
        for (const Piece& p : list)
            pieces.push_back(p);
        DynamicMesh::MergePieces(pieces);
        return pieces;
    };
    const Vector3f a(0, 0, 0), b(0, 0, 1), c(1, 0, 1), d(1, 0, 0);
    // Two halves of a square merge into it.
    dynamic_array<Piece> square = merged({Piece{{a, b, c}, 3}, Piece{{a, c, d}, 3}});
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].count, 4);
    // A dart: the join at the dent would turn the wrong way.
    const Vector3f dent(0.2f, 0, 0.6f);
    EXPECT_EQ(merged({Piece{{a, b, dent}, 3}, Piece{{dent, b, c}, 3}}).size(), 2u);
    // A hexagon and a triangle on one of its edges would make 7 vertices.
    const Vector3f hex[6] = {Vector3f(0, 0, 0), Vector3f(-1, 0, 1), Vector3f(0, 0, 2),
                             Vector3f(2, 0, 2), Vector3f(3, 0, 1),  Vector3f(2, 0, 0)};
    Piece hexagon{{hex[0], hex[1], hex[2], hex[3], hex[4], hex[5]}, 6};
    EXPECT_EQ(merged({hexagon, Piece{{hex[5], Vector3f(1, 0, -1), hex[0]}, 3}}).size(), 2u);
}

TEST(DynamicMesh, ARegionCutsOnlyThePolygonsItReaches)
{
    struct Case
    {
        const char* name;
        DynamicMesh::DetailHull region;
        bool cut;
        float area;
        size_t polygons; // 0: any
    };
    const Case cases[] = {
        {"covers it",
         Region({Vector3f(-1, 0, -1), Vector3f(-1, 0, 3), Vector3f(3, 0, 3), Vector3f(3, 0, -1)}), true, 0.0f,
         0},
        {"outside one plane",
         Region({Vector3f(5, 0, 0), Vector3f(5, 0, 2), Vector3f(7, 0, 2), Vector3f(7, 0, 0)}), false, 4.0f,
         1},
        {"not in its list",
         Region({Vector3f(-1, 0, -1), Vector3f(-1, 0, 3), Vector3f(3, 0, 3), Vector3f(3, 0, -1)}, 9), false,
         4.0f, 1},
        {"a hole",
         Region({Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 1.5f), Vector3f(1.5f, 0, 1.5f),
                 Vector3f(1.5f, 0, 0.5f)}),
         true, 3.0f, 0},
        // Touching the side x = 2 within the epsilon: cut and re-triangulated, the area kept.
        {"touching",
         Region({Vector3f(2.005f, 0, 0.5f), Vector3f(2.005f, 0, 1.5f), Vector3f(3, 0, 1.5f),
                 Vector3f(3, 0, 0.5f)}),
         true, 4.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicMesh mesh(kWeld);
        AddSquare(mesh);
        EXPECT_EQ(mesh.ClipPolys(&c.region, 1), c.cut);
        mesh.FinishMesh();
        ExpectSoundMesh(mesh);
        EXPECT_NEAR(MeshArea(mesh), c.area, 1e-4f);
        if (c.polygons != 0)
            EXPECT_EQ(mesh.GetPolygons().size(), c.polygons);
        for (const DynamicMesh::Polygon& polygon : mesh.GetPolygons())
            EXPECT_EQ(polygon.cut, c.cut ? 1 : 0);
    }
}

TEST(DynamicMesh, ANewVertexNearABakedOneTakesItsIndex)
{
    DynamicMesh mesh(kWeld);
    AddSquare(mesh);
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(2.005f, 0, 1.995f)), 2);
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(2.02f, 0, 2)), 4) << "beyond w: a new vertex";
    // Cells of coordinates far outside the tile saturate instead of overflowing.
    const int far = mesh.FindOrAddVertex(Vector3f(1e30f, -1e30f, 3e38f));
    EXPECT_EQ(mesh.FindOrAddVertex(Vector3f(1e30f, -1e30f, 3e38f)), far);
    EXPECT_EQ(CarveCellFloor(1e30f), INT32_MAX);
    EXPECT_EQ(CarveCellFloor(-1e30f), INT32_MIN);
    EXPECT_EQ(CarveCellFloor(-0.5f), -1);
    EXPECT_EQ(CarveCellFloor(2.5f), 2);
}

TEST(DynamicMesh, FinishMeshDropsSliversAndLinksNeighbours)
{
    DynamicMesh mesh(kWeld);
    AddSquare(mesh);
    // A second square beside it along +x, sharing the edge (2,2)-(2,0).
    mesh.AddVertex(Vector3f(4, 0, 2));
    mesh.AddVertex(Vector3f(4, 0, 0));
    const uint16_t right[] = {3, 2, 4, 5};
    mesh.AddPolygon(right, 4, 1);
    // A zero-area triangle on the shared corner, with a short edge to a vertex within the epsilon.
    mesh.AddVertex(Vector3f(2.004f, 0, 2));
    mesh.AddVertex(Vector3f(3, 0, 2));
    const uint16_t sliver[] = {2, 6, 7};
    mesh.AddPolygon(sliver, 3, 2);
    // And an unused vertex.
    mesh.AddVertex(Vector3f(9, 0, 9));
    mesh.FinishMesh();
    ASSERT_EQ(mesh.GetPolygons().size(), 2u);
    ExpectSoundMesh(mesh);
    EXPECT_EQ(mesh.GetVertices().size(), 6u);
    const DynamicMesh::Polygon& first = mesh.GetPolygons()[0];
    const DynamicMesh::Polygon& second = mesh.GetPolygons()[1];
    EXPECT_EQ(first.neighbours[2], 2) << "edge (2,2)-(2,0) leads to the second";
    EXPECT_EQ(second.neighbours[0], 1);
    for (int e : {0, 1, 3})
        EXPECT_EQ(first.neighbours[e], 0);
}
