/*
 * Adapts the engine's file system to the three functions the file cacher reads through. Opening
 * yields a heap File as an opaque handle, reading takes an explicit position, and closing both
 * closes and frees the File. A handle must come from the open function here, because the other two
 * cast it back without a check.
 */
#include "Runtime/PlayerLoop/Startup/ArchiveFileReading.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/File.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"

namespace
{
void* OpenThroughFileSystem(const char* path, uint64_t* size)
{
    if (GetFileSystem() == nullptr)
        return nullptr;
    File* file = PLIMO_NEW(File, kMemFile)();
    if (!file->Open(core::string(path), kFileModeRead))
    {
        // A failed open leaves no handle to close, and size stays unwritten.
        PLIMO_DELETE(file, kMemFile);
        return nullptr;
    }
    *size = file->GetFileLength();
    return file;
}

uint64_t ReadThroughFileSystem(void* file, uint64_t position, void* destination, uint64_t size)
{
    return static_cast<File*>(file)->Read(position, destination, size);
}

void CloseThroughFileSystem(void* file)
{
    File* opened = static_cast<File*>(file);
    opened->Close();
    PLIMO_DELETE(opened, kMemFile);
}

const FileCacherReadBackend kBackend = {&OpenThroughFileSystem, &ReadThroughFileSystem,
                                        &CloseThroughFileSystem};
} // namespace

void InstallFileSystemCacherBackend()
{
    SetFileCacherReadBackend(&kBackend);
}

void RemoveFileSystemCacherBackend()
{
    SetFileCacherReadBackend(nullptr);
}
