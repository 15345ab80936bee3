/*
 * Keeps a render texture's description apart from its device surfaces: setters edit the
 * description while nothing is created, Create checks it against the device's capabilities and
 * makes the surfaces, and Release destroys them but leaves the description for the next Create.
 * Successful creation enters the surfaces in a shared owner map, which is how the active target is
 * traced back to its texture, and PostLoad links the object into a shared list that ReleaseAll
 * walks. SetActive creates on demand and hands over to SetActiveMRT, which resolves the targets
 * being left, binds the new ones and then sets the viewport and projection.
 */
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTextureTransfer.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(RenderTexture, 84, .initializer = &RenderTexture::InitializeClass,
                     .cleanup = &RenderTexture::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

namespace
{
const int32_t kColorSpaceLinear = 1;
// Indexed directly by the render texture format, so the entries must follow the enum's order; an
// entry left out at the end would read as 0 bytes and the estimate would lose the colour part.
const int32_t kBytesPerTexel[kRenderTextureFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8,
                                                           4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2};
// Indexed by depthFormat: 0 is no depth buffer, 1 takes 2 bytes a texel and 2 takes 4.
const int32_t kDepthBytes[3] = {0, 2, 4};

// Surface creation options the device reads.
enum : uint32_t
{
    // These are single bits that get combined into one options word for the colour and depth
    // surface calls, so a new option needs a bit of its own.
    kSurfaceMipMaps = 0x2,
    kSurfaceSRGB = 0x4,
    kSurfaceShadowMap = 0x8,
    kSurfaceRandomWrite = 0x10,
    kSurfaceDepthOption = 0x20,
    kSurfaceGenerateMips = 0x80,
    kSurfaceExtraColorOption = 0x400,
    kSurfaceNoDepth = 0x1000,
    kSurfaceMemoryless = 0x2000,
};

// Maps a surface back to the texture that created it. It owns neither side: DestroySurfaces has to
// erase a surface before the device frees it, or a later surface at the same address would find
// the wrong texture.
typedef dense_hash_map<const RenderSurfaceBase*, RenderTexture*, std::hash<const RenderSurfaceBase*>> OwnerMap;
OwnerMap* s_OwnerMap = nullptr;
// Head of a doubly linked list threaded through m_ListPrev and m_ListNext of the textures
// themselves, so linking and unlinking need no allocation.
RenderTexture* s_ListHead = nullptr;
RenderTextureCameraHooks s_CameraHooks;

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero and negative values are refused first.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsValidColorFormat(int32_t format)
{
    return format >= 0 && format < kRenderTextureFormatCount;
}

// The two default formats are placeholders that the device turns into a concrete format;
// capability tables are indexed with the result, not with the placeholder.
int32_t ResolveColorFormat(GfxDevice& device, int32_t format)
{
    if (format == kRTFormatDefaultHDR)
        return device.GetDefaultHDRRenderTextureFormat();
    if (format == kRTFormatDefault)
        return device.GetDefaultRenderTextureFormat();
    return format;
}

// True only when the device can hold such a texture natively in its depth surface. Otherwise the
// same format is treated as an ordinary colour surface, both in the memory estimate and at
// creation.
bool IsNativeDepthFormat(const GraphicsCaps& caps, int32_t format)
{
    return (format == kRTFormatShadowmap && caps.hasNativeShadowMap) ||
           (format == kRTFormatDepth && caps.hasNativeDepthTexture);
}

// Sides are raised to 1 first, so an empty surface still counts as a 1x1 one.
int32_t MipLevelsOfSize(int32_t width, int32_t height)
{
    return CalculateMipMapCount3D(std::max(width, 1), std::max(height, 1), 1);
}

// A negative origin is moved to 0 and the size shrinks by the same amount, which keeps the far
// edge in place: x = -10 with width 100 becomes x = 0 with width 90.
void ClipToSize(int& x, int& y, int& width, int& height, int maxWidth, int maxHeight)
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
}

// The surface's load action as the setup takes it; surfaces that do not keep their actions start the
// next setup from "load" again.
void TakeLoadAction(RenderSurfaceBase* surface, bool dontCare)
{
    // When the caller does care, the action already on the surface is left alone and not forced
    // back to load.
    if (dontCare)
        surface->loadAction = 2;
}

void ResetTakenActions(RenderSurfaceBase* surface)
{
    // Surfaces created with their own load and store actions keep them from one setup to the next;
    // for the others a "don't care" must not leak into the next bind.
    if ((surface->flags & kSurfaceCreateLoadStoreActions) == 0)
        surface->loadAction = 0;
}
} // namespace

void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks)
{
    // The hooks are copied as a whole, so a second call replaces the whole earlier set. Members
    // may be null, and the code here tests each one before calling it.
    s_CameraHooks = hooks;
}

const RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    return s_CameraHooks;
}

