/*
 * Feeds arbitrary bytes to the packed view identifier reader and to the state packer in reading
 * mode, and traps when a read position passes the end of its stream. One input is cut into a split
 * byte, a previous state and a stream; the packer then reads the stream twice, first with no
 * previous state and then against it.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

#include <cstddef>
#include <cstdint>

// The packer's reads over any stream and any previous state: the first byte splits the input into a
// previous state and the stream, the stream's own bits pick the kinds read. Packed view-ID reads run
// over the same bytes on their own.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2)
        return 0;
    // split is at most size - 1, so at least one stream byte is left, which the modulo by dataSize
    // below needs. With size 10 and a first byte of 14, split is 4, the previous state takes 3
    // bytes and the stream the last 6.
    size_t split = input[0] % size;
    const uint8_t* previous = input + 1;
    size_t previousSize = split > 0 ? split - 1 : 0;
    const uint8_t* data = input + 1 + previousSize;
    size_t dataSize = size - 1 - previousSize;

    RakNet::BitStream ids(data, dataSize);
    NetworkViewID view;
    while (ReadPackedViewID(ids, view))
    {
    }
    if (ids.GetReadOffset() > ids.GetNumberOfBitsUsed())
        __builtin_trap();

    for (int delta = 0; delta < 2; ++delta)
    {
        RakNet::BitStream stream(data, dataSize);
        dynamic_array<uint8_t> next(kMemNetwork);
        DeltaStatePacker packer(stream, true, delta ? previous : nullptr, previousSize,
                                delta ? &next : nullptr);
        // The cap of 64 rounds bounds the work on large inputs.
        for (int step = 0; step < 64 && stream.GetNumberOfUnreadBits() > 0; ++step)
        {
            uint8_t kind = uint8_t(step * 7 + data[step % dataSize]) % 9;
            bool flag;
            char byte;
            int16_t small;
            int32_t number;
            float value;
            Vector3f vector;
            Quaternionf rotation;
            core::string text;
            char block[16] = {};
            int length = int(kind) + 3;
            switch (kind)
            {
            case 0:
                packer.Serialize(flag);
                break;
            case 1:
                packer.Serialize(byte);
                break;
            case 2:
                packer.Serialize(small);
                break;
            case 3:
                packer.Serialize(number);
                break;
            case 4:
                packer.Serialize(value, 0.1f);
                break;
            case 5:
                packer.Serialize(vector, -1.0f);
                break;
            case 6:
                packer.Serialize(rotation, 0.0f);
                break;
            case 7:
                packer.Serialize(text);
                break;
            default:
                // length goes in as 11, since only kind 8 comes here, and can come back changed by
                // the length held in the previous state; it must never exceed the 16 bytes of
                // block.
                packer.Serialize(block, length);
                if (length < 0 || length > int(sizeof(block)))
                    __builtin_trap();
                break;
            }
            packer.Serialize(view);
        }
        if (stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
            __builtin_trap();
    }
    return 0;
}
