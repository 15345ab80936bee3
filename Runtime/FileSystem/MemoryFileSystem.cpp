/*
 * Keeps files and directories in one sorted map from normalised path to entry and serves the
 * handler calls from it. Open finds or creates an entry and puts a MemoryFile over its
 * reference-counted contents on the record. Reads, writes and seeks then go straight to that file
 * without the map's mutex, until Close deletes it and updates the entry's state. Copy shares
 * contents between two entries and leaves the cloning to the next Open for writing. Lookups by
 * path run under the mutex.
 */
#include "Runtime/FileSystem/MemoryFileSystem.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/MemoryFile.h"

#include <cstring>

namespace
{
// The cast is unchecked: it relies on Open having stored a MemoryFile in the record. Null means
// the record is not open, which the callers test for.
MemoryFile* FileOf(FilePathRecord& record)
{
    return static_cast<MemoryFile*>(record.file);
}

// Changes only the bytes A to Z in place, so the length stays the same. Rename depends on that
// when it cuts a cased path at an offset measured on its key.
void ToLowerAscii(core::string& text)
{
    for (char* c = text.begin(); c != text.end(); ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
}

// The size test comes first so that memcmp does not read past a shorter text. An empty prefix
// matches every text, which is how Enumerate lists from the root.
bool BeginsWith(const core::string& text, const core::string& prefix)
{
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root != nullptr ? root : "", kMemFile)
{
    // Paths are compared with the root without its final slash: "mem:/" is kept as "mem:", and the
    // slash that follows it in a path is dropped as a leading one.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.resize(m_Root.size() - 1);
    // The root directory is an entry without contents under the empty key. It makes Exists,
    // IsDirectory and SplitParent succeed for the root itself.
    MemoryFileEntry* rootEntry = PLIMO_NEW(MemoryFileEntry, kMemFile);
    m_Entries.emplace(core::string(kMemFile), rootEntry);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Entries)
        FreeEntry(pair.second);
}

// Gives up the entry's one reference, not the bytes as such: a file still open over the contents
// keeps them alive. The caller has to take the entry out of the map itself.
void MemoryFileSystem::FreeEntry(MemoryFileEntry* entry)
{
    if (entry->contents != nullptr)
        entry->contents->Release();
    PLIMO_DELETE(entry, kMemFile);
}

core::string MemoryFileSystem::CasedPathOf(const char* path) const
{
    if (path == nullptr)
        path = "";
    // The root is searched for anywhere in the path, with case respected, and all text up to its
    // end is dropped. With the root "mem:", "mem:/Data/Log.txt" becomes "Data/Log.txt".
    if (!m_Root.empty())
        if (const char* found = std::strstr(path, m_Root.c_str()))
            path = found + m_Root.size();
    // Any number of leading slashes goes, but at most one trailing slash below. A path of slashes
    // alone ends up empty, which is the root's key.
    while (*path == '/')
        ++path;
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '/')
        --length;
    return core::string(path, length, kMemFile);
}

core::string MemoryFileSystem::KeyOf(const char* path) const
{
    // "mem:/Data/Log.txt" and "data/LOG.txt" both give "data/log.txt", so lookups ignore ASCII
    // case.
    core::string key = CasedPathOf(path);
    ToLowerAscii(key);
    return key;
}

MemoryFileEntry* MemoryFileSystem::Find(const core::string& key)
{
    const EntryMap::iterator it = m_Entries.find(key);
    return it != m_Entries.end() ? it->second : nullptr;
}

// An existing entry is returned as it is, whatever withContents says, so a caller asking for a
// file can get a directory and has to check contents. The caller holds the mutex.
MemoryFileEntry* MemoryFileSystem::FindOrCreate(const core::string& key, const char* path, bool withContents)
{
    if (MemoryFileEntry* entry = Find(key))
        return entry;
    MemoryFileEntry* entry = PLIMO_NEW(MemoryFileEntry, kMemFile);
    if (withContents)
        entry->contents = PLIMO_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    // The spelling is stored only where it differs from the key; an empty casedPath tells readers
    // to use the key instead.
    const core::string cased = CasedPathOf(path);
    if (cased != key)
        entry->casedPath = cased;
    m_Entries.emplace(key, entry);
    return entry;
}

