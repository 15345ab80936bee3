#pragma once

#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A camera's motion-vector target read back as a size x size picture (its texels at the picture's
// pixel centres), top row first: red and green are 128 + 2048 x the motion in viewport units (a pixel of
// a 64-pixel target is 32 levels), blue 0.
inline std::vector<uint8_t> MotionVectorPicture(GfxDeviceGLES& device, RenderTexture& motion, int size)
{
    const int width = motion.GetDesc().width;
    const int height = motion.GetDesc().height;
    std::vector<float> values(size_t(width) * height * 4);
    CallLayerGLES& layer = device.GetCallLayer();
    const ContextNameGLES previous = layer.GetBoundFramebuffer(kFramebufferRead);
    layer.BindFramebuffer(kFramebufferRead, device.GetFramebufferState()->GetFramebufferForColorSurface(
                                                motion.GetColorSurface()));
    layer.GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, values.data());
    layer.BindFramebuffer(kFramebufferRead, previous);
    std::vector<uint8_t> picture(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const size_t from = (size_t((2 * y + 1) * height / (2 * size)) * width +
                                 size_t((2 * x + 1) * width / (2 * size))) *
                                4;
            uint8_t* to = picture.data() + (size_t(y) * size + size_t(x)) * 4;
            for (size_t c = 0; c < 2; ++c)
                to[c] = uint8_t(std::clamp(std::lround(128.0f + 2048.0f * values[from + c]), 0L, 255L));
            to[2] = 0;
            to[3] = 255;
        }
    FlipRows(picture.data(), size, size);
    return picture;
}
