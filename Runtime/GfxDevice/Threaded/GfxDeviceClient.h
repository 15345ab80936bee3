#pragma once

#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include <cstdint>
#include <cstring>
#include <map>

class GfxDeviceWorker;
class GfxThreadableDevice;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// Flags of CreateGfxDeviceClient beyond those of GfxDeviceSetup.h.
constexpr uint32_t kGfxClientNoRealDevice = 0x8;
constexpr uint32_t kGfxClientNoRenderThread = 0x10;
// Valid only with kGfxClientNoRealDevice: nothing to wait for.
constexpr uint32_t kGfxClientNoWorker = 0x20;

// The device engine code draws through when the device is not direct. Each operation either runs on
// the real device at once or is written as one command for the worker; queries are answered from
// mirrors kept on this thread, and device objects are handed out as handles the worker fills in.
class GfxDeviceClient : public GfxDevice
{
public:
    static constexpr int kMainStreamSize = 0x800000;
    static constexpr int kMaxDisplayListDepth = 4;

    GfxDeviceClient(uint32_t flags, int mainStreamSize);
    ~GfxDeviceClient() override;

    // Makes the real device and hands it to the worker; false when the real device cannot be made.
    bool StartWorker(int rendererId, bool startThread, bool realDeviceFlag);

    void InvalidateCachedState() override;
    // Plug-ins reach the real device under thread ownership: the client has nothing to forget.
    void BeforeNativePluginAccess() override {}
    void AfterNativePluginAccess() override {}
    void SetRendererLevel(int level) override;
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    void SetInvertProjectionY(bool invert) override;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetGlobalStencilRefBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    void SetInvertWinding(bool invert) override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorState == 1; }
    RectInt GetScissorRect() override { return m_Scissor; }

    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const SharedShaderProperties& properties) override;
    void SetShaderStageResources(ShaderType stage, int count, void* const* items) override;
    void UpdateConstantBuffer(int bufferId, size_t size, const void* data) override;
    void SetShadersMainThread(const ShaderLab::SubProgram* const* programs, const ShaderPropertySheet* props,
                              const ShaderPropertySheet* globals) override;
    bool IsShaderActive(ShaderType stage) override;
    // The programs of a pass as device objects: their values are evaluated here, from the sheets and
    // the built-ins, and recorded or handed to the real device prepared.
    void SetShaders(const GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                    const ShaderPropertySheet* props, const ShaderPropertySheet* globals);
    void DestroySubProgram(ShaderLab::SubProgram* subProgram) override;
    // Made on the render thread when there is one elsewhere; the call waits for the program.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const core::string& source,
                                 CreateGpuProgramOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             VertexDeclaration* declaration, GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                             uint32_t argsOffset) override;
    void ReleaseSharedRenderData(ThreadSharedData* data) override;
    void ReleaseSharedTextureData(ThreadSharedData* data) override;
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg) override;
    void CopyTexture(TextureID src, TextureID dst) override;
    void CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                            int dstMip) override;
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width, int height,
                           TextureID dst, int dstElement, int dstMip, int dstX, int dstY) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) override;

    void SyncGeometryJob(uint32_t jobId) override;
    void SyncAllGeometryJobs() override;
    void ScheduleGeometryJobs(GeometryJobFunc func, const GeometryJobInstruction* jobs, uint32_t count) override;
    // Threaded: the caller's chunk is a new handle of this client's dynamic VBO, which draws the render
    // thread's chunk the jobs fill.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc, GeometryJobCleanupFunc cleanup,
                                        GeometryJobFenceFunc onScheduled, void* jobBlock, uint32_t count,
                                        GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override;
    void BeginDynamicBatch(uint32_t channelMask, uint32_t vertexChannels, uint32_t stride,
                           VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                           GfxPrimitiveType topology) override;
    void AddToDynamicBatch(const Matrix4x4f& matrix, const VertexStreams& streams, uint32_t firstVertex,
                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                           uint32_t transformType, uint32_t channels) override;
    void EndDynamicBatch(uint32_t transformType) override;

    void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    void IgnoreNextUnresolveOnAllSurfaces() override;
    void IgnoreNextUnresolve(RenderSurfaceBase* surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override { return m_ActiveColorCount; }
    int GetActiveRenderSurfaceWidth() override;
    int GetActiveRenderSurfaceHeight() override;
    bool IsActiveRenderSurfaceBackBuffer() override;
    RenderSurfaceHandle GetBackBufferColorSurface() override;
    RenderSurfaceHandle GetBackBufferDepthSurface() override;
    size_t GetRenderSurfaceRecordSize(bool) override { return sizeof(ThreadedRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* ResolveRenderSurfaceHandle(RenderSurfaceBase* surface) override;
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override;
    void SetBackBufferContext(void* surfaceContext) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src) override;
    void AliasRenderSurface(RenderSurfaceBase* surface, int textureID) override;
    // Proxies wrap a surface the real device already has: nothing is recorded.
    RenderSurfaceBase* CreateRenderSurfaceProxy() override;
    void BindRenderSurfaceProxy(RenderSurfaceBase** proxy, RenderSurfaceBase* surface, int value) override;
    void DestroyRenderSurfaceProxy(RenderSurfaceBase** proxy) override;

    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info) override;
    void SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info, GPUSkinPoseBuffer* pose,
                   GfxBuffer* destination, bool lastThisFrame) override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
    void BeginComputePass(ComputeProgramHandle& program) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args, uint32_t offset) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                                 int baseVertex) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID args,
                                         uint32_t offset) override;
    void PrepareColorSurfaceForReuse(RenderSurfaceBase* surface, int clearFlags, int discard, bool clear,
                                     float value) override;
    void PrepareDepthSurfaceForReuse(RenderSurfaceBase* surface, bool stencil, int clearFlags, int discard,
                                     bool clear, float value) override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                         TextureUsageMode usage, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip, int x, int y,
                                int width, int height, GraphicsFormat format,
                                TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         GraphicsFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height,
                              int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                              TextureColorSpace colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size, int count,
                                GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                TextureColorSpace colorSpace) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, GraphicsFormat format, int width, int height,
                                          int mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                 int dataSize, int rowPitch) override;

    bool IsPresentAtEndOfFrame() override;
    void OnEndOfFrameCallbacks() override;
    // With graphics jobs the frame's fence sync and dynamic-VBO step move to the player loop's early device
    // step.
    bool IsFrameStepInRender() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentFrameWithSync(-1); }
    void PresentFrameWithSync(int syncInterval) override;
    bool IsValidState() override;
    // Reads of what does not change while the device runs, asked of the real device directly.
    int GetParallelJobCount(int itemCount) override;
    int GetMinItemsPerJob() override;
    bool IsRenderTargetSizeSupported(int width, int height) override;
    void OnMainThreadIdle() override;
    RenderTextureFormat GetDefaultRenderTextureFormat() override;
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() override;
    bool IsRenderThreadCapable() override;
    bool HandleInvalidState() override;
    void WakeRenderThread() override;
    void CopyStateFrom(const GfxDevice& other) override;
    // Asked of the real device while this thread owns it.
    void* GetNativeDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    intptr_t GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    intptr_t GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    void Flush() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    // Continues fence numbering after a given fence (a count near the wrap, or another client's); only while
    // no fence is in flight.
    void StartCPUFencesAfter(uint32_t fence);
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out) override;
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        ComputeShaderCB* constantBuffers, unsigned constantBufferCount,
                                        bool preResolved) override;
    void UpdateComputeResources(const ComputeShaderKernel& kernel) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SynchronizeStats() override;
    void RecreateResources() override {}
    uint64_t GetFrameIdentifier() override { return m_FrameIdentifier; }
    DynamicVBO* CreateDynamicVBO() override;

    // One command each, or the same call on the real device.
    void BlendBarrier() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void ResetFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void AddSetPassCallStat() override;
    void SetStereoTarget(int target) override;
    void SetSinglePassStereoMode(int mode) override;
    void ForwardToStereoManager(uint32_t a, uint32_t b) override;
    void HandleDynamicVBOFrame(uint32_t frameIndex) override;
    void BeginDisplay(int displayIndex) override;
    void AsyncResourceUploadStep(int timeSliceMs, int bufferSizeMB, uint32_t flags) override;
    void SyncAsyncResourceUpload(uint32_t flags, const void* request, int requestArg, int bufferSize) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SendNativePluginsEvent(void* eventData) override;
    void IssueNativePluginEvent(NativePluginEventFunc callback, int eventId) override;
    void IssueNativePluginEventAndData(NativePluginEventAndDataFunc callback, int eventId, void* data,
                                       size_t dataSize) override;
    void IssueNativePluginCustomEvent(NativePluginEventAndDataFunc callback, void* data) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset) override;
    void SetColorSurfaceInUse(RenderSurfaceBase* surface, bool inUse) override;
    void SetDepthSurfaceInUse(RenderSurfaceBase* surface, bool inUse) override;
    void SetRenderSurfaceOption(RenderSurfaceHandle handle, int option) override;
    void GenerateMips(RenderSurfaceBase* colorSurface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType topology, int channelMask) override;
    void ImmediateEnd() override;

    // Display lists: what is done between the two calls is recorded into a list and run once at the end
    // with the given properties. Recording does not nest. EndRecording hands back the list, or null (and
    // false) when what was recorded cannot run twice.
    virtual bool BeginRecording();
    virtual bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties = nullptr);

    // Plays a finished list with fresh values from the properties and the built-ins: recorded into the
    // current stream when serializing, else run here. Afterwards the client sees the stages and stencil
    // bits the list leaves behind.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties);

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    bool IsRecording() const { return m_RecordingDepth > 0; }
    uint32_t GetCreationFlags() const { return m_Flags; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_Real; }
    ThreadedStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    int GetPresentCount() const { return m_PresentCount; }
    ThreadedRenderSurface* GetBackBufferColorRecord() const { return m_BackBufferColorRecord; }
    ThreadedRenderSurface* GetBackBufferDepthRecord() const { return m_BackBufferDepthRecord; }
    // Marks the recording that is under way as one that cannot run twice.
    void MarkNotReplayable() { m_Contexts[m_RecordingDepth].notReplayable = true; }

