#include "Runtime/GfxDevice/Testing/DrawDeviceFixture.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

GLContextLevel DrawDeviceFixture::RequestedLevel() const
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr && info->value_param() != nullptr ? GetParam() : kContextLevelES30;
}

void DrawDeviceFixture::SetUp()
{
    m_SavedCaps = GetGraphicsCaps();
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
    device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    ASSERT_TRUE(device->Init(RequestedLevel()));

    // Surfaceless EGL has no drawable: a renderbuffer is the context's default framebuffer.
    CallLayerGLES& layer = device->GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    gl.glGenRenderbuffers(1, &m_Renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    m_Framebuffer = layer.GenFramebuffer();
    layer.BindFramebuffer(kFramebufferDraw, m_Framebuffer);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    device->GetFramebufferState()->InitBackBuffer(m_Framebuffer);
    device->SetBackBufferContext(
        reinterpret_cast<void*>(device->GetContextManager()->GetCurrentRecord()->context));
    device->SetViewport(RectInt{0, 0, kSize, kSize});
}

void DrawDeviceFixture::TearDown()
{
    recorder.reset();
    if (device == nullptr)
        return;
    for (GlslGpuProgramGLES* program : m_Programs)
        device->DestroyGpuProgram(program);
    for (BufferGLES* buffer : m_Buffers)
        PLIMO_DELETE(buffer, kMemGfxDevice);
    CallLayerGLES& layer = device->GetCallLayer();
    while (layer.GL().glGetError() != GL_NO_ERROR)
    {
    }
    layer.DeleteFramebuffer(m_Framebuffer, {0, kInvalidNameGLES});
    layer.GL().glDeleteRenderbuffers(1, &m_Renderbuffer);
    PLIMO_DELETE(device, kMemGfxDevice);
    device = nullptr;
    GetGraphicsCaps() = m_SavedCaps;
}

DrawDeviceFixture::Program DrawDeviceFixture::MakeProgram(const char* text, const char* shaderName)
{
    Program made;
    made.output = std::make_unique<CreateGpuProgramOutput>();
    static thread_local core::string name;
    name = shaderName;
    made.output->shaderName = &name;
    made.program =
        static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(core::string(text), *made.output));
    made.output->shaderName = nullptr;
    if (made.program != nullptr)
        m_Programs.push_back(made.program);
    return made;
}

void DrawDeviceFixture::Use(const Program& program, const uint8_t* values)
{
    const GpuProgram* programs[kShaderTypeCount] = {nullptr, program.program};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, program.Parameters()};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values};
    device->SetShadersThreadable(programs, params, buffers);
}

BufferGLES* DrawDeviceFixture::MakeBuffer(bool index, const void* data, size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = index ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    BufferGLES* buffer = PLIMO_NEW(BufferGLES, kMemGfxDevice)(desc, data);
    m_Buffers.push_back(buffer);
    return buffer;
}

void DrawDeviceFixture::Record()
{
    // One recorder at a time: the table gets its functions back before the next wraps them.
    recorder.reset();
    recorder = std::make_unique<RecorderGLES>(device->GetCallLayer().GL());
}

std::vector<uint8_t> DrawDeviceFixture::ReadTarget()
{
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    CallLayerGLES& layer = device->GetCallLayer();
    layer.BindFramebuffer(kFramebufferRead, m_Framebuffer);
    layer.GL().glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::array<uint8_t, 4> DrawDeviceFixture::Pixel(int x, int y)
{
    std::array<uint8_t, 4> pixel = {};
    CallLayerGLES& layer = device->GetCallLayer();
    layer.BindFramebuffer(kFramebufferRead, m_Framebuffer);
    layer.GL().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

void DrawDeviceFixture::ClearTarget(float r, float g, float b, float a)
{
    device->Clear(kGfxClearAll, ColorRGBA(r, g, b, a), 1.0f, 0);
}
