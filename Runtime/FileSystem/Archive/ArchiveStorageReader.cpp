#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"
#include "Runtime/FileSystem/Archive/ArchiveCursor.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint32_t kNoBlock = 0xFFFFFFFF;

void LogArchiveError(const char* format, const core::string& path)
{
    core::string message(kMemTempAlloc);
    const char* marker = strstr(format, "%s");
    message.append(format, static_cast<size_t>(marker - format));
    message.append(path);
    message.append(marker + 2);
    LogReport(kLogModeError, 0, "%s", message.c_str());
}

// Minimum bytes one directory entry takes: offset, size, flags and an empty name.
const uint64_t kMinEntryBytes = 8 + 8 + 4 + 1;
const uint64_t kMinLegacyEntryBytes = 1 + 4 + 4;
const uint64_t kBlockRecordBytes = 4 + 4 + 2;
} // namespace

struct ArchiveBlockCacheEntry
{
    ArchiveBlockCacheEntry()
        : block(kNoBlock), windowStart(kNoBlock), output(kMemDynamicArray), users(0), busy(1), stamp(0),
          stream(nullptr), input(kMemDynamicArray), inputPosition(0), inputTotal(0)
    {
    }

    uint32_t block;
    uint32_t windowStart;
    dynamic_array<uint8_t> output;
    std::atomic<int32_t> users;
    std::atomic<int32_t> busy;
    int32_t stamp;
    void* stream;
    dynamic_array<uint8_t> input;
    uint32_t inputPosition;
    uint32_t inputTotal;
};

ArchiveStorageReader* ArchiveStorageReader::Create()
{
    return PLIMO_NEW(ArchiveStorageReader, kMemFile)();
}

ArchiveStorageReader::ArchiveStorageReader()
    : m_RefCount(1), m_Variant(kVariantFS), m_Blocks(kMemFile), m_Directory(kMemFile),
      m_UncompressedOffsets(kMemDynamicArray), m_CompressedOffsets(kMemDynamicArray),
      m_LegacyAccumulation(kMemFile), m_Accumulating(false), m_DirectoryReady(false), m_Path(kMemFile),
      m_Source(nullptr), m_DataPosition(0), m_OpenCount(0), m_MountPrefix(kMemFile), m_Folder(kMemFile),
      m_SizeFieldSkip(false), m_Cache(kMemFile), m_UseCounter(0), m_DecodeCount(0)
{
    memset(m_ContentHash, 0, sizeof(m_ContentHash));
    for (IDecompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    FreeCache();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        DestroyDecompressor(decompressor, kMemFile);
        decompressor = nullptr;
    }
    if (m_Source != nullptr)
    {
        m_Source->Close();
        PLIMO_DELETE(m_Source, kMemFile);
    }
}

void ArchiveStorageReader::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~ArchiveStorageReader();
        FreeWithLabel(this, kMemFile);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool ArchiveStorageReader::OpenFile()
{
    Mutex::AutoLock lock(m_FileLock);
    if (m_OpenCount++ == 0)
    {
        if (m_Source == nullptr || !m_Source->Open())
        {
            LogArchiveError("Unable to open archive file: %s", m_Path);
            return false;
        }
    }
    return true;
}

void ArchiveStorageReader::CloseFile()
{
    bool last = false;
    {
        Mutex::AutoLock lock(m_FileLock);
        if (m_OpenCount <= 0)
            return;
        if (--m_OpenCount == 0)
        {
            if (m_Source != nullptr)
                m_Source->Close();
            last = true;
        }
    }
    if (last)
        FreeCache();
}

int ArchiveStorageReader::GetOpenCount() const
{
    Mutex::AutoLock lock(m_FileLock);
    return m_OpenCount;
}

// ---------------------------------------------------------------------------------------------------
// Header

ArchiveHeaderResult ArchiveStorageReader::ReadHeader(const char* path, uint64_t archiveStart)
{
    // Through the file system when there is one, so archives in any handler's space can be read.
    ArchiveByteSource* source =
        GetFileSystem() != nullptr
            ? static_cast<ArchiveByteSource*>(PLIMO_NEW(ArchiveFileAccessorSource, kMemFile)(path))
            : PLIMO_NEW(ArchiveLocalFileSource, kMemFile)(path);
    return ReadHeader(source, path, archiveStart);
}

