#pragma once

#include "Runtime/FileSystem/FileSystemHandler.h"

// What callers hold to open and use one file through whatever handler owns its path.
class FileAccessor
{
public:
    FileAccessor();
    // Closes a file still open, then leaves the handler.
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FilePathRecord& record, uint32_t mode, uint32_t flags = 0);
    bool OpenPath(const char* path, uint32_t mode, uint32_t flags = 0);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, uint32_t origin);
    uint64_t Position();
    uint64_t Size();
    bool Close();

    // Takes a record whose handler has already opened it (a lock holder), with its open file.
    void TakeOpenRecord(const FilePathRecord& record);

    FilePathRecord& GetRecord() { return m_Record; }
    bool IsMarkedOpen() const { return m_Open; }

private:
    FilePathRecord m_Record;
    bool m_Open;
};
