// Render targets become Metal passes lazily: setting targets only records them, and the first clear or
// draw opens the pass with the clear on its load actions.

#include "Platform/Metal/MetalCommands.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include <algorithm>

namespace
{
// Surface flag bits of automatic mip generation.
const uint32_t kAutoMipFlags = 0x2 | 0x80;

// An explicit clear wins over the surface's own wish, even over 2. Without it, 1 clears, 2 leaves
// the old contents undefined and other values load them.
uint32_t LoadAction(bool clear, uint8_t surfaceLoad)
{
    if (clear || surfaceLoad == 1)
        return mtl::kLoadActionClear;
    return surfaceLoad == 2 ? mtl::kLoadActionDontCare : mtl::kLoadActionLoad;
}

// Level clamped to the texture's levels; the face or slice by the surface's kind.
void SetSliceAndLevel(const RenderSurfaceBase* surface, const mtl::Texture* texture,
                      const GfxRenderTargetSetup& setup, mtl::RenderPassAttachmentDescriptor* attachment)
{
    // A null texture counts as one level, which forces level 0. With 5 levels, a mipLevel of 7
    // becomes 4 and -1 becomes 0.
    const int levels = texture != nullptr ? int(texture->mipmapLevelCount()) : 1;
    attachment->level = size_t(std::min(std::max(setup.mipLevel, 0), std::max(levels - 1, 0)));
    attachment->slice = 0;
    attachment->depthPlane = 0;
    // A volume picks its layer through depthPlane, arrays and cubes through slice. The face is
    // held to 0..5, but depthSlice has no upper bound here, so the caller must keep it in range.
    if (surface->dim == kTexDim3D)
        attachment->depthPlane = size_t(std::max(setup.depthSlice, 0));
    else if (surface->dim == kTexDim2DArray)
        attachment->slice = size_t(std::max(setup.depthSlice, 0));
    else if (surface->dim == kTexDimCUBE)
        attachment->slice = size_t(std::min(std::max(setup.cubemapFace, 0), 5));
}
} // namespace

// The pass rectangles need no flip, because a full-height rectangle is its own mirror image. The
// size is that of the mip level: 1024x512 at level 2 gives 256x128. mipLevel must not be negative,
// since it is a shift count.
void GfxDeviceMetal::SetFullViewport(const RenderSurfaceBase* surface, int mipLevel)
{
    const int width = surface != nullptr ? surface->width >> mipLevel : 0;
    const int height = surface != nullptr ? surface->height >> mipLevel : 0;
    m_Viewport = RectInt{0, 0, width, height};
    m_Scissor = m_Viewport;
    m_PassViewport = m_Viewport;
    m_PassScissor = m_Viewport;
}

// Closes the pass on the old targets and records the new ones. Setting the same targets again
// returns early and leaves an open pass running.
void GfxDeviceMetal::ApplyRenderTargets(const GfxRenderTargetSetup& setup)
{
    // The face and slice count too: another face of the same cube is another target.
    bool same =
        setup.depth.object == m_ActiveTargets.depth.object &&
        setup.colorCount == m_ActiveTargets.colorCount && setup.mipLevel == m_ActiveTargets.mipLevel &&
        setup.cubemapFace == m_ActiveTargets.cubemapFace && setup.depthSlice == m_ActiveTargets.depthSlice;
    for (int i = 0; i < kMaxColorRenderTargets && same; ++i)
        same = setup.color[i].object == m_ActiveTargets.color[i].object;
    if (same)
        return;
    m_CurrentFormatId = -1;
    m_Stats.GetDraw().renderTextureChanges += 1;

    // Older GPUs lose a multisampled target's contents once it is no longer bound at the same place.
    if (!GetGraphicsCaps().metal.hasFamily3Features)
    {
        // A surface that moves to another color slot counts as unbound. Zeroing its word drops
        // kMetalSurfaceWordSingleSample, so the next pass on it attaches the multisampled texture
        // again.
        for (int i = 0; i < m_ActiveTargets.colorCount && i < kMaxColorRenderTargets; ++i)
        {
            RenderSurfaceBase* old = m_ActiveTargets.color[i].object;
            if (old != nullptr && old->samples > 1 && setup.color[i].object != old)
                SetMetalSurfaceFlagsWord(static_cast<RenderSurfaceMetal*>(old), 0);
        }
        RenderSurfaceBase* depth = m_ActiveTargets.depth.object;
        if (depth != nullptr && depth->samples > 1 && setup.depth.object != depth)
            SetMetalSurfaceFlagsWord(static_cast<RenderSurfaceMetal*>(depth), 0);
    }
    EndMetalRenderPass();
    // Must follow EndMetalRenderPass, which resets m_ActiveTargets to the back buffer when it
    // closes a pass and would overwrite the new setup.
    m_ActiveTargets = setup;
    SetFullViewport(setup.colorCount > 0 ? setup.color[0].object : setup.depth.object,
                    std::max(setup.mipLevel, 0));
}

