/*
 * Runs the GL call layer on a live context and checks the GL calls it issues, not what gets drawn.
 * The layer keeps cached state in front of GL, and the recorder logs the entry points that are
 * reached, so a cache hit shows up as an empty log. Tests clear the recorder just before the step
 * under test, then compare the whole ordered list or count one name. Where the name passed to a
 * framebuffer bind matters, a capture function is put into the entry-point table as well. Since
 * the cache carries over from one call to the next, the order of steps inside a test is part of
 * what it checks.
 */
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/RenderStateRecordsGLES.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;

// Framebuffer binds as GL receives them, for the per-context naming.
struct BoundFramebuffer
{
    GLenum target;
    GLuint name;
};
// Binds accumulate here in call order across both framebuffer targets. Being static, the list
// outlives a test, so it has to be emptied before a new sequence is counted.
std::vector<BoundFramebuffer> s_FramebufferBinds;
// Holds the table entry that the capture displaced. It must be set before the capture can be
// called, because the capture forwards through it without a null check.
void(GL_APIENTRY* s_RealBindFramebuffer)(GLenum, GLuint) = nullptr;
// The GL table holds plain function pointers, so this has to be a free function that works on
// statics and cannot be a member or a capturing lambda. It notes the arguments first and then
// forwards them, so GL state still changes as it would without the capture.
void GL_APIENTRY CaptureBindFramebuffer(GLenum target, GLuint name)
{
    s_FramebufferBinds.push_back({target, name});
    s_RealBindFramebuffer(target, name);
}

class CallLayerOnMesa : public CallLayerFixture
{
protected:
    // Empties the list, then swaps the table entry. The old pointer is saved before it is
    // overwritten; in the other order the capture would forward to itself without end.
    void CaptureFramebufferBinds()
    {
        s_FramebufferBinds.clear();
        ReplaceSlots([](EntryPointsGLES& gl) {
            s_RealBindFramebuffer = gl.glBindFramebuffer;
            gl.glBindFramebuffer = &CaptureBindFramebuffer;
        });
    }
};

// Adds nothing to the fixture. A separate type is needed so that the parameterised tests can be
// instantiated per context level while the plain tests use the other class.
class CallLayerLevels : public CallLayerFixture
{
};
INSTANTIATE_TEST_SUITE_P(Levels, CallLayerLevels,
                         testing::Values(kContextLevelES20, kContextLevelES30, kContextLevelES31,
                                         kContextLevelES31AEP));

// Adds the same name count times at the end of the expected log. A count of zero adds nothing,
// which suits limits that a level does not offer.
void Append(Calls& calls, int count, const char* slot)
{
    for (int i = 0; i < count; ++i)
        calls.push_back(slot);
}
} // namespace

