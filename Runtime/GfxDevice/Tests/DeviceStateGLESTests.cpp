/*
 * Checks which GL calls go out when blend, depth, stencil, raster and clear state changes,
 * comparing the recorded call names with expected lists. A description is first turned into a
 * record kept for one DeviceStateGLES, then set through the call layer, and the state object
 * remembers which record is current. Expected lists therefore hold only if the state was reset and
 * the recorder cleared right before the calls under test. A table drives most cases through
 * prepare, clear, act and compare; the other tests look at the records and at what invalidation
 * leaves behind.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Names in the order issued, without arguments: a comparison catches a wrong order or a repeated
// call, but not a wrong value.
typedef std::vector<std::string> Calls;

// Gives colour and alpha the same factors and operation on every target. The mask 15 has all four
// channel bits set.
GfxBlendState Blend(uint8_t src, uint8_t dst, uint8_t op = kBlendOpAdd, uint32_t flags = 0)
{
    GfxBlendState desc = {};
    for (GfxRenderTargetBlendState& target : desc.renderTarget)
        target = {15, src, dst, src, dst, op, op, 0};
    desc.flags = flags;
    return desc;
}

// One and zero pass the source through unchanged, so this description needs no blending.
const GfxBlendState kOpaque = Blend(kBlendOne, kBlendZero);
const GfxBlendState kAlpha = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);

// Only target 0 loses its mask, the others keep 15. The table expects target 0 alone to decide for
// the no-colour record.
GfxBlendState ColorlessTargetZero()
{
    GfxBlendState desc = kAlpha;
    desc.renderTarget[0].writeMask = 0;
    return desc;
}

class RenderStatesOnMesa : public CallLayerFixture
{
protected:
    void SetUp() override
    {
        CallLayerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the lines below would go on to use the layer.
        if (HasFatalFailure())
            return;
        state = std::make_unique<DeviceStateGLES>();
        ResetDeviceState(*defaults, *state, *layer);
        // Whatever the reset issued is dropped, so a test sees its own calls alone.
        recorder->Clear();
    }

public:
    // The case table's steps use these.
    using CallLayerFixture::layer;
    // Goes through creation each time; an equal description yields the record already made, which
    // lets a case set "the same state again" from a fresh description.
    void SetBlend(const GfxBlendState& desc) { SetBlendStateGLES(*state, *layer, CreateBlendStateGLES(*state, desc)); }
    void SetDepth(uint8_t write, uint8_t func)
    {
        SetDepthStateGLES(*state, *layer, CreateDepthStateGLES(*state, GfxDepthState{write, func}));
    }
    // The default overrides leave the cull mode to the description: front culling set this way
    // still issues glCullFace.
    void SetRaster(GfxRasterState desc, RasterOverridesGLES overrides = {})
    {
        SetRasterStateGLES(*state, *layer, CreateRasterStateGLES(*state, desc), overrides);
    }

    std::unique_ptr<DeviceStateGLES> state;
};

// One row of the table: prepare brings the state to a starting point, act is what gets measured,
// and calls is the complete list expected from act.
struct Case
{
    const char* name;
    // Run before recording starts.
    std::function<void(RenderStatesOnMesa&)> prepare;
    std::function<void(RenderStatesOnMesa&)> act;
    Calls calls;
};
} // namespace

TEST_F(RenderStatesOnMesa, EqualDescriptionsShareOneRecord)
{
    const BlendStateGLES* first = CreateBlendStateGLES(*state, kAlpha);
    EXPECT_EQ(CreateBlendStateGLES(*state, kAlpha), first);
    EXPECT_NE(CreateBlendStateGLES(*state, kOpaque), first);
    // Sharing is checked by address, so the order in which the two calls are evaluated does not
    // matter.
    EXPECT_EQ(CreateDepthStateGLES(*state, {1, 2}), CreateDepthStateGLES(*state, {1, 2}));
    EXPECT_EQ(CreateDepthStateGLES(*state, {1, 2})->glFunc, GL_LESS);
    // No write and function 0 must find the state's own depth-off record instead of adding a
    // second one like it.
    EXPECT_EQ(CreateDepthStateGLES(*state, {0, 0}), state->depthOff);
    EXPECT_EQ(CreateRasterStateGLES(*state, {1, 0, 0.5f}), CreateRasterStateGLES(*state, {1, 0, 0.5f}));
    // The back face's numbers all differ from the front's, so a mix-up of the two faces would show
    // in the checks below.
    const GfxStencilState stencil = {1, 255, 15, 0, {3, 2, 1, 0}, {4, 6, 7, 5}};
    const StencilStateGLES* record = CreateStencilStateGLES(*state, stencil);
    EXPECT_EQ(CreateStencilStateGLES(*state, stencil), record);
    EXPECT_EQ(record->front.func, GL_EQUAL);
    EXPECT_EQ(record->front.pass, GL_REPLACE);
    EXPECT_EQ(record->back.pass, GL_INCR_WRAP);
    EXPECT_EQ(record->back.zFail, GL_INVERT);

    EXPECT_FALSE(first->blendingEnabled == 0);
    EXPECT_EQ(CreateBlendStateGLES(*state, kOpaque)->blendingEnabled, 0);
    // The per-target flag alone turns blending on, although every target still holds one and zero.
    EXPECT_EQ(CreateBlendStateGLES(*state, Blend(kBlendOne, kBlendZero, kBlendOpAdd, kBlendSeparatePerTarget))
                  ->blendingEnabled,
              1);
    // The class decides which equation call is possible: the table expects min/max and advanced
    // operations to issue none when the capability is off.
    EXPECT_EQ(CreateBlendStateGLES(*state, Blend(kBlendOne, kBlendOne, kBlendOpMax))->targets[0].opClass,
              kBlendOpClassMinMax);
    EXPECT_EQ(CreateBlendStateGLES(*state, Blend(kBlendOne, kBlendOne, 21))->targets[0].opClass,
              kBlendOpClassAdvanced);
}

// Record sequences and the GL calls the last of them issues, starting from the reset device state.
TEST_F(RenderStatesOnMesa, RecordSequencesIssueOnlyTheCallsThatChangeGL)
{
    // Rows with no preparation still need a callable, because the loop calls prepare
    // unconditionally and an empty std::function would throw.
    const auto nothing = [](RenderStatesOnMesa&) {};
    // Both faces are alike here, yet the expected list has the function and operation calls twice,
    // once per face.
    const GfxStencilState stencil = {1, 255, 15, 0, {3, 2, 1, 0}, {3, 2, 1, 0}};
    const Case cases[] = {
        {"equal description set again", [](RenderStatesOnMesa& t) { t.SetBlend(kAlpha); },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)); }, {}},
        {"alpha blending after opaque", nothing, [](RenderStatesOnMesa& t) { t.SetBlend(kAlpha); },
         {"glEnable", "glBlendFuncSeparate", "glBlendEquationSeparate"}},
        {"opaque after alpha blending", [](RenderStatesOnMesa& t) { t.SetBlend(kAlpha); },
         [](RenderStatesOnMesa& t) { t.SetBlend(kOpaque); }, {"glDisable"}},
        {"only the factors change", [](RenderStatesOnMesa& t) { t.SetBlend(kAlpha); },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendOne)); }, {"glBlendFuncSeparate"}},
        {"target 0 writes no colour: the no-colour record", nothing,
         [](RenderStatesOnMesa& t) {
             t.SetBlend(ColorlessTargetZero());
             // The factors ask for alpha blending, but with nothing to write only the colour mask
             // goes out and blending is not enabled.
             EXPECT_EQ(t.state->blend, t.state->noColor);
         },
         {"glColorMask"}},
        {"placeholder colour surface: masks 0, blending kept",
         [](RenderStatesOnMesa& t) { t.state->colorSurfaceIsPlaceholder = true; },
         [](RenderStatesOnMesa& t) {
             t.SetBlend(kAlpha);
             EXPECT_EQ(t.state->blend->targets[0].src, GL_SRC_ALPHA);
             // Target 7 had mask 15 in the description; checking it shows that the masks are
             // cleared beyond target 0.
             EXPECT_EQ(t.state->blend->desc.renderTarget[7].writeMask, 0);
         },
         {"glEnable", "glColorMask", "glBlendFuncSeparate", "glBlendEquationSeparate"}},
        {"advanced operation without the capability: no equation",
         [](RenderStatesOnMesa&) { GetGraphicsCaps().hasAdvancedBlend = false; },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendOne, 21)); },
         {"glEnable", "glBlendFuncSeparate"}},
        {"advanced operation with the capability: the single equation",
         [](RenderStatesOnMesa&) { GetGraphicsCaps().hasAdvancedBlend = true; },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendOne, 21)); },
         {"glEnable", "glBlendFuncSeparate", "glBlendEquation"}},
        {"max without min/max blending: no equation",
         [](RenderStatesOnMesa&) { GetGraphicsCaps().hasBlendMinMax = false; },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendOne, kBlendOpMax)); },
         {"glEnable", "glBlendFuncSeparate"}},
        {"per-target blending over the active targets only",
         [](RenderStatesOnMesa& t) { t.state->renderTargetCount = 2; },
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendOne, kBlendOpAdd, kBlendSeparatePerTarget)); },
         {"glEnable", "glColorMaski", "glBlendFuncSeparatei", "glBlendEquationSeparatei", "glColorMaski",
          "glBlendFuncSeparatei", "glBlendEquationSeparatei"}},
        {"alpha to coverage alone", nothing,
         [](RenderStatesOnMesa& t) { t.SetBlend(Blend(kBlendOne, kBlendZero, kBlendOpAdd, kBlendAlphaToCoverage)); },
         {"glEnable"}},
        {"depth test on", nothing, [](RenderStatesOnMesa& t) { t.SetDepth(1, 2); }, {"glDepthFunc", "glDepthMask"}},
        {"only the depth write changes", [](RenderStatesOnMesa& t) { t.SetDepth(1, 2); },
         [](RenderStatesOnMesa& t) { t.SetDepth(0, 2); }, {"glDepthMask"}},
        {"depth-less target: the depth-off record",
         [](RenderStatesOnMesa& t) { t.state->depthSurfaceIsPlaceholder = true; },
         [](RenderStatesOnMesa& t) {
             t.SetDepth(1, 2);
             // The reset state already matches this record, which is why the expected list is
             // empty.
             EXPECT_EQ(t.state->depth, t.state->depthOff);
         },
         {}},
        {"stencil record and reference", nothing,
         [stencil](RenderStatesOnMesa& t) {
             // The record has to come from the row's own state, since the loop makes a new one for
             // each row.
             const StencilStateGLES* record = CreateStencilStateGLES(*t.state, stencil);
             SetStencilStateGLES(*t.state, *t.layer, record, 1);
             // The same record and reference a second time adds nothing: the list holds the calls
             // of one set only.
             SetStencilStateGLES(*t.state, *t.layer, record, 1);
         },
         {"glEnable", "glStencilFuncSeparate", "glStencilOpSeparate", "glStencilFuncSeparate", "glStencilOpSeparate",
          "glStencilMask"}},
        {"device-wide bias 1.5 on a record bias of 2", nothing,
         [](RenderStatesOnMesa& t) {
             // 2 + 1.5 gives 3.5, and the current record holds 3, the fraction dropped. The -1
             // forces no cull mode, whereas 0 in the forced-cull row switches culling off.
             t.SetRaster({2, 2, 0.0f}, {1.5f, 0.0f, -1});
             EXPECT_EQ(t.state->raster->desc.depthBias, 3);
         },
         {"glPolygonOffset", "glEnable"}},
        {"bias back to 0", [](RenderStatesOnMesa& t) { t.SetRaster({2, 1, 0.0f}); },
         [](RenderStatesOnMesa& t) { t.SetRaster({2, 0, 0.0f}); }, {"glPolygonOffset", "glDisable"}},
        {"front culling", nothing, [](RenderStatesOnMesa& t) { t.SetRaster({1, 0, 0.0f}); },
         {"glCullFace"}},
        {"forced cull mode off", nothing, [](RenderStatesOnMesa& t) { t.SetRaster({2, 0, 0.0f}, {0, 0, 0}); },
         {"glDisable"}},
        {"user back-face flag set twice",
         nothing,
         [](RenderStatesOnMesa& t) {
             // The result tells whether the flag changed, so the second call returns false and
             // only one glFrontFace is recorded.
             EXPECT_TRUE(SetUserBackfaceModeGLES(*t.state, *t.layer, true));
             EXPECT_FALSE(SetUserBackfaceModeGLES(*t.state, *t.layer, true));
         },
         {"glFrontFace"}},
        {"forced clear of colour and depth", [](RenderStatesOnMesa& t) {
             // Colour and depth writes start out off, so the clear has to open both masks.
             t.SetBlend(ColorlessTargetZero());
             t.SetDepth(0, 2);
         },
         [](RenderStatesOnMesa& t) {
             const float color[4] = {0, 0, 0, 1};
             // glClear obeys the write masks, so both mask calls must precede it. Stencil is not
             // among the flags, so its value 0 sends no call.
             ClearWithForcedMasksGLES(*t.state, *t.layer, kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
             // The writing records stay current after the clear; the earlier masks are not put
             // back.
             EXPECT_EQ(t.state->blend->desc.renderTarget[0].writeMask, 15);
             EXPECT_EQ(t.state->depth->write, 1);
         },
         {"glColorMask", "glDepthMask", "glClearColor", "glClearDepthf", "glClear"}},
    };
    // The capabilities are shared by the whole process and some rows change them, so each row
    // starts from this copy.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        GetGraphicsCaps() = saved;
        state = std::make_unique<DeviceStateGLES>();
        ResetDeviceState(*defaults, *state, *layer);
        c.prepare(*this);
        // Has to stand between prepare and act, or the preparation's calls would count as the
        // row's.
        recorder->Clear();
        c.act(*this);
        EXPECT_EQ(recorder->Calls(), c.calls) << c.name;
        // Errors raised by one row must not be found by the next.
        DrainGLErrors();
    }
}

TEST_F(RenderStatesOnMesa, InvalidateMakesTheNextSetReissueItsCalls)
{
    const GfxStencilState stencil = {0, 255, 255, 0, {8, 0, 0, 0}, {8, 0, 0, 0}};
    const StencilStateGLES* record = CreateStencilStateGLES(*state, stencil);
    SetStencilStateGLES(*state, *layer, record, 0);
    // From the reset state this record needs no call, yet it becomes the current one, as the check
    // after the invalidation shows.
    EXPECT_EQ(recorder->Calls(), Calls());

    InvalidateDeviceState(*defaults, *state, *layer);
    // Invalidation puts depth back to the depth-off record but leaves the stencil record current.
    EXPECT_EQ(state->depth, state->depthOff);
    EXPECT_EQ(state->stencil, record);
    // Drops the calls of the invalidation itself; setting the same stencil and opaque blending
    // afterwards is expected to add none.
    recorder->Clear();
    SetStencilStateGLES(*state, *layer, record, 0);
    SetBlendStateGLES(*state, *layer, CreateBlendStateGLES(*state, kOpaque));
    EXPECT_EQ(recorder->Calls(), Calls());
}
