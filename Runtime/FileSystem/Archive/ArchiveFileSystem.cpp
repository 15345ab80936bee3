/*
 * Serves files out of mounted archives as a file system handler. Mount merges an archive's
 * directory into one map shared by all archives; path calls turn a path into a key with PathToKey,
 * by cutting off the root or an archive's folder, and look it up there. Open wraps the entry it
 * finds in an ArchiveReadFile, which clips reads to the entry's range and passes them to the
 * archive's reader. m_Lock guards the map and the reader list, and reference counts keep a reader
 * alive while a file uses it.
 */
#include "Runtime/FileSystem/Archive/ArchiveFileSystem.h"

#include "Runtime/FileSystem/IFileAdapter.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <cstring>

namespace
{
// The directory part of a path: up to its last "/", without trailing slashes; "/" for a file in the
// root; empty without any "/".
core::string DirectoryPart(const char* path)
{
    // "/a//b" gives "/a", "/b" gives "/", and "/a/b/" gives "/a/b", as only the part behind the
    // last slash is dropped.
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
        return core::string(kMemFile);
    const char* end = slash;
    while (end > path && end[-1] == '/')
        --end;
    if (end == path)
        return core::string("/", kMemFile);
    return core::string(path, static_cast<size_t>(end - path), kMemFile);
}

// path is folder itself or lies below it.
bool IsInsideFolder(const char* path, const core::string& folder)
{
    const size_t length = folder.size();
    // An empty folder is refused explicitly, since comparing 0 characters would match every path.
    if (length == 0 || strncmp(path, folder.c_str(), length) != 0)
        return false;
    // The match must end at a component border: folder "/data/app" holds "/data/app/x" but not
    // "/data/apple". A folder that ends in a slash, such as "/", already brings its own border.
    return path[length] == '\0' || path[length] == '/' || folder.c_str()[length - 1] == '/';
}

// "." and ".." would let a key climb out of the folder the archive answers for.
bool HasDotComponent(const char* key)
{
    const char* component = key;
    while (true)
    {
        const char* end = strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : strlen(component);
        // Only whole components count: "a/../b" is refused, "a..b" is not.
        if ((length == 1 && component[0] == '.') ||
            (length == 2 && component[0] == '.' && component[1] == '.'))
            return true;
        if (end == nullptr)
            return false;
        component = end + 1;
    }
}

bool StartsWith(const core::string& text, const core::string& prefix)
{
    return text.size() >= prefix.size() && memcmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}
} // namespace

// Compares raw bytes, independent of any locale; if one text begins with the other, the shorter
// comes first, so "a" sorts before "a/b".
bool ArchiveFileSystem::BytewiseLess::operator()(const core::string& a, const core::string& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int order = memcmp(a.c_str(), b.c_str(), n);
    return order != 0 ? order < 0 : a.size() < b.size();
}

ArchiveFileSystem::ArchiveFileSystem(const char* root)
    : m_Root(root != nullptr ? root : "", kMemFile), m_Readers(kMemDynamicArray)
{
    // One trailing slash is dropped, so "/data/" is kept as "/data"; the root "/" stays.
    if (m_Root.size() > 1 && m_Root.c_str()[m_Root.size() - 1] == '/')
        m_Root = core::string(m_Root.c_str(), m_Root.size() - 1, kMemFile);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // The entries point into the readers' directories, so they go before the references are
    // released.
    m_Entries.clear();
    for (auto& mounted : m_MountedArchives)
        mounted.second->Release();
    m_MountedArchives.clear();
}

