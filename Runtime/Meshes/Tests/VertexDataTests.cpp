/*
 * Pins down how VertexData lays out channels in streams and how it resizes, converts, copies,
 * byte-swaps and reads them back from stored records. Positions and texture coordinates are
 * written and checked through stride iterators, so the same expectations hold after bytes have
 * moved to other offsets or streams. Conversion tests wrap plain byte vectors as single-vertex
 * data, and reading tests build records by hand to give them odd, old or damaged contents.
 * Captured logs tell accepted input from refused input, which must report an error.
 */
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <cstring>
#include <vector>

namespace
{
// One channel mask for each stream: bit n puts channel n there.
const uint32_t kAllInStream0[kMaxVertexStreams] = {kVertexChannelMaskAll, 0, 0, 0};
const uint32_t kSkinnedStreams[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

ChannelFormat Formats(int channel, ChannelFormat format, ChannelFormat out[kVertexChannelCount])
{
    GetDefaultChannelFormats(out);
    out[channel] = format;
    return format;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so a failed resize does
// not stop the calling test.
void MakeVertices(VertexData& data, uint32_t count, uint32_t mask, const uint32_t streams[kMaxVertexStreams])
{
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    ASSERT_TRUE(data.Resize(count, mask, 0, streams, formats));
}

// Position i = (i, 2i, 3i), uv i = (i / 10, 1 - i / 10).
void FillPositionsAndUVs(VertexData& data)
{
    // Both channels must be present as floats, since a missing channel gives a null pointer. Each
    // iterator advances by its own stride, so the loop works whether the channels share a stream
    // or not.
    StrideIterator p = data.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator uv = data.MakeStrideIterator(kVertexChannelTexCoord0);
    for (uint32_t i = 0; i < data.GetVertexCount(); ++i, p.pointer += p.stride, uv.pointer += uv.stride)
    {
        const float position[3] = {float(i), 2.0f * i, 3.0f * i};
        const float texCoord[2] = {i / 10.0f, 1.0f - i / 10.0f};
        std::memcpy(p.pointer, position, sizeof(position));
        std::memcpy(uv.pointer, texCoord, sizeof(texCoord));
    }
}

// The count is passed in because after growing only the first vertices hold the pattern. Exact
// comparison works as the stored bits came from the same expressions.
void ExpectPositionsAndUVs(const VertexData& data, uint32_t count)
{
    StrideIterator p = data.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator uv = data.MakeStrideIterator(kVertexChannelTexCoord0);
    for (uint32_t i = 0; i < count; ++i, p.pointer += p.stride, uv.pointer += uv.stride)
    {
        EXPECT_EQ(p.As<float>()[1], 2.0f * i) << i;
        EXPECT_EQ(uv.As<float>()[1], 1.0f - i / 10.0f) << i;
    }
}
} // namespace

TEST(VertexData, ChannelAndFormatTables)
{
    // Bytes for one component, in format order. A colour counts 1 here and reaches its 4 bytes
    // through its dimension.
    const uint32_t sizes[kComponentFormatCount] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    for (uint32_t f = 0; f < kComponentFormatCount; ++f)
        EXPECT_EQ(GetVertexFormatSize(f), sizes[f]) << f;
    EXPECT_EQ(GetVertexFormatSize(kComponentFormatCount), 0u);
    EXPECT_STREQ(GetVertexChannelName(kVertexChannelTexCoord1), "uv2");
    EXPECT_STREQ(GetVertexChannelName(kVertexChannelTangent), "tangents");
    EXPECT_EQ(GetDefaultChannelFormat(kVertexChannelColor).format, kComponentFormatColor);
    EXPECT_EQ(GetDefaultChannelFormat(kVertexChannelTangent).dimension, 4);
}

TEST(VertexData, LayoutsPlaceChannelsInStreams)
{
    VertexData single;
    // 0x5 takes position, 12 bytes, and colour, 4 bytes: 16 a vertex and 160 for ten.
    MakeVertices(single, 10, 0x5, kAllInStream0);
    EXPECT_EQ(single.GetChannel(kVertexChannelPosition).offset, 0);
    EXPECT_EQ(single.GetChannel(kVertexChannelColor).offset, 12);
    EXPECT_EQ(single.GetStream(0).stride, 16);
    EXPECT_EQ(single.GetDataSize(), 160u);
    EXPECT_EQ(single.GetChannelMask(), 0x5u);

    // Position, normal, tangent in stream 0; colour and uv in stream 1 at the next multiple of 16.
    VertexData skinned;
    // Stream 0 takes 12 + 12 + 16 = 40 bytes a vertex, 120 for three, rounded up to 128. Stream 1
    // takes 4 + 8 = 12 a vertex, 36 in total, and its end is not rounded: 128 + 36 = 164.
    MakeVertices(skinned, 3, 0x8F, kSkinnedStreams);
    EXPECT_EQ(skinned.GetStream(0).stride, 40);
    EXPECT_EQ(skinned.GetStream(0).offset, 0u);
    EXPECT_EQ(skinned.GetStream(1).stride, 12);
    EXPECT_EQ(skinned.GetStream(1).offset, 128u);
    EXPECT_EQ(skinned.GetDataSize(), 164u);
    EXPECT_EQ(skinned.GetTotalStride(), 52u);
    EXPECT_EQ(skinned.GetChannel(kVertexChannelTangent).offset, 24);
    EXPECT_EQ(skinned.GetChannel(kVertexChannelTexCoord0).stream, 1);
}

TEST(VertexData, LayoutFlagNeedsFloatGeometryAndWordSizedTexCoords)
{
    struct Case
    {
        int channel;
        ChannelFormat format;
        bool flag;
    } cases[] = {
        {kVertexChannelTexCoord0, {kComponentFormatFloat, 2}, true},
        {kVertexChannelTexCoord0, {kComponentFormatHalf, 2}, true},
        {kVertexChannelTexCoord0, {kComponentFormatHalf, 1}, false},
        {kVertexChannelPosition, {kComponentFormatHalf, 4}, false},
        {kVertexChannelNormal, {kComponentFormatSNorm8, 4}, false},
        {kVertexChannelColor, {kComponentFormatFloat, 1}, true},
    };
    // Two halves fill 4 bytes and keep the flag, while one half fills 2 and loses it. Four halves
    // fill 8 bytes, but a position has to be float. The float colour leaves the flag set.
    for (const Case& c : cases)
    {
        ChannelFormat formats[kVertexChannelCount];
        Formats(c.channel, c.format, formats);
        VertexData data;
        data.UpdateLayout(4, 0x0F | (1u << c.channel), 0, kAllInStream0, formats);
        EXPECT_EQ(data.GetLayoutFlag(), c.flag) << c.channel << " " << int(c.format.format);
    }
}

TEST(VertexData, ResizeKeepsBytesOrMovesTheSecondStream)
{
    VertexData single;
    MakeVertices(single, 4, 0x09, kAllInStream0);
    FillPositionsAndUVs(single);
    uint8_t* before = single.GetData();
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    // The two zero masks add and remove nothing, so position and uv stay, 20 bytes a vertex.
    ASSERT_TRUE(single.Resize(9, 0, 0, kAllInStream0, formats));
    ExpectPositionsAndUVs(single, 4);
    // Vertices 0 to 3 fill bytes 0 to 79; the bytes from 80 on were added by growing and have to
    // be zero.
    for (uint64_t b = 4 * 20; b < single.GetDataSize(); ++b)
        ASSERT_EQ(single.GetData()[b], 0) << b;
    (void)before;

    // Two streams: stream 1 starts after stream 0's vertices, so more vertices move it.
    const uint32_t streams[kMaxVertexStreams] = {0x01, 0x08, 0, 0};
    VertexData twoStreams;
    MakeVertices(twoStreams, 4, 0x09, streams);
    FillPositionsAndUVs(twoStreams);
    EXPECT_EQ(twoStreams.GetStream(1).offset, 48u);
    // Four vertices of 12 bytes end at 48, already a multiple of 16. Seven end at 84, so stream 1
    // moves up to 96 and its old contents must be carried along. Shrinking to two moves it the
    // other way.
    ASSERT_TRUE(twoStreams.Resize(7, 0, 0, streams, formats));
    EXPECT_EQ(twoStreams.GetStream(1).offset, 96u);
    ExpectPositionsAndUVs(twoStreams, 4);
    ASSERT_TRUE(twoStreams.Resize(2, 0, 0, streams, formats));
    ExpectPositionsAndUVs(twoStreams, 2);

    // No vertices means no block, but the channel mask is kept.
    ASSERT_TRUE(twoStreams.Resize(0, 0, 0, streams, formats));
    EXPECT_EQ(twoStreams.GetData(), nullptr);
    EXPECT_EQ(twoStreams.GetChannelMask(), 0x09u);

    // Removing a channel and re-formatting another convert what stays.
    VertexData reshaped;
    MakeVertices(reshaped, 3, 0x09, kAllInStream0);
    FillPositionsAndUVs(reshaped);
    // Position grows to four floats while the removal mask 0x08 takes uv away. Vertex 2 turns from
    // (2, 4, 6) into (2, 4, 6, 1).
    formats[kVertexChannelPosition] = {kComponentFormatFloat, 4};
    ASSERT_TRUE(reshaped.Resize(3, 0x01, 0x08, kAllInStream0, formats));
    EXPECT_EQ(reshaped.GetChannelMask(), 0x01u);
    EXPECT_EQ(reshaped.GetStream(0).stride, 16);
    const float* p = reshaped.MakeStrideIterator(kVertexChannelPosition, 2).As<float>();
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[2], 6.0f);
    EXPECT_EQ(p[3], 1.0f);
}

namespace
{
// One vertex with one channel: its bytes before conversion and the bytes wanted after it. The
// unsupported cases leave expected empty, as their destination must not change.
struct ConversionCase
{
    const char* name;
    int channel;
    ChannelFormat from;
    std::vector<uint8_t> input;
    ChannelFormat to;
    std::vector<uint8_t> expected;
};

// Gives the values as they lie in memory, so results are compared bit for bit.
template <class T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Convert(const ConversionCase& c, const std::vector<uint8_t>& initialDestination)
{
    std::vector<uint8_t> source = c.input;
    std::vector<uint8_t> destination = initialDestination;
    // Both objects work directly on the vectors' memory, so the vectors are declared first and
    // outlive them, and the converted bytes appear in destination. The input was copied because a
    // const case offers no writable pointer.
    VertexData from, to;
    from.InitExternal(source.data(), 1, c.channel, c.from.format, c.from.dimension);
    to.InitExternal(destination.data(), 1, c.channel, c.to.format, c.to.dimension);
    ConvertChannelsFrom(1, 1u << c.channel, from, to);
    return destination;
}
} // namespace

TEST(VertexData, ConversionTable)
{
    const float nan = std::nanf("");
    // Formats are written as numbers: 0 float, 1 half, 2 colour, 3 unorm8, 4 snorm8, then 7 to 12
    // for uint8, sint8, uint16, sint16, uint32 and sint32. To colour, 0.5 is 127.5, rounded to
    // 128, and NaN gives 0. To snorm8, 0.5 is 63.5, rounded to 64, and -2 clamps to -127. The way
    // back does not clamp: -128 becomes -128 / 127. A half cannot hold 65536, which turns into
    // infinity, 0x7C00.
    const ConversionCase cases[] = {
        {"float to colour clamps and rounds", 2, {0, 4}, Bytes<float>({1.5f, -0.3f, 0.5f, nan}), {2, 4},
         {255, 0, 128, 0}},
        {"float to unorm8", 3, {0, 2}, Bytes<float>({0.2f, 1.0f}), {3, 2}, {51, 255}},
        {"float to snorm8", 1, {0, 3}, Bytes<float>({-1.0f, -2.0f, 0.5f}), {4, 3}, Bytes<int8_t>({-127, -127, 64})},
        {"float to half rounds to nearest", 3, {0, 2}, Bytes<float>({1.0f, 65536.0f}), {1, 2},
         Bytes<uint16_t>({FloatToHalf(1.0f), 0x7C00})},
        {"half to float is exact", 3, {1, 2}, Bytes<uint16_t>({0x0001, 0xFC00}), {0, 2},
         Bytes<float>({HalfToFloat(0x0001), -INFINITY})},
        {"half to colour goes through float", 2, {1, 1}, Bytes<uint16_t>({FloatToHalf(0.5f)}), {2, 1}, {128}},
        {"colour to float", 2, {2, 2}, {255, 51}, {0, 2}, Bytes<float>({1.0f, 51 / 255.0f})},
        {"snorm8 to float", 1, {4, 2}, Bytes<int8_t>({-128, 127}), {0, 2}, Bytes<float>({-128 / 127.0f, 1.0f})},
        {"snorm8 to half", 1, {4, 1}, Bytes<int8_t>({-127}), {1, 1}, Bytes<uint16_t>({FloatToHalf(-1.0f)})},
        {"unorm8 to half", 3, {3, 1}, {255}, {1, 1}, Bytes<uint16_t>({FloatToHalf(1.0f)})},
        {"sint8 to sint16 sign-extends", 3, {8, 2}, Bytes<int8_t>({-2, 5}), {10, 2}, Bytes<int16_t>({-2, 5})},
        {"uint8 to sint32 zero-extends", 3, {7, 1}, {0xFE}, {12, 1}, Bytes<int32_t>({254})},
        {"uint16 to uint8 truncates", 3, {9, 1}, Bytes<uint16_t>({0x1234}), {7, 1}, {0x34}},
        {"sint32 to uint32 copies the bits", 3, {12, 1}, Bytes<int32_t>({-1}), {11, 1},
         Bytes<uint32_t>({0xFFFFFFFFu})},
        {"position widened gets w = 1", 0, {0, 3}, Bytes<float>({1, 2, 3}), {0, 4}, Bytes<float>({1, 2, 3, 1})},
        {"normal widened gets w = 0", 1, {0, 3}, Bytes<float>({1, 2, 3}), {0, 4}, Bytes<float>({1, 2, 3, 0})},
        {"position into half gets w = 1", 0, {0, 2}, Bytes<float>({1, 2}), {1, 4},
         Bytes<uint16_t>({FloatToHalf(1), FloatToHalf(2), 0, FloatToHalf(1)})},
        {"integers widened get zeros", 3, {7, 1}, {9}, {9, 3}, Bytes<uint16_t>({9, 0, 0})},
        {"same format narrower copies the prefix", 3, {0, 3}, Bytes<float>({1, 2, 3}), {0, 2},
         Bytes<float>({1, 2})},
        {"same format wider zero-fills", 3, {0, 2}, Bytes<float>({1, 2}), {0, 4}, Bytes<float>({1, 2, 0, 0})},
    };
    for (const ConversionCase& c : cases)
    {
        LogCapture log;
        // The destination starts as 0xAA bytes, so a component that is skipped instead of filled
        // shows up.
        EXPECT_EQ(Convert(c, std::vector<uint8_t>(c.expected.size(), 0xAA)), c.expected) << c.name;
        EXPECT_TRUE(log.Entries().empty()) << c.name;
    }
}

TEST(VertexData, UnsupportedConversionsAreReportedAndLeaveTheChannel)
{
    const ConversionCase cases[] = {
        {"colour to unorm8", 2, {2, 4}, {1, 2, 3, 4}, {3, 4}, {}},
        {"unorm16 to float", 3, {5, 1}, {1, 2}, {0, 1}, {}},
        {"float to sint16", 3, {0, 1}, Bytes<float>({1}), {10, 1}, {}},
        {"uint8 to half", 3, {7, 2}, {1, 2}, {1, 2}, {}},
    };
    for (const ConversionCase& c : cases)
    {
        LogCapture log;
        // The destination is sized from the target format, as expected is empty: two halves give 4
        // bytes.
        const size_t size = GetVertexFormatSize(c.to.format) * c.to.dimension;
        const std::vector<uint8_t> untouched(size, 0xAA);
        EXPECT_EQ(Convert(c, untouched), untouched) << c.name;
        const std::string message = "Unsupported conversion of vertex data (format " +
                                    std::to_string(c.from.format) + " to " + std::to_string(c.to.format) +
                                    ", dimensions " + std::to_string(c.from.dimension) + " to " +
                                    std::to_string(c.to.dimension) + ")";
        EXPECT_TRUE(log.Contains(message, kLogModeError)) << c.name;
    }
}

TEST(VertexData, StrideIteratorsAndDefaults)
{
    VertexData data;
    // Without data the pointer is null but the stride is 1, so it is the pointer that callers must
    // test.
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelPosition).pointer, nullptr);
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelPosition).stride, 1u);
    // 0x0D takes position, colour and uv: 12 + 4 + 8 = 24 bytes a vertex, with uv at 16. The uv of
    // vertex 1 is then at 24 + 16 = 40.
    MakeVertices(data, 5, 0x0D, kAllInStream0);
    const StrideIterator position = data.MakeStrideIterator(kVertexChannelPosition, 2);
    EXPECT_EQ(position.pointer, data.GetData() + 2 * 24);
    EXPECT_EQ(position.stride, 24u);
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelTexCoord0, 1).pointer, data.GetData() + 24 + 16);
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelNormal).pointer, nullptr);
    EXPECT_EQ(data.MakeStrideIterator(kVertexChannelNone).pointer, nullptr);

    // 0x55 marks untouched bytes. Ten vertices are requested from vertex 1 although only four
    // remain, and 0x05 names position and colour, so vertex 0 and the uvs keep the marker.
    std::memset(data.GetData(), 0x55, data.GetDataSize());
    data.FillDefaults(1, 10, 0x05);
    EXPECT_EQ(data.GetData()[0], 0x55);
    for (uint32_t v = 1; v < 5; ++v)
    {
        const uint8_t* vertex = data.GetData() + v * 24;
        EXPECT_EQ(vertex[0], 0) << v;
        EXPECT_EQ(vertex[12], 0xFF) << v;
        EXPECT_EQ(vertex[16], 0x55) << v;
    }
}