bool MemoryFileSystem::Open(FilePathRecord& record, uint32_t mode, uint32_t)
{
    if (mode >= kFileModeCount)
        return false;
    MemoryFile* file = nullptr;
    {
        // The lock covers the lookup, the state change and the creation of the file, so two
        // threads cannot both become the writer of one entry.
        Mutex::AutoLock lock(m_Mutex);
        const core::string key = KeyOf(record.path);
        if (mode == kFileModeRead)
        {
            MemoryFileEntry* entry = Find(key);
            // Reading needs an existing entry and is refused while a writer has it open. Several
            // readers may share one entry.
            if (entry == nullptr ||
                (entry->contents != nullptr && entry->state == MemoryFileEntry::kOpenForWriting))
                return false;
            entry->state = MemoryFileEntry::kOpenForReading;
            file = PLIMO_NEW(MemoryFile, kMemFile)(kMemFile, entry->contents, kFileModeRead);
        }
        else
        {
            // Every mode but reading creates a missing file, without asking for its parent
            // directory.
            MemoryFileEntry* entry = FindOrCreate(key, record.path, true);
            // Null contents mean the path names a directory, which cannot be written. Open readers
            // do not stop a writer; another writer does.
            if (entry->contents == nullptr || entry->state == MemoryFileEntry::kOpenForWriting)
                return false;
            if (entry->copyOnWrite)
            {
                // The clone must replace the shared contents before the file is made, or the
                // writes would reach the other side of the copy. Files opened earlier for reading
                // keep their reference to the old bytes. The other entry keeps its own flag and
                // clones when it is next opened for writing.
                MemoryFileData* clone = entry->contents->Clone();
                entry->contents->Release();
                entry->contents = clone;
                entry->copyOnWrite = false;
            }
            entry->state = MemoryFileEntry::kOpenForWriting;
            file = PLIMO_NEW(MemoryFile, kMemFile)(kMemFile, entry->contents, mode);
            bool ready = true;
            // Write mode empties the file and append mode starts at its end; the remaining writing
            // modes leave the existing bytes alone.
            if (mode == kFileModeWrite)
                ready = file->SetLength(0);
            else if (mode == kFileModeAppend)
                ready = file->Seek(0, kFileSeekEnd);
            // Closing the file is how a failed truncation or seek is carried out of the locked
            // block: IsOpen is then false below.
            if (!ready)
                file->Close();
        }
    }
    if (!file->IsOpen())
    {
        PLIMO_DELETE(file, kMemFile);
        record.error = kFileErrorOther;
        return false;
    }
    AttachEntry(record);
    record.file = file;
    return true;
}

bool MemoryFileSystem::ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                              uint64_t* bytesRead)
{
    // The transfer calls take no file system mutex, since the contents lock themselves. The file's
    // position has no such lock, so one record must not be used by two threads at once.
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                               uint64_t* bytesWritten)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Close(FilePathRecord& record)
{
    MemoryFile* file = FileOf(record);
    // Closing a record that has no file succeeds, so a second Close does no harm.
    if (file == nullptr)
        return true;
    // The file has to go before the count is looked at below, because its own reference would
    // otherwise still be included.
    PLIMO_DELETE(file, kMemFile);
    record.error = kFileErrorNone;
    record.file = nullptr;
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    // A count of 1 means only the entry still holds the contents. With a reader and a writer open
    // the count is 3, and closing one leaves 2, so the state stays until the other closes too. The
    // entry may also be gone, if the path was deleted or renamed meanwhile.
    if (entry != nullptr && (entry->contents == nullptr || entry->contents->GetReferenceCount() == 1))
        entry->state = MemoryFileEntry::kClosed;
    return true;
}

