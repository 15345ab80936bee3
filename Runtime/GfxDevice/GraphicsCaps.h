#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <cstdint>

enum : int32_t
{
    kRenderTextureFormatTranslationCount = 110,
    kVertexFormatCount = 13,
};

// What a format can be used for. Usage n tests bit n of the format's support mask, except usage 0, a
// render texture's plain use, which tests the render bit: no device sets bit 0.
enum GraphicsFormatUsage : int32_t
{
    kUsageRenderTexture = 0,
    kUsageSample = 1,
    kUsageLoadStore = 2,
    kUsageRender = 3,
    kUsageBlend = 4,
    kUsageGetPixels = 5,
    kUsageSetPixels = 6,
    kUsageLinear = 7,
    kUsageMSAA2x = 8,
    kUsageMSAA4x = 9,
    kUsageMSAA8x = 10,
    kGraphicsFormatUsageCount = 11,
};

// Whether a format query takes the format only, or also whatever it falls back to.
enum GraphicsFormatQueryMode : int32_t
{
    kFormatQueryExact = 0,
    kFormatQueryWithFallback = 1,
};

// Feature bits of shaderCapsFlags.
enum ShaderCapsFlags : uint32_t
{
    kShaderCapsBase = 0x1,
    kShaderCapsMRT4 = 0x10,
    kShaderCapsDeferredMinimum = 0x80,
    kShaderCapsTextureArrays = 0x400,
    kShaderCapsInstancing = 0x800,
    kShaderCapsGeometry = 0x1000,
    kShaderCapsCubeArrays = 0x2000,
    kShaderCapsCompute = 0x4000,
    kShaderCapsRandomWrite = 0x8000,
    kShaderCapsTessellation = 0x30000,
    kShaderCapsMRT8 = 0x200000,
};


// The Metal part of the capabilities; zero until the Metal device fills it.
struct GraphicsCapsMetal
{
    enum
    {
        kRenderTextureFormats = 26,
        kDepthFormats = 3,
        kTextureFormats = 90,
    };
    bool hasStoreAndResolve;
    bool deferredStoreActionChoice;
    bool oldFamilyRenderTargetWorkaround;
    bool hasFamily3Features;
    bool hasNativeIndirect;
    bool systemOlderThan8_1;
    bool hasBufferOffsetSetters;
    bool hasTextureViewsWithTypeLevelsSlices;
    bool hasTextureUsage;
    bool isAMD;
    bool isApple;
    bool isIntel;
    bool isNVIDIA;
    bool isGpuFamily2;
    bool hasMemorylessRenderTargets;
    bool hasMemorylessMSAA;
    bool lowLevelDevice;
    uint8_t flagAfterVideoMemory;
    int32_t wordAfterVideoMemory;
    uint32_t reducedVertexChannelMask;
    float videoMemoryMB;
    // Bit n: n samples are supported; per render-texture format (two tables) and depth format.
    uint64_t renderTextureSampleCounts[2][kRenderTextureFormats];
    uint64_t depthSampleCounts[kDepthFormats];
    // One byte per engine texture format: whether Metal samples it without conversion.
    uint8_t textureFormatSupported[kTextureFormats];
};

// The OpenGL ES part of the capabilities; zero until the OpenGL ES device fills it.
struct GraphicsCapsGLES
{
    int32_t glesLevel;
    bool forceClamped;
    int32_t maxVertexAttribs;
    int32_t maxAASamples;
    bool hasVertexTextures;
    int32_t maxTransformFeedbackBuffers;
    int32_t maxStorageBufferBindings;
    int32_t maxImageBindings;
    int32_t maxUniformComponents;
    int32_t glesVersionNumber;

    bool isPowerVR;
    bool isMali;
    bool isAdreno;
    bool isTegra;
    bool isIntel;
    bool isNVIDIA;
    bool isAMD;
    bool isVivante;

    int32_t contextMajorVersion;
    int32_t contextMinorVersion;

    // Limits and choices the capability detection makes for the back end.
    int32_t maxUniformBufferBindings;
    int32_t maxUniformBlockSize;
    int32_t minBufferSize;
    int32_t programKinds[3];
    int32_t programKindCount;
    int32_t backBufferColorFormat;
    int32_t bufferCopyMethod;
    uint32_t framebufferTargetForDrawing;
    float graphicsMemoryMB;

    bool isLegacyES2GPU;
    bool isAdrenoCopy;
    bool isMaliCopy;
    bool isVivanteCopy;
    bool isTileBased;
    bool isDesktop;
    bool isES;
    bool isDesktopContext;
    bool isLevel2OrHigher;
    bool isLevel3OrHigher;
    bool isNewerDeviceGeneration;

