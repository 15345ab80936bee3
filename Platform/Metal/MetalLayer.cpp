/*
 * Hands out drawables over three textures the layer owns, using the retain count to tell which are
 * free: a count of 1 is the layer's own reference. nextDrawable makes or remakes a texture lazily,
 * when its slot is next handed out.
 */
#include "Platform/Metal/MetalLayer.h"

#include "Platform/Metal/MetalDevice.h"

#include <string>

namespace mtl
{
MetalLayer::~MetalLayer()
{
    for (Texture*& texture : m_Textures)
        Clear(texture);
}

Drawable* MetalLayer::nextDrawable()
{
    if (m_Device == nullptr || m_Width == 0 || m_Height == 0)
        return nullptr;
    for (int i = 0; i < 3; ++i)
    {
        Texture*& texture = m_Textures[i];
        // Held by a drawable or by whoever took its texture.
        if (texture != nullptr && texture->retainCount() > 1)
            continue;
        if (texture == nullptr || texture->width() != m_Width || texture->height() != m_Height ||
            texture->pixelFormat() != m_PixelFormat)
        {
            // Only a free slot is remade, so after a resize a texture still held keeps its old
            // size until it comes back.
            Clear(texture);
            TextureDescriptor descriptor;
            descriptor.pixelFormat = m_PixelFormat;
            descriptor.width = m_Width;
            descriptor.height = m_Height;
            descriptor.usage = framebufferOnly ? kTextureUsageRenderTarget
                                               : kTextureUsageRenderTarget | kTextureUsageShaderRead;
            texture = m_Device->newTextureWithDescriptor(&descriptor);
            // The slot stays null here, so the next call tries again.
            if (texture == nullptr)
                return nullptr;
            texture->setLabel(("LayerDrawable" + std::to_string(i)).c_str());
        }
        ++m_Taken;
        return static_cast<Drawable*>((new Drawable(texture))->autorelease());
    }
    return nullptr;
}
} // namespace mtl