ArchiveHeaderResult ArchiveStorageReader::ReadHeader(ArchiveByteSource* source, const char* displayPath,
                                                     uint64_t archiveStart)
{
    if (m_Source != nullptr)
        PLIMO_DELETE(m_Source, kMemFile);
    m_Source = source;
    m_Path = displayPath != nullptr ? displayPath : "";
    if (!OpenFile())
    {
        CloseFile();
        return kArchiveHeaderUnsupported;
    }
    ArchiveHeaderResult result = ReadHeaderFromSource(archiveStart);
    if (result == kArchiveHeaderOk && !CheckLayout())
        result = kArchiveHeaderReadFailure;
    if (result == kArchiveHeaderUnsupported)
        LogArchiveError("Unable to read header from archive file: %s", m_Path);
    if (result != kArchiveHeaderOk)
    {
        m_Blocks.clear();
        m_Directory.clear();
        m_DirectoryReady = false;
        CloseFile();
        return result;
    }
    BuildOffsets();
    return kArchiveHeaderOk;
}

ArchiveHeaderResult ArchiveStorageReader::ReadHeaderFromSource(uint64_t archiveStart)
{
    const uint64_t fileSize = m_Source->Size();
    if (archiveStart > fileSize)
        return kArchiveHeaderReadFailure;
    ArchiveCursor cursor(*m_Source, archiveStart, fileSize);
    core::string signature(kMemTempAlloc);
    if (!cursor.ReadString(signature))
        return kArchiveHeaderReadFailure;

    if (signature == kArchiveSignatureFS)
    {
        m_Variant = kVariantFS;
        m_Header.signature = signature;
        return ReadFSHeader(archiveStart, signature.size());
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
            m_Variant = kVariantFS;
            m_Header.signature = kArchiveSignatureFS;
            return ReadFSHeader(archiveStart, strlen(kArchiveSignatureFS));
        }
        m_Variant = kVariantWeb;
        m_Header.signature = signature;
        return ReadLegacyHeader(cursor, true);
    }
    if (signature == kArchiveSignatureRaw)
    {
        m_Variant = kVariantRaw;
        m_Header.signature = signature;
        return ReadLegacyHeader(cursor, false);
    }
    if (signature == kArchiveSignatureIndexed)
    {
        m_Variant = kVariantIndexed;
        m_Header.signature = signature;
        return ReadIndexedHeader(cursor);
    }
    return kArchiveHeaderUnsupported;
}

ArchiveHeaderResult ArchiveStorageReader::ReadFSHeader(uint64_t archiveStart, uint64_t signatureLength)
{
    const uint64_t fileSize = m_Source->Size();
    // The version word follows the real signature's NUL, which may be longer than signatureLength.
    ArchiveCursor cursor(*m_Source, archiveStart, fileSize);
    core::string skipped(kMemTempAlloc);
    if (!cursor.ReadString(skipped))
        return kArchiveHeaderReadFailure;
    ArchiveHeader& h = m_Header;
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
        result =
            ReadBlocksInfo(*m_Source, blocksInfoPosition, end < fileSize ? end : fileSize, withDirectory);
    }
    else
    {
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
                                    : static_cast<uint8_t*>(AllocateWithLabel(
                                          uncompressedSize, 16, kMemTempAlloc, kAllocateOptionMayFail));
        result = kArchiveHeaderReadFailure;
        uint64_t got = 0;
        if (compressed != nullptr && uncompressed != nullptr &&
            m_Source->ReadAt(blocksInfoPosition, compressedSize, compressed, &got) && got == compressedSize)
        {
            uint64_t consumed = compressedSize;
            uint64_t produced = uncompressedSize;
            if (decompressor->Decompress(compressed, &consumed, uncompressed, &produced) &&
                produced == uncompressedSize)
            {
                ArchiveMemorySource memory(uncompressed, uncompressedSize);
                result = ReadBlocksInfo(memory, 0, uncompressedSize, withDirectory);
            }
        }
        if (compressed != compressedStack && compressed != nullptr)
            FreeWithLabel(compressed, kMemTempAlloc);
        if (uncompressed != uncompressedStack && uncompressed != nullptr)
            FreeWithLabel(uncompressed, kMemTempAlloc);
        DestroyDecompressor(decompressor, kMemTempAlloc);
    }
    if (result != kArchiveHeaderOk)
        return result;
    m_DirectoryReady = true;
    m_DataPosition = archiveStart + dataOffset;
    return kArchiveHeaderOk;
}

