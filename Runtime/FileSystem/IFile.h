#pragma once

#include <cstdint>

// One open file object without a path (an in-memory file, an archive entry).
class IFile
{
public:
    IFile() = default;
    // Implementations close the file.
    virtual ~IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, uint32_t origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    virtual bool Flush() = 0;
};