// The reset puts every cached binding and enable into a known state in a fixed order; the expected log
// is written out from the order GL must see, with the counts the detected capabilities give.
TEST_P(CallLayerLevels, ResetStateIssuesItsSequenceInOrder)
{
    // The atomic counter limit is read straight from GL before the recorder is cleared, so this
    // query does not appear in the log compared below. The value stays 0 where GL rejects the
    // name.
    GLint atomics = 0;
    layer->GL().glGetIntegerv(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, &atomics);
    recorder->Clear();
    layer->ResetState(*defaults);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // At most 32 units take part, however many the driver has: a limit of 96 gives 32 sampler
    // binds and 32 pairs of texture calls below.
    const int units = std::min(caps.maxTexUnits, 32);

    // Position matters as well as number, since the final comparison is between whole lists.
    // Moving one call in the reset means moving its entry here too.
    Calls expected = {"glDisable", "glDisable", "glDisable", "glDisable", "glDisable", "glDisable", "glEnable"};
    expected.insert(expected.end(), {"glDepthMask", "glEnable", "glDepthFunc", "glColorMask", "glBlendFuncSeparate",
                                     "glBlendEquationSeparate", "glStencilFuncSeparate", "glStencilOpSeparate",
                                     "glStencilFuncSeparate", "glStencilOpSeparate", "glStencilMask"});
    expected.insert(expected.end(), {"glCullFace", "glEnable", "glFrontFace"});
    if (caps.gles.hasSamplerObjects)
        Append(expected, units, "glBindSampler");
    // Two buffer binds are expected at every level, and the optional ones follow in the order
    // draw-indirect first, then the two for buffer copies. All of them log the same name, so a
    // swap between them would not be noticed here.
    Append(expected, 2, "glBindBuffer");
    if (caps.gles.hasDrawIndirect)
        Append(expected, 1, "glBindBuffer");
    if (caps.gles.hasCopyBuffer)
        Append(expected, 2, "glBindBuffer");
    if (caps.gles.hasUniformBuffers)
        Append(expected, std::min(caps.gles.maxUniformBufferBindings, 64), "glBindBufferBase");
    // Compute adds three groups: storage bindings up to 24, atomic counter bindings up to 8, and
    // one more plain buffer bind. With 96 storage and 8 atomic bindings that makes 24 + 8 = 32
    // indexed binds and then a single glBindBuffer.
    if ((caps.shaderCapsFlags & kShaderCapsCompute) != 0)
    {
        Append(expected, std::min(caps.gles.maxStorageBufferBindings, 24), "glBindBufferBase");
        Append(expected, std::min(atomics, 8), "glBindBufferBase");
        Append(expected, 1, "glBindBuffer");
    }
    expected.push_back("glUseProgram");
    // Each unit is activated before its texture is bound, because glBindTexture acts on the active
    // unit. The calls therefore alternate and are not grouped by name.
    for (int unit = 0; unit < units; ++unit)
        expected.insert(expected.end(), {"glActiveTexture", "glBindTexture"});
    // ES 3.0 and later expect three pixel-store calls in a row, ES 2.0 only the two that follow.
    if (level >= kContextLevelES30)
        expected.push_back("glPixelStorei");
    Append(expected, 2, "glPixelStorei");
    // Both kinds' caches hold the unset marker when they are bound, so both binds reach GL.
    Append(expected, 2, "glBindFramebuffer");
    if (level >= kContextLevelES31)
        expected.push_back("glBindVertexArray");
    Append(expected, caps.gles.maxVertexAttribs, "glDisableVertexAttribArray");

    // The log is copied before the checks that follow, so the glGetError call made through the
    // same table cannot end up in the comparison.
    const Calls calls = recorder->Calls();
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(layer->IsCacheValid());
    // The reset also notes the thread it ran on and the context that was current; both must match
    // the ones this test runs with.
    EXPECT_EQ(layer->GetResetThread(), pthread_self());
    EXPECT_EQ(layer->GetCurrentContextHandle(), reinterpret_cast<uintptr_t>(Native()));
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each cached operation reaches GL the first time and not when asked again for the same value.
TEST_F(CallLayerOnMesa, CachedOperationsCallGLOnceAndNothingOnAHit)
{
    GLuint texture = 0;
    layer->GL().glGenTextures(1, &texture);
    GLuint buffer = 0;
    layer->GL().glGenBuffers(1, &buffer);
    const uintptr_t context = layer->GetCurrentContextHandle();
    const ContextNameGLES framebuffer = layer->GenFramebuffer();
    // Both faces use the same functions, yet the layer is expected to set each face with its own
    // pair of calls, as the stencil case in the table shows.
    const StencilStateGLES stencil = {{1, 0xFF, 0x0F, 0, {8, 0, 0, 0}, {8, 0, 0, 0}},
                                      {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP},
                                      {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP}};

    // One cached operation and the exact calls its first run must make. The closures hold
    // references to the locals above, so they may only run while this test is active.
    struct Case
    {
        const char* name;
        std::function<void()> operation;
        Calls calls;
    };
    // The rows run in order on shared state, so they cannot be shuffled freely. ActiveTexture
    // leaves unit 3 active, so BindTexture on unit 2 has to activate first; the next row then
    // finds unit 2 active and needs only the bind to replace the texture with 0. Likewise
    // SetCullMode(1) logs only glCullFace because culling is already enabled, and the row after it
    // turns culling off.
    const Case cases[] = {
        {"Enable", [&] { layer->Enable(kEnableBlend); }, {"glEnable"}},
        {"Disable", [&] { layer->Disable(kEnableDither); }, {"glDisable"}},
        {"UseProgram", [&] { layer->UseProgram(0xABC); }, {"glUseProgram"}},
        {"BindFramebuffer", [&] { layer->BindFramebuffer(kFramebufferDraw, framebuffer); }, {"glBindFramebuffer"}},
        {"ActiveTexture", [&] { layer->ActiveTexture(3); }, {"glActiveTexture"}},
        {"BindTexture", [&] { layer->BindTexture(2, texture, GL_TEXTURE_2D); }, {"glActiveTexture", "glBindTexture"}},
        {"BindTextureOnActiveUnit", [&] { layer->BindTextureOnActiveUnit(0, GL_TEXTURE_2D); }, {"glBindTexture"}},
        {"BindSampler", [&] { layer->BindSampler(1, 0); }, {"glBindSampler"}},
        {"BindBuffer", [&] { layer->BindBuffer(kBufferSlotArray, buffer); }, {"glBindBuffer"}},
        {"BindUniformBuffer", [&] { layer->BindUniformBuffer(1, buffer); }, {"glBindBufferBase"}},
        {"EnableVertexAttribute",
         [&] { layer->EnableVertexAttribute(2, 0, 0, 4, 16, reinterpret_cast<const void*>(8)); },
         {"glEnableVertexAttribArray", "glBindBuffer", "glVertexAttribPointer"}},
        {"DisableVertexAttribute", [&] { layer->DisableVertexAttribute(2); }, {"glDisableVertexAttribArray"}},
        {"SetCullMode", [&] { layer->SetCullMode(1); }, {"glCullFace"}},
        {"SetCullMode off", [&] { layer->SetCullMode(0); }, {"glDisable"}},
        {"ApplyStencilState",
         [&] { layer->ApplyStencilState(&stencil, 3); },
         {"glEnable", "glStencilFuncSeparate", "glStencilOpSeparate", "glStencilFuncSeparate", "glStencilOpSeparate",
          "glStencilMask"}},
    };
    // Each operation runs twice with the log cleared in between. The first run proves that it
    // reaches GL, the second that the cache now holds the value and swallows the repeat.
    for (const Case& c : cases)
    {
        recorder->Clear();
        c.operation();
        EXPECT_EQ(recorder->Calls(), c.calls) << c.name;
        recorder->Clear();
        c.operation();
        EXPECT_EQ(recorder->Calls(), Calls()) << c.name << " again";
    }
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), (ContextNameGLES{framebuffer.name, context}));

    // A different reference re-applies the same stencil record.
    recorder->Clear();
    // The reference value is part of the cached stencil state. Going from 3 to 4 sends the
    // function for both faces again, hence the count of 2, while the stencil test stays enabled
    // and is not enabled again.
    layer->ApplyStencilState(&stencil, 4);
    EXPECT_EQ(recorder->Count("glStencilFuncSeparate"), 2);
    EXPECT_EQ(recorder->Count("glEnable"), 0);

    // DeleteFramebuffer overwrites the name it is given, so a const name has to be copied first.
    ContextNameGLES gone = framebuffer;
    layer->DeleteFramebuffer(gone, {0, context});
    layer->GL().glDeleteTextures(1, &texture);
    layer->GL().glDeleteBuffers(1, &buffer);
}

