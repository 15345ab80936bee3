#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The threaded device's cost on the main thread: small commands written into the ring and replayed by
// the worker on its render thread, beside the same calls made on the device directly; and a large block
// streamed through the ring to the render thread, beside a plain memcpy of it.
namespace
{
const int kCommandCount = 100000;
const size_t kStreamedBytes = 8u << 20;
// The client's main ring.
const int kRingSize = 8 << 20;

// Counts what it is asked, as cheaply as a device can answer.
class CountingDevice : public NullDeviceOperations<GfxThreadableDevice>
{
public:
    CountingDevice() : NullDeviceOperations<GfxThreadableDevice>(kMemGfxDevice) {}
    ~CountingDevice() override { ReleaseDeviceResources(); }
    bool Init(int) override { return true; }
    void SetShadersThreadable(const GpuProgram* const*, const GpuProgramParameters* const*,
                              const uint8_t* const*) override
    {
    }
    void AcquireThreadOwnership() override {}
    void ReleaseThreadOwnership() override {}
    void SetViewport(const RectInt& rect) override { calls += rect.width; }
    void SetWireframe(bool wireframe) override { calls += wireframe ? 1 : 2; }
    void SetForceCullMode(int mode) override { calls += mode; }
    void SetInvertWinding(bool invert) override { calls += invert ? 3 : 4; }
    void SetComputeBufferData(ComputeBufferID, const void* data, size_t size, size_t) override
    {
        calls += static_cast<const uint8_t*>(data)[size - 1];
    }
    void FinishRendering() override {}

