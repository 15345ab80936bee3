#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// A view's state send: 100 transforms (position, rotation, scale) delta-packed against their previous
// states, side by side with the same packing written plainly (each float compared with its previous one,
// the change bit and the value appended to a bit buffer, the sent value kept as the next state).

namespace
{
const int kTransforms = 100;
const int kFloatsPerTransform = 10;
const float kMaxDelta = 0.001f;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Previous states, and current ones of which a third moved, a third crept below the delta and a
// third stood still.
struct States
{
    std::vector<TransformState> previous;
    std::vector<TransformState> current;
    std::vector<uint8_t> previousBytes;

    States()
    {
        for (int i = 0; i < kTransforms; ++i)
        {
            TransformState state{Vector3f(float(i), 1.0f, -float(i)), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                                 Vector3f(1.0f, 1.0f, 1.0f)};
            previous.push_back(state);
            if (i % 3 == 0)
            {
                state.position.x += 0.5f;
                state.rotation = Quaternionf(0.0f, 0.38268f, 0.0f, 0.92388f);
            }
            else if (i % 3 == 1)
                state.position.y += 0.0005f;
            current.push_back(state);
        }
        // The packer's previous-state records: native floats in call order.
        previousBytes.resize(previous.size() * sizeof(TransformState));
        std::memcpy(previousBytes.data(), previous.data(), previousBytes.size());
    }
};

const States& TheStates()
{
    static const States states;
    return states;
}

void DeltaStatePackerTransforms(benchmark::State& state)
{
    const States& states = TheStates();
    std::vector<TransformState> current = states.current;
    RakNet::BitStream stream;
    dynamic_array<uint8_t> next(kMemNetwork);
    for (auto _ : state)
    {
        stream.Reset();
        next.clear();
        DeltaStatePacker packer(stream, false, states.previousBytes.data(), states.previousBytes.size(),
                                &next);
        for (TransformState& transform : current)
        {
            packer.Serialize(transform.position, kMaxDelta);
            packer.Serialize(transform.rotation, kMaxDelta);
            packer.Serialize(transform.scale, kMaxDelta);
        }
        benchmark::DoNotOptimize(stream.GetData());
        benchmark::DoNotOptimize(next.data());
    }
    state.counters["bits"] = double(stream.GetNumberOfBitsUsed());
}

// The plain form: a byte buffer grown bit by bit, most significant bit first.
struct PlainBits
{
    std::vector<uint8_t> bytes;
    size_t bits = 0;

    void Put(bool bit)
    {
        if (bits % 8 == 0)
            bytes.push_back(0);
        if (bit)
            bytes.back() |= uint8_t(0x80u >> (bits % 8));
        ++bits;
    }
    void PutFloat(float value)
    {
        uint32_t raw;
        std::memcpy(&raw, &value, 4);
        for (int bit = 31; bit >= 0; --bit)
            Put((raw >> bit) & 1u);
    }
};

void PlainDeltaLoopTransforms(benchmark::State& state)
{
    const States& states = TheStates();
    const float* previous = reinterpret_cast<const float*>(states.previous.data());
    const float* current = reinterpret_cast<const float*>(states.current.data());
    PlainBits buffer;
    std::vector<float> next(size_t(kTransforms) * kFloatsPerTransform);
    for (auto _ : state)
    {
        buffer.bytes.clear();
        buffer.bits = 0;
        for (int i = 0; i < kTransforms * kFloatsPerTransform; ++i)
        {
            const bool changed = !(std::fabs(current[i] - previous[i]) <= kMaxDelta);
            buffer.Put(changed);
            if (changed)
                buffer.PutFloat(current[i]);
            next[size_t(i)] = changed ? current[i] : previous[i];
        }
        benchmark::DoNotOptimize(buffer.bytes.data());
        benchmark::DoNotOptimize(next.data());
    }
    state.counters["bits"] = double(buffer.bits);
}
} // namespace

BENCHMARK(DeltaStatePackerTransforms);
BENCHMARK(PlainDeltaLoopTransforms);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"DeltaStatePackerTransforms", "PlainDeltaLoopTransforms"}});
    benchmark::Shutdown();
    return 0;
}
