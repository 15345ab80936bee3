#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/FontBuilder.h"

#include <cstdio>
#include <string>

// plimo-datawriter <description.json> <output> [name=path ...]: writes one serialized file from its JSON
// description; the named input files are what the description may take bytes from.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <description.json> <output file> [name=path ...]\n", argv[0]);
        return 2;
    }
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == 0 || equals == std::string::npos)
        {
            std::fprintf(stderr, "%s: an input file is given as name=path\n", argv[i]);
            return 2;
        }
        SetDataWriterInputFile(argument.substr(0, equals), argument.substr(equals + 1));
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
