#pragma once

#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <functional>
#include <memory>
#include <vector>

// The defaults a context manager would answer: framebuffer 0 unless a case sets one, and a vertex array
// object made in the current context on first use.
class TestContextDefaults final : public ContextDefaultsGLES
{
public:
    explicit TestContextDefaults(CallLayerGLES& layer) : m_Layer(layer) {}

    ContextNameGLES GetDefaultFramebuffer() override { return framebuffer; }
    ContextNameGLES GetDefaultVertexArray() override;

    ContextNameGLES framebuffer = {0, kNoContextGLES};
    ContextNameGLES vertexArray = {0, kInvalidNameGLES};

private:
    CallLayerGLES& m_Layer;
};

// A call layer initialised and reset on the fixture's Mesa context, with a recorder on its table from
// then on.
class CallLayerFixture : public GLContextFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts fakes into the layer's table under a fresh recorder; Mesa's functions come back at tear-down.
    void ReplaceSlots(const std::function<void(EntryPointsGLES&)>& change);
    // Drops what GL has queued, so that one case's deliberate errors do not reach the next.
    void DrainGLErrors();

    std::unique_ptr<CallLayerGLES> layer;
    std::unique_ptr<TestContextDefaults> defaults;
    std::unique_ptr<RecorderGLES> recorder;
    GLContextLevel level = kContextLevelNone;

private:
    std::unique_ptr<EntryPointsGLES> m_RealTable;
};
