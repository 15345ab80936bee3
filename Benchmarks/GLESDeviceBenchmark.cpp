#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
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
    // OpenGL ES 3.1, so that compute kernels run too.
    SetSelectedRenderingAPI(4);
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
    // The driver builds its pipeline on the first draw; keep that out of the first timed iteration.
    DrawBlitFull(pixels.blit, device, kPixelTextureId);
    gl.glFinish();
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
    // Each variant's uniform values (every uniform takes its leading components) and the view-projection
    // matrix the values buffers hold.
    float uniformValues[2][4] = {};
    float viewProjection[16] = {};
    GLint locations[8] = {};
};

DrawFixture& GetDrawFixture()
{
    static DrawFixture fixture;
    return fixture;
}

void DrawThroughDevice(GfxDeviceGLES& device, DrawFixture& draw, int variant);

// Copies the first matrix of a values buffer's globals section (header: parameter position in the low
// 16 bits, element count in the high 16, then the elements); false when the section holds none.
bool FindValuesMatrix(const GpuProgramParameters& parameters, const dynamic_array<uint8_t>& values,
                      float out[16])
{
    const dynamic_array<ValueParameter>& list = parameters.GetValueParams();
    const uint8_t* at = values.data();
    for (;;)
    {
        uint32_t header;
        std::memcpy(&header, at, sizeof(header));
        at += sizeof(header);
        const uint32_t position = header & 0xFFFF;
        if (position >= list.size())
            return false;
        const ValueParameter& parameter = list[position];
        if ((parameter.flags & ValueParameter::kMatrix) != 0)
        {
            std::memcpy(out, at, 16 * sizeof(float));
            return true;
        }
        at += (header >> 16) * (parameter.columnCount == 1 ? 4 : 16);
    }
}

bool SetUpDraws(GfxDeviceGLES& device)
{
    DrawFixture& draw = GetDrawFixture();
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    // The draws go to the display SetUp made, on a corner of it.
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
        std::memcpy(draw.uniformValues[v], value, sizeof(value));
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
    if (!FindValuesMatrix(*draw.output->parameters, draw.values[0], draw.viewProjection))
        return false;
    const char* uniforms[8] = {"_A", "_B", "_C", "_D", "_E", "_F", "plimo_ObjectToWorld", "plimo_MatrixVP"};
    for (int i = 0; i < 8; ++i)
        draw.locations[i] = gl.glGetUniformLocation(draw.program->m_Program, uniforms[i]);
    // The driver builds its pipeline on the first draw; keep that out of the first timed iteration.
    DrawThroughDevice(device, draw, 0);
    gl.glFinish();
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

// The calls the device makes for a draw whose uniforms all changed: six uniforms, the world matrix, the
// values buffer's view-projection matrix and the two ranges' draws (the program, buffers and attributes
// stay bound).
void DrawRaw(EntryPointsGLES& gl, DrawFixture& draw, int variant)
{
    const float* value = draw.uniformValues[variant];
    gl.glUniform1fv(draw.locations[0], 1, value);
    gl.glUniform4fv(draw.locations[1], 1, value);
    gl.glUniform4fv(draw.locations[2], 1, value);
    gl.glUniform1fv(draw.locations[3], 1, value);
    gl.glUniform2fv(draw.locations[4], 1, value);
    gl.glUniform3fv(draw.locations[5], 1, value);
    gl.glUniformMatrix4fv(draw.locations[6], 1, GL_FALSE, draw.worlds[variant].m_Data);
    gl.glUniformMatrix4fv(draw.locations[7], 1, GL_FALSE, draw.viewProjection);
    gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    gl.glDrawElementsBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 3);
}

// The raw rows set uniforms behind the device's value cache, so GL may hold the other variant's values
// while the cache holds this one's, and the device rows would then draw other geometry than the raw
// ones. Drawing the second variant and then the first through the device brings both back in step.
void ResyncDeviceValues(GfxDeviceGLES& device, DrawFixture& draw)
{
    DrawThroughDevice(device, draw, 1);
    DrawThroughDevice(device, draw, 0);
    device.GetCallLayer().GL().glFinish();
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
    ResyncDeviceValues(device, draw);
    size_t i = 0;
    for (auto _ : run)
    {
        DrawThroughDevice(device, draw, static_cast<int>(i & 1));
        FinishFrames(device, ++i);
    }
    device.GetCallLayer().GL().glFinish();
}
BENCHMARK(BM_DeviceDrawChangingUniforms);

