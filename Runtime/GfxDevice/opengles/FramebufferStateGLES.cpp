/*
 * Tracks which surfaces a GLES context renders to and turns them into cached framebuffer objects.
 * A new setup is only recorded as pending, with its framebuffer looked up or built; the bind,
 * viewport, scissor and load actions wait until a draw or clear applies the pending binding, which
 * makes that setup the active one. Store-action discards run on the active setup just before it is
 * replaced. The cache is keyed by the surfaces' storage, so entries have to be removed when a
 * texture or renderbuffer dies. Surfaces destroyed while another context is current are queued and
 * handled when the back buffer is reset.
 */
#include "Runtime/GfxDevice/opengles/FramebufferStateGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

#include <algorithm>
#include <cstring>

namespace
{
const GraphicsCapsGLES& CapsGLES()
{
    return GetGraphicsCaps().gles;
}

// The cast is unchecked, so each handle must hold a RenderSurfaceGLES or null; null stays null.
RenderSurfaceGLES* SurfaceOf(const RenderSurfaceHandle& handle)
{
    return static_cast<RenderSurfaceGLES*>(handle.object);
}

// False for null and for placeholder surfaces, which take up a slot in a setup but have nothing to
// attach, clear or label.
bool HasStorage(const RenderSurfaceBase* surface)
{
    return surface != nullptr && !IsPlaceholderSurface(surface);
}

// GPUs whose load actions are met with a clear rather than an invalidation.
bool ClearsForLoadActions()
{
    return CapsGLES().isPowerVR || CapsGLES().isMali;
}

// The whole of the setup's first colour surface (its depth surface when it has no colour).
RectInt FullRect(const GfxRenderTargetSetup& setup)
{
    const RenderSurfaceBase* surface = setup.colorCount > 0 ? setup.color[0].object : nullptr;
    if (surface == nullptr)
        surface = setup.depth.object;
    return surface != nullptr ? RectInt{0, 0, surface->width, surface->height} : RectInt{0, 0, 0, 0};
}

// Closes the gap in place, so later colours move down one attachment: removing B from {A, B, C}
// leaves {A, C, empty} with a count of 2. Writing while reading works because kept never gets
// ahead of i.
void RemoveFromSetup(GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    int kept = 0;
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i].object != surface)
            setup.color[kept++] = setup.color[i];
    }
    for (int i = kept; i < setup.colorCount; ++i)
        setup.color[i] = RenderSurfaceHandle();
    setup.colorCount = kept;
    if (setup.depth.object == surface)
        setup.depth = RenderSurfaceHandle();
}
} // namespace

// A null colour gives a count of 0, which makes a depth-only setup. The face of -1 means none was
// chosen; when a cube map is attached it is clamped to face 0.
GfxRenderTargetSetup MakeRenderTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = RenderSurfaceHandle(depth);
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.depthSlice = 0;
    return setup;
}

FramebufferStateGLES::FramebufferStateGLES(CallLayerGLES& layer, FramebufferDeviceGLES& device)
    : m_Layer(layer), m_Device(device)
{
    // Must come before the copy below, since it fills m_BackBufferSetup. That setup points at the
    // two records inside this object, so the pointers hold only as long as the object stays where
    // it is.
    ResetBackBufferRecords();
    // A context draws to its back buffer until told otherwise.
    m_PendingSetup = m_BackBufferSetup;
}

// The records are overwritten in place, so pointers to them handed out earlier still point at the
// current back buffer. The colorSurface mark is what later tells a colour surface from a depth
// surface when its actions are updated.
void FramebufferStateGLES::ResetBackBufferRecords()
{
    m_BackBufferColor = {};
    m_BackBufferColor.samples = 1;
    m_BackBufferColor.dim = kTexDim2D;
    m_BackBufferColor.colorSurface = 1;
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferDepth = {};
    m_BackBufferDepth.samples = 1;
    m_BackBufferDepth.dim = kTexDim2D;
    m_BackBufferDepth.backBuffer = 1;
    m_BackBufferSetup = MakeRenderTargetSetup(&m_BackBufferColor, &m_BackBufferDepth);
}

