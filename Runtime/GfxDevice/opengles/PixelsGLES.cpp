/*
 * Copies pixels out of the current render target by the cheapest route the formats and the context
 * allow. A grab or read-back first asks whether the source must be resolved; if so, the pixels go
 * through a single-sampled temporary that then stands in for the source. Grabs choose between a
 * direct resolve, a drawn blit, a texture copy, a framebuffer blit and a round trip through
 * memory, while read-backs go straight into the image or through a conversion. GL reads and copies
 * act on whatever is bound, so each path sets its bindings first, and scope objects or an explicit
 * rebind put them back.
 */
#include "Runtime/GfxDevice/opengles/PixelsGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Images/ImageDataConversion.h"
#include "Runtime/Images/ImageReference.h"

namespace
{
const int kColorMaskIndex = 0;
const int kDepthMaskIndex = 1;
// Read-buffer table entries: 1 keeps the read buffer, 3 + i is colour attachment i.
const int kReadBufferColor0 = 3;

// Scratch memory for pixels on their way between GL and an image.
class TemporaryPixels
{
public:
    explicit TemporaryPixels(size_t size)
        : m_Data(static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemTempAlloc)))
    {
    }
    ~TemporaryPixels() { FreeWithLabel(m_Data, kMemTempAlloc); }
    // Not copyable, because two owners would free the same block twice.
    TemporaryPixels(const TemporaryPixels&) = delete;
    TemporaryPixels& operator=(const TemporaryPixels&) = delete;
    uint8_t* Data() const { return m_Data; }

private:
    uint8_t* m_Data;
};

// A single-sampled colour target that a multisampled one is resolved into before its pixels are read or
// copied; gone with the scope.
class TemporaryTarget
{
public:
    explicit TemporaryTarget(CallLayerGLES& layer) : m_Layer(layer) {}
    ~TemporaryTarget()
    {
        // The name stays 0 until ResolveFrom has run, so a target that was declared but not needed
        // has no framebuffer to delete.
        if (m_Framebuffer.name != 0)
            m_Layer.DeleteFramebuffer(m_Framebuffer, {0, kInvalidNameGLES});
        DeleteGLTexture(m_Layer, m_Texture);
    }
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;

    // The texture and its framebuffer, with the resolved contents of the source framebuffer.
    void ResolveFrom(ContextNameGLES source, GraphicsFormat format, int width, int height)
    {
        m_Texture = CreateTexture(m_Layer, GL_TEXTURE_2D, format, 1, width, height, 1);
        // Attaching the texture needs the new framebuffer bound for drawing, so the caller's draw
        // binding is kept and put back before the blit.
        const ContextNameGLES previousDraw = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
        m_Framebuffer = m_Layer.GenFramebuffer();
        m_Layer.BindFramebuffer(kFramebufferDraw, m_Framebuffer);
        m_Layer.GL().glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                            m_Texture, 0);
        m_Layer.BindFramebuffer(kFramebufferDraw, previousDraw);
        BlitFramebufferSimple(m_Layer, source, kReadBufferColor0, m_Framebuffer, width, height,
                              kColorMaskIndex);
    }
    bool IsMade() const { return m_Framebuffer.name != 0; }
    ContextNameGLES Framebuffer() const { return m_Framebuffer; }

private:
    CallLayerGLES& m_Layer;
    uint32_t m_Texture = 0;
    ContextNameGLES m_Framebuffer = {0, 0};
};

// The current target's first colour surface; its format 0 stands for RGBA8 from now on.
RenderSurfaceGLES* CurrentColorSurface(FramebufferStateGLES& framebuffers)
{
    RenderSurfaceGLES* surface =
        static_cast<RenderSurfaceGLES*>(framebuffers.GetActiveSetup().color[0].object);
    // This writes to the surface's own record, so later readers of its format see RGBA8 too.
    if (surface != nullptr && surface->format == kGraphicsFormatNone)
        surface->format = kFormatR8G8B8A8_UNorm;
    return surface;
}

// Component count and bit figure must both reach the destination's: a source with figures 4 and 8
// covers 3 and 8, but not 4 and 16. A destination with both figures zero is covered by any source,
// which is why the copy test in GrabIntoTextureGLES rules such formats out separately.
bool FiguresCover(GraphicsFormat source, GraphicsFormat destination)
{
    int32_t sourceCount, sourceBits, destinationCount, destinationBits;
    GetFormatComponentFigures(source, sourceCount, sourceBits);
    GetFormatComponentFigures(destination, destinationCount, destinationBits);
    return sourceCount >= destinationCount && sourceBits >= destinationBits;
}

