#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The session fuzzer's input: the folder name up to the first line feed, the header up to the next zero
// byte, then the events file.
namespace sessionfuzz
{
struct Parts
{
    std::string folder;
    std::string header;
    std::string events;
};

inline Parts Split(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const std::string input(text, size);
    Parts parts;
    const size_t nameEnd = input.find('\n');
    std::string name = input.substr(0, nameEnd == std::string::npos ? size : nameEnd);
    // One level inside the archive only.
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.size() > 64)
        name.resize(64);
    if (name.empty() || name == "." || name == "..")
        name = "x";
    parts.folder = name;
    if (nameEnd == std::string::npos)
        return parts;
    const size_t headerEnd = input.find('\0', nameEnd + 1);
    parts.header = input.substr(nameEnd + 1, headerEnd == std::string::npos ? std::string::npos : headerEnd - nameEnd - 1);
    if (headerEnd != std::string::npos)
        parts.events = input.substr(headerEnd + 1);
    return parts;
}

inline std::string Join(const std::string& folder, const std::string& header, const std::string& events)
{
    return folder + "\n" + header + std::string(1, '\0') + events;
}

inline bool WriteWhole(const std::string& path, const std::string& content)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool wrote = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && wrote;
}
} // namespace sessionfuzz