// The camera hook has precedence over the back buffer's own size. With no hook, and no device or
// back buffer, the result is 0 by 0, which callers have to expect.
void GetScreenSizeForTargets(int* width, int* height)
{
    *width = *height = 0;
    if (s_CameraHooks.getScreenSize != nullptr)
    {
        s_CameraHooks.getScreenSize(width, height);
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    RenderSurfaceBase* back = device != nullptr ? device->GetBackBufferColorSurface().object : nullptr;
    if (back != nullptr)
    {
        *width = back->width;
        *height = back->height;
    }
}

uint64_t EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                     int dimension, bool mipMapped)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Widening before the multiplication keeps large sizes from overflowing 32 bits, and negative
    // sides count as 0.
    const uint64_t area = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
    uint64_t bytes = 0;
    // A native depth format adds nothing here, because its texels live in the depth surface
    // counted further down.
    if (IsValidColorFormat(colorFormat) && !IsNativeDepthFormat(caps, colorFormat))
        bytes = area * static_cast<uint64_t>(kBytesPerTexel[colorFormat]);
    if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
        bytes *= static_cast<uint64_t>(std::max(volumeDepth, 1));
    else if (dimension == kTexDimCUBE)
        bytes *= 6;
    // Each mip level of a 2D image has a quarter of the texels of the one above, so the whole
    // chain adds about a third. A 256x256 2D target with 4-byte colour, mips and depthFormat 1
    // gives 262144 + 87381 + 131072 = 480597 bytes.
    if (mipMapped && caps.hasMipMappedRenderTextures)
        bytes += bytes / 3;
    if (depthFormat >= 0 && depthFormat < 3)
        bytes += area * static_cast<uint64_t>(kDepthBytes[depthFormat]);
    return bytes;
}

RenderTexture::RenderTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    // This second id lets the depth buffer be sampled beside the colour, which keeps m_TexID.
    // Without a real device nothing is allocated, and OnWillDestroy frees only a nonzero id.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        m_SecondaryTexID = device->AllocateTextureID();
}

RenderTexture::~RenderTexture() = default;

void RenderTexture::InitializeClass()
{
    // A repeated call keeps the existing map, since replacing it would lose the owners already
    // recorded.
    if (s_OwnerMap != nullptr)
        return;
    // A dense hash map needs two reserved keys, one for empty and one for deleted slots. The
    // addresses -1 and -2 serve here because no surface can lie there.
    s_OwnerMap = PLIMO_NEW(OwnerMap, kMemTexture)(reinterpret_cast<const RenderSurfaceBase*>(-1),
                                                   reinterpret_cast<const RenderSurfaceBase*>(-2));
}

void RenderTexture::CleanupClass()
{
    if (s_OwnerMap != nullptr)
        PLIMO_DELETE(s_OwnerMap, kMemTexture);
    // The null pointer matters after deletion: lookups and DestroySurfaces test it, so textures
    // destroyed later skip the map.
    s_OwnerMap = nullptr;
}

void RenderTexture::OnWillDestroy()
{
    // The pool is told first, while the surfaces, ids and list links of this texture are all still
    // in place.
    if (m_PoolEntry != nullptr)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->Forget(*this);
    Release();
    if (s_CameraHooks.releaseCameraTargetTexture != nullptr)
        s_CameraHooks.releaseCameraTargetTexture(this);
    UnlinkFromList();
    if (m_SecondaryTexID != 0)
    {
        // The registry entry goes before the id is freed. In the other order the device could hand
        // the id out again while the registry still led to this object.
        TextureIDRegistry::Remove(m_SecondaryTexID);
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeTextureID(m_SecondaryTexID);
        m_SecondaryTexID = 0;
    }
    Super::OnWillDestroy();
}

void RenderTexture::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // Loaded data may hold any value, so sizes are raised to at least 1 and the sample count is
    // held to 1 through 32 before anything is computed from them.
    m_Desc.width = std::max(m_Desc.width, 1);
    m_Desc.height = std::max(m_Desc.height, 1);
    m_Desc.volumeDepth = std::max(m_Desc.volumeDepth, 1);
    m_Desc.antiAliasing = std::clamp(m_Desc.antiAliasing, 1, 32);
    // Depth and shadow map formats carry no mip chain and are clamped at the edges, whatever was
    // loaded.
    if (m_Desc.colorFormat == kRTFormatDepth || m_Desc.colorFormat == kRTFormatShadowmap)
    {
        m_Desc.flags &= ~kRTFlagMipMap;
        m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    }
    if (m_Desc.dimension == kTexDimCUBE)
        m_Desc.height = m_Desc.width;
    // Linking happens here and not in the constructor, so ReleaseAll reaches a texture only once
    // it has been post-loaded. LinkIntoList ignores a second call.
    LinkIntoList();
    // The mip count rests on the requested flag for now; creation works it out again from what the
    // device can really give.
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

int64_t RenderTexture::GetMemoryUsage() const
{
    // This answers from the description, even when no surface exists, and uses the requested
    // sample count. The figure can therefore differ from m_MemorySize, which uses the resolved
    // format and the granted samples.
    return static_cast<int64_t>(EstimateRenderTextureMemory(m_Desc.width, m_Desc.height, m_Desc.volumeDepth,
                                                            m_Desc.colorFormat, m_Desc.depthFormat,
                                                            m_Desc.dimension, (m_Desc.flags & kRTFlagMipMap) != 0) *
                                static_cast<uint64_t>(std::max(m_Desc.antiAliasing, 1)));
}

bool RenderTexture::IsDepthRenderTexture() const
{
    return m_Desc.colorFormat == kRTFormatDepth || m_Desc.colorFormat == kRTFormatShadowmap;
}