void FramebufferStateGLES::InitBackBuffer(ContextNameGLES defaultFramebuffer, RenderSurfaceGLES** color,
                                          RenderSurfaceGLES** depth)
{
    ResetBackBufferRecords();
    m_DefaultFramebuffer = defaultFramebuffer;
    // Registering the context's own framebuffer makes a lookup of the back-buffer setup find it
    // instead of generating a new object.
    RegisterFramebuffer(m_BackBufferSetup, defaultFramebuffer);
    if (color != nullptr)
        *color = &m_BackBufferColor;
    if (depth != nullptr)
        *depth = &m_BackBufferDepth;
}

void FramebufferStateGLES::SetBackBufferSurfaces(const RenderSurfaceGLES& color,
                                                 const RenderSurfaceGLES& depth, ContextNameGLES framebuffer)
{
    // The records are filled before the key is built, because m_BackBufferSetup refers to them by
    // pointer and the key must describe the new surfaces.
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_DefaultFramebuffer = framebuffer;
    RegisterFramebuffer(m_BackBufferSetup, framebuffer);
}

void FramebufferStateGLES::SetBackBufferSurfacesWithNewFramebuffer(const RenderSurfaceGLES& color,
                                                                   const RenderSurfaceGLES& depth)
{
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    // Here the back buffer is drawn through a framebuffer from the cache, so the default
    // framebuffer's name need not be 0.
    m_DefaultFramebuffer = GetOrCreateFramebuffer(m_BackBufferSetup);
}

void FramebufferStateGLES::RegisterFramebuffer(const GfxRenderTargetSetup& setup, ContextNameGLES framebuffer)
{
    // Replaces an entry with an equal key, so registering the same setup again just changes its
    // framebuffer.
    m_Framebuffers[BuildFramebufferKey(setup)] = framebuffer;
}

// Looks the setup up by key and builds a framebuffer only on a miss. Attaching works on the bound
// draw framebuffer, so the new one is bound for that time and the previous binding is put back;
// callers see no change of target.
ContextNameGLES FramebufferStateGLES::GetOrCreateFramebuffer(const GfxRenderTargetSetup& setup)
{
    const FramebufferKeyGLES key = BuildFramebufferKey(setup);
    const auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    const ContextNameGLES framebuffer = m_Layer.GenFramebuffer();
    const ContextNameGLES previous = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
    m_Layer.BindFramebuffer(kFramebufferDraw, framebuffer);
    AttachSurfaces(setup, key);
    LabelFramebuffer(framebuffer, setup, key);
    m_Layer.BindFramebuffer(kFramebufferDraw, previous);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

ContextNameGLES FramebufferStateGLES::GetFramebufferForColorSurface(RenderSurfaceBase* surface)
{
    return GetOrCreateFramebuffer(MakeRenderTargetSetup(surface, nullptr));
}

ContextNameGLES FramebufferStateGLES::GetFramebufferForDepthSurface(RenderSurfaceBase* surface)
{
    return GetOrCreateFramebuffer(MakeRenderTargetSetup(nullptr, surface));
}

// Expects the new framebuffer to be bound for drawing already. Attachments and draw buffers are
// stored in the framebuffer object, so this runs once per cached entry and not on each bind.
void FramebufferStateGLES::AttachSurfaces(const GfxRenderTargetSetup& setup, const FramebufferKeyGLES& key)
{
    EntryPointsGLES& gl = m_Layer.GL();
    const GraphicsCapsGLES& caps = CapsGLES();
    const uint32_t target = caps.framebufferTargetForDrawing;

    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        // A slot without storage is skipped but keeps its index: {A, placeholder, C} attaches A at
        // 0 and C at 2.
        const RenderSurfaceGLES* surface = SurfaceOf(setup.color[i]);
        if (!HasStorage(surface))
            continue;
        const uint32_t attachment = GL_COLOR_ATTACHMENT0 + i;
        const uint32_t texture = surface->textureID != 0 ? m_Device.GetTextureName(surface->textureID) : 0;
        // A surface with neither a usable texture nor a colour format is attached through its
        // renderbuffer instead.
        if (texture != 0 && surface->format != kGraphicsFormatNone)
            AttachTexture(setup, *surface, attachment, texture);
        else
            gl.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->renderbuffer);
    }

    if (key.hasDepth)
    {
        const RenderSurfaceGLES& depth = *SurfaceOf(setup.depth);
        const bool stencilFormat = GraphicsFormatHasStencil(depth.format);
        const uint32_t texture = depth.textureID != 0 ? m_Device.GetTextureName(depth.textureID) : 0;
        if (texture != 0)
        {
            AttachTexture(setup, depth, GL_DEPTH_ATTACHMENT, texture);
            // Three ways to fill the stencil point: detached when the format has no stencil or the
            // driver flag forbids it, a separate stencil renderbuffer when the surface owns one,
            // otherwise the depth texture itself, which then holds both.
            if (!stencilFormat || caps.hasAdrenoNoDepthCubeMaps)
                gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            else if (depth.stencilRenderbuffer != 0)
                gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                             depth.stencilRenderbuffer);
            else
                AttachTexture(setup, depth, GL_STENCIL_ATTACHMENT, texture);
        }
        else
        {
            gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.renderbuffer);
            // Same choice for renderbuffers: 0 leaves stencil empty, a separate buffer comes
            // first, and a packed format attaches the depth renderbuffer a second time.
            const uint32_t stencil = !stencilFormat                   ? 0
                                     : depth.stencilRenderbuffer != 0 ? depth.stencilRenderbuffer
                                                                      : depth.renderbuffer;
            gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }

    if (key.colorCount == 0)
    {
        // Some desktop drivers refuse a framebuffer without colour unless told it draws nowhere.
        if (caps.hasES2CompatibilityQuirk)
        {
            const uint32_t none = GL_NONE;
            m_Layer.SetDrawBuffers(1, &none);
        }
    }
    else if (caps.hasMultipleRenderTargets)
    {
        // Each entry must line up with its attachment index, so skipped slots become GL_NONE: {A,
        // placeholder, C} gives attachment 0, GL_NONE, attachment 2.
        uint32_t buffers[kMaxColorRenderTargets];
        for (uint32_t i = 0; i < key.colorCount; ++i)
            buffers[i] = HasStorage(setup.color[i].object) ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        m_Layer.SetDrawBuffers(static_cast<int>(key.colorCount), buffers);
    }
}

