/*
 * Packs the same four small files once per row of a table and writes each archive as a numbered
 * file into the folder named by the only argument. The first failed write ends the run with code
 * 1, leaving the earlier seeds in place.
 */
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes the archive fuzzer's seeds: small archives of every layout and codec, from the writer.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    using namespace archivewriter;
    std::vector<File> files;
    const char* const names[] = {"globalgamemanagers", "level0", "Folder/sharedassets0.assets", "x.resource"};
    for (int i = 0; i < 4; ++i)
    {
        File file;
        file.path = names[i];
        // The files get 300, 600, 900 and 1200 bytes, 3000 in all, so the block size of 700 below
        // can spread them over several blocks. The text has 14 characters, and the step through it
        // differs from file to file.
        for (int j = 0; j < 300 * (i + 1); ++j)
            file.data.push_back(static_cast<uint8_t>("plimo archive "[(j * (i + 3)) % 14]));
        files.push_back(file);
    }
    struct Seed
    {
        Layout layout;
        Codec codec;
        bool streamed;
        Codec info;
        bool atEnd;
        uint32_t version;
    };
    const Seed seeds[] = {
        {kLayoutFS, kCodecNone, false, kCodecNone, false, 6},
        {kLayoutFS, kCodecLZ4, false, kCodecLZ4, false, 6},
        {kLayoutFS, kCodecLZ4HC, false, kCodecLZMA, true, 6},
        {kLayoutFS, kCodecLZMA, false, kCodecNone, false, 6},
        {kLayoutFS, kCodecLZMA, true, kCodecLZ4, true, 6},
        {kLayoutWebCurrent, kCodecLZ4, false, kCodecLZ4, false, 6},
        {kLayoutWebLegacy, kCodecLZMA, true, kCodecNone, false, 3},
        {kLayoutWebLegacy, kCodecLZMA, true, kCodecNone, false, 5},
        {kLayoutRaw, kCodecNone, true, kCodecNone, false, 4},
        {kLayoutIndexed, kCodecLZ4, false, kCodecNone, false, 5},
        {kLayoutIndexed, kCodecLZMA, true, kCodecNone, false, 5},
    };
    int index = 0;
    for (const Seed& seed : seeds)
    {
        Options options;
        options.layout = seed.layout;
        options.blockCodec = seed.codec;
        options.streamed = seed.streamed;
        options.blocksInfoCodec = seed.info;
        options.blocksInfoAtEnd = seed.atEnd;
        options.formatVersion = seed.version;
        options.blockSize = 700;
        options.lzmaDictionarySize = 1 << 16;
        // Each seed works on a copy, because clearing the flags for one legacy layout must not
        // reach the seeds after it.
        std::vector<File> packed = files;
        // The directories of these two layouts have no place for entry flags.
        if (seed.layout == kLayoutWebLegacy || seed.layout == kLayoutRaw)
            for (File& file : packed)
                file.flags = 0;
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++) + ".plimo3d";
        std::string error;
        if (!WriteArchiveFile(packed, options, path, &error))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
