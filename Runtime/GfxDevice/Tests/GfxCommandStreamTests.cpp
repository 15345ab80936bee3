/*
 * Checks the byte layout of the graphics command stream and that a reader takes back what the
 * writer put in. Several cases write into a growable buffer and compare words, pointers and sizes
 * at known offsets; the last one uses a small ring and reads between writes. The recording flag,
 * the block size and the choice of passing by pointer are given to writer and reader separately,
 * so both sides must be told the same for the bytes to make sense.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A recorded stream whose bytes the cases read back; the writer streams data unless it records a list.
struct StreamBytes
{
    explicit StreamBytes(bool recording)
        : stream(ThreadedStreamBuffer::kModeGrowable, 256, kMemGfxThread), out(stream, recording)
    {
    }

    uint32_t Word(int offset) const
    {
        uint32_t value;
        std::memcpy(&value, stream.GetReadBuffer() + offset, 4);
        return value;
    }
    const void* Pointer(int offset) const
    {
        const void* value;
        std::memcpy(&value, stream.GetReadBuffer() + offset, sizeof(value));
        return value;
    }
    int Size() const { return stream.GetWritePosition(); }

    ThreadedStreamBuffer stream;
    GfxCommandWriter out;
};
} // namespace

// With no lead the id takes bytes 0 to 3 and four bytes of padding bring the pointer to 8. With a
// four-byte lead the id ends at 8, so the pointer follows at once. Both streams end at 16.
TEST(GfxCommandStream, PointerAfterAnIdAtAMultipleOfEightIsPaddedAndAfterFourModEightIsNot)
{
    int record = 0;
    const ThreadedBlendState* blend = reinterpret_cast<const ThreadedBlendState*>(&record);
    struct Case
    {
        int lead;
        int pointerAt;
        int size;
    };
    for (const Case& c : {Case{0, 8, 16}, Case{4, 8, 16}})
    {
        StreamBytes bytes(false);
        if (c.lead != 0)
            bytes.out.U32(7);
        GfxCommandWrite::SetBlendState(bytes.out, blend);
        EXPECT_EQ(bytes.Word(c.lead), uint32_t(kGfxCmd_SetBlendState)) << c.lead;
        EXPECT_EQ(bytes.Pointer(c.pointerAt), blend) << c.lead;
        EXPECT_EQ(bytes.Size(), c.size) << c.lead;
    }
}

TEST(GfxCommandStream, DataBlocksTakeTheTransportTheirSizeAndTheWriterAsk)
{
    const std::vector<uint8_t> data(10000, 0xAB);
    struct Case
    {
        const char* name;
        bool recording;
        size_t size;
        bool byPointer;
        int bytes; // after the block's command id and payload
    };
    // One streamed byte costs 4 for the length, 4 for the padded chunk and 4 for the marker, 12 in
    // all. In a list 5 bytes round up to 8, while 10000 is already a multiple of 4.
    const Case cases[] = {
        {"one byte is streamed: length, a padded chunk, the marker", false, 1, false, 12},
        {"an empty block takes nothing", false, 0, false, 0},
        {"an empty block takes nothing in a list either", true, 0, false, 0},
        {"in a list a block is inline, padded to 4", true, 5, false, 8},
        {"in a list even a large block is inline", true, 10000, false, 10000},
        {"by pointer: an 8-byte unit", false, 5, true, 8},
    };
    for (const Case& c : cases)
    {
        StreamBytes bytes(c.recording);
        bytes.out.Ptr(nullptr); // 8 bytes, so the block starts 8-aligned
        bytes.out.Data(data.data(), c.size, c.byPointer);
        EXPECT_EQ(bytes.Size() - 8, c.bytes) << c.name;
        if (c.byPointer)
        {
            // The stream holds the caller's own address and not the bytes, so the data must stay
            // alive until it is read.
            EXPECT_EQ(bytes.Pointer(8), data.data()) << c.name;
        }
    }
}

TEST(GfxCommandStream, ALargeBlockIsStreamedInChunksOfFourKilobytesEachWithItsMarker)
{
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    StreamBytes bytes(false);
    bytes.out.Data(data.data(), data.size(), false);

    EXPECT_EQ(bytes.Word(0), 10000u);
    int at = 4;
    size_t sent = 0;
    for (int chunk : {4096, 4096, 1808})
    {
        EXPECT_EQ(std::memcmp(bytes.stream.GetReadBuffer() + at, data.data() + sent, chunk), 0) << chunk;
        at += chunk;
        sent += chunk;
        EXPECT_EQ(bytes.Word(at), 1234u) << "marker after a chunk of " << chunk;
        at += 4;
    }
    // 4 for the length, 10000 of data and three markers of 4 make 10016; 1808 is a multiple of 4,
    // so the last chunk needs no padding.
    EXPECT_EQ(bytes.Size(), at);

    // The reader takes the block back whole from its own size.
    dynamic_array<uint8_t> temporary(kMemGfxThread);
    // Markers split the chunks in the stream, so the reader is given a temporary array in which a
    // block can be joined again.
    GfxCommandReader in(bytes.stream, temporary, false);
    const uint8_t* received = in.Data(data.size(), false);
    EXPECT_EQ(std::memcmp(received, data.data(), data.size()), 0);
    EXPECT_EQ(bytes.stream.GetReadPosition(), at);
}

TEST(GfxCommandStream, WriterAndReaderAgreeOnEveryTransport)
{
    const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
    for (bool recording : {false, true})
        for (size_t size : {size_t(0), size_t(1), size_t(7)})
            for (bool byPointer : {false, true})
            {
                StreamBytes bytes(recording);
                // 11 and 22 frame the blocks: a transport that read too few or too many bytes
                // would miss the 22.
                bytes.out.U32(11);
                bytes.out.Data(data, size, byPointer);
                bytes.out.Streamed(data, size);
                bytes.out.U32(22);
                dynamic_array<uint8_t> temporary(kMemGfxThread);
                GfxCommandReader in(bytes.stream, temporary, recording);
                EXPECT_EQ(in.U32(), 11u);
                const uint8_t* block = in.Data(size, byPointer);
                const uint8_t* streamed = in.Streamed(size);
                if (size > 0)
                {
                    EXPECT_EQ(std::memcmp(block, data, size), 0);
                    EXPECT_EQ(std::memcmp(streamed, data, size), 0);
                }
                // By pointer the reader returns the caller's address, even for size 0; by the
                // other transports it must not.
                EXPECT_EQ(block == data, byPointer);
                EXPECT_EQ(in.U32(), 22u) << recording << " " << size << " " << byPointer;
            }
}

TEST(GfxCommandStream, OnlyTheCommandIdsAreAssigned)
{
    struct Case
    {
        uint32_t id;
        bool assigned;
    };
    // The cases sit on both sides of range edges, such as 10020 and 10021, and include gaps inside
    // the span, so a plain lower and upper bound would not pass.
    const Case cases[] = {{10000, false}, {10001, true},  {10020, true},  {10021, false}, {10025, false},
                          {10026, true},  {10040, false}, {10089, false}, {10117, false}, {10125, false},
                          {10132, false}, {10133, true},  {10146, false}, {10172, false}, {10179, false},
                          {10180, true},  {10187, true},  {10188, false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAssignedGfxCommand(c.id), c.assigned) << c.id;
}

// A command and its value are written with one room check when both fit before the ring's end, else one
// after the other: either way the reader finds the id where the ring leaves it and the value after it,
// at the start of the ring when it does not fit.
TEST(GfxCommandStream, ACommandWhoseValuePassesTheRingsEndIsReadAsWrittenOneUnitAfterAnother)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemGfxThread);
    GfxCommandWriter out(stream, false);
    // 14 words fill 56 of the 64 bytes, leaving 8 before the end.
    for (int i = 0; i < 14; ++i)
        out.U32(uint32_t(i));
    out.Submit();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(i));
    // Gives the 56 bytes back to the writer; without it the ring's start would still count as in
    // use and the rectangle could not go there.
    stream.ReadReleaseData();

    const RectInt rect{1, 2, 3, 4};
    GfxCommandWrite::SetViewport(out, rect); // the id at 56, the rectangle at 0
    GfxCommandWrite::SetWireframe(out, true); // both at once: 16 and 20
    GfxCommandWrite::SetInvertWinding(out, true);
    out.Submit();
    EXPECT_EQ(stream.GetWritePosition(), 32);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(kGfxCmd_SetViewport));
    const RectInt read = stream.ReadValueType<RectInt>();
    EXPECT_EQ(stream.GetReadPosition(), 16);
    EXPECT_EQ(read.x, 1);
    EXPECT_EQ(read.height, 4);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(kGfxCmd_SetWireframe));
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 1u);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), uint32_t(kGfxCmd_SetInvertWinding));
    // The flag is one byte aligned to 4: it is read at 28, and with its padding the stream ends at
    // 32.
    EXPECT_EQ(*static_cast<const uint8_t*>(stream.GetReadDataPointer(1, 4)), 1);
}
