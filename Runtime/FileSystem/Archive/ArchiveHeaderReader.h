#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/FileSystem/Archive/ArchiveFormat.h"

#include <cstdint>

class ArchiveByteSource;
class ArchiveCursor;

// What an archive's header, block table and directory say, whichever of the four layouts holds them.
struct ArchiveLayout
{
    ArchiveLayout();

    ArchiveHeader header;
    uint8_t contentHash[16];
    dynamic_array<ArchiveStorageBlock> blocks;
    dynamic_array<ArchiveDirectoryEntry> directory;
    // Where the stored block data starts in the file.
    uint64_t dataPosition;
    // Legacy streamed archives carry their directory inside the compressed data: false until it is read.
    bool directoryReady;
    // Legacy LZMA data holds a size field the decoder must not see.
    bool sizeFieldSkip;
};

// Reads the header, block table and directory of the archive at archiveStart, then checks that
// everything they name lies inside the file and the stream. Unsupported for no archive or a layout
// this reader does not know; a read failure for a damaged one.
ArchiveHeaderResult ReadArchiveLayout(ArchiveByteSource& source, uint64_t archiveStart,
                                      ArchiveLayout& layout);

// count directory entries in the current or the legacy encoding; false when they do not fit the
// cursor's range.
bool ReadArchiveDirectory(ArchiveCursor& cursor, uint32_t count, bool legacy,
                          dynamic_array<ArchiveDirectoryEntry>& directory);
