/*
 * Writes archives in memory with the archive writer, or builds them byte by byte, and checks what
 * the storage reader makes of them. A good header read leaves the archive open, so a test then
 * reads the tables and the stream, calls CloseFile for that open and drops its reference through
 * ReaderRef. A refused header leaves nothing open. Blocks are decoded on demand into a cache that
 * lives as long as the archive has users, and several tests count decodes and cache entries. The
 * concurrent ones let threads share a single reader.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"
#include "Runtime/FileSystem/Tests/ArchiveTestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Gives back one reference at the end of the scope, also when an assertion returns early. It does
// not close the archive; tests do that themselves. Copying is disabled because two copies would
// release the same reference twice.
struct ReaderRef
{
    explicit ReaderRef(ArchiveStorageReader* r = nullptr) : reader(r) {}
    ~ReaderRef()
    {
        if (reader != nullptr)
            reader->Release();
    }
    ReaderRef(const ReaderRef&) = delete;
    ReaderRef& operator=(const ReaderRef&) = delete;
    ArchiveStorageReader* operator->() const { return reader; }
    ArchiveStorageReader* reader;
};

// A reader over bytes in memory; the header read leaves the archive open for reading.
ArchiveStorageReader* OpenBytes(const uint8_t* bytes, size_t size, int* result)
{
    // The reader is returned even when the header is refused, so the caller can look at its state
    // and must release it in both cases.
    ArchiveStorageReader* reader = ArchiveStorageReader::Create();
    *result = reader->ReadHeader(PLIMO_NEW(ArchiveMemorySource, kMemFile)(bytes, size), "test.plimo3d");
    return reader;
}

ArchiveStorageReader* OpenBytes(const std::vector<uint8_t>& bytes, int* result)
{
    return OpenBytes(bytes.data(), bytes.size(), result);
}

std::vector<uint8_t> Write(const std::vector<archivewriter::File>& files, const archivewriter::Options& options)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // A fatal assertion cannot be used in a function that returns a value, so a failed write is
    // recorded and the test goes on with whatever bytes there are.
    EXPECT_TRUE(archivewriter::WriteArchive(files, options, bytes, &error)) << error;
    return bytes;
}

// The archive's uncompressed stream is the files' data back to back in packing order, so this is
// what a read at any stream position is compared with.
std::vector<uint8_t> Concatenated(const std::vector<archivewriter::File>& files)
{
    std::vector<uint8_t> stream;
    for (const archivewriter::File& file : files)
        stream.insert(stream.end(), file.data.begin(), file.data.end());
    return stream;
}

// Three threads read random ranges of the archive's stream at once, optionally each opening the archive
// around every read; answers the reads that failed or gave other bytes.
int CountBadConcurrentReads(ArchiveStorageReader& reader, const std::vector<uint8_t>& stream, size_t maxReadSize,
                            int readsPerThread, bool openAroundEachRead)
{
    std::atomic<int> mismatches(0);
    auto work = [&](uint32_t seed)
    {
        // Fixed seeds give each thread the same ranges on each run; only the interleaving changes.
        std::mt19937 random(seed);
        std::vector<uint8_t> buffer(maxReadSize);
        for (int i = 0; i < readsPerThread; ++i)
        {
            // The position stays below the stream's end, because a read starting at the end fails
            // by design. The size runs from 1 to maxReadSize and may reach past the end.
            const uint64_t position = random() % stream.size();
            const uint64_t size = 1 + random() % buffer.size();
            uint64_t got = 0;
            const bool opened = !openAroundEachRead || reader.OpenFile();
            // A read over the end has to return just what is left: with 100 bytes in the stream,
            // 30 asked for at position 90 must give 10.
            if (!opened || !reader.Read(position, size, buffer.data(), &got) ||
                got != std::min<uint64_t>(size, stream.size() - position) ||
                !std::equal(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got),
                            stream.begin() + static_cast<ptrdiff_t>(position)))
                mismatches.fetch_add(1);
            if (openAroundEachRead)
                reader.CloseFile();
        }
    };
    std::thread a(work, 1), b(work, 2), c(work, 3);
    a.join();
    b.join();
    c.join();
    return mismatches.load();
}

// On success the result is cut to the count the reader reported, and got starts at a nonzero value
// so that a count never set shows up as a wrong length. On failure the vector keeps the requested
// size, so check ok before using it.
std::vector<uint8_t> ReadRange(ArchiveStorageReader* reader, uint64_t position, uint64_t size, bool* ok)
{
    std::vector<uint8_t> out(size);
    uint64_t got = 0xDEAD;
    *ok = reader->Read(position, size, out.data(), &got);
    if (*ok)
        out.resize(got);
    return out;
}

// Answers a pointer into the reader's own directory, or null for an unknown path, so it must not
// outlive the reader.
const ArchiveDirectoryEntry* FindEntry(ArchiveStorageReader* reader, const char* path)
{
    for (const ArchiveDirectoryEntry& entry : reader->GetDirectory())
    {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

// Every file of the archive, read whole and in odd pieces, equals what was packed.
void ExpectFilesReadBack(ArchiveStorageReader* reader, const std::vector<archivewriter::File>& files,
                         const std::string& label)
{
    // Needs an open archive whose directory is already known; for legacy web archives that means
    // calling LoadDirectory first. A fatal failure here leaves only this helper, not the test that
    // called it.
    ASSERT_TRUE(reader->IsDirectoryReady()) << label;
    ASSERT_EQ(reader->GetDirectory().size(), files.size()) << label;
    for (const archivewriter::File& file : files)
    {
        const ArchiveDirectoryEntry* entry = FindEntry(reader, file.path.c_str());
        ASSERT_NE(entry, nullptr) << label << " " << file.path;
        EXPECT_EQ(entry->size, file.data.size()) << label;
        // An empty file has no bytes to compare; its size was checked just above.
        if (file.data.empty())
            continue;
        bool ok = false;
        EXPECT_EQ(ReadRange(reader, entry->offset, entry->size, &ok), file.data) << label << " " << file.path;
        EXPECT_TRUE(ok);
        // Odd-sized pieces from the end towards the start cross block and window edges out of order.
        const uint64_t piece = 7919;
        // For a file of 20000 bytes the pieces are 12081 to 20000, 4162 to 12081 and 0 to 4162.
        // Each start becomes the next end, so the pieces meet without a gap and the loop stops at
        // 0.
        for (uint64_t end = entry->size; end > 0;)
        {
            const uint64_t start = end > piece ? end - piece : 0;
            const std::vector<uint8_t> part = ReadRange(reader, entry->offset + start, end - start, &ok);
            ASSERT_TRUE(ok) << label;
            ASSERT_TRUE(
                std::equal(part.begin(), part.end(), file.data.begin() + static_cast<ptrdiff_t>(start)))
                << label << " " << file.path << " at " << start;
            end = start;
        }
    }
}

// Takes a copy, so the caller's files keep their flags. Folder entries stay in the list; only the
// flags are cleared.
std::vector<archivewriter::File> WithoutFolders(std::vector<archivewriter::File> files)
{
    // Legacy directories carry no flags of their own; flags follow from the names.
    for (archivewriter::File& file : files)
        file.flags = 0;
    return files;
}
} // namespace

TEST(ArchiveStorageReader, EveryLayoutAndCodecReadsBackByteExact)
{
    const std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    // One row is one archive. In the row with a block size of 0 the whole stream becomes a single
    // block.
    struct Case
    {
        const char* name;
        archivewriter::Layout layout;
        archivewriter::Codec codec;
        bool streamed;
        archivewriter::Codec info;
        bool atEnd;
        bool fixed36;
        uint32_t blockSize;
        uint32_t version;
    };
    const Case cases[] = {
        {"stored", archivewriter::kLayoutFS, archivewriter::kCodecNone, false, archivewriter::kCodecNone, false, false, 65536, 6},
        {"lz4", archivewriter::kLayoutFS, archivewriter::kCodecLZ4, false, archivewriter::kCodecLZ4, false, false, 65536, 6},
        {"lz4hc at end", archivewriter::kLayoutFS, archivewriter::kCodecLZ4HC, false, archivewriter::kCodecLZ4HC, true, false, 100000, 6},
        {"lzma blocks", archivewriter::kLayoutFS, archivewriter::kCodecLZMA, false, archivewriter::kCodecLZMA, false, false, 131072, 6},
        {"lzma streamed one block", archivewriter::kLayoutFS, archivewriter::kCodecLZMA, true, archivewriter::kCodecNone, false, false, 0, 6},
        {"lzma streamed blocks", archivewriter::kLayoutFS, archivewriter::kCodecLZMA, true, archivewriter::kCodecLZMA, true, true, 200000, 6},
        {"stored streamed", archivewriter::kLayoutFS, archivewriter::kCodecNone, true, archivewriter::kCodecLZ4, false, true, 90000, 6},
        {"version 0", archivewriter::kLayoutFS, archivewriter::kCodecLZ4, false, archivewriter::kCodecNone, false, false, 65536, 0},
        {"old name", archivewriter::kLayoutWebCurrent, archivewriter::kCodecLZ4, false, archivewriter::kCodecLZ4, false, false, 65536, 6},
        {"indexed lz4", archivewriter::kLayoutIndexed, archivewriter::kCodecLZ4, false, archivewriter::kCodecNone, false, false, 65536, 5},
        {"indexed lzma streamed", archivewriter::kLayoutIndexed, archivewriter::kCodecLZMA, true, archivewriter::kCodecNone, false, false, 250000, 5},
    };
    for (const Case& c : cases)
    {
        archivewriter::Options options;
        options.layout = c.layout;
        options.blockCodec = c.codec;
        options.streamed = c.streamed;
        options.blocksInfoCodec = c.info;
        options.blocksInfoAtEnd = c.atEnd;
        options.fixedHeader36 = c.fixed36;
        options.blockSize = c.blockSize;
        options.formatVersion = c.version;
        const std::vector<uint8_t> bytes = Write(files, options);
        int result = -5;
        ReaderRef reader(OpenBytes(bytes, &result));
        ASSERT_EQ(result, kArchiveHeaderOk) << c.name;
        // Guards against a row that passes because everything was stored: at least one block must
        // really carry the codec asked for. One is enough, and the other layouts are not checked
        // this way.
        if (c.codec != archivewriter::kCodecNone && c.layout == archivewriter::kLayoutFS)
        {
            bool compressedBlock = false;
            for (const ArchiveStorageBlock& block : reader->GetBlocks())
                compressedBlock |= block.CompressionType() == static_cast<int>(c.codec);
            EXPECT_TRUE(compressedBlock) << c.name;
        }
        ExpectFilesReadBack(reader.reader, files, c.name);
        reader->CloseFile();
    }
}

TEST(ArchiveStorageReader, LegacyStreamedArchivesFindTheirDirectory)
{
    const std::vector<archivewriter::File> files = WithoutFolders(MakeArchiveTestFiles());
    for (archivewriter::Layout layout : {archivewriter::kLayoutWebLegacy, archivewriter::kLayoutRaw})
    {
        for (uint32_t version : {1u, 2u, 3u, 4u, 5u})
        {
            archivewriter::Options options;
            options.layout = layout;
            options.formatVersion = version;
            // Versions 2 and 4 are written with the LZMA end mark and the odd ones without it, so
            // the reader meets both forms.
            options.lzmaEndMark = version % 2 == 0;
            const std::string label = (layout == archivewriter::kLayoutRaw ? "raw v" : "web v") + std::to_string(version);
            const std::vector<uint8_t> bytes = Write(files, options);
            int result = -5;
            ReaderRef reader(OpenBytes(bytes, &result));
            ASSERT_EQ(result, kArchiveHeaderOk) << label;
            ASSERT_EQ(reader->GetBlocks().size(), 1u);
            // The low bits hold the codec, where 1 is LZMA: 0x41 for the compressed web layout is
            // 0x40 plus that 1, and the raw layout has 0x40 alone.
            EXPECT_EQ(reader->GetBlocks()[0].flags, layout == archivewriter::kLayoutRaw ? 0x40 : 0x41) << label;
            // In both layouts the directory sits at the start of the data stream. Raw data is
            // stored, so the header read already finds it; web data must be decoded first, which
            // LoadDirectory does. Calling LoadDirectory on a directory that is ready still answers
            // true.
            EXPECT_EQ(reader->IsDirectoryReady(), layout == archivewriter::kLayoutRaw) << label;
            EXPECT_TRUE(reader->LoadDirectory()) << label;
            ExpectFilesReadBack(reader.reader, files, label);
            // These flags are not in the archive but worked out from the names: no extension gives
            // the serialized file flag, .resource gives none.
            EXPECT_EQ(FindEntry(reader.reader, "level0")->flags, kArchiveEntrySerializedFile);
            EXPECT_EQ(FindEntry(reader.reader, "empty.resource")->flags, 0u);
            reader->CloseFile();
        }
    }
}

TEST(ArchiveStorageReader, LegacyDirectoryIsFoundFromReadsInPieces)
{
    const std::vector<archivewriter::File> files = WithoutFolders(MakeArchiveTestFiles());
    archivewriter::Options options;
    options.layout = archivewriter::kLayoutWebLegacy;
    options.formatVersion = 3;
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    // The directory is 4 + names + 8 per entry; read it 10 bytes at a time.
    uint8_t piece[10];
    uint64_t position = 0;
    // An entry such as level0 takes 6 + 1 + 8 = 15 bytes, more than one read, so the reader has to
    // carry a partly seen entry from read to read. The limit of 1000 ends the loop if the
    // directory is never recognised.
    while (!reader->IsDirectoryReady() && position < 1000)
    {
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(position, sizeof(piece), piece, &got));
        position += got;
    }
    EXPECT_TRUE(reader->IsDirectoryReady());
    EXPECT_EQ(reader->GetDirectory().size(), files.size());
    reader->CloseFile();
}

TEST(ArchiveStorageReader, HeaderLengthAndPositionsFollowTheFlags)
{
    std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    archivewriter::Options options;
    // The header is 34 fixed bytes plus the lengths of the two version strings, here 34 + 5 + 10 =
    // 49. The 34 are 8 for the signature with its NUL, 4 for the format version, 2 for the NULs of
    // the strings, 8 for the archive size and 12 for two table sizes and the flags.
    options.engineVersion = "5.0.0f1abc"; // ten characters
    options.blocksInfoCodec = archivewriter::kCodecLZ4HC;
    for (bool atEnd : {false, true})
    {
        options.blocksInfoAtEnd = atEnd;
        const std::vector<uint8_t> bytes = Write(files, options);
        int result = -5;
        ReaderRef reader(OpenBytes(bytes, &result));
        ASSERT_EQ(result, kArchiveHeaderOk);
        const ArchiveHeader& header = reader->GetHeader();
        // 0x40 says that the tables include a directory, 3 is the LZ4HC code for the tables, and
        // 0x80 puts them at the end of the file: 0x43 or 0xC3.
        EXPECT_EQ(header.flags, atEnd ? 0xC3u : 0x43u);
        EXPECT_EQ(header.archiveSize, bytes.size());
        EXPECT_EQ(header.playerVersion, core::string("5.x.x"));
        // With the tables at the end, the data starts right after the header. Otherwise the
        // compressed tables lie in between and push it back by their stored size.
        EXPECT_EQ(reader->GetDataPosition(), atEnd ? 49u : 49u + header.blocksInfoCompressedSize);
        reader->CloseFile();
    }
}

namespace
{
// Hand-made big-endian bytes.
struct Bytes
{
    // Appends the terminating NUL as well, whereas raw below copies exactly n bytes, which lets a
    // case leave a string unterminated. The appenders return the object, so a whole header can be
    // written as one chain.
    Bytes& str(const char* s)
    {
        data.insert(data.end(), s, s + strlen(s) + 1);
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& u32(uint32_t v)
    {
        // The highest byte goes first: 0x01020304 becomes 01 02 03 04.
        for (int s = 24; s >= 0; s -= 8)
            data.push_back(static_cast<uint8_t>(v >> s));
        return *this;
    }
    Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v >> 32)).u32(static_cast<uint32_t>(v)); }
    Bytes& raw(const char* s, size_t n)
    {
        data.insert(data.end(), s, s + n);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    std::vector<uint8_t> data;
};

// A stored "PlimoFS" archive with one block and the given entries; L = 34 + 5 + 1 = 40.
std::vector<uint8_t> HandMadeFS(uint32_t version, uint32_t flags, const char* content)
{
    const uint32_t n = static_cast<uint32_t>(strlen(content));
    Bytes info;
    // After 16 zero bytes come the block count and one 10-byte block record: uncompressed size,
    // compressed size and 16 bits of flags. The two sizes are equal because the block is stored.
    info.zeros(16).u32(1).u32(n).u32(n).u16(0);
    // With the directory flag the content needs at least 3 characters, as the first entry takes 3
    // and the second n - 3. For "abcdefgh" they are abc at 0 and dir/rest at 3 with 5 bytes.
    if (flags & 0x40)
        info.u32(2).u64(0).u64(3).u32(4).str("abc").u64(3).u64(n - 3).u32(0).str("dir/rest");
    Bytes b;
    b.str("PlimoFS").u32(version).str("5.x.x").str("1");
    // For 8 characters and a directory this is 40 + 87 + 8 = 135. Several tests below patch bytes
    // by offsets counted from this layout, so a change here moves them all.
    const uint64_t total = 40 + info.data.size() + n;
    b.u64(total)
        .u32(static_cast<uint32_t>(info.data.size()))
        .u32(static_cast<uint32_t>(info.data.size()))
        .u32(flags);
    b.data.insert(b.data.end(), info.data.begin(), info.data.end());
    b.raw(content, n);
    return b.data;
}
} // namespace

TEST(ArchiveStorageReader, HandMadeCurrentLayoutAndItsVersions)
{
    // Versions 0 to 6 must read alike, and 7 is the first one refused.
    for (uint32_t version = 0; version <= 7; ++version)
    {
        LogCapture log;
        int result = -5;
        const std::vector<uint8_t> bytes = HandMadeFS(version, 0x40, "abcdefgh");
        ReaderRef reader(OpenBytes(bytes, &result));
        if (version == 7)
        {
            EXPECT_EQ(result, kArchiveHeaderUnsupported);
            EXPECT_TRUE(log.Contains("Unable to read header from archive file: test.plimo3d", kLogModeError));
            continue;
        }
        ASSERT_EQ(result, kArchiveHeaderOk) << version;
        // The content is 8 bytes long and comes last, so the data starts 8 bytes before the end.
        EXPECT_EQ(reader->GetDataPosition(), bytes.size() - 8);
        ASSERT_EQ(reader->GetDirectory().size(), 2u);
        EXPECT_EQ(reader->GetDirectory()[1].path, core::string("dir/rest"));
        bool ok = false;
        // The stream holds 8 bytes, so 100 asked for at position 3 gives the last 5.
        EXPECT_EQ(ReadRange(reader.reader, 3, 100, &ok), std::vector<uint8_t>({'d', 'e', 'f', 'g', 'h'}));
        EXPECT_TRUE(log.Entries().empty());
        reader->CloseFile();
    }

    // Without the directory flag: blocks, but no files.
    int result = -5;
    ReaderRef bare(OpenBytes(HandMadeFS(6, 0, "xyz"), &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    EXPECT_EQ(bare->GetBlocks().size(), 1u);
    EXPECT_TRUE(bare->GetDirectory().empty());
    // Ready means that there is nothing left to look for, not that there are files: without the
    // directory flag the list is empty and final.
    EXPECT_TRUE(bare->IsDirectoryReady());
    bare->CloseFile();
}

TEST(ArchiveStorageReader, EmptyTableIsValid)
{
    Bytes info;
    // 16 + 4 + 4 = 24 bytes, the table size written twice in the header below. The archive size
    // there is 0, which is accepted while the tables follow the header.
    info.zeros(16).u32(0).u32(0);
    Bytes b;
    b.str("PlimoFS").u32(6).str("5.x.x").str("1").u64(0).u32(24).u32(24).u32(0x40);
    b.data.insert(b.data.end(), info.data.begin(), info.data.end());
    int result = -5;
    ReaderRef reader(OpenBytes(b.data, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    EXPECT_TRUE(reader->GetBlocks().empty());
    EXPECT_TRUE(reader->GetDirectory().empty());
    uint8_t byte;
    uint64_t got = 0;
    // In an empty stream position 0 is already the end, so even this read fails.
    EXPECT_FALSE(reader->Read(0, 1, &byte, &got));
    reader->CloseFile();
}

TEST(ArchiveStorageReader, HandMadeLegacyBytes)
{
    // "PlimoRaw" version 3: the directory at the data position, offsets counting from it.
    Bytes raw;
    raw.str("PlimoRaw").u32(3).str("5.x.x").str("1").u32(0);
    // The header size is not known until the fields after it are written, so its place is
    // remembered and filled in further down.
    const size_t headerSizeAt = raw.data.size();
    raw.u32(0).u32(1).u32(1);
    Bytes stream;
    stream.u32(4).str("CAB-1a2b").u32(0).u32(0).str("a.assets").u32(0).u32(0).str("b.resource").u32(0).u32(0);
    stream.str("c.Assets").u32(0).u32(0);
    // The 4 extra bytes are the DATA tail, which is appended after the directory but belongs to
    // the same stream.
    const uint32_t streamSize = static_cast<uint32_t>(stream.data.size() + 4);
    raw.u32(streamSize).u32(streamSize).u32(0).u32(0);
    const uint32_t headerSize = static_cast<uint32_t>(raw.data.size());
    for (int i = 0; i < 4; ++i)
        raw.data[headerSizeAt + i] = static_cast<uint8_t>(headerSize >> (24 - 8 * i));
    raw.data.insert(raw.data.end(), stream.data.begin(), stream.data.end());
    raw.raw("DATA", 4);

    int result = -5;
    ReaderRef reader(OpenBytes(raw.data, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    ASSERT_EQ(reader->GetDirectory().size(), 4u);
    // CAB-1a2b has no extension and a.assets has a known one, so both get 4. The comparison is
    // case-sensitive, so c.Assets gets 0 like b.resource.
    const uint32_t expected[] = {4, 4, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reader->GetDirectory()[i].flags, expected[i]) << reader->GetDirectory()[i].path.c_str();
    bool ok = false;
    EXPECT_EQ(ReadRange(reader.reader, streamSize - 4, 4, &ok), std::vector<uint8_t>({'D', 'A', 'T', 'A'}));
    reader->CloseFile();

    // A leading range count above the range count is a read failure.
    std::vector<uint8_t> bad = raw.data;
    // Four bytes after the header size comes the leading count, and offset 7 is its lowest byte.
    // This makes it 2 while the range count behind it is still 1.
    bad[headerSizeAt + 7] = 2;
    ReaderRef refused(OpenBytes(bad, &result));
    EXPECT_EQ(result, kArchiveHeaderReadFailure);

    // A "PlimoWeb" block of 8 stored bytes or fewer keeps them all (no size field to hide).
    Bytes web;
    web.str("PlimoWeb").u32(1).str("5.x.x").str("1").u32(0).u32(0).u32(1).u32(1).u32(8).u32(100);
    const uint32_t dataAt = static_cast<uint32_t>(web.data.size());
    // Writes the header size at offset 25: 9 bytes of signature, 4 of version, 6 and 2 for the
    // strings and 4 for the field before it.
    web.data[9 + 4 + 6 + 2 + 4 + 0] = static_cast<uint8_t>(dataAt >> 24);
    web.data[9 + 4 + 6 + 2 + 4 + 1] = static_cast<uint8_t>(dataAt >> 16);
    web.data[9 + 4 + 6 + 2 + 4 + 2] = static_cast<uint8_t>(dataAt >> 8);
    web.data[9 + 4 + 6 + 2 + 4 + 3] = static_cast<uint8_t>(dataAt);
    web.zeros(8);
    ReaderRef small(OpenBytes(web.data, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    EXPECT_EQ(small->GetBlocks()[0].compressedSize, 8u);
    small->CloseFile();
}

TEST(ArchiveStorageReader, LegacyEntryFlagsFollowTheExtension)
{
    // Only the part after the last dot of the file name counts. "dir.v2/name" has its dot in the
    // folder and so no extension, "trailing." has an empty one that is treated the same way, and
    // "x.assets.bak" ends in bak and gets 0.
    const struct
    {
        const char* name;
        uint32_t flags;
    } cases[] = {{"CAB-1a2b", 4},   {"level0", 4},      {"x.assets", 4},    {"x.sharedAssets", 4},
                 {"x.resource", 0}, {"x.Assets", 0},    {"dir.v2/name", 4}, {"a/b.assets", 4},
                 {"trailing.", 4},  {"x.assets.bak", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LegacyEntryFlagsForName(c.name), c.flags) << c.name;
}

// Refusals come in two kinds: an unsupported archive also logs an error, while a read failure only
// shows in the result.
TEST(ArchiveStorageReader, RefusedAndDamagedHeaders)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"unknown signature", Bytes().str("NotAnArchive").u32(6).data, kArchiveHeaderUnsupported});
    cases.push_back({"no NUL", Bytes().raw("PlimoFS", 7).data, kArchiveHeaderReadFailure});
    cases.push_back({"version string without NUL", Bytes().str("PlimoFS").u32(6).raw("5.x.x", 5).data,
                     kArchiveHeaderReadFailure});
    cases.push_back(
        {"indexed version 4", Bytes().str("PlimoArchive").u64(21).u32(4).data, kArchiveHeaderUnsupported});
    {
        // Blocks-info compressed size above its uncompressed size.
        std::vector<uint8_t> b = HandMadeFS(6, 0x40, "abcdefgh");
        // The table's compressed size fills bytes 28 to 31, so this raises it far above the
        // uncompressed size that follows.
        b[29] = 0xFF;
        cases.push_back({"info sizes", b, kArchiveHeaderUnsupported});
    }
    {
        std::vector<uint8_t> b = HandMadeFS(6, 0x45, "abcdefgh"); // blocks-info code 5
        cases.push_back({"info codec 5", b, kArchiveHeaderUnsupported});
    }
    {
        std::vector<uint8_t> b = HandMadeFS(6, 0xC0, "abcdefgh"); // at file end with archive size 0
        // The archive size fills bytes 20 to 27. Tables at the file's end are located through it,
        // so with 0 there is nowhere to read them from.
        for (int i = 0; i < 8; ++i)
            b[20 + i] = 0;
        cases.push_back({"info at end of empty archive", b, kArchiveHeaderReadFailure});
    }
    {
        // A block count that the record cannot hold.
        std::vector<uint8_t> b = HandMadeFS(6, 0x40, "abcdefgh");
        // The block count follows the 40-byte header and the 16 zero bytes. Setting its top byte
        // turns 1 into 0x7F000001, which must be refused before anything of that size is
        // allocated.
        b[40 + 16] = 0x7F;
        cases.push_back({"block count", b, kArchiveHeaderReadFailure});
    }
    {
        // An entry count of four billion.
        std::vector<uint8_t> b = HandMadeFS(6, 0x40, "abcdefgh");
        // The entry count comes after the block count and the one 10-byte block record, at offset
        // 70.
        const size_t at = 40 + 16 + 4 + 10;
        b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
        cases.push_back({"entry count", b, kArchiveHeaderReadFailure});
    }
    {
        // An entry past the stream.
        std::vector<uint8_t> b = HandMadeFS(6, 0x40, "abcdefgh");
        // Past the entry count and the first entry's 8-byte offset, this is the lowest byte of
        // that entry's size. It becomes 64, while the stream has only 8 bytes.
        b[40 + 16 + 4 + 10 + 4 + 8 + 7] = 0x40;
        cases.push_back({"entry size", b, kArchiveHeaderReadFailure});
    }
    {
        // A block whose stored bytes run past the file.
        std::vector<uint8_t> b = HandMadeFS(6, 0x40, "abcdefgh");
        b.resize(b.size() - 1);
        cases.push_back({"truncated data", b, kArchiveHeaderReadFailure});
    }
    for (const Case& c : cases)
    {
        LogCapture log;
        int result = -5;
        ReaderRef reader(OpenBytes(c.bytes, &result));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(log.Contains("Unable to read header from archive file: test.plimo3d", kLogModeError),
                  c.result == kArchiveHeaderUnsupported)
            << c.name;
        // A refused header leaves the archive closed, so there is no CloseFile in this loop.
        EXPECT_EQ(reader->GetOpenCount(), 0) << c.name;
    }
}

TEST(ArchiveStorageReader, EveryTruncationOfAnArchiveIsRefusedCleanly)
{
    archivewriter::Options options;
    options.blockSize = 1000;
    std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    // Each byte of the archive costs one header read below, so the files are cut down to keep the
    // loop short.
    files.resize(3);
    files[1].data.resize(3000);
    for (archivewriter::Layout layout : {archivewriter::kLayoutFS, archivewriter::kLayoutIndexed, archivewriter::kLayoutRaw})
    {
        options.layout = layout;
        options.formatVersion = layout == archivewriter::kLayoutFS ? 6 : layout == archivewriter::kLayoutIndexed ? 5 : 4;
        const std::vector<uint8_t> whole =
            Write(layout == archivewriter::kLayoutRaw ? WithoutFolders(files) : files, options);
        // The source ends at the cut, so no copy is needed (copying every prefix made the test quadratic).
        for (size_t size = 0; size < whole.size(); ++size)
        {
            int result = -5;
            ReaderRef reader(OpenBytes(whole.data(), size, &result));
            // The indexed layout's tables sit at the end, so every cut loses them.
            ASSERT_NE(result, kArchiveHeaderOk) << layout << " " << size;
        }
    }
}

TEST(ArchiveStorageReader, ReadsAcrossBlocksAndAtTheEdges)
{
    archivewriter::Options options;
    options.blockSize = 1000;
    options.blocksInfoCodec = archivewriter::kCodecNone;
    std::vector<archivewriter::File> files(1);
    files[0].path = "data";
    files[0].data = MakeArchiveTestContent(5500, 3);
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    // 5500 bytes in blocks of 1000 make five full blocks and a last one of 500.
    ASSERT_EQ(reader->GetBlocks().size(), 6u);

    // From the last byte of block 0 over blocks 1 and 2.
    bool ok = false;
    // The 1002 bytes are 1 from block 0, all 1000 of block 1 and 1 from block 2.
    const std::vector<uint8_t> span = ReadRange(reader.reader, 999, 1002, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(std::equal(span.begin(), span.end(), files[0].data.begin() + 999));

    // Past the end: what is there; at the end: a failure that leaves the count alone.
    EXPECT_EQ(ReadRange(reader.reader, 5400, 1000, &ok).size(), 100u);
    uint8_t byte;
    uint64_t got = 77;
    EXPECT_FALSE(reader->Read(5500, 1, &byte, &got));
    EXPECT_EQ(got, 77u);
    // A read of zero bytes inside the stream succeeds and sets the count to 0, unlike the failed
    // read before it.
    EXPECT_TRUE(reader->Read(10, 0, &byte, &got));
    EXPECT_EQ(got, 0u);

    // Sequential small reads decode each block once, and one reader keeps one cache entry.
    const uint64_t before = reader->GetDecodeCount();
    // These are 55 reads, none crossing a block edge. If a block were decoded again for each read,
    // the count would rise by 55 and not 6.
    for (uint64_t p = 0; p < 5500; p += 100)
        ReadRange(reader.reader, p, 100, &ok);
    EXPECT_EQ(reader->GetDecodeCount() - before, 6u);
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u);

    // Closing the last user empties the cache; reading again decodes afresh.
    reader->OpenFile();
    reader->CloseFile();
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u);
    reader->CloseFile();
    EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
    // With no open left, a read is refused. OpenFile alone brings the archive back, with no new
    // header read.
    EXPECT_FALSE(reader->Read(0, 10, &byte, &got));
    ASSERT_TRUE(reader->OpenFile());
    EXPECT_EQ(ReadRange(reader.reader, 0, 10, &ok).size(), 10u);
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u);
    reader->CloseFile();
}

TEST(ArchiveStorageReader, StoredBytesUnderACompressionCodeAreCopied)
{
    // Code 1 with compressed size equal to uncompressed size: copied, never handed to the decoder.
    archivewriter::Options options;
    options.blockCodec = archivewriter::kCodecNone;
    // Puts the LZMA code into the block flags while the bytes stay stored, so the block claims a
    // codec that its equal sizes contradict.
    options.extraBlockFlags = archivewriter::kCodecLZMA;
    options.blocksInfoCodec = archivewriter::kCodecNone;
    std::vector<archivewriter::File> files(1);
    files[0].path = "plain";
    files[0].data = MakeArchiveTestContent(3000, 4);
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    EXPECT_EQ(reader->GetBlocks()[0].CompressionType(), 1);
    ExpectFilesReadBack(reader.reader, files, "copied");
    EXPECT_EQ(reader->GetDecodeCount(), 0u);
    reader->CloseFile();
}

TEST(ArchiveStorageReader, DamagedBlocksFailTheRead)
{
    std::vector<archivewriter::File> files(1);
    files[0].path = "data";
    files[0].data = MakeArchiveTestContent(40000, 5);
    struct Case
    {
        const char* name;
        archivewriter::Codec codec;
        bool streamed;
    };
    const Case cases[] = {
        {"lz4", archivewriter::kCodecLZ4, false}, {"lzma", archivewriter::kCodecLZMA, false}, {"lzma streamed", archivewriter::kCodecLZMA, true}};
    for (const Case& c : cases)
    {
        archivewriter::Options options;
        options.blockCodec = c.codec;
        options.streamed = c.streamed;
        options.blockSize = 0;
        options.blocksInfoCodec = archivewriter::kCodecNone;
        std::vector<uint8_t> bytes = Write(files, options);
        // The block table's uncompressed size, one more than the data gives (directory entry stays valid).
        const size_t tableAt = 34 + 5 + 7 + 16 + 4;
        // Adds 1 to the lowest byte of the size. 40000 ends in 0x40, so there is no carry and the
        // table now says 40001. The offset counts a 34-byte header, version strings of 5 and 7
        // characters, 16 bytes and the block count.
        bytes[tableAt + 3] += 1;
        int result = -5;
        ReaderRef reader(OpenBytes(bytes, &result));
        // The header read does not decode the data, so the damage only shows in the first read.
        // That read fails as a whole and leaves got alone, even though 40000 good bytes could be
        // decoded.
        ASSERT_EQ(result, kArchiveHeaderOk) << c.name;
        std::vector<uint8_t> out(40001);
        uint64_t got = 123;
        EXPECT_FALSE(reader->Read(0, out.size(), out.data(), &got)) << c.name;
        EXPECT_EQ(got, 123u);
        reader->CloseFile();
    }

    // A streamed LZ4 block has no incremental decoder.
    archivewriter::Options options;
    options.blockCodec = archivewriter::kCodecLZ4;
    options.streamed = true;
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    uint8_t byte;
    uint64_t got = 0;
    EXPECT_FALSE(reader->Read(0, 1, &byte, &got));
    reader->CloseFile();
}

TEST(ArchiveStorageReader, SeveralThreadsReadTheSameArchive)
{
    const std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    for (bool streamed : {false, true})
    {
        archivewriter::Options options;
        options.blockCodec = streamed ? archivewriter::kCodecLZMA : archivewriter::kCodecLZ4;
        options.streamed = streamed;
        options.blockSize = streamed ? 200000 : 20000;
        const std::vector<uint8_t> bytes = Write(files, options);
        int result = -5;
        ReaderRef reader(OpenBytes(bytes, &result));
        ASSERT_EQ(result, kArchiveHeaderOk);
        // Reads of up to 30000 bytes over smaller LZ4 blocks make one call need several blocks,
        // while the other threads ask for blocks of their own.
        EXPECT_EQ(CountBadConcurrentReads(*reader.reader, Concatenated(files), 30000, 150, false), 0) << streamed;
        // One cache entry per reading thread is the limit, so three threads may leave at most
        // three.
        EXPECT_LE(reader->GetCacheEntryCount(), 3u);
        reader->CloseFile();
    }
}

// Each thread opens the archive around its own reads, as files opened through the file system do: a
// last close frees the cache while another thread may just have opened it again and be decoding.
TEST(ArchiveStorageReader, ClosingWhileAnotherThreadReadsKeepsItsBlock)
{
    const std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    archivewriter::Options options;
    options.blockCodec = archivewriter::kCodecLZ4;
    options.blockSize = 20000;
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    // Gives up the open left by the header read. Otherwise the count would never reach 0 between
    // the threads' own closes, and the cache would not be freed while they run.
    reader->CloseFile();
    EXPECT_EQ(CountBadConcurrentReads(*reader.reader, Concatenated(files), 4000, StressSize(10000), true), 0);
    // Each OpenFile was paired with a CloseFile, so the last thread to finish must have emptied
    // the cache.
    EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
}

TEST(ArchiveStorageReader, ThreadsAskingForOneBlockShareItsDecode)
{
    std::vector<archivewriter::File> files(1);
    files[0].path = "big";
    files[0].data = MakeArchiveTestContent(4 << 20, 8);
    archivewriter::Options options;
    options.blockCodec = archivewriter::kCodecLZMA;
    // A block size of 0 packs all 4 MiB as one LZMA block, so the two positions, 100 and 3000000,
    // need the same decode although they lie far apart.
    options.blockSize = 0;
    const std::vector<uint8_t> bytes = Write(files, options);
    int result = -5;
    ReaderRef reader(OpenBytes(bytes, &result));
    ASSERT_EQ(result, kArchiveHeaderOk);
    std::atomic<int> failures(0);
    auto work = [&](uint64_t position)
    {
        uint8_t buffer[64];
        uint64_t got = 0;
        if (!reader->Read(position, sizeof(buffer), buffer, &got) ||
            memcmp(buffer, files[0].data.data() + position, sizeof(buffer)) != 0)
            failures.fetch_add(1);
    };
    std::thread a(work, 100), b(work, 3000000);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // Both miss the cache only when they arrive at the same instant; usually the second waits.
    EXPECT_LE(reader->GetDecodeCount(), 2u);
    reader->CloseFile();
}

TEST(ArchiveStorageReader, ArchiveFilesOnDisk)
{
    const std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    char path[] = "/tmp/plimo-archive-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    // mkstemp creates the file and opens it, but only its unique name is wanted here; the writer
    // and the reader open the file by path.
    close(descriptor);
    archivewriter::Options options;
    options.blockCodec = archivewriter::kCodecLZMA;
    std::string error;
    ASSERT_TRUE(archivewriter::WriteArchiveFile(files, options, path, &error)) << error;

    ReaderRef reader(ArchiveStorageReader::Create());
    ASSERT_EQ(reader->ReadHeader(path), kArchiveHeaderOk);
    ExpectFilesReadBack(reader.reader, files, "on disk");
    reader->CloseFile();
    unlink(path);

    LogCapture log;
    ReaderRef missing(ArchiveStorageReader::Create());
    // A file that cannot be opened gives the same result as an unknown format. Only the logged
    // message tells the two apart.
    EXPECT_EQ(missing->ReadHeader("/nonexistent/data.plimo3d"), kArchiveHeaderUnsupported);
    EXPECT_TRUE(log.Contains("Unable to open archive file: /nonexistent/data.plimo3d", kLogModeError));
    EXPECT_FALSE(log.Contains("Unable to read header from archive file: /nonexistent/data.plimo3d"));
}

TEST(ArchiveStorageReader, DamagedCopiesNeverCrash)
{
    std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    files[1].data.resize(40000);
    files[5].data.resize(20000);
    // Variant 0 uses LZ4 blocks, 1 LZMA blocks, 2 streamed LZMA and 3 the legacy web layout at
    // version 4.
    for (int variant = 0; variant < 4; ++variant)
    {
        archivewriter::Options options;
        options.blockSize = 16384;
        options.blockCodec = variant == 0 ? archivewriter::kCodecLZ4 : archivewriter::kCodecLZMA;
        options.streamed = variant == 2;
        if (variant == 3)
        {
            options.layout = archivewriter::kLayoutWebLegacy;
            options.formatVersion = 4;
        }
        const std::vector<uint8_t> whole = Write(variant == 3 ? WithoutFolders(files) : files, options);
        // The variant is the seed, so a copy that fails is damaged in the same way on the next
        // run.
        std::mt19937 random(variant);
        for (int copy = 0; copy < 60; ++copy)
        {
            std::vector<uint8_t> damaged = whole;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
            {
                // Damage near the header and tables more often than in the data.
                const size_t at = random() % 2 ? random() % std::min<size_t>(damaged.size(), 400)
                                               : random() % damaged.size();
                // The value is never 0, so each change really alters its byte.
                damaged[at] ^= static_cast<uint8_t>(1 + random() % 255);
            }
            int result = -5;
            ReaderRef reader(OpenBytes(damaged, &result));
            if (result != kArchiveHeaderOk)
                continue;
            // From here on results are ignored: a damaged archive may fail a read or give wrong
            // bytes, as long as the reader gets through it.
            reader->LoadDirectory();
            std::vector<uint8_t> buffer(70000);
            for (const ArchiveDirectoryEntry& entry : reader->GetDirectory())
            {
                uint64_t got = 0;
                // A damaged entry can claim any size, so the request is capped by the buffer.
                const uint64_t size = std::min<uint64_t>(entry.size, buffer.size());
                if (size > 0)
                    reader->Read(entry.offset, size, buffer.data(), &got);
            }
            reader->CloseFile();
        }
    }
}