TEST(VertexData, CopiesSwapsAndReleases)
{
    VertexData source;
    MakeVertices(source, 6, 0x0B, kAllInStream0);
    FillPositionsAndUVs(source);

    // The copy gets its own block and keeps the memory label it was constructed with.
    VertexData copy(kMemGeometry);
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_NE(copy.GetData(), source.GetData());
    EXPECT_EQ(copy.GetMemoryLabel(), kMemGeometry);
    ExpectPositionsAndUVs(copy, 6);

    VertexData restricted;
    // Leaving out the normal shrinks the stride from 32 to 20 and moves uv from byte 24 to 12, so
    // a plain copy of the block would not do.
    ASSERT_TRUE(restricted.CopyWithChannels(source, 0x09));
    EXPECT_EQ(restricted.GetChannelMask(), 0x09u);
    EXPECT_EQ(restricted.GetStream(0).stride, 20);
    ExpectPositionsAndUVs(restricted, 6);

    VertexData other;
    other.Swap(copy);
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(other.GetVertexCount(), 6u);
    // Releasing drops only the bytes; count and mask still describe the six vertices, so a null
    // pointer does not imply a zero count.
    other.ReleaseData();
    EXPECT_EQ(other.GetData(), nullptr);
    EXPECT_EQ(other.GetVertexCount(), 6u);
    EXPECT_EQ(other.GetChannelMask(), 0x0Bu);
}

