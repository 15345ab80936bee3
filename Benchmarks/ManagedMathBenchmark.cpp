/*
 * Runs six vector, quaternion and matrix operations twice, once through the managed types and once
 * through the engine's math, and reports each pair as a ratio. All benchmarks read one constant
 * data set, built on first use, whose managed half is a bit copy of the engine half. Each goes
 * through Run, which times the loop and records how much collected memory it used. Results go to a
 * buffer allocated before the timing starts. The memory manager and brenic are initialised before
 * the first benchmark touches the data.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <gc.h>

#include <cmath>
#include <cstring>
#include <vector>

// The managed interface's vector, rotation and matrix members over 4,096 values, side by side with the
// engine's own math on the same data. Each managed run also reports the collected-heap bytes it
// allocated per iteration, which must stay 0.

namespace
{
// Values handled in one iteration. Run multiplies by it to report items per second, so every loop
// body must cover the full count.
const int kCount = 4096;

struct Data
{
    std::vector<Vector3f> a, b;
    std::vector<Quaternionf> q, r;
    Matrix4x4f m;
    // The same values as the managed types (bit copies: the layouts are the same).
    std::vector<PlimoEngine::Vector3> managedA, managedB;
    std::vector<PlimoEngine::Quaternion> managedQ, managedR;
    PlimoEngine::Matrix4x4 managedM;

    Data()
        : a(kCount), b(kCount), q(kCount), r(kCount), managedA(kCount), managedB(kCount), managedQ(kCount),
          managedR(kCount)
    {
        uint32_t state = 12345u;
        auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits give [0, 1), stretched here to [-2, 2): a state of 2^31 gives 0.5 *
            // 4 - 2 = 0. The fixed seed repeats the same sequence on each run.
            return static_cast<float>(state >> 8) / 16777216.0f * 4.0f - 2.0f;
        };
        for (int i = 0; i < kCount; ++i)
        {
            a[i] = Vector3f(next(), next(), next());
            b[i] = Vector3f(next(), next(), next());
            // Unit length matters for q: EngineRotatePoint uses its conjugate as the inverse,
            // which holds only for unit quaternions.
            q[i] = Normalize(Quaternionf(next(), next(), next(), next()));
            r[i] = Normalize(Quaternionf(next(), next(), next(), next()));
        }
        m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.3f, -0.1f, 0.9f)),
                 Vector3f(1.5f, 0.5f, 2.0f));
        // Set after SetTRS, which writes the whole matrix, and before the copy to managedM. The
        // divisor becomes 0.01 * x + 1, and with x in [-2, 2) it stays between 0.98 and 1.02, so
        // it never reaches zero.
        m.m_Data[3] = 0.01f; // a projective bottom row, so the divide is real work
        // The byte counts come from the engine types, so the managed types must keep the same size
        // and field order. The cast to void* states that the raw overwrite of a class type is
        // intended.
        std::memcpy(static_cast<void*>(managedA.data()), a.data(), sizeof(Vector3f) * kCount);
        std::memcpy(static_cast<void*>(managedB.data()), b.data(), sizeof(Vector3f) * kCount);
        std::memcpy(static_cast<void*>(managedQ.data()), q.data(), sizeof(Quaternionf) * kCount);
        std::memcpy(static_cast<void*>(managedR.data()), r.data(), sizeof(Quaternionf) * kCount);
        std::memcpy(static_cast<void*>(&managedM), &m, sizeof m);
    }
};

const Data& Values()
{
    // Built on the first call, inside the first benchmark that runs and so after main's
    // initialisation. Callers fetch it before entering Run, which keeps the construction out of
    // the timing.
    static const Data data;
    return data;
}

// Runs the loop and reports managed bytes allocated per iteration.
template <typename F>
void Run(benchmark::State& state, F body)
{
    // The collector's running total of allocated bytes only grows, so a collection during the loop
    // cannot hide an allocation. The output vectors use the ordinary heap and do not count.
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        body();
    // One 24-byte object per element would show here as 4,096 * 24 = 98,304 bytes per iteration.
    state.counters["heapBytesPerIteration"] =
        static_cast<double>(GC_get_total_bytes() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCount);
}

void ManagedDot(benchmark::State& state)
{
    const Data& d = Values();
    // Allocated once, ahead of Run, so the loop only overwrites it.
    std::vector<float> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = PlimoEngine::Vector3::Dot(d.managedA[i], d.managedB[i]);
            // Exposes the buffer to the optimiser barrier, so the stores above are not discarded
            // as unused.
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedDot);

void EngineDot(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<float> out(kCount);
    // The engine side goes through the same Run, so loop overhead and counters are alike in both
    // halves of a pair.
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = Dot(d.a[i], d.b[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineDot);

void ManagedCross(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<PlimoEngine::Vector3> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = PlimoEngine::Vector3::Cross(d.managedA[i], d.managedB[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedCross);

void EngineCross(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<Vector3f> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = Cross(d.a[i], d.b[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineCross);

void ManagedNormalize(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<PlimoEngine::Vector3> out(kCount);
    Run(state,
        [&]
        {
            // The inputs are arbitrary vectors of differing lengths, so each one needs a real
            // square root and division.
            for (int i = 0; i < kCount; ++i)
                out[i] = PlimoEngine::Vector3::Normalize(d.managedA[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedNormalize);

void EngineNormalize(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<Vector3f> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = Normalize(d.a[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineNormalize);

void ManagedQuaternionProduct(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<PlimoEngine::Quaternion> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = PlimoEngine::Quaternion::op_Multiply(d.managedQ[i], d.managedR[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedQuaternionProduct);

void EngineQuaternionProduct(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<Quaternionf> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = d.q[i] * d.r[i];
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineQuaternionProduct);

void ManagedRotatePoint(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<PlimoEngine::Vector3> out(kCount);
    Run(state,
        [&]
        {
            // The vector operand selects the rotation overload; the product benchmark above calls
            // the same name with two quaternions.
            for (int i = 0; i < kCount; ++i)
                out[i] = PlimoEngine::Quaternion::op_Multiply(d.managedQ[i], d.managedA[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedRotatePoint);

// The engine's math has no point rotation of its own: q (0, p) q* with its quaternion product.
void EngineRotatePoint(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<Vector3f> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                // The point goes in with w = 0 and the result's w is dropped. With q a 90 degree
                // turn about z, (1, 0, 0) comes out as (0, 1, 0).
                const Quaternionf p(d.a[i].x, d.a[i].y, d.a[i].z, 0.0f);
                const Quaternionf turned = d.q[i] * p * Conjugate(d.q[i]);
                out[i] = Vector3f(turned.x, turned.y, turned.z);
            }
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineRotatePoint);

void ManagedMultiplyPoint(benchmark::State& state)
{
    const Data& d = Values();
    // A reference, so the matrix is read in place and not copied.
    const PlimoEngine::Matrix4x4& m = d.managedM;
    std::vector<PlimoEngine::Vector3> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
                out[i] = m.MultiplyPoint(d.managedA[i]);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(ManagedMultiplyPoint);

// The engine's projective point transform, written with its matrix accessors.
void EngineMultiplyPoint(benchmark::State& state)
{
    const Data& d = Values();
    std::vector<Vector3f> out(kCount);
    Run(state,
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                const Vector3f& p = d.a[i];
                // The bottom row applied to the point. As only its x entry and the final 1 are
                // non-zero, a point with x = 1 gets w = 1.01, and all three coordinates are
                // divided by that.
                const float w =
                    d.m.Get(3, 0) * p.x + d.m.Get(3, 1) * p.y + d.m.Get(3, 2) * p.z + d.m.Get(3, 3);
                out[i] = d.m.MultiplyPoint3(p) / w;
            }
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(EngineMultiplyPoint);
} // namespace

int main(int argc, char** argv)
{
    // Comes before everything that may allocate through the engine, including the shared data set.
    InitializeMemoryManager();
    brenic::Initialize();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Managed name first, engine name second. Each string must equal the registered function's
    // name, so renaming a benchmark means changing it here too.
    reporter.PrintRatios({
        {"ManagedDot", "EngineDot"},
        {"ManagedCross", "EngineCross"},
        {"ManagedNormalize", "EngineNormalize"},
        {"ManagedQuaternionProduct", "EngineQuaternionProduct"},
        {"ManagedRotatePoint", "EngineRotatePoint"},
        {"ManagedMultiplyPoint", "EngineMultiplyPoint"},
    });
    return 0;
}
