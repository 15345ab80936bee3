/*
 * Implements positional reads over an archive's bytes for three kinds of storage: a memory buffer,
 * a local file descriptor and a file reached through FileAccessor. The two file sources must be
 * opened before reading and loop over partial reads, so a successful read falls short only at the
 * end of the data. A read at or past the end succeeds with 0 bytes.
 */
#include "Runtime/FileSystem/Archive/ArchiveByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ArchiveMemorySource::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    uint64_t count = 0;
    // Comparing with the rest, not with position + size, avoids overflow. In a buffer of 10 bytes,
    // 5 bytes asked at position 8 give 2.
    if (position < m_Size)
        count = size < m_Size - position ? size : m_Size - position;
    if (count != 0)
        memcpy(buffer, m_Data + position, static_cast<size_t>(count));
    *bytesRead = count;
    return true;
}

ArchiveLocalFileSource::ArchiveLocalFileSource(const char* path)
    : m_Path(path, kMemFile), m_Descriptor(-1), m_Size(0)
{
}

ArchiveLocalFileSource::~ArchiveLocalFileSource()
{
    Close();
}

bool ArchiveLocalFileSource::Open()
{
    // Opens are not counted: a second Open does nothing, and one Close ends them all.
    if (m_Descriptor >= 0)
        return true;
    const int descriptor = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    // open with O_RDONLY also succeeds on a directory, so the type is checked before the
    // descriptor is kept.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        return false;
    }
    m_Descriptor = descriptor;
    m_Size = static_cast<uint64_t>(status.st_size);
    return true;
}

void ArchiveLocalFileSource::Close()
{
    if (m_Descriptor >= 0)
        close(m_Descriptor);
    m_Descriptor = -1;
    m_Size = 0;
}

// pread takes its own offset and leaves the descriptor's alone. *bytesRead is written only on
// success.
bool ArchiveLocalFileSource::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Descriptor < 0)
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        // Whole reads of any length: pread takes at most about 2 GiB per call.
        const uint64_t want = size - total < (1u << 30) ? size - total : (1u << 30);
        const ssize_t got = pread(m_Descriptor, static_cast<char*>(buffer) + total, static_cast<size_t>(want),
                                  static_cast<off_t>(position + total));
        if (got < 0)
        {
            // A signal interrupted the call before any byte was read, so the same piece is asked
            // for again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<uint64_t>(got);
    }
    *bytesRead = total;
    return true;
}

bool ArchiveFileAccessorSource::Open()
{
    if (m_Open)
        return true;
    if (!m_Accessor.OpenPath(m_Path.c_str(), kFileModeRead))
        return false;
    m_Size = m_Accessor.Size();
    m_Open = true;
    return true;
}

void ArchiveFileAccessorSource::Close()
{
    if (m_Open)
        m_Accessor.Close();
    m_Open = false;
    m_Size = 0;
}

// Same contract as the local file: a failure part way returns false without a count, though buffer
// may already hold some bytes.
bool ArchiveFileAccessorSource::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (!m_Open)
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(position + total, size - total, static_cast<char*>(buffer) + total, &got))
            return false;
        if (got == 0)
            break;
        total += got;
    }
    *bytesRead = total;
    return true;
}
