#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <cstddef>
#include <cstdint>

// Stored type trees and the data read through them come from files: any bytes must give a tree or a
// refusal, and any data read by any tree must end without a crash, a hang or an unbounded allocation.
// Input: one mode byte (bit 0 swapped, bit 1 blob form, bit 2 references through file IDs), the tree,
// then the object's data.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const bool swap = (mode & 1) != 0;
    const int version = (mode & 2) != 0 ? 17 : 9;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree;
    if (!ReadTypeTree(tree, &cursor, end, version, swap))
        return 0;

    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(cursor, end);
    const uint32_t flags =
        (swap ? kSwapEndianess : 0u) | ((mode & 4) != 0 ? kReadWriteFromSerializedFile : 0u);
    SampleData sample;
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    transfer.Transfer(sample, "Base");
    transfer.EndReading();

    // The tree must also survive the other uses of a stored tree.
    CompareTypeTrees(tree.Root(), tree.Root());
    dynamic_array<uint8_t> rewritten(kMemSerialization);
    WriteTypeTree(tree, rewritten, version, swap);
    return 0;
}
