/*
 * Moves particles through a swirling noise field built as the curl of three noise potentials.
 * Scheduling derives the field offsets from a seed, cuts the particle range into jobs and waits
 * for them, or runs them on the calling thread when there is one job, no queue or no memory for
 * the records. Each job walks its range in groups of four: it gathers ages, seeds and positions,
 * evaluates the strength, takes the curl, optionally remaps it, and adds the result to velocity
 * and rotation. Jobs share the module and the buffer but write only their own particles, so no
 * locking is needed between them.
 */
#include "Runtime/Particles/Noise/NoiseJobs.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/NoiseModule.h"
#include "Runtime/Particles/Noise/NoiseDerivatives.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <cmath>

namespace
{
// Upper limit of a job's size. It is a multiple of four, so rounding the step up to four never
// exceeds it and the last job never comes out empty.
constexpr size_t kNoiseJobParticles = 500;

// A curve read by one job, four particles at a time. The mode is tested per group; keyed curves go
// through caches of the job's own, as several jobs read one curve at once.
class NoiseCurveReader
{
public:
    // Keeps a reference, so the curve must outlive the reader. The caches are invalidated because
    // they hold no curve segment yet.
    explicit NoiseCurveReader(const MinMaxCurve& curve) : m_Curve(curve)
    {
        m_Hi.Invalidate();
        m_Lo.Invalidate();
    }
    // Only the modes between two values read the unit number.
    bool UsesRandom() const
    {
        return m_Curve.GetMode() == kMinMaxCurveTwoConstants || m_Curve.GetMode() == kMinMaxCurveTwoCurves;
    }
    // t is the position on the curve and r the blend between its two values: lo = 1, hi = 3 and r
    // = 0.25 give 1.5. The curve modes need their records to be built already.
    void Evaluate4(const float t[4], const float r[4], float out[4])
    {
        const uint16_t mode = m_Curve.GetMode();
        if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
        {
            const float hi = m_Curve.GetScalar();
            // In constant mode both ends are equal, so r drops out and callers may pass zeros.
            const float lo = mode == kMinMaxCurveConstant ? hi : m_Curve.GetMinScalar();
            for (int k = 0; k < 4; ++k)
                out[k] = lo + r[k] * (hi - lo);
            return;
        }
        const bool two = mode == kMinMaxCurveTwoCurves;
        for (int k = 0; k < 4; ++k)
        {
            float hi, lo = 0.0f;
            if (m_Curve.IsOptimized())
            {
                // The polynomial's result is used as it comes, whereas a keyed curve's value is
                // multiplied by the scalar.
                hi = m_Curve.GetMaxRecord()->polynomial.Evaluate(t[k]);
                if (two)
                    lo = m_Curve.GetMinRecord()->polynomial.Evaluate(t[k]);
            }
            else
            {
                hi = m_Curve.GetMaxRecord()->curve.Evaluate(t[k], &m_Hi) * m_Curve.GetScalar();
                if (two)
                    lo = m_Curve.GetMinRecord()->curve.Evaluate(t[k], &m_Lo) * m_Curve.GetScalar();
            }
            out[k] = two ? lo + r[k] * (hi - lo) : hi;
        }
    }

private:
    const MinMaxCurve& m_Curve;
    AnimationCurveFloat::Cache m_Hi, m_Lo;
};

inline float NoiseClamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Dimensions and octave use are settled at compile time, so the particle loop carries no test for
// them. Only the derivatives of the potential are produced, as the curl needs nothing else.
template <int Dimensions, bool MultiOctave>
void NoisePotential(const NoiseModule& m, const NoisePoint4& p, const float f[4], NoiseDerivative4& out)
{
    if constexpr (MultiOctave)
    {
        float scale[4], multiplier[4];
        for (int k = 0; k < 4; ++k)
        {
            scale[k] = m.octaveScale;
            multiplier[k] = m.octaveMultiplier;
        }
        FractalNoiseDerivative<Dimensions>(p, f, m.octaves, scale, multiplier, out);
    }
    else
        GradientNoiseDerivative<Dimensions>(p, f, out);
}

// A value that is not a number reaches the lattice as 0, so no lane can poison the table lookup.
inline float NoiseFiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Adapter to the job system's void pointer signature; userData must point to a NoiseJobData that
// lives until the job has finished.
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void NoiseJob(void* userData)
{
    RunNoiseJob<Dimensions, MultiOctave, SeparateAxes>(*static_cast<const NoiseJobData*>(userData));
}

// The range must not be empty, since SplitNoiseJobs divides by the job count.
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void RunNoiseJobSplit(const NoiseJobData& prototype, size_t from, size_t to)
{
    const NoiseJobSplit split = SplitNoiseJobs(to - from);
    if (split.count == 1 || GetJobQueue() == nullptr)
    {
        NoiseJobData data = prototype;
        for (size_t i = 0; i < split.count; ++i)
        {
            data.first = from + i * split.step;
            // The rounded step can pass the end of the range, so the last job is cut off at to.
            data.end = data.first + split.step < to ? data.first + split.step : to;
            RunNoiseJob<Dimensions, MultiOctave, SeparateAxes>(data);
        }
        return;
    }
    StackOrTempBuffer<JobListEntry> entries(split.count);
    StackOrTempBuffer<NoiseJobData> records(split.count);
    if (entries.Get() == nullptr || records.Get() == nullptr)
    {
        // No room for the job records: the same work on this thread, one job after the other.
        NoiseJobData data = prototype;
        data.first = from;
        data.end = to;
        RunNoiseJob<Dimensions, MultiOctave, SeparateAxes>(data);
        return;
    }
    for (size_t i = 0; i < split.count; ++i)
    {
        NoiseJobData& data = records.Get()[i];
        data = prototype;
        data.first = from + i * split.step;
        data.end = data.first + split.step < to ? data.first + split.step : to;
        // The entry points into records, so that buffer must not move or be freed while jobs run.
        entries.Get()[i] = JobListEntry{&NoiseJob<Dimensions, MultiOctave, SeparateAxes>, &data};
    }
    JobDoneFence fence;
    EnqueueJobList(&fence, entries.Get(), unsigned(split.count), 1);
    // The wait has to come before the return: the fence, the entries and the records all belong to
    // this scope.
    WaitForJobFence(fence);
}
} // namespace

