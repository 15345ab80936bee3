/*
 * Describes graphics formats by one table, built at compile time, with a row per format value.
 * Rows 1 to 52 are worked out from channel groups and the later ones are written out by hand. The
 * queries index the table with the format value and answer from the row's sizes, component counts
 * and flags, which yield image sizes, names, copy classes and component widths. A render-texture
 * format leads back to a graphics format through a second table, a texture format through
 * GetTextureFormatInfo. The tables are constant, so the queries need no set-up and no order.
 */
#include "Runtime/Images/GraphicsFormat.h"

#include "Runtime/Images/TextureFormatTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

namespace
{
// One past the last render-texture format, so GetGraphicsFormatFromRenderTextureFormat answers
// None for it.
constexpr RenderTextureFormat kNoRT = kRTFormatCount;

// Takes its arguments in the order the rows are written and rearranges them for
// GraphicsFormatDesc, whose fields are filled by position and must stay in step with the
// initializer. s0 to s3 pick the letters in GetGraphicsFormatName, so 2, 1, 0, 3 spells BGRA.
constexpr GraphicsFormatDesc Row(uint8_t blockSize, uint8_t blockWidth, uint8_t blockHeight,
                                 uint8_t blockDepth, int32_t s0, int32_t s1, int32_t s2, int32_t s3,
                                 uint8_t color, uint8_t alpha, GraphicsFormat fallback,
                                 GraphicsFormat alphaFormat, int32_t textureFormat,
                                 RenderTextureFormat rtFormat, const char* name, uint32_t flags)
{
    return {blockSize,
            blockWidth,
            blockHeight,
            blockDepth,
            {s0, s1, s2, s3},
            fallback,
            alphaFormat,
            static_cast<TextureFormat>(textureFormat),
            rtFormat,
            color,
            alpha,
            name,
            flags};
}

// Values 1..52: thirteen groups of R, RG, RGB, RGBA.
struct ChannelGroup
{
    // GroupRow multiplies this by the channel count to get the pixel size.
    uint8_t bytesPerChannel;
    uint32_t flags;
    // True when the members with fewer than four channels name the RGBA member of their group as
    // fallback.
    bool fallsBack;
};
// Entry g covers values 4g + 1 to 4g + 4, so entry 5 covers 21 to 24. An entry put in the middle
// would shift the values of those after it.
constexpr ChannelGroup kGroups[13] = {
    {1, 0x1C, true},  {1, 0x18, true}, {1, 0x28, true}, {1, 0x50, true}, {1, 0x60, true},
    {2, 0x18, true},  {2, 0x28, true}, {2, 0x50, true}, {2, 0x60, true}, {4, 0x50, false},
    {4, 0x60, false}, {2, 0xA0, true}, {4, 0xA0, true},
};

// The group members that are also texture or render-texture formats.
struct GroupMapping
{
    GraphicsFormat format;
    int32_t textureFormat;
    RenderTextureFormat rtFormat;
};
// Values left out keep texture format 0 and kNoRT. A texture format may appear more than once: 3
// and 7 both give RGB24.
constexpr GroupMapping kGroupMappings[] = {
    {3, kTexFormatRGB24, kNoRT},
    {4, kTexFormatRGBA32, kNoRT},
    {5, kTexFormatR8, kRTFormatR8},
    {6, kTexFormatRG16, kRTFormatRG16},
    {7, kTexFormatRGB24, kNoRT},
    {8, kTexFormatRGBA32, kRTFormatARGB32},
    {22, 0, kRTFormatRG32},
    {24, 0, kRTFormatARGB64},
    {32, 0, kRTFormatRGBAUShort},
    {41, 0, kRTFormatRInt},
    {42, 0, kRTFormatRGInt},
    {44, 0, kRTFormatARGBInt},
    {45, kTexFormatRHalf, kRTFormatRHalf},
    {46, kTexFormatRGHalf, kRTFormatRGHalf},
    {48, kTexFormatRGBAHalf, kRTFormatARGBHalf},
    {49, kTexFormatRFloat, kRTFormatRFloat},
    {50, kTexFormatRGFloat, kRTFormatRGFloat},
    {51, kTexFormatRGBFloat, kNoRT},
    {52, kTexFormatRGBAFloat, kRTFormatARGBFloat},
};

// One line per member, from one channel to four; unused colour places hold 4 and an unused alpha
// place holds 5.
constexpr int32_t kGroupSwizzles[4][4] = {{0, 4, 4, 5}, {0, 1, 4, 5}, {0, 1, 2, 5}, {0, 1, 2, 3}};

constexpr GraphicsFormatDesc GroupRow(GraphicsFormat format)
{
    // Format 22 gives group 5, member 1 and first 21: two channels of 2 bytes make 4 bytes, and
    // both its fallback and its alpha format are 24.
    const int32_t group = (format - 1) / 4;
    const int32_t member = (format - 1) % 4;
    const GraphicsFormat first = 1 + group * 4;
    const ChannelGroup& g = kGroups[group];
    GraphicsFormat fallback = 0;
    // first + 3 is the group's RGBA member. Where fallsBack is false the fallback stays 0, the
    // None value.
    if (member < 3 && g.fallsBack)
        fallback = first + 3;
    // RGBAHalf is the exception among the four-channel members: it falls back to RGBAFloat in the
    // next group.
    if (format == 48)
        fallback = 52;
    int32_t textureFormat = 0;
    RenderTextureFormat rtFormat = kNoRT;
    for (const GroupMapping& mapping : kGroupMappings)
    {
        if (mapping.format == format)
        {
            textureFormat = mapping.textureFormat;
            rtFormat = mapping.rtFormat;
        }
    }
    const int32_t* s = kGroupSwizzles[member];
    // The fourth channel counts as alpha, so RGBA has 3 colour components and 1 alpha. Its alpha
    // format is itself.
    return Row(static_cast<uint8_t>((member + 1) * g.bytesPerChannel), 1, 1, 1, s[0], s[1], s[2], s[3],
               static_cast<uint8_t>(member < 3 ? member + 1 : 3), member == 3 ? 1 : 0, fallback, first + 3,
               textureFormat, rtFormat, "", g.flags);
}

// Values 53..141, in order.
constexpr GraphicsFormatDesc kPackedAndCompressed[] = {
    Row(2, 1, 1, 1, 0, 1, 2, 5, 3, 0, 8, 55, kTexFormatRGB565, kRTFormatRGB565, "R5G6B5", 0x1A), // 53
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 8, 55, 0, kRTFormatARGB1555, "RGB5A1", 0x1A),
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 8, 55, kTexFormatRGBA4444, kRTFormatARGB4444, "RGBA4", 0x1A),
    Row(4, 1, 1, 1, 0, 1, 2, 3, 3, 1, 0, 56, 0, kRTFormatARGB2101010, "RGB10A2", 0x1A),
    Row(4, 1, 1, 1, 0, 1, 2, 3, 3, 1, 0, 57, 0, kNoRT, "RGB10A2", 0x52),
    Row(4, 1, 1, 1, 0, 1, 2, 3, 3, 1, 0, 58, 0, kNoRT, "RGB10A2", 0x62),
    Row(4, 1, 1, 1, 0, 1, 2, 5, 3, 0, 47, 48, kTexFormatRGB9e5Float, kNoRT, "RGB9E5", 0x92),
    Row(4, 1, 1, 1, 0, 1, 2, 5, 3, 0, 47, 48, 0, kRTFormatRGB111110Float, "RG11B10", 0x92), // 60
    Row(1, 1, 1, 1, 4, 4, 4, 0, 0, 1, 8, 61, kTexFormatAlpha8, kNoRT, "", 0x18),
    Row(2, 1, 1, 1, 4, 4, 4, 0, 0, 1, 61, 62, kTexFormatAlpha16, kNoRT, "", 0x18),
    Row(3, 1, 1, 1, 2, 1, 0, 5, 3, 0, 3, 64, kTexFormatBGR24, kNoRT, "", 0x1C),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 4, 64, kTexFormatBGRA32, kRTFormatBGRA32, "", 0x1C),
    Row(3, 1, 1, 1, 2, 1, 0, 5, 3, 0, 7, 66, kTexFormatBGR24, kNoRT, "", 0x18),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 8, 66, kTexFormatBGRA32, kRTFormatBGRA32, "", 0x18),
    Row(3, 1, 1, 1, 2, 1, 0, 5, 3, 0, 11, 68, 0, kNoRT, "", 0x28),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 12, 68, 0, kNoRT, "", 0x28),
    Row(3, 1, 1, 1, 2, 1, 0, 5, 3, 0, 15, 70, 0, kNoRT, "", 0x50),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 16, 70, 0, kNoRT, "", 0x50), // 70
    Row(3, 1, 1, 1, 2, 1, 0, 5, 3, 0, 19, 72, 0, kNoRT, "", 0x60),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 20, 72, 0, kNoRT, "", 0x60),
    Row(2, 1, 1, 1, 2, 1, 0, 5, 3, 0, 53, 75, 0, kNoRT, "B5G6B5", 0x1A),
    Row(2, 1, 1, 1, 2, 1, 0, 3, 3, 1, 54, 75, 0, kNoRT, "BGR5A1", 0x1A),
    Row(2, 1, 1, 1, 2, 1, 0, 3, 3, 1, 55, 75, kTexFormatARGB4444, kNoRT, "BGRA4", 0x1A),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 56, 76, 0, kNoRT, "BGR10A2", 0x1A),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 57, 77, 0, kNoRT, "BGR10A2", 0x52),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 0, 78, 0, kNoRT, "BGR10A2XR", 0x1E),
    Row(4, 1, 1, 1, 2, 1, 0, 3, 3, 1, 0, 79, 0, kNoRT, "BGR10A2XR", 0x1A),
    Row(4, 1, 1, 1, 3, 0, 1, 2, 3, 1, 4, 80, kTexFormatARGB32, kNoRT, "", 0x1C), // 80
    Row(4, 1, 1, 1, 3, 0, 1, 2, 3, 1, 8, 81, kTexFormatARGB32, kNoRT, "", 0x18),
    Row(16, 1, 1, 1, 3, 0, 1, 2, 3, 1, 52, 82, kTexFormatARGBFloat, kNoRT, "", 0xA0),
    Row(2, 1, 1, 1, 0, 1, 2, 3, 1, 0, 0, 0, 0, kNoRT, "D16 UInt", 0x142),
    Row(3, 1, 1, 1, 0, 1, 2, 3, 1, 0, 0, 0, 0, kNoRT, "D24 UInt", 0x142),
    Row(4, 1, 1, 1, 0, 1, 2, 3, 2, 0, 0, 0, 0, kNoRT, "D24 UInt S8 UInt", 0x342),
    Row(4, 1, 1, 1, 0, 1, 2, 3, 1, 0, 0, 0, 0, kNoRT, "D32 SFloat", 0x182),
    Row(8, 1, 1, 1, 0, 1, 2, 3, 2, 0, 0, 0, 0, kNoRT, "D32 SFloat S8 UInt", 0x382),
    Row(1, 1, 1, 1, 0, 1, 2, 3, 1, 0, 0, 0, 0, kNoRT, "S8 UInt", 0x242),
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 4, 93, kTexFormatDXT1, kNoRT, "DXT1", 0x1D),
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 8, 94, kTexFormatDXT1, kNoRT, "DXT1", 0x19), // 90
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 91, kTexFormatDXT3, kNoRT, "DXT3", 0x1D),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 92, kTexFormatDXT3, kNoRT, "DXT3", 0x19),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 93, kTexFormatDXT5, kNoRT, "DXT5", 0x1D),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 94, kTexFormatDXT5, kNoRT, "DXT5", 0x19),
    Row(8, 4, 4, 1, 0, 4, 4, 5, 1, 0, 5, 0, kTexFormatBC4, kNoRT, "BC4", 0x19),
    Row(8, 4, 4, 1, 0, 4, 4, 5, 1, 0, 10, 0, 0, kNoRT, "BC4", 0x29),
    Row(16, 4, 4, 1, 0, 1, 4, 5, 2, 0, 6, 0, kTexFormatBC5, kNoRT, "BC5", 0x19),
    Row(16, 4, 4, 1, 0, 1, 4, 5, 2, 0, 10, 0, 0, kNoRT, "BC5", 0x29),
    Row(16, 4, 4, 1, 0, 1, 2, 5, 3, 0, 48, 0, kTexFormatBC6H, kNoRT, "BC6H", 0x91),
    Row(16, 4, 4, 1, 0, 1, 2, 5, 3, 0, 48, 0, 0, kNoRT, "BC6H", 0xA1), // 100
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 101, kTexFormatBC7, kNoRT, "BC7", 0x1D),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 102, kTexFormatBC7, kNoRT, "BC7", 0x19),
    Row(32, 16, 8, 1, 0, 1, 2, 5, 3, 0, 4, 107, kTexFormatPVRTC_RGB2, kNoRT, "PVRTC 2BPP", 0x41D),
    Row(32, 16, 8, 1, 0, 1, 2, 5, 3, 0, 8, 108, kTexFormatPVRTC_RGB2, kNoRT, "PVRTC 2BPP", 0x419),
    Row(32, 8, 8, 1, 0, 1, 2, 5, 3, 0, 4, 109, kTexFormatPVRTC_RGB4, kNoRT, "PVRTC 4BPP", 0x41D),
    Row(32, 8, 8, 1, 0, 1, 2, 5, 3, 0, 8, 110, kTexFormatPVRTC_RGB4, kNoRT, "PVRTC 4BPP", 0x419),
    Row(32, 16, 8, 1, 0, 1, 2, 3, 3, 1, 4, 107, kTexFormatPVRTC_RGBA2, kNoRT, "PVRTC 2BPP", 0x41D),
    Row(32, 16, 8, 1, 0, 1, 2, 3, 3, 1, 8, 108, kTexFormatPVRTC_RGBA2, kNoRT, "PVRTC 2BPP", 0x419),
    Row(32, 8, 8, 1, 0, 1, 2, 3, 3, 1, 4, 109, kTexFormatPVRTC_RGBA4, kNoRT, "PVRTC 4BPP", 0x41D),
    Row(32, 8, 8, 1, 0, 1, 2, 3, 3, 1, 8, 110, kTexFormatPVRTC_RGBA4, kNoRT, "PVRTC 4BPP", 0x419), // 110
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 8, 112, kTexFormatATC_RGB4, kNoRT, "ATC", 0x19),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 112, kTexFormatATC_RGBA8, kNoRT, "ATC", 0x19),
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 8, 119, kTexFormatETC_RGB4, kNoRT, "ETC", 0x419),
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 4, 118, kTexFormatETC2_RGB, kNoRT, "ETC2", 0x41D),
    Row(8, 4, 4, 1, 0, 1, 2, 5, 3, 0, 8, 119, kTexFormatETC2_RGB, kNoRT, "ETC2", 0x419),
    Row(8, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 118, kTexFormatETC2_RGBA1, kNoRT, "ETC2 punchthrough", 0x41D),
    Row(8, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 119, kTexFormatETC2_RGBA1, kNoRT, "ETC2 punchthrough", 0x419),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 118, kTexFormatETC2_RGBA8, kNoRT, "ETC2", 0x41D),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 119, kTexFormatETC2_RGBA8, kNoRT, "ETC2", 0x419),
    Row(8, 4, 4, 1, 0, 4, 4, 5, 1, 0, 5, 0, kTexFormatEAC_R, kNoRT, "EAC", 0x419), // 120
    Row(8, 4, 4, 1, 0, 4, 4, 5, 1, 0, 10, 0, kTexFormatEAC_R_SIGNED, kNoRT, "EAC", 0x429),
    Row(16, 4, 4, 1, 0, 1, 4, 5, 2, 0, 6, 0, kTexFormatEAC_RG, kNoRT, "EAC", 0x419),
    Row(16, 4, 4, 1, 0, 1, 4, 5, 2, 0, 10, 0, kTexFormatEAC_RG_SIGNED, kNoRT, "EAC", 0x429),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 4, 124, kTexFormatASTC_RGB_4x4, kNoRT, "ASTC4X4", 0x1D),
    Row(16, 4, 4, 1, 0, 1, 2, 3, 3, 1, 8, 125, kTexFormatASTC_RGB_4x4, kNoRT, "ASTC4X4", 0x19),
    Row(16, 5, 5, 1, 0, 1, 2, 3, 3, 1, 4, 126, kTexFormatASTC_RGB_5x5, kNoRT, "ASTC5X5", 0x1D),
    Row(16, 5, 5, 1, 0, 1, 2, 3, 3, 1, 8, 127, kTexFormatASTC_RGB_5x5, kNoRT, "ASTC5X5", 0x19),
    Row(16, 6, 6, 1, 0, 1, 2, 3, 3, 1, 4, 128, kTexFormatASTC_RGB_6x6, kNoRT, "ASTC6X6", 0x1D),
    Row(16, 6, 6, 1, 0, 1, 2, 3, 3, 1, 8, 129, kTexFormatASTC_RGB_6x6, kNoRT, "ASTC6X6", 0x19),
    Row(16, 8, 8, 1, 0, 1, 2, 3, 3, 1, 4, 130, kTexFormatASTC_RGB_8x8, kNoRT, "ASTC8X8", 0x1D), // 130
    Row(16, 8, 8, 1, 0, 1, 2, 3, 3, 1, 8, 131, kTexFormatASTC_RGB_8x8, kNoRT, "ASTC8X8", 0x19),
    Row(16, 10, 10, 1, 0, 1, 2, 3, 3, 1, 4, 132, kTexFormatASTC_RGB_10x10, kNoRT, "ASTC10X10", 0x1D),
    Row(16, 10, 10, 1, 0, 1, 2, 3, 3, 1, 8, 133, kTexFormatASTC_RGB_10x10, kNoRT, "ASTC10X10", 0x19),
    Row(16, 12, 12, 1, 0, 1, 2, 3, 3, 1, 4, 134, kTexFormatASTC_RGB_12x12, kNoRT, "ASTC12X12", 0x1D),
    Row(16, 12, 12, 1, 0, 1, 2, 3, 3, 1, 8, 135, kTexFormatASTC_RGB_12x12, kNoRT, "ASTC12X12", 0x19),
    Row(2, 2, 2, 2, 4, 4, 4, 5, 3, 0, 0, 0, kTexFormatYUV, kNoRT, "YUV", 0x0),
    // The render-texture formats whose concrete format the device picks repeat value 55.
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 55, 137, kTexFormatRGBA4444, kRTFormatDefault, "RGBA4", 0x1A),
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 55, 138, kTexFormatRGBA4444, kRTFormatDefaultHDR, "RGBA4", 0x1A),
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 55, 0, kTexFormatRGBA4444, kRTFormatDepth, "RGBA4", 0x11A),
    Row(2, 1, 1, 1, 0, 1, 2, 3, 3, 1, 55, 0, kTexFormatRGBA4444, kRTFormatShadowmap, "RGBA4", 0x11A), // 140
    Row(2, 2, 2, 2, 4, 4, 4, 5, 3, 0, 0, 0, 0, kRTFormatVideo, "Video", 0x0),
};
// Rows are placed by position, so a lost or doubled row would shift the formats after it. The
// check catches a wrong count but not two rows in the wrong order.
static_assert(53 + std::size(kPackedAndCompressed) == kGraphicsFormatCount, "one row per graphics format");

