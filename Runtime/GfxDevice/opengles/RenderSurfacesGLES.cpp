/*
 * Gives colour and depth surfaces their GL storage, shares it between holders and releases it, and
 * makes records for buffers that the platform owns. Creation runs in two steps: the format, holder
 * count, sample count and texture record are prepared first, then a texture or renderbuffers are
 * allocated, a step that placeholder surfaces skip. Surface and texture record are joined by the
 * texture id, so a texture's GL name, target and size live in the record and not in the surface.
 * The holder count is a separate heap integer reached through each sharer's pointer, and the
 * release that finds it at one frees the GL objects.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebufferObjectsGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Indexed by depth-buffer kind, so the order is fixed; GetDepthSurfaceFormat tests against the
// literal 3, which must follow the length of this table.
const GraphicsFormat kDepthSurfaceFormats[] = {kGraphicsFormatNone, kGraphicsFormatD16, kGraphicsFormatD24S8};

// The count starts at 1 for the surface that asked for it. It lives outside the record so that
// several records can point at the same number.
int32_t* NewSharedCount(GfxDeviceGLES& device)
{
    int32_t* count = static_cast<int32_t*>(
        AllocateWithLabel(sizeof(int32_t), alignof(int32_t), device.GetMemoryLabel(), 0, __FILE__, __LINE__));
    *count = 1;
    return count;
}

// Must use the same memory label as NewSharedCount. Nulling the pointer makes a later
// DestroyRenderSurfaceGLES on this record return at once.
void FreeSharedCount(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    FreeWithLabel(surface.sharedCount, device.GetMemoryLabel());
    surface.sharedCount = nullptr;
}

int ClampSamples(int samples)
{
    // The inner maximum keeps the upper bound at 1 or more even if the caps report 0, since
    // std::clamp needs low <= high. With a limit of 4, a request for 8 gives 4 and a request for 0
    // gives 1.
    const int most = std::max(1, GetGraphicsCaps().gles.maxAASamples);
    return std::clamp(samples, 1, most);
}

uint32_t TargetOfDimension(int dimension)
{
    // The table starts at kTexDimFirst, hence the subtraction; a dimension outside its range is
    // treated as a plain 2D texture.
    return dimension >= kTexDimFirst && dimension <= kTexDimLast
               ? kTextureTargetByDimensionGLES[dimension - kTexDimFirst]
               : GL_TEXTURE_2D;
}

// Counts the levels down to 1x1x1 by halving the largest side: 256x64 gives 9 levels, and 100
// gives 7 (100, 50, 25, 12, 6, 3, 1). The extra 1 in the maximum makes zero sizes yield one level.
int FullMipCount(int width, int height, int depth)
{
    int largest = std::max({width, height, depth, 1});
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

// The surface's share of preparation: format, a holder count, the sample count the device can give, and a
// texture record with a GL name when the surface renders into a texture.
void PrepareSurface(GfxDeviceGLES& device, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    surface.format = format;
    // A count that is already there is kept, because other holders may be pointing at it.
    if (surface.sharedCount == nullptr)
        surface.sharedCount = NewSharedCount(device);
    surface.samples = ClampSamples(surface.samples);
    // A surface without a texture id, or one already backed by a renderbuffer, needs no texture
    // record.
    if (surface.textureID == 0 || surface.renderbuffer != 0)
        return;
    TextureRecordGLES* record = FindOrCreateTextureRecord(surface.textureID);
    if (record == nullptr)
        return;
    // An existing GL name is reused, so preparing the surface again does not generate a second
    // texture for the same id.
    if (record->name == 0)
        record->name = GenTexture(device.GetCallLayer());
    record->format = format;
}

// Takes the texture path when the surface's id has a record with a GL name, otherwise the
// renderbuffer path. PrepareSurface must have run before, as it sets the format, the clamped
// sample count and that name.
void CreateSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    CallLayerGLES& layer = device.GetCallLayer();
    TextureRecordGLES* record = surface.textureID != 0 ? FindTextureRecord(surface.textureID) : nullptr;
    const int dimension = surface.dim;
    const uint32_t target = TargetOfDimension(dimension);
    if (record != nullptr)
    {
        // Bound through the device so that its binding cache knows the unit's texture. A GL texture
        // takes the target of its first binding for good, so the record has its own first: a cube
        // bound as 2D could never get cube storage nor be attached by face.
        record->target = target;
        const GfxTextureParam binding = {0, 0, surface.textureID};
        device.SetTextures(kShaderFragment, 1, &binding);
    }
    // A head-mounted display could supply the texture; no module installs one (GetVRDeviceInterface is
    // always null), so the engine always makes the storage itself.
    if (record != nullptr && record->name != 0)
    {
        // Just these dimensions carry a depth or layer count; for the others, cube maps included,
        // the allocation gets a depth of 1.
        const bool layered =
            dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
        const int depth = layered ? std::max(1, surface.depth) : 1;
        // Depth enters the mip count for 3D textures alone, since array layers do not shrink from
        // level to level. A 64x64 array of 256 layers has 7 levels, while a 64x64x256 volume has
        // 9.
        const int mips = (surface.flags & kSurfaceMipmaps) != 0
                             ? FullMipCount(surface.width, surface.height, dimension == kTexDim3D ? depth : 1)
                             : 1;
        record->mipCount = AllocateTextureStorage(layer, record->name, target, surface.format, mips,
                                                  surface.width, surface.height, depth);
        record->width = surface.width;
        record->height = surface.height;
        // The record counts a cube's six faces as its depth, although the allocation above was
        // given 1.
        record->depth = dimension == kTexDimCUBE ? 6 : depth;
        if (dimension == kTexDim2D)
        {
            GfxTextureParams sampling;
            sampling.filterMode = 1;
            sampling.wrapU = sampling.wrapV = sampling.wrapW = 1;
            sampling.anisoLevel = 1;
            // Mode 2 matches neither branch in ApplySamplerParameters, so the comparison state is
            // left as it is; CreateDepthSurfaceStorage sets it afterwards for shadow maps.
            sampling.compareMode = 2;
            ApplySamplerParameters(layer, target, sampling, 0);
        }
        // A texture-backed surface stops here and gets no renderbuffers.
        return;
    }
    // A depth-buffer kind of none has no storage to make.
    if (surface.format == kGraphicsFormatNone)
        return;
    // A renderbuffer that is already present is kept, so a repeated call does not replace it.
    if (surface.renderbuffer == 0)
        surface.renderbuffer =
            CreateRenderbuffer(layer, surface.samples, surface.format, surface.width, surface.height);
    const GraphicsCapsGLES& caps = GetGraphicsCaps().gles;
    const bool depthOrStencil =
        GraphicsFormatHasDepth(surface.format) || GraphicsFormatHasStencil(surface.format);
    // The second renderbuffer uses the same samples and size as the first, because the attachments
    // of one framebuffer must agree in sample count. Colour formats never reach this allocation.
    if (surface.stencilRenderbuffer == 0 && !caps.hasPackedDepthStencil && !caps.hasAdrenoNoDepthCubeMaps &&
        depthOrStencil)
        surface.stencilRenderbuffer =
            CreateRenderbuffer(layer, surface.samples, kGraphicsFormatS8, surface.width, surface.height);
}

void FillDisplayRecord(RenderSurfaceGLES& surface, GfxDeviceGLES& device, bool color,
                       const DisplaySurfaceDescGLES& desc)
{
    // The counter pointer is saved before the record is cleared, or it would be lost. It is read
    // from the incoming record, which must therefore hold null or a valid counter.
    int32_t* count = surface.sharedCount;
    std::memset(static_cast<void*>(&surface), 0, sizeof(RenderSurfaceGLES));
    surface.colorSurface = color ? 1 : 0;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.renderbufferOnly = desc.renderbufferOnly ? 1 : 0;
    surface.samples = 1;
    // The placeholder flag makes both storage functions return before allocating anything, and the
    // zeroed ids leave the record without a texture or renderbuffer.
    surface.flags = kSurfacePlaceholder;
    surface.dim = kTexDim2D;
    surface.sharedCount = count != nullptr ? count : NewSharedCount(device);
    *surface.sharedCount = 1;
}
} // namespace

GraphicsFormat GetColorSurfaceFormat(GraphicsFormat format, bool srgb)
{
    // The range test also guards the descriptor lookup below against a format outside the table.
    if (!srgb || format <= kGraphicsFormatNone || format >= kGraphicsFormatCount)
        return format;
    // The sRGB member is found by a round trip: from the format to its render texture format, then
    // back to a graphics format with sRGB requested.
    const GraphicsFormat member =
        GetGraphicsFormatFromRenderTextureFormat(GetGraphicsFormatDesc(format).renderTextureFormat, true);
    // The lookup may give no format or a linear one; the caller's own format is then returned
    // unchanged.
    return member != kGraphicsFormatNone && IsSRGBFormat(member) ? member : format;
}

GraphicsFormat GetDepthSurfaceFormat(DepthBufferFormat kind)
{
    return kind >= 0 && kind < 3 ? kDepthSurfaceFormats[kind] : kGraphicsFormatNone;
}

// Preparation runs for placeholders too, so they still get a format, a clamped sample count and a
// holder count.
void CreateColorSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    PrepareSurface(device, surface, format);
    if (IsPlaceholderSurface(&surface))
        return;
    CreateSurfaceStorage(device, surface);
}

// Works like the colour version, then turns on depth comparison for shadow maps that are textures.
void CreateDepthSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface, GraphicsFormat format)
{
    PrepareSurface(device, surface, format);
    if (IsPlaceholderSurface(&surface))
        return;
    CreateSurfaceStorage(device, surface);
    const TextureRecordGLES* record = surface.textureID != 0 ? FindTextureRecord(surface.textureID) : nullptr;
    // Comparison is set on single-sampled textures alone: GL accepts no sampler parameters on
    // multisample texture targets. Renderbuffers have no record and leave here as well.
    if (record == nullptr || (surface.flags & kSurfaceShadowSampling) == 0 || surface.samples >= 2)
        return;
    // CreateSurfaceStorage left the texture bound on the active unit 0.
    EntryPointsGLES& gl = device.GetCallLayer().GL();
    // With these two settings a shadow sampler returns 1 where the reference depth is less than or
    // equal to the stored one, instead of the raw depth.
    gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Adds a holder and, when a second id is given, makes both ids lead to the same GL texture by
// copying the record.
void ShareRenderSurface(RenderSurfaceGLES& surface, TextureID newTexture)
{
    // A surface whose storage was never prepared has no counter, so there is nothing to count yet.
    if (surface.sharedCount != nullptr)
        std::atomic_ref<int32_t>(*surface.sharedCount).fetch_add(1);
    if (newTexture == 0 || newTexture == surface.textureID)
        return;
    // The sharer may already carry the new id, naming the surface it shares by the other: whichever id
    // has the record, the other gets a copy.
    if (const TextureRecordGLES* record = FindTextureRecord(surface.textureID))
        RegisterTextureRecordCopy(newTexture, *record);
    else if (const TextureRecordGLES* shared = FindTextureRecord(newTexture);
             shared != nullptr && surface.textureID != 0)
        RegisterTextureRecordCopy(surface.textureID, *shared);
}

// Each holder must call this once. The storage goes with the last of them, and a record whose
// counter is null is left alone, which makes a repeated call on the same record harmless.
void DestroyRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    if (surface.sharedCount == nullptr)
        return;
    // fetch_sub returns the value before the decrement: with two holders the first call sees 2 and
    // leaves, the second sees 1 and frees. Decrement and test are one atomic step, so two threads
    // cannot both take themselves for the last.
    if (std::atomic_ref<int32_t>(*surface.sharedCount).fetch_sub(1) > 1)
    {
        // The storage stays with the other holders; only this holder's name for the texture goes.
        surface.sharedCount = nullptr;
        if (surface.textureID != 0)
            EraseTextureRecord(surface.textureID);
        return;
    }
    FreeSharedCount(device, surface);
    if (surface.textureID != 0)
        device.DeleteTexture(surface.textureID);
    DeleteRenderbuffer(device.GetCallLayer(), surface.renderbuffer);
    DeleteRenderbuffer(device.GetCallLayer(), surface.stencilRenderbuffer);
}

RenderSurfaceGLES* CreateDisplaySurfaceRecord(GfxDeviceGLES& device, bool color,
                                              const DisplaySurfaceDescGLES& desc)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    FillDisplayRecord(*surface, device, color, desc);
    return surface;
}

// Fills a new or existing record around objects made elsewhere and allocates no image storage
// itself.
RenderSurfaceGLES* WrapDisplaySurface(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool color,
                                      int dimension, TextureID texture, uint32_t renderbuffer,
                                      uint32_t glInternalFormat, uint32_t flags,
                                      const DisplaySurfaceDescGLES& desc)
{
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    // For a placeholder the texture, renderbuffer and format arguments are ignored, because the
    // whole record is rebuilt from the description.
    if ((flags & kSurfacePlaceholder) != 0)
    {
        FillDisplayRecord(*surface, device, color, desc);
        return surface;
    }
    surface->colorSurface = color ? 1 : 0;
    surface->textureID = texture;
    surface->flags = flags;
    surface->dim = dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = ClampSamples(desc.samples);
    surface->renderbufferOnly = desc.renderbufferOnly ? 1 : 0;
    // A reused surface keeps its counter and thus its other holders.
    if (surface->sharedCount == nullptr)
        surface->sharedCount = NewSharedCount(device);
    surface->renderbuffer = renderbuffer;
    surface->format = GraphicsFormatFromGLInternalFormat(glInternalFormat);
    surface->stencilRenderbuffer = 0;
    // The texture record is filled in just when the texture is what backs the surface; a
    // renderbuffer takes precedence.
    if (texture != 0 && renderbuffer == 0)
    {
        if (TextureRecordGLES* record = FindOrCreateTextureRecord(texture))
        {
            if (record->name == 0)
                record->name = GenTexture(device.GetCallLayer());
            record->format = surface->format;
            // Sizes are raised to at least 1, so the record never describes an empty texture.
            record->width = std::max(1, surface->width);
            record->height = std::max(1, surface->height);
            record->depth = 1;
            record->mipCount = 1;
        }
    }
    return surface;
}

// The surface may be null; the new id is then known to the caller through the return value alone.
TextureID WrapDisplayTexture(GfxDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture)
{
    TextureID texture = surface != nullptr ? surface->textureID : 0;
    if (texture == 0 && glTexture != 0)
    {
        texture = device.AllocateTextureID();
        if (surface != nullptr)
            surface->textureID = texture;
    }
    if (texture == 0)
        return 0;
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture);
    if (record == nullptr)
        return 0;
    // A zero GL name leaves the record's present name in place, so the call can also just refresh
    // format and size.
    if (glTexture != 0)
        record->name = glTexture;
    // Without a surface nothing describes the texture, so it is recorded as a 1x1 RGBA8 image.
    record->format = surface != nullptr ? surface->format : kFormatR8G8B8A8_UNorm;
    record->width = surface != nullptr ? std::max(1, surface->width) : 1;
    record->height = surface != nullptr ? std::max(1, surface->height) : 1;
    record->depth = 1;
    record->mipCount = 1;
    return texture;
}
