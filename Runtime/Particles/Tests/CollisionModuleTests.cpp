/*
 * Checks the collision module in its two modes, against planes and against the world, and the
 * reading and validating of its settings. CollisionFixture sets particles up as they stand after
 * moving, so the module has to work back along velocity times dt to find where each one met the
 * surface. WorldFixture adds a fake raycast interface that answers sweeps with a flat floor and
 * logs which particles each call carried, which lets the tests observe the query budget and the
 * hit cache. Step neither moves particles nor refills the budget; Place and Frame do that.
 */
#include "Runtime/Core/Containers/ParticleCollisionCache.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace
{
// Particles moving into the plane y = 0 from above, sizes 0 unless a case says otherwise.
struct CollisionFixture : ModuleTestParticles
{
    // The context points at this object's own settings and state, so a fixture must not be copied.
    explicit CollisionFixture(size_t count) : ModuleTestParticles(count)
    {
        settings.moveWithTransform = kWorldSpace;
        context.settings = &settings;
        context.state = &state;
        module.enabled = true;
        // Size 0 gives radius 0, so contact happens exactly where the centre crosses the plane and
        // the expected positions stay simple.
        for (size_t i = 0; i < count; ++i)
            buffer.birthSize.x[i] = 0.0f;
        AddPlane(Vector3f(0, 1, 0), 0.0f, 501);
    }
    // The plane holds the points where dot(normal, p) + distance is 0. There is no bounds check:
    // the constructor's floor takes the first of the kPlaneCount slots.
    void AddPlane(const Vector3f& normal, float distance, int32_t id)
    {
        planes[planeCount++] = CollisionPlane{normal, distance, id};
    }
    // One collision step over every particle, with the fixture's planes.
    void Step(float dt)
    {
        context.collisionPlanes = planes;
        context.planeCount = planeCount;
        module.Update(context, buffer, 0, dt);
        // The planes live in the fixture, and the context is meant to own the ones it holds and
        // frees them in Clear, so they are lent for the step only.
        context.collisionPlanes = nullptr;
        context.planeCount = 0;
    }
    // The position is the one at the end of the step; the module takes the start from it and the
    // velocity.
    void Place(size_t i, const Vector3f& position, const Vector3f& velocity)
    {
        SetVector(buffer.position, i, position);
        SetVector(buffer.velocity, i, velocity);
    }
    bool Dead(size_t i) const { return !IsParticleAlive(buffer.agePercent[i]); }

    CollisionModule module;
    ParticleUpdateContext context;
    CollisionPlane planes[CollisionModule::kPlaneCount];
    size_t planeCount = 0;
};
} // namespace

// The particle went from (-0.1, 0.1, 0) to (0, -0.1, 0) and met the floor halfway, at (-0.05, 0,
// 0), with 0.05 s left. The expected position is that point plus the new velocity times 0.05: for
// bounce 2, y is 4 * 0.05 = 0.2 and x is -0.05 + 0.05 = 0.
TEST(CollisionModule, BounceAndDampenShapeTheReflectedVelocity)
{
    const struct
    {
        float bounce, dampen;
        Vector3f velocity, position;
    } cases[] = {
        {1, 0, {1, 2, 0}, {0, 0.1f, 0}},     // the normal part mirrored exactly
        {0, 0, {1, 0, 0}, {0, 0, 0}},        // the normal part removed
        {2, 0, {1, 4, 0}, {0, 0.2f, 0}},     // the largest bounce doubles it
        {1, 1, {0, 0, 0}, {-0.05f, 0, 0}},   // full dampening stops the particle at the surface
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << " dampen " << c.dampen);
        CollisionFixture f(1);
        f.module.m_Bounce.Init(kMinMaxCurveConstant, c.bounce);
        f.module.m_Dampen.Init(kMinMaxCurveConstant, c.dampen);
        // Half a step past the surface: it was met at (-0.05, 0, 0).
        f.Place(0, Vector3f(0, -0.1f, 0), Vector3f(1, -2, 0));
        f.Step(0.1f);
        EXPECT_VECTOR_NEAR(c.velocity, f.Velocity(0), 1e-5f);
        EXPECT_VECTOR_NEAR(c.position, f.Position(0), 1e-5f);
        EXPECT_FALSE(f.Dead(0));
    }
}