bool MemoryFileSystem::Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FilePathRecord& record)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FilePathRecord& record, uint64_t length)
{
    MemoryFile* file = FileOf(record);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FilePathRecord& record)
{
    // An open file answers for itself; otherwise the size comes from the entry at the path, with 0
    // for a missing path or a directory.
    if (MemoryFile* file = FileOf(record))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    return entry != nullptr && entry->contents != nullptr ? entry->contents->GetDataSize() : 0;
}

// Accepts the root anywhere in the path, in line with CasedPathOf, while IsAbsolute wants it at
// the very start.
bool MemoryFileSystem::HandlesPath(const char* path)
{
    return path != nullptr && std::strstr(path, m_Root.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root.c_str(), path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

bool MemoryFileSystem::SplitParent(const char* path, core::string& parent)
{
    // The parent is written to the output even when the call returns false; the result only says
    // whether an entry exists for it.
    parent = RemoveLastPathSegment(core::string(path != nullptr ? path : "", kMemTempAlloc));
    Mutex::AutoLock lock(m_Mutex);
    return Find(KeyOf(parent.c_str())) != nullptr;
}

bool MemoryFileSystem::IsDirectory(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    return entry != nullptr && entry->contents == nullptr;
}

bool MemoryFileSystem::TestAttributeFlag(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    return entry != nullptr && (entry->attributes & kFileAttributeFlagTested) != 0;
}

int64_t MemoryFileSystem::GetModificationTime(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    return entry != nullptr ? entry->modificationTime : 0;
}

// Reports an open writer; readers do not count as a lock.
bool MemoryFileSystem::IsLocked(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    return entry != nullptr && entry->contents != nullptr && entry->state == MemoryFileEntry::kOpenForWriting;
}

bool MemoryFileSystem::SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* entry = Find(KeyOf(record.path));
    if (entry == nullptr)
        return false;
    // Clears the bits in mask, then sets those in value. Attributes 5 with mask 3 and value 2 give
    // 2 | (5 & ~3) = 6. Bits of value outside mask are set as well.
    entry->attributes = value | (entry->attributes & ~mask);
    return true;
}

bool MemoryFileSystem::CreateFile(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string key = KeyOf(record.path);
    // Any entry at the key makes this fail, be it a file or a directory.
    if (Find(key) != nullptr)
        return false;
    FindOrCreate(key, record.path, true);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    const core::string key = KeyOf(record.path);
    if (Find(key) != nullptr)
        return false;
    FindOrCreate(key, record.path, false);
    return true;
}

bool MemoryFileSystem::Delete(FilePathRecord& record, bool recursive)
{
    const core::string key = KeyOf(record.path);
    // The empty key is the root entry, which must stay for as long as the file system does.
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // This iterator stays valid while children are erased below, because erasing from a std::map
    // only invalidates iterators to the erased element.
    const EntryMap::iterator self = m_Entries.find(key);
    if (self == m_Entries.end())
        return false;
    if (self->second->contents == nullptr)
    {
        // Keys below the directory follow it; keys that merely share its name as a prefix are skipped.
        EntryMap::iterator it = self;
        ++it;
        while (it != m_Entries.end() && BeginsWith(it->first, key))
        {
            // '-' sorts before '/', so "a-b" lies between "a" and its child "a/c". It has to be
            // stepped over; stopping there would miss the child.
            if (it->first.size() > key.size() && it->first[key.size()] == '/')
            {
                // The first child found ends a non-recursive delete before anything has been
                // freed.
                if (!recursive)
                    return false;
                FreeEntry(it->second);
                it = m_Entries.erase(it);
            }
            else
                ++it;
        }
    }
    FreeEntry(self->second);
    m_Entries.erase(self);
    return true;
}

// Advisory locks are not offered: every request is turned down.
bool MemoryFileSystem::Lock(FilePathRecord&, uint32_t)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

// Copies no bytes: the target entry takes a reference to the source's contents. Directories and
// files open for writing are refused as sources. Attributes and modification time are not carried
// over.
bool MemoryFileSystem::Copy(FilePathRecord& source, FilePathRecord& target)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileEntry* from = Find(KeyOf(source.path));
    if (from == nullptr || from->contents == nullptr || from->state == MemoryFileEntry::kOpenForWriting)
        return false;
    const core::string targetKey = KeyOf(target.path);
    MemoryFileEntry* to = Find(targetKey);
    if (to == from)
        return true;
    // A writer of the target would keep writing into contents no entry holds any more.
    if (to != nullptr && to->contents != nullptr && to->state == MemoryFileEntry::kOpenForWriting)
        return false;
    // Made without contents, since the source's are put in right away.
    if (to == nullptr)
        to = FindOrCreate(targetKey, target.path, false);
    // Releasing before retaining is fine even when both entries already share the same contents,
    // as the source still holds its own reference.
    if (to->contents != nullptr)
        to->contents->Release();
    to->contents = from->contents;
    to->contents->Retain();
    // Both sides share the bytes now, so whichever is written first takes its own copy.
    to->copyOnWrite = true;
    from->copyOnWrite = true;
    return true;
}