private:
    friend class ThreadedDynamicVBO;

    struct RecordingContext
    {
        ThreadedStreamBuffer* stream = nullptr;
        bool notReplayable = false;
        bool shaderStateCaptured = false;
        bool stageActive[kGfxShaderStageCount] = {};
        // Where recorded values must be refreshed when the list is played.
        GpuProgramPatchList patches;
        int32_t stencilRefBits = 0;
        // Lists called while recording: the recorded list keeps them alive.
        dynamic_array<ThreadedDisplayList*> calledLists{kMemGfxDevice};
    };

    template <typename Description>
    struct BytesLess
    {
        bool operator()(const Description& a, const Description& b) const
        {
            return std::memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    template <typename Record>
    using StateMap = std::map<decltype(Record::description), Record*, BytesLess<decltype(Record::description)>>;

    template <typename Record, typename Make>
    Record* FindOrCreateState(StateMap<Record>& map, const decltype(Record::description)& description,
                              Make make);

    GfxCommandWriter Out() { return GfxCommandWriter(*m_CurrentStream, m_RecordingDepth > 0); }
    // The one shape of most operations: written as a command when the operation's test holds (serialize,
    // threaded, or either), else made at once on the real device when there is one.
    template <typename Write, typename Direct>
    void RecordOrCall(bool record, Write write, Direct direct)
    {
        if (record)
        {
            GfxCommandWriter out = Out();
            write(out);
        }
        else if (m_Real != nullptr)
        {
            direct(*m_Real);
        }
    }
    // The answer of the real device asked while this thread owns it; empty without a real device.
    template <typename Result, typename Ask>
    Result AskRealDeviceOwned(Ask ask);
    // Waits for the worker's done signal (nothing to wait for without a worker).
    void WaitForWorker();
    void PumpWorker();
    void SubmitAndWait();
    // A render thread other than the calling one drives the real device.
    bool IsRenderThreadElsewhere() const;
    // Threaded, or serializing: the test of uploads.
    bool RecordsUploads() const { return m_Threaded || m_Serialize; }
    void AttachRealDevice();
    void SetUsageMark(RenderSurfaceBase* surface, int32_t mark);
    void MarkBoundSurfaces(bool color, bool depth, int32_t mark);
    ThreadedRenderSurface* MakeSurfaceRecord(bool color, MemLabelIdentifier label);
    // A stage is active when its program is of that stage; a linked program makes vertex and fragment so.
    void MarkActiveStages(const GpuProgram* const* programs);
    // The programs' values evaluated here and handed to a device that takes them prepared.
    void SetPreparedShaders(GfxThreadableDevice& device, const GpuProgram* const* programs,
                            const GpuProgramParameters* const* parameters, const ShaderPropertySheet* props,
                            const ShaderPropertySheet* globals);

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_Real = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    bool m_StatsActive = false;
    int32_t m_RecordingDepth = 0;
    RecordingContext m_Contexts[2];
    RecordingContext* m_CurrentContext;
    ThreadedStreamBuffer* m_CurrentStream;
    StateMap<ThreadedBlendState> m_BlendStates;
    StateMap<ThreadedDepthState> m_DepthStates;
    StateMap<ThreadedStencilState> m_StencilStates;
    StateMap<ThreadedRasterState> m_RasterStates;
    RectInt m_Viewport{};
    RectInt m_Scissor{};
    int32_t m_ScissorState = -1;
    ThreadedRenderSurface* m_ActiveColor[kMaxColorRenderTargets] = {};
    ThreadedRenderSurface* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 1;
    ThreadedRenderSurface* m_BackBufferColorRecord = nullptr;
    ThreadedRenderSurface* m_BackBufferDepthRecord = nullptr;
    int32_t m_OwnershipCount = 0;
    uint32_t m_LastCPUFence = 0;
    int32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_HasRandomWriteTargets = false;
    uint64_t m_FrameIdentifier = 0;
    // Where the render thread writes a sparse texture's tile size when the request was recorded in a list.
    SparseTextureInfo m_UnreadSparseTextureInfo;
    // The real buffers of a direct draw's streams; kept so that no draw allocates.
    dynamic_array<VertexStreamSource> m_RealStreams{kMemGfxDevice};
    const VertexStreamSource* RealStreams(const VertexStreamSource* streams, int count);
    // The instructions of a direct geometry-job schedule with the real buffers; kept so that no call allocates.
    dynamic_array<GeometryJobInstruction> m_RealGeometryJobs{kMemGfxDevice};
    // A view of the stream's room for one stage's values; kept so that no call allocates.
    dynamic_array<uint8_t> m_ValuesView{kMemGfxDevice};
    dynamic_array<uint8_t> m_StageValues[kGfxShaderStageCount] = {
        dynamic_array<uint8_t>(kMemGfxDevice), dynamic_array<uint8_t>(kMemGfxDevice),
        dynamic_array<uint8_t>(kMemGfxDevice), dynamic_array<uint8_t>(kMemGfxDevice),
        dynamic_array<uint8_t>(kMemGfxDevice), dynamic_array<uint8_t>(kMemGfxDevice)};
};

// Makes the device engine code draws through for a renderer and creation flags (GfxDeviceSetup.h and
// the kGfxClient flags): the real device itself when direct, else a client with its worker. Null when
// the real device cannot be made.
GfxDevice* CreateThreadedGfxDeviceClient(int rendererId, uint32_t flags);
