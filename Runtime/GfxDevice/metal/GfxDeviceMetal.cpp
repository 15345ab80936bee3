/*
 * Runs the Metal device: it binds textures and buffers, creates and destroys surfaces and
 * textures, and drives the frame. Work collects in the current command buffer, taken from the
 * display's queue. PresentFrame ends the encoders, has the drawable presented, commits the buffer
 * in EndMetalFrame and opens the next frame in BeginMetalFrame, while a semaphore holds the CPU
 * back when too many frames are unfinished. The back buffer is a pair of records refilled in place
 * from the display's surfaces, so handles to them stay valid from frame to frame.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/CapsMetal.h"
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"
#include "Runtime/GfxDevice/metal/DynamicVBOMetal.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"
#include "Runtime/GfxDevice/metal/PluginInterfaceMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <cstring>
#include <unistd.h>

namespace
{
// The platform's Metal device, kept retained while the back end's device lives.
mtl::Device* s_MetalDevice = nullptr;

// Plug-ins find the device's interface in the registry once the runtime has initialised.
struct RegisterMetalPluginInterfaceWithProcess
{
    RegisterMetalPluginInterfaceWithProcess()
    {
        RegisterMetalPluginInterfaceRecord(RegisterRuntimeInitializeAndCleanup::GetTable());
    }
} s_RegisterMetalPluginInterface;

// A failed sysconf returns -1, which ends as 0 here. The product is formed in long long because it
// can pass the range of a 32-bit long: 524288 pages of 16384 bytes give 8192.
int PhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

} // namespace

// The display may still be null here, as CreateGfxDeviceMetal attaches it afterwards, so the
// constructor makes no command buffer; that waits for BeginFrame.
GfxDeviceMetal::GfxDeviceMetal(mtl::Device* device, MetalDisplaySurface* display)
    : NullDeviceOperations<GfxThreadableDevice>(kMemGfxDevice), m_Device(mtl::Retain(device)),
      m_Display(display), m_InFlight(0, kFramesInFlight), m_ScratchValues(kMemGfxDevice)
{
    m_RendererId = kGfxRendererMetal;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_StateDirty = true;
    m_UserBackfaceMode = false;
    // The semaphore starts at zero and is filled here, one count for each frame that may be
    // unfinished.
    m_InFlight.Release(kFramesInFlight);

    // Zeroed before the fields below are set, so that everything not named here, the load and
    // store actions among them, starts at 0.
    std::memset(static_cast<void*>(&m_BackBufferColorRecord), 0, sizeof(m_BackBufferColorRecord));
    std::memset(static_cast<void*>(&m_BackBufferDepthRecord), 0, sizeof(m_BackBufferDepthRecord));
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.samples = 1;
    m_BackBufferColorRecord.dim = kTexDim2D;
    m_BackBufferColorRecord.backBuffer = 1;
    m_BackBufferDepthRecord.colorSurface = 0;
    m_BackBufferDepthRecord.samples = 1;
    m_BackBufferDepthRecord.dim = kTexDim2D;
    m_BackBufferDepthRecord.backBuffer = 1;
    m_BackBufferColor = &m_BackBufferColorRecord;
    m_BackBufferDepth = &m_BackBufferDepthRecord;

    // Made before the constant ring begins, since the ring is given this buffer; the dynamic VBO
    // later takes a reference to it too.
    m_Scratch = PLIMO_NEW(MetalScratchBuffer, kMemGfxDevice)(m_Device, 0, kScratchChunkSize,
                                                             kScratchMaxQueued, kScratchMinKept);
    m_Pipelines = PLIMO_NEW(MetalPipelineCache, kMemGfxDevice)(m_Device);
    m_VertexDeclarations = PLIMO_NEW(VertexDeclarationCacheMetal, kMemGfxDevice)();
    m_ConstantRing.SetScratchBuffer(m_Scratch);
    m_ConstantRing.Begin();
    ClearRandomWriteTargets();
    InvalidateCachedState();
    ResetFrameStats();
    static const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultVertexStream = m_Device->newBufferWithBytes(kOnes, sizeof(kOnes), 0);
    if (m_DefaultVertexStream != nullptr)
        m_DefaultVertexStream->setLabel("DefaultVertexStream");
    m_ActiveTargets.color[0] = RenderSurfaceHandle(m_BackBufferColor);
    m_ActiveTargets.depth = RenderSurfaceHandle(m_BackBufferDepth);
    m_ActiveTargets.colorCount = 1;
    // Sent last, so plug-ins meet a device whose members are all set up.
    SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceInitialized);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Sent first, while everything a plug-in may ask the device for still exists.
    SendGraphicsDeviceEventToPlugins(this, m_RendererId, kPluginDeviceShutdown);
    // The GPU finishes what it was given before anything it may read goes.
    FinishRendering();
    ReleaseClearResources();
    ReleaseMetalFinalBlit();
    ReleaseDeviceResources();
    // MetalDynamicVBO holds references to this device and to the scratch buffer, so it goes before
    // either.
    ReleaseDynamicVBO();
    m_ConstantRing.Shutdown();
    m_Scratch->Reset(m_RetiredChunks);
    PLIMO_DELETE(m_Scratch, kMemGfxDevice);
    m_Scratch = nullptr;
    ReleaseAllMetalTextures();
    ReleaseRetiredChunks(m_RetiredChunks, true);
    m_TextureBinding.samplers.Clear();
    m_TextureBinding.Forget();
    mtl::Clear(m_TextureBinding.defaultTexture);
    mtl::Clear(m_DefaultVertexStream);
    PLIMO_DELETE(m_Pipelines, kMemGfxDevice);
    PLIMO_DELETE(m_VertexDeclarations, kMemGfxDevice);
    m_VertexDeclarations = nullptr;
    m_Pipelines = nullptr;
    EndEncoders();
    mtl::Clear(m_Commands.commandBuffer);
    mtl::Clear(m_Commands.passDescriptor);
    // The back-buffer records hold what the surfaces they stood for held.
    ReleaseMetalSurfaceTextures(&m_BackBufferColorRecord);
    ReleaseMetalSurfaceTextures(&m_BackBufferDepthRecord);
    if (m_Display != nullptr)
        ShutdownMetalDisplay(*this);
    // A device created later may have taken the global's place, so it is cleared only if it is
    // still this one. The comparison has to come before m_Device is cleared.
    if (s_MetalDevice == m_Device)
        mtl::Clear(s_MetalDevice);
    mtl::Clear(m_Device);
}

void GfxDeviceMetal::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    for (int i = 0; i < count; ++i)
        BindTexture(stage, textures[i].textureID, textures[i].unit, textures[i].samplerUnit);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    SetMetalTextureParams(texture, MakeMetalSamplerKey(params));
}

bool GfxDeviceMetal::IsShaderActive(ShaderType stage)
{
    return stage >= 0 && stage < kShaderTypeCount && m_Programs[stage] != nullptr;
}

bool GfxDeviceMetal::BindTexture(int stage, TextureID texture, int textureIndex, int samplerIndex)
{
    // Without an open encoder the binding is only remembered: the next encoder takes every remembered one.
    return BindMetalTexture(m_Device, m_TextureBinding, stage, textureIndex, samplerIndex, texture,
                            m_Commands.renderEncoder, m_Commands.computeEncoder);
}

// Stage 1 goes to the vertex slots, 2 to the fragment slots and any other value to compute. Unlike
// a texture binding, nothing is remembered: without the matching encoder the call does nothing, so
// buffers must be set again once a new encoder is open.
void GfxDeviceMetal::SetStageBuffer(int stage, mtl::Buffer* buffer, uint32_t offset, int slot)
{
    if (stage == 1 && m_Commands.renderEncoder != nullptr)
        m_Commands.renderEncoder->setVertexBuffer(buffer, offset, slot);
    else if (stage == 2 && m_Commands.renderEncoder != nullptr)
        m_Commands.renderEncoder->setFragmentBuffer(buffer, offset, slot);
    else if (stage != 1 && stage != 2 && m_Commands.computeEncoder != nullptr)
        m_Commands.computeEncoder->setBuffer(buffer, offset, slot);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_ActiveTargets.color[index]
                                                        : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return m_ActiveTargets.depth;
}

int GfxDeviceMetal::GetActiveRenderTargetCount()
{
    return m_ActiveTargets.colorCount;
}

// An open pass may still draw to the surfaces just replaced, so it is ended and later drawing has
// to open another.
void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice::SetBackBufferColorDepthSurface(color, depth);
    EndEncoders();
}

size_t GfxDeviceMetal::GetRenderSurfaceRecordSize(bool color)
{
    return color ? sizeof(RenderColorSurfaceMetal) : sizeof(RenderDepthSurfaceMetal);
}

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    CreateMetalColorSurface(*this, static_cast<RenderColorSurfaceMetal*>(surface), desc.renderTextureFormat);
    return true;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    CreateMetalDepthSurface(*this, static_cast<RenderDepthSurfaceMetal*>(surface), format);
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // A surface going away must not stay an active target: its pass ends and the back buffer takes over.
    bool active = m_ActiveTargets.depth.object == surface;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        active = active || m_ActiveTargets.color[i].object == surface;
    if (active)
    {
        EndMetalRenderPass();
        ResetActiveTargetsToBackBuffer();
    }
    // The next encoder takes the remembered bindings, so those that name this surface's texture
    // are dropped before it is destroyed. Id 0 means no texture.
    if (surface->textureID != 0)
        for (auto& stage : m_TextureBinding.textures)
            for (TextureID& id : stage)
                if (id == surface->textureID)
                    id = 0;
    DestroyMetalSurface(static_cast<RenderSurfaceMetal*>(surface));
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    RegisterMetalTexture(texture, reinterpret_cast<mtl::Texture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    DeleteMetalTexture(texture);
}

namespace
{
TextureFormat TextureFormatOf(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).textureFormat;
}

// An sRGB format gives 1 even when the caller's colour space says otherwise.
int ColorSpaceOf(GraphicsFormat format, TextureColorSpace colorSpace)
{
    return colorSpace == 1 || IsSRGBFormat(format) ? 1 : 0;
}
} // namespace

// An empty image uploads nothing and leaves the texture as it was. A negative dataSize is passed
// on as 0, because converted directly to size_t, -1 would become the largest value.
void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data,
                                     int dataSize, int width, int height, GraphicsFormat format, int mipCount,
                                     uint32_t, TextureUsageMode, TextureColorSpace colorSpace)
{
    if (width == 0 || height == 0)
        return;
    (void)dim;
    mtl::AutoreleasePool pool;
    UploadMetalTexture(m_Device, texture, kTexDim2D, TextureFormatOf(format), data,
                       size_t(std::max(dataSize, 0)), 0, width, height, 1, mipCount,
                       ColorSpaceOf(format, colorSpace));
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int, int x,
                                            int y, int width, int height, GraphicsFormat format,
                                            TextureColorSpace)
{
    UploadMetalTextureRegion(texture, data, size_t(std::max(dataSize, 0)), x, y, width, height,
                             TextureFormatOf(format));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                       int size, GraphicsFormat format, int mipCount, uint32_t,
                                       TextureColorSpace colorSpace)
{
    mtl::AutoreleasePool pool;
    UploadMetalTexture(m_Device, texture, kTexDimCUBE, TextureFormatOf(format), data,
                       size_t(std::max(dataSize, 0)), size_t(std::max(faceDataSize, 0)), size, size, 1,
                       mipCount, ColorSpaceOf(format, colorSpace));
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width,
                                     int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    mtl::AutoreleasePool pool;
    UploadMetalTexture(m_Device, texture, kTexDim3D, TextureFormatOf(format), data,
                       size_t(std::max(dataSize, 0)), 0, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                          int width, int height, int depth, GraphicsFormat format,
                                          int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    mtl::AutoreleasePool pool;
    // Four layers of 1000 bytes pass 4000 as the total and 1000 as the size of one layer.
    UploadMetalTexture(m_Device, texture, kTexDim2DArray, TextureFormatOf(format), data,
                       elementSize * size_t(std::max(depth, 0)), elementSize, width, height, depth, mipCount,
                       ColorSpaceOf(format, colorSpace));
}

void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                            int size, int count, GraphicsFormat format, int mipCount,
                                            uint32_t, TextureColorSpace colorSpace)
{
    mtl::AutoreleasePool pool;
    // Here elementSize is one face: 2 cubes with faces of 1024 bytes make 1024 * 6 * 2 = 12288
    // bytes, while the depth passed on counts cubes, not faces.
    UploadMetalTexture(m_Device, texture, kTexDimCubeArray, TextureFormatOf(format), data,
                       elementSize * 6 * size_t(std::max(count, 0)), elementSize, size, size, count, mipCount,
                       ColorSpaceOf(format, colorSpace));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    DeleteMetalTexture(texture);
}

void* GfxDeviceMetal::GetNativeDevice()
{
    return m_Device;
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return reinterpret_cast<intptr_t>(GetMetalTexture(texture));
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return PLIMO_NEW(MetalDynamicVBO, kMemGfxDevice)(*this, *m_Scratch);
}

// The frame.

void GfxDeviceMetal::NewCommandBuffer()
{
    mtl::CommandQueue* queue = MetalDisplayCommandQueue(m_Display);
    if (queue == nullptr)
        return;
    mtl::AutoreleasePool pool;
    mtl::CommandBuffer* buffer = queue->commandBuffer();
    // The queue returns an autoreleased buffer; Assign keeps a reference that outlives the pool
    // above.
    mtl::Assign(m_Commands.commandBuffer, buffer);
    // Enqueuing fixes the buffer's place in the queue now, so buffers run in the order they were
    // made here, whenever each is committed.
    buffer->enqueue();
}

void GfxDeviceMetal::BeginFrame()
{
    const uint32_t frame = GetMetalFrameCounter();
    // The counter moves on in BeginMetalFrame, so a second BeginFrame before the next present
    // skips this block and goes on adding to the same frame.
    if (int64_t(frame) != m_LastBegunFrame)
    {
        mtl::AutoreleasePool pool;
        StartMetalFrameRendering();
        TakeScreenTargets();
        m_LastBegunFrame = frame;
    }
    // There is none on the first frame or after FinishRendering.
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    m_InsideFrame = true;
    m_StateDirty = true;
}

void GfxDeviceMetal::TakeScreenTargets()
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    MetalScreenTargets(m_Display, &color, &depth);
    if (color == nullptr || depth == nullptr)
        return;
    // The back-buffer records stand for the screen's surfaces; a drawable joins at the first pass on a
    // surface linked to it. The records' load and store bytes are the device's: the frame start set them.
    const uint8_t load[2] = {m_BackBufferColorRecord.loadAction, m_BackBufferDepthRecord.loadAction};
    // The copy below overwrites the whole record. Without these saved bytes, the loadAction of 1
    // set by BeginMetalFrame would be lost when BeginFrame comes here later in the same frame, and
    // the screen would not be cleared.
    const uint8_t store[2] = {m_BackBufferColorRecord.storeAction, m_BackBufferDepthRecord.storeAction};
    CopyRenderSurfaceRecord(&m_BackBufferColorRecord, color);
    CopyRenderSurfaceRecord(&m_BackBufferDepthRecord, depth);
    m_BackBufferColorRecord.loadAction = load[0];
    m_BackBufferDepthRecord.loadAction = load[1];
    m_BackBufferColorRecord.storeAction = store[0];
    m_BackBufferDepthRecord.storeAction = store[1];
    m_BackBufferColorRecord.backBuffer = 1;
    m_BackBufferDepthRecord.backBuffer = 1;
}

// Commits nothing: the work stays in the command buffer until it is presented or submitted.
void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
    m_StateDirty = true;
}

// PresentMetalDrawable is given the command buffer, so it has to run before EndMetalFrame commits
// and clears that buffer. The frame counter moves on only afterwards, in BeginMetalFrame.
void GfxDeviceMetal::PresentFrame()
{
    mtl::AutoreleasePool pool;
    EndEncoders();
    PresentFrameThroughAppController();
    PresentMetalDrawable(m_Commands.commandBuffer);
    EndMetalFrameRendering();
    EndMetalFrame();
    BeginMetalFrame();
}

// Has to run before the command buffer is committed or another encoder is opened on it. With no
// encoder open it only clears the flag, so it may be called repeatedly.
void GfxDeviceMetal::EndEncoders()
{
    if (m_Commands.renderEncoder != nullptr)
    {
        m_Commands.renderEncoder->endEncoding();
        mtl::Clear(m_Commands.renderEncoder);
        mtl::Clear(m_Commands.passDescriptor);
        // Generating mips needs a blit encoder, so it waits until the render encoder is ended and
        // cleared.
        GenerateAutomaticMips();
    }
    if (m_Commands.computeEncoder != nullptr)
    {
        m_Commands.computeEncoder->endEncoding();
        mtl::Clear(m_Commands.computeEncoder);
    }
    m_RenderPassOpen = false;
}

void GfxDeviceMetal::EndMetalFrame()
{
    EndEncoders();
    m_ConstantRing.Release();
    // The commands read from scratch memory, so the scratch is committed ahead of the command
    // buffer, as SubmitAndWait and FinishRendering also do.
    m_Scratch->Commit();
    // At most four frames are unfinished: the fifth waits for the first to complete.
    m_InFlight.Wait();
    mtl::CommandBuffer* buffer = m_Commands.commandBuffer;
    if (buffer == nullptr)
    {
        // No completion handler will run for this frame, so its slot is given back here; otherwise
        // such frames would use up the slots until Wait blocked for good.
        m_InFlight.Release();
        return;
    }
    // Copied now, because the handler runs later, when the counter may have moved on.
    const int32_t frame = static_cast<int32_t>(GetMetalFrameCounter());
    CountingSemaphore* inFlight = &m_InFlight;
    // Metal takes completion handlers only before the commit. This one holds the semaphore's
    // address, so the device must outlive the buffer; the destructor waits in FinishRendering for
    // that reason.
    buffer->addCompletedHandler(
        [frame, inFlight](mtl::CommandBuffer*)
        {
            SetMetalLastCompletedFrame(frame);
            inFlight->Release();
        });
    buffer->commit();
    mtl::Clear(m_Commands.commandBuffer);
}

void GfxDeviceMetal::BeginMetalFrame()
{
    AdvanceMetalFrameCounter();
    NewCommandBuffer();
    // After presenting the screen's surfaces may have been rebuilt: the records take them again.
    TakeScreenTargets();
    // The frame's first pass on the screen clears it.
    m_BackBufferColorRecord.loadAction = 1;
    m_BackBufferDepthRecord.loadAction = 1;
    if (GetGraphicsCaps().metal.hasFamily3Features)
    {
        SetMetalSurfaceFlagsWord(&m_BackBufferColorRecord, 0);
        SetMetalSurfaceFlagsWord(&m_BackBufferDepthRecord, 0);
    }
    // The last frame may have left other targets active. Going back to the records lets the first
    // pass meet the load actions just set.
    ResetActiveTargetsToBackBuffer();
    m_ConstantRing.Begin();
    m_Scratch->OnFrame();
    ReleaseRetiredChunks(m_RetiredChunks, false);
}

// Splits the frame: what was recorded so far runs to completion and a new buffer carries on. The
// frame counter, the in-flight semaphore and the active targets stay as they are.
void GfxDeviceMetal::SubmitAndWait()
{
    mtl::AutoreleasePool pool;
    EndEncoders();
    m_ConstantRing.Release();
    m_Scratch->Commit();
    if (mtl::CommandBuffer* buffer = m_Commands.commandBuffer)
    {
        buffer->commit();
        buffer->waitUntilCompleted();
        mtl::Clear(m_Commands.commandBuffer);
    }
    NewCommandBuffer();
}

// Unlike SubmitAndWait, this leaves no command buffer behind; the next BeginFrame makes one.
void GfxDeviceMetal::FinishRendering()
{
    if (m_Commands.commandBuffer == nullptr)
        return;
    mtl::AutoreleasePool pool;
    EndEncoders();
    m_Scratch->Commit();
    // Completing the last buffer completes every earlier one: buffers complete in commit order.
    mtl::CommandBuffer* buffer = mtl::Retain(m_Commands.commandBuffer);
    // The member gives up its reference here, and the local one keeps the buffer alive through the
    // wait.
    mtl::Clear(m_Commands.commandBuffer);
    buffer->commit();
    buffer->waitUntilCompleted();
    mtl::Release(buffer);
}

void GfxDeviceMetal::ResetActiveLoadStore()
{
    if (RenderSurfaceBase* color = m_ActiveTargets.color[0].object)
        color->loadAction = color->storeAction = 0;
    if (RenderSurfaceBase* depth = m_ActiveTargets.depth.object)
        depth->loadAction = depth->storeAction = 0;
}

// Null until CreateGfxDeviceMetal has found a device and again once that device is destroyed, so
// callers test it, as MetalFinalBlit::Prepare does. The caller gets no reference of its own.
mtl::Device* GetMetalPlatformDevice()
{
    return s_MetalDevice;
}

// The cast is unchecked, so call this only while the render thread's device is the Metal one.
GfxDeviceMetal& GetRealGfxDeviceMetal()
{
    return static_cast<GfxDeviceMetal&>(RenderThreadGfxDevice());
}

GfxDevice* CreateGfxDeviceMetal()
{
    ResolveMetalDescriptorClasses();
    mtl::Device* device = mtl::CreateSystemDefaultDevice();
    if (device == nullptr)
        return nullptr;
    // CreateSystemDefaultDevice hands over an owned reference. Assign takes another for the
    // global, so the first can be released at once; the constructor then retains its own.
    mtl::Assign(s_MetalDevice, device);
    device->release();
    FillMetalCaps(device, GetGraphicsCaps(), GetOSVersionNumber(), PhysicalMemoryMB());
    GfxDeviceMetal* gfx = PLIMO_NEW(GfxDeviceMetal, kMemGfxDevice)(device, nullptr);
    // Setting up the display needs the finished device as an argument, which is why the
    // constructor above is given null for it.
    gfx->AttachDisplay(InitMetalDisplayRendering(device, *gfx));
    return gfx;
}
