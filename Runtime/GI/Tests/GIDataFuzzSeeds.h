/*
 * Builds the GI example files in memory and writes those with the wanted extension as numbered
 * seeds for a fuzzing corpus. The result is a process exit code: 2 for wrong arguments, 1 when the
 * example does not build or no file matches, otherwise 0.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Writes the data writer's GI example files of one kind (by extension) into the corpus folder.
inline int WriteGIDataSeeds(int argc, char** argv, const char* extension)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    InitializeMemoryManager();
    std::ifstream input(PLIMO_GI_DATA_EXAMPLE);
    std::stringstream text;
    text << input.rdbuf();
    GIDataFiles files;
    std::string error;
    if (!BuildGIDataFiles(text.str(), files, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string suffix = std::string(".") + extension;
    int written = 0;
    for (const auto& [name, bytes] : files)
    {
        // The length is tested first, since the unsigned subtraction would wrap for a name shorter
        // than the suffix.
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(written++) + suffix;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return written != 0 ? 0 : 1;
}
