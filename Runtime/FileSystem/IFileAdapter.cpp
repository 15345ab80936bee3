/*
 * Makes an IFile usable through a FilePathRecord by acting as that record's accessor handler.
 * InitializeIFileAdapterRecord allocates the adapter and binds it, the transfer calls reach the
 * file through the RecordIFile helpers, and Close takes everything apart. Each adapter serves one
 * record and no longer exists after Close.
 */
#include "Runtime/FileSystem/IFileAdapter.h"

#include "Runtime/Core/Memory/MemoryManager.h"

bool IFileAdapter::Open(FilePathRecord& record, uint32_t, uint32_t)
{
    // Opening only binds the file to the record; mode and flags have no effect.
    record.file = m_File;
    record.accessorHandler = this;
    return true;
}

bool IFileAdapter::ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                          uint64_t* bytesRead)
{
    return RecordIFile::ReadAt(record, position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return RecordIFile::Read(record, size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                           uint64_t* bytesWritten)
{
    return RecordIFile::WriteAt(record, position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return RecordIFile::Write(record, size, data, bytesWritten);
}

bool IFileAdapter::Close(FilePathRecord& record)
{
    bool result = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        m_File->~IFile();
        // The destructor call and this free mirror a labelled allocation, so a file handed over
        // with ownership must have been allocated under the adapter's label.
        FreeWithLabel(m_File, m_Label);
    }
    m_File = nullptr;
    record.file = nullptr;
    record.accessorHandler = nullptr;
    // The label is copied out because the member ends with the destructor. From there on only
    // locals may be used, which is why the result is a local too.
    const MemLabelIdentifier label = m_Label;
    this->~IFileAdapter();
    FreeWithLabel(this, label);
    return result;
}

bool IFileAdapter::Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    return RecordIFile::Seek(record, offset, origin);
}

uint64_t IFileAdapter::Position(FilePathRecord& record)
{
    return RecordIFile::Position(record);
}

bool IFileAdapter::SetLength(FilePathRecord& record, uint64_t length)
{
    return RecordIFile::SetLength(record, length);
}

uint64_t IFileAdapter::Size(FilePathRecord& record)
{
    return RecordIFile::Size(record);
}

void InitializeIFileAdapterRecord(FilePathRecord& record, MemLabelIdentifier label, IFile* file,
                                  bool ownsFile)
{
    // Clearing has to come before the binding, or it would wipe the handler and file set below.
    record.Clear();
    IFileAdapter* adapter = PLIMO_NEW(IFileAdapter, label)(label, file, ownsFile);
    record.accessorHandler = adapter;
    adapter->Open(record, kFileModeRead, 0);
}
