#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <fstream>
#include <sstream>

#include <cstdio>
#include <string>

// plimo-datawriter <description.json> <output> [name=path ...]: writes one serialized file from its JSON
// description; the named input files are what the description may take bytes from. A GI data
// description writes its files into the output folder instead.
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
    std::ifstream input(argv[1], std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    GIDataFiles giFiles;
    const bool written = IsGIDataDescription(text.str())
                             ? BuildGIDataFiles(text.str(), giFiles, error) && WriteGIDataFiles(giFiles, argv[2], error)
                             : WriteSerializedFileFromDescription(argv[1], argv[2], error);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return written ? 0 : 1;
}
