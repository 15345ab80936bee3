// Texture copies (by blit, or by drawing where the formats differ), mip generation, resolves, discards,
// surface flags and labels of the Metal device.

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <algorithm>

namespace
{
// A copy's two textures (the destination possibly a view) and what the copy loops over.
struct TexturePair
{
    mtl::Texture* source = nullptr;
    mtl::Texture* destination = nullptr;
    // The pair owns this view and the destructor releases it. Once a view is made, destination
    // points to it too, so destination must not be used after the pair has gone out of scope.
    mtl::Texture* view = nullptr;
    size_t slices = 1;
    size_t levels = 1;
    size_t block = 1;
    bool sameFormat = true;
    bool valid = false;

    ~TexturePair() { mtl::Release(view); }
};

// Fills the pair for CopyPair. On each early return valid is still false, which the caller must
// test before using anything else in the pair. It also chooses the copy method: sameFormat stays
// true for equal formats and for a destination seen through a view, and turns false only where the
// copy has to be drawn.
void MakePair(TextureID sourceId, TextureID destinationId, bool forceView, TexturePair& pair)
{
    pair.source = GetMetalTexture(sourceId);
    pair.destination = GetMetalTexture(destinationId);
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    const mtl::TextureType type = pair.source->textureType();
    // A cube counts as six slices, one per face, and an array as its length; other types copy one
    // slice.
    pair.slices = type == mtl::kTextureType1DArray || type == mtl::kTextureType2DArray ? pair.source->arrayLength()
                  : type == mtl::kTextureTypeCube                                      ? 6
                                                                                       : 1;
    pair.levels = pair.source->mipmapLevelCount();
    if (pair.source->pixelFormat() != pair.destination->pixelFormat())
    {
        // Formats the copy program cannot draw into, and region copies, go through a view in the source's format.
        if (!IsUncompressedColorPixelFormat(pair.destination->pixelFormat()) || forceView)
        {
            // The view covers all levels and slices of the destination, so level and slice numbers
            // mean the same on the view as on the texture itself. A cube's range has to be spelled
            // out as 6, because its arrayLength does not count the faces.
            if (GetGraphicsCaps().metal.hasTextureViewsWithTypeLevelsSlices)
                pair.view = pair.destination->newTextureView(
                    pair.source->pixelFormat(), pair.destination->textureType(),
                    mtl::Range{0, pair.destination->mipmapLevelCount()},
                    mtl::Range{0, pair.destination->textureType() == mtl::kTextureTypeCube ? 6
                                                                                           : pair.destination->arrayLength()});
            else
                pair.view = pair.destination->newTextureViewWithPixelFormat(pair.source->pixelFormat());
            // Without the view a blit between the two formats is not possible, so the pair stays
            // invalid and the copy is dropped.
            if (pair.view == nullptr)
                return;
            pair.destination = pair.view;
        }
        else
            pair.sameFormat = false;
    }
    // At least 1, as CopyPair uses it as the smallest width and height of a copy.
    pair.block = size_t(std::max(MetalPixelFormatBlockWidth(pair.source->pixelFormat()), 1));
    pair.valid = true;
}
} // namespace

// Common end of the three copy calls below. Zero in args.slices or args.levels stands for the
// source's full count, and zero in args.width for whole levels. Nothing is encoded when a texture,
// the view or the command buffer is missing.
void GfxDeviceMetal::CopyPair(const TexturePairArgs& args)
{
    TexturePair pair;
    MakePair(args.source, args.destination, args.forceView, pair);
    if (!pair.valid)
        return;
    // Metal allows one open encoder per command buffer, so whatever pass is running must end
    // before the blit encoder can be made.
    EndEncoders();
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    if (m_Commands.commandBuffer == nullptr)
        return;
    const size_t slices = args.slices != 0 ? args.slices : pair.slices;
    const size_t levels = args.levels != 0 ? args.levels : pair.levels;
    mtl::AutoreleasePool pool;
    if (pair.sameFormat)
    {
        mtl::BlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
        if (blit == nullptr)
            return;
        for (size_t s = 0; s < slices; ++s)
            for (size_t i = 0; i < levels; ++i)
            {
                // Whole levels shrink with the source level: a 256 x 128 texture at level 2 copies
                // 64 x 32. A region keeps the width and height it was given, since these are
                // already in texels of the chosen level. Sizes below one block are raised to it:
                // with a block of 4, an 8 wide texture at level 2 gives 2 and copies 4.
                const size_t level = args.sourceLevel + i;
                const size_t width = args.width != 0 ? args.width : pair.source->width();
                const size_t height = args.height != 0 ? args.height : pair.source->height();
                const size_t depth = args.width != 0 ? 1 : pair.source->depth();
                const mtl::Size size = {std::max(width >> (args.width != 0 ? 0 : level), pair.block),
                                        std::max(height >> (args.width != 0 ? 0 : level), pair.block),
                                        std::max<size_t>(depth >> level, 1)};
                // The origins belong to the first level copied and halve with each further one.
                // CopyTextureRegion asks for a single level, so i is 0 there and its origins pass
                // unchanged.
                blit->copyFromTexture(pair.source, args.sourceSlice + s, level,
                                      mtl::Origin{args.sourceX >> i, args.sourceY >> i, 0}, size, pair.destination,
                                      args.destinationSlice + s, args.destinationLevel + i,
                                      mtl::Origin{args.destinationX >> i, args.destinationY >> i, 0});
            }
        // An encoder has to be ended before another can be opened on the command buffer or the
        // buffer is committed.
        blit->endEncoding();
        return;
    }
    // Different formats: drawn with the final blit's program, one slice and level at a time.
    MetalFinalBlit& finalBlit = GetMetalFinalBlit();
    // Blit is given slices and levels but no origin or size, so a region must not get here.
    // CopyTextureRegion ensures this with forceView: differing formats then either get a view or
    // leave the pair invalid.
    if (!finalBlit.Prepare(pair.destination))
        return;
    for (size_t s = 0; s < slices; ++s)
        for (size_t i = 0; i < levels; ++i)
            finalBlit.Blit(*this, pair.source, int(args.sourceSlice + s), int(args.sourceLevel + i),
                           int(args.destinationSlice + s), int(args.destinationLevel + i));
}