// Times GL calls made behind the device: the device binds the program and buffers first, and forgets its
// cached state afterwards since the raw calls changed it. The body issues one draw's calls for draw i.
template <typename Body>
void RunRawDraws(benchmark::State& run, Body body)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    DrawThroughDevice(device, draw, 0);
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    size_t i = 0;
    for (auto _ : run)
    {
        body(gl, draw, i);
        FinishFrames(device, ++i);
    }
    gl.glFinish();
    device.InvalidateCachedState();
}

void BM_RawDrawChangingUniforms(benchmark::State& run)
{
    RunRawDraws(run, [](EntryPointsGLES& gl, DrawFixture& draw, size_t i)
                { DrawRaw(gl, draw, static_cast<int>(i & 1)); });
}
BENCHMARK(BM_RawDrawChangingUniforms);

void BM_DeviceDrawUnchangedUniforms(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    DrawFixture& draw = GetDrawFixture();
    ResyncDeviceValues(device, draw);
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
    RunRawDraws(run, [](EntryPointsGLES& gl, DrawFixture& draw, size_t) { DrawRaw(gl, draw, 0); });
}
BENCHMARK(BM_RawDrawUnchangedUniforms);

// The least a draw with unchanged uniforms can issue: one matrix (the device sends the values buffer's
// view-projection matrix with every draw, since matrices bypass its value cache; the same world matrix is
// not sent again), then the two draws. Mesa skips unchanged uniform values itself, so this row is the floor
// for the device's unchanged-uniforms ratio on this driver.
void BM_RawMatrixAndDrawsOnly(benchmark::State& run)
{
    RunRawDraws(run,
                [](EntryPointsGLES& gl, DrawFixture& draw, size_t)
                {
                    gl.glUniformMatrix4fv(draw.locations[7], 1, GL_FALSE, draw.viewProjection);
                    gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
                    gl.glDrawElementsBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 3);
                });
}
BENCHMARK(BM_RawMatrixAndDrawsOnly);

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

// A small kernel bound and dispatched through the device beside the GL calls that do the same raw:
// use the program, bind the storage buffer, the barrier for the previous dispatch's writes, dispatch.
struct ComputeFixture
{
    ComputeProgramHandle program;
    ComputeShaderKernel kernel;
    ComputeBufferID output = 0;
    GfxBuffer* buffer = nullptr;
};

ComputeFixture& GetComputeFixture()
{
    static ComputeFixture fixture;
    return fixture;
}

const char kBenchmarkKernel[] = "#version 310 es\n"
                                "layout(local_size_x = 16) in;\n"
                                "layout(std430, binding = 0) buffer Output { uint values[]; };\n"
                                "void main() { values[gl_GlobalInvocationID.x] += 1u; }\n";

bool SetUpCompute(GfxDeviceGLES& device)
{
    ComputeFixture& fixture = GetComputeFixture();
    fixture.program = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kBenchmarkKernel),
                                                  sizeof(kBenchmarkKernel) - 1);
    if (!fixture.program.IsValid())
        return false;
    GfxBufferDesc desc;
    desc.size = 64 * 4;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    desc.computeId = device.AllocateComputeBufferID();
    fixture.buffer = device.CreateBuffer(desc, nullptr);
    fixture.output = desc.computeId;
    fixture.kernel.program = fixture.program;
    fixture.kernel.randomWriteTargets.push_back(
        ComputeShaderResource{FastPropertyName::IDFromString("Output"), 0});
    device.ResolveComputeProgramResources(fixture.program, fixture.kernel, nullptr, 0, true);
    fixture.kernel.bindings.randomWriteTargets[0] = fixture.output;
    return true;
}

void TearDownCompute(GfxDeviceGLES& device)
{
    ComputeFixture& fixture = GetComputeFixture();
    if (fixture.buffer != nullptr)
        device.DeleteBuffer(fixture.buffer);
    device.DestroyComputeProgram(fixture.program);
}

