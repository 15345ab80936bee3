/*
 * Keeps the state and default behaviour that graphics devices share: built-in matrices, vectors
 * and textures, render surface records, the lazily created dynamic VBO, growing built-in vertex
 * buffers and a list of linked buffers. Setters store values and raise dirty or change flags.
 * Matrix setters depend on order: projection first, then view, which rebuilds the view-projection
 * product and resets the world matrix, then world. Many operations are empty here or return null,
 * zero or false, and callers have to cope with that. Small scope classes at the end put matrices
 * back or close a frame when a block is left.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode/ImmediateModeState.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// Ids are never reused: texture ids start after 10, compute-buffer ids after 0.
std::atomic<uint32_t> s_TextureIdCounter{10};
std::atomic<uint32_t> s_ComputeBufferIdCounter{0};
// Serialises the lazy creation of the dynamic VBOs of every device.
std::mutex s_DynamicVBOMutex;

const int kMinItemsPerJob = 128;
const RenderTextureFormat kDefaultHDRRenderTextureFormat = 2;
const int kCustomPluginEventId = 6;

// Bytes per element, in the order of BuiltinBufferIndex. They must match the arrays that
// FillBuiltinBufferDefaults copies: two 4-byte integers make 8 and seven floats make 28. If an
// array grew without its size here, each copy would run into the next element and the last one
// past the end of the block.
const size_t kBuiltinBufferElementSize[kBuiltinBufferCount] = {8, 8, 28};

// The timebase fraction turns ticks into nanoseconds. With 125/3, 24,000,000 ticks become 1e9 ns,
// which is 1 second. The ticks become a double before the multiplication, so the product cannot
// overflow an integer.
double SecondsNow()
{
    uint32_t numerator = 1, denominator = 1;
    GetPlatformTimebase(&numerator, &denominator);
    return double(GetPlatformTicks()) * numerator / denominator / 1e9;
}

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Column-major product: b is applied first.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// Smallest power of two that is not below v: 5 gives 8, 8 stays 8, and both 0 and 1 give 1.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Writes the same default values into each of count elements; data must have room for count times
// the element size of this buffer kind.
void FillBuiltinBufferDefaults(BuiltinBufferIndex index, uint8_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* element = data + i * kBuiltinBufferElementSize[index];
        if (index == kBuiltinBufferPerDrawA)
        {
            const int32_t values[2] = {-1, 0};
            std::memcpy(element, values, sizeof(values));
        }
        else if (index == kBuiltinBufferPerDrawB)
        {
            const uint32_t values[2] = {0xFF0000u, 255u};
            std::memcpy(element, values, sizeof(values));
        }
        else
        {
            const float values[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
            std::memcpy(element, values, sizeof(values));
        }
    }
}
} // namespace

GfxDevice::GfxDevice(MemLabelIdentifier label)
    : m_MemLabel(label), m_BuiltinsDirty(false), m_WorldViewDirty(false), m_InsideFrame(false),
      m_ActiveRenderTargetMip(-1), m_ActiveRenderTargetFace(0), m_ActiveRenderTargetSlice(0),
      m_SinglePassStereoMode(0), m_StereoEyeMask(3), m_InvertProjectionY(false), m_UserBackfaceMode(false),
      m_ForceCullMode(-1), m_GlobalDepthBias(0.0f), m_GlobalSlopeDepthBias(0.0f), m_StereoScale(1.0f, 1.0f),
      m_StereoOffset(0.0f, 0.0f), m_StateDirty(true), m_RecordingNested(false), m_RecordingSecondary(false),
      m_BuiltinBuffers(), m_BuiltinBufferCapacity(), m_GlobalStencilRefBits(0), m_MatrixChangeFlags(0),
      m_RendererId(kGfxRendererNull), m_RendererLevel(0), m_BackBufferColor(nullptr),
      m_BackBufferDepth(nullptr), m_Immediate(nullptr), m_GeometryJobIds(label), m_GeometryJobs(nullptr),
      m_FrameJobFences(label), m_DynamicVBO(nullptr), m_BufferList(nullptr)
{
    // The arrays are cleared as raw bytes first, and the entries that need another starting value
    // are set afterwards, so this order matters.
    std::memset(m_BuiltinVectors, 0, sizeof(m_BuiltinVectors));
    std::memset(m_BuiltinMatrices, 0, sizeof(m_BuiltinMatrices));
    for (int i = 0; i < 8; ++i)
        m_BuiltinVectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    m_BuiltinVectors[kBuiltinVectorStereoScaleOffset] = BuiltinVector{1.0f, 1.0f, 0.0f, 0.0f};
    for (BuiltinTextureValue& texture : m_BuiltinTextures)
        texture = BuiltinTextureValue{0, {0, 1, 0, -1}};
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();

    m_Immediate = PLIMO_NEW(ImmediateModeState, label)();
    m_Immediate->ResetCurrent();
    m_GeometryJobs = PLIMO_NEW(GeometryJobTable, label)(label);
    // The list is circular around a node that belongs to no buffer. An empty list is that node
    // pointing at itself, which lets linking and unlinking do without null checks on neighbours.
    m_BufferList = PLIMO_NEW(GfxBufferListNode, label)();
    m_BufferList->prev = m_BufferList;
    m_BufferList->next = m_BufferList;
}

namespace
{
std::atomic<uint32_t> s_DestroyedDevices{0};
}

// One counter serves all devices. A value that differs between two calls means that at least one
// device destructor has begun in between, since the count goes up before the rest of the teardown.
uint32_t GetGfxDeviceDestroyCount()
{
    return s_DestroyedDevices.load(std::memory_order_acquire);
}

GfxDevice::~GfxDevice()
{
    s_DestroyedDevices.fetch_add(1, std::memory_order_release);
    // Jobs may still be writing into mapped buffers or the pending chunk, so both are settled
    // before anything they use goes away. ReleaseDynamicVBO reads the geometry job table and
    // therefore has to run before the table is deleted.
    SyncAllGeometryJobs();
    ReleaseDynamicVBO();
    PLIMO_DELETE(m_GeometryJobs, m_MemLabel);
    // Buffers still linked belong to their owners; they are only unhooked from the list.
    GfxBufferListNode* node = m_BufferList->next;
    // The successor is read before the node's links are cleared; afterwards the walk could not go
    // on. Null links are also what UnlinkBuffer takes as "not linked", so a buffer that outlives
    // the device can still be unlinked.
    while (node != m_BufferList)
    {
        GfxBufferListNode* next = node->next;
        node->prev = node->next = nullptr;
        node = next;
    }
    PLIMO_DELETE(m_BufferList, m_MemLabel);
    PLIMO_DELETE(m_Immediate, m_MemLabel);
    m_GeometryJobIds.Destroy();
}

// Forgets what the device believes to be set, for use around foreign code that may change API
// state directly. The immediate-mode state is tested for null because ReleaseDeviceResources
// deletes it while the device lives on.
void GfxDevice::InvalidateCachedState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    m_StateDirty = true;
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrent();
}

void GfxDevice::BeforeNativePluginAccess()
{
    InvalidateCachedState();
}

void GfxDevice::AfterNativePluginAccess()
{
    InvalidateCachedState();
}

int GfxDevice::GetNativeApiLevel()
{
    return 0;
}

void GfxDevice::SetActiveGraphicsTier(int tier)
{
    GetGraphicsCaps().activeTier = tier;
}

void GfxDevice::SetRendererLevel(int level)
{
    m_RendererLevel = level;
}

void GfxDevice::SetInvertProjectionY(bool invert)
{
    // The early return is essential: the code below negates matrix entries in place, so running it
    // twice for the same value would undo the flip.
    if (invert == m_InvertProjectionY)
        return;
    m_InvertProjectionY = invert;
    m_StateDirty = true;
    m_BuiltinVectors[kBuiltinVectorProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinMatrices[kBuiltinMatrixProjection];
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
    m_MatrixChangeFlags |= kMatrixChangedProjection;
    m_BuiltinsDirty = true;
    // The product contains the projection, so it has to be rebuilt after the entries above have
    // changed sign.
    m_BuiltinMatrices[kBuiltinMatrixViewProjection] =
        Multiply(projection, m_BuiltinMatrices[kBuiltinMatrixView]);
}

void GfxDevice::BlendBarrier()
{
}

int GfxDevice::GetParallelJobCount(int)
{
    return 1;
}

int GfxDevice::GetMinItemsPerJob()
{
    return kMinItemsPerJob;
}

void GfxDevice::SetGlobalStencilRefBits(int bits)
{
    m_GlobalStencilRefBits = bits;
}

// Bit 2 of the transform type selects inverted winding: type 4 turns it on, types 0 to 3 turn it
// off.
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    SetWorldMatrix(world);
    SetInvertWinding(((transformType >> 2) & 1) != 0);
}

// Marks the world-view product as stale without computing it; GetWorldViewMatrix does the
// multiplication when someone asks.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& world)
{
    m_WorldMatrix = world;
    m_WorldViewDirty = true;
}

// Also refreshes the inverse view and the view-projection product, the latter from whatever device
// projection is stored at this moment. A projection meant to go with this view should therefore be
// set before it.
void GfxDevice::SetViewMatrix(const Matrix4x4f& view)
{
    m_WorldViewDirty = true;
    m_BuiltinsDirty = true;
    m_BuiltinMatrices[kBuiltinMatrixView] = view;
    InvertMatrix4x4Full(view, m_BuiltinMatrices[kBuiltinMatrixInverseView]);
    // A new view discards the world matrix, so callers have to set the world after the view, not
    // before.
    m_WorldMatrix.SetIdentity();
    m_BuiltinMatrices[kBuiltinMatrixViewProjection] =
        Multiply(m_BuiltinMatrices[kBuiltinMatrixProjection], view);
    m_MatrixChangeFlags |= kMatrixChangedView;
}

// Keeps two versions: the matrix as given, returned by GetProjectionMatrix, and the one converted
// for the API, returned by GetDeviceProjectionMatrix. The view-projection product is not touched
// here; it follows with the next SetViewMatrix or UpdateViewProjectionMatrix.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_BuiltinsDirty = true;
    Matrix4x4f& deviceProjection = m_BuiltinMatrices[kBuiltinMatrixProjection];
    deviceProjection = projection;
    // The API that will draw decides the conversion; with a client that is the render thread's device.
    GfxDevice* realDevice = GetUncheckedRealGfxDevice();
    (realDevice != nullptr ? realDevice : this)
        ->CalculateDeviceProjection(deviceProjection, GetGraphicsCaps().usesOpenGLClipDepth,
                                    m_InvertProjectionY);
    m_ProjectionMatrix = projection;
    m_MatrixChangeFlags |= kMatrixChangedProjection;
}

// For callers that changed the projection and keep the view. Unlike SetViewMatrix it leaves the
// world matrix and the inverse view alone.
void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinsDirty = true;
    m_BuiltinMatrices[kBuiltinMatrixViewProjection] =
        Multiply(m_BuiltinMatrices[kBuiltinMatrixProjection], m_BuiltinMatrices[kBuiltinMatrixView]);
    m_MatrixChangeFlags |= kMatrixChangedView;
}

// Computes on demand: several changes of world or view cost one multiplication at the next call.
// The reference points at the member, so its contents change when a later call recomputes it.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_WorldViewDirty)
    {
        m_WorldViewMatrix = Multiply(m_BuiltinMatrices[kBuiltinMatrixView], m_WorldMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix()
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix()
{
    return m_BuiltinMatrices[kBuiltinMatrixView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix()
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix()
{
    return m_BuiltinMatrices[kBuiltinMatrixProjection];
}

// Converts in place a projection written for clip depth -1 to 1. The matrix must be unconverted on
// entry, as a second pass would scale the depth again.
void GfxDevice::CalculateDeviceProjection(Matrix4x4f& m, bool apiUsesMinusOneToOneDepth, bool invertY)
{
    // An API with that same depth range gets the matrix untouched, and invertY has no effect on it
    // either.
    if (apiUsesMinusOneToOneDepth)
        return;
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            m.Get(1, column) = -m.Get(1, column);
    }
    // Clip depth -1..1 becomes 0..1, or 1..0 with a reversed depth buffer.
    const float scale = GetGraphicsCaps().usesReversedZBuffer ? -0.5f : 0.5f;
    // Adds half of the w row to the scaled z row. For w = 1, a scale of 0.5 takes z = -1 to 0 and
    // z = 1 to 1, while -0.5 takes them to 1 and 0. The w row itself is read but not changed.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = m.Get(2, column) * scale + m.Get(3, column) * 0.5f;
}

void GfxDevice::SetShaderStageResources(ShaderType, int, void* const*)
{
}

void GfxDevice::SetShaderPropertiesShared(const SharedShaderProperties& properties)
{
    if (properties.properties != nullptr)
        SetShaderPropertiesCopied(*properties.properties);
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderGpuProgramType type, const core::string& source,
                                        CreateGpuProgramOutput& output)
{
    // The device that executes commands decides, not a recording client.
    return CreateGpuProgramForRenderer(RenderThreadGfxDevice().GetRenderer(), GetGraphicsCaps(), type, source,
                                       output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    if (program != nullptr)
        PLIMO_DELETE(program, program->GetMemoryLabel());
}

void GfxDevice::UpdateConstantBuffer(int, size_t, const void*)
{
}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int,
                            VertexDeclaration*, uint32_t)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, const VertexStreamSource*, int, VertexDeclaration*,
                                    GfxPrimitiveType, ComputeBufferID, uint32_t)
{
}

void GfxDevice::BeginDynamicBatch(uint32_t, uint32_t, uint32_t, VertexDeclaration*, size_t, size_t,
                                  GfxPrimitiveType)
{
}

void GfxDevice::AddToDynamicBatch(const Matrix4x4f&, const VertexStreams&, uint32_t, uint32_t,
                                  const uint16_t*, uint32_t, uint32_t, uint32_t)
{
}

void GfxDevice::EndDynamicBatch(uint32_t)
{
}

void GfxDevice::AddSetPassCallStat()
{
    ++m_Stats.GetDraw().setPassCalls;
}

void GfxDevice::ReleaseSharedRenderData(ThreadSharedData* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedData* data)
{
    if (data != nullptr)
        data->Release();
}

// fetch_sub returns the count before the decrement. With two holders the first sees 2 and leaves
// the argument alone; the second sees 1 and frees it with the label stored in the argument itself.
void GfxDevice::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    if (arg == nullptr)
        return;
    // The holder that drops the last reference frees it; the fence makes every holder's writes visible.
    if (arg->refCount.fetch_sub(1, std::memory_order_release) == 1)
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        PLIMO_DELETE(arg, arg->memLabel);
    }
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*)
{
}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const SkinMeshInfo&)
{
}
void GfxDevice::SkinOnGPU(const VertexStreamSource&, const SkinMeshInfo&, GPUSkinPoseBuffer*, GfxBuffer*,
                          bool)
{
}

namespace
{
// The record both surface kinds fill alike; load and store actions (2 and 1) only where the surface asks
// for them and the device supports surface access modes.
void FillSurfaceRecord(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples,
                       int depth, TextureDimension dim, uint32_t createFlags)
{
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    surface.depth = depth;
    surface.samples = samples;
    surface.flags = createFlags;
    surface.dim = dim;
    surface.backBuffer = 0;
    // AllocRenderSurface hands out zeroed records, so both actions stay 0 when either condition
    // fails.
    if ((createFlags & kSurfaceCreateLoadStoreActions) != 0 && GetGraphicsCaps().supportsSurfaceAccessMode)
    {
        surface.loadAction = 2;
        surface.storeAction = 1;
    }
}

} // namespace

// A platform failure does not give an empty handle: the record comes back with
// kSurfaceCreateFailed in its flags. Callers have to test that flag, and still have to destroy the
// surface.
RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, TextureDimension dim,
                                                        GraphicsFormat format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    FillSurfaceRecord(*surface, texture, width, height, samples, depth, dim, createFlags);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return RenderSurfaceHandle(surface);
}

// Reports failure like the color version, through the flags of a valid handle.
RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, TextureDimension dim,
                                                        DepthBufferFormat format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    FillSurfaceRecord(*surface, texture, width, height, samples, depth, dim, createFlags);
    if (!CreateDepthRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return RenderSurfaceHandle(surface);
}

// Empty handles and back buffer records are left as they are. For other surfaces the caller's
// handle is cleared, but further copies of that handle keep pointing at freed memory and must not
// be used.
void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // No render job may still use the surface.
    if (GfxDevice* current = GetUncheckedGfxDevice())
        current->SyncFrameJobFences();
    // The platform part goes first because it needs the record, which the next call frees.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    handle.object = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle)
{
}
void GfxDevice::IgnoreNextUnresolveOnAllSurfaces()
{
}
void GfxDevice::IgnoreNextUnresolve(RenderSurfaceBase*)
{
}

// The colors array must have room for as many handles as there are active targets; nothing here
// limits the count. Returns that count.
int GfxDevice::GetActiveRenderTargets(RenderSurfaceHandle* colors, RenderSurfaceHandle* depth)
{
    const int count = GetActiveRenderTargetCount();
    for (int i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return count;
}

// Takes color target 0 as the measure and returns 0 when there is none, as with depth-only
// rendering.
int GfxDevice::GetActiveRenderSurfaceWidth()
{
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->width : 0;
}

int GfxDevice::GetActiveRenderSurfaceHeight()
{
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() ? color.object->height : 0;
}

bool GfxDevice::IsActiveRenderSurfaceBackBuffer()
{
    const RenderSurfaceHandle color = GetActiveRenderColorSurface(0);
    return color.IsValid() && color.object->backBuffer != 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return RenderSurfaceHandle(m_BackBufferColor);
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return RenderSurfaceHandle(m_BackBufferDepth);
}

// Overwrites the contents of the existing records instead of replacing the pointers, so handles
// obtained earlier from the back buffer getters see the new surface. A null argument, or a missing
// record on this device, skips that half.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr && m_BackBufferColor != nullptr)
    {
        CopyRenderSurfaceRecord(m_BackBufferColor, color);
        // The copy also brought over the source's flag, so the mark is set again after it;
        // DestroyRenderSurface relies on it to spare the back buffer.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr && m_BackBufferDepth != nullptr)
    {
        CopyRenderSurfaceRecord(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    // The size comes from GetRenderSurfaceRecordSize, so a larger record than the base type gets
    // its full space. It is never less than the base record, whose fields are written below.
    const size_t size = std::max(GetRenderSurfaceRecordSize(color), sizeof(RenderSurfaceBase));
    void* memory = AllocateWithLabel(size, 16, m_MemLabel, 0, __FILE__, __LINE__);
    std::memset(memory, 0, size);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(memory);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    FreeWithLabel(surface, m_MemLabel);
}

void GfxDevice::SetColorSurfaceInUse(RenderSurfaceBase*, bool)
{
}
void GfxDevice::SetDepthSurfaceInUse(RenderSurfaceBase*, bool)
{
}
void GfxDevice::PrepareColorSurfaceForReuse(RenderSurfaceBase*, int, int, bool, float)
{
}
void GfxDevice::PrepareDepthSurfaceForReuse(RenderSurfaceBase*, bool, int, int, bool, float)
{
}

// A raw copy of the whole record, sized by the source's kind. The destination must have been
// allocated for the same kind, since color and depth records may differ in size.
void GfxDevice::CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    std::memcpy(static_cast<void*>(dst), src, GetRenderSurfaceRecordSize(src->colorSurface != 0));
}

void GfxDevice::AliasRenderSurface(RenderSurfaceBase*, int)
{
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height)
{
    const int maxSize = GetGraphicsCaps().maxRenderTargetSize;
    return width <= maxSize && height <= maxSize;
}

void GfxDevice::SetRenderSurfaceOption(RenderSurfaceHandle, int)
{
}

TextureID GfxDevice::AllocateTextureID()
{
    // fetch_add returns the old value, so 1 is added to get the new id. The first texture id is
    // 11, and concurrent callers each get their own.
    return s_TextureIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeTextureID(TextureID)
{
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    TextureIdMap::Register(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::Unregister(texture);
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int, int, int, GraphicsFormat, int,
                                     uint32_t, TextureColorSpace)
{
}

void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int, int, GraphicsFormat, int,
                                       uint32_t, TextureColorSpace)
{
}

void GfxDevice::GenerateMips(RenderSurfaceBase*)
{
}
void GfxDevice::CopyTexture(TextureID, TextureID)
{
}
void GfxDevice::CopyTextureElement(TextureID, int, int, TextureID, int, int)
{
}
void GfxDevice::CopyTextureRegion(TextureID, int, int, int, int, int, int, TextureID, int, int, int, int)
{
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, GraphicsFormat, int, int, int)
{
    return SparseTextureInfo();
}

void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int)
{
}

void GfxDevice::OnEndOfFrameCallbacks()
{
}

void GfxDevice::PresentFrameWithSync(int)
{
    PresentFrame();
}

// Goes through GetDynamicVBO, so the first frame creates the dynamic VBO if nothing has needed it
// yet.
void GfxDevice::HandleDynamicVBOFrame(uint32_t frameIndex)
{
    GetDynamicVBO().StartFrame(frameIndex);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::OnMainThreadIdle()
{
}
void GfxDevice::Flush()
{
}

uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t)
{
}
void GfxDevice::AcquireThreadOwnership()
{
}
void GfxDevice::ReleaseThreadOwnership()
{
}

void GfxDevice::AfterDrawCall()
{
}
void GfxDevice::SetBackBufferContext(void*)
{
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginTiming(SecondsNow());
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndTiming(SecondsNow());
}

// There is one saved set. A second save before the restore replaces the first, so save and restore
// pairs cannot be nested.
void GfxDevice::SaveStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::SynchronizeStats()
{
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_StateDirty = true;
}

void GfxDevice::GetGlobalDepthBias(float& bias, float& slopeBias)
{
    bias = m_GlobalDepthBias;
    slopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::SetTextureName(TextureID, const char*)
{
}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*)
{
}
void GfxDevice::SetBufferName(GfxBuffer*, const char*)
{
}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*)
{
}
void GfxDevice::SetDrawSourceMarker(int)
{
}
void GfxDevice::OnComputeDispatch(int, const ComputeShaderKernel*, int, int, int)
{
}

void GfxDevice::WakeRenderThread()
{
}

RenderTextureFormat GfxDevice::GetDefaultRenderTextureFormat()
{
    return 0;
}

RenderTextureFormat GfxDevice::GetDefaultHDRRenderTextureFormat()
{
    return kDefaultHDRRenderTextureFormat;
}

void* GfxDevice::GetNativeDevice()
{
    return nullptr;
}

intptr_t GfxDevice::GetNativeTexturePointer(TextureID)
{
    return 0;
}

intptr_t GfxDevice::GetNativeVertexBufferPointer(GfxBuffer*)
{
    return 0;
}

intptr_t GfxDevice::GetNativeIndexBufferPointer(GfxBuffer*)
{
    return 0;
}

intptr_t GfxDevice::GetNativeComputeBufferPointer(ComputeBufferID)
{
    return 0;
}

RenderSurfaceBase* GfxDevice::ResolveRenderSurfaceHandle(RenderSurfaceBase* surface)
{
    return surface;
}

void GfxDevice::IssueNativePluginEventAndData(NativePluginEventAndDataFunc callback, int eventId, void* data,
                                              size_t)
{
    if (callback != nullptr)
        callback(eventId, data);
}

void GfxDevice::IssueNativePluginCustomEvent(NativePluginEventAndDataFunc callback, void* data)
{
    IssueNativePluginEventAndData(callback, kCustomPluginEventId, data, 0);
}

void GfxDevice::SendNativePluginsEvent(void* eventData)
{
    // Plugins are told nothing when this object is not the real device, so an event is not sent
    // from a recording client as well.
    if (!IsGfxDevice())
        return;
    for (const NativePluginEntry& plugin : GetNativePluginList())
    {
        if (plugin.renderEvent == nullptr)
            continue;
        // Each callback gets its own pair of calls, because any plugin may change API state that
        // the next one, or the device, would otherwise take for granted.
        BeforeNativePluginAccess();
        // The event id travels inside the pointer value itself and is narrowed to 32 bits;
        // eventData is not dereferenced.
        plugin.renderEvent(static_cast<int32_t>(reinterpret_cast<intptr_t>(eventData)));
        AfterNativePluginAccess();
    }
}

// A null callback is skipped, yet the calls around it still run, so cached state is invalidated
// either way.
void GfxDevice::IssueNativePluginEvent(NativePluginEventFunc callback, int eventId)
{
    BeforeNativePluginAccess();
    if (callback != nullptr)
        callback(eventId);
    AfterNativePluginAccess();
}

ComputeBufferID GfxDevice::AllocateComputeBufferID()
{
    // The first id handed out is 1, which leaves 0 free to mean no buffer.
    return s_ComputeBufferIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID)
{
}
void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t, size_t)
{
}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t, size_t)
{
}
void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID, uint32_t)
{
}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t)
{
}
void GfxDevice::SetRandomWriteTargetTexture(int, TextureID)
{
}
void GfxDevice::SetRandomWriteTargetBuffer(int, ComputeBufferID)
{
}
void GfxDevice::ClearRandomWriteTargets()
{
}

bool GfxDevice::HasRandomWriteTargets()
{
    return false;
}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return ComputeProgramHandle();
}

void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&)
{
}
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, ComputeShaderKernel&, ComputeShaderCB*,
                                               unsigned, bool)
{
}
void GfxDevice::CreateComputeConstantBuffers(unsigned, const uint32_t*, ConstantBufferHandle*)
{
}
void GfxDevice::DestroyComputeConstantBuffers(unsigned, ConstantBufferHandle*)
{
}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const ComputeShaderParam&, size_t, const void*)
{
}
void GfxDevice::UpdateComputeConstantBuffers(unsigned, ConstantBufferHandle*, uint32_t, const uint8_t*,
                                             const uint32_t*, const uint32_t*, const int*)
{
}
void GfxDevice::UpdateComputeResources(const ComputeShaderKernel&)
{
}
void GfxDevice::BeginComputePass(ComputeProgramHandle&)
{
}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, unsigned, unsigned, unsigned)
{
}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle, ComputeBufferID, uint32_t)
{
}
void GfxDevice::DrawNullGeometry(GfxPrimitiveType, int, int)
{
}
void GfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t)
{
}
void GfxDevice::DrawIndexedNullGeometry(GfxPrimitiveType, GfxBuffer*, int, int, int)
{
}
void GfxDevice::DrawIndexedNullGeometryIndirect(GfxPrimitiveType, GfxBuffer*, ComputeBufferID, uint32_t)
{
}

void GfxDevice::SetStereoTarget(int)
{
}

void GfxDevice::SetSinglePassStereoMode(int mode)
{
    m_SinglePassStereoMode = mode;
}

// Packs both pairs into one shader vector, scale in the first two components and offset in the
// last two: scale (0.5, 1) with offset (0.5, 0) is stored as (0.5, 1, 0.5, 0).
void GfxDevice::SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset)
{
    m_BuiltinsDirty = true;
    m_BuiltinVectors[kBuiltinVectorStereoScaleOffset] = BuiltinVector{scale.x, scale.y, offset.x, offset.y};
    m_StereoScale = scale;
    m_StereoOffset = offset;
    m_StateDirty = true;
}

// This engine has no VR device interface, so there is no stereo manager to forward to.
void GfxDevice::ForwardToStereoManager(uint32_t, uint32_t)
{
}

bool GfxDevice::IsRenderThreadCapable()
{
    return true;
}

uint64_t GfxDevice::GetFrameIdentifier()
{
    return 0;
}

int GfxDevice::GetPendingGpuWork()
{
    return 0;
}

void GfxDevice::BeginDisplay(int)
{
}

void GfxDevice::AsyncResourceUploadStep(int timeSliceMs, int bufferSizeMB, uint32_t flags)
{
    if (GetGfxDeviceNeighbourHooks().asyncUploadStep != nullptr)
        GetGfxDeviceNeighbourHooks().asyncUploadStep(*this, timeSliceMs, bufferSizeMB, flags);
}

// Blocks until the given request is complete, doing the upload steps on the calling thread in
// slices of 2 ms.
void GfxDevice::SyncAsyncResourceUpload(uint32_t flags, const void* request, int requestArg, int bufferSize)
{
    const GfxDeviceNeighbourHooks& hooks = GetGfxDeviceNeighbourHooks();
    // Without a hook to make progress or to report completion the loop could never end, so it
    // returns at once and the request may still be unfinished.
    if (hooks.asyncUploadStep == nullptr || hooks.isAsyncUploadComplete == nullptr)
        return;
    const int kSyncTimeSliceMs = 2;
    while (!hooks.isAsyncUploadComplete(request, requestArg))
    {
        hooks.asyncUploadStep(*this, kSyncTimeSliceMs, bufferSize, flags);
        // An upload step can do no more than the data already read allows, so waiting for the
        // oldest read lets the next round progress instead of spinning.
        if (hooks.waitForOldestAsyncRead != nullptr)
            hooks.waitForOldestAsyncRead();
    }
}

// With false, ScheduleDynamicVBOGeometryJobs takes no lock and schedules no follow-up job, and the
// pending chunk is ended by the thread that syncs it.
bool GfxDevice::AreGraphicsJobsEnabled()
{
    return false;
}

bool GfxDevice::IsFrameStepInRender()
{
    return true;
}

// Copies the state field by field, dirty flags included, so that pending work is not forgotten
// after a restore. A new field has to be added here, in RestoreBuiltinState and in GfxDeviceState
// together. Matrix change flags, stencil reference bits and the immediate-mode state are not part
// of the copy.
void GfxDevice::SaveBuiltinState(GfxDeviceState& out)
{
    out.builtinsDirty = m_BuiltinsDirty;
    std::memcpy(out.vectors, m_BuiltinVectors, sizeof(m_BuiltinVectors));
    std::memcpy(out.matrices, m_BuiltinMatrices, sizeof(m_BuiltinMatrices));
    std::memcpy(out.textures, m_BuiltinTextures, sizeof(m_BuiltinTextures));
    out.worldMatrix = m_WorldMatrix;
    out.projectionMatrix = m_ProjectionMatrix;
    out.worldViewMatrix = m_WorldViewMatrix;
    out.worldViewDirty = m_WorldViewDirty;
    out.insideFrame = m_InsideFrame;
    out.activeRenderTargetMip = m_ActiveRenderTargetMip;
    out.activeRenderTargetFace = m_ActiveRenderTargetFace;
    out.activeRenderTargetSlice = m_ActiveRenderTargetSlice;
    out.singlePassStereoMode = m_SinglePassStereoMode;
    out.stereoEyeMask = m_StereoEyeMask;
    out.invertProjectionY = m_InvertProjectionY;
    out.userBackfaceMode = m_UserBackfaceMode;
    out.forceCullMode = m_ForceCullMode;
    out.globalDepthBias = m_GlobalDepthBias;
    out.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    out.stereoScale = m_StereoScale;
    out.stereoOffset = m_StereoOffset;
    out.stateDirty = m_StateDirty;
}

// Writes members directly instead of calling the setters. The setters would convert the projection
// again, reset the world matrix and raise flags that the saved state did not have.
void GfxDevice::RestoreBuiltinState(const GfxDeviceState& in)
{
    m_BuiltinsDirty = in.builtinsDirty;
    std::memcpy(m_BuiltinVectors, in.vectors, sizeof(m_BuiltinVectors));
    std::memcpy(m_BuiltinMatrices, in.matrices, sizeof(m_BuiltinMatrices));
    std::memcpy(m_BuiltinTextures, in.textures, sizeof(m_BuiltinTextures));
    m_WorldMatrix = in.worldMatrix;
    m_ProjectionMatrix = in.projectionMatrix;
    m_WorldViewMatrix = in.worldViewMatrix;
    m_WorldViewDirty = in.worldViewDirty;
    m_InsideFrame = in.insideFrame;
    m_ActiveRenderTargetMip = in.activeRenderTargetMip;
    m_ActiveRenderTargetFace = in.activeRenderTargetFace;
    m_ActiveRenderTargetSlice = in.activeRenderTargetSlice;
    m_SinglePassStereoMode = in.singlePassStereoMode;
    m_StereoEyeMask = in.stereoEyeMask;
    m_InvertProjectionY = in.invertProjectionY;
    m_UserBackfaceMode = in.userBackfaceMode;
    m_ForceCullMode = in.forceCullMode;
    m_GlobalDepthBias = in.globalDepthBias;
    m_GlobalSlopeDepthBias = in.globalSlopeDepthBias;
    m_StereoScale = in.stereoScale;
    m_StereoOffset = in.stereoOffset;
    m_StateDirty = in.stateDirty;
}

// SaveBuiltinState is not declared const, hence the cast. The state goes through a local copy, so
// copying a device onto itself changes nothing.
void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    GfxDeviceState state;
    const_cast<GfxDevice&>(other).SaveBuiltinState(state);
    RestoreBuiltinState(state);
}

// Runs the commands one after another on the calling thread, so they are finished when it returns.
// A device that really spreads the work has to keep the same steps: dependency first, device set
// before func, OnComplete last.
void GfxDevice::ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::Arg** args,
                             void* userData, const JobDoneFence& dependsOn)
{
    // The wait works on a local copy because the caller's fence is const.
    JobDoneFence dependency = dependsOn;
    if (!dependency.IsEmpty())
        WaitForJobFence(dependency);
    for (int i = 0; i < count; ++i)
    {
        args[i]->device = this;
        func(args[i], userData);
        args[i]->OnComplete();
    }
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceProxy()
{
    return nullptr;
}

void GfxDevice::BindRenderSurfaceProxy(RenderSurfaceBase** proxy, RenderSurfaceBase* surface, int)
{
    *proxy = surface;
}

void GfxDevice::DestroyRenderSurfaceProxy(RenderSurfaceBase** proxy)
{
    *proxy = nullptr;
}

// Checks the kind of each surface before it stores anything, so a rejected setup leaves the active
// mip, face and slice as they were. ApplyRenderTargets then does the binding for the platform.
void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Counts above the limit are cut rather than rejected, which also keeps the loop inside the
    // color slots.
    const int colorCount = std::min<int>(setup.colorCount, kMaxColorRenderTargets);
    for (int i = 0; i < colorCount; ++i)
    {
        const RenderSurfaceBase* color = setup.color[i].object;
        // An empty color slot is accepted; only a depth surface in a color slot is an error.
        if (color != nullptr && color->colorSurface == 0)
        {
            LogReport(kLogModeError, 0,
                      "SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth.object != nullptr && setup.depth.object->colorSurface != 0)
    {
        LogReport(kLogModeError, 0, "SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_ActiveRenderTargetMip = setup.mipLevel;
    m_ActiveRenderTargetFace = setup.cubemapFace;
    m_ActiveRenderTargetSlice = setup.depthSlice;
    m_StateDirty = true;
    ApplyRenderTargets(setup);
}

// Creates the object on first use with double-checked locking. Once it exists, callers pay for one
// atomic load and never touch the mutex.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        std::lock_guard<std::mutex> lock(s_DynamicVBOMutex);
        // Another thread may have created it while this one waited for the lock, so the pointer is
        // read again. Relaxed order is enough here, as the mutex already orders the two threads.
        vbo = m_DynamicVBO.load(std::memory_order_relaxed);
        if (vbo == nullptr)
        {
            vbo = CreateDynamicVBO();
            if (vbo != nullptr)
                vbo->SetOwnerDevice(this);
            // Published after the owner device is set. The release store pairs with the acquire
            // load above, so a thread that sees the pointer also sees a complete object.
            m_DynamicVBO.store(vbo, std::memory_order_release);
        }
    }
    return *vbo;
}

// Returns a vertex buffer filled with default values for at least count elements, or null for a
// bad index or a failed creation. Growing deletes the old buffer, so a pointer from an earlier
// call must not be kept across a call with a larger count.
GfxBuffer* GfxDevice::GetBuiltinBuffer(BuiltinBufferIndex index, int count)
{
    if (index < 0 || index >= kBuiltinBufferCount)
        return nullptr;
    // Zero and negative counts are treated as 1, so the buffer is never empty.
    const uint32_t wanted = count < 2 ? 1u : uint32_t(count);
    if (m_BuiltinBuffers[index] != nullptr && uint32_t(m_BuiltinBufferCapacity[index]) >= wanted)
        return m_BuiltinBuffers[index];
    if (m_BuiltinBuffers[index] != nullptr)
        DeleteBuffer(m_BuiltinBuffers[index]);
    // Slot and capacity are cleared before the new buffer is made. If creation fails, the slot
    // does not refer to the deleted buffer and the next call tries again.
    m_BuiltinBuffers[index] = nullptr;
    m_BuiltinBufferCapacity[index] = 0;

    // Rounding up avoids frequent regrowth: a request for 5 creates 8 elements, requests up to 8
    // reuse them, and 9 replaces the buffer with one of 16.
    const uint32_t elements = NextPowerOfTwo(wanted);
    const size_t elementSize = kBuiltinBufferElementSize[index];
    dynamic_array<uint8_t> defaults(elements * elementSize, kMemTempAlloc);
    FillBuiltinBufferDefaults(index, defaults.data(), elements);
    GfxBufferDesc desc;
    desc.size = elements * elementSize;
    desc.stride = uint32_t(elementSize);
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    GfxBuffer* buffer = CreateBuffer(desc, defaults.data());
    if (buffer == nullptr)
        return nullptr;
    m_BuiltinBuffers[index] = buffer;
    m_BuiltinBufferCapacity[index] = int32_t(elements);
    return buffer;
}

// Makes a second record of the same kind that shares the source's settings under another texture
// id. The caller gets a record of its own to destroy; an empty source gives an empty handle.
RenderSurfaceHandle GfxDevice::CreateAliasedRenderSurface(RenderSurfaceHandle source, TextureID newTexture)
{
    if (!source.IsValid())
        return RenderSurfaceHandle();
    RenderSurfaceBase* surface = AllocRenderSurface(source.object->colorSurface != 0);
    CopyRenderSurfaceRecord(surface, source.object);
    // Kept before it is overwritten, because AliasRenderSurface receives the old id while the
    // record already carries the new one.
    const TextureID oldTexture = surface->textureID;
    surface->textureID = newTexture;
    AliasRenderSurface(surface, int(oldTexture));
    return RenderSurfaceHandle(surface);
}

void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    // A node can sit in one place only. Removing it first makes linking twice harmless and also
    // takes the buffer out of another device's list.
    UnlinkBuffer(buffer);
    GfxBufferListNode& node = buffer->GetListNode();
    // The new node's own links are set before the neighbours are changed, while the list still
    // gives the old first node. The buffer ends up at the front.
    node.next = m_BufferList->next;
    node.prev = m_BufferList;
    m_BufferList->next->prev = &node;
    m_BufferList->next = &node;
}

// Needs no access to the list head: the neighbours are simply joined to each other, whichever list
// they are in.
void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    GfxBufferListNode& node = buffer->GetListNode();
    // Null links mean the buffer is in no list, so repeated calls do nothing.
    if (node.next == nullptr)
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = node.next = nullptr;
}

// Walks the whole list, so the cost grows with the number of linked buffers. It compares node
// addresses and needs nothing from the buffer's links.
bool GfxDevice::IsBufferLinked(GfxBuffer* buffer) const
{
    for (const GfxBufferListNode* node = m_BufferList->next; node != m_BufferList; node = node->next)
    {
        if (node == &buffer->GetListNode())
            return true;
    }
    return false;
}

void GfxDevice::ReleaseDeviceResources()
{
    PLIMO_DELETE(m_Immediate, m_MemLabel);
    // Cleared because the destructor deletes this pointer as well and InvalidateCachedState tests
    // it.
    m_Immediate = nullptr;
    for (int i = 0; i < kBuiltinBufferCount; ++i)
    {
        if (m_BuiltinBuffers[i] != nullptr)
            DeleteBuffer(m_BuiltinBuffers[i]);
        m_BuiltinBuffers[i] = nullptr;
        m_BuiltinBufferCapacity[i] = 0;
    }
}

void GfxDevice::ReleaseDynamicVBO()
{
    // Jobs may still be writing into the chunk.
    SyncPendingDynamicVBOJob();
    // The exchange takes the pointer out in one step, so two callers cannot both delete it. A
    // later GetDynamicVBO would create a new one.
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr, std::memory_order_acq_rel);
    if (vbo != nullptr)
        PLIMO_DELETE(vbo, m_MemLabel);
}

// Maps x and y from 0 to 1 onto the whole target. The projection is set before the view so that
// the view-projection product uses it; setting the view also leaves the world matrix at identity.
void SetUnitOrthoProjection(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(IdentityMatrix());
}

// Takes copies, since the getters return references to members that change. The projection saved
// is the unconverted one, so the restore passes through the device conversion exactly once.
DeviceMatricesState::DeviceMatricesState(GfxDevice& device)
    : m_Device(&device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatricesState::~DeviceMatricesState()
{
    // The order is fixed: the view setter rebuilds the product from the projection and resets the
    // world matrix, so the world has to come last.
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    m_Device->SetWorldMatrix(m_World);
    if (GetGfxDeviceNeighbourHooks().refreshFrustumFromDevice != nullptr)
        GetGfxDeviceNeighbourHooks().refreshFrustumFromDevice(*m_Device);
}

DeviceViewProjectionState::DeviceViewProjectionState(GfxDevice& device)
    : m_Device(&device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

// Restoring the view sets the world matrix to identity, and this class does not save it. Code that
// still needs a world matrix afterwards has to set it again or use DeviceMatricesState.
DeviceViewProjectionState::~DeviceViewProjectionState()
{
    m_Device->SetProjectionMatrix(m_Projection);
    m_Device->SetViewMatrix(m_View);
    if (GetGfxDeviceNeighbourHooks().refreshFrustumFromDevice != nullptr)
        GetGfxDeviceNeighbourHooks().refreshFrustumFromDevice(*m_Device);
}

// Begins a frame only when none is open and remembers that it did. In nested scopes the outermost
// one therefore begins and ends the frame, and the inner ones do nothing.
DeviceFrameScope::DeviceFrameScope(GfxDevice& device) : m_Device(device), m_Began(!device.IsInsideFrame())
{
    if (m_Began)
        m_Device.BeginFrame();
}

DeviceFrameScope::~DeviceFrameScope()
{
    if (m_Began)
        m_Device.EndFrame();
}

// Moves a rectangle between top-left and bottom-left origins. In a target 100 high, y = 10 with
// height 20 spans 70 to 90 after the flip, so y becomes 70 and the height stays 20.
RectInt FlipRectY(const RectInt& rect, int height)
{
    const int a = height - rect.y - rect.height;
    const int b = height - rect.y;
    RectInt flipped = rect;
    // Taking the smaller edge as the start also copes with a negative height. Edges below 0 are
    // cut off: y = 90 with height 20 in a target of 100 gives edges -10 and 10, hence y = 0 and
    // height 10.
    flipped.y = std::max(std::min(a, b), 0);
    flipped.height = std::max(std::max(a, b) - flipped.y, 0);
    return flipped;
}