// Sets just the two textures and leaves the counts, origins and size at the defaults of
// TexturePairArgs.
void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    TexturePairArgs args;
    args.source = source;
    args.destination = destination;
    CopyPair(args);
}

// Copies one level of one slice or cube face. Negative element and mip numbers are clamped to 0
// before the conversion to size_t, which would otherwise turn -1 into a huge index.
void GfxDeviceMetal::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination,
                                        int destinationElement, int destinationMip)
{
    TexturePairArgs args;
    args.source = source;
    args.destination = destination;
    args.sourceSlice = size_t(std::max(sourceElement, 0));
    args.sourceLevel = size_t(std::max(sourceMip, 0));
    args.destinationSlice = size_t(std::max(destinationElement, 0));
    args.destinationLevel = size_t(std::max(destinationMip, 0));
    args.slices = 1;
    args.levels = 1;
    CopyPair(args);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY,
                                       int width, int height, TextureID destination, int destinationElement,
                                       int destinationMip, int destinationX, int destinationY)
{
    // An empty rectangle has to stop here, because CopyPair reads a zero width or height as the
    // size of the whole texture.
    if (width <= 0 || height <= 0)
        return;
    TexturePairArgs args;
    args.source = source;
    args.destination = destination;
    // Keeps the copy on the blit path, the one that honours origins and sizes, even when the
    // formats differ.
    args.forceView = true;
    args.sourceSlice = size_t(std::max(sourceElement, 0));
    args.sourceLevel = size_t(std::max(sourceMip, 0));
    args.destinationSlice = size_t(std::max(destinationElement, 0));
    args.destinationLevel = size_t(std::max(destinationMip, 0));
    args.sourceX = size_t(std::max(sourceX, 0));
    args.sourceY = size_t(std::max(sourceY, 0));
    args.destinationX = size_t(std::max(destinationX, 0));
    args.destinationY = size_t(std::max(destinationY, 0));
    args.width = size_t(width);
    args.height = size_t(height);
    args.slices = 1;
    args.levels = 1;
    CopyPair(args);
}

// Does nothing for a surface without the mip flag or without a texture. The levels are filled by
// the GPU when the command buffer runs, not by the time this returns.
void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    const uint32_t kMipFlag = 0x2;
    if (surface == nullptr || (surface->flags & kMipFlag) == 0)
        return;
    mtl::Texture* texture = static_cast<RenderSurfaceMetal*>(surface)->texture;
    if (texture == nullptr)
        return;
    EndEncoders();
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    if (m_Commands.commandBuffer == nullptr)
        return;
    mtl::AutoreleasePool pool;
    if (mtl::BlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder())
    {
        blit->generateMipmapsForTexture(texture);
        blit->endEncoding();
    }
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // The resolve itself rides on the pass's store action: the destination only takes the resolved texture.
    RenderSurfaceMetal* from = static_cast<RenderSurfaceMetal*>(source.object);
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination.object);
    // Without a second texture there is no resolved image to hand over, and a surface resolved to
    // itself already has it.
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr || from == to)
        return;
    // Both records refer to the same texture from here on; no pixels are copied.
    mtl::Assign(to->texture, from->secondTexture);
    // The ID must follow the swap, or lookups through GetMetalTexture would still find the texture
    // that was replaced. Zero means the surface has no ID.
    if (to->textureID != 0)
        RegisterMetalTexture(to->textureID, to->texture);
}

// Encodes no GPU work; it only changes the load action kept in the surface record.
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& handle)
{
    if (handle.object != nullptr)
        handle.object->loadAction = 2;
}

void GfxDeviceMetal::SetRenderSurfaceOption(RenderSurfaceHandle handle, int option)
{
    if (handle.object != nullptr)
        SetMetalSurfaceFlagsWord(static_cast<RenderSurfaceMetal*>(handle.object), uint32_t(option));
}

void GfxDeviceMetal::CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    AliasMetalSurface(static_cast<RenderSurfaceMetal*>(dst), static_cast<const RenderSurfaceMetal*>(src));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (mtl::Texture* metal = GetMetalTexture(texture))
        metal->setLabel(name);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (surface == nullptr || MetalSurfaceHasNoTextures(surface))
        return;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    for (mtl::Texture* texture : {metal->texture, metal->secondTexture})
        if (texture != nullptr)
            texture->setLabel(name);
    // Only a surface that is not a colour surface may be cast to the depth type, which has two
    // more textures to label.
    if (surface->colorSurface == 0)
    {
        RenderDepthSurfaceMetal* depth = static_cast<RenderDepthSurfaceMetal*>(surface);
        for (mtl::Texture* texture : {depth->singleSampleDepth, depth->singleSampleStencil})
            if (texture != nullptr)
                texture->setLabel(name);
    }
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // Form 2 marks the programs that are GpuProgramMetal, so it must be tested before the cast.
    // DestroyGpuProgram relies on the same mark.
    if (program != nullptr && program->m_ProgramForm == 2)
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}
