#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

// State sets through the OpenGL ES device on Mesa beside the GL calls that set the same state raw, in
// the same run: a redundant set (the state already current) should cost a fraction of issuing the
// calls, and switching between two states little more than issuing them.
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

struct Fixture
{
    GfxDeviceGLES* device = nullptr;
    StateSet states[2] = {};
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
    return true;
}

void TearDown()
{
    Fixture& fixture = GetFixture();
    if (fixture.device == nullptr)
        return;
    const GLuint textures[2] = {fixture.states[0].texture, fixture.states[1].texture};
    fixture.device->GetCallLayer().GL().glDeleteTextures(2, textures);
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

// Draws of a two-range mesh through the device, with six uniforms and the per-draw matrices, beside the
// GL calls the device issues for them made raw: with every uniform changing per draw the device should
// add little; with unchanged uniforms its value cache should leave it cheaper than the raw calls.
const char kDrawPass[] =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 in_POSITION0;\n"
    "uniform mat4 plimo_ObjectToWorld;\n"
    "uniform mat4 plimo_MatrixVP;\n"
    "uniform float _A;\n"
    "uniform vec4 _B;\n"
    "uniform vec4 _C;\n"
    "void main() { gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0) * _A + _B + _C; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform float _D;\n"
    "uniform vec2 _E;\n"
    "uniform vec3 _F;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(_F, _D) + vec4(_E, 0.0, 0.0); }\n"
    "#endif\n";

struct DrawFixture
{
    GlslGpuProgramGLES* program = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> output;
    BufferGLES* vertices = nullptr;
    BufferGLES* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    DrawBuffersRange ranges[2];
    dynamic_array<uint8_t> values[2] = {dynamic_array<uint8_t>(kMemTempAlloc),
                                        dynamic_array<uint8_t>(kMemTempAlloc)};
    Matrix4x4f worlds[2];
    GLint locations[8] = {};
    GLuint renderbuffer = 0;
    ContextNameGLES framebuffer = {0, 0};
};

DrawFixture& GetDrawFixture()
{
    static DrawFixture fixture;
    return fixture;
}

bool SetUpDraws(GfxDeviceGLES& device)
{
    DrawFixture& draw = GetDrawFixture();
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    // A 64 x 64 target stands in for the display, so draws really rasterise.
    gl.glGenRenderbuffers(1, &draw.renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, draw.renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    draw.framebuffer = layer.GenFramebuffer();
    layer.BindFramebuffer(kFramebufferDraw, draw.framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                 draw.renderbuffer);
    device.GetFramebufferState()->InitBackBuffer(draw.framebuffer);
    device.SetBackBufferContext(
        reinterpret_cast<void*>(device.GetContextManager()->GetCurrentRecord()->context));
    device.SetViewport(RectInt{0, 0, 64, 64});

    draw.output = std::make_unique<CreateGpuProgramOutput>();
    draw.program =
        static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(core::string(kDrawPass), *draw.output));
    if (draw.program == nullptr || !draw.program->IsSupported())
        return false;

    // Two small triangles in one buffer, the second range reaching its vertices by base vertex.
    const float positions[18] = {-1, -1, 0, -0.9f, -1, 0, -1, -0.9f, 0, 0.9f, 0.9f, 0, 1, 0.9f, 0, 1, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    GfxBufferDesc desc;
    desc.size = sizeof(positions);
    draw.vertices = PLIMO_NEW(BufferGLES, kMemGfxDevice)(desc, positions);
    desc.size = sizeof(indices);
    desc.target = kGfxBufferTargetIndex;
    draw.indices = PLIMO_NEW(BufferGLES, kMemGfxDevice)(desc, indices);
    VertexChannelsInfo layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    draw.declaration = device.GetVertexDeclaration(layout);
    for (int i = 0; i < 2; ++i)
    {
        draw.ranges[i].indexCount = 3;
        draw.ranges[i].baseVertex = 3 * i;
        draw.ranges[i].vertexCount = 3;
        draw.ranges[i].instanceCount = 1;
    }

    const char* names[6] = {"_A", "_B", "_C", "_D", "_E", "_F"};
    for (int v = 0; v < 2; ++v)
    {
        ShaderPropertySheet sheet;
        const float value[4] = {1.0f + v, 0.5f * v, 0.25f, 1.0f};
        for (const char* name : names)
        {
            sheet.SetFloat(FastPropertyName::IDFromString(name), value[0]);
            sheet.SetVector(FastPropertyName::IDFromString(name), value);
        }
        draw.output->parameters->PrepareValues(GetBuiltinShaderValues(device), &sheet, nullptr,
                                               draw.values[v], 0, nullptr, nullptr);
        draw.worlds[v].SetIdentity();
        draw.worlds[v].m_Data[12] = 0.01f * v;
    }
    const char* uniforms[8] = {"_A", "_B", "_C", "_D", "_E", "_F", "plimo_ObjectToWorld", "plimo_MatrixVP"};
    for (int i = 0; i < 8; ++i)
        draw.locations[i] = gl.glGetUniformLocation(draw.program->m_Program, uniforms[i]);
    return true;
}

void TearDownDraws(GfxDeviceGLES& device)
{
    DrawFixture& draw = GetDrawFixture();
    device.DestroyGpuProgram(draw.program);
    draw.output.reset();
    if (draw.vertices != nullptr)
        PLIMO_DELETE(draw.vertices, kMemGfxDevice);
    if (draw.indices != nullptr)
        PLIMO_DELETE(draw.indices, kMemGfxDevice);
    CallLayerGLES& layer = device.GetCallLayer();
    layer.DeleteFramebuffer(draw.framebuffer, {0, kInvalidNameGLES});
    layer.GL().glDeleteRenderbuffers(1, &draw.renderbuffer);
}

void DrawThroughDevice(GfxDeviceGLES& device, DrawFixture& draw, int variant)
{
    const GpuProgram* programs[kShaderTypeCount] = {nullptr, draw.program};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, draw.output->parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, draw.values[variant].data()};
    device.SetShadersThreadable(programs, params, buffers);
    device.SetWorldMatrix(draw.worlds[variant]);
    const VertexStreamSource stream = {draw.vertices, 12};
    device.DrawBuffers(draw.indices, &stream, 1, draw.ranges, 2, draw.declaration, 0x1);
}

// The calls the device makes for a draw whose uniforms all changed: six uniforms, the world matrix and
// the two ranges' draws (the program, buffers and attributes stay bound).
void DrawRaw(EntryPointsGLES& gl, DrawFixture& draw, int variant)
{
    const float* value = reinterpret_cast<const float*>(draw.values[variant].data() + 8);
    gl.glUniform1fv(draw.locations[0], 1, value);
    gl.glUniform4fv(draw.locations[1], 1, value);
    gl.glUniform4fv(draw.locations[2], 1, value);
    gl.glUniform1fv(draw.locations[3], 1, value);
    gl.glUniform2fv(draw.locations[4], 1, value);
    gl.glUniform3fv(draw.locations[5], 1, value);
    gl.glUniformMatrix4fv(draw.locations[6], 1, GL_FALSE, draw.worlds[variant].m_Data);
    gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gl.glDrawElementsBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 3);
}

