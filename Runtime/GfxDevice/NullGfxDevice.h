/*
 * Fills in the back-end half of a graphics device with overrides that need no GPU. The template
 * derives from the base it is given and inherits its constructors, so one set of bodies serves
 * both the plain and the threadable device. Those bodies are compiled once, in the .cpp file, and
 * the extern declarations below the template keep including files from generating them again.
 * NullGfxDevice is the concrete class on the plain base.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

// The operations every back end must supply, each doing nothing and answering nothing (the device is
// always valid), over either device base: the null device is made of them, and so can a threadable
// device be where only the base behaviour matters.
template <class Base>
class NullDeviceOperations : public Base
{
public:
    using Base::Base;

    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    // The four Create calls answer null for every description, so two different states cannot be
    // told apart by their pointers.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    // A save and restore around a pass writes back false, whatever was set before it.
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override;
    void SetInvertWinding(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    // The sheet is neither read nor kept, so it need not outlive the call.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(ShaderType stage) override;
    // Forwards to a hook instead of doing nothing, so callers must still call it for each
    // sub-program they give up.
    void DestroySubProgram(ShaderLab::SubProgram* subProgram) override;
    // The initial data is not read or copied, and null is the normal answer here: callers must not
    // take it for running out of memory.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) override;
    // The handle comes by non-const reference but keeps its value.
    void DiscardContents(RenderSurfaceHandle& handle) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    // The bytes to set aside for one surface record; the flag makes no difference here.
    size_t GetRenderSurfaceRecordSize(bool color) override;
    // Success means only that the record may be used: no pixels stand behind it, and the format is
    // not checked.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // The uploads ignore pointer, size and format alike, so wrong arguments pass unnoticed on this
    // device and show up only on a real one.
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                         int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                         TextureUsageMode usage, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip, int x, int y,
                                int width, int height, GraphicsFormat format,
                                TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                         int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    bool IsPresentAtEndOfFrame() override;
    // BeginFrame and EndFrame set and clear the base's m_InsideFrame, so they must be called in
    // pairs even though nothing is drawn.
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void RecreateResources() override;
    // Makes a new object at each call and keeps no pointer to it; the one the base holds goes in
    // ReleaseDynamicVBO.
    DynamicVBO* CreateDynamicVBO() override;
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override;
};

// A file that uses the template with some third base finds no bodies here and fails at link time.
extern template class NullDeviceOperations<GfxDevice>;
extern template class NullDeviceOperations<GfxThreadableDevice>;

// The device of headless runs: frames begin, end and present, nothing is drawn.
class NullGfxDevice : public NullDeviceOperations<GfxDevice>
{
public:
    // Announces the device to native plugins, so constructing one has effects outside the object.
    NullGfxDevice();
    // Announces the shutdown, then releases the resources and the dynamic VBO.
    ~NullGfxDevice() override;

    void SetShadersMainThread(const ShaderLab::SubProgram* const* programs, const ShaderPropertySheet* props,
                              const ShaderPropertySheet* globals) override;
};
