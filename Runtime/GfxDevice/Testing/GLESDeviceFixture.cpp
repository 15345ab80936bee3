/*
 * Gives each test a GfxDeviceGLES of its own and undoes what that changes in process-wide state,
 * namely the graphics capabilities and the texture-id map. SetUp saves that state before the
 * device is made and TearDown puts it back after the device is deleted. Names made by
 * RegisterBackBuffer are remembered with their context, so that tear-down can delete them through
 * the device's call layer while it still exists.
 */
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"

void GLESDeviceFixture::SetUp()
{
    m_SavedCaps = GetGraphicsCaps();
    // A map that already exists is left to its owner; the flag makes TearDown destroy only one
    // created here.
    if (!TextureIdMap::IsCreated())
    {
        TextureIdMap::Create();
        m_CreatedTextureMap = true;
    }
    // The creation line and the driver's description go to the console.
    fstest::ConsoleCapture quiet;
    device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    ASSERT_TRUE(device->Init(RequestedLevel()))
        << "no OpenGL ES context on Mesa, EGL error 0x" << std::hex << EAGLGetLastError();
}

void GLESDeviceFixture::TearDown()
{
    // The recorder goes before the device, because its destructor writes the original functions
    // back into the device's entry-point table.
    recorder.reset();
    if (device != nullptr)
    {
        DrainGLErrors();
        // Only names of the context that is current now are deleted: in another context the same
        // number may belong to a different object.
        const uintptr_t current = Layer().GetCurrentContextHandle();
        for (ContextNameGLES framebuffer : m_Framebuffers)
            if (framebuffer.context == current)
                Layer().DeleteFramebuffer(framebuffer, {0, kInvalidNameGLES});
        for (ContextNameGLES renderbuffer : m_Renderbuffers)
            if (renderbuffer.context == current)
                GL().glDeleteRenderbuffers(1, &renderbuffer.name);
        PLIMO_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }
    if (m_CreatedTextureMap)
        TextureIdMap::Destroy();
    GetGraphicsCaps() = m_SavedCaps;
}

GLContextLevel GLESDeviceFixture::RequestedLevel() const
{
    // GetParam may only be called in a parameterised test; value_param is null in a plain TEST_F.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr && info->value_param() != nullptr ? GetParam() : kContextLevelES30;
}

void GLESDeviceFixture::DrainGLErrors()
{
    while (GL().glGetError() != GL_NO_ERROR)
    {
    }
}

ContextNameGLES GLESDeviceFixture::RegisterBackBuffer(int width, int height)
{
    GLuint renderbuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    m_Renderbuffers.push_back({renderbuffer, Layer().GetCurrentContextHandle()});
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    const ContextNameGLES framebuffer = Layer().GenFramebuffer();
    Layer().BindFramebuffer(kFramebufferDraw, framebuffer);
    GL().glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    device->GetFramebufferState()->InitBackBuffer(framebuffer);
    m_Framebuffers.push_back(framebuffer);
    device->SetBackBufferContext(
        reinterpret_cast<void*>(device->GetContextManager()->GetCurrentRecord()->context));
    return framebuffer;
}

std::vector<uint8_t> GLESDeviceFixture::ReadPixels(ContextNameGLES framebuffer, int x, int y, int width,
                                                   int height)
{
    // Four bytes a pixel keep each row a multiple of 4, so GL's default pack alignment adds no
    // padding: 3 x 2 pixels take 24 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const ContextNameGLES previous = Layer().GetBoundFramebuffer(kFramebufferRead);
    Layer().BindFramebuffer(kFramebufferRead, framebuffer);
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Layer().BindFramebuffer(kFramebufferRead, previous);
    return pixels;
}