ArchiveHeaderResult ArchiveStorageReader::ReadBlocksInfo(ArchiveByteSource& source, uint64_t position,
                                                         uint64_t end, bool withDirectory)
{
    ArchiveCursor cursor(source, position, end);
    uint32_t blockCount = 0;
    if (!cursor.ReadBytes(m_ContentHash, sizeof(m_ContentHash)) || !cursor.ReadU32(blockCount))
        return kArchiveHeaderReadFailure;
    if (blockCount > cursor.Remaining() / kBlockRecordBytes)
        return kArchiveHeaderReadFailure;
    m_Blocks.resize_uninitialized(blockCount);
    for (ArchiveStorageBlock& block : m_Blocks)
    {
        if (!cursor.ReadU32(block.uncompressedSize) || !cursor.ReadU32(block.compressedSize) ||
            !cursor.ReadU16(block.flags))
            return kArchiveHeaderReadFailure;
    }
    if (!withDirectory)
        return kArchiveHeaderOk;
    uint32_t entryCount = 0;
    if (!cursor.ReadU32(entryCount) || !ReadDirectoryEntries(cursor, entryCount, false))
        return kArchiveHeaderReadFailure;
    return kArchiveHeaderOk;
}

bool ArchiveStorageReader::ReadDirectoryEntries(ArchiveCursor& cursor, uint32_t count, bool legacy)
{
    if (count > cursor.Remaining() / (legacy ? kMinLegacyEntryBytes : kMinEntryBytes))
        return false;
    m_Directory.clear();
    m_Directory.reserve(count);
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
        m_Directory.push_back(std::move(entry));
    }
    return true;
}

ArchiveHeaderResult ArchiveStorageReader::ReadLegacyHeader(ArchiveCursor& cursor, bool compressed)
{
    ArchiveHeader& h = m_Header;
    uint32_t reserved, headerSize, leadingCount, rangeCount;
    if (!cursor.ReadU32(h.formatVersion) || !cursor.ReadString(h.playerVersion) ||
        !cursor.ReadString(h.engineVersion))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion >= 4)
    {
        uint32_t checksum;
        if (!cursor.ReadBytes(m_ContentHash, sizeof(m_ContentHash)) || !cursor.ReadU32(checksum))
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

    m_Blocks.clear();
    if (rangeCount > 0)
    {
        ArchiveStorageBlock block;
        block.uncompressedSize = uncompressedEnd;
        block.compressedSize = compressedEnd;
        block.flags = static_cast<uint16_t>(kBlockStreamed | (compressed ? 1u : 0u));
        m_Blocks.push_back(block);
    }
    m_DataPosition = headerSize;
    if (m_DataPosition > m_Source->Size())
        return kArchiveHeaderReadFailure;

    if (compressed)
    {
        // The directory lies inside the LZMA data: it is found once the stream's start has been read.
        m_DirectoryReady = false;
        if (!m_Blocks.empty() && m_Blocks[0].compressedSize > kLegacyLzmaSizeFieldLength)
        {
            m_SizeFieldSkip = true;
            m_Blocks[0].compressedSize -= kLegacyLzmaSizeFieldLength;
        }
        return kArchiveHeaderOk;
    }
    ArchiveCursor directory(*m_Source, m_DataPosition, m_Source->Size());
    uint32_t entryCount = 0;
    if (!directory.ReadU32(entryCount) || !ReadDirectoryEntries(directory, entryCount, true))
        return kArchiveHeaderReadFailure;
    m_DirectoryReady = true;
    return kArchiveHeaderOk;
}

