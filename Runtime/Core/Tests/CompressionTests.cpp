/*
 * Tests the LZ4 and LZMA coders on whole buffers and, for LZMA, on streams fed piece by piece.
 * MakeText supplies repeatable input, and LzmaEncodeForTest packs it with the LZMA encoder so that
 * the decompressor is tested against an independent writer. Size arguments passed by pointer go
 * both ways: bytes available or room on entry, bytes consumed or written on return, so the tests
 * set them again between calls. A stream runs from CreateStreamContext, through an optional
 * SetStreamOutputSize before the first data, to DecompressStream calls and one
 * ReleaseStreamContext.
 */
#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Compression/LzmaDecompressor.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <lzma/LzmaEnc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The unnamed first parameter is the allocator object the encoder passes along; malloc needs no
// state from it.
void* TestAlloc(void*, size_t size)
{
    return malloc(size);
}
// free ignores null, so the encoder may also hand back an address it never filled.
void TestFree(void*, void* address)
{
    free(address);
}
// The initialisers follow the field order of ISzAlloc, allocate before free. LzmaEncode takes this
// object twice, for its small and its large blocks.
ISzAlloc g_TestAllocator = {&TestAlloc, &TestFree};

// The same size and seed give the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> MakeText(size_t size, uint32_t seed = 7)
{
    // Compressible but not trivial: words from a small table with a pseudo-random choice.
    static const char* const kWords[] = {"archive ", "block ", "stream ", "plimo ", "data ", "level0 ", "\n"};
    // Exactly size bytes come back: the last word is cut where the size is reached, and size 0
    // gives an empty vector.
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size)
    {
        // Unsigned arithmetic wraps at 32 bits by definition. Seed 7 becomes 3429651764, whose
        // upper half is 52332; 52332 % 7 is 0, so the first word is "archive ".
        seed = seed * 1103515245u + 12345u;
        // The upper bits pick the word because the low bits of such a generator repeat after very
        // few steps.
        const char* word = kWords[(seed >> 16) % 7];
        for (const char* c = word; *c != '\0' && out.size() < size; ++c)
            out.push_back(static_cast<uint8_t>(*c));
    }
    return out;
}

// Properties then the raw stream, the layout the decompressor expects.
std::vector<uint8_t> LzmaEncodeForTest(const std::vector<uint8_t>& plain, bool endMark,
                                       uint32_t dictionary = 1 << 16)
{
    // LzmaEncProps_Init must run first: it fills each setting with a default, and would overwrite
    // the level and dictionary chosen here.
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    // The dictionary limits how far back a match may reach, 65536 bytes by default. A test that
    // wants longer distances must pass a larger one.
    props.dictSize = dictionary;
    // Leaves room for data that grows when packed: 5000 plain bytes get 5000 + 2500 + 1024 = 8524.
    std::vector<uint8_t> out(plain.size() + plain.size() / 2 + 1024);
    SizeT propsSize = LZMA_PROPS_SIZE;
    // On entry this is the room behind the 5 property bytes, on return the length of the raw
    // stream alone.
    SizeT destLength = out.size() - LZMA_PROPS_SIZE;
    const SRes result =
        LzmaEncode(out.data() + LZMA_PROPS_SIZE, &destLength, plain.data(), plain.size(), &props, out.data(),
                   &propsSize, endMark ? 1 : 0, nullptr, &g_TestAllocator, &g_TestAllocator);
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a vector.
    EXPECT_EQ(result, SZ_OK);
    // The property bytes are not part of destLength and are added back before the unused tail is
    // cut off.
    out.resize(destLength + LZMA_PROPS_SIZE);
    return out;
}

// Destroys with the label used for creation, kMemFile. unique_ptr does not call its deleter for
// null, so a refused code needs no special case.
struct DecompressorDeleter
{
    void operator()(IDecompressor* d) const { DestroyDecompressor(d, kMemFile); }
};
typedef std::unique_ptr<IDecompressor, DecompressorDeleter> DecompressorPtr;
} // namespace

// Codes 2 and 3 both give a decompressor reporting type 2. Code 0 gives null in silence, while 4,
// 63 and -1 give null and log one error each.
TEST(CompressionFactory, CodesGiveTheirDecompressorsOrAreRefused)
{
    struct Case
    {
        int code;
        bool created;
        int reportedType;
        int errors;
    };
    const Case cases[] = {{0, false, 0, 0}, {1, true, 1, 0},   {2, true, 2, 0},  {3, true, 2, 0},
                          {4, false, 0, 1}, {63, false, 0, 1}, {-1, false, 0, 1}};
    for (const Case& c : cases)
    {
        // Made anew for each case, so the entry count below belongs to one code.
        LogCapture log;
        DecompressorPtr decompressor(CreateDecompressor(c.code, kMemFile));
        EXPECT_EQ(decompressor != nullptr, c.created) << c.code;
        if (decompressor)
        {
            EXPECT_EQ(decompressor->GetCompressionType(), c.reportedType) << c.code;
        }
        EXPECT_EQ(static_cast<int>(log.Entries().size()), c.errors) << c.code;
        if (c.errors != 0)
        {
            const std::string expected = "Decompressing this format (" + std::to_string(c.code) +
                                         ") is not supported on this platform.";
            EXPECT_TRUE(log.Contains(expected, kLogModeError)) << c.code;
        }
    }
}

