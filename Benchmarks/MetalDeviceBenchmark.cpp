#include "BenchmarkRatios.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// The Metal device's per-draw constant writing (16 vectors and 4 matrices from a values buffer into the
// constant ring) against a memcpy of the same value bytes, and 256-byte scratch allocations against
// malloc + free.

namespace
{
const int kVectors = 16;
const int kMatrices = 4;
const size_t kValueBytes = kVectors * 16 + kMatrices * 64;

struct MetalFixture
{
    GfxDeviceMetal* device = nullptr;
    GpuProgramMetal* program = nullptr;
    GpuProgramParameters parameters;
    std::vector<uint8_t> values;

    MetalFixture()
    {
        TextureIdMap::Create();
        mtl::AutoreleasePoolPush();
        device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        SetRealGfxDevice(device);
        const uint8_t blob[] = {6, 0, 0, 0, 'f', 0};
        program = CreateGpuProgramMetal(24, blob, sizeof(blob));

        ConstantBuffer buffer;
        buffer.bindIndex = 1;
        buffer.size = static_cast<int32_t>(kValueBytes);
        for (int i = 0; i < kVectors; ++i)
            buffer.parameters.push_back({0, 16 * i, 0, 0, 4, 1, 0});
        for (int i = 0; i < kMatrices; ++i)
            buffer.parameters.push_back({0, kVectors * 16 + 64 * i, 0, 0, 4, 4, ValueParameter::kMatrix});
        parameters.GetConstantBuffers().push_back(buffer);

        auto word = [this](uint32_t value)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
            values.insert(values.end(), bytes, bytes + 4);
        };
        word(0xFFFF);
        for (int i = 0; i < kVectors + kMatrices; ++i)
        {
            word((1u << 16) | uint32_t(i));
            const size_t bytes = i < kVectors ? 16 : 64;
            for (size_t b = 0; b < bytes / 4; ++b)
                word(0x3F800000u);
        }
        word(0xFFFF);
        word(0);
        word(0xFFFFFFFF);
        word(0);

        MetalConstantRing& ring = device->GetConstantRing();
        ring.NextBlock();
        ring.AddSlot(2, uint32_t(kValueBytes), 1);
        ring.FinishBlock();
    }

    ~MetalFixture()
    {
        PLIMO_DELETE(program, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        PLIMO_DELETE(device, kMemGfxDevice);
        mtl::AutoreleasePoolPop();
        TextureIdMap::Destroy();
    }
};

MetalFixture& Fixture()
{
    static MetalFixture fixture;
    return fixture;
}

void WriteProgramConstants16Vectors4Matrices(benchmark::State& state)
{
    MetalFixture& fixture = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteProgramConstants(*fixture.device, *fixture.program, fixture.parameters,
                                                       fixture.values.data()));
}

void MemcpySameValueBytes(benchmark::State& state)
{
    std::vector<uint8_t> source(kValueBytes, 1), destination(kValueBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kValueBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

void ScratchAllocate256(benchmark::State& state)
{
    MetalFixture& fixture = Fixture();
    MetalScratchBuffer& pool = fixture.device->GetScratchBuffer();
    MetalScratchAllocation allocation;
    uint32_t count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pool.Allocate(256, &allocation, 16));
        // A frame ends every 4,096 allocations, and the GPU keeps up two frames behind.
        if (++count == 4096)
        {
            count = 0;
            const uint32_t frame = AdvanceMetalFrameCounter();
            SetMetalLastCompletedFrame(int32_t(frame) - 2);
            pool.OnFrame();
        }
    }
}

void MallocFree256(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = std::malloc(256);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
} // namespace

BENCHMARK(WriteProgramConstants16Vectors4Matrices);
BENCHMARK(MemcpySameValueBytes);
BENCHMARK(ScratchAllocate256);
BENCHMARK(MallocFree256);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    mtl::DeviceSettings settings;
    settings.clock = mtl::kGpuClockManual;
    mtl::SetSystemDeviceSettings(&settings);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"WriteProgramConstants16Vectors4Matrices", "MemcpySameValueBytes"},
                          {"ScratchAllocate256", "MallocFree256"}});
    benchmark::Shutdown();
    return 0;
}
