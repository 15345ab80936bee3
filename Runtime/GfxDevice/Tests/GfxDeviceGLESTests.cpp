#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const kPluginLabel = "OPENGL NATIVE PLUG-IN ERROR";
const char* const kPluginSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";

std::vector<PlimoFrameStats> s_Presented;

std::string CreationLine(const char* es, const GraphicsCaps& caps, GLContextLevel level, uintptr_t handle)
{
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n", es,
        caps.gles.contextMajorVersion, caps.gles.contextMinorVersion, GetContextLevelName(level),
        static_cast<int>(handle));
    return line;
}

// A device made on the master context for the level the case gives (level 2 otherwise); the
// capabilities it detects are put back afterwards, and the application controller's callbacks are
// recorded.
class GfxDeviceGLESOnMesa : public testing::TestWithParam<GLContextLevel>
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        s_Presented.clear();
        AppControllerGraphicsHooks hooks;
        hooks.callbackPresent = [](const PlimoFrameStats& stats) { s_Presented.push_back(stats); };
        SetAppControllerGraphicsHooks(hooks);
        {
            fstest::ConsoleCapture console;
            device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
            ASSERT_TRUE(device->Init(RequestedLevel()));
            creationOutput = console.Get();
        }
        ASSERT_NE(GetMasterGraphicsContext(), nullptr)
            << "no OpenGL ES context on Mesa, EGL error 0x" << std::hex << EAGLGetLastError();
    }

    void TearDown() override
    {
        recorder.reset();
        if (device != nullptr)
        {
            while (device->GetCallLayer().GL().glGetError() != GL_NO_ERROR)
            {
            }
            // The master outlives the case (until a case asks for the other API): what the case made in
            // it is deleted here; what it made in other contexts went with them.
            for (ContextNameGLES framebuffer : m_BackBuffers)
            {
                if (framebuffer.context == device->GetCallLayer().GetCurrentContextHandle())
                    device->GetCallLayer().DeleteFramebuffer(framebuffer, {0, kInvalidNameGLES});
            }
            for (ContextNameGLES renderbuffer : m_Renderbuffers)
            {
                if (renderbuffer.context == device->GetCallLayer().GetCurrentContextHandle())
                    device->GetCallLayer().GL().glDeleteRenderbuffers(1, &renderbuffer.name);
            }
            PLIMO_DELETE(device, kMemGfxDevice);
        }
        SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
        GetGraphicsCaps() = m_SavedCaps;
    }

    GLContextLevel RequestedLevel() const
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        return info != nullptr && info->value_param() != nullptr ? GetParam() : kContextLevelES30;
    }

    void Record() { recorder = std::make_unique<RecorderGLES>(device->GetCallLayer().GL()); }

    // Surfaceless EGL has no drawable framebuffer 0: a 16 x 16 colour renderbuffer stands in for the
    // display surface as the context's default framebuffer, as the platform's surface will.
    ContextNameGLES RegisterBackBuffer()
    {
        EntryPointsGLES& gl = device->GetCallLayer().GL();
        GLuint renderbuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        m_Renderbuffers.push_back({renderbuffer, device->GetCallLayer().GetCurrentContextHandle()});
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
        const ContextNameGLES framebuffer = device->GetCallLayer().GenFramebuffer();
        device->GetCallLayer().BindFramebuffer(kFramebufferDraw, framebuffer);
        gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     renderbuffer);
        device->GetFramebufferState()->InitBackBuffer(framebuffer);
        m_BackBuffers.push_back(framebuffer);
        // The context starts again on it, as when the platform's surface arrives.
        device->SetBackBufferContext(
            reinterpret_cast<void*>(device->GetContextManager()->GetCurrentRecord()->context));
        return framebuffer;
    }

    // The back buffer's pixel at (x, y) as RGBA bytes.
    std::vector<uint8_t> ReadBackBufferPixel(ContextNameGLES framebuffer, int x, int y)
    {
        std::vector<uint8_t> pixel(4);
        device->GetCallLayer().BindFramebuffer(kFramebufferRead, framebuffer);
        device->GetCallLayer().GL().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    GfxDeviceGLES* device = nullptr;
    std::vector<std::string> creationOutput;
    std::unique_ptr<RecorderGLES> recorder;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<ContextNameGLES> m_Renderbuffers;
    std::vector<ContextNameGLES> m_BackBuffers;
};