// The bound is size + size / 255 + 16, so 255 bytes give 255 + 1 + 16 = 272. Sizes above
// 0x7E000000, the largest LZ4 input, and negative sizes give 0, which callers must take as a
// refusal and not as a buffer size.
TEST(Lz4Compression, CompressBoundFollowsTheBlockFormat)
{
    Lz4Compressor compressor;
    EXPECT_EQ(compressor.GetCompressionType(), kCompressionLZ4);
    EXPECT_EQ(compressor.GetMaxCompressedSize(0), 16u);
    EXPECT_EQ(compressor.GetMaxCompressedSize(255), 272u);
    EXPECT_EQ(compressor.GetMaxCompressedSize(0x7E000000), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(compressor.GetMaxCompressedSize(0x7E000001), 0u);
    EXPECT_EQ(compressor.GetMaxCompressedSize(-1), 0u);
}

TEST(Lz4Compression, RoundTripGivesBackTheBytes)
{
    // LZ4 matches reach back at most 65535 bytes, so the two larger sizes run past that window,
    // while a single byte can only be stored as a literal.
    for (size_t size : {size_t(1), size_t(100), size_t(70000), size_t(300000)})
    {
        const std::vector<uint8_t> plain = MakeText(size, static_cast<uint32_t>(size));
        Lz4Compressor compressor;
        std::vector<uint8_t> packed(compressor.GetMaxCompressedSize(static_cast<int32_t>(size)));
        // Goes in as the capacity of packed and comes back as the length of the block; the rest of
        // the vector stays unused.
        uint64_t packedSize = packed.size();
        ASSERT_TRUE(compressor.Compress(plain.data(), plain.size(), packed.data(), &packedSize));
        ASSERT_GT(packedSize, 0u);

        Lz4Decompressor decompressor;
        std::vector<uint8_t> unpacked(size);
        // A separate copy, since Decompress overwrites it with the bytes consumed and packedSize
        // is still needed for the comparison.
        uint64_t sourceSize = packedSize;
        uint64_t unpackedSize = unpacked.size();
        ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, unpacked.data(), &unpackedSize));
        EXPECT_EQ(sourceSize, packedSize);
        EXPECT_EQ(unpackedSize, size);
        EXPECT_EQ(unpacked, plain);
    }
}

TEST(Lz4Compression, RefusesOversizedAndMalformedInputWithinBounds)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    uint8_t buffer[64] = {};
    // The buffer has 64 bytes, so a size of 0x7FFFFFFF has to be refused from the number alone,
    // before memory is touched. The capacity must come back unchanged.
    uint64_t capacity = 0x7FFFFFFF;
    EXPECT_FALSE(compressor.Compress(buffer, 10, buffer, &capacity));
    EXPECT_EQ(capacity, 0x7FFFFFFFu);
    uint64_t sourceSize = 0x7FFFFFFF;
    uint64_t out = sizeof(buffer);
    EXPECT_FALSE(decompressor.Decompress(buffer, &sourceSize, buffer, &out));

    // A block that decodes to zero bytes (one token, no literals) is a failure.
    const uint8_t empty[] = {0x00};
    // Both sizes are set again because the call before may have changed them.
    sourceSize = sizeof(empty);
    out = sizeof(buffer);
    EXPECT_FALSE(decompressor.Decompress(empty, &sourceSize, buffer, &out));

    // A block whose output would pass the capacity is refused; nothing lands behind the buffer.
    const std::vector<uint8_t> plain(1000, 'x');
    std::vector<uint8_t> packed(compressor.GetMaxCompressedSize(1000));
    uint64_t packedSize = packed.size();
    ASSERT_TRUE(compressor.Compress(plain.data(), plain.size(), packed.data(), &packedSize));
    // 999 bytes are offered to the decoder, one less than the text needs, and 16 guard bytes of
    // 0xAB follow to reveal a write past the capacity.
    std::vector<uint8_t> small(999 + 16, 0xAB);
    sourceSize = packedSize;
    out = 999;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &sourceSize, small.data(), &out));
    for (size_t i = 999; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0xAB);

    // Garbage never writes past the capacity either.
    std::vector<uint8_t> garbage = MakeText(200);
    // As a token, 0xFF announces an extended literal run. The next byte is 'r', 114, so the run is
    // 15 + 114 = 129 bytes, and decoding really starts before the data stops making sense.
    garbage[0] = 0xFF;
    sourceSize = garbage.size();
    out = 999;
    // The result is not checked, since arbitrary bytes may or may not decode; only the guard bytes
    // count.
    decompressor.Decompress(garbage.data(), &sourceSize, small.data(), &out);
    for (size_t i = 999; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0xAB);
}