void BM_DeviceDispatch(benchmark::State& run)
{
    Fixture& base = GetFixture();
    ComputeFixture& fixture = GetComputeFixture();
    if (!fixture.program.IsValid())
    {
        run.SkipWithError("no compute shaders");
        return;
    }
    for (auto _ : run)
    {
        base.device->UpdateComputeResources(fixture.kernel);
        base.device->DispatchComputeProgram(fixture.program, 4, 1, 1);
    }
    base.device->GetCallLayer().GL().glFinish();
}
BENCHMARK(BM_DeviceDispatch);

void BM_RawDispatch(benchmark::State& run)
{
    Fixture& base = GetFixture();
    ComputeFixture& fixture = GetComputeFixture();
    if (!fixture.program.IsValid())
    {
        run.SkipWithError("no compute shaders");
        return;
    }
    EntryPointsGLES& gl = base.device->GetCallLayer().GL();
    const GLuint program = static_cast<ComputeProgramGLES*>(fixture.program.object)->name;
    const GLuint buffer = static_cast<GLuint>(base.device->GetNativeComputeBufferPointer(fixture.output));
    for (auto _ : run)
    {
        gl.glUseProgram(program);
        gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
        gl.glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        gl.glDispatchCompute(4, 1, 1);
    }
    gl.glFinish();
    base.device->InvalidateCachedState();
}
BENCHMARK(BM_RawDispatch);

// A pose of 64 bones written for skinning on the GPU beside a copy of the same 3,072 bytes.
const int kPoseBones = 64;

void BM_UpdateSkinPoseBuffer(benchmark::State& run)
{
    GfxDeviceGLES& device = *GetFixture().device;
    TransformFeedbackSkinningGLES& skinning = *device.GetTransformFeedbackSkinning();
    std::vector<Matrix4x4f> bones(kPoseBones);
    for (Matrix4x4f& bone : bones)
        bone.SetIdentity();
    TransformFeedbackSkinPoseBuffer pose;
    for (auto _ : run)
    {
        skinning.UpdateSkinPoseBuffer(pose, bones.data(), kPoseBones);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UpdateSkinPoseBuffer);

void BM_MemcpyPose(benchmark::State& run)
{
    std::vector<float> source(size_t(kPoseBones) * 12, 1.0f);
    std::vector<float> destination(source.size());
    for (auto _ : run)
    {
        std::memcpy(destination.data(), source.data(), source.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPose);

int SilenceConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    // Property names resolve through the registry: without it the programs' parameters and the sheets'
    // values would all go unnamed and every uniform would hold its default.
    FastPropertyName::InitializeRegistry();
    benchmark::Initialize(&argc, argv);
    // The capability detection's report would bury the table.
    SetConsoleLogHandler(&SilenceConsole);
    const bool ready = SetUp() && SetUpDraws(*GetFixture().device);
    if (ready)
    {
        SetUpPixels(*GetFixture().device);
        // Devices without compute skip the dispatch pair.
        SetUpCompute(*GetFixture().device);
    }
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
                          {"BM_DeviceDrawUnchangedUniforms", "BM_RawDrawUnchangedUniforms"},
                          {"BM_RawMatrixAndDrawsOnly", "BM_RawDrawUnchangedUniforms"},
                          {"BM_DeviceFrameClearPresent", "BM_RawFrameClearPresent"},
                          {"BM_PoolAcquireRelease", "BM_RawGenDataDelete"},
                          {"BM_DeviceTextureUpload", "BM_RawTextureUpload"},
                          {"BM_DeviceFullBlit", "BM_RawFullBlit"},
                          {"BM_DeviceDispatch", "BM_RawDispatch"},
                          {"BM_UpdateSkinPoseBuffer", "BM_MemcpyPose"}});
    TearDownCompute(*GetFixture().device);
    TearDownPixels(*GetFixture().device);
    TearDownDraws(*GetFixture().device);
    TearDown();
    FastPropertyName::CleanupRegistry();
    benchmark::Shutdown();
    return 0;
}
