#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

#include <cstddef>
#include <cstdint>

// A decompressed program blob comes from a player data file: any bytes must give entries inside the
// blob and parse into sub-programs, or refusals, without a crash or an unbounded allocation. The input
// is the blob itself; every entry of its table is peeked and parsed, into a new record and, as a shader
// build reads a stage's variants, into one record kept from entry to entry; and the whole input once
// more as a single entry.

namespace
{
// Tables claim up to 4 billion entries; a fuzz run looks at the first ones.
const uint32_t kMaxEntriesVisited = 64;

void ParseEntry(const uint8_t* start, const uint8_t* end, SerializedSubProgram& kept)
{
    ProgramBlob::PeekProgramBlobEntryType(start, end);
    if (SerializedSubProgram* program = ProgramBlob::ReadProgramBlobEntry(start, end))
        PLIMO_DELETE(program, kMemShader);
    ProgramBlob::ReadProgramBlobEntry(start, end, kept);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerializedSubProgram kept;
    for (uint32_t index = 0; index < kMaxEntriesVisited; ++index)
    {
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        const ProgramBlob::EntryLookup lookup = ProgramBlob::FindEntry(data, size, index, &start, &end);
        if (lookup == ProgramBlob::kEntryMissing)
            break;
        if (lookup == ProgramBlob::kEntryFound)
            ParseEntry(start, end, kept);
    }
    ParseEntry(data, data + size, kept);
    return 0;
}
