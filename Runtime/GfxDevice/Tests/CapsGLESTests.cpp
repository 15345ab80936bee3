/*
 * Drives capability detection with a fake driver whose strings, extensions and limits are set by
 * each test, so levels and GPUs the host does not have can be covered. A test fills in the driver,
 * calls Detect with a requested level and reads the resulting record. Most tests are tables of
 * cases run in a loop on one driver, and whatever a case does not assign stays as the previous
 * case left it. Detection also writes the global capabilities and reads platform values such as
 * the device model and memory, so the fixture restores those afterwards. The last test checks the
 * device model parsing without any driver.
 */
#include "Platform/Device/PlatformDevice.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/FakeDriverGLES.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Detection on a fake driver, with the global capabilities and the platform values put back afterwards.
class CapsOnFakeDriver : public testing::Test
{
protected:
    // The whole record is copied, because detection updates the global one too and later tests in
    // the same process would otherwise see the fake driver's values.
    void SetUp() override { m_Saved = GetGraphicsCaps(); }
    // The generation worked out from a model is remembered, so it is forgotten after the model is
    // cleared. In the other order, a lookup in between could store the old answer again. A memory
    // size of 0 removes the override.
    void TearDown() override
    {
        GetGraphicsCaps() = m_Saved;
        SetPlatformDeviceModel(nullptr);
        ForgetDeviceGenerationForTests();
        SetPhysicalMemoryMB(0);
    }

    // Detects at the requested level and answers the level detected.
    GLContextLevel Detect(GLContextLevel requested)
    {
        // A new record per call means that a capability switched on in one case cannot leak into
        // the next.
        caps = std::make_unique<GraphicsCaps>();
        const EntryPointsGLES gl = driver.Table();
        fstest::ConsoleCapture quiet;
        // Detection lowers the level through a reference, so it works on a copy and the request
        // stays as it was.
        GLContextLevel level = requested;
        DetectCapsGLES(gl, *caps, level);
        return level;
    }

    // Assigning a new map or list to the driver replaces the old one completely, which is how a
    // case drops the limits of the one before.
    FakeDriverGLES driver;
    std::unique_ptr<GraphicsCaps> caps;

private:
    GraphicsCaps m_Saved;
};
} // namespace

TEST_F(CapsOnFakeDriver, LevelIsLoweredToWhatTheContextReports)
{
    struct Case
    {
        GLContextLevel requested;
        GLint major, minor;
        GLContextLevel expected;
    };
    // The result is the lower of the request and what the context reports, and it is never raised:
    // ES 3.0 requested on 3.2 stays ES 3.0, while ES 3.1 on 3.0 drops to ES 3.0. Versions between
    // known levels round down, so 4.1 asked for GL45 gives GL41. The lowest desktop step is GL32,
    // which is also the answer for 3.1.
    const Case cases[] = {
        {kContextLevelES30, 3, 0, kContextLevelES30}, {kContextLevelES31, 3, 0, kContextLevelES30},
        {kContextLevelES30, 3, 2, kContextLevelES30}, {kContextLevelES31AEP, 3, 2, kContextLevelES31AEP},
        {kContextLevelES31, 2, 0, kContextLevelES20}, {kContextLevelGL33, 4, 1, kContextLevelGL33},
        {kContextLevelGL45, 4, 1, kContextLevelGL41}, {kContextLevelGL45, 4, 5, kContextLevelGL45},
        {kContextLevelGL45, 3, 1, kContextLevelGL32}, {kContextLevelGL45, 3, 3, kContextLevelGL33},
        {kContextLevelGL43, 2, 1, kContextLevelGL43},
    };
    for (const Case& c : cases)
    {
        driver.integers = {{GL_MAJOR_VERSION, c.major}, {GL_MINOR_VERSION, c.minor}};
        EXPECT_EQ(Detect(c.requested), c.expected) << c.requested << " on " << c.major << "." << c.minor;
        EXPECT_EQ(caps->gles.glesLevel, c.expected);
        // Code that reads the global capabilities must see the same level as the caller's record.
        EXPECT_EQ(GetGraphicsCaps().gles.glesLevel, c.expected);
        // The reported version is stored unchanged, even when the level was lowered or rounded.
        EXPECT_EQ(caps->gles.contextMajorVersion, c.major);
        EXPECT_EQ(caps->gles.contextMinorVersion, c.minor);
        // The mask 0xE3 keeps bits 0, 1, 5, 6 and 7, which must come straight from the level's
        // table entry. The other bits are left out of this comparison.
        EXPECT_EQ(caps->shaderCapsFlags & 0xE3u, GetContextLevelInfo(c.expected).shaderCapsFlags & 0xE3u);
    }
}