// Moves an entry, and for a directory the entries listed below it, by building entries under the
// new keys and handing the contents over without copying. The checks come before the first move,
// so a refusal leaves the map unchanged.
bool MemoryFileSystem::Rename(FilePathRecord& source, FilePathRecord& target)
{
    const core::string sourceKey = KeyOf(source.path);
    if (sourceKey.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // IsDirectory locks the mutex that is already held here, as Enumerate does below. An existing
    // directory is never replaced.
    if (IsDirectory(target))
        return false;
    MemoryFileEntry* from = Find(sourceKey);
    if (from == nullptr)
        return false;
    const core::string targetKey = KeyOf(target.path);
    MemoryFileEntry* to = Find(targetKey);
    // Two spellings of one key are the same entry, so a rename that only changes case returns
    // false.
    if (to == from ||
        (to != nullptr && to->contents != nullptr && to->state == MemoryFileEntry::kOpenForWriting))
        return false;
    // Moving a directory below itself would overwrite its own entries while they move.
    if (targetKey.size() > sourceKey.size() && BeginsWith(targetKey, sourceKey) &&
        targetKey[sourceKey.size()] == '/')
        return false;

    DirectoryEntries below(kMemTempAlloc);
    if (from->contents == nullptr)
    {
        const core::string sourcePath = from->casedPath.empty() ? sourceKey : from->casedPath;
        // The listing path has no root in front, so the rows come back without it too and only
        // need lower-casing to become keys.
        FilePathRecord listing(sourcePath.c_str(), static_cast<FileSystemHandler*>(nullptr));
        uint64_t reserved = 0;
        Enumerate(listing, below, true, &reserved, 0);
    }
    dynamic_array<core::string> moving(kMemTempAlloc);
    moving.push_back(sourceKey);
    for (const DirectoryEntryInfo& row : below)
    {
        core::string key(row.path, kMemFile);
        ToLowerAscii(key);
        // An open writer on any listed entry refuses the rename while nothing has moved yet.
        MemoryFileEntry* entry = Find(key);
        if (entry != nullptr && entry->contents != nullptr &&
            entry->state == MemoryFileEntry::kOpenForWriting)
            return false;
        moving.push_back(key);
    }

    const core::string targetCased = CasedPathOf(target.path);
    for (const core::string& oldKey : moving)
    {
        const EntryMap::iterator old = m_Entries.find(oldKey);
        if (old == m_Entries.end())
            continue;
        MemoryFileEntry* oldEntry = old->second;
        // The part after the source's key: "/x" for "a/x" when "a" is renamed, and empty for "a"
        // itself.
        const core::string rest = oldKey.substr(sourceKey.size());
        const core::string newKey = AppendPathName(targetKey, rest);
        MemoryFileEntry* newEntry = Find(newKey);
        if (newEntry != nullptr)
        {
            // A file already at the new key loses its contents but its entry is reused.
            if (newEntry->contents != nullptr)
                newEntry->contents->Release();
            newEntry->contents = nullptr;
            newEntry->copyOnWrite = false;
        }
        else
        {
            newEntry = PLIMO_NEW(MemoryFileEntry, kMemFile);
            m_Entries.emplace(newKey, newEntry);
        }
        const core::string oldCased = oldEntry->casedPath.empty() ? oldKey : oldEntry->casedPath;
        // Cutting the cased path at the key's length works because both have equal length.
        // Renaming "Data" to "Old" turns "Data/Log.txt" into "Old/Log.txt" under the key
        // "old/log.txt".
        const core::string newCased = AppendPathName(targetCased, oldCased.substr(sourceKey.size()));
        newEntry->casedPath = newCased != newKey ? newCased : core::string(kMemFile);
        newEntry->contents = oldEntry->contents;
        newEntry->modificationTime = oldEntry->modificationTime;
        newEntry->attributes = oldEntry->attributes;
        newEntry->copyOnWrite = oldEntry->copyOnWrite;
        // The reference now belongs to the new entry; without this reset FreeEntry would release
        // it.
        oldEntry->contents = nullptr;
        FreeEntry(oldEntry);
        m_Entries.erase(m_Entries.find(oldKey));
    }
    return true;
}

// Appends one row per entry below the path, in key order. A missing path fails, and running out of
// room for a row fails with the earlier rows left in place.
bool MemoryFileSystem::Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t*,
                                 uint32_t filter)
{
    const bool absolute = IsAbsolute(record.path);
    const core::string key = KeyOf(record.path);
    Mutex::AutoLock lock(m_Mutex);
    core::string prefix(key);
    if (!key.empty())
    {
        if (Find(key) == nullptr)
            return false;
        if (prefix.back() != '/')
            prefix.append("/", 1);
    }
    core::string rowPath(kMemTempAlloc);
    // With the slash in the prefix, the keys below a directory form one unbroken run in the map:
    // "a/" starts after "a-b" and ends at the first key that does not match.
    for (EntryMap::iterator it = m_Entries.lower_bound(prefix); it != m_Entries.end(); ++it)
    {
        if (!BeginsWith(it->first, prefix))
            break;
        if (it->first.empty())
            continue;
        // A further slash means a deeper level. As parents need not exist, "a/b/c" does not show
        // up when listing "a" unless "a/b" has an entry of its own.
        if (!recursive &&
            std::memchr(it->first.data() + prefix.size(), '/', it->first.size() - prefix.size()))
            continue;
        const MemoryFileEntry* entry = it->second;
        const core::string& name = entry->casedPath.empty() ? it->first : entry->casedPath;
        rowPath.clear();
        // Rows follow the form of the request: a path given with the root gets rows with the root.
        if (absolute)
        {
            rowPath.append(m_Root);
            rowPath.append("/", 1);
        }
        rowPath.append(name);
        if (rowPath.size() > kFilePathMaxLength)
            continue;
        DirectoryEntryInfo* row = rows.emplace_back();
        if (row == nullptr)
            return false;
        SetDirectoryEntryPath(*row, rowPath.c_str(), rowPath.size());
        row->isDirectory = entry->contents == nullptr;
        row->modificationTime = entry->modificationTime;
        row->isLink = 0;
        row->isHidden = 0;
        // The filter works on the last row, so the row has to be filled in first.
        ApplyEnumerationFilterToLastRow(rows, filter);
    }
    return true;
}

bool MemoryFileSystem::Touch(FilePathRecord&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FilePathRecord& record)
{
    Mutex::AutoLock lock(m_Mutex);
    return Find(KeyOf(record.path)) != nullptr;
}
