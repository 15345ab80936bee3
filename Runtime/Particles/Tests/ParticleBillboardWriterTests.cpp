#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Particles at given positions with size 2, no rotation, alive, each its own colour.
struct BillboardFixture
{
    ParticleBuffer buffer;
    std::vector<ColorRGBA8> colors;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    ParticleRenderScratch scratch;

    explicit BillboardFixture(const std::vector<Vector3f>& positions)
    {
        EXPECT_TRUE(buffer.Resize(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i)
        {
            buffer.position.x[i] = positions[i].x;
            buffer.position.y[i] = positions[i].y;
            buffer.position.z[i] = positions[i].z;
            buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0;
            buffer.rotation.z[i] = 0;
            buffer.birthSize.x[i] = 2;
            buffer.agePercent[i] = 10;
            buffer.invStartLifetime[i] = 1;
            buffer.particleSeed[i] = uint32_t(i);
            colors.push_back(ColorRGBA8(uint8_t(10 * i), 20, 30, 255));
        }
        data.viewMatrix.SetIdentity();
        data.cameraToWorld.SetIdentity();
        data.particleToWorld.SetIdentity();
        data.systemRotation.SetIdentity();
        scratch.colors = colors.data();
    }

    std::vector<ParticleQuadVertex> WriteFixed()
    {
        std::vector<ParticleQuadVertex> out(4 * buffer.GetParticleCount());
        EXPECT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(out.data()), data, settings, buffer,
                                        scratch, buffer.GetParticleCount()));
        return out;
    }
};

void ExpectPosition(const ParticleQuadVertex& v, const Vector3f& p)
{
    EXPECT_NEAR(v.position[0], p.x, 1e-5f);
    EXPECT_NEAR(v.position[1], p.y, 1e-5f);
    EXPECT_NEAR(v.position[2], p.z, 1e-5f);
}

// 90 degrees about z: x goes to y, y to -x.
Matrix4x4f QuarterTurnZ()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0;
    m.Get(1, 0) = 1;
    m.Get(0, 1) = -1;
    m.Get(1, 1) = 0;
    return m;
}
} // namespace

TEST(ParticleBillboardWriter, SineAndCosineFollowTheLibrary)
{
    for (float a = -20.0f; a <= 20.0f; a += 0.37f)
    {
        float s, c;
        ParticleSinCos(a, s, c);
        EXPECT_NEAR(s, std::sin(a), 2e-5f) << a;
        EXPECT_NEAR(c, std::cos(a), 2e-5f) << a;
    }
}

TEST(ParticleBillboardWriter, CornersUVsColoursAndNormals)
{
    BillboardFixture f({{1, 2, 3}, {0, 0, 0}});
    f.data.normalFacing = Vector3f(0, 0, -1);
    std::vector<ParticleQuadVertex> v = f.WriteFixed();
    ExpectPosition(v[0], {0, 3, 3});
    ExpectPosition(v[1], {2, 3, 3});
    ExpectPosition(v[2], {2, 1, 3});
    ExpectPosition(v[3], {0, 1, 3});
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[k].uv[0], uvs[k][0]);
        EXPECT_EQ(v[k].uv[1], uvs[k][1]);
        EXPECT_EQ(v[k].normal[2], -1.0f);
        EXPECT_EQ(std::memcmp(&v[k].color, &f.colors[0], 4), 0);
    }
    EXPECT_EQ(std::memcmp(&v[4].color, &f.colors[1], 4), 0);

    // Spread normals point out through the corners.
    f.data.normalFacing = Vector3f(0, 0, 0);
    f.data.normalSpread = 1;
    v = f.WriteFixed();
    EXPECT_NEAR(v[0].normal[0], -0.70710677f, 1e-5f);
    EXPECT_NEAR(v[0].normal[1], 0.70710677f, 1e-5f);
    EXPECT_NEAR(v[2].normal[0], 0.70710677f, 1e-5f);
    EXPECT_NEAR(v[2].normal[1], -0.70710677f, 1e-5f);

    // A quarter turn of the particle moves corner 0 to where corner 1 was.
    f.buffer.rotation.z[0] = 1.5707964f;
    v = f.WriteFixed();
    ExpectPosition(v[0], {2, 3, 3});
    ExpectPosition(v[1], {2, 1, 3});
}

// A locally simulated system's particles are carried into the world by its transform, in both layouts;
// the billboard stays facing the camera, unturned by the system.
TEST(ParticleBillboardWriter, LocalParticlesAreCarriedIntoTheWorld)
{
    BillboardFixture f({{1, 2, 3}});
    f.data.particleToWorld = QuarterTurnZ();
    f.data.particleToWorld.Get(0, 3) = 10;
    // (1, 2, 3) turned a quarter about z is (-2, 1, 3); moved by 10 along x, (8, 1, 3).
    const std::vector<ParticleQuadVertex> v = f.WriteFixed();
    ExpectPosition(v[0], {7, 2, 3});
    ExpectPosition(v[2], {9, 0, 3});

    f.settings.useCustomVertexStreams = true;
    f.settings.vertexStride = 12;
    f.settings.customStride = 0;
    f.settings.streams[0] = kParticleStreamPosition;
    f.settings.streams[1] = kParticleStreamListEnd;
    std::vector<float> custom(4 * 3);
    ASSERT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(custom.data()), f.data, f.settings, f.buffer,
                                    f.scratch, 1));
    EXPECT_NEAR(custom[0], 7.0f, 1e-5f);
    EXPECT_NEAR(custom[1], 2.0f, 1e-5f);
    EXPECT_NEAR(custom[6], 9.0f, 1e-5f);
    EXPECT_NEAR(custom[7], 0.0f, 1e-5f);
}

