#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// An OpenGL ES device on the master context for the level a case gives (level 2 otherwise), with the
// texture-id map it keeps its records in. The capabilities it detects are put back afterwards.
class GLESDeviceFixture : public testing::TestWithParam<GLContextLevel>
{
protected:
    void SetUp() override;
    void TearDown() override;

    GLContextLevel RequestedLevel() const;
    CallLayerGLES& Layer() { return device->GetCallLayer(); }
    EntryPointsGLES& GL() { return device->GetCallLayer().GL(); }
    void Record() { recorder = std::make_unique<RecorderGLES>(GL()); }
    void DrainGLErrors();

    // A width x height RGBA8 renderbuffer in a framebuffer of the current context, made the context's
    // back buffer, as the platform's display surface is.
    ContextNameGLES RegisterBackBuffer(int width, int height);
    // RGBA bytes of a rectangle of the framebuffer, rows bottom-up as GL gives them.
    std::vector<uint8_t> ReadPixels(ContextNameGLES framebuffer, int x, int y, int width, int height);

    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<RecorderGLES> recorder;

private:
    GraphicsCaps m_SavedCaps;
    bool m_CreatedTextureMap = false;
    std::vector<ContextNameGLES> m_Renderbuffers;
    std::vector<ContextNameGLES> m_Framebuffers;
};
