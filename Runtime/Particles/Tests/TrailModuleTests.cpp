/*
 * Checks how moving particles leave points in per-particle rings and how the vertex total that
 * follows from them is kept. The first tests drive the module's update directly over a small
 * buffer whose positions they set by hand, one works on the ring storage alone, and the last runs
 * a whole system so that deaths and script emission take part. They rest on one rule: a particle
 * with n points needs 2n + 4 vertices and a particle with none needs none.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/TrailModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Particles with rings, stepped through the trail update alone; lifetime 2 s, local simulation.
struct TrailParticles : ModuleTestParticles
{
    explicit TrailParticles(size_t n) : ModuleTestParticles(n)
    {
        // The update writes into the rings, so they must exist before the first step.
        EXPECT_TRUE(buffer.SetHasTrailHistory(true));
        settings.moveWithTransform = kLocalSpace;
        state.localToWorld.SetIdentity();
        context.settings = &settings;
        context.state = &state;
        module.enabled = true;
        // With a minimum distance of 0 any movement adds a point, so a test can predict the points
        // by counting moves.
        module.minVertexDistance = 0.0f;
    }
    void Step(float dt = 0.1f) { module.UpdateTrails(context, buffer, 0, dt); }
    void MoveAll(float dx)
    {
        for (size_t i = 0; i < Count(); ++i)
            buffer.position.x[i] += dx;
    }
    uint64_t Points(size_t i) const { return buffer.trailHistory.count[i]; }
    // Points of particle i, oldest first.
    std::vector<float> History(size_t i) const
    {
        const ParticleTrailPointBuffer& t = buffer.trailHistory;
        std::vector<float> xs;
        // The walk starts at the tail, the oldest slot, and wraps at the ring size: with tail 2 in
        // a ring of 4 it visits slots 2, 3, 0 and 1.
        for (uint64_t k = 0; k < t.count[i]; ++k)
            xs.push_back(t.PointAt(i, (t.tail[i] + k) % t.GetPointsPerParticle()).x);
        return xs;
    }
    // Sums the need afresh from the point counts, as a check on the total the buffer keeps. Three
    // points need 10 vertices, one point needs 6.
    uint64_t ExpectedVertices() const
    {
        uint64_t total = 0;
        for (size_t i = 0; i < Count(); ++i)
            total += Points(i) == 0 ? 0 : 2 * Points(i) + 4;
        return total;
    }

    ParticleUpdateContext context;
    TrailModule module;
};
} // namespace

TEST(TrailModule, AStableShareOfParticlesRecordsAPointWheneverItMoves)
{
    TrailParticles p(16);
    p.module.ratio = 0.5f;
    for (int frame = 0; frame < 3; ++frame)
    {
        p.MoveAll(0.5f);
        p.Step();
    }
    int chosen = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        // The draw depends on the seed and not on the frame, so the same particles trail
        // throughout: a chosen one has all three points, any other has none.
        const bool trails = ModuleRandom01(p.buffer.particleSeed[i], kTrailModuleRatioSalt) <= 0.5f;
        EXPECT_EQ(p.Points(i), trails ? 3u : 0u) << i;
        chosen += trails ? 1 : 0;
    }
    // Both groups must occur, or the loop above would have tested one side only.
    EXPECT_TRUE(chosen > 0 && chosen < 16);
    EXPECT_EQ(p.buffer.trailHistory.GetVertexCount(), p.ExpectedVertices());

    // At rest nothing new is recorded with a minimum distance of 0; a dead particle records nothing but
    // still loses its points when they expire (lifetime 2 s: after 2 more seconds all are gone).
    p.Step();
    for (size_t i = 0; i < 16; ++i)
        EXPECT_LE(p.Points(i), 3u);
    for (size_t i = 0; i < 16; ++i)
        p.buffer.agePercent[i] = 100.0f;
    // The move would give a live particle a reason to record, so the zero counts below also show
    // that dead ones add nothing.
    p.MoveAll(0.5f);
    p.Step(2.0f);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.Points(i), 0u) << i;
    EXPECT_EQ(p.buffer.trailHistory.GetVertexCount(), 0u);
}

TEST(TrailModule, AFullRingDoublesEveryRingAndKeepsAllPoints)
{
    TrailParticles p(3);
    for (int frame = 0; frame < 5; ++frame)
    {
        // Particle 0 moves in all five frames, particle 1 has its positions set in the first two,
        // particle 2 never moves. The steps add up to 0.05 s against a lifetime of 2 s, so no
        // point expires.
        p.buffer.position.x[0] = float(frame + 1);
        if (frame < 2)
            p.buffer.position.x[1] = 10.0f + float(frame);
        p.Step(0.01f);
    }
    // The ring size is common to all particles, so one full ring makes the others grow as well,
    // and the histories show that order and values survive it.
    EXPECT_EQ(p.buffer.trailHistory.GetPointsPerParticle(), 8u);
    EXPECT_EQ(p.History(0), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(p.History(1), (std::vector<float>{10, 11}));
    EXPECT_EQ(p.History(2), (std::vector<float>{0})) << "one point where it stands";
    // Five, two and one points need 14 + 8 + 6 = 28 vertices.
    EXPECT_EQ(p.buffer.trailHistory.GetVertexCount(), p.ExpectedVertices());
}

TEST(TrailModule, WorldTrailsOfALocalSystemRecordWorldPositions)
{
    TrailParticles p(1);
    p.module.worldSpace = true;
    p.state.localToWorld.SetTranslate(Vector3f(5, 0, 0));
    p.Step();
    // The particle itself stands at local 0, so the 5 can come only from the matrix.
    EXPECT_EQ(p.History(0), (std::vector<float>{5}));
}

// Reading the module through the system: a turned-over worldSpace clears every ring at the next update,
// and the stored values are clamped.
TEST(TrailModule, ALoadClampsTheSettingsAndAChangedSpaceClearsTheTrails)
{
    BareParticleSystem written, read;
    TrailModule& w = written.system->GetModules().trail;
    w.worldSpace = true;
    w.ratio = 2.0f;
    w.lifetime.Init(kMinMaxCurveConstant, 1.5f);
    w.widthOverTrail.Init(kMinMaxCurveConstant, -1.0f);
    dynamic_array<uint8_t> bytes = WriteObject(*written.system);
    ReadObject(*read.system, bytes);
    TrailModule& r = read.system->GetModules().trail;
    EXPECT_EQ(r.ratio, 1.0f);
    EXPECT_EQ(r.lifetime.GetScalar(), 1.0f);
    EXPECT_EQ(r.widthOverTrail.GetScalar(), 0.0f);
    ASSERT_TRUE(r.worldSpace);
    EXPECT_TRUE(r.worldSpaceChanged);

    TrailParticles p(2);
    p.Step();
    // The copy brings the raised flag to a buffer that already holds a point at x = 0. It
    // overwrites enabled as well, so that is set again.
    p.module = r;
    p.module.enabled = true;
    p.MoveAll(1.0f);
    p.Step();
    EXPECT_EQ(p.History(0), (std::vector<float>{1})) << "the earlier point went with the old space";
    EXPECT_FALSE(p.module.worldSpaceChanged);
}

TEST(ParticleTrailPointBuffer, ResizeGrowsRoomAndKeepsEachRingInAgeOrder)
{
    ParticleTrailPointBuffer t(kMemTempAlloc);
    // Passing -1 keeps the ring size as it is, here the 4 points of a new buffer.
    ASSERT_TRUE(t.Resize(4, -1));
    ASSERT_TRUE(t.SetParticleCount(2));
    EXPECT_EQ(t.GetPointsPerParticle(), 4u);
    // Particle 0's ring has wrapped: its oldest point sits in slot 2.
    for (uint64_t k = 0; k < 4; ++k)
        t.PointAt(0, k) = ParticleTrailPointBuffer::Point{float(k), 0, 0, 0};
    t.tail[0] = 2;
    t.head[0] = 1;
    t.count[0] = 4;
    // The ring fields were written directly, which does not touch the stored total, so it has to
    // be counted anew: 2 x 4 + 4 = 12.
    t.RecountVertices();
    EXPECT_EQ(t.GetVertexCount(), 12u);

    ASSERT_TRUE(t.Resize(16, -1)) << "more room, same ring size";
    EXPECT_EQ(t.tail[0], 2u);
    // A new ring size lays each ring out from slot 0: the points of slots 2, 3, 0 and 1 move to
    // slots 0 to 3, which puts the tail at 0 and the head at 3.
    ASSERT_TRUE(t.Resize(16, 8));
    EXPECT_EQ(t.GetPointsPerParticle(), 8u);
    const float oldestFirst[4] = {2, 3, 0, 1};
    for (uint64_t k = 0; k < 4; ++k)
        EXPECT_EQ(t.PointAt(0, k).x, oldestFirst[k]) << k;
    EXPECT_EQ(t.tail[0], 0u);
    EXPECT_EQ(t.head[0], 3u);
    EXPECT_EQ(t.head[1], 7u) << "an empty ring ends at P - 1";
    ASSERT_TRUE(t.SetParticleCount(3));
    EXPECT_EQ(t.head[2], 7u);
    EXPECT_EQ(t.count[2], 0u);
    EXPECT_EQ(t.GetVertexCount(), 12u);

    // The destination comes first, then the source: particle 1 was empty and now has the same four
    // points as particle 0.
    t.CopyTrailHistory(1, 0);
    EXPECT_EQ(t.GetVertexCount(), 24u);
    ASSERT_TRUE(t.SetParticleCount(1));
    EXPECT_EQ(t.GetVertexCount(), 12u) << "a dropped particle takes its vertices along";
    t.Clear();
    EXPECT_EQ(t.GetVertexCount(), 0u);
    EXPECT_EQ(t.head[0], 7u);
}

// Through the system: the count the trails need stays right while particles die, are compacted and are
// emitted by script between steps.
TEST(TrailModule, TheVertexCountFollowsCompactionAndEmission)
{
    ModuleTestSystem s;
    s.Modules().trail.enabled = true;
    s.Modules().trail.minVertexDistance = 0.0f;
    s.Modules().initial.startSpeed.Init(kMinMaxCurveConstant, 1.0f);
    s.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 0.3f);
    s.Modules().shape.enabled = true;
    s.system->Emit(6);
    const auto expected = [&s]() {
        const ParticleTrailPointBuffer& t = s.Buffer().trailHistory;
        uint64_t total = 0;
        for (size_t i = 0; i < s.Buffer().GetParticleCount(); ++i)
            total += t.count[i] == 0 ? 0 : 2 * t.count[i] + 4;
        return total;
    };
    uint64_t peak = 0;
    // Twelve steps make 0.6 s. The second batch comes after 0.2 s and has lived its 0.3 s by 0.5
    // s, so the buffer ends empty.
    for (int frame = 0; frame < 12; ++frame)
    {
        SCOPED_TRACE(frame);
        s.StepOnce(0.05f);
        peak = std::max(peak, s.Buffer().trailHistory.GetVertexCount());
        ASSERT_TRUE(s.Buffer().HasTrailHistory());
        EXPECT_EQ(s.Buffer().trailHistory.GetVertexCount(), expected());
        if (frame == 3)
            s.system->Emit(5);
        EXPECT_EQ(s.Buffer().trailHistory.GetVertexCount(), expected());
    }
    // Without any trail 0 would have matched 0 in every frame, so the peak shows that there was
    // something to count.
    EXPECT_GT(peak, 0u);
    EXPECT_EQ(s.Buffer().GetParticleCount(), 0u) << "every particle lived 0.3 s";
}
