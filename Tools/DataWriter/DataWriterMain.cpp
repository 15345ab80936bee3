#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Tools/DataWriter/DataDescription.h"

#include <cstdio>

// plimo-datawriter <description.json> <output>: writes one serialized file from its JSON description.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <description.json> <output file>\n", argv[0]);
        return 2;
    }
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::string error;
    const bool written = WriteSerializedFileFromDescription(argv[1], argv[2], error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return written ? 0 : 1;
}
