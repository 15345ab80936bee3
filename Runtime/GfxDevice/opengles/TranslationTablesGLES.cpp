/*
 * Translates engine numbers for formats, states, targets and samplers into OpenGL enums. Fixed
 * arrays cover values that do not depend on the context, while FillTranslationTables builds a
 * TranslationTablesGLES from the capabilities and context level for those that do. It has to run
 * before the getters that read that structure, and the sampler search also relies on the order it
 * sorts them into. Most getters answer an out-of-range number with a default entry, 0 or -1,
 * whereas the fixed arrays have no bounds checks of their own. The final functions convert blend
 * and stencil descriptions into records of GL values.
 */
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

#include <algorithm>
#include <initializer_list>

// Position d stands for dimension kTexDimFirst + d. GetTextureTarget and GetTextureDimension read
// it in opposite directions, and kSamplerTypesByDimension uses the same order, so the two have to
// change together.
const uint32_t kTextureTargetByDimensionGLES[kTexDimCount] = {
    GL_TEXTURE_2D,    GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY,
    GL_TEXTURE_BUFFER};
const uint32_t kTextureSwizzleGLES[6] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
const uint32_t kSRGBDecodeGLES[2] = {GL_SKIP_DECODE_EXT, GL_DECODE_EXT};
// BlendFactorGL checks against the literal 11, so an added factor needs that bound raised too.
const uint32_t kBlendFactorGLES[11] = {GL_ZERO,
                                       GL_ONE,
                                       GL_DST_COLOR,
                                       GL_SRC_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_COLOR,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_SRC_ALPHA_SATURATE,
                                       GL_ONE_MINUS_SRC_ALPHA};
// The first five entries are the ordinary blend equations, 5 to 20 are logic operations, and 21 to
// 35 are the advanced equations of KHR_blend_equation_advanced. The groups are set through
// different GL features, so a value from this table alone does not say which call takes it.
// BlendOperationGL repeats the length 36 as its bound.
const uint32_t kBlendOperationGLES[36] = {GL_FUNC_ADD,
                                          GL_FUNC_SUBTRACT,
                                          GL_FUNC_REVERSE_SUBTRACT,
                                          GL_MIN,
                                          GL_MAX,
                                          GL_CLEAR,
                                          GL_SET,
                                          GL_COPY,
                                          GL_COPY_INVERTED,
                                          GL_NOOP,
                                          GL_INVERT,
                                          GL_AND,
                                          GL_NAND,
                                          GL_OR,
                                          GL_NOR,
                                          GL_XOR,
                                          GL_EQUIV,
                                          GL_AND_REVERSE,
                                          GL_AND_INVERTED,
                                          GL_OR_REVERSE,
                                          GL_OR_INVERTED,
                                          GL_MULTIPLY_KHR,
                                          GL_SCREEN_KHR,
                                          GL_OVERLAY_KHR,
                                          GL_DARKEN_KHR,
                                          GL_LIGHTEN_KHR,
                                          GL_COLORDODGE_KHR,
                                          GL_COLORBURN_KHR,
                                          GL_HARDLIGHT_KHR,
                                          GL_SOFTLIGHT_KHR,
                                          GL_DIFFERENCE_KHR,
                                          GL_EXCLUSION_KHR,
                                          GL_HSL_HUE_KHR,
                                          GL_HSL_SATURATION_KHR,
                                          GL_HSL_COLOR_KHR,
                                          GL_HSL_LUMINOSITY_KHR};
