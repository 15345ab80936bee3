#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/metal/ConstantRingMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"
#include "Runtime/GfxDevice/metal/StateObjectsMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstdint>
#include <map>

namespace mtl
{
class Buffer;
class CommandBuffer;
class ComputeCommandEncoder;
class ComputePipelineState;
class Device;
class RenderCommandEncoder;
class RenderPassDescriptor;
} // namespace mtl
struct MetalDisplaySurface;
class GpuProgramMetal;
class MetalPipelineCache;
class VertexDeclarationCacheMetal;
struct BuiltinMatrixSlot;
struct MetalComputeProgram;
class BufferMetal;
namespace mtl
{
class RenderPipelineState;
}

enum
{
    kMetalRandomWriteTargets = 8,
};

enum
{
    kMetalMatrixObjectToWorld,
    kMetalMatrixWorldToObject,
    kMetalMatrixView,
    kMetalMatrixInverseView,
    kMetalMatrixProjection,
    kMetalMatrixViewProjection,
    kMetalBuiltinMatrixCount
};

// Which stages use a built-in matrix, where in their parameters it is, and the slot of its constant buffer.
struct MetalBuiltinMatrixRecord
{
    uint8_t stageMask = 0;
    const BuiltinMatrixSlot* entries[kShaderTypeCount] = {};
    int bindIndex[kShaderTypeCount] = {-1, -1, -1, -1, -1, -1};
};

// The current command buffer and encoders of the frame.
struct MetalCommandHolder
{
    mtl::CommandBuffer* commandBuffer = nullptr;
    mtl::RenderCommandEncoder* renderEncoder = nullptr;
    mtl::ComputeCommandEncoder* computeEncoder = nullptr;
    mtl::RenderPassDescriptor* passDescriptor = nullptr;
};

// The device of the Metal back end. Pipelines, passes, draws and compute are not here yet: those
// operations keep the empty bodies of the operations every back end supplies.
class GfxDeviceMetal : public NullDeviceOperations<GfxThreadableDevice>
{
public:
    enum
    {
        kFramesInFlight = 4,
        kScratchChunkSize = 0x400000,
        kScratchMaxQueued = 16,
        kScratchMinKept = 4,
    };

    GfxDeviceMetal(mtl::Device* device, MetalDisplaySurface* display);
    ~GfxDeviceMetal() override;

    // The threadable device's operations.
    bool Init(int) override { return true; }
    void SetShadersThreadable(const GpuProgram* const* programs, const GpuProgramParameters* const* params,
                              const uint8_t* const* paramBuffers) override;

    void InvalidateCachedState() override;
    void SetInvertProjectionY(bool invert) override;

    // State objects: one per distinct description; blend goes into the pipeline key, the others are set
    // at the next draw when they changed.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() override { return m_Wireframe; }
    void SetInvertWinding(bool invert) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // Buffers with pools of their own; compute buffers by their id, the CPU waiting only for the command
    // buffer that wrote them.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    intptr_t GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    intptr_t GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    intptr_t GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override;
    void RegisterComputeBuffer(ComputeBufferID id, BufferMetal* buffer);
    void UnregisterComputeBuffer(ComputeBufferID id, BufferMetal* buffer);
    BufferMetal* FindComputeBuffer(ComputeBufferID id) const;