constexpr std::array<GraphicsFormatDesc, kGraphicsFormatCount> BuildDescTable()
{
    std::array<GraphicsFormatDesc, kGraphicsFormatCount> table{};
    // None has block size 0 and no components, so code that divides by the component count must
    // test for zero first, as ComponentBytes does.
    table[0] = Row(0, 0, 0, 0, 4, 4, 4, 5, 0, 0, 0, 0, 0, kNoRT, "None", 0);
    for (GraphicsFormat format = 1; format <= 52; ++format)
        table[format] = GroupRow(format);
    // Entry i becomes value 53 + i, so the last entry lands on 141.
    for (size_t i = 0; i < std::size(kPackedAndCompressed); ++i)
        table[53 + i] = kPackedAndCompressed[i];
    return table;
}

constexpr std::array<GraphicsFormatDesc, kGraphicsFormatCount> kDescTable = BuildDescTable();

struct GraphicsFormatPair
{
    GraphicsFormat linear;
    // 0 where the format has no sRGB counterpart; the lookup then uses linear.
    GraphicsFormat sRGB;
};
// Indexed by RenderTextureFormat, so the pairs must follow the order of that enum.
constexpr GraphicsFormatPair kRenderTextureGraphicsFormats[kRTFormatCount] = {
    {8, 4},   {139, 0}, {48, 0},  {140, 0}, {53, 0}, {55, 0}, {54, 0}, {137, 0}, {56, 0},
    {138, 0}, {24, 0},  {52, 0},  {50, 0},  {46, 0}, {49, 0}, {45, 0}, {5, 0},   {44, 0},
    {42, 0},  {41, 0},  {66, 64}, {141, 0}, {60, 0}, {22, 0}, {32, 0}, {6, 2},
};