// Chooses the GL attach call by the texture's dimension. The mip level, cube face and slice come
// from the setup, while the sample count and view count come from the surface. Used for colour,
// depth and stencil points alike.
void FramebufferStateGLES::AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                                         uint32_t attachment, uint32_t texture)
{
    EntryPointsGLES& gl = m_Layer.GL();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t target = caps.gles.framebufferTargetForDrawing;

    int level = setup.mipLevel;
    if (level != 0 && !caps.gles.hasRenderToMipLevels)
    {
        LogReport(kLogModeWarning, 0,
                  "Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // A slice of -1 asks for all layers at once, which needs glFramebufferTexture; without that
    // entry point one face or one slice is attached.
    const bool layered = setup.depthSlice == -1 && gl.glFramebufferTexture != nullptr;

    switch (surface.dim)
    {
    case kTexDimCUBE:
        if (layered)
            gl.glFramebufferTexture(target, attachment, texture, level);
        else
        {
            // The face is added to the +X enum, so it has to stay within 0 to 5; an unset face of
            // -1 becomes 0.
            const int face = std::clamp(setup.cubemapFace, 0, 5);
            gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, texture,
                                      level);
        }
        return;
    case kTexDim2DArray:
        // Multiview is tested ahead of the layered path because both use slice -1. An array that
        // fails this test is handled like a 3D texture below.
        if (setup.depthSlice == -1 && (surface.flags & kSurfaceMultiview) != 0 && caps.gles.hasMultiview)
        {
            // Attaches views 0 up to surface.depth, so an array of depth 2 renders two views in
            // one pass. The multisampled call is used only for more than one sample and when the
            // driver exports it.
            const auto attachMultiview = [&](uint32_t point)
            {
                if (surface.samples > 1 && gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr)
                    gl.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture, level,
                                                                   surface.samples, 0, surface.depth);
                else
                    gl.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture, level, 0,
                                                        surface.depth);
            };
            attachMultiview(attachment);
            // A stencil attach is followed by one at the combined depth-stencil point, so both
            // aspects name the same views.
            if (attachment == GL_STENCIL_ATTACHMENT)
                attachMultiview(GL_DEPTH_STENCIL_ATTACHMENT);
            return;
        }
        [[fallthrough]];
    case kTexDim3D:
    case kTexDimCubeArray:
        if (layered)
            gl.glFramebufferTexture(target, attachment, texture, level);
        else
        {
            // All slices where GL cannot attach them all: the first, as a cube gets its first face.
            const int slice = setup.depthSlice < 0 ? 0 : setup.depthSlice;
            gl.glFramebufferTextureLayer(target, attachment, texture, level, slice);
        }
        return;
    default:
        // Renders multisampled into a single-sample texture, with the driver resolving on its own,
        // so no separate resolve blit is needed.
        if (surface.samples > 1 && caps.hasMultiSampleRenderToTexture)
            gl.glFramebufferTexture2DMultisampleEXT(target, attachment, GL_TEXTURE_2D, texture, level,
                                                    surface.samples);
        else
            gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, level);
        return;
    }
}