class GfxDeviceGLESLevels : public GfxDeviceGLESOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Levels, GfxDeviceGLESLevels,
                         testing::Values(kContextLevelES20, kContextLevelES30, kContextLevelES31,
                                         kContextLevelES31AEP));

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

// Level 1 asks the platform for API 2 and reports renderer 8; levels 2 to 4 ask for API 3 and report 11.
// The device works at the level the context supports and says so in its creation line.
TEST_P(GfxDeviceGLESLevels, InitRequestsTheAPIAndReportsTheRendererAndTheCreationLine)
{
    const GLContextLevel requested = GetParam();
    EXPECT_EQ(GetMasterGraphicsContextAPI(), requested == kContextLevelES20 ? 2 : 3);
    EXPECT_EQ(device->GetRenderer(),
              requested == kContextLevelES20 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
    const GLContextLevel level = device->GetContextLevel();
    EXPECT_GE(level, kContextLevelES20);
    EXPECT_LE(level, requested);
    EXPECT_EQ(device->GetNativeApiLevel(), level);

    const uintptr_t master = reinterpret_cast<uintptr_t>(GetMasterGraphicsContext());
    EXPECT_EQ(EAGLGetCurrentContext(), GetMasterGraphicsContext());
    EXPECT_TRUE(Contains(creationOutput, CreationLine(" ES ", GetGraphicsCaps(), level, master)));

    ContextManagerGLES* manager = device->GetContextManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetRecordCount(), 1u);
    // The master record stands for whatever context is current when the device starts.
    EXPECT_EQ(manager->GetMasterRecord()->context, kMasterContextHandleGLES);
    EXPECT_EQ(device->GetCallLayer().GetCurrentContextHandle(), master);
    EXPECT_EQ(GetCurrentCallLayer(), &device->GetCallLayer());
    EXPECT_EQ(GetCurrentDeviceStateGLES(), &device->GetDeviceState());
    EXPECT_TRUE(device->IsStateDirty());
    EXPECT_EQ(device->GetCallLayer().GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A desktop level reports renderer 17 and a creation line without " ES ". Mesa gives an OpenGL ES
// context, which the detection reads as desktop 3.2; GL may complain about desktop-only enables, so
// errors are only drained.
TEST(GfxDeviceGLESCreation, DesktopLevelReportsTheCoreRendererAndLine)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    GfxDeviceGLES* device = PLIMO_NEW(GfxDeviceGLES, kMemGfxDevice)(kMemGfxDevice);
    std::vector<std::string> output;
    {
        fstest::ConsoleCapture console;
        ASSERT_TRUE(device->Init(kContextLevelGL40));
        output = console.Get();
    }
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLCore);
    EXPECT_EQ(GetMasterGraphicsContextAPI(), 3);
    EXPECT_TRUE(IsContextLevelDesktop(device->GetContextLevel())) << device->GetContextLevel();
    const uintptr_t master = reinterpret_cast<uintptr_t>(GetMasterGraphicsContext());
    EXPECT_TRUE(Contains(output, CreationLine(" ", GetGraphicsCaps(), device->GetContextLevel(), master)));
    while (device->GetCallLayer().GL().glGetError() != GL_NO_ERROR)
    {
    }
    PLIMO_DELETE(device, kMemGfxDevice);
    GetGraphicsCaps() = saved;
}

