#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The whole of a resource file beside a serialized file ("resG", "res"), held in memory for the
// objects that read their bulk data from it.
class ResourceImage
{
public:
    // Reads the whole file; IsLoaded() is false when it could not be read completely.
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();

    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    bool IsLoaded() const { return m_Data != nullptr; }
    const uint8_t* GetData() const { return m_Data; }
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

enum
{
    kResourceImageCount = 3,
};

// Extensions of the resource images in slot order.
extern const char* const kResourceImageExtensions[kResourceImageCount];