// Names the framebuffer after its surfaces, but only when all those with storage carry the same
// label. Two surfaces labelled "Shadow" name it "Shadow"; "Shadow" beside "ShadowDepth" differ in
// length, and the framebuffer stays unnamed.
void FramebufferStateGLES::LabelFramebuffer(ContextNameGLES framebuffer, const GfxRenderTargetSetup& setup,
                                            const FramebufferKeyGLES& key)
{
    if (!CapsGLES().hasDebugLabel)
        return;
    enum
    {
        kLabelTexture = 7,
        kLabelRenderbuffer = 8,
        kLabelFramebuffer = 9,
        kLabelSize = 128,
    };
    char common[kLabelSize] = {};
    // -1 means no surface has been compared yet, which differs from 0, an empty label that later
    // labels must match.
    int commonLength = -1;
    // Returns false only on a mismatch. Surfaces without storage return true, so they neither set
    // the common label nor prevent it.
    const auto sameLabel = [&](const RenderSurfaceGLES* surface)
    {
        if (!HasStorage(surface))
            return true;
        char label[kLabelSize] = {};
        int length = 0;
        const uint32_t texture = surface->textureID != 0 ? m_Device.GetTextureName(surface->textureID) : 0;
        if (texture != 0)
            m_Layer.GetObjectLabel(kLabelTexture, texture, kLabelSize, &length, label);
        else if (surface->renderbuffer != 0)
            m_Layer.GetObjectLabel(kLabelRenderbuffer, surface->renderbuffer, kLabelSize, &length, label);
        // Keeps the reported length inside the 128-byte buffers before it is used as a copy size.
        length = std::clamp(length, 0, kLabelSize - 1);
        if (commonLength < 0)
        {
            std::memcpy(common, label, static_cast<size_t>(length));
            commonLength = length;
            return true;
        }
        return length == commonLength && std::memcmp(common, label, static_cast<size_t>(length)) == 0;
    };
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        if (!sameLabel(SurfaceOf(setup.color[i])))
            return;
    }
    if (key.hasDepth && !sameLabel(SurfaceOf(setup.depth)))
        return;
    // The extension takes 0 for a terminated label and refuses a negative length.
    if (commonLength > 0)
        m_Layer.SetObjectLabel(kLabelFramebuffer, framebuffer.name, commonLength, common);
}

// Records the new target without binding it. The viewport and scissor are reset to the whole
// target here, so a caller that wants a smaller area must set it after this call.
void FramebufferStateGLES::SetRenderTargetSetup(const GfxRenderTargetSetup& setup)
{
    // Has to run first: invalidation acts on the framebuffer still bound and on the surfaces of
    // the setup being left.
    ApplyPendingDiscards();
    m_PendingSetup = setup;
    m_BindingDirty = true;
    m_PendingViewport = FullRect(setup);
    m_PendingScissor = m_PendingViewport;
    m_PendingFramebuffer = GetOrCreateFramebuffer(m_PendingSetup);
}

// Collects the surfaces marked for discard and invalidates them in one call. Bit i stands for
// colour attachment i, so discarding colours 0 and 2 gives 5. Each store action goes back to keep,
// so a discard takes effect once.
void FramebufferStateGLES::ApplyPendingDiscards()
{
    uint32_t colorMarks = 0;
    for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = m_ActiveSetup.color[i].object;
        if (surface != nullptr && surface->storeAction == kSurfaceStoreDiscard)
        {
            surface->storeAction = kSurfaceStoreKeep;
            colorMarks |= 1u << i;
        }
    }
    bool depthMarked = false;
    RenderSurfaceBase* depth = m_ActiveSetup.depth.object;
    if (depth != nullptr && depth->storeAction == kSurfaceStoreDiscard)
    {
        depth->storeAction = kSurfaceStoreKeep;
        depthMarked = true;
    }
    if (colorMarks != 0 || depthMarked)
        InvalidateAttachments(colorMarks, depthMarked);
}

