#include "Runtime/FileSystem/Archive/ArchiveHeaderReader.h"

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"
#include "Runtime/FileSystem/Archive/ArchiveCursor.h"

#include <cstring>

namespace
{
// Minimum bytes one directory entry takes: offset, size, flags and an empty name.
const uint64_t kMinEntryBytes = 8 + 8 + 4 + 1;
const uint64_t kMinLegacyEntryBytes = 1 + 4 + 4;
const uint64_t kBlockRecordBytes = 4 + 4 + 2;

ArchiveHeaderResult ReadBlocksInfo(ArchiveByteSource& source, uint64_t position, uint64_t end,
                                   bool withDirectory, ArchiveLayout& layout)
{
    ArchiveCursor cursor(source, position, end);
    uint32_t blockCount = 0;
    if (!cursor.ReadBytes(layout.contentHash, sizeof(layout.contentHash)) || !cursor.ReadU32(blockCount))
        return kArchiveHeaderReadFailure;
    if (blockCount > cursor.Remaining() / kBlockRecordBytes)
        return kArchiveHeaderReadFailure;
    layout.blocks.resize_uninitialized(blockCount);
    for (ArchiveStorageBlock& block : layout.blocks)
    {
        if (!cursor.ReadU32(block.uncompressedSize) || !cursor.ReadU32(block.compressedSize) ||
            !cursor.ReadU16(block.flags))
            return kArchiveHeaderReadFailure;
    }
    if (!withDirectory)
        return kArchiveHeaderOk;
    uint32_t entryCount = 0;
    if (!cursor.ReadU32(entryCount) || !ReadArchiveDirectory(cursor, entryCount, false, layout.directory))
        return kArchiveHeaderReadFailure;
    return kArchiveHeaderOk;
}

// A compressed blocks-info record, decoded on the stack when small.
ArchiveHeaderResult ReadCompressedBlocksInfo(ArchiveByteSource& source, uint64_t position, int code,
                                             bool withDirectory, ArchiveLayout& layout)
{
    const ArchiveHeader& h = layout.header;
    if (h.blocksInfoUncompressedSize > kArchiveMaxBlocksInfoSize)
        return kArchiveHeaderReadFailure;
    IDecompressor* decompressor = CreateDecompressor(code, kMemTempAlloc);
    if (decompressor == nullptr)
        return kArchiveHeaderUnsupported;
    const uint64_t compressedSize = h.blocksInfoCompressedSize;
    const uint64_t uncompressedSize = h.blocksInfoUncompressedSize;
    uint8_t compressedStack[kArchiveBlocksInfoStackLimit];
    uint8_t uncompressedStack[kArchiveBlocksInfoStackLimit];
    uint8_t* compressed = compressedSize <= kArchiveBlocksInfoStackLimit
                              ? compressedStack
                              : static_cast<uint8_t*>(AllocateWithLabel(compressedSize, 16, kMemTempAlloc,
                                                                        kAllocateOptionMayFail));
    uint8_t* uncompressed = uncompressedSize <= kArchiveBlocksInfoStackLimit
                                ? uncompressedStack
                                : static_cast<uint8_t*>(AllocateWithLabel(uncompressedSize, 16, kMemTempAlloc,
                                                                          kAllocateOptionMayFail));
    ArchiveHeaderResult result = kArchiveHeaderReadFailure;
    uint64_t got = 0;
    if (compressed != nullptr && uncompressed != nullptr &&
        source.ReadAt(position, compressedSize, compressed, &got) && got == compressedSize)
    {
        uint64_t consumed = compressedSize;
        uint64_t produced = uncompressedSize;
        if (decompressor->Decompress(compressed, &consumed, uncompressed, &produced) &&
            produced == uncompressedSize)
        {
            ArchiveMemorySource memory(uncompressed, uncompressedSize);
            result = ReadBlocksInfo(memory, 0, uncompressedSize, withDirectory, layout);
        }
    }
    if (compressed != compressedStack && compressed != nullptr)
        FreeWithLabel(compressed, kMemTempAlloc);
    if (uncompressed != uncompressedStack && uncompressed != nullptr)
        FreeWithLabel(uncompressed, kMemTempAlloc);
    DestroyDecompressor(decompressor, kMemTempAlloc);
    return result;
}

ArchiveHeaderResult ReadFSHeader(ArchiveByteSource& source, uint64_t archiveStart, uint64_t signatureLength,
                                 ArchiveLayout& layout)
{
    const uint64_t fileSize = source.Size();
    // The version word follows the real signature's NUL, which may be longer than signatureLength.
    ArchiveCursor cursor(source, archiveStart, fileSize);
    core::string skipped(kMemTempAlloc);
    if (!cursor.ReadString(skipped))
        return kArchiveHeaderReadFailure;
    ArchiveHeader& h = layout.header;
    if (!cursor.ReadU32(h.formatVersion))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion > kArchiveCurrentFormatVersion)
        return kArchiveHeaderUnsupported;
    if (!cursor.ReadString(h.playerVersion) || !cursor.ReadString(h.engineVersion) ||
        !cursor.ReadU64(h.archiveSize) || !cursor.ReadU32(h.blocksInfoCompressedSize) ||
        !cursor.ReadU32(h.blocksInfoUncompressedSize) || !cursor.ReadU32(h.flags))
        return kArchiveHeaderReadFailure;
    if (h.blocksInfoCompressedSize > h.blocksInfoUncompressedSize)
        return kArchiveHeaderUnsupported;