// Each frame draws into the back buffer from its start, is cleared through the framebuffer state and
// presented through the application controller.
TEST_P(GfxDeviceGLESLevels, FramesClearTheBackBufferAndPresentThroughTheAppController)
{
    const ContextNameGLES backBuffer = RegisterBackBuffer();
    const ColorRGBA colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const ColorRGBA& color : colors)
    {
        device->BeginFrame();
        EXPECT_TRUE(device->IsInsideFrame());
        device->SetViewport({0, 0, 16, 16});
        device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
        EXPECT_EQ(device->GetCallLayer().GetBoundFramebuffer(kFramebufferDraw), backBuffer);
        device->EndFrame();
        EXPECT_FALSE(device->IsInsideFrame());
        EXPECT_TRUE(device->IsStateDirty());
        device->PresentFrame();
        const std::vector<uint8_t> expected = {uint8_t(color.r * 255), uint8_t(color.g * 255),
                                               uint8_t(color.b * 255), 255};
        EXPECT_EQ(ReadBackBufferPixel(backBuffer, 8, 8), expected);
    }
    ASSERT_EQ(s_Presented.size(), 3u);
    EXPECT_EQ(s_Presented[2].presentedFrames, s_Presented[0].presentedFrames + 2);
    EXPECT_TRUE(device->IsPresentAtEndOfFrame());
    EXPECT_TRUE(device->IsValidState());
    EXPECT_EQ(device->GetCallLayer().GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The creation function picks the level from the renderer and, for OpenGL ES 3, from the platform's
// API choice.
TEST(GfxDeviceGLESCreation, RendererAndAPIChoiceGiveTheRequestedLevel)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    struct Case
    {
        int renderer;
        int api;
        GLContextLevel level;
        GfxDeviceRenderer reported;
    } cases[] = {
        {kGfxRendererOpenGLES20, 0, kContextLevelES20, kGfxRendererOpenGLES20},
        {kGfxRendererOpenGLES3x, 3, kContextLevelES30, kGfxRendererOpenGLES3x},
        {kGfxRendererOpenGLES3x, 4, kContextLevelES31, kGfxRendererOpenGLES3x},
        {kGfxRendererOpenGLES3x, 0, kContextLevelES31AEP, kGfxRendererOpenGLES3x},
        {kGfxRendererOpenGLES3x, 7, kContextLevelES31AEP, kGfxRendererOpenGLES3x},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << ", API " << c.api);
        SetSelectedRenderingAPI(c.api);
        fstest::ConsoleCapture quiet;
        GfxDevice* device = CreateRealGfxDevice(c.renderer, false);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetRenderer(), c.reported);
        // Mesa may offer less than the extension pack; never more than asked.
        EXPECT_LE(device->GetNativeApiLevel(), c.level);
        EXPECT_GE(device->GetNativeApiLevel(), c.level == kContextLevelES31AEP ? kContextLevelES31 : c.level);
        PLIMO_DELETE(device, kMemGfxDevice);
    }
    SetSelectedRenderingAPI(0);
    GetGraphicsCaps() = saved;
}

// Each device makes its context records, call-layer tables and dynamic VBO and gives them all back;
// LeakSanitizer sees whatever one of the ten leaves behind.
TEST(GfxDeviceGLESCreation, TenDevicesComeAndGoOnTheOneMasterContext)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    void* master = nullptr;
    for (int round = 0; round < 10; ++round)
    {
        fstest::ConsoleCapture quiet;
        // Five on OpenGL ES 2, then five on OpenGL ES 3: the master is remade only for the other API.
        GfxDevice* device = CreateGfxDeviceGLES(round < 5 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(GetMasterGraphicsContextAPI(), round < 5 ? 2 : 3);
        if (round != 0 && round != 5)
        {
            EXPECT_EQ(GetMasterGraphicsContext(), master);
        }
        master = GetMasterGraphicsContext();
        device->BeginFrame();
        device->Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 1}, 1.0f, 0);
        device->EndFrame();
        device->HandleDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        // Surfaceless EGL has no framebuffer 0, so the clear leaves an error on the shared master
        // context: drained here, or the next case's device would find it.
        while (static_cast<GfxDeviceGLES*>(device)->GetCallLayer().GL().glGetError() != GL_NO_ERROR)
        {
        }
        PLIMO_DELETE(device, kMemGfxDevice);
        EXPECT_EQ(GetCurrentCallLayer(), nullptr);
        EXPECT_EQ(GetCurrentDeviceStateGLES(), nullptr);
    }
    GetGraphicsCaps() = saved;
}

