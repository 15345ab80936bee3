#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/FileSystem/FileAccessor.h"

#include <cstdint>

// Positional reads over the bytes of one archive: the archive file, or a buffer in memory. Reads of
// one source are serialised by its user.
class ArchiveByteSource
{
public:
    virtual ~ArchiveByteSource() {}
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Fewer bytes than asked only at the end of the data.
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // Bytes really there; 0 while closed.
    virtual uint64_t Size() const = 0;
};

// A buffer owned elsewhere; it outlives the source.
class ArchiveMemorySource : public ArchiveByteSource
{
public:
    ArchiveMemorySource(const void* data, uint64_t size)
        : m_Data(static_cast<const uint8_t*>(data)), m_Size(size)
    {
    }
    bool Open() override { return true; }
    void Close() override {}
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    uint64_t Size() const override { return m_Size; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
};

// A file opened by path for reading.
class ArchiveLocalFileSource : public ArchiveByteSource
{
public:
    explicit ArchiveLocalFileSource(const char* path);
    ~ArchiveLocalFileSource() override;
    bool Open() override;
    void Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    uint64_t Size() const override { return m_Size; }

private:
    core::string m_Path;
    int m_Descriptor;
    uint64_t m_Size;
};

// A file reached through the file system by path, whatever handler owns it.
class ArchiveFileAccessorSource : public ArchiveByteSource
{
public:
    explicit ArchiveFileAccessorSource(const char* path) : m_Path(path, kMemFile), m_Size(0), m_Open(false) {}
    ~ArchiveFileAccessorSource() override { Close(); }
    bool Open() override;
    void Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    uint64_t Size() const override { return m_Size; }

private:
    core::string m_Path;
    FileAccessor m_Accessor;
    uint64_t m_Size;
    bool m_Open;
};
