// The OpenGL ES device's operations that move pixels: resolves, texture copies, read-back and grabs.

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/PixelsGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char* const kDeviceSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";

void DeviceMessage(const char* text, int mode)
{
    LogMessage(text, 0, kDeviceSource, 0, mode, 0);
}

// Both records of a copy, or null with the reason logged.
bool FindCopyRecords(CallLayerGLES& layer, TextureID source, TextureID destination, TextureRecordGLES*& from,
                     TextureRecordGLES*& to)
{
    // The outputs are written before any check, so after a false return they may be null or
    // unusable. Callers must test the result before they touch either record.
    from = FindTextureRecord(source);
    to = FindTextureRecord(destination);
    // A record can exist while its GL name is still 0, meaning that no GL texture has been made
    // for it. Both cases are reported the same way.
    if (from == nullptr || from->name == 0)
    {
        DeviceMessage(
            "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture "
            "that is not created yet?",
            kLogModeError);
        return false;
    }
    if (to == nullptr || to->name == 0)
    {
        DeviceMessage("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                      "RenderTexture that is not created yet?",
                      kLogModeError);
        return false;
    }
    const uint32_t sourceBlock = GetBlockSize(from->format);
    const uint32_t destinationBlock = GetBlockSize(to->format);
    // The formats themselves may differ, only their block sizes must match: two different formats
    // of block size 4 pass, while 4 against 8 is refused.
    if (sourceBlock != destinationBlock)
    {
        char text[256];
        std::snprintf(
            text, sizeof(text),
            "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
            "formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
            static_cast<int>(GetFormatDesc(layer.Tables(), from->format).internalFormat),
            static_cast<int>(sourceBlock),
            static_cast<int>(GetFormatDesc(layer.Tables(), to->format).internalFormat),
            static_cast<int>(destinationBlock));
        DeviceMessage(text, kLogModeError);
        return false;
    }
    return true;
}

// Names one corner of a copy: the texture, its element (face or slice), the mip and the position
// within that mip.
TextureImageGLES ImageOf(const TextureRecordGLES& record, int element, int mip, int x, int y)
{
    return {record.name, record.target, element, mip, x, y, 0};
}
} // namespace

// Resolves a surface held in a renderbuffer into the destination's texture. Surfaces that are not
// color, and those lacking a GL object, are refused with a warning before any GL state changes.
void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst)
{
    RenderSurfaceGLES* source = static_cast<RenderSurfaceGLES*>(src.object);
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(dst.object);
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 ||
        destination->colorSurface == 0)
    {
        DeviceMessage("RenderTexture: Resolving non-color surfaces.", kLogModeWarning);
        return;
    }
    const TextureRecordGLES* record = FindTextureRecord(destination->textureID);
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    // The source must have a renderbuffer, since that is what gets resolved, and the destination
    // needs a created texture to receive the result.
    if (record == nullptr || record->name == 0 || source->renderbuffer == 0 || framebuffers == nullptr)
    {
        DeviceMessage("RenderTexture: Resolving NULL buffers.", kLogModeWarning);
        return;
    }
    // The barrier uses the destination's write serial, so it concerns earlier writes to the
    // texture that the resolve is about to fill.
    m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierFramebuffer, record->writeSerial);
    // Framebuffer bindings are deferred until needed. The pending one is applied first so that the
    // resolve does not work against an outdated binding.
    framebuffers->ApplyPendingBinding();
    ResolveSurfaceGLES(*this, *destination, *source);
}

// Only the depth handle matters, the first one is ignored. If the texture has no record there is
// no write serial to wait on, so the barrier is skipped but the resolve still runs.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth)
{
    if (depth.object == nullptr)
        return;
    if (const TextureRecordGLES* record = FindTextureRecord(depth.object->textureID))
        m_Barriers.IssueBarrierNow(m_CallLayer, kBarrierFramebuffer, record->writeSerial);
    ResolveDepthIntoTextureGLES(*this, *static_cast<RenderSurfaceGLES*>(depth.object));
}