    uint64_t headerLength = signatureLength + 27 + h.playerVersion.size() + h.engineVersion.size();
    if (h.flags & kArchiveFixedHeader36)
        headerLength += 2;

    uint64_t blocksInfoOffset;
    uint64_t dataOffset;
    if (h.flags & kArchiveBlocksInfoAtFileEnd)
    {
        if (h.archiveSize == 0 || h.archiveSize < h.blocksInfoCompressedSize)
            return kArchiveHeaderReadFailure;
        blocksInfoOffset = h.archiveSize - h.blocksInfoCompressedSize;
        dataOffset = headerLength;
    }
    else
    {
        blocksInfoOffset = headerLength;
        dataOffset = headerLength + h.blocksInfoCompressedSize;
    }

    const uint64_t blocksInfoPosition = archiveStart + blocksInfoOffset;
    if (blocksInfoPosition > fileSize || fileSize - blocksInfoPosition < h.blocksInfoCompressedSize)
        return kArchiveHeaderReadFailure;

    const bool withDirectory = (h.flags & kArchiveDirectoryInBlocksInfo) != 0;
    const int code = static_cast<int>(h.flags & kArchiveCompressionTypeMask);
    ArchiveHeaderResult result;
    if (code == kCompressionNone)
    {
        const uint64_t end = blocksInfoPosition + h.blocksInfoUncompressedSize;
        result = ReadBlocksInfo(source, blocksInfoPosition, end < fileSize ? end : fileSize, withDirectory,
                                layout);
    }
    else
    {
        result = ReadCompressedBlocksInfo(source, blocksInfoPosition, code, withDirectory, layout);
    }
    if (result != kArchiveHeaderOk)
        return result;
    layout.directoryReady = true;
    layout.dataPosition = archiveStart + dataOffset;
    return kArchiveHeaderOk;
}

ArchiveHeaderResult ReadLegacyHeader(ArchiveByteSource& source, ArchiveCursor& cursor, bool compressed,
                                     ArchiveLayout& layout)
{
    ArchiveHeader& h = layout.header;
    uint32_t reserved, headerSize, leadingCount, rangeCount;
    if (!cursor.ReadU32(h.formatVersion) || !cursor.ReadString(h.playerVersion) ||
        !cursor.ReadString(h.engineVersion))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion >= 4)
    {
        uint32_t checksum;
        if (!cursor.ReadBytes(layout.contentHash, sizeof(layout.contentHash)) || !cursor.ReadU32(checksum))
            return kArchiveHeaderReadFailure;
    }
    if (!cursor.ReadU32(reserved) || !cursor.ReadU32(headerSize) || !cursor.ReadU32(leadingCount) ||
        !cursor.ReadU32(rangeCount))
        return kArchiveHeaderReadFailure;
    if (leadingCount > rangeCount || rangeCount > cursor.Remaining() / 8)
        return kArchiveHeaderReadFailure;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < rangeCount; ++i)
    {
        if (!cursor.ReadU32(compressedEnd) || !cursor.ReadU32(uncompressedEnd))
            return kArchiveHeaderReadFailure;
    }
    uint32_t archiveSize = 0;
    if (h.formatVersion >= 2 && !cursor.ReadU32(archiveSize))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion >= 3 && !cursor.ReadU32(reserved))
        return kArchiveHeaderReadFailure;
    h.archiveSize = archiveSize;
    h.flags = kArchiveDirectoryInBlocksInfo;

    layout.blocks.clear();
    if (rangeCount > 0)
    {
        ArchiveStorageBlock block;
        block.uncompressedSize = uncompressedEnd;
        block.compressedSize = compressedEnd;
        block.flags = static_cast<uint16_t>(kBlockStreamed | (compressed ? 1u : 0u));
        layout.blocks.push_back(block);
    }
    layout.dataPosition = headerSize;
    if (layout.dataPosition > source.Size())
        return kArchiveHeaderReadFailure;

    if (compressed)
    {
        // The directory lies inside the LZMA data: it is found once the stream's start has been read.
        layout.directoryReady = false;
        if (!layout.blocks.empty() && layout.blocks[0].compressedSize > kLegacyLzmaSizeFieldLength)
        {
            layout.sizeFieldSkip = true;
            layout.blocks[0].compressedSize -= kLegacyLzmaSizeFieldLength;
        }
        return kArchiveHeaderOk;
    }
    ArchiveCursor directory(source, layout.dataPosition, source.Size());
    uint32_t entryCount = 0;
    if (!directory.ReadU32(entryCount) ||
        !ReadArchiveDirectory(directory, entryCount, true, layout.directory))
        return kArchiveHeaderReadFailure;
    layout.directoryReady = true;
    return kArchiveHeaderOk;
}

