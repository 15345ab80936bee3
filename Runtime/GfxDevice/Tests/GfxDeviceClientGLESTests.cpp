#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The same frame drawn by the OpenGL ES device itself, through a client whose worker runs on a render
// thread, and through a client without one, reaches the display as the same picture.

namespace
{
const int kDisplaySize = 64;
const TextureID kTexture = 4001;

const char kTintedTexturePass[] = "#version 300 es\n"
                                  "#ifdef VERTEX\n"
                                  "in vec4 in_POSITION0;\n"
                                  "in vec2 in_TEXCOORD0;\n"
                                  "out vec2 v_UV;\n"
                                  "void main() { gl_Position = in_POSITION0; v_UV = in_TEXCOORD0; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform sampler2D _MainTex;\n"
                                  "uniform vec4 _Tint;\n"
                                  "in vec2 v_UV;\n"
                                  "out vec4 fragColor;\n"
                                  "void main() { fragColor = texture(_MainTex, v_UV) * _Tint; }\n"
                                  "#endif\n";

// A display as the platform builds it: the drawable's renderbuffer wrapped as the device's back buffer.
struct Display
{
    GfxDeviceGLES* device = nullptr;
    GLuint drawable = 0;
    EAGLLayer layer;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
};
Display s_Display;

void PresentDrawable(const PlimoFrameStats&)
{
    typedef void(GL_APIENTRY * BindFunc)(GLenum, GLuint);
    reinterpret_cast<BindFunc>(EAGLGetProcAddress("glBindRenderbuffer"))(GL_RENDERBUFFER, s_Display.drawable);
    EAGLPresentRenderbuffer(EAGLGetCurrentContext());
}

GfxDevice* MakeDisplayDevice(int)
{
    fstest::ConsoleCapture quiet;
    GfxDeviceGLES* device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    if (!device->Init(kContextLevelES30))
    {
        PLIMO_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    CallLayerGLES& layer = device->GetCallLayer();
    s_Display.device = device;
    s_Display.layer.width = s_Display.layer.height = kDisplaySize;
    layer.GL().glGenRenderbuffers(1, &s_Display.drawable);
    layer.GL().glBindRenderbuffer(GL_RENDERBUFFER, s_Display.drawable);
    EAGLRenderbufferStorageFromDrawable(EAGLGetCurrentContext(), &s_Display.layer);
    const ContextNameGLES framebuffer = layer.GenFramebuffer();
    layer.BindFramebuffer(kFramebufferDraw, framebuffer);
    layer.GL().glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         s_Display.drawable);
    const DisplaySurfaceDescGLES desc = {kDisplaySize, kDisplaySize, 1, 1, true};
    s_Display.color =
        WrapDisplaySurface(*device, nullptr, true, kTexDim2D, 0, s_Display.drawable, GL_RGBA8, 0, desc);
    s_Display.depth = CreateDisplaySurfaceRecord(*device, false, desc);
    device->AttachDisplaySurfaces(s_Display.color, s_Display.depth, framebuffer.name);
    return device;
}

// Run on the thread that holds the context, before the device goes.
void ReleaseDisplay()
{
    for (RenderSurfaceGLES* surface : {s_Display.color, s_Display.depth})
    {
        RenderSurfaceHandle handle(surface);
        s_Display.device->DestroyRenderSurface(handle);
    }
    s_Display.device->GetCallLayer().GL().glDeleteRenderbuffers(1, &s_Display.drawable);
    s_Display = Display();
}

// Programs go through the client's own recording; the device itself takes them prepared.
void BindProgram(GfxDevice& device, const GpuProgram* program, const GpuProgramParameters* parameters,
                 const ShaderPropertySheet& material)
{
    const GpuProgram* programs[6] = {nullptr, program};
    const GpuProgramParameters* sets[6] = {nullptr, parameters};
    if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&device))
    {
        client->SetShaders(programs, sets, &material, nullptr);
        return;
    }
    dynamic_array<uint8_t> values(kMemTempAlloc);
    parameters->PrepareValues(GetBuiltinShaderValues(device), &material, nullptr, values, 0, nullptr, nullptr);
    const uint8_t* buffers[6] = {nullptr, values.data()};
    device.GetThreadableDevice()->SetShadersThreadable(programs, sets, buffers);
    device.ClearMatrixChangeFlags();
}

