/*
 * Feeds the input to the archive reader as an in-memory file and, if the header is accepted, reads
 * through the directory and both ends of the stream. Read results may be failures; only a count
 * above the requested length traps. The reader is released on each run.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Any bytes given as an archive must be refused or read without a crash, a hang or a huge allocation.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveStorageReader* reader = ArchiveStorageReader::Create();
    if (reader->ReadHeader(PLIMO_NEW(ArchiveMemorySource, kMemFile)(data, size), "fuzz.plimo3d") ==
        kArchiveHeaderOk)
    {
        reader->LoadDirectory();
        std::vector<uint8_t> buffer(256 * 1024);
        size_t entries = 0;
        for (const ArchiveDirectoryEntry& entry : reader->GetDirectory())
        {
            // Caps the work, since a damaged directory can list a great many entries.
            if (++entries > 64)
                break;
            uint64_t got = 0;
            const uint64_t length = entry.size < buffer.size() ? entry.size : buffer.size();
            if (reader->Read(entry.offset, length, buffer.data(), &got) && got > length)
                __builtin_trap();
        }
        // Also the stream's start and end, directory or not.
        const uint64_t stream = reader->GetStreamSize();
        uint64_t got = 0;
        // Without this check, stream - 1 would wrap around for an empty stream.
        if (stream > 0)
        {
            reader->Read(0, stream < 4096 ? stream : 4096, buffer.data(), &got);
            reader->Read(stream - 1, 16, buffer.data(), &got);
        }
        reader->CloseFile();
    }
    reader->Release();
    return 0;
}