// The block table of the indexed layout: two offset tables of n + 1 rows, 8 bytes each, then 16 bytes
// each.
ArchiveHeaderResult ReadIndexedBlocks(ArchiveCursor& cursor, uint32_t blockCount, ArchiveLayout& layout)
{
    const uint64_t rows = static_cast<uint64_t>(blockCount) + 1;
    if (rows > cursor.Remaining() / 24)
        return kArchiveHeaderReadFailure;
    dynamic_array<uint64_t> uncompressed(static_cast<size_t>(rows), kMemTempAlloc);
    for (uint64_t& value : uncompressed)
    {
        if (!cursor.ReadU64(value))
            return kArchiveHeaderReadFailure;
    }
    layout.blocks.resize_uninitialized(blockCount);
    uint64_t previousOffset = 0;
    for (uint64_t i = 0; i < rows; ++i)
    {
        uint64_t offset;
        uint32_t code, streamed;
        if (!cursor.ReadU64(offset) || !cursor.ReadU32(code) || !cursor.ReadU32(streamed))
            return kArchiveHeaderReadFailure;
        if (i > 0)
        {
            ArchiveStorageBlock& block = layout.blocks[i - 1];
            const uint64_t uncompressedSize = uncompressed[i] - uncompressed[i - 1];
            const uint64_t compressedSize = offset - previousOffset;
            // Offsets must grow, and each difference must fit the block's 32-bit sizes.
            if (uncompressed[i] < uncompressed[i - 1] || offset < previousOffset ||
                uncompressedSize > 0xFFFFFFFFu || compressedSize > 0xFFFFFFFFu)
                return kArchiveHeaderReadFailure;
            block.uncompressedSize = static_cast<uint32_t>(uncompressedSize);
            block.compressedSize = static_cast<uint32_t>(compressedSize);
        }
        if (i < blockCount)
            layout.blocks[i].flags = static_cast<uint16_t>((code & kBlockCompressionTypeMask) |
                                                           ((streamed & 1) != 0 ? kBlockStreamed : 0));
        previousOffset = offset;
    }
    return kArchiveHeaderOk;
}

ArchiveHeaderResult ReadIndexedHeader(ArchiveCursor& cursor, ArchiveLayout& layout)
{
    ArchiveHeader& h = layout.header;
    uint64_t indexPosition;
    if (!cursor.ReadU64(indexPosition) || !cursor.Seek(indexPosition))
        return kArchiveHeaderReadFailure;
    if (!cursor.ReadU32(h.formatVersion))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion != kArchiveIndexedFormatVersion)
        return kArchiveHeaderUnsupported;
    uint32_t reserved[2], directoryOffset, dataPosition, entryCount, blockCount;
    if (!cursor.ReadString(h.playerVersion) || !cursor.ReadString(h.engineVersion) ||
        !cursor.ReadBytes(layout.contentHash, sizeof(layout.contentHash)) || !cursor.ReadU32(reserved[0]) ||
        !cursor.ReadU32(reserved[1]) || !cursor.ReadU32(directoryOffset))
        return kArchiveHeaderReadFailure;
    if (!cursor.Seek(indexPosition + directoryOffset) || indexPosition + directoryOffset < indexPosition)
        return kArchiveHeaderReadFailure;
    if (!cursor.ReadU32(dataPosition) || !cursor.ReadU32(entryCount) ||
        !ReadArchiveDirectory(cursor, entryCount, false, layout.directory) || !cursor.ReadU32(blockCount))
        return kArchiveHeaderReadFailure;
    h.flags = kArchiveDirectoryInBlocksInfo;
    layout.dataPosition = dataPosition;
    layout.blocks.clear();
    if (blockCount > 0)
    {
        const ArchiveHeaderResult result = ReadIndexedBlocks(cursor, blockCount, layout);
        if (result != kArchiveHeaderOk)
            return result;
    }
    layout.directoryReady = true;
    return kArchiveHeaderOk;
}

