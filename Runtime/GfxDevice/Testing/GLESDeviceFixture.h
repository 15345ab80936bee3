#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// An OpenGL ES device on Mesa's master context whose back buffer is a colour renderbuffer of the size the
// case asks for (surfaceless EGL has no drawable), bound and with the viewport over it. Textures made
// through the fixture, and their records, go at tear-down; the capabilities are put back.
class GLESDeviceFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the back buffer (RGBA8 unless told otherwise; a sample count above 1 makes it multisampled).
    ContextNameGLES MakeBackBuffer(int width, int height, uint32_t internalFormat = GL_RGBA8, int samples = 1);
    // A 2-D texture of the id with one level of RGBA8 (or the given format's) pixels, uploaded by the device.
    uint32_t MakeTexture2D(TextureID id, int width, int height, const void* pixels,
                           GraphicsFormat format = kFormatR8G8B8A8_UNorm, int mipCount = 1);
    // A texture of the id with its GL storage only.
    uint32_t MakeTexture(TextureID id, uint32_t target, GraphicsFormat format, int width, int height, int depth,
                         int mipCount);
    // RGBA8 pixels of the bound read framebuffer, rows bottom-up as GL gives them.
    std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);

    CallLayerGLES& Layer() { return device->GetCallLayer(); }
    EntryPointsGLES& GL() { return device->GetCallLayer().GL(); }

    GfxDeviceGLES* device = nullptr;
    ContextNameGLES backBuffer = {0, 0};

private:
    GraphicsCaps m_SavedCaps;
    bool m_MadeMap = false;
    std::vector<ContextNameGLES> m_Framebuffers;
    std::vector<uint32_t> m_Renderbuffers;
    std::vector<TextureID> m_Textures;
};