// The active unit and the texture on each unit are cached separately. With unit 0 active and
// holding texture 0, the first bind is a complete hit. Binding on unit 1 moves the active unit, so
// returning to unit 0 costs one glActiveTexture, but no glBindTexture since texture 0 is still
// cached there.
TEST_F(CallLayerOnMesa, TextureZeroOnUnitZeroIsAHitAfterResetOtherUnitsActivateFirst)
{
    GLuint texture = 0;
    layer->GL().glGenTextures(1, &texture);
    recorder->Clear();
    layer->BindTexture(0, 0, GL_TEXTURE_2D);
    EXPECT_EQ(recorder->Calls(), Calls());

    layer->BindTexture(1, texture, GL_TEXTURE_2D);
    EXPECT_EQ(recorder->Calls(), (Calls{"glActiveTexture", "glBindTexture"}));
    recorder->Clear();
    layer->BindTexture(0, 0, GL_TEXTURE_2D);
    EXPECT_EQ(recorder->Calls(), Calls{"glActiveTexture"});
    layer->GL().glDeleteTextures(1, &texture);
}

// Culling the same faces twice: glCullFace and the enable each reach GL once.
TEST_F(CallLayerOnMesa, SetCullModeFrontTwiceCallsGLOnce)
{
    // Starts from culling switched off, so that the enable is a real change and shows up in the
    // log.
    layer->SetCullMode(0);
    recorder->Clear();
    layer->SetCullMode(1);
    layer->SetCullMode(1);
    EXPECT_EQ(recorder->Calls(), (Calls{"glCullFace", "glEnable"}));
}

