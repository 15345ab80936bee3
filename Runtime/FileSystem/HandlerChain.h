/*
 * Lets a stack of handlers stand wherever a single FileSystemHandler is expected. Operations on
 * paths are passed on to the members, while operations on an open stream get fixed answers here,
 * since the chain holds no stream of its own. Only raw pointers are stored, so a handler has to
 * stay alive for as long as the chain may be used.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/FileSystem/FileSystemHandler.h"

// Stacks handlers and asks them in turn, the last added first. Opens rebind the record to the member that
// succeeded; existence routes the per-path queries. Members are not owned.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    // Appends a member; members are never removed.
    void AddHandler(FileSystemHandler* handler);
    // The array is in the order of adding, oldest first, which is the reverse of the order of
    // asking. It is the live member: a later AddHandler may reallocate it, so iterators must not
    // be kept.
    const dynamic_array<FileSystemHandler*>& GetHandlers() const { return m_Handlers; }

    bool Open(FilePathRecord& record, uint32_t mode, uint32_t flags) override;
    // Returns false without writing the byte count, so the caller must not read that count after a
    // failure. The other transfer stubs behave the same.
    bool ReadAt(FilePathRecord&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FilePathRecord&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FilePathRecord&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FilePathRecord&, uint64_t, const void*, uint64_t*) override { return false; }
    // There is nothing to release at this level, so closing counts as success.
    bool Close(FilePathRecord&) override { return true; }
    bool Seek(FilePathRecord&, int64_t, uint32_t) override { return false; }
    uint64_t Position(FilePathRecord&) override { return 0; }
    bool SetLength(FilePathRecord&, uint64_t) override { return false; }
    uint64_t Size(FilePathRecord& record) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    const char* GetName() override { return "Chain"; }
    bool SplitParent(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override;
    bool IsDirectory(FilePathRecord& record) override;
    bool TestAttributeFlag(FilePathRecord& record) override;
    bool IsSymbolicLink(FilePathRecord& record) override;
    int64_t GetModificationTime(FilePathRecord& record) override;
    bool IsLocked(FilePathRecord& record) override;
    bool ReservedQuery(FilePathRecord& record, uint32_t value) override;
    bool SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value) override;
    bool CreateFile(FilePathRecord& record) override;
    bool CreateDirectory(FilePathRecord& record) override;
    bool Delete(FilePathRecord& record, bool recursive) override;
    // Reaches the members as Delete with recursive set; their own DeleteRecursive is not called
    // from here.
    bool DeleteRecursive(FilePathRecord& record) override { return Delete(record, true); }
    bool ResolvePath(FilePathRecord& record, FilePathRecord& resolved) override;
    bool Lock(FilePathRecord& record, uint32_t operation) override;
    bool Copy(FilePathRecord& source, FilePathRecord& target) override;
    bool Rename(FilePathRecord& source, FilePathRecord& target) override;
    FileValue128 GetValue128(FilePathRecord& record) override;
    bool ExistsForFlags(FilePathRecord& record, uint32_t flags) override;
    bool Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t* reserved,
                   uint32_t filter) override;
    bool Touch(FilePathRecord&) override { return false; }
    bool Exists(FilePathRecord& record) override;

private:
    // The first member (last added first) that has the path, or null.
    FileSystemHandler* MemberWithPath(FilePathRecord& record);
    // Defined in the source file, so it can only be instantiated there.
    template <typename Function>
    bool AnyMember(Function function);

    // Holds no null pointers, because AddHandler is the one place that adds to it and it filters
    // them out.
    dynamic_array<FileSystemHandler*> m_Handlers;
};
