/*
 * Creates, aliases and releases the Metal textures behind render surfaces. SurfaceDescriptor turns
 * a surface's size, flags and sample count into a descriptor and makes the main texture if it is
 * missing; the color and depth creators derive the remaining textures from that descriptor. In a
 * color surface secondTexture holds the resolved copy, in a depth surface the stencil, and
 * colorSurface tells which kind of record a pointer refers to. InitMetalDisplaySurface fills in
 * the fields of display surfaces without creating textures.
 */
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Used in two places that have to agree: the memoryless storage mode and the discarding load and
// store actions of display surfaces. A memoryless texture has no contents to load or store.
const int kMemorylessVersion = 100000;

// Halves the largest side until it reaches 1: 1024x512 gives 11 levels, 5x5 gives 3 (5, 2, 1) and
// 1x1 gives 1.
size_t FullMipCount(size_t width, size_t height, size_t depth)
{
    size_t levels = 1;
    for (size_t side = std::max({width, height, depth}); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// The descriptor both surface kinds start from; creates the main texture when there is none yet.
mtl::TextureDescriptor* SurfaceDescriptor(RenderSurfaceMetal* surface, mtl::PixelFormat format)
{
    // The caller owns the returned descriptor and must release it; null means that no texture was
    // made either.
    mtl::TextureDescriptor* descriptor = NewMetalDescriptor<mtl::TextureDescriptor>(kMetalTextureDescriptorClass);
    if (descriptor == nullptr)
        return nullptr;
    descriptor->arrayLength = 1;
    descriptor->depth = 1;
    // The single-sample word overrides the surface's own count. CreateSingleSampleDepthTextures
    // relies on this to get a one-sample descriptor for a surface with 4 samples.
    const size_t samples =
        (surface->flagsWord & kMetalSurfaceWordSingleSample) != 0 ? 1 : size_t(std::max(surface->samples, 1));
    switch (surface->dim)
    {
    case kTexDim3D:
        descriptor->textureType = mtl::kTextureType3D;
        descriptor->depth = size_t(std::max(surface->depth, 1));
        break;
    case kTexDimCUBE:
        descriptor->textureType = mtl::kTextureTypeCube;
        break;
    case kTexDim2DArray:
        descriptor->textureType = mtl::kTextureType2DArray;
        descriptor->arrayLength = size_t(std::max(surface->depth, 1));
        break;
    default:
        descriptor->textureType = samples > 1 ? mtl::kTextureType2DMultisample : mtl::kTextureType2D;
        break;
    }
    descriptor->width = size_t(std::max(surface->width, 1));
    descriptor->height = size_t(std::max(surface->height, 1));
    descriptor->pixelFormat = format;
    // Depth counts for a volume but not for an array, where it is the number of slices: 64x64 with
    // depth 128 has 8 levels as a volume and 7 as an array.
    descriptor->mipmapLevelCount =
        (surface->flags & kMetalSurfaceMipMaps) != 0
            ? FullMipCount(descriptor->width, descriptor->height,
                           descriptor->textureType == mtl::kTextureType3D ? descriptor->depth : 1)
            : 1;
    descriptor->sampleCount = std::min<size_t>(samples, 4);
    if (GetGraphicsCaps().metal.hasTextureUsage)
        descriptor->usage =
            mtl::kTextureUsageShaderRead | mtl::kTextureUsageShaderWrite | mtl::kTextureUsageRenderTarget;
    if (GetOSVersionNumber() >= kMemorylessVersion && (surface->flags & kMetalSurfaceMemoryless) != 0)
        descriptor->storageMode = mtl::kStorageModeMemoryless;
    // An existing texture is kept even if the size or format has changed, so it must be released
    // first to be recreated.
    if (surface->texture == nullptr)
    {
        surface->texture = GetMetalPlatformDevice()->newTextureWithDescriptor(descriptor);
        if (surface->texture != nullptr && surface->textureID != 0)
            RegisterMetalTexture(surface->textureID, surface->texture);
    }
    return descriptor;
}

mtl::Texture* MakeResolvedTexture(const mtl::TextureDescriptor& descriptor, const mtl::Texture* main)
{
    mtl::TextureDescriptor* copy = descriptor.copy();
    copy->sampleCount = 1;
    copy->textureType = mtl::kTextureType2D;
    // A resolved copy has to outlive the pass, which memoryless storage cannot offer.
    if (copy->storageMode == mtl::kStorageModeMemoryless)
        copy->storageMode = mtl::kStorageModePrivate;
    mtl::Texture* texture = GetMetalPlatformDevice()->newTextureWithDescriptor(copy);
    copy->release();
    if (texture != nullptr && main != nullptr && !main->label().empty())
        texture->setLabel((main->label() + " resolved").c_str());
    return texture;
}
} // namespace

void CreateMetalColorSurface(GfxDevice&, RenderColorSurfaceMetal* surface, RenderTextureFormat format)
{
    if (surface == nullptr)
        return;
    const mtl::PixelFormat pixelFormat =
        MetalPixelFormatForRenderTextureFormat(format, (surface->flags & kMetalSurfaceSRGB) != 0);
    if ((surface->flags & kMetalSurfaceNoTextures) != 0)
        return;
    mtl::TextureDescriptor* descriptor = SurfaceDescriptor(surface, pixelFormat);
    if (descriptor == nullptr)
        return;
    // Cleared even when no new one follows, so a surface that went from 4 samples to 1 does not
    // keep an old resolve texture.
    mtl::Clear(surface->secondTexture);
    if (descriptor->sampleCount > 1)
        surface->secondTexture = MakeResolvedTexture(*descriptor, surface->texture);
    descriptor->release();
}

void CreateMetalDepthSurface(GfxDevice& device, RenderDepthSurfaceMetal* surface, int depthFormat)
{
    if (surface == nullptr)
        return;
    const bool family3 = GetGraphicsCaps().metal.hasFamily3Features;
    if ((surface->flags & kMetalSurfaceNoTextures) == 0)
    {
        mtl::TextureDescriptor* descriptor = SurfaceDescriptor(surface, MetalDepthPixelFormat(depthFormat));
        if (descriptor == nullptr)
            return;
        mtl::Clear(surface->secondTexture);
        mtl::Clear(surface->singleSampleDepth);
        mtl::Clear(surface->singleSampleStencil);
        if (descriptor->sampleCount > 1 && family3)
            surface->singleSampleDepth = MakeResolvedTexture(*descriptor, surface->texture);
        // Format 2 adds stencil as a texture of its own. Copying the depth descriptor gives it the
        // same size and sample count, so both can be attached to one pass.
        if (depthFormat == 2)
        {
            mtl::TextureDescriptor* stencil = descriptor->copy();
            stencil->pixelFormat = mtl::kPixelFormatStencil8;
            surface->secondTexture = GetMetalPlatformDevice()->newTextureWithDescriptor(stencil);
            if (stencil->sampleCount > 1 && family3)
                surface->singleSampleStencil = MakeResolvedTexture(*stencil, surface->secondTexture);
            stencil->release();
        }
        descriptor->release();
    }
    // Runs for surfaces without textures too, as the call records depthFormat before it tests the
    // flags.
    if (!family3)
        CreateSingleSampleDepthTextures(device, surface, depthFormat);
}

void CreateSingleSampleDepthTextures(GfxDevice&, RenderDepthSurfaceMetal* surface, int depthFormat)
{
    // Stored before the early return, so that BeginMetalRenderPass can pass it back in when it
    // needs these textures later. surface must not be null here.
    surface->depthFormat = depthFormat;
    if ((surface->flags & kMetalSurfaceNoTextures) != 0 ||
        (surface->flagsWord & kMetalSurfaceWordSingleSample) == 0)
        return;
    mtl::TextureDescriptor* descriptor = SurfaceDescriptor(surface, MetalDepthPixelFormat(depthFormat));
    if (descriptor == nullptr)
        return;
    mtl::Clear(surface->singleSampleDepth);
    surface->singleSampleDepth = GetMetalPlatformDevice()->newTextureWithDescriptor(descriptor);
    if (surface->singleSampleDepth != nullptr && surface->texture != nullptr)
        surface->singleSampleDepth->setLabel(surface->texture->label().c_str());
    if (depthFormat == 2)
    {
        // The descriptor can be changed and reused, since Metal took its values when the depth
        // texture was created.
        descriptor->pixelFormat = mtl::kPixelFormatStencil8;
        mtl::Clear(surface->singleSampleStencil);
        surface->singleSampleStencil = GetMetalPlatformDevice()->newTextureWithDescriptor(descriptor);
        if (surface->singleSampleStencil != nullptr && surface->secondTexture != nullptr)
            surface->singleSampleStencil->setLabel(surface->secondTexture->label().c_str());
    }
    descriptor->release();
}

void DestroyMetalSurface(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    if (surface->textureID != 0)
        DeleteMetalTexture(surface->textureID);
    ReleaseMetalSurfaceTextures(surface);
}

void ReleaseMetalSurfaceTextures(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    mtl::Clear(surface->texture);
    mtl::Clear(surface->secondTexture);
    // The cast to the depth record holds only when colorSurface is 0. Clearing the pointers lets
    // SurfaceDescriptor create a new main texture later.
    if (surface->colorSurface == 0)
    {
        RenderDepthSurfaceMetal* depth = static_cast<RenderDepthSurfaceMetal*>(surface);
        mtl::Clear(depth->singleSampleDepth);
        mtl::Clear(depth->singleSampleStencil);
    }
}

void AliasMetalSurface(RenderSurfaceMetal* destination, const RenderSurfaceMetal* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // Compared before the base copy below, which overwrites the destination's width, height and
    // depth.
    const bool sameSize = destination->width == source->width && destination->height == source->height &&
                          destination->depth == source->depth;
    const uint32_t keptWord = destination->flagsWord;
    // A record of the other kind is a different size: only the common part is shared then.
    const bool sameKind = destination->colorSurface == source->colorSurface;
    const uint8_t kind = destination->colorSurface;
    // Copies the base part alone. The texture pointers go through mtl::Assign instead, so that
    // each surface holds its own reference and can release it separately.
    static_cast<RenderSurfaceBase&>(*destination) = static_cast<const RenderSurfaceBase&>(*source);
    // The copy also brought the source's kind. It is put back because it describes the
    // destination's own record, and ReleaseMetalSurfaceTextures casts by it.
    destination->colorSurface = kind;
    mtl::Assign(destination->texture, source->texture);
    mtl::Assign(destination->secondTexture, source->secondTexture);
    // With equal sizes the destination keeps its own word; a 512x512 surface aliased to a 1024x512
    // one takes the source's.
    destination->flagsWord = sameSize ? keptWord : source->flagsWord;
    if (!sameKind)
        return;
    if (kind != 0)
    {
        static_cast<RenderColorSurfaceMetal*>(destination)->displaySurface =
            static_cast<const RenderColorSurfaceMetal*>(source)->displaySurface;
        return;
    }
    RenderDepthSurfaceMetal* to = static_cast<RenderDepthSurfaceMetal*>(destination);
    const RenderDepthSurfaceMetal* from = static_cast<const RenderDepthSurfaceMetal*>(source);
    if (!sameSize)
        to->depthFormat = from->depthFormat;
    mtl::Assign(to->singleSampleDepth, from->singleSampleDepth);
    mtl::Assign(to->singleSampleStencil, from->singleSampleStencil);
}

void SetMetalSurfaceFlagsWord(RenderSurfaceMetal* surface, uint32_t word)
{
    if (surface != nullptr)
        surface->flagsWord = word;
}

bool MetalSurfaceHasNoTextures(const RenderSurfaceBase* surface)
{
    return (surface->flags & kMetalSurfaceNoTextures) != 0;
}

uint32_t GetMetalSurfacePixelFormat(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr || MetalSurfaceHasNoTextures(surface) || surface->texture == nullptr)
        return 0;
    return surface->texture->pixelFormat();
}