TEST(CollisionModule, LifetimeLossAndKillSpeedsDecideWhoDies)
{
    const struct
    {
        const char* what;
        float loss, age, minKill, maxKill;
        Vector3f velocity;
        bool dies;
    } cases[] = {
        {"full loss at any age", 1, 0.5f, 0, 10000, {0, -2, 0}, true},
        {"half loss past half life", 0.5f, 60, 0, 10000, {0, -2, 0}, true},
        {"half loss before half life", 0.5f, 40, 0, 10000, {0, -2, 0}, false},
        {"slower than the minimum", 0, 10, 3, 10000, {0, -2, 0}, true},
        {"as fast as the minimum", 0, 10, 2, 10000, {0, -2, 0}, false},
        {"faster than the maximum", 0, 10, 0, 1.5f, {0, -2, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CollisionFixture f(1);
        f.module.m_EnergyLossOnCollision.Init(kMinMaxCurveConstant, c.loss);
        // Each case sets both limits; 0 and 10000 leave a limit without effect at speed 2.
        f.module.minKillSpeed = c.minKill;
        f.module.maxKillSpeed = c.maxKill;
        f.buffer.agePercent[0] = c.age;
        f.Place(0, Vector3f(0, -0.1f, 0), c.velocity);
        f.Step(0.1f);
        EXPECT_EQ(f.Dead(0), c.dies);
        // Death is stored as one particular bit pattern, not just as an age past 100, so the bits
        // are compared rather than the float.
        if (c.dies)
            EXPECT_EQ(std::bit_cast<uint32_t>(f.buffer.agePercent[0]), kParticleDeadAgeBits);
    }
}

// All four particles go through one step, so together they form a single group of four and the
// lanes must not influence each other.
TEST(CollisionModule, PlaneTestTakesTheFirstTouchedPlaneAndSkipsParallelMotion)
{
    CollisionFixture f(4);
    f.AddPlane(Vector3f(1, 0, 0), 0.0f, 502);
    // Touching both planes: only the first in slot order answers.
    f.Place(0, Vector3f(-0.1f, -0.1f, 0), Vector3f(-1, -1, 0));
    // Inside the radius but moving along the floor.
    f.Place(1, Vector3f(5, 0.05f, 0), Vector3f(1, 0, 0));
    f.buffer.birthSize.x[1] = 0.2f;
    // Clear of the floor by its radius times the scale.
    f.Place(2, Vector3f(5, 0.3f, 0), Vector3f(0, -1, 0));
    f.buffer.birthSize.x[2] = 1;
    // The scale holds for the whole module, and reach is half the size times the scale: particle 2
    // reaches 0.25 and stays clear at 0.3, particle 3 reaches 0.5 and touches.
    f.module.radiusScale = 0.5f;
    // Within reach of the floor only at the full radius scale.
    f.Place(3, Vector3f(9, 0.3f, 0), Vector3f(0, -1, 0));
    f.buffer.birthSize.x[3] = 2;
    f.module.collisionMessages = true;
    f.Step(0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(-1, 1, 0), f.Velocity(0), 1e-5f) << "only the floor reflected it";
    EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), f.Velocity(1), 0.0f);
    EXPECT_VECTOR_NEAR(Vector3f(0, -1, 0), f.Velocity(2), 0.0f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), f.Velocity(3), 1e-5f);
    // Particles 0 and 3 are the two that hit. Particle 0 also touches plane 502, so a second event
    // for it would show here.
    ASSERT_EQ(f.buffer.collisionEvents.size(), 2u);
    for (const ParticleCollisionRecord& e : f.buffer.collisionEvents)
    {
        EXPECT_EQ(e.colliderInstanceID, 501);
        // A plane has no separate body, so both IDs are the plane's.
        EXPECT_EQ(e.bodyInstanceID, 501);
        EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), e.normal, 0.0f);
    }
}

