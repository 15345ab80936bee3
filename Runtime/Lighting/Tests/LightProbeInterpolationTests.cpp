/*
 * Checks the probe lookup on small cases solved by hand. FindTetrahedron walks from a starting
 * cell across the face with the negative weight until the position fits, while SolveOuterCell
 * slides a hull triangle along its rays until it meets the position. TriangleBarycentric weighs a
 * point on a triangle, and ValidateLightProbeTessellation refuses bad indices. The walk and the
 * validation use two joined inner cells, the outer solver a fixture with chosen coefficients.
 */
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"
#include "Runtime/Lighting/Tests/LightProbeTestCells.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"

#include <gtest/gtest.h>

// Finding a position's cell in the probe tessellation and the weights of its probes.
namespace
{
// Two inner cells sharing the face (1,0,0), (0,1,0), (0,0,1): cell 0 closes it with the origin, cell 1
// with (1,1,1).
LightProbeData TwoCells()
{
    LightProbeData probes;
    for (const Vector3f& p : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0),
                              Vector3f(1, 1, 1)})
        probes.positions.push_back(p);
    LightProbeTetrahedron inner = MakeInnerProbeCell(probes, 0, 1, 2, 3);
    LightProbeTetrahedron outer = MakeInnerProbeCell(probes, 0, 1, 2, 4);
    // neighbors[i] is the cell across the face opposite probe i, so slot 3 leads through the
    // shared face: from cell 0 to cell 1 here, and back to 0 by the line after the loop. The other
    // slots name cell 0 to hold a valid index.
    for (int i = 0; i < 4; ++i)
        inner.neighbors[i] = outer.neighbors[i] = i == 3 ? 1 : 0;
    outer.neighbors[3] = 0;
    probes.tetrahedra.push_back(inner);
    probes.tetrahedra.push_back(outer);
    return probes;
}

// An outer cell over the hull triangle (1,0,0), (0,0,1), (0,1,0), facing away from the origin, whose
// equation has the constant coefficients k.
struct OuterCellFixture
{
    Vector3f vertices[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    // The rays equal the vertices, so sliding by t scales the triangle by 1 + t and puts it in the
    // plane x + y + z = 1 + t.
    Vector3f rays[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    LightProbeTetrahedron cell;

    OuterCellFixture(int32_t form, float k0, float k1, float k2)
    {
        cell.indices[0] = 0;
        cell.indices[1] = 2;
        cell.indices[2] = 1;
        // A negative fourth index marks an outer cell and picks its equation: -1 a cubic, -2 and
        // -3 a quadratic.
        cell.indices[3] = form;
        cell.matrix.Get(0, 3) = k0;
        cell.matrix.Get(1, 3) = k1;
        cell.matrix.Get(2, 3) = k2;
    }
    float Solve(const Vector3f& position, float weights[4])
    {
        // Returns t. A negative t alone does not send a position back to the inner cells, since
        // the cubic with roots -3, -2 and -1 yields -1; weights[3] = -1 does.
        return SolveOuterCell(vertices, rays, position, cell, weights);
    }
};
} // namespace

TEST(LightProbeInterpolation, AnInnerCellGivesBarycentricWeightsAndTheWalkCrossesTheNegativeFace)
{
    LightProbeData probes = TwoCells();
    EXPECT_FLOAT_EQ(probes.tetrahedra[0].matrix.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(probes.tetrahedra[0].matrix.Get(0, 1), 0.0f);

    float weights[4];
    float t = 99.0f;
    // Goes in as the starting cell and comes out as the one found, so it is set back to 0 before
    // the later searches to make them walk.
    int32_t cell = 0;
    FindTetrahedron(probes, Vector3f(0.25f, 0.25f, 0.25f), cell, weights, t);
    EXPECT_EQ(cell, 0);
    for (float w : weights)
        EXPECT_FLOAT_EQ(w, 0.25f);
    EXPECT_EQ(t, 99.0f) << "inner cells leave t alone";

    // (1,1,1) weighs (1, 1, 1, -2) in cell 0: the walk moves across face 3 and ends on cell 1's vertex.
    cell = 0;
    FindTetrahedron(probes, Vector3f(1, 1, 1), cell, weights, t);
    EXPECT_EQ(cell, 1);
    EXPECT_NEAR(weights[3], 1.0f, 1e-5f);

    // A point inside cell 1 reached from cell 0: its weights rebuild the position.
    cell = 0;
    // The coordinates add up to 1.2, so cell 0's fourth weight is -0.2 and the walk crosses to
    // cell 1, where the weights are 0.4, 0.3, 0.2 and 0.1.
    const Vector3f inside(0.5f, 0.4f, 0.3f);
    FindTetrahedron(probes, inside, cell, weights, t);
    ASSERT_EQ(cell, 1);
    Vector3f rebuilt(0, 0, 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(weights[i], 0.0f);
        rebuilt += probes.positions[size_t(probes.tetrahedra[1].indices[i])] * weights[i];
    }
    EXPECT_NEAR(rebuilt.x, inside.x, 1e-5f);
    EXPECT_NEAR(rebuilt.y, inside.y, 1e-5f);
    EXPECT_NEAR(rebuilt.z, inside.z, 1e-5f);
}

TEST(LightProbeInterpolation, AStaleStartingCellIsReplacedByTheFirst)
{
    LightProbeData probes = TwoCells();
    // With two cells, 2 is the first index out of range. In cell 0 the fourth weight is 1 - 3 *
    // 0.1 = 0.7.
    for (int32_t start : {-5, 2, 1000})
    {
        float weights[4];
        float t = 0;
        int32_t cell = start;
        FindTetrahedron(probes, Vector3f(0.1f, 0.1f, 0.1f), cell, weights, t);
        EXPECT_EQ(cell, 0) << start;
        EXPECT_FLOAT_EQ(weights[3], 0.7f) << start;
    }
}

TEST(LightProbeInterpolation, AnOuterCellSendsInnerPositionsBackAndWeighsOuterOnesOnItsSlidTriangle)
{
    OuterCellFixture fixture(-2, 0, 1, -1);
    float weights[4];
    // The origin side of the hull triangle.
    EXPECT_LT(fixture.Solve(Vector3f(0.1f, 0.1f, 0.1f), weights), 0.0f);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], 0.0f);
    EXPECT_EQ(weights[3], -1.0f);