TEST_F(GfxDeviceGLESOnMesa, ScissorIsEnabledAndDisabledOnceEach)
{
    Record();
    device->DisableScissor();
    EXPECT_EQ(recorder->Count("glDisable"), 0);
    const RectInt rect = {1, 2, 3, 4};
    device->SetScissorRect(rect);
    device->SetScissorRect(rect);
    EXPECT_EQ(recorder->Count("glEnable"), 1);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect(), rect);
    device->DisableScissor();
    device->DisableScissor();
    EXPECT_EQ(recorder->Count("glDisable"), 1);
    EXPECT_FALSE(device->IsScissorEnabled());
}

// Forgetting the cached state (after a plug-in, or on a context switch) resets GL, but a scissor the
// engine set stays on.
TEST_F(GfxDeviceGLESOnMesa, InvalidatedStateKeepsTheEngineScissor)
{
    EntryPointsGLES& gl = device->GetCallLayer().GL();
    device->SetScissorRect({0, 0, 4, 4});
    device->InvalidateCachedState();
    EXPECT_TRUE(gl.glIsEnabled(GL_SCISSOR_TEST));
    device->SetBackBufferContext(reinterpret_cast<void*>(kMasterContextHandleGLES));
    EXPECT_TRUE(gl.glIsEnabled(GL_SCISSOR_TEST));
    device->DisableScissor();
    device->InvalidateCachedState();
    EXPECT_FALSE(gl.glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GfxDeviceGLESOnMesa, SRGBWritesAreOnlyRemembered)
{
    Record();
    device->SetSRGBWrite(true);
    EXPECT_FALSE(device->GetSRGBWrite());
    device->SetSRGBWrite(false);
    EXPECT_FALSE(device->GetSRGBWrite());
    EXPECT_TRUE(recorder->Calls().empty());
}

TEST_F(GfxDeviceGLESOnMesa, ShadersThroughTheMainThreadPathAreRefused)
{
    LogCapture log;
    Record();
    device->SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Contains(
        "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", kLogModeError));
    EXPECT_TRUE(recorder->Calls().empty());
}

