/*
 * Serves byte ranges of an archive's uncompressed stream by mapping a stream position to a block,
 * then fetching that block from the file or through the block cache. ReadHeader has to succeed
 * first, because it fills the block table and the offset tables that Read searches. m_FileLock
 * guards opening, closing, stored reads and the legacy directory parse, but is not held while Read
 * walks the blocks. While the directory is still pending, successful reads also feed its parser,
 * which is how LoadDirectory completes it.
 */
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"
#include "Runtime/FileSystem/Archive/ArchiveCursor.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
// format must contain %s: the path is spliced in at that marker and its two characters are
// skipped. The finished text is logged as an argument, so a percent sign in a path is not taken as
// a format directive.
void LogArchiveError(const char* format, const core::string& path)
{
    core::string message(kMemTempAlloc);
    const char* marker = strstr(format, "%s");
    message.append(format, static_cast<size_t>(marker - format));
    message.append(path);
    message.append(marker + 2);
    LogReport(kLogModeError, 0, "%s", message.c_str());
}
} // namespace

ArchiveStorageReader* ArchiveStorageReader::Create()
{
    return PLIMO_NEW(ArchiveStorageReader, kMemFile)();
}

// m_BlockCache is handed the block table and the compressed offsets, so it has to stay declared
// after them: declaration order decides construction order.
ArchiveStorageReader::ArchiveStorageReader()
    : m_RefCount(1), m_UncompressedOffsets(kMemDynamicArray), m_CompressedOffsets(kMemDynamicArray),
      m_LegacyAccumulation(kMemFile), m_Accumulating(false), m_DirectoryReady(false), m_Path(kMemFile),
      m_Source(nullptr), m_OpenCount(0), m_MountPrefix(kMemFile), m_Folder(kMemFile),
      m_BlockCache(m_Layout.blocks, m_CompressedOffsets, *this)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    m_BlockCache.FreeIdle();
    if (m_Source != nullptr)
    {
        m_Source->Close();
        PLIMO_DELETE(m_Source, kMemFile);
    }
}

