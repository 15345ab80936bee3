#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>
#include <cstring>

// Builds position-independent data blobs: nested data is pushed as contexts, and pointers between
// them are stored as offsets relative to the pointer's own position.
class ConstantBlobWriter
{
public:
    struct OffsetPtrRecord
    {
        uint32_t pointerPosition;
        uint32_t targetPosition;
        uint32_t blobSize;
    };
    static constexpr uint32_t kNullRecord = 0xfffff;

    ConstantBlobWriter(uint32_t transferFlags, int targetPlatform, MemLabelIdentifier label = kMemDefault);

    // Starts a context of size bytes at the next multiple of alignment; the gap is zero-filled.
    void Push(uint32_t size, const void* data, uint32_t alignment);
    void Pop();
    // Moves the top context's write position up to the next multiple of alignment within the blob; the
    // bytes passed over stay zero.
    void AlignWritePosition(uint32_t alignment);
    // Closes the offset pointer at the top context's running position: it points at the blob's end
    // rounded up to alignment, where the pointed-to data will be pushed next.
    void EndOffsetPtr(bool nonNull, OffsetPtrRecord* record, uint32_t alignment);
    // Points the record's pointer at an earlier equal run of bytes and drops the copy.
    void ShareEqualData(const OffsetPtrRecord& record, uint32_t alignment);

    template <typename T>
    void WriteValue(T value)
    {
        ValueHookNoOp();
        if (m_SwapEndian)
            SwapBytes(&value, sizeof(T));
        WriteAtTop(&value, sizeof(T));
    }

    int PushHookNoOp() { return 0; }
    int ValueHookNoOp() { return 0; }

    void SetShareEqualData(bool share) { m_ShareEqualData = share; }
    bool UsesWideOffsets() const { return m_WideOffsets; }
    bool LastOffsetPtrWasNonNull() const { return m_LastPointerNonNull; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    const dynamic_array<uint8_t>& GetBlob() const { return m_Blob; }
    dynamic_array<uint8_t>& GetBlob() { return m_Blob; }

private:
    struct Context
    {
        uint64_t offset;
        uint64_t position;
        const void* data;
        uint64_t size;
    };

    static void SwapBytes(void* value, size_t size);
    void WriteAtTop(const void* value, size_t size);
    void GrowTo(uint64_t size);

    uint32_t m_Flags;
    dynamic_array<uint8_t> m_Blob;
    int m_TargetPlatform;
    bool m_LastPointerNonNull = false;
    bool m_ShareEqualData = false;
    bool m_WideOffsets;
    bool m_SwapEndian;
    dynamic_array<Context> m_Contexts;
};