// Makes one of the three known setups pending again, even the one already pending, which forces a
// fresh bind.
void FramebufferStateGLES::MakeSetupPending(SetupSlotGLES which, bool discard)
{
    GfxRenderTargetSetup setup = which == kSetupBackBuffer ? m_BackBufferSetup
                                 : which == kSetupPending  ? m_PendingSetup
                                                           : m_ActiveSetup;
    // The copied setup still points at the shared surfaces, so this marks the surfaces themselves,
    // and the mark is used up at the next bind. Only the first colour and the depth are marked;
    // further colours keep their load actions.
    if (discard)
    {
        if (setup.color[0].object != nullptr)
            setup.color[0].object->loadAction = kSurfaceLoadDontCare;
        if (setup.depth.object != nullptr)
            setup.depth.object->loadAction = kSurfaceLoadDontCare;
    }
    SetRenderTargetSetup(setup);
}

// Does the bind itself but leaves the dirty flag and the load actions alone; ApplyPendingBinding
// handles those. The viewport and scissor follow the active setup being replaced, so both always
// belong to the same target.
void FramebufferStateGLES::BindSetup()
{
    m_ActiveSetup = m_PendingSetup;
    m_BoundFramebuffer = m_PendingFramebuffer;
    m_Layer.BindFramebuffer(kFramebufferDraw, m_BoundFramebuffer);
    ApplyViewport();
    ApplyScissor();
    const RenderSurfaceBase* first = m_ActiveSetup.colorCount > 0 ? m_ActiveSetup.color[0].object : nullptr;
    // The last two arguments are true when there is no real colour or depth to render into,
    // whether the slot is empty or holds a placeholder.
    m_Device.OnActiveTargetChanged(m_ActiveSetup.colorCount, !HasStorage(first),
                                   !HasStorage(m_ActiveSetup.depth.object));
}

// m_Viewport mirrors what GL was last given, so an equal rectangle costs no call. Code that
// changes the GL viewport elsewhere must call InvalidateBinding, or the new value may be skipped
// here.
void FramebufferStateGLES::ApplyViewport()
{
    if (m_PendingViewport == m_Viewport)
        return;
    m_Viewport = m_PendingViewport;
    m_Layer.GL().glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
}

void FramebufferStateGLES::ApplyScissor()
{
    if (m_PendingScissor == m_Scissor)
        return;
    m_Scissor = m_PendingScissor;
    m_Layer.GL().glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
}

// Turns the pending setup into the active one and carries out its load actions. It returns at once
// when nothing changed, so it can be called ahead of each draw or clear.
void FramebufferStateGLES::ApplyPendingBinding()
{
    if (!m_BindingDirty)
        return;
    BindSetup();
    // Cleared before the load actions run: they may clear through the device, which must not bind again.
    m_BindingDirty = false;
    m_Device.ApplyDeferredTextureOperations();

    bool depthDontCare = false;
    if (RenderSurfaceBase* depth = m_ActiveSetup.depth.object)
    {
        depthDontCare = depth->loadAction == kSurfaceLoadDontCare;
        // Load actions are reset to keep once read; otherwise binding the same surface again would
        // drop what was just rendered.
        depth->loadAction = kSurfaceLoadKeep;
    }
    uint32_t colorMarks = 0;
    for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = m_ActiveSetup.color[i].object;
        if (surface == nullptr)
            continue;
        if (surface->loadAction == kSurfaceLoadDontCare)
            colorMarks |= 1u << i;
        surface->loadAction = kSurfaceLoadKeep;
        const uint32_t autoMips = kSurfaceMipmaps | kSurfaceAutoGenerateMips;
        // Both flags are needed: a surface that has mipmaps but does not generate them itself is
        // not queued.
        if ((surface->flags & autoMips) == autoMips)
            m_Device.AddPendingMipmapSurface(surface);
    }

    // Adreno invalidates, PowerVR and Mali clear, and other GPUs do nothing, so there the old
    // contents may stay visible.
    if (CapsGLES().isAdreno)
    {
        if (colorMarks != 0 || depthDontCare)
            InvalidateAttachments(colorMarks, depthDontCare);
    }
    else if (ClearsForLoadActions())
    {
        // Tile-based GPUs load what is not cleared: a clear is the cheap way to drop old contents.
        uint32_t flags = 0;
        if (colorMarks != 0)
            flags |= kGfxClearColor;
        // Depth and stencil are dropped together, as one load action covers both.
        if (depthDontCare)
            flags |= kGfxClearDepth | kGfxClearStencil;
        static const float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (flags != 0)
            m_Device.ClearWithForcedMasks(flags, kOpaqueBlack, 1.0f, 0);
    }
}