    // k1 t + k2 = 0 gives t = 1: the triangle slides out to (2,0,0), (0,0,2), (0,2,0).
    EXPECT_FLOAT_EQ(fixture.Solve(Vector3f(1, 0.5f, 0.5f), weights), 1.0f);
    // The coordinates sum to 2, which matches 1 + t, and dividing them by 2 gives the weights.
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.25f);
    EXPECT_FLOAT_EQ(weights[2], 0.25f);
    EXPECT_EQ(weights[3], 0.0f);
}

TEST(LightProbeInterpolation, OuterCellEquationsPickTheirRoot)
{
    // The cubic is t^3 + k0 t^2 + k1 t + k2 and the quadratic k0 t^2 + k1 t + k2. In the first row
    // k0 = -(-2 + 0.5 + 3) = -1.5. Where no root exists, t falls back to 0.
    const struct
    {
        const char* what;
        int32_t form;
        float k0, k1, k2;
        float t;
    } cases[] = {
        {"cubic, roots -2, 0.5, 3: the least one not below 0", -1, -1.5f, -5.5f, 3.0f, 0.5f},
        {"cubic, roots -3, -2, -1: the largest", -1, 6.0f, 11.0f, 6.0f, -1.0f},
        {"cubic with one real root", -1, 0.0f, 0.0f, -8.0f, 2.0f},
        {"quadratic without its square term", -2, 0.0f, 2.0f, -4.0f, 2.0f},
        {"quadratic without leading coefficients", -3, 0.0f, 0.0f, -4.0f, 0.0f},
        {"quadratic", -2, 1.0f, 0.0f, -4.0f, 2.0f},
        {"quadratic without a real root", -2, 1.0f, 0.0f, 4.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        OuterCellFixture fixture(c.form, c.k0, c.k1, c.k2);
        float weights[4];
        EXPECT_NEAR(fixture.Solve(Vector3f(1, 1, 1), weights), c.t, 1e-5f) << c.what;
        EXPECT_EQ(weights[3], 0.0f) << c.what;
    }
}

TEST(LightProbeInterpolation, TriangleBarycentricProjectsOntoTheLargestPlane)
{
    const struct
    {
        Vector3f a, b, c, p;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.25f, 0.25f, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0.25f, 0.25f)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0.25f, 0, 0.25f)},
        // Reversed winding.
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0.25f, 0.25f, 0)},
    };
    for (const auto& c : cases)
    {
        // Each triangle lies in one axis plane and has no area in the other two, so the wrong
        // projection would leave nothing to divide by. Reversed winding flips the signs of part
        // and whole alike, and the ratios stay.
        const Vector3f uvw = TriangleBarycentric(c.a, c.b, c.c, c.p);
        EXPECT_FLOAT_EQ(uvw.x, 0.5f);
        EXPECT_FLOAT_EQ(uvw.y, 0.25f);
        EXPECT_FLOAT_EQ(uvw.z, 0.25f);
    }
}

TEST(LightProbeInterpolation, TessellationsNamingMissingProbesOrCellsAreRefused)
{
    EXPECT_TRUE(ValidateLightProbeTessellation(TwoCells()));
    const struct
    {
        const char* what;
        void (*damage)(LightProbeData&);
    } cases[] = {
        {"probe index past the positions", [](LightProbeData& p) { p.tetrahedra[1].indices[3] = 5; }},
        {"negative probe index", [](LightProbeData& p) { p.tetrahedra[0].indices[0] = -1; }},
        {"neighbour past the cells", [](LightProbeData& p) { p.tetrahedra[0].neighbors[3] = 2; }},
        {"negative neighbour", [](LightProbeData& p) { p.tetrahedra[1].neighbors[1] = -1; }},
        {"outer cell without hull rays", [](LightProbeData& p) { p.tetrahedra[1].indices[3] = -1; }},
    };
    for (const auto& c : cases)
    {
        // A fresh copy per row makes the refusal come from that row's damage alone. With 5 probes
        // and 2 cells, 5 and 2 are the first indices past the end. The last row turns cell 1 into
        // an outer cell, for which TwoCells supplies no rays.
        LightProbeData probes = TwoCells();
        c.damage(probes);
        EXPECT_FALSE(ValidateLightProbeTessellation(probes)) << c.what;
    }
}