TEST(Lz4Compression, HasNoStreams)
{
    Lz4Decompressor decompressor;
    Lz4Compressor compressor;
    // A recognisable value that is never a real context. The create calls must leave it in place,
    // and the stream calls must fail without reading through it.
    void* marker = reinterpret_cast<void*>(0x1234);
    void* context = marker;
    EXPECT_FALSE(decompressor.CreateStreamContext(&context));
    EXPECT_FALSE(compressor.CreateStreamContext(&context));
    EXPECT_EQ(context, marker);
    uint64_t a = 1, b = 1;
    uint8_t byte = 0;
    EXPECT_FALSE(decompressor.DecompressStream(context, &byte, &a, &byte, &b, 0));
    EXPECT_FALSE(compressor.CompressStream(context, &byte, &a, &byte, &b));
}

// With an end mark the decoder has to read on after the output is full, or the mark would be
// missing from the consumed count.
TEST(LzmaCompression, WholeBufferDecodeReportsConsumedAndProduced)
{
    for (bool endMark : {false, true})
    {
        const std::vector<uint8_t> plain = MakeText(100000);
        const std::vector<uint8_t> packed = LzmaEncodeForTest(plain, endMark);
        LzmaDecompressor decompressor;
        std::vector<uint8_t> out(plain.size());
        uint64_t sourceSize = packed.size();
        uint64_t outSize = out.size();
        ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, out.data(), &outSize)) << endMark;
        EXPECT_EQ(sourceSize, packed.size());
        EXPECT_EQ(outSize, plain.size());
        EXPECT_EQ(out, plain);
    }
}

// With room for 4999 of 5000 bytes the call fails, yet the sizes still tell how far it got: all
// input read and 4999 bytes written.
TEST(LzmaCompression, WholeBufferDecodeThatDoesNotFitFails)
{
    const std::vector<uint8_t> plain = MakeText(5000);
    const std::vector<uint8_t> packed = LzmaEncodeForTest(plain, false);
    LzmaDecompressor decompressor;
    std::vector<uint8_t> out(plain.size());
    uint64_t sourceSize = packed.size();
    uint64_t outSize = plain.size() - 1;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &sourceSize, out.data(), &outSize));
    EXPECT_EQ(sourceSize, packed.size());
    EXPECT_EQ(outSize, plain.size() - 1);

    // Fewer than the 5 property bytes, and corrupt properties.
    uint64_t shortSize = 4;
    outSize = out.size();
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &shortSize, out.data(), &outSize));
    std::vector<uint8_t> badProperties = packed;
    // The first property byte packs three small settings and is valid only below 9 * 5 * 5 = 225,
    // so 255 is rejected.
    badProperties[0] = 0xFF;
    sourceSize = badProperties.size();
    EXPECT_FALSE(decompressor.Decompress(badProperties.data(), &sourceSize, out.data(), &outSize));
}

TEST(LzmaCompression, StreamedDecodeInSmallChunksMatchesWholeBuffer)
{
    const std::vector<uint8_t> plain = MakeText(20000, 3);
    const std::vector<uint8_t> packed = LzmaEncodeForTest(plain, false);
    LzmaDecompressor decompressor;

    void* context = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamContext(&context));
    ASSERT_NE(context, nullptr);

    // Fewer than 5 bytes on the first call fail.
    uint64_t sourceSize = 4;
    uint64_t outSize = 16;
    std::vector<uint8_t> out(plain.size());
    EXPECT_FALSE(decompressor.DecompressStream(context, packed.data(), &sourceSize, out.data(), &outSize, 0));

    // The first chunk is the properties, then one byte per call; a call ends when it needs more input.
    sourceSize = 5;
    outSize = out.size();
    ASSERT_TRUE(decompressor.DecompressStream(context, packed.data(), &sourceSize, out.data(), &outSize, 0));
    EXPECT_EQ(sourceSize, 5u);
    // outSize went in as room and now holds the bytes written, which makes it the starting
    // position for the loop.
    size_t produced = outSize;
    for (size_t offset = 5; offset < packed.size(); ++offset)
    {
        uint64_t chunk = 1;
        // Only the space still free is offered, so the decoder can't run past out however the
        // bytes are spread over the calls.
        uint64_t room = out.size() - produced;
        // The stream has no end mark, so only the call with the last byte asks for the end; asking
        // earlier would demand an end that has not arrived.
        const int finish = offset + 1 == packed.size() ? kDecompressFinishEnd : kDecompressFinishAny;
        ASSERT_TRUE(decompressor.DecompressStream(context, packed.data() + offset, &chunk,
                                                  out.data() + produced, &room, finish));
        EXPECT_EQ(chunk, 1u);
        produced += room;
    }
    EXPECT_EQ(produced, plain.size());
    EXPECT_EQ(out, plain);
    decompressor.ReleaseStreamContext(context);
    // Releasing null is allowed, so callers need no check of their own.
    decompressor.ReleaseStreamContext(nullptr);
}

