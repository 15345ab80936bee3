/*
 * Defines the abstract device that rendering code draws through, the state snapshot it can save
 * and restore, and the scope helpers that put matrices and frames back. Setters record matrices,
 * render target indices and built-in shader values in the base object, and dirty flags tell a back
 * end what to upload before it draws. Non-virtual helpers hold the checks and caches that devices
 * share and reach the back end through virtual operations, as SetRenderTargets does with
 * ApplyRenderTargets. Several operations work only in order: a frame is begun before it is ended,
 * a buffer write is opened before it is closed, and jobs are waited for before their output is
 * drawn.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/VersionedSlotAllocator.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/ImageReference.h"

#include <atomic>
#include <cstdint>

// Sizes of the built-in shader value block.
enum
{
    // These counts size the live arrays in GfxDevice and their copies in GfxDeviceState, so both
    // change together. Valid indices are 0 to 113 for vectors, 0 to 18 for matrices and 0 to 22
    // for textures.
    kBuiltinVectorCount = 114,
    kBuiltinMatrixCount = 19,
    kBuiltinTextureCount = 23,
};

// Indices of the built-in values the base itself writes.
enum
{
    // Each index must stay below its count above: the highest vector index here is 112 of 114, the
    // highest matrix index 14 of 19. The accessors index the arrays without a range check, so a
    // wrong value reads or writes outside the block.
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorStereoScaleOffset = 112,
    kBuiltinMatrixProjection = 0,
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
    kBuiltinMatrixGUIClipTexture = 14,
};

// Bits of the matrix-change flags a back end reads before a draw.
enum
{
    // Separate bits, so both changes can be pending at once: a new view and a new projection
    // together give 1 | 2 = 3. A further flag would have to take the next free bit, 4.
    kMatrixChangedView = 1,
    kMatrixChangedProjection = 2,
};

// Four packed floats, 16 bytes, with no constructor. A local declared without an initializer holds
// indeterminate values, so fill all four components before passing it to SetBuiltinVector.
struct BuiltinVector
{
    float x, y, z, w;
};

// A texture value of the property sheets: the texture id and four words the sheets give meaning.
struct BuiltinTextureValue
{
    TextureID textureID;
    int32_t words[4];
};

// Only declared here, because the device holds just pointers to these two types. Their layout can
// change without touching the code that includes this header, but that code cannot look inside
// them.
struct ImmediateModeState;
struct GeometryJobTable;

// What SaveBuiltinState copies: the built-in block, the matrices and the cached render settings.
struct GfxDeviceState
{
    // The members follow the device's own fields from m_BuiltinsDirty to m_StateDirty, one for one
    // and in the same order. A field added to that run of the device needs a partner here, and the
    // save and restore code must handle it, or it will silently keep its later value after a
    // restore. Statistics, stencil reference bits, matrix-change flags and the back buffer
    // pointers have no place in the snapshot.
    bool builtinsDirty;
    // The vectors alone take 114 * 16 = 1824 bytes, and matrices and textures add to that, so pass
    // the structure by reference and avoid needless copies.
    BuiltinVector vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureValue textures[kBuiltinTextureCount];
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    // Travels with worldViewMatrix. Restoring the matrix without its flag could make a stale
    // product look current, or have a good one computed again.
    bool worldViewDirty;
    // The frame flag is part of the snapshot too, so a state saved inside a frame and restored
    // outside it would change what IsInsideFrame reports.
    bool insideFrame;
    int32_t activeRenderTargetMip;
    int32_t activeRenderTargetFace;
    int32_t activeRenderTargetSlice;
    int32_t singlePassStereoMode;
    int32_t stereoEyeMask;
    bool invertProjectionY;
    bool userBackfaceMode;
    int32_t forceCullMode;
    float globalDepthBias;
    float globalSlopeDepthBias;
    Vector2f stereoScale;
    Vector2f stereoOffset;
    bool stateDirty;
};

// How many devices have been destroyed so far. Caches of objects a device made (vertex declarations kept
// per vertex format) compare it with the count they were filled under, so none outlives its device.
uint32_t GetGfxDeviceDestroyCount();

// The one interface every rendering subsystem draws through. The operations keep one order (the
// command stream and the threaded client call them by position); those without a body here are what
// every concrete device supplies.
class GfxThreadableDevice;

// Cannot be copied, since it holds raw pointers to buffers, the immediate-mode state and the
// dynamic VBO, and two objects would then refer to the same resources. CopyStateFrom is the way to
// carry state from one device to another. Inserting, removing or reordering a virtual function
// shifts the position of every one after it, so the callers that go by position must change in the
// same step.
class GfxDevice
{
public:
    explicit GfxDevice(MemLabelIdentifier label);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Life and plug-in access (0-5)
    virtual ~GfxDevice();
    // The numbers in the group headings count the destructor twice, as the Itanium C++ ABI gives a
    // virtual destructor two table entries. It therefore takes 0 and 1, this function is 2, and
    // the five declarations of the group fill 0 to 5.
    virtual void InvalidateCachedState();
    // Goes in a pair with AfterNativePluginAccess around plug-in code. A plug-in may call the
    // graphics API directly, after which state the device has cached may no longer match what the
    // API really has bound.
    virtual void BeforeNativePluginAccess();
    virtual void AfterNativePluginAccess();
    virtual int GetNativeApiLevel();

    // Settings (6-12)
    virtual void SetActiveGraphicsTier(int tier);
    virtual void SetRendererLevel(int level);
    virtual void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionY(bool invert);
    virtual void BlendBarrier();
    virtual int GetParallelJobCount(int itemCount);
    virtual int GetMinItemsPerJob();

    // Pipeline state objects (13-27)
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetGlobalStencilRefBits(int bits);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool invert) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() = 0;

    // Transforms (28-39)
    virtual void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& world);
    virtual void SetViewMatrix(const Matrix4x4f& view);
    virtual void SetProjectionMatrix(const Matrix4x4f& projection);
    virtual void UpdateViewProjectionMatrix();
    // The matrix getters return references, not copies. To restore a matrix later, store it by
    // value, as the scope classes at the end of this header do; a kept reference may show the new
    // matrix after the next setter call.
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix();
    virtual const Matrix4x4f& GetViewMatrix();
    virtual const Matrix4x4f& GetProjectionMatrix();
    virtual const Matrix4x4f& GetDeviceProjectionMatrix();
    // Works in place on m, with no return value, so pass a copy when the unconverted projection is
    // still needed. Depth convention and vertical flip come in as arguments, which lets a caller
    // ask for a conversion other than the device's current one.
    virtual void CalculateDeviceProjection(Matrix4x4f& m, bool apiUsesMinusOneToOneDepth, bool invertY);
    virtual void SetInvertWinding(bool invert) = 0;

    // Viewport and scissor (40-45)
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() = 0;
    virtual RectInt GetScissorRect() = 0;

    // Shader resources and programs (46-56)
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) = 0;
    virtual void SetShaderStageResources(ShaderType stage, int count, void* const* items);
    virtual void SetTextureParams(TextureID texture, const GfxTextureParams& params) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const SharedShaderProperties& properties);
    virtual GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const core::string& source,
                                         CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(const ShaderLab::SubProgram* const* programs,
                                      const ShaderPropertySheet* props,
                                      const ShaderPropertySheet* globals) = 0;
    virtual bool IsShaderActive(ShaderType stage) = 0;
    virtual void DestroySubProgram(ShaderLab::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void UpdateConstantBuffer(int bufferId, size_t size, const void* data);

    // Buffers and drawing from buffers (57-64)
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) = 0;
    // Opens a write of size bytes at offset and returns the memory to fill. The pointer is for use
    // only until the matching EndBufferWrite, which takes the number of bytes really written; this
    // can be less than the size asked for here.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             uint32_t channelMask);
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                     int streamCount, VertexDeclaration* declaration,
                                     GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                     uint32_t argsOffset);

    // Geometry jobs and dynamic batching (65-76)
    virtual void ScheduleGeometryJobs(GeometryJobFunc func, const GeometryJobInstruction* jobs,
                                      uint32_t count);
    // The jobs fill a dynamic VBO chunk while the caller goes on, and outChunk tells the caller
    // which chunk it is. The chunk is not complete when this returns: SyncPendingDynamicVBOJob has
    // to wait for the jobs and close the chunk before it can be drawn.
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc,
                                                GeometryJobCleanupFunc cleanup,
                                                GeometryJobFenceFunc onScheduled, void* jobBlock,
                                                uint32_t count, GfxPrimitiveType topology,
                                                DynamicVBOChunkHandle* outChunk);
    virtual void SyncGeometryJob(uint32_t jobId);
    virtual void SyncAllGeometryJobs();
    virtual void SyncFrameJobFences();
    // Opens a batch that AddToDynamicBatch fills and EndDynamicBatch closes. The vertex and index
    // counts are given up front, before any geometry arrives, so they have to cover the sum of
    // everything added afterwards. Two meshes of 24 vertices and 36 indices, for example, need 48
    // and 72.
    virtual void BeginDynamicBatch(uint32_t channelMask, uint32_t vertexChannels, uint32_t stride,
                                   VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                   GfxPrimitiveType topology);
    // Indices are 16 bits wide, so one can name vertices 0 to 65535 and no more.
    virtual void AddToDynamicBatch(const Matrix4x4f& matrix, const VertexStreams& streams,
                                   uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, uint32_t transformType, uint32_t channels);
    virtual void EndDynamicBatch(uint32_t transformType);
    virtual void AddSetPassCallStat();
    virtual void ReleaseSharedRenderData(ThreadSharedData* data);
    virtual void ReleaseSharedTextureData(ThreadSharedData* data);
    virtual void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg);

    // GPU skinning (77-80)
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info);
    virtual void SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info,
                           GPUSkinPoseBuffer* pose, GfxBuffer* destination, bool lastThisFrame);

    // Render surfaces and targets (81-112)
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height,
                                                         int samples, int depth, TextureDimension dim,
                                                         GraphicsFormat format, uint32_t createFlags);
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                         int samples, int depth, TextureDimension dim,
                                                         DepthBufferFormat format, uint32_t createFlags);
    // The handle is taken by reference, so the device can change the caller's variable. Other
    // copies of the same handle are not reached by this and must not be used after the surface is
    // gone.
    virtual void DestroyRenderSurface(RenderSurfaceHandle& handle);
    virtual void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    virtual void DiscardContents(RenderSurfaceHandle& handle) = 0;
    virtual void IgnoreNextUnresolveOnAllSurfaces();
    virtual void IgnoreNextUnresolve(RenderSurfaceBase* surface);
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual int GetActiveRenderTargetCount() = 0;
    // No capacity is passed for colors, so the caller's array must have room for every active
    // colour target; GetActiveRenderTargetCount gives that number.
    virtual int GetActiveRenderTargets(RenderSurfaceHandle* colors, RenderSurfaceHandle* depth);
    virtual int GetActiveRenderSurfaceWidth();
    virtual int GetActiveRenderSurfaceHeight();
    virtual bool IsActiveRenderSurfaceBackBuffer();
    virtual RenderSurfaceHandle GetBackBufferColorSurface();
    virtual RenderSurfaceHandle GetBackBufferDepthSurface();
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Surface records are handled through RenderSurfaceBase pointers, while a back end may keep
    // more data in its own record type. Code that allocates or copies a record therefore needs the
    // size from here, asked for separately for colour and depth, since sizeof(RenderSurfaceBase)
    // would cut off the back end's part.
    virtual size_t GetRenderSurfaceRecordSize(bool color) = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    // Fills in a record that already exists and reports success as a bool. On false the record has
    // no usable surface behind it and should not be handed out as one.
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) = 0;
    virtual void SetColorSurfaceInUse(RenderSurfaceBase* surface, bool inUse);
    virtual void SetDepthSurfaceInUse(RenderSurfaceBase* surface, bool inUse);
    virtual void PrepareColorSurfaceForReuse(RenderSurfaceBase* surface, int clearFlags, int discard,
                                             bool clear, float value);
    virtual void PrepareDepthSurfaceForReuse(RenderSurfaceBase* surface, bool stencil, int clearFlags,
                                             int discard, bool clear, float value);
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src);
    virtual void AliasRenderSurface(RenderSurfaceBase* surface, int textureID);
    virtual bool IsRenderTargetSizeSupported(int width, int height);
    virtual void SetRenderSurfaceOption(RenderSurfaceHandle handle, int option);

    // Textures (113-129)
    virtual TextureID AllocateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                 int width, int height, GraphicsFormat format, int mipCount,
                                 uint32_t uploadFlags, TextureUsageMode usage,
                                 TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip, int x,
                                        int y, int width, int height, GraphicsFormat format,
                                        TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                   int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                   TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                 int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                      int height, int depth, GraphicsFormat format, int mipCount,
                                      uint32_t uploadFlags, TextureColorSpace colorSpace);
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                        int count, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace);
    virtual void GenerateMips(RenderSurfaceBase* colorSurface);
    virtual void CopyTexture(TextureID src, TextureID dst);
    virtual void CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                                    int dstMip);
    virtual void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width,
                                   int height, TextureID dst, int dstElement, int dstMip, int dstX, int dstY);
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, GraphicsFormat format, int width,
                                                  int height, int mipCount);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                         const uint8_t* data, int dataSize, int rowPitch);

    // Frame, presentation and device health (130-146)
    virtual bool IsPresentAtEndOfFrame() = 0;
    virtual void OnEndOfFrameCallbacks();
    // A frame opened here must be closed with EndFrame on every path. DeviceFrameScope does this
    // for code with several returns and also copes with a frame that is already open.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameWithSync(int syncInterval);
    virtual void HandleDynamicVBOFrame(uint32_t frameIndex);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState();
    virtual void OnMainThreadIdle();
    virtual void Flush();
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence();
    virtual uint32_t GetNextCPUFence();
    // Expects a fence number obtained from this same device; numbers from another device have no
    // meaning here.
    virtual void WaitOnCPUFence(uint32_t fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    // Immediate mode (147-153)
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    // Opens a primitive that ImmediateEnd closes; the vertices are given one at a time between the
    // two.
    virtual void ImmediateBegin(GfxPrimitiveType topology, int channelMask);
    virtual void ImmediateEnd();

    // Read-back and per-draw hooks (154-159)
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                       int width, int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall();
    virtual void SetBackBufferContext(void* surfaceContext);

    // Statistics (160-167)
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    // There is one saved copy, m_SavedStats, so saves do not nest: a second SaveStats before
    // RestoreStats replaces what the first one kept.
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias);

    // Debug names and markers (168-173)
    virtual void SetTextureName(TextureID texture, const char* name);
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);
    virtual void SetDrawSourceMarker(int kind);
    virtual void OnComputeDispatch(int instanceId, const ComputeShaderKernel* kernel, int x, int y, int z);

    // Native access and device information (174-183)
    virtual void RecreateResources() = 0;
    virtual void WakeRenderThread();
    virtual RenderTextureFormat GetDefaultRenderTextureFormat();
    virtual RenderTextureFormat GetDefaultHDRRenderTextureFormat();
    virtual void* GetNativeDevice();
    virtual intptr_t GetNativeTexturePointer(TextureID texture);
    virtual intptr_t GetNativeVertexBufferPointer(GfxBuffer* buffer);
    virtual intptr_t GetNativeIndexBufferPointer(GfxBuffer* buffer);
    virtual intptr_t GetNativeComputeBufferPointer(ComputeBufferID buffer);
    virtual RenderSurfaceBase* ResolveRenderSurfaceHandle(RenderSurfaceBase* surface);

    // Native plug-in events (184-187)
    virtual void IssueNativePluginEventAndData(NativePluginEventAndDataFunc callback, int eventId, void* data,
                                               size_t dataSize);
    virtual void IssueNativePluginCustomEvent(NativePluginEventAndDataFunc callback, void* data);
    virtual void SendNativePluginsEvent(void* eventData);
    virtual void IssueNativePluginEvent(NativePluginEventFunc callback, int eventId);

    // Compute (188-212)
    virtual ComputeBufferID AllocateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID buffer);
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset);
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset);
    virtual void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value);
    virtual void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset);
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasRandomWriteTargets();
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize);
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                ComputeShaderCB* constantBuffers,
                                                unsigned constantBufferCount, bool preResolved);
    // Both arrays belong to the caller and need count entries: sizes is read, and out receives one
    // handle for each buffer.
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                              ConstantBufferHandle* out);
    virtual void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers);
    virtual void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param,
                                   size_t byteCount, const void* data);
    // The arrays run in parallel, with entry i of each describing buffer i. The mask has 32 bits,
    // one for each buffer, so at most 32 buffers can be marked in one call; a mask of 5, binary
    // 101, marks buffers 0 and 2.
    virtual void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers,
                                              uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                              const uint32_t* offsets, const int* bindPoints);
    virtual void UpdateComputeResources(const ComputeShaderKernel& kernel);
    virtual void BeginComputePass(ComputeProgramHandle& program);
    virtual void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z);
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args,
                                                uint32_t offset);
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount);
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset);
    virtual void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                         int instanceCount, int baseVertex);
    virtual void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                 ComputeBufferID args, uint32_t offset);

    // Stereo and displays (213-220)
    virtual void SetStereoTarget(int target);
    virtual void SetSinglePassStereoMode(int mode);
    virtual void SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset);
    virtual void ForwardToStereoManager(uint32_t a, uint32_t b);
    virtual bool IsRenderThreadCapable();
    virtual uint64_t GetFrameIdentifier();
    virtual int GetPendingGpuWork();
    virtual void BeginDisplay(int displayIndex);

    // Upload manager, housekeeping and state copy (221-233)
    virtual void AsyncResourceUploadStep(int timeSliceMs, int bufferSizeMB, uint32_t flags);
    virtual void SyncAsyncResourceUpload(uint32_t flags, const void* request, int requestArg, int bufferSize);
    virtual bool AreGraphicsJobsEnabled();
    virtual bool IsFrameStepInRender();
    // Fills a structure that the caller owns, so saves can nest as long as each level has its own
    // GfxDeviceState. Restore them in reverse order, innermost first.
    virtual void SaveBuiltinState(GfxDeviceState& out);
    virtual void RestoreBuiltinState(const GfxDeviceState& in);
    virtual void CopyStateFrom(const GfxDevice& other);
    // A forward loop that does not set the camera up itself is about to draw; nothing to do here.
    virtual void BeginForwardLoop() {}
    virtual void ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::Arg** args,
                              void* userData, const JobDoneFence& dependsOn);
    virtual RenderSurfaceBase* CreateRenderSurfaceProxy();
    virtual void BindRenderSurfaceProxy(RenderSurfaceBase** proxy, RenderSurfaceBase* surface, int value);
    virtual void DestroyRenderSurfaceProxy(RenderSurfaceBase** proxy);
    // Supplies the back end's own kind of streaming buffer. GetDynamicVBO is the way to reach the
    // device's shared one; calling this directly makes another buffer that m_DynamicVBO does not
    // know about.
    virtual DynamicVBO* CreateDynamicVBO() = 0;
    // The back end's part of SetRenderTargets. Calling it directly skips the check of colour
    // against depth surfaces and leaves the remembered mip, face and slice at their old values.
    virtual void ApplyRenderTargets(const GfxRenderTargetSetup& setup) = 0;

    // Non-virtual helpers every device shares.

    // Refuses a depth surface in a colour slot and a colour surface in the depth slot (error logged,
    // nothing set); otherwise remembers the mip, face and slice and applies the setup.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    // The device's streaming buffer, made on first use; safe to race from several threads.
    DynamicVBO& GetDynamicVBO();
    // One of the three device-owned buffers, grown to hold count elements; null when creation failed.
    GfxBuffer* GetBuiltinBuffer(BuiltinBufferIndex index, int count);
    // A new record aliasing an existing one under another texture id.
    RenderSurfaceHandle CreateAliasedRenderSurface(RenderSurfaceHandle source, TextureID newTexture);
    // Buffer list: back ends link every buffer they make and unlink it on deletion.
    void LinkBuffer(GfxBuffer* buffer);
    // Static, so a buffer can be unlinked without naming the device that made it. The list must be
    // left before the buffer's memory is released, or its neighbours would keep pointers to freed
    // memory.
    static void UnlinkBuffer(GfxBuffer* buffer);
    bool IsBufferLinked(GfxBuffer* buffer) const;

    // The getters from here on are not virtual: they read the base's own fields, so a back end has
    // to keep those fields up to date rather than override the getter.
    GfxDeviceRenderer GetRenderer() const { return m_RendererId; }
    // The device as a threadable one (prepared program parameters), or null; kept so that every pass
    // applied does not pay a dynamic cast.
    GfxThreadableDevice* GetThreadableDevice() const { return m_ThreadableDevice; }
    int GetRendererLevel() const { return m_RendererLevel; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsStateDirty() const { return m_StateDirty; }
    bool AreBuiltinsDirty() const { return m_BuiltinsDirty; }
    bool GetInvertProjectionY() const { return m_InvertProjectionY; }
    int GetGlobalStencilRefBits() const { return m_GlobalStencilRefBits; }
    int GetMatrixChangeFlags() const { return m_MatrixChangeFlags; }
    // Setting a pass uploads the built-in matrices with its programs.
    void ClearMatrixChangeFlags() { m_MatrixChangeFlags = 0; }
    int GetActiveRenderTargetMip() const { return m_ActiveRenderTargetMip; }
    int GetActiveRenderTargetFace() const { return m_ActiveRenderTargetFace; }
    int GetActiveRenderTargetSlice() const { return m_ActiveRenderTargetSlice; }
    const BuiltinVector& GetBuiltinVector(int index) const { return m_BuiltinVectors[index]; }
    // For systems that own a built-in value (the shader clock): writes it and marks the built-ins changed.
    void SetBuiltinVector(int index, const BuiltinVector& value)
    {
        // The index is not checked and must be in 0 to 113. The flag is raised even when the new
        // value equals the old one, so repeated writes of the same value still count as a change.
        m_BuiltinVectors[index] = value;
        m_BuiltinsDirty = true;
    }
    const Matrix4x4f& GetBuiltinMatrix(int index) const { return m_BuiltinMatrices[index]; }
    // For systems that own a built-in matrix (the GUI clip): writes it and marks the built-ins changed.
    void SetBuiltinMatrix(int index, const Matrix4x4f& value)
    {
        // Raises only m_BuiltinsDirty and leaves m_MatrixChangeFlags and m_WorldViewDirty as they
        // are. Camera matrices therefore belong in SetViewMatrix and SetProjectionMatrix; writing
        // their slots here would not tell a back end that the view or projection has changed.
        m_BuiltinMatrices[index] = value;
        m_BuiltinsDirty = true;
    }
    const BuiltinTextureValue& GetBuiltinTexture(int index) const { return m_BuiltinTextures[index]; }
    // For the built-in textures: writes a slot and marks the built-ins changed.
    void SetBuiltinTexture(int index, const BuiltinTextureValue& value)
    {
        // Valid slots are 0 to 22. The entry is copied whole, id and all four words, so a caller
        // that wants to change one of them starts from GetBuiltinTexture.
        m_BuiltinTextures[index] = value;
        m_BuiltinsDirty = true;
    }
    // Hands out the live counters for writing, while GetSavedStats gives read-only access to the
    // saved copy.
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }
    ImmediateModeState* GetImmediateModeState() { return m_Immediate; }
    // Render code collects the fences of its jobs here; SyncFrameJobFences waits for them.
    void AddFrameJobFence(const JobDoneFence& fence) { m_FrameJobFences.push_back(fence); }
    // Callers of ScheduleGeometryJobs take their job ids here.
    VersionedSlotAllocator& GetGeometryJobIds() { return m_GeometryJobIds; }
    // Waits for the jobs still filling a dynamic-VBO chunk and ends that chunk with the counts they were
    // given; the dynamic VBO calls it before it hands out or draws a chunk.
    void SyncPendingDynamicVBOJob();

protected:
    // For the concrete devices' destructors: the immediate-mode state and the built-in buffers, then
    // the dynamic VBO; both need the device still whole.
    void ReleaseDeviceResources();
    // Kept apart from the base destructor because of the order of destruction in C++: when
    // ~GfxDevice runs, the concrete device is already gone, and virtual calls no longer reach it.
    // DeleteBuffer, for one, is pure virtual here. A concrete destructor that leaves out these two
    // calls would leave the base nothing it could use to free the buffers.
    void ReleaseDynamicVBO();

private:
    void SyncGeometryJobEntry(uint32_t index);
    void BeginImmediate(GfxPrimitiveType topology, int channelMask, bool skipPassCheck);
    void OpenImmediateChunk();

protected:
    MemLabelIdentifier m_MemLabel;
    // From here to m_StateDirty the fields match GfxDeviceState member for member; keep the two
    // lists in step.
    bool m_BuiltinsDirty;
    BuiltinVector m_BuiltinVectors[kBuiltinVectorCount];
    Matrix4x4f m_BuiltinMatrices[kBuiltinMatrixCount];
    BuiltinTextureValue m_BuiltinTextures[kBuiltinTextureCount];
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    // Cached product of world and view, current only while m_WorldViewDirty is false. Code that
    // changes either matrix has to raise the flag, or GetWorldViewMatrix may hand out the old
    // product.
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty;
    bool m_InsideFrame;
    int32_t m_ActiveRenderTargetMip;
    int32_t m_ActiveRenderTargetFace;
    int32_t m_ActiveRenderTargetSlice;
    int32_t m_SinglePassStereoMode;
    int32_t m_StereoEyeMask;
    bool m_InvertProjectionY;
    bool m_UserBackfaceMode;
    int32_t m_ForceCullMode;
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    Vector2f m_StereoScale;
    Vector2f m_StereoOffset;
    bool m_StateDirty;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_RecordingNested;
    bool m_RecordingSecondary;
    GfxBuffer* m_BuiltinBuffers[kBuiltinBufferCount];
    // Capacity in elements for the buffer at the same index in m_BuiltinBuffers. GetBuiltinBuffer
    // compares the wanted count with it: with room for 256, a request for 100 fits, while 300
    // calls for a larger buffer. A pointer obtained earlier should not be kept across a request
    // that may grow it.
    int32_t m_BuiltinBufferCapacity[kBuiltinBufferCount];
    int32_t m_GlobalStencilRefBits;
    // Holds the kMatrixChanged bits gathered since ClearMatrixChangeFlags last reset them to zero.
    int32_t m_MatrixChangeFlags;
    GfxDeviceRenderer m_RendererId;
    int32_t m_RendererLevel;
    // Starts as null, so a device that never sets it counts as not threadable. The pointer is
    // meant to refer to this same object seen as another type, so it is not something to delete.
    GfxThreadableDevice* m_ThreadableDevice = nullptr;
    RenderSurfaceBase* m_BackBufferColor;
    RenderSurfaceBase* m_BackBufferDepth;
    ImmediateModeState* m_Immediate;
    VersionedSlotAllocator m_GeometryJobIds;
    GeometryJobTable* m_GeometryJobs;
    // AddFrameJobFence appends to this without a lock, so calls from several threads must be kept
    // apart by the callers.
    dynamic_array<JobDoneFence> m_FrameJobFences;
    // Atomic because threads may race to create the buffer in GetDynamicVBO: all of them must end
    // up with the same pointer, and a thread that sees it must also see a finished object.
    std::atomic<DynamicVBO*> m_DynamicVBO;
    GfxBufferListNode* m_BufferList;
};

// SyncFrameJobFences on the current device, when there is one.
void SyncCurrentDeviceFrameJobFences();

// Orthographic projection over the unit square with the given depth range, and an identity view.
void SetUnitOrthoProjection(GfxDevice& device, float zNear, float zFar);

// Restores projection, view and world matrices on leaving a scope, then refreshes the culling frustum.
class DeviceMatricesState
{
public:
    // Takes the matrices by value at construction, so later changes to the device cannot alter
    // what is put back. The device must outlive the scope, as the destructor still uses it. Nested
    // scopes unwind in reverse order, which leaves the outermost saved matrices in place at the
    // end.
    explicit DeviceMatricesState(GfxDevice& device);
    ~DeviceMatricesState();
    // A copy would restore the same matrices a second time, at whatever moment it happened to be
    // destroyed, over anything set since.
    DeviceMatricesState(const DeviceMatricesState&) = delete;
    DeviceMatricesState& operator=(const DeviceMatricesState&) = delete;

private:
    GfxDevice* m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only, for passes that set their own world matrices.
class DeviceViewProjectionState
{
public:
    // The world matrix is left as the last draw set it, so code that runs after this scope must
    // set its own or use DeviceMatricesState instead.
    explicit DeviceViewProjectionState(GfxDevice& device);
    ~DeviceViewProjectionState();
    DeviceViewProjectionState(const DeviceViewProjectionState&) = delete;
    DeviceViewProjectionState& operator=(const DeviceViewProjectionState&) = delete;

private:
    GfxDevice* m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Begins a device frame when none is open and ends the one it began when it goes, on every return path.
class DeviceFrameScope
{
public:
    explicit DeviceFrameScope(GfxDevice& device);
    ~DeviceFrameScope();
    DeviceFrameScope(const DeviceFrameScope&) = delete;
    DeviceFrameScope& operator=(const DeviceFrameScope&) = delete;

private:
    GfxDevice& m_Device;
    // True only when this scope opened the frame. With two nested scopes the outer one begins the
    // frame and holds true, the inner one finds it open and holds false, and so only the outer
    // destructor ends it. Without the flag the inner scope would close a frame its caller is still
    // drawing in.
    bool m_Began;
};

// A viewport or scissor rectangle turned upside down within a surface of the given height.
RectInt FlipRectY(const RectInt& rect, int height);
