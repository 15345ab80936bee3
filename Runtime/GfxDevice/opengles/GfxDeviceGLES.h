#pragma once

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeStateGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"

#include <cstdint>

class BufferGLES;
class ContextManagerGLES;
class FramebufferStateGLES;
class GlslGpuProgramGLES;
class GpuProgramParameters;

// Where a program wants one of the six per-draw matrices the device sets itself.
struct BuiltinMatrixBindingGLES
{
    bool present = false;
    const struct BuiltinMatrixSlot* slot = nullptr;
    // The constant buffer the matrix lives in, or -1 for a global uniform.
    int constantBufferIndex = -1;
};

// The device that draws through OpenGL ES 2.0 and 3.x on the thread holding the GL context. It owns
// the call layer, the render-state records and one record per native context; operations not yet
// built on GL keep the do-nothing answers of the null operations.
class GfxDeviceGLES : public NullDeviceOperations<GfxThreadableDevice>,
                      public FramebufferDeviceGLES,
                      private DefaultVertexStreamsGLES
{
public:
    explicit GfxDeviceGLES(MemLabelIdentifier label);
    ~GfxDeviceGLES() override;

    bool Init(int level) override;
    void OnRenderThreadAttached() override;
    void SetShadersThreadable(const GpuProgram* const* programs, const GpuProgramParameters* const* params,
                              const uint8_t* const* paramBuffers) override;

    void InvalidateCachedState() override;
    void BeforeNativePluginAccess() override;
    void AfterNativePluginAccess() override;
    int GetNativeApiLevel() override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetInvertProjectionY(bool invert) override;
    void BlendBarrier() override;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override;
    void SetInvertWinding(bool invert) override;
    void SetWorldMatrix(const Matrix4x4f& world) override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;

    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(ShaderType stage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int bufferId, size_t size, const void* data) override;

    // Drawing: vertex declarations, the per-draw work and the draw calls with their statistics.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void BeforeDrawCall() override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             VertexDeclaration* declaration, GfxPrimitiveType topology,
                             ComputeBufferID argsBuffer, uint32_t argsOffset) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int baseVertex) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                         ComputeBufferID args, uint32_t offset) override;

    // Compute (GfxDeviceGLESCompute.cpp).
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        ComputeShaderCB* constantBuffers, unsigned constantBufferCount,
                                        bool preResolved) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param, size_t byteCount,
                           const void* data) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ConstantBufferHandle* out) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(const ComputeShaderKernel& kernel) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args,
                                        uint32_t offset) override;
    intptr_t GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    const ComputeStateGLES& GetComputeState() const { return m_Compute; }
    // A compute buffer a draw program reads or writes, at the parameter's binding with its counter.
    void BindProgramBuffer(ComputeBufferID buffer, const struct BufferParameter& parameter);

    // Skinning on the GPU through transform feedback: pose buffers exist only while the capabilities
    // allow GPU skinning.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    // Waits for the job that computes the pose, uploads it and lets the skin record go.
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info) override;
    // Queues the record's job; the last of the frame draws every queued job.
    void SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, bool lastThisFrame) override;
    // Null until the device has a context.
    class TransformFeedbackSkinningGLES* GetTransformFeedbackSkinning() const { return m_TFSkinning; }

    bool IsPresentAtEndOfFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void SetBackBufferContext(void* surfaceContext) override;

    void SetStereoTarget(int target) override;
    void SetSinglePassStereoMode(int mode) override;
    int GetPendingGpuWork() override;
    void BeginDisplay(int displayIndex) override;
    DynamicVBO* CreateDynamicVBO() override;

    // Textures by id; their GL records live in the texture-id map (GfxDeviceGLESResources.cpp).
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim) override;
    void UnregisterNativeTexture(TextureID texture) override;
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
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, GraphicsFormat format, int mipCount,
                              uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                int count, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                TextureColorSpace colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    void GenerateMips(RenderSurfaceBase* colorSurface) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;

    // Engine buffers over the buffer pool.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    intptr_t GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    intptr_t GetNativeIndexBufferPointer(GfxBuffer* buffer) override;

    // Render-surface storage.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void AliasRenderSurface(RenderSurfaceBase* surface, int textureID) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // The current context's back-buffer records, which its framebuffer state keeps.
    RenderSurfaceHandle GetBackBufferColorSurface() override;
    RenderSurfaceHandle GetBackBufferDepthSurface() override;
    RenderTextureFormat GetDefaultRenderTextureFormat() override;
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() override;

    // Debug names: given to GL where the driver takes labels.
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // Render targets go through the current context's framebuffer state.
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    size_t GetRenderSurfaceRecordSize(bool color) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;

    // Pixels between targets, textures and memory.
    void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void CopyTexture(TextureID src, TextureID dst) override;
    void CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                            int dstMip) override;
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width,
                           int height, TextureID dst, int dstElement, int dstMip, int dstX,
                           int dstY) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, GraphicsFormat format, int width, int height,
                                          int mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                 int dataSize, int rowPitch) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    // What the contexts' framebuffer states ask of the device.
    void ClearWithForcedMasks(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    uint32_t GetTextureName(TextureID texture) override;
    void ApplyDeferredTextureOperations() override;
    void AddPendingMipmapSurface(RenderSurfaceBase* surface) override;
    void RemovePendingMipmapSurface(RenderSurfaceBase* surface) override;
    void OnActiveTargetChanged(int colorCount, bool colorIsPlaceholder, bool depthIsPlaceholder) override;
    void ReleaseSurfaceStorage(RenderSurfaceBase* surface) override;

    // The platform's display buffers as the current context's back buffer: the framebuffer it made holding
    // them is the default framebuffer from now on, and the next draw goes to it.
    void AttachDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);

    // The current context's framebuffers; null before the first context is made current.
    FramebufferStateGLES* GetFramebufferState() const;
    CallLayerGLES& GetCallLayer() { return m_CallLayer; }
    DeviceStateGLES& GetDeviceState() { return m_State; }
    const ConstantBufferSetGLES& GetConstantBuffers() const { return m_ConstantBuffers; }
    ConstantBufferSetGLES& GetConstantBufferSet() { return m_ConstantBuffers; }
    MemoryBarriersGLES& GetMemoryBarriers() { return m_Barriers; }
    ContextManagerGLES* GetContextManager() const { return m_ContextManager; }
    GLContextLevel GetContextLevel() const { return m_Level; }
    const GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    const GpuProgramParameters* GetCurrentParameters() const { return m_CurrentParameters; }
    const BuiltinMatrixBindingGLES& GetBuiltinMatrixBinding(int index) const
    {
        return m_BuiltinMatrices[index];
    }