void FinishFrames(GfxDeviceGLES& device, size_t draws)
{
    if ((draws & 255) == 0)
        device.GetCallLayer().GL().glFinish();
}

void BM_DeviceDrawChangingUniforms(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    size_t i = 0;
    for (auto _ : run)
    {
        DrawThroughDevice(device, draw, static_cast<int>(i & 1));
        FinishFrames(device, ++i);
    }
    device.GetCallLayer().GL().glFinish();
}
BENCHMARK(BM_DeviceDrawChangingUniforms);

void BM_RawDrawChangingUniforms(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    DrawThroughDevice(device, draw, 0);
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    size_t i = 0;
    for (auto _ : run)
    {
        DrawRaw(gl, draw, static_cast<int>(i & 1));
        FinishFrames(device, ++i);
    }
    gl.glFinish();
    device.InvalidateCachedState();
}
BENCHMARK(BM_RawDrawChangingUniforms);

void BM_DeviceDrawUnchangedUniforms(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    size_t i = 0;
    for (auto _ : run)
    {
        DrawThroughDevice(device, draw, 0);
        FinishFrames(device, ++i);
    }
    device.GetCallLayer().GL().glFinish();
}
BENCHMARK(BM_DeviceDrawUnchangedUniforms);

void BM_RawDrawUnchangedUniforms(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    DrawThroughDevice(device, draw, 0);
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    size_t i = 0;
    for (auto _ : run)
    {
        DrawRaw(gl, draw, 0);
        FinishFrames(device, ++i);
    }
    gl.glFinish();
    device.InvalidateCachedState();
}
BENCHMARK(BM_RawDrawUnchangedUniforms);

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
    const bool ready = SetUp() && SetUpDraws(*GetFixture().device);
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
                          {"BM_DeviceDrawChangingUniforms", "BM_RawDrawChangingUniforms"},
                          {"BM_DeviceDrawUnchangedUniforms", "BM_RawDrawUnchangedUniforms"}});
    if (GetFixture().device != nullptr)
        TearDownDraws(*GetFixture().device);
    TearDown();
    benchmark::Shutdown();
    return 0;
}