TEST(CollisionModule, EventsAreRecordedOnlyWithMessagesAndAColliderID)
{
    CollisionFixture f(2);
    // An instance ID of 0 means that there is no collider to report.
    f.planes[0].instanceID = 0;
    // This wall stands at x = 10 and faces -x; at x = 10.1 the signed distance is -10.1 + 10 =
    // -0.1.
    f.AddPlane(Vector3f(-1, 0, 0), 10.0f, 77);
    f.Place(0, Vector3f(0, -0.1f, 0), Vector3f(0, -1, 0));
    f.Place(1, Vector3f(10.1f, 5, 0), Vector3f(1, 0, 0));
    f.module.collisionMessages = true;
    f.Step(0.1f);
    ASSERT_EQ(f.buffer.collisionEvents.size(), 1u) << "the plane without an ID bounces but records nothing";
    EXPECT_EQ(f.buffer.collisionEvents[0].colliderInstanceID, 77);
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), f.Velocity(0), 1e-6f);

    // The list still holds the event of the first step, so an empty list afterwards shows that it
    // was cleared and not merely left without additions.
    f.module.collisionMessages = false;
    f.Place(1, Vector3f(10.1f, 5, 0), Vector3f(1, 0, 0));
    f.Step(0.1f);
    EXPECT_TRUE(f.buffer.collisionEvents.empty()) << "turning messages off empties the list";
}

// Events of a local simulation reach scripts in world space.
TEST(CollisionModule, PlanesAndEventsOfALocalSimulation)
{
    CollisionFixture f(1);
    f.settings.moveWithTransform = kLocalSpace;
    Matrix4x4f lift;
    // The system sits 2 above the world origin, so world y is local y plus 2.
    lift.SetTRS(Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    f.SetFrame(lift, Vector3f(1, 1, 1));
    // The world floor y = 0 is y = -2 in the system's space.
    f.context.collisionPlanes = f.planes;
    f.context.planeCount = 1;
    // The planes are rewritten in place, so this runs once per set of world planes; a second call
    // would shift them again.
    f.module.PlanesToSimulationSpace(f.context);
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), f.planes[0].normal, 1e-6f);
    EXPECT_NEAR(f.planes[0].distance, 2.0f, 1e-6f);
    // Step lends the same array, which by now holds the local planes.
    f.context.collisionPlanes = nullptr;
    f.context.planeCount = 0;

    f.module.collisionMessages = true;
    // The particle came from local y -2.0, right on the floor, so the whole 0.1 s is left for the
    // bounce, which ends at -1.9.
    f.Place(0, Vector3f(0, -2.1f, 0), Vector3f(0, -1, 0));
    f.Step(0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(0, -1.9f, 0), f.Position(0), 1e-5f);
    ASSERT_EQ(f.buffer.collisionEvents.size(), 1u);
    // The contact at local y -2 is reported as world y 0.
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), f.buffer.collisionEvents[0].intersection, 1e-5f);
}

// Five candidates make two groups, one of four and one of a single particle, and each group draws
// three times: 2 * 3 = 6 steps. A partly filled group costs as much as a full one. A change in the
// number of draws would alter the results of every later collision under the same seed.
TEST(CollisionModule, ThreeRandomStepsPerGroupOfFourCandidates)
{
    CollisionFixture f(5);
    f.module.ResetSeed(99);
    for (size_t i = 0; i < 5; ++i)
        f.Place(i, Vector3f(float(i), -0.1f, 0), Vector3f(0, -1, 0));
    f.Step(0.1f);
    XorShiftRandom4 expected;
    expected.Seed(99);
    uint32_t words[4];
    for (int step = 0; step < 6; ++step)
        expected.Next(words);
    // Comparing the generator's whole state catches a draw too many or too few even if no particle
    // shows it.
    EXPECT_EQ(std::memcmp(&expected, &f.module.collisionRandom, sizeof(expected)), 0);
}