void ArchiveStorageReader::Release()
{
    // The acquire half lets the last owner see the other threads' writes before it destroys the
    // object.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Mirrors Create: the destructor runs by hand, then the memory goes back under the same
        // kMemFile label.
        this->~ArchiveStorageReader();
        FreeWithLabel(this, kMemFile);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opening

bool ArchiveStorageReader::OpenFile()
{
    Mutex::AutoLock lock(m_FileLock);
    // The count rises even when the open fails, so a failed OpenFile is paired with CloseFile too.
    // Only the step from 0 to 1 opens the source; later users share it.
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
    // Runs after the lock scope ends, so cache cleanup does not hold m_FileLock, which ReadStored
    // also takes.
    if (last)
        m_BlockCache.FreeIdle();
}

int ArchiveStorageReader::GetOpenCount() const
{
    Mutex::AutoLock lock(m_FileLock);
    return m_OpenCount;
}

size_t ArchiveStorageReader::GetCacheEntryCount() const
{
    return m_BlockCache.GetEntryCount();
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

// Success leaves one open counted until a matching CloseFile; the failure paths give it back here.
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
    const ArchiveHeaderResult result = ReadArchiveLayout(*m_Source, archiveStart, m_Layout);
    if (result == kArchiveHeaderUnsupported)
        LogArchiveError("Unable to read header from archive file: %s", m_Path);
    if (result != kArchiveHeaderOk)
    {
        // A failed read may have filled part of the tables. With no blocks left, Read refuses
        // every request.
        m_Layout.blocks.clear();
        m_Layout.directory.clear();
        m_DirectoryReady = false;
        CloseFile();
        return result;
    }
    m_DirectoryReady = m_Layout.directoryReady;
    BuildOffsets();
    return kArchiveHeaderOk;
}

// Running sums with one extra entry for the total. Blocks of 100 and 50 uncompressed bytes give 0,
// 100, 150: block i covers entry i up to, but not including, entry i + 1, and the last entry is
// the stream size.
void ArchiveStorageReader::BuildOffsets()
{
    const dynamic_array<ArchiveStorageBlock>& blocks = m_Layout.blocks;
    m_UncompressedOffsets.resize_uninitialized(blocks.size() + 1);
    m_CompressedOffsets.resize_uninitialized(blocks.size() + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + blocks[i].compressedSize;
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
    dynamic_array<ArchiveDirectoryEntry>& directory = m_Layout.directory;
    auto parse = [&directory, streamSize](const uint8_t* data, uint64_t size)
    {
        ArchiveMemorySource memory(data, size);
        ArchiveCursor cursor(memory, 0, size);
        uint32_t entryCount = 0;
        if (!cursor.ReadU32(entryCount) || !ReadArchiveDirectory(cursor, entryCount, true, directory))
            return false;
        for (const ArchiveDirectoryEntry& entry : directory)
        {
            // Testing the offset first keeps the subtraction from wrapping. In a 100-byte stream,
            // offset 90 with size 10 passes and size 11 does not.
            if (entry.offset > streamSize || entry.size > streamSize - entry.offset)
            {
                // A damaged directory: the archive exposes nothing rather than ranges outside its data.
                directory.clear();
                break;
            }
        }
        // A directory cleared for bad ranges still counts as parsed, so it stays empty and is not
        // tried again. Returning false leaves the parse to be retried when more bytes arrive.
        return true;
    };
    // A read from the start may already hold the whole directory, which saves copying it into the
    // accumulation buffer.
    if (position == 0 && !m_Accumulating && parse(bytes, count))
    {
        m_DirectoryReady = true;
        return;
    }
    directory.clear();
    m_Accumulating = true;
    const uint64_t have = m_LegacyAccumulation.size();
    // The buffer is a gap-free prefix of the stream, so only a read that reaches past its end
    // without leaving a gap extends it. With 100 bytes held, 50 bytes from position 80 skip 20 and
    // append 30; a read from position 150 adds nothing.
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
        directory.clear();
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
    // Read sets m_DirectoryReady through TryParseLegacyDirectory. Continuing where the last read
    // ended keeps the accumulated prefix contiguous.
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
    const size_t blockCount = m_Layout.blocks.size();
    if (blockCount == 0 || position >= GetStreamSize())
        return false;
    const uint64_t* begin = m_UncompressedOffsets.begin();
    const uint64_t* end = m_UncompressedOffsets.end();
    // Finds the first offset past position and steps back one. With offsets 0, 100, 150, position
    // 120 gives block 1 at offset 20. Empty blocks share their start with the next block, and the
    // search lands on the one that holds data.
    uint32_t block = static_cast<uint32_t>(std::upper_bound(begin, end, position) - begin - 1);

    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (bool first = true; total < size && block < blockCount; ++block, first = false)
    {
        const uint64_t offset = first ? position - m_UncompressedOffsets[block] : 0;
        const uint64_t rest = m_Layout.blocks[block].uncompressedSize - offset;
        const uint64_t length = size - total < rest ? size - total : rest;
        if (length == 0)
            continue;
        uint64_t copied = 0;
        const ArchiveBlockStatus status = ReadBlock(block, offset, length, target + total, &copied);
        // A block that gives less than it holds is damaged: the bytes after it would be misplaced.
        if (status < kBlockDone || copied != length)
            return false;
        total += copied;
    }
    // TryParseLegacyDirectory takes m_FileLock itself, so it is called once the block reads have
    // finished with that lock.
    if (total > 0 && !m_DirectoryReady)
        TryParseLegacyDirectory(position, target, total);
    *bytesRead = total;
    return true;
}

// offset is relative to dataPosition and, with sizeFieldSkip set, counts as if the size field were
// absent. For offset 3 and length 10, two bytes come from stored positions 3 and 4, then eight
// from position 13 onwards.
bool ArchiveStorageReader::ReadStored(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead)
{
    Mutex::AutoLock lock(m_FileLock);
    if (m_OpenCount <= 0 || m_Source == nullptr)
        return false;
    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    if (m_Layout.sizeFieldSkip)
    {
        // Stored bytes 5 to 12 are the legacy size field; the decoder sees the data around them.
        if (offset < kLegacyLzmaSizeFieldOffset)
        {
            const uint64_t head = std::min<uint64_t>(length, kLegacyLzmaSizeFieldOffset - offset);
            uint64_t got = 0;
            if (!m_Source->ReadAt(m_Layout.dataPosition + offset, head, target, &got))
                return false;
            total = got;
            // A short read before the field ends the request here, since bytes from beyond it
            // would land in the wrong place.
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
    if (total < length &&
        !m_Source->ReadAt(m_Layout.dataPosition + offset, length - total, target + total, &got))
        return false;
    *bytesRead = total + got;
    return true;
}

// In a stored block, stream and file offsets advance together, so offset is added to the block's
// compressed start. Equal sizes mark an unstreamed block as stored whatever its compression type.
// A short read still returns kBlockDone; Read detects it by comparing copied with the length it
// asked for.
ArchiveBlockStatus ArchiveStorageReader::ReadBlock(uint32_t blockIndex, uint64_t offset, uint64_t length,
                                                   uint8_t* buffer, uint64_t* copied)
{
    const ArchiveStorageBlock& block = m_Layout.blocks[blockIndex];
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
    return m_BlockCache.Copy(blockIndex, offset, length, buffer, copied);
}