constexpr MSAAUsage kMSAAUsage[4] = {{3, 1}, {4, 2}, {5, 4}, {6, 8}};

uint32_t ComponentCount(const GraphicsFormatDesc& desc)
{
    return desc.colorComponents + desc.alphaComponents;
}

// Bytes of one component, 0 without components.
uint32_t ComponentBytes(const GraphicsFormatDesc& desc)
{
    // The division drops the remainder, so for packed formats this is no real field size: the 4
    // bytes of RGB9E5 over 3 components give 1. That keeps such a format out of both float size
    // tests.
    const uint32_t count = ComponentCount(desc);
    return count == 0 ? 0 : desc.blockSize / count;
}

bool HasFlags(GraphicsFormat format, uint32_t flags)
{
    // Requires every bit in flags to be set, not just one of them.
    return (GetGraphicsFormatDesc(format).flags & flags) == flags;
}
} // namespace

const GraphicsFormatDesc& GetGraphicsFormatDesc(GraphicsFormat format)
{
    // There is no range check, so format must be 0 to 141. The reference points into the constant
    // table and is not the caller's to release.
    return kDescTable[format];
}

uint32_t GetBlockSize(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).blockSize;
}

uint32_t GetColorComponentCount(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).colorComponents;
}

uint32_t GetAlphaComponentCount(GraphicsFormat format)
{
    return GetGraphicsFormatDesc(format).alphaComponents;
}

