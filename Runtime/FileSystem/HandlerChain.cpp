/*
 * Answers file system calls by asking the stacked handlers from the newest back to the oldest.
 * Most operations go through AnyMember and stop at the first member that returns true. Size, type
 * and time queries first find the member in which the path exists and ask that one alone.
 * ToAbsolute, LastComponent and GetValue128 take the first answer that is not the neutral one,
 * while Enumerate combines all members. The order of the AddHandler calls therefore decides which
 * handler hides which.
 */
#include "Runtime/FileSystem/HandlerChain.h"

#include <cstring>

HandlerChain::HandlerChain() : m_Handlers(kMemFile)
{
}

void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    // Null is dropped here because the loops below call through the stored pointers without
    // checking them.
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

// A member that returns false has still been called, so anything it changed in the record is what
// the next member sees.
template <typename Function>
bool HandlerChain::AnyMember(Function function)
{
    // The index is tested before it is decremented, which lets an unsigned counter reach 0: three
    // members are visited as 2, 1, 0, and an empty chain is skipped.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (function(m_Handlers[i]))
            return true;
    return false;
}

FileSystemHandler* HandlerChain::MemberWithPath(FilePathRecord& record)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(record))
            return m_Handlers[i];
    return nullptr;
}

bool HandlerChain::Open(FilePathRecord& record, uint32_t mode, uint32_t flags)
{
    // Handlers may use the mode as a table index, as the POSIX one does, so values out of range
    // stop here.
    if (mode >= kFileModeCount)
        return false;
    // The newest member able to open the path wins. For a mode that creates files this can be a
    // different member from the one that already has the file.
    return AnyMember([&](FileSystemHandler* h) { return h->Open(record, mode, flags); });
}

uint64_t HandlerChain::Size(FilePathRecord& record)
{
    FileSystemHandler* member = MemberWithPath(record);
    return member != nullptr ? member->Size(record) : 0;
}

bool HandlerChain::HandlesPath(const char* path)
{
    return AnyMember([&](FileSystemHandler* h) { return h->HandlesPath(path); });
}

core::string HandlerChain::ToAbsolute(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        // A member declines by returning the path unchanged. If all of them do, the input itself
        // is the result, as happens with a path that is already absolute.
        core::string absolute = m_Handlers[i]->ToAbsolute(path);
        if (absolute != path)
            return absolute;
    }
    return core::string(path);
}

bool HandlerChain::IsAbsolute(const char* path)
{
    return AnyMember([&](FileSystemHandler* h) { return h->IsAbsolute(path); });
}

bool HandlerChain::SplitParent(const char* path, core::string& parent)
{
    return AnyMember([&](FileSystemHandler* h) { return h->SplitParent(path, parent); });
}

const char* HandlerChain::LastComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (const char* component = m_Handlers[i]->LastComponent(path))
            return component;
    return nullptr;
}

bool HandlerChain::IsDirectory(FilePathRecord& record)
{
    // Routing by existence matters here: if the newest member has a file at this path and an older
    // one a folder, asking for the first true would wrongly report a folder.
    FileSystemHandler* member = MemberWithPath(record);
    return member != nullptr && member->IsDirectory(record);
}

bool HandlerChain::TestAttributeFlag(FilePathRecord& record)
{
    FileSystemHandler* member = MemberWithPath(record);
    return member != nullptr && member->TestAttributeFlag(record);
}

bool HandlerChain::IsSymbolicLink(FilePathRecord& record)
{
    FileSystemHandler* member = MemberWithPath(record);
    return member != nullptr && member->IsSymbolicLink(record);
}

int64_t HandlerChain::GetModificationTime(FilePathRecord& record)
{
    FileSystemHandler* member = MemberWithPath(record);
    return member != nullptr ? member->GetModificationTime(record) : 0;
}

bool HandlerChain::IsLocked(FilePathRecord& record)
{
    // One member that reports a lock is enough, whether or not it is the one MemberWithPath would
    // choose.
    return AnyMember([&](FileSystemHandler* h) { return h->IsLocked(record); });
}

bool HandlerChain::ReservedQuery(FilePathRecord& record, uint32_t value)
{
    return AnyMember([&](FileSystemHandler* h) { return h->ReservedQuery(record, value); });
}

bool HandlerChain::SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value)
{
    return AnyMember([&](FileSystemHandler* h) { return h->SetAttributes(record, mask, value); });
}

bool HandlerChain::CreateFile(FilePathRecord& record)
{
    return AnyMember([&](FileSystemHandler* h) { return h->CreateFile(record); });
}

bool HandlerChain::CreateDirectory(FilePathRecord& record)
{
    return AnyMember([&](FileSystemHandler* h) { return h->CreateDirectory(record); });
}

bool HandlerChain::Delete(FilePathRecord& record, bool recursive)
{
    // Removal stops at the first member that succeeds; an entry of the same path in an older
    // member stays and can then show through.
    return AnyMember([&](FileSystemHandler* h) { return h->Delete(record, recursive); });
}

bool HandlerChain::ResolvePath(FilePathRecord& record, FilePathRecord& resolved)
{
    return AnyMember([&](FileSystemHandler* h) { return h->ResolvePath(record, resolved); });
}

bool HandlerChain::Lock(FilePathRecord& record, uint32_t operation)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Lock(record, operation); });
}

bool HandlerChain::Copy(FilePathRecord& source, FilePathRecord& target)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Copy(source, target); });
}

bool HandlerChain::Rename(FilePathRecord& source, FilePathRecord& target)
{
    // Both records go to the same member, so a single handler has to manage the whole move.
    return AnyMember([&](FileSystemHandler* h) { return h->Rename(source, target); });
}

FileValue128 HandlerChain::GetValue128(FilePathRecord& record)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        const FileValue128 value = m_Handlers[i]->GetValue128(record);
        if (!value.IsZero())
            return value;
    }
    return FileValue128();
}

bool HandlerChain::ExistsForFlags(FilePathRecord& record, uint32_t flags)
{
    return AnyMember([&](FileSystemHandler* h) { return h->ExistsForFlags(record, flags); });
}

bool HandlerChain::Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive,
                             uint64_t* reserved, uint32_t filter)
{
    // Every member contributes its rows, so no early exit.
    bool any = false;
    // The |= operator makes the call on each pass, where || would skip it after the first success.
    // Rows are appended newest member first with repeats kept, and one success outweighs the
    // failures of others.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(record, rows, recursive, reserved, filter);
    return any;
}

bool HandlerChain::Exists(FilePathRecord& record)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Exists(record); });
}
