/*
 * Writes a file through a partial copy in the same folder: the bytes are read back and compared
 * there, and a rename then puts the copy at its final path.
 */
#include "Tools/DataWriter/WrittenFile.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

bool ReadsBackAsWritten(const std::string& path, const void* data, size_t size)
{
    std::vector<char> back(size + 1);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    // One byte more than written shows a longer file.
    const size_t got = std::fread(back.data(), 1, back.size(), in);
    std::fclose(in);
    return got == size && (size == 0 || std::memcmp(back.data(), data, size) == 0);
}

bool WriteFileAndReadBack(const std::string& path, const void* data, size_t size, std::string& error)
{
    // The process id keeps two processes that write the same path from sharing a partial file.
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    const bool written = out != nullptr && std::fwrite(data, 1, size, out) == size;
    // fclose comes before the test of written, so a short write still closes the file, and bytes
    // that fail to flush at the close count as a failure.
    if (out == nullptr || std::fclose(out) != 0 || !written)
    {
        std::remove(partial.c_str());
        error = "cannot write " + path;
        return false;
    }
    if (!ReadsBackAsWritten(partial, data, size))
    {
        std::remove(partial.c_str());
        error = path + " reads back otherwise than written";
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        std::remove(partial.c_str());
        error = "cannot put " + path + " in place";
        return false;
    }
    return true;
}