bool HasBothFiguresZero(GraphicsFormat format)
{
    int32_t count, bits;
    GetFormatComponentFigures(format, count, bits);
    return count == 0 && bits == 0;
}

// The bindings of the scope's start come back at its end.
class SavedFramebufferBindings
{
public:
    explicit SavedFramebufferBindings(CallLayerGLES& layer)
        : m_Layer(layer), m_Read(layer.GetBoundFramebuffer(kFramebufferRead)),
          m_Draw(layer.GetBoundFramebuffer(kFramebufferDraw))
    {
    }
    ~SavedFramebufferBindings()
    {
        m_Layer.BindFramebuffer(kFramebufferRead, m_Read);
        m_Layer.BindFramebuffer(kFramebufferDraw, m_Draw);
    }
    SavedFramebufferBindings(const SavedFramebufferBindings&) = delete;
    SavedFramebufferBindings& operator=(const SavedFramebufferBindings&) = delete;

private:
    CallLayerGLES& m_Layer;
    ContextNameGLES m_Read;
    ContextNameGLES m_Draw;
};
} // namespace

bool NeedsResolveGLES(GfxDeviceGLES& device, const RenderSurfaceGLES& source,
                      GraphicsFormat destinationFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.gles.hasMSAARenderTargets || caps.hasMultiSampleRenderToTexture)
        return false;
    if (caps.gles.hasBlitFramebuffer && IsIEEE754Format(source.format) != IsIEEE754Format(destinationFormat))
        return true;
    // Without a texture the sample count is asked of GL. The answer describes the current target's
    // framebuffer, so the source has to be part of that target, and the device needs its
    // framebuffer state here; both callers test for it beforehand.
    if (source.renderbufferOnly != 0 || source.textureID == 0)
    {
        // The framebuffer itself knows whether it is multisampled (the display's has no record of it).
        CallLayerGLES& layer = device.GetCallLayer();
        FramebufferStateGLES* framebuffers = device.GetFramebufferState();
        const ContextNameGLES previous = layer.GetBoundFramebuffer(kFramebufferDraw);
        // GL_SAMPLE_BUFFERS reports on the draw framebuffer, hence the short rebind around the
        // query.
        layer.BindFramebuffer(kFramebufferDraw, framebuffers->GetBoundFramebuffer());
        const int sampleBuffers = layer.GetInteger(GL_SAMPLE_BUFFERS);
        layer.BindFramebuffer(kFramebufferDraw, previous);
        return sampleBuffers > 0;
    }
    return source.samples > 1;
}

void ResolveSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    FramebufferStateGLES* framebuffers = device.GetFramebufferState();
    if (!caps.gles.hasMSAARenderTargets || caps.hasMultiSampleRenderToTexture || framebuffers == nullptr)
        return;
    framebuffers->ApplyPendingDiscards();
    CallLayerGLES& layer = device.GetCallLayer();
    const GfxRenderTargetSetup& active = framebuffers->GetActiveSetup();
    int attachment = 0;
    // Finds which colour attachment holds the source, by address or by a shared renderbuffer or
    // texture id. Ids count only when nonzero, since 0 means none and would match unrelated
    // surfaces.
    while (attachment < active.colorCount)
    {
        const RenderSurfaceGLES* current =
            static_cast<const RenderSurfaceGLES*>(active.color[attachment].object);
        // The display's records carry neither a renderbuffer nor a texture id: they are found as themselves.
        if (current == &source ||
            (current != nullptr &&
             ((source.renderbuffer != 0 && current->renderbuffer == source.renderbuffer) ||
              (source.textureID != 0 && current->textureID == source.textureID))))
            break;
        ++attachment;
    }

    const ContextNameGLES current = framebuffers->GetBoundFramebuffer();
    const ContextNameGLES target = framebuffers->GetFramebufferForColorSurface(&destination);
    if (device.GetContextLevel() == kContextLevelES20 && source.samples > 1 &&
        layer.GL().glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        // The Apple resolve takes no arguments: it goes from the read binding to the draw binding,
        // so both must be set first.
        SavedFramebufferBindings saved(layer);
        layer.BindFramebuffer(kFramebufferRead, current);
        layer.BindFramebuffer(kFramebufferDraw, target);
        layer.GL().glResolveMultisampleFramebufferAPPLE();
    }
    else if (caps.gles.hasBlitFramebuffer)
    {
        // The attachment index selects the read buffer: a source found at attachment 2 is read
        // through table entry 5. The size is the destination's.
        BlitFramebufferSimple(layer, current, kReadBufferColor0 + attachment, target, destination.width,
                              destination.height, kColorMaskIndex);
    }
    layer.BindFramebuffer(kFramebufferDraw, current);
}

void GrabIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int x, int y, int width,
                         int height)
{
    FramebufferStateGLES* framebuffers = device.GetFramebufferState();
    RenderSurfaceGLES* source = framebuffers != nullptr ? CurrentColorSurface(*framebuffers) : nullptr;
    if (source == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    SavedFramebufferBindings saved(layer);
    ContextNameGLES from = framebuffers->GetBoundFramebuffer();
    layer.BindFramebuffer(kFramebufferRead, from);

    GraphicsFormat sourceFormat = source->format;
    const GraphicsFormat destinationFormat = destination.format;
    // Declared after the saved bindings and so destroyed before them: the temporary framebuffer is
    // deleted first, and the caller's bindings are restored last.
    TemporaryTarget temporary(layer);
    if (NeedsResolveGLES(device, *source, destinationFormat))
    {
        // A resolve copies from the origin, so only the whole source resolves straight into the texture.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (sourceFormat == destinationFormat || FiguresCover(sourceFormat, destinationFormat)))
        {
            ResolveSurfaceGLES(device, destination, *source);
            return;
        }
        // The temporary takes the destination's format, so the resolve converts and the copy below is plain.
        temporary.ResolveFrom(from, destinationFormat, source->width, source->height);
        // With both formats now equal, the choice below ends in the plain texture copy. The
        // temporary is as large as the source, so x and y still name the same pixels.
        sourceFormat = destinationFormat;
        from = temporary.Framebuffer();
        layer.BindFramebuffer(kFramebufferRead, from);
    }

    const uint32_t texture = device.GetTextureName(destination.textureID);
    // glCopyTexSubImage2D writes to the texture bound to GL_TEXTURE_2D, so the destination must be
    // bound before that branch is reached.
    layer.BindTexture(0, texture, GL_TEXTURE_2D);
    const bool sameClass = GetFormatCopyClass(sourceFormat) == GetFormatCopyClass(destinationFormat);
    // The draw samples the source, so it needs a real GL texture; a renderbuffer falls through to
    // the slow path instead.
    if (!sameClass && !temporary.IsMade() && source->textureID != 0 &&
        device.GetTextureName(source->textureID) != 0)
    {
        // No GPU copy converts between classes: the source texture is drawn into the destination.
        BlitProgramGLES& blit = framebuffers->GetCopyBlitProgram();
        InitBlitProgram(device, blit, kBlitAlphaKeep, false);
        const ContextNameGLES to = framebuffers->GetFramebufferForColorSurface(&destination);
        layer.BindFramebuffer(kFramebufferRead, to);
        layer.BindFramebuffer(kFramebufferDraw, to);
        DrawBlitRegion(blit, device, source->width, source->height, source->textureID, {x, y, width, height},
                       {0, 0, width, height});
        return;
    }
    // A texture copy may drop components or precision but not invent them, so the source must
    // cover the destination. Float formats and formats without figures are left to the framebuffer
    // blit.
    const bool narrowingCopy = sameClass && !IsIEEE754Format(sourceFormat) &&
                               !HasBothFiguresZero(sourceFormat) && !HasBothFiguresZero(destinationFormat) &&
                               FiguresCover(sourceFormat, destinationFormat);
    if (sourceFormat == destinationFormat || (sameClass && IsContextLevelDesktop(device.GetContextLevel())) ||
        narrowingCopy)
    {
        gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (caps.gles.hasBlitFramebuffer && sameClass)
    {
        // Reached within one copy class when the source does not cover the destination, for
        // instance from three components to four; a blit converts where the texture copy may not.
        const ContextNameGLES to = framebuffers->GetFramebufferForColorSurface(&destination);
        BlitFramebuffer(layer, from, kReadBufferColor0, to, {0, kInvalidNameGLES}, {x, y, width, height},
                        {0, 0, width, height}, kColorMaskIndex);
    }
    else
    {
        // The slow way: through memory as RGBA8.
        const size_t size = static_cast<size_t>(width) * height * 4;
        TemporaryPixels pixels(size);
        gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.Data());
        UploadTextureRegion(layer, texture, GL_TEXTURE_2D, kFormatR8G8B8A8_UNorm, 0, 0, 0, 0, width, height,
                            1, size, pixels.Data());
    }
}

bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int x, int y, int width, int height,
                       int destinationX, int destinationY)
{
    // Subtracting from the image size avoids the overflow that destinationX + width could cause.
    // For a 256-pixel-wide image and a width of 100, the last accepted destinationX is 156.
    if (!image.IsValidImage() || width < 0 || height < 0 || destinationX < 0 || destinationY < 0 ||
        destinationX > image.width - width || destinationY > image.height - height)
    {
        LogReport(
            kLogModeError, 0,
            "Reading back %ix%i pixels at (%i, %i) into a %ix%i image is refused: the rectangle does not fit",
            width, height, destinationX, destinationY, image.width, image.height);
        return false;
    }
    FramebufferStateGLES* framebuffers = device.GetFramebufferState();
    // An empty rectangle counts as success and leaves the image untouched.
    if (framebuffers == nullptr || width == 0 || height == 0)
        return true;
    CallLayerGLES& layer = device.GetCallLayer();
    EntryPointsGLES& gl = layer.GL();
    SavedFramebufferBindings saved(layer);
    ContextNameGLES from = framebuffers->GetBoundFramebuffer();
    RenderSurfaceGLES* surface = CurrentColorSurface(*framebuffers);
    const GraphicsFormat surfaceFormat = surface != nullptr ? surface->format : kFormatR8G8B8A8_UNorm;

    TemporaryTarget temporary(layer);
    // The surface's format is passed on both sides, so the float mismatch test cannot trigger and
    // only multisampling leads to a resolve.
    if (surface != nullptr && NeedsResolveGLES(device, *surface, surfaceFormat))
    {
        temporary.ResolveFrom(from, surfaceFormat, surface->width, surface->height);
        from = temporary.Framebuffer();
    }
    layer.BindFramebuffer(kFramebufferRead, from);

    const GraphicsFormat imageFormat = GetGraphicsFormatFromTextureFormat(image.format, false);
    const uint32_t texelSize = GetBlockSize(imageFormat);
    // With 1024 bytes per row and 4-byte texels, position (10, 2) starts at 2 x 1024 + 10 x 4 =
    // 2088.
    uint8_t* destination = image.data + static_cast<size_t>(destinationY) * image.rowBytes +
                           static_cast<size_t>(destinationX) * texelSize;
    int32_t imageComponents, imageBits;
    GetFormatComponentFigures(imageFormat, imageComponents, imageBits);
    const bool floatIntoFloat = Is32BitFloatFormat(imageFormat) && Is16BitFloatFormat(surfaceFormat);
    // GL can write these straight into the image: identical four-component formats, or half floats
    // that it widens when asked for GL_FLOAT. Equal formats with fewer components still take the
    // conversion below.
    if ((imageComponents == 4 && imageFormat == surfaceFormat) || floatIntoFloat)
    {
        const FormatDescGLES& entry = GetFormatDesc(layer.Tables(), surfaceFormat);
        // GL packs rows by the rectangle's width unless told otherwise. The row length is in
        // pixels, so 1024 bytes of 4-byte texels become 256, even for a rectangle 200 wide.
        const bool padded = static_cast<uint32_t>(image.rowBytes) != width * texelSize;
        if (padded)
            gl.glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(image.rowBytes / texelSize));
        gl.glReadPixels(x, y, width, height, entry.format, floatIntoFloat ? GL_FLOAT : entry.type,
                        destination);
        // Pack state belongs to the context; left set, it would spread the rows of later reads
        // into tightly packed buffers.
        if (padded)
            gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        return true;
    }

    const bool floatSurface = IsIEEE754Format(surfaceFormat);
    // This must describe exactly what glReadPixels writes below, since it both sizes the scratch
    // memory and tells the conversion how to read it.
    const GraphicsFormat readFormat = floatSurface ? GraphicsFormat(52) : kFormatR8G8B8A8_UNorm;
    TemporaryPixels pixels(static_cast<size_t>(width) * height * GetBlockSize(readFormat));
    gl.glReadPixels(x, y, width, height, GL_RGBA, floatSurface ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.Data());
    ConvertImageDataWithPitch(readFormat, pixels.Data(), imageFormat, destination, image.rowBytes, width,
                              height, 1);
    return true;
}

void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    FramebufferStateGLES* framebuffers = device.GetFramebufferState();
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer || framebuffers == nullptr)
        return;
    // Applied before the bound framebuffer is fetched, so that the depth is taken from the target
    // that was last asked for.
    framebuffers->ApplyPendingBinding();
    CallLayerGLES& layer = device.GetCallLayer();
    const ContextNameGLES current = framebuffers->GetBoundFramebuffer();
    const ContextNameGLES target = framebuffers->GetFramebufferForDepthSurface(&surface);
    // The read-buffer entry matters only to colour; a depth blit ignores it. The area starts at
    // the origin and has the destination surface's size.
    BlitFramebufferSimple(layer, current, kReadBufferColor0, target, surface.width, surface.height,
                          kDepthMaskIndex);
    layer.BindFramebuffer(kFramebufferDraw, current);
}
