/*
 * Decides which handler owns a path and holds the process-wide file system object. Registered
 * handlers are asked first; a path none of them claims goes to the root handler, which starts as
 * the local one and becomes a chain once an archive handler exists. m_Lock guards the handler list
 * and the switch of the root. CreateFileSystem has to run before path records are built from plain
 * paths, since they find their owner through GetFileSystem.
 */
#include "Runtime/FileSystem/FileSystem.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Archive/ArchiveFileSystem.h"
#include "Runtime/FileSystem/HandlerChain.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/FileSystem/MemoryFileSystem.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<FileSystem*> s_FileSystem{nullptr};
// Written during start-up before other threads resolve relative paths.
char s_CurrentDirectory[kFilePathBufferSize];
} // namespace

FileSystem::FileSystem()
    : m_RootHandler(nullptr), m_LocalHandler(nullptr), m_ArchiveHandler(nullptr), m_MemoryFileSystem(nullptr),
      m_Handlers(kMemFile), m_Chain(nullptr), m_ArchiveMounter(nullptr)
{
    m_LocalHandler = PLIMO_NEW(LocalFileSystemiPhone, kMemFile);
    m_RootHandler = m_LocalHandler;
    m_MemoryFileSystem = PLIMO_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    // Handlers registered through AddHandler are not deleted here. The archive handler goes back
    // to the mounter that made it.
    PLIMO_DELETE(m_MemoryFileSystem, kMemFile);
    if (m_ArchiveHandler != nullptr)
        m_ArchiveMounter->Destroy(m_ArchiveHandler);
    PLIMO_DELETE(m_Chain, kMemFile);
    PLIMO_DELETE(m_LocalHandler, kMemFile);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    ReaderWriterLock::AutoReadLock lock(m_Lock);
    // Runs from the newest handler to the oldest, so of two that claim a path the later one wins.
    // With 3 handlers i takes 2, 1, 0; with none the loop ends at once.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->HandlesPath(path))
            return m_Handlers[i];
    return m_RootHandler;
}

bool FileSystem::AddHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    for (FileSystemHandler* registered : m_Handlers)
        if (registered == handler)
            return false;
    m_Handlers.push_back(handler);
    return true;
}

bool FileSystem::RemoveHandler(FileSystemHandler* handler)
{
    // The lock covers only the list. A pointer that FindHandler returned earlier may still be in
    // use, so the handler must outlive such use.
    ReaderWriterLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Handlers.size(); ++i)
        if (m_Handlers[i] == handler)
        {
            m_Handlers.erase(m_Handlers.begin() + i);
            return true;
        }
    return false;
}

core::string FileSystem::ToAbsolute(const char* path)
{
    {
        ReaderWriterLock::AutoReadLock lock(m_Lock);
        // A path that some registered handler calls absolute comes back unchanged; the local
        // handler resolves the rest, after the lock is released.
        for (size_t i = m_Handlers.size(); i-- > 0;)
            if (m_Handlers[i]->IsAbsolute(path))
                return core::string(path);
    }
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsolute(const char* path)
{
    {
        ReaderWriterLock::AutoReadLock lock(m_Lock);
        for (FileSystemHandler* handler : m_Handlers)
            if (handler->IsAbsolute(path))
                return true;
    }
    return m_LocalHandler->IsAbsolute(path);
}

core::string FileSystem::SetCurrentDirectory(const char* path)
{
    core::string previous(s_CurrentDirectory);
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length > kFilePathMaxLength)
    {
        // A cut directory would resolve relative paths somewhere else entirely.
        LogReport(kLogModeError, 0, "SetCurrentDirectory: path too long, current directory unchanged");
        return previous;
    }
    // The extra byte is the terminator: the longest accepted path, 1039 characters, fills the
    // 1040-byte buffer exactly. Null counts as an empty path.
    std::memcpy(s_CurrentDirectory, path != nullptr ? path : "", length + 1);
    return previous;
}

core::string FileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory);
}

bool FileSystem::Enumerate(const char* path, DirectoryEntries& rows, bool recursive, uint32_t filter)
{
    // This constructor keeps the path verbatim, so backslashes stay, while the one used in Delete
    // converts them. A path that is too long leaves no handler and ends in false.
    FilePathRecord record(path, FindHandler(path));
    if (record.handler == nullptr)
        return false;
    uint64_t reserved = 0;
    return record.handler->Enumerate(record, rows, recursive, &reserved, filter);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FilePathRecord record(path);
    return record.handler != nullptr && record.handler->Delete(record, recursive);
}

core::string FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

FileSystemHandler* FileSystem::GetRootHandler()
{
    ReaderWriterLock::AutoReadLock lock(m_Lock);
    return m_RootHandler;
}

dynamic_array<FileSystemHandler*> FileSystem::GetRegisteredHandlers()
{
    ReaderWriterLock::AutoReadLock lock(m_Lock);
    return dynamic_array<FileSystemHandler*>(m_Handlers, kMemTempAlloc);
}

bool FileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath,
                                          PlayerArchiveMounter& mounter)
{
    // Built before the write lock is taken, because the constructor reaches FindHandler, which
    // takes the read lock.
    FilePathRecord archive(archivePath);
    if (archive.handler == nullptr || !archive.handler->Exists(archive))
    {
        ConsolePrintf("Player data archive not found at `%s`, using local filesystem\n", archivePath);
        return false;
    }

    FileSystemHandler* archiveHandler = nullptr;
    PlayerArchiveMounter* archiveMounter = nullptr;
    {
        ReaderWriterLock::AutoWriteLock lock(m_Lock);
        // Once a handler exists, later calls reuse it with its mounter and ignore the dataFolder
        // and mounter they were given. If Create returned null, the next call tries again.
        if (m_ArchiveHandler == nullptr)
        {
            m_ArchiveHandler = mounter.Create(dataFolder);
            m_ArchiveMounter = &mounter;
            if (m_ArchiveHandler != nullptr)
            {
                m_Chain = PLIMO_NEW(HandlerChain, kMemFile);
                m_Chain->AddHandler(m_LocalHandler);
                m_Chain->AddHandler(m_ArchiveHandler);
                m_RootHandler = m_Chain;
            }
        }
        // Copied under the lock so that Mount can run without it. A failed mount leaves the chain
        // in place as root.
        archiveHandler = m_ArchiveHandler;
        archiveMounter = m_ArchiveMounter;
    }

    // Later archives mount into the handler the first one made.
    const bool mounted = archiveHandler != nullptr && archiveMounter->Mount(archiveHandler, archivePath);
    if (!mounted)
    {
        ConsolePrintf("Failed to install Player data archive: %s!", archivePath);
        return false;
    }
    return true;
}

FileSystem* GetFileSystem()
{
    return s_FileSystem.load(std::memory_order_acquire);
}

void CreateFileSystem()
{
    if (GetFileSystem() != nullptr)
        return;
    // The release store pairs with the acquire load in GetFileSystem: a thread that sees the
    // pointer also sees the finished object.
    s_FileSystem.store(PLIMO_NEW(FileSystem, kMemFile), std::memory_order_release);
}

void DestroyFileSystem()
{
    // The pointer is cleared before the delete, so a record built from a path while the destructor
    // runs finds no file system and gets no handler.
    FileSystem* fileSystem = s_FileSystem.exchange(nullptr, std::memory_order_acq_rel);
    PLIMO_DELETE(fileSystem, kMemFile);
}

bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr &&
           fileSystem->InstallPlayerDataArchive(dataFolder, archivePath, GetArchiveFileSystemMounter());
}
