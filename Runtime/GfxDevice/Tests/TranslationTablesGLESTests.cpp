/*
 * Checks how engine formats, vertex formats, framebuffer targets, sampler types and blend and
 * stencil state translate into GL values. The capability-dependent tests turn a CapsFlags and a
 * context level into tables through Fill, then read single entries back through the lookup
 * functions. The reverse format lookup, the constant arrays and the blend and stencil conversions
 * take no tables, so their tests call them directly. Everything here compares numbers, and no GL
 * function is called. Each test builds its own tables, so the tests can run in any order.
 */
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

namespace
{
// A field left out of a braced initializer stays false, so a case names just the capabilities it
// turns on and {} means none of them. Designated initializers must follow the declaration order,
// so moving a field here stops cases such as {.storage = true, .vivante = true} from compiling.
struct CapsFlags
{
    bool storage = false;
    bool swizzle = false;
    bool srgb = false;
    bool depth24 = false;
    bool packedDepthStencil = false;
    bool nonlinearDepth = false;
    bool vivante = false;
    bool blit = false;
    bool resolve = false;
};

// Builds the tables for one combination of capabilities and level. Capabilities that have no flag
// keep the value a fresh GraphicsCaps starts with. The caps are destroyed on return while the
// caller owns the tables, so the tables must not refer back to the caps.
std::unique_ptr<TranslationTablesGLES> Fill(const CapsFlags& flags, GLContextLevel level)
{
    auto caps = std::make_unique<GraphicsCaps>();
    caps->gles.hasTextureStorage = flags.storage;
    caps->gles.hasTextureSwizzle = flags.swizzle;
    caps->hasSRGBReadWrite = flags.srgb;
    caps->gles.hasDepth24 = flags.depth24;
    caps->gles.hasPackedDepthStencil = flags.packedDepthStencil;
    caps->gles.hasNVDepthNonlinear = flags.nonlinearDepth;
    caps->gles.isVivante = flags.vivante;
    caps->gles.hasBlitFramebuffer = flags.blit;
    caps->gles.hasMSAAResolve = flags.resolve;
    auto tables = std::make_unique<TranslationTablesGLES>();
    FillTranslationTables(*tables, *caps, level);
    return tables;
}

// Checks the four fields with EXPECT rather than ASSERT, so one wrong field does not hide the
// others. A failure is reported at a line in this helper, which is why the message carries the
// case name and the format number.
void ExpectFormat(const TranslationTablesGLES& tables, GraphicsFormat format, FormatDescGLES expected,
                  const char* what)
{
    const FormatDescGLES& desc = GetFormatDesc(tables, format);
    EXPECT_EQ(desc.internalFormat, expected.internalFormat) << what << " format " << format;
    EXPECT_EQ(desc.format, expected.format) << what << " format " << format;
    EXPECT_EQ(desc.type, expected.type) << what << " format " << format;
    EXPECT_EQ(desc.flags, expected.flags) << what << " format " << format;
}
} // namespace

// Three outcomes are possible at ES 2. With neither capability the internal format is unsized and
// the pixel format is plain GL_RGBA or GL_RGB. With sRGB alone the pixel format repeats the sRGB
// internal format. Storage wins over sRGB: the last case sets both and expects the sized name, the
// plain pixel format and flag 1, because glTexStorage accepts sized internal formats only.
TEST(TranslationTablesGLES, SRGBAtLevelOneDependsOnTextureStorage)
{
    struct Case
    {
        const char* what;
        CapsFlags flags;
        // Expected for format 4; the rgb entry below is expected for both format 3 and format 63.
        FormatDescGLES rgba;
        FormatDescGLES rgb;
    };
    const Case cases[] = {
        {"no storage, no sRGB",
         {},
         {GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0},
         {GL_SRGB_EXT, GL_RGB, GL_UNSIGNED_BYTE, 0}},
        {"no storage, sRGB",
         {.srgb = true},
         {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0},
         {GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0}},
        {"storage",
         {.storage = true, .srgb = true},
         {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
         {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 1}},
    };
    for (const Case& c : cases)
    {
        const auto tables = Fill(c.flags, kContextLevelES20);
        ExpectFormat(*tables, 4, c.rgba, c.what);
        ExpectFormat(*tables, 3, c.rgb, c.what);
        ExpectFormat(*tables, 63, c.rgb, c.what);
    }
    // Linear red-green formats on every other level.
    ExpectFormat(*Fill({.srgb = true}, kContextLevelES30), 4, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},
                 "ES 3");
}