TextureFormat GetTextureFormatFromGraphicsFormat(GraphicsFormat format)
{
    // The way back is not unique: the linear value 8 and the sRGB value 4 both give RGBA32, so a
    // caller that needs the difference must keep it separately.
    return GetGraphicsFormatDesc(format).textureFormat;
}

bool IsCompressedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatCompressed);
}

bool IsDepthFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatDepth);
}

bool IsStencilFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatStencil);
}

bool IsIEEE754Format(GraphicsFormat format)
{
    return HasFlags(format, kFormatIEEE754);
}

bool IsSRGBFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatSRGB);
}

bool IsAlphaOnlyFormat(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // True for rows 61 and 62. None has no colour either, but its alpha count is 0.
    return desc.alphaComponents == 1 && desc.colorComponents == 0;
}

bool Is32BitFloatFormat(GraphicsFormat format)
{
    // Format 52 passes the size test with 16 bytes over 4 components; format 48, with 8 bytes,
    // passes the 16-bit one instead.
    return IsIEEE754Format(format) && ComponentBytes(GetGraphicsFormatDesc(format)) == 4;
}

bool Is16BitFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) && ComponentBytes(GetGraphicsFormatDesc(format)) == 2;
}

bool IsIntegerLikeFormat(GraphicsFormat format)
{
    const uint32_t flags = GetGraphicsFormatDesc(format).flags;
    // Whatever is not normalized counts, so a row with no flags, such as YUV, does too, and so
    // does a float format without the normalized flag. Test for floats first where the two must be
    // told apart.
    return (flags & kFormatNormalized) == 0 || (flags & kFormatInteger) != 0;
}