// Only a program of stage kind 6 becomes current; its stages answer IsShaderActive, and the built-in
// matrices its parameters use are bound: one in a constant buffer the device holds gets that buffer's
// index and the buffer the program's binding; a global one, or one whose buffer the device lacks, none.
TEST_F(GfxDeviceGLESOnMesa, ThreadableShadersBindOnlyAllStageProgramsAndTheirBuiltinMatrices)
{
    GlslGpuProgramGLES* program = PLIMO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kMemGfxDevice);
    program->m_StagePresent[kShaderVertex] = 1;
    program->m_StagePresent[kShaderFragment] = 1;
    GpuProgramParameters parameters;
    ConstantBuffer perDraw;
    perDraw.name = 7;
    perDraw.size = 128;
    perDraw.bindIndex = 2;
    parameters.GetConstantBuffers().push_back(perDraw);
    parameters.AddMatrixParam("plimo_ObjectToWorld", 0, 0, 0, 4, 4, 0, 0, nullptr);
    parameters.AddMatrixParam("_World2Object", 3, 0, 0, 4, 4, -1, 0, nullptr);
    parameters.Finalize();

    // Another buffer first, so the per-draw one is not at index 0 by chance.
    device->UpdateConstantBuffer(3, 64, nullptr);
    device->UpdateConstantBuffer(7, 128, nullptr);

    const uint8_t values[4] = {0xFF, 0xFF, 0, 0};
    const GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &parameters};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, values};
    device->SetShadersThreadable(programs, params, buffers);
    EXPECT_EQ(device->GetCurrentProgram(), program);
    EXPECT_EQ(device->GetCurrentParameters(), &parameters);
    const bool active[kShaderTypeCount] = {false, true, true, false, false, false};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_EQ(device->IsShaderActive(ShaderType(stage)), active[stage]) << stage;
    EXPECT_TRUE(device->GetBuiltinMatrixBinding(0).present);
    EXPECT_EQ(device->GetBuiltinMatrixBinding(0).constantBufferIndex, 1);
    EXPECT_EQ(device->GetConstantBuffers().GetBinding(1), 2);
    EXPECT_EQ(device->GetConstantBuffers().GetBinding(0), -1);
    EXPECT_TRUE(device->GetBuiltinMatrixBinding(1).present);
    EXPECT_EQ(device->GetBuiltinMatrixBinding(1).constantBufferIndex, -1);
    for (int slot = 2; slot < 6; ++slot)
        EXPECT_FALSE(device->GetBuiltinMatrixBinding(slot).present) << slot;

    // A program of another kind, and no program at all, both leave nothing current.
    GpuProgram other(kMemGfxDevice);
    other.m_StageKind = 1;
    for (const GpuProgram* candidate :
         {static_cast<const GpuProgram*>(&other), static_cast<const GpuProgram*>(nullptr)})
    {
        device->SetShadersThreadable(programs, params, buffers);
        const GpuProgram* replaced[kShaderTypeCount] = {nullptr, candidate};
        device->SetShadersThreadable(replaced, params, buffers);
        EXPECT_EQ(device->GetCurrentProgram(), nullptr);
        EXPECT_EQ(device->GetCurrentParameters(), nullptr);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            EXPECT_FALSE(device->IsShaderActive(ShaderType(stage))) << stage;
        EXPECT_FALSE(device->GetBuiltinMatrixBinding(0).present);
    }
    PLIMO_DELETE(program, kMemGfxDevice);
}

TEST_F(GfxDeviceGLESOnMesa, DestroyingTheCurrentProgramLeavesNoneCurrent)
{
    GlslGpuProgramGLES* current = PLIMO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kMemGfxDevice);
    current->m_StagePresent[kShaderVertex] = 1;
    GlslGpuProgramGLES* other = PLIMO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kMemGfxDevice);
    GpuProgramParameters parameters;
    const GpuProgram* programs[kShaderTypeCount] = {nullptr, current};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &parameters};
    const uint8_t* buffers[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, params, buffers);

    device->DestroyGpuProgram(other);
    EXPECT_EQ(device->GetCurrentProgram(), current);
    device->DestroyGpuProgram(current);
    EXPECT_EQ(device->GetCurrentProgram(), nullptr);
    EXPECT_EQ(device->GetCurrentParameters(), nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
}

namespace
{
CallLayerGLES* s_PluginLayer = nullptr;
void PluginDrawsBadly(int)
{
    // The plug-in leaves a GL error and its own depth function behind.
    s_PluginLayer->GL().glDepthFunc(GL_NEVER);
    s_PluginLayer->GL().glEnable(0xFFFF);
}
} // namespace