// A cube map reports its 6 faces regardless of volumeDepth, while 3D and array textures report
// volumeDepth as stored.
int32_t RenderTexture::GetSliceCount() const
{
    switch (m_Desc.dimension)
    {
        case kTexDim3D:
        case kTexDim2DArray:
        case kTexDimCubeArray:
            return m_Desc.volumeDepth;
        case kTexDimCUBE:
            return 6;
        default:
            return 1;
    }
}

void RenderTexture::LinkIntoList()
{
    if (m_Linked)
        return;
    m_ListNext = s_ListHead;
    m_ListPrev = nullptr;
    if (s_ListHead != nullptr)
        s_ListHead->m_ListPrev = this;
    s_ListHead = this;
    m_Linked = true;
}

void RenderTexture::UnlinkFromList()
{
    if (!m_Linked)
        return;
    if (m_ListPrev != nullptr)
        m_ListPrev->m_ListNext = m_ListNext;
    else
        s_ListHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrev = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
    m_Linked = false;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mipMapped)
{
    m_MipCount = 1;
    // The setters can store a zero side, so this guards the divisions below. The texel size then
    // keeps its former value and the mip count stays 1.
    if (m_Desc.width == 0 || m_Desc.height == 0)
        return;
    m_TexelSizeX = 1.0f / static_cast<float>(m_Desc.width);
    m_TexelSizeY = 1.0f / static_cast<float>(m_Desc.height);
    if (mipMapped)
        m_MipCount = MipLevelsOfSize(m_Desc.width, m_Desc.height);
}

void RenderTexture::ApplySettings()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t format = m_Desc.colorFormat;
    // Anisotropy is cleared in the stored settings, so it does not come back by itself if the
    // format changes later.
    if (format == kRTFormatDepth || format == kRTFormatShadowmap || m_DepthSampled ||
        (m_Desc.flags & kRTFlagNoAniso) != 0)
        m_TextureSettings.m_Aniso = 0;
    // The filter fallback below works on a copy: the device gets nearest filtering when it can't
    // filter the format, while m_TextureSettings keeps the filter that was asked for.
    GLTextureSettings settings = m_TextureSettings;
    const bool half = format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf;
    const bool floats = format == kRTFormatARGBFloat || format == kRTFormatRGFloat || format == kRTFormatRFloat;
    if ((half && !caps.hasHalfFloatLinearFilter) || (format == kRTFormatDepth && !caps.hasDepthTextureFilter) ||
        (floats && !caps.hasFloatLinearFilter))
        settings.m_FilterMode = kTexFilterNearest;
    const bool npot = !IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height);
    // The stored colour space counts only while the project runs in linear space; otherwise the
    // sampler is told 0.
    const int32_t colorSpace = GetActiveColorSpace() == kColorSpaceLinear ? m_ColorSpace : 0;
    settings.Apply(*device, m_TexID, GetDimension(), HasMipMap(), colorSpace, m_Desc.shadowSamplingMode, npot);
    // The sampled depth buffer is a separate device texture under its own id, so it needs the same
    // settings applied a second time.
    if (m_DepthSampled)
        settings.Apply(*device, m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace,
                       m_Desc.shadowSamplingMode, npot);
}

bool RenderTexture::Create()
{
    if (IsCreated())
        return true;
    // Clears whatever an earlier state left behind, including the counted bytes, before
    // ValidateAndCreate overwrites the surface pointers.
    DestroySurfaces();
    return ValidateAndCreate();
}