    // The back end's switches: what the driver offers beyond the level's core.
    bool hasStereoBackBuffer;
    bool hasDebugLabel;
    bool hasNVDepthNonlinear;
    bool hasNVCoverageSample;
    bool hasDrawIndirect;
    bool hasDrawBaseVertex;
    bool hasMSAARenderTargets;
    bool hasSRGBDecode;
    bool hasTextureMaxLevel;
    bool hasTextureBaseAndMaxLevel;
    bool hasTextureStorage;
    bool hasTextureStorageES2;
    bool hasTextureBuffer;
    bool hasTextureSwizzle;
    bool hasDirectStateAccess;
    bool hasSamplerObjects;
    bool hasInternalFormatQuery;
    bool has3DRenderTextures;
    bool hasAdrenoNoDepthCubeMaps;
    bool hasPackedDepthStencil;
    bool hasDepth24;
    bool hasFramebufferInvalidate;
    bool hasBlitFramebuffer;
    bool hasMSAAResolve;
    bool hasScaledMSAABlit;
    bool hasES2CompatibilityQuirk;
    bool hasES2CompatibilityNonIntel;
    bool hasMultipleRenderTargets;
    bool hasClearDepthf;
    bool hasMapBuffer;
    bool hasMapBufferRange;
    bool hasCopyBuffer;
    bool hasES3Compatibility;
    bool hasES31Compatibility;
    bool hasHighpFragmentShaders;
    bool hasShaderTextureLod;
    bool hasMultiview;
    bool hasMultiviewMSAARenderToTexture;
    bool hasMultiviewRendering;
    bool hasRenderToMipLevels;
    bool hasProgramBinaryCache;
    bool hasProgramBinaryRetrievableHint;
    bool hasUniformBuffers;
    bool hasDisjointTimerQuery;
    bool hasClipCullDistance;
};

enum
{
    kMaxSupportedGpuProgramTypes = 8,
};

// What the active device can do. The device fills it while it initialises; the rest of the engine reads
// it instead of asking the API again.
struct GraphicsCaps
{
    GraphicsCaps();
    GraphicsCaps(const GraphicsCaps&) = default;
    GraphicsCaps& operator=(const GraphicsCaps&) = default;

    // After device creation: the deferred paths' requirements (physical memory 0 when unknown), then the
    // ready-capabilities callbacks.
    void PostDeviceInit(int rendererId, int physicalMemoryMB);
    void ReleaseStrings();

    core::string rendererString;
    core::string vendorString;
    core::string driverVersionString;
    core::string fixedVersionString;
    core::string driverInfoString;

    int32_t vendorID;
    uint32_t shaderCapsFlags;
    // The GLSL program types the device builds: the first supportedGpuProgramTypeCount entries.
    int32_t supportedGpuProgramTypes[kMaxSupportedGpuProgramTypes];
    int32_t supportedGpuProgramTypeCount;
    int32_t activeTier;
    uint32_t dynamicBatchChannelMask;
    float maxLodBias;
    bool usesOpenGLClipDepth;
    bool usesReversedZBuffer;
    int32_t clipDepthConvention;

    int32_t maxAnisoLevel;
    int32_t maxTexUnits;
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTargetSize;
    int32_t maxTextureArraySlices;
    int32_t maxMRTs;
    int32_t maxRandomWriteTargets;

    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasMultiSampleAutoResolve;
    bool hasMultiSampleRenderToTexture;
    bool hasDrawBuffersBlend;
    bool hasBlendMinMax;
    bool hasAdvancedBlend;
    bool hasAdvancedBlendCoherent;
    // Logical-operation blending; OpenGL ES has none.
    bool hasBlendLogicOps;
    bool hasTimerQuery;
    bool supportsSurfaceAccessMode;
    bool hasRenderTargetStencil;
    bool hasNativeShadowMap;
    bool hasTiledGPU;
    // Shadows need all three: depth render targets, shaders that sample depth, and drawing casters into
    // them. Cube shadow maps render point lights' depth into a cube map; the 8-bit kind packs it into a
    // colour cube map.
    bool hasShadowDepthTargets = true;
    bool hasShadowDepthSampling = true;
    bool hasShadowCasterDrawing = true;
    bool hasCubeShadowMaps = true;
    bool hasCubeShadowMaps8Bit = false;
    // Soft shadows may not be collected in screen space on this device.
    bool forbidsScreenSpaceShadows = false;
    // The device's share of memory, in MB: a quarter of the system memory's next power of two; 0 unknown.
    float videoMemoryEstimateMB = 0.0f;

    uint32_t formatCaps[kGraphicsFormatCount];
    // One byte per texture format and two per render-texture format, each for the linear graphics format
    // the format maps to; the OpenGL ES device fills them from formatCaps.
    uint8_t textureFormatRenderable[kTexFormatTotalCount];
    uint8_t supportsRenderTextureFormat[kRenderTextureFormatCount];
    uint8_t renderTextureFormatSampleable[kRenderTextureFormatCount];
    int32_t renderTextureFormatTranslation[kRenderTextureFormatTranslationCount];

