/*
 * Holds the process-wide record of what the graphics device can do and answers questions from it.
 * The constructor sets modest defaults, device code overwrites them, and PostDeviceInit then
 * derives the deferred-path flags and notifies listeners. Format queries all come down to one bit
 * test on formatCaps, optionally repeated along a format's fallback chain. The requirement check
 * reads the same record and returns a message for the user, or an empty string when nothing is
 * missing.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/Images/TextureFormat.h"

#include <algorithm>

namespace
{
GraphicsCaps s_GraphicsCaps;

// A linear colour space in the player settings.
const int kColorSpaceLinear = 1;
// Below this much memory the deferred paths are not offered.
const int kDeferredMinimumMemoryMB = 450;

// Maps a usage to its bit in a formatCaps entry: usage 1 gives 0x2, while usages 0 and 3 both give
// 0x8. A usage outside the enum gives 0, which no mask can match, so the query answers no instead
// of shifting by a bad amount.
uint32_t UsageBit(GraphicsFormatUsage usage)
{
    if (usage == kUsageRenderTexture)
        return 1u << kUsageRender;
    return usage > 0 && usage < kGraphicsFormatUsageCount ? 1u << usage : 0u;
}

bool HasUsage(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatUsage usage)
{
    // The range check comes before the array read, so a none or out-of-range format is simply
    // unsupported.
    if (format <= kGraphicsFormatNone || format >= kGraphicsFormatCount)
        return false;
    return (caps.formatCaps[format] & UsageBit(usage)) != 0;
}
} // namespace

// Sets the fields that have no initialiser in the class; those that have one keep it. A new field
// without an initialiser must be added here, or it starts with an indeterminate value.
GraphicsCaps::GraphicsCaps()
{
    vendorID = 0;
    shaderCapsFlags = kShaderCapsBase;
    for (int32_t& type : supportedGpuProgramTypes)
        type = 0;
    supportedGpuProgramTypeCount = 0;
    activeTier = 2;
    dynamicBatchChannelMask = 4;
    maxLodBias = 16.0f;
    usesOpenGLClipDepth = false;
    usesReversedZBuffer = false;
    clipDepthConvention = 0;

    maxAnisoLevel = 1;
    maxTexUnits = 8;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTargetSize = 128;
    maxTextureArraySlices = 1;
    maxMRTs = 1;
    maxRandomWriteTargets = 0;

    hasAnisoFilter = false;
    hasMipLevelBias = true;
    hasMipMaxLevel = false;
    hasMultiSampleAutoResolve = false;
    hasMultiSampleRenderToTexture = false;
    hasDrawBuffersBlend = false;
    hasBlendMinMax = true;
    hasBlendLogicOps = false;
    hasAdvancedBlend = false;
    hasAdvancedBlendCoherent = false;
    hasTimerQuery = false;
    supportsSurfaceAccessMode = false;
    hasRenderTargetStencil = true;
    hasNativeShadowMap = true;
    hasTiledGPU = false;

    std::fill(formatCaps, formatCaps + kGraphicsFormatCount, 0u);
    // The default colour format and depth are renderable everywhere.
    std::fill(supportsRenderTextureFormat, supportsRenderTextureFormat + kRenderTextureFormatCount, 0);
    supportsRenderTextureFormat[0] = 1;
    supportsRenderTextureFormat[1] = 1;
    std::fill(textureFormatRenderable, textureFormatRenderable + kTexFormatTotalCount, 0);
    std::fill(renderTextureFormatSampleable, renderTextureFormatSampleable + kRenderTextureFormatCount, 0);
    std::fill(renderTextureFormatTranslation,
              renderTextureFormatTranslation + kRenderTextureFormatTranslationCount, -1);

    hasHalfFloatLinearFilter = false;
    hasFloatLinearFilter = true;
    hasMirrorOnce = false;
    has3DTextures = false;
    npotSupport = 0;
    npotRTSupport = 0;
    hasSRGBReadWrite = false;
    hasNativeDepthTexture = false;
    hasStencilInDepthTexture = false;
    hasShadowSamplers = false;
    isES3OrBetter = false;
    hasTransformFeedbackSkinning = false;
    std::fill(vertexFormatDimensionMask, vertexFormatDimensionMask + kVertexFormatCount, 0);
    supportsDeferredLighting = false;
    supportsDeferredShading = false;
    hasSparseTextures = false;
    copyTextureSupport = 0;
    isES2 = false;
    renderScaleMax = 1.0f;
    // Value-initialising these plain structs zeroes every member, including the tables inside the
    // Metal one.
    gles = GraphicsCapsGLES();
    metal = GraphicsCapsMetal();
    metalSupportsDeferredShading = false;
}

// Must run after the device has filled shaderCapsFlags, the render-texture table, maxMRTs and the
// Metal flag, since the results are computed once from their current values.
void GraphicsCaps::PostDeviceInit(int rendererId, int physicalMemoryMB)
{
    // The flags are compared as a number, not tested for one bit: any flag of 0x80 or above
    // passes. Memory of zero or less counts as unknown and passes too, while 449 MB fails and 450
    // MB passes.
    const bool deferredCapable = shaderCapsFlags >= kShaderCapsDeferredMinimum &&
                                 supportsRenderTextureFormat[kRTFormatDepth] != 0 &&
                                 (physicalMemoryMB <= 0 || physicalMemoryMB >= kDeferredMinimumMemoryMB);
    supportsDeferredLighting = deferredCapable;
    // Deferred shading needs at least four simultaneous render targets, so the default of one
    // leaves it off. On Metal the device must also have agreed to it.
    supportsDeferredShading = deferredCapable && maxMRTs > 3;
    if (rendererId == kGfxRendererMetal)
        supportsDeferredShading = supportsDeferredShading && metalSupportsDeferredShading;
    // Comes last so that listeners see the final deferred flags.
    EngineCallbackHub::Get().graphicsCapsComputed.Invoke();
}

void GraphicsCaps::ReleaseStrings()
{
    core::string* strings[] = {&rendererString, &vendorString, &driverVersionString, &fixedVersionString,
                               &driverInfoString};
    for (core::string* s : strings)
    {
        // Swapping with an empty string under the same memory label hands the old contents to the
        // temporary, which frees them at the end of each pass.
        core::string empty(s->get_memory_label());
        s->swap(empty);
    }
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

// Checks the colour space first, for every renderer except the null one, and then the context
// version, for the OpenGL renderers only. The first unmet requirement decides the message.
core::string CheckGPURequirements(const GraphicsCaps& caps, int rendererId, int activeColorSpace)
{
    const char* gpu = caps.rendererString.c_str();
    if (!caps.hasSRGBReadWrite && rendererId != kGfxRendererNull && activeColorSpace == kColorSpaceLinear)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", gpu);
    if (rendererId != kGfxRendererOpenGLES20 && rendererId != kGfxRendererOpenGLES3x &&
        rendererId != kGfxRendererOpenGLCore)
        return core::string();

    const int major = caps.gles.contextMajorVersion;
    const int minor = caps.gles.contextMinorVersion;
    // Makes versions comparable as one number: 3.1 becomes 31. This relies on the minor version
    // being a single digit.
    const int version = major * 10 + minor;
    const int level = caps.gles.glesLevel;
    if (rendererId != kGfxRendererOpenGLCore)
    {
        // The required version follows glesLevel: levels 3 and 4 need 3.1, level 2 needs 3.0 and
        // level 1 needs 2.0. Any other level sets no requirement.
        if ((level == 3 || level == 4) && version < 31)
            return Format(
                "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                gpu, major, minor);
        if (level == 1 && version < 20)
            return Format(
                "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                gpu, major, minor);
        // A version of 0 would also pass the test below, so it is caught first and gets a message
        // that does not quote 0.0.
        if (level == 2 && version == 0)
            return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", gpu);
        if (level == 2 && version < 30)
            return Format(
                "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                gpu, major, minor);
        return core::string();
    }
    if (version < 32)
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                      gpu, major, minor);
    return core::string();
}

// Returns the first format with the usage, starting with the given one, or none when the chain
// ends. If A lacks the usage and falls back to B, which has it, the result is B.
GraphicsFormat GetCompatibleFormat(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatUsage usage)
{
    // Fallback chains are short; the bound stops a table whose chain loops.
    for (int step = 0; step < kGraphicsFormatCount && format != kGraphicsFormatNone; ++step)
    {
        if (HasUsage(caps, format, usage))
            return format;
        // An out-of-range format becomes none here, which ends the loop without reading the
        // description table.
        format = format > kGraphicsFormatNone && format < kGraphicsFormatCount
                     ? GetGraphicsFormatDesc(format).fallbackFormat
                     : kGraphicsFormatNone;
    }
    return kGraphicsFormatNone;
}

bool IsFormatSupported(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatUsage usage,
                       GraphicsFormatQueryMode mode)
{
    // With fallback, the answer is yes as soon as any format on the chain has the usage, so the
    // caller must still use GetCompatibleFormat to learn which one. Any other mode value is
    // treated as exact.
    if (mode == kFormatQueryWithFallback)
        return GetCompatibleFormat(caps, format, usage) != kGraphicsFormatNone;
    return HasUsage(caps, format, usage);
}

bool IsFormatRenderable(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatQueryMode mode)
{
    // Tests the same bit as kUsageRenderTexture would, since UsageBit maps both to the render bit.
    return IsFormatSupported(caps, format, kUsageRender, mode);
}

bool IsFormatSampleable(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatQueryMode mode)
{
    return IsFormatSupported(caps, format, kUsageSample, mode);
}
