/*
 * Reduces a render target setup to a comparable value made of GL names, and orders such values so
 * that equal keys mean the same attachments. The builder copies the names out of the surfaces, so
 * a key doesn't follow a surface whose storage changes later; RefersTo finds the keys that mention
 * given storage.
 */
#include "Runtime/GfxDevice/opengles/FramebufferKeyGLES.h"

#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <algorithm>
#include <tuple>

// Equality is derived from this order, so a field left out here would make differing keys equal.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    // Comparing the counts first means the loop below runs over entries that both keys use.
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        const Color& a = colors[i];
        const Color& b = other.colors[i];
        if (a.texture != b.texture)
            return a.texture < b.texture;
        if (a.renderbuffer != b.renderbuffer)
            return a.renderbuffer < b.renderbuffer;
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    if (hasDepth)
    {
        const auto depth = std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer);
        const auto otherDepth =
            std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer);
        if (depth != otherDepth)
            return depth < otherDepth;
    }
    return std::tie(mipLevel, slice, face) < std::tie(other.mipLevel, other.slice, other.face);
}

bool FramebufferKeyGLES::RefersTo(TextureID texture, uint32_t renderbuffer, uint32_t stencil) const
{
    // Zero means no object; without this test a surface lacking a texture would match every key
    // with an empty texture field.
    const auto same = [](uint32_t value, uint32_t wanted) { return wanted != 0 && value == wanted; };
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (same(colors[i].texture, texture) || same(colors[i].renderbuffer, renderbuffer))
            return true;
    }
    if (!hasDepth)
        return false;
    // The stencil field is also compared with the main renderbuffer, which catches a surface used
    // as the stencil attachment through that name.
    return same(depthTexture, texture) || same(depthRenderbuffer, renderbuffer) ||
           same(stencilRenderbuffer, stencil) || same(stencilRenderbuffer, renderbuffer);
}

FramebufferKeyGLES BuildFramebufferKey(const GfxRenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    // The clamp keeps the loop inside the colour arrays; a negative count becomes 0.
    const int count = std::clamp<int>(setup.colorCount, 0, kMaxColorRenderTargets);
    const RenderSurfaceBase* first = setup.color[0].object;
    const bool onlyPlaceholder = count == 1 && (first == nullptr || IsPlaceholderSurface(first));
    key.colorCount = onlyPlaceholder ? 0 : static_cast<uint32_t>(count);
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const auto* surface = static_cast<const RenderSurfaceGLES*>(setup.color[i].object);
        // With several colours a null surface keeps its position as zeros: null then a texture
        // named 7 gives {0, 0}, {7, 0} with a count of 2.
        if (surface != nullptr)
            key.colors[i] = {surface->textureID, surface->renderbuffer};
    }
    const auto* depth = static_cast<const RenderSurfaceGLES*>(setup.depth.object);
    // A depth surface without storage gives the same key as no depth surface.
    key.hasDepth = depth != nullptr && !IsPlaceholderSurface(depth);
    if (key.hasDepth)
    {
        key.depthTexture = depth->textureID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    key.mipLevel = static_cast<uint32_t>(setup.mipLevel);
    key.slice = setup.depthSlice;
    key.face = setup.cubemapFace;
    return key;
}