// The driver would answer 3.2 here, so a stored version of 2.0 proves that the numbers were fixed
// by the level. GL_MAJOR_VERSION and GL_MINOR_VERSION do not exist in ES 2.0, and asking would
// raise a GL error there.
TEST_F(CapsOnFakeDriver, LevelOneNeverAsksForTheVersionNumbers)
{
    driver.integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 2}};
    EXPECT_EQ(Detect(kContextLevelES20), kContextLevelES20);
    EXPECT_FALSE(driver.WasQueried(GL_MAJOR_VERSION));
    EXPECT_FALSE(driver.WasQueried(GL_MINOR_VERSION));
    EXPECT_EQ(caps->gles.contextMajorVersion, 2);
    EXPECT_EQ(caps->gles.contextMinorVersion, 0);
    EXPECT_TRUE(caps->isES2);
}

TEST_F(CapsOnFakeDriver, VersionStringParsing)
{
    struct Case
    {
        const char* version;
        int glesVersion;
        const char* driverVersion;
        const char* fixedVersion;
    };
    // The words OpenGL and ES must stand apart at the start, with extra spaces allowed, and a
    // number must follow. The text after the number is the driver version, or n/a if there is
    // none. OpenGL is put in front only when the string does not already begin with that word, so
    // WebGL 1.0 becomes OpenGL WebGL 1.0 and has version 0, and OpenGLES 3.0 x is treated the same
    // way because it is one word.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"},
        {"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"},
        {"  OpenGL   ES  3.0   Apple A8 GPU - 77.14", 3, "Apple A8 GPU - 77.14",
         "  OpenGL   ES  3.0   Apple A8 GPU - 77.14"},
        {"OpenGL ES", 0, "n/a", "OpenGL ES"},
        {"OpenGL 4.5 core", 0, "n/a", "OpenGL 4.5 core"},
        {"OpenGLES 3.0 x", 0, "n/a", "OpenGL OpenGLES 3.0 x"},
        {"WebGL 1.0", 0, "n/a", "OpenGL WebGL 1.0"},
        {"", 0, "n/a", "OpenGL "},
        {"OpenGL ES three", 0, "n/a", "OpenGL ES three"},
    };
    // Keeps the context at ES 3.0 for every row, so the parsed number is seen to come from the
    // string: several rows expect 0 although the driver reports major version 3.
    driver.integers = {{GL_MAJOR_VERSION, 3}};
    for (const Case& c : cases)
    {
        driver.version = c.version;
        Detect(kContextLevelES30);
        EXPECT_EQ(caps->gles.glesVersionNumber, c.glesVersion) << c.version;
        EXPECT_STREQ(caps->driverVersionString.c_str(), c.driverVersion) << c.version;
        EXPECT_STREQ(caps->fixedVersionString.c_str(), c.fixedVersion) << c.version;
        EXPECT_STREQ(caps->driverInfoString.c_str(), "n/a");
    }
}