private:
    RasterOverridesGLES RasterOverrides() const;
    // Every cached GL value forgotten and the default state put back, keeping the engine's scissor.
    void ResetGLState();
    void RebuildBuiltinMatrixBindings();
    // The index of the current parameters' constant buffer with the key (name | size << 16), bound at
    // its binding; -1 when there is none.
    int BindConstantBufferOfKey(uint32_t key);
    int SetConstantBufferBinding(int name, int binding, int size);
    VertexStreamSource GetDefaultVertexStream(int kind, int vertexCount) override;
    void SendBuiltinMatrix(int slot, const Matrix4x4f& matrix);
    void SendChangedBuiltinMatrices();
    // The draw's vertex input, with the first vertex of the range.
    void SpecifyVertexInput(const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                            int streamCount, uint32_t channelMask, uint32_t baseVertex, int vertexCount);
    void CheckGeometryTopology(GfxPrimitiveType topology);
    void MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount);
    // The record of an upload's texture, with a GL name of the target when it had none; null for an id
    // that cannot have one.
    struct TextureRecordGLES* PrepareUploadRecord(TextureID texture, uint32_t target);
    void CountBufferUpload(const GfxBuffer* buffer, size_t bytes);
    void RegisterComputeBuffer(BufferGLES& buffer);
    void UnregisterComputeBuffer(BufferGLES& buffer);
    void ReleaseComputeState();
    // Binding value: a storage-buffer binding, or a texture-buffer unit with bit 31 (sampled) or bit 30
    // (image); written buffers take a new write serial.
    void BindComputeBuffer(ComputeBufferRecordGLES& record, uint32_t binding, bool written);
    void BindComputeCounter(ComputeBufferRecordGLES& record, int32_t binding, int32_t offset);
    void BindComputeResource(ComputeBufferID id, const struct ComputeShaderResource& resource, bool written);
    void BindComputeImage(TextureID texture, uint32_t unit);
    struct TextureRecordGLES* GetTextureBufferView(ComputeBufferRecordGLES& record);
    void BindRandomWriteTargetsForDraw();
    // The GL buffer of a compute buffer that holds indirect arguments; 0 when the id is unknown.
    uint32_t FindIndirectArgumentsBuffer(ComputeBufferID id) const;

    ContextManagerGLES* m_ContextManager = nullptr;
    CallLayerGLES m_CallLayer;
    ConstantBufferSetGLES m_ConstantBuffers;
    DeviceStateGLES m_State;
    MemoryBarriersGLES m_Barriers;
    ComputeStateGLES m_Compute;
    class TransformFeedbackSkinningGLES* m_TFSkinning = nullptr;
    GLContextLevel m_Level = kContextLevelNone;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_ScissorRect = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
    bool m_SRGBWriteRequested = false;

    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    float* m_ValueCache = nullptr;
    BuiltinMatrixBindingGLES m_BuiltinMatrices[6];
    dynamic_array<uint8_t> m_ScratchValues;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    // Surfaces whose mip chains are regenerated once rendering to them ends.
    dynamic_array<RenderSurfaceBase*> m_PendingMipmaps;
};

// The initialised OpenGL ES device, or null; GPU programs are built on it.
GfxDeviceGLES* GetCurrentGfxDeviceGLES();
