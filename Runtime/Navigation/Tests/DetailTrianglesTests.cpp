#include "Runtime/Navigation/Carving/DetailTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// One polygon whose run holds the given vertices and triangles.
DetailMesh OnePolygon(const std::vector<Vector3f>& vertices,
                      const std::vector<DetailMesh::Triangle>& triangles)
{
    DetailMesh mesh;
    for (const Vector3f& v : vertices)
        mesh.vertices.push_back(v);
    for (const DetailMesh::Triangle& t : triangles)
        mesh.triangles.push_back(t);
    mesh.polygons.push_back(
        DetailMesh::PolygonRecord{0, int32_t(vertices.size()), 0, int32_t(triangles.size()), 0, 0});
    BuildDetailPolygonTree(mesh, 0);
    return mesh;
}

// A strip of n unit triangles along x, heights rising with x.
DetailMesh Strip(int n)
{
    std::vector<Vector3f> vertices;
    std::vector<DetailMesh::Triangle> triangles;
    for (int k = 0; k <= n / 2 + 1; ++k)
    {
        vertices.push_back(Vector3f(float(k), float(k), 0));
        vertices.push_back(Vector3f(float(k), float(k), 1));
    }
    for (int t = 0; t < n; ++t)
    {
        const uint16_t base = uint16_t((t / 2) * 2);
        if (t % 2 == 0)
            triangles.push_back({{base, uint16_t(base + 1), uint16_t(base + 3), 0}});
        else
            triangles.push_back({{base, uint16_t(base + 3), uint16_t(base + 2), 0}});
    }
    return OnePolygon(vertices, triangles);
}

class Recorder : public QueryDetailBVTreeCallback
{
public:
    void ProcessTriangles(const DetailMesh&, const DetailMesh::PolygonRecord&, const int32_t* triangles,
                          int count) override
    {
        batches.push_back(count);
        seen.insert(seen.end(), triangles, triangles + count);
    }
    std::vector<int> batches;
    std::vector<int32_t> seen;
};
} // namespace

TEST(DetailTriangles, TreesAreBuiltFromSevenTriangles)
{
    EXPECT_EQ(Strip(6).polygons[0].nodeCount, 0);
    const DetailMesh seven = Strip(7);
    EXPECT_EQ(seven.polygons[0].nodeCount, 13);
    EXPECT_EQ(seven.nodes[0].index, -12) << "the root spans every node after it";
    // Each triangle is a leaf exactly once.
    std::vector<int> leaves(7, 0);
    for (const DetailMesh::Node& node : seven.nodes)
        if (node.index >= 0)
            ++leaves[size_t(node.index)];
    EXPECT_EQ(leaves, std::vector<int>(7, 1));
}

TEST(DetailTriangles, QueriesVisitTouchingBoxesInBatchesOfThirtyTwo)
{
    // With a tree: a box only touching the first column in x (its triangles reach x = 0 .. 1).
    const DetailMesh mesh = Strip(8);
    Recorder touching;
    QueryDetailBVTree(mesh, mesh.polygons[0], Vector3f(-1, -100, 0), Vector3f(0, 100, 1), touching);
    std::sort(touching.seen.begin(), touching.seen.end());
    EXPECT_EQ(touching.seen, (std::vector<int32_t>{0, 1}));
    Recorder missing;
    QueryDetailBVTree(mesh, mesh.polygons[0], Vector3f(-2, -100, 0), Vector3f(-0.5f, 100, 1), missing);
    EXPECT_TRUE(missing.seen.empty());
    // Without one, every triangle in order.
    const DetailMesh small = Strip(6);
    Recorder linear;
    QueryDetailBVTree(small, small.polygons[0], Vector3f(-2, -100, 0), Vector3f(-0.5f, 100, 1), linear);
    EXPECT_EQ(linear.seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const DetailMesh big = Strip(33);
    Recorder all;
    QueryDetailBVTree(big, big.polygons[0], Vector3f(-1, -100, -1), Vector3f(100, 100, 2), all);
    EXPECT_EQ(all.batches, (std::vector<int>{32, 1}));
    EXPECT_EQ(all.seen.size(), 33u);
}

TEST(DetailTriangles, PickedHeights)
{
    // Two triangles sharing the edge (0,0)-(1,1), of different heights along it (not continuous).
    const DetailMesh mesh = OnePolygon({Vector3f(0, 0, 0), Vector3f(0, 1, 1), Vector3f(1, 1, 1),
                                        Vector3f(1, 5, 0), Vector3f(0, 3, 0), Vector3f(1, 3, 1)},
                                       {{{0, 1, 2, 0}}, {{4, 5, 3, 0}}});
    struct Case
    {
        const char* name;
        Vector3f point;
        float height;
    };
    const Case cases[] = {
        {"inside the first", Vector3f(0.2f, 9, 0.6f), 0.6f},
        {"on the shared edge: the later triangle", Vector3f(0.5f, 9, 0.5f), 3.0f},
        {"outside: nearest edge", Vector3f(0.5f, 9, 2.0f), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(PickDetailPolyHeight(mesh, 0, c.point, Vector3f(-9, 0, -9), Vector3f(9, 0, 9)), c.height,
                    1e-4f);
    }
    // No triangle in the box (a polygon with a tree): the point keeps its height.
    const DetailMesh strip = Strip(8);
    EXPECT_EQ(
        PickDetailPolyHeight(strip, 0, Vector3f(9, 9, 7), Vector3f(8.9f, 0, 6.9f), Vector3f(9.1f, 0, 7.1f)),
        9.0f);
}

TEST(DetailTriangles, ASliverWeldsItsVerticesButAddsNoTriangle)
{
    // The triangle clipped to x <= 0.00001: a sliver along its left side.
    const DetailMesh mesh =
        OnePolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, {{{0, 1, 2, 0}}});
    dynamic_array<Plane> planes(kMemTempAlloc);
    planes.push_back(Plane{Vector3f(1, 0, 0), -0.00001f});
    ClippedDetailMesh clipped;
    DetailVertexWelder welder(1e-7f);
    welder.Reset(clipped.vertices);
    DetailMeshClipCallback clip(clipped, planes, welder);
    QueryDetailBVTree(mesh, mesh.polygons[0], Vector3f(-1, 0, -1), Vector3f(2, 0, 2), clip);
    EXPECT_GE(clipped.vertices.size(), 3u);
    EXPECT_TRUE(clipped.corners.empty());

    // Unclipped, the same triangle comes through with its three vertices welded once each.
    ClippedDetailMesh whole;
    welder.Reset(whole.vertices);
    planes[0] = Plane{Vector3f(1, 0, 0), -5};
    DetailMeshClipCallback keep(whole, planes, welder);
    QueryDetailBVTree(mesh, mesh.polygons[0], Vector3f(-1, 0, -1), Vector3f(2, 0, 2), keep);
    EXPECT_EQ(whole.vertices.size(), 3u);
    EXPECT_EQ(whole.corners.size(), 3u);
}
