/*
 * Reads a file through a small set of cached blocks, using the installed backend if it opens the
 * path and plain POSIX calls otherwise. LockCacheBlock finds or fills a slot and counts the lock;
 * a slot with locks is not refilled, so the pointers handed out stay good until the unlock.
 * FillSlot and DirectRead both fetch through ReadAt and count a shortfall in m_ReadFailures. A
 * backend affects only readers constructed after it is set.
 */
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<const FileCacherReadBackend*> s_Backend{nullptr};

// Resolves a relative path against the current working directory, so the stored path keeps its
// meaning if that directory changes later. The path stays as given when the directory cannot be
// read.
core::string MakeAbsolute(const core::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof(directory)) == nullptr)
        return path;
    core::string absolute(directory);
    absolute += "/";
    absolute += path;
    return absolute;
}
} // namespace

FileCacherRead::FileCacherRead(MemLabelIdentifier label, const core::string& path, uint64_t blockSize,
                               bool readAhead)
    : m_Label(label), m_Path(MakeAbsolute(path)), m_BlockSize(blockSize), m_ReadAhead(readAhead),
      m_Slots(label)
{
    // The engine's file system decides which handler owns the path, so a file of the mounted archive
    // wins over a loose file of the same name; plain POSIX files only without it.
    m_Backend = s_Backend.load(std::memory_order_acquire);
    if (m_Backend != nullptr)
        m_BackendFile = m_Backend->open(m_Path.c_str(), &m_FileSize);
    if (m_BackendFile == nullptr)
    {
        m_File = open(m_Path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (m_File >= 0 && fstat(m_File, &info) == 0)
            m_FileSize = static_cast<uint64_t>(info.st_size);
    }
    m_Slots.resize_initialized(2);
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, 16, m_Label));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        FreeWithLabel(slot.buffer, m_Label);
    if (m_File >= 0)
        close(m_File);
    // m_Backend is the one that opened this file, even if another has been set since, so it must
    // outlive the reader.
    if (m_BackendFile != nullptr)
        m_Backend->close(m_BackendFile);
}

void SetFileCacherReadBackend(const FileCacherReadBackend* backend)
{
    s_Backend.store(backend, std::memory_order_release);
}

const FileCacherReadBackend* GetFileCacherReadBackend()
{
    return s_Backend.load(std::memory_order_acquire);
}

uint64_t FileCacherRead::ReadAt(void* destination, uint64_t position, uint64_t size)
{
    uint64_t done = 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (m_BackendFile != nullptr)
        return m_Backend->readAt(m_BackendFile, position, destination, size);
    while (m_File >= 0 && done < size)
    {
        // pread may return less than asked or be interrupted by a signal, so the loop goes on
        // until the size is reached, the file ends or another error occurs.
        const ssize_t got = pread(m_File, out + done, size - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    return done;
}

void FileCacherRead::FillSlot(Slot& slot, int64_t block)
{
    const uint64_t start = static_cast<uint64_t>(block) * m_BlockSize;
    // Recorded even when nothing is read, so a block past the end is found again as an empty one.
    slot.block = block;
    slot.bytes = 0;
    if (start >= m_FileSize)
        return;
    // Only what was really read counts: a short read must not hand out the buffer's old bytes.
    const uint64_t wanted = std::min(m_BlockSize, m_FileSize - start);
    // In a 10000-byte file with 4096-byte blocks, block 2 starts at 8192 and wants 1808 bytes.
    slot.bytes = ReadAt(slot.buffer, start, wanted);
    if (slot.bytes != wanted)
        ++m_ReadFailures;
}

FileCacherRead::Slot* FileCacherRead::FindSlot(int64_t block)
{
    for (Slot& slot : m_Slots)
        if (slot.block == block)
            return &slot;
    return nullptr;
}

void FileCacherRead::LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end)
{
    Slot* slot = FindSlot(block);
    if (slot == nullptr)
    {
        // The last free slot; a held one keeps its bytes for the cursor that holds it.
        for (size_t i = m_Slots.size(); i-- > 0 && slot == nullptr;)
            if (m_Slots[i].locks == 0)
                slot = &m_Slots[i];
        if (slot == nullptr)
        {
            Slot added;
            added.buffer = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, 16, m_Label));
            m_Slots.push_back(added);
            // Taken after push_back, which may move the slots. Pointers already handed out are
            // unaffected, as they point into separately allocated buffers.
            slot = &m_Slots[m_Slots.size() - 1];
        }
        FillSlot(*slot, block);
    }
    ++slot->locks;
    *begin = slot->buffer;
    *end = slot->buffer + slot->bytes;

    // With two free slots that hold neither block, locking block 0 fills the second and reads
    // block 1 into the first. Once block 0 is unlocked, locking block 1 needs no read and block 2
    // replaces block 0. The extra read happens within this call and is skipped when no other slot
    // is free.
    if (m_ReadAhead && FindSlot(block + 1) == nullptr)
    {
        for (Slot& other : m_Slots)
            if (&other != slot && other.locks == 0)
            {
                FillSlot(other, block + 1);
                break;
            }
    }
}

void FileCacherRead::UnlockCacheBlock(int64_t block)
{
    Slot* slot = FindSlot(block);
    // At zero locks the slot keeps its bytes, so locking the block again needs no read until the
    // slot is reused.
    if (slot != nullptr && slot->locks > 0)
        --slot->locks;
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        LogReport(kLogModeFatal, 0, "m_FileSize - position < size");
    const uint64_t done = ReadAt(destination, position, size);
    if (done != size)
    {
        // The caller gets no result to test, so bytes that did not arrive become zeros instead of
        // staying undefined.
        std::memset(static_cast<uint8_t*>(destination) + done, 0, size - done);
        ++m_ReadFailures;
    }
}