// For use after GL state was changed behind this object's back. The bound framebuffer is read
// again from the layer, and the zero rectangles make the next non-empty viewport and scissor
// differ, so they are sent to GL.
void FramebufferStateGLES::InvalidateBinding()
{
    m_BindingDirty = true;
    m_BoundFramebuffer = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
    m_Viewport = {0, 0, 0, 0};
    m_Scissor = {0, 0, 0, 0};
}

void FramebufferStateGLES::SetPendingViewport(const RectInt& rect)
{
    m_PendingViewport = rect;
    // While a bind is outstanding the rectangle is only stored, because the old target is still
    // bound; BindSetup sends it later.
    if (!m_BindingDirty)
        ApplyViewport();
}

void FramebufferStateGLES::SetPendingScissor(const RectInt& rect)
{
    m_PendingScissor = rect;
    if (!m_BindingDirty)
        ApplyScissor();
}

// Tells the driver that the marked contents are no longer needed. It acts on the bound
// framebuffer, so m_BoundFramebuffer must agree with GL. Without driver support it does nothing,
// which is harmless because invalidation is only a hint.
void FramebufferStateGLES::InvalidateAttachments(uint32_t colorMarks, bool depth)
{
    EntryPointsGLES& gl = m_Layer.GL();
    if (!CapsGLES().hasFramebufferInvalidate || gl.glInvalidateFramebuffer == nullptr)
        return;
    // GL names the buffers of framebuffer 0 differently: GL_COLOR, GL_DEPTH and GL_STENCIL instead
    // of attachment points.
    const bool isDefault = m_BoundFramebuffer.name == 0;
    // Room for each colour plus depth and stencil, the most the code below can add.
    GLenum attachments[kMaxColorRenderTargets + 2];
    GLsizei count = 0;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        if ((colorMarks & (1u << i)) != 0)
            attachments[count++] = isDefault ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
    }
    if (depth)
    {
        const RenderSurfaceGLES* bound = SurfaceOf(m_ActiveSetup.depth);
        if (!isDefault)
        {
            attachments[count++] = GL_DEPTH_ATTACHMENT;
            attachments[count++] = GL_STENCIL_ATTACHMENT;
        }
        else if (bound != nullptr && GraphicsFormatHasDepth(bound->format))
        {
            attachments[count++] = GL_DEPTH;
            attachments[count++] = GL_STENCIL;
        }
    }
    if (count > 0)
        gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// Binds whatever is pending, then reduces the request to the buffers the target has, so a stencil
// clear on a depth-only surface is dropped. With nothing left, no clear is issued.
void FramebufferStateGLES::ClearActiveTarget(uint32_t clearFlags, const float color[4], float depth,
                                             int stencil)
{
    if (ClearsForLoadActions() && m_BindingDirty)
    {
        // A clear of the whole target replaces the load action's clear.
        RenderSurfaceBase* first = m_PendingSetup.colorCount > 0 ? m_PendingSetup.color[0].object : nullptr;
        const RectInt& view = m_PendingViewport;
        // The pending viewport must cover the first colour exactly: on a 1024x1024 target, (0, 0,
        // 1024, 1024) qualifies, while a width of 512 leaves the load actions as they were.
        if (first != nullptr && view.x == 0 && view.y == 0 && view.width == first->width &&
            view.height == first->height)
        {
            first->loadAction = kSurfaceLoadKeep;
            if (m_PendingSetup.depth.object != nullptr)
                m_PendingSetup.depth.object->loadAction = kSurfaceLoadKeep;
        }
    }
    // The active setup read below is only current after this call.
    ApplyPendingBinding();

    const RenderSurfaceBase* first = m_ActiveSetup.colorCount > 0 ? m_ActiveSetup.color[0].object : nullptr;
    const RenderSurfaceGLES* depthSurface = SurfaceOf(m_ActiveSetup.depth);
    uint32_t flags = 0;
    if ((clearFlags & kGfxClearColor) != 0 && HasStorage(first))
        flags |= kGfxClearColor;
    if (HasStorage(depthSurface))
    {
        if ((clearFlags & kGfxClearDepth) != 0)
            flags |= kGfxClearDepth;
        // Either the surface's own mark or its format is enough to count as having stencil.
        const bool hasStencil =
            depthSurface->depthHasStencil != 0 || GraphicsFormatHasStencil(depthSurface->format);
        if ((clearFlags & kGfxClearStencil) != 0 && hasStencil)
            flags |= kGfxClearStencil;
    }
    if (flags != 0)
        m_Device.ClearWithForcedMasks(flags, color, depth, stencil);
}