    bool hasHalfFloatLinearFilter;
    bool hasFloatLinearFilter;
    bool hasMirrorOnce;
    bool has3DTextures;

    int32_t npotSupport;
    // Compressed textures must have power-of-two sizes unless non-power-of-two support is full.
    bool requiresPOTCompressedTextures = false;
    int32_t npotRTSupport;

    // Render textures: which kinds the device makes, how it samples and resolves them, and how it
    // clears. Bit n of a sample mask: n samples; per render-texture format (linear, sRGB) and per depth
    // format.
    // Render textures at all; without them image filters have nothing to read or write.
    bool hasRenderTextures = true;
    bool hasMipMappedRenderTextures = true;
    bool hasVolumeRenderTextureMips = false;
    bool hasCubeRenderTextures = true;
    bool has2DArrayRenderTextures = true;
    bool hasCubeArrayRenderTextures = false;
    bool has3DRenderTextures = false;
    bool hasMultisampledRenderTextures = false;
    bool hasMultisampled2DArrays = false;
    bool hasMultiSampleAutoResolve2DArray = false;
    bool hasSampledDepthOfColorRenderTextures = true;
    bool hasDepthTextureFilter = true;
    bool hasRandomWriteFormat[kRenderTextureFormatCount] = {};
    uint64_t renderTextureSampleMask[2][kRenderTextureFormatCount] = {};
    uint64_t depthSampleMask[3] = {0x2, 0x2, 0x2};
    // Texture coordinates start at the top of a render texture (Metal) rather than the bottom (GL).
    bool usesTexcoordsFromTop = false;
    // The device's clear honours a viewport smaller than the target; otherwise such clears are drawn.
    bool hasPartialViewportClear = false;
    // Every clear is drawn as a quad.
    bool drawsAllClears = false;
    // Drivers that keep stale tile contents of a cube face, or of a mip level, bound as a target: the cube
    // filters clear each face before drawing it.
    bool clearsCubeFacesBeforeDrawing = false;
    bool clearsMipLevelsBeforeDrawing = false;

    bool hasSRGBReadWrite;
    bool hasNativeDepthTexture;
    bool hasStencilInDepthTexture;
    bool hasShadowSamplers;
    bool isES3OrBetter;
    bool hasTransformFeedbackSkinning;

    uint8_t vertexFormatDimensionMask[kVertexFormatCount];
    // Vertex channels the device always binds: a draw whose geometry lacks one gets a default stream.
    uint32_t defaultVertexChannels = 0;
    // Quads are drawn as they are; without it they go to the device as triangle lists.
    bool hasNativeQuad = false;
    // The order 8-bit vertex colours take on the device (0: as stored).
    uint8_t vertexColorOrder = 0;
    bool hasGPUSkinning = false;
    // Lightmaps are RGBM-encoded (shader level 3 and up).
    bool hasRGBMLightmaps = false;
    // The GPU removes hidden surfaces itself: opaque objects need not go front to back.
    bool hasHiddenSurfaceRemoval = false;
    // The dynamic VBO shares a few large mapped buffers between a frame's chunks (usage mode 2).
    bool useSharedDynamicVBOBuffers = false;

    bool supportsDeferredLighting;
    bool supportsDeferredShading;

    bool hasSparseTextures;
    // Texture contents change through the CPU copy and an apply, not by sub-image uploads to the device.
    bool updatesTexturesThroughCPUCopy = false;
    uint32_t copyTextureSupport;
    bool isES2;
    float renderScaleMax;

    GraphicsCapsGLES gles;
    GraphicsCapsMetal metal;
    // Whether the Metal device can run the deferred shading path.
    bool metalSupportsDeferredShading;
};

GraphicsCaps& GetGraphicsCaps();

// Empty when the GPU can run the player, else why not. The first form asks the current device and the
// player settings; the second is given them.
core::string CheckGPURequirements(const GraphicsCaps& caps);
core::string CheckGPURequirements(const GraphicsCaps& caps, int rendererId, int activeColorSpace);

// Format support. A format that lacks the usage is replaced by its fallback, repeatedly, along the
// fallback chain of the format descriptions.

GraphicsFormat GetCompatibleFormat(const GraphicsCaps& caps, GraphicsFormat format,
                                   GraphicsFormatUsage usage);
bool IsFormatSupported(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatUsage usage,
                       GraphicsFormatQueryMode mode);
bool IsFormatRenderable(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatQueryMode mode);
bool IsFormatSampleable(const GraphicsCaps& caps, GraphicsFormat format, GraphicsFormatQueryMode mode);
