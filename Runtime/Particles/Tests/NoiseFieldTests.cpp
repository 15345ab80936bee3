/*
 * Checks the noise derivatives against a plain double-precision version of the noise, and then the
 * jobs that apply the noise to particles. NoiseFieldValue gives the reference, NoiseDerivativeAt
 * evaluates one point in all four lanes, and RunNoiseOverAll runs the jobs over a whole particle
 * buffer. Its template arguments choose the dimension, the sum over octaves and separate axes, so
 * a test must set the module to suit them. Most job tests run two buffers with equal particles and
 * compare the velocities written.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/NoisePermutation.h"
#include "Runtime/Particles/Modules/NoiseModule.h"
#include "Runtime/Particles/Noise/NoiseDerivatives.h"
#include "Runtime/Particles/Noise/NoiseJobs.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Improved noise values written out plainly from the published algorithm, so the analytic derivatives
// can be checked against central differences of something they were not derived from.
int NoiseFieldP(int i)
{
    // The mask lets callers add a cell number to a hash without wrapping it first: 250 + 10 = 260
    // reads entry 4.
    return kNoisePermutation[i & 255];
}

double NoiseFieldFade(double t)
{
    // The slope of this curve is 0 at both 0 and 1, and so is its second derivative, so the noise
    // and its slope join smoothly from cell to cell.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double NoiseFieldValue(int dimensions, const double p[3])
{
    int cell[3];
    double f[3];
    for (int k = 0; k < 3; ++k)
    {
        // Floor, not truncation, keeps the fraction in 0 to 1 for negative input: -2.2 lies in
        // cell -3, which the mask turns into 253, with fraction 0.8.
        const double floored = std::floor(p[k]);
        cell[k] = int(floored) & 255;
        f[k] = p[k] - floored;
    }
    if (dimensions == 1)
    {
        const double g0 = kNoiseGradients1D[NoiseFieldP(cell[0]) & 1];
        const double g1 = kNoiseGradients1D[NoiseFieldP(cell[0] + 1) & 1];
        const double a = g0 * f[0], b = g1 * (f[0] - 1);
        // The factor 2 is part of the field's scale. The 2D result has its own factor below and
        // the 3D result has none, so the reference has to match each dimension separately.
        return 2 * (a + NoiseFieldFade(f[0]) * (b - a));
    }
    double corners[8];
    const int cornerCount = dimensions == 2 ? 4 : 8;
    for (int n = 0; n < cornerCount; ++n)
    {
        // The bits of n name the corner: n = 5 is i = 1, j = 0, k = 1. In 2D n stays below 4, so k
        // is 0.
        const int i = n & 1, j = (n >> 1) & 1, k = n >> 2;
        if (dimensions == 2)
        {
            const float* g = kNoiseGradients2D[NoiseFieldP(NoiseFieldP(cell[0] + i) + cell[1] + j) & 7];
            // The gradient's dot product with the offset from this corner, which is why i and j
            // are subtracted.
            corners[n] = g[0] * (f[0] - i) + g[1] * (f[1] - j);
        }
        else
        {
            const int h = NoiseFieldP(NoiseFieldP(NoiseFieldP(cell[0] + i) + cell[1] + j) + cell[2] + k);
            const float* g = kNoiseGradients3D[h & 15];
            corners[n] = g[0] * (f[0] - i) + g[1] * (f[1] - j) + g[2] * (f[2] - k);
        }
    }
    const double u = NoiseFieldFade(f[0]), v = NoiseFieldFade(f[1]), w = NoiseFieldFade(f[2]);
    auto lerp = [](double a, double b, double t) { return a + t * (b - a); };
    const double bottom = lerp(lerp(corners[0], corners[1], u), lerp(corners[2], corners[3], u), v);
    if (dimensions == 2)
        return 1.4142135 * bottom;
    const double top = lerp(lerp(corners[4], corners[5], u), lerp(corners[6], corners[7], u), v);
    return lerp(bottom, top, w);
}

// Puts one point in all four lanes; the first index is the axis and the second the lane.
NoisePoint4 NoiseSplatPoint(float x, float y, float z)
{
    NoisePoint4 p;
    for (int k = 0; k < 4; ++k)
        p.c[0][k] = x, p.c[1][k] = y, p.c[2][k] = z;
    return p;
}

// The results da and db are slopes along x and y for the point as passed in, before it is
// multiplied by the frequency, so they contain the frequency as a factor.
template <int D>
NoiseDerivative4 NoiseDerivativeAt(float x, float y, float z, float frequency)
{
    const float f[4] = {frequency, frequency, frequency, frequency};
    NoiseDerivative4 d;
    GradientNoiseDerivative<D>(NoiseSplatPoint(x, y, z), f, d);
    return d;
}

// Particles spread over a few cells with a fixed seed each; positions vary on every axis.
struct NoiseFieldParticles : ModuleTestParticles
{
    explicit NoiseFieldParticles(size_t n) : ModuleTestParticles(n)
    {
        // Positions depend on the index alone, so two sets of equal size start out identical.
        // Particle 2 sits at (0.74, 0.88, 0.44).
        for (size_t i = 0; i < n; ++i)
            SetVector(buffer.position, i, Vector3f(0.37f * float(i), 1.3f - 0.21f * float(i), 0.11f * float(i * i % 17)));
    }
};

template <int D, bool Multi, bool Separate>
void RunNoiseOverAll(const NoiseModule& m, ParticleBuffer& b, unsigned seed)
{
    // Callers read the velocities straight after this, so the work has to be finished when
    // ScheduleNoiseJobs returns.
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    ScheduleNoiseJobs<D, Multi, Separate>(m, b, seed, 0, b.GetParticleCount(), dt);
}
} // namespace

TEST(NoiseField, JobsHoldAboutFiveHundredParticlesInStepsOfFour)
{
    const struct
    {
        size_t particles, jobs, step, last;
    } cases[] = {{1, 1, 4, 1}, {500, 1, 500, 500}, {501, 2, 252, 249}, {1001, 3, 336, 329}};
    // The share per job is rounded up to a multiple of four, and the last job takes what is left.
    // For 1001 particles, three jobs need 334 each, which becomes 336, and 1001 - 2 * 336 = 329
    // remain.
    for (const auto& c : cases)
    {
        const NoiseJobSplit split = SplitNoiseJobs(c.particles);
        EXPECT_EQ(split.count, c.jobs) << c.particles;
        EXPECT_EQ(split.step, c.step) << c.particles;
        EXPECT_EQ(c.particles - (split.count - 1) * split.step, c.last) << c.particles;
    }
}

TEST(NoiseField, DerivativesMatchCentralDifferencesOfTheNoise)
{
    const float frequency = 0.7f;
    const float points[][3] = {{0.3f, 1.7f, -2.2f}, {-5.9f, 0.45f, 3.3f}, {12.1f, -7.4f, 0.9f}, {100.2f, 3.6f, 41.7f}};
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
        for (const auto& p : points)
        {
            SCOPED_TRACE(testing::Message() << dimensions << "D at " << p[0] << ", " << p[1] << ", " << p[2]);
            const NoiseDerivative4 d = dimensions == 1   ? NoiseDerivativeAt<1>(p[0], p[1], p[2], frequency)
                                       : dimensions == 2 ? NoiseDerivativeAt<2>(p[0], p[1], p[2], frequency)
                                                         : NoiseDerivativeAt<3>(p[0], p[1], p[2], frequency);
            const double h = 1e-4;
            double expected[2];
            for (int axis = 0; axis < 2; ++axis)
            {
                double lo[3], hi[3];
                for (int k = 0; k < 3; ++k)
                    lo[k] = hi[k] = double(p[k]) * frequency;
                // The step h is taken in the space of the point, so it is scaled by the frequency
                // like the coordinates. Dividing by 2 * h afterwards leaves the frequency in the
                // slope, as in da and db.
                lo[axis] -= h * frequency;
                hi[axis] += h * frequency;
                expected[axis] = (NoiseFieldValue(dimensions, hi) - NoiseFieldValue(dimensions, lo)) / (2 * h);
            }
            EXPECT_NEAR(d.da[0], expected[0], 2e-3);
            // In one dimension the noise does not change along y, so db has to be 0.
            EXPECT_NEAR(d.db[0], dimensions == 1 ? 0.0 : expected[1], 2e-3);
            for (int k = 1; k < 4; ++k)
                EXPECT_EQ(d.da[k], d.da[0]) << "every lane the same point";
        }
}

// The published table begins 151, 160, 137, 91, 90, 15: cell 4 hashes even (gradient 1), cell 5 odd (-1).
TEST(NoiseField, OnALatticePointTheOneDimensionalDerivativeIsTwiceTheFrequencyTimesTheGradient)
{
    // Dividing by the frequency puts the scaled coordinate exactly on cell 4 or 5. There the fade
    // is flat and the noise is 2 * gradient * offset, so the slope is 2 * 0.5 = 1 in cell 4 and -1
    // in cell 5.
    const float frequency = 0.5f;
    EXPECT_FLOAT_EQ(NoiseDerivativeAt<1>(4.0f / frequency, 0, 0, frequency).da[0], 2.0f * frequency);
    EXPECT_FLOAT_EQ(NoiseDerivativeAt<1>(5.0f / frequency, 0, 0, frequency).da[0], -2.0f * frequency);
    EXPECT_EQ(NoiseDerivativeAt<1>(5.0f / frequency, 0, 0, frequency).db[0], 0.0f);
}

TEST(NoiseField, OneOctaveRepeatsEveryTwoHundredFiftySixCells)
{
    // The period is 256 / 0.5 = 512 units. Adding it costs the coordinate some low bits, so the
    // comparison has a tolerance.
    const float frequency = 0.5f, period = 256.0f / frequency;
    const float x = 1.3f, y = -2.7f, z = 0.6f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float shifted[3] = {x, y, z};
        shifted[axis] += period;
        const NoiseDerivative4 a = NoiseDerivativeAt<3>(x, y, z, frequency);
        const NoiseDerivative4 b = NoiseDerivativeAt<3>(shifted[0], shifted[1], shifted[2], frequency);
        EXPECT_NEAR(a.da[0], b.da[0], 1e-4f) << axis;
        EXPECT_NEAR(a.db[0], b.db[0], 1e-4f) << axis;
        const NoiseDerivative4 a2 = NoiseDerivativeAt<2>(x, y, z, frequency);
        const NoiseDerivative4 b2 = NoiseDerivativeAt<2>(shifted[0], shifted[1], shifted[2], frequency);
        EXPECT_NEAR(a2.da[0], b2.da[0], 1e-4f) << axis;
    }
    // Half a period, 128 cells, must give something else, or the repeat would be shorter than
    // claimed.
    EXPECT_NE(NoiseDerivativeAt<3>(x + period / 2, y, z, frequency).da[0], NoiseDerivativeAt<3>(x, y, z, frequency).da[0]);
}

// Huge and non-finite coordinates still land on a cell.
TEST(NoiseField, CoordinatesOfAnySizeGiveFiniteDerivatives)
{
    // Doubled by the frequency, -3e12 no longer fits a 32-bit integer. 8388609 is just above 2^23,
    // where a float has no fraction left. Infinity and NaN have no cell of their own at all.
    for (float v : {1e9f, -3e12f, 8388609.0f, -0.0f, INFINITY, NAN})
    {
        const NoiseDerivative4 d = NoiseDerivativeAt<3>(v, v, v, 2.0f);
        EXPECT_TRUE(std::isfinite(d.da[0]) && std::isfinite(d.db[0])) << v;
    }
}

TEST(NoiseField, TheSeedPlacesTheSystemInTheField)
{
    NoiseModule m;
    NoiseFieldParticles a(12), b(12), c(12);
    RunNoiseOverAll<3, false, false>(m, a.buffer, 7);
    RunNoiseOverAll<3, false, false>(m, b.buffer, 7);
    RunNoiseOverAll<3, false, false>(m, c.buffer, 8);
    int different = 0;
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(a.ModuleVelocity(i), b.ModuleVelocity(i)) << i;
        different += a.ModuleVelocity(i) != c.ModuleVelocity(i) ? 1 : 0;
    }
    // A new seed has to move all twelve particles, not just some of them.
    EXPECT_EQ(different, 12);
}

// In one dimension each curl component reads one coordinate: x the y, y the z and z the x.
TEST(NoiseField, OneDimensionalCurlComponentsEachFollowOneCoordinate)
{
    NoiseModule m;
    m.quality = 0;
    for (int moved = 0; moved < 3; ++moved)
    {
        SCOPED_TRACE(moved);
        NoiseFieldParticles base(4), shifted(4);
        for (size_t i = 0; i < 4; ++i)
        {
            float* axis = moved == 0 ? shifted.buffer.position.x.data()
                                     : (moved == 1 ? shifted.buffer.position.y.data() : shifted.buffer.position.z.data());
            // The two sets are equal except for this one coordinate, so any difference in velocity
            // comes from it.
            axis[i] += 0.37f;
        }
        RunNoiseOverAll<1, false, false>(m, base.buffer, 3);
        RunNoiseOverAll<1, false, false>(m, shifted.buffer, 3);
        // The component that reads the moved coordinate: x moves cz, y moves cx, z moves cy.
        const int follower = moved == 0 ? 2 : (moved == 1 ? 0 : 1);
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f a = base.ModuleVelocity(i), b = shifted.ModuleVelocity(i);
            for (int k = 0; k < 3; ++k)
            {
                // The other two components are compared exactly, since their inputs have not
                // changed by a single bit.
                if (k == follower)
                    EXPECT_NE(a[k], b[k]) << i;
                else
                    EXPECT_EQ(a[k], b[k]) << i << " component " << k;
            }
        }
    }
}

TEST(NoiseField, OctaveSumsReduceToOneOctave)
{
    struct Case
    {
        const char* name;
        int32_t octaves;
        float multiplier;
    };
    // With a multiplier of 0 the later octaves carry no weight, so the sum comes down to the first
    // octave.
    const Case cases[] = {{"one octave on the multi-octave path", 1, 0.5f},
                          {"four octaves of weight 0", 4, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NoiseModule m;
        m.octaves = c.octaves;
        m.octaveMultiplier = c.multiplier;
        NoiseFieldParticles single(9), multi(9);
        // The template argument decides here, not m.octaves: this path computes one octave even
        // when the module asks for four.
        RunNoiseOverAll<3, false, false>(m, single.buffer, 5);
        RunNoiseOverAll<3, true, false>(m, multi.buffer, 5);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_VECTOR_NEAR(single.ModuleVelocity(i), multi.ModuleVelocity(i), 1e-6f) << i;
    }
    NoiseModule m;
    m.octaves = 3;
    NoiseFieldParticles single(9), multi(9);
    RunNoiseOverAll<2, false, false>(m, single.buffer, 5);
    RunNoiseOverAll<2, true, false>(m, multi.buffer, 5);
    EXPECT_NE(single.ModuleVelocity(1), multi.ModuleVelocity(1)) << "weighted octaves do change the field";
}

namespace
{
class ParticleNoiseJobs : public testing::Test
{
protected:
    // The queue is shared by the whole suite and has to exist before a test schedules jobs on the
    // workers.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

// Several jobs on the workers write exactly what one pass over the whole range writes.
TEST_F(ParticleNoiseJobs, JobsOnTheWorkersGiveTheSameFieldAsOnePass)
{
    NoiseModule m;
    m.octaves = 2;
    m.rotationAmount.Init(kMinMaxCurveConstant, 3.0f);
    m.separateAxes = true;
    // Two constants make the strength depend on each particle's random number, so a job that mixed
    // up its particle indices would give different velocities.
    m.strengthY.Init(kMinMaxCurveTwoConstants, 2.0f);
    // The count splits into four jobs with a step of 452, the last holding 445. It is also one
    // more than a multiple of four, so the final group is a partial one.
    NoiseFieldParticles jobs(1801), pass(1801);
    for (NoiseFieldParticles* p : {&jobs, &pass})
    {
        // Both optional arrays must be turned on before the jobs run, because the loop at the end
        // reads them.
        ASSERT_TRUE(p->buffer.SetHasNoiseSum(true));
        ASSERT_TRUE(p->buffer.SetHasNoiseImpulse(true));
    }
    RunNoiseOverAll<3, true, true>(m, jobs.buffer, 21);
    NoiseJobData whole{&m, &pass.buffer, 0, 1801, {0, 0, 0}, {0.1f, 0.1f, 0.1f, 0.1f}};
    // Has to use the same seed as the scheduled run, and to fill the offsets before the job
    // starts, or the pass would sample another part of the field.
    NoiseFieldOffsets(21, whole.offsets);
    RunNoiseJob<3, true, true>(whole);
    for (size_t i = 0; i < 1801; ++i)
    {
        ASSERT_EQ(jobs.ModuleVelocity(i), pass.ModuleVelocity(i)) << i;
        ASSERT_EQ(jobs.buffer.rotation.z[i], pass.buffer.rotation.z[i]) << i;
        ASSERT_EQ(jobs.buffer.noiseSum.y[i], pass.buffer.noiseSum.y[i]) << i;
        // Equal arrays could both be untouched, so this makes sure that the impulse was written.
        ASSERT_NE(jobs.buffer.noiseImpulse.x[i], 0.0f) << i;
    }
}