TEST(VertexData, SwapByteOrderReversesOnlyFloatComponents)
{
    VertexData data;
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    formats[kVertexChannelTexCoord0] = {kComponentFormatHalf, 2};
    // One vertex of 12 + 4 + 4 = 20 bytes, each byte then set to its own index so that its move
    // can be read off.
    ASSERT_TRUE(data.Resize(1, 0x0D, 0, kAllInStream0, formats));
    for (uint64_t b = 0; b < data.GetDataSize(); ++b)
        data.GetData()[b] = uint8_t(b);
    data.SwapByteOrder();
    // Floats reverse in fours and halves in twos, 16 17 becoming 17 16. The colour at 12 to 15 has
    // one-byte components and stays.
    const std::vector<uint8_t> expected = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 12, 13, 14, 15, 17, 16, 19, 18};
    EXPECT_EQ(std::vector<uint8_t>(data.GetData(), data.GetData() + 20), expected);
}

namespace
{
// Builds a stored record: mask, vertex count, channel count, four bytes for each channel, data
// size, data, and padding to four bytes. The data size is written as given and not checked against
// the layout, which lets tests store a wrong one. Words go lowest byte first: 12 gives 12 0 0 0.
dynamic_array<uint8_t> StoredVertexData(uint32_t mask, uint32_t vertexCount,
                                        const std::vector<ChannelInfo>& channels, uint32_t byteCount)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    auto put = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(mask);
    put(vertexCount);
    put(uint32_t(channels.size()));
    for (const ChannelInfo& c : channels)
    {
        bytes.push_back(c.stream);
        bytes.push_back(c.offset);
        bytes.push_back(c.format);
        bytes.push_back(c.dimension);
    }
    put(byteCount);
    for (uint32_t b = 0; b < byteCount; ++b)
        bytes.push_back(uint8_t(b));
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}
} // namespace

