/*
 * Exercises in-memory file contents at three levels: the storage classes, the MemoryFile handle
 * that adds a mode and a position, and a FileAccessor bound to a caller's buffer. Storage is
 * reference counted: a new object or a clone starts with one reference, a MemoryFile opened on
 * existing contents holds another while it lives, and the storage tests end theirs with Release.
 * Transfers report how many bytes really moved, so a short count is a normal result that callers
 * have to look at.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The caller owns the one reference of the returned object and must end it with Release. The label
// is given twice, once for the object's own allocation and once as its constructor argument.
MultiBlocksMemoryFileData* NewBlocks()
{
    return PLIMO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
}
} // namespace

TEST(MultiBlocksMemoryFileData, SparseWritesAllocateOnlyTheBlocksTouched)
{
    MultiBlocksMemoryFileData* data = NewBlocks();
    // Blocks are 8192 bytes, so block 2 covers 16384 to 24575 and offset 20000 is byte 3616 of it.
    // All ten bytes fit there, and the size becomes 20000 + 10 although blocks 0 and 1 have no
    // memory.
    EXPECT_EQ(data->WriteData(20000, 10, "0123456789"), 10u);
    EXPECT_EQ(data->GetDataSize(), 20010u);
    EXPECT_FALSE(data->IsBlockAllocated(0));
    EXPECT_FALSE(data->IsBlockAllocated(1));
    EXPECT_TRUE(data->IsBlockAllocated(2));

    // Filled with x beforehand, so the zeros below prove that reading a block without memory
    // writes zeros instead of leaving the buffer alone.
    std::vector<char> buffer(100, 'x');
    EXPECT_EQ(data->ReadData(0, 100, buffer.data()), 100u);
    EXPECT_EQ(buffer, std::vector<char>(100, '\0'));
    // The untouched start of a block that was written reads as zeros too.
    EXPECT_EQ(data->ReadData(16384, 16, buffer.data()), 16u);
    EXPECT_EQ(std::vector<char>(buffer.begin(), buffer.begin() + 16), std::vector<char>(16, '\0'));
    // Reads are cut at the size; a read at or past it copies nothing.
    EXPECT_EQ(data->ReadData(20005, 100, buffer.data()), 5u);
    EXPECT_EQ(std::string(buffer.data(), 5), "56789");
    EXPECT_EQ(data->ReadData(20010, 1, buffer.data()), 0u);
    data->Release();
}

TEST(MultiBlocksMemoryFileData, WritesAcrossBlocksAndSetDataSize)
{
    MultiBlocksMemoryFileData* data = NewBlocks();
    // Written at offset 100, the bytes end at 30100 and cross blocks 0 to 3. Dividing 8192 by 26
    // leaves 2, so the letters shift from block to block and a mixed-up block would show in the
    // comparison.
    std::string pattern(30000, '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(data->WriteData(100, pattern.size(), pattern.data()), pattern.size());
    std::string back(pattern.size(), '\0');
    EXPECT_EQ(data->ReadData(100, back.size(), back.data()), back.size());
    EXPECT_EQ(back, pattern);

    data->SetDataSize(8192);
    // The table holds size / 8192 + 1 entries: a size of exactly 8192 gives 2, and size 0 further
    // down still gives 1.
    EXPECT_EQ(data->GetBlockTableLength(), 2u);
    EXPECT_EQ(data->GetDataSize(), 8192u);
    // Growing again shows zeros, not the bytes cut off before.
    data->SetDataSize(9000);
    char tail[8];
    EXPECT_EQ(data->ReadData(8192, 8, tail), 8u);
    EXPECT_EQ(std::string(tail, 8), std::string(8, '\0'));
    data->SetDataSize(0);
    EXPECT_EQ(data->GetBlockTableLength(), 1u);
    data->Release();
}

// LockData gives a pointer to the whole contents as one contiguous run, and UnlockData takes that
// same pointer back. Each lock here is paired with an unlock before the storage is released.
TEST(MultiBlocksMemoryFileData, LockDataAndClone)
{
    MultiBlocksMemoryFileData* small = NewBlocks();
    small->WriteData(0, 100, std::string(100, 's').data());
    void* block = nullptr;
    ASSERT_TRUE(small->LockData(&block));
    void* again = nullptr;
    small->UnlockData(block);
    ASSERT_TRUE(small->LockData(&again));
    EXPECT_EQ(block, again) << "a one-block file hands out its first block";
    small->UnlockData(again);

    MultiBlocksMemoryFileData* big = NewBlocks();
    std::string content(20000, 'b');
    // The 20000 bytes span three blocks. A different last byte makes the comparison notice a wrong
    // tail in the third one.
    content[19999] = 'e';
    big->WriteData(0, content.size(), content.data());
    void* copy = nullptr;
    ASSERT_TRUE(big->LockData(&copy));
    EXPECT_EQ(std::memcmp(copy, content.data(), content.size()), 0);
    big->UnlockData(copy);

    MultiBlocksMemoryFileData* sized = NewBlocks();
    sized->SetDataSize(10);
    void* zeros = nullptr;
    ASSERT_TRUE(sized->LockData(&zeros));
    ASSERT_NE(zeros, nullptr) << "a size set without writes still gives readable bytes";
    EXPECT_EQ(static_cast<char*>(zeros)[9], 0);
    sized->UnlockData(zeros);

    // The clone keeps its own contents and its own count of one, so the later write to the source
    // does not reach it and each of the two needs its own Release.
    MemoryFileData* clone = big->Clone();
    big->WriteData(0, 1, "X");
    char first = 0;
    clone->ReadData(0, 1, &first);
    EXPECT_EQ(first, 'b');
    EXPECT_EQ(clone->GetDataSize(), 20000u);
    EXPECT_EQ(clone->GetReferenceCount(), 1);
    clone->Release();
    small->Release();
    big->Release();
    sized->Release();
}

TEST(SingleBlockMemoryFileData, CallersBufferIsUsedInPlaceAndNeverOverrun)
{
    // Sixteen characters plus the terminator. Only 16 is passed as the size, so buffer[16] acts as
    // a guard byte that no write may touch.
    char buffer[17] = "0123456789abcdef";
    SingleBlockMemoryFileData* data =
        PLIMO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, 16, false);
    EXPECT_EQ(data->GetDataSize(), 16u);
    // From offset 10 there is room for 16 - 10 = 6 bytes: ABCDEF is stored and GHIJ is dropped. A
    // borrowed buffer does not grow on a write, so the next one, at offset 16, stores nothing.
    EXPECT_EQ(data->WriteData(10, 10, "ABCDEFGHIJ"), 6u);
    EXPECT_EQ(std::string(buffer, 16), "0123456789ABCDEF");
    EXPECT_EQ(data->WriteData(16, 4, "zzzz"), 0u);
    EXPECT_EQ(buffer[16], '\0');
    void* locked = nullptr;
    data->LockData(&locked);
    EXPECT_EQ(locked, buffer);
    data->UnlockData(locked);

    // Growing past the buffer moves the bytes into storage of its own.
    data->SetDataSize(20);
    // The same offset took no bytes before. SetDataSize lifted the limit, and the caller's array
    // is no longer the storage.
    EXPECT_EQ(data->WriteData(16, 4, "wxyz"), 4u);
    EXPECT_EQ(std::string(buffer, 16), "0123456789ABCDEF");
    char back[20];
    EXPECT_EQ(data->ReadData(0, 20, back), 20u);
    EXPECT_EQ(std::string(back, 20), "0123456789ABCDEFwxyz");
    data->Release();
}

TEST(SingleBlockMemoryFileData, OwnedStorageGrowsAndGapsAreZero)
{
    // Without a buffer the 4 does not count as contents, so the size starts at 0. Writing two
    // bytes at offset 8 then makes the size 10 and leaves eight zeros in front.
    SingleBlockMemoryFileData* data =
        PLIMO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 4, false);
    EXPECT_EQ(data->GetDataSize(), 0u);
    EXPECT_EQ(data->WriteData(8, 2, "hi"), 2u);
    EXPECT_EQ(data->GetDataSize(), 10u);
    char back[10];
    EXPECT_EQ(data->ReadData(0, 10, back), 10u);
    EXPECT_EQ(std::string(back, 10), std::string(8, '\0') + "hi");
    MemoryFileData* clone = data->Clone();
    EXPECT_EQ(clone->GetDataSize(), 10u);
    clone->Release();
    data->Release();

    // Ownership passed in: the buffer is freed with the contents (the leak checker sees it otherwise).
    void* owned = AllocateWithLabel(8, 16, kMemFile);
    std::memcpy(owned, "ownedbuf", 8);
    SingleBlockMemoryFileData* taken =
        PLIMO_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, owned, 8, true);
    // Offset 8 is the end of this buffer too, but storage that owns its buffer may replace it, so
    // all three bytes are taken.
    EXPECT_EQ(taken->WriteData(8, 3, "+++"), 3u) << "an owned buffer grows";
    taken->Release();
}

TEST(MemoryFile, ModesGuardReadsAndWrites)
{
    // Given no contents, the file makes its own. The two handles below share them through
    // GetContents, each with its own mode and position.
    MemoryFile writer(kMemFile, nullptr, kFileModeWrite);
    uint64_t n = 0;
    char buffer[8];
    EXPECT_TRUE(writer.Write(5, "hello", &n));
    EXPECT_EQ(writer.Position(), 5u);
    EXPECT_FALSE(writer.Read(5, buffer, &n)) << "write mode cannot read";

    MemoryFile reader(kMemFile, writer.GetContents(), kFileModeRead);
    EXPECT_EQ(writer.GetContents()->GetReferenceCount(), 2);
    EXPECT_FALSE(reader.Write(1, "x", &n));
    EXPECT_FALSE(reader.SetLength(1));
    EXPECT_TRUE(reader.ReadAt(1, 3, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "ell");
    // ReadAt moves the position to the end of what it read: 1 + 3 = 4.
    EXPECT_EQ(reader.Position(), 4u);
    // Reading at the size is a success with a count of zero, so callers detect the end by the
    // count and not by the result.
    EXPECT_TRUE(reader.ReadAt(5, 3, buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(reader.Position(), 4u) << "a read at the size leaves the position";

    MemoryFile appender(kMemFile, writer.GetContents(), kFileModeAppend);
    EXPECT_FALSE(appender.Read(1, buffer, &n));
    EXPECT_TRUE(appender.Close());
    // A second close is harmless. After it the handle reports size 0, though the shared contents
    // still hold five bytes.
    EXPECT_TRUE(appender.Close());
    EXPECT_FALSE(appender.IsOpen());
    EXPECT_FALSE(appender.Write(1, "x", &n));
    EXPECT_EQ(appender.Size(), 0u);
}

TEST(MemoryFile, SeekFromTheEndCountsBackwards)
{
    MemoryFile file(kMemFile, nullptr, kFileModeReadWrite);
    uint64_t n = 0;
    file.Write(100, std::string(100, 'x').data(), &n);
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        bool ok;
        uint64_t position;
    };
    // The rows run in order on one file and the position carries over, so a refused seek must show
    // the position of the row before. Offsets from the end are subtracted: 5 gives 100 - 5 = 95,
    // and 101 would fall below zero. The position may equal the size but not pass it: from 90, 11
    // more would be 101 and is refused. The unknown origin 9 counts from the beginning.
    const Case cases[] = {
        {5, kFileSeekEnd, true, 95},       {0, kFileSeekEnd, true, 100},
        {101, kFileSeekBegin, false, 100}, {100, kFileSeekBegin, true, 100},
        {-10, kFileSeekCurrent, true, 90}, {11, kFileSeekCurrent, false, 90},
        {101, kFileSeekEnd, false, 90},    {7, 9, true, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok) << c.offset << " from " << c.origin;
        EXPECT_EQ(file.Position(), c.position) << c.offset << " from " << c.origin;
    }
    EXPECT_TRUE(file.SetLength(10));
    // The last row left the position at 7, which still lies within the new length of 10, so it
    // stays.
    EXPECT_EQ(file.Position(), 7u);
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_TRUE(file.Flush());
}

TEST(MemoryFile, ContentsAreSharedSafelyBetweenThreads)
{
    MultiBlocksMemoryFileData* data = NewBlocks();
    struct Work
    {
        MemoryFileData* data;
        char fill;
    };
    auto writer = [](void* user) -> void*
    {
        Work* work = static_cast<Work*>(user);
        MemoryFile file(kMemFile, work->data, kFileModeReadWrite);
        std::string block(1000, work->fill);
        uint64_t n = 0;
        // Each thread fills 200 * 1000 bytes: a covers 0 to 199999 and b the 200000 after it. The
        // byte ranges do not overlap, but block 24 (196608 to 204799) takes bytes from both, and
        // both threads grow the same block table and size.
        for (int i = 0; i < 200; ++i)
            file.WriteAt(static_cast<uint64_t>((work->fill - 'a') * 200000 + i * 1000), block.size(),
                         block.data(), &n);
        return nullptr;
    };
    Work a{data, 'a'};
    Work b{data, 'b'};
    Thread first, second;
    first.Run(writer, &a);
    second.Run(writer, &b);
    // Both Work objects live on this stack frame and the checks below read the shared contents, so
    // the threads have to finish first.
    first.WaitForExit(false);
    second.WaitForExit(false);
    EXPECT_EQ(data->GetDataSize(), 400000u);
    std::string back(400000, '\0');
    EXPECT_EQ(data->ReadData(0, back.size(), back.data()), back.size());
    EXPECT_EQ(back, std::string(200000, 'a') + std::string(200000, 'b'));
    // Each thread's MemoryFile gave its reference back when the thread function returned, which
    // leaves only the one from NewBlocks.
    EXPECT_EQ(data->GetReferenceCount(), 1);
    data->Release();
}

TEST(CreateFileOverMemory, ReadsTheCallersBufferThroughAnAccessor)
{
    char bytes[] = "memory backed";
    // The length 13 leaves out the terminator. The final false keeps ownership with the caller, as
    // the bytes are a local array.
    FilePathRecord record = CreateFileOverMemory(kMemFile, kFileModeRead, bytes, 13, false);
    // No file system and no path stand behind this record; the accessor reaches the memory through
    // the adapter in accessorHandler.
    EXPECT_EQ(record.handler, nullptr);
    EXPECT_STREQ(record.path, "");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(record, kFileModeRead));
    EXPECT_EQ(accessor.Size(), 13u);
    char buffer[16];
    uint64_t n = 0;
    EXPECT_TRUE(accessor.ReadAt(7, 6, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "backed");
    // Goes back to the start so that the sequential read does not depend on where ReadAt left the
    // position.
    EXPECT_TRUE(accessor.Seek(0, kFileSeekBegin));
    EXPECT_TRUE(accessor.Read(6, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "memory");
    EXPECT_FALSE(accessor.Write(1, "x", &n));
    // Closing frees the file and its adapter; later calls find nothing bound.
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(accessor.GetRecord().accessorHandler, nullptr);
    EXPECT_FALSE(accessor.Read(1, buffer, &n));

    char target[8] = {};
    FilePathRecord writable = CreateFileOverMemory(kMemFile, kFileModeWrite, target, 8, false);
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(writable, kFileModeWrite));
    // The write succeeds although only eight of the ten bytes fit, so a caller has to compare the
    // count to notice the cut.
    EXPECT_TRUE(writer.Write(10, "0123456789", &n));
    EXPECT_EQ(n, 8u) << "cut at the end of the caller's buffer";
    EXPECT_EQ(std::string(target, 8), "01234567");
    // Destroyed without an explicit close: the destructor closes it.
}