// Picks the layout by its signature.
ArchiveHeaderResult ReadAnyHeader(ArchiveByteSource& source, uint64_t archiveStart, ArchiveLayout& layout)
{
    const uint64_t fileSize = source.Size();
    if (archiveStart > fileSize)
        return kArchiveHeaderReadFailure;
    ArchiveCursor cursor(source, archiveStart, fileSize);
    core::string signature(kMemTempAlloc);
    if (!cursor.ReadString(signature))
        return kArchiveHeaderReadFailure;

    if (signature == kArchiveSignatureFS)
    {
        layout.header.signature = signature;
        return ReadFSHeader(source, archiveStart, signature.size(), layout);
    }
    if (signature == kArchiveSignatureWeb)
    {
        uint32_t version = 0;
        const uint64_t versionPosition = cursor.Position();
        if (!cursor.ReadU32(version) || !cursor.Seek(versionPosition))
            return kArchiveHeaderReadFailure;
        if (version == kArchiveCurrentFormatVersion)
        {
            // The current layout under the old name: the header-length rule counts the name as "PlimoFS".
            layout.header.signature = kArchiveSignatureFS;
            return ReadFSHeader(source, archiveStart, strlen(kArchiveSignatureFS), layout);
        }
        layout.header.signature = signature;
        return ReadLegacyHeader(source, cursor, true, layout);
    }
    if (signature == kArchiveSignatureRaw)
    {
        layout.header.signature = signature;
        return ReadLegacyHeader(source, cursor, false, layout);
    }
    if (signature == kArchiveSignatureIndexed)
    {
        layout.header.signature = signature;
        return ReadIndexedHeader(cursor, layout);
    }
    return kArchiveHeaderUnsupported;
}

// Everything the tables say must lie inside the file and the stream before any of it is used.
bool CheckLayout(const ArchiveLayout& layout, uint64_t fileSize)
{
    if (layout.dataPosition > fileSize)
        return false;
    uint64_t storedTotal = 0;
    uint64_t streamTotal = 0;
    for (const ArchiveStorageBlock& block : layout.blocks)
    {
        // A stored block holds exactly its bytes.
        if (block.CompressionType() == kCompressionNone && block.compressedSize != block.uncompressedSize)
            return false;
        storedTotal += block.compressedSize;
        streamTotal += block.uncompressedSize;
    }
    if (layout.sizeFieldSkip)
        storedTotal += kLegacyLzmaSizeFieldLength;
    if (storedTotal > fileSize - layout.dataPosition)
        return false;
    for (const ArchiveDirectoryEntry& entry : layout.directory)
    {
        if (entry.offset > streamTotal || entry.size > streamTotal - entry.offset)
            return false;
    }
    return true;
}
} // namespace

ArchiveLayout::ArchiveLayout()
    : blocks(kMemFile), directory(kMemFile), dataPosition(0), directoryReady(false), sizeFieldSkip(false)
{
    memset(contentHash, 0, sizeof(contentHash));
}

ArchiveHeaderResult ReadArchiveLayout(ArchiveByteSource& source, uint64_t archiveStart, ArchiveLayout& layout)
{
    const ArchiveHeaderResult result = ReadAnyHeader(source, archiveStart, layout);
    if (result == kArchiveHeaderOk && !CheckLayout(layout, source.Size()))
        return kArchiveHeaderReadFailure;
    return result;
}

bool ReadArchiveDirectory(ArchiveCursor& cursor, uint32_t count, bool legacy,
                          dynamic_array<ArchiveDirectoryEntry>& directory)
{
    if (count > cursor.Remaining() / (legacy ? kMinLegacyEntryBytes : kMinEntryBytes))
        return false;
    directory.clear();
    directory.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveDirectoryEntry entry = {0, 0, 0, core::string(kMemFile)};
        if (legacy)
        {
            uint32_t offset, size;
            if (!cursor.ReadString(entry.path) || !cursor.ReadU32(offset) || !cursor.ReadU32(size))
                return false;
            entry.offset = offset;
            entry.size = size;
            entry.flags = LegacyEntryFlagsForName(entry.path.c_str());
        }
        else if (!cursor.ReadU64(entry.offset) || !cursor.ReadU64(entry.size) ||
                 !cursor.ReadU32(entry.flags) || !cursor.ReadString(entry.path))
        {
            return false;
        }
        directory.push_back(std::move(entry));
    }
    return true;
}
