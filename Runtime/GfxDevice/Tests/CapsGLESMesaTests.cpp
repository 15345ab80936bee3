/*
 * Runs capability detection on a real Mesa context at each ES level and compares the result with
 * rules worked out again from the driver's own answers. Extensions and limits are asked of the
 * same driver, so most expectations adapt to the Mesa build in use and few values are fixed. A
 * second test wraps the entry points in a recorder to check which queries detection makes and that
 * recording does not change the outcome. The helpers rely on the detected level, so detection has
 * to run before them.
 */
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
class CapsOnMesa : public GLContextFixture
{
protected:
    // Fills a fresh capability record each time, so nothing carries over from an earlier run. The
    // level goes in as the requested one and is passed by reference, so afterwards it holds what
    // detection settled on. The console capture swallows the device description that detection
    // prints.
    void Detect()
    {
        caps = std::make_unique<GraphicsCaps>();
        fstest::ConsoleCapture quiet;
        level = Level();
        DetectCapsGLES(GL(), *caps, level);
    }
    // Asks with the detected level, which starts as kContextLevelNone, so it is only meaningful
    // after Detect.
    bool Has(const char* name) { return QueryExtension(GL(), level, name); }
    GLint Get(GLenum name)
    {
        // GL leaves the variable alone when it rejects a name, so a limit unknown to the context
        // reads as 0.
        GLint value = 0;
        GL().glGetIntegerv(name, &value);
        return value;
    }

    std::unique_ptr<GraphicsCaps> caps;
    GLContextLevel level = kContextLevelNone;
};

INSTANTIATE_TEST_SUITE_P(Levels, CapsOnMesa,
                         testing::Values(kContextLevelES20, kContextLevelES30, kContextLevelES31,
                                         kContextLevelES31AEP));
} // namespace

