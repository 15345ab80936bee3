#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Lighting/Lines/LineGeometry.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/Lighting/Lines/LinePoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Lines lying in the xy plane (local alignment) so that every side is the segment's direction turned
// clockwise: a line along +x has its v = 0 edge at +y.
class LineGeometryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        parameters = LineParameters::Create(kMemRenderer);
        parameters->alignment = 1;
        identity.SetIdentity();
    }
    void TearDown() override { parameters->Release(); }

    template <class Vertex>
    std::vector<Vertex> Build(const std::vector<Vector3f>& positions, bool closed = false,
                              const Matrix4x4f* fromLine = nullptr)
    {
        // Room for twice the vertices: what lies past the reserved count must stay untouched.
        const size_t reserved = closed ? 64 : GetLineGeometryVertexCount(*parameters, positions.size());
        std::vector<uint8_t> memory(2 * reserved * sizeof(Vertex), 0xAB);
        uint8_t* out = memory.data();
        BuildLineGeometry(out, *parameters, identity, fromLine != nullptr ? *fromLine : identity, positions.data(),
                          positions.size(), closed);
        const size_t written = size_t(out - memory.data());
        EXPECT_EQ(written % sizeof(Vertex), 0u);
        if (!closed)
        {
            EXPECT_EQ(written, reserved * sizeof(Vertex));
            for (size_t i = written; i < memory.size(); ++i)
                EXPECT_EQ(memory[i], 0xAB) << "written past the reserved vertices at byte " << i;
        }
        std::vector<Vertex> vertices(written / sizeof(Vertex));
        std::memcpy(vertices.data(), memory.data(), written);
        return vertices;
    }
    std::vector<LineVertex> Build(const std::vector<Vector3f>& positions, bool closed = false)
    {
        return Build<LineVertex>(positions, closed);
    }

    LineParameters* parameters = nullptr;
    Matrix4x4f identity;
};

void ExpectAt(const LineVertex& vertex, float x, float y, float v, const char* what)
{
    EXPECT_NEAR(vertex.position[0], x, 1e-5f) << what;
    EXPECT_NEAR(vertex.position[1], y, 1e-5f) << what;
    EXPECT_FLOAT_EQ(vertex.uv[1], v) << what;
}

std::vector<Vector3f> Straight(int count)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(float(i), 0, 0));
    return positions;
}
} // namespace

TEST_F(LineGeometryTest, TwoStationsMakeOneQuadAcrossTheirSegment)
{
    const std::vector<LineVertex> vertices = Build({Vector3f(0, 0, 0), Vector3f(2, 0, 0)});
    ASSERT_EQ(vertices.size(), 4u);
    ExpectAt(vertices[0], 0, -0.5f, 1, "start, -side");
    ExpectAt(vertices[1], 0, 0.5f, 0, "start, +side");
    ExpectAt(vertices[2], 2, -0.5f, 1, "end, -side");
    ExpectAt(vertices[3], 2, 0.5f, 0, "end, +side");
    EXPECT_EQ(vertices[0].uv[0], 0.0f);
    EXPECT_EQ(vertices[3].uv[0], 1.0f);
    // White from the default gradient, z carried through.
    EXPECT_EQ(vertices[2].color, ColorRGBA8(255, 255, 255, 255));
    EXPECT_EQ(vertices[2].position[2], 0.0f);
}

TEST_F(LineGeometryTest, TextureModesLayUAlongTheLine)
{
    struct
    {
        int mode;
        float u[5];
    } cases[] = {
        {0, {0, 0.25f, 0.5f, 0.75f, 1}},
        {1, {0, 1, 2, 3, 4}},
        {2, {0, 0.25f, 0.5f, 0.75f, 1}},
        {3, {0, 1, 2, 3, 4}},
        // Unknown modes stretch like mode 0.
        {7, {0, 0.25f, 0.5f, 0.75f, 1}},
    };
    for (const auto& c : cases)
    {
        parameters->textureMode = c.mode;
        const std::vector<LineVertex> vertices = Build(Straight(5));
        ASSERT_EQ(vertices.size(), 10u);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ(vertices[2 * i].uv[0], c.u[i]) << "mode " << c.mode << " station " << i;
            EXPECT_FLOAT_EQ(vertices[2 * i + 1].uv[0], c.u[i]) << "mode " << c.mode << " station " << i;
        }
    }

    // Modes 0 and 1 follow the distance, modes 2 and 3 the station index.
    const std::vector<Vector3f> uneven = {Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(4, 0, 0)};
    parameters->textureMode = 0;
    EXPECT_FLOAT_EQ(Build(uneven)[2].uv[0], 0.75f);
    parameters->textureMode = 2;
    EXPECT_FLOAT_EQ(Build(uneven)[2].uv[0], 0.5f);
}