TEST(VertexData, StreamedReadRecomputesTheLayout)
{
    VertexData written;
    MakeVertices(written, 3, 0x8F, kSkinnedStreams);
    // 7 is odd and the block has 164 bytes, so no two bytes are equal and a misplaced one is
    // noticed.
    for (uint64_t b = 0; b < written.GetDataSize(); ++b)
        written.GetData()[b] = uint8_t(b * 7);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);

    VertexData read;
    EXPECT_EQ(ReadFromBytes<false>(bytes, read), bytes.size());
    EXPECT_EQ(read.GetChannelMask(), 0x8Fu);
    EXPECT_EQ(read.GetStream(1).offset, 128u);
    ASSERT_EQ(read.GetDataSize(), written.GetDataSize());
    EXPECT_EQ(std::memcmp(read.GetData(), written.GetData(), size_t(read.GetDataSize())), 0);

    // Stored offsets are not trusted: they are recomputed.
    dynamic_array<uint8_t> oddOffsets =
        StoredVertexData(0x09, 2, {{0, 99, 0, 3}, {}, {}, {0, 77, 0, 2}, {}, {}, {}, {}}, 40);
    // The stored offsets are 99 and 77, but uv belongs after three floats, at 12, and two vertices
    // of 20 bytes make 40.
    VertexData recomputed;
    ReadFromBytes<false>(oddOffsets, recomputed);
    EXPECT_EQ(recomputed.GetChannel(kVertexChannelTexCoord0).offset, 12);
    EXPECT_EQ(recomputed.GetDataSize(), 40u);

    // The older six-record layout: the sixth record is the tangent, and a colour reads as four bytes.
    dynamic_array<uint8_t> six = StoredVertexData(0x85, 1, {{0, 0, 0, 3}, {}, {0, 12, 2, 1}, {}, {}, {0, 16, 0, 4}}, 32);
    // The mask already has the tangent at bit 7 although its record is the sixth, so only the
    // record moves. The colour is stored with one component and comes back with four, giving 12 +
    // 4 + 16 = 32 bytes.
    VertexData older;
    LogCapture log;
    ReadFromBytes<false>(six, older);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(older.GetChannelMask(), 0x85u);
    EXPECT_EQ(older.GetChannel(kVertexChannelColor).dimension, 4);
    EXPECT_EQ(older.GetChannel(kVertexChannelTangent).offset, 16);

    // The oldest: no records, the mask in default formats with the tangent moved from bit 5 to bit 7.
    dynamic_array<uint8_t> none = StoredVertexData(0x21, 2, {}, 2 * 28);
    // 0x21 has bits 0 and 5; moving bit 5 to bit 7 gives 0x81. Position and tangent take 12 + 16 =
    // 28 bytes.
    VertexData oldest;
    ReadFromBytes<false>(none, oldest);
    EXPECT_EQ(oldest.GetChannelMask(), 0x81u);
    EXPECT_EQ(oldest.GetStream(0).stride, 28);
}