ArchiveHeaderResult ArchiveStorageReader::ReadIndexedHeader(ArchiveCursor& cursor)
{
    ArchiveHeader& h = m_Header;
    uint64_t indexPosition;
    if (!cursor.ReadU64(indexPosition) || !cursor.Seek(indexPosition))
        return kArchiveHeaderReadFailure;
    if (!cursor.ReadU32(h.formatVersion))
        return kArchiveHeaderReadFailure;
    if (h.formatVersion != kArchiveIndexedFormatVersion)
        return kArchiveHeaderUnsupported;
    uint32_t reserved[2], directoryOffset, dataPosition, entryCount, blockCount;
    if (!cursor.ReadString(h.playerVersion) || !cursor.ReadString(h.engineVersion) ||
        !cursor.ReadBytes(m_ContentHash, sizeof(m_ContentHash)) || !cursor.ReadU32(reserved[0]) ||
        !cursor.ReadU32(reserved[1]) || !cursor.ReadU32(directoryOffset))
        return kArchiveHeaderReadFailure;
    if (!cursor.Seek(indexPosition + directoryOffset) || indexPosition + directoryOffset < indexPosition)
        return kArchiveHeaderReadFailure;
    if (!cursor.ReadU32(dataPosition) || !cursor.ReadU32(entryCount) ||
        !ReadDirectoryEntries(cursor, entryCount, false) || !cursor.ReadU32(blockCount))
        return kArchiveHeaderReadFailure;
    h.flags = kArchiveDirectoryInBlocksInfo;
    m_DataPosition = dataPosition;
    m_Blocks.clear();
    if (blockCount > 0)
    {
        // Two offset tables of n + 1 rows: 8 bytes each, then 16 bytes each.
        const uint64_t rows = static_cast<uint64_t>(blockCount) + 1;
        if (rows > cursor.Remaining() / 24)
            return kArchiveHeaderReadFailure;
        dynamic_array<uint64_t> uncompressed(static_cast<size_t>(rows), kMemTempAlloc);
        for (uint64_t& value : uncompressed)
        {
            if (!cursor.ReadU64(value))
                return kArchiveHeaderReadFailure;
        }
        m_Blocks.resize_uninitialized(blockCount);
        uint64_t previousOffset = 0;
        for (uint64_t i = 0; i < rows; ++i)
        {
            uint64_t offset;
            uint32_t code, streamed;
            if (!cursor.ReadU64(offset) || !cursor.ReadU32(code) || !cursor.ReadU32(streamed))
                return kArchiveHeaderReadFailure;
            if (i > 0)
            {
                ArchiveStorageBlock& block = m_Blocks[i - 1];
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
                m_Blocks[i].flags = static_cast<uint16_t>((code & kBlockCompressionTypeMask) |
                                                          ((streamed & 1) != 0 ? kBlockStreamed : 0));
            previousOffset = offset;
        }
    }
    m_DirectoryReady = true;
    return kArchiveHeaderOk;
}

// Everything the tables say must lie inside the file and the stream before any of it is used.
bool ArchiveStorageReader::CheckLayout()
{
    const uint64_t fileSize = m_Source->Size();
    if (m_DataPosition > fileSize)
        return false;
    uint64_t storedTotal = 0;
    uint64_t streamTotal = 0;
    for (const ArchiveStorageBlock& block : m_Blocks)
    {
        // A stored block holds exactly its bytes.
        if (block.CompressionType() == kCompressionNone && block.compressedSize != block.uncompressedSize)
            return false;
        storedTotal += block.compressedSize;
        streamTotal += block.uncompressedSize;
    }
    if (m_SizeFieldSkip)
        storedTotal += kLegacyLzmaSizeFieldLength;
    if (storedTotal > fileSize - m_DataPosition)
        return false;
    for (const ArchiveDirectoryEntry& entry : m_Directory)
    {
        if (entry.offset > streamTotal || entry.size > streamTotal - entry.offset)
            return false;
    }
    return true;
}

void ArchiveStorageReader::BuildOffsets()
{
    m_UncompressedOffsets.resize_uninitialized(m_Blocks.size() + 1);
    m_CompressedOffsets.resize_uninitialized(m_Blocks.size() + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_Blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_Blocks[i].compressedSize;
    }
}

// ---------------------------------------------------------------------------------------------------
// Legacy directory

void ArchiveStorageReader::TryParseLegacyDirectory(uint64_t position, const uint8_t* bytes, uint64_t count)
{
    Mutex::AutoLock lock(m_FileLock);
    if (m_DirectoryReady)
        return;
    const uint64_t streamSize = GetStreamSize();
    auto parse = [this, streamSize](const uint8_t* data, uint64_t size)
    {
        ArchiveMemorySource memory(data, size);
        ArchiveCursor cursor(memory, 0, size);
        uint32_t entryCount = 0;
        if (!cursor.ReadU32(entryCount) || !ReadDirectoryEntries(cursor, entryCount, true))
            return false;
        for (const ArchiveDirectoryEntry& entry : m_Directory)
        {
            if (entry.offset > streamSize || entry.size > streamSize - entry.offset)
            {
                // A damaged directory: the archive exposes nothing rather than ranges outside its data.
                m_Directory.clear();
                break;
            }
        }
        return true;
    };
    if (position == 0 && !m_Accumulating && parse(bytes, count))
    {
        m_DirectoryReady = true;
        return;
    }
    m_Directory.clear();
    m_Accumulating = true;
    const uint64_t have = m_LegacyAccumulation.size();
    if (position <= have && position + count > have)
    {
        const uint64_t skip = have - position;
        m_LegacyAccumulation.insert(m_LegacyAccumulation.end(), bytes + skip, bytes + count);
    }
    if (parse(m_LegacyAccumulation.data(), m_LegacyAccumulation.size()))
    {
        m_DirectoryReady = true;
        m_Accumulating = false;
        m_LegacyAccumulation.clear_dealloc();
    }
    else
    {
        m_Directory.clear();
    }
}

bool ArchiveStorageReader::LoadDirectory()
{
    if (m_DirectoryReady)
        return true;
    const uint64_t streamSize = GetStreamSize();
    if (streamSize == 0 || !OpenFile())
    {
        CloseFile();
        return false;
    }
    dynamic_array<uint8_t> chunk(kMemTempAlloc);
    chunk.resize_uninitialized(kArchiveStreamWindowSize);
    uint64_t position = 0;
    while (!m_DirectoryReady && position < streamSize)
    {
        uint64_t got = 0;
        if (!Read(position, chunk.size(), chunk.data(), &got) || got == 0)
            break;
        position += got;
    }
    CloseFile();
    return m_DirectoryReady;
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const size_t blockCount = m_Blocks.size();
    if (blockCount == 0 || position >= GetStreamSize())
        return false;
    const uint64_t* begin = m_UncompressedOffsets.begin();
    const uint64_t* end = m_UncompressedOffsets.end();
    uint32_t block = static_cast<uint32_t>(std::upper_bound(begin, end, position) - begin - 1);

    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (bool first = true; total < size && block < blockCount; ++block, first = false)
    {
        const uint64_t offset = first ? position - m_UncompressedOffsets[block] : 0;
        const uint64_t rest = m_Blocks[block].uncompressedSize - offset;
        const uint64_t length = size - total < rest ? size - total : rest;
        if (length == 0)
            continue;
        uint64_t copied = 0;
        const BlockStatus status = ReadBlock(block, offset, length, target + total, &copied);
        // A block that gives less than it holds is damaged: the bytes after it would be misplaced.
        if (status < kBlockDone || copied != length)
            return false;
        total += copied;
    }
    if (total > 0 && !m_DirectoryReady)
        TryParseLegacyDirectory(position, target, total);
    *bytesRead = total;
    return true;
}

bool ArchiveStorageReader::ReadStored(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead)
{
    Mutex::AutoLock lock(m_FileLock);
    if (m_OpenCount <= 0 || m_Source == nullptr)
        return false;
    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    if (m_SizeFieldSkip)
    {
        // Stored bytes 5 to 12 are the legacy size field; the decoder sees the data around them.
        if (offset < kLegacyLzmaSizeFieldOffset)
        {
            const uint64_t head = std::min<uint64_t>(length, kLegacyLzmaSizeFieldOffset - offset);
            uint64_t got = 0;
            if (!m_Source->ReadAt(m_DataPosition + offset, head, target, &got))
                return false;
            total = got;
            if (got < head)
            {
                *bytesRead = total;
                return true;
            }
            offset += head;
        }
        offset += kLegacyLzmaSizeFieldLength;
    }
    uint64_t got = 0;
    if (total < length && !m_Source->ReadAt(m_DataPosition + offset, length - total, target + total, &got))
        return false;
    *bytesRead = total + got;
    return true;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(int compressionType)
{
    if (compressionType <= kCompressionNone || compressionType >= kCompressionCount)
        return nullptr;
    Mutex::AutoLock lock(m_DecompressorLock);
    IDecompressor*& decompressor = m_Decompressors[compressionType];
    if (decompressor == nullptr)
        decompressor = CreateDecompressor(compressionType, kMemFile);
    return decompressor;
}

ArchiveStorageReader::BlockStatus ArchiveStorageReader::ReadBlock(uint32_t blockIndex, uint64_t offset,
                                                                  uint64_t length, uint8_t* buffer,
                                                                  uint64_t* copied)
{
    const ArchiveStorageBlock& block = m_Blocks[blockIndex];
    // Stored bytes need no cache: straight from the file.
    if (block.CompressionType() == kCompressionNone ||
        (!block.IsStreamed() && block.compressedSize == block.uncompressedSize))
    {
        uint64_t got = 0;
        if (!ReadStored(m_CompressedOffsets[blockIndex] + offset, length, buffer, &got))
            return kBlockReadError;
        *copied = got;
        return kBlockDone;
    }

    ArchiveBlockCacheEntry* entry = FindCachedBlock(blockIndex, offset);
    if (entry == nullptr)
    {
        BlockStatus status = kBlockDone;
        entry = AcquireBlock(blockIndex, &status);
        if (entry == nullptr)
            return status != kBlockDone ? status : kBlockDamaged;
    }

    BlockStatus status = kBlockDone;
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t want = offset + done;
        const uint64_t windowEnd = static_cast<uint64_t>(entry->windowStart) + entry->output.size();
        if (want >= entry->windowStart && want < windowEnd)
        {
            const uint64_t n = std::min(length - done, windowEnd - want);
            memcpy(buffer + done, entry->output.data() + (want - entry->windowStart), static_cast<size_t>(n));
            done += n;
            continue;
        }
        if (!block.IsStreamed())
            break;
        status = DecodeNextWindow(entry);
        if (status != kBlockDone)
            break;
    }
    ReleaseBlock(entry);
    *copied = done;
    // A short stream ends the copy; what was copied stands.
    return status < kBlockDone ? status : kBlockDone;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t offset)
{
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    m_CacheLock.Lock();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->block != blockIndex)
            continue;
        if (!streamed)
        {
            // The user is taken under the lock, so the entry cannot be chosen as a victim while this
            // reader waits for its decode.
            entry->users.fetch_add(1);
            m_CacheLock.Unlock();
            while (entry->busy.load() != 0)
                Thread::Sleep(0.01);
            m_CacheLock.Lock();
            // The decode may have failed and emptied the entry.
            if (entry->block != blockIndex)
            {
                entry->users.fetch_sub(1);
                m_CacheLock.Unlock();
                return nullptr;
            }
            entry->stamp = m_UseCounter++;
            m_CacheLock.Unlock();
            return entry;
        }
        int32_t idle = 0;
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        const uint64_t windowStart = entry->windowStart;
        if (windowStart <= offset && offset <= windowStart + entry->output.size())
        {
            entry->users.fetch_add(1);
            entry->stamp = m_UseCounter++;
            m_CacheLock.Unlock();
            return entry;
        }
        entry->busy.store(0);
    }
    m_CacheLock.Unlock();
    return nullptr;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireBlock(uint32_t blockIndex, BlockStatus* status)
{
    m_CacheLock.Lock();
    ArchiveBlockCacheEntry* victim = nullptr;
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->users.load() != 0)
            continue;
        int32_t idle = 0;
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;
        if (entry->users.load() != 0)
        {
            entry->busy.store(0);
            continue;
        }
        if (victim == nullptr || entry->stamp < victim->stamp)
        {
            if (victim != nullptr)
                victim->busy.store(0);
            victim = entry;
        }
        else
        {
            entry->busy.store(0);
        }
    }
    if (victim == nullptr)
    {
        victim = PLIMO_NEW(ArchiveBlockCacheEntry, kMemFile)();
        victim->stamp = m_UseCounter++;
        m_Cache.push_back(victim);
    }
    ResetEntry(victim, blockIndex);
    victim->users.store(1);
    m_CacheLock.Unlock();

    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    const BlockStatus result = streamed ? DecodeNextWindow(victim) : DecodeWholeBlock(victim);
    if (result < kBlockDone || (!streamed && result == kBlockShort))
    {
        m_CacheLock.Lock();
        ResetEntry(victim, kNoBlock);
        victim->users.fetch_sub(1);
        victim->busy.store(0);
        m_CacheLock.Unlock();
        *status = result < kBlockDone ? result : kBlockDamaged;
        return nullptr;
    }
    if (!streamed)
        victim->busy.store(0);
    return victim;
}