TEST_F(CallLayerOnMesa, FramebufferZeroOverZeroIsSkipped)
{
    ASSERT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw).name, 0u);
    recorder->Clear();
    // Name 0 is the default framebuffer in every context, so the context half of the pair must not
    // turn this into a miss. Neither an unrelated handle nor the no-context value causes a bind.
    layer->BindFramebuffer(kFramebufferDraw, {0, 0x1234});
    layer->BindFramebuffer(kFramebufferDraw, {0, kNoContextGLES});
    EXPECT_EQ(recorder->Calls(), Calls());
}

// A per-context name reaches GL only in its own context; elsewhere GL gets a name it rejects. Mesa shares
// framebuffer names in a share group, so only the name GL is given is checked, never what GL does with it.
TEST_F(CallLayerOnMesa, PerContextNamesReachGLOnlyInTheirContext)
{
    CaptureFramebufferBinds();
    const uintptr_t contextA = layer->GetCurrentContextHandle();
    const ContextNameGLES framebufferA = layer->GenFramebuffer();
    EXPECT_EQ(framebufferA.context, contextA);

    // The second context gets no share context, and the GL current context and the layer's handle
    // are switched separately. Both must change, GL first, or the layer would judge names against
    // a context that is not the one receiving the calls.
    EAGLNativeContext other = EAGLCreateContext(kEAGLRenderingAPIOpenGLES3, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(EAGLSetCurrentContext(other));
    ASSERT_TRUE(layer->SetCurrentContextHandle(reinterpret_cast<uintptr_t>(other)));
    // Passing the no-context value is refused, and the handle set just before stays in place.
    EXPECT_FALSE(layer->SetCurrentContextHandle(kNoContextGLES));
    EXPECT_EQ(layer->GetCurrentContextHandle(), reinterpret_cast<uintptr_t>(other));

    layer->BindFramebuffer(kFramebufferDraw, framebufferA);
    // The 7 was never generated. The query has to answer false because the pair belongs to the
    // first context while the second is current.
    const ContextNameGLES vaoA = {7, contextA};
    EXPECT_FALSE(layer->IsVertexArray(vaoA));
    // Binding the rejected name can leave a GL error behind, and it is drained here so that it
    // does not surface in a later check.
    DrainGLErrors();
    layer->BindFramebuffer(kFramebufferDraw, {0, reinterpret_cast<uintptr_t>(other)});

    // The fixture's context is made current again before the other one is destroyed, so the layer
    // is never left pointing at a context that is gone.
    ASSERT_TRUE(EAGLSetCurrentContext(Native()));
    layer->SetCurrentContextHandle(contextA);
    layer->BindFramebuffer(kFramebufferDraw, framebufferA);
    EAGLDestroyContext(other);

    // All three binds must have reached GL: the rejected name in the other context, then 0 there,
    // then the real name back home. The size is asserted first because the lines below index the
    // list.
    ASSERT_EQ(s_FramebufferBinds.size(), 3u);
    EXPECT_EQ(s_FramebufferBinds[0].name, kInvalidNameGLES);
    EXPECT_EQ(s_FramebufferBinds[1].name, 0u);
    EXPECT_EQ(s_FramebufferBinds[2].name, framebufferA.name);
    ContextNameGLES gone = framebufferA;
    layer->DeleteFramebuffer(gone, {0, contextA});
}

// Deleting the bound framebuffer rebinds the fallback first; deleting the fallback itself falls back to 0.
TEST_F(CallLayerOnMesa, DeleteFramebufferRebindsTheFallback)
{
    CaptureFramebufferBinds();
    const uintptr_t context = layer->GetCurrentContextHandle();
    ContextNameGLES fallback = layer->GenFramebuffer();
    ContextNameGLES doomed = layer->GenFramebuffer();
    // Makes the framebuffer current before it is deleted, since only a bound one calls for a
    // rebind. The logs are cleared afterwards so that this bind is not counted.
    layer->BindFramebuffer(kFramebufferDraw, doomed);
    recorder->Clear();
    s_FramebufferBinds.clear();

    layer->DeleteFramebuffer(doomed, fallback);
    // The bind must come before the delete. GL falls back to framebuffer 0 by itself when a bound
    // one is deleted, and the layer's cache would then disagree with GL about the fallback.
    EXPECT_EQ(recorder->Calls(), (Calls{"glBindFramebuffer", "glDeleteFramebuffers"}));
    ASSERT_EQ(s_FramebufferBinds.size(), 1u);
    EXPECT_EQ(s_FramebufferBinds[0].name, fallback.name);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw), fallback);
    // The caller's variable is reset to the unset marker, which is what makes the second delete
    // below a no-op.
    EXPECT_EQ(doomed, kUnsetContextNameGLES);

    recorder->Clear();
    // Neither the unset marker nor name 0 may reach glDeleteFramebuffers or disturb the current
    // binding.
    layer->DeleteFramebuffer(doomed, fallback);
    ContextNameGLES zero = {0, context};
    layer->DeleteFramebuffer(zero, fallback);
    EXPECT_EQ(recorder->Calls(), Calls());

    s_FramebufferBinds.clear();
    // The copy keeps the two arguments apart: the first is reset by the call while the second is
    // still needed to see that the fallback is the one being deleted.
    ContextNameGLES fallbackCopy = fallback;
    layer->DeleteFramebuffer(fallbackCopy, fallback);
    ASSERT_EQ(s_FramebufferBinds.size(), 1u);
    EXPECT_EQ(s_FramebufferBinds[0].name, 0u);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw).name, 0u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With one framebuffer target (OpenGL ES 2.0) the read bind is a draw bind too.