// n must be above 0. For 1001 particles count is 3, an even share is 334 and the step becomes 336,
// so the jobs cover 0 to 335, 336 to 671 and 672 to 1000. A step in whole groups of four keeps
// each particle in the lane it would have in a single run, which matters because the time steps
// are stored per lane.
NoiseJobSplit SplitNoiseJobs(size_t n)
{
    const size_t count = (n + kNoiseJobParticles - 1) / kNoiseJobParticles;
    const size_t per = (n + count - 1) / count;
    return NoiseJobSplit{count, (per + 3) / 4 * 4};
}

// The same seed gives the same three offsets, and so the same field, on each call.
void NoiseFieldOffsets(unsigned seed, float offsets[3])
{
    XorShiftRandom random;
    random.Seed(seed);
    for (int k = 0; k < 3; ++k)
        offsets[k] = random.NextFloat01();
}

// Processes particles first to end - 1. The particle at first + n uses deltaTimes[n % 4].
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void RunNoiseJob(const NoiseJobData& data)
{
    const NoiseModule& m = *data.module;
    ParticleBuffer& b = *data.buffer;
    NoiseCurveReader strengthX(m.strength), strengthY(m.strengthY), strengthZ(m.strengthZ);
    NoiseCurveReader remapX(m.remap), remapY(m.remapY), remapZ(m.remapZ);
    NoiseCurveReader position(m.positionAmount), rotation(m.rotationAmount);
    const bool rotates = m.rotationAmount.GetScalar() != 0.0f;
    // The y and z strengths count only with separate axes; otherwise their curves are not read at
    // all.
    const bool strengthRandom =
        strengthX.UsesRandom() || (SeparateAxes && (strengthY.UsesRandom() || strengthZ.UsesRandom()));
    const bool positionRandom = position.UsesRandom();
    const bool rotates3D = b.Has3DRotation();
    // The lower limit keeps the reciprocal finite for a frequency of 0 or less.
    const float f = m.frequency > 0.000001f ? m.frequency : 0.000001f;
    const float inv = 1.0f / f;
    // Noise slopes grow in proportion to the frequency. Damping multiplies by 1 / f and cancels
    // that: at f = 0.5 the slopes carry a factor of 0.5, which the 2 takes back.
    const float damping = m.damping ? inv : 1.0f;
    // Spreads the unit offsets over 100 units of the field, so different seeds sample different
    // regions.
    const float ox = 100.0f * data.offsets[0], oy = 100.0f * data.offsets[1], oz = 100.0f * data.offsets[2];
    const float scroll = m.scrollOffset;
    const float frequency[4] = {f, f, f, f};
    // The scroll goes to the last coordinate the noise reads. In three dimensions no derivative is
    // taken along it, so the field changes its shape over time; in fewer dimensions the pattern
    // slides along a coordinate that is differentiated.
    constexpr int kScrolled = Dimensions - 1;

    for (size_t i = data.first; i < data.end; i += 4)
    {
        const size_t lanes = data.end - i < 4 ? data.end - i : 4;
        float t[4], X[4], Y[4], Z[4];
        uint32_t seeds[4];
        for (size_t k = 0; k < 4; ++k)
        {
            // Lanes past the end get zeros instead of reads beyond the range. They are computed
            // along with the others, but the writing loop stops at lanes.
            const bool live = k < lanes;
            // Age is stored in percent and the curves take a fraction: 25 becomes 0.25.
            t[k] = live ? b.agePercent[i + k] * 0.01f : 0.0f;
            seeds[k] = live ? b.particleSeed[i + k] : 0u;
            X[k] = live ? NoiseFiniteOrZero(b.position.x[i + k]) + ox : 0.0f;
            Y[k] = live ? NoiseFiniteOrZero(b.position.y[i + k]) + oy : 0.0f;
            Z[k] = live ? NoiseFiniteOrZero(b.position.z[i + k]) + oz : 0.0f;
        }

        float r1[4] = {}, r2[4] = {}, r3[4] = {}, strength[3][4];
        if (strengthRandom)
            ModuleRandom01x3x4(seeds, kNoiseStrengthSalt, r1, r2, r3);
        strengthX.Evaluate4(t, r1, strength[0]);
        if constexpr (SeparateAxes)
        {
            strengthY.Evaluate4(t, r2, strength[1]);
            strengthZ.Evaluate4(t, r3, strength[2]);
        }
        else
            for (int k = 0; k < 4; ++k)
                strength[1][k] = strength[2][k] = strength[0][k];

        // Each potential puts the two axes it is differentiated along first, because only da and
        // db are returned: p1 by z and y, p2 by x and z, p3 by y and x. The changed order and the
        // shift of 100 on X give three different potentials from one noise function.
        NoisePoint4 p1, p2, p3;
        for (int k = 0; k < 4; ++k)
        {
            p1.c[0][k] = Z[k], p1.c[1][k] = Y[k], p1.c[2][k] = X[k];
            p2.c[0][k] = X[k] + 100.0f, p2.c[1][k] = Z[k], p2.c[2][k] = Y[k];
            p3.c[0][k] = Y[k], p3.c[1][k] = X[k] + 100.0f, p3.c[2][k] = Z[k];
            p1.c[kScrolled][k] += scroll;
            p2.c[kScrolled][k] += scroll;
            p3.c[kScrolled][k] += scroll;
        }
        NoiseDerivative4 d1, d2, d3;
        NoisePotential<Dimensions, MultiOctave>(m, p1, frequency, d1);
        NoisePotential<Dimensions, MultiOctave>(m, p2, frequency, d2);
        NoisePotential<Dimensions, MultiOctave>(m, p3, frequency, d3);
        float c[3][4];
        for (int k = 0; k < 4; ++k)
        {
            // The curl of (p1, p2, p3): x is dp3/dy - dp2/dz, y is dp1/dz - dp3/dx, z is dp2/dx -
            // dp1/dy. A curl has no divergence, so before strength and remapping the field swirls
            // without sources or sinks. In one dimension the db terms are 0.
            c[0][k] = d3.da[k] - d2.db[k];
            c[1][k] = d1.da[k] - d3.db[k];
            c[2][k] = d2.da[k] - d1.db[k];
        }

        if (m.remapEnabled)
        {
            // A blend of 1 makes a remap with two values always use its upper one.
            const float one[4] = {1, 1, 1, 1};
            NoiseCurveReader* remaps[3] = {&remapX, SeparateAxes ? &remapY : &remapX, SeparateAxes ? &remapZ : &remapX};
            for (int axis = 0; axis < 3; ++axis)
            {
                float e[4], v[4];
                for (int k = 0; k < 4; ++k)
                    e[k] = NoiseClamp01(c[axis][k] * (inv * 0.5f) * 0.5f + 0.5f);
                remaps[axis]->Evaluate4(e, one, v);
                for (int k = 0; k < 4; ++k)
                    c[axis][k] = v[k] * 2.0f * f;
            }
        }

        float n[3][4];
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 4; ++k)
                n[axis][k] = damping * strength[axis][k] * c[axis][k];

        // Position and rotation amounts draw with salts of their own, separate from the one for
        // strength.
        float r[4] = {}, a[4];
        if (positionRandom)
            ModuleRandom01x4(seeds, kNoisePositionSalt, r);
        position.Evaluate4(t, r, a);
        float K[4] = {0, 0, 0, 0};
        if (rotates)
        {
            float rb[4] = {}, amount[4];
            if (rotation.UsesRandom())
                ModuleRandom01x4(seeds, kNoiseRotationSalt, rb);
            rotation.Evaluate4(t, rb, amount);
            for (int k = 0; k < 4; ++k)
                K[k] = data.deltaTimes[k] * 0.008726646f * amount[k];
        }
        // Only the velocity is scaled by the position amount a; rotation uses K, while the noise
        // sum and impulse take n as it is.
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t j = i + k;
            b.moduleVelocity.x[j] += a[k] * n[0][k];
            b.moduleVelocity.y[j] += a[k] * n[1][k];
            b.moduleVelocity.z[j] += a[k] * n[2][k];
            if (rotates)
            {
                // The z angle turns in either case, x and y only when the buffer stores 3D
                // rotation.
                b.rotation.z[j] += K[k] * n[2][k];
                if (rotates3D)
                {
                    b.rotation.x[j] += K[k] * n[0][k];
                    b.rotation.y[j] += K[k] * n[1][k];
                }
            }
            if (b.HasNoiseSum())
            {
                const float dt = data.deltaTimes[k];
                // The sum accumulates noise times the time step over successive calls, whereas the
                // impulse below is overwritten and holds the latest value only.
                b.noiseSum.x[j] += n[0][k] * dt;
                b.noiseSum.y[j] += n[1][k] * dt;
                b.noiseSum.z[j] += n[2][k] * dt;
            }
            if (b.HasNoiseImpulse())
            {
                b.noiseImpulse.x[j] = n[0][k];
                b.noiseImpulse.y[j] = n[1][k];
                b.noiseImpulse.z[j] = n[2][k];
            }
        }
    }
}

