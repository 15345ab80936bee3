#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferKeyGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <functional>
#include <map>

class ContextManagerGLES;
class FramebufferDeviceGLES;

// One colour surface (none when null), the depth surface, mip 0, face -1, slice 0.
GfxRenderTargetSetup MakeRenderTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Which setup MakeSetupPending makes pending again.
enum SetupSlotGLES
{
    kSetupBackBuffer = 0,
    kSetupPending = 1,
    kSetupActive = 2,
};

// One GL context's render targets: framebuffer objects made from setups and cached by key, the setup
// waiting to be bound at the next draw and the one bound, viewport and scissor, load and store actions,
// the back buffer, and framebuffers to drop once surfaces go away (at once here, or when this context
// is current again if they went away in another). Used only on the thread that owns the context.
class FramebufferStateGLES
{
public:
    FramebufferStateGLES(CallLayerGLES& layer, FramebufferDeviceGLES& device);
    FramebufferStateGLES(const FramebufferStateGLES&) = delete;
    FramebufferStateGLES& operator=(const FramebufferStateGLES&) = delete;

    // The back buffer: fresh records made the back-buffer setup, whose framebuffer is the default one.
    void InitBackBuffer(ContextNameGLES defaultFramebuffer, RenderSurfaceGLES** color = nullptr,
                        RenderSurfaceGLES** depth = nullptr);
    void SetBackBufferSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                               ContextNameGLES framebuffer);
    void SetBackBufferSurfacesWithNewFramebuffer(const RenderSurfaceGLES& color,
                                                 const RenderSurfaceGLES& depth);
    // A framebuffer made elsewhere (the platform's display surfaces) stands for the setup from now on.
    void RegisterFramebuffer(const GfxRenderTargetSetup& setup, ContextNameGLES framebuffer);

    ContextNameGLES GetOrCreateFramebuffer(const GfxRenderTargetSetup& setup);
    ContextNameGLES GetFramebufferForColorSurface(RenderSurfaceBase* surface);
    ContextNameGLES GetFramebufferForDepthSurface(RenderSurfaceBase* surface);

    // Leaves the active setup (discarding what its store actions let go) and makes the setup pending.
    void SetRenderTargetSetup(const GfxRenderTargetSetup& setup);
    // Discards now what the active setup's store actions let go, as leaving it would; a resolve does this
    // first, so attachments nobody keeps are not written back around it.
    void ApplyPendingDiscards();
    // With discard, the setup's first colour and its depth surface need not keep their contents.
    void MakeSetupPending(SetupSlotGLES which, bool discard);
    // Binds the pending setup when it still has to be, and applies its load actions.
    void ApplyPendingBinding();
    // Forgets what is bound, so that the next ApplyPendingBinding binds again.
    void InvalidateBinding();
    void SetPendingViewport(const RectInt& rect);
    void SetPendingScissor(const RectInt& rect);

    // Binds the pending setup and clears (kGfxClear* flags) what of it has storage.
    void ClearActiveTarget(uint32_t clearFlags, const float color[4], float depth, int stencil);
    // The surface's contents are no longer needed: discarded when left, not loaded when bound.
    void UpdateSurfaceActions(RenderSurfaceBase* surface);
    // At the end of a frame: the back buffer's depth and stencil need not reach memory.
    void DiscardBackBufferDepth();

    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, ContextManagerGLES& contexts);
    void OnTextureDestroyed(TextureID texture);
    void OnRenderbufferDestroyed(uint32_t renderbuffer);
    // The surface went away while another context was current: drop it from the setups now and its
    // framebuffers when this context is current again.
    void DeferSurfaceDestruction(RenderSurfaceBase* surface);
    void ProcessDeferredDeletions();
    // This context became current again: the back buffer anew, everything bound forgotten.
    void ResetBackBuffer(RenderSurfaceGLES** color = nullptr, RenderSurfaceGLES** depth = nullptr);
    // Forgets the cached framebuffers without GL calls (the context is going away) and releases the copy
    // blit program.
    void ReleaseFramebufferState();

    ContextNameGLES GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    ContextNameGLES GetBoundFramebuffer() const { return m_BoundFramebuffer; }
    ContextNameGLES GetPendingFramebuffer() const { return m_PendingFramebuffer; }
    const GfxRenderTargetSetup& GetActiveSetup() const { return m_ActiveSetup; }
    const GfxRenderTargetSetup& GetPendingSetup() const { return m_PendingSetup; }
    const GfxRenderTargetSetup& GetBackBufferSetup() const { return m_BackBufferSetup; }
    RenderSurfaceGLES* GetBackBufferColor() { return &m_BackBufferColor; }
    RenderSurfaceGLES* GetBackBufferDepth() { return &m_BackBufferDepth; }
    bool IsBindingDirty() const { return m_BindingDirty; }
    // The program that copies between surfaces by drawing, keeping alpha; built on first use.
    BlitProgramGLES& GetCopyBlitProgram() { return m_CopyBlit; }
    // The program that draws a display's rendering target onto its drawable, opaque; built on first use.
    BlitProgramGLES& GetPresentBlitProgram() { return m_PresentBlit; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    size_t GetDeferredDeletionCount() const
    {
        return m_DeferredTextures.size() + m_DeferredRenderbuffers.size();
    }

private:
    typedef std::map<FramebufferKeyGLES, ContextNameGLES, std::less<FramebufferKeyGLES>,
                     stl_allocator<std::pair<const FramebufferKeyGLES, ContextNameGLES>, kMemGfxDevice>>
        FramebufferMap;

    void BindSetup();
    void ApplyViewport();
    void ApplyScissor();
    void AttachSurfaces(const GfxRenderTargetSetup& setup, const FramebufferKeyGLES& key);
    void AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                       uint32_t attachment, uint32_t texture);
    void LabelFramebuffer(ContextNameGLES framebuffer, const GfxRenderTargetSetup& setup,
                          const FramebufferKeyGLES& key);
    void InvalidateAttachments(uint32_t colorMarks, bool depth);
    // Destroys every cached framebuffer whose key matches; true when the draw binding was one of them.
    bool DestroyFramebuffers(const std::function<bool(const FramebufferKeyGLES&)>& matches);
    bool SetupRefersTo(const GfxRenderTargetSetup& setup, const RenderSurfaceBase* surface) const;
    void ResetBackBufferRecords();

    FramebufferMap m_Framebuffers;
    GfxRenderTargetSetup m_BackBufferSetup;

    GfxRenderTargetSetup m_ActiveSetup;
    ContextNameGLES m_BoundFramebuffer = {0, kInvalidNameGLES};
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};

    GfxRenderTargetSetup m_PendingSetup;
    ContextNameGLES m_PendingFramebuffer = {0, kInvalidNameGLES};
    RectInt m_PendingViewport = {0, 0, 0, 0};
    RectInt m_PendingScissor = {0, 0, 0, 0};
    bool m_BindingDirty = true;
    bool m_PendingLostSurface = false;

    CallLayerGLES& m_Layer;
    FramebufferDeviceGLES& m_Device;

    ContextNameGLES m_DefaultFramebuffer = {0, kInvalidNameGLES};
    BlitProgramGLES m_CopyBlit;
    BlitProgramGLES m_PresentBlit;
    RenderSurfaceGLES m_BackBufferColor = {};
    RenderSurfaceGLES m_BackBufferDepth = {};

    // Braces would pick the element-list constructor and start each list with the label's value.
    dynamic_array<uint32_t> m_DeferredTextures = dynamic_array<uint32_t>(kMemGfxDevice);
    dynamic_array<uint32_t> m_DeferredRenderbuffers = dynamic_array<uint32_t>(kMemGfxDevice);
};