// The 4096-byte window fills long before the input is used up. Each call then reports what it
// consumed, and the next one continues from there: 50000 bytes are 12 full windows and 848 bytes.
TEST(LzmaCompression, FullOutputLeavesInputForTheNextCallAndContextsReset)
{
    const std::vector<uint8_t> plain = MakeText(50000, 9);
    const std::vector<uint8_t> packed = LzmaEncodeForTest(plain, true);
    LzmaDecompressor decompressor;
    void* context = nullptr;

    for (int pass = 0; pass < 2; ++pass)
    {
        // A second CreateStreamContext on a used context frees its tables and starts a new stream.
        ASSERT_TRUE(decompressor.CreateStreamContext(&context));
        std::vector<uint8_t> out;
        size_t offset = 0;
        while (offset < packed.size() || out.size() < plain.size())
        {
            uint8_t window[4096];
            uint64_t sourceSize = packed.size() - offset;
            uint64_t room = sizeof(window);
            ASSERT_TRUE(decompressor.DecompressStream(context, packed.data() + offset, &sourceSize, window,
                                                      &room, kDecompressFinishAny));
            // Guards the loop: a call that neither reads nor writes would otherwise repeat for
            // ever.
            ASSERT_TRUE(sourceSize != 0 || room != 0);
            offset += sourceSize;
            out.insert(out.end(), window, window + room);
            // A window that is not full means the decoder had nothing more to give from all the
            // remaining input.
            if (room < sizeof(window))
                break;
        }
        EXPECT_EQ(out, plain) << pass;
    }
    decompressor.ReleaseStreamContext(context);
}

TEST(LzmaCompression, HugeDictionaryInAStreamHeaderIsNotAllocated)
{
    // A 4 GiB dictionary claim: the decode still works with a history buffer sized to the data.
    const std::vector<uint8_t> plain = MakeText(30000, 5);
    std::vector<uint8_t> packed = LzmaEncodeForTest(plain, false);
    // Bytes 1 to 4 hold the dictionary size, low byte first, so this claims 4294967295 bytes. Byte
    // 0 keeps its valid settings.
    packed[1] = packed[2] = packed[3] = packed[4] = 0xFF;
    LzmaDecompressor decompressor;
    void* context = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamContext(&context));
    // Has to come before the first DecompressStream call, so that the size is known when the
    // history buffer is made.
    decompressor.SetStreamOutputSize(context, plain.size());
    std::vector<uint8_t> out(plain.size());
    uint64_t sourceSize = packed.size();
    uint64_t outSize = out.size();
    ASSERT_TRUE(decompressor.DecompressStream(context, packed.data(), &sourceSize, out.data(), &outSize,
                                              kDecompressFinishEnd));
    EXPECT_EQ(outSize, plain.size());
    EXPECT_EQ(out, plain);
    decompressor.ReleaseStreamContext(context);
}

TEST(LzmaCompression, HistoryBufferSmallerThanTheStreamFailsInsteadOfReadingOutside)
{
    // Stream with far references, decoded with a history buffer limited below them: a data error.
    std::vector<uint8_t> plain = MakeText(200000, 11);
    // The last 50000 bytes repeat the first 50000, which invites matches 150000 bytes back. The 1
    // << 20 dictionary allows them; the default of 65536 would not.
    for (size_t i = 150000; i < 200000; ++i)
        plain[i] = plain[i - 150000];
    const std::vector<uint8_t> packed = LzmaEncodeForTest(plain, false, 1 << 20);
    LzmaDecompressor decompressor;
    void* context = nullptr;
    ASSERT_TRUE(decompressor.CreateStreamContext(&context));
    // 8192 is far below the distance of 150000, so those matches point to bytes the history no
    // longer holds.
    decompressor.SetStreamOutputSize(context, 8192);
    std::vector<uint8_t> out(plain.size());
    uint64_t sourceSize = packed.size();
    uint64_t outSize = out.size();
    const bool ok = decompressor.DecompressStream(context, packed.data(), &sourceSize, out.data(), &outSize,
                                                  kDecompressFinishEnd);
    // Passes if the call fails, stops short or gives other bytes; only a complete and correct
    // result would be wrong here.
    EXPECT_FALSE(ok && outSize == plain.size() && out == plain);
    decompressor.ReleaseStreamContext(context);
}