TEST_F(LineGeometryTest, WidthAndColourFollowTheCurveAndGradient)
{
    parameters->widthMultiplier = 4.0f;
    parameters->SetFromStartAndEndWidth(2.0f, 0.5f);
    const Gradient::ColorKey keys[2] = {{ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    parameters->colorGradient.SetColorKeys(keys, 2);
    const std::vector<LineVertex> vertices = Build(Straight(3));
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_NEAR(vertices[1].position[1] - vertices[0].position[1], 2.0f, 1e-5f);
    EXPECT_NEAR(vertices[5].position[1] - vertices[4].position[1], 0.5f, 1e-5f);
    EXPECT_EQ(vertices[0].color, ColorRGBA8(255, 0, 0, 255));
    EXPECT_EQ(vertices[2].color, ColorRGBA8(128, 0, 128, 255));
    EXPECT_EQ(vertices[4].color, ColorRGBA8(0, 0, 255, 255));
}

// Inner stations without corner vertices take the mitre of the two segments meeting there.
TEST_F(LineGeometryTest, JointsAreMitredAndBounded)
{
    // Straight on: the middle pair lies exactly like the ends.
    std::vector<LineVertex> vertices = Build(Straight(3));
    ExpectAt(vertices[2], 1, -0.5f, 1, "straight joint, v = 1 edge");
    ExpectAt(vertices[3], 1, 0.5f, 0, "straight joint, v = 0 edge");

    // A right-angle turn: sqrt(2) half widths along the bisector, on the same side as the ends' v = 1.
    vertices = Build({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0)});
    ExpectAt(vertices[2], 2.5f, -0.5f, 1, "right angle, outer corner");
    ExpectAt(vertices[3], 1.5f, 0.5f, 0, "right angle, inner corner");
    ExpectAt(vertices[4], 2.5f, 2, 1, "after the turn, v = 1 edge");

    // Turning back on itself: the plain side of the incoming segment.
    vertices = Build({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 0)});
    ExpectAt(vertices[2], 2, -0.5f, 1, "reversal");
    ExpectAt(vertices[3], 2, 0.5f, 0, "reversal");

    // A very sharp joint: the mitre is cut to four half widths.
    vertices = Build({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0.2f, 0)});
    const float dx = vertices[2].position[0] - 2.0f, dy = vertices[2].position[1];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 4.0f * 0.5f, 1e-4f);
    EXPECT_GT(dx, 0.0f) << "the cut mitre still points out of the joint";
}

