/*
 * Forwards file operations to the accessor handler of its own copy of a path record. Without a
 * handler the operations answer false or 0. Open and TakeOpenRecord fill the record and set
 * m_Open, which lets Close on an accessor that was never opened succeed without asking a handler.
 */
#include "Runtime/FileSystem/FileAccessor.h"

FileAccessor::FileAccessor() : m_Open(false)
{
}

FileAccessor::~FileAccessor()
{
    if (m_Open && m_Record.accessorHandler != nullptr)
        m_Record.accessorHandler->Close(m_Record);
    // The handler is cleared after Detach because the destructor of m_Record runs next and
    // detaches too; the handler would otherwise be told twice.
    m_Record.Detach();
    m_Record.handler = nullptr;
}

bool FileAccessor::Open(const FilePathRecord& record, uint32_t mode, uint32_t flags)
{
    m_Record = record;
    // Assignment already resets file, except when record is m_Record itself: then it returns early
    // and this line does the work.
    m_Record.file = nullptr;
    m_Open = true;
    if (m_Record.accessorHandler == nullptr)
        return false;
    return m_Record.accessorHandler->Open(m_Record, mode, flags);
}

bool FileAccessor::OpenPath(const char* path, uint32_t mode, uint32_t flags)
{
    return Open(FilePathRecord(path), mode, flags);
}

void FileAccessor::TakeOpenRecord(const FilePathRecord& record)
{
    // Assignment gives the copy a null file and reserved 0, so both are carried over by hand
    // afterwards.
    m_Record = record;
    m_Record.file = record.file;
    m_Record.reserved = record.reserved;
    m_Open = true;
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    // Without a handler bytesRead is not written, so callers set it to 0 beforehand, as File does.
    // The same goes for the three methods below.
    return h != nullptr && h->Read(m_Record, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr && h->ReadAt(m_Record, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr && h->Write(m_Record, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr && h->WriteAt(m_Record, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, uint32_t origin)
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr && h->Seek(m_Record, offset, origin);
}

uint64_t FileAccessor::Position()
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr ? h->Position(m_Record) : 0;
}

uint64_t FileAccessor::Size()
{
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr ? h->Size(m_Record) : 0;
}

bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    FileAccessorHandler* h = m_Record.accessorHandler;
    return h != nullptr && h->Close(m_Record);
}
