/*
 * Times the particle engine's kernels, from curve evaluation, spawning and shape placement through
 * geometry writing, module steps, colour, noise and collision to whole frames, and sets them
 * against hand-written loops. A fixture struct builds the input, and where an engine benchmark and
 * its loop share one, both start from equal data. The timed loops end by making their results
 * observable, so the work cannot be optimised away. The falling-systems scene, its clock and the
 * recorded processor set are shared by several benchmarks. Main therefore has an order to keep:
 * start the runtime, create the job workers, record the processors, pin the main thread, run, and
 * last print the ratios by benchmark name.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/NoisePermutation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/NoiseModule.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ShapeFastMath.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/Noise/NoiseDerivatives.h"
#include "Runtime/Particles/Noise/NoiseJobs.h"
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"
#include "Runtime/Particles/Rendering/MeshParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleSystemUpdate.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// One curve setting over 100,000 particles: the four-particle evaluation called per group of four and
// the mode-variant loop a module runs, against a plain loop doing the same evaluation particle by
// particle: the same two cubics in the polynomial two-curve mode, the keyed curves' own evaluation in the
// general mode.
namespace
{
// Must stay a multiple of four: the grouped loops step by four and hand out pointers to four
// elements, so a remainder would reach past the end of the arrays.
const size_t kParticles = 100000;

// Input and output of the curve benchmarks, kept as separate arrays so that four neighbouring
// values can be handed over by one pointer.
struct Particles
{
    std::vector<float> times, randoms, out;

    Particles() : times(kParticles), randoms(kParticles), out(kParticles)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Scatters the times over 0 to 0.999 in steps of 0.001: particle 1 gets 7919 % 1000 =
            // 919, so 0.919, and particle 2 gets 0.838. Neighbours in a group thus tend to fall on
            // different parts of the curve.
            times[i] = static_cast<float>((i * 7919u) % 1000u) * 0.001f;
            // The product is cut to 32 bits. The multiplier is odd, so different indices still
            // give different seeds.
            randoms[i] = ModuleRandom01(static_cast<uint32_t>(i * 2654435761u), kSizeModuleSalt);
        }
    }
};

// Spreads the keys evenly over 0 to 1 with values that alternate around the phase. Three keys and
// a phase of 0.25 give times 0, 0.5 and 1, values 1.25, -0.25 and 1.25, and slopes of -0.75. At
// least two keys are needed, as the spacing divides by keyCount - 1.
AnimationCurveFloat KeyedCurve(int keyCount, float phase)
{
    AnimationCurveFloat curve;
    for (int k = 0; k < keyCount; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(keyCount - 1);
        Keyframe<float> key(t, (k % 2 == 0 ? 1.0f : -0.5f) + phase);
        key.inSlope = key.outSlope = phase - 1.0f;
        curve.AddKey(key);
    }
    return curve;
}

// Three keys fit the polynomial form; six do not.
MinMaxCurve TwoCurves(int keyCount)
{
    MinMaxCurve curve;
    curve.Init(kMinMaxCurveTwoCurves, 2.0f);
    curve.GetMaxCurve() = KeyedCurve(keyCount, 0.25f);
    curve.GetMinCurve() = KeyedCurve(keyCount, -0.5f);
    // Comes after both curves are filled, so that the polynomial records read by the loops below
    // match these keys.
    curve.UpdateOptimized();
    return curve;
}

// Hands the whole curve to each call, so whatever the call has to find out about the curve's mode
// is paid for once per group of four, 25,000 times an iteration.
void EvaluatePerGroup(benchmark::State& state, int keyCount)
{
    const MinMaxCurve curve = TwoCurves(keyCount);
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; i += 4)
            EvaluateMinMaxCurve4(curve, &p.times[i], &p.randoms[i], &p.out[i]);
        // Letting the pointer escape and then clobbering memory forces the stores to be carried
        // out. Without the two, the compiler could drop the evaluation or merge the iterations.
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    // Counts particles rather than calls, so the reported rate is particles per second and can be
    // compared between the grouped and the single loops.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}

// The choice of mode happens once, outside the particle loop: the dispatch calls the generic
// lambda with a variant, and the lambda is compiled separately for each variant type. The loop
// inside then runs without looking at the mode again.
void EvaluateVariantLoop(benchmark::State& state, int keyCount)
{
    const MinMaxCurve curve = TwoCurves(keyCount);
    Particles p;
    for (auto _ : state)
    {
        DispatchMinMaxCurve(curve,
                            [&](const auto& variant)
                            {
                                for (size_t i = 0; i < kParticles; i += 4)
                                    variant.Evaluate4(&p.times[i], &p.randoms[i], &p.out[i]);
                            });
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}

void BM_TwoCurvesPolynomialEvaluate4(benchmark::State& state)
{
    // Three keys select the polynomial form. The general benchmarks further down pass six for the
    // same two-curve setting.
    EvaluatePerGroup(state, 3);
}
BENCHMARK(BM_TwoCurvesPolynomialEvaluate4);

void BM_TwoCurvesPolynomialVariantLoop(benchmark::State& state)
{
    EvaluateVariantLoop(state, 3);
}
BENCHMARK(BM_TwoCurvesPolynomialVariantLoop);

// Horner's scheme with the highest power first. For coefficients 1, 0, 0, 2 and x = 3 it gives 2 +
// 3 * (0 + 3 * (0 + 3 * 1)) = 29.
float PlainCubic(const float* c, float x)
{
    return c[3] + x * (c[2] + x * (c[1] + x * c[0]));
}

void BM_TwoCurvesPolynomialScalarLoop(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves(3);
    // Copied into locals, so the compiler knows that writing the output cannot change the
    // coefficients and may keep them in registers. The values are used as they stand, with no
    // multiplication by the curve's scalar such as the general loop has.
    const SplitCubicCurve lo = curve.GetMinRecord()->polynomial;
    const SplitCubicCurve hi = curve.GetMaxRecord()->polynomial;
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = p.times[i];
            // Each segment has its own origin: the second takes the time since the split. With a
            // split at 0.5, a time of 0.7 is evaluated at 0.2, and a time of exactly 0.5 still
            // belongs to the first segment.
            const float a =
                t <= lo.split ? PlainCubic(lo.segment0, t) : PlainCubic(lo.segment1, t - lo.split);
            const float b =
                t <= hi.split ? PlainCubic(hi.segment0, t) : PlainCubic(hi.segment1, t - hi.split);
            // The particle's random number blends between the curves: 0 gives the minimum curve
            // and 1 the maximum.
            p.out[i] = a + p.randoms[i] * (b - a);
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_TwoCurvesPolynomialScalarLoop);

// The floor under a call per group: the same plain loop, but reading the curve's mode and polynomials from
// memory again for every group of four, as a call that cannot know its output leaves them alone must.
void BM_TwoCurvesPolynomialScalarLoopReadingPerGroup(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves(3);
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; i += 4)
        {
            // Placed inside the group loop, this makes the compiler assume that memory has
            // changed, so the mode test and the coefficients below are loaded afresh for each
            // group.
            benchmark::ClobberMemory();
            // The cost of asking is what counts here. With the three-key curve the test passes for
            // each group, so none is skipped and the output is complete.
            if (curve.GetMode() != kMinMaxCurveTwoCurves || !curve.IsOptimized())
                continue;
            // References, not copies as in the loop above. Local copies taken outside the loop
            // would defeat the repeated reading.
            const SplitCubicCurve& lo = curve.GetMinRecord()->polynomial;
            const SplitCubicCurve& hi = curve.GetMaxRecord()->polynomial;
            for (size_t j = i; j < i + 4; ++j)
            {
                const float t = p.times[j];
                const float a =
                    t <= lo.split ? PlainCubic(lo.segment0, t) : PlainCubic(lo.segment1, t - lo.split);
                const float b =
                    t <= hi.split ? PlainCubic(hi.segment0, t) : PlainCubic(hi.segment1, t - hi.split);
                p.out[j] = a + p.randoms[j] * (b - a);
            }
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_TwoCurvesPolynomialScalarLoopReadingPerGroup);

void BM_TwoCurvesGeneralEvaluate4(benchmark::State& state)
{
    EvaluatePerGroup(state, 6);
}
BENCHMARK(BM_TwoCurvesGeneralEvaluate4);

void BM_TwoCurvesGeneralVariantLoop(benchmark::State& state)
{
    EvaluateVariantLoop(state, 6);
}
BENCHMARK(BM_TwoCurvesGeneralVariantLoop);

void BM_TwoCurvesGeneralScalarLoop(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves(6);
    // The general form has no polynomial to copy, so the loop goes through the keyed curves
    // themselves and reads them by reference from the curve's records.
    const AnimationCurveFloat& lo = curve.GetMinRecord()->curve;
    const AnimationCurveFloat& hi = curve.GetMaxRecord()->curve;
    const float scalar = curve.GetScalar();
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            // Keyed curves hold unscaled values, so both results are multiplied by the scalar
            // before blending. A minimum of 0.5 and a maximum of 1 with scalar 2 become 1 and 2,
            // and a random of 0.25 then gives 1.25.
            const float a = lo.Evaluate(p.times[i]) * scalar;
            p.out[i] = a + p.randoms[i] * (hi.Evaluate(p.times[i]) * scalar - a);
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_TwoCurvesGeneralScalarLoop);

// 10,000 particles spawned by the initial module alone with curve-valued start values (two curves for the
// lifetime, curves for size and rotation, two colours), against a plain loop drawing the same four-lane
// numbers and writing the same values into plain arrays.
const size_t kSpawned = 10000;
// Both spawn benchmarks go back to this seed at the start of each iteration, so each iteration
// draws the same numbers.
const uint32_t kSpawnSeed = 1234;
const float kSpawnTime = 1.0f;

// In the one-curve mode the keys go into the maximum curve, and the scalar loop below reads its
// polynomials from the maximum record accordingly.
MinMaxCurve ThreeKeyCurve(float scalar, float phase)
{
    MinMaxCurve curve;
    curve.Init(kMinMaxCurveCurve, scalar);
    curve.GetMaxCurve() = KeyedCurve(3, phase);
    curve.UpdateOptimized();
    return curve;
}

// Shared by both spawn benchmarks so that they start from equal settings. A change here must be
// followed in the scalar loop, which repeats the two colours as bytes and knows each property's
// mode.
InitialModule CurveStarts()
{
    InitialModule module;
    module.startLifetime = TwoCurves(3);
    module.startSize = ThreeKeyCurve(1.5f, 0.25f);
    module.startRotation = ThreeKeyCurve(0.5f, -0.25f);
    // Sets the mode and makes both colours white. Only the minimum is changed afterwards, so the
    // blend runs from orange to white.
    module.startColor.ResetToWhite(kMinMaxGradientTwoColors);
    module.startColor.minColor = ColorRGBA(1, 0.5f, 0, 1);
    module.randomizeRotationDirection = 0.5f;
    return module;
}

void BM_SpawnCurveStartValues(benchmark::State& state)
{
    InitialModule module = CurveStarts();
    const ParticleSystemMainSettings settings;
    ParticleBuffer buffer;
    buffer.Reserve(kSpawned);
    // Sized once before timing. Each spawn then overwrites the same particles from index 0, and no
    // growth of the buffer is measured.
    buffer.Resize(kSpawned);
    Matrix4x4f emitter;
    emitter.SetIdentity();
    for (auto _ : state)
    {
        // Without the reset, each iteration would continue the random sequence and no longer match
        // the loop below.
        module.ResetSeed(kSpawnSeed);
        module.Spawn(settings, buffer, emitter, 0, kSpawnTime);
        benchmark::DoNotOptimize(buffer.particleSeed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSpawned));
}
BENCHMARK(BM_SpawnCurveStartValues);

float SplitCubicAt(const SplitCubicCurve& c, float t)
{
    return t <= c.split ? PlainCubic(c.segment0, t) : PlainCubic(c.segment1, t - c.split);
}

void BM_SpawnCurveStartValuesScalarLoop(benchmark::State& state)
{
    const InitialModule module = CurveStarts();
    const SplitCubicCurve lifeLo = module.startLifetime.GetMinRecord()->polynomial;
    const SplitCubicCurve lifeHi = module.startLifetime.GetMaxRecord()->polynomial;
    const SplitCubicCurve size = module.startSize.GetMaxRecord()->polynomial;
    const SplitCubicCurve rotation = module.startRotation.GetMaxRecord()->polynomial;
    // The byte form of the colours in CurveStarts: the minimum's green of 0.5 becomes 127.5 and
    // rounds to 128.
    const ColorRGBA8 colorLo(255, 128, 0, 255), colorHi(255, 255, 255, 255);
    const float flip = module.randomizeRotationDirection;
    std::vector<float> px(kSpawned), py(kSpawned), pz(kSpawned), vx(kSpawned), vy(kSpawned), vz(kSpawned),
        mx(kSpawned), my(kSpawned), mz(kSpawned), age(kSpawned), inv(kSpawned), birth(kSpawned),
        rot(kSpawned);
    std::vector<uint32_t> seeds(kSpawned);
    std::vector<ColorRGBA8> colors(kSpawned);
    // The spawn time as a fraction of the system's default length. It is the same for all
    // particles, so what varies between them comes from the random draws.
    const float t = kSpawnTime / ParticleSystemMainSettings().lengthInSec;
    for (auto _ : state)
    {
        XorShiftRandom4 random;
        random.Seed(kSpawnSeed);
        for (size_t i = 0; i < kSpawned; i += 4)
        {
            // One draw per property for a group of four, in the order seed, lifetime, size,
            // rotation, colour. Size and rotation are single curves and need no random number, but
            // their draws are still taken so that the colour gets the fifth draw. Reordering or
            // dropping a line would shift the numbers of all later properties and groups.
            uint32_t seed[4], life[4], sz[4], rt[4], col[4];
            random.Next(seed);
            random.Next(life);
            random.Next(sz);
            random.Next(rt);
            random.Next(col);
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t j = i + k;
                seeds[j] = seed[k];
                px[j] = py[j] = pz[j] = 0.0f;
                vx[j] = vy[j] = 0.0f;
                vz[j] = 1.0f;
                mx[j] = my[j] = mz[j] = 0.0f;
                age[j] = 0.0f;
                const float a = SplitCubicAt(lifeLo, t);
                const float lifetime = a + XorShiftRandom::ToFloat01(life[k]) * (SplitCubicAt(lifeHi, t) - a);
                // Stores the reciprocal. The floor of 0.00001 keeps a zero or negative lifetime
                // from dividing by zero and caps the result at 100,000.
                inv[j] = 1.0f / (lifetime > 1e-5f ? lifetime : 1e-5f);
                const float s = SplitCubicAt(size, t);
                // A curve that dips below zero gives a size of zero, never a negative one.
                birth[j] = s > 0.0f ? s : 0.0f;
                // The direction comes from the particle's own seed with a salt, not from the
                // shared generator, so it takes no draw from the sequence above. With a flip share
                // of 0.5, a value above 0.5 keeps the rotation and the rest reverse it.
                const float sign = ModuleRandom01(seed[k], kStartRotationSignSalt) > flip ? 1.0f : -1.0f;
                rot[j] = sign * SplitCubicAt(rotation, t);
                colors[j] = LerpColorRGBA8(colorLo, colorHi, XorShiftRandom::ToFloat01(col[k]));
            }
        }
        benchmark::DoNotOptimize(seeds.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(rot.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSpawned));
}
BENCHMARK(BM_SpawnCurveStartValuesScalarLoop);

// 10,000 particles placed by the shape module on a sphere and on the triangles of a 1,000-triangle mesh,
// against plain loops taking the same draws and the same formulas particle by particle into plain arrays.
const size_t kPlaced = 10000;
const uint32_t kShapeSeed = 77;

// Positions start at zero because the write step adds to them. Velocities are overwritten, so
// their start value does not matter.
struct PlacedArrays
{
    std::vector<float> px, py, pz, vx, vy, vz;
    std::vector<ColorRGBA8> colors;
    PlacedArrays()
        : px(kPlaced), py(kPlaced), pz(kPlaced), vx(kPlaced), vy(kPlaced), vz(kPlaced), colors(kPlaced)
    {
    }
};

// Holds what a placement needs besides the shape itself, so the sphere and the mesh benchmark
// differ only in the shape they pass in.
struct ShapeBench
{
    ShapeBench()
    {
        settings.randomSeed = int32_t(kShapeSeed);
        emission.SetIdentity();
        buffer.Reserve(kPlaced);
        buffer.Resize(kPlaced);
        for (size_t i = 0; i < kPlaced; ++i)
        {
            buffer.position.x[i] = buffer.position.y[i] = buffer.position.z[i] = 0.0f;
            buffer.color[i] = ColorRGBA8(255, 255, 255, 255);
        }
    }
    // Reseeds before placing, so repeated calls take the same draws. The scalar loops do the
    // equivalent by building new lane states in each iteration.
    void Place(ShapeModule& shape)
    {
        shape.Reseed(settings);
        shape.PlaceParticles(settings, state, buffer, accumulator, emission, 0, false, uint32_t(kPlaced));
    }
    ParticleSystemMainSettings settings;
    ParticleRuntimeState state;
    ParticleBuffer buffer;
    EmissionAccumulator accumulator;
    Matrix3x3f emission;
};

// The lane's xorshift step, written out as a plain loop would.
inline uint32_t StepLane(uint32_t& x, uint32_t& y, uint32_t& z, uint32_t& w)
{
    // Has to be taken from x before the state moves down a place. The three assignments must then
    // run in this order, or a word would be overwritten before it was passed on.
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

// Four independent generators held word by word. Lane k is seeded with seed + 367 * k, so a seed
// of 77 gives lanes 77, 444, 811 and 1178. These seeds decide whether the loops draw the numbers
// the shape module draws.
struct LaneStates
{
    uint32_t x[4], y[4], z[4], w[4];
    explicit LaneStates(uint32_t seed)
    {
        for (uint32_t k = 0; k < 4; ++k)
        {
            XorShiftRandom lane;
            lane.Seed(seed + 367u * k);
            x[k] = lane.x, y[k] = lane.y, z[k] = lane.z, w[k] = lane.w;
        }
    }
    // Advances lane k alone and leaves the other three where they were.
    float Next(int k) { return XorShiftRandom::ToFloat01(StepLane(x[k], y[k], z[k], w[k])); }
};

// Position += M T p, velocity = M times the normalised 3x3 of T times d: the common step's work without
// its options, M the emission matrix.
inline void PlainWrite(const Matrix3x3f& M, const Matrix4x4f& T, PlacedArrays& a, size_t j, float px,
                       float py, float pz, float dx, float dy, float dz)
{
    // Normalises the direction before the transform. A vector of almost no length is left as it
    // is, which avoids a division by zero.
    float sq = dx * dx + dy * dy + dz * dz;
    if (sq > 1e-30f)
    {
        const float inv = 1.0f / std::sqrt(sq);
        dx *= inv, dy *= inv, dz *= inv;
    }
    // The shape transform treats this as a point, so its translation applies. The direction below
    // goes through as a vector and is not translated.
    const Vector3f q = M.MultiplyVector3(T.MultiplyPoint3(Vector3f(px, py, pz)));
    a.px[j] += q.x, a.py[j] += q.y, a.pz[j] += q.z;
    Vector3f e = T.MultiplyVector3(Vector3f(dx, dy, dz));
    // Normalised a second time, since a scale in the shape transform would change the length. The
    // emission matrix comes after that, so a scale in it would stay in the velocity.
    sq = Dot(e, e);
    if (sq > 1e-30f)
        e = e * (1.0f / std::sqrt(sq));
    e = M.MultiplyVector3(e);
    a.vx[j] = e.x, a.vy[j] = e.y, a.vz[j] = e.z;
}

// Both sphere benchmarks take their shape from here, and the scalar loop reads the radius and the
// thickness back from it instead of repeating the numbers.
void MakeSphere(ShapeModule& shape)
{
    shape.type = kShapeSphere;
    shape.radius.value = 2.0f;
}

void BM_ShapePlaceSphere(benchmark::State& state)
{
    ShapeModule shape;
    MakeSphere(shape);
    ShapeBench bench;
    for (auto _ : state)
    {
        bench.Place(shape);
        benchmark::DoNotOptimize(bench.buffer.position.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPlaced));
}
BENCHMARK(BM_ShapePlaceSphere);

void BM_ShapePlaceSphereScalarLoop(benchmark::State& state)
{
    ShapeModule shape;
    MakeSphere(shape);
    const Matrix4x4f T = shape.BuildShapeTransform(Vector3f(1, 1, 1));
    Matrix3x3f M;
    M.SetIdentity();
    const float R = shape.radius.value;
    // The lower end of the range under the cube root. A thickness of 0 gives 1, which puts all
    // points on the surface. A thickness of 1 would give 0 and is held at 0.01.
    const float m = std::max(1.0f - shape.radiusThickness, 0.01f);
    PlacedArrays a;
    for (auto _ : state)
    {
        LaneStates lanes(kShapeSeed);
        for (size_t i = 0; i < kPlaced; i += 4)
        {
            // Filled number by number across the lanes. In each lane the first draw picks the
            // height on the sphere, the second the angle and the third the radius.
            float u[3][4];
            for (int d = 0; d < 3; ++d)
                for (int k = 0; k < 4; ++k)
                    u[d][k] = lanes.Next(k);
            for (int k = 0; k < 4; ++k)
            {
                // An even spread of the cosine gives an even spread over the sphere's area. A draw
                // of 0.25 gives a cosine of 0.5 and a sine of about 0.866.
                const float cosTheta = 1.0f - 2.0f * u[0][k];
                const float sinTheta = ShapeFastMath::Sqrt(1.0f - cosTheta * cosTheta);
                // Measured in whole turns, as the two functions below expect, so no factor of two
                // pi appears.
                const float phi = 1.0f - u[1][k];
                // The cube root evens out the volume: shells further out hold more space, and
                // without it the points would crowd towards the centre.
                const float r = R * ShapeFastMath::Cbrt(ShapeFastMath::Lerp(1.0f, m, u[2][k]));
                const float x = r * sinTheta * ShapeFastMath::CosTurns(phi);
                const float y = r * sinTheta * ShapeFastMath::SinTurns(phi);
                const float z = r * cosTheta;
                // The position doubles as the direction. On a sphere around the origin it points
                // outwards, and the write step brings it to unit length.
                PlainWrite(M, T, a, i + size_t(k), x, y, z, x, y, z);
            }
        }
        benchmark::DoNotOptimize(a.px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPlaced));
}
BENCHMARK(BM_ShapePlaceSphereScalarLoop);

// A strip of 500 quads, 1,000 triangles of three sizes, grey vertex colours.
Mesh* ThousandTriangleMesh()
{
    // Built on the first call and kept, so both mesh benchmarks work on the same geometry. Nothing
    // here destroys it.
    static Mesh* mesh = nullptr;
    if (mesh != nullptr)
        return mesh;
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> colors;
    std::vector<uint16_t> indices;
    // 501 columns of two vertices each, because 500 quads share their inner edges. The heights
    // repeat 1, 2, 3, which gives triangle areas of 0.5, 1 and 1.5 and makes the choice by area
    // matter.
    for (int q = 0; q <= 500; ++q)
    {
        const float height = 1.0f + float(q % 3);
        positions.push_back(Vector3f(float(q), 0, 0));
        positions.push_back(Vector3f(float(q), height, 0));
    }
    normals.assign(positions.size(), Vector3f(0, 0, 1));
    colors.assign(positions.size(), 0xFF808080u);
    for (uint16_t q = 0; q < 500; ++q)
    {
        // Even indices lie on the bottom edge and odd ones on the top. Quad 0 becomes the
        // triangles 0, 2, 1 and 1, 2, 3. The last quad reaches index 1001, well within 16 bits.
        const uint16_t a = uint16_t(2 * q), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        for (uint16_t v : {a, c, b, b, c, d})
            indices.push_back(v);
    }
    mesh = Mesh::CreateFromCode();
    mesh->SetPositions(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetColorsBytes(colors.data(), uint32_t(colors.size()));
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, true);
    return mesh;
}

// The mesh shape holding the mesh's geometry as a step does; the module lets go of it when it goes.
void MakeMeshShape(ShapeModule& shape)
{
    shape.type = kShapeMesh;
    shape.placementMode = kShapePlaceTriangle;
    shape.m_Mesh.SetInstanceID(ThousandTriangleMesh()->GetInstanceID());
    Matrix4x4f identity;
    identity.SetIdentity();
    // Must follow the choice of mesh. The scalar loop reads the triangle records, the total area
    // and the current mesh from the shape after this call.
    shape.AcquireMeshData(identity);
}

void BM_ShapePlaceMeshTriangles(benchmark::State& state)
{
    ShapeModule shape;
    MakeMeshShape(shape);
    ShapeBench bench;
    for (auto _ : state)
    {
        bench.Place(shape);
        benchmark::DoNotOptimize(bench.buffer.position.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPlaced));
}
BENCHMARK(BM_ShapePlaceMeshTriangles);

void BM_ShapePlaceMeshTrianglesScalarLoop(benchmark::State& state)
{
    ShapeModule shape;
    MakeMeshShape(shape);
    const Matrix4x4f T = shape.BuildShapeTransform(Vector3f(1, 1, 1));
    Matrix3x3f M;
    M.SetIdentity();
    const float offset = shape.m_MeshNormalOffset;
    // The raw pointers taken here lead into data reached through the shape, so the shape has to
    // stay alive and unchanged while the loop runs.
    const MeshTriangleRecord* triangles = shape.GetTriangles().data();
    const size_t count = shape.GetTriangles().size();
    const float total = shape.GetTotalArea();
    const MeshGeometry& geometry = shape.GetCurrentMesh()->GetGeometry();
    const StrideIterator positions = geometry.vertexData.MakeStrideIterator(kVertexChannelPosition);
    const StrideIterator normals = geometry.vertexData.MakeStrideIterator(kVertexChannelNormal);
    const StrideIterator colors = geometry.vertexData.MakeStrideIterator(kVertexChannelColor);
    // The stride is widened before the multiplication, so the offset is computed in full size and
    // not in 32 bits.
    auto at = [](const StrideIterator& it, uint32_t v) { return it.pointer + size_t(it.stride) * v; };
    PlacedArrays a;
    for (auto _ : state)
    {
        LaneStates lanes(kShapeSeed);
        for (size_t i = 0; i < kPlaced; i += 4)
        {
            float u[3][4];
            for (int d = 0; d < 3; ++d)
                for (int k = 0; k < 4; ++k)
                    u[d][k] = lanes.Next(k);
            for (int k = 0; k < 4; ++k)
            {
                // Picks a triangle with a chance proportional to its area, by walking the running
                // sum until it reaches the target. The strip's first areas are 0.5, 1, 1 and 1.5,
                // so a target of 1.2 passes 0.5 and stops at 1.5, the second triangle.
                const float target = total * (1.0f - u[0][k]);
                // Starts at the last triangle, which covers a target so close to the total that
                // rounding in the running sum never reaches it.
                size_t chosen = count - 1;
                float sum = 0.0f;
                for (size_t r = 0; r < count; ++r)
                {
                    sum += triangles[r].area;
                    if (sum >= target)
                    {
                        chosen = r;
                        break;
                    }
                }
                float wa = u[1][k], wb = u[2][k];
                // Two independent weights fill a square. The half beyond the diagonal is folded
                // back into the triangle, which keeps the spread even: 0.7 and 0.6 become 0.3 and
                // 0.4, and the third weight is then 0.3.
                if (wa + wb > 1.0f)
                    wa = 1.0f - wa, wb = 1.0f - wb;
                const float w[3] = {wa, wb, 1.0f - wa - wb};
                float p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
                ColorRGBA8 corners[3];
                for (int c = 0; c < 3; ++c)
                {
                    const uint32_t v = triangles[chosen].vertices[c];
                    const float* pv = reinterpret_cast<const float*>(at(positions, v));
                    const float* nv = reinterpret_cast<const float*>(at(normals, v));
                    // Copied as bytes, since the vertex data is an interleaved raw block and not
                    // an array of colours.
                    std::memcpy(&corners[c], at(colors, v), sizeof(ColorRGBA8));
                    for (int e = 0; e < 3; ++e)
                        p[e] += w[c] * pv[e], n[e] += w[c] * nv[e];
                }
                const size_t j = i + size_t(k);
                // Moves the point along the interpolated normal before that normal is scaled to
                // unit length, so where corner normals differ the shift can be shorter than the
                // offset.
                for (int e = 0; e < 3; ++e)
                    p[e] += n[e] * offset;
                PlainWrite(M, T, a, j, p[0], p[1], p[2], n[0], n[1], n[2]);
                a.colors[j] = MultiplyColors(a.colors[j], MixMeshColors(corners, w));
            }
        }
        benchmark::DoNotOptimize(a.px.data());
        benchmark::DoNotOptimize(a.colors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPlaced));
}
BENCHMARK(BM_ShapePlaceMeshTrianglesScalarLoop);

// 10,000 view-facing billboards of a world-space system in the default 36-byte layout, as a camera pass's
// geometry job writes them for a perspective camera with the renderer's default size limit (half the view
// width), against a plain loop writing the same quads: the same clamp at each particle's depth, the same
// corners from the camera's axes and rotation polynomial, the constant normal and the colour copied.
const size_t kBillboards = 10000;

// Input for the billboard writers, and the base of the 3-D variant below. The output holds four
// vertices per particle, and particles that draw nothing still keep their four.
struct BillboardParticles
{
    ParticleBuffer buffer;
    std::vector<ColorRGBA8> colors;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    ParticleRenderScratch scratch;
    std::vector<ParticleQuadVertex> out;

    BillboardParticles() : colors(kBillboards), out(4 * kBillboards)
    {
        buffer.Resize(kBillboards);
        for (size_t i = 0; i < kBillboards; ++i)
        {
            const float f = static_cast<float>(i);
            buffer.position.x[i] = std::sin(f * 0.37f) * 5.0f;
            buffer.position.y[i] = std::cos(f * 0.11f) * 5.0f;
            buffer.position.z[i] = 10.0f + std::sin(f * 0.05f);
            buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0;
            buffer.rotation.z[i] = f * 0.013f;
            buffer.birthSize.x[i] = 0.25f + 0.001f * static_cast<float>(i % 100);
            // Runs from 0 to 96, so no particle here has reached the 100 at which the loops shrink
            // it to nothing.
            buffer.agePercent[i] = static_cast<float>(i % 97);
            buffer.invStartLifetime[i] = 0.5f;
            buffer.particleSeed[i] = static_cast<uint32_t>(i);
            colors[i] = ColorRGBA8(uint8_t(i), uint8_t(i >> 3), 200, 255);
        }
        // A camera 10 units back looking down +z (view space looks down -z), turned about its axis.
        Matrix4x4f view;
        view.SetIdentity();
        // 0.8 and 0.6 are the cosine and sine of one angle, as 0.64 + 0.36 = 1. The turn therefore
        // does not scale the view.
        view.Get(0, 0) = view.Get(1, 1) = 0.8f;
        view.Get(0, 1) = -0.6f;
        view.Get(1, 0) = 0.6f;
        view.Get(2, 2) = -1.0f;
        view.Get(2, 3) = -10.0f;
        data.viewMatrix = view;
        // Taken once the view matrix is complete. The plain loops read the camera's axes and
        // position from this inverse.
        InvertMatrix4x4Full(view, data.cameraToWorld);
        data.particleToWorld.SetIdentity();
        data.systemRotation.SetIdentity();
        // The third row of the view matrix turns a position into its view-space depth. A particle
        // at z = 10 gives -10 - 10 = -20, so the size slopes are multiplied by a signed value.
        for (int column = 0; column < 4; ++column)
            data.depthRow[column] = view.Get(2, column);
        data.normalFacing = Vector3f(0, 0, -1);
        // A 60-degree view of aspect 16:9 whose far plane is 1000 units away.
        SetParticleSizeLimits(data, 0.0f, 0.5f, 2.0f * 1000.0f * 0.57735f * 16.0f / 9.0f, 1000.0f, false);
        // Points into this object's own colour vector, so a copy of the struct would still refer
        // to the colours of the one it was copied from.
        scratch.colors = colors.data();
    }
};

void BM_ParticleGeometryViewBillboards(benchmark::State& state)
{
    BillboardParticles p;
    for (auto _ : state)
    {
        // The writer fills raw bytes in the configured vertex layout, which has to agree with
        // ParticleQuadVertex, the type the plain loop writes.
        WriteFastBillboards(reinterpret_cast<uint8_t*>(p.out.data()), p.data, p.settings, p.buffer, p.scratch,
                            kBillboards);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}
BENCHMARK(BM_ParticleGeometryViewBillboards);

// The size rule is chosen by a template argument, so each version is compiled without the other's
// work and no test is left in the particle loop.
template <bool kGeneralSizes>
void PlainBillboardLoop(benchmark::State& state)
{
    BillboardParticles p;
    const Matrix4x4f& camera = p.data.cameraToWorld;
    // The first two columns of the camera's matrix are its right and up axes in world space. They
    // hold for all particles, so they are read once.
    const float right[3] = {camera.Get(0, 0), camera.Get(1, 0), camera.Get(2, 0)};
    const float up[3] = {camera.Get(0, 1), camera.Get(1, 1), camera.Get(2, 1)};
    const float normal[3] = {p.data.normalFacing.x, p.data.normalFacing.y, p.data.normalFacing.z};
    const float depthRow[4] = {p.data.depthRow[0], p.data.depthRow[1], p.data.depthRow[2],
                               p.data.depthRow[3]};
    const float maxSlope = p.data.maxSizeSlope;
    const float minOffset = p.data.minSizeOffset, minSlope = p.data.minSizeSlope;
    const float maxOffset = p.data.maxSizeOffset;
    static constexpr float kUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const ParticleBuffer& b = p.buffer;
    for (auto _ : state)
    {
        ParticleQuadVertex* v = p.out.data();
        for (size_t i = 0; i < kBillboards; ++i, v += 4)
        {
            const float depth = depthRow[0] * b.position.x[i] + depthRow[1] * b.position.y[i] +
                                depthRow[2] * b.position.z[i] + depthRow[3];
            // The short rule: no minimum, and a maximum that grows with depth. It is exact only
            // while the limits have that form, and the general version replaces the result below.
            float drawn = std::min(b.birthSize.x[i], maxSlope * depth);
            if (kGeneralSizes)
            {
                // Both limits, each either an absolute size or one per unit of depth, as any camera needs.
                const float m = std::max(b.birthSize.x[i], 1e-6f);
                const float lo = minOffset + minSlope * depth;
                const float hi = maxOffset + maxSlope * depth;
                // A minimum that comes out negative gives size zero, while a negative maximum
                // simply sets no limit.
                drawn = lo >= 0.0f ? std::max(m, lo) : 0.0f;
                if (hi >= 0.0f)
                    drawn = std::min(drawn, hi);
            }
            // A particle at the end of its life gets no size. Its quad collapses to a point, but
            // its vertices are still written, so particle i keeps its place at vertex 4 * i.
            const float half = b.agePercent[i] < 100.0f ? drawn * 0.5f : 0.0f;
            float s, c;
            ParticleSinCos(b.rotation.z[i], s, c);
            // The two upper corners, turned by the rotation. With no rotation j is 0 and h is the
            // half size, so c0 is left and up and c1 right and up.
            const float j = half * s, h = half * c;
            float c0[3], c1[3];
            for (int k = 0; k < 3; ++k)
            {
                c0[k] = right[k] * (j - h) + up[k] * (j + h);
                c1[k] = right[k] * (j + h) + up[k] * (h - j);
            }
            const float p0[3] = {b.position.x[i], b.position.y[i], b.position.z[i]};
            uint32_t color;
            std::memcpy(&color, &p.colors[i], sizeof(color));
            // The lower corners are the upper ones mirrored through the centre, so two offsets
            // serve four corners: corner 2 is -c0 at the lower right and corner 3 is -c1 at the
            // lower left. This order matches the coordinates in kUVs.
            const float sign[4] = {1, 1, -1, -1};
            for (int corner = 0; corner < 4; ++corner)
            {
                const float* d = (corner & 1) == 0 ? c0 : c1;
                v[corner] = {
                    {p0[0] + sign[corner] * d[0], p0[1] + sign[corner] * d[1], p0[2] + sign[corner] * d[2]},
                    {normal[0], normal[1], normal[2]},
                    color,
                    {kUVs[corner][0], kUVs[corner][1]}};
            }
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}

void BM_ParticleGeometryViewBillboardsPlainLoop(benchmark::State& state)
{
    PlainBillboardLoop<false>(state);
}
BENCHMARK(BM_ParticleGeometryViewBillboardsPlainLoop);

// The floor under a writer for every camera: the same plain loop applying the renderer's size rule in
// full (a minimum and a maximum, each absolute or per unit of depth), which the engine cannot leave out
// without knowing the camera's limits never bite.
void BM_ParticleGeometryViewBillboardsPlainLoopGeneralSizes(benchmark::State& state)
{
    PlainBillboardLoop<true>(state);
}
BENCHMARK(BM_ParticleGeometryViewBillboardsPlainLoopGeneralSizes);

// 10,000 camera-facing billboards rotating in 3-D through the general writer (per-particle frame from the
// camera position, Ry Rx Rz axes, the size rule, spread normals), against a plain loop writing the same
// vertices with the library's sine, cosine and square root.
struct FacingBillboards : BillboardParticles
{
    FacingBillboards()
    {
        // The base constructor has already sized the buffer and written the z rotation, so only
        // the other two angles remain to be filled in.
        buffer.SetHas3DRotation(true);
        for (size_t i = 0; i < kBillboards; ++i)
        {
            buffer.rotation.x[i] = 0.007f * static_cast<float>(i);
            buffer.rotation.y[i] = -0.003f * static_cast<float>(i);
        }
        settings.renderAlignment = kParticleAlignFacing;
        // Replaces what the base set up. Half of the normal now comes from the facing direction
        // and half from the spread towards the corners.
        data.normalSpread = 0.5f;
        data.normalFacing = Vector3f(0, 0, -0.5f);
    }
};

void BM_ParticleGeometryFacing3DBillboards(benchmark::State& state)
{
    FacingBillboards p;
    for (auto _ : state)
    {
        // Names the general path outright, so the benchmark measures that path whatever the input
        // would otherwise allow.
        WriteParticleQuads(reinterpret_cast<uint8_t*>(p.out.data()), p.data, p.settings, p.buffer, p.scratch,
                           kBillboards, ParticleQuadPath::kGeneral);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}
BENCHMARK(BM_ParticleGeometryFacing3DBillboards);

// A vector of almost no length becomes exactly zero and not NaN. The quads of particles at the end
// of their life depend on this, as their corner directions are zero.
inline void PlainNormalize(float v[3])
{
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float inv = sq > 1e-30f ? 1.0f / std::sqrt(sq) : 0.0f;
    for (int k = 0; k < 3; ++k)
        v[k] *= inv;
}

template <bool kGeneralTerms>
void PlainFacing3DLoop(benchmark::State& state)
{
    FacingBillboards p;
    const float pivot[3] = {p.settings.pivot.x, p.settings.pivot.y, p.settings.pivot.z};
    const Matrix4x4f& camera = p.data.cameraToWorld;
    // The last column of the matrix is the camera's position.
    const float eye[3] = {camera.Get(0, 3), camera.Get(1, 3), camera.Get(2, 3)};
    const float cameraUp[3] = {camera.Get(0, 1), camera.Get(1, 1), camera.Get(2, 1)};
    const float facing[3] = {p.data.normalFacing.x, p.data.normalFacing.y, p.data.normalFacing.z};
    const float spread = p.data.normalSpread;
    const float maxSlope = p.data.maxSizeSlope, minSlope = p.data.minSizeSlope;
    const float minOffset = p.data.minSizeOffset, maxOffset = p.data.maxSizeOffset;
    const float* depthRow = p.data.depthRow;
    static constexpr float kLocal[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    static constexpr float kUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const ParticleBuffer& b = p.buffer;
    for (auto _ : state)
    {
        ParticleQuadVertex* v = p.out.data();
        for (size_t i = 0; i < kBillboards; ++i, v += 4)
        {
            const float pw[3] = {b.position.x[i], b.position.y[i], b.position.z[i]};
            float dir[3] = {pw[0] - eye[0], pw[1] - eye[1], pw[2] - eye[2]};
            PlainNormalize(dir);
            // The camera's up crossed with the view direction. If a particle lies exactly along
            // the camera's up axis the product is zero, and both right and up vanish for it.
            float right[3] = {cameraUp[1] * dir[2] - cameraUp[2] * dir[1], cameraUp[2] * dir[0] - cameraUp[0] * dir[2],
                              cameraUp[0] * dir[1] - cameraUp[1] * dir[0]};
            PlainNormalize(right);
            // Needs no normalising, being the cross product of two perpendicular unit vectors.
            const float up[3] = {dir[1] * right[2] - dir[2] * right[1], dir[2] * right[0] - dir[0] * right[2],
                                 dir[0] * right[1] - dir[1] * right[0]};
            // All three angles are negated before use. With zero angles the columns below become
            // (1, 0, 0) and (0, 1, 0), so the quad's axes are plainly right and up.
            const float sx = std::sin(-b.rotation.x[i]), cx = std::cos(-b.rotation.x[i]);
            const float sy = std::sin(-b.rotation.y[i]), cy = std::cos(-b.rotation.y[i]);
            const float sz = std::sin(-b.rotation.z[i]), cz = std::cos(-b.rotation.z[i]);
            // Columns of Ry Rx Rz in the facing frame.
            const float m0[3] = {cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz};
            const float m1[3] = {-cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz};
            float r1[3], r2[3];
            for (int k = 0; k < 3; ++k)
            {
                r1[k] = right[k] * m0[0] + up[k] * m0[1] + dir[k] * m0[2];
                r2[k] = right[k] * m1[0] + up[k] * m1[1] + dir[k] * m1[2];
            }
            const float depth = depthRow[0] * pw[0] + depthRow[1] * pw[1] + depthRow[2] * pw[2] + depthRow[3];
            const float m = std::max(b.birthSize.x[i], 1e-6f);
            const float lo = minOffset + minSlope * depth, hi = maxOffset + maxSlope * depth;
            // Half the limited size. Dividing it by m further down turns it into a factor on the
            // birth size, and the small floor in m keeps that division defined for a size of zero.
            float h = lo >= 0.0f ? std::max(m, lo) * 0.5f : 0.0f;
            if (hi >= 0.0f)
                h = std::min(h, hi * 0.5f);
            // Where no limit applies, a size of 0.3 gives h = 0.15 and a factor of 0.5, so the
            // half size is again 0.15.
            const float half = b.agePercent[i] < 100.0f ? b.birthSize.x[i] * (h / m) : 0.0f;
            // The general writer's own terms: a pivot offset along the three axes, and a y size of its own.
            float offset[3] = {0, 0, 0};
            float halfY = half;
            if (kGeneralTerms)
            {
                const float size = b.birthSize.x[i];
                const float r3[3] = {dir[0], dir[1], dir[2]};
                // The pivot is given in units of the particle's size along its turned axes, so the
                // offset grows with the particle.
                for (int k = 0; k < 3; ++k)
                    offset[k] = pivot[0] * size * r1[k] + pivot[1] * size * r2[k] + pivot[2] * size * r3[k];
                halfY = b.agePercent[i] < 100.0f ? b.birthSize.x[i] * (h / m) : 0.0f;
            }
            float e[2][3];
            for (int k = 0; k < 3; ++k)
            {
                // Directions from the particle to its two upper corners, used to spread the
                // normals. The lower corners take the opposite ones through the sign below: corner
                // 2 uses -e[0] and corner 3 uses -e[1].
                e[0][k] = offset[k] - half * r1[k] + halfY * r2[k];
                e[1][k] = offset[k] + half * r1[k] + halfY * r2[k];
            }
            PlainNormalize(e[0]);
            PlainNormalize(e[1]);
            uint32_t color;
            std::memcpy(&color, &p.colors[i], sizeof(color));
            for (int corner = 0; corner < 4; ++corner)
            {
                const float x = kLocal[corner][0] * half, y = kLocal[corner][1] * halfY;
                const float sign = corner < 2 ? 1.0f : -1.0f;
                const float* n = e[corner & 1];
                // The normal is the facing part plus the spread part and is stored without being
                // scaled to unit length.
                v[corner] = {{pw[0] + offset[0] + x * r1[0] + y * r2[0], pw[1] + offset[1] + x * r1[1] + y * r2[1],
                              pw[2] + offset[2] + x * r1[2] + y * r2[2]},
                             {facing[0] + sign * spread * n[0], facing[1] + sign * spread * n[1],
                              facing[2] + sign * spread * n[2]},
                             color,
                             {kUVs[corner][0], kUVs[corner][1]}};
            }
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kBillboards));
}

void BM_ParticleGeometryFacing3DBillboardsPlainLoop(benchmark::State& state)
{
    PlainFacing3DLoop<false>(state);
}
BENCHMARK(BM_ParticleGeometryFacing3DBillboardsPlainLoop);

// The floor under the general writer: the same loop with the pivot offset and the separate y size it
// handles for every particle (here zero and equal), which only the fast path may leave out.
void BM_ParticleGeometryFacing3DBillboardsPlainLoopGeneralTerms(benchmark::State& state)
{
    PlainFacing3DLoop<true>(state);
}
BENCHMARK(BM_ParticleGeometryFacing3DBillboardsPlainLoopGeneralTerms);

// 1,000 mesh particles of a 24-vertex cube (positions, normals, coordinates) in the default mesh layout,
// turned about their axes and aligned to the view, against a plain loop building the same transforms
// with the library's sine and cosine and writing the same vertices and indices.
const size_t kMeshParticles = 1000;

// Owns the cube mesh. The entry points to the triangle list and the mesh's geometry, and the
// scratch to the colours, so the object must not be copied and those vectors must not grow after
// the constructor.
struct MeshParticleSet
{
    Mesh* mesh = nullptr;
    ParticleMeshEntry entry;
    std::vector<uint16_t> triangles;
    ParticleBuffer buffer;
    std::vector<ColorRGBA8> colors;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    ParticleRenderScratch scratch;
    MeshParticleBatchTable batches;
    std::vector<float> out;
    std::vector<uint16_t> indices;

    MeshParticleSet() : colors(kMeshParticles)
    {
        mesh = Mesh::CreateFromCode();
        std::vector<Vector3f> positions, normals;
        std::vector<float> uv;
        for (int face = 0; face < 6; ++face)
        {
            // Faces come in pairs per axis, first the negative side and then the positive. Face 3
            // is axis 1 on the positive side, so its normal is +y. Each face has four vertices of
            // its own, because neighbouring faces need different normals at a shared corner.
            const int axis = face / 2;
            const float side = face % 2 == 0 ? -0.5f : 0.5f;
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p(0, 0, 0), n(0, 0, 0);
                p[axis] = side;
                n[axis] = side * 2.0f;
                // The two bits of the corner number choose the ends of the face's other two axes.
                // On face 3, corner 1 lies at z = 0.5 and x = -0.5.
                p[(axis + 1) % 3] = (corner & 1) != 0 ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) != 0 ? 0.5f : -0.5f;
                positions.push_back(p);
                normals.push_back(n);
                uv.push_back((corner & 1) != 0 ? 1.0f : 0.0f);
                uv.push_back((corner & 2) != 0 ? 1.0f : 0.0f);
            }
            const uint16_t base = uint16_t(4 * face);
            for (uint16_t k : {0, 1, 3, 0, 3, 2})
                triangles.push_back(uint16_t(base + k));
        }
        mesh->SetPositions(positions.data(), 24);
        mesh->SetNormals(normals.data(), 24);
        mesh->SetTexCoords(0, uv.data(), 2, 24);
        const MeshGeometry& geometry = mesh->GetGeometry();
        // Takes its pointer once all 36 indices are in the list. Another push_back could move the
        // vector's storage and leave the entry pointing at freed memory.
        entry = ParticleMeshEntry{triangles.data(), uint32_t(triangles.size()), &geometry, 24};

        buffer.Resize(kMeshParticles);
        buffer.SetHasRotationAxis(true);
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            const float f = static_cast<float>(i);
            buffer.position.x[i] = std::sin(f * 0.37f) * 5.0f;
            buffer.position.y[i] = std::cos(f * 0.11f) * 5.0f;
            buffer.position.z[i] = 10.0f + std::sin(f * 0.05f);
            buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = 0;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0;
            buffer.rotation.z[i] = f * 0.013f;
            // Already of unit length, as 0.36 + 0.64 = 1.
            buffer.rotationAxis.x[i] = 0.6f;
            buffer.rotationAxis.y[i] = 0.8f;
            buffer.rotationAxis.z[i] = 0.0f;
            buffer.birthSize.x[i] = 0.25f + 0.001f * static_cast<float>(i % 100);
            buffer.agePercent[i] = static_cast<float>(i % 97);
            buffer.particleSeed[i] = static_cast<uint32_t>(i);
            colors[i] = ColorRGBA8(uint8_t(i), uint8_t(i >> 3), 200, 255);
        }
        data.viewMatrix.SetIdentity();
        data.cameraToWorld.SetIdentity();
        data.particleToWorld.SetIdentity();
        data.systemRotation.SetIdentity();
        settings.renderMode = kParticleRenderMesh;
        // Fills the whole list with the end marker first, so the three streams copied over its
        // front are followed by one.
        std::memset(settings.streams, kParticleStreamListEnd, sizeof(settings.streams));
        const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor};
        std::memcpy(settings.streams, streams, sizeof(streams));
        settings.uvChannelCount = 1;
        scratch.colors = colors.data();
        // The counts must be in place before the batches are built, since the table is the only
        // source of the mesh's sizes for that call.
        batches.meshCount = 1;
        batches.meshVertexCount[0] = 24;
        batches.meshIndexCount[0] = uint32_t(triangles.size());
        BuildMeshParticleBatches(batches, buffer.particleSeed.data(), kMeshParticles);
        // Position, normal, colour and one coordinate pair: nine words a vertex.
        out.resize(kMeshParticles * 24 * 9);
        // 36 indices per particle. They fit in 16 bits because all particles together have 24,000
        // vertices.
        indices.resize(kMeshParticles * triangles.size());
    }
    // The mesh goes first and the members after it, so the entry still holds a pointer to the
    // geometry for a moment but nothing reads it.
    ~MeshParticleSet() { Object::DestroyAndFree(mesh); }
};

void BM_ParticleGeometryMeshes(benchmark::State& state)
{
    MeshParticleSet p;
    for (auto _ : state)
    {
        WriteMeshParticles(reinterpret_cast<uint8_t*>(p.out.data()), p.indices.data(), p.data, p.settings,
                           &p.entry, 1, p.batches, p.buffer, p.scratch, false);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles));
}
BENCHMARK(BM_ParticleGeometryMeshes);

void BM_ParticleGeometryMeshesPlainLoop(benchmark::State& state)
{
    MeshParticleSet p;
    // Reads the vertices from the mesh's own storage by stride, as a writer has to, and not from
    // the arrays the cube was made from.
    const VertexData& vertices = p.entry.geometry->vertexData;
    const StrideIterator positions = vertices.MakeStrideIterator(kVertexChannelPosition);
    const StrideIterator normals = vertices.MakeStrideIterator(kVertexChannelNormal);
    const StrideIterator uvs = vertices.MakeStrideIterator(kVertexChannelTexCoord0);
    const ParticleBuffer& b = p.buffer;
    for (auto _ : state)
    {
        float* v = p.out.data();
        uint16_t* index = p.indices.data();
        // The particle's first vertex in the shared output. It grows by 24 for each particle, so
        // the third one's indices start from 48.
        uint32_t base = 0;
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            // The rotation about the particle's axis as a matrix, by the library's sine and cosine.
            float axis[3] = {b.rotationAxis.x[i], b.rotationAxis.y[i], b.rotationAxis.z[i]};
            PlainNormalize(axis);
            const float s = std::sin(b.rotation.z[i]), c = std::cos(b.rotation.z[i]), t = 1.0f - c;
            // The axis-angle formula written out. For the z axis it reduces to the familiar rows
            // (c, -s, 0), (s, c, 0) and (0, 0, 1). The axis must have unit length, hence the
            // normalising above.
            const float r[3][3] = {
                {t * axis[0] * axis[0] + c, t * axis[0] * axis[1] - s * axis[2], t * axis[0] * axis[2] + s * axis[1]},
                {t * axis[0] * axis[1] + s * axis[2], t * axis[1] * axis[1] + c, t * axis[1] * axis[2] - s * axis[0]},
                {t * axis[0] * axis[2] - s * axis[1], t * axis[1] * axis[2] + s * axis[0], t * axis[2] * axis[2] + c}};
            const float size = b.agePercent[i] < 100.0f ? b.birthSize.x[i] : 0.0f;
            const float centre[3] = {b.position.x[i], b.position.y[i], b.position.z[i]};
            const uint8_t color[4] = {p.colors[i].r, p.colors[i].g, p.colors[i].b, p.colors[i].a};
            uint32_t packed;
            uint8_t modulated[4];
            for (int k = 0; k < 4; ++k)
                modulated[k] = uint8_t((256u * color[k]) >> 8);
            std::memcpy(&packed, modulated, 4);
            for (uint32_t vertex = 0; vertex < 24; ++vertex)
            {
                float pos[3], n[3], uv[2];
                std::memcpy(pos, positions.pointer + vertex * positions.stride, sizeof(pos));
                std::memcpy(n, normals.pointer + vertex * normals.stride, sizeof(n));
                std::memcpy(uv, uvs.pointer + vertex * uvs.stride, sizeof(uv));
                for (int row = 0; row < 3; ++row)
                {
                    v[row] = centre[row] + size * (r[row][0] * pos[0] + r[row][1] * pos[1] + r[row][2] * pos[2]);
                    // Normals are rotated only. Leaving out the size and the centre keeps them at
                    // unit length.
                    v[3 + row] = r[row][0] * n[0] + r[row][1] * n[1] + r[row][2] * n[2];
                }
                // The colour's four bytes go into a float's place unchanged. Assigning the number
                // would convert it to a floating-point value and alter its bits.
                std::memcpy(v + 6, &packed, 4);
                v[7] = uv[0];
                v[8] = uv[1];
                v += 9;
            }
            for (uint16_t k : p.triangles)
                *index++ = uint16_t(base + k);
            base += 24;
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles));
}
BENCHMARK(BM_ParticleGeometryMeshesPlainLoop);
} // namespace

// One step of the module chain over 100,000 particles: velocity over age (three one-curve settings in the
// split cubic form), a force of two constants per axis and a speed limit by a one-curve setting, against
// a plain loop doing the same work particle by particle: the same cubics, the three factor draws, the same
// matrix products, and one damping power for the step's one delta time. The chain runs on the step's ranges, the plain loop once
// over all.
namespace
{
// Holds the three modules and their particles for both chain benchmarks. The scalar loop reads the
// module settings back from here, so changed numbers reach both sides, while a changed curve mode
// would not.
struct ChainStep
{
    ParticleSystemMainSettings settings;
    ParticleRuntimeState state;
    ParticleBuffer buffer;
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clamp;

    ChainStep()
    {
        buffer.Reserve(kParticles);
        buffer.Resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            buffer.position.x[i] = buffer.position.y[i] = buffer.position.z[i] = 0.0f;
            buffer.velocity.x[i] = 3.0f;
            buffer.velocity.y[i] = static_cast<float>(i % 7);
            buffer.velocity.z[i] = -2.0f;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0.0f;
            // Ages scattered over 0 to 99.9 percent, so that the curves are read along their whole
            // length.
            buffer.agePercent[i] = static_cast<float>((i * 7919u) % 1000u) * 0.1f;
            buffer.invStartLifetime[i] = 0.5f;
            buffer.particleSeed[i] = static_cast<uint32_t>(i * 2654435761u);
        }
        MinMaxCurve* axes[3] = {&velocity.x, &velocity.y, &velocity.z};
        for (int a = 0; a < 3; ++a)
        {
            // Each axis gets its own scalar, 1, 2 and 3, and its own phase, so the three curves
            // differ.
            axes[a]->Init(kMinMaxCurveCurve, 1.0f + float(a));
            axes[a]->GetMaxCurve() = KeyedCurve(3, 0.25f * float(a));
            axes[a]->UpdateOptimized();
        }
        MinMaxCurve* forces[3] = {&force.x, &force.y, &force.z};
        for (int a = 0; a < 3; ++a)
        {
            // Ranges of -1 to 2, -1 to 3 and -1 to 4 for x, y and z.
            forces[a]->Init(kMinMaxCurveTwoConstants, 2.0f + float(a));
            forces[a]->SetMinScalar(-1.0f);
        }
        clamp.magnitude.Init(kMinMaxCurveCurve, 4.0f);
        // With the scalar of 4 the speed limit runs from 10 down to 4 at mid-life and back to 10
        // at the keys, so it stays above zero there.
        clamp.magnitude.GetMaxCurve() = KeyedCurve(3, 1.5f);
        clamp.magnitude.UpdateOptimized();
        clamp.dampen = 0.5f;
    }
};

void BM_ModuleChainStep(benchmark::State& state)
{
    ChainStep c;
    const ParticleDeltaTimes dt{nullptr, 0.02f};
    for (auto _ : state)
    {
        // The module velocity is cleared at the start of each iteration. The particles' own
        // velocity is not, so it carries on from one iteration to the next, as it does in the
        // scalar loop.
        float* mx = c.buffer.moduleVelocity.x.data();
        float* my = c.buffer.moduleVelocity.y.data();
        float* mz = c.buffer.moduleVelocity.z.data();
        for (size_t i = 0; i < kParticles; ++i)
            mx[i] = my[i] = mz[i] = 0.0f;
        // In the ranges the step runs its chain on.
        for (size_t from = 0; from < kParticles; from += kModuleChainRange)
        {
            // Cuts the last range at the particle count. Within a range the limit comes last,
            // because it has to act on the velocity that the other two modules have produced.
            const size_t to = std::min(kParticles, from + kModuleChainRange);
            c.velocity.UpdateVelocities(c.settings, c.state, c.buffer, from, to);
            c.force.Update(c.settings, c.state, c.buffer, from, to, dt);
            c.clamp.Update(c.settings, c.state, c.buffer, from, to, dt);
        }
        benchmark::DoNotOptimize(c.buffer.velocity.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_ModuleChainStep);

void BM_ModuleChainStepScalarLoop(benchmark::State& state)
{
    ChainStep c;
    const SplitCubicCurve vx = c.velocity.x.GetMaxRecord()->polynomial, vy = c.velocity.y.GetMaxRecord()->polynomial,
                          vz = c.velocity.z.GetMaxRecord()->polynomial;
    const SplitCubicCurve limitCurve = c.clamp.magnitude.GetMaxRecord()->polynomial;
    const float lo[3] = {c.force.x.GetMinScalar(), c.force.y.GetMinScalar(), c.force.z.GetMinScalar()};
    // The width of each axis's force range. For x it is 2 - (-1) = 3, so a random of 0.5 gives a
    // force of -1 + 1.5 = 0.5.
    const float span[3] = {c.force.x.GetScalar() - lo[0], c.force.y.GetScalar() - lo[1], c.force.z.GetScalar() - lo[2]};
    Matrix3x3f m;
    // An identity matrix, yet the products below are written out in full so that the loop bears
    // the cost of a transform.
    m.SetIdentity();
    const float dampen = c.clamp.dampen;
    for (auto _ : state)
    {
        ParticleBuffer& b = c.buffer;
        float* px = b.velocity.x.data();
        float* py = b.velocity.y.data();
        float* pz = b.velocity.z.data();
        float* mx = b.moduleVelocity.x.data();
        float* my = b.moduleVelocity.y.data();
        float* mz = b.moduleVelocity.z.data();
        const float* age = b.agePercent.data();
        const uint32_t* seeds = b.particleSeed.data();
        // With a dampen of 0.5 the fraction below is 1 - 0.5^(30 * 0.02) = 1 - 0.5^0.6, about
        // 0.34. The power ties the damping to elapsed time, not to the number of steps.
        const float dt = 0.02f;
        // One damping fraction for the step's one delta time, as the engine takes it.
        const float d = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = age[i] * 0.01f;
            const float v[3] = {vx.Evaluate(t), vy.Evaluate(t), vz.Evaluate(t)};
            // Assigned, not added, so the loop needs no separate clearing of the module velocity.
            mx[i] = m.Get(0, 0) * v[0] + m.Get(0, 1) * v[1] + m.Get(0, 2) * v[2];
            my[i] = m.Get(1, 0) * v[0] + m.Get(1, 1) * v[1] + m.Get(1, 2) * v[2];
            mz[i] = m.Get(2, 0) * v[0] + m.Get(2, 1) * v[1] + m.Get(2, 2) * v[2];
            float r[3];
            ModuleRandom01x3(seeds[i], kForceModuleSalt, r);
            const float f[3] = {lo[0] + r[0] * span[0], lo[1] + r[1] * span[1], lo[2] + r[2] * span[2]};
            px[i] += dt * (m.Get(0, 0) * f[0] + m.Get(0, 1) * f[1] + m.Get(0, 2) * f[2]);
            py[i] += dt * (m.Get(1, 0) * f[0] + m.Get(1, 1) * f[1] + m.Get(1, 2) * f[2]);
            pz[i] += dt * (m.Get(2, 0) * f[0] + m.Get(2, 1) * f[1] + m.Get(2, 2) * f[2]);
            const float limit = limitCurve.Evaluate(t);
            // The limit applies to the whole movement, the particle's own velocity and the
            // module's together.
            const float x = px[i] + mx[i], y = py[i] + my[i], z = pz[i] + mz[i];
            const float sq = x * x + y * y + z * z;
            const float s = std::sqrt(sq);
            // Speeds above the limit move only part of the way towards it. A speed of 10 with a
            // limit of 4 and a fraction of 0.34 becomes 10 - 6 * 0.34 = 7.96.
            const float target = s > limit ? s + (limit - s) * d : s;
            const float scale = sq > 1e-30f ? target / s : 0.0f;
            // Takes the module velocity out again, so that adding it later gives exactly the
            // limited total.
            px[i] = x * scale - mx[i];
            py[i] = y * scale - my[i];
            pz[i] = z * scale - mz[i];
        }
        benchmark::DoNotOptimize(b.velocity.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_ModuleChainStepScalarLoop);
} // namespace

// The colour pass over a two-gradient blend: the module's kernel on baked gradients, four particles per
// step, against a plain loop tinting one particle at a time as the single-particle form does: both
// gradients sampled at four equal times, blended by the particle's random and multiplied into its colour.
namespace
{
struct ColorPass
{
    ParticleBuffer buffer;
    ColorModule module;
    std::vector<ColorRGBA8> colors;

    // Rounded up to a multiple of four for a kernel that works on four colours at a time: five
    // particles would get room for eight. The present count is a multiple already and stays as it
    // is.
    ColorPass() : colors((kParticles + 3) & ~size_t(3))
    {
        buffer.Reserve(kParticles);
        buffer.Resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            buffer.agePercent[i] = static_cast<float>((i * 7919u) % 1000u) * 0.1f;
            buffer.particleSeed[i] = static_cast<uint32_t>(i * 2654435761u);
            buffer.color[i] = ColorRGBA8(255, 200, uint8_t(i), 255);
        }
        module.enabled = true;
        // Both gradients carry the same alpha, from opaque at birth to clear at the end of life,
        // but have different colours and key counts.
        module.gradient.SetMode(kMinMaxGradientTwoGradients);
        const Gradient::ColorKey lower[3] = {
            {ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 1, 0, 1), 0.4f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
        const Gradient::ColorKey upper[2] = {{ColorRGBA(1, 1, 1, 1), 0.0f}, {ColorRGBA(0.2f, 0.1f, 0, 1), 1.0f}};
        const Gradient::AlphaKey alpha[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
        module.gradient.GetMinGradient().SetColorKeys(lower, 3);
        module.gradient.GetMinGradient().SetAlphaKeys(alpha, 2);
        module.gradient.GetMaxGradient().SetColorKeys(upper, 2);
        module.gradient.GetMaxGradient().SetAlphaKeys(alpha, 2);
    }
};

void BM_ColorPassTwoGradients(benchmark::State& state)
{
    ColorPass c;
    for (auto _ : state)
    {
        // The module tints the array in place, so each iteration starts from the buffer's colours.
        // Without the copy the tints would pile up and the colours would soon turn black. The
        // plain loop reads the buffer and writes elsewhere, so it needs no copy.
        std::memcpy(c.colors.data(), c.buffer.color.data(), kParticles * sizeof(ColorRGBA8));
        c.module.Update(c.buffer, c.colors.data());
        benchmark::DoNotOptimize(c.colors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_ColorPassTwoGradients);

void BM_ColorPassTwoGradientsPlainLoop(benchmark::State& state)
{
    ColorPass c;
    const Gradient& lower = c.module.gradient.GetMinGradient();
    const Gradient& upper = c.module.gradient.GetMaxGradient();
    // Clamps to 0 to 1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    const auto byte = [](float v) { return uint8_t(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); };
    // Adding one to the factor makes 255 leave a colour unchanged and 0 turn it black without a
    // division. A colour of 200 with a factor of 128 gives 25,800 >> 8 = 100.
    const auto tint = [](uint8_t colour, uint8_t k) { return uint8_t((unsigned(colour) * (unsigned(k) + 1u)) >> 8); };
    for (auto _ : state)
    {
        const ParticleBuffer& b = c.buffer;
        ColorRGBA8* out = c.colors.data();
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = b.agePercent[i] * 0.01f;
            // The same time in all four lanes, of which only the first is read. The loop thus pays
            // for a full sample per particle and gradient.
            const float times[4] = {t, t, t, t};
            ColorRGBAx4 lo, hi;
            GradientEvaluateBlend4(lower, times, lo);
            GradientEvaluateBlend4(upper, times, hi);
            const float r = ModuleRandom01(b.particleSeed[i], kColorModuleSalt);
            const ColorRGBA8 g = LerpColorRGBA8(ColorRGBA8(byte(lo.r[0]), byte(lo.g[0]), byte(lo.b[0]), byte(lo.a[0])),
                                                ColorRGBA8(byte(hi.r[0]), byte(hi.g[0]), byte(hi.b[0]), byte(hi.a[0])), r);
            const ColorRGBA8 p = b.color[i];
            out[i] = ColorRGBA8(tint(p.r, g.r), tint(p.g, g.g), tint(p.b, g.b), tint(p.a, g.a));
        }
        benchmark::DoNotOptimize(c.colors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}
BENCHMARK(BM_ColorPassTwoGradientsPlainLoop);
} // namespace

// The 3-D two-octave noise update of 10,000 particles: the job body over the whole range on one thread
// (the work the jobs share out), against a plain loop computing the same curl noise particle by particle.
namespace
{
const size_t kNoiseParticles = 10000;

// Two octaves, which the plain loop's PlainFractal has built in. The module velocity is cleared
// only here, so both benchmarks keep adding to it over the iterations.
struct NoiseStep
{
    NoiseStep() : buffer()
    {
        module.octaves = 2;
        buffer.Reserve(kNoiseParticles);
        buffer.Resize(kNoiseParticles);
        for (size_t i = 0; i < kNoiseParticles; ++i)
        {
            buffer.position.x[i] = float(i % 97) * 0.37f;
            buffer.position.y[i] = float(i % 89) * -0.23f;
            buffer.position.z[i] = float(i % 83) * 0.19f;
            buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0.0f;
            buffer.agePercent[i] = float(i % 100);
            buffer.particleSeed[i] = uint32_t(i * 2654435761u);
        }
        NoiseFieldOffsets(11, offsets);
    }
    NoiseModule module;
    ParticleBuffer buffer;
    float offsets[3];
};

void BM_NoiseUpdate3DTwoOctaves(benchmark::State& state)
{
    NoiseStep c;
    // Covers the whole particle range, so a single call does all the work. The job points to the
    // fixture's module and buffer, which must outlive it, and holds its own copy of the three
    // offsets.
    NoiseJobData job{&c.module, &c.buffer, 0, kNoiseParticles, {c.offsets[0], c.offsets[1], c.offsets[2]},
                     {0.02f, 0.02f, 0.02f, 0.02f}};
    for (auto _ : state)
    {
        RunNoiseJob<3, true, false>(job);
        benchmark::DoNotOptimize(c.buffer.moduleVelocity.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNoiseParticles));
}
BENCHMARK(BM_NoiseUpdate3DTwoOctaves);

inline int PlainNoisePerm(int i)
{
    // The mask wraps the index, so a sum past the end of the table starts again at the front: 256
    // reads entry 0.
    return kNoisePermutation[i & 255];
}

// d/dx and d/dy of one octave of 3-D improved noise at one point, written out plainly.
void PlainNoiseDerivative(float x, float y, float z, float f, float& dx, float& dy)
{
    const float px = x * f, py = y * f, pz = z * f;
    // Rounds down, not towards zero, so negative coordinates land in the right cell. A value of
    // -0.3 gives cell -1, which the mask turns into 255, and a fraction of 0.7.
    const float flx = std::floor(px), fly = std::floor(py), flz = std::floor(pz);
    const int ix = int(flx) & 255, iy = int(fly) & 255, iz = int(flz) & 255;
    const float fx = px - flx, fy = py - fly, fz = pz - flz;
    float d[8], gx[8], gy[8];
    for (int n = 0; n < 8; ++n)
    {
        // The bits of n name the cell's corner, x lowest: corner 5 is x = 1, y = 0, z = 1. The
        // signs and sums further down rely on this numbering.
        const int i = n & 1, j = (n >> 1) & 1, k = n >> 2;
        const int h = PlainNoisePerm(PlainNoisePerm(PlainNoisePerm(ix + i) + iy + j) + iz + k);
        const float* g = kNoiseGradients3D[h & 15];
        // The corner's gradient times the offset from that corner to the point. The x and y parts
        // of the gradient are kept as well, since the derivative needs them.
        d[n] = g[0] * (fx - float(i)) + g[1] * (fy - float(j)) + g[2] * (fz - float(k));
        gx[n] = g[0];
        gy[n] = g[1];
    }
    // The quintic weight 6t^5 - 15t^4 + 10t^3 and, next to it, its derivative 30t^2(t - 1)^2. At
    // 0.5 they give 0.5 and 1.875. The derivative is zero at both ends, so the slope stays
    // continuous from cell to cell.
    const auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const auto fade1 = [](float t) { return 30.0f * t * t * (t * (t - 2.0f) + 1.0f); };
    const auto lerp3 = [](const float* c, float u, float v, float w) {
        const float a = c[0] + u * (c[1] - c[0]), b = c[2] + u * (c[3] - c[2]);
        const float e = c[4] + u * (c[5] - c[4]), g = c[6] + u * (c[7] - c[6]);
        const float lo = a + v * (b - a), hi = e + v * (g - e);
        return lo + w * (hi - lo);
    };
    const float u = fade(fx), v = fade(fy), w = fade(fz);
    // The coefficient of u * v * w when the blend of the eight corner values is multiplied out.
    // Both derivatives share it.
    const float cubic = d[1] + d[2] + d[4] + d[7] - d[0] - d[3] - d[5] - d[6];
    const float du = (d[1] - d[0]) + v * (d[0] - d[1] - d[2] + d[3]) + w * (d[0] - d[1] - d[4] + d[5]) + v * w * cubic;
    const float dv = (d[2] - d[0]) + u * (d[0] - d[1] - d[2] + d[3]) + w * (d[0] - d[2] - d[4] + d[6]) + u * w * cubic;
    // Two things change as the point moves: the corner values, whose slopes are blended by the
    // first term, and the blend weights, covered by the second. The factor f comes from the chain
    // rule, as the position was scaled by it.
    dx = f * (lerp3(gx, u, v, w) + fade1(fx) * du);
    dy = f * (lerp3(gy, u, v, w) + fade1(fy) * dv);
}

void PlainFractal(float x, float y, float z, float f, float& da, float& db)
{
    // The second octave has twice the frequency and half the weight, and the sum is divided by the
    // total weight of 1.5. Derivatives of 0.6 and 0.3 give 0.75 / 1.5 = 0.5.
    float a, b, a2, b2;
    PlainNoiseDerivative(x, y, z, f, a, b);
    PlainNoiseDerivative(x, y, z, f * 2.0f, a2, b2);
    da = (a + 0.5f * a2) / 1.5f;
    db = (b + 0.5f * b2) / 1.5f;
}

void BM_NoiseUpdate3DTwoOctavesPlainLoop(benchmark::State& state)
{
    NoiseStep c;
    // Cancels the frequency that each derivative carries as a factor, so a finer field does not
    // push harder.
    const float f = c.module.frequency, damping = 1.0f / f;
    const float ox = 100.0f * c.offsets[0], oy = 100.0f * c.offsets[1], oz = 100.0f * c.offsets[2];
    for (auto _ : state)
    {
        ParticleBuffer& b = c.buffer;
        for (size_t i = 0; i < kNoiseParticles; ++i)
        {
            const float X = b.position.x[i] + ox, Y = b.position.y[i] + oy, Z = b.position.z[i] + oz;
            float d1a, d1b, d2a, d2b, d3a, d3b;
            // Three noise fields are made from one by swapping coordinates and shifting x by 100.
            // Only the first two derivatives come back, so each call puts the two directions it
            // needs in front: here z and y, then x and z, then y and x.
            PlainFractal(Z, Y, X, f, d1a, d1b);
            PlainFractal(X + 100.0f, Z, Y, f, d2a, d2b);
            PlainFractal(Y, X + 100.0f, Z, f, d3a, d3b);
            // Constant strength and position amount 1, as the module's defaults.
            b.moduleVelocity.x[i] += damping * (d3a - d2b);
            // The curl of the three fields: the z slope of the first minus the x slope of the
            // third. A curl has no divergence, so the motion swirls without gathering particles or
            // driving them apart.
            b.moduleVelocity.y[i] += damping * (d1a - d3b);
            b.moduleVelocity.z[i] += damping * (d2a - d1b);
        }
        benchmark::DoNotOptimize(b.moduleVelocity.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNoiseParticles));
}
BENCHMARK(BM_NoiseUpdate3DTwoOctavesPlainLoop);

// One collision step of 10,000 particles against one plane, a fifth of them just past it.
constexpr size_t kCollisionParticles = 10000;

void FillCollisionParticles(ParticleBuffer& b)
{
    b.Reserve(kCollisionParticles);
    b.Resize(kCollisionParticles);
    for (size_t i = 0; i < kCollisionParticles; ++i)
    {
        b.position.x[i] = float(i % 100);
        b.position.y[i] = (i % 5 == 0) ? -0.01f : 1.0f + float(i % 7);
        b.position.z[i] = float(i / 100);
        b.velocity.x[i] = 0.5f;
        b.velocity.y[i] = -2.0f;
        b.velocity.z[i] = 0.0f;
        b.moduleVelocity.x[i] = b.moduleVelocity.y[i] = b.moduleVelocity.z[i] = 0.0f;
        b.birthSize.x[i] = 0.0f;
        b.agePercent[i] = 10.0f;
        b.invStartLifetime[i] = 0.2f;
    }
}

void BM_CollisionPlaneStep(benchmark::State& state)
{
    ParticleSystemMainSettings settings;
    settings.moveWithTransform = kWorldSpace;
    ParticleRuntimeState runtime;
    ParticleBuffer b;
    CollisionModule module;
    module.enabled = true;
    CollisionPlane plane{Vector3f(0, 1, 0), 0.0f, 1};
    ParticleUpdateContext c;
    // The context only points to these locals, which are declared before it and outlive it.
    c.settings = &settings;
    c.state = &runtime;
    for (auto _ : state)
    {
        // Refilling is necessary because the step moves particles and turns them round. Pausing
        // keeps that work out of the result.
        state.PauseTiming();
        FillCollisionParticles(b);
        state.ResumeTiming();
        c.collisionPlanes = &plane;
        c.planeCount = 1;
        module.Update(c, b, 0, 0.02f);
        benchmark::DoNotOptimize(b.velocity.y.data());
        benchmark::ClobberMemory();
    }
    // The context was only lent the local plane, so pointer and count are cleared together once
    // the loop is done.
    c.collisionPlanes = nullptr;
    c.planeCount = 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCollisionParticles));
}
BENCHMARK(BM_CollisionPlaneStep);

// The same plane test and response written as one plain loop over the particles: the radius from the
// size, the plane distance and approach, the point met, the mirrored remainder and velocity with bounce 1
// and no dampening, the loss and the kill speeds.
void BM_CollisionPlaneStepPlainLoop(benchmark::State& state)
{
    ParticleBuffer b;
    const float nx = 0, ny = 1, nz = 0, d = 0, halfScale = 0.5f, loss = 0, minKill2 = 0, maxKill2 = 1e8f;
    // The parts that the collision takes away and keeps: a bounce of 1 removes none of the normal
    // speed, and no dampening keeps all of the rest.
    const float bounceFactor = 0, dampenFactor = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillCollisionParticles(b);
        state.ResumeTiming();
        for (size_t i = 0; i < kCollisionParticles; ++i)
        {
            const float px = b.position.x[i], py = b.position.y[i], pz = b.position.z[i];
            const float vx = b.velocity.x[i] + b.moduleVelocity.x[i], vy = b.velocity.y[i] + b.moduleVelocity.y[i],
                        vz = b.velocity.z[i] + b.moduleVelocity.z[i];
            const float r = b.birthSize.x[i] * halfScale;
            const float dist = nx * px + ny * py + nz * pz + d;
            const float vn = nx * vx + ny * vy + nz * vz;
            // Leaves out particles further from the plane than their radius and those moving
            // exactly along it, which would divide by zero in the next step.
            if (dist > r || vn == 0.0f)
                continue;
            // The time at which the particle touched the plane, negative when that is already
            // past. At a height of -0.01 with a speed of -2 it is 0.01 / -2 = -0.005, which leads
            // back to a height of 0.
            const float t = -(dist - r) / vn;
            const float hx = px + vx * t, hy = py + vy * t, hz = pz + vz * t;
            b.agePercent[i] += loss * 100.0f;
            const float speed2 = vx * vx + vy * vy + vz * vz;
            // An age just over 100 percent marks the particle as finished. The rest of the
            // response still runs for it.
            if (b.agePercent[i] > 100.0f || speed2 < minKill2 || speed2 > maxKill2)
                b.agePercent[i] = 100.00001f;
            // What is left of the path beyond the contact point gets mirrored. Here -0.01 becomes
            // -0.01 + 0.02 = 0.01, so the particle ends as far above the plane as it was below.
            float qx = px - hx, qy = py - hy, qz = pz - hz;
            float qn = 2.0f * (qx * nx + qy * ny + qz * nz);
            qx = (qx - qn * nx) * dampenFactor, qy = (qy - qn * ny) * dampenFactor, qz = (qz - qn * nz) * dampenFactor;
            qn = bounceFactor * (qx * nx + qy * ny + qz * nz);
            b.position.x[i] = hx + qx - qn * nx;
            b.position.y[i] = hy + qy - qn * ny;
            b.position.z[i] = hz + qz - qn * nz;
            float wn = 2.0f * vn;
            // The velocity is mirrored by the same rule: -2 with wn = -4 becomes 2.
            float wx = (vx - wn * nx) * dampenFactor, wy = (vy - wn * ny) * dampenFactor, wz = (vz - wn * nz) * dampenFactor;
            wn = bounceFactor * (wx * nx + wy * ny + wz * nz);
            // The test used the sum of both velocities, so the module's share is taken out again
            // before the particle's own is stored.
            b.velocity.x[i] = wx - wn * nx - b.moduleVelocity.x[i];
            b.velocity.y[i] = wy - wn * ny - b.moduleVelocity.y[i];
            b.velocity.z[i] = wz - wn * nz - b.moduleVelocity.z[i];
        }
        benchmark::DoNotOptimize(b.velocity.y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCollisionParticles));
}
BENCHMARK(BM_CollisionPlaneStepPlainLoop);
} // namespace

// One frame of 100 systems of 1,000 particles falling under gravity alone: the frame update steps every
// system in a job of its own and the end of the frame takes the results over, against a plain loop on one
// thread integrating the same velocities, ages and positions system after system.
namespace
{
constexpr int kFallingSystems = 100;
constexpr int kFallingParticles = 1000;
constexpr float kFrameDelta = 0.02f;
// Over eleven days of simulated time, so ageing is computed for each particle while none reaches
// its end.
constexpr float kFallingLifetime = 1.0e6f;

struct DownGravity final : IPhysics
{
    Vector3f GetGravity() override { return Vector3f(0, -9.81f, 0); }
};

// The clock that the installed time source reads. The benchmarks move it forward before a step,
// and it runs on across benchmarks and never goes back.
double s_FrameTime = 0.0;

// Gives the engine a fixed frame of 0.02 seconds, independent of how long a frame really takes, so
// each iteration does the same amount of simulation. The largest particle step of 0.03 lies above
// it.
void InstallFrameClock()
{
    ParticleTimeSource source;
    source.time = [] { return s_FrameTime; };
    source.deltaTime = [] { return kFrameDelta; };
    source.unscaledDeltaTime = [] { return kFrameDelta; };
    source.fixedDeltaTime = [] { return kFrameDelta; };
    source.unscaledFixedDeltaTime = [] { return kFrameDelta; };
    source.maximumParticleTimestep = [] { return 0.03f; };
    source.isWorldPlaying = [] { return true; };
    SetParticleTimeSource(source);
}

// Emitted once at the emitter with the default start speed; nothing dies within the run.
struct FallingScene
{
    FallingScene()
    {
        // Gravity and clock are installed before any system is created or emits. The gravity
        // object is a member, so the scene must stay at its address for as long as the engine may
        // ask for it.
        SetIPhysics(&gravity);
        InstallFrameClock();
        for (int i = 0; i < kFallingSystems; ++i)
        {
            GameObject* go = NewGameObjectWithComponents("Falling", "Transform", "ParticleSystem", nullptr);
            ParticleSystem* system = go->QueryComponent<ParticleSystem>();
            system->GetSettings().autoRandomSeed = false;
            system->GetSettings().randomSeed = 100 + i;
            ParticleSystemModules& modules = system->GetModules();
            // With emission and shape off, the single Emit call below is the only source of
            // particles and the count stays fixed.
            modules.emission.enabled = false;
            modules.shape.enabled = false;
            modules.initial.startLifetime.Init(kMinMaxCurveConstant, kFallingLifetime);
            modules.initial.gravityModifier.Init(kMinMaxCurveConstant, 1.0f);
            // Set before the call to Emit, so that the limit already has room for the whole batch.
            modules.initial.maxNumParticles = kFallingParticles;
            system->Emit(kFallingParticles);
            systems.push_back(system);
        }
    }
    DownGravity gravity;
    std::vector<ParticleSystem*> systems;
};

// A single scene for all the benchmarks that need it. It lives until the program ends, so the
// systems age and fall on from one benchmark to the next.
FallingScene& Falling()
{
    static FallingScene scene;
    return scene;
}

// The processors the program may use, before its main thread is kept on one for the single-threaded
// pairs. The workers started on all of them.
cpu_set_t s_StartProcessors;

// Kept on one processor, the main thread would wait behind every worker it wakes there: a woken thread
// takes the processor of its waker, and the main thread may not move. The frame lets it move, as the
// player's main thread does.
struct MainThreadOnStartProcessors
{
    // Reads the present processor set before widening it. A process ID of 0 means the calling
    // thread, so the workers keep theirs.
    MainThreadOnStartProcessors() : saved(sched_getaffinity(0, sizeof(kept), &kept) == 0)
    {
        sched_setaffinity(0, sizeof(s_StartProcessors), &s_StartProcessors);
    }
    // Puts the main thread back on its processor, so the single-threaded benchmarks that follow
    // run as before. If the old set could not be read there is nothing to restore, and the thread
    // is left alone.
    ~MainThreadOnStartProcessors()
    {
        if (saved)
            sched_setaffinity(0, sizeof(kept), &kept);
    }
    cpu_set_t kept;
    bool saved;
};

void BM_FrameUpdateFallingSystems(benchmark::State& state)
{
    // Builds the scene ahead of the loop, so its creation is not timed.
    Falling();
    MainThreadOnStartProcessors free;
    for (auto _ : state)
    {
        // Moves the clock first, then starts the steps and collects them. One iteration is thus a
        // complete frame, with no work left over for the next.
        s_FrameTime += kFrameDelta;
        ParticleSystemFrameUpdate();
        ParticleSystemEndOfFrame();
    }
    // The reported rate assumes that all the systems were updated. If one dropped out, the frames
    // would look faster than they are, so the benchmark reports an error instead.
    if (GetParticleSystemRegistry()->systems.size() != size_t(kFallingSystems))
        state.SkipWithError("a falling system left the update list");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFallingSystems * kFallingParticles);
}
// Wall time is measured because the main thread's processor time would leave out what the workers
// do. It also adds "/real_time" to the benchmark's name, which the pairs in main have to include.
BENCHMARK(BM_FrameUpdateFallingSystems)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of the jobs on this machine: 100 empty jobs scheduled in one batch and completed one by one, as
// the frame schedules and completes its steps.
void BM_HundredEmptyJobs(benchmark::State& state)
{
    MainThreadOnStartProcessors free;
    // One fence per job and as many jobs as there are falling systems, so this cost can be set
    // directly against the frame's.
    JobDoneFence fences[kFallingSystems];
    for (auto _ : state)
    {
        {
            // The inner braces end the batch before the first wait. The jobs are kicked together
            // after the last one is scheduled.
            JobBatchSubmitter batch(0, kFallingSystems);
            for (JobDoneFence& fence : fences)
                batch.ScheduleJobDepends(&fence, [](void*) {}, nullptr);
            batch.KickJobs();
        }
        for (JobDoneFence& fence : fences)
            WaitForJobFence(fence);
    }
}
BENCHMARK(BM_HundredEmptyJobs)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor under the jobs: the same steps of the same systems one after the other on the main thread.
void BM_FallingSystemsStepsOnTheMainThread(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_FrameTime += kFrameDelta;
        for (ParticleSystem* system : Falling().systems)
        {
            // Calls the step directly, without scheduling. The emitter's frame is refreshed first,
            // and a new context is then set up from the system for each step.
            system->RefreshEmitterFrame();
            ParticleUpdateContext context;
            context.Init(*system);
            ParticleSystem::Step(context, 0, 0, kFrameDelta);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFallingSystems * kFallingParticles);
}
BENCHMARK(BM_FallingSystemsStepsOnTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same starting state as an engine system: at the origin, moving along z at 5, with age zero.
// Each system has arrays of its own, so the loop also moves from one block of memory to another.
struct PlainFallingSystem
{
    std::vector<float> px, py, pz, vx, vy, vz, age, invLifetime;
    PlainFallingSystem()
        : px(kFallingParticles), py(kFallingParticles), pz(kFallingParticles), vx(kFallingParticles),
          vy(kFallingParticles), vz(kFallingParticles, 5.0f), age(kFallingParticles),
          invLifetime(kFallingParticles, 1.0f / kFallingLifetime)
    {
    }
};

void BM_FallingSystemsPlainLoop(benchmark::State& state)
{
    std::vector<PlainFallingSystem> systems(kFallingSystems);
    // The speed gained in one frame, -0.1962, worked out once because it is the same for all
    // particles.
    const float g = -9.81f * kFrameDelta;
    const float dead = ParticleDeadAgePercent();
    for (auto _ : state)
    {
        for (PlainFallingSystem& s : systems)
            for (int i = 0; i < kFallingParticles; ++i)
            {
                // The velocity changes before the position uses it. After the first frame a
                // particle has a vertical speed of -0.1962 and has fallen 0.003924.
                s.vy[i] += g;
                // Age is a percentage of the lifetime, and one frame adds 100 * 0.02 / 1,000,000 =
                // 0.000002. The clamp below never takes effect here, but it is part of the work
                // being compared.
                const float age = s.age[i] + 100.0f * kFrameDelta * s.invLifetime[i];
                s.age[i] = age < dead ? age : dead;
                s.px[i] += s.vx[i] * kFrameDelta;
                s.py[i] += s.vy[i] * kFrameDelta;
                s.pz[i] += s.vz[i] * kFrameDelta;
            }
        benchmark::DoNotOptimize(systems.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFallingSystems * kFallingParticles);
}
BENCHMARK(BM_FallingSystemsPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The runtime and the messages come first, since the fixtures create meshes, game objects and
    // components.
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    // The workers start before the main thread is kept on its processor, so they are free to spread.
    CreateJobSystemQueue();
    // If the processors cannot be read the set is left empty. The system refuses an empty set, so
    // the later attempt to widen the main thread's choice has no effect and the thread stays
    // pinned.
    if (sched_getaffinity(0, sizeof(s_StartProcessors), &s_StartProcessors) != 0)
        CPU_ZERO(&s_StartProcessors);
    // Has to come after the set above is recorded, or that set would hold just the one processor.
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The first name of a pair is divided against the second. Some benchmarks appear twice,
    // against the plain loop and against the loop that stands for the least their interface costs.
    // Names must match the registered ones exactly, including the suffix for wall time.
    reporter.PrintRatios(
        {{"BM_TwoCurvesPolynomialEvaluate4", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesPolynomialScalarLoopReadingPerGroup", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesPolynomialEvaluate4", "BM_TwoCurvesPolynomialScalarLoopReadingPerGroup"},
         {"BM_TwoCurvesPolynomialVariantLoop", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesGeneralEvaluate4", "BM_TwoCurvesGeneralScalarLoop"},
         {"BM_TwoCurvesGeneralVariantLoop", "BM_TwoCurvesGeneralScalarLoop"},
         {"BM_SpawnCurveStartValues", "BM_SpawnCurveStartValuesScalarLoop"},
         {"BM_ShapePlaceSphere", "BM_ShapePlaceSphereScalarLoop"},
         {"BM_ShapePlaceMeshTriangles", "BM_ShapePlaceMeshTrianglesScalarLoop"},
         {"BM_ParticleGeometryViewBillboards", "BM_ParticleGeometryViewBillboardsPlainLoop"},
         {"BM_ParticleGeometryViewBillboardsPlainLoopGeneralSizes",
          "BM_ParticleGeometryViewBillboardsPlainLoop"},
         {"BM_ParticleGeometryViewBillboards", "BM_ParticleGeometryViewBillboardsPlainLoopGeneralSizes"},
         {"BM_ModuleChainStep", "BM_ModuleChainStepScalarLoop"},
         {"BM_ParticleGeometryFacing3DBillboards", "BM_ParticleGeometryFacing3DBillboardsPlainLoop"},
         {"BM_ParticleGeometryFacing3DBillboards", "BM_ParticleGeometryFacing3DBillboardsPlainLoopGeneralTerms"},
         {"BM_ParticleGeometryMeshes", "BM_ParticleGeometryMeshesPlainLoop"},
         {"BM_ColorPassTwoGradients", "BM_ColorPassTwoGradientsPlainLoop"},
         {"BM_NoiseUpdate3DTwoOctaves", "BM_NoiseUpdate3DTwoOctavesPlainLoop"},
         {"BM_CollisionPlaneStep", "BM_CollisionPlaneStepPlainLoop"},
         {"BM_FrameUpdateFallingSystems/real_time", "BM_FallingSystemsPlainLoop/real_time"},
         {"BM_FallingSystemsStepsOnTheMainThread/real_time", "BM_FallingSystemsPlainLoop/real_time"},
         {"BM_FrameUpdateFallingSystems/real_time", "BM_FallingSystemsStepsOnTheMainThread/real_time"},
         {"BM_HundredEmptyJobs/real_time", "BM_FallingSystemsPlainLoop/real_time"}});
    // Printed with the ratios because the result of the frame update depends on how many workers
    // share its jobs.
    std::printf("\njob workers: %u\n", GetJobWorkerCount());
    benchmark::Shutdown();
    return 0;
}
