#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The player-life fuzz input: one flag byte (bit 0: the files are packed into "data.plimo3d"), then the
// data files in the order of kPlayerLifeFiles, each a 4-byte little-endian length and its bytes. A
// length past the end takes what is left; a file whose bytes are missing is left out of the bundle.
namespace playerlife
{
const char* const kFiles[] = {"globalgamemanagers",   "globalgamemanagers.assets", "level0",
                              "sharedassets0.assets", "resources.assets",          "plimo default resources"};
const size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);
const uint8_t kPacked = 1;

struct Bundle
{
    bool packed = false;
    std::vector<uint8_t> files[kFileCount];
};

inline std::vector<uint8_t> Encode(const Bundle& bundle)
{
    std::vector<uint8_t> input(1, bundle.packed ? kPacked : 0);
    for (const std::vector<uint8_t>& file : bundle.files)
    {
        const uint32_t size = static_cast<uint32_t>(file.size());
        for (int shift = 0; shift < 32; shift += 8)
            input.push_back(static_cast<uint8_t>(size >> shift));
        input.insert(input.end(), file.begin(), file.end());
    }
    return input;
}

inline Bundle Decode(const uint8_t* data, size_t size)
{
    Bundle bundle;
    if (size == 0)
        return bundle;
    bundle.packed = (data[0] & kPacked) != 0;
    size_t at = 1;
    for (std::vector<uint8_t>& file : bundle.files)
    {
        if (size - at < 4)
            break;
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        at += 4;
        const size_t taken = length < size - at ? length : size - at;
        file.assign(data + at, data + at + taken);
        at += taken;
    }
    return bundle;
}
} // namespace playerlife