// Checks run from cheap description errors to device capabilities, then samples, ids and options
// are chosen and the surfaces made. It works on m_Desc by reference, so a reduced size, a forced
// depth format, dropped memoryless bits and a reset shadow mode remain in the description
// afterwards.
bool RenderTexture::ValidateAndCreate()
{
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (devicePtr == nullptr)
        return false;
    GfxDevice& device = *devicePtr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    RenderTextureDesc& d = m_Desc;

    if (d.width < 1 || d.height < 1)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (d.dimension == kTexDimCUBE && (!IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height) || d.width != d.height))
    {
        LogReport(kLogModeError, id,
                  "RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    const bool npot = !IsPowerOfTwo(d.width) || !IsPowerOfTwo(d.height);
    // Only power-of-two sizes are reduced to fit; others fail. If the device takes up to 4096 a
    // side, 16384x2048 goes to 8192x1024 and then to 4096x512.
    if (!device.IsRenderTargetSizeSupported(d.width, d.height))
    {
        if (npot)
        {
            LogReport(kLogModeError, id, "RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // The halving below stops at 4, so a smaller limit could never be met and is refused
        // beforehand.
        if (caps.maxRenderTargetSize < 4)
        {
            LogReport(kLogModeError, id, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                      caps.maxRenderTargetSize);
            return false;
        }
        int width = d.width;
        int height = d.height;
        // The size test ends the loop at 4x4 even if the device still refuses. The floor can also
        // raise a short side: 16384x2 becomes 8192x4 in the first step.
        while (!device.IsRenderTargetSizeSupported(width, height) && (width > 4 || height > 4))
        {
            width = std::max(width / 2, 4);
            height = std::max(height / 2, 4);
        }
        d.width = width;
        d.height = height;
    }
    // An out-of-range format becomes -1, and the range test that opens the next condition keeps it
    // from being used as an array index. The description keeps the placeholder format; only this
    // local holds the concrete one.
    const int32_t format = IsValidColorFormat(d.colorFormat) ? ResolveColorFormat(device, d.colorFormat) : -1;
    // The per-format byte, or the renderable usage of the format it maps to where a device fills only
    // its format table.
    const bool renderable =
        IsValidColorFormat(format) &&
        (caps.supportsRenderTextureFormat[format] != 0 ||
         IsFormatRenderable(caps, GetGraphicsFormatFromRenderTextureFormat(format, false), kFormatQueryExact));
    if (!renderable)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: format unsupported - %d.", d.colorFormat);
        return false;
    }
    const bool randomWrite = (d.flags & kRTFlagRandomWrite) != 0;
    // The per-format table is consulted only where the device reports random write targets at all.
    if (caps.maxRandomWriteTargets > 0 && randomWrite && !caps.hasRandomWriteFormat[format])
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: format unsupported for random writes - %d.",
                  d.colorFormat);
        return false;
    }
    // npotRTSupport has steps: 0 refuses such sizes here, and below 2 they are accepted but lose
    // their mip chain further down.
    if (npot && caps.npotRTSupport == 0)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (d.dimension == kTexDimCUBE &&
        (!caps.hasCubeRenderTextures || format == kRTFormatDepth || format == kRTFormatShadowmap))
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (d.dimension == kTexDimCubeArray && !caps.hasCubeArrayRenderTextures)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: CubeArray textures are not supported.");
        return false;
    }
    if (d.dimension == kTexDim2DArray && !caps.has2DArrayRenderTextures)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: 2DArray textures are not supported.");
        return false;
    }
    // Volume textures need 3D texture support in any case, but random write access can stand in
    // for the ability to render into them.
    if (d.dimension == kTexDim3D && !(caps.has3DTextures && (caps.has3DRenderTextures || randomWrite)))
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed: volume texture not supported.");
        return false;
    }
    if (randomWrite && (d.memorylessMode & kRTMemorylessColor) != 0)
    {
        LogReport(kLogModeWarning, id,
                  "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, "
                  "excluding RenderTextureMemoryles.Color.");
        d.memorylessMode &= ~kRTMemorylessColor;
    }
    // Memoryless colour is dropped for multisampled requests, and memoryless MSAA is kept only
    // when at least 2 samples are requested and the device supports it.
    if (d.antiAliasing > 1)
        d.memorylessMode &= ~kRTMemorylessColor;
    if (d.antiAliasing < 2 || !caps.metal.hasMemorylessMSAA)
        d.memorylessMode &= ~kRTMemorylessMSAA;
    const bool depthTexture = IsNativeDepthFormat(caps, format);
    // The depth surface is the texture itself in this case, so it can't go without a depth format;
    // 0 is changed to 1 in the description.
    if (depthTexture && d.depthFormat == 0)
    {
        LogReport(kLogModeWarning, id,
                  "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a "
                  "16 bit depth buffer.");
        d.depthFormat = 1;
    }
    // This is a local decision: the mip flag in the description survives even when volume, size or
    // sample limits turn the chain off below.
    bool mipMaps = caps.hasMipMappedRenderTextures && (d.flags & kRTFlagMipMap) != 0;
    if (d.dimension == kTexDim3D && !caps.hasVolumeRenderTextureMips)
        mipMaps = false;
    if (npot && caps.npotRTSupport < 2)
        mipMaps = false;

    // Takes the highest count, not above the request, that both colour and depth allow; bit n of a
    // mask stands for n samples. For a request of 8 with colour mask 0x114 and depth mask 0x14,
    // bit 8 is missing from depth, 7 to 5 from both, and 4 is granted. With no common bit it stays
    // at 1.
    int samples = 1;
    if (caps.hasMultisampledRenderTextures &&
        (d.dimension == kTexDim2D || (d.dimension == kTexDim2DArray && caps.hasMultisampled2DArrays)))
    {
        const int sRGB = (d.flags & kRTFlagSRGB) != 0 ? 1 : 0;
        const uint64_t colorMask = caps.renderTextureSampleMask[sRGB][format];
        const uint64_t depthMask = d.depthFormat >= 0 && d.depthFormat < 3 ? caps.depthSampleMask[d.depthFormat] : 0;
        for (int count = std::clamp(d.antiAliasing, 1, 32); count > 1; --count)
        {
            const uint64_t bit = 1ull << count;
            if ((colorMask & bit) != 0 && (depthMask & bit) != 0)
            {
                samples = count;
                break;
            }
        }
    }
    const bool multisampled = samples > 1;
    // Decided after the sample search, since only a granted count above 1 rules out mips; a
    // request that falls back to 1 sample keeps them.
    if (multisampled)
        mipMaps = false;
    const bool autoResolve = d.dimension == kTexDim2D ? caps.hasMultiSampleAutoResolve
                                                      : caps.hasMultiSampleAutoResolve2DArray;
    // Where the device does not resolve by itself, a multisampled target needs a second,
    // single-sampled surface for shaders to read.
    const bool separateResolve = multisampled && !autoResolve;

    TextureID colorID = 0;
    TextureID resolvedID = 0;
    TextureID depthID = 0;
    // Reset on each attempt, because the flag may still describe the surfaces of an earlier
    // creation.
    m_DepthSampled = false;
    if (depthTexture)
        depthID = multisampled ? 0 : m_TexID;
    else
    {
        // m_TexID has to name the surface that shaders sample: the resolve surface when there is a
        // separate one, otherwise the colour surface itself. The other gets id 0.
        colorID = separateResolve ? 0 : m_TexID;
        resolvedID = separateResolve ? m_TexID : 0;
        const bool sampleable2D = d.dimension == kTexDim2D && !multisampled;
        const bool sampleableArray =
            d.dimension == kTexDim2DArray && (!multisampled || autoResolve) && d.stereoUsage != 0;
        // Depth becomes readable under the second id only if the device can sample it beside
        // colour, and only for single-sampled 2D targets or stereo arrays that are single-sampled
        // or resolve by themselves.
        if (d.depthFormat != 0 && caps.hasSampledDepthOfColorRenderTextures && (sampleable2D || sampleableArray))
        {
            depthID = m_SecondaryTexID;
            m_DepthSampled = true;
        }
    }

    const bool sRGB = (d.flags & kRTFlagSRGB) != 0;
    const GraphicsFormat graphicsFormat = GetGraphicsFormatFromRenderTextureFormat(format, sRGB);
    uint32_t colorOptions = 0;
    if (mipMaps)
        colorOptions |= kSurfaceMipMaps;
    if (sRGB)
        colorOptions |= kSurfaceSRGB;
    if (randomWrite)
        colorOptions |= kSurfaceRandomWrite;
    // Automatic generation is requested only if a chain survived the limits above, whatever the
    // flag says.
    if (mipMaps && (d.flags & kRTFlagGenerateMips) != 0)
        colorOptions |= kSurfaceGenerateMips;
    if ((d.memorylessMode & (kRTMemorylessColor | kRTMemorylessMSAA)) != 0)
        colorOptions |= kSurfaceMemoryless;
    if (m_ExtraColorOption)
        colorOptions |= kSurfaceExtraColorOption;
    const TextureDimension dim = static_cast<TextureDimension>(d.dimension);
    m_ColorSurface = device
                         .CreateRenderColorSurface(colorID, d.width, d.height, samples, d.volumeDepth, dim,
                                                   graphicsFormat, colorOptions)
                         .object;
    // The resolve surface differs from the colour surface only in its id and its sample count of
    // 1. With kRTFlagNoResolve it is not made, and ResolveIfNeeded then does nothing.
    if (separateResolve && (d.flags & kRTFlagNoResolve) == 0)
        m_ResolvedColorSurface = device
                                     .CreateRenderColorSurface(resolvedID, d.width, d.height, 1, d.volumeDepth,
                                                               dim, graphicsFormat, colorOptions)
                                     .object;

    // Each creation of a shadow map starts from mode 0. SetShadowSamplingMode can change it
    // afterwards, as it does not refuse created textures.
    if (format == kRTFormatShadowmap)
        d.shadowSamplingMode = 0;
    uint32_t depthOptions = 0;
    if (format == kRTFormatShadowmap)
        depthOptions |= kSurfaceShadowMap;
    if ((d.flags & kRTFlagDepthOption) != 0)
        depthOptions |= kSurfaceDepthOption;
    if ((d.memorylessMode & kRTMemorylessDepth) != 0)
        depthOptions |= kSurfaceMemoryless;
    if (d.depthFormat == 0)
        depthOptions |= kSurfaceNoDepth;
    // A depth surface is made even for depthFormat 0, marked with kSurfaceNoDepth, so a
    // colour-only texture still has one to bind.
    m_DepthSurface = device
                         .CreateRenderDepthSurface(depthID, d.width, d.height, samples, d.volumeDepth, dim,
                                                   d.depthFormat, depthOptions)
                         .object;

    // The device can also report failure through a flag on a surface it did return, so a non-null
    // pointer alone proves nothing.
    auto failed = [](RenderSurfaceBase* s) { return s == nullptr || (s->flags & kSurfaceCreateFailed) != 0; };
    const bool resolvedFailed = m_ResolvedColorSurface != nullptr && failed(m_ResolvedColorSurface);
    if (failed(m_ColorSurface) || failed(m_DepthSurface) || resolvedFailed)
    {
        LogReport(kLogModeError, id, "RenderTexture.Create failed");
        // Removes whichever surfaces were made before the failure. m_MemorySize is still 0 at this
        // point, so the frame statistics don't change.
        DestroySurfaces();
        m_DepthSampled = false;
        return false;
    }

    // The amount is stored because DestroySurfaces must subtract exactly what was added here, even
    // if the description has changed by then.
    m_MemorySize = EstimateRenderTextureMemory(d.width, d.height, d.volumeDepth, format, d.depthFormat,
                                               d.dimension, mipMaps) *
                   static_cast<uint64_t>(samples);
    device.GetFrameStats().AddRenderTextureBytes(static_cast<int64_t>(m_MemorySize));
    TextureIDRegistry::Add(m_TexID, this);
    if (m_DepthSampled)
        TextureIDRegistry::Add(m_SecondaryTexID, this);
    // From here on FindBySurface can lead from any of these surfaces back to this texture, which
    // GetActive and the resolve step of SetActiveMRT depend on.
    for (RenderSurfaceBase* surface : {m_ColorSurface, m_ResolvedColorSurface, m_DepthSurface})
    {
        if (surface == nullptr)
            continue;
        device.SetRenderSurfaceName(surface, GetName());
        if (s_OwnerMap != nullptr)
            (*s_OwnerMap)[surface] = this;
    }
    // Set before ApplySettings, which passes this value to the sampler.
    m_ColorSpace = sRGB ? 1 : 0;
    UpdateTexelSizeAndMipCount(mipMaps);
    ApplySettings();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Owners are erased while the surface pointers are still valid keys; erasing a surface that
    // was never entered has no effect.
    if (s_OwnerMap != nullptr)
    {
        for (RenderSurfaceBase* surface : {m_ColorSurface, m_ResolvedColorSurface, m_DepthSurface})
        {
            if (surface != nullptr)
                s_OwnerMap->erase(surface);
        }
    }
    // Balances the bytes added at creation. Since the stored size is then zeroed, a second call
    // subtracts nothing.
    if (device != nullptr)
        device->GetFrameStats().AddRenderTextureBytes(-static_cast<int64_t>(m_MemorySize));
    m_MemorySize = 0;
    for (RenderSurfaceBase** slot : {&m_ColorSurface, &m_ResolvedColorSurface, &m_DepthSurface})
    {
        if (*slot == nullptr)
            continue;
        if (device != nullptr)
        {
            RenderSurfaceHandle handle(*slot);
            device->DestroyRenderSurface(handle);
        }
        *slot = nullptr;
    }
}