// Returns false for an unreadable header or for a path that is already mounted. On success
// m_MountedArchives keeps the reference that Create gave; m_Readers only lists the reader.
bool ArchiveFileSystem::Mount(const char* archivePath, const char* mountPrefix)
{
    if (archivePath == nullptr)
        return false;
    ArchiveStorageReader* reader = ArchiveStorageReader::Create();
    if (reader->ReadHeader(archivePath, 0) != kArchiveHeaderOk)
    {
        reader->Release();
        return false;
    }
    // Legacy streamed archives keep their directory inside the compressed data.
    reader->LoadDirectory();
    reader->SetMountPrefix(mountPrefix);

    // A reader's file lock is never taken while this lock is held: opening an archive file may come
    // back here through the handler chain.
    bool mounted = false;
    {
        Mutex::AutoLock lock(m_Lock);
        const core::string key(archivePath, kMemFile);
        if (m_MountedArchives.find(key) == m_MountedArchives.end())
        {
            m_MountedArchives[key] = reader;
            // Set under the lock, because PathToKey reads the folders of listed readers.
            reader->SetFolder(DirectoryPart(archivePath));
            m_Readers.push_back(reader);
            for (const ArchiveDirectoryEntry& entry : reader->GetDirectory())
            {
                core::string name(reader->GetMountPrefix(), kMemFile);
                name.append(entry.path);
                // A name that exists already is replaced, so the archive mounted last wins. The
                // stored address points into the reader's directory, which therefore must not
                // change while mounted.
                m_Entries[name] = Entry{reader, &entry};
            }
            mounted = true;
        }
    }
    // Placed after the lock scope to keep to the rule above.
    reader->CloseFile();
    if (!mounted)
        reader->Release();
    return mounted;
}

// Strips the folder and one slash: with root "/app", "/app/data/x" becomes "data/x" and "/app"
// itself an empty key. The caller holds m_Lock, as m_Readers is walked.
bool ArchiveFileSystem::PathToKey(const char* path, core::string& key)
{
    if (path == nullptr)
        return false;
    const char* rest = nullptr;
    if (IsInsideFolder(path, m_Root))
        rest = path + m_Root.size();
    else
    {
        // The first matching folder in mount order is used, and only to cut the path: the key is
        // then looked up among the entries of all archives.
        for (ArchiveStorageReader* reader : m_Readers)
        {
            if (IsInsideFolder(path, reader->GetFolder()))
            {
                rest = path + reader->GetFolder().size();
                break;
            }
        }
    }
    // Paths outside every folder the archives were mounted for are not theirs: an archive entry must
    // never shadow an unrelated local file.
    if (rest == nullptr)
        return false;
    if (rest[0] == '/')
        ++rest;
    if (HasDotComponent(rest))
        return false;
    key = rest;
    return true;
}

// The result points into m_Entries and may be used only while the caller still holds m_Lock.
const ArchiveFileSystem::Entry* ArchiveFileSystem::FindEntry(const char* path)
{
    core::string key(kMemTempAlloc);
    if (!PathToKey(path, key))
        return nullptr;
    EntryMap::const_iterator found = m_Entries.find(key);
    return found != m_Entries.end() ? &found->second : nullptr;
}

// Any mode other than plain reading is refused. For a refused mode or an unknown path the record
// stays untouched; only an archive that fails to open sets an error.
bool ArchiveFileSystem::Open(FilePathRecord& record, uint32_t mode, uint32_t)
{
    if (mode != kFileModeRead)
        return false;
    ArchiveReadFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Lock);
        const Entry* found = FindEntry(record.path);
        if (found == nullptr)
            return false;
        // The constructor adds its reference while the lock still protects found, so the reader
        // outlives the unlock.
        file = PLIMO_NEW(ArchiveReadFile, kMemFile)(found->reader, found->entry);
    }
    // Outside the lock (see Mount); the file's reference keeps the reader alive meanwhile.
    file->OpenArchive();
    if (!file->IsOpen())
    {
        // Deleting the file also gives back its open count and its reference.
        PLIMO_DELETE(file, kMemFile);
        record.error = kFileErrorOther;
        return false;
    }
    record.handler = this;
    record.accessorHandler = this;
    // Stored as IFile*, the type that Close and Size cast it back to.
    record.file = static_cast<IFile*>(file);
    record.error = kFileErrorNone;
    return true;
}