// With swizzle, alpha can be stored in a red texture and blue-first data in an RGBA one, since the
// sampler can reorder the channels. Without it the texture needs a GL format that has the wanted
// layout itself, so the results then depend on storage and on the level.
TEST(TranslationTablesGLES, SwizzleDecidesAlphaAndBlueFirstFormats)
{
    const auto swizzled = Fill({.storage = true, .swizzle = true}, kContextLevelES30);
    ExpectFormat(*swizzled, 61, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1}, "swizzle");
    ExpectFormat(*swizzled, 64, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}, "swizzle");
    ExpectFormat(*swizzled, 66, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}, "swizzle");
    // Without swizzle the alpha format never uses immutable storage.
    const auto plain = Fill({.storage = true}, kContextLevelES20);
    ExpectFormat(*plain, 61, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0}, "no swizzle");
    // Storage changes just the internal format and the flag here: GL_BGRA8_EXT with 1, against the
    // unsized GL_BGRA_EXT with 0 in the next check.
    ExpectFormat(*plain, 66, {GL_BGRA8_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 1}, "no swizzle, storage");
    // The temporary tables live until the end of the full expression, so they are still valid
    // while ExpectFormat reads them.
    ExpectFormat(*Fill({}, kContextLevelES20), 66, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0},
                 "no swizzle");
    // Desktop GL knows BGRA as a layout of the pixel data but not as an internal format, so the
    // two columns differ here.
    ExpectFormat(*Fill({}, kContextLevelGL45), 66, {GL_RGBA8, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0}, "desktop");
}

// The two sets of tables differ in the vivante flag alone, so a difference between them can come
// from nothing else. Both have storage on; otherwise flag 0 would prove nothing.
TEST(TranslationTablesGLES, VivanteS3TCNeverUsesImmutableStorage)
{
    const auto vivante = Fill({.storage = true, .vivante = true}, kContextLevelES30);
    const auto other = Fill({.storage = true}, kContextLevelES30);
    // Formats 89 to 94 lose the storage flag on Vivante and keep it elsewhere. The pixel format is
    // 0 because a compressed upload is described by its internal format alone.
    for (GraphicsFormat format = 89; format <= 94; ++format)
    {
        EXPECT_EQ(GetFormatDesc(*vivante, format).flags, 0u) << format;
        EXPECT_EQ(GetFormatDesc(*other, format).flags, 1u) << format;
        EXPECT_EQ(GetFormatDesc(*vivante, format).format, 0u) << format;
    }
    ExpectFormat(*vivante, 89, {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, 0}, "vivante");
    // Format 95 lies just past the range and keeps its flag on Vivante too, which pins the upper
    // end of the exception.
    EXPECT_EQ(GetFormatDesc(*vivante, 95).flags, 1u);
}

