#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Ids the device hands out from two process-wide counters; 0 is none.
typedef uint32_t TextureID;
typedef uint32_t ComputeBufferID;

// Integer rectangle of viewports and scissor rectangles.
struct RectInt
{
    int32_t x, y, width, height;

    friend bool operator==(const RectInt& a, const RectInt& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

enum TextureDimension : int32_t
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
    kTexDimBuffer = 7,
};

typedef int32_t DepthBufferFormat;
typedef int32_t TextureUsageMode;
typedef int32_t TextureColorSpace;
typedef int32_t ShaderGpuProgramType;

// Clear flags of Clear.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Render-surface create flags the base reads.
enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateFailed = 0x40,
    kSurfaceCreateLoadStoreActions = 0x2000,
};

// The part of a colour or depth surface record every device shares; back ends extend it behind.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t dim;
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
};

enum
{
    kMaxColorRenderTargets = 8
};

enum GfxRenderTargetSetupFlags : uint32_t
{
    // Bind the setup at once rather than at the next draw or clear, even when it is already current.
    kRenderTargetBindNow = 1u << 4,
};

struct GfxRenderTargetSetup
{
    RenderSurfaceHandle color[kMaxColorRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = 0;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
};

// GPU buffers. The device links every buffer it makes into its list.
enum GfxBufferTarget : int32_t
{
    kGfxBufferTargetVertex = 0,
    kGfxBufferTargetIndex = 1,
    kGfxBufferTargetCompute = 2,
    kGfxBufferTargetConstant = 3,
};

enum GfxBufferUsage : int32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
};

enum GfxUpdateBufferFlags : uint32_t
{
    kGfxUpdateBufferNone = 0,
    kGfxUpdateBufferDiscard = 1,
};

// Flags of compute buffers: a hidden counter (append and counter buffers) and indirect arguments.
enum GfxBufferFlags : uint32_t
{
    kGfxBufferFlagAppend = 1u << 4,
    kGfxBufferFlagCounter = 1u << 5,
    kGfxBufferFlagIndirectArgs = 1u << 6,
};

struct GfxBufferDesc
{
    size_t size = 0;
    uint32_t stride = 0;
    GfxBufferTarget target = kGfxBufferTargetVertex;
    GfxBufferUsage usage = kGfxBufferUsageStatic;
    // A second hint of how the contents change, and flags; the device decides what they mean.
    uint32_t usageHint = 0;
    uint32_t flags = 0;
    // The id compute code knows a compute buffer by (0: none).
    ComputeBufferID computeId = 0;

    friend bool operator==(const GfxBufferDesc& a, const GfxBufferDesc& b)
    {
        return a.size == b.size && a.stride == b.stride && a.target == b.target && a.usage == b.usage &&
               a.usageHint == b.usageHint && a.flags == b.flags && a.computeId == b.computeId;
    }
};

struct GfxBufferListNode
{
    GfxBufferListNode* prev = nullptr;
    GfxBufferListNode* next = nullptr;
};

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;

    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    size_t GetBufferSize() const { return m_Desc.size; }
    GfxBufferListNode& GetListNode() { return m_ListNode; }

protected:
    GfxBufferDesc m_Desc;
    GfxBufferListNode m_ListNode;
};

// Sampling parameters of a texture, and one texture bound to a unit.
struct GfxTextureParams
{
    TextureDimension dimension = kTexDim2D;
    int32_t filterMode = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    int32_t anisoLevel = 1;
    float mipBias = 0.0f;
    bool hasMipMaps = false;
    // 1 when the data is sRGB-encoded and the player renders in linear space.
    int32_t colorSpace = 0;
    // The shadow sampling mode: 2 ordinary sampling, 0 a shadow-map comparison.
    int32_t compareMode = 0;
};

// One texture bound to a unit, exactly as a program's values buffer carries it, so that SetTextures reads
// the buffer's records in place.
struct GfxTextureParam
{
    int32_t unit;
    int32_t samplerUnit;
    TextureID textureID;
};
static_assert(sizeof(GfxTextureParam) == 12, "texture records of the values buffer are 12 bytes");

// Tile size of a sparse texture.
struct SparseTextureInfo
{
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
};

// Opaque handles of compute programs and constant buffers.
struct ComputeProgramHandle
{
    void* object = nullptr;
    bool IsValid() const { return object != nullptr; }
};
struct ConstantBufferHandle
{
    void* object = nullptr;
};

// One range of an indexed draw from buffers.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};

struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// The 24-byte chunk handle of the dynamic VBO.
struct DynamicVBOChunkHandle
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t id = 0xFFFFFFFFu;
    uint32_t stamp = 0;
};

// A device-owned buffer the render loops share: 0 and 1 hold two 4-byte values per element, 2 seven.
enum BuiltinBufferIndex : int32_t
{
    kBuiltinBufferPerDrawA = 0,
    kBuiltinBufferPerDrawB = 1,
    kBuiltinBufferPerDrawC = 2,
    kBuiltinBufferCount = 3,
};

class ShaderPropertySheet;

// A property sheet that several threads hold: the recording side adds a reference, the render side
// drops it; the last holder frees it under its label.
struct SharedShaderProperties
{
    MemLabelIdentifier memLabel;
    std::atomic<int32_t> refCount;
    const ShaderPropertySheet* properties;
};

// Opaque types of the neighbouring subsystems; the device passes them through.
struct GfxBlendState;
struct GfxDepthState;
struct GfxStencilState;
struct GfxRasterState;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
class VertexDeclaration;
struct VertexChannelsInfo;
struct VertexStreams;
class GPUSkinPoseBuffer;
struct SkinMeshInfo;
struct ComputeShaderKernel;
struct ComputeShaderParam;
struct ComputeShaderCB;
class DynamicVBO;
struct GeometryJobInstruction;
struct JobDoneFence;
namespace ShaderLab
{
class SubProgram;
}

typedef void (*GeometryJobFunc)(void* output);
typedef void (*GeometryJobForEachFunc)(void* jobBlock, unsigned index);
typedef void (*GeometryJobCleanupFunc)(void* jobBlock);
typedef void (*GeometryJobFenceFunc)(const JobDoneFence& fence);
typedef void (*NativePluginEventFunc)(int eventId);
typedef void (*NativePluginEventAndDataFunc)(int eventId, void* data);
