#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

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
         {"BM_TwoCurvesGeneralVariantLoop", "BM_TwoCurvesGeneralScalarLoop"}});
    benchmark::Shutdown();
    return 0;
}