namespace
{
// The stored layouts before version 3: plain factors in version 1.
struct OldCollisionModule
{
    // Carries the current module's type name, under which the old data was stored.
    DECLARE_SERIALIZE_TYPE("CollisionModule")
    int version = 1;
    bool enabled = true;
    int32_t type = 0;
    int32_t collisionMode = 0;
    float radiusScale = 0.5f;
    float dampen = 0.25f, bounce = 0.5f, energyLossOnCollision = 0.75f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TRANSFER(enabled);
        transfer.Align();
        TRANSFER(type);
        TRANSFER(collisionMode);
        TRANSFER(radiusScale);
        // Version 2 data made by this struct leaves the factors out, so the reader has to keep its
        // defaults for them.
        if (version <= 1)
        {
            TRANSFER(dampen);
            TRANSFER(bounce);
            TRANSFER(energyLossOnCollision);
        }
    }
};

// Stores the old layout and reads it back through its own type tree, the way a file with an older
// layout is read.
void ReadOld(OldCollisionModule& old, CollisionModule& read)
{
    TypeTree tree;
    // The layout depends on old.version, so the version has to be set before this call and stay
    // the same for the tree and the bytes.
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    ReadByTree(tree, bytes, read);
}
} // namespace

// The stored radius scale of 0.5 is replaced by 0.01 only for version 2 world collision in 3D;
// plane collision and 2D keep it. The type and mode therefore have to be known when the radius is
// converted.
TEST(CollisionModule, OlderVersionsConvertFactorsAndTheWorldRadius)
{
    {
        SCOPED_TRACE("version 1 factors become curve scalars");
        OldCollisionModule old;
        CollisionModule read;
        ReadOld(old, read);
        EXPECT_EQ(read.m_Dampen.GetScalar(), 0.25f);
        EXPECT_EQ(read.m_Bounce.GetScalar(), 0.5f);
        EXPECT_EQ(read.m_EnergyLossOnCollision.GetScalar(), 0.75f);
        EXPECT_EQ(read.radiusScale, 0.5f) << "planes keep their radius";
    }
    {
        SCOPED_TRACE("version 2 world collision in 3D");
        OldCollisionModule old;
        old.version = 2;
        old.type = kWorldCollision;
        CollisionModule read;
        ReadOld(old, read);
        EXPECT_EQ(read.radiusScale, 0.01f);
        EXPECT_EQ(read.m_Bounce.GetScalar(), 1.0f) << "no factors are read past version 1";
    }
    {
        SCOPED_TRACE("version 2 world collision in 2D");
        OldCollisionModule old;
        old.version = 2;
        old.type = kWorldCollision;
        old.collisionMode = kCollision2D;
        CollisionModule read;
        ReadOld(old, read);
        EXPECT_EQ(read.radiusScale, 0.5f);
    }
}

// Dampen and energy loss are held to [0, 1] and bounce to [0, 2]. The minimum kill speed may not
// exceed the maximum, so 8 becomes 5.
TEST(CollisionModule, ValidateClampsScalarsSpeedsAndLimits)
{
    CollisionModule m;
    m.m_Dampen.Init(kMinMaxCurveConstant, 1.5f);
    m.m_Bounce.Init(kMinMaxCurveTwoConstants, 3.0f);
    m.m_Bounce.SetMinScalar(-4.0f);
    m.m_EnergyLossOnCollision.Init(kMinMaxCurveConstant, -1.0f);
    m.maxKillSpeed = 5.0f;
    m.minKillSpeed = 8.0f;
    m.radiusScale = 0.0f;
    m.maxCollisionShapes = -3;
    m.colliderForce = -1.0f;
    m.Validate();
    EXPECT_EQ(m.m_Dampen.GetScalar(), 1.0f);
    EXPECT_EQ(m.m_Bounce.GetScalar(), 2.0f);
    EXPECT_EQ(m.m_Bounce.GetMinScalar(), -4.0f) << "only the scalars are clamped";
    EXPECT_EQ(m.m_EnergyLossOnCollision.GetScalar(), 0.0f);
    EXPECT_EQ(m.minKillSpeed, 5.0f);
    EXPECT_EQ(m.radiusScale, 0.01f);
    EXPECT_EQ(m.maxCollisionShapes, 0);
    EXPECT_EQ(m.colliderForce, 0.0f);
    // A negative maximum is raised to 0, and the minimum, still 5 from the first pass, follows it
    // down to 0.
    m.maxKillSpeed = -2.0f;
    m.Validate();
    EXPECT_EQ(m.maxKillSpeed, 0.0f);
    EXPECT_EQ(m.minKillSpeed, 0.0f);
}

