#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DisplayDeviceGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

// The threaded device's cost on the main thread: small commands written into the ring and replayed by
// the worker on its render thread, beside the same calls made on the device directly and the same
// commands read from the ring by a bare switch (the floor of the replay); a large block
// streamed through the ring to the render thread, beside a plain memcpy of it; a display list played
// again beside recording it again; and a frame of 2,000 state, program and draw sequences on the OpenGL
// ES device on Mesa through a threaded client beside the same frame on the device itself (target: the
// main thread spends no more than directly).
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

double ThreadCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void BM_ThreadedSmallCommands(benchmark::State& state)
{
    ThreadedRig rig;
    // The main thread's time split between writing the commands and handing them over and waiting for the
    // worker: the second is one wake-up of the render thread and one blocking wait, whose cost is the
    // system's and swings with the machine's load.
    double writing = 0.0;
    double waiting = 0.0;
    for (auto _ : state)
    {
        const double start = ThreadCpuMilliseconds();
        IssueSmallCommands(
            [&](int i)
            {
                GfxCommandWrite::SetViewport(rig.out, RectInt{0, 0, i, 4});
                GfxCommandWrite::SetWireframe(rig.out, (i & 4) != 0);
                GfxCommandWrite::SetForceCullMode(rig.out, static_cast<uint32_t>(i & 3));
                GfxCommandWrite::SetInvertWinding(rig.out, (i & 8) != 0);
            });
        const double written = ThreadCpuMilliseconds();
        // State setters do not publish (the client submits only commands whose effect the render thread
        // must see soon): the round goes out with the wait at its end.
        rig.Sync();
        waiting += ThreadCpuMilliseconds() - written;
        writing += written - start;
    }
    state.counters["write_cpu_ms"] = writing / static_cast<double>(state.iterations());
    state.counters["wait_cpu_ms"] = waiting / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(BM_ThreadedSmallCommands)->Unit(benchmark::kMillisecond);

// The floor under the replay: the same commands through the same ring, read on a second thread with the
// engine's command reader and sent by one switch straight to the device. Against the direct calls, what
// handing the commands to another thread costs at best; against the worker, what its dispatch adds.
void BM_RingReadFloor(benchmark::State& state)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread);
    GfxCommandWriter out(stream, false);
    CountingDevice* counting = PLIMO_NEW(CountingDevice, kMemGfxDevice)();
    // Called through the interface, as the worker calls it.
    GfxDevice* device = counting;
    benchmark::DoNotOptimize(device);
    dynamic_array<uint8_t> temporary(kMemGfxThread);
    std::binary_semaphore done(0);
    std::thread reader(
        [&]
        {
            int sinceRelease = 0;
            for (;;)
            {
                GfxCommandReader in(stream, temporary, false);
                switch (in.U32())
                {
                case kGfxCmd_SetViewport:
                    device->SetViewport(in.Record<RectInt>());
                    break;
                case kGfxCmd_SetWireframe:
                    device->SetWireframe(in.Bool());
                    break;
                case kGfxCmd_SetForceCullMode:
                    device->SetForceCullMode(static_cast<int>(in.U32()));
                    break;
                case kGfxCmd_SetInvertWinding:
                    device->SetInvertWinding(in.B8() != 0);
                    break;
                case kGfxCmd_FinishRendering:
                    stream.ReadReleaseData();
                    sinceRelease = 0;
                    done.release();
                    continue;
                default:
                    stream.ReadReleaseData();
                    return;
                }
                if (++sinceRelease == GfxDeviceWorker::kCommandsPerReadRelease)
                {
                    stream.ReadReleaseData();
                    sinceRelease = 0;
                }
            }
        });
    const auto round = [&]
    {
        IssueSmallCommands(
            [&](int i)
            {
                GfxCommandWrite::SetViewport(out, RectInt{0, 0, i, 4});
                GfxCommandWrite::SetWireframe(out, (i & 4) != 0);
                GfxCommandWrite::SetForceCullMode(out, static_cast<uint32_t>(i & 3));
                GfxCommandWrite::SetInvertWinding(out, (i & 8) != 0);
            });
        GfxCommandWrite::Simple(out, kGfxCmd_FinishRendering);
        out.Submit();
        done.acquire();
    };
    // Every page of the ring touched before timing, as the worker's rig does.
    for (int lap = 0; lap < 10; ++lap)
        round();
    for (auto _ : state)
        round();
    GfxCommandWrite::Simple(out, kGfxCmd_Quit);
    out.Submit();
    reader.join();
    benchmark::DoNotOptimize(counting->calls);
    PLIMO_DELETE(counting, kMemGfxDevice);
    state.SetItemsProcessed(state.iterations() * kCommandCount);
}
BENCHMARK(BM_RingReadFloor)->Unit(benchmark::kMillisecond);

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
    rig.stream.ResetReadWaitTime();
    rig.stream.ResetWriteWaitTime();
    for (auto _ : state)
    {
        GfxCommandWrite::SetComputeBufferData(rig.out, 1, source.data(), source.size(), 0);
        rig.Sync();
    }
    // How long each side slept per block: a side that sleeps waits for the scheduler to wake it.
    const double rounds = static_cast<double>(state.iterations());
    state.counters["reader_blocked_ms"] = rig.stream.GetReadWaitTime() * 1e3 / rounds;
    state.counters["writer_blocked_ms"] = rig.stream.GetWriteWaitTime() * 1e3 / rounds;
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