void RenderTexture::Release()
{
    // The device is tested before GetActive, which works on the current device and can't be asked
    // without one.
    if (IsCreated() && GetUncheckedGfxDevice() != nullptr && GetActive(0) == this)
    {
        LogReport(kLogModeError, GetInstanceID(), "Releasing render texture that is set to be RenderTexture.active!");
        // The back buffer is bound before the surfaces go, so the device is not left rendering
        // into destroyed ones.
        SetActive(nullptr, 0, -1, 0, 0);
    }
    // The cameras hear of the release while the surfaces still exist, and only if there were any.
    if (IsCreated() && s_CameraHooks.releaseCameraTargetSurfaces != nullptr)
        s_CameraHooks.releaseCameraTargetSurfaces(this);
    DestroySurfaces();
}

// Returns true when the change must not go ahead, so a setter leaves at once. Setters that first
// compare with the current value stay silent when nothing would change, even on a created texture.
bool RenderTexture::RefuseWhenCreated(const char* message)
{
    if (!IsCreated())
        return false;
    LogReport(kLogModeError, GetInstanceID(), "%s", message);
    return true;
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    // The value is stored unchecked; a width below 1 is reported only when creation is attempted.
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

void RenderTexture::SetColorFormat(int32_t format)
{
    // The default placeholder is made concrete at once if a device exists. Without one it is
    // stored as it is and resolved at creation.
    if (format == kRTFormatDefault)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            format = device->GetDefaultRenderTextureFormat();
    }
    if (format > kRTFormatRG16)
    {
        LogReport(kLogModeError, GetInstanceID(), "Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_Desc.colorFormat = format;
    if (format == kRTFormatDepth || format == kRTFormatShadowmap || (m_Desc.flags & kRTFlagNoAniso) != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format > 2)
    {
        LogReport(kLogModeError, GetInstanceID(), "Invalid DepthBufferFormat!");
        return;
    }
    if (format == m_Desc.depthFormat)
        return;
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_Desc.depthFormat = format;
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples < 1)
    {
        LogReport(kLogModeError, GetInstanceID(), "Invalid antiAliasing value (must be at least 1)");
        return;
    }
    if (samples == m_Desc.antiAliasing)
        return;
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_Desc.antiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_Desc.volumeDepth)
        return;
    if (RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    // The test relies on the supported dimensions being neighbours in the enum, from 2D to cube
    // array.
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are "
                  "supported)",
                  dimension);
        return;
    }
    if (dimension == m_Desc.dimension)
        return;
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Desc.dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported =
        caps.hasMipMappedRenderTextures && (m_Desc.dimension != kTexDim3D || caps.hasVolumeRenderTextureMips);
    // An unsupported request is dropped without a message, and the flag is then cleared as if
    // false had been passed.
    if (mipMap && supported)
        m_Desc.flags |= kRTFlagMipMap;
    else
        m_Desc.flags &= ~kRTFlagMipMap;
    UpdateTexelSizeAndMipCount((m_Desc.flags & kRTFlagMipMap) != 0);
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == ((m_Desc.flags & kRTFlagGenerateMips) != 0))
        return;
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_Desc.flags = generate ? (m_Desc.flags | kRTFlagGenerateMips) : (m_Desc.flags & ~kRTFlagGenerateMips);
}