bool ArchiveFileSystem::ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                               uint64_t* bytesRead)
{
    return RecordIFile::ReadAt(record, position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return RecordIFile::Read(record, size, buffer, bytesRead);
}

bool ArchiveFileSystem::WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                                uint64_t* bytesWritten)
{
    return RecordIFile::WriteAt(record, position, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return RecordIFile::Write(record, size, data, bytesWritten);
}

bool ArchiveFileSystem::Close(FilePathRecord& record)
{
    IFile* file = static_cast<IFile*>(record.file);
    // The pointer is cleared below, so a second Close of the same record ends here with false.
    if (file == nullptr)
        return false;
    PLIMO_DELETE(file, kMemFile);
    record.file = nullptr;
    record.error = kFileErrorNone;
    return true;
}

bool ArchiveFileSystem::Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    return RecordIFile::Seek(record, offset, origin);
}

uint64_t ArchiveFileSystem::Position(FilePathRecord& record)
{
    return RecordIFile::Position(record);
}

uint64_t ArchiveFileSystem::Size(FilePathRecord& record)
{
    // An open file answers without the lock. Otherwise the path is looked up, and 0 stands for an
    // unknown path as well as for an empty entry.
    if (IFile* file = static_cast<IFile*>(record.file))
        return file->Size();
    Mutex::AutoLock lock(m_Lock);
    const Entry* found = FindEntry(record.path);
    return found != nullptr ? found->entry->size : 0;
}