TEST(ParticleBillboardWriter, AlignmentChoosesTheFrame)
{
    struct Case
    {
        int alignment;
        Vector3f corner0;
    } cases[] = {
        {0, {-1, -1, 0}}, // the camera's axes, turned a quarter about z
        {1, {-1, 1, 0}},  // world axes whatever the camera
        {2, {1, -1, 0}},  // the system's rotation: a half turn
        {7, {-1, -1, 0}}, // unknown values align to the view
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        BillboardFixture f({{0, 0, 0}});
        f.data.cameraToWorld = QuarterTurnZ();
        f.data.systemRotation.SetIdentity();
        f.data.systemRotation.Get(0, 0) = -1;
        f.data.systemRotation.Get(1, 1) = -1;
        f.settings.renderAlignment = c.alignment;
        ExpectPosition(f.WriteFixed()[0], c.corner0);
    }

    // The system scale multiplies the frame's rows in the order x, z, y.
    BillboardFixture f({{0, 0, 0}});
    f.settings.renderAlignment = 1;
    f.data.systemScale = Vector3f(2, 3, 4);
    ExpectPosition(f.WriteFixed()[0], {-2, 4, 0});
}

TEST(ParticleBillboardWriter, SizeLimitsDeathAndDrawOrder)
{
    BillboardFixture f({{0, 0, 0}, {5, 0, 0}});
    // At most 0.5 across: half size 0.25.
    f.data.maxSizeOffset = 0.5f;
    std::vector<ParticleQuadVertex> v = f.WriteFixed();
    ExpectPosition(v[0], {-0.25f, 0.25f, 0});
    // At least 4 across at depth 2 (slope 2): half size 2.
    f.data.maxSizeOffset = -1;
    f.data.minSizeSlope = 2;
    f.data.depthRow[3] = 2;
    v = f.WriteFixed();
    ExpectPosition(v[0], {-2, 2, 0});

    f.data.minSizeSlope = 0;
    f.buffer.agePercent[1] = 100;
    const ParticleSortRecord order[2] = {{1, 0}, {0, 0}};
    f.scratch.order = order;
    v = f.WriteFixed();
    for (int k = 0; k < 4; ++k)
        ExpectPosition(v[k], {5, 0, 0});
    ExpectPosition(v[4], {-1, 1, 0});
    EXPECT_EQ(std::memcmp(&v[0].color, &f.colors[1], 4), 0) << "colours follow the draw order";
}

TEST(ParticleBillboardWriter, CustomLayoutCopiesTheRecords)
{
    BillboardFixture f({{1, 2, 3}, {4, 5, 6}});
    f.buffer.velocity.x[1] = 3;
    f.buffer.moduleVelocity.y[1] = 4;
    const uint8_t streams[] = {0, 3, 10, 11, 4, 20, 2};
    std::memset(f.settings.streams, kParticleStreamListEnd, sizeof(f.settings.streams));
    std::memcpy(f.settings.streams, streams, sizeof(streams));
    f.settings.useCustomVertexStreams = true;
    ParticleVertexLayout layout;
    BuildParticleVertexLayout(f.settings.streams, layout);
    f.settings.vertexStride = layout.stride;
    f.settings.customStride = layout.packedSize;
    ASSERT_EQ(layout.stride, 12 + 4 + 12 + 4 + 8 + 4 + 16);

    std::vector<float> out(2 * 4 * layout.stride / 4, -7.0f);
    ASSERT_TRUE(WriteFastBillboards(reinterpret_cast<uint8_t*>(out.data()), f.data, f.settings, f.buffer,
                                    f.scratch, 2));
    const size_t floats = layout.stride / 4;
    for (int k = 0; k < 4; ++k)
    {
        const float* v = out.data() + (4 + k) * floats;
        SCOPED_TRACE(k);
        EXPECT_EQ(std::memcmp(&v[3], &f.colors[1], 4), 0);
        EXPECT_EQ(v[4], 4.0f);
        EXPECT_EQ(v[6], 6.0f) << "centre";
        EXPECT_EQ(v[7], float(k)) << "vertex index";
        EXPECT_EQ(v[8], k == 1 || k == 2 ? 1.0f : 0.0f) << "first coordinate set";
        EXPECT_EQ(v[10], 5.0f) << "speed";
        EXPECT_NEAR(v[11], 1.0f, 1e-6f) << "tangent along the top edge";
        EXPECT_EQ(v[12], 0.0f);
        EXPECT_EQ(v[14], -1.0f);
    }
    EXPECT_NEAR(out[4 * floats + 0], 3.0f, 1e-5f);
    EXPECT_NEAR(out[4 * floats + 1], 6.0f, 1e-5f);
}