uint32_t GetMinimumImageSize(GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kFormatBlockMinimumSize) == 0)
        return 1;
    // One figure serves both axes: a 16x8 block gives a minimum of 16 for width and height alike.
    return std::max({desc.blockWidth, desc.blockHeight, desc.blockDepth});
}

uint64_t ComputeGraphicsFormatImageSize(int32_t width, int32_t height, GraphicsFormat format)
{
    // An empty image takes no bytes; without this test the minimum below would give it a size.
    if (width <= 0 || height <= 0)
        return 0;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    const int64_t minimum = GetMinimumImageSize(format);
    // The sides are 64-bit from here on, so the products of large images do not overflow 32 bits.
    const int64_t w = std::max<int64_t>(width, minimum);
    const int64_t h = std::max<int64_t>(height, minimum);
    // The PVRTC values (103 to 110) and the ETC and EAC values (113 to 123) are sized by bits per
    // pixel. The bounds are literal format values and must follow the table if its rows move.
    const bool bitCounted = (format >= 103 && format <= 110) || (format >= 113 && format <= 123);
    if (bitCounted)
    {
        // A 32-byte block gives 256 / 16 / 8 = 2 bits for PVRTC 2BPP and 256 / 8 / 8 = 4 for PVRTC
        // 4BPP.
        const int64_t bitsPerPixel = desc.blockSize * 8 / desc.blockWidth / desc.blockHeight;
        // Each side counts as at least one block: a 4x4 image in PVRTC 4BPP is sized as 8x8, so 4
        // * 64 / 8 = 32 bytes. Adding 7 rounds a part byte up.
        return static_cast<uint64_t>(
            (bitsPerPixel * std::max<int64_t>(w, desc.blockWidth) * std::max<int64_t>(h, desc.blockHeight) +
             7) /
            8);
    }
    // Partly covered blocks are stored whole: 10x10 in DXT1 needs 3 * 3 blocks of 8 bytes, 72 in
    // all.
    if (desc.flags & kFormatCompressed)
        return static_cast<uint64_t>((h + desc.blockHeight - 1) / desc.blockHeight *
                                     ((w + desc.blockWidth - 1) / desc.blockWidth) * desc.blockSize);
    return static_cast<uint64_t>(w * h * desc.blockSize);
}

