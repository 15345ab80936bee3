#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// State sets through the OpenGL ES device on Mesa beside the GL calls that set the same state raw, in
// the same run: a redundant set (the state already current) should cost a fraction of issuing the
// calls, and switching between two states little more than issuing them. A frame cleared and presented
// into the frame sink through the device costs about what its GL calls cost raw (target ratio at most
// 1.1), and a pooled buffer at most half of creating and deleting a GL buffer.
namespace
{
struct StateSet
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    GLuint texture;
    // What the same state is in raw GL.
    GLenum srcFactor;
    GLenum dstFactor;
    GLenum depthFunc;
    GLboolean depthWrite;
    GLenum cullFace;
    float slopeBias;
    float bias;
};

const int kFrameSize = 256;
const size_t kBufferBytes = 4096;

struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    StateSet states[2] = {};
    // The display: the drawable's renderbuffer in its framebuffer, wrapped as the back buffer.
    GLuint drawable = 0;
    ContextNameGLES framebuffer = {0, 0};
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kFrameSize) * kFrameSize * 4);
    std::vector<uint8_t> bufferData = std::vector<uint8_t>(kBufferBytes, 0x3C);
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

GfxBlendState MakeBlend(uint8_t src, uint8_t dst)
{
    GfxBlendState blend = {};
    for (GfxRenderTargetBlendState& target : blend.renderTarget)
        target = {15, src, dst, src, dst, kBlendOpAdd, kBlendOpAdd, 0};
    return blend;
}

bool SetUp()
{
    Fixture& fixture = GetFixture();
    SetSelectedRenderingAPI(3);
    fixture.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (fixture.device == nullptr)
        return false;
    GfxDeviceGLES& device = *fixture.device;
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    GLuint textures[2] = {};
    gl.glGenTextures(2, textures);

    // Alpha blending, depth less-equal with writes, back faces culled, no bias.
    fixture.states[0] = {device.CreateBlendState(MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)),
                         device.CreateDepthState(GfxDepthState{1, 4}),
                         device.CreateRasterState(GfxRasterState{2, 0, 0.0f}),
                         textures[0],
                         GL_SRC_ALPHA,
                         GL_ONE_MINUS_SRC_ALPHA,
                         GL_LEQUAL,
                         GL_TRUE,
                         GL_BACK,
                         0.0f,
                         0.0f};
    // Additive blending, depth less without writes, front faces culled, biased.
    fixture.states[1] = {device.CreateBlendState(MakeBlend(kBlendOne, kBlendOne)),
                         device.CreateDepthState(GfxDepthState{0, 2}),
                         device.CreateRasterState(GfxRasterState{1, 1, 1.0f}),
                         textures[1],
                         GL_ONE,
                         GL_ONE,
                         GL_LESS,
                         GL_FALSE,
                         GL_FRONT,
                         1.0f,
                         1.0f};

    EAGLLayer layer;
    layer.width = layer.height = kFrameSize;
    gl.glGenRenderbuffers(1, &fixture.drawable);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, fixture.drawable);
    EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &layer);
    fixture.framebuffer = device.GetCallLayer().GenFramebuffer();
    device.GetCallLayer().BindFramebuffer(kFramebufferDraw, fixture.framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 fixture.drawable);
    const DisplaySurfaceDescGLES desc = {kFrameSize, kFrameSize, 1, 1, true};
    fixture.color =
        WrapDisplaySurface(device, nullptr, true, kTexDim2D, 0, fixture.drawable, GL_RGBA8, 0, desc);
    fixture.depth = CreateDisplaySurfaceRecord(device, false, desc);
    device.AttachDisplaySurfaces(fixture.color, fixture.depth, fixture.framebuffer.name);
    AppControllerGraphicsHooks hooks;
    hooks.callbackPresent = [](const PlimoFrameStats&)
    {
        GetFixture().device->GetCallLayer().GL().glBindRenderbuffer(GL_RENDERBUFFER, GetFixture().drawable);
        EAGLPresentRenderbuffer(EAGLGetCurrentContext());
    };
    SetAppControllerGraphicsHooks(hooks);
    // The driver prepares its clear and read-back paths on first use: one frame before any timing.
    device.BeginFrame();
    device.Clear(kGfxClearColor, ColorRGBA{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    return true;
}

void TearDown()
{
    Fixture& fixture = GetFixture();
    if (fixture.device == nullptr)
        return;
    const GLuint textures[2] = {fixture.states[0].texture, fixture.states[1].texture};
    fixture.device->GetCallLayer().GL().glDeleteTextures(2, textures);
    for (RenderSurfaceGLES* surface : {fixture.color, fixture.depth})
    {
        RenderSurfaceHandle handle(surface);
        fixture.device->DestroyRenderSurface(handle);
    }
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
    PLIMO_DELETE(fixture.device, kMemGfxDevice);
    fixture.device = nullptr;
}

void SetThroughDevice(GfxDeviceGLES& device, const StateSet& state)
{
    device.SetBlendState(state.blend);
    device.SetDepthState(state.depth);
    device.SetRasterState(state.raster);
    device.GetCallLayer().BindTexture(0, state.texture, GL_TEXTURE_2D);
}

// Every call the device's first application of the state makes.
void SetRaw(EntryPointsGLES& gl, const StateSet& state)
{
    gl.glEnable(GL_BLEND);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(state.srcFactor, state.dstFactor, state.srcFactor, state.dstFactor);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    gl.glDepthFunc(state.depthFunc);
    gl.glDepthMask(state.depthWrite);
    gl.glCullFace(state.cullFace);
    gl.glEnable(GL_CULL_FACE);
    gl.glPolygonOffset(state.slopeBias, state.bias);
    if (state.bias != 0.0f)
        gl.glEnable(GL_POLYGON_OFFSET_FILL);
    else
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, state.texture);
}