// Errors pending before the plug-in runs and errors it leaves are reported at their own places, and
// the device forgets what it believed about GL state, so its next state set reaches GL.
TEST_F(GfxDeviceGLESOnMesa, PluginEventsReportPendingErrorsAndInvalidateState)
{
    GfxDepthState lessWrite = {1, 2};
    const DeviceDepthState* depth = device->CreateDepthState(lessWrite);
    device->SetDepthState(depth);
    device->GetCallLayer().GL().glBindBuffer(0xFFFF, 0);

    s_PluginLayer = &device->GetCallLayer();
    LogCapture log;
    {
        fstest::ConsoleCapture quiet;
        device->IssueNativePluginEvent(&PluginDrawsBadly, 1);
    }

    const std::string invalidEnum =
        std::string(kPluginLabel) + ": GL_INVALID_ENUM: enum argument out of range";
    std::vector<int> lines;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.message != invalidEnum)
            continue;
        EXPECT_EQ(entry.file, kPluginSource);
        lines.push_back(entry.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{370, 375}));

    Record();
    device->SetDepthState(depth);
    EXPECT_EQ(recorder->Count("glDepthFunc"), 1);
    EXPECT_EQ(device->GetCallLayer().GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The second thread can only make the master current once this one has let it go, and this one can
// only take it back once the second has.
TEST_F(GfxDeviceGLESOnMesa, OwnershipMovesToASecondThreadAndBack)
{
    const ContextNameGLES backBuffer = RegisterBackBuffer();
    device->ReleaseThreadOwnership();
    EXPECT_EQ(EAGLGetCurrentContext(), nullptr);

    void* seenThere = nullptr;
    GLenum errorThere = GL_NO_ERROR;
    std::thread renderThread(
        [&]
        {
            device->AcquireThreadOwnership();
            seenThere = EAGLGetCurrentContext();
            device->SetBackBufferContext(reinterpret_cast<void*>(kMasterContextHandleGLES));
            device->SetViewport({0, 0, 16, 16});
            device->Clear(kGfxClearColor, ColorRGBA{0, 0, 0, 1}, 1.0f, 0);
            errorThere = device->GetCallLayer().GL().glGetError();
            device->ReleaseThreadOwnership();
        });
    renderThread.join();
    EXPECT_EQ(seenThere, GetMasterGraphicsContext());
    EXPECT_EQ(errorThere, static_cast<GLenum>(GL_NO_ERROR));

    device->AcquireThreadOwnership();
    EXPECT_EQ(EAGLGetCurrentContext(), GetMasterGraphicsContext());
    device->SetBackBufferContext(reinterpret_cast<void*>(kMasterContextHandleGLES));
    EXPECT_EQ(device->GetContextManager()->GetRecordCount(), 1u);
    // What the other thread cleared is there.
    EXPECT_EQ(ReadBackBufferPixel(backBuffer, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(GfxDeviceGLESOnMesa, DynamicVBOIsGenericAndItsHandlesLastOneFrame)
{
    GenericDynamicVBO* vbo = dynamic_cast<GenericDynamicVBO*>(&device->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(&vbo->GetDevice(), device);
    EXPECT_EQ(vbo->GetUsageMode(), 1);
    EXPECT_EQ(vbo->GetMinVertexBufferSize(), 0u);
    EXPECT_EQ(vbo->GetMinIndexBufferSize(), 0u);
    EXPECT_EQ(vbo->GetCurrentVertexBuffer(), -1);

    DynamicVBOChunkHandle chunk;
    const bool begun = vbo->BeginChunk(16, 4, 6, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(begun, chunk.vertexData != nullptr);
    EXPECT_TRUE(vbo->IsHandleValid(chunk));
    if (begun)
        vbo->EndChunk(chunk, 4, 6);
    device->HandleDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    EXPECT_FALSE(vbo->IsHandleValid(chunk));
    EXPECT_EQ(vbo->GetVertexWriteOffset(), 0u);
}

// A render texture's setup becomes the target once, clears reach its renderbuffer and not the back
// buffer, and destroying the surface drops its framebuffer.
TEST_F(GfxDeviceGLESOnMesa, RenderTargetsGoThroughTheFramebufferState)
{
    const ContextNameGLES backBuffer = RegisterBackBuffer();
    RenderSurfaceHandle target(device->AllocRenderSurface(true));
    RenderSurfaceGLES& surface = *static_cast<RenderSurfaceGLES*>(target.object);
    surface.width = 8;
    surface.height = 8;
    surface.depth = 1;
    surface.dim = kTexDim2D;
    surface.format = 8;
    surface.renderbuffer = CreateRenderbuffer(device->GetCallLayer(), 1, surface.format, 8, 8);
    uint32_t renderbuffer = surface.renderbuffer;

    device->BeginFrame();
    device->SetViewport({0, 0, 16, 16});
    device->Clear(kGfxClearColor, ColorRGBA{0, 0, 1, 1}, 1.0f, 0);
    const GfxRenderTargetSetup onTexture = MakeRenderTargetSetup(target.object, nullptr);
    const int changes = device->GetFrameStats().GetDraw().renderTextureChanges;
    device->SetRenderTargets(onTexture);
    device->SetRenderTargets(onTexture);
    EXPECT_EQ(device->GetFrameStats().GetDraw().renderTextureChanges, changes + 1);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, target.object);
    EXPECT_EQ(device->GetActiveRenderDepthSurface().object, nullptr);

    device->SetViewport({0, 0, 8, 8});
    device->Clear(kGfxClearColor, ColorRGBA{0, 1, 0, 1}, 1.0f, 0);
    const ContextNameGLES onSurface =
        device->GetFramebufferState()->GetFramebufferForColorSurface(target.object);
    EXPECT_EQ(ReadBackBufferPixel(onSurface, 4, 4), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(ReadBackBufferPixel(backBuffer, 4, 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    device->EndFrame();

    const size_t framebuffers = device->GetFramebufferState()->GetFramebufferCount();
    {
        LogCapture log;
        fstest::ConsoleCapture quiet;
        device->DestroyRenderSurface(target);
        EXPECT_TRUE(log.Contains(
            "RenderTexture warning: Destroying active render texture. Switching to main context.",
            kLogModeError));
    }
    EXPECT_EQ(target.object, nullptr);
    EXPECT_EQ(device->GetFramebufferState()->GetFramebufferCount(), framebuffers - 1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object,
              device->GetFramebufferState()->GetBackBufferColor());
    DeleteRenderbuffer(device->GetCallLayer(), renderbuffer);
    EXPECT_EQ(device->GetCallLayer().GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A view's own context gets its own record and framebuffers the first time it is made the back
// buffer's; handle 1 returns to the master context's record and default framebuffer.
TEST_F(GfxDeviceGLESOnMesa, BackBufferContextsKeepTheirOwnFramebuffers)
{
    const ContextNameGLES masterBackBuffer = RegisterBackBuffer();
    EAGLNativeContext view = EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(EAGLSetCurrentContext(view));
    device->SetBackBufferContext(view);
    ContextManagerGLES& contexts = *device->GetContextManager();
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    EXPECT_EQ(contexts.GetCurrentRecord()->context, reinterpret_cast<uintptr_t>(view));
    EXPECT_EQ(device->GetCallLayer().GetCurrentContextHandle(), reinterpret_cast<uintptr_t>(view));
    EXPECT_NE(device->GetFramebufferState(), &contexts.GetMasterRecord()->framebuffers);
    const ContextNameGLES viewBackBuffer = RegisterBackBuffer();
    device->SetViewport({0, 0, 16, 16});
    device->Clear(kGfxClearColor, ColorRGBA{1, 0, 0, 1}, 1.0f, 0);
    EXPECT_EQ(ReadBackBufferPixel(viewBackBuffer, 1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));

    ASSERT_TRUE(MakeMasterContextCurrent());
    device->SetBackBufferContext(reinterpret_cast<void*>(kMasterContextHandleGLES));
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    EXPECT_EQ(contexts.GetCurrentRecord(), contexts.GetMasterRecord());
    EXPECT_EQ(device->GetCallLayer().GetBoundFramebuffer(kFramebufferDraw), masterBackBuffer);
    device->SetViewport({0, 0, 16, 16});
    device->Clear(kGfxClearColor, ColorRGBA{0, 0, 1, 1}, 1.0f, 0);
    EXPECT_EQ(ReadBackBufferPixel(masterBackBuffer, 1, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    EAGLDestroyContext(view);
}