// Decides by folder alone: true does not mean that an entry of that name exists.
bool ArchiveFileSystem::HandlesPath(const char* path)
{
    if (path == nullptr)
        return false;
    if (IsInsideFolder(path, m_Root))
        return true;
    Mutex::AutoLock lock(m_Lock);
    for (ArchiveStorageReader* reader : m_Readers)
    {
        if (IsInsideFolder(path, reader->GetFolder()))
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolute(const char* path)
{
    // An absolute path stays as it is: joining it to the root would name another file.
    if (path == nullptr || path[0] == '/')
        return core::string(path != nullptr ? path : "");
    core::string result(m_Root);
    // A slash is added only where missing: root "/app" and "x" give "/app/x", root "/" gives "/x".
    if (result.size() == 0 || result.c_str()[result.size() - 1] != '/')
        result.append("/");
    result.append(path);
    return result;
}

// parent is filled in either way. The result tells whether an archive lists that parent as an
// entry of its own, so a folder known only from the paths below it gives false.
bool ArchiveFileSystem::SplitParent(const char* path, core::string& parent)
{
    parent = DirectoryPart(path != nullptr ? path : "");
    Mutex::AutoLock lock(m_Lock);
    return FindEntry(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Lock);
    const Entry* found = FindEntry(record.path);
    return found != nullptr && (found->entry->flags & kArchiveEntryDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Lock);
    return FindEntry(record.path) != nullptr;
}

// Appends rows below the given path. An empty key starts at the first entry of the map; any other
// key must have its own entry, which is not listed itself.
bool ArchiveFileSystem::Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t*,
                                  uint32_t filter)
{
    Mutex::AutoLock lock(m_Lock);
    core::string key(kMemTempAlloc);
    if (!PathToKey(record.path, key))
        return false;
    // "dir/" and "dir" have to lead to the same key, as the lookup below is exact.
    if (key.size() > 0 && key.c_str()[key.size() - 1] == '/')
        key = core::string(key.c_str(), key.size() - 1, kMemTempAlloc);
    const bool absolute = IsAbsolute(record.path);
    EntryMap::const_iterator it = m_Entries.begin();
    if (key.size() > 0)
    {
        it = m_Entries.find(key);
        if (it == m_Entries.end())
            return false;
        ++it;
    }
    // Where the part below the folder begins, past its slash. For key "a" that is 2, so "a/b"
    // counts as a direct child, while "a/b/c" still has a slash after it and is listed only when
    // recursive.
    const size_t childStart = key.size() > 0 ? key.size() + 1 : 0;
    for (; it != m_Entries.end(); ++it)
    {
        const core::string& name = it->first;
        if (key.size() > 0 &&
            !(StartsWith(name, key) && name.size() > key.size() && name.c_str()[key.size()] == '/'))
            break;
        if (!recursive && strchr(name.c_str() + childStart, '/') != nullptr)
            continue;
        core::string path(kMemTempAlloc);
        if (absolute)
        {
            // The prefix is the folder of the archive that holds the entry, which need not be the
            // folder the caller asked with.
            path = it->second.reader->GetFolder();
            path.append("/");
        }
        path.append(name);
        DirectoryEntryInfo row;
        memset(&row, 0, sizeof(row));
        // Paths longer than a row holds are cut.
        const size_t length =
            path.size() < size_t(kFilePathMaxLength) ? path.size() : size_t(kFilePathMaxLength);
        // The terminator may land at index kFilePathMaxLength, so row.path needs room for one
        // character more than that.
        memcpy(row.path, path.c_str(), length);
        row.path[length] = '\0';
        row.modificationTime = 0;
        row.isDirectory = (it->second.entry->flags & kArchiveEntryDirectory) != 0;
        rows.push_back(row);
        ApplyEnumerationFilterToLastRow(rows, filter);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveDirectoryEntry* entry)
    : m_Reader(reader), m_Entry(entry), m_Position(0)
{
    // This reference also keeps m_Entry valid, since it points into the reader's directory.
    m_Reader->AddRef();
}

void ArchiveReadFile::OpenArchive()
{
    // A file whose archive cannot be opened still gives an object; its reads fail. The open count is
    // taken either way and given back by Close.
    if (m_Reader != nullptr)
        m_Reader->OpenFile();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

// Can be called again, as by the destructor after an explicit Close: the null reader makes later
// calls do nothing and later reads fail.
bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        // The file is closed first, because Release may drop the last reference and end the
        // reader.
        m_Reader->CloseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Entry->size;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // The reader is tested first, as m_Entry must not be looked at once the reference is gone. A
    // position equal to the size passes and asks for 0 bytes.
    if (m_Reader == nullptr || position > m_Entry->size)
    {
        *bytesRead = 0;
        return false;
    }
    const uint64_t rest = m_Entry->size - position;
    uint64_t got = 0;
    // The entry's offset turns a position in the file into one in the archive's data. For an entry
    // of 100 bytes, 20 bytes asked at 90 are clipped to 10, so a read never reaches the next
    // entry.
    const bool ok = m_Reader->Read(m_Entry->offset + position, size < rest ? size : rest, buffer, &got);
    if (!ok)
        got = 0;
    // Positional reads move the position too: a following Read goes on behind them, or at position
    // itself after a failure.
    m_Position = position + got;
    *bytesRead = got;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, uint32_t origin)
{
    const int64_t size = static_cast<int64_t>(m_Entry->size);
    int64_t target;
    // From the end the offset counts backwards: 10 in a file of 100 bytes leads to 90.
    if (origin == kFileSeekEnd)
        target = size - offset;
    else if (origin == kFileSeekCurrent)
        target = static_cast<int64_t>(m_Position) + offset;
    else
        target = offset;
    // The target must be an existing byte, 0 to size - 1; otherwise the position stays as it was.
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

// ---------------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------------

namespace
{
// Lets code that knows only PlayerArchiveMounter create, fill and destroy an ArchiveFileSystem.
// Mount and Destroy cast the handler without a check, so it must come from Create.
class ArchiveFileSystemMounter final : public PlayerArchiveMounter
{
public:
    FileSystemHandler* Create(const char* root) override
    {
        return PLIMO_NEW(ArchiveFileSystem, kMemFile)(root);
    }
    bool Mount(FileSystemHandler* archive, const char* archivePath) override
    {
        // Archives mounted this way get no prefix from the caller.
        return static_cast<ArchiveFileSystem*>(archive)->Mount(archivePath, nullptr);
    }
    void Destroy(FileSystemHandler* archive) override
    {
        PLIMO_DELETE(static_cast<ArchiveFileSystem*>(archive), kMemFile);
    }
};
ArchiveFileSystemMounter s_ArchiveFileSystemMounter;
} // namespace

// Hands out the one static mounter, which has no state of its own; the caller must not delete it.
PlayerArchiveMounter& GetArchiveFileSystemMounter()
{
    return s_ArchiveFileSystemMounter;
}