// A depth format falls back step by step when a capability is missing. Format 85 wants depth with
// stencil: with packed support it gets GL_DEPTH24_STENCIL8, with 24-bit depth alone it gets
// GL_DEPTH_COMPONENT24 and no stencil, and with neither it ends at the same 16-bit entry as format
// 83.
TEST(TranslationTablesGLES, DepthFormatsFollowTheDepthCapabilities)
{
    struct Case
    {
        const char* what;
        CapsFlags flags;
        // Expected for formats 83, 84 and 85, in this order.
        FormatDescGLES depth16, depth24, depthStencil;
    };
    // The nonlinear case changes all three columns because, without 24-bit depth, formats 84 and
    // 85 share the 16-bit entry and so take over its nonlinear variant. The packed case also turns
    // storage on, and flag 1 then appears in each column.
    const Case cases[] = {
        {"none",
         {},
         {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
         {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
         {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0}},
        {"nonlinear",
         {.nonlinearDepth = true},
         {GL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
         {GL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
         {GL_DEPTH_COMPONENT16_NONLINEAR_NV, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0}},
        {"depth24",
         {.depth24 = true},
         {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},
         {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 0},
         {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 0}},
        {"packed",
         {.storage = true, .depth24 = true, .packedDepthStencil = true},
         {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1},
         {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1},
         {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1}},
    };
    for (const Case& c : cases)
    {
        const auto tables = Fill(c.flags, kContextLevelES20);
        ExpectFormat(*tables, 83, c.depth16, c.what);
        ExpectFormat(*tables, 84, c.depth24, c.what);
        ExpectFormat(*tables, 85, c.depthStencil, c.what);
    }
}

// GL_HALF_FLOAT_OES and GL_HALF_FLOAT are different numbers, so passing the wrong one for the
// level is a GL error. ETC1 data is also valid ETC2 data, which lets format 113 use
// GL_COMPRESSED_RGB8_ETC2 at ES 3.
TEST(TranslationTablesGLES, LevelOneUsesTheOESHalfFloatAndETC1)
{
    const auto es2 = Fill({}, kContextLevelES20);
    const auto es3 = Fill({}, kContextLevelES30);
    // The GL macros are plain int literals while the table fields are unsigned; the cast keeps the
    // comparison from mixing signs.
    EXPECT_EQ(GetFormatDesc(*es2, 48).type, static_cast<uint32_t>(GL_HALF_FLOAT_OES));
    EXPECT_EQ(GetFormatDesc(*es3, 48).type, static_cast<uint32_t>(GL_HALF_FLOAT));
    EXPECT_EQ(GetFormatDesc(*es2, 113).internalFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES));
    EXPECT_EQ(GetFormatDesc(*es3, 113).internalFormat, static_cast<uint32_t>(GL_COMPRESSED_RGB8_ETC2));
    // An integer internal format needs the GL_RG_INTEGER pixel format; GL rejects plain GL_RG for
    // it.
    ExpectFormat(*es3, 38, {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 0}, "integer");
    ExpectFormat(*es3, 135, {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, 0}, "ASTC");
    ExpectFormat(*es3, 123, {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0}, "EAC");
}

TEST(TranslationTablesGLES, VertexFormatsByLevel)
{
    struct Case
    {
        int32_t vertexFormat;
        GLContextLevel level;
        VertexFormatDescGLES expected;
    };
    // Format 1 is tried at three levels because its type changes between ES 2 and the others.
    // Formats 3 and 7 share GL_UNSIGNED_BYTE and are told apart by the flag alone, so checking the
    // type would not be enough.
    const Case cases[] = {
        {0, kContextLevelES20, {GL_FLOAT, 0}},
        {1, kContextLevelES20, {GL_HALF_FLOAT_OES, 0}},
        {1, kContextLevelES30, {GL_HALF_FLOAT, 0}},
        {1, kContextLevelGL45, {GL_HALF_FLOAT, 0}},
        {3, kContextLevelES30, {GL_UNSIGNED_BYTE, kVertexFormatFlagNormalized}},
        {6, kContextLevelES30, {GL_SHORT, kVertexFormatFlagNormalized}},
        {7, kContextLevelES30, {GL_UNSIGNED_BYTE, kVertexFormatFlagInteger}},
        {12, kContextLevelES30, {GL_INT, kVertexFormatFlagInteger}},
    };
    for (const Case& c : cases)
    {
        const auto tables = Fill({}, c.level);
        const VertexFormatDescGLES& desc = GetVertexFormatGL(*tables, c.vertexFormat);
        EXPECT_EQ(desc.type, c.expected.type) << c.vertexFormat << " at level " << c.level;
        EXPECT_EQ(desc.flags, c.expected.flags) << c.vertexFormat << " at level " << c.level;
    }
}

// Level 1's multisample resolve reads one binding into the other, so it needs them separate as blits do.
TEST(TranslationTablesGLES, FramebufferTargetsSeparateWithBlitsOrResolves)
{
    struct Case
    {
        CapsFlags flags;
        GLContextLevel level;
        bool separate;
    };
    // Either capability is enough by itself, at the level given in its row; the last row has
    // neither and expects one shared target.
    const Case cases[] = {
        {{.blit = true}, kContextLevelES30, true},
        {{.resolve = true}, kContextLevelES20, true},
        {{}, kContextLevelES20, false},
    };
    for (const Case& c : cases)
    {
        const auto tables = Fill(c.flags, c.level);
        // When the targets are not separate, both lookups must give GL_FRAMEBUFFER, and binding a
        // framebuffer for reading then also replaces the one being drawn to.
        const GLenum draw = c.separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
        const GLenum read = c.separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
        EXPECT_EQ(GetFramebufferTarget(*tables, kFramebufferDraw), static_cast<uint32_t>(draw)) << c.level;
        EXPECT_EQ(GetFramebufferTarget(*tables, kFramebufferRead), static_cast<uint32_t>(read)) << c.level;
    }
}

TEST(TranslationTablesGLES, SamplerTypesAndTextureTargets)
{
    const auto tables = Fill({}, kContextLevelES30);
    struct Case
    {
        uint32_t samplerType;
        int32_t dimension;
    };
    // Integer, shadow and multisample variants share the dimension of their plain sampler. The
    // value -1 means that there is no dimension: GL_FLOAT_VEC4, which is no sampler, gets it, and
    // so does GL_SAMPLER_2D_ARRAY_SHADOW, although GL_SAMPLER_2D_ARRAY gives 5.
    const Case cases[] = {
        {GL_SAMPLER_2D, 2},
        {GL_SAMPLER_2D_SHADOW, 2},
        {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
        {GL_INT_SAMPLER_3D, 3},
        {GL_SAMPLER_CUBE_SHADOW, 4},
        {GL_SAMPLER_2D_ARRAY, 5},
        {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
        {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
        {GL_SAMPLER_2D_ARRAY_SHADOW, -1},
        {GL_FLOAT_VEC4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSamplerTypeDimension(*tables, c.samplerType), c.dimension) << std::hex << c.samplerType;

    // Goes from dimension to target and back. Two dimensions with the same target would fail here,
    // since the way back can return just one of them.
    for (int32_t dimension = kTexDimFirst; dimension <= kTexDimLast; ++dimension)
    {
        // ASSERT, because the next line reads target 0 and that is meaningful only if the
        // dimension has one.
        ASSERT_EQ(GetTextureTargetCount(*tables, dimension), 1);
        EXPECT_EQ(GetTextureDimension(*tables, GetTextureTarget(*tables, dimension, 0)), dimension);
    }
    EXPECT_EQ(GetTextureDimension(*tables, GL_TEXTURE_EXTERNAL_OES), -1);
    EXPECT_EQ(GetLabelObjectType(*tables, 0), static_cast<uint32_t>(GL_BUFFER_OBJECT_EXT));
    EXPECT_EQ(GetLabelObjectType(*tables, 9), static_cast<uint32_t>(GL_FRAMEBUFFER));
}

// The reverse lookup takes no capabilities and is not an exact inverse of the tables. Format 113
// gives GL_ETC1_RGB8_OES at ES 2, yet that value maps back to 115. Several unrelated inputs, such
// as GL_RGBA8UI, give 8, so a result of 8 does not prove that the input was GL_RGBA8.
TEST(TranslationTablesGLES, GraphicsFormatFromGLInternalFormat)
{
    struct Case
    {
        uint32_t internalFormat;
        GraphicsFormat format;
    };
    const Case cases[] = {
        {GL_RGBA8, 8},
        {GL_COMPRESSED_SRGB8_ETC2, 8},
        {GL_COMPRESSED_RGBA8_ETC2_EAC, 119},
        {GL_ETC1_RGB8_OES, 115},
        {GL_COMPRESSED_RGB8_ETC2, 115},
        {GL_ALPHA8, 61},
        {GL_SRGB_ALPHA_EXT, 4},
        {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 83},
        {GL_COMPRESSED_SIGNED_RED_RGTC1, 8},
        {GL_RGBA8UI, 8},
        {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 135},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsFormatFromGLInternalFormat(c.internalFormat), c.format)
            << std::hex << c.internalFormat;
}

// The arrays are indexed directly by engine values, so an entry added or dropped in the middle
// shifts the ones after it. Checking a high index, such as 35 for blend operations, catches that.
TEST(TranslationTablesGLES, ConstantTables)
{
    EXPECT_EQ(kCompareFunctionGLES[0], static_cast<uint32_t>(GL_ALWAYS));
    // Compare functions 0 and 8 both give GL_ALWAYS; the stencil test below relies on this for its
    // "no test" case.
    EXPECT_EQ(kCompareFunctionGLES[8], static_cast<uint32_t>(GL_ALWAYS));
    EXPECT_EQ(kTopologyGLES[2], 0u);
    EXPECT_EQ(kBlendOperationGLES[20], static_cast<uint32_t>(GL_OR_INVERTED));
    EXPECT_EQ(kBlendOperationGLES[35], static_cast<uint32_t>(GL_HSL_LUMINOSITY_KHR));
    EXPECT_EQ(kClearMaskGLES[3], 0x4100u);
    EXPECT_EQ(kMemoryBarrierBitGLES[4], 0x20u);
    EXPECT_EQ(kReadDrawBufferGLES[10], static_cast<uint32_t>(GL_COLOR_ATTACHMENT7));
    EXPECT_EQ(kEnableCapabilityGLES[6], 0x8DB9u);
    EXPECT_EQ(kEnableCapabilityGLES[16], 0x8642u);
}

// Global, so that the test macros find them by argument-dependent lookup.
static bool operator==(const RenderTargetBlendGLES& a, const RenderTargetBlendGLES& b)
{
    // A field missing from this comparison would go unchecked in the blend test, so keep it and
    // the printer below in step with the struct.
    return a.src == b.src && a.dst == b.dst && a.srcAlpha == b.srcAlpha && a.dstAlpha == b.dstAlpha &&
           a.op == b.op && a.opAlpha == b.opAlpha && a.opClass == b.opClass;
}

static bool operator==(const StencilFaceGLES& a, const StencilFaceGLES& b)
{
    return a.func == b.func && a.pass == b.pass && a.fail == b.fail && a.zFail == b.zFail;
}

// googletest prints a failed operand through this operator and would otherwise dump raw bytes. The
// hex mode sticks to the stream, so it is set back to decimal at the end.
static std::ostream& operator<<(std::ostream& out, const RenderTargetBlendGLES& t)
{
    return out << std::hex << "{" << t.src << " " << t.dst << " " << t.srcAlpha << " " << t.dstAlpha << " "
               << t.op << " " << t.opAlpha << " class " << t.opClass << "}" << std::dec;
}

static std::ostream& operator<<(std::ostream& out, const StencilFaceGLES& f)
{
    return out << std::hex << "{" << f.func << " " << f.pass << " " << f.fail << " " << f.zFail << "}"
               << std::dec;
}

namespace
{
// Starts from a zeroed description, so whatever is not set here has a known value when the test
// later compares descriptions byte by byte.
GfxBlendState EveryTarget(GfxRenderTargetBlendState target, uint32_t flags = 0)
{
    GfxBlendState desc = {};
    for (GfxRenderTargetBlendState& each : desc.renderTarget)
        each = target;
    desc.flags = flags;
    return desc;
}

// Works on its own copy of the description, so calls can be nested inside a case. The index is not
// checked against the number of targets.
GfxBlendState WithTarget(GfxBlendState desc, int index, GfxRenderTargetBlendState target)
{
    desc.renderTarget[index] = target;
    return desc;
}

// Write mask, source/destination colour, source/destination alpha, colour and alpha operation.
const GfxRenderTargetBlendState kReplace = {15,         kBlendOne,   kBlendZero,  kBlendOne,
                                            kBlendZero, kBlendOpAdd, kBlendOpAdd, 0};
// What kReplace must convert to: source times one plus destination times zero, which is the same
// as not blending. The last 0 is the operation class.
const RenderTargetBlendGLES kReplaceGL = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD, 0};
} // namespace

// The conversion keeps the description, translates each target and decides on one blending switch
// for the whole state. The switch is on when some target differs from plain replace, or when
// kBlendSeparatePerTarget is set even though the targets are all replace.
TEST(TranslationTablesGLES, ConvertBlendDescription)
{
    struct Case
    {
        const char* what;
        GfxBlendState desc;
        // The target whose GL values are checked; targets with the same description must match it.
        int target;
        RenderTargetBlendGLES expected;
        uint8_t blendingEnabled;
    };
    const uint8_t one = kBlendOne;
    const uint8_t zero = kBlendZero;
    // A changed operation is enough to turn blending on, even with the factors of replace. The
    // class covers the colour and alpha operations together: 5 and 20 give no class, 21 to 35 are
    // advanced, and min beside 28 sets both bits. In the last case factors 11 and 255 become
    // GL_ONE and operations 36 and 255 become GL_FUNC_ADD, so blending stays off although the raw
    // bytes differ from kReplace.
    const Case cases[] = {
        {"replace everywhere", EveryTarget(kReplace), 0, kReplaceGL, 0},
        {"no colour written: the mask does not decide blending",
         EveryTarget({0, one, zero, one, zero, 0, 0, 0}), 0, kReplaceGL, 0},
        {"alpha to coverage alone", EveryTarget(kReplace, kBlendAlphaToCoverage), 0, kReplaceGL, 0},
        {"per-target blending alone turns blending on", EveryTarget(kReplace, kBlendSeparatePerTarget), 0,
         kReplaceGL, 1},
        {"only the last target blends",
         WithTarget(EveryTarget(kReplace), 7, {15, one, one, one, zero, 0, 0, 0}),
         7,
         {GL_ONE, GL_ONE, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD, 0},
         1},
        {"alpha blending",
         EveryTarget(
             {15, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 0, 0, 0}),
         0,
         {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD,
          GL_FUNC_ADD, 0},
         1},
        {"each factor in its own slot",
         EveryTarget({15, kBlendDstColor, kBlendOneMinusDstColor, kBlendSrcAlphaSaturate,
                      kBlendOneMinusDstAlpha, 0, 0, 0}),
         0,
         {GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_DST_ALPHA, GL_FUNC_ADD,
          GL_FUNC_ADD, 0},
         1},
        {"the remaining factors",
         EveryTarget({15, kBlendSrcColor, kBlendOneMinusSrcColor, kBlendDstAlpha, zero, 0, 0, 0}),
         0,
         {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD, 0},
         1},
        {"subtract and reverse subtract",
         EveryTarget({15, one, zero, one, zero, kBlendOpSubtract, kBlendOpReverseSubtract, 0}),
         0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, 0},
         1},
        {"min on colour",
         EveryTarget({15, one, one, one, one, kBlendOpMin, kBlendOpAdd, 0}),
         0,
         {GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_MIN, GL_FUNC_ADD, kBlendOpClassMinMax},
         1},
        {"max on alpha only",
         EveryTarget({15, one, zero, one, zero, kBlendOpAdd, kBlendOpMax, 0}),
         0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_MAX, kBlendOpClassMinMax},
         1},
        {"logic operations are neither class",
         EveryTarget({15, one, zero, one, zero, 5, 20, 0}),
         0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_CLEAR, GL_OR_INVERTED, 0},
         1},
        {"first and last advanced operation",
         EveryTarget({15, one, zero, one, zero, 21, 35, 0}),
         0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_MULTIPLY_KHR, GL_HSL_LUMINOSITY_KHR, kBlendOpClassAdvanced},
         1},
        {"min beside an advanced operation",
         EveryTarget({15, one, zero, one, zero, kBlendOpMin, 28, 0}),
         0,
         {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_MIN, GL_HARDLIGHT_KHR,
          kBlendOpClassMinMax | kBlendOpClassAdvanced},
         1},
        {"values past the tables convert as replace", EveryTarget({15, 11, zero, 255, zero, 36, 255, 0}), 0,
         kReplaceGL, 0},
    };
    for (const Case& c : cases)
    {
        const BlendStateGLES record = ConvertBlendDescription(c.desc);
        // A byte comparison also covers values that have no place in the GL targets, such as the
        // write mask; they must be carried over unchanged.
        EXPECT_EQ(std::memcmp(&record.desc, &c.desc, sizeof(GfxBlendState)), 0) << c.what;
        EXPECT_EQ(record.targets[c.target], c.expected) << c.what;
        EXPECT_EQ(record.blendingEnabled, c.blendingEnabled) << c.what;
        // Each target must match either the checked one or plain replace. In the "only the last
        // target blends" case, target 7 expects GL_ONE, GL_ONE and the others kReplaceGL, although
        // the per-target flag is not set. A new case may therefore mix just one description with
        // kReplace.
        for (int i = 0; i < kMaxBlendRenderTargets; ++i)
        {
            if (std::memcmp(&c.desc.renderTarget[i], &c.desc.renderTarget[c.target],
                            sizeof(GfxRenderTargetBlendState)) == 0)
                EXPECT_EQ(record.targets[i], c.expected) << c.what << ", target " << i;
            else
                EXPECT_EQ(record.targets[i], kReplaceGL) << c.what << ", target " << i;
        }
    }
}

// Each face is converted by itself, whether or not the stencil is enabled. In the third case the
// front face {2, 2, 1, 6} becomes GL_LESS, GL_REPLACE, GL_ZERO, GL_INCR_WRAP, and the back face
// uses other values, so swapped faces or slots would show. The two tables differ in length: 8 is
// still a compare function but already lies past the operations, where it converts to GL_KEEP.
TEST(TranslationTablesGLES, ConvertStencilDescription)
{
    struct Case
    {
        const char* what;
        GfxStencilState desc;
        StencilFaceGLES front;
        StencilFaceGLES back;
    };
    // Faces are {compare function, pass, fail, depth fail}.
    const Case cases[] = {
        {"stencil off, always on both faces",
         {0, 255, 255, 0, {8, 0, 0, 0}, {8, 0, 0, 0}},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP}},
        {"no test is always",
         {1, 15, 3, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP}},
        {"faces and operations each in their own slot",
         {1, 255, 15, 0, {2, 2, 1, 6}, {7, 7, 5, 3}},
         {GL_LESS, GL_REPLACE, GL_ZERO, GL_INCR_WRAP},
         {GL_GEQUAL, GL_DECR_WRAP, GL_INVERT, GL_INCR}},
        {"the remaining functions and operations",
         {1, 255, 255, 0, {1, 4, 0, 4}, {3, 0, 4, 0}},
         {GL_NEVER, GL_DECR, GL_KEEP, GL_DECR},
         {GL_EQUAL, GL_KEEP, GL_DECR, GL_KEEP}},
        {"less-equal, greater, not-equal",
         {1, 255, 255, 0, {4, 0, 0, 0}, {5, 0, 0, 0}},
         {GL_LEQUAL, GL_KEEP, GL_KEEP, GL_KEEP},
         {GL_GREATER, GL_KEEP, GL_KEEP, GL_KEEP}},
        {"not-equal on the back face",
         {1, 255, 255, 0, {8, 1, 2, 3}, {6, 1, 2, 3}},
         {GL_ALWAYS, GL_ZERO, GL_REPLACE, GL_INCR},
         {GL_NOTEQUAL, GL_ZERO, GL_REPLACE, GL_INCR}},
        {"values past the tables convert as always and keep",
         {1, 255, 255, 0, {9, 8, 255, 8}, {255, 255, 8, 255}},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP},
         {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_KEEP}},
    };
    for (const Case& c : cases)
    {
        const StencilStateGLES record = ConvertStencilDescription(c.desc);
        // The leading numbers of a case appear in neither converted face, so this is the check
        // that they survive the conversion.
        EXPECT_EQ(std::memcmp(&record.desc, &c.desc, sizeof(GfxStencilState)), 0) << c.what;
        EXPECT_EQ(record.front, c.front) << c.what;
        EXPECT_EQ(record.back, c.back) << c.what;
    }
}