// Entry 0, GL_KEEP, is also what StencilOperationGL falls back on. The plain GL_INCR and GL_DECR
// clamp at the ends of the range, while the _WRAP forms at 6 and 7 roll over.
const uint32_t kStencilOperationGLES[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                           GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// 0 is "no test", which GL spells as always passing.
const uint32_t kCompareFunctionGLES[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Index 2 holds 0, which is also the value of GL_POINTS at index 5, so that entry cannot be
// recognised by its value.
const uint32_t kTopologyGLES[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// The skinning code passes stage numbers 0 and 4, which are the vertex and fragment entries here,
// so the order cannot be changed on its own.
const uint32_t kShaderStageGLES[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                      GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
// The last entry clears colour and depth together and leaves stencil untouched.
const uint32_t kClearMaskGLES[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Colour attachment n is at index n + 3: attachment 0 at 3 and attachment 7 at 10. The first two
// entries both select no buffer.
const uint32_t kReadDrawBufferGLES[11] = {GL_NONE,
                                          GL_NONE,
                                          GL_BACK,
                                          GL_COLOR_ATTACHMENT0,
                                          GL_COLOR_ATTACHMENT1,
                                          GL_COLOR_ATTACHMENT2,
                                          GL_COLOR_ATTACHMENT3,
                                          GL_COLOR_ATTACHMENT4,
                                          GL_COLOR_ATTACHMENT5,
                                          GL_COLOR_ATTACHMENT6,
                                          GL_COLOR_ATTACHMENT7};
const uint32_t kWrapModeGLES[4] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT,
                                   GL_MIRROR_CLAMP_TO_EDGE_EXT};
// Magnification never uses mipmaps in GL, so entries 1 and 2 are both GL_LINEAR. They differ only
// in kMinFilterMipmapGLES, where 2 also blends between levels.
const uint32_t kMagFilterGLES[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// For textures without mipmaps: a mipmap filter would leave such a texture incomplete when its
// further levels are missing.
const uint32_t kMinFilterGLES[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kMinFilterMipmapGLES[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                          GL_LINEAR_MIPMAP_LINEAR};
const uint32_t kBufferTargetGLES[10] = {
    GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER,
    GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER,    GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER};
const uint32_t kEnableCapabilityGLES[17] = {GL_BLEND,
                                            GL_CULL_FACE,
                                            GL_DEBUG_OUTPUT,
                                            GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                            GL_DEPTH_TEST,
                                            GL_DITHER,
                                            GL_FRAMEBUFFER_SRGB,
                                            GL_LINE_SMOOTH,
                                            GL_MULTISAMPLE,
                                            GL_POLYGON_OFFSET_FILL,
                                            GL_POLYGON_OFFSET_LINE,
                                            GL_RASTERIZER_DISCARD,
                                            GL_SAMPLE_ALPHA_TO_COVERAGE,
                                            GL_SCISSOR_TEST,
                                            GL_STENCIL_TEST,
                                            GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                            GL_PROGRAM_POINT_SIZE};
const uint32_t kMemoryBarrierBitGLES[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};

namespace
{
const uint32_t kChannelFormats[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
// GL demands the _INTEGER layouts for uploads to integer textures. Pairing an integer internal
// format with plain GL_RGBA is an error, not a conversion.
const uint32_t kChannelIntegerFormats[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};

// Writes rows of a format table. The index is not checked, so the array has to reach the highest
// one used, which is 141 in BuildFormatTable.
struct FormatTableBuilder
{
    // Borrowed from the caller, which keeps the array alive while the builder is in use.
    FormatDescGLES* formats;

    void Set(int index, uint32_t internalFormat, uint32_t format, uint32_t type, uint32_t flags)
    {
        formats[index] = {internalFormat, format, type, flags};
    }
    // Four formats with one, two, three and four channels at index, index + 1, ...
    void SetChannels(int index, const uint32_t (&internalFormats)[4], const uint32_t (&channelFormats)[4],
                     uint32_t type, uint32_t flags)
    {
        // The position in both arrays is the channel count minus one: SetChannels(5, ...) puts
        // GL_R8 at 5 and GL_RGBA8 at 8.
        for (int i = 0; i < 4; ++i)
            Set(index + i, internalFormats[i], channelFormats[i], type, flags);
    }
    // Compressed formats carry no format or type: they go through the compressed entry points.
    void SetCompressed(int index, std::initializer_list<uint32_t> internalFormats, uint32_t flags)
    {
        // The formats take consecutive indices in list order, so inserting one in the middle of a
        // list shifts all that follow it.
        for (uint32_t internalFormat : internalFormats)
            Set(index++, internalFormat, 0, 0, flags);
    }
};

// Fills one row per graphics format with the internal format, upload format, type and flags that
// suit this context. The literal indices are the format numbers used elsewhere, such as 52 for the
// skinning bone texture, so rows may be altered but not renumbered. A filled row does not mean
// that the device supports the format: most are written regardless of capabilities.
void BuildFormatTable(FormatDescGLES (&formats)[kGraphicsFormatCount], const GraphicsCaps& caps,
                      GLContextLevel level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const bool es2 = level == kContextLevelES20;
    const bool storage = gles.hasTextureStorage;
    const bool swizzle = gles.hasTextureSwizzle;
    const bool srgb = caps.hasSRGBReadWrite;
    // True where sized internal formats can be used: on every level above ES 2.0, and on ES 2.0
    // when texture storage is present, since glTexStorage takes sized formats only.
    const bool linearRG = !es2 || storage;
    // Marks formats that can be allocated as immutable storage. It is 0 throughout when the
    // context has no texture storage.
    const uint32_t S = storage ? kFormatFlagTextureStorage : 0;
    const uint32_t S1 = storage && !gles.isVivante ? kFormatFlagTextureStorage : 0;
    // For the alpha format at 61. Without swizzle that row uses unsized GL_ALPHA, which
    // glTexStorage rejects, so the flag is given only when the row becomes GL_R8.
    const uint32_t S2 = swizzle ? S : 0;

    FormatTableBuilder table{formats};
    // These numbers have no GL counterpart and carry zeros apart from the storage flag, so an
    // internal format of 0 marks them.
    for (int index : {0, 58, 78, 79, 136, 141})
        table.Set(index, 0, 0, 0, S);
    table.Set(1, GL_SR8_EXT, GL_RED, GL_UNSIGNED_BYTE, S);
    table.Set(2, GL_SRG8_EXT, GL_RG, GL_UNSIGNED_BYTE, S);
    const uint32_t srgb8 = linearRG ? GL_SRGB8 : GL_SRGB_EXT;
    // On ES 2.0 without sized formats, EXT_sRGB requires the upload format to equal the internal
    // one, so both become GL_SRGB_EXT. With sized formats the upload stays plain GL_RGB and only
    // the internal format tells that the data is sRGB.
    const uint32_t srgb8Format = linearRG || !srgb ? GL_RGB : GL_SRGB_EXT;
    const uint32_t srgbAlpha8 = linearRG ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT;
    const uint32_t srgbAlpha8Format = linearRG || !srgb ? GL_RGBA : GL_SRGB_ALPHA_EXT;
    // Formats 3 and 63 share one row because the texture itself is the same for both.
    table.Set(3, srgb8, srgb8Format, GL_UNSIGNED_BYTE, S);
    table.Set(63, srgb8, srgb8Format, GL_UNSIGNED_BYTE, S);
    table.Set(4, srgbAlpha8, srgbAlpha8Format, GL_UNSIGNED_BYTE, S);

    table.SetChannels(5, {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8}, kChannelFormats, GL_UNSIGNED_BYTE, S);
    table.SetChannels(9, {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM}, kChannelFormats, GL_BYTE,
                      S);
    table.SetChannels(13, {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI}, kChannelIntegerFormats,
                      GL_UNSIGNED_BYTE, S);
    table.SetChannels(17, {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I}, kChannelIntegerFormats, GL_BYTE, S);
    table.SetChannels(21, {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16}, kChannelFormats, GL_UNSIGNED_SHORT, S);
    table.SetChannels(25, {GL_R16_SNORM, GL_RG16_SNORM, GL_RGB16_SNORM, GL_RGBA16_SNORM}, kChannelFormats,
                      GL_SHORT, S);
    table.SetChannels(29, {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI}, kChannelIntegerFormats,
                      GL_UNSIGNED_SHORT, S);
    table.SetChannels(33, {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I}, kChannelIntegerFormats, GL_SHORT, S);
    table.SetChannels(37, {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}, kChannelIntegerFormats,
                      GL_UNSIGNED_INT, S);
    table.SetChannels(41, {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I}, kChannelIntegerFormats, GL_INT, S);
    // The ES 2.0 extension token for half floats has another value than the core one, and each is
    // accepted only in its own setting. BuildVertexFormats makes the same choice for vertex data.
    table.SetChannels(45, {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F}, kChannelFormats,
                      es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT, S);
    // The four-channel entry lands on 49 + 3 = 52, the format TextureTFMethod allocates for bone
    // matrices.
    table.SetChannels(49, {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F}, kChannelFormats, GL_FLOAT, S);

    // The 16-bit and 10-bit packed formats occur twice, twenty numbers apart (53 and 73, 54 and
    // 74), with the same GL description for both.
    for (int index : {53, 73})
        table.Set(index, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, S);
    for (int index : {54, 74})
        table.Set(index, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, S);
    for (int index : {55, 75, 137, 138, 139, 140})
        table.Set(index, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, S);
    for (int index : {56, 76})
        table.Set(index, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    for (int index : {57, 77})
        table.Set(index, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, S);
    table.Set(59, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, S);
    table.Set(60, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, S);
    // Alpha-only textures become red ones read through the swizzle where there is one.
    table.Set(61, swizzle ? GL_R8 : GL_ALPHA, swizzle ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE, S2);
    table.Set(62, GL_R16, GL_RED, GL_UNSIGNED_SHORT, S);
    // With swizzle the texels are uploaded as if they were RGBA, and the texture's swizzle has to
    // put red and blue back in place. Without it the driver reorders them through GL_BGRA_EXT.
    table.Set(64, srgbAlpha8, swizzle ? GL_RGBA : GL_BGRA_EXT, GL_UNSIGNED_BYTE, S);
    table.Set(65, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, S);
    // With swizzle this is an ordinary RGBA texture, unsized only on ES 2.0 without storage.
    // Without swizzle, desktop GL stores GL_RGBA8 and takes BGRA merely as upload order, while ES
    // wants a BGRA internal format: the sized GL_BGRA8_EXT for texture storage, otherwise the
    // unsized GL_BGRA_EXT.
    const uint32_t bgra8 =
        swizzle ? (linearRG ? GL_RGBA8 : GL_RGBA)
                : (IsContextLevelDesktop(level) ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT));
    table.Set(66, bgra8, swizzle ? GL_RGBA : GL_BGRA_EXT, GL_UNSIGNED_BYTE, S);
    table.Set(67, GL_RGB8_SNORM, GL_RGB, GL_BYTE, S);
    table.Set(68, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, S);
    table.Set(69, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, S);
    table.Set(70, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, S);
    table.Set(71, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, S);
    table.Set(72, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, S);
    table.Set(80, srgb8, GL_RGBA, GL_UNSIGNED_BYTE, S);
    table.Set(81, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, S);
    table.Set(82, GL_RGBA32F, GL_RGBA, GL_FLOAT, S);

    // The nonlinear variant keeps 16 bits but spreads its precision differently. Through depth16
    // the choice also reaches the 24-bit rows below when they fall back.
    const uint32_t depth16 =
        gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    table.Set(83, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, S);
    const bool depth24 = gles.hasDepth24;
    // Without 24-bit depth this becomes the 16-bit format, and the type has to follow it to
    // GL_UNSIGNED_SHORT so that uploads match.
    const uint32_t depth24Internal = depth24 ? GL_DEPTH_COMPONENT24 : depth16;
    const uint32_t depth24Type = depth24 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    table.Set(84, depth24Internal, GL_DEPTH_COMPONENT, depth24Type, S);
    const bool packed = gles.hasPackedDepthStencil;
    // Without packed depth-stencil, all three values fall back together to those of format 84. The
    // row then holds depth only, so stencil has to come from a separate buffer.
    table.Set(85, packed ? GL_DEPTH24_STENCIL8 : depth24Internal,
              packed ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT, packed ? GL_UNSIGNED_INT_24_8 : depth24Type, S);
    table.Set(86, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, S);
    table.Set(87, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, S);
    table.Set(88, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, S);

    // Vivante's S3TC cannot be allocated with immutable storage.
    table.SetCompressed(89,
                        {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                         GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                         GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
                        S1);
    table.SetCompressed(95,
                        {GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_COMPRESSED_RG_RGTC2,
                         GL_COMPRESSED_SIGNED_RG_RGTC2, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT,
                         GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM,
                         GL_COMPRESSED_RGBA_BPTC_UNORM},
                        S);
    // ETC2 decoders also read ETC1 data, so levels above ES 2.0 use the core ETC2 token, and only
    // ES 2.0 needs the one from the extension.
    const uint32_t etc1 = es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2;
    // Twenty-one formats fill 103 to 123. The etc1 value is the eleventh and so lands on 113,
    // while GL_COMPRESSED_RGB8_ETC2 itself is at 115.
    table.SetCompressed(103,
                        {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT,
                         GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
                         GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,
                         GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
                         GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT,
                         GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
                         GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT,
                         GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
                         GL_ATC_RGB_AMD,
                         GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD,
                         etc1,
                         GL_COMPRESSED_SRGB8_ETC2,
                         GL_COMPRESSED_RGB8_ETC2,
                         GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                         GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                         GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
                         GL_COMPRESSED_RGBA8_ETC2_EAC,
                         GL_COMPRESSED_R11_EAC,
                         GL_COMPRESSED_SIGNED_R11_EAC,
                         GL_COMPRESSED_RG11_EAC,
                         GL_COMPRESSED_SIGNED_RG11_EAC},
                        S);
    // Each block size takes a pair, sRGB on the even number and linear on the odd one: 4x4 is 124
    // and 125, 6x6 is 128 and 129, and 12x12 ends the range at 134 and 135.
    table.SetCompressed(124,
                        {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR,
                         GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                         GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                         GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                         GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
                         GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR},
                        S);
}

// Per dimension, in dimension order.
const uint32_t kSamplerTypesByDimension[kTexDimCount][7] = {
    {GL_SAMPLER_2D, GL_SAMPLER_2D_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D,
     GL_INT_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE},
    {GL_SAMPLER_3D, GL_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_3D},
    {GL_SAMPLER_CUBE, GL_SAMPLER_CUBE_SHADOW, GL_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_CUBE},
    {GL_SAMPLER_2D_ARRAY},
    {GL_SAMPLER_CUBE_MAP_ARRAY},
    {GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER},
};

// Flattens the rows per dimension into one list of type and dimension pairs, then sorts it by type
// for the binary search in GetSamplerTypeDimension.
void BuildSamplerTypes(TranslationTablesGLES& tables)
{
    // Starting from zero lets the tables be filled again without appending to the earlier list.
    tables.samplerTypeCount = 0;
    for (int d = 0; d < kTexDimCount; ++d)
    {
        for (uint32_t type : kSamplerTypesByDimension[d])
        {
            // Shorter rows are padded with zeros by the initializer, so the first 0 ends a row.
            // The 2D row uses all seven places and ends with the loop instead.
            if (type == 0)
                break;
            tables.samplerTypes[tables.samplerTypeCount++] = {type, kTexDimFirst + d};
        }
    }
    // Sorted by GL value, which has nothing to do with the dimension order used above. Without
    // this step the lookup could miss types that are in the list.
    std::sort(tables.samplerTypes, tables.samplerTypes + tables.samplerTypeCount,
              [](const SamplerTypeDimensionGLES& a, const SamplerTypeDimensionGLES& b)
              { return a.samplerType < b.samplerType; });
}

// The row number is the vertex format number: 0 is a 32-bit float and 12 a 32-bit signed integer,
// the two the skinning code uses.
void BuildVertexFormats(VertexFormatDescGLES (&formats)[kVertexFormatCount], GLContextLevel level)
{
    // Normalized formats reach the shader as floats, scaled to 0..1 or -1..1. The integer ones
    // need an integer attribute and arrive unscaled.
    const uint32_t normalized = kVertexFormatFlagNormalized;
    const uint32_t integer = kVertexFormatFlagInteger;
    const VertexFormatDescGLES table[kVertexFormatCount] = {
        {GL_FLOAT, 0},
        {level == kContextLevelES20 ? static_cast<uint32_t>(GL_HALF_FLOAT_OES) : GL_HALF_FLOAT, 0},
        {GL_UNSIGNED_BYTE, normalized},
        {GL_UNSIGNED_BYTE, normalized},
        {GL_BYTE, normalized},
        {GL_UNSIGNED_SHORT, normalized},
        {GL_SHORT, normalized},
        {GL_UNSIGNED_BYTE, integer},
        {GL_BYTE, integer},
        {GL_UNSIGNED_SHORT, integer},
        {GL_SHORT, integer},
        {GL_UNSIGNED_INT, integer},
        {GL_INT, integer},
    };
    std::copy(table, table + kVertexFormatCount, formats);
}

// Buffers, shaders, programs, vertex arrays and queries have special _EXT tokens in
// EXT_debug_label, while the remaining kinds are named by their ordinary GL enums.
const uint32_t kLabelObjectTypes[kLabelObjectTypeCount] = {GL_BUFFER_OBJECT_EXT,
                                                           GL_SHADER_OBJECT_EXT,
                                                           GL_PROGRAM_OBJECT_EXT,
                                                           GL_VERTEX_ARRAY_OBJECT_EXT,
                                                           GL_QUERY_OBJECT_EXT,
                                                           GL_TRANSFORM_FEEDBACK,
                                                           GL_SAMPLER,
                                                           GL_TEXTURE,
                                                           GL_RENDERBUFFER,
                                                           GL_FRAMEBUFFER};

struct InternalFormatMapping
{
    uint32_t internalFormat;
    GraphicsFormat format;
};

// Searched from the top, and the first match wins. It is not a full inverse of the format table:
// GL_RGB8 is at both 7 and 65 there but gives 7 here, and the ETC1 token gives 115 although its
// row is 113.
const InternalFormatMapping kInternalFormatMappings[] = {
    {GL_ALPHA, 61},
    {GL_ALPHA8, 61},
    {GL_ALPHA16, 62},
    {GL_R8, 5},
    {GL_RG8, 6},
    {GL_RGB8, 7},
    {GL_RGBA4, 55},
    {GL_RGB5_A1, 54},
    {GL_RGB10_A2, 56},
    {GL_RGB16, 23},
    {GL_RGBA16, 24},
    {GL_R16, 21},
    {GL_RG16, 22},
    {GL_R16F, 45},
    {GL_RG16F, 46},
    {GL_RGB16F, 47},
    {GL_RGBA16F, 48},
    {GL_R32F, 49},
    {GL_RG32F, 50},
    {GL_RGB32F, 51},
    {GL_RGBA32F, 52},
    {GL_RGB565, 53},
    {GL_R11F_G11F_B10F, 60},
    {GL_RGB9_E5, 59},
    {GL_SRGB8, 3},
    {GL_SRGB_ALPHA_EXT, 4},
    {GL_SRGB8_ALPHA8, 4},
    {GL_BGRA8_EXT, 66},
    {GL_DEPTH_COMPONENT16, 83},
    {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 83},
    {GL_DEPTH_COMPONENT24, 84},
    {GL_DEPTH24_STENCIL8, 85},
    {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 89},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 90},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 91},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 92},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 93},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 94},
    {GL_COMPRESSED_RED_RGTC1, 95},
    {GL_COMPRESSED_RG_RGTC2, 97},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 99},
    {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 100},
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 101},
    {GL_COMPRESSED_RGBA_BPTC_UNORM, 102},
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 103},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 104},
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 105},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 106},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 107},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 108},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 109},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 110},
    {GL_ATC_RGB_AMD, 111},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 112},
    {GL_ETC1_RGB8_OES, 115},
    {GL_COMPRESSED_RGB8_ETC2, 115},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 117},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 119},
    {GL_COMPRESSED_R11_EAC, 120},
    {GL_COMPRESSED_SIGNED_R11_EAC, 121},
    {GL_COMPRESSED_RG11_EAC, 122},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 123},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 124},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 125},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 126},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 127},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 128},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 129},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 130},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 131},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 132},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 133},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 134},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 135},
};