namespace
{
// A floor at y = 0 for swept spheres, remembering which particles each query carried.
class FloorRaycast final : public IRaycast
{
public:
    // Ignores the filter and reports no forces. Every call is logged, including one that hits
    // nothing, so the size of queries is the number of calls made to the interface.
    void SweepParticleBatch(const Vector4f&, const dynamic_array<ParticleSweepGroup>& groups, uint32_t particleCount,
                            const CollisionQueryFilter&, dynamic_array<CollisionCandidate>& hits,
                            dynamic_array<ColliderForceRecord>&) override
    {
        std::vector<int32_t> swept;
        for (const ParticleSweepGroup& g : groups)
            for (int k = 0; k < 4; ++k)
            {
                // Groups have four lanes; in a partly filled one, the unused lanes carry an index
                // at or past the particle count.
                if (g.index[k] >= int32_t(particleCount))
                    continue;
                swept.push_back(g.index[k]);
                const Vector3f start(g.startX[k], g.startY[k], g.startZ[k]);
                const Vector3f end(g.endX[k], g.endY[k], g.endZ[k]);
                lastStart = start;
                lastEnd = end;
                const float r = g.radius[k];
                // Only a sphere that starts clear of the floor and ends below it hits; one that
                // already overlaps at the start reports nothing.
                if (start.y - r < floor || end.y - r >= floor)
                    continue;
                const Vector3f d = end - start;
                // The fraction of the path at which the sphere's bottom reaches the floor: from y
                // = 1 to y = -1 with radius 0.2 it is 0.8 / 2 = 0.4. The test above guarantees
                // start.y > end.y, so the divisor is positive.
                const float t = (start.y - r - floor) / (start.y - end.y);
                const float length = Magnitude(d);
                // The reported point is the sphere's centre at contact, not the point on the
                // floor.
                hits.push_back(CollisionCandidate{g.index[k], start, length > 0 ? d / length : d, Vector3f(0, 1, 0),
                                                  start + d * t, 42, 43});
            }
        queries.push_back(swept);
    }
    // The other queries find nothing, so any collision in these tests comes from a sweep.
    bool RaycastClosest(const Ray&, float, uint32_t, int32_t, Hit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    Object* GetHitGameObject(const Hit&) override { return nullptr; }

    float floor = 0.0f;
    std::vector<std::vector<int32_t>> queries;
    Vector3f lastStart, lastEnd;
};

// Puts the fake into the global raycast slot for its lifetime. Two fixtures may overlap as long as
// they are destroyed in reverse order, as locals are: the later one restores the earlier one's
// fake, and the earlier one restores what was there before.
struct WorldFixture : CollisionFixture
{
    explicit WorldFixture(size_t count, int32_t quality) : CollisionFixture(count)
    {
        previous = GetIRaycast();
        SetIRaycast(&raycast);
        module.type = kWorldCollision;
        module.quality = quality;
        // Comes after type and quality are set; the medium and low quality tests then rely on the
        // module's cache.
        module.PreparePlanes(context);
    }
    ~WorldFixture() { SetIRaycast(previous); }
    // One frame: the frame's budget, then a step.
    void Frame(int64_t budget, float dt)
    {
        // Overwrites whatever the last frame left, so budget does not add up. A plain Step
        // afterwards runs on the remainder.
        state.raycastBudgetThisStep = budget;
        Step(dt);
    }
    FloorRaycast raycast;
    IRaycast* previous = nullptr;
};

// The indices from, ..., to - 1.
std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> r;
    for (int32_t i = from; i < to; ++i)
        r.push_back(i);
    return r;
}
} // namespace

