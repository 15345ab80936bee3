/*
 * Command line front end of the archive writer. One pass over the arguments fills an Options
 * object and reads each input file into memory as it is met; WriteArchiveFile then packs and
 * writes them all. It exits with 0 on success, 1 when a file cannot be read or the archive cannot
 * be written, and 2 after printing the usage text for bad arguments.
 */
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// plimo-archive-writer [options] -o <archive> <file>[=<name in archive>]...
// Packs files into an archive; a file's name in the archive is its path unless given after "=".

namespace
{
// The values in brackets repeat the defaults in Options (131072 is 128 * 1024), so the two have to
// change together.
void Usage()
{
    std::fprintf(stderr,
                 "usage: plimo-archive-writer [options] -o <archive> <file>[=<name>]...\n"
                 "  --layout fs|web|web-legacy|raw|indexed   (fs)\n"
                 "  --compression none|lz4|lz4hc|lzma       block codec (lz4)\n"
                 "  --info-compression none|lz4|lz4hc|lzma  blocks-info codec (lz4)\n"
                 "  --streamed                              mark blocks streamed (for lzma and none)\n"
                 "  --block-size <bytes>                    0 for one block (131072)\n"
                 "  --info-at-end                           blocks info after the block data\n"
                 "  --no-directory                          write no directory\n");
}

// Names must match exactly, in lower case; an unknown one leaves codec as it was.
bool ParseCodec(const char* text, archivewriter::Codec& codec)
{
    const struct
    {
        const char* name;
        archivewriter::Codec codec;
    } codecs[] = {{"none", archivewriter::kCodecNone},
                  {"lz4", archivewriter::kCodecLZ4},
                  {"lz4hc", archivewriter::kCodecLZ4HC},
                  {"lzma", archivewriter::kCodecLZMA}};
    for (const auto& c : codecs)
    {
        if (std::strcmp(text, c.name) == 0)
        {
            codec = c.codec;
            return true;
        }
    }
    return false;
}

// Appends to data, so the caller passes an empty vector. An empty file is a success with no bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    // A read of zero bytes means either the end or an error, and only the stream's error mark
    // tells them apart; it must be read before the close.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    archivewriter::Options options;
    std::string output;
    std::vector<archivewriter::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option that lacks its value matches none of the branches that need one and ends in
        // the '-' branch, which prints the usage.
        const bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue)
            output = argv[++i];
        else if (arg == "--compression" && hasValue)
        {
            if (!ParseCodec(argv[++i], options.blockCodec))
                return Usage(), 2;
        }
        else if (arg == "--info-compression" && hasValue)
        {
            if (!ParseCodec(argv[++i], options.blocksInfoCodec))
                return Usage(), 2;
        }
        else if (arg == "--layout" && hasValue)
        {
            // The two legacy layouts also replace the default format version 6 with 3, which gives
            // their header both optional size words but no hash.
            const std::string layout = argv[++i];
            if (layout == "fs")
                options.layout = archivewriter::kLayoutFS;
            else if (layout == "web")
                options.layout = archivewriter::kLayoutWebCurrent;
            else if (layout == "web-legacy")
                options.layout = archivewriter::kLayoutWebLegacy, options.formatVersion = 3;
            else if (layout == "raw")
                options.layout = archivewriter::kLayoutRaw, options.formatVersion = 3;
            else if (layout == "indexed")
                options.layout = archivewriter::kLayoutIndexed;
            else
                return Usage(), 2;
        }
        else if (arg == "--streamed")
            options.streamed = true;
        else if (arg == "--block-size" && hasValue)
            options.blockSize = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--info-at-end")
            options.blocksInfoAtEnd = true;
        else if (arg == "--no-directory")
            options.directoryInBlocksInfo = false;
        else if (!arg.empty() && arg[0] == '-')
            return Usage(), 2;
        else
        {
            archivewriter::File file;
            // Splits at the first "=": "a.bin=data/a" reads a.bin and stores it as data/a, and a
            // stored name may itself contain "=". Without one, substr up to npos takes the whole
            // argument.
            const size_t equals = arg.find('=');
            const std::string source = arg.substr(0, equals);
            file.path = equals == std::string::npos ? source : arg.substr(equals + 1);
            if (!ReadWholeFile(source, file.data))
            {
                std::fprintf(stderr, "cannot read %s\n", source.c_str());
                return 1;
            }
            files.push_back(std::move(file));
        }
    }
    // Tested after the loop because -o may stand anywhere. Input files are not required, so none
    // gives an archive without entries.
    if (output.empty())
        return Usage(), 2;
    std::string error;
    if (!archivewriter::WriteArchiveFile(files, options, output, &error))
    {
        std::fprintf(stderr, "cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
