#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class FileAccessor;
struct FilePathRecord;

enum FileOpenFlags : uint32_t
{
    // Retries a failed open a few times: another process may hold the file for a moment.
    kFileOpenRetry = 0x2,
};

// One open file with a position for sequential reads and writes.
class File
{
public:
    static constexpr int kOpenAttempts = 5;
    static constexpr double kRetryDelaySeconds = 0.2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const core::string& path, uint32_t mode, uint32_t flags = 0);
    bool Open(const FilePathRecord& record, uint32_t mode, uint32_t flags = 0);
    // Reads at the position; the file position becomes position + bytes read.
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    // True only when every byte was written.
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetFileLength();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    // Frees the entry and accessor in every case; a failed close is reported.
    bool Close();
    uint64_t GetPosition() const { return m_Position; }

private:
    void Release();

    FilePathRecord* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