TEST_F(CallLayerOnMesa, OneFramebufferTargetBindsBothKinds)
{
    const ContextNameGLES framebuffer = layer->GenFramebuffer();
    // Whether the read kind has a target of its own depends on the context, so the expectation is
    // taken from the tables. With a single target the draw cache must follow the read bind; with
    // two it must keep its old value.
    const bool single = GetFramebufferTarget(layer->Tables(), kFramebufferRead) == GL_FRAMEBUFFER;
    layer->BindFramebuffer(kFramebufferRead, framebuffer);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferRead), framebuffer);
    EXPECT_EQ(layer->GetBoundFramebuffer(kFramebufferDraw) == framebuffer, single);
    ContextNameGLES gone = framebuffer;
    layer->DeleteFramebuffer(gone, {0, layer->GetCurrentContextHandle()});
}

// The fourth argument is the base vertex and the fifth the instance count. Without support, a base
// vertex of 3 still gives a plain glDrawElements. With support, 3 selects the base-vertex call,
// while 0 with two instances needs only the instanced one.
TEST_F(CallLayerOnMesa, DrawIndexedWithoutBaseVertexSupportIgnoresTheBaseVertex)
{
    GetGraphicsCaps().gles.hasDrawBaseVertex = false;
    recorder->Clear();
    layer->DrawIndexed(0, 0, 0, 3, 1);
    EXPECT_EQ(recorder->Calls(), Calls{"glDrawElements"});

    GetGraphicsCaps().gles.hasDrawBaseVertex = true;
    recorder->Clear();
    layer->DrawIndexed(0, 0, 0, 3, 1);
    layer->DrawIndexed(0, 0, 0, 0, 2);
    EXPECT_EQ(recorder->Calls(), (Calls{"glDrawElementsBaseVertex", "glDrawElementsInstanced"}));
}

