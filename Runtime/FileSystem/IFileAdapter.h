#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/IFile.h"

// Accessor operations forwarded to the IFile a record holds open; false or 0 when it holds none.
namespace RecordIFile
{
inline IFile* Of(FilePathRecord& record)
{
    return static_cast<IFile*>(record.file);
}
inline bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                   uint64_t* bytesRead)
{
    IFile* file = Of(record);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}
inline bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = Of(record);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}
inline bool WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                    uint64_t* bytesWritten)
{
    IFile* file = Of(record);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}
inline bool Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = Of(record);
    return file != nullptr && file->Write(size, data, bytesWritten);
}
inline bool Seek(FilePathRecord& record, int64_t offset, uint32_t origin)
{
    IFile* file = Of(record);
    return file != nullptr && file->Seek(offset, origin);
}
inline uint64_t Position(FilePathRecord& record)
{
    IFile* file = Of(record);
    return file != nullptr ? file->Position() : 0;
}
inline bool SetLength(FilePathRecord& record, uint64_t length)
{
    IFile* file = Of(record);
    return file != nullptr && file->SetLength(length);
}
inline uint64_t Size(FilePathRecord& record)
{
    IFile* file = Of(record);
    return file != nullptr ? file->Size() : 0;
}
} // namespace RecordIFile

// Lets a FileAccessor read any IFile: the handler of one record around that file. Frees itself when
// the record is closed, and the file too when it owns it.
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(MemLabelIdentifier label, IFile* file, bool ownsFile)
        : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
    {
    }

    bool Open(FilePathRecord& record, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                uint64_t* bytesRead) override;
    bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) override;
    bool Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FilePathRecord& record) override;
    bool Seek(FilePathRecord& record, int64_t offset, uint32_t origin) override;
    uint64_t Position(FilePathRecord& record) override;
    bool SetLength(FilePathRecord& record, uint64_t length) override;
    uint64_t Size(FilePathRecord& record) override;

private:
    IFile* m_File;
    MemLabelIdentifier m_Label;
    bool m_OwnsFile;
};

// Makes record (cleared first) a record of file: its accessor handler is a new adapter allocated under
// label, and it is open.
void InitializeIFileAdapterRecord(FilePathRecord& record, MemLabelIdentifier label, IFile* file,
                                  bool ownsFile);
