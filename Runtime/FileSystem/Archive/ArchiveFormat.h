#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The archive container: a header, a blocks-info record (block table and directory) and the block
// data. Contained files form one uncompressed byte stream cut into blocks that are each stored raw or
// compressed; a directory entry addresses a file as offset and size in that stream. Every integer is
// big-endian, nothing is padded, strings end with one NUL.

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveDirectoryInBlocksInfo = 0x40,
    kArchiveBlocksInfoAtFileEnd = 0x80,
    kArchiveFixedHeader36 = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kBlockCompressionTypeMask = 0x3F,
    kBlockStreamed = 0x40,
};

enum ArchiveEntryFlags : uint32_t
{
    kArchiveEntryDirectory = 0x1,
    kArchiveEntrySerializedFile = 0x4,
};

// Results of reading an archive's header.
enum ArchiveHeaderResult : int
{
    kArchiveHeaderOk = 0,
    kArchiveHeaderUnsupported = -1,
    kArchiveHeaderReadFailure = 1,
};

#define kArchiveSignatureFS "PlimoFS"
#define kArchiveSignatureWeb "PlimoWeb"
#define kArchiveSignatureRaw "PlimoRaw"
#define kArchiveSignatureIndexed "PlimoArchive"
#define kArchivePlayerVersion "5.x.x"

enum : uint32_t
{
    kArchiveCurrentFormatVersion = 6,
    kArchiveIndexedFormatVersion = 5,
    // Bytes 5 to 12 of legacy LZMA data hold a size the decoder must not see.
    kLegacyLzmaSizeFieldOffset = 5,
    kLegacyLzmaSizeFieldLength = 8,
    // Streamed blocks are decoded in windows of at most this much, from input chunks of at most this much.
    kArchiveStreamWindowSize = 65536,
    // Blocks-info records of at most this many bytes are decoded on the stack.
    kArchiveBlocksInfoStackLimit = 1999,
};

// Sane limits for sizes read from a file, checked before anything is allocated.
enum : uint64_t
{
    kArchiveMaxBlocksInfoSize = 64ull << 20,
    // A block decoded whole is held in memory at once; larger blocks must be streamed.
    kArchiveMaxWholeBlockSize = 256ull << 20,
};

struct ArchiveHeader
{
    ArchiveHeader();

    core::string signature;
    uint32_t formatVersion;
    core::string playerVersion;
    core::string engineVersion;
    uint64_t archiveSize;
    uint32_t blocksInfoCompressedSize;
    uint32_t blocksInfoUncompressedSize;
    uint32_t flags;
};

struct ArchiveStorageBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;

    int CompressionType() const { return flags & kBlockCompressionTypeMask; }
    bool IsStreamed() const { return (flags & kBlockStreamed) != 0; }
};

struct ArchiveDirectoryEntry
{
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    core::string path;
};

// Legacy directories mark serialized files by their extension: none, "assets" or "sharedAssets".
uint32_t LegacyEntryFlagsForName(const char* name);
