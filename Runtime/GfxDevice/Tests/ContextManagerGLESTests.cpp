/*
 * Drives ContextManagerGLES with real EAGL contexts and checks which record, vertex array and
 * framebuffer are in force after a switch. The fixture stacks a call layer, a test device and the
 * manager on one context, and tests that need more contexts create them. A switch takes two steps
 * in order: EAGLSetCurrentContext, then MakeContextCurrent with the same handle, which finds or
 * makes the record and brings the layer into line with it. The first record made becomes the
 * master.
 */
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/FramebufferTestDevice.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
std::vector<GLuint> s_DrawFramebufferBinds;
void(GL_APIENTRY* s_MesaBindFramebuffer)(GLenum, GLuint) = nullptr;
// Stands in for glBindFramebuffer in the layer's function table and forwards to the saved entry
// point, so s_MesaBindFramebuffer must be set before this is installed. GL_FRAMEBUFFER binds the
// draw target as well, which is why the filter leaves out only GL_READ_FRAMEBUFFER.
void GL_APIENTRY CaptureDrawFramebufferBind(GLenum target, GLuint name)
{
    if (target != GL_READ_FRAMEBUFFER)
        s_DrawFramebufferBinds.push_back(name);
    s_MesaBindFramebuffer(target, name);
}

// A call layer and a context manager on the fixture's context, at level 3 where vertex array objects
// are in use.
class ContextManagerOnMesa : public GLContextFixture
{
protected:
    void SetUp() override
    {
        GLContextFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // test the layer would be initialised on a fixture that failed to set up.
        if (HasFatalFailure())
            return;
        layer = std::make_unique<CallLayerGLES>();
        GLContextLevel level = kContextLevelES31;
        fstest::ConsoleCapture quiet;
        layer->InitCallLayer(level);
        device = std::make_unique<FramebufferTestDevice>(*layer);
        manager = std::make_unique<ContextManagerGLES>(*device);
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the manager was built on the device and the
        // device on the layer. The base fixture goes last.
        manager.reset();
        device.reset();
        layer.reset();
        GLContextFixture::TearDown();
    }

    std::unique_ptr<CallLayerGLES> layer;
    std::unique_ptr<FramebufferTestDevice> device;
    std::unique_ptr<ContextManagerGLES> manager;
};
} // namespace

TEST_F(ContextManagerOnMesa, FirstRealHandleMakesTheMasterAndOneSelectsItAgain)
{
    const uintptr_t native = reinterpret_cast<uintptr_t>(Native());
    ContextRecordGLES* record = manager->MakeContextCurrent(*layer, native);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(manager->GetMasterRecord(), record);
    EXPECT_EQ(record->context, native);
    EXPECT_EQ(record->defaultVertexArray.context, native);
    EXPECT_NE(record->defaultVertexArray.name, 0u);
    EXPECT_TRUE(layer->IsCacheValid());

    // The constant selects the existing master and isn't recorded as a handle of its own, so the
    // count stays at 1.
    EXPECT_EQ(manager->MakeContextCurrent(*layer, kMasterContextHandleGLES), record);
    EXPECT_EQ(manager->GetRecordCount(), 1u);
    EXPECT_EQ(layer->GetBoundVertexArray(), record->defaultVertexArray);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Switching away and back finds the first context's record again, and the reset rebinds its default
// framebuffer.
TEST_F(ContextManagerOnMesa, SwitchingBackReusesTheRecordAndRebindsItsFramebuffer)
{
    const uintptr_t nativeA = reinterpret_cast<uintptr_t>(Native());
    ContextRecordGLES* recordA = manager->MakeContextCurrent(*layer, nativeA);
    // A generated name is never 0, so the bind expected after the switch back can't be confused
    // with a bind of framebuffer 0.
    recordA->framebuffers.InitBackBuffer(layer->GenFramebuffer());

    EAGLNativeContext other = EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr);
    ASSERT_NE(other, nullptr);
    // GL calls go to the context current on the thread, so the EAGL switch has to come before the
    // manager works on the new handle.
    ASSERT_TRUE(EAGLSetCurrentContext(other));
    ContextRecordGLES* recordB = manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(other));
    EXPECT_NE(recordB, recordA);
    EXPECT_EQ(manager->GetMasterRecord(), recordA);
    EXPECT_EQ(recordB->defaultVertexArray.context, reinterpret_cast<uintptr_t>(other));

    ASSERT_TRUE(EAGLSetCurrentContext(Native()));
    s_DrawFramebufferBinds.clear();
    // The real entry point is saved first because the capture function calls through it. The hook
    // is in place for one MakeContextCurrent call only, so the captured names all come from that
    // switch.
    s_MesaBindFramebuffer = layer->GL().glBindFramebuffer;
    layer->GL().glBindFramebuffer = &CaptureDrawFramebufferBind;
    EXPECT_EQ(manager->MakeContextCurrent(*layer, nativeA), recordA);
    layer->GL().glBindFramebuffer = s_MesaBindFramebuffer;
    EXPECT_EQ(manager->GetRecordCount(), 2u);
    ASSERT_FALSE(s_DrawFramebufferBinds.empty());
    // The first draw bind is checked as well as the final one, so binding another framebuffer
    // before the record's own would fail here.
    EXPECT_EQ(s_DrawFramebufferBinds.front(), recordA->framebuffers.GetDefaultFramebuffer().name);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), recordA->framebuffers.GetDefaultFramebuffer());

    ASSERT_TRUE(EAGLSetCurrentContext(other));
    manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(other));
    manager->ReleaseAllContexts();
    EXPECT_EQ(manager->GetCurrentRecord(), nullptr);
    // The second context must no longer be current when it is destroyed, and the fixture's
    // teardown needs its own context back.
    ASSERT_TRUE(EAGLSetCurrentContext(Native()));
    EAGLDestroyContext(other);
}

