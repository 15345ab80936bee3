/*
 * Loads a whole resource file into one memory block on construction and frees it on destruction,
 * staying empty if allocation or reading fails.
 */
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileUtilities.h"

const char* const kResourceImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const core::string& path)
{
    const uint64_t size = GetFileLength(path);
    // An empty file still gets one byte, so its pointer is non-null and it counts as loaded with
    // size 0.
    uint8_t* data = static_cast<uint8_t*>(
        AllocateWithLabel(size != 0 ? size : 1, 16, kMemResource, kAllocateOptionMayFail));
    if (data == nullptr)
    {
        LogReport(kLogModeError, 0, "Resource image couldn't be loaded completely");
        return;
    }
    if (ReadFromFile(PathToAbsolutePath(path), data, 0, size) != size)
    {
        // A partly read image would hand stale bytes to its readers: drop it instead.
        LogReport(kLogModeError, 0, "Resource image couldn't be loaded completely");
        FreeWithLabel(data, kMemResource);
        return;
    }
    // Set only after a full read, which is what lets IsLoaded() test the pointer alone.
    m_Data = data;
    m_Size = size;
}

ResourceImage::~ResourceImage()
{
    FreeWithLabel(m_Data, kMemResource);
}
