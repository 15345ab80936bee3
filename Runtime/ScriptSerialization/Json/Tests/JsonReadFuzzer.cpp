#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// JSON text comes from servers: any bytes must parse or be refused, and every read of every kind of
// value from whatever parsed must end without a crash, a hang or an unbounded allocation.
// Input: one mode byte (bit 0 remapped references, bit 1 optional fields left out, bit 2 parse in
// place), then the text.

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
    const uint32_t options = ((mode & 1) != 0 ? kReadWriteFromSerializedFile : 0u) |
                             ((mode & 2) != 0 ? kLeaveOutOptionalFields : 0u);
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');

    JsonReadTransfer reader(text.data(), options, kMemTempAlloc, (mode & 4) != 0);
    reader.GetVersion();
    reader.HasMember("flag");
    JsonSample sample;
    sample.Transfer(reader);
    // The same reads again as array elements, where versions are shared and elements are made.
    std::vector<JsonSample> samples;
    reader.TransferArray(samples, "samples");
    dynamic_array<Gradient> gradients(kMemTempAlloc);
    reader.TransferArray(gradients, "gradients");
    return 0;
}