TEST_F(CapsOnFakeDriver, VendorFlagsAndTheLegacyES2List)
{
    struct Case
    {
        const char* renderer;
        GLContextLevel level;
        bool legacy;
        bool mali;
        bool adreno;
    };
    // Being on the legacy list depends on the renderer and the level together: the same SGX 543 is
    // legacy at ES 2.0 and not at ES 3.0. The vendor flags come from the renderer alone, so an
    // Adreno 330 sets its vendor flag without being legacy.
    const Case cases[] = {
        {"PowerVR SGX 543", kContextLevelES20, true, false, false},
        {"PowerVR SGX 543", kContextLevelES30, false, false, false},
        {"Adreno (TM) 205", kContextLevelES20, true, false, true},
        {"Adreno (TM) 330", kContextLevelES20, false, false, true},
        {"Mali-T760", kContextLevelES20, false, true, false},
        {"Mali-400 MP", kContextLevelES20, true, true, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", kContextLevelES20, false, false, false},
    };
    driver.integers = {{GL_MAJOR_VERSION, 3}};
    for (const Case& c : cases)
    {
        driver.renderer = c.renderer;
        Detect(c.level);
        EXPECT_EQ(caps->gles.isLegacyES2GPU, c.legacy) << c.renderer << " at " << c.level;
        EXPECT_EQ(caps->gles.isMali, c.mali) << c.renderer;
        EXPECT_EQ(caps->gles.isAdreno, c.adreno) << c.renderer;
        // Every renderer counts as a tiled PowerVR, so frames start from a cleared back buffer.
        EXPECT_TRUE(caps->gles.isPowerVR) << c.renderer;
        EXPECT_TRUE(caps->gles.isTileBased) << c.renderer;
        EXPECT_TRUE(caps->hasTiledGPU) << c.renderer;
    }
}

TEST_F(CapsOnFakeDriver, VertexAttributesRenderTargetsAndSamples)
{
    struct Case
    {
        GLint reported;
        int attributes;
    };
    // Limits up to 15 are kept, and anything from 16 upwards becomes 15.
    for (const Case& c : {Case{8, 8}, Case{15, 15}, Case{16, 15}, Case{32, 15}})
    {
        driver.integers = {{GL_MAJOR_VERSION, 3}, {GL_MAX_VERTEX_ATTRIBS, c.reported}};
        Detect(kContextLevelES30);
        EXPECT_EQ(caps->gles.maxVertexAttribs, c.attributes) << c.reported;
    }

    struct TargetCase
    {
        GLint reported;
        int targets;
        bool mrt4;
        bool mrt8;
    };
    // The count is held between 1 and 8, so 0 gives 1 and 12 gives 8. The two shader flags follow
    // from it at 4 and 8 targets, so a limit of 4 sets the first flag but not the second.
    for (const TargetCase& c : {TargetCase{0, 1, false, false}, TargetCase{4, 4, true, false},
                                TargetCase{8, 8, true, true}, TargetCase{12, 8, true, true}})
    {
        driver.integers = {{GL_MAJOR_VERSION, 4}, {GL_MAX_COLOR_ATTACHMENTS, c.reported}};
        Detect(kContextLevelGL45);
        EXPECT_EQ(caps->maxMRTs, c.targets) << c.reported;
        EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsMRT4) != 0, c.mrt4) << c.reported;
        EXPECT_EQ((caps->shaderCapsFlags & kShaderCapsMRT8) != 0, c.mrt8) << c.reported;
    }

    // A reported sample limit of 0 switches multisampled targets off even at ES 3.0, and the
    // stored count is then 1, not 0.
    for (GLint samples : {0, 4})
    {
        driver.integers = {{GL_MAJOR_VERSION, 3}, {GL_MAX_SAMPLES, samples}};
        Detect(kContextLevelES30);
        EXPECT_EQ(caps->gles.hasMSAARenderTargets, samples > 0) << samples;
        EXPECT_EQ(caps->gles.maxAASamples, samples > 0 ? samples : 1) << samples;
    }
}