void GfxDeviceGLES::CopyTexture(TextureID src, TextureID dst)
{
    TextureRecordGLES* from = nullptr;
    TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(m_CallLayer, src, dst, from, to))
        return;
    // Every mip of every face or slice; a volume destination takes the layers as its depth.
    const bool volume = to->target == GL_TEXTURE_3D;
    // For a source that is not a volume, depth holds the number of faces or slices. A 2D array of
    // 6 slices copies as 6 layers of depth 1, while a 16-deep volume into a volume copies as 1
    // layer of depth 16.
    const int layers = from->target == GL_TEXTURE_3D ? 1 : from->depth;
    // Extent and mip count come from the source, so the destination must have at least that size
    // and that many mips.
    CopyImageRegion(m_CallLayer, ImageOf(*from, 0, 0, 0, 0), ImageOf(*to, 0, 0, 0, 0), volume ? 1 : layers,
                    from->mipCount, from->width, from->height, volume ? from->depth : 1);
}

void GfxDeviceGLES::CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst,
                                       int dstElement, int dstMip)
{
    TextureRecordGLES* from = nullptr;
    TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(m_CallLayer, src, dst, from, to))
        return;
    // Copies one whole mip of one element. Its size is the source's halved once per mip and never
    // below 1: a 256x4 texture at mip 3 gives 32x1, where the plain shift would make the height 0.
    CopyImageRegion(m_CallLayer, ImageOf(*from, srcElement, srcMip, 0, 0),
                    ImageOf(*to, dstElement, dstMip, 0, 0), 1, 1, std::max(1, from->width >> srcMip),
                    std::max(1, from->height >> srcMip), 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY,
                                      int width, int height, TextureID dst, int dstElement, int dstMip,
                                      int dstX, int dstY)
{
    TextureRecordGLES* from = nullptr;
    TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(m_CallLayer, src, dst, from, to))
        return;
    // The rectangle is passed on as given, so the caller must keep it inside both mips. Offsets
    // and size are in pixels of the chosen mips, not of mip 0.
    CopyImageRegion(m_CallLayer, ImageOf(*from, srcElement, srcMip, srcX, srcY),
                    ImageOf(*to, dstElement, dstMip, dstX, dstY), 1, 1, width, height, 1);
}

// Reads pixels of the current draw target as four bytes each, so rgba32 must have room for width *
// height * 4 bytes: 100x50 needs 20000. The origin is the lower left corner, as GL counts rows
// upwards.
bool GfxDeviceGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    if (framebuffers == nullptr)
        return false;
    framebuffers->ApplyPendingBinding();
    // glReadPixels takes its data from the read framebuffer, which may differ from the one being
    // drawn to. Binding the draw framebuffer for reading makes the capture show what was just
    // rendered. It follows ApplyPendingBinding because that call can change the draw binding.
    m_CallLayer.BindFramebuffer(kFramebufferRead, m_CallLayer.GetBoundFramebuffer(kFramebufferDraw));
    m_CallLayer.GL().glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                  int destX, int destY)
{
    // Without framebuffer state there is no binding to apply, yet the read-back is still attempted
    // and its own result is returned.
    if (FramebufferStateGLES* framebuffers = GetFramebufferState())
        framebuffers->ApplyPendingBinding();
    return ReadbackImageGLES(*this, image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y,
                                          int width, int height)
{
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(color.object);
    FramebufferStateGLES* framebuffers = GetFramebufferState();
    // The back buffer and surfaces that exist only as a renderbuffer have no texture to grab into,
    // so the call does nothing for them.
    if (destination == nullptr || destination->backBuffer != 0 || destination->renderbufferOnly != 0 ||
        framebuffers == nullptr)
        return;
    framebuffers->ApplyPendingBinding();
    GrabIntoTextureGLES(*this, *destination, x, y, width, height);
}

SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, GraphicsFormat format, int width,
                                                     int height, int mipCount)
{
    SparseTextureInfo info;
    // Without support the caller gets a default-constructed info, and no texture work is
    // attempted.
    if (!GetGraphicsCaps().hasSparseTextures)
        return info;
    const uint64_t tile = CreateSparseTextureGLES(m_CallLayer, texture, width, height, format, mipCount);
    // Both tile dimensions arrive packed in one 64-bit value, width in the low half and height in
    // the high half: 0x0000008000000100 means 256 wide and 128 high.
    info.tileWidth = static_cast<int32_t>(tile & 0xFFFFFFFFu);
    info.tileHeight = static_cast<int32_t>(tile >> 32);
    return info;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                            const uint8_t* data, int dataSize, int)
{
    // A negative size is raised to 0 before the cast, since converting -1 to size_t would yield
    // the largest possible size. The last parameter is ignored.
    UploadSparseTextureTileGLES(m_CallLayer, texture, tileX, tileY, mip, data,
                                static_cast<size_t>(std::max(dataSize, 0)));
}