// Despite its name it does not return before the work is done. The early return also keeps an
// empty range away from the division in SplitNoiseJobs.
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void ScheduleNoiseJobs(const NoiseModule& module, ParticleBuffer& buffer, unsigned seed, size_t from, size_t to,
                       const float deltaTimes[4])
{
    if (to <= from)
        return;
    NoiseJobData prototype{&module, &buffer, from, to, {0, 0, 0}, {0, 0, 0, 0}};
    NoiseFieldOffsets(seed, prototype.offsets);
    for (int k = 0; k < 4; ++k)
        prototype.deltaTimes[k] = deltaTimes[k];
    RunNoiseJobSplit<Dimensions, MultiOctave, SeparateAxes>(prototype, from, to);
}

// Instantiates both public templates for each of the twelve combinations of dimension, octaves and
// separate axes. Their bodies are in this source file, so a combination left out would fail to
// link when another file uses it.
#define PLIMO_NOISE_VARIANT(D, M, S)                                                                             \
    template void ScheduleNoiseJobs<D, M, S>(const NoiseModule&, ParticleBuffer&, unsigned, size_t, size_t,        \
                                             const float[4]);                                                    \
    template void RunNoiseJob<D, M, S>(const NoiseJobData&);
#define PLIMO_NOISE_VARIANTS(D)                                                                                  \
    PLIMO_NOISE_VARIANT(D, false, false)                                                                         \
    PLIMO_NOISE_VARIANT(D, false, true)                                                                          \
    PLIMO_NOISE_VARIANT(D, true, false)                                                                          \
    PLIMO_NOISE_VARIANT(D, true, true)
PLIMO_NOISE_VARIANTS(1)
PLIMO_NOISE_VARIANTS(2)
PLIMO_NOISE_VARIANTS(3)
#undef PLIMO_NOISE_VARIANTS
#undef PLIMO_NOISE_VARIANT
