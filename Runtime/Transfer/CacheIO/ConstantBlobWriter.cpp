/*
 * Lays out nested data in one growing byte array and links it with signed distances measured from
 * each pointer's own position. Writes go to the top context, at its offset plus its running
 * position. To store pointed-to data, the caller ends the pointer with EndOffsetPtr, pushes a
 * context with the same alignment, writes and pops. ShareEqualData takes the record from
 * EndOffsetPtr once that data is complete.
 */
#include "Runtime/Transfer/CacheIO/ConstantBlobWriter.h"

#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <algorithm>

namespace
{
uint64_t RoundUp(uint64_t value, uint32_t alignment)
{
    // Also covers 0, which would divide by zero below. Alignments need not be powers of two; 13 at
    // alignment 8 gives 20 / 8 * 8 = 16.
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

// The offset width is settled here once, so all pointers in a blob have the same size: 8 bytes for
// the platform numbers tested, 4 otherwise.
ConstantBlobWriter::ConstantBlobWriter(uint32_t transferFlags, int targetPlatform, MemLabelIdentifier label)
    : m_Flags(transferFlags), m_Blob(label), m_TargetPlatform(targetPlatform),
      m_WideOffsets(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 ||
                    targetPlatform == -2),
      m_SwapEndian((transferFlags & kSwapEndianess) != 0), m_Contexts(label)
{
}

void ConstantBlobWriter::SwapBytes(void* value, size_t size)
{
    std::reverse(static_cast<uint8_t*>(value), static_cast<uint8_t*>(value) + size);
}

void ConstantBlobWriter::GrowTo(uint64_t size)
{
    if (m_Blob.size() < size)
        m_Blob.resize_initialized(size, 0);
}

void ConstantBlobWriter::Push(uint32_t size, const void* data, uint32_t alignment)
{
    PushHookNoOp();
    // Nested data starts at the blob's end, not at the parent's write position, so the size pushed
    // for the parent must cover everything written to it later.
    const uint64_t offset = RoundUp(m_Blob.size(), alignment);
    m_Contexts.push_back(Context{offset, 0, data, size});
    GrowTo(offset + size);
    m_LastPointerNonNull = false;
}

void ConstantBlobWriter::Pop()
{
    // The bytes stay in the blob; writing resumes in the parent at its own position.
    if (!m_Contexts.empty())
        m_Contexts.pop_back();
}

void ConstantBlobWriter::AlignWritePosition(uint32_t alignment)
{
    if (m_Contexts.empty())
        return;
    Context& top = m_Contexts[m_Contexts.size() - 1];
    const uint64_t at = top.offset + top.position;
    // The absolute position is what gets aligned: offset 4 and position 6 give 10, which alignment
    // 4 moves to 12, so position becomes 8.
    top.position += RoundUp(at, alignment) - at;
    GrowTo(top.offset + top.position);
}

void ConstantBlobWriter::WriteAtTop(const void* value, size_t size)
{
    if (m_Contexts.empty())
        return;
    Context& top = m_Contexts[m_Contexts.size() - 1];
    const uint64_t at = top.offset + top.position;
    GrowTo(at + size);
    std::memcpy(m_Blob.data() + at, value, size);
    top.position += size;
}

void ConstantBlobWriter::EndOffsetPtr(bool nonNull, OffsetPtrRecord* record, uint32_t alignment)
{
    if (m_Contexts.empty())
        return;
    Context& top = m_Contexts[m_Contexts.size() - 1];
    const uint64_t pointer = top.offset + top.position;
    // With the pointer's slot already inside a 20-byte blob, a pointer at 8 and alignment 16 give
    // target 32 and a stored distance of 24. The next Push at that alignment starts there,
    // provided nothing grows the blob in between.
    const uint64_t target = RoundUp(m_Blob.size(), alignment);
    const int64_t relative = nonNull ? static_cast<int64_t>(target) - static_cast<int64_t>(pointer) : 0;
    const uint32_t width = m_WideOffsets ? 8 : 4;
    GrowTo(pointer + width);
    if (m_WideOffsets)
    {
        int64_t value = relative;
        if (m_SwapEndian)
            SwapBytes(&value, 8);
        std::memcpy(m_Blob.data() + pointer, &value, 8);
    }
    else
    {
        int32_t value = static_cast<int32_t>(relative);
        if (m_SwapEndian)
            SwapBytes(&value, 4);
        std::memcpy(m_Blob.data() + pointer, &value, 4);
    }
    if (record != nullptr)
    {
        if (nonNull)
            *record = {static_cast<uint32_t>(pointer), static_cast<uint32_t>(target),
                       static_cast<uint32_t>(m_Blob.size())};
        else
            *record = {kNullRecord, kNullRecord, kNullRecord};
    }
    m_LastPointerNonNull = nonNull;
    // The context may have moved while the blob grew; take it again.
    m_Contexts[m_Contexts.size() - 1].position += width;
}

void ConstantBlobWriter::ShareEqualData(const OffsetPtrRecord& record, uint32_t alignment)
{
    if (!m_ShareEqualData || record.targetPosition == kNullRecord || record.targetPosition == 0)
        return;
    const uint64_t target = record.targetPosition;
    if (target > m_Blob.size() || record.blobSize > target || record.pointerPosition >= m_Blob.size())
        return;
    // Everything from the target to the blob's end is compared, so nothing unrelated may be
    // appended before this call.
    const uint64_t length = m_Blob.size() - target;
    const uint64_t step = alignment == 0 ? 1 : alignment;
    // Stepping by the alignment tries only places where the data could have been pushed.
    for (uint64_t candidate = 0; candidate < target; candidate += step)
    {
        if (std::memcmp(m_Blob.data() + candidate, m_Blob.data() + target, length) != 0)
            continue;
        // A pointer at 40 and a match at 16 give -24.
        const int64_t relative =
            static_cast<int64_t>(candidate) - static_cast<int64_t>(record.pointerPosition);
        if (m_WideOffsets)
        {
            int64_t value = relative;
            if (m_SwapEndian)
                SwapBytes(&value, 8);
            std::memcpy(m_Blob.data() + record.pointerPosition, &value, 8);
        }
        else
        {
            int32_t value = static_cast<int32_t>(relative);
            if (m_SwapEndian)
                SwapBytes(&value, 4);
            std::memcpy(m_Blob.data() + record.pointerPosition, &value, 4);
        }
        m_Blob.resize_uninitialized(record.blobSize);
        return;
    }
}
