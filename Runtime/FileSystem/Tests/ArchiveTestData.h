/*
 * Builds repeatable in-memory files, so a test can compare what it unpacks with what it packed.
 * One function fills a buffer from a seeded number sequence; the other calls it for a table of
 * paths that includes large, one-byte and empty entries.
 */
#pragma once

#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Files to pack in archive tests: text-like content that compresses, and noise that does not.
inline std::vector<uint8_t> MakeArchiveTestContent(size_t size, uint32_t seed, bool noise = false)
{
    static const char* const kWords[] = {"plimo ",        "archive ", "level0 ",
                                         "sharedassets ", "block\n",  "0123 "};
    std::vector<uint8_t> out;
    out.reserve(size);
    // The shifts and xors below can never leave a state of zero; the + 1 gives seed 0 a start of
    // 1.
    uint32_t state = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if (noise)
        {
            out.push_back(static_cast<uint8_t>(state));
            continue;
        }
        // The size check cuts the last word short, so the buffer ends at exactly size bytes.
        for (const char* c = kWords[state % 6]; *c != '\0' && out.size() < size; ++c)
            out.push_back(static_cast<uint8_t>(*c));
    }
    return out;
}

inline std::vector<archivewriter::File> MakeArchiveTestFiles()
{
    std::vector<archivewriter::File> files;
    const struct
    {
        const char* path;
        size_t size;
        bool noise;
        uint32_t flags;
    } entries[] = {{"globalgamemanagers", 70000, false, 4},
                 {"level0", 300001, false, 4},
                 {"sharedassets0.assets", 1, false, 4},
                 {"empty.resource", 0, false, 0},
                 {"Folder", 0, false, 1},
                 {"Folder/noise.bin", 150000, true, 0},
                 {"Folder/Sub/deep.txt", 5000, false, 0}};
    uint32_t seed = 1;
    for (const auto& entry : entries)
    {
        archivewriter::File file;
        file.path = entry.path;
        // The seed moves on for empty entries too, so inserting a row changes the content of the
        // rows after it.
        file.data = MakeArchiveTestContent(entry.size, seed++, entry.noise);
        file.flags = entry.flags;
        files.push_back(file);
    }
    return files;
}