TEST_F(ContextManagerOnMesa, AVertexArrayDeletedBehindTheManagersBackIsRemade)
{
    ContextRecordGLES* record = manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(Native()));
    // Taken by value, because the record's field is overwritten when the array is remade.
    const ContextNameGLES stale = record->defaultVertexArray;
    RecorderGLES recorder(layer->GL());
    EXPECT_EQ(manager->GetDefaultVertexArray(), stale);
    EXPECT_EQ(recorder.Count("glGenVertexArrays"), 0);

    // These calls go through the function table and not through the manager, so the record still
    // holds the deleted name.
    layer->GL().glBindVertexArray(0);
    layer->GL().glDeleteVertexArrays(1, &stale.name);
    const ContextNameGLES fresh = manager->GetDefaultVertexArray();
    // GL may hand out the freed name again, so the count of generate calls proves the remake where
    // comparing names could not.
    EXPECT_EQ(recorder.Count("glGenVertexArrays"), 1);
    EXPECT_EQ(record->defaultVertexArray, fresh);
    // GL counts a generated name as a vertex array object only after its first bind, so the
    // context is made current before IsVertexArray is asked.
    manager->MakeContextCurrent(*layer, kMasterContextHandleGLES);
    EXPECT_TRUE(layer->IsVertexArray(fresh));
    EXPECT_EQ(layer->GetBoundVertexArray(), fresh);
}

// A surface destroyed while the third of three contexts is current: the other two keep its names to drop
// their framebuffers once current again; the current one has nothing deferred.
TEST_F(ContextManagerOnMesa, SurfaceDestructionIsDeferredInTheContextsNotCurrent)
{
    EAGLNativeContext others[2] = {EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr),
                                   EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr)};
    ASSERT_NE(others[0], nullptr);
    ASSERT_NE(others[1], nullptr);
    // Only element 0 is filled here. The loop stores the others at i + 1 and leaves others[1], the
    // context of records[2], current.
    ContextRecordGLES* records[3] = {
        manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(Native()))};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(EAGLSetCurrentContext(others[i]));
        records[i + 1] = manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(others[i]));
    }

    // The names are made up and no GL objects stand behind them. A texture and a renderbuffer name
    // are both set, so each context that isn't current defers 2 deletions.
    RenderSurfaceGLES surface = {};
    surface.textureID = 42;
    surface.renderbuffer = 7;
    manager->NotifySurfaceDestroyed(&surface);
    EXPECT_EQ(records[0]->framebuffers.GetDeferredDeletionCount(), 2u);
    EXPECT_EQ(records[1]->framebuffers.GetDeferredDeletionCount(), 2u);
    EXPECT_EQ(records[2]->framebuffers.GetDeferredDeletionCount(), 0u);

    // Current again, the first context drops what it deferred.
    ASSERT_TRUE(EAGLSetCurrentContext(Native()));
    manager->MakeContextCurrent(*layer, reinterpret_cast<uintptr_t>(Native()));
    // The deferred names are dropped for this record alone: records[1] has not been current since
    // the surface went away and still holds its 2.
    records[0]->framebuffers.ResetBackBuffer();
    EXPECT_EQ(records[0]->framebuffers.GetDeferredDeletionCount(), 0u);
    EXPECT_EQ(records[1]->framebuffers.GetDeferredDeletionCount(), 2u);

    manager->ReleaseAllContexts();
    for (EAGLNativeContext other : others)
        EAGLDestroyContext(other);
}