    uint64_t calls = 0;
};

// The four small commands of each round, made on whatever stands for the device.
template <typename Issue>
void IssueSmallCommands(Issue&& issue)
{
    for (int i = 0; i < kCommandCount; i += 4)
        issue(i);
}

void BM_DirectSmallCalls(benchmark::State& state)
{
    CountingDevice* device = PLIMO_NEW(CountingDevice, kMemGfxDevice)();
    GfxDevice* direct = device;
    // Called through the interface, as rendering code calls it: no devirtualised, vectorised loop.
    benchmark::DoNotOptimize(direct);
    for (auto _ : state)
    {
        IssueSmallCommands(
            [&](int i)
            {
                direct->SetViewport(RectInt{0, 0, i, 4});
                direct->SetWireframe((i & 4) != 0);
                direct->SetForceCullMode(i & 3);
                direct->SetInvertWinding((i & 8) != 0);
            });
        benchmark::DoNotOptimize(device->calls);
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
    PLIMO_DELETE(device, kMemGfxDevice);
}
BENCHMARK(BM_DirectSmallCalls)->Unit(benchmark::kMillisecond);

// A worker on its render thread over a ring, as the threaded client drives it.
struct ThreadedRig
{
    ThreadedRig() : stream(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread), out(stream, false)
    {
        device = PLIMO_NEW(CountingDevice, kMemGfxDevice)();
        worker = PLIMO_NEW(GfxDeviceWorker, kMemGfxDevice)(4, &stream);
        worker->Startup(device, true);
        // Every page of the ring and of the worker's receiving bytes touched before timing, as in a
        // running player.
        std::vector<uint8_t> fill(kStreamedBytes, 0);
        GfxCommandWrite::SetComputeBufferData(out, 1, fill.data(), fill.size(), 0);
        Sync();
    }
    ~ThreadedRig()
    {
        GfxCommandWrite::Simple(out, kGfxCmd_Quit);
        out.Submit();
        worker->WaitForSignal();
        PLIMO_DELETE(worker, kMemGfxDevice);
    }
    void Sync()
    {
        GfxCommandWrite::Simple(out, kGfxCmd_FinishRendering);
        out.Submit();
        worker->WaitForSignal();
    }

    ThreadedStreamBuffer stream;
    GfxCommandWriter out;
    CountingDevice* device;
    GfxDeviceWorker* worker;
};

void BM_ThreadedSmallCommands(benchmark::State& state)
{
    ThreadedRig rig;
    for (auto _ : state)
    {
        IssueSmallCommands(
            [&](int i)
            {
                GfxCommandWrite::SetViewport(rig.out, RectInt{0, 0, i, 4});
                GfxCommandWrite::SetWireframe(rig.out, (i & 4) != 0);
                GfxCommandWrite::SetForceCullMode(rig.out, static_cast<uint32_t>(i & 3));
                GfxCommandWrite::SetInvertWinding(rig.out, (i & 8) != 0);
            });
        // State setters do not publish (the client submits only commands whose effect the render thread
        // must see soon): the round goes out with the wait at its end.
        rig.Sync();
    }
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(BM_ThreadedSmallCommands)->Unit(benchmark::kMillisecond);

void BM_MemcpyBlock(benchmark::State& state)
{
    std::vector<uint8_t> source(kStreamedBytes, 3);
    std::vector<uint8_t> destination(kStreamedBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kStreamedBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kStreamedBytes);
}
BENCHMARK(BM_MemcpyBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedBlock(benchmark::State& state)
{
    std::vector<uint8_t> source(kStreamedBytes, 3);
    ThreadedRig rig;
    for (auto _ : state)
    {
        GfxCommandWrite::SetComputeBufferData(rig.out, 1, source.data(), source.size(), 0);
        rig.Sync();
    }
    state.SetBytesProcessed(state.iterations() * kStreamedBytes);
}
BENCHMARK(BM_StreamedBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// A threaded client with its render thread around the counting device.
GfxDevice* MakeCountingDevice(int)
{
    return PLIMO_NEW(CountingDevice, kMemGfxDevice)();
}

struct ClientRig
{
    ClientRig()
    {
        SetGfxDeviceFactory(&MakeCountingDevice);
        client = static_cast<GfxDeviceClient*>(CreateGfxDeviceClient(kGfxRendererOpenGLES3x, kGfxCreateThreaded));
        GfxBufferDesc desc;
        desc.size = 64;
        buffer = client->CreateBuffer(desc, nullptr);
    }
    ~ClientRig()
    {
        client->DeleteBuffer(buffer);
        PLIMO_DELETE(client, kMemGfxDevice);
        SetGfxDeviceFactory(nullptr);
    }
    // A list call publishes nothing by itself: a frame's next submitting command does.
    void Publish() { client->GetCurrentStream().WriteSubmitData(); }
    // The 50 draws of a list, each with its viewport.
    void IssueDraws()
    {
        VertexStreamSource stream;
        stream.buffer = buffer;
        stream.stride = 16;
        DrawBuffersRange range;
        range.vertexCount = 3;
        for (int i = 0; i < kListDraws; ++i)
        {
            client->SetViewport(RectInt{0, 0, i + 1, 4});
            range.firstVertex = static_cast<uint32_t>(i);
            client->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, 1);
        }
    }

    static constexpr int kListDraws = 50;
    GfxDeviceClient* client;
    GfxBuffer* buffer;
};

void BM_RecordListAgain(benchmark::State& state)
{
    ClientRig rig;
    for (auto _ : state)
    {
        rig.client->BeginRecording();
        rig.IssueDraws();
        ThreadedDisplayList* list = nullptr;
        rig.client->EndRecording(&list);
        list->Release();
        rig.Publish();
    }
    rig.client->FinishRendering();
    state.SetItemsProcessed(state.iterations() * ClientRig::kListDraws);
}
BENCHMARK(BM_RecordListAgain);

void BM_ReplayList(benchmark::State& state)
{
    ClientRig rig;
    rig.client->BeginRecording();
    rig.IssueDraws();
    ThreadedDisplayList* list = nullptr;
    rig.client->EndRecording(&list);
    for (auto _ : state)
    {
        list->Call(*rig.client);
        rig.Publish();
    }
    rig.client->FinishRendering();
    list->Release();
    state.SetItemsProcessed(state.iterations() * ClientRig::kListDraws);
}
BENCHMARK(BM_ReplayList);

// Remembers each run's main-thread (CPU) and wall time, to print the ratios against the baselines.
class ThreadedRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            m_Cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
            m_Real[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* label, const std::string& engine, const std::string& baseline, bool cpu) const
    {
        const std::map<std::string, double>& times = cpu ? m_Cpu : m_Real;
        const auto e = times.find(engine);
        const auto b = times.find(baseline);
        if (e == times.end() || b == times.end() || b->second <= 0)
            return;
        std::printf("%-44s %-28s %-20s %8.2f\n", engine.c_str(), baseline.c_str(), label,
                    e->second / b->second);
    }

private:
    std::map<std::string, double> m_Cpu;
    std::map<std::string, double> m_Real;
};
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    ThreadedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-44s %-28s %-20s %8s\n", "engine path", "baseline", "time", "ratio");
    reporter.PrintRatio("main-thread CPU", "BM_ThreadedSmallCommands", "BM_DirectSmallCalls", true);
    reporter.PrintRatio("wall", "BM_ThreadedSmallCommands", "BM_DirectSmallCalls", false);
    reporter.PrintRatio("wall", "BM_StreamedBlock/real_time", "BM_MemcpyBlock/real_time", false);
    reporter.PrintRatio("main-thread CPU", "BM_ReplayList", "BM_RecordListAgain", true);
    benchmark::Shutdown();
    return 0;
}