// The fixture starts at medium quality so that a cache exists, then switches to high. With a
// budget of 0, all six are still swept, and the cache stays empty.
TEST(CollisionModuleWorld, HighQualitySweepsEveryParticleEvenWithACache)
{
    WorldFixture f(6, kCollisionQualityMedium);
    ASSERT_NE(f.module.GetCache(), nullptr);
    f.module.quality = kCollisionQualityHigh;
    for (size_t i = 0; i < 6; ++i)
        f.Place(i, Vector3f(float(i), -0.05f, 0), Vector3f(0, -1, 0));
    f.Frame(0, 0.1f);
    ASSERT_EQ(f.raycast.queries.size(), 1u);
    EXPECT_EQ(f.raycast.queries[0], Range(0, 6));
    EXPECT_EQ(f.raycast.lastEnd.y, -0.05f) << "the segment ends at the particle";
    EXPECT_EQ(f.module.GetCache()->Size(), 0u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_GT(f.Velocity(i).y, 0.0f) << i;
}

// With 20 particles and a budget of 8, the window covers 0-7, 8-15, then only 16-19, as it does
// not wrap within a frame, and starts again at 0. The particles are one unit apart at y = 5, so
// none of them comes near the floor in a step.
TEST(CollisionModuleWorld, TheBudgetWindowMovesOnAndASecondStepUsesTheCacheOnly)
{
    WorldFixture f(20, kCollisionQualityMedium);
    for (size_t i = 0; i < 20; ++i)
        f.Place(i, Vector3f(float(i), 5, 0), Vector3f(0, -1, 0));
    f.Frame(8, 0.02f);
    f.Frame(8, 0.02f);
    f.Frame(8, 0.02f);
    f.Frame(8, 0.02f);
    ASSERT_EQ(f.raycast.queries.size(), 4u);
    EXPECT_EQ(f.raycast.queries[0], Range(0, 8));
    EXPECT_EQ(f.raycast.queries[1], Range(8, 16));
    EXPECT_EQ(f.raycast.queries[2], Range(16, 20));
    EXPECT_EQ(f.raycast.queries[3], Range(0, 8));
    EXPECT_EQ(f.state.raycastBudgetThisStep, 0);
    // No Frame here: the budget is already used up, and the interface must not be called at all,
    // not even with an empty batch.
    f.Step(0.02f);
    EXPECT_EQ(f.raycast.queries.size(), 4u) << "no budget left in the frame";
}

// With a budget of 1 only particle 0 is swept. Its probe reaches past this step's path, y 1.1 to
// 1.0, and caches the floor. Particle 1 went from 0.05 to -0.05 and crosses that floor, while
// particle 2 went from 1.6 to 1.5 and does not.
TEST(CollisionModuleWorld, CachedHitsAreTestedAgainstThisStepsPath)
{
    WorldFixture f(3, kCollisionQualityMedium);
    // Particle 0 is queried and finds the floor ahead of its probe; 1 and 2 share its cell and direction.
    f.Place(0, Vector3f(0.1f, 1.0f, 0.1f), Vector3f(0, -1, 0));
    f.Place(1, Vector3f(0.2f, -0.05f, 0.2f), Vector3f(0, -1, 0));
    f.Place(2, Vector3f(0.3f, 1.5f, 0.3f), Vector3f(0, -1, 0));
    f.Frame(1, 0.1f);
    ASSERT_EQ(f.raycast.queries.size(), 1u);
    EXPECT_EQ(f.raycast.queries[0], Range(0, 1)) << "the others are answered from the cache";
    EXPECT_EQ(f.module.GetCache()->Size(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(0, -1, 0), f.Velocity(0), 0.0f) << "the probe's hit lies beyond this step";
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), f.Velocity(1), 1e-6f) << "crossed the cached floor";
    EXPECT_VECTOR_NEAR(Vector3f(0, -1, 0), f.Velocity(2), 0.0f) << "did not reach it";

    // Without budget every particle is answered from the cache.
    f.Place(1, Vector3f(0.2f, -0.05f, 0.2f), Vector3f(0, -1, 0));
    f.Frame(0, 0.1f);
    EXPECT_EQ(f.raycast.queries.size(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), f.Velocity(1), 1e-6f);
}