void ArchiveStorageReader::ReleaseBlock(ArchiveBlockCacheEntry* entry)
{
    const bool streamed = m_Blocks[entry->block].IsStreamed();
    entry->users.fetch_sub(1);
    if (streamed)
        entry->busy.store(0);
}

void ArchiveStorageReader::ResetEntry(ArchiveBlockCacheEntry* entry, uint32_t blockIndex)
{
    const ArchiveStorageBlock* oldBlock = entry->block != kNoBlock ? &m_Blocks[entry->block] : nullptr;
    const ArchiveStorageBlock* newBlock = blockIndex != kNoBlock ? &m_Blocks[blockIndex] : nullptr;
    const bool newStreamed = newBlock != nullptr && newBlock->IsStreamed();
    if (entry->stream != nullptr && oldBlock != nullptr &&
        !(newStreamed && newBlock->CompressionType() == oldBlock->CompressionType()))
    {
        if (IDecompressor* decompressor = GetDecompressor(oldBlock->CompressionType()))
            decompressor->ReleaseStreamContext(entry->stream);
        entry->stream = nullptr;
    }
    entry->block = blockIndex;
    entry->windowStart = 0;
    entry->output.resize_uninitialized(0);
    if (newStreamed && newBlock->CompressionType() != kCompressionNone)
    {
        if (IDecompressor* decompressor = GetDecompressor(newBlock->CompressionType()))
        {
            if (decompressor->CreateStreamContext(&entry->stream))
                decompressor->SetStreamOutputSize(entry->stream, newBlock->uncompressedSize);
        }
    }
    entry->input.resize_uninitialized(0);
    entry->inputPosition = 0;
    entry->inputTotal = 0;
    entry->stamp = m_UseCounter++;
}

