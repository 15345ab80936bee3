#pragma once

// Stands in for the view's Metal layer: its presentation settings, and the drawables it hands out of the
// drawable size and pixel format it has when asked. A drawable's texture is a recording texture; the
// layer owns three and hands out one that nothing else holds, or none when all three are held.

#include "Platform/Metal/MetalCommands.h"

namespace mtl
{
struct ClearColorRGBA
{
    double red;
    double green;
    double blue;
    double alpha;
};

class MetalLayer : public Object
{
public:
    MetalLayer() = default;
    ~MetalLayer() override;

    // Not retained, as the platform's layer holds its device.
    void setDevice(Device* device) { m_Device = device; }
    Device* device() const { return m_Device; }
    void setPixelFormat(PixelFormat format) { m_PixelFormat = format; }
    PixelFormat pixelFormat() const { return m_PixelFormat; }
    void setDrawableSize(size_t width, size_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    size_t drawableWidth() const { return m_Width; }
    size_t drawableHeight() const { return m_Height; }

    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    bool framebufferOnly = true;
    bool opaque = false;
    ClearColorRGBA backgroundColor = {0, 0, 0, 0};

    // Autoreleased; null without a device or size, or while every drawable is still held.
    Drawable* nextDrawable();
    int drawablesTaken() const { return m_Taken; }
    const char* kindName() const override { return "MetalLayer"; }

private:
    Device* m_Device = nullptr;
    PixelFormat m_PixelFormat = kPixelFormatBGRA8Unorm;
    size_t m_Width = 0;
    size_t m_Height = 0;
    Texture* m_Textures[3] = {nullptr, nullptr, nullptr};
    int m_Taken = 0;
};
} // namespace mtl