// Items that extensions grant at level 1, with "no-extensions" every one of them is off, even those the
// clamped flag leaves alone; "force-clamped" turns off only the gated ones.
TEST_F(CapsOnFakeDriver, NoExtensionsAndForceClampedAtLevelOne)
{
    // One capability reduced to a yes or no, with the answer expected when detection is clamped.
    // The reader takes the record as an argument because each run below creates a new one.
    struct Item
    {
        const char* name;
        std::function<bool(const GraphicsCaps&)> read;
        bool keptWhenClamped;
    };
    // Full NPOT support is the value 2, so the reader compares with 2; a plain truth test would
    // also accept the limited support stored as 1. The format rows only ask whether any usage bit
    // is set.
    const Item items[] = {
        {"3-D textures", [](const GraphicsCaps& c) { return c.has3DTextures; }, true},
        {"shadow samplers", [](const GraphicsCaps& c) { return c.hasShadowSamplers; }, true},
        {"debug labels", [](const GraphicsCaps& c) { return c.gles.hasDebugLabel; }, true},
        {"depth textures", [](const GraphicsCaps& c) { return c.hasNativeDepthTexture; }, true},
        {"packed depth-stencil", [](const GraphicsCaps& c) { return c.gles.hasPackedDepthStencil; }, true},
        {"24-bit depth", [](const GraphicsCaps& c) { return c.gles.hasDepth24; }, true},
        {"blend min/max", [](const GraphicsCaps& c) { return c.hasBlendMinMax; }, true},
        {"sRGB decode", [](const GraphicsCaps& c) { return c.gles.hasSRGBDecode; }, false},
        {"full NPOT", [](const GraphicsCaps& c) { return c.npotSupport == 2; }, false},
        {"texture storage", [](const GraphicsCaps& c) { return c.gles.hasTextureStorage; }, false},
        {"MSAA render-to-texture", [](const GraphicsCaps& c) { return c.hasMultiSampleRenderToTexture; },
         false},
        {"anisotropy", [](const GraphicsCaps& c) { return c.hasAnisoFilter; }, false},
        {"map buffer", [](const GraphicsCaps& c) { return c.gles.hasMapBuffer; }, false},
        {"texture max level", [](const GraphicsCaps& c) { return c.hasMipMaxLevel; }, false},
        {"disjoint timer", [](const GraphicsCaps& c) { return c.gles.hasDisjointTimerQuery; }, false},
        {"half-float vertices", [](const GraphicsCaps& c) { return c.vertexFormatDimensionMask[1] == 15; },
         false},
        {"ETC1 sampling", [](const GraphicsCaps& c) { return c.formatCaps[113] != 0; }, false},
        {"RG sampling", [](const GraphicsCaps& c) { return c.formatCaps[5] != 0; }, true},
    };
    // Every item above needs at least one of these at ES 2.0. A higher level would not do for this
    // test, since some of the features are core there and would stay on without their extension.
    driver.extensions = {"GL_OES_texture_3D",
                         "GL_EXT_shadow_samplers",
                         "GL_EXT_debug_label",
                         "GL_OES_depth_texture",
                         "GL_OES_packed_depth_stencil",
                         "GL_OES_depth24",
                         "GL_EXT_blend_minmax",
                         "GL_EXT_texture_sRGB_decode",
                         "GL_OES_texture_npot",
                         "GL_EXT_texture_storage",
                         "GL_APPLE_texture_max_level",
                         "GL_EXT_multisampled_render_to_texture",
                         "GL_EXT_texture_filter_anisotropic",
                         "GL_OES_mapbuffer",
                         "GL_EXT_disjoint_timer_query",
                         "GL_OES_vertex_half_float",
                         "GL_OES_compressed_ETC1_RGB8_texture",
                         "GL_EXT_texture_rg"};
    // Some extensions only matter together with a limit, so the driver also reports an anisotropy
    // of 16 and 4 samples.
    driver.integers = {{GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16}, {GL_MAX_SAMPLES, 4}};

    // The run without options comes first and proves that each extension really turns its item on;
    // without it, the run that expects everything off could pass for the wrong reason.
    Detect(kContextLevelES20);
    for (const Item& item : items)
        EXPECT_TRUE(item.read(*caps)) << item.name << " with its extension";
    EXPECT_FALSE(caps->gles.forceClamped);
    {
        // The option lasts as long as this object. The inner block ends it before the next run,
        // which expects some items to be on again.
        ScopedCommandLine line({"-no-extensions"});
        Detect(kContextLevelES20);
        for (const Item& item : items)
            EXPECT_FALSE(item.read(*caps)) << item.name << " with no-extensions";
    }
    {
        ScopedCommandLine line({"-force-clamped"});
        Detect(kContextLevelES20);
        // The flag itself is recorded in the capabilities, so it is checked beside the items it
        // switches off.
        EXPECT_TRUE(caps->gles.forceClamped);
        for (const Item& item : items)
            EXPECT_EQ(item.read(*caps), item.keptWhenClamped) << item.name << " with force-clamped";
    }
}