void BM_DeviceRedundantStates(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    SetThroughDevice(*fixture.device, fixture.states[0]);
    for (auto _ : run)
        SetThroughDevice(*fixture.device, fixture.states[0]);
}
BENCHMARK(BM_DeviceRedundantStates);

void BM_RawRedundantStates(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    for (auto _ : run)
        SetRaw(gl, fixture.states[0]);
    // GL moved behind the device's back.
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawRedundantStates);

void BM_DeviceAlternatingStates(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    size_t i = 0;
    for (auto _ : run)
        SetThroughDevice(*fixture.device, fixture.states[i++ & 1]);
}
BENCHMARK(BM_DeviceAlternatingStates);

void BM_RawAlternatingStates(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    size_t i = 0;
    for (auto _ : run)
        SetRaw(gl, fixture.states[i++ & 1]);
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawAlternatingStates);

// Pixels: a 256 × 256 RGBA8 texture with its nine mips uploaded through the device against the same
// glTexSubImage2D calls issued raw; a blit over a 256 × 256 target through the blit program against the
// same program drawn with raw GL calls. Both sides finish the GL work of each iteration.
const int kPixelSize = 256;
const int kPixelMips = 9;
const TextureID kPixelTextureId = 0x7E57;

struct PixelFixture
{
    std::vector<uint8_t> chain;
    TextureRecordGLES* record = nullptr;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    BlitProgramGLES blit;
    bool madeMap = false;
};

PixelFixture& GetPixelFixture()
{
    static PixelFixture fixture;
    return fixture;
}

void SetUpPixels(GfxDeviceGLES& device)
{
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    size_t size = 0;
    for (int mip = 0; mip < kPixelMips; ++mip)
        size += static_cast<size_t>(kPixelSize >> mip) * (kPixelSize >> mip) * 4;
    pixels.chain.resize(size);
    for (size_t i = 0; i < size; ++i)
        pixels.chain[i] = static_cast<uint8_t>(i * 31);

    pixels.madeMap = !TextureIdMap::IsCreated();
    if (pixels.madeMap)
        TextureIdMap::Create();
    pixels.record = FindOrCreateTextureRecord(kPixelTextureId);
    pixels.record->name = GenTexture(device.GetCallLayer());
    UploadTextureGLES(device, *pixels.record, kFormatR8G8B8A8_UNorm, pixels.chain.data(), size, 0, kPixelSize,
                      kPixelSize, 1, kPixelMips);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    gl.glGenRenderbuffers(1, &pixels.renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, pixels.renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kPixelSize, kPixelSize);
    gl.glGenFramebuffers(1, &pixels.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pixels.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pixels.renderbuffer);
    gl.glViewport(0, 0, kPixelSize, kPixelSize);
    device.InvalidateCachedState();
    InitBlitProgram(device, pixels.blit, kBlitAlphaKeep, false);
}

void TearDownPixels(GfxDeviceGLES& device)
{
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    ReleaseBlitProgram(device.GetCallLayer(), pixels.blit);
    gl.glDeleteFramebuffers(1, &pixels.framebuffer);
    gl.glDeleteRenderbuffers(1, &pixels.renderbuffer);
    uint32_t name = pixels.record->name;
    DeleteGLTexture(device.GetCallLayer(), name);
    EraseTextureRecord(kPixelTextureId);
    if (pixels.madeMap)
        TextureIdMap::Destroy();
}

void BM_DeviceTextureUpload(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    for (auto _ : run)
    {
        UploadTextureGLES(*fixture.device, *pixels.record, kFormatR8G8B8A8_UNorm, pixels.chain.data(),
                          pixels.chain.size(), 0, kPixelSize, kPixelSize, 1, kPixelMips);
        gl.glFinish();
    }
}
BENCHMARK(BM_DeviceTextureUpload);

void BM_RawTextureUpload(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    for (auto _ : run)
    {
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, pixels.record->name);
        const uint8_t* level = pixels.chain.data();
        for (int mip = 0; mip < kPixelMips; ++mip)
        {
            const int size = kPixelSize >> mip;
            gl.glTexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += static_cast<size_t>(size) * size * 4;
        }
        gl.glFinish();
    }
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawTextureUpload);

