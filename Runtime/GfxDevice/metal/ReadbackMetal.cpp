/*
 * Copies rendered pixels back to engine images, to a caller's byte buffer or into another render
 * texture. The screenshot and image paths share one reader, which returns a temporary top-down
 * image that they flip and convert into their destination. The grab path copies on the GPU when
 * the formats agree and falls back to the same reader when they differ. Callers give rectangles
 * from the bottom-left corner, while Metal counts rows from the top, so each path converts the
 * vertical position.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"
#include "Runtime/Images/Image.h"

// The device's read-backs: reads wait for everything submitted so far, then copy texels out.

namespace
{
// The texture a surface reads back from: a multisampled colour surface's resolve texture, the drawable's
// texture for a surface linked to it, else its own.
mtl::Texture* ReadTexture(const RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    // A depth surface is read from its own texture; its second texture would be the stencil.
    if (surface->colorSurface == 0)
        return metal->texture;
    const MetalColorTextures textures = GetMetalColorTextures(surface);
    if (textures.resolve != nullptr)
        return textures.resolve;
    // A resolve texture kept on a single-sample record is still where its pixels went.
    return metal->secondTexture != nullptr ? metal->secondTexture : textures.texture;
}

} // namespace

// Returns a new image with the top row first, or null when there is nothing to read or the
// rectangle does not fit. The caller owns it and must delete it with the kMemGfxDevice label.
Image* ReadbackMetalRenderSurface(GfxDeviceMetal& device, const RenderSurfaceBase* surface, int x, int y,
                                  int width, int height)
{
    device.ResetActiveLoadStore();
    mtl::Texture* source = ReadTexture(surface);
    // getBytes copies on the CPU and does not wait for the GPU, so the pending rendering has to
    // finish before it.
    device.SubmitAndWait();
    if (source == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // The texture's origin is its top-left corner.
    const int top = static_cast<int>(source->height()) - y - height;
    // On a surface 100 rows high, y 10 and height 20 give top 70, so rows 70 to 89 are read. A y
    // of 90 gives top -10 and is refused, and a y of -5 gives 85 + 20 = 105, past the end. The
    // sign tests come first because a negative value cast to size_t would turn huge.
    if (x < 0 || top < 0 || size_t(x + width) > source->width() || size_t(top + height) > source->height())
    {
        LogReport(kLogModeError, 0, "Read-back rectangle (%i, %i) %i x %i is outside the %zu x %zu surface",
                  x, y, width, height, source->width(), source->height());
        return nullptr;
    }
    // The image takes its format from the texture, as getBytes copies texels without converting
    // them; conversion is left to the callers.
    const TextureFormat format = ReadbackTextureFormatForPixelFormat(source->pixelFormat());
    Image* image = PLIMO_NEW(Image, kMemGfxDevice)(width, height, format);
    const mtl::Region region = mtl::MakeRegion(size_t(x), size_t(top), size_t(width), size_t(height));
    const int face = device.GetActiveRenderTargetFace();
    // A cube face is a slice of the texture, and only the longer getBytes call can name one. The
    // face comes from the device's active target, not from the surface argument, and -1 means that
    // none is selected.
    if (surface->dim == kTexDimCUBE && face != -1)
        source->getBytes(image->data, size_t(image->rowBytes), size_t(image->rowBytes) * size_t(height),
                         region, 0, size_t(face));
    else
        source->getBytes(image->data, size_t(image->rowBytes), region, 0);
    return image;
}

namespace
{
// Engine images run bottom-up: the rows read top-down are flipped, then converted into the destination.
void FlipInto(Image& read, ImageReference& destination)
{
    // The flip works in place, so the temporary image is no longer top-down afterwards. The blit
    // then changes the texel format where the two images differ.
    read.FlipImageY();
    ImageReference::BlitImage(read, destination, kBlitModeCopy);
}
} // namespace

bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    // The platform's screen surfaces are read where they are (an off-size frame's target before its blit).
    const RenderSurfaceBase* screen = m_BackBufferColor;
    if (SetMetalScreenAsTarget() && m_ActiveTargets.color[0].object != nullptr)
        screen = m_ActiveTargets.color[0].object;
    else
    {
        // Starting from a default setup drops whatever other targets were active, leaving the back
        // buffer pair as the only ones.
        m_ActiveTargets = GfxRenderTargetSetup();
        m_ActiveTargets.color[0] = RenderSurfaceHandle(m_BackBufferColor);
        m_ActiveTargets.depth = RenderSurfaceHandle(m_BackBufferDepth);
        m_ActiveTargets.colorCount = 1;
    }
    // Wraps the caller's memory with tightly packed rows, so rgba32 must hold width * height * 4
    // bytes: 20000 for 100 x 50.
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
    Image* read = ReadbackMetalRenderSurface(*this, screen, left, bottom, width, height);
    if (read != nullptr)
    {
        FlipInto(*read, destination);
        PLIMO_DELETE(read, kMemGfxDevice);
    }
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                   int destX, int destY)
{
    // Only the first colour target is ever read. A memoryless texture has no storage outside the
    // pass, so it is refused, while a null texture goes on because the reader may find another one
    // for the surface.
    const RenderSurfaceBase* target = m_ActiveTargets.color[0].object;
    if (target == nullptr || (static_cast<const RenderSurfaceMetal*>(target)->texture != nullptr &&
                              static_cast<const RenderSurfaceMetal*>(target)->texture->storageMode() ==
                                  mtl::kStorageModeMemoryless))
        return false;
    // A rectangle that does not fit the destination image is refused, never written past it.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > image.width ||
        destY + height > image.height)
        return false;
    // The view limits the write to the requested part of the image. With an image 256 wide, destX
    // 200 and width 64 end at 264 and were refused above.
    ImageReference view = image.ClipImage(destX, destY, width, height);
    Image* read = ReadbackMetalRenderSurface(*this, target, left, bottom, width, height);
    if (read == nullptr)
        return false;
    FlipInto(*read, view);
    PLIMO_DELETE(read, kMemGfxDevice);
    // The reader has submitted the recorded work by now, so the pass no longer counts as open.
    m_RenderPassOpen = false;
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y,
                                           int width, int height)
{
    // Releases the autoreleased objects made during the grab, such as the blit encoder, on every
    // return path.
    mtl::AutoreleasePool pool;
    if (EnsureRenderEncoder() == nullptr || !color.IsValid())
        return;
    const RenderSurfaceBase* target = m_ActiveTargets.color[0].object;
    mtl::Texture* source = target != nullptr ? ReadTexture(target) : nullptr;
    mtl::Texture* destination = static_cast<RenderSurfaceMetal*>(color.object)->texture;
    ResetActiveLoadStore();
    if (source == nullptr || destination == nullptr)
        return;
    // A texture copy needs matching formats and stays on the GPU timeline, so this branch does not
    // wait. The other branch stalls until the GPU is done.
    if (source->pixelFormat() == destination->pixelFormat())
    {
        // Metal allows one open encoder per command buffer, so the render encoder must end before
        // the blit encoder is made.
        EndEncoders();
        mtl::BlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
        // With a source 720 rows high, y 100 and height 200 give top 420.
        const size_t top = source->height() - size_t(y) - size_t(height);
        blit->copyFromTexture(source, 0, 0, {size_t(x), top, 0}, {size_t(width), size_t(height), 1},
                              destination, 0, 0, {0, 0, 0});
        blit->endEncoding();
    }
    else if (Image* read = ReadbackMetalRenderSurface(*this, target, x, y, width, height))
    {
        // The texels are uploaded as RGBAHalf, so that is the layout the destination must have.
        Image converted(width, height, kTexFormatRGBAHalf);
        // No flip here: the rows were read top-down and the destination texture also starts at its
        // top row.
        ImageReference::BlitImage(*read, converted, kBlitModeCopy);
        destination->replaceRegion(mtl::MakeRegion(0, 0, size_t(width), size_t(height)), 0, 0, converted.data,
                                   size_t(converted.rowBytes), size_t(converted.rowBytes) * size_t(height));
        PLIMO_DELETE(read, kMemGfxDevice);
    }
    // Both branches have ended the pass by here, one through EndEncoders and the other through the
    // reader's submission.
    m_RenderPassOpen = false;
}