// Both particles share a cell and a main direction, so the second gets the first one's floor hit
// although it rises at 0.2. A cached hit must be checked against the particle's own velocity.
TEST(CollisionModuleWorld, ACachedHitDoesNotStopAParticleMovingAwayFromIt)
{
    // The origin cell moving along +x: the one key a deleted marker would have refused.
    WorldFixture f(2, kCollisionQualityLow);
    f.Place(0, Vector3f(0.1f, 0.3f, 0.1f), Vector3f(1, -0.2f, 0));
    f.Place(1, Vector3f(0.2f, 0.3f, 0.2f), Vector3f(1, 0.2f, 0));
    f.Frame(1, 0.1f);
    ASSERT_EQ(f.module.GetCache()->Size(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(1, 0.2f, 0), f.Velocity(1), 0.0f);
    // Now it came from y = -0.01 + 0.2 * 0.1 = 0.01, so it does cross the cached floor and its y
    // speed is turned round.
    f.Place(1, Vector3f(0.2f, -0.01f, 0.2f), Vector3f(1, -0.2f, 0));
    f.Frame(0, 0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(1, 0.2f, 0), f.Velocity(1), 1e-6f) << "the same hit turns an approaching one";
}

// Zero velocity has no direction to normalise. The zero tolerance also fails on a NaN, which a
// division by the length would bring in.
TEST(CollisionModuleWorld, AParticleAtRestProbesWithAZeroLengthSegment)
{
    WorldFixture f(1, kCollisionQualityMedium);
    f.Place(0, Vector3f(1, 2, 3), Vector3f(0, 0, 0));
    f.Frame(4, 0.1f);
    ASSERT_EQ(f.raycast.queries.size(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), f.raycast.lastStart, 0.0f);
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), f.raycast.lastEnd, 0.0f);
}

TEST(CollisionModuleWorld, LocalSimulationQueriesInWorldAndAnswersInItsOwnSpace)
{
    WorldFixture f(1, kCollisionQualityHigh);
    f.settings.moveWithTransform = kLocalSpace;
    Matrix4x4f lift;
    lift.SetTRS(Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    f.SetFrame(lift, Vector3f(1, 1, 1));
    // Local y -2.05 is world y -0.05. The floor is met at local -2 with 0.05 s left, so the bounce
    // ends at -1.95.
    f.Place(0, Vector3f(0, -2.05f, 0), Vector3f(0, -1, 0));
    f.Frame(0, 0.1f);
    EXPECT_NEAR(f.raycast.lastEnd.y, -0.05f, 1e-6f) << "swept in world space";
    EXPECT_VECTOR_NEAR(Vector3f(0, -1.95f, 0), f.Position(0), 1e-5f);

    // A world-to-local matrix with no x column turns normals by the identity axes.
    WorldFixture g(1, kCollisionQualityHigh);
    g.settings.moveWithTransform = kLocalSpace;
    g.state.localToWorld.SetIdentity();
    g.state.worldToLocal.SetIdentity();
    // Zeroing this element leaves the whole first column zero, so the matrix has no usable x axis;
    // the floor's normal still has to arrive as (0, 1, 0).
    g.state.worldToLocal.Get(0, 0) = 0.0f;
    g.Place(0, Vector3f(0, -0.05f, 0), Vector3f(0, -1, 0));
    g.Frame(0, 0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 1, 0), g.Velocity(0), 1e-6f);
}
