/*
 * Packs a record through a type-erased callback, so one plain function serves both record types:
 * each entry point picks a WriteRecord instance, which restores the type and drives the blob
 * transfer.
 */
#include "Runtime/Animation/Kinevra/Transfer/MemoryBlob.h"

#include <cstring>

namespace kinevra
{
namespace
{
// The writer's own marker for 64-bit offsets.
constexpr int kWideOffsetTarget = -2;

// The cast is unchecked, so T must be the type of the record passed beside this function.
template <typename T>
void WriteRecord(void* record, BlobWriteTransfer& transfer)
{
    transfer.Transfer(*static_cast<T*>(record), "Base");
}
} // namespace

void* CopyRecordToBlob(memory::Allocator& target, size_t& size, void (*write)(void*, BlobWriteTransfer&),
                       void* record)
{
    ConstantBlobWriter writer(0, kWideOffsetTarget, kMemDynamicArray);
    writer.SetShareEqualData(false);
    BlobWriteTransfer transfer(writer);
    write(record, transfer);
    const dynamic_array<uint8_t>& blob = writer.GetBlob();
    // Set before allocating, so the caller learns the needed length even when the result is null.
    size = blob.size();
    void* copy = target.Allocate(blob.size(), 16);
    // The blob belongs to the local writer, so its bytes must be copied out before returning.
    if (copy != nullptr && !blob.empty())
        std::memcpy(copy, blob.data(), blob.size());
    return copy;
}

AvatarMemory* CopyAvatarMemoryToBlob(AvatarMemory& memory, memory::Allocator& target, size_t& size)
{
    return static_cast<AvatarMemory*>(CopyRecordToBlob(target, size, &WriteRecord<AvatarMemory>, &memory));
}

ControllerRuntimeMemory* CopyControllerMemoryToBlob(ControllerRuntimeMemory& memory, memory::Allocator& target,
                                                    size_t& size)
{
    return static_cast<ControllerRuntimeMemory*>(
        CopyRecordToBlob(target, size, &WriteRecord<ControllerRuntimeMemory>, &memory));
}
} // namespace kinevra
