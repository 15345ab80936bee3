#include "Game/World/FogOverlayTriangles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The overlay's index list: the grid found from the generator's vertex order, clear triangles left out,
// runs of one colour merged into one quad with the grid's winding (the same run on following lines with
// it), the rest kept as the grid's own pair.

namespace PE = PlimoEngine;
using Marrowtide::BuildFogTriangles;
using Marrowtide::FindFogGrid;
using Marrowtide::FogGrid;
using Marrowtide::FogTriangleCapacity;

namespace GameFogOverlayTrianglesTests
{
// The plane generator's order: lines along x, each running along z.
std::vector<PE::Vector3> Plane(int32_t lines, int32_t perLine)
{
    std::vector<PE::Vector3> vertices;
    for (int32_t i = 0; i < lines; ++i)
        for (int32_t j = 0; j < perLine; ++j)
            vertices.push_back(PE::Vector3::New(float(i) - 2.0f, 0.0f, float(j) * 0.5f - 1.0f));
    return vertices;
}

TEST(FogOverlayTriangles, FindsTheGeneratorsGridAndNothingElse)
{
    std::vector<PE::Vector3> plane = Plane(4, 3);
    const FogGrid grid = FindFogGrid(plane.data(), int32_t(plane.size()));
    EXPECT_EQ(grid.lines, 4);
    EXPECT_EQ(grid.perLine, 3);
    EXPECT_EQ(FogTriangleCapacity(grid), 3 * 2 * 6);

    std::vector<PE::Vector3> bent = plane;
    bent[7].y = 0.5f;
    EXPECT_EQ(FindFogGrid(bent.data(), int32_t(bent.size())).lines, 0);
    std::vector<PE::Vector3> cut(plane.begin(), plane.end() - 1);
    EXPECT_EQ(FindFogGrid(cut.data(), int32_t(cut.size())).lines, 0);
    EXPECT_EQ(FindFogGrid(plane.data(), 3).lines, 0);
    // Lines along z instead: a grid of another corner order, whose own triangles are kept.
    std::vector<PE::Vector3> turned;
    for (const PE::Vector3& v : plane)
        turned.push_back(PE::Vector3::New(v.z, v.y, v.x));
    EXPECT_EQ(FindFogGrid(turned.data(), int32_t(turned.size())).lines, 0);
}

struct Case
{
    const char* name;
    // Alphas of a 3 x 4 grid (lines x per line), line by line; the colour is otherwise black.
    float alpha[12];
    std::vector<int32_t> indices;
};

TEST(FogOverlayTriangles, BuildsWhatTheColoursShow)
{
    const float f = 0.97f, h = 0.5f;
    const Case cases[] = {
        {"all fog: one quad", {f, f, f, f, f, f, f, f, f, f, f, f}, {0, 3, 11, 0, 11, 8}},
        {"all clear: nothing", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        // Vertex 5 half clear: the cells around it keep the grid's pairs, the last column's run of both lines
        // merges into one quad.
        {"a soft vertex",
         {f, f, f, f, f, h, f, f, f, f, f, f},
         {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 11, 2, 11, 10, 4, 5, 9, 4, 9, 8, 5, 6, 10, 5, 10, 9}},
        // Vertex 0 clear: the first cell's triangle away from it stays, the one through it too (it has fog);
        // the two lines' runs differ, so each keeps its own quad.
        {"a clear corner",
         {0, f, f, f, f, f, f, f, f, f, f, f},
         {0, 1, 5, 0, 5, 4, 1, 3, 7, 1, 7, 5, 4, 7, 11, 4, 11, 8}},
        // Fog only at vertex 1: the triangle of the first cell that misses it is left out.
        {"one fog vertex in the clear", {0, f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 5, 1, 2, 6, 1, 6, 5}},
    };
    const FogGrid grid{3, 4};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PE::Color colors[12];
        for (int32_t k = 0; k < 12; ++k)
            colors[k] = PE::Color::New(0, 0, 0, c.alpha[k]);
        std::vector<int32_t> indices(size_t(FogTriangleCapacity(grid)), -1);
        const int32_t count = BuildFogTriangles(grid, colors, indices.data());
        indices.resize(size_t(count));
        EXPECT_EQ(indices, c.indices);
    }
}
} // namespace GameFogOverlayTrianglesTests