// The alpha-only clear restores a full colour mask whatever was set before.
TEST_F(CallLayerOnMesa, AlphaOnlyClearLeavesAFullColorMask)
{
    typedef void(GL_APIENTRY * GetBooleanv)(GLenum, GLboolean*);
    const auto getBooleanv = reinterpret_cast<GetBooleanv>(EAGLGetProcAddress("glGetBooleanv"));
    ASSERT_NE(getBooleanv, nullptr);
    // Sets a partial mask directly through GL, red only, so the restored mask cannot be mistaken
    // for one that was already full.
    layer->GL().glColorMask(1, 0, 0, 0);
    recorder->Clear();
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    layer->ClearBuffers(GL_COLOR_BUFFER_BIT, color, true, 0, 1.0f);
    // The first mask call restricts writing for the clear and the second opens all four channels
    // again. The value is then read back from GL, because the log holds names and not arguments.
    EXPECT_EQ(recorder->Calls(), (Calls{"glColorMask", "glClearColor", "glClear", "glColorMask"}));
    GLboolean mask[4] = {};
    getBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<int>(mask, mask + 4), (std::vector<int>{1, 1, 1, 1}));

    recorder->Clear();
    // With no buffer bits the alpha-only flag has no effect, and not even the mask is touched.
    layer->ClearBuffers(0, color, true, 0, 1.0f);
    EXPECT_EQ(recorder->Calls(), Calls());
}

// Initialisation tells, per texture and render-texture format, what Mesa can do with its linear format.
// Mesa renders the float and half formats (its color-buffer float extensions), which the point lights'
// cube maps of distances need.
TEST_F(CallLayerOnMesa, InitialisationFillsTheFormatSupportBytes)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.textureFormatRenderable[kTexFormatRGBA32], 1);
    // Block-compressed formats can be sampled but are not render targets in GL, so their
    // renderable byte must be 0.
    EXPECT_EQ(caps.textureFormatRenderable[kTexFormatDXT5], 0);
    EXPECT_EQ(caps.textureFormatRenderable[kTexFormatETC2_RGBA8], 0);
    EXPECT_EQ(caps.renderTextureFormatSampleable[kRTFormatARGB32], 1);
    EXPECT_EQ(caps.renderTextureFormatSampleable[kRTFormatARGBHalf], 1);
    for (RenderTextureFormat format : {kRTFormatARGB32, kRTFormatARGBHalf, kRTFormatARGBFloat, kRTFormatRGFloat,
                                       kRTFormatRGHalf, kRTFormatRFloat, kRTFormatRHalf})
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], 1) << "render-texture format " << format;
    // The bytes must agree with the usage bits of the linear format for every render-texture
    // format, including those not named above. Shifting the wanted bit down and masking with 1
    // gives 0 or 1, the same form as the stored byte.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        const GraphicsFormat linear =
            GetGraphicsFormatFromRenderTextureFormat(static_cast<RenderTextureFormat>(format), false);
        EXPECT_EQ(caps.renderTextureFormatSampleable[format], (caps.formatCaps[linear] >> kUsageSample) & 1)
            << "render-texture format " << format;
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], (caps.formatCaps[linear] >> kUsageRender) & 1)
            << "render-texture format " << format;
    }
}
