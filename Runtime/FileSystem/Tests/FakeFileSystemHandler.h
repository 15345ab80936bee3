/*
 * Keeps files as strings in a map and serves the handler interface from it, with counters and
 * switches that a test reads and sets directly. Open checks the mode and hangs a heap-allocated
 * cursor on the record; reads and writes go through that cursor to the map, and Close frees it.
 * Each successful Open therefore needs its Close. Queries such as Size and Exists go by the
 * record's path and work without an open file.
 */
#pragma once

#include "Runtime/FileSystem/FileSystemHandler.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fstest
{
// A handler over a map of named byte strings that counts what it is asked, for routing tests. It claims
// paths that begin with its prefix (none when the prefix is empty).
class FakeFileSystemHandler : public FileSystemHandler
{
public:
    explicit FakeFileSystemHandler(std::string prefix, std::string name = "Fake")
        : m_Prefix(std::move(prefix)), m_Name(std::move(name))
    {
    }

    void AddFile(const std::string& path, const std::string& content) { files[path] = content; }

    std::map<std::string, std::string> files;
    int openCalls = 0;
    int touchCalls = 0;
    int enumerateCalls = 0;
    bool failOpen = false;
    bool enumerateResult = true;
    // What Delete returns for a path that is not in the map; a stored file is erased and reported
    // as deleted regardless.
    bool deleteResult = false;
    bool lastDeleteRecursive = false;
    std::vector<std::string> deleted;
    // Writes fail once this many bytes are in the file.
    size_t writeLimit = SIZE_MAX;
    FileValue128 value128;
    std::string absolutePrefix;

    // Holds the name and not the content, which is looked up at each access, so a write through
    // one open record is seen at once through another.
    struct Cursor
    {
        std::string path;
        uint64_t position;
    };

    bool Open(FilePathRecord& record, uint32_t mode, uint32_t) override
    {
        ++openCalls;
        if (failOpen || mode >= kFileModeCount)
            return false;
        // Only reading requires the file to exist. Write mode creates or empties it, and the other
        // valid modes leave the map as it is.
        if (mode == kFileModeRead && files.count(record.path) == 0)
            return false;
        if (mode == kFileModeWrite)
            files[record.path].clear();
        // Reached only after all checks, so a refused Open leaves the record unchanged.
        AttachEntry(record);
        record.file = new Cursor{record.path, 0};
        return true;
    }
    // Clamps the count to what is there: 5 bytes at position 7 of a 10-byte file give 3. At or
    // past the end the count is 0 and the call still succeeds.
    bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer, uint64_t* n) override
    {
        Cursor* cursor = static_cast<Cursor*>(record.file);
        if (cursor == nullptr)
            return false;
        const std::string& content = files[cursor->path];
        *n = position < content.size() ? std::min<uint64_t>(size, content.size() - position) : 0;
        // The start is clamped too, so that a position past the end does not form a pointer
        // outside the string.
        std::memcpy(buffer, content.data() + std::min<uint64_t>(position, content.size()), *n);
        cursor->position = position + *n;
        return true;
    }
    bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* n) override
    {
        Cursor* cursor = static_cast<Cursor*>(record.file);
        // Unlike ReadAt, reading nothing counts as failure here, so a loop over Read stops at the
        // end of the file.
        return cursor != nullptr && ReadAt(record, cursor->position, size, buffer, n) && *n > 0;
    }
    bool WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                 uint64_t* n) override
    {
        Cursor* cursor = static_cast<Cursor*>(record.file);
        if (cursor == nullptr)
            return false;
        // Moved before the write is tried, so the position stays changed even when Write refuses.
        cursor->position = position;
        return Write(record, size, data, n);
    }
    bool Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* n) override
    {
        Cursor* cursor = static_cast<Cursor*>(record.file);
        if (cursor == nullptr)
            return false;
        std::string& content = files[cursor->path];
        *n = 0;
        // Adds the full size to the current length wherever the cursor stands, and refuses the
        // write as a whole: with a limit of 10 and 8 bytes stored, a 4-byte write changes nothing
        // and reports 0.
        if (content.size() + size > writeLimit)
            return false;
        // Has to come before replace, which throws for a position past the end. Writing 3 bytes at
        // position 5 of a 2-byte file first grows it to 8, with zero bytes at 2 to 4.
        content.resize(std::max<size_t>(content.size(), cursor->position + size));
        content.replace(cursor->position, size, static_cast<const char*>(data), size);
        cursor->position += size;
        *n = size;
        return true;
    }
    bool Close(FilePathRecord& record) override
    {
        delete static_cast<Cursor*>(record.file);
        // With the pointer cleared, a second Close does nothing, and reads and writes on the
        // record fail.
        record.file = nullptr;
        return true;
    }
    bool Seek(FilePathRecord&, int64_t, uint32_t) override { return false; }
    uint64_t Position(FilePathRecord& record) override
    {
        Cursor* cursor = static_cast<Cursor*>(record.file);
        return cursor != nullptr ? cursor->position : 0;
    }
    bool SetLength(FilePathRecord&, uint64_t) override { return false; }
    uint64_t Size(FilePathRecord& record) override
    {
        auto it = files.find(record.path);
        return it != files.end() ? it->second.size() : 0;
    }

    bool HandlesPath(const char* path) override
    {
        // strncmp over zero characters reports a match, so without the first test an empty prefix
        // would claim every path.
        return !m_Prefix.empty() && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
    }
    core::string ToAbsolute(const char* path) override
    {
        return core::string((absolutePrefix + path).c_str());
    }
    bool IsAbsolute(const char* path) override { return HandlesPath(path); }
    const char* GetName() override { return m_Name.c_str(); }
    bool SplitParent(const char*, core::string&) override { return false; }
    const char* LastComponent(const char* path) override { return LastPathComponentOf(path); }
    bool IsDirectory(FilePathRecord&) override { return false; }
    bool TestAttributeFlag(FilePathRecord&) override { return false; }
    bool IsSymbolicLink(FilePathRecord&) override { return false; }
    // A fixed 5 for a stored file and 0 for others, so tests can compare against a known value.
    int64_t GetModificationTime(FilePathRecord& record) override { return files.count(record.path) ? 5 : 0; }
    bool IsLocked(FilePathRecord&) override { return false; }
    bool ReservedQuery(FilePathRecord&, uint32_t) override { return false; }
    bool SetAttributes(FilePathRecord&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FilePathRecord&) override { return false; }
    bool CreateDirectory(FilePathRecord&) override { return false; }
    bool Delete(FilePathRecord& record, bool recursive) override
    {
        lastDeleteRecursive = recursive;
        // Recorded before the lookup, so attempts on missing files are listed too. DeleteRecursive
        // comes through here as well and shows up in the same list.
        deleted.push_back(record.path);
        if (files.erase(record.path) != 0)
            return true;
        return deleteResult;
    }
    bool DeleteRecursive(FilePathRecord& record) override { return Delete(record, true); }
    bool ResolvePath(FilePathRecord&, FilePathRecord&) override { return false; }
    bool Lock(FilePathRecord&, uint32_t) override { return false; }
    bool Copy(FilePathRecord&, FilePathRecord&) override { return false; }
    FileValue128 GetValue128(FilePathRecord&) override { return value128; }
    bool ExistsForFlags(FilePathRecord&, uint32_t) override { return false; }
    // Lists every stored file in the map's sorted order, whatever directory the record names, and
    // leaves the counter argument untouched.
    bool Enumerate(FilePathRecord&, DirectoryEntries& rows, bool, uint64_t*, uint32_t) override
    {
        ++enumerateCalls;
        if (!enumerateResult)
            return false;
        for (const auto& file : files)
        {
            DirectoryEntryInfo* row = rows.emplace_back();
            SetDirectoryEntryPath(*row, file.first.c_str(), file.first.size());
        }
        return true;
    }
    bool Touch(FilePathRecord&) override
    {
        ++touchCalls;
        return true;
    }
    bool Exists(FilePathRecord& record) override { return files.count(record.path) != 0; }

private:
    std::string m_Prefix;
    std::string m_Name;
};
} // namespace fstest