// Works from m_ActiveTargets, so it has to run before ResetActiveTargetsToBackBuffer replaces
// them. The render encoder must already be ended, because a Metal command buffer takes one open
// encoder at a time.
void GfxDeviceMetal::GenerateAutomaticMips()
{
    if (m_Commands.commandBuffer == nullptr)
        return;
    for (int i = 0; i < m_ActiveTargets.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        const RenderSurfaceBase* surface = m_ActiveTargets.color[i].object;
        if (surface == nullptr || (surface->flags & kAutoMipFlags) != kAutoMipFlags)
            continue;
        mtl::Texture* texture = static_cast<const RenderSurfaceMetal*>(surface)->texture;
        if (texture == nullptr)
            continue;
        mtl::AutoreleasePool pool;
        mtl::BlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
        if (blit == nullptr)
            continue;
        blit->generateMipmapsForTexture(texture);
        blit->endEncoding();
    }
}

void GfxDeviceMetal::EndMetalRenderPass()
{
    // With nothing open, the recorded targets stay in place; resetting them here would lose a
    // setup that has not been drawn to yet.
    if (!m_RenderPassOpen && m_Commands.renderEncoder == nullptr)
        return;
    EndEncoders();
    ResetActiveTargetsToBackBuffer();
    m_RenderPassOpen = false;
}

// After a pass ends, later draws go to the screen until other targets are set. The viewport and
// scissor rectangles are reset too, so a caller's earlier ones do not survive the pass.
void GfxDeviceMetal::ResetActiveTargetsToBackBuffer()
{
    m_ActiveTargets = GfxRenderTargetSetup();
    m_ActiveTargets.color[0] = RenderSurfaceHandle(m_BackBufferColor);
    m_ActiveTargets.depth = RenderSurfaceHandle(m_BackBufferDepth);
    m_ActiveTargets.colorCount = 1;
    SetFullViewport(m_BackBufferColor, 0);
    m_CurrentFormatId = -1;
}

// Opens the pass without asking for a clear. The values still matter for a surface whose own load
// action is 1: its depth is then cleared to 1.0 - 1.0 = 0.0, the far end of reversed depth. The
// result can be null.
mtl::RenderCommandEncoder* GfxDeviceMetal::EnsureRenderEncoder()
{
    if (m_Commands.renderEncoder != nullptr)
        return m_Commands.renderEncoder;
    return BeginMetalRenderPass(0, ColorRGBA{0, 0, 0, 0}, 0, 1.0f);
}