uint64_t ComputeGraphicsFormatVolumeSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    // Multiplies the size of one slice by their number. depth must not be negative, since the cast
    // would turn it into a huge count.
    return ComputeGraphicsFormatImageSize(width, height, format) * static_cast<uint64_t>(depth);
}

core::string GetGraphicsFormatName(GraphicsFormat format)
{
    if (format == kGraphicsFormatNone)
        return core::string("None");
    if (format == kFormatYUV || format == kFormatVideo)
        return core::string("YUV");
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    core::string name;
    // Packed rows carry their layout in the table, as R5G6B5 does, so neither channel letters nor
    // a bit count are added for them.
    if (desc.flags & kFormatPacked)
        name += desc.name;
    else if (IsAlphaOnlyFormat(format))
        name += "Alpha";
    else
    {
        static const char* const kLetters[] = {"R", "G", "B", "A", "", ""};
        // The selectors index kLetters, so swizzle values must stay within 0 to 5.
        for (int32_t selector : desc.swizzle)
            name += kLetters[selector];
    }
    if (desc.flags & kFormatCompressed)
    {
        name += " Compressed ";
        name += desc.name;
    }
    else if ((desc.flags & kFormatPacked) == 0)
    {
        const uint32_t count = ComponentCount(desc);
        char bits[16];
        // Bits per component: a 4-byte pixel with two components gives 16. A row without
        // components prints 0 instead of dividing by zero.
        snprintf(bits, sizeof(bits), "%u", count == 0 ? 0u : desc.blockSize * 8u / count);
        name += bits;
    }
    // Depth and stencil rows already name their types, as in D24 UInt S8 UInt, so they take no
    // suffix.
    if (desc.flags & (kFormatDepth | kFormatStencil))
        return name;
    const bool isUnsigned = desc.flags & kFormatUnsigned;
    const bool isSigned = desc.flags & kFormatSigned;
    // The order matters. sRGB wins over the normalized suffix, and floats are tested ahead of the
    // integer-like case, which would also accept a float format without the normalized flag. A
    // format that matches no test gets no suffix.
    if (desc.flags & kFormatSRGB)
        name += " sRGB";
    else if ((desc.flags & kFormatIEEE754) && isUnsigned)
        name += " UFloat";
    else if ((desc.flags & kFormatIEEE754) && isSigned)
        name += " SFloat";
    else if ((desc.flags & kFormatNormalized) && isUnsigned)
        name += " UNorm";
    else if ((desc.flags & kFormatNormalized) && isSigned)
        name += " SNorm";
    else if (IsIntegerLikeFormat(format) && isUnsigned)
        name += " UInt";
    else if (IsIntegerLikeFormat(format) && isSigned)
        name += " SInt";
    return name;
}

