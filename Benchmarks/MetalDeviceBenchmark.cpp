/*
 * Measures three operations of the Metal device next to plain equivalents. Fixture() creates one
 * shared device on first use, and Draws() puts a render target, programs and a vertex buffer on
 * top of it. The benchmarks fetch their fixture before the timed loop, so setup is not counted.
 * The main function has to prepare the memory manager and the system device settings first,
 * because the first call of Fixture() creates the device after them. Both fixtures are
 * function-local statics and are torn down after main returns.
 */
#include "BenchmarkRatios.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// The Metal device's per-draw constant writing (16 vectors and 4 matrices from a values buffer into the
// constant ring) against a memcpy of the same value bytes, 256-byte scratch allocations against
// malloc + free, and draws whose pipeline comes from the cache against the encoder calls they make,
// issued directly.

namespace
{
const int kVectors = 16;
const int kMatrices = 4;
// 16 vectors of 16 bytes and 4 matrices of 64 bytes take 256 bytes each, 512 in all.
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
        // The blob has the layout that ProgramBlob writes: a 4-byte offset to the source, then the
        // entry name with its terminating zero. The offset 6 equals the blob's size, so no source
        // text follows the name.
        const uint8_t blob[] = {6, 0, 0, 0, 'f', 0};
        program = CreateGpuProgramMetal(24, blob, sizeof(blob));

        ConstantBuffer buffer;
        buffer.bindIndex = 1;
        buffer.size = static_cast<int32_t>(kValueBytes);
        // The vectors lie at offsets 0 to 240 and the matrices follow at 256, 320, 384 and 448, so
        // the parameters fill the buffer without gaps.
        for (int i = 0; i < kVectors; ++i)
            buffer.parameters.push_back({0, 16 * i, 0, 0, 1, 4, 0});
        for (int i = 0; i < kMatrices; ++i)
            buffer.parameters.push_back({0, kVectors * 16 + 64 * i, 0, 0, 4, 4, ValueParameter::kMatrix});
        parameters.GetConstantBuffers().push_back(buffer);
        // As every program's parameters are once built.
        parameters.Finalize();

        // Appends the four bytes of a word in the machine's own byte order.
        auto word = [this](uint32_t value)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
            values.insert(values.end(), bytes, bytes + 4);
        };
        word(0xFFFF);
        for (int i = 0; i < kVectors + kMatrices; ++i)
        {
            // The low 16 bits carry the parameter's index in the order pushed above, and the high
            // bits carry 1: parameter 3 gives 0x00010003. The values follow directly, four words
            // for a vector and sixteen for a matrix.
            word((1u << 16) | uint32_t(i));
            const size_t bytes = i < kVectors ? 16 : 64;
            // The word is the bit pattern of 1.0f.
            for (size_t b = 0; b < bytes / 4; ++b)
                word(0x3F800000u);
        }
        word(0xFFFF);
        word(0);
        word(0xFFFFFFFF);
        word(0);

        // The slot is as large as the constant buffer described above, and it has to be added
        // between NextBlock and FinishBlock. This is done once here, so the benchmark measures the
        // writing and not the layout of the ring.
        MetalConstantRing& ring = device->GetConstantRing();
        ring.NextBlock();
        ring.AddSlot(2, uint32_t(kValueBytes), 1);
        ring.FinishBlock();
    }

    ~MetalFixture()
    {
        // Teardown runs against the order of construction: the program goes while its device still
        // exists, and the global device pointer is cleared before the device is deleted, so it
        // does not dangle. The autorelease pool is popped after the device, and the texture map
        // goes last.
        PLIMO_DELETE(program, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        PLIMO_DELETE(device, kMemGfxDevice);
        mtl::AutoreleasePoolPop();
        TextureIdMap::Destroy();
    }
};

MetalFixture& Fixture()
{
    // Construction waits for the first call, which comes from a running benchmark and thus after
    // the settings made in main.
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
            // At 256 bytes each, 4,096 allocations make one mebibyte per frame. The counter and
            // the completed frame are both moved on before OnFrame, so the pool sees the new
            // state. If the counter returns 10, frame 8 is reported as completed; the signed cast
            // lets frame 1 give -1 instead of wrapping round.
            const uint32_t frame = AdvanceMetalFrameCounter();
            SetMetalLastCompletedFrame(int32_t(frame) - 2);
            pool.OnFrame();
        }
    }
}

// One source holds both entry points, so the two programs differ just in the name stored in their
// blobs.
const char kDrawSource[] = "#include <metal_stdlib>\n"
                           "struct V { float4 pos [[position]]; };\n"
                           "vertex V vdraw(float4 p [[attribute(0)]]) { V v; v.pos = p; return v; }\n"
                           "fragment half4 fdraw(V in [[stage_in]]) { return half4(1); }\n";

std::vector<uint8_t> ProgramBlob(const char* entry)
{
    // The first four bytes are reserved here and filled in once the length of the name is known.
    // For "vdraw" the name takes six bytes with its zero, so the offset is 10.
    std::vector<uint8_t> blob(4);
    blob.insert(blob.end(), entry, entry + std::strlen(entry) + 1);
    const uint32_t offset = static_cast<uint32_t>(blob.size());
    std::memcpy(blob.data(), &offset, 4);
    // The source is appended without its terminating zero, which sizeof counts.
    blob.insert(blob.end(), kDrawSource, kDrawSource + sizeof(kDrawSource) - 1);
    return blob;
}