TEST_F(CapsOnFakeDriver, ConsoleDescribesTheDevice)
{
    driver.integers = {{GL_MAJOR_VERSION, 3}};
    driver.renderer = "Test GPU";
    driver.vendor = "Test Vendor";
    driver.version = "OpenGL ES 3.0 Build 7";
    driver.extensions = {"GL_A", "GL_B"};
    struct Case
    {
        GLContextLevel level;
        bool empty;
        const char* extensionLine;
    };
    // The two cases without extensions must come last: the list is cleared on the shared driver
    // and not filled again.
    for (const Case& c :
         {Case{kContextLevelES20, false, "GL_A GL_B"}, Case{kContextLevelES30, false, "GL_A GL_B "},
          Case{kContextLevelES20, true, "glGetString(GL_EXTENSIONS) - failure"},
          Case{kContextLevelES30, true, "glGetString(GL_EXTENSIONS) - failure"}})
    {
        if (c.empty)
            driver.extensions.clear();
        // Detection is called directly here, because the fixture's helper captures the console
        // itself and would hide the lines this test wants to read.
        auto detected = std::make_unique<GraphicsCaps>();
        const EntryPointsGLES gl = driver.Table();
        fstest::ConsoleCapture console;
        GLContextLevel level = c.level;
        DetectCapsGLES(gl, *detected, level);
        // Each printed message is one entry, in order. The GLES line shows 3 in the ES 2.0 cases
        // as well, since it comes from the version string and not from the level. At ES 3.0 a
        // space follows each extension name, hence the trailing one, while ES 2.0 prints the
        // driver's string as it is.
        const std::vector<std::string> expected = {"Renderer: Test GPU\n", "Vendor:   Test Vendor\n",
                                                   "Version:  OpenGL ES 3.0 Build 7\n", "GLES:     3\n",
                                                   std::string(c.extensionLine) + "\n"};
        EXPECT_EQ(console.Get(), expected) << c.level;
    }
}

TEST_F(CapsOnFakeDriver, FormatUsageByLevelAndExtension)
{
    // Each usage pair is a format number and the exact bits expected for it. Formats that are not
    // listed are not checked in that case.
    struct Case
    {
        const char* what;
        GLContextLevel level;
        std::vector<std::string> extensions;
        const char* renderer;
        std::vector<std::pair<int, uint32_t>> usage;
    };
    // A value of 0 means no use at all, 10 is sampling and rendering, and 14 adds writing from
    // compute. Format 8 goes from 10 at ES 2.0 to 14 at ES 3.1. Format 113, ETC1, shows how the
    // inputs interact: 0 on bare ES 2.0, 2 with its extension, 2 at ES 3.0 without it, and 0 again
    // on the AMD renderer.
    const Case cases[] = {
        {"ES 2 bare",
         kContextLevelES20,
         {},
         "GPU",
         {{3, 0},
          {5, 0},
          {7, 10},
          {8, 10},
          {9, 0},
          {13, 0},
          {61, 2},
          {83, 10},
          {84, 0},
          {85, 0},
          {86, 0},
          {113, 0},
          {137, 8},
          {139, 0},
          {140, 0}}},
        {"ES 2 extended",
         kContextLevelES20,
         {"GL_EXT_sRGB", "GL_EXT_texture_rg", "GL_OES_depth24", "GL_OES_packed_depth_stencil",
          "GL_OES_depth_texture", "GL_EXT_shadow_samplers", "GL_OES_compressed_ETC1_RGB8_texture",
          "GL_OES_texture_half_float", "GL_EXT_color_buffer_half_float"},
         "GPU",
         {{3, 10}, {5, 10}, {45, 10}, {48, 10}, {84, 10}, {85, 10}, {113, 2}, {114, 0}, {139, 8}, {140, 8}}},
        {"ES 3",
         kContextLevelES30,
         {},
         "GPU",
         {{3, 10},
          {8, 10},
          {9, 2},
          {13, 10},
          {45, 2},
          {61, 2},
          {63, 2},
          {64, 2},
          {67, 2},
          {86, 10},
          {113, 2},
          {114, 2},
          {124, 0}}},
        {"ES 3 on AMD", kContextLevelES30, {}, "AMD Radeon", {{113, 0}, {114, 0}}},
        {"ES 3.1 compute",
         kContextLevelES31,
         {"GL_KHR_texture_compression_astc_ldr", "GL_EXT_color_buffer_float"},
         "GPU",
         {{5, 10}, {8, 14}, {16, 14}, {48, 14}, {49, 14}, {50, 10}, {60, 10}, {124, 2}, {135, 2}}},
    };
    for (const Case& c : cases)
    {
        driver.extensions = c.extensions;
        driver.renderer = c.renderer;
        // The same 3.2 context serves every row, as the level is only ever lowered to fit and the
        // request decides. The storage buffer and image limits are there for the compute row.
        driver.integers = {{GL_MAJOR_VERSION, 3},
                           {GL_MINOR_VERSION, 2},
                           {GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, 8},
                           {GL_MAX_IMAGE_UNITS, 8}};
        Detect(c.level);
        for (const auto& [format, bits] : c.usage)
            EXPECT_EQ(caps->formatCaps[format], bits) << c.what << ": format " << format;
    }
}