// Builds the descriptor from m_ActiveTargets and opens an encoder that m_Commands keeps. The
// result is null without a command buffer, a descriptor, a texture to attach or an encoder.
mtl::RenderCommandEncoder* GfxDeviceMetal::BeginMetalRenderPass(uint32_t clearFlags, const ColorRGBA& color,
                                                                int stencil, float depth)
{
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    if (m_Commands.commandBuffer == nullptr)
        return nullptr;
    const GraphicsCapsMetal& caps = GetGraphicsCaps().metal;
    mtl::AutoreleasePool pool;
    mtl::RenderPassDescriptor* pass =
        NewMetalDescriptor<mtl::RenderPassDescriptor>(kMetalRenderPassDescriptorClass);
    if (pass == nullptr)
        return nullptr;
    pass->autorelease();
    bool any = false;
    for (int i = 0; i < m_ActiveTargets.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        const RenderSurfaceBase* surface = m_ActiveTargets.color[i].object;
        if (surface == nullptr)
            continue;
        const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
        const MetalColorTextures textures = GetMetalColorTextures(surface);
        mtl::Texture* texture = textures.texture;
        mtl::Texture* resolve = textures.resolve;
        // Without store-and-resolve, a surface marked single-sample is drawn straight into its
        // resolve texture. Clearing resolve keeps the store action below from asking for a
        // resolve.
        if (resolve != nullptr && (metal->flagsWord & kMetalSurfaceWordSingleSample) != 0 &&
            !caps.hasStoreAndResolve)
        {
            texture = resolve;
            resolve = nullptr;
        }
        if (texture == nullptr)
            continue;
        mtl::RenderPassColorAttachmentDescriptor* attachment = pass->colorAttachment(i);
        attachment->setTexture(texture);
        SetSliceAndLevel(surface, texture, m_ActiveTargets, attachment);
        attachment->clearColor = mtl::ClearColor{color.r, color.g, color.b, color.a};
        attachment->loadAction = LoadAction((clearFlags & kGfxClearColor) != 0, surface->loadAction);
        // A store action of 1 wins even when there is a resolve texture. Otherwise
        // store-and-resolve keeps the samples for a later pass to load, while a plain resolve
        // keeps the resolved copy and drops the samples.
        if (surface->storeAction == 1)
            attachment->storeAction = mtl::kStoreActionDontCare;
        else if (resolve != nullptr)
            attachment->storeAction = caps.hasStoreAndResolve ? mtl::kStoreActionStoreAndMultisampleResolve
                                                              : mtl::kStoreActionMultisampleResolve;
        else
            attachment->storeAction = mtl::kStoreActionStore;
        attachment->setResolveTexture(resolve);
        any = true;
    }

    if (RenderSurfaceBase* surface = m_ActiveTargets.depth.object)
    {
        RenderDepthSurfaceMetal* metal = static_cast<RenderDepthSurfaceMetal*>(surface);
        const bool singleSampleOnly =
            (metal->flagsWord & kMetalSurfaceWordSingleSample) != 0 && !caps.hasStoreAndResolve;
        if (surface->samples > 1)
        {
            if (singleSampleOnly && metal->singleSampleDepth == nullptr)
                CreateSingleSampleDepthTextures(*this, metal, metal->depthFormat);
            // Multisampled depth is never stored.
            surface->storeAction = 1;
        }
        // Computed after the branch above, so that a surface with 4 samples already has its store
        // action forced to 1. Depth and stencil share the result.
        const uint32_t store = surface->storeAction == 1 ? mtl::kStoreActionDontCare : mtl::kStoreActionStore;
        if (metal->texture != nullptr)
        {
            mtl::Texture* texture = singleSampleOnly && metal->singleSampleDepth != nullptr
                                        ? metal->singleSampleDepth
                                        : metal->texture;
            mtl::RenderPassDepthAttachmentDescriptor* attachment = pass->depthAttachment();
            attachment->setTexture(texture);
            SetSliceAndLevel(surface, texture, m_ActiveTargets, attachment);
            // Depth is stored reversed.
            attachment->clearDepth = 1.0 - double(depth);
            attachment->loadAction = LoadAction((clearFlags & kGfxClearDepth) != 0, surface->loadAction);
            attachment->storeAction = store;
            // Replaces the discard chosen above for multisampled depth: the samples are still
            // dropped, but their resolved depth is kept in singleSampleDepth.
            if (metal->singleSampleDepth != nullptr &&
                (metal->flagsWord & kMetalSurfaceWordSingleSample) == 0 && caps.hasFamily3Features &&
                !caps.hasStoreAndResolve)
            {
                attachment->storeAction = mtl::kStoreActionMultisampleResolve;
                attachment->setResolveTexture(metal->singleSampleDepth);
            }
            any = true;
        }
        if (metal->secondTexture != nullptr)
        {
            mtl::Texture* texture = singleSampleOnly && metal->singleSampleStencil != nullptr
                                        ? metal->singleSampleStencil
                                        : metal->secondTexture;
            mtl::RenderPassStencilAttachmentDescriptor* attachment = pass->stencilAttachment();
            attachment->setTexture(texture);
            SetSliceAndLevel(surface, texture, m_ActiveTargets, attachment);
            attachment->clearStencil = uint32_t(stencil);
            attachment->loadAction = LoadAction((clearFlags & kGfxClearStencil) != 0, surface->loadAction);
            attachment->storeAction = store;
            if (metal->singleSampleStencil != nullptr && singleSampleOnly && caps.hasFamily3Features)
                attachment->loadAction = mtl::kLoadActionClear;
            any = true;
        }
    }
    // Returns before the load actions are spent and before the compute encoder is ended, so a call
    // with nothing to attach disturbs neither.
    if (!any)
        return nullptr;
    // A surface's load action is spent on the pass that took it: the next pass on it keeps what this one
    // drew (else the frame's later passes on the screen would clear it again).
    for (int i = 0; i < m_ActiveTargets.colorCount && i < kMaxColorRenderTargets; ++i)
        if (RenderSurfaceBase* surface = m_ActiveTargets.color[i].object)
            surface->loadAction = 0;
    if (RenderSurfaceBase* surface = m_ActiveTargets.depth.object)
        surface->loadAction = 0;

    // Metal refuses a render encoder while another encoder is open on the same command buffer.
    if (m_Commands.computeEncoder != nullptr)
    {
        m_Commands.computeEncoder->endEncoding();
        mtl::Clear(m_Commands.computeEncoder);
    }
    // The descriptor and the encoder are autoreleased under the pool above, so m_Commands needs
    // its own references for them to outlive this function.
    mtl::Assign(m_Commands.passDescriptor, pass);
    mtl::RenderCommandEncoder* encoder = m_Commands.commandBuffer->renderCommandEncoderWithDescriptor(pass);
    mtl::Assign(m_Commands.renderEncoder, encoder);
    if (encoder == nullptr)
        return nullptr;
    // A new encoder inherits no bindings or state from the previous one, so textures, cached state
    // and rectangles are all renewed. ApplyViewportAndScissor reads m_Commands.renderEncoder,
    // which is why that is assigned first.
    RebindMetalTextures(m_Device, m_TextureBinding, encoder);
    InvalidateCachedState();
    m_RenderPassOpen = true;
    ApplyViewportAndScissor();
    return encoder;
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (m_Commands.renderEncoder == nullptr)
        return;
    ApplyPassViewport();
    if (m_ScissorEnabled)
        ApplyPassScissor();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    // With no pass open, the clear becomes a load action and costs no draw. Load actions apply at
    // the start of a pass, so inside one the clear has to be drawn. Stencil and depth change
    // places in this call; swapped arguments would still compile.
    if (m_Commands.renderEncoder == nullptr)
        BeginMetalRenderPass(clearFlags, color, stencil, depth);
    else
        ClearByDrawing(clearFlags, color);
}