// State objects, viewport and scissor, clears, a texture upload, a program with values and a texture, two
// draws, a render-texture target, present.
void DrawFrame(GfxDevice& device)
{
    device.BeginFrame();
    GfxBlendState blend{};
    device.SetBlendState(device.CreateBlendState(blend));
    GfxDepthState depth{};
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState raster{};
    device.SetRasterState(device.CreateRasterState(raster));

    device.SetViewport(RectInt{0, 0, kDisplaySize, kDisplaySize});
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);

    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    device.UploadTexture2D(kTexture, kTexDim2D, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0,
                           static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
    GfxTextureParams params{};
    device.SetTextureParams(kTexture, params);

    CreateGpuProgramOutput output;
    const core::string name("Test/Tinted");
    output.shaderName = &name;
    GpuProgram* program = device.CreateGpuProgram(GetGraphicsCaps().supportedGpuProgramTypes[0],
                                                  core::string(kTintedTexturePass), output);
    output.shaderName = nullptr;
    ASSERT_NE(program, nullptr);
    ASSERT_NE(output.parameters, nullptr);

    const float vertices[20] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GfxBufferDesc vertexDesc;
    vertexDesc.size = sizeof(vertices);
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc, vertices);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc, indices);
    VertexChannelsInfo layout = {};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[3] = ChannelInfo{0, 12, 0, 2};
    const VertexStreamSource streams[1] = {{vertexBuffer, 20}};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    range.instanceCount = 1;

    ShaderPropertySheet material;
    material.SetTextureByID(FastPropertyName::IDFromString("_MainTex"), static_cast<int32_t>(kTexture), 2, 0);
    material.SetVector(FastPropertyName::IDFromString("_Tint"), Vector4f(1, 1, 1, 1));
    device.SetScissorRect(RectInt{8, 8, 40, 40});
    BindProgram(device, program, output.parameters, material);
    device.DrawBuffers(indexBuffer, streams, 1, &range, 1, device.GetVertexDeclaration(layout),
                       static_cast<uint32_t>(output.vertexChannelMask));
    device.DisableScissor();
    material.SetVector(FastPropertyName::IDFromString("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 1));
    device.SetViewport(RectInt{40, 40, 24, 24});
    BindProgram(device, program, output.parameters, material);
    device.DrawBuffers(indexBuffer, streams, 1, &range, 1, device.GetVertexDeclaration(layout),
                       static_cast<uint32_t>(output.vertexChannelMask));

    // Last, so that the back buffer, which the device gives no handle for, stays bound until then.
    RenderSurfaceBase* target = device.AllocRenderSurface(true);
    target->width = target->height = 16;
    device.CreateColorRenderSurfacePlatform(target, kFormatR8G8B8A8_UNorm);
    GfxRenderTargetSetup offscreen;
    offscreen.color[0] = RenderSurfaceHandle(target);
    offscreen.colorCount = 1;
    device.SetRenderTargets(offscreen);
    device.SetViewport(RectInt{0, 0, 16, 16});
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);

    device.EndFrame();
    device.PresentFrame();

    device.DeleteBuffer(vertexBuffer);
    device.DeleteBuffer(indexBuffer);
    device.DestroyGpuProgram(program);
    device.DeleteTexture(kTexture);
    device.DestroyRenderSurfacePlatform(target);
    device.DeallocRenderSurface(target);
    // The recorded draws read the program's parameters, which go with the output.
    device.FinishRendering();
}

std::vector<uint8_t> FrameRgbaAt(const EAGLFrame& frame, int x, int y)
{
    const uint8_t* p = frame.rgba + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::vector<uint8_t>(p, p + 4);
}

class GfxDeviceClientOnMesa : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        TextureIdMap::Create();
        EAGLFrameSinkReset();
        AppControllerGraphicsHooks hooks;
        hooks.callbackPresent = &PresentDrawable;
        SetAppControllerGraphicsHooks(hooks);
        SetGfxDeviceFactory(&MakeDisplayDevice);
    }
    void TearDown() override
    {
        SetGfxDeviceFactory(nullptr);
        SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
        EAGLFrameSinkReset();
        TextureIdMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
    }

    // The presented frame as PNG bytes.
    std::string DrawAndPresent(uint32_t flags, const char* name)
    {
        GfxDevice* device = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return std::string();
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(client != nullptr, (flags & kGfxCreateDirect) == 0);
        // The device programs are made for, as start-up registers it.
        if (client == nullptr)
            SetRealGfxDevice(device);
        DrawFrame(*device);
        if (client != nullptr)
        {
            client->FinishRendering();
            // The context comes back to this thread, where the display and then the device go.
            client->AcquireThreadOwnership();
        }
        const EAGLFrame frame = EAGLGetLastFrame();
        EXPECT_EQ(frame.number, 1u);
        // The clear shows at the corner, the scissored quad inside it.
        const std::vector<uint8_t> clearColor = {51, 102, 153, 255};
        EXPECT_EQ(FrameRgbaAt(frame, 0, kDisplaySize - 1), clearColor);
        EXPECT_NE(FrameRgbaAt(frame, 20, kDisplaySize - 1 - 20), clearColor);
        std::string error;
        const std::string path = m_Folder / (std::string(name) + ".png");
        EXPECT_TRUE(EAGLWritePNG(path.c_str(), frame.rgba, frame.width, frame.height, error)) << error;
        ReleaseDisplay();
        PLIMO_DELETE(device, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        EAGLFrameSinkReset();
        return fstest::ReadFile(path);
    }

private:
    GraphicsCaps m_SavedCaps;
    fstest::TemporaryFolder m_Folder;
};
} // namespace

TEST_F(GfxDeviceClientOnMesa, AScriptedFrameGivesTheSamePictureDirectThreadedAndWithoutARenderThread)
{
    const std::string direct = DrawAndPresent(kGfxCreateDirect, "direct");
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(DrawAndPresent(kGfxCreateThreaded, "threaded"), direct);
    EXPECT_EQ(DrawAndPresent(kGfxCreateThreaded | kGfxClientNoRenderThread, "threaded-without-thread"), direct);
    EXPECT_EQ(DrawAndPresent(0, "not-threaded"), direct);
}
