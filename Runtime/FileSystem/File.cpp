/*
 * Keeps one file open through a heap copy of its path record and an accessor that passes the calls
 * on to the record's handler. Open creates both and Close frees both, so the file counts as open
 * exactly while both pointers are set. m_Position follows reads and writes and restarts at 0 on
 * every Open.
 */
#include "Runtime/FileSystem/File.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0)
{
}

File::~File()
{
    Close();
}

void File::Release()
{
    PLIMO_DELETE(m_Accessor, kMemResource);
    PLIMO_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

bool File::Open(const core::string& path, uint32_t mode, uint32_t flags)
{
    const FilePathRecord record(PathToAbsolutePath(path));
    return Open(record, mode, flags);
}

bool File::Open(const FilePathRecord& record, uint32_t mode, uint32_t flags)
{
    if (m_Accessor != nullptr)
        m_Accessor->Close();
    Release();
    m_Position = 0;
    m_Entry = PLIMO_NEW(FilePathRecord, kMemResource)(record);
    m_Accessor = PLIMO_NEW(FileAccessor, kMemResource);
    // With the retry flag there are up to 5 attempts and a pause before each but the first, so a
    // file that never opens costs 4 pauses of 0.2 seconds.
    const int attempts = (flags & kFileOpenRetry) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, mode))
            return true;
    }
    Close();
    return false;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t bytesRead = 0;
    // A failed read counts as 0 bytes. Reading 50 bytes at 100 with 20 left returns 20 and moves
    // the position to 120; a failure leaves it at 100.
    if (!m_Accessor->ReadAt(position, size, buffer, &bytesRead))
        bytesRead = 0;
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    return Read(m_Position, buffer, size);
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (!IsOpen())
        return false;
    uint64_t bytesWritten = 0;
    const bool success = m_Accessor->Write(size, buffer, &bytesWritten);
    // A partial write still moves the position: 60 of 100 bytes adds 60 and returns false.
    m_Position += bytesWritten;
    return success && bytesWritten == size;
}

uint64_t File::GetFileLength()
{
    return IsOpen() ? m_Accessor->Size() : 0;
}

bool File::Close()
{
    if (m_Accessor == nullptr && m_Entry == nullptr)
        return true;
    bool success = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        // The path has to be read before Release, which deletes m_Entry.
        core::string message("Closing file ");
        if (m_Entry != nullptr)
            message.append(m_Entry->path);
        LogReport(kLogModeError, 0, "%s", message.c_str());
        success = false;
    }
    Release();
    return success;
}