ArchiveStorageReader::BlockStatus ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry* entry)
{
    const uint32_t blockIndex = entry->block;
    const ArchiveStorageBlock& block = m_Blocks[blockIndex];
    const int code = block.CompressionType();
    IDecompressor* decompressor = GetDecompressor(code);
    if (decompressor == nullptr && code != kCompressionNone)
        return kBlockDamaged;
    const uint64_t u = block.uncompressedSize;
    const uint64_t c = block.compressedSize;
    if (u > kArchiveMaxWholeBlockSize || c > kArchiveMaxWholeBlockSize)
        return kBlockDamaged;
    // No codec expands its input beyond these ratios; a table that claims more is damaged, and its size
    // must not be allocated.
    if (code == kCompressionLZMA && u > c * 10000 + 4096)
        return kBlockDamaged;
    if ((code == kCompressionLZ4 || code == kCompressionLZ4HC) && u > c * 255 + 64)
        return kBlockDamaged;
    if (!entry->output.resize_uninitialized(static_cast<size_t>(u)))
        return kBlockDamaged;
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);
    uint64_t got = 0;
    if (code == kCompressionNone || c == u)
    {
        if (!ReadStored(m_CompressedOffsets[blockIndex], c, entry->output.data(), &got))
            return kBlockReadError;
        return got < c ? kBlockShort : kBlockDone;
    }
    if (!entry->input.resize_uninitialized(static_cast<size_t>(c)))
        return kBlockDamaged;
    if (!ReadStored(m_CompressedOffsets[blockIndex], c, entry->input.data(), &got))
        return kBlockReadError;
    if (got < c)
        return kBlockShort;
    uint64_t consumed = c;
    uint64_t produced = u;
    if (!decompressor->Decompress(entry->input.data(), &consumed, entry->output.data(), &produced) ||
        produced != u)
        return kBlockDamaged;
    entry->windowStart = 0;
    return kBlockDone;
}

