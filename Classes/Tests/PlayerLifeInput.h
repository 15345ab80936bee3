#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The player-life fuzz input: one flag byte (bit 0: the files are packed into "data.plimo3d"; bit 1: the
// files are named), then the data files. Unnamed, they are those of kFiles in its order, each a 4-byte
// little-endian length and its bytes; named, each is a name-length byte, the name, then the same. A length
// past the end takes what is left; a file whose bytes are missing is left out of the bundle. A named file
// whose name could leave the data folder is left out too; kPreferencesFile is the player's saved
// preferences rather than a data file.
namespace playerlife
{
const char* const kFiles[] = {"globalgamemanagers",   "globalgamemanagers.assets", "level0",
                              "sharedassets0.assets", "resources.assets",          "plimo default resources"};
const size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);
const uint8_t kPacked = 1;
const uint8_t kNamed = 2;
const char kPreferencesFile[] = "plimo.playerprefs";

struct Bundle
{
    bool packed = false;
    bool named = false;
    std::vector<uint8_t> files[kFileCount];
    std::vector<std::pair<std::string, std::vector<uint8_t>>> namedFiles;
};

// Letters, digits, space, '.', '_' and '-', not starting with '.': a plain file of the data folder.
inline bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
              c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

inline void AppendFile(std::vector<uint8_t>& input, const std::vector<uint8_t>& file)
{
    const uint32_t size = static_cast<uint32_t>(file.size());
    for (int shift = 0; shift < 32; shift += 8)
        input.push_back(static_cast<uint8_t>(size >> shift));
    input.insert(input.end(), file.begin(), file.end());
}

inline std::vector<uint8_t> Encode(const Bundle& bundle)
{
    std::vector<uint8_t> input(1, static_cast<uint8_t>((bundle.packed ? kPacked : 0) | (bundle.named ? kNamed : 0)));
    if (bundle.named)
    {
        for (const auto& [name, file] : bundle.namedFiles)
        {
            const size_t length = name.size() < 255 ? name.size() : 255;
            input.push_back(static_cast<uint8_t>(length));
            input.insert(input.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
            AppendFile(input, file);
        }
        return input;
    }
    for (const std::vector<uint8_t>& file : bundle.files)
        AppendFile(input, file);
    return input;
}

// The file at `at`, or false when fewer than its four length bytes are left.
inline bool TakeFile(const uint8_t* data, size_t size, size_t& at, std::vector<uint8_t>& file)
{
    if (size - at < 4)
        return false;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    at += 4;
    const size_t taken = length < size - at ? length : size - at;
    file.assign(data + at, data + at + taken);
    at += taken;
    return true;
}

inline Bundle Decode(const uint8_t* data, size_t size)
{
    Bundle bundle;
    if (size == 0)
        return bundle;
    bundle.packed = (data[0] & kPacked) != 0;
    bundle.named = (data[0] & kNamed) != 0;
    size_t at = 1;
    if (bundle.named)
    {
        while (at < size)
        {
            const size_t length = data[at++];
            if (length > size - at)
                break;
            std::string name(reinterpret_cast<const char*>(data + at), length);
            at += length;
            std::vector<uint8_t> file;
            if (!TakeFile(data, size, at, file))
                break;
            if (IsPlainFileName(name))
                bundle.namedFiles.emplace_back(std::move(name), std::move(file));
        }
        return bundle;
    }
    for (std::vector<uint8_t>& file : bundle.files)
        if (!TakeFile(data, size, at, file))
            break;
    return bundle;
}
} // namespace playerlife
