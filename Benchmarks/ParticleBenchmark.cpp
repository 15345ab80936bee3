#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <vector>

// One curve setting over 100,000 particles: the four-particle evaluation called per group of four and
// the mode-variant loop a module runs, against a plain loop doing the same evaluation particle by
// particle: the same two cubics in the polynomial two-curve mode, the keyed curves' own evaluation in the
// general mode.
namespace
{
const size_t kParticles = 100000;

struct Particles
{
    std::vector<float> times, randoms, out;

    Particles() : times(kParticles), randoms(kParticles), out(kParticles)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            times[i] = static_cast<float>((i * 7919u) % 1000u) * 0.001f;
            randoms[i] = ModuleRandom01(static_cast<uint32_t>(i * 2654435761u), kSizeModuleSalt);
        }
    }
};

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
    curve.UpdateOptimized();
    return curve;
}

void EvaluatePerGroup(benchmark::State& state, int keyCount)
{
    const MinMaxCurve curve = TwoCurves(keyCount);
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; i += 4)
            EvaluateMinMaxCurve4(curve, &p.times[i], &p.randoms[i], &p.out[i]);
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticles));
}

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
    EvaluatePerGroup(state, 3);
}
BENCHMARK(BM_TwoCurvesPolynomialEvaluate4);

void BM_TwoCurvesPolynomialVariantLoop(benchmark::State& state)
{
    EvaluateVariantLoop(state, 3);
}
BENCHMARK(BM_TwoCurvesPolynomialVariantLoop);

float PlainCubic(const float* c, float x)
{
    return c[3] + x * (c[2] + x * (c[1] + x * c[0]));
}

void BM_TwoCurvesPolynomialScalarLoop(benchmark::State& state)
{
    const MinMaxCurve curve = TwoCurves(3);
    const SplitCubicCurve lo = curve.GetMinRecord()->polynomial;
    const SplitCubicCurve hi = curve.GetMaxRecord()->polynomial;
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float t = p.times[i];
            const float a =
                t <= lo.split ? PlainCubic(lo.segment0, t) : PlainCubic(lo.segment1, t - lo.split);
            const float b =
                t <= hi.split ? PlainCubic(hi.segment0, t) : PlainCubic(hi.segment1, t - hi.split);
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
            benchmark::ClobberMemory();
            if (curve.GetMode() != kMinMaxCurveTwoCurves || !curve.IsOptimized())
                continue;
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
    const AnimationCurveFloat& lo = curve.GetMinRecord()->curve;
    const AnimationCurveFloat& hi = curve.GetMaxRecord()->curve;
    const float scalar = curve.GetScalar();
    Particles p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
        {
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
const uint32_t kSpawnSeed = 1234;
const float kSpawnTime = 1.0f;

MinMaxCurve ThreeKeyCurve(float scalar, float phase)
{
    MinMaxCurve curve;
    curve.Init(kMinMaxCurveCurve, scalar);
    curve.GetMaxCurve() = KeyedCurve(3, phase);
    curve.UpdateOptimized();
    return curve;
}

InitialModule CurveStarts()
{
    InitialModule module;
    module.startLifetime = TwoCurves(3);
    module.startSize = ThreeKeyCurve(1.5f, 0.25f);
    module.startRotation = ThreeKeyCurve(0.5f, -0.25f);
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
    buffer.Resize(kSpawned);
    Matrix4x4f emitter;
    emitter.SetIdentity();
    for (auto _ : state)
    {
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
    const ColorRGBA8 colorLo(255, 128, 0, 255), colorHi(255, 255, 255, 255);
    const float flip = module.randomizeRotationDirection;
    std::vector<float> px(kSpawned), py(kSpawned), pz(kSpawned), vx(kSpawned), vy(kSpawned), vz(kSpawned),
        mx(kSpawned), my(kSpawned), mz(kSpawned), age(kSpawned), inv(kSpawned), birth(kSpawned), rot(kSpawned);
    std::vector<uint32_t> seeds(kSpawned);
    std::vector<ColorRGBA8> colors(kSpawned);
    const float t = kSpawnTime / ParticleSystemMainSettings().lengthInSec;
    for (auto _ : state)
    {
        XorShiftRandom4 random;
        random.Seed(kSpawnSeed);
        for (size_t i = 0; i < kSpawned; i += 4)
        {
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
                inv[j] = 1.0f / (lifetime > 1e-5f ? lifetime : 1e-5f);
                const float s = SplitCubicAt(size, t);
                birth[j] = s > 0.0f ? s : 0.0f;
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
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_TwoCurvesPolynomialEvaluate4", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesPolynomialScalarLoopReadingPerGroup", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesPolynomialEvaluate4", "BM_TwoCurvesPolynomialScalarLoopReadingPerGroup"},
         {"BM_TwoCurvesPolynomialVariantLoop", "BM_TwoCurvesPolynomialScalarLoop"},
         {"BM_TwoCurvesGeneralEvaluate4", "BM_TwoCurvesGeneralScalarLoop"},
         {"BM_TwoCurvesGeneralVariantLoop", "BM_TwoCurvesGeneralScalarLoop"},
         {"BM_SpawnCurveStartValues", "BM_SpawnCurveStartValuesScalarLoop"}});
    benchmark::Shutdown();
    return 0;
}