// The request holds only in linear colour space and for formats other than the default HDR one.
// The result depends on the colour format of that moment, so the format has to be set first.
void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const int32_t hdr = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : kRTFormatDefaultHDR;
    const bool result = sRGB && GetActiveColorSpace() == kColorSpaceLinear && m_Desc.colorFormat != hdr;
    if (result == ((m_Desc.flags & kRTFlagSRGB) != 0))
        return;
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    m_Desc.flags = result ? (m_Desc.flags | kRTFlagSRGB) : (m_Desc.flags & ~kRTFlagSRGB);
}

// Allowed on a created texture because it is sampler state: the new mode goes straight to the
// device through ApplySettings. Other formats ignore the call.
void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    if (m_Desc.colorFormat != kRTFormatShadowmap)
        return;
    m_Desc.shadowSamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetCreatedFromPoolFlag(bool set)
{
    m_Desc.flags = set ? (m_Desc.flags | kRTFlagCreatedFromPool) : (m_Desc.flags & ~kRTFlagCreatedFromPool);
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    // One check up front makes the copy all or nothing as far as creation is concerned; otherwise
    // the direct assignments below would change a created texture while the setters refused.
    if (RefuseWhenCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    m_Desc.stereoUsage = desc.stereoUsage;
    // Copied whole to carry the flags that have no setter call below; the mip and sRGB flags are
    // then set again through their setters, which clear them where they are not supported.
    m_Desc.flags = desc.flags;
    m_Desc.memorylessMode = desc.memorylessMode;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    SetAntiAliasing(desc.antiAliasing);
    if (desc.shadowSamplingMode != m_Desc.shadowSamplingMode && m_Desc.colorFormat == kRTFormatShadowmap)
    {
        m_Desc.shadowSamplingMode = desc.shadowSamplingMode;
        ApplySettings();
    }
    SetVolumeDepth(desc.volumeDepth);
    SetDimension(desc.dimension);
}

// Null, or a texture that can't be created, selects the back buffer: both surfaces stay null and
// SetActiveMRT puts the device's own in their place. The call still returns true then.
bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int slice, uint32_t flags)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int level = 0;
    if (texture != nullptr && texture->EnsureCreated())
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        level = texture->HasMipMap() ? mipLevel : 0;
    }
    else
        texture = nullptr;
    return SetActiveMRT(1, &color, depth, &texture, level, face, slice, flags);
}