TEST_F(CapsOnFakeDriver, TierAndMemoryComeFromThePlatform)
{
    // The tier is 1 for newer device generations and 0 for older ones, and the generation flag
    // must agree with it.
    struct Case
    {
        const char* model;
        int tier;
    };
    for (const Case& c : {Case{"iPhone", 1}, Case{"iPhone5,1", 0}, Case{"iPhone6,1", 1}, Case{"iPad2,1", 0}})
    {
        // The remembered generation has to be dropped after each change of model, or every case
        // would get the answer of the first.
        SetPlatformDeviceModel(c.model);
        ForgetDeviceGenerationForTests();
        Detect(kContextLevelES20);
        EXPECT_EQ(caps->activeTier, c.tier) << c.model;
        EXPECT_EQ(caps->gles.isNewerDeviceGeneration, c.tier == 1) << c.model;
    }
    // Graphics memory is estimated from the physical memory: 3072 MB gives 1024 MB.
    SetPhysicalMemoryMB(3072);
    Detect(kContextLevelES20);
    EXPECT_EQ(caps->gles.graphicsMemoryMB, 1024.0f);
}

// Needs no fixture, because the model string is passed in directly and neither the stored model
// nor the remembered generation is involved.
TEST(PlatformDevice, GenerationFromTheModelString)
{
    struct Case
    {
        const char* model;
        int generation;
    };
    // The number after the comma matters, as iPhone5,2 and iPhone5,3 are different generations. A
    // model with a known prefix but no entry gets a fallback for its family: 10001 for iPhone,
    // 10002 for iPad and 10003 for iPod. iPhone2,2 and a bare iPhone both end there, whereas a
    // string of no known family gives 0.
    const Case cases[] = {
        {"iPhone2,1", 3},  {"iPhone2,2", 10001}, {"iPhone5,2", 13}, {"iPhone5,3", 17},
        {"iPhone7,2", 21}, {"iPhone9,2", 32},    {"iPhone9,3", 31}, {"iPod4,1", 9},
        {"iPod7,1", 33},   {"iPad2,5", 15},      {"iPad2,4", 10},   {"iPad4,3", 19},
        {"iPad4,5", 20},   {"iPad4,7", 23},      {"iPad5,2", 28},   {"iPad5,4", 24},
        {"iPad6,11", 34},  {"iPad6,5", 10002},   {"iPad6,7", 27},   {"iPhone", 10001},
        {"iPod", 10003},   {"Pixel", 0},         {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << c.model;
    // An override is returned exactly as set. Setting 0 removes it, and the host's own memory size
    // is reported again, which can only be checked as being positive.
    SetPhysicalMemoryMB(512);
    EXPECT_EQ(GetPhysicalMemoryMB(), 512);
    SetPhysicalMemoryMB(0);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}