TEST_F(LineGeometryTest, CornersAndCapsAddTheirVertexPairs)
{
    parameters->numCapVertices = 3;
    parameters->numCornerVertices = 2;
    const std::vector<Vector3f> zigzag = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(4, 2, 0),
                                          Vector3f(4, 4, 0)};
    EXPECT_EQ(GetLineGeometryVertexCount(*parameters, zigzag.size()), 42u);
    const std::vector<LineVertex> vertices = Build(zigzag);
    ASSERT_EQ(vertices.size(), 42u);

    // The start cap sweeps half a circle of radius h around the first station from v = 0 to v = 1, its
    // centre at v = 0.5, then the station's own pair follows.
    for (int k = 0; k <= 4; ++k)
    {
        const LineVertex& rim = vertices[2 * k];
        const LineVertex& centre = vertices[2 * k + 1];
        EXPECT_NEAR(std::hypot(rim.position[0], rim.position[1]), 0.5f, 1e-5f) << k;
        EXPECT_FLOAT_EQ(rim.uv[1], k / 4.0f) << k;
        ExpectAt(centre, 0, 0, 0.5f, "cap centre");
    }
    ExpectAt(vertices[0], 0, 0.5f, 0, "cap starts on the +side edge");
    ExpectAt(vertices[8], 0, -0.5f, 1, "cap ends on the -side edge");
    EXPECT_LT(vertices[4].position[0], 0.0f) << "the start cap bulges backwards";
    ExpectAt(vertices[10], 0, -0.5f, 1, "first station's pair");

    // Each corner: three pairs around a pivot inside the turn, rims a full width away from it.
    for (int k = 0; k < 3; ++k)
    {
        const LineVertex& a = vertices[12 + 2 * k];
        const LineVertex& b = vertices[13 + 2 * k];
        EXPECT_NEAR(std::hypot(a.position[0] - b.position[0], a.position[1] - b.position[1]), 1.0f, 1e-4f) << k;
    }
    // The end cap closes the stream around the last station.
    const LineVertex& last = vertices[41];
    EXPECT_NEAR(std::hypot(last.position[0] - 4.0f, last.position[1] - 4.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(vertices[40].uv[1], 0.5f);
}

TEST_F(LineGeometryTest, CoincidentStationsFallBackToAFixedDirection)
{
    const std::vector<LineVertex> vertices = Build({Vector3f(2, 2, 0), Vector3f(2, 2, 0), Vector3f(2, 2, 0)});
    ASSERT_EQ(vertices.size(), 6u);
    for (size_t i = 0; i < vertices.size(); i += 2)
    {
        // Side (0, -1) from the direction (1, 0): the v = 1 vertex above the point, u and t at 0.
        ExpectAt(vertices[i], 2, 2.5f, 1, "coincident");
        EXPECT_EQ(vertices[i].uv[0], 0.0f) << i;
        EXPECT_TRUE(std::isfinite(vertices[i + 1].position[0])) << i;
    }
}

TEST_F(LineGeometryTest, ClosedLinesReturnToTheirFirstPosition)
{
    // The caller repeats the first position at the end; every station is a mitred joint.
    const std::vector<LineVertex> vertices = Build(
        {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 0)}, true);
    ASSERT_EQ(vertices.size(), 10u);
    for (int k : {0, 1})
    {
        EXPECT_EQ(vertices[k].position[0], vertices[8 + k].position[0]);
        EXPECT_EQ(vertices[k].position[1], vertices[8 + k].position[1]);
    }
    ExpectAt(vertices[0], -0.5f, -0.5f, 1, "first corner, outside");
    ExpectAt(vertices[1], 0.5f, 0.5f, 0, "first corner, inside");
    ExpectAt(vertices[2], 2.5f, -0.5f, 1, "second corner, outside");
    EXPECT_FLOAT_EQ(vertices[0].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(vertices[8].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(vertices[4].uv[0], 0.5f);
}

TEST_F(LineGeometryTest, LitVerticesCarryTheLineSpaceNormalAndTangent)
{
    parameters->generateLightingData = true;
    Matrix4x4f up;
    up.SetTranslate(Vector3f(0, 0, 5));
    const std::vector<LitLineVertex> vertices = Build<LitLineVertex>(Straight(2), false, &up);
    ASSERT_EQ(vertices.size(), 4u);
    for (const LitLineVertex& vertex : vertices)
    {
        EXPECT_EQ(vertex.position[2], 5.0f);
        EXPECT_EQ(vertex.normal[2], 1.0f);
        EXPECT_EQ(vertex.tangent[0], 1.0f);
        EXPECT_EQ(vertex.tangent[1], 0.0f);
        EXPECT_EQ(vertex.tangent[3], 1.0f);
        EXPECT_EQ(vertex.color, ColorRGBA8(255, 255, 255, 255));
    }
    EXPECT_NEAR(vertices[1].position[1], 0.5f, 1e-6f);
    EXPECT_EQ(vertices[3].uv[0], 1.0f);
}