// A render target, two programs, a vertex layout and a vertex buffer on the device; one draw made first so
// that the pipeline is cached.
struct DrawFixture
{
    // Calling Fixture() here completes the device's static before this object's own, so at exit
    // this fixture is destroyed first and its destructor can still use the device.
    MetalFixture& base = Fixture();
    RenderSurfaceHandle target;
    GpuProgramMetal* programs[2] = {};
    VertexDeclaration* declaration = nullptr;
    BufferMetal* vertices = nullptr;
    VertexStreamSource stream;
    DrawBuffersRange range;

    DrawFixture()
    {
        GfxDeviceMetal& device = *base.device;
        device.BeginFrame();
        target = device.CreateRenderColorSurface(0, 64, 64, 1, 1, kTexDim2D,
                                                 GetGraphicsFormatFromRenderTextureFormat(0, false), 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<uint8_t> blob = ProgramBlob(i == 0 ? "vdraw" : "fdraw");
            // The first pass makes type 23 from the vertex entry and the second type 24 from the
            // fragment entry.
            programs[i] = CreateGpuProgramMetal(23 + i, blob.data(), blob.size());
        }
        programs[0]->SetVertexInputIndex(0, 0);
        // Shader types other than vertex and fragment stay null.
        const GpuProgram* bound[kShaderTypeCount] = {};
        bound[kShaderVertex] = programs[0];
        bound[kShaderFragment] = programs[1];
        device.SetShadersThreadable(bound, nullptr, nullptr);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        // The 3 belongs with the stream's stride of 12 bytes set below; the two have to change
        // together.
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(channels);
        mtl::Buffer* metal = device.GetMetalDevice()->newBufferWithLength(4096, 0);
        GfxBufferDesc desc;
        desc.size = 4096;
        vertices = PLIMO_NEW(BufferMetal, kMemGfxDevice)(desc, metal, 0);
        // The reference returned by newBufferWithLength belongs to the caller and is given up
        // here. From now on the benchmarks reach the buffer through the BufferMetal.
        metal->release();
        stream.buffer = vertices;
        stream.stride = 12;
        range = DrawBuffersRange();
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        Draw();
    }
    ~DrawFixture()
    {
        GfxDeviceMetal& device = *base.device;
        // Rendering is ended and the shaders are unbound before the objects they use are
        // destroyed.
        device.FinishRendering();
        device.SetShadersThreadable(nullptr, nullptr, nullptr);
        device.DestroyRenderSurface(target);
        PLIMO_DELETE(vertices, kMemGfxDevice);
        for (GpuProgramMetal* program : programs)
        {
            device.DestroyGpuProgram(program);
        }
    }
    // Draws one triangle of three vertices from one stream, the same work that the direct encoder
    // calls request.
    void Draw() { base.device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1); }
};

DrawFixture& Draws()
{
    static DrawFixture fixture;
    return fixture;
}

// The encoder logs every call: both sides drop the log at the same pace.
const int kDrawsPerLog = 4096;

void DrawsWithCachedPipeline(benchmark::State& state)
{
    DrawFixture& fixture = Draws();
    mtl::Device& layer = *fixture.base.device->GetMetalDevice();
    int count = 0;
    for (auto _ : state)
    {
        fixture.Draw();
        if (++count == kDrawsPerLog)
        {
            count = 0;
            // The clearing falls inside the timed loop on both sides, so its cost weighs on each
            // alike; without it the log would grow with the number of iterations.
            layer.ClearCommandLog();
        }
    }
}

// What the device issues for each of those draws once the pipeline is set: the stream and the draw.
void SameEncoderCallsDirect(benchmark::State& state)
{
    DrawFixture& fixture = Draws();
    GfxDeviceMetal& device = *fixture.base.device;
    mtl::Device& layer = *device.GetMetalDevice();
    // The encoder is fetched once and reused, which leaves two encoder calls per iteration in the
    // loop.
    mtl::RenderCommandEncoder* encoder = device.EnsureRenderEncoder();
    mtl::Buffer* buffer = fixture.vertices->GetMetalBuffer();
    int count = 0;
    for (auto _ : state)
    {
        encoder->setVertexBuffer(buffer, 0, 0);
        encoder->drawPrimitives(mtl::kPrimitiveTypeTriangle, 0, 3, 1);
        if (++count == kDrawsPerLog)
        {
            count = 0;
            layer.ClearCommandLog();
        }
    }
}

void MallocFree256(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = std::malloc(256);
        // Letting the pointer escape keeps the compiler from removing the unused malloc and free
        // pair.
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
} // namespace

BENCHMARK(WriteProgramConstants16Vectors4Matrices);
BENCHMARK(MemcpySameValueBytes);
BENCHMARK(ScratchAllocate256);
BENCHMARK(MallocFree256);
BENCHMARK(DrawsWithCachedPipeline);
BENCHMARK(SameEncoderCallsDirect);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    mtl::DeviceSettings settings;
    settings.clock = mtl::kGpuClockManual;
    // This has to come before the first benchmark, since the device is created on first use of the
    // fixture.
    mtl::SetSystemDeviceSettings(&settings);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are compared as text with those registered above, the engine side first in each
    // pair.
    reporter.PrintRatios({{"WriteProgramConstants16Vectors4Matrices", "MemcpySameValueBytes"},
                          {"ScratchAllocate256", "MallocFree256"},
                          {"DrawsWithCachedPipeline", "SameEncoderCallsDirect"}});
    benchmark::Shutdown();
    return 0;
}
