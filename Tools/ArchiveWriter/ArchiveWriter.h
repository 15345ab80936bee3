#pragma once

#include "Runtime/Core/Modules/EngineVersionText.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes archives in the layouts the engine reads: the current "PlimoFS" layout (every flag), the
// current layout under the old "PlimoWeb" name, the legacy streamed "PlimoWeb" (LZMA) and "PlimoRaw"
// archives, and the indexed "PlimoArchive". The engine itself only reads archives; tests, fixtures and
// the sample data are packed with this.
namespace archivewriter
{
enum Layout
{
    kLayoutFS,
    kLayoutWebCurrent, // current layout, "PlimoWeb" signature, version 6
    kLayoutWebLegacy,  // one streamed LZMA block with the directory at its start
    kLayoutRaw,        // one stored block with the directory at its start
    kLayoutIndexed,
};

enum Codec
{
    kCodecNone = 0,
    kCodecLZMA = 1,
    kCodecLZ4 = 2,
    kCodecLZ4HC = 3,
};

struct File
{
    std::string path;
    std::vector<uint8_t> data;
    uint32_t flags = 0;
};

struct Options
{
    Layout layout = kLayoutFS;
    uint32_t formatVersion = 6;
    std::string playerVersion = "5.x.x";
    std::string engineVersion = GetEngineVersionString();
    Codec blockCodec = kCodecLZ4;
    bool streamed = false;
    // The uncompressed stream is cut into blocks of this many bytes (0: one block).
    uint32_t blockSize = 128 * 1024;
    Codec blocksInfoCodec = kCodecLZ4;
    bool directoryInBlocksInfo = true;
    bool blocksInfoAtEnd = false;
    bool fixedHeader36 = false;
    // A block whose compressed form is not smaller is kept stored (code 0) unless this is set.
    bool keepIncompressibleBlocks = false;
    uint32_t lzmaDictionarySize = 1 << 20;
    int lzmaLevel = 5;
    bool lzmaEndMark = false;
    // Extra bits for block flags, to write unusual tables in tests.
    uint16_t extraBlockFlags = 0;
};

// Compresses one buffer with the codec into the stored form the archive holds (LZMA: 5 property bytes
// then the stream). False on failure.
bool CompressBuffer(Codec codec, const uint8_t* data, size_t size, const Options& options,
                    std::vector<uint8_t>& out);

bool WriteArchive(const std::vector<File>& files, const Options& options, std::vector<uint8_t>& out,
                  std::string* error = nullptr);
bool WriteArchiveFile(const std::vector<File>& files, const Options& options, const std::string& path,
                      std::string* error = nullptr);
} // namespace archivewriter