TEST(VertexData, SwappedReadThenSwapByteOrderGivesNativeValues)
{
    VertexData written;
    MakeVertices(written, 4, 0x09, kAllInStream0);
    FillPositionsAndUVs(written);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    // The same record as a big-endian writer lays it out: every word swapped.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        // Bytes 12 to 43 hold eight records of four single bytes, which have no byte order. The
        // data may be swapped in whole words because position and uv are floats; colour bytes
        // would end up reversed.
        const bool channelRecords = i >= 12 && i < 12 + 32;
        if (!channelRecords)
            std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
    }
    VertexData read;
    ReadFromBytes<true>(bytes, read);
    ASSERT_EQ(read.GetVertexCount(), 4u);
    // The read puts right only the counts and sizes. Vertex bytes stay reversed until this call,
    // so it must come before the values are checked.
    read.SwapByteOrder();
    ExpectPositionsAndUVs(read, 4);
}

TEST(VertexData, DamagedRecordsReadAsEmptyWithAnError)
{
    // Dimension 5 comes with 20 bytes, so its size agrees and the dimension alone is wrong. The
    // short case needs 2 * 12 = 24 bytes and stores 12; the long one needs 12 and stores 16.
    struct Case
    {
        const char* name;
        dynamic_array<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"stream 4", StoredVertexData(1, 1, {{4, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 12), "is damaged"},
        {"format 13", StoredVertexData(1, 1, {{0, 0, 13, 3}, {}, {}, {}, {}, {}, {}, {}}, 12), "is damaged"},
        {"dimension 5", StoredVertexData(1, 1, {{0, 0, 0, 5}, {}, {}, {}, {}, {}, {}, {}}, 20), "is damaged"},
        {"short data", StoredVertexData(1, 2, {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 12), "is damaged"},
        {"long data", StoredVertexData(1, 1, {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 16), "is damaged"},
        {"bytes without vertices", StoredVertexData(1, 0, {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 12),
         "is damaged"},
        {"three records", StoredVertexData(1, 1, {{0, 0, 0, 3}, {}, {}}, 0), "Unknown shader channel count"},
    };
    for (Case& c : cases)
    {
        LogCapture log;
        VertexData read;
        // Even a refused record is consumed to its end, so a field stored after it would still be
        // read from the right place.
        EXPECT_EQ(ReadFromBytes<false>(c.bytes, read), c.bytes.size()) << c.name;
        EXPECT_EQ(read.GetData(), nullptr) << c.name;
        EXPECT_EQ(read.GetDataSize(), 0u) << c.name;
        EXPECT_EQ(read.GetChannelMask(), 0u) << c.name;
        bool found = false;
        // The text and the error flag have to be on the same entry.
        for (const LogCapture::Entry& e : log.Entries())
            found |= e.message.find(c.message) != std::string::npos && (e.mode & kLogModeError) != 0;
        EXPECT_TRUE(found) << c.name;
    }
}

TEST(VertexData, ReadsTheMeshTheDataWriterMakes)
{
    // The example mesh's object: its name "triangle", then the vertex data of three coloured vertices.
    std::ifstream input(PLIMO_DATAWRITER_MESH_EXAMPLE, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // A four-byte length of 8 and then the letters. The array has no terminator, so sizeof is 12
    // and the search matches just these bytes.
    const char name[] = {8, 0, 0, 0, 't', 'r', 'i', 'a', 'n', 'g', 'l', 'e'};
    const auto at = std::search(file.begin(), file.end(), name, name + sizeof(name));
    ASSERT_NE(at, file.end());
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // Eight letters need no padding, so the vertex data starts straight after the name. The bytes
    // run to the end of the file and not to the end of the record, so the consumed count is not
    // compared.
    bytes.assign(reinterpret_cast<const uint8_t*>(&*at) + sizeof(name),
                 reinterpret_cast<const uint8_t*>(file.data()) + file.size());
    LogCapture log;
    VertexData read;
    ReadFromBytes<false>(bytes, read);
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_EQ(read.GetVertexCount(), 3u);
    EXPECT_EQ(read.GetChannelMask(), 0x05u);
    EXPECT_EQ(read.GetStream(0).stride, 16);
    const float* second = read.MakeStrideIterator(kVertexChannelPosition, 1).As<float>();
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(read.MakeStrideIterator(kVertexChannelColor, 2).pointer[2], 255);
}
