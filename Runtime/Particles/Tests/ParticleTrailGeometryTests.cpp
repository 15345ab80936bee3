#include "Runtime/Lighting/Lines/LinePoints.h"
#include "Runtime/Particles/Rendering/ParticleTrailGeometry.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Particles in front of an identity camera with the given histories (newest last), size 1.
struct TrailGeometryCase : ModuleTestParticles
{
    explicit TrailGeometryCase(const std::vector<std::vector<Vector3f>>& histories)
        : ModuleTestParticles(histories.size())
    {
        EXPECT_TRUE(buffer.SetHasTrailHistory(true));
        ParticleTrailPointBuffer& t = buffer.trailHistory;
        for (size_t i = 0; i < histories.size(); ++i)
        {
            buffer.birthSize.x[i] = 1.0f;
            SetVector(buffer.position, i, Vector3f(0, 0, -5));
            buffer.color[i] = ColorRGBA8(255, 255, 255, 255);
            while (histories[i].size() > t.GetPointsPerParticle())
                EXPECT_TRUE(t.Resize(buffer.GetCapacity(), int64_t(2 * t.GetPointsPerParticle())));
            for (const Vector3f& p : histories[i])
            {
                t.head[i] = (t.head[i] + 1) % t.GetPointsPerParticle();
                t.PointAt(i, t.head[i]) = ParticleTrailPointBuffer::Point{p.x, p.y, p.z, 0};
                ++t.count[i];
            }
        }
        t.RecountVertices();
        job.buffer = &buffer;
        job.modules = &modules;
        job.toView.SetIdentity();
        job.inverseView.SetIdentity();
        job.localToWorld.SetIdentity();
    }
    // Writes into a block of exactly the count the buffer keeps, so a longer write is caught.
    uint64_t Write()
    {
        bytes.assign(size_t(buffer.trailHistory.GetVertexCount()) * ParticleTrailStride(job.lightingData), 0);
        return WriteParticleTrails(job, bytes.data());
    }
    const LineVertex& Vertex(size_t k) const { return reinterpret_cast<const LineVertex*>(bytes.data())[k]; }
    Vector3f Position(size_t k) const
    {
        const LineVertex& v = Vertex(k);
        return Vector3f(v.position[0], v.position[1], v.position[2]);
    }
    // The ribbon's width at the pair of vertices a, b.
    float Width(size_t a, size_t b) const { return Magnitude(Position(a) - Position(b)); }

    ParticleSystemModules modules;
    ParticleTrailJobData job;
    std::vector<uint8_t> bytes;
};
} // namespace

TEST(ParticleTrailGeometry, OneHistoryPointWritesTheHeadTwiceThenTheLastPointTwice)
{
    TrailGeometryCase c({{Vector3f(1, 0, -5)}});
    ASSERT_EQ(c.Write(), 6u);
    const struct
    {
        Vector3f position;
        float u, v;
    } expected[] = {
        {{0, 0.5f, -5}, 0, 1}, {{0, 0.5f, -5}, 0, 1}, {{0, -0.5f, -5}, 0, 0},
        {{1, 0.5f, -5}, 1, 1}, {{1, -0.5f, -5}, 1, 0}, {{1, -0.5f, -5}, 1, 0},
    };
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_VECTOR_NEAR(expected[k].position, c.Position(k), 1e-5f) << k;
        EXPECT_FLOAT_EQ(c.Vertex(k).uv[0], expected[k].u) << k;
        EXPECT_EQ(c.Vertex(k).uv[1], expected[k].v) << k;
        EXPECT_EQ(c.Vertex(k).color, ColorRGBA8(255, 255, 255, 255)) << k;
    }
}

// Repeat per segment: u counts the points while the curves run from 0 to 1; the width ramp shows where
// they were sampled.
TEST(ParticleTrailGeometry, TextureModesPlaceUAndTheCurveTimeAlongTheTrail)
{
    const std::vector<Vector3f> history = {Vector3f(4, 0, -5), Vector3f(3, 0, -5), Vector3f(2, 0, -5),
                                           Vector3f(1, 0, -5)};
    struct Case
    {
        int mode;
        float u[5];
    };
    // The points are one unit apart, so the stretch and tile modes agree with the per-segment ones.
    const Case cases[] = {{3, {0, 1, 2, 3, 4}}, {2, {0, 0.25f, 0.5f, 0.75f, 1}}, {0, {0, 0.25f, 0.5f, 0.75f, 1}},
                          {1, {0, 1, 2, 3, 4}}};
    for (const Case& mode : cases)
    {
        SCOPED_TRACE(mode.mode);
        TrailGeometryCase c({history});
        c.modules.trail.textureMode = mode.mode;
        c.modules.trail.widthOverTrail.Init(kMinMaxCurveCurve, 1.0f);
        c.modules.trail.widthOverTrail.GetMaxCurve() = MakeTestCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
        c.modules.trail.widthOverTrail.UpdateOptimized();
        ASSERT_EQ(c.Write(), 12u);
        // Head 0..2, inner points two each, the last point 9..11.
        const size_t first[5] = {1, 3, 5, 7, 9};
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_FLOAT_EQ(c.Vertex(first[k]).uv[0], mode.u[k]) << k;
            EXPECT_NEAR(c.Width(first[k], first[k] + 1), 0.25f * float(k), 1e-5f) << k;
        }
    }
}