// One frame on the OpenGL ES device on Mesa: 2,000 sequences of a blend state, a program with its values
// and a small draw, made on the device itself or through a threaded client whose render thread draws.
struct MesaFrameRig
{
    static constexpr int kSequences = 2000;
    static constexpr TextureID kTexture = 4001;

    explicit MesaFrameRig(uint32_t flags)
    {
        if (!TextureIdMap::IsCreated())
        {
            TextureIdMap::Create();
            createdTextureMap = true;
        }
        SetDisplayDeviceSize(64);
        InstallDisplayPresentHook();
        SetGfxDeviceFactory(&MakeDisplayDeviceGLES);
        device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags);
        if (device == nullptr)
            return;
        client = dynamic_cast<GfxDeviceClient*>(device);
        if (client == nullptr)
            SetRealGfxDevice(device);
        for (int i = 0; i < 2; ++i)
        {
            GfxBlendState blend{};
            blend.renderTarget[0].writeMask = 0xF;
            blend.renderTarget[0].srcBlend = static_cast<uint8_t>(i == 0 ? 1 : 5);
            blends[i] = device->CreateBlendState(blend);
            materials[i].SetTextureByID(FastPropertyName::IDFromString("_MainTex"), static_cast<int32_t>(kTexture), 2,
                                        0);
            materials[i].SetVector(FastPropertyName::IDFromString("_Tint"), Vector4f(1, 0.5f * i, 1, 1));
        }
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        device->UploadTexture2D(kTexture, kTexDim2D, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0,
                                static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
        const core::string name("Benchmark/Tinted");
        output.shaderName = &name;
        program = device->CreateGpuProgram(GetGraphicsCaps().supportedGpuProgramTypes[0],
                                           core::string(kTintedTexturePass), output);
        output.shaderName = nullptr;
        const float vertices[15] = {-0.1f, -0.1f, 0, 0, 0, 0.1f, -0.1f, 0, 1, 0, 0, 0.1f, 0, 0.5f, 1};
        GfxBufferDesc desc;
        desc.size = sizeof(vertices);
        vertexBuffer = device->CreateBuffer(desc, vertices);
        VertexChannelsInfo layout = {};
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        layout.channels[3] = ChannelInfo{0, 12, 0, 2};
        declaration = device->GetVertexDeclaration(layout);
        device->FinishRendering();
    }
    ~MesaFrameRig()
    {
        if (device != nullptr)
        {
            device->DeleteBuffer(vertexBuffer);
            device->DestroyGpuProgram(program);
            device->DeleteTexture(kTexture);
            device->FinishRendering();
            // The display goes on the thread that holds the context.
            if (client != nullptr)
                client->AcquireThreadOwnership();
            ReleaseDisplayDeviceGLES();
            PLIMO_DELETE(device, kMemGfxDevice);
            SetRealGfxDevice(nullptr);
        }
        SetGfxDeviceFactory(nullptr);
        RemoveDisplayPresentHook();
        if (createdTextureMap)
            TextureIdMap::Destroy();
    }
    void Frame()
    {
        device->BeginFrame();
        device->SetViewport(RectInt{0, 0, 64, 64});
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        const VertexStreamSource streams[1] = {{vertexBuffer, 20}};
        DrawBuffersRange range;
        range.vertexCount = 3;
        range.instanceCount = 1;
        for (int i = 0; i < kSequences; ++i)
        {
            device->SetBlendState(blends[i & 1]);
            BindProgramWithValues(*device, program, output.parameters, materials[i & 1]);
            device->DrawBuffers(nullptr, streams, 1, &range, 1, declaration,
                                static_cast<uint32_t>(output.vertexChannelMask));
        }
        device->EndFrame();
        device->PresentFrame();
    }