// Mesa gives ES 3.2 whatever is asked, so every level is kept; each item follows its rule from what the
// driver reports.
TEST_P(CapsOnMesa, EveryItemFollowsItsRule)
{
    Detect();
    const GLContextLevel requested = Level();
    // Asserted, not just expected, because the rules below branch on the level and would compare
    // against the wrong column if it had been lowered.
    ASSERT_EQ(level, requested);
    // Many rules share one shape: the feature is core from ES 3.0, and at ES 2.0 it depends on an
    // extension. That is why so many lines read as not level 1, or else the extension.
    const bool l1 = level == kContextLevelES20;
    const bool compute = level >= kContextLevelES31;
    const GraphicsCapsGLES& gles = caps->gles;

    EXPECT_NE(std::strstr(caps->rendererString.c_str(), "llvmpipe"), nullptr) << caps->rendererString.c_str();
    EXPECT_EQ(gles.glesVersionNumber, 3);
    EXPECT_EQ(std::strncmp(caps->driverVersionString.c_str(), "Mesa ", 5), 0)
        << caps->driverVersionString.c_str();
    EXPECT_EQ(caps->fixedVersionString, caps->fixedVersionString.c_str());
    EXPECT_EQ(gles.contextMajorVersion, l1 ? 2 : 3);
    EXPECT_EQ(caps->dynamicBatchChannelMask, 134u);
    EXPECT_TRUE(gles.isPowerVR);
    EXPECT_FALSE(gles.isLegacyES2GPU);

    // Extension rows, asked of the same driver.
    EXPECT_EQ(gles.hasDebugLabel, Has("GL_EXT_debug_label"));
    EXPECT_TRUE(gles.hasDebugLabel);
    EXPECT_EQ(caps->hasShadowSamplers, Has("GL_EXT_shadow_samplers"));
    EXPECT_EQ(caps->has3DTextures, !l1 || Has("GL_OES_texture_3D"));
    // The conditional binds more loosely than the or, so this reads as 2 when the level or the
    // extension grants full support, and 1 otherwise.
    EXPECT_EQ(caps->npotSupport, !l1 || Has("GL_OES_texture_npot") ? 2 : 1);
    EXPECT_EQ(gles.hasSRGBDecode, Has("GL_EXT_texture_sRGB_decode"));
    EXPECT_EQ(gles.hasTextureStorage, !l1 || Has("GL_EXT_texture_storage"));
    EXPECT_EQ(caps->hasMultiSampleRenderToTexture,
              Has("GL_EXT_multisampled_render_to_texture") || Has("GL_IMG_multisampled_render_to_texture"));
    EXPECT_EQ(caps->hasMirrorOnce, Has("GL_EXT_texture_mirror_clamp") ||
                                       Has("GL_ARB_texture_mirror_clamp_to_edge") ||
                                       Has("GL_ATI_texture_mirror_once"));
    // Here both conditions are needed: the extension alone is not enough below ES 3.1.
    EXPECT_EQ(gles.hasTextureBuffer, compute && Has("GL_EXT_texture_buffer"));
    EXPECT_EQ(gles.hasDisjointTimerQuery, Has("GL_EXT_disjoint_timer_query"));
    EXPECT_EQ(caps->hasTimerQuery, gles.hasDisjointTimerQuery);
    EXPECT_EQ(caps->hasAdvancedBlend, Has("GL_KHR_blend_equation_advanced"));
    EXPECT_EQ(gles.hasClipCullDistance, Has("GL_EXT_clip_cull_distance"));
    EXPECT_EQ(caps->hasNativeDepthTexture, !l1 || Has("GL_OES_depth_texture"));
    // Shadow maps: depth targets and their sampling with depth textures, cube ones where depth cube maps
    // exist, never the 8-bit kind; the memory estimate is the system's.
    EXPECT_EQ(caps->hasShadowDepthTargets, caps->hasNativeDepthTexture);
    EXPECT_EQ(caps->hasShadowDepthSampling, caps->hasNativeDepthTexture);
    EXPECT_EQ(caps->hasCubeShadowMaps,
              caps->hasNativeDepthTexture && (!l1 || Has("GL_OES_depth_texture_cube_map")));
    EXPECT_FALSE(caps->hasCubeShadowMaps8Bit);
    EXPECT_GT(caps->videoMemoryEstimateMB, 0.0f);
    EXPECT_EQ(gles.hasDepth24, !l1 || Has("GL_OES_depth24"));
    // At ES 2.0 one sRGB extension is not sufficient; the general one and the PVRTC one must both
    // be there.
    EXPECT_EQ(caps->hasSRGBReadWrite, !l1 || (Has("GL_EXT_sRGB") && Has("GL_EXT_pvrtc_sRGB")));
    EXPECT_EQ(caps->vertexFormatDimensionMask[1], !l1 || Has("GL_OES_vertex_half_float") ? 15 : 0);
    EXPECT_EQ(gles.hasMultipleRenderTargets,
              !l1 || Has("WEBGL_draw_buffers") ||
                  (Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments")));

    // Limits.
    EXPECT_EQ(gles.maxVertexAttribs,
              std::min(Get(GL_MAX_VERTEX_ATTRIBS) >= 16 ? 15 : Get(GL_MAX_VERTEX_ATTRIBS), 15));
    // The layer tracks at most 32 units, so a driver limit of 96 is stored as 32, while one of 16
    // would be kept.
    EXPECT_EQ(caps->maxTexUnits, std::min(Get(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32));
    EXPECT_EQ(caps->maxTextureSize, Get(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(caps->maxCubeMapSize, Get(GL_MAX_CUBE_MAP_TEXTURE_SIZE));
    EXPECT_EQ(caps->maxRenderTargetSize, Get(GL_MAX_RENDERBUFFER_SIZE));
    EXPECT_EQ(caps->maxTextureArraySlices, l1 ? 1 : Get(GL_MAX_ARRAY_TEXTURE_LAYERS));
    // At ES 2.0 multisampled targets can come from any of three routes, the last of which needs
    // two extensions together.
    const bool msaaTargets = !l1 || Has("GL_ARB_framebuffer_object") ||
                             Has("GL_APPLE_framebuffer_multisample") ||
                             (Has("GL_NV_framebuffer_multisample") && Has("GL_NV_framebuffer_blit"));
    EXPECT_EQ(gles.hasMSAARenderTargets, msaaTargets);
    // The driver's sample limit counts if either separate multisampled targets or
    // render-to-texture is present. With neither, the count is 1, meaning no multisampling.
    EXPECT_EQ(gles.maxAASamples,
              msaaTargets || caps->hasMultiSampleRenderToTexture ? Get(GL_MAX_SAMPLES) : 1);
    // The clamp keeps the target count between 1 and 8, even if the driver reports 0 or more than
    // 8 attachments.
    EXPECT_EQ(caps->maxMRTs,
              gles.hasMultipleRenderTargets ? std::clamp(Get(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1);
    EXPECT_EQ(caps->maxAnisoLevel,
              Has("GL_EXT_texture_filter_anisotropic") ? Get(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) : 1);
    // ES 2.0 reports vectors of four components, later levels report components directly. A limit
    // of 256 vectors is therefore stored as 1024.
    EXPECT_EQ(gles.maxUniformComponents,
              l1 ? Get(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : Get(GL_MAX_VERTEX_UNIFORM_COMPONENTS));
    EXPECT_EQ(gles.maxTransformFeedbackBuffers, l1 ? 0 : 1);
    EXPECT_EQ(gles.minBufferSize, 64);
    EXPECT_EQ(gles.bufferCopyMethod, l1 ? 1 : 2);

    // Level rows and shader features.
    EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsCompute) != 0, compute);
    // The smaller of the storage buffer and image limits decides, with storage buffers capped at
    // 24 first. With 96 buffers and 16 images the result is 16; without compute it is 0.
    EXPECT_EQ(
        caps->maxRandomWriteTargets,
        compute ? std::min(std::min(Get(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24), Get(GL_MAX_IMAGE_UNITS))
                : 0);
    EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsTextureArrays) != 0, !l1);
    EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsInstancing) != 0, !l1);
    EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsGeometry) != 0,
              Has("GL_OES_geometry_shader") || Has("GL_EXT_geometry_shader"));
    EXPECT_EQ(caps->isES3OrBetter, !l1);
    EXPECT_EQ(caps->isES2, l1);
    EXPECT_EQ(gles.isLevel3OrHigher, compute);
    EXPECT_EQ(gles.hasBlitFramebuffer, !l1 || (Has("GL_NV_framebuffer_blit") && Has("GL_NV_read_buffer")) ||
                                           Has("GL_ARB_framebuffer_blit"));
    // Image copies come either with the highest ES level or from one of two extensions; otherwise
    // the whole mask is 0.
    EXPECT_EQ(caps->copyTextureSupport,
              level == kContextLevelES31AEP || Has("GL_OES_copy_image") || Has("GL_EXT_copy_image") ? 31u
                                                                                                    : 0u);
    EXPECT_TRUE(gles.hasHighpFragmentShaders);
    // Only the first programKindCount entries of the array are meaningful, so only those are
    // copied.
    const std::vector<int32_t> kinds(gles.programKinds, gles.programKinds + gles.programKindCount);
    // Indexed by the detected level, with ES 2.0 at index 1. The vectors are compared whole, so
    // the order of the kinds counts as well as their presence.
    const std::vector<std::vector<int32_t>> kindsByLevel = {{}, {5}, {4}, {4, 3}, {4, 3, 2}};
    EXPECT_EQ(kinds, kindsByLevel[level]);

    // Format usage: RGBA8 is sampled and rendered everywhere, written by compute from 3.1.
    EXPECT_EQ(caps->formatCaps[8], compute ? 14u : 10u);
    EXPECT_EQ(caps->formatCaps[140], caps->hasShadowSamplers ? 8u : 0u);
}

// The recorder forwards to Mesa while it counts: at level 1 only is the fragment precision asked.
TEST_P(CapsOnMesa, RecordedDetectionAsksThePrecisionOnlyAtLevelOne)
{
    // The reference run comes before the recorder exists, so its queries are not counted and the
    // entry points are still the plain ones. Its own level variable keeps it from affecting the
    // fixture's.
    auto plain = std::make_unique<GraphicsCaps>();
    {
        fstest::ConsoleCapture quiet;
        GLContextLevel plainLevel = Level();
        DetectCapsGLES(GL(), *plain, plainLevel);
    }
    RecorderGLES recorder(GL());
    Detect();
    EXPECT_EQ(recorder.Count("glGetShaderPrecisionFormat"), Level() == kContextLevelES20 ? 1 : 0);
    // Lower bounds are used where the number of queries may grow with new capabilities; exact
    // counts are kept for calls that must not happen.
    EXPECT_GE(recorder.Count("glGetString"), 3);
    EXPECT_GT(recorder.Count("glGetIntegerv"), 5);
    EXPECT_EQ(recorder.Count("glClear"), 0);
    EXPECT_EQ(caps->maxTextureSize, plain->maxTextureSize);
    EXPECT_EQ(caps->shaderCapsFlags, plain->shaderCapsFlags);
    // Compares the whole usage table byte by byte, so a difference in a single format fails the
    // test.
    EXPECT_EQ(std::memcmp(caps->formatCaps, plain->formatCaps, sizeof(caps->formatCaps)), 0);
    // From ES 3.0 on, detection begins with an integer query. At ES 2.0 the version numbers are
    // never asked for, so a string query comes first.
    EXPECT_EQ(recorder.Calls().front(), Level() == kContextLevelES20 ? "glGetString" : "glGetIntegerv");
}