TEST(ParticleTrailGeometry, WidthsScaleByTheEmitterAndByTheParticleSizeWhenAsked)
{
    struct Case
    {
        const char* name;
        bool sizeAffectsWidth, threeD, mesh;
        float expected;
    };
    const Case cases[] = {
        {"size ignored, emitter scale 2", false, false, false, 2.0f},
        {"size x times the scale", true, false, false, 2.0f * 3.0f},
        {"3D sizes on billboards: sqrt(x y)", true, true, false, 2.0f * std::sqrt(3.0f * 12.0f)},
        {"3D sizes on meshes: cbrt(x y z)", true, true, true, 2.0f * std::cbrt(3.0f * 12.0f * 6.0f)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        TrailGeometryCase c({{Vector3f(1, 0, -5)}});
        ASSERT_TRUE(c.buffer.SetHas3DSize(k.threeD));
        if (k.threeD)
            c.SetVector(c.buffer.birthSize, 0, Vector3f(3, 12, 6));
        else
            c.buffer.birthSize.x[0] = 3;
        c.job.emitterScale = Vector3f(2, 2, 2);
        c.job.sizeAffectsWidth = k.sizeAffectsWidth;
        c.job.meshMode = k.mesh;
        ASSERT_EQ(c.Write(), 6u);
        EXPECT_NEAR(c.Width(1, 2), k.expected, 1e-4f);
        EXPECT_NEAR(c.Width(3, 4), k.expected, 1e-4f);
    }
}

// A world trail of a local system starts at the particle carried into the world, and after the particle
// died at the last point it recorded.
TEST(ParticleTrailGeometry, AWorldTrailDrawsFromItsLastPointAfterDeath)
{
    for (bool dead : {false, true})
    {
        SCOPED_TRACE(dead);
        TrailGeometryCase c({{Vector3f(20, 0, -5), Vector3f(11, 0, -5)}});
        c.job.worldTrailWithLocalSimulation = true;
        c.job.localToWorld.SetTranslate(Vector3f(10, 0, 0));
        if (dead)
            c.buffer.agePercent[0] = ParticleDeadAgePercent();
        ASSERT_EQ(c.Write(), 8u);
        EXPECT_NEAR(c.Position(0).x, dead ? 11.0f : 10.0f, 1e-5f);
        EXPECT_NEAR(c.Position(7).x, 20.0f, 1e-5f);
    }
}

TEST(ParticleTrailGeometry, LightingDataAddsTheCameraNormalAndTangents)
{
    TrailGeometryCase c({{Vector3f(1, 0, -5)}});
    c.job.lightingData = true;
    ASSERT_EQ(c.Write(), 6u);
    ASSERT_EQ(c.bytes.size(), 6u * 52u);
    for (size_t k = 0; k < 6; ++k)
    {
        const LitLineVertex& v = reinterpret_cast<const LitLineVertex*>(c.bytes.data())[k];
        EXPECT_EQ(v.normal[2], 1.0f) << "the camera's back axis";
        // The side is (0, 1): the tangent is the first column times 1.
        EXPECT_NEAR(v.tangent[0], 1.0f, 1e-6f) << k;
        EXPECT_EQ(v.tangent[3], 1.0f);
    }
}

// Through the system: after deaths, compaction and script emission the job writes exactly the count the
// trail module left in the buffer.
TEST(ParticleTrailGeometry, TheJobWritesTheCountTheTrailModuleKept)
{
    ModuleTestSystem s;
    s.Modules().trail.enabled = true;
    s.Modules().trail.minVertexDistance = 0.0f;
    s.Modules().initial.startSpeed.Init(kMinMaxCurveConstant, 1.0f);
    s.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 0.4f);
    s.Modules().shape.enabled = true;
    s.system->Emit(7);
    for (int frame = 0; frame < 10; ++frame)
    {
        SCOPED_TRACE(frame);
        s.StepOnce(0.05f);
        if (frame == 2)
            s.system->Emit(4);
        ParticleTrailJobData job;
        job.buffer = &s.Buffer();
        job.modules = &s.Modules();
        job.toView.SetIdentity();
        job.toView.SetTranslate(Vector3f(0, 0, -10));
        InvertMatrix4x4Full(job.toView, job.inverseView);
        job.localToWorld.SetIdentity();
        std::vector<uint8_t> bytes(size_t(s.Buffer().trailHistory.GetVertexCount()) * 24);
        EXPECT_EQ(WriteParticleTrails(job, bytes.data()), s.Buffer().trailHistory.GetVertexCount());
    }
}
