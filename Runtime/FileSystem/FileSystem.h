#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/ReaderWriterLock.h"
#include "Runtime/FileSystem/FileSystemHandler.h"

class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

// Makes, mounts and frees the handler that serves the player data archive: the archive file system
// (GetArchiveFileSystemMounter), or a stand-in a test passes. It must outlive the file system.
class PlayerArchiveMounter
{
public:
    // A handler over archives whose paths start at root.
    virtual FileSystemHandler* Create(const char* root) = 0;
    // Mounts the archive at archivePath in front of the root's local files.
    virtual bool Mount(FileSystemHandler* archive, const char* archivePath) = 0;
    virtual void Destroy(FileSystemHandler* archive) = 0;

protected:
    ~PlayerArchiveMounter() = default;
};

// The one process-wide owner of paths: special prefixes go to registered handlers, everything else to the
// root handler (the local file system, or a chain of it and the player archive once that is mounted).
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* FindHandler(const char* path);
    bool AddHandler(FileSystemHandler* handler);
    bool RemoveHandler(FileSystemHandler* handler);

    core::string ToAbsolute(const char* path);
    core::string ToAbsolute(const core::string& path) { return ToAbsolute(path.c_str()); }
    bool IsAbsolute(const char* path);

    // Returns the previous directory. A path too long for the buffer is refused (reported) and the
    // directory stays as it was.
    static core::string SetCurrentDirectory(const char* path);
    static core::string GetCurrentDirectory();

    bool Enumerate(const char* path, DirectoryEntries& rows, bool recursive, uint32_t filter);
    bool Delete(const char* path, bool recursive);
    core::string GetLastErrorText();

    FileSystemHandler* GetRootHandler();
    LocalFileSystemHandler* GetLocalHandler() { return m_LocalHandler; }
    FileSystemHandler* GetArchiveHandler() { return m_ArchiveHandler; }
    MemoryFileSystem* GetMemoryFileSystem() { return m_MemoryFileSystem; }
    dynamic_array<FileSystemHandler*> GetRegisteredHandlers();

    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath,
                                  PlayerArchiveMounter& mounter);

private:
    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalHandler;
    FileSystemHandler* m_ArchiveHandler;
    MemoryFileSystem* m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_Handlers;
    ReaderWriterLock m_Lock;
    HandlerChain* m_Chain;
    // Frees the archive handler it made.
    PlayerArchiveMounter* m_ArchiveMounter;
};

// Null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();

// Mounts "data.plimo3d" of the data folder in front of the local files; false when it is absent or the
// mount fails (the local files keep answering).
bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath);
