/*
 * Packs a list of files into one archive held in memory, and can then write it to disk.
 * WriteArchive picks one of three writers by layout; each joins the file contents into a single
 * stream and notes where every file starts. The current and indexed writers cut that stream into
 * blocks through PackBlocks, while the legacy one treats it as a single piece. Header numbers are
 * big-endian, and a size or position known only later is first written as zero and then patched in
 * place, so its offset has to be remembered before anything follows it.
 */
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace archivewriter
{
namespace
{
// The LZMA encoder gets its memory through this pair; the first argument goes unused because
// malloc needs no state.
void* EncoderAlloc(void*, size_t size)
{
    return malloc(size);
}
// The encoder may pass null here, which free accepts.
void EncoderFree(void*, void* address)
{
    free(address);
}
ISzAlloc g_EncoderAllocator = {&EncoderAlloc, &EncoderFree};

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// The shift has to be signed: it ends the loop by going from 0 to -8.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
// High half first, so that the eight bytes stay big-endian as a whole.
void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    PutU32(out, static_cast<uint32_t>(v >> 32));
    PutU32(out, static_cast<uint32_t>(v));
}
// No length is stored: the closing zero alone ends the string, so the text itself must not hold
// one.
void PutString(std::vector<uint8_t>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
// Overwrites eight bytes already in place and never grows the vector, so the caller must have put
// a placeholder at this offset.
void SetU64(std::vector<uint8_t>& out, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, const char* message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// One row of the block table. The low six bits of flags hold the codec and 0x40 marks a streamed
// block; for a stored block both sizes are equal.
struct Block
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

// The stream, its directory and its blocks.
struct Packed
{
    std::vector<uint8_t> stream;
    // The stored blocks back to back without padding, so only the sizes in the block table tell
    // where each one starts.
    std::vector<uint8_t> data;
    std::vector<Block> blocks;
};

// Cuts the stream into blocks and appends their stored bytes and table rows to packed. Callers
// pass packed.stream itself as the stream, so this function must leave that member alone while it
// runs.
bool PackBlocks(const std::vector<uint8_t>& stream, const Options& options, Packed& packed,
                std::string* error)
{
    // The step must not be zero. An empty stream gets a step of 1, but the loop below then makes
    // no block at all.
    const size_t blockSize =
        options.blockSize == 0 ? (stream.empty() ? 1 : stream.size()) : options.blockSize;
    for (size_t start = 0; start < stream.size(); start += blockSize)
    {
        // The last block takes what is left: 300000 bytes at 131072 a block give 131072, 131072
        // and 37856.
        const size_t length = stream.size() - start < blockSize ? stream.size() - start : blockSize;
        std::vector<uint8_t> compressed;
        uint16_t code = static_cast<uint16_t>(options.blockCodec);
        if (code != kCodecNone &&
            !CompressBuffer(options.blockCodec, stream.data() + start, length, options, compressed))
            return Fail(error, "block compression failed");
        // A block of 100 bytes that compresses to 104 is stored plain. Streamed blocks are exempt
        // and keep their codec even when they grow.
        const bool keepStored = code == kCodecNone || (!options.keepIncompressibleBlocks &&
                                                       compressed.size() >= length && !options.streamed);
        if (keepStored)
        {
            // The code goes into this block's flags, so it has to change together with the bytes;
            // one archive may mix stored and compressed blocks.
            code = kCodecNone;
            compressed.assign(stream.begin() + static_cast<ptrdiff_t>(start),
                              stream.begin() + static_cast<ptrdiff_t>(start + length));
        }
        Block block;
        block.uncompressedSize = static_cast<uint32_t>(length);
        block.compressedSize = static_cast<uint32_t>(compressed.size());
        // A streamed LZMA block gets 0x41. The extra bits are ORed in, so they can set flags but
        // not clear them.
        block.flags = static_cast<uint16_t>(code | (options.streamed ? 0x40 : 0) | options.extraBlockFlags);
        packed.blocks.push_back(block);
        PutBytes(packed.data, compressed);
    }
    return true;
}

// Appends one offset per file, so offsets must come in empty to stay parallel to files. With base
// 100 and files of 10 and 20 bytes the offsets are 100 and 110.
std::vector<uint8_t> Concatenate(const std::vector<File>& files, std::vector<uint64_t>& offsets,
                                 uint64_t base)
{
    std::vector<uint8_t> stream;
    for (const File& file : files)
    {
        offsets.push_back(base + stream.size());
        stream.insert(stream.end(), file.data.begin(), file.data.end());
    }
    return stream;
}

// Offsets count within the uncompressed stream, not within the archive, so block compression does
// not change them.
void PutDirectory(std::vector<uint8_t>& out, const std::vector<File>& files,
                  const std::vector<uint64_t>& offsets)
{
    PutU32(out, static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
    {
        PutU64(out, offsets[i]);
        PutU64(out, files[i].data.size());
        PutU32(out, files[i].flags);
        PutString(out, files[i].path);
    }
}

// Copied as it stands wherever a layout has this field; nothing here is computed from the file
// contents.
const uint8_t kHash[16] = {0x50, 0x6c, 0x69, 0x6d, 0x6f, 0x46, 0x53, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};

// The blocks-info record is built and compressed before the header, because the header states both
// its stored and its plain size.
bool WriteCurrent(const std::vector<File>& files, const Options& options, std::vector<uint8_t>& out,
                  std::string* error)
{
    std::vector<uint64_t> offsets;
    Packed packed;
    packed.stream = Concatenate(files, offsets, 0);
    if (!PackBlocks(packed.stream, options, packed, error))
        return false;

    // Holds 20 bytes, then 10 for each block, then the directory if wanted; a single block
    // therefore puts the directory at byte 30.
    std::vector<uint8_t> info(kHash, kHash + 16);
    PutU32(info, static_cast<uint32_t>(packed.blocks.size()));
    for (const Block& block : packed.blocks)
    {
        PutU32(info, block.uncompressedSize);
        PutU32(info, block.compressedSize);
        PutU16(info, block.flags);
    }
    if (options.directoryInBlocksInfo)
        PutDirectory(info, files, offsets);
    std::vector<uint8_t> storedInfo = info;
    uint32_t infoCode = options.blocksInfoCodec;
    if (infoCode != kCodecNone)
    {
        if (!CompressBuffer(options.blocksInfoCodec, info.data(), info.size(), options, storedInfo))
            return Fail(error, "blocks-info compression failed");
        if (storedInfo.size() > info.size())
        {
            // The reader refuses a compressed record larger than its plain form.
            storedInfo = info;
            // The header flags take the codec from infoCode, so it must follow the return to plain
            // bytes.
            infoCode = kCodecNone;
        }
    }

    const bool web = options.layout == kLayoutWebCurrent;
    // The codec sits in the low bits: LZ4 with the directory inside gives 0x42, and the web layout
    // makes that 0x142.
    uint32_t flags = infoCode | (options.directoryInBlocksInfo ? 0x40 : 0) |
                     (options.blocksInfoAtEnd ? 0x80 : 0) | (options.fixedHeader36 || web ? 0x100 : 0);
    out.clear();
    PutString(out, web ? "PlimoWeb" : "PlimoFS");
    PutU32(out, web ? 6 : options.formatVersion);
    PutString(out, options.playerVersion);
    PutString(out, options.engineVersion);
    const size_t archiveSizeAt = out.size();
    PutU64(out, 0);
    PutU32(out, static_cast<uint32_t>(storedInfo.size()));
    PutU32(out, static_cast<uint32_t>(info.size()));
    PutU32(out, flags);
    // The header length counts a 7-character signature, whatever was written.
    size_t headerLength = 7 + 27 + options.playerVersion.size() + options.engineVersion.size();
    // The 27 is the signature's zero, 4 bytes of version, two more string ends and 20 bytes of
    // sizes and flags. "PlimoWeb" is one character longer than the 7 counted, so it needs these
    // two extra bytes to fit.
    if (flags & 0x100)
        headerLength += 2;
    if (headerLength < out.size())
        return Fail(error, "this layout needs the 36-byte header flag");
    // Fills up to the stated length with zeros: two bytes after "PlimoFS" in the 36-byte form, one
    // after "PlimoWeb".
    out.resize(headerLength, 0);
    if (!options.blocksInfoAtEnd)
        PutBytes(out, storedInfo);
    PutBytes(out, packed.data);
    if (options.blocksInfoAtEnd)
        PutBytes(out, storedInfo);
    // Patched last, since the total covers the blocks info on whichever side of the data it went.
    SetU64(out, archiveSizeAt, out.size());
    return true;
}

// Writes the whole stream as one piece, LZMA for the web layout and plain for raw. The block size,
// block codec and per-file flags play no part here.
bool WriteLegacy(const std::vector<File>& files, const Options& options, std::vector<uint8_t>& out,
                 std::string* error)
{
    const bool compressed = options.layout == kLayoutWebLegacy;
    // The stream starts with the directory; entry offsets count from the stream's start.
    size_t directorySize = 4;
    // Each entry is the path, its zero and two 32-bit numbers. The total must be known before the
    // offsets are: one file named "a" gives 4 + 1 + 1 + 8, so its data starts at 14.
    for (const File& file : files)
        directorySize += file.path.size() + 1 + 8;
    std::vector<uint64_t> offsets;
    std::vector<uint8_t> body = Concatenate(files, offsets, directorySize);
    std::vector<uint8_t> stream;
    PutU32(stream, static_cast<uint32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
    {
        PutString(stream, files[i].path);
        PutU32(stream, static_cast<uint32_t>(offsets[i]));
        PutU32(stream, static_cast<uint32_t>(files[i].data.size()));
    }
    PutBytes(stream, body);

    std::vector<uint8_t> data;
    if (compressed)
    {
        std::vector<uint8_t> lzma;
        if (!CompressBuffer(kCodecLZMA, stream.data(), stream.size(), options, lzma))
            return Fail(error, "LZMA compression failed");
        // The common LZMA header: properties, 8-byte little-endian size, stream.
        data.assign(lzma.begin(), lzma.begin() + 5);
        // Little-endian, unlike the archive's own numbers: 300 becomes 2C 01 and six zeros. It
        // goes between the 5 property bytes and the stream that CompressBuffer returns joined.
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(stream.size()) >> (8 * i)));
        data.insert(data.end(), lzma.begin() + 5, lzma.end());
    }
    else
    {
        data = stream;
    }

    out.clear();
    PutString(out, compressed ? "PlimoWeb" : "PlimoRaw");
    const uint32_t version = options.formatVersion;
    PutU32(out, version);
    PutString(out, options.playerVersion);
    PutString(out, options.engineVersion);
    if (version >= 4)
    {
        out.insert(out.end(), kHash, kHash + 16);
        PutU32(out, 0x12345678);
    }
    PutU32(out, 0);
    const size_t headerSizeAt = out.size();
    PutU32(out, 0);
    PutU32(out, 1); // leading range count
    PutU32(out, 1); // range count
    // Stored size first, then unpacked size; the two are equal for the raw layout.
    PutU32(out, static_cast<uint32_t>(data.size()));
    PutU32(out, static_cast<uint32_t>(stream.size()));
    const size_t archiveSizeAt = out.size();
    // Header fields depend on the version: the archive size exists from 2 on, and the patch at the
    // end tests the same condition, or it would overwrite data.
    if (version >= 2)
        PutU32(out, 0);
    if (version >= 3)
        PutU32(out, 0);
    // Taken before the data is appended, so it is also the position at which the data starts.
    const uint32_t headerSize = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[headerSizeAt + i] = static_cast<uint8_t>(headerSize >> (24 - 8 * i));
    PutBytes(out, data);
    if (version >= 2)
    {
        const uint32_t total = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[archiveSizeAt + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    }
    return true;
}

// Puts the block data first and the index behind it; the position near the start leads a reader to
// the index.
bool WriteIndexed(const std::vector<File>& files, const Options& options, std::vector<uint8_t>& out,
                  std::string* error)
{
    std::vector<uint64_t> offsets;
    Packed packed;
    packed.stream = Concatenate(files, offsets, 0);
    if (!PackBlocks(packed.stream, options, packed, error))
        return false;
    out.clear();
    PutString(out, "PlimoArchive");
    const size_t indexAt = out.size();
    PutU64(out, 0);
    // The signature with its zero takes 13 bytes and the index position 8, so the data starts at
    // 21.
    const uint32_t dataPosition = static_cast<uint32_t>(out.size());
    PutBytes(out, packed.data);
    const uint64_t index = out.size();
    SetU64(out, indexAt, index);
    PutU32(out, 5);
    PutString(out, options.playerVersion);
    PutString(out, options.engineVersion);
    out.insert(out.end(), kHash, kHash + 16);
    PutU32(out, 0);
    PutU32(out, 0);
    const size_t directoryAt = out.size();
    PutU32(out, 0);
    // Counted from the start of the index, not of the archive, unlike the data position that
    // follows.
    const uint32_t directory = static_cast<uint32_t>(out.size() - index);
    for (int i = 0; i < 4; ++i)
        out[directoryAt + i] = static_cast<uint8_t>(directory >> (24 - 8 * i));
    PutU32(out, dataPosition);
    PutDirectory(out, files, offsets);
    PutU32(out, static_cast<uint32_t>(packed.blocks.size()));
    // Both position lists have one entry more than there are blocks, so a block's size is the
    // difference of neighbours. Blocks of 100 and 50 bytes stored as 60 and 50 give 0, 100, 150
    // and then 0, 60, 110.
    if (!packed.blocks.empty())
    {
        uint64_t u = 0;
        PutU64(out, u);
        for (const Block& block : packed.blocks)
            PutU64(out, u += block.uncompressedSize);
        uint64_t c = 0;
        for (const Block& block : packed.blocks)
        {
            PutU64(out, c);
            PutU32(out, block.flags & 0x3F);
            PutU32(out, (block.flags & 0x40) != 0 ? 1 : 0);
            c += block.compressedSize;
        }
        // The closing row carries the end of the last block, with zeros for codec and streamed
        // mark.
        PutU64(out, c);
        PutU32(out, 0);
        PutU32(out, 0);
    }
    return true;
}
} // namespace

// Replaces what out held. After a false return its content is undefined to the caller and must not
// be stored.
bool CompressBuffer(Codec codec, const uint8_t* data, size_t size, const Options& options,
                    std::vector<uint8_t>& out)
{
    switch (codec)
    {
    case kCodecNone:
        out.assign(data, data + size);
        return true;
    case kCodecLZ4:
    case kCodecLZ4HC:
    {
        // LZ4 takes sizes as int, so the limit is tested before the casts below.
        if (size > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
            return false;
        // Room for the worst case, so that data which does not shrink still fits; the vector is
        // cut to the real length afterwards.
        out.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
        const int written =
            codec == kCodecLZ4
                ? LZ4_compress_default(reinterpret_cast<const char*>(data),
                                       reinterpret_cast<char*>(out.data()), static_cast<int>(size),
                                       static_cast<int>(out.size()))
                : LZ4_compress_HC(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                  static_cast<int>(size), static_cast<int>(out.size()), LZ4HC_CLEVEL_DEFAULT);
        if (written <= 0)
            return false;
        out.resize(static_cast<size_t>(written));
        return true;
    }
    case kCodecLZMA:
    {
        CLzmaEncProps props;
        // Init fills every property with its default, so it must run before the three settings
        // below.
        LzmaEncProps_Init(&props);
        props.level = options.lzmaLevel;
        props.dictSize = options.lzmaDictionarySize;
        props.numThreads = 1;
        // Incompressible input grows a little under LZMA; the constant keeps room for headers when
        // the input is tiny or empty.
        out.resize(size + size / 2 + 1024);
        SizeT propsSize = LZMA_PROPS_SIZE;
        // Goes in as the room behind the property bytes and comes back as the length written.
        SizeT destLength = out.size() - LZMA_PROPS_SIZE;
        const SRes result =
            LzmaEncode(out.data() + LZMA_PROPS_SIZE, &destLength, data, size, &props, out.data(), &propsSize,
                       options.lzmaEndMark ? 1 : 0, nullptr, &g_EncoderAllocator, &g_EncoderAllocator);
        if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
            return false;
        out.resize(destLength + LZMA_PROPS_SIZE);
        return true;
    }
    }
    return false;
}

bool WriteArchive(const std::vector<File>& files, const Options& options, std::vector<uint8_t>& out,
                  std::string* error)
{
    switch (options.layout)
    {
    case kLayoutFS:
    case kLayoutWebCurrent:
        return WriteCurrent(files, options, out, error);
    case kLayoutWebLegacy:
    case kLayoutRaw:
        return WriteLegacy(files, options, out, error);
    case kLayoutIndexed:
        return WriteIndexed(files, options, out, error);
    }
    return Fail(error, "unknown layout");
}

// Packs everything in memory before opening the file, so a packing error leaves an existing file
// at this path untouched.
bool WriteArchiveFile(const std::vector<File>& files, const Options& options, const std::string& path,
                      std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!WriteArchive(files, options, bytes, error))
        return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return Fail(error, "cannot create the archive file");
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write. Buffered bytes may reach the disk only now, so a failed
    // close counts as a failed write.
    const bool closed = fclose(file) == 0;
    if (!ok || !closed)
        return Fail(error, "cannot write the archive file");
    return true;
}
} // namespace archivewriter