ArchiveStorageReader::BlockStatus ArchiveStorageReader::DecodeNextWindow(ArchiveBlockCacheEntry* entry)
{
    const uint32_t blockIndex = entry->block;
    const ArchiveStorageBlock& block = m_Blocks[blockIndex];
    const int code = block.CompressionType();
    IDecompressor* decompressor = GetDecompressor(code);
    if (code != kCompressionNone && (decompressor == nullptr || entry->stream == nullptr))
        return kBlockDamaged;
    const uint64_t u = block.uncompressedSize;
    const uint64_t c = block.compressedSize;
    const uint64_t start = static_cast<uint64_t>(entry->windowStart) + entry->output.size();
    if (start >= u)
        return kBlockShort;
    const uint64_t length = std::min<uint64_t>(u - start, kArchiveStreamWindowSize);
    entry->output.resize_uninitialized(static_cast<size_t>(length));
    entry->windowStart = static_cast<uint32_t>(start);
    m_DecodeCount.fetch_add(1, std::memory_order_relaxed);

    uint64_t filled = 0;
    BlockStatus result = kBlockDone;
    while (filled < length)
    {
        uint64_t unconsumed = entry->input.size() - entry->inputPosition;
        if (unconsumed == 0 && entry->inputTotal < c)
        {
            const uint64_t chunk = std::min<uint64_t>(c - entry->inputTotal, kArchiveStreamWindowSize);
            entry->input.resize_uninitialized(static_cast<size_t>(chunk));
            uint64_t got = 0;
            if (!ReadStored(m_CompressedOffsets[blockIndex] + entry->inputTotal, chunk, entry->input.data(),
                            &got))
            {
                result = kBlockReadError;
                break;
            }
            entry->input.resize_uninitialized(static_cast<size_t>(got));
            entry->inputPosition = 0;
            entry->inputTotal += static_cast<uint32_t>(got);
            unconsumed = got;
            if (got == 0)
            {
                result = kBlockShort;
                break;
            }
        }
        const bool last = entry->inputTotal == c && start + length == u;
        if (unconsumed == 0 && (!last || code == kCompressionNone))
        {
            result = kBlockShort;
            break;
        }
        const uint8_t* input = entry->input.data() + entry->inputPosition;
        if (code == kCompressionNone)
        {
            const uint64_t n = std::min(unconsumed, length - filled);
            memcpy(entry->output.data() + filled, input, static_cast<size_t>(n));
            entry->inputPosition += static_cast<uint32_t>(n);
            filled += n;
            continue;
        }
        uint64_t consumed = unconsumed;
        uint64_t produced = length - filled;
        if (!decompressor->DecompressStream(entry->stream, unconsumed != 0 ? input : nullptr, &consumed,
                                            entry->output.data() + filled, &produced,
                                            last ? kDecompressFinishEnd : kDecompressFinishAny))
        {
            result = kBlockDamaged;
            break;
        }
        if (consumed == 0 && produced == 0)
        {
            result = kBlockShort;
            break;
        }
        entry->inputPosition += static_cast<uint32_t>(consumed);
        filled += produced;
    }
    entry->output.resize_uninitialized(static_cast<size_t>(filled));
    if (result == kBlockDone && filled < length)
        result = kBlockShort;
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Cache teardown

void ArchiveStorageReader::DestroyEntry(ArchiveBlockCacheEntry* entry)
{
    if (entry->stream != nullptr && entry->block != kNoBlock)
    {
        if (IDecompressor* decompressor = GetDecompressor(m_Blocks[entry->block].CompressionType()))
            decompressor->ReleaseStreamContext(entry->stream);
    }
    PLIMO_DELETE(entry, kMemFile);
}

void ArchiveStorageReader::FreeCache()
{
    // The last close frees the cache outside the file lock, so a reader that opened the archive again
    // meanwhile may already be decoding into an entry: only idle entries go.
    Mutex::AutoLock lock(m_CacheLock);
    size_t kept = 0;
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->users.load() == 0 && entry->busy.load() == 0)
            DestroyEntry(entry);
        else
            m_Cache[kept++] = entry;
    }
    if (kept == 0)
        m_Cache.clear_dealloc();
    else
        m_Cache.resize_uninitialized(kept);
}

size_t ArchiveStorageReader::GetCacheEntryCount() const
{
    Mutex::AutoLock lock(m_CacheLock);
    return m_Cache.size();
}
