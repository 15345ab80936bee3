/*
 * Checks the defaults of GraphicsCaps, the deferred rendering flags that PostDeviceInit derives,
 * the messages for unmet GPU requirements, and format queries with and without fallbacks. Each
 * case starts from a newly constructed GraphicsCaps and sets just the fields it is about, so the
 * constructor's defaults are part of every expectation. The deferred test also hooks a counter
 * into the shared callback hub to see that PostDeviceInit announces its result, and has to unhook
 * it again.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
// Not reset between tests, so a test compares it with a value taken beforehand; that also holds
// when the tests are repeated in one process.
int s_ReadyCallbacks = 0;

void CountReadyCallback()
{
    ++s_ReadyCallbacks;
}

// Level and context version are set independently, which lets a row claim a level that its version
// cannot meet. The fixed renderer name appears word for word in the expected messages.
GraphicsCaps CapsForGL(int level, int major, int minor, bool sRGB = true)
{
    GraphicsCaps caps;
    caps.rendererString = "Test GPU";
    caps.hasSRGBReadWrite = sRGB;
    caps.gles.glesLevel = level;
    caps.gles.contextMajorVersion = major;
    caps.gles.contextMinorVersion = minor;
    return caps;
}
} // namespace

TEST(GraphicsCaps, ConstructorSetsTheDocumentedDefaults)
{
    const GraphicsCaps caps;
    EXPECT_EQ(1u, caps.shaderCapsFlags);
    EXPECT_EQ(2, caps.activeTier);
    EXPECT_EQ(4u, caps.dynamicBatchChannelMask);
    EXPECT_FLOAT_EQ(16.0f, caps.maxLodBias);
    EXPECT_FALSE(caps.usesOpenGLClipDepth);
    EXPECT_FALSE(caps.usesReversedZBuffer);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTargetSize);
    EXPECT_EQ(1, caps.maxTextureArraySlices);
    EXPECT_EQ(1, caps.maxMRTs);
    EXPECT_EQ(0, caps.maxRandomWriteTargets);
    EXPECT_TRUE(caps.hasMipLevelBias);
    EXPECT_TRUE(caps.hasBlendMinMax);
    EXPECT_TRUE(caps.hasFloatLinearFilter);
    EXPECT_FALSE(caps.hasAnisoFilter);
    EXPECT_FALSE(caps.supportsSurfaceAccessMode);
    EXPECT_FLOAT_EQ(1.0f, caps.renderScaleMax);
    // The fatal check stops at the first wrong entry and prints its index, instead of reporting
    // one failure per element.
    for (int i = 0; i < kRenderTextureFormatTranslationCount; ++i)
        ASSERT_EQ(-1, caps.renderTextureFormatTranslation[i]) << i;
    // A mask of 0 holds no usage bit, so a format is unsupported until a bit is set. The fallback
    // test below depends on this for the formats it leaves alone.
    for (int i = 0; i < kGraphicsFormatCount; ++i)
        ASSERT_EQ(0u, caps.formatCaps[i]) << i;
    EXPECT_EQ(0, caps.gles.glesLevel);
    EXPECT_TRUE(caps.rendererString.empty());
}

TEST(GraphicsCaps, DeferredPathsNeedShaderLevelLightingFormatAndMemory)
{
    // The first row meets every condition, and the later ones show what each condition takes away.
    // Three render targets instead of four cost deferred shading but not lighting. On Metal,
    // shading also needs its own flag, while lighting does not.
    struct Case
    {
        // The value 0x81 passes and 0x7F fails, although 0x7F has more bits set.
        uint32_t shaderCaps;
        bool lightingFormat;
        // The limit lies at 450, since 449 turns both paths off. A value of 0 still passes, so it
        // is not treated as too little memory.
        int memoryMB;
        int mrts;
        int renderer;
        bool metalFlag;
        bool lighting;
        bool shading;
    } cases[] = {
        {0x81, true, 0, 4, kGfxRendererOpenGLES3x, false, true, true},
        {0x81, true, 450, 4, kGfxRendererOpenGLES3x, false, true, true},
        {0x81, true, 449, 4, kGfxRendererOpenGLES3x, false, false, false},
        {0x7F, true, 0, 4, kGfxRendererOpenGLES3x, false, false, false},
        {0x81, false, 0, 4, kGfxRendererOpenGLES3x, false, false, false},
        {0x81, true, 0, 3, kGfxRendererOpenGLES3x, false, true, false},
        {0x81, true, 0, 4, kGfxRendererMetal, false, true, false},
        {0x81, true, 0, 4, kGfxRendererMetal, true, true, true},
    };
    const int before = s_ReadyCallbacks;
    // Has to be paired with the Unregister below. The loop uses only non-fatal checks, so a
    // failing row cannot leave the test with the callback still registered.
    EngineCallbackHub::Get().graphicsCapsComputed.Register(&CountReadyCallback);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.shaderCaps << " mem " << c.memoryMB << " mrt " << c.mrts << " r " << c.renderer);
        GraphicsCaps caps;
        caps.shaderCapsFlags = c.shaderCaps;
        // The lighting format condition is the support entry for kRTFormatDepth.
        caps.supportsRenderTextureFormat[kRTFormatDepth] = c.lightingFormat ? 1 : 0;
        caps.maxMRTs = c.mrts;
        caps.metalSupportsDeferredShading = c.metalFlag;
        // Derives both flags from the fields above, so those must be filled in first.
        caps.PostDeviceInit(c.renderer, c.memoryMB);
        EXPECT_EQ(c.lighting, caps.supportsDeferredLighting);
        EXPECT_EQ(c.shading, caps.supportsDeferredShading);
    }
    EngineCallbackHub::Get().graphicsCapsComputed.Unregister(&CountReadyCallback);
    // The table has 8 rows, so the counter must rise by 8: one callback per PostDeviceInit call,
    // including the rows where both flags end up false.
    EXPECT_EQ(before + int(sizeof(cases) / sizeof(cases[0])), s_ReadyCallbacks);
}

TEST(GraphicsCaps, GPURequirementsGiveTheExactMessageOrNothing)
{
    // The level selects the version required and the context version is held against it: level 3
    // needs 3.1, so 3.0 fails on the minor number alone. At level 2, version 0.0 gets the general
    // message rather than one naming a version. Level 7 with 0.0 passes.
    struct Case
    {
        int renderer;
        int level;
        int major, minor;
        bool sRGB;
        // A 1 asks for linear rendering, which needs sRGB support on OpenGLES3x; with 0 the same
        // caps pass. The null renderer passes even with 1 and no sRGB.
        int colorSpace;
        // An empty string means that the requirements are met.
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, 3, 0, true, 1, ""},
        {kGfxRendererOpenGLES3x, 2, 0, 0, true, 0,
         "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 0, true, 0,
         "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 3, 3, 0, true, 0,
         "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 2, true, 0, ""},
        {kGfxRendererOpenGLES20, 1, 1, 1, true, 0,
         "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.1"},
        {kGfxRendererOpenGLES20, 1, 2, 0, true, 0, ""},
        {kGfxRendererOpenGLES3x, 7, 0, 0, true, 0, ""},
        {kGfxRendererOpenGLCore, 5, 3, 1, true, 0,
         "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 5, 3, 2, true, 0, ""},
        {kGfxRendererOpenGLES3x, 2, 3, 0, false, 1,
         "Your GPU (Test GPU) or driver doesn't support linear rendering"},
        {kGfxRendererOpenGLES3x, 2, 3, 0, false, 0, ""},
        {kGfxRendererNull, 0, 0, 0, false, 1, ""},
        {kGfxRendererMetal, 0, 0, 0, true, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "renderer " << c.renderer << " level " << c.level << " " << c.major
                                        << "." << c.minor);
        const GraphicsCaps caps = CapsForGL(c.level, c.major, c.minor, c.sRGB);
        EXPECT_STREQ(c.message, CheckGPURequirements(caps, c.renderer, c.colorSpace).c_str());
    }
}

TEST(GraphicsCaps, FormatQueriesFollowTheFallbacks)
{
    // DXT1 UNorm (90) falls back to RGBA8 UNorm (8); R8 UNorm (5) falls back to 8 as well.
    GraphicsCaps caps;
    // Format 8 can only be sampled and format 5 only rendered to, so each answer below can be
    // traced to one bit.
    caps.formatCaps[8] = 1u << kUsageSample;
    caps.formatCaps[5] = 1u << kUsageRender;

    // Format 90 has no bit of its own, so the search moves on to 8, which has the sample bit.
    EXPECT_EQ(8, GetCompatibleFormat(caps, 90, kUsageSample));
    EXPECT_EQ(5, GetCompatibleFormat(caps, 5, kUsageRender));
    // Neither 90 nor its fallback 8 has the render bit, so the search ends with none.
    EXPECT_EQ(kGraphicsFormatNone, GetCompatibleFormat(caps, 90, kUsageRender));
    EXPECT_EQ(kGraphicsFormatNone, GetCompatibleFormat(caps, 90, kUsageLoadStore));
    EXPECT_EQ(kGraphicsFormatNone, GetCompatibleFormat(caps, kGraphicsFormatNone, kUsageSample));
    EXPECT_EQ(kGraphicsFormatNone, GetCompatibleFormat(caps, 500, kUsageSample));
    // A negative format must be turned away before it is used as an index into formatCaps.
    EXPECT_EQ(kGraphicsFormatNone, GetCompatibleFormat(caps, -3, kUsageSample));

    EXPECT_FALSE(IsFormatSampleable(caps, 90, kFormatQueryExact));
    EXPECT_TRUE(IsFormatSampleable(caps, 90, kFormatQueryWithFallback));
    EXPECT_TRUE(IsFormatRenderable(caps, 5, kFormatQueryExact));
    // Fallbacks run one way: 5 leads to 8, but 8 does not lead back to the renderable 5.
    EXPECT_FALSE(IsFormatRenderable(caps, 8, kFormatQueryWithFallback));
    EXPECT_TRUE(IsFormatSupported(caps, 8, kUsageSample, kFormatQueryExact));
    EXPECT_FALSE(IsFormatSupported(caps, -3, kUsageSample, kFormatQueryWithFallback));

    // A render texture's use asks for the render bit; bit 0 alone, which no device sets, is no support.
    caps.formatCaps[9] = 1u;
    EXPECT_TRUE(IsFormatSupported(caps, 5, kUsageRenderTexture, kFormatQueryExact));
    // Format 8 holds just the sample bit, which does not count for a render texture.
    EXPECT_FALSE(IsFormatSupported(caps, 8, kUsageRenderTexture, kFormatQueryExact));
    EXPECT_FALSE(IsFormatSupported(caps, 9, kUsageRenderTexture, kFormatQueryExact));
}

TEST(GraphicsCaps, ReleasingTheStringsEmptiesThem)
{
    GraphicsCaps caps;
    caps.rendererString = "A renderer string long enough to need its own heap block";
    caps.vendorString = "vendor";
    // Covers a long and a short string together; both must read as empty afterwards and remain
    // usable for the calls below.
    caps.ReleaseStrings();
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_TRUE(caps.vendorString.empty());
}
