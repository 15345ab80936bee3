/*
 * Checks where a shape module puts new particles, which way it sends them, and how it bounds,
 * validates, reseeds and stores itself. The placement tests set fields on a ShapeFixture, call
 * Place, and compare the positions and velocities left in its buffer with plain geometry. The test
 * of the common step skips the fixture and hands four particles straight to WriteParticles. Seeds
 * are fixed, so a run draws the same random numbers each time. The tests of older data go through
 * OldShapeModule, which writes bytes in an earlier layout for the current module to read by type
 * tree.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ShapeFastMath.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
constexpr float kDegrees = 57.29578f;

// A shape module placing particles into a buffer of zeroed particles, in shape space (identity emission).
struct ShapeFixture
{
    // The seed has to be in the settings before Reseed, which derives the four random lanes from
    // it. A test that changes randomSeed afterwards must reseed again.
    ShapeFixture()
    {
        emission.SetIdentity();
        settings.randomSeed = 11;
        shape.Reseed(settings);
    }
    // Set the shape, settings, state and accumulator first, since placement reads them here. A
    // batch of 0 stands for the count itself, so Place(4) is a batch of four and Place(1) a batch
    // of one.
    void Place(size_t count, uint32_t batch = 0)
    {
        buffer.Reserve(count);
        buffer.Resize(count);
        // Clears up to the capacity, not the count: WriteParticles takes particles in groups of
        // four, so the last group can reach past the count. Going through data() allows indices
        // beyond the resized length.
        for (size_t i = 0; i < buffer.GetCapacity(); ++i)
        {
            buffer.position.x.data()[i] = buffer.position.y.data()[i] = buffer.position.z.data()[i] = 0.0f;
            buffer.velocity.x.data()[i] = buffer.velocity.y.data()[i] = buffer.velocity.z.data()[i] = 0.0f;
        }
        shape.PlaceParticles(settings, state, buffer, accumulator, emission, 0, false,
                             batch != 0 ? batch : uint32_t(count));
    }
    Vector3f Position(size_t i) const
    {
        return {buffer.position.x[i], buffer.position.y[i], buffer.position.z[i]};
    }
    Vector3f Velocity(size_t i) const
    {
        return {buffer.velocity.x[i], buffer.velocity.y[i], buffer.velocity.z[i]};
    }
    // The angle of particle i around z, in degrees within [0, 360).
    float AngleDegrees(size_t i) const
    {
        float a = std::atan2(buffer.position.y[i], buffer.position.x[i]) * kDegrees;
        // atan2 gives -180 to 180, so -90 becomes 270. The small margin keeps rounding noise at
        // angle 0 from jumping to nearly 360: -0.005 is returned as it is, and a comparison with 0
        // still holds.
        if (a < -0.01f)
            a += 360.0f;
        return a;
    }

    ShapeModule shape;
    ParticleSystemMainSettings settings;
    ParticleRuntimeState state;
    ParticleBuffer buffer;
    // Stays as constructed except in the loop test, which sets spacing and carry to place the
    // particles within the step.
    EmissionAccumulator accumulator;
    Matrix3x3f emission;
};

// The stored layouts of versions 2 to 4: plain-float radius and arc, box sizes and mesh scale as loose
// fields, and (version 2) a random-direction switch.
struct OldShapeModule
{
    // Takes the name ShapeModule instead of its own, so the type tree built from it describes a
    // stored ShapeModule.
    DECLARE_SERIALIZE_TYPE("ShapeModule")
    int version = 4;
    bool enabled = true;
    int32_t type = 0;
    float radius = 3.0f;
    float angle = 30.0f;
    float arc = 180.0f;
    float boxX = 1, boxY = 1, boxZ = 1;
    float m_MeshScale = 1;
    bool randomDirection = false;
    // Not stored itself. It decides whether a version 2 layout contains the switch, so that data
    // lacking the field can be produced too.
    bool writeRandomDirection = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version comes from a member, so this one struct can pose as version 2, 3 or 4. The
        // order of the transfers below is the stored order.
        transfer.SetVersion(version);
        TRANSFER(enabled);
        // The bool takes one byte; the padding puts the integer after it back on its boundary.
        transfer.Align();
        TRANSFER(type);
        TRANSFER(radius);
        TRANSFER(angle);
        TRANSFER(arc);
        TRANSFER(boxX);
        TRANSFER(boxY);
        TRANSFER(boxZ);
        TRANSFER(m_MeshScale);
        if (version <= 2 && writeRandomDirection)
        {
            TRANSFER(randomDirection);
            transfer.Align();
        }
    }
};

// Builds the type tree and the bytes from the same object, then lets the current module read them.
// Both depend on version and writeRandomDirection, so those must be set before the call; otherwise
// the layout would not be the one the test means.
void ReadOldShapeModule(OldShapeModule& old, ShapeModule& read)
{
    TypeTree tree;
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    ReadByTree(tree, bytes, read);
}
} // namespace

// Angles are in turns, so t = 0.25 is a quarter circle, and the range covers two turns each way to
// include negative input and wrapping. The sine and cosine limits are absolute, while the cube
// root may be off by one percent: at 1000 that allows 0.1 around 10.
TEST(ShapeFastMath, ApproximationsStayCloseToTheLibrary)
{
    for (float t = -2.0f; t <= 2.0f; t += 0.01f)
    {
        EXPECT_NEAR(ShapeFastMath::CosTurns(t), std::cos(t * 6.2831853f), 2e-5f) << t;
        EXPECT_NEAR(ShapeFastMath::SinTurns(t), std::sin(t * 6.2831853f), 2e-5f) << t;
    }
    for (float x : {0.01f, 0.2f, 0.5f, 1.0f, 8.0f, 1000.0f})
        EXPECT_NEAR(ShapeFastMath::Cbrt(x), std::cbrt(x), 1e-2f * std::cbrt(x)) << x;
    EXPECT_EQ(ShapeFastMath::Cbrt(1.0f), 1.0f) << "a surface sphere stays exactly on its radius";
    EXPECT_EQ(ShapeFastMath::Sqrt(0.0f), 0.0f) << "no NaN at the poles";
    // The grid reaches the four quadrants and y = 0 on both sides of the z axis' half turn, where
    // the result must switch between 0 and pi.
    for (float y : {-3.0f, -1.0f, -0.2f, 0.0f, 0.5f, 2.0f})
        for (float x : {-2.0f, -0.5f, 0.3f, 1.0f})
            EXPECT_NEAR(ShapeFastMath::Atan2(y, x), std::atan2(y, x), 1e-5f) << y << ", " << x;
}

TEST(ShapeModule, SpheresAndHemispheresFillTheirVolumeOrSurface)
{
    const struct
    {
        int32_t type;
        float thickness;
        // The smallest allowed distance as a share of the radius. With radius 2, a value of 0.2154
        // and the 0.995 margin give a lower limit of about 0.429; a value of 1 gives 1.99.
        float innerFraction;
    } cases[] = {
        {kShapeSphere, 0.0f, 1.0f},
        {kShapeSphere, 1.0f, 0.2154f},
        {kShapeHemisphere, 0.0f, 1.0f},
        {kShapeHemisphere, 1.0f, 0.2154f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " thickness " << c.thickness);
        ShapeFixture f;
        f.shape.type = c.type;
        f.shape.radius.value = 2.0f;
        f.shape.radiusThickness = c.thickness;
        f.Place(400);
        float smallest = 10.0f;
        bool negativeZ = false;
        for (size_t i = 0; i < 400; ++i)
        {
            const Vector3f p = f.Position(i);
            const float r = Magnitude(p);
            smallest = std::min(smallest, r);
            EXPECT_LE(r, 2.0f * 1.0001f);
            EXPECT_GE(r, 2.0f * c.innerFraction * 0.995f);
            // Collects over the whole run whether anything lay or headed below z = 0. The
            // comparison after the loop works both ways: a sphere must show it at least once, a
            // hemisphere must not show it at all.
            negativeZ |= p.z < 0.0f || f.Velocity(i).z < 0.0f;
            const Vector3f outward = p / r;
            // The outward vector has length 1, so a unit velocity gives a dot product of 1 only
            // when it points the same way.
            EXPECT_NEAR(Dot(outward, f.Velocity(i)), 1.0f, 1e-4f) << "heading outward";
        }
        // The limits in the loop leave half a percent of slack for a surface shape; this holds the
        // innermost particle to within 0.0001 of the radius. For a filled shape it asks instead
        // that some particle came within half the radius.
        if (c.thickness == 0.0f)
            EXPECT_NEAR(smallest, 2.0f, 1e-4f);
        else
            EXPECT_LT(smallest, 1.0f) << "the volume is filled inwards";
        EXPECT_EQ(negativeZ, c.type == kShapeSphere);
    }
}

TEST(ShapeModule, ConesOpenByTheirAngleAndKeepRandomDirectionsInside)
{
    const struct
    {
        float angle;
        float randomDirection;
    } cases[] = {{0.0f, 0.0f}, {90.0f, 0.0f}, {25.0f, 0.0f}, {25.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " random " << c.randomDirection);
        ShapeFixture f;
        f.shape.type = kShapeCone;
        f.shape.angle = c.angle;
        f.shape.randomDirectionAmount = c.randomDirection;
        f.Place(200);
        // Meaningless at 90 degrees, where the tangent has no finite value, so that case is
        // compared through v.z below instead.
        const float tanA = std::tan(c.angle / kDegrees);
        for (size_t i = 0; i < 200; ++i)
        {
            const Vector3f p = f.Position(i), v = f.Velocity(i);
            EXPECT_EQ(p.z, 0.0f) << "on the base disc";
            EXPECT_LE(Magnitude(p), 1.0001f);
            // The angle from +z, between 0 and pi because the first argument is never negative.
            // For an opening of 25 degrees, tan A is about 0.466, so a particle at radius 0.5
            // leaves at atan(0.233), about 13.1 degrees. With random directions just the outer
            // limit is checked, as the direction no longer follows from the position.
            const float fromAxis = std::atan2(std::sqrt(v.x * v.x + v.y * v.y), v.z);
            EXPECT_LE(fromAxis, c.angle / kDegrees + 1e-4f) << "inside the opening";
            if (c.angle == 90.0f)
                EXPECT_NEAR(v.z, 0.0f, 1e-4f);
            else if (c.randomDirection == 0.0f)
                // A particle at radius rho leaves at atan(rho tan A) from the axis: inner ones closer to it.
                EXPECT_NEAR(std::tan(fromAxis), Magnitude(p) * tanA, 1e-4f);
        }
    }
}

// A full circle is divided by the batch size, 360 / 4 = 90, since a particle at 360 would fall on
// the one at 0. A partial arc is divided by one less, 90 / 3 = 30, so that both of its ends are
// occupied. A batch of one has no gap to divide and sits at 0.
TEST(ShapeModule, BurstSpreadSpacesABatchOverFullAndPartialArcs)
{
    const struct
    {
        float arc;
        uint32_t batch;
        std::vector<float> angles;
    } cases[] = {
        {360.0f, 4, {0, 90, 180, 270}},
        {90.0f, 4, {0, 30, 60, 90}},
        {90.0f, 1, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "arc " << c.arc << " batch " << c.batch);
        ShapeFixture f;
        f.shape.type = kShapeCircle;
        // Thickness 0 keeps the particles on the rim, away from the centre, where an angle would
        // mean nothing.
        f.shape.radiusThickness = 0.0f;
        f.shape.arc.value = c.arc;
        f.shape.arc.mode = kMultiModeBurstSpread;
        f.Place(c.batch);
        for (size_t i = 0; i < c.angles.size(); ++i)
            EXPECT_NEAR(f.AngleDegrees(i), c.angles[i], 0.01f) << i;
    }
}

TEST(ShapeModule, RandomArcWithSpreadSnapsToQuarterTurns)
{
    ShapeFixture f;
    f.shape.type = kShapeCircle;
    f.shape.radiusThickness = 0.0f;
    // The spread is a fraction of the arc: 0.25 leaves the four stops 0, 90, 180 and 270 on a full
    // circle.
    f.shape.arc.spread = 0.25f;
    f.Place(200);
    std::set<int> seen;
    for (size_t i = 0; i < 200; ++i)
    {
        const float a = f.AngleDegrees(i);
        // Rounds to the nearest stop; the remainder folds a result of 4, which is 360 degrees,
        // back to stop 0.
        const int quarter = int(std::lround(a / 90.0f)) % 4;
        EXPECT_NEAR(a, std::fmod(quarter * 90.0f, 360.0f), 0.01f) << i;
        seen.insert(quarter);
    }
    // Landing on a stop is not enough: 200 draws must also reach each of the four, or a constant
    // angle would pass.
    EXPECT_EQ(seen.size(), 4u);
}

// The phase has to be advanced before placing, because the particles are spread between the
// previous phase and the new one. A step of 0.25 takes the phase from 0 to 0.25 turns, so the
// sweep covers 0 to 90 degrees.
TEST(ShapeModule, LoopModeSweepsTheArcThePhaseCoveredThisStep)
{
    ShapeFixture f;
    f.shape.type = kShapeCircle;
    f.shape.radiusThickness = 0.0f;
    f.shape.arc.mode = kMultiModeLoop;
    f.settings.lengthInSec = 5.0f;
    f.shape.AdvancePhases(f.settings, f.state, 0.25f);
    EXPECT_FLOAT_EQ(f.shape.arcPhase, 0.25f);
    EXPECT_FLOAT_EQ(f.shape.previousArcPhase, 0.0f);
    const size_t n = 8;
    // Eight particles share the step evenly with nothing carried over. They run backwards from the
    // phase reached: particle 0 at 90, particle 1 at 90 * 7/8 = 78.75, and particle 7 at 11.25.
    f.accumulator.spacing = 1.0f / float(n);
    f.accumulator.carry = 0.0f;
    f.Place(n);
    EXPECT_NEAR(f.AngleDegrees(0), 90.0f, 0.01f) << "the first particle at the phase reached";
    for (size_t i = 1; i < n; ++i)
        EXPECT_NEAR(f.AngleDegrees(i), 90.0f * (1.0f - float(i) / float(n)), 0.01f) << i;
}

// The edge runs from -2 to 2. On the way out x is 2 * phase - 2, on the way back 6 - 2 * phase:
// phase 3 gives 0 and phase 4 is at the start again.
TEST(ShapeModule, PingPongOnAnEdgeSweepsThereAndBack)
{
    const struct
    {
        float phase;
        float x;
    } cases[] = {{0.0f, -2.0f}, {1.0f, 0.0f}, {2.0f, 2.0f}, {3.0f, 0.0f}, {4.0f, -2.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        ShapeFixture f;
        f.shape.type = kShapeSingleSidedEdge;
        f.shape.radius.value = 2.0f;
        f.shape.radius.mode = kMultiModePingPong;
        // Equal phases leave no distance to sweep within the step, so the single particle sits
        // exactly at the phase of the case.
        f.shape.radiusPhase = f.shape.previousRadiusPhase = c.phase;
        f.Place(1);
        EXPECT_NEAR(f.Position(0).x, c.x, 1e-4f);
        EXPECT_EQ(f.Velocity(0), Vector3f(0, 1, 0));
    }
}

TEST(ShapeModule, BoxShellsAndEdgesSitOnTheCubesFacesAndEdges)
{
    for (int32_t type : {kShapeBoxShell, kShapeBoxEdge, kShapeBox})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ShapeFixture f;
        f.shape.type = type;
        f.Place(100);
        for (size_t i = 0; i < 100; ++i)
        {
            const Vector3f p = f.Position(i);
            int onSide = 0;
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_LE(std::fabs(p[k]), 0.5f);
                // Counts the coordinates lying exactly on a face of the unit cube. A point on a
                // face has at least one at 0.5 or -0.5, and a point on an edge at least two; a
                // filled box has no minimum. The comparison is exact, so a coordinate that is
                // merely close does not count.
                onSide += std::fabs(p[k]) == 0.5f ? 1 : 0;
            }
            if (type == kShapeBoxEdge)
                EXPECT_GE(onSide, 2);
            else if (type == kShapeBoxShell)
                EXPECT_GE(onSide, 1);
            EXPECT_EQ(f.Velocity(i), Vector3f(0, 0, 1));
        }
    }
    // With thickness the points may leave the edges, so the count no longer applies and just the
    // cube's limits are checked.
    ShapeFixture thick;
    thick.shape.type = kShapeBoxEdge;
    thick.shape.boxThickness = Vector3f(1, 1, 1);
    thick.Place(100);
    for (size_t i = 0; i < 100; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(thick.Position(i)[k]), 0.5f) << "thickness pulls towards the centre";
}

TEST(ShapeModule, TheShapeTransformMovesTurnsAndScales)
{
    ShapeFixture f;
    f.shape.type = kShapeCone;
    f.shape.angle = 0.0f;
    // A cone of angle 0 sends particles along +z, and a turn of 90 degrees about x takes that to
    // -y. The base disc, flat in z before the turn, becomes flat in y.
    f.shape.m_Rotation = Vector3f(90, 0, 0);
    f.Place(4);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(f.Velocity(i).x, 0.0f, 1e-6f);
        EXPECT_NEAR(f.Velocity(i).y, -1.0f, 1e-6f) << "+z turned to -y";
        EXPECT_NEAR(f.Velocity(i).z, 0.0f, 1e-6f);
        EXPECT_NEAR(f.Position(i).y, 0.0f, 1e-6f) << "the base disc now lies in x and z";
    }

    ShapeFixture moved;
    moved.shape.type = kShapeSphere;
    moved.shape.radiusThickness = 0.0f;
    moved.shape.m_Position = Vector3f(5, 0, 0);
    moved.shape.m_Scale = Vector3f(2, 1, 1);
    moved.state.shapeScale = Vector3f(1, 3, 1);
    // The emission matrix turns shape space a quarter about z: x goes to y.
    moved.emission.SetZero();
    // Ones go into a cleared matrix because the fixture had set the identity, whose diagonal would
    // otherwise remain. Column 0 sends x to y and column 1 sends y to -x.
    moved.emission.Get(1, 0) = 1.0f;
    moved.emission.Get(0, 1) = -1.0f;
    moved.emission.Get(2, 2) = 1.0f;
    moved.Place(64);
    for (size_t i = 0; i < 64; ++i)
    {
        // Undoes the steps in reverse. The unit point (0, 1, 0) is scaled by 3 and moved to (5, 3,
        // 0), then turned to (-3, 5, 0); here that gives (0 / 2, 3 / 3, 0), the starting point.
        const Vector3f p = moved.Position(i);
        // Back through the emission turn, off the shape's position, unscaled: on the unit sphere.
        const Vector3f local((p.y - 5.0f) / 2.0f, -p.x / 3.0f, p.z);
        EXPECT_NEAR(Magnitude(local), 1.0f, 1e-4f) << i;
        // Scale stretches the positions but must not change the speed: directions still have
        // length 1.
        EXPECT_NEAR(Magnitude(moved.Velocity(i)), 1.0f, 1e-5f);
    }
}

// Calls the last step of placement directly, with chosen lanes, so that exact rotations and axes
// can be expected. The first part turns the blending amounts off and the two flags on; the second
// does the opposite.
TEST(ShapeModule, TheCommonStepBlendsJittersAlignsAndDerivesAxes)
{
    const struct
    {
        Vector3f direction;
        Vector3f position;
        float rotationX, rotationY;
        // The axis is the xy part of the direction, or of the position where the direction has
        // none, turned a quarter: (1, 0) gives (0, 1), and (0, 2) gives (-1, 0) at unit length.
        // With neither it is (0, 1, 0). A zero direction gives the same results as (1, 0, 0).
        Vector3f axis;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, 0.0f, 1.5707963f, {0, 1, 0}},
        {{0, 0, -1}, {0, 0, 0}, 0.0f, 0.0f, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 0}, -1.5707963f, -1.5707963f, {-1, 0, 0}},
        {{0, 0, 1}, {0, 2, 0}, 0.0f, 3.1415927f, {-1, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, 0.0f, 1.5707963f, {0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "direction " << c.direction.x << " " << c.direction.y << " " << c.direction.z);
        ParticleBuffer b;
        b.Reserve(4);
        b.Resize(4);
        // Switched on before the rotation values are cleared and before the flagged step writes
        // rotations and axes.
        b.SetHas3DRotation(true);
        b.SetHasRotationAxis(true);
        for (size_t i = 0; i < 4; ++i)
        {
            b.position.x[i] = b.position.y[i] = b.position.z[i] = 0.0f;
            b.rotation.x[i] = b.rotation.y[i] = 0.0f;
        }
        float px[4], py[4], pz[4], dx[4], dy[4], dz[4];
        for (int j = 0; j < 4; ++j)
        {
            // The four lanes get the same input, so checking particle 0 is enough.
            px[j] = c.position.x, py[j] = c.position.y, pz[j] = c.position.z;
            dx[j] = c.direction.x, dy[j] = c.direction.y, dz[j] = c.direction.z;
        }
        Matrix3x3f identity;
        identity.SetIdentity();
        Matrix4x4f transform;
        transform.SetIdentity();
        XorShiftRandom4 random;
        random.Seed(3);
        ShapeModule::WriteParticles(identity, transform, b, 0, px, py, pz, dx, dy, dz, random, 0.0f, 0.0f,
                                    0.0f, kShapeAlignToDirection | kShapeDeriveRotationAxis);
        EXPECT_NEAR(b.rotation.x[0], c.rotationX, 1e-5f);
        EXPECT_NEAR(b.rotation.y[0], c.rotationY, 1e-5f);
        EXPECT_NEAR(b.rotationAxis.x[0], c.axis.x, 1e-6f);
        EXPECT_NEAR(b.rotationAxis.y[0], c.axis.y, 1e-6f);
        EXPECT_EQ(b.rotationAxis.z[0], 0.0f);
    }

    // Spherical direction 1 heads out from the centre; a position amount moves exactly that far.
    ParticleBuffer b;
    b.Reserve(4);
    b.Resize(4);
    for (size_t i = 0; i < 4; ++i)
        b.position.x[i] = b.position.y[i] = b.position.z[i] = 0.0f;
    // Four different distances from the centre, while the incoming directions all point along +z.
    // A direction left unblended would show at once, as three of the positions have no z part.
    float px[4] = {1, 0, 0, 3}, py[4] = {0, 2, 0, 4}, pz[4] = {0, 0, -1, 0};
    float dx[4] = {0, 0, 0, 0}, dy[4] = {0, 0, 0, 0}, dz[4] = {1, 1, 1, 1};
    Matrix3x3f identity;
    identity.SetIdentity();
    Matrix4x4f transform;
    transform.SetIdentity();
    XorShiftRandom4 random;
    random.Seed(3);
    const Vector3f before[4] = {{1, 0, 0}, {0, 2, 0}, {0, 0, -1}, {3, 4, 0}};
    ShapeModule::WriteParticles(identity, transform, b, 0, px, py, pz, dx, dy, dz, random, 0.0f, 1.0f, 0.5f,
                                0);
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f p(b.position.x[i], b.position.y[i], b.position.z[i]);
        // The offset has a random direction but a fixed length, so its distance is compared, not
        // its components.
        EXPECT_NEAR(Magnitude(p - before[i]), 0.5f, 1e-4f);
        const Vector3f v(b.velocity.x[i], b.velocity.y[i], b.velocity.z[i]);
        // Measured against the position before the offset: the heading is taken from where the
        // shape put the particle. For (3, 4, 0) it is (0.6, 0.8, 0).
        EXPECT_NEAR(Dot(v, before[i] / Magnitude(before[i])), 1.0f, 1e-5f);
    }
}

TEST(ShapeModule, BoundsCoverEachShapeAndTheDirectionsItGives)
{
    const float none[2] = {0, 0};
    // The least and greatest distance a particle can travel, which ComputeBounds adds along the
    // directions the shape can give.
    const float travel[2] = {0, 10};
    const struct
    {
        int32_t type;
        float randomDirection;
        const float* distances;
        // Three minimums, then three maximums. With radius 2 and travel 10 a sphere reaches 12; a
        // cone of 30 degrees reaches 2 + 10 * sin 30 = 7 sideways and 10 along z. Random
        // directions leave the cone's bounds alone, as they stay inside its opening, but let a box
        // spread to every side. Flat shapes get 0.1 of depth. A mesh shape with no mesh set, and
        // type 1, give zeros.
        float expected[6];
    } cases[] = {
        {kShapeSphere, 0, none, {-2, -2, -2, 2, 2, 2}},
        {kShapeSphere, 0, travel, {-12, -12, -12, 12, 12, 12}},
        {kShapeHemisphere, 0, travel, {-12, -12, 0, 12, 12, 12}},
        {kShapeCone, 0, travel, {-7, -7, 0, 7, 7, 10}},
        {kShapeCone, 1, travel, {-7, -7, 0, 7, 7, 10}},
        {kShapeConeVolume, 0, none, {-4.5f, -4.5f, 0, 4.5f, 4.5f, 4.3301272f}},
        {kShapeBox, 0, travel, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 10.5f}},
        {kShapeBox, 1, travel, {-10.5f, -10.5f, -10.5f, 10.5f, 10.5f, 10.5f}},
        {kShapeCircle, 0, none, {-2, -2, -0.1f, 2, 2, 0.1f}},
        {kShapeSingleSidedEdge, 0, travel, {-2, -0.1f, -0.1f, 2, 10.1f, 0.1f}},
        {kShapeDonut, 0, none, {-2.5f, -2.5f, -0.5f, 2.5f, 2.5f, 0.5f}},
        {kShapeMesh, 0, none, {0, 0, 0, 0, 0, 0}},
        {1, 0, travel, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " random " << c.randomDirection << " travel " << c.distances[1]);
        ShapeModule shape;
        shape.type = c.type;
        shape.radius.value = 2.0f;
        shape.angle = 30.0f;
        shape.donutRadius = 0.5f;
        shape.randomDirectionAmount = c.randomDirection;
        // Filled with 99 so that a bound left unwritten fails, which matters for the cases
        // expecting zeros.
        float bounds[6] = {99, 99, 99, 99, 99, 99};
        shape.ComputeBounds(bounds, Vector3f(1, 1, 1), c.distances);
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(bounds[k], c.expected[k], 1e-4f) << k;
    }
    ShapeModule scaled;
    scaled.type = kShapeBox;
    scaled.m_Scale = Vector3f(2, 1, 1);
    float bounds[6];
    // The two scales multiply: x reaches -0.5 * 2 = -1 and y reaches 0.5 * 4 = 2.
    scaled.ComputeBounds(bounds, Vector3f(1, 4, 1), none);
    EXPECT_EQ(bounds[0], -1.0f);
    EXPECT_EQ(bounds[4], 2.0f) << "the module's scale, then the system's shape scale";
}

TEST(ShapeModule, ValidateKeepsEveryFieldInRange)
{
    ShapeModule shape;
    shape.type = 40;
    shape.placementMode = -3;
    shape.angle = 120.0f;
    // Small but accepted, so it must come through unchanged, whereas the donut radius of 0 below
    // is raised to 0.01.
    shape.radius.value = 0.01f;
    shape.radius.spread = 2.0f;
    shape.radiusThickness = -1.0f;
    shape.boxThickness = Vector3f(-1, 0.5f, 3);
    shape.arc.value = 400.0f;
    shape.arc.spread = -0.5f;
    shape.randomDirectionAmount = 7.0f;
    shape.sphericalDirectionAmount = -7.0f;
    shape.length = -2.0f;
    shape.randomPositionAmount = -1.0f;
    shape.m_Scale = Vector3f(-1, 2, 0);
    shape.donutRadius = 0.0f;
    shape.radius.mode = 9;
    // Values are clamped to the nearest end of their range, not reset to a default: type 40
    // becomes 17 and an arc of 400 becomes 360. Vectors are handled per component, so the valid
    // 0.5 in boxThickness survives between two clamped neighbours.
    shape.Validate();
    EXPECT_EQ(shape.type, 17);
    EXPECT_EQ(shape.placementMode, 0);
    EXPECT_EQ(shape.angle, 90.0f);
    EXPECT_EQ(shape.radius.value, 0.01f);
    EXPECT_EQ(shape.radius.spread, 1.0f);
    EXPECT_EQ(shape.radiusThickness, 0.0f);
    EXPECT_EQ(shape.boxThickness, Vector3f(0, 0.5f, 1));
    EXPECT_EQ(shape.arc.value, 360.0f);
    EXPECT_EQ(shape.arc.spread, 0.0f);
    EXPECT_EQ(shape.randomDirectionAmount, 1.0f);
    EXPECT_EQ(shape.sphericalDirectionAmount, 0.0f);
    EXPECT_EQ(shape.length, 0.0f);
    EXPECT_EQ(shape.randomPositionAmount, 0.0f);
    EXPECT_EQ(shape.m_Scale, Vector3f(0, 2, 0));
    EXPECT_EQ(shape.donutRadius, 0.01f);
    EXPECT_EQ(shape.radius.mode, 9) << "modes are not checked";
}

TEST(ShapeModule, ReseedingGivesLaneKTheSeedPlus367KAndRestartsThePhases)
{
    ShapeModule shape;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shape.random.x[k], 0u) << "seed 0 until attached";
    // Set away from 0 so that the zeros expected after Reseed can only come from it.
    shape.radiusPhase = shape.arcPhase = shape.previousArcPhase = 3.0f;
    ParticleSystemMainSettings settings;
    settings.randomSeed = 1000;
    shape.Reseed(settings);
    for (uint32_t k = 0; k < 4; ++k)
    {
        XorShiftRandom lane;
        // With seed 1000 the lanes start from 1000, 1367, 1734 and 2101, and each must match a
        // single generator given that seed.
        lane.Seed(1000u + 367u * k);
        EXPECT_EQ(shape.random.x[k], lane.x);
        EXPECT_EQ(shape.random.w[k], lane.w);
    }
    EXPECT_EQ(shape.radiusPhase, 0.0f);
    EXPECT_EQ(shape.arcPhase, 0.0f);
    EXPECT_EQ(shape.previousArcPhase, 0.0f);
}

TEST(ShapeModule, StoredFormRoundTripsAndOlderVersionsConvert)
{
    ShapeModule written;
    written.type = kShapeDonut;
    written.radius.value = 4.0f;
    written.radius.mode = kMultiModePingPong;
    written.arc.spread = 0.5f;
    written.arc.speed.Init(kMinMaxCurveConstant, 3.0f);
    written.m_Mesh.SetInstanceID(0);
    written.alignToDirection = true;
    written.randomPositionAmount = 0.25f;
    TypeTree tree;
    // The tree describes the current layout, so this read needs no conversion; the blocks below
    // feed older ones.
    BuildTree(written, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    ShapeModule read;
    ReadByTree(tree, bytes, read);
    EXPECT_EQ(read.type, kShapeDonut);
    EXPECT_EQ(read.radius.value, 4.0f);
    EXPECT_EQ(read.radius.mode, kMultiModePingPong);
    EXPECT_EQ(read.arc.spread, 0.5f);
    EXPECT_EQ(read.arc.speed.GetScalar(), 3.0f);
    EXPECT_TRUE(read.alignToDirection);
    EXPECT_EQ(read.randomPositionAmount, 0.25f);

    {
        SCOPED_TRACE("version 3: a retired surface cone");
        OldShapeModule old;
        old.version = 3;
        // The stored 7 must turn into a cone with thickness 0. The old layout holds no mode or
        // speed for radius and arc, so those checks expect the random mode and a speed of 1.
        old.type = 7;
        ShapeModule shape;
        ReadOldShapeModule(old, shape);
        EXPECT_EQ(shape.type, kShapeCone);
        EXPECT_EQ(shape.radiusThickness, 0.0f);
        EXPECT_EQ(shape.radius.value, 3.0f) << "plain floats up to version 3";
        EXPECT_EQ(shape.radius.mode, kMultiModeRandom);
        EXPECT_EQ(shape.arc.value, 180.0f);
        EXPECT_EQ(shape.arc.speed.GetScalar(), 1.0f);
    }
    {
        SCOPED_TRACE("version 4: a box takes its sizes as its scale");
        OldShapeModule old;
        old.type = kShapeBox;
        // boxY keeps its 1, so the three sizes differ and a mix-up of axes would show.
        old.boxX = 2.0f;
        old.boxZ = 3.0f;
        ShapeModule shape;
        ReadOldShapeModule(old, shape);
        EXPECT_EQ(shape.m_Scale, Vector3f(2, 1, 3));
        EXPECT_EQ(shape.radiusThickness, 1.0f);
    }
    {
        SCOPED_TRACE("version 4: a mesh scale applies to all three axes");
        OldShapeModule old;
        old.type = kShapeMeshRenderer;
        old.m_MeshScale = 0.5f;
        ShapeModule shape;
        ReadOldShapeModule(old, shape);
        EXPECT_EQ(shape.m_Scale, Vector3f(0.5f, 0.5f, 0.5f));
    }
    for (const bool present : {true, false})
    {
        SCOPED_TRACE(testing::Message() << "version 2, randomDirection present " << present);
        OldShapeModule old;
        old.version = 2;
        old.writeRandomDirection = present;
        // False in both rounds, so the amount of 1 expected without the field cannot come from a
        // stored value: a version 2 layout lacking the switch reads as fully random.
        old.randomDirection = false;
        ShapeModule shape;
        ReadOldShapeModule(old, shape);
        EXPECT_EQ(shape.randomDirectionAmount, present ? 0.0f : 1.0f);
    }
}