void BM_DeviceFullBlit(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    for (auto _ : run)
    {
        DrawBlitFull(pixels.blit, *fixture.device, kPixelTextureId);
        gl.glFinish();
    }
}
BENCHMARK(BM_DeviceFullBlit);

// Every call the blit's first draw makes, in raw GL.
void BM_RawFullBlit(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    PixelFixture& pixels = GetPixelFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    const float full[4] = {0, 0, 1, 1};
    for (auto _ : run)
    {
        gl.glUseProgram(pixels.blit.program);
        gl.glBindBuffer(GL_ARRAY_BUFFER, pixels.blit.vertexBuffer);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pixels.blit.indexBuffer);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, pixels.record->name);
        gl.glUniform1i(pixels.blit.textureLocation, 0);
        gl.glUniform4fv(pixels.blit.uvOffsetAndScaleLocation, 1, full);
        gl.glDisable(GL_BLEND);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The device's depth state without a test is an always-passing one.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_ALWAYS);
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_STENCIL_TEST);
        gl.glDisable(GL_CULL_FACE);
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
        gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glFinish();
    }
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawFullBlit);

// A frame that only clears the back buffer, presented into the frame sink (no PNG).
void BM_DeviceFrameClearPresent(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    for (auto _ : run)
    {
        device.BeginFrame();
        device.SetViewport({0, 0, kFrameSize, kFrameSize});
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA{0.1f, 0.2f, 0.3f, 1.0f}, 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
    }
}
BENCHMARK(BM_DeviceFrameClearPresent);

// The GL calls of that frame issued raw: the discard of the back buffer's old contents as the frame
// binds it, the clear, the depth discard and the buffer pool's frame fence of the frame's end, the
// read-back of the drawable and its marker fill.
void BM_RawFrameClearPresent(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    const GLenum color[1] = {GL_COLOR_ATTACHMENT0};
    const GLenum depth[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    GLsync fence = nullptr;
    for (auto _ : run)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fixture.framebuffer.name);
        gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, color);
        gl.glViewport(0, 0, kFrameSize, kFrameSize);
        gl.glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, depth);
        if (fence != nullptr && gl.glClientWaitSync(fence, 0, 0) == GL_ALREADY_SIGNALED)
        {
            gl.glDeleteSync(fence);
            fence = nullptr;
        }
        if (fence == nullptr)
            fence = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        gl.glReadPixels(0, 0, kFrameSize, kFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, fixture.pixels.data());
        gl.glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    if (fence != nullptr)
        gl.glDeleteSync(fence);
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawFrameClearPresent);

// A vertex buffer of the frame from the pool, filled and given back; without sync objects a released
// buffer is free again four frames later, and every iteration is a frame.
void BM_PoolAcquireRelease(benchmark::State& run)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    const std::vector<uint8_t>& data = GetFixture().bufferData;
    for (auto _ : run)
    {
        DataBufferGLES* buffer = pool.AcquireDataBuffer(kBufferBytes, kDataBufferVertexDynamic, false);
        buffer->Upload(0, kBufferBytes, data.data());
        pool.ReleaseDataBuffer(buffer);
        pool.EndPoolFrame(false);
    }
}
BENCHMARK(BM_PoolAcquireRelease);

void BM_RawGenDataDelete(benchmark::State& run)
{
    Fixture& fixture = GetFixture();
    EntryPointsGLES& gl = fixture.device->GetCallLayer().GL();
    for (auto _ : run)
    {
        GLuint buffer = 0;
        gl.glGenBuffers(1, &buffer);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        gl.glBufferData(GL_COPY_WRITE_BUFFER, kBufferBytes, fixture.bufferData.data(), GL_DYNAMIC_DRAW);
        gl.glDeleteBuffers(1, &buffer);
    }
    fixture.device->InvalidateCachedState();
}
BENCHMARK(BM_RawGenDataDelete);

int SilenceConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    // The capability detection's report would bury the table.
    SetConsoleLogHandler(&SilenceConsole);
    const bool ready = SetUp();
    if (ready)
        SetUpPixels(*GetFixture().device);
    SetConsoleLogHandler(nullptr);
    if (!ready)
    {
        std::fprintf(stderr, "GLESDeviceBenchmark: no OpenGL ES device on this machine\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_DeviceRedundantStates", "BM_RawRedundantStates"},
                          {"BM_DeviceAlternatingStates", "BM_RawAlternatingStates"},
                          {"BM_DeviceFrameClearPresent", "BM_RawFrameClearPresent"},
                          {"BM_PoolAcquireRelease", "BM_RawGenDataDelete"},
                          {"BM_DeviceTextureUpload", "BM_RawTextureUpload"},
                          {"BM_DeviceFullBlit", "BM_RawFullBlit"}});
    TearDownPixels(*GetFixture().device);
    TearDown();
    benchmark::Shutdown();
    return 0;
}