// Marks the surface's contents as not needed. The load action takes effect at its next bind; the
// store action is set to discard only when the surface is in the active setup, since
// ApplyPendingDiscards looks nowhere else. The surface must not be null.
void FramebufferStateGLES::UpdateSurfaceActions(RenderSurfaceBase* surface)
{
    bool bound = false;
    if (surface->colorSurface != 0)
    {
        for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
            bound = bound || m_ActiveSetup.color[i].object == surface;
    }
    else
        bound = m_ActiveSetup.depth.object == surface;
    surface->storeAction =
        CapsGLES().hasFramebufferInvalidate && bound ? kSurfaceStoreDiscard : kSurfaceStoreKeep;
    surface->loadAction = kSurfaceLoadDontCare;
}

void FramebufferStateGLES::DiscardBackBufferDepth()
{
    // Without the comparison, the depth of whatever other framebuffer is bound would be thrown
    // away.
    if (CapsGLES().hasFramebufferInvalidate && m_BoundFramebuffer == m_DefaultFramebuffer)
        InvalidateAttachments(0, true);
}

// Removes each cached framebuffer whose key the predicate accepts and returns whether the one
// bound for drawing was among them. Makes GL calls, so the owning context has to be current.
bool FramebufferStateGLES::DestroyFramebuffers(const std::function<bool(const FramebufferKeyGLES&)>& matches)
{
    EntryPointsGLES& gl = m_Layer.GL();
    const uint32_t target = CapsGLES().framebufferTargetForDrawing;
    const ContextNameGLES draw = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
    bool destroyedAny = false;
    bool destroyedDraw = false;
    for (auto entry = m_Framebuffers.begin(); entry != m_Framebuffers.end();)
    {
        if (!matches(entry->first))
        {
            ++entry;
            continue;
        }
        // The key is a reference into the map entry, so it may be used only until the erase below.
        const FramebufferKeyGLES& key = entry->first;
        ContextNameGLES framebuffer = entry->second;
        destroyedAny = true;
        destroyedDraw = destroyedDraw || framebuffer == draw;
        // Framebuffer 0 has no attachments of ours to take off.
        if (framebuffer.name != 0)
        {
            // Attachments can be taken off only while the framebuffer is bound, so this loop
            // changes the draw binding as it goes.
            m_Layer.BindFramebuffer(kFramebufferDraw, framebuffer);
            for (uint32_t i = 0; i < key.colorCount; ++i)
                gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            if (key.hasDepth)
            {
                gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
        }
        m_Layer.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
        entry = m_Framebuffers.erase(entry);
    }
    if (destroyedAny)
    {
        // The earlier binding is restored only if it still exists; otherwise the layer's current
        // binding stands and is read back below.
        if (!destroyedDraw)
            m_Layer.BindFramebuffer(kFramebufferDraw, draw);
        m_BoundFramebuffer = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
    }
    return destroyedDraw;
}

// Compares surface pointers, not storage. A null surface matches a setup without depth, so callers
// should pass a real one.
bool FramebufferStateGLES::SetupRefersTo(const GfxRenderTargetSetup& setup,
                                         const RenderSurfaceBase* surface) const
{
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i].object == surface)
            return true;
    }
    return setup.depth.object == surface;
}