// Format 8 is the GL_RGBA8 row of the format table. GL_RGBA8 itself has no mapping above and gets
// its answer through this default, as does any internal format that is not listed.
const GraphicsFormat kUnlistedInternalFormat = 8;
} // namespace

// Fills every part of the tables the getters read, so it has to be called again if the
// capabilities or the context level change.
void FillTranslationTables(TranslationTablesGLES& tables, const GraphicsCaps& caps, GLContextLevel level)
{
    // Cleared first, so a format number that BuildFormatTable does not set would read as zeros and
    // not as leftover data.
    FormatDescGLES formats[kGraphicsFormatCount] = {};
    BuildFormatTable(formats, caps, level);
    std::copy(formats, formats + kGraphicsFormatCount, tables.formats);
    BuildSamplerTypes(tables);
    BuildVertexFormats(tables.vertexFormats, level);
    std::copy(kLabelObjectTypes, kLabelObjectTypes + kLabelObjectTypeCount, tables.labelObjectTypes);
    // Separate draw and read bindings come with framebuffer blits, and with the multisample resolve of
    // level 1, which reads the read binding into the draw binding.
    const bool separate = caps.gles.hasBlitFramebuffer || caps.gles.hasMSAAResolve;
    // When neither capability is present, both kinds map to GL_FRAMEBUFFER, and binding one then
    // replaces the other.
    tables.framebufferTargets[kFramebufferDraw] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    tables.framebufferTargets[kFramebufferRead] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// An out-of-range number, negative ones included, gets the kGraphicsFormatNone row, so the result
// can be used without a check. The reference points into the given tables and lives only as long
// as they do.
const FormatDescGLES& GetFormatDesc(const TranslationTablesGLES& tables, GraphicsFormat format)
{
    return tables.formats[format >= 0 && format < kGraphicsFormatCount ? format : kGraphicsFormatNone];
}

// Goes through the target array backwards, from GL target to dimension: GL_TEXTURE_3D at position
// 1 gives kTexDimFirst + 1. Targets missing from it, such as a single cube map face, give -1.
int32_t GetTextureDimension(const TranslationTablesGLES&, uint32_t target)
{
    for (int d = 0; d < kTexDimCount; ++d)
    {
        if (kTextureTargetByDimensionGLES[d] == target)
            return kTexDimFirst + d;
    }
    return -1;
}

// Every known dimension has exactly one target, which makes 0 the sole index GetTextureTarget
// accepts.
int32_t GetTextureTargetCount(const TranslationTablesGLES&, int32_t dimension)
{
    return dimension >= kTexDimFirst && dimension <= kTexDimLast ? 1 : 0;
}

uint32_t GetTextureTarget(const TranslationTablesGLES&, int32_t dimension, int32_t index)
{
    // Rejecting the dimension here keeps the subtraction below inside the array. A result of 0
    // means that there is no such target.
    if (dimension < kTexDimFirst || dimension > kTexDimLast || index != 0)
        return 0;
    return kTextureTargetByDimensionGLES[dimension - kTexDimFirst];
}

int32_t GetSamplerTypeDimension(const TranslationTablesGLES& tables, uint32_t samplerType)
{
    const SamplerTypeDimensionGLES* end = tables.samplerTypes + tables.samplerTypeCount;
    const SamplerTypeDimensionGLES* found = std::lower_bound(
        tables.samplerTypes, end, samplerType,
        [](const SamplerTypeDimensionGLES& entry, uint32_t type) { return entry.samplerType < type; });
    // The search returns the first entry not less than the type, which may be the end or a larger
    // type, so both are ruled out before the dimension is read.
    return found != end && found->samplerType == samplerType ? found->dimension : -1;
}

const VertexFormatDescGLES& GetVertexFormatGL(const TranslationTablesGLES& tables, int32_t vertexFormat)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const VertexFormatDescGLES kNone = {0, 0};
    if (vertexFormat < 0 || vertexFormat >= kVertexFormatCount)
        return kNone;
    return tables.vertexFormats[vertexFormat];
}