bool RenderTexture::SetActiveMRT(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* const* textures, int mipLevel, int face, int slice, uint32_t flags)
{
    GfxDevice& device = CurrentGfxDevice();
    GfxRenderTargetSetup setup;
    // The count is raised to at least 1, so colors must have a readable first entry even when 0 is
    // passed.
    setup.colorCount = std::clamp(count, 1, static_cast<int>(kMaxColorRenderTargets));
    for (int i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface().object;
        setup.color[i] = RenderSurfaceHandle(surface);
    }
    setup.depth = RenderSurfaceHandle(depth != nullptr ? depth : device.GetBackBufferDepthSurface().object);

    RenderSurfaceBase* first = setup.color[0].object;
    const bool backBuffer = first == nullptr || first->backBuffer != 0;
    int level = 0;
    // A level beyond the chain is clamped to the last one, and the back buffer stays on level 0.
    if (!backBuffer)
        level = std::clamp(mipLevel, 0, MipLevelsOfSize(first->width, first->height) - 1);
    setup.mipLevel = level;
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    // Moves caller bits to the places the device setup uses: 0x4 and 0x8 become 0x1 and 0x2, 0x2
    // becomes 0x8, and 0x10 and 0x20 stay. For example, 0x26 turns into 0x29.
    setup.flags = (flags & 0x30u) | ((flags >> 2) & 0x3u) | ((flags & 0x2u) << 2);

    // Targets being left are resolved before the switch, so that their sampled surface holds what
    // was drawn. Setup bit 0x20 skips this step.
    if ((setup.flags & 0x20u) == 0)
    {
        RenderSurfaceHandle bound[kMaxColorRenderTargets];
        RenderSurfaceHandle boundDepth;
        // The result is capped at the size of the local array, which is all that may be read.
        const int boundCount = std::min(device.GetActiveRenderTargets(bound, &boundDepth),
                                        static_cast<int>(kMaxColorRenderTargets));
        for (int i = 0; i < boundCount; ++i)
        {
            RenderSurfaceBase* surface = bound[i].object;
            if (surface == nullptr)
                continue;
            bool inNewSetup = false;
            // A surface that stays bound needs no resolve yet. With setup bit 0x8 the comparison
            // is skipped, so even those are resolved.
            for (int j = 0; j < setup.colorCount && (setup.flags & 0x8u) == 0; ++j)
                inNewSetup = inNewSetup || setup.color[j].object == surface;
            if (inNewSetup)
                continue;
            RenderTexture* owner = FindBySurface(surface);
            // Back buffer surfaces have no owner in the map and are passed over here.
            if (owner != nullptr && owner->m_Desc.antiAliasing > 1 && (owner->m_Desc.flags & kRTFlagNoResolve) == 0)
                owner->ResolveIfNeeded();
        }
    }

    // Load actions have to be on the surfaces before SetRenderTargets and are reset only after it,
    // so that they apply to this one bind.
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i].object != nullptr)
            TakeLoadAction(setup.color[i].object, (flags & 0x4u) != 0);
    }
    if (setup.depth.object != nullptr)
        TakeLoadAction(setup.depth.object, (flags & 0x8u) != 0);
    device.SetRenderTargets(setup);
    for (int i = 0; i < setup.colorCount; ++i)
    {
        if (setup.color[i].object != nullptr)
            ResetTakenActions(setup.color[i].object);
    }
    if (setup.depth.object != nullptr)
        ResetTakenActions(setup.depth.object);

    if ((flags & 0x1u) == 0)
    {
        // Covers the whole target, or for the back buffer the rendering camera's rectangle, with
        // the screen size as fallback. Sides are shifted by the mip level but never below 1:
        // 256x64 at level 7 gives 2x1.
        RectInt viewport = {0, 0, 0, 0};
        if (backBuffer)
        {
            if (s_CameraHooks.getRenderingCameraPixelRect == nullptr ||
                !s_CameraHooks.getRenderingCameraPixelRect(&viewport))
                GetScreenSizeForTargets(&viewport.width, &viewport.height);
        }
        else
            viewport = {0, 0, std::max(first->width >> level, 1), std::max(first->height >> level, 1)};
        device.SetViewport(viewport);
    }

    const RenderTexture* firstTexture = textures != nullptr ? textures[0] : nullptr;
    // The projection is flipped only for a texture that allows it, and only on devices whose
    // texture coordinates do not start at the top. It is set on each bind, so returning to the
    // back buffer clears it.
    device.SetInvertProjectionY(!backBuffer && firstTexture != nullptr &&
                                (firstTexture->m_Desc.flags & kRTFlagAllowVerticalFlip) != 0 &&
                                !GetGraphicsCaps().usesTexcoordsFromTop);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice& device = CurrentGfxDevice();
    RenderSurfaceHandle surface = device.GetActiveRenderColorSurface(index);
    // Falls back to the depth surface when there is no valid colour surface at that index. Back
    // buffer surfaces are not in the owner map, so null comes back for them.
    if (!surface.IsValid())
        surface = device.GetActiveRenderDepthSurface();
    return FindBySurface(surface.object);
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || s_OwnerMap == nullptr)
        return nullptr;
    const auto found = s_OwnerMap->find(surface);
    return found != s_OwnerMap->end() ? found->second : nullptr;
}