// The order matters: other contexts are told first, framebuffers are removed while the surface's
// names can still be read, setups stop using it next, and the storage is released last.
void FramebufferStateGLES::OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, ContextManagerGLES& contexts)
{
    contexts.NotifySurfaceDestroyed(surface);
    m_Device.RemovePendingMipmapSurface(surface);
    const auto* storage = static_cast<const RenderSurfaceGLES*>(surface);
    DestroyFramebuffers(
        [storage](const FramebufferKeyGLES& key)
        { return key.RefersTo(storage->textureID, storage->renderbuffer, storage->stencilRenderbuffer); });
    if (SetupRefersTo(m_PendingSetup, surface))
    {
        LogReport(kLogModeError, 0,
                  "RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetRenderTargetSetup(m_BackBufferSetup);
    }
    else if (SetupRefersTo(m_ActiveSetup, surface))
        BindSetup();
    m_Device.ReleaseSurfaceStorage(surface);
}

void FramebufferStateGLES::OnTextureDestroyed(TextureID texture)
{
    if (texture == 0)
        return;
    // Only the texture ID is given; the zeros stand for no renderbuffer, and so the 0 check above
    // is needed.
    DestroyFramebuffers([texture](const FramebufferKeyGLES& key) { return key.RefersTo(texture, 0, 0); });
}

void FramebufferStateGLES::OnRenderbufferDestroyed(uint32_t renderbuffer)
{
    if (renderbuffer == 0)
        return;
    // The bare name does not say whether it was colour, depth or separate stencil storage, so it
    // is passed in both renderbuffer places.
    DestroyFramebuffers([renderbuffer](const FramebufferKeyGLES& key)
                        { return key.RefersTo(0, renderbuffer, renderbuffer); });
}

// Called for a surface destroyed while this context is not current, so it makes no GL call. It
// takes the surface out of both setups and copies its names, as the surface itself may be gone
// when they are processed.
void FramebufferStateGLES::DeferSurfaceDestruction(RenderSurfaceBase* surface)
{
    // Its framebuffer goes when this context is current again; the pending setup must not bind it then.
    m_PendingLostSurface = m_PendingLostSurface || SetupRefersTo(m_PendingSetup, surface);
    RemoveFromSetup(m_PendingSetup, surface);
    RemoveFromSetup(m_ActiveSetup, surface);
    const auto* storage = static_cast<const RenderSurfaceGLES*>(surface);
    if (storage->textureID != 0)
        m_DeferredTextures.push_back(storage->textureID);
    for (uint32_t renderbuffer : {storage->renderbuffer, storage->stencilRenderbuffer})
    {
        if (renderbuffer != 0)
            m_DeferredRenderbuffers.push_back(renderbuffer);
    }
}

// Removes the framebuffers that used the queued storage. The lists are emptied afterwards, so each
// name is handled once.
void FramebufferStateGLES::ProcessDeferredDeletions()
{
    for (uint32_t texture : m_DeferredTextures)
        OnTextureDestroyed(texture);
    for (uint32_t renderbuffer : m_DeferredRenderbuffers)
        OnRenderbufferDestroyed(renderbuffer);
    m_DeferredTextures.clear();
    m_DeferredRenderbuffers.clear();
}

// Brings this state back in line with a context that has just become usable again: new back-buffer
// records, a forced rebind, a valid pending setup and then the queued deletions.
void FramebufferStateGLES::ResetBackBuffer(RenderSurfaceGLES** color, RenderSurfaceGLES** depth)
{
    InitBackBuffer(m_DefaultFramebuffer, color, depth);
    m_BindingDirty = true;
    m_BoundFramebuffer = m_Layer.GetBoundFramebuffer(kFramebufferDraw);
    m_Viewport = {0, 0, 0, 0};
    m_Scissor = {0, 0, 0, 0};
    // The back-buffer records were made anew: a pending back buffer takes the framebuffer they map to. A
    // pending setup that lost a surface in another context falls back to the back buffer.
    if (m_PendingLostSurface || SetupRefersTo(m_PendingSetup, &m_BackBufferColor) ||
        SetupRefersTo(m_PendingSetup, &m_BackBufferDepth))
        SetRenderTargetSetup(m_BackBufferSetup);
    m_PendingLostSurface = false;
    // Runs last, after a pending setup that lost a surface has moved to the back buffer, so its
    // old framebuffer is no longer the one waiting to be bound.
    ProcessDeferredDeletions();
}

// Empties the cache without a GL delete per framebuffer, then releases the two blit programs
// through the layer.
void FramebufferStateGLES::ReleaseFramebufferState()
{
    m_Framebuffers.clear();
    ReleaseBlitProgram(m_Layer, m_CopyBlit);
    ReleaseBlitProgram(m_Layer, m_PresentBlit);
}