uint32_t GetLabelObjectType(const TranslationTablesGLES& tables, int32_t index)
{
    return index >= 0 && index < kLabelObjectTypeCount ? tables.labelObjectTypes[index] : 0;
}

uint32_t GetFramebufferTarget(const TranslationTablesGLES& tables, FramebufferKindGLES kind)
{
    // Anything other than the read kind is treated as draw, which also keeps the index within the
    // two entries.
    return tables.framebufferTargets[kind == kFramebufferRead ? kFramebufferRead : kFramebufferDraw];
}

// A linear scan that cannot report failure: an unlisted value gives format 8, the same as
// GL_RGBA8, so the result does not tell whether the format was known.
GraphicsFormat GraphicsFormatFromGLInternalFormat(uint32_t internalFormat)
{
    for (const InternalFormatMapping& mapping : kInternalFormatMappings)
    {
        if (mapping.internalFormat == internalFormat)
            return mapping.format;
    }
    return kUnlistedInternalFormat;
}

namespace
{
// The blend enums fit in 16 bits, so the cast loses nothing and keeps the state records small. A
// factor of 11 or more becomes GL_ONE.
uint16_t BlendFactorGL(uint8_t factor)
{
    return static_cast<uint16_t>(factor < 11 ? kBlendFactorGLES[factor] : GL_ONE);
}

uint16_t BlendOperationGL(uint8_t op)
{
    return static_cast<uint16_t>(op < 36 ? kBlendOperationGLES[op] : GL_FUNC_ADD);
}

// Tells apart the operations that need min/max or advanced blending. Other operations give 0, so
// the classes of the colour and alpha operations can be combined with a bitwise or.
uint16_t BlendOperationClass(uint8_t op)
{
    if (op == kBlendOpMin || op == kBlendOpMax)
        return kBlendOpClassMinMax;
    if (op >= kBlendOpFirstAdvanced && op <= kBlendOpLastAdvanced)
        return kBlendOpClassAdvanced;
    return 0;
}

// What GL does with blending off: source replaces destination.
bool IsReplaceBlend(const RenderTargetBlendGLES& target)
{
    // Source times one plus destination times zero leaves the source, for colour and alpha alike.
    // The test reads the converted values, so a factor that was out of range and became GL_ONE
    // counts as one here.
    return target.src == GL_ONE && target.dst == GL_ZERO && target.srcAlpha == GL_ONE &&
           target.dstAlpha == GL_ZERO && target.op == GL_FUNC_ADD && target.opAlpha == GL_FUNC_ADD;
}

// Both 0 and numbers past the table give GL_ALWAYS, so an unknown function lets every fragment
// through.
uint16_t CompareFunctionGL(uint8_t func)
{
    return static_cast<uint16_t>(kCompareFunctionGLES[func < 9 ? func : 0]);
}

// An operation outside the table becomes GL_KEEP, which leaves the stencil value as it is.
uint16_t StencilOperationGL(uint8_t op)
{
    return static_cast<uint16_t>(kStencilOperationGLES[op < 8 ? op : 0]);
}

StencilFaceGLES ConvertStencilFace(const GfxStencilFaceState& face)
{
    // Filled by position in the order function, pass, fail, depth fail. glStencilOp takes fail,
    // depth fail, pass, so the values cannot be handed on in the order they are listed.
    return {CompareFunctionGL(face.func), StencilOperationGL(face.pass), StencilOperationGL(face.fail),
            StencilOperationGL(face.zFail)};
}
} // namespace

