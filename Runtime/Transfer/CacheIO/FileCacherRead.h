#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

// Files are read through the engine's file system, which lives beside this layer and installs these,
// so that the mounted player archive answers before the data folder. Null: POSIX files only.
struct FileCacherReadBackend
{
    // Null when the file cannot be opened; size receives its length.
    void* (*open)(const char* path, uint64_t* size);
    uint64_t (*readAt)(void* file, uint64_t position, void* destination, uint64_t size);
    void (*close)(void* file);
};
void SetFileCacherReadBackend(const FileCacherReadBackend* backend);
const FileCacherReadBackend* GetFileCacherReadBackend();

// Reads a file through two block-sized cache slots, optionally reading the next block ahead.
// Blocks are read synchronously with positioned reads until the asynchronous read manager exists.
// Several cursors may hold blocks of one file at once (an object read in the middle of another's,
// as a script component's script is): a locked block is counted per lock and never refilled, and when
// every slot is held another slot is made rather than a held one taken.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelIdentifier label, const core::string& path, uint64_t blockSize, bool readAhead);
    ~FileCacherRead() override;

    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int64_t block) override;
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }

    bool IsOpen() const { return m_File >= 0 || m_BackendFile != nullptr; }
    // Slots made so far: two, more after cursors held every slot at once.
    size_t GetSlotCount() const { return m_Slots.size(); }
    // Block fills and direct reads that got fewer bytes than the file length promised.
    uint64_t GetReadFailureCount() const { return m_ReadFailures; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1;
        uint64_t bytes = 0;
        uint32_t locks = 0;
    };

    void FillSlot(Slot& slot, int64_t block);
    // The slot that holds the block, or null.
    Slot* FindSlot(int64_t block);
    uint64_t ReadAt(void* destination, uint64_t position, uint64_t size);

    MemLabelIdentifier m_Label;
    core::string m_Path;
    uint64_t m_BlockSize;
    bool m_ReadAhead;
    uint64_t m_FileSize = 0;
    int m_File = -1;
    void* m_BackendFile = nullptr;
    const FileCacherReadBackend* m_Backend = nullptr;
    uint64_t m_ReadFailures = 0;
    // Two slots, and more only while nested cursors hold every one; buffers never move.
    dynamic_array<Slot> m_Slots;
};