uint32_t GetMetalSurfaceStencilPixelFormat(const RenderSurfaceMetal* surface)
{
    // Color surfaces are turned away because their secondTexture is the resolved color, not a
    // stencil.
    if (surface == nullptr || surface->colorSurface != 0 || MetalSurfaceHasNoTextures(surface) ||
        surface->secondTexture == nullptr)
        return 0;
    return surface->secondTexture->pixelFormat();
}

RenderSurfaceBase* InitMetalDisplaySurface(GfxDevice& device, RenderSurfaceBase* surface, bool color,
                                           TextureID texture, uint32_t flags, const MetalDisplaySize& size)
{
    if (surface == nullptr)
        surface = device.AllocRenderSurface(color);
    RenderSurfaceBase* real = device.ResolveRenderSurfaceHandle(surface);
    // The handle may resolve to a second record, and then both get the same values. If it resolves
    // to null or to the surface itself, one record is written.
    RenderSurfaceBase* records[2] = {surface, real != nullptr && real != surface ? real : nullptr};
    for (RenderSurfaceBase* record : records)
    {
        if (record == nullptr)
            continue;
        if ((flags & kMetalSurfaceNoTextures) != 0)
        {
            // color must match the record's kind, since it chooses how many bytes are zeroed.
            // colorSurface is written after the memset, which erased it.
            std::memset(static_cast<void*>(record), 0, device.GetRenderSurfaceRecordSize(color));
            record->colorSurface = color ? 1 : 0;
            record->width = size.width;
            record->height = size.height;
            record->backBuffer = size.backBuffer ? 1 : 0;
            record->samples = 1;
            record->flags = kMetalSurfaceNoTextures;
            record->dim = kTexDim2D;
            continue;
        }
        record->textureID = texture;
        record->flags = flags;
        record->dim = kTexDim2D;
        record->width = size.width;
        record->height = size.height;
        record->depth = size.depth;
        record->backBuffer = size.backBuffer ? 1 : 0;
        // BeginMetalRenderPass turns load 2 and store 1 into don't-care actions, as memoryless
        // contents do not last beyond a pass.
        if ((flags & kMetalSurfaceMemoryless) != 0 && GetOSVersionNumber() >= kMemorylessVersion)
        {
            record->loadAction = 2;
            record->storeAction = 1;
        }
        // 0 or less means one sample, 2 stays 2 and 8 becomes 4, the same limit SurfaceDescriptor
        // applies.
        record->samples = size.antiAliasing <= 0 ? 1 : std::min(size.antiAliasing, 4);
    }
    return surface;
}

TextureID RegisterPlatformMetalTexture(GfxDevice& device, TextureID* slot, mtl::Texture* texture)
{
    // The slot is read but not written, so the caller has to store the returned id. An existing id
    // is registered even with a null texture; with neither id nor texture, 0 is returned and
    // nothing is registered.
    TextureID id = slot != nullptr ? *slot : 0;
    if (id == 0 && texture != nullptr)
        id = device.AllocateTextureID();
    if (id != 0)
        RegisterMetalTexture(id, texture);
    return id;
}