GraphicsFormat GetGraphicsFormatFromTextureFormat(TextureFormat format, bool sRGB)
{
    const TextureFormatInfo* info = GetTextureFormatInfo(format);
    if (info == nullptr)
        return kGraphicsFormatNone;
    // A missing sRGB format is not an error: the linear one is returned, so the result alone does
    // not show that the sRGB request was met.
    return sRGB && info->sRGBGraphicsFormat != 0 ? info->sRGBGraphicsFormat : info->linearGraphicsFormat;
}

GraphicsFormat GetGraphicsFormatFromRenderTextureFormat(RenderTextureFormat format, bool sRGB)
{
    if (format < 0 || format >= kRTFormatCount)
        return kGraphicsFormatNone;
    const GraphicsFormatPair& pair = kRenderTextureGraphicsFormats[format];
    // Asked for sRGB, entry 0 gives 4, while entry 1 has no sRGB value and gives its linear 139.
    return sRGB && pair.sRGB != 0 ? pair.sRGB : pair.linear;
}

const MSAAUsage* GetMSAAUsage(int32_t index)
{
    // index must be 0 to 3, as nothing checks it here. The pointer leads into a constant table and
    // must not be freed.
    return &kMSAAUsage[index];
}

FormatCopyClass GetFormatCopyClass(GraphicsFormat format)
{
    const uint32_t flags = GetGraphicsFormatDesc(format).flags;
    // The first test that matches decides. Compressed, depth and stencil formats are ruled out
    // before the number type is looked at, floats are tested ahead of integers, and the sign
    // matters only for integers. What is left, including a row with no flags, counts as
    // normalized.
    if ((flags & (kFormatCompressed | kFormatDepth | kFormatStencil)) != 0 || format == kGraphicsFormatNone)
        return kCopyClassNone;
    if ((flags & kFormatIEEE754) != 0)
        return kCopyClassFloat;
    if ((flags & kFormatInteger) != 0)
        return (flags & kFormatSigned) != 0 ? kCopyClassSignedInteger : kCopyClassUnsignedInteger;
    return kCopyClassNormalized;
}

