/*
 * Drives block cursors over memory and file cachers and compares the result with bytes worked out
 * beforehand. A reading case fills a buffer with Counting, wraps it in a cacher, binds a
 * BlockCacheReader with InitRead, reads, and ends with EndReading, which gives up the held block
 * and returns the absolute position. The writer cases run the other way and finish with
 * CompleteWriting. The file cases put the bytes in a temporary file first and go through
 * FileCacherRead in blocks of 256. The last cases check the relative offsets stored by
 * ConstantBlobWriter.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Transfer/CacheIO/BlockCacheReader.h"
#include "Runtime/Transfer/CacheIO/BlockCacheWriter.h"
#include "Runtime/Transfer/CacheIO/ConstantBlobWriter.h"
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// Matched as one whole text, line break included, so a change to the wording of the report has to
// be made here as well.
const char* const kCorrupted =
    "The file 'MemoryStream' is corrupted! Remove it and launch plimo again!\n[Position out of bounds!]";

// Byte i is i * 7 + 1 modulo 256. As 7 is odd, the values repeat only after 256 bytes, so a read
// that is off by fewer bytes than that differs in every byte.
dynamic_array<uint8_t> Counting(size_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// Counts the direct reads that bypass the cache.
class CountingReader : public MemoryCacheReader
{
public:
    using MemoryCacheReader::MemoryCacheReader;
    // Tallies the request, then lets the base class do the copy, so the data stays right while
    // directBytes tells how much went past the cached blocks.
    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        directBytes += size;
        MemoryCacheReader::DirectRead(destination, position, size);
    }
    uint64_t directBytes = 0;
};
} // namespace

TEST(BlockCacheReaderTests, ValueAcrossBlockBoundaryIsReadWhole)
{
    dynamic_array<uint8_t> bytes = Counting(600);
    MemoryCacheReader cacher(bytes);
    BlockCacheReader reader;
    // The value's four bytes lie two in block 0 (254 and 255) and two in block 1 (256 and 257), so
    // one ReadValue has to change blocks halfway.
    reader.InitRead(cacher, 254, 346);
    uint32_t value = 0;
    reader.ReadValue(value);
    uint32_t expected;
    std::memcpy(&expected, bytes.data() + 254, 4);
    EXPECT_EQ(expected, value);
    // Positions count from the start of the file, not of the stream: 254 + 4 = 258.
    EXPECT_EQ(258u, reader.GetPosition());
    EXPECT_EQ(258u, reader.EndReading());
    // EndReading must give back the last lock; a count above zero would mean a block stayed held
    // after the cursor was done.
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(BlockCacheReaderTests, StreamStartInsideFirstBlock)
{
    dynamic_array<uint8_t> bytes = Counting(300);
    MemoryCacheReader cacher(bytes);
    BlockCacheReader reader;
    // The cursor must start 10 bytes into block 0. A cursor that started at the block's beginning
    // would give byte 0, which is 1, instead of byte 10, which is 71.
    reader.InitRead(cacher, 10, 20);
    uint8_t value = 0;
    reader.ReadValue(value);
    EXPECT_EQ(bytes[10], value);
}

TEST(BlockCacheReaderTests, ReadEndingAtStreamEndSucceedsOneMoreFailsWithZeros)
{
    dynamic_array<uint8_t> bytes = Counting(600);
    MemoryCacheReader cacher(bytes);
    {
        LogCapture log;
        BlockCacheReader reader;
        // Reading all 8 bytes leaves the position equal to the stream's end, which is still valid
        // and must not be reported.
        reader.InitRead(cacher, 0, 8);
        uint64_t value = 0;
        reader.ReadValue(value);
        EXPECT_FALSE(reader.HasError());
        EXPECT_TRUE(log.Entries().empty());
        reader.EndReading();
    }
    {
        // 9 bytes of an 8-byte stream inside a larger file: only the stream test fails.
        LogCapture log;
        BlockCacheReader reader;
        reader.InitRead(cacher, 0, 8);
        uint8_t buffer[9];
        // Filled with 0xFF so that the zeros found below can only have been written by the failing
        // read. The whole buffer is cleared, including the 8 bytes that were within the stream.
        std::memset(buffer, 0xFF, sizeof(buffer));
        reader.Read(buffer, 9);
        EXPECT_TRUE(reader.HasError());
        for (uint8_t b : buffer)
            EXPECT_EQ(0, b);
        EXPECT_EQ(1, log.Count(kCorrupted));
        EXPECT_TRUE(log.Contains(kCorrupted, kLogModeFatal));
        // Later reads give zeros without further reports, even inside the block.
        reader.SetPosition(0);
        // Starts as all ones, so a read that left the value untouched would not pass for one that
        // gave zero.
        uint32_t later = 0xFFFFFFFF;
        reader.ReadValue(later);
        EXPECT_EQ(0u, later);
        reader.EndReading();
        EXPECT_EQ(1, log.Count(kCorrupted));
    }
    {
        // Past both the stream and the file: one report per failing test.
        LogCapture log;
        BlockCacheReader reader;
        // Stream and file both end at 600, and 590 + 12 = 602 passes both limits, hence two
        // reports.
        reader.InitRead(cacher, 590, 10);
        uint8_t buffer[12];
        reader.Read(buffer, 12);
        EXPECT_EQ(2, log.Count(kCorrupted));
        reader.EndReading();
    }
}

TEST(BlockCacheReaderTests, WholeBlocksAreReadDirectly)
{
    dynamic_array<uint8_t> bytes = Counting(1200);
    CountingReader cacher(bytes);
    BlockCacheReader reader;
    reader.InitRead(cacher, 256, 900);
    dynamic_array<uint8_t> out(kMemSerialization);
    // From 256 the run takes blocks 1, 2 and 3 whole, then 10 bytes of block 4, which starts at
    // 1024.
    out.resize_uninitialized(3 * 256 + 10);
    reader.Read(out.data(), out.size());
    // The exact count shows that the 10 bytes at the end came through the cached block and not
    // through DirectRead.
    EXPECT_EQ(3u * 256u, cacher.directBytes);
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 256, out.size()));
    EXPECT_EQ(256u + out.size(), reader.EndReading());
}

TEST(BlockCacheReaderTests, UnalignedRunAcrossManyBlocks)
{
    dynamic_array<uint8_t> bytes = Counting(2000);
    MemoryCacheReader cacher(bytes);
    BlockCacheReader reader;
    reader.InitRead(cacher, 3, 1990);
    uint8_t first;
    // One byte moves the cursor from 3 to 4, so the long read starts inside a block: 252 bytes
    // finish block 0, blocks 1 to 4 are whole, and 224 bytes come from block 5.
    reader.ReadValue(first);
    dynamic_array<uint8_t> out(kMemSerialization);
    out.resize_uninitialized(1500);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 4, out.size()));
    reader.Skip(300);
    reader.Align();
    // 4 + 1500 + 300 = 1804, already a multiple of four, so Align adds nothing. Aligning relative
    // to the stream's start at 3 would have ended at 1807.
    EXPECT_EQ(1804u, reader.GetPosition());
    reader.EndReading();
}

TEST(BlockCacheWriterTests, WritesCompleteToExactSize)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockCacheWriter writer;
    writer.InitWrite(cacher);
    dynamic_array<uint8_t> source = Counting(300);
    for (size_t i = 0; i < 100; ++i)
        writer.Write(source.data() + i, 1);
    // The single bytes stay within the first block; this run goes from 100 to 300 and crosses into
    // the second at 256.
    writer.Write(source.data() + 100, 200);
    EXPECT_EQ(300u, writer.GetPosition());
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(300u, bytes.size());
    // Completing trims the storage to what was written, so neither size nor capacity keeps the
    // rest of the second block.
    EXPECT_EQ(300u, bytes.capacity());
    EXPECT_EQ(0, std::memcmp(bytes.data(), source.data(), 300));
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(BlockCacheWriterTests, AlignPadsWithZerosAndLargeRunsSpanBlocks)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockCacheWriter writer;
    writer.InitWrite(cacher);
    const uint8_t one = 1;
    writer.WriteValue(one);
    // One byte was written, so three zeros follow to reach position 4.
    writer.Align();
    EXPECT_EQ(4u, writer.GetPosition());
    dynamic_array<uint8_t> source = Counting(1000);
    // The run covers bytes 4 to 1003 and so touches four blocks, the first and last only in part.
    writer.Write(source.data(), source.size());
    writer.CompleteWriting();
    ASSERT_EQ(1004u, bytes.size());
    EXPECT_EQ(1, bytes[0]);
    // The three bytes joined by OR give zero only when each of them is zero.
    EXPECT_EQ(0, bytes[1] | bytes[2] | bytes[3]);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, source.data(), 1000));
}

TEST(CacheReaderTests, BlockListReaderAndAddressQueries)
{
    dynamic_array<uint8_t> bytes = Counting(100);
    // Three full blocks of 32 and a last one of 4 bytes. They point into one buffer, so the result
    // can be compared with a single memcmp.
    uint8_t* blocks[4] = {bytes.data(), bytes.data() + 32, bytes.data() + 64, bytes.data() + 96};
    MemoryCacherReadBlocks cacher(blocks, 100, 32);
    uint8_t out[70];
    // 70 bytes from 20 take 12 from the first block, 32 from the second and 26 from the third.
    cacher.DirectRead(out, 20, 70);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 20, 70));
    EXPECT_EQ(bytes.data(), cacher.GetAddressOfMemory());
    EXPECT_EQ(core::string("none"), cacher.GetPathName());

    LogCapture log;
    // Leaves GetAddressOfMemory alone, so the call below reaches the base class, which logs and
    // returns null.
    class Plain : public CacheWriterBase
    {
    public:
        bool CompleteWriting(uint64_t) override { return true; }
        void LockCacheBlock(int64_t, uint8_t**, uint8_t**) override {}
        void UnlockCacheBlock(int64_t) override {}
        uint64_t GetCacheSize() const override { return 4; }
        core::string GetPathName() const override { return core::string("x"); }
    } plain;
    EXPECT_EQ(nullptr, plain.GetAddressOfMemory());
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(FileCacherReadTests, ReadsBlocksAndGivesEmptyRangePastEnd)
{
    // A writable array, because mkstemp replaces the trailing X characters in place with the name
    // it chose.
    char path[] = "/tmp/plimo-cacherXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    dynamic_array<uint8_t> bytes = Counting(1000);
    ASSERT_EQ(1000, write(fd, bytes.data(), 1000));
    close(fd);
    {
        FileCacherRead cacher(kMemSerialization, core::string(path), 256, true);
        EXPECT_EQ(1000u, cacher.GetFileLength());
        BlockCacheReader reader;
        // The stream runs to the very end of the file, whose last block holds only 1000 - 768 =
        // 232 bytes.
        reader.InitRead(cacher, 100, 900);
        dynamic_array<uint8_t> out(kMemSerialization);
        out.resize_uninitialized(900);
        reader.Read(out.data(), 900);
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 100, 900));
        reader.EndReading();

        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        // Block 10 would start at 2560, beyond the 1000 bytes, so its range is empty. It is
        // unlocked all the same, since locks and unlocks must pair.
        cacher.LockCacheBlock(10, &begin, &end);
        EXPECT_EQ(begin, end);
        cacher.UnlockCacheBlock(10);
    }
    unlink(path);
}

namespace
{
// A file of counting bytes for the file cacher's cases, removed with the fixture.
class CacherFileFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char path[] = "/tmp/plimo-cacherXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // Stored before the write is checked, because TearDown runs even when SetUp fails and
        // needs the name to remove the file.
        m_Path = path;
        // No two blocks alike, so a block read in place of another shows.
        m_Bytes.resize_uninitialized(4096);
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        ASSERT_EQ(4096, write(fd, m_Bytes.data(), 4096));
        close(fd);
    }
    void TearDown() override { unlink(m_Path.c_str()); }

    // Reads n bytes at the cursor and tells whether they are the file's bytes at position.
    testing::AssertionResult ReadsFileBytes(BlockCacheReader& reader, uint64_t position, size_t n)
    {
        // Limits n to 64. The caller must pass the position where the cursor stands, as position
        // only selects the bytes to compare with.
        uint8_t out[64];
        reader.Read(out, n);
        if (reader.HasError())
            return testing::AssertionFailure() << "the reader failed at " << position;
        if (std::memcmp(out, m_Bytes.data() + position, n) != 0)
            return testing::AssertionFailure() << "other bytes than the file's at " << position;
        return testing::AssertionSuccess();
    }

    std::string m_Path;
    dynamic_array<uint8_t> m_Bytes{kMemSerialization};
};
} // namespace

// An object read in the middle of another's (a script read ahead while its component's game object is
// read) binds a second cursor to the same cacher: the outer cursor's block keeps its bytes whatever
// blocks the inner ones lock and unlock, however deep they nest.
TEST_F(CacherFileFixture, NestedCursorsKeepTheOuterBlock)
{
    struct Case
    {
        const char* name;
        bool readAhead;
        // Stream starts of the cursors bound one inside the other after the outer one at 300.
        std::vector<uint64_t> inner;
    };
    // The outer cursor holds block 1 (256 to 511). 310 is in that block and 520 in block 2, while
    // 600, 900 and 1200 are in blocks 2, 3 and 4, which makes four held blocks with the outer one.
    const Case cases[] = {
        {"same block, then the next", false, {310, 520}},
        {"same block, then the next, reading ahead", true, {310, 520}},
        {"three blocks held at once", false, {600, 900, 1200}},
        {"three blocks held at once, reading ahead", true, {600, 900, 1200}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        FileCacherRead cacher(kMemSerialization, core::string(m_Path.c_str()), 256, test.readAhead);
        BlockCacheReader outer;
        outer.InitRead(cacher, 300, 100);
        ASSERT_TRUE(ReadsFileBytes(outer, 300, 8));
        if (test.inner.size() == 2)
        {
            // One after the other, as two scripts read ahead in turn.
            for (uint64_t start : test.inner)
            {
                BlockCacheReader inner;
                inner.InitRead(cacher, start, 40);
                EXPECT_TRUE(ReadsFileBytes(inner, start, 40));
                inner.EndReading();
            }
        }
        else
        {
            // Each inside the one before.
            std::vector<BlockCacheReader> nested(test.inner.size());
            for (size_t i = 0; i < nested.size(); ++i)
            {
                nested[i].InitRead(cacher, test.inner[i], 40);
                EXPECT_TRUE(ReadsFileBytes(nested[i], test.inner[i], 20));
            }
            // Ends the cursors from the innermost outwards, reading the second half of each stream
            // first to show that its block outlived the deeper ones.
            for (size_t i = nested.size(); i-- > 0;)
            {
                EXPECT_TRUE(ReadsFileBytes(nested[i], test.inner[i] + 20, 20));
                nested[i].EndReading();
            }
            // Four blocks held at once do not fit in the two initial slots. The added slots remain
            // after the cursors end, so they can still be counted here.
            EXPECT_GT(cacher.GetSlotCount(), 2u);
        }
        // 308 + 64 = 372 is still inside block 1, so these bytes come from the block held since
        // before the inner cursors.
        EXPECT_TRUE(ReadsFileBytes(outer, 308, 64));
        EXPECT_EQ(372u, outer.EndReading());
    }
}

TEST(ConstantBlobWriterTests, PushedContextsAlignAndPointersAreRelative)
{
    ConstantBlobWriter writer(0, 0);
    EXPECT_FALSE(writer.UsesWideOffsets());
    // Five bytes: one for the value and four for the pointer that follows it at position 1.
    writer.Push(5, nullptr, 16);
    writer.WriteValue<uint8_t>(7);
    ConstantBlobWriter::OffsetPtrRecord record;
    writer.EndOffsetPtr(true, &record, 16);
    EXPECT_EQ(1u, record.pointerPosition);
    // The five bytes end at 5, and the alignment of 16 moves the target up to 16.
    EXPECT_EQ(16u, record.targetPosition);
    writer.Push(3, nullptr, 16);
    const dynamic_array<uint8_t>& blob = writer.GetBlob();
    ASSERT_EQ(19u, blob.size());
    int32_t relative;
    std::memcpy(&relative, blob.data() + 1, 4);
    // The stored offset counts from the pointer itself: 16 - 1 = 15. It is copied out with memcpy
    // because position 1 is not aligned for an int32_t.
    EXPECT_EQ(15, relative);
    for (size_t i = 5; i < 16; ++i)
        EXPECT_EQ(0, blob[i]);
    // False stands for a null pointer: the record gets kNullRecord instead of a target position.
    writer.EndOffsetPtr(false, &record, 4);
    EXPECT_EQ(ConstantBlobWriter::kNullRecord, record.targetPosition);
    EXPECT_FALSE(writer.LastOffsetPtrWasNonNull());

    ConstantBlobWriter wide(kSwapEndianess, 19);
    EXPECT_TRUE(wide.UsesWideOffsets());
}

TEST(ConstantBlobWriterTests, EqualDataIsShared)
{
    ConstantBlobWriter writer(0, 0);
    writer.SetShareEqualData(true);
    writer.Push(8, nullptr, 4);
    writer.WriteValue<uint32_t>(0x12345678);
    ConstantBlobWriter::OffsetPtrRecord record;
    writer.EndOffsetPtr(true, &record, 4);
    writer.Push(4, nullptr, 4);
    writer.WriteValue<uint32_t>(0x12345678);
    writer.Pop();
    // The pushed value at 8 equals the one at 0, so its four bytes are dropped and the pointer at
    // 4 is turned back to the first copy: 0 - 4 = -4.
    writer.ShareEqualData(record, 4);
    const dynamic_array<uint8_t>& blob = writer.GetBlob();
    EXPECT_EQ(8u, blob.size());
    int32_t relative;
    std::memcpy(&relative, blob.data() + 4, 4);
    EXPECT_EQ(-4, relative);
}