    GfxDevice* device = nullptr;
    GfxDeviceClient* client = nullptr;
    bool createdTextureMap = false;
    const DeviceBlendState* blends[2] = {};
    ShaderPropertySheet materials[2];
    CreateGpuProgramOutput output;
    GpuProgram* program = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
};

constexpr int kMesaWarmFrames = 3;

void RunMesaFrames(benchmark::State& state, uint32_t flags)
{
    MesaFrameRig rig(flags);
    if (rig.device == nullptr || rig.program == nullptr)
    {
        state.SkipWithError("no OpenGL ES device on Mesa");
        return;
    }
    // Both sides are timed warm: the first frames on a new device compile the program in the driver.
    for (int i = 0; i < kMesaWarmFrames; ++i)
        rig.Frame();
    rig.device->FinishRendering();
    for (auto _ : state)
        rig.Frame();
    rig.device->FinishRendering();
    state.SetItemsProcessed(state.iterations() * MesaFrameRig::kSequences);
}

void BM_DirectMesaFrame(benchmark::State& state)
{
    RunMesaFrames(state, kGfxCreateDirect);
}
BENCHMARK(BM_DirectMesaFrame)->Unit(benchmark::kMillisecond);

void BM_ThreadedMesaFrame(benchmark::State& state)
{
    RunMesaFrames(state, kGfxCreateThreaded);
}
BENCHMARK(BM_ThreadedMesaFrame)->Unit(benchmark::kMillisecond);

// Remembers each run's main-thread (CPU) and wall time (the medians of repetitions), to print the ratios
// against the baselines.
class ThreadedRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // With repetitions the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = median ? run.run_name.str() : run.benchmark_name();
            m_Cpu[name] = run.GetAdjustedCPUTime();
            m_Real[name] = run.GetAdjustedRealTime();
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
    reporter.PrintRatio("wall", "BM_RingReadFloor", "BM_DirectSmallCalls", false);
    reporter.PrintRatio("wall", "BM_ThreadedSmallCommands", "BM_RingReadFloor", false);
    reporter.PrintRatio("wall", "BM_StreamedBlock/real_time", "BM_MemcpyBlock/real_time", false);
    reporter.PrintRatio("main-thread CPU", "BM_ReplayList", "BM_RecordListAgain", true);
    reporter.PrintRatio("main-thread CPU", "BM_ThreadedMesaFrame", "BM_DirectMesaFrame", true);
    reporter.PrintRatio("wall", "BM_ThreadedMesaFrame", "BM_DirectMesaFrame", false);
    benchmark::Shutdown();
    return 0;
}