void GetFormatComponentFigures(GraphicsFormat format, int32_t& componentCount, int32_t& componentBits)
{
    // Both outputs are set before the early return, so formats of class none report 0 rather than
    // leave the caller's old values.
    componentCount = 0;
    componentBits = 0;
    if (GetFormatCopyClass(format) == kCopyClassNone)
        return;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    componentCount = desc.colorComponents + desc.alphaComponents;
    // An even split suits only unpacked formats: format 24 has 8 * 8 / 4 = 16 bits per component.
    // For 5-6-5 it would give 16 / 3 = 5, less than the widest field, hence the switch below.
    if ((desc.flags & kFormatPacked) == 0 || componentCount == 0)
    {
        componentBits = componentCount != 0 ? desc.blockSize * 8 / componentCount : 0;
        return;
    }
    // Packed formats by their widest field.
    switch (format)
    {
    case 53: case 73: componentBits = 6; break;  // 5-6-5
    case 54: case 74: componentBits = 5; break;  // 5-5-5-1
    case 55: case 75: componentBits = 4; break;  // 4-4-4-4
    case 59: componentBits = 9; break;           // shared-exponent 9-9-9
    case 60: componentBits = 11; break;          // 11-11-10 float
    default: componentBits = 10; break;          // 10-10-10-2
    }
}
