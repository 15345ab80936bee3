#pragma once

#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"

#include <cstdint>
#include <vector>

// The device fixture with what pixel cases need: a back buffer of any colour format and sample count,
// bound, with the viewport over it and its surface record sized as the platform's wrap gives it; textures by
// id uploaded through the device (deleted with their records at tear-down); and reads of the bound read
// framebuffer.
class GLESPixelsFixture : public GLESDeviceFixture
{
protected:
    void TearDown() override;

    ContextNameGLES MakeBackBuffer(int width, int height, uint32_t internalFormat = GL_RGBA8,
                                   int samples = 1);
    // A 2-D texture of the id with the given levels of pixels, point-sampled.
    uint32_t MakeTexture2D(TextureID id, int width, int height, const void* pixels,
                           GraphicsFormat format = kFormatR8G8B8A8_UNorm, int mipCount = 1);
    // A texture of the id with its GL storage only.
    uint32_t MakeTexture(TextureID id, uint32_t target, GraphicsFormat format, int width, int height,
                         int depth, int mipCount);
    // RGBA8 pixels of the bound read framebuffer, rows bottom-up as GL gives them.
    std::vector<uint8_t> ReadCurrentPixels(int x, int y, int width, int height);

    ContextNameGLES backBuffer = {0, 0};

private:
    std::vector<ContextNameGLES> m_OwnFramebuffers;
    std::vector<uint32_t> m_OwnRenderbuffers;
    std::vector<TextureID> m_Textures;
};
