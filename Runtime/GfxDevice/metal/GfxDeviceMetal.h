#pragma once

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/metal/ConstantRingMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstdint>

namespace mtl
{
class Buffer;
class CommandBuffer;
class ComputeCommandEncoder;
class Device;
class RenderCommandEncoder;
class RenderPassDescriptor;
} // namespace mtl
struct MetalDisplaySurface;
class GpuProgramMetal;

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

    // The display is prepared once the device exists (its back-buffer records come from the device).
    void AttachDisplay(MetalDisplaySurface* display) { m_Display = display; }

    // What the other Metal pieces use.
    mtl::Device* GetMetalDevice() const { return m_Device; }
    MetalConstantRing& GetConstantRing() { return m_ConstantRing; }
    MetalScratchBuffer& GetScratchBuffer() { return *m_Scratch; }
    MetalTextureBinding& GetTextureBinding() { return m_TextureBinding; }
    MetalCommandHolder& GetCommandHolder() { return m_Commands; }
    MetalChunkQueue& GetRetiredChunks() { return m_RetiredChunks; }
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
    // Opens a render encoder on the active targets when none is open; null when they have no textures.
    mtl::RenderCommandEncoder* EnsureRenderEncoder();
    void EndEncoders();
    // Resets the load and store bytes of the active first colour and depth surfaces to load and store.
    void ResetActiveLoadStore();
    void SetRenderPassOpen(bool open) { m_RenderPassOpen = open; }

private:
    void NewCommandBuffer();

    mtl::Device* m_Device;
    MetalDisplaySurface* m_Display;
    MetalCommandHolder m_Commands;
    MetalConstantRing m_ConstantRing;
    MetalScratchBuffer* m_Scratch = nullptr;
    MetalTextureBinding m_TextureBinding;
    MetalChunkQueue m_RetiredChunks;
    CountingSemaphore m_InFlight;
    RenderColorSurfaceMetal m_BackBufferColorRecord;
    RenderDepthSurfaceMetal m_BackBufferDepthRecord;
    GfxRenderTargetSetup m_ActiveTargets;
    bool m_RenderPassOpen = false;
    bool m_SRGBWrite = false;
    int64_t m_LastBegunFrame = -1;
    mtl::Buffer* m_DefaultVertexStream = nullptr;
    const GpuProgram* m_Programs[kShaderTypeCount] = {};
    int32_t m_StencilRef = -1;
    bool m_StateObjectsDirty = true;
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