    // Copies by blit where the formats agree, else by drawing; region copies through a view.
    void CopyTexture(TextureID src, TextureID dst) override;
    void CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                            int dstMip) override;
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width,
                           int height, TextureID dst, int dstElement, int dstMip, int dstX,
                           int dstY) override;
    void GenerateMips(RenderSurfaceBase* colorSurface) override;
    void ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst) override;
    void DiscardContents(RenderSurfaceHandle& handle) override;
    void SetRenderSurfaceOption(RenderSurfaceHandle handle, int option) override;
    // The destination stands for the source: its textures retained, its own flags word kept at equal size.
    void CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // Compute programs and the random-write targets fragment programs write during draws.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void BeginComputePass(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args,
                                        uint32_t offset) override;
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(const ComputeShaderKernel& kernel) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override { return m_RandomWriteHighest != -1; }
    int GetRandomWriteHighestIndex() const { return m_RandomWriteHighest; }
    TextureID GetRandomWriteTexture(int index) const { return m_RandomWriteTextures[index]; }
    ComputeBufferID GetRandomWriteBuffer(int index) const { return m_RandomWriteBuffers[index]; }

    // The clear drawing programs bound now, or null.
    const GpuProgramMetal* GetClearProgram(int index) const { return m_ClearPrograms[index]; }
    // Writes the built-in matrices into the constant ring and binds every stage's constants.
    void BeforeDrawCall() override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                 int instanceCount, int firstIndex) override;
    // Indirect draws: native where the GPU has them, else with the arguments read from the buffer here.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                             VertexDeclaration* declaration, GfxPrimitiveType topology,
                             ComputeBufferID argsBuffer, uint32_t argsOffset) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset) override;
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                         ComputeBufferID args, uint32_t offset) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override;
    bool IsShaderActive(ShaderType stage) override;

    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceRecordSize(bool color) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;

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
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, GraphicsFormat format, int mipCount,
                              uint32_t uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                int count, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                TextureColorSpace colorSpace) override;

    bool IsPresentAtEndOfFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    void* GetNativeDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    DynamicVBO* CreateDynamicVBO() override;
    void ApplyRenderTargets(const GfxRenderTargetSetup& setup) override;

    // Pipelines naming the program go with it.
    void DestroyGpuProgram(GpuProgram* program) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) override;

    // Passes open lazily: the first clear or draw opens one, and a clear then rides on its load actions.
    void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil) override;
    // The caller's rectangles are kept as given; on the back buffer they are drawn upside down.
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }

    // The display is prepared once the device exists (its back-buffer records come from the device).
    void AttachDisplay(MetalDisplaySurface* display) { m_Display = display; }

    // What the other Metal pieces use.
    mtl::Device* GetMetalDevice() const { return m_Device; }
    MetalConstantRing& GetConstantRing() { return m_ConstantRing; }
    MetalScratchBuffer& GetScratchBuffer() { return *m_Scratch; }
    MetalTextureBinding& GetTextureBinding() { return m_TextureBinding; }
    MetalCommandHolder& GetCommandHolder() { return m_Commands; }
    MetalChunkQueue& GetRetiredChunks() { return m_RetiredChunks; }
    MetalPipelineCache& GetPipelines() { return *m_Pipelines; }
    const GpuProgram* GetCurrentProgram(int stage) const { return m_Programs[stage]; }
    // Binds a constant or program buffer of a stage (1 vertex, 2 fragment, else compute) on the open encoder.
    void SetStageBuffer(int stage, mtl::Buffer* buffer, uint32_t offset, int slot);
    // Binds a texture of a program for a stage on the open encoder.
    bool BindTexture(int stage, TextureID texture, int textureIndex, int samplerIndex);

    // The frame as the pass code drives it.
    void BeginMetalFrame();
    void EndMetalFrame();
    // Ends the open encoders, submits the command buffer, waits for it, and starts a new one.
    void SubmitAndWait();
    // Opens a render encoder on the active targets when none is open, loading as their surfaces say;
    // null when they have no textures.
    mtl::RenderCommandEncoder* EnsureRenderEncoder();
    // Opens a pass whose load actions carry the clear (flags: 1 colour, 2 depth, 4 stencil).
    mtl::RenderCommandEncoder* BeginMetalRenderPass(uint32_t clearFlags, const ColorRGBA& color, int stencil,
                                                    float depth);
    // Ends the open pass, generates automatic mips of its targets and makes the back buffer active.
    void EndMetalRenderPass();
    bool IsRenderPassOpen() const { return m_RenderPassOpen; }
    // The per-draw step: builds the pipeline key, sets the pipeline when it changed. False: skip the draw.
    bool PrepareDraw(VertexDeclaration* declaration, const VertexStreamSource* streams, int streamCount,
                     uint32_t channelMask, MetalRenderPipelineKey& key);
    // The blend state record draws use (interned: one object per distinct record).
    void SetCurrentBlendState(const MetalBlendState* blend) { m_BlendState = blend; }
    bool IsRasterDirty() const { return m_RasterDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    // Stage bits (bit s-1 for stage s) of a built-in matrix: 0 object-to-world ... 5 view-projection.
    uint8_t GetBuiltinMatrixStages(int index) const { return m_BuiltinMatrixTable[index].stageMask; }
    int GetBuiltinMatrixBindIndex(int index, int stage) const
    {
        return m_BuiltinMatrixTable[index].bindIndex[stage];
    }
    // The attachment-format id the next draw uses; -1 until it is looked up again.
    int GetCurrentFormatId() const { return m_CurrentFormatId; }
    void EndEncoders();
    // Resets the load and store bytes of the active first colour and depth surfaces to load and store.
    void ResetActiveLoadStore();
    void SetRenderPassOpen(bool open) { m_RenderPassOpen = open; }

private:
    void NewCommandBuffer();
    RectInt FlipForTarget(const RectInt& rect) const;
    void ResetActiveTargetsToBackBuffer();
    // The back-buffer records become the screen's colour and depth surfaces of this frame.
    void TakeScreenTargets();
    void CreateClearResources();
    void ReleaseClearResources();
    void ClearByDrawing(uint32_t clearFlags, const ColorRGBA& color);
    void BindRandomWriteTargets();
    void MarkWrittenByCurrentCommands(BufferMetal& buffer);
    void WaitForWriter(BufferMetal& buffer, bool counter);
    // What a texture copy takes: zero counts and sizes mean all of the source.
    struct TexturePairArgs
    {
        TextureID source = 0, destination = 0;
        bool forceView = false;
        size_t sourceSlice = 0, sourceLevel = 0, destinationSlice = 0, destinationLevel = 0;
        size_t sourceX = 0, sourceY = 0, destinationX = 0, destinationY = 0;
        size_t width = 0, height = 0;
        size_t slices = 0, levels = 0;
    };
    void CopyPair(const TexturePairArgs& args);
    mtl::ComputeCommandEncoder* ComputeEncoderFor(const MetalComputeProgram& program);
    void EndComputeEncoder();
    void StampBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                      BufferMetal* arguments);
    void BindStreams(const VertexStreamSource* streams, int streamCount, uint32_t baseVertex,
                     const MetalRenderPipelineKey& key);
    static bool ReadIndirectArguments(BufferMetal& arguments, uint32_t offset, uint32_t* words, int count);
    void DrawIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, BufferMetal& arguments,
                      uint32_t offset);
    void ApplyPassViewport();
    void ApplyPassScissor();
    void RebuildBuiltinMatrixTable();
    void WriteBuiltinMatrix(int index, const Matrix4x4f& matrix);
    // Sets depth-stencil and raster state that changed since the last draw.
    void ApplyDrawState(mtl::RenderCommandEncoder* encoder);
    void CountDraw(GfxPrimitiveType topology, uint32_t primitiveSource, uint32_t vertexCount,
                   uint32_t instances, bool firstOfBatch);
    void GenerateAutomaticMips();
    void SetFullViewport(const RenderSurfaceBase* surface, int mipLevel);
    void ApplyViewportAndScissor();
    int LookupCurrentFormatId();

    mtl::Device* m_Device;
    MetalDisplaySurface* m_Display;
    MetalCommandHolder m_Commands;
    MetalConstantRing m_ConstantRing;
    MetalScratchBuffer* m_Scratch = nullptr;
    MetalPipelineCache* m_Pipelines = nullptr;
    MetalTextureBinding m_TextureBinding;
    MetalChunkQueue m_RetiredChunks;
    CountingSemaphore m_InFlight;
    RenderColorSurfaceMetal m_BackBufferColorRecord;
    RenderDepthSurfaceMetal m_BackBufferDepthRecord;
    GfxRenderTargetSetup m_ActiveTargets;
    bool m_RenderPassOpen = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    int m_CurrentFormatId = -1;
    VertexDeclarationCacheMetal* m_VertexDeclarations = nullptr;
    const MetalBlendState* m_BlendState = nullptr;
    mtl::RenderPipelineState* m_CurrentPipeline = nullptr;
    const GpuProgramParameters* m_ProgramParams[kShaderTypeCount] = {};
    bool m_SRGBWrite = false;
    int64_t m_LastBegunFrame = -1;
    mtl::Buffer* m_DefaultVertexStream = nullptr;
    const GpuProgram* m_Programs[kShaderTypeCount] = {};
    int32_t m_StencilRef = -1;

    MetalStateCache<GfxBlendState, MetalBlendState> m_BlendStates;
    MetalStateCache<GfxDepthState, MetalDepthState> m_DepthStates;
    MetalStateCache<GfxStencilState, MetalStencilState> m_StencilStates;
    MetalStateCache<GfxRasterState, MetalRasterState> m_RasterStates;
    const MetalRasterState* m_RasterState = nullptr;
    const MetalDepthState* m_DepthState = nullptr;
    const MetalStencilState* m_StencilState = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_Wireframe = false;
    bool m_InvertWinding = false;
    mtl::ComputePipelineState* m_CurrentComputePipeline = nullptr;
    // What the pass code applies: the caller's rectangles, flipped on the back buffer.
    RectInt m_PassViewport = {0, 0, 0, 0};
    RectInt m_PassScissor = {0, 0, 0, 0};
    MetalBuiltinMatrixRecord m_BuiltinMatrixTable[kMetalBuiltinMatrixCount];
    dynamic_array<uint8_t> m_ScratchValues;
    // The programs of the clear drawn inside a pass (vertex, fragment), made at the first such clear.
    GpuProgramMetal* m_ClearPrograms[2] = {};
    GpuProgramParameters* m_ClearParams[2] = {};
    MetalComputeProgram* m_CurrentComputeProgram = nullptr;
    TextureID m_RandomWriteTextures[kMetalRandomWriteTargets] = {};
    ComputeBufferID m_RandomWriteBuffers[kMetalRandomWriteTargets] = {};
    int m_RandomWriteHighest = -1;
    std::map<ComputeBufferID, BufferMetal*, std::less<ComputeBufferID>,
             stl_allocator<std::pair<const ComputeBufferID, BufferMetal*>, kMemGfxDevice>>
        m_ComputeBuffers;
};

// Reads a region (engine coordinates, y up) of a surface into a new image of its read-back format, rows
// top-down; waits for the GPU. Null when there is nothing to read.
class Image;
Image* ReadbackMetalRenderSurface(GfxDeviceMetal& device, const RenderSurfaceBase* surface, int x, int y,
                                  int width, int height);

GfxDeviceMetal& GetRealGfxDeviceMetal();
// The platform's Metal device while the back end's device lives (programs compile with it).
mtl::Device* GetMetalPlatformDevice();
// The back end's device, made on the platform's Metal device; null when the platform has none.
GfxDevice* CreateGfxDeviceMetal();