// Converts all targets and settles whether blending is on. The description is kept inside the
// record next to the GL values made from it.
BlendStateGLES ConvertBlendDescription(const GfxBlendState& desc)
{
    BlendStateGLES record = {};
    record.desc = desc;
    // The per-target flag alone turns blending on, even if every target merely replaces.
    bool enabled = (desc.flags & kBlendSeparatePerTarget) != 0;
    for (int i = 0; i < kMaxBlendRenderTargets; ++i)
    {
        const GfxRenderTargetBlendState& source = desc.renderTarget[i];
        RenderTargetBlendGLES& target = record.targets[i];
        target.src = BlendFactorGL(source.srcBlend);
        target.dst = BlendFactorGL(source.dstBlend);
        target.srcAlpha = BlendFactorGL(source.srcBlendAlpha);
        target.dstAlpha = BlendFactorGL(source.dstBlendAlpha);
        target.op = BlendOperationGL(source.blendOp);
        target.opAlpha = BlendOperationGL(source.blendOpAlpha);
        target.opClass = BlendOperationClass(source.blendOp) | BlendOperationClass(source.blendOpAlpha);
        // One blending target is enough to enable it for the whole record. Factors 1 and 0 with
        // operation 0 leave it off, while 5 and 10, source alpha and one minus source alpha, turn
        // it on. A zeroed target has GL_ZERO as its source factor and so counts as blending too.
        enabled = enabled || !IsReplaceBlend(target);
    }
    record.blendingEnabled = enabled ? 1 : 0;
    return record;
}

// The front and back faces are converted separately, so they may differ, and the untouched
// description travels along with them.
StencilStateGLES ConvertStencilDescription(const GfxStencilState& desc)
{
    return {desc, ConvertStencilFace(desc.front), ConvertStencilFace(desc.back)};
}