// For this static form a null texture means the back buffer, matching what SetActive does with
// null.
void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (texture != nullptr)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    if (color)
    {
        RenderSurfaceHandle handle = device.GetBackBufferColorSurface();
        device.DiscardContents(handle);
    }
    if (depth)
    {
        RenderSurfaceHandle handle = device.GetBackBufferDepthSurface();
        device.DiscardContents(handle);
    }
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = CurrentGfxDevice();
    auto discard = [&device](RenderSurfaceBase* surface)
    {
        if (surface == nullptr)
            return;
        RenderSurfaceHandle handle(surface);
        device.DiscardContents(handle);
    };
    if (color)
    {
        // Both colour surfaces are discarded, since a separately resolved texture keeps its image
        // in two places.
        discard(m_ColorSurface);
        discard(m_ResolvedColorSurface);
    }
    if (depth)
        discard(m_DepthSurface);
}

void RenderTexture::ResolveIfNeeded()
{
    // A resolve surface exists only when the device does not resolve by itself, so this is a no-op
    // for single-sampled and auto-resolved textures.
    if (m_ResolvedColorSurface == nullptr || m_ColorSurface == nullptr)
        return;
    CurrentGfxDevice().ResolveColorSurface(RenderSurfaceHandle(m_ColorSurface), RenderSurfaceHandle(m_ResolvedColorSurface));
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture* destination)
{
    // The destination is not created on demand here; if either side lacks a colour surface the
    // call does nothing.
    if (m_ColorSurface == nullptr || destination == nullptr || destination->m_ColorSurface == nullptr)
        return;
    CurrentGfxDevice().ResolveColorSurface(RenderSurfaceHandle(m_ColorSurface),
                                       RenderSurfaceHandle(destination->m_ColorSurface));
}

void RenderTexture::ClampRect(int& x, int& y, int& width, int& height) const
{
    ClipToSize(x, y, width, height, m_Desc.width, m_Desc.height);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!EnsureCreated())
        return;
    // The grab goes straight into the resolve surface where there is one, as that is the one bound
    // to the texture id.
    RenderSurfaceBase* target = m_Desc.antiAliasing > 1 && m_ResolvedColorSurface != nullptr ? m_ResolvedColorSurface
                                                                                              : m_ColorSurface;
    if (target == nullptr)
        return;
    ClampRect(x, y, width, height);
    GfxDevice& device = CurrentGfxDevice();
    device.GrabIntoRenderTexture(RenderSurfaceHandle(target), RenderSurfaceHandle(m_DepthSurface), x, y, width,
                                 height);
    device.GetFrameStats().CountGrab();
}

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first spares Release its error message about the active texture.
    SetActive(nullptr, 0, -1, 0, 0);
    // Release itself leaves the list links alone, so the walk can continue, and the textures stay
    // linked and can be created again.
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

bool RenderTexture::NeedsVerticalFlip()
{
    return !GetGraphicsCaps().usesTexcoordsFromTop;
}

void RenderTexture::SetTexelSizeFlip(bool flip)
{
    if (GetGraphicsCaps().usesTexcoordsFromTop)
        return;
    // Working from the absolute value makes repeated calls harmless: with a height of 256, flip
    // gives -1/256 however often it is asked for. UpdateTexelSizeAndMipCount makes the value
    // positive again.
    m_TexelSizeY = flip ? -std::fabs(m_TexelSizeY) : std::fabs(m_TexelSizeY);
}

void RenderTexture::BindAsTextureProperty(const FastPropertyName& name, ShaderPropertySheet& sheet) const
{
    // A scale of 1 and an offset of 0 leave the texture coordinates unchanged, as a render texture
    // has no tiling of its own here.
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    SetTextureWithScaleOffset(sheet, ShaderPropertySheet::TexturePropertyNames(name.index), this, scale, offset);
}
