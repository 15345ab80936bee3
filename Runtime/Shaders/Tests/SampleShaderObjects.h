/*
 * Copies the raw bytes of chosen objects out of the sample bundle, so a test can use stored data
 * without building an object from it. ReadSampleShaderObjects passes a fixed list of file and
 * identifier pairs to ReadSampleObjects, which loads the named file whole, opens it from memory
 * and looks the identifier up in its object table. Results keep the order of the list, but a
 * missing object leaves no gap, so an index matches the list only when nothing is missing.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

struct SampleObjectName
{
    const char* file;
    int64_t localIdentifier;
};

// The stored bytes of objects the data writer put into the sample bundle (PLIMO_SAMPLE_BUNDLE); those
// missing are left out.
inline std::vector<std::vector<uint8_t>> ReadSampleObjects(std::initializer_list<SampleObjectName> names)
{
    std::vector<std::vector<uint8_t>> objects;
    for (const SampleObjectName& name : names)
    {
        // A file that cannot be opened yields no characters, so bytes stays empty.
        std::ifstream in(std::string(PLIMO_SAMPLE_BUNDLE) + "/Data/" + name.file, std::ios::binary);
        const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(reinterpret_cast<const uint8_t*>(text.data()),
                     reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
        if (file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
        {
            for (const SerializedObjectEntry& entry : file->GetObjects())
            {
                // byteStart counts from the start of the file: a start of 4096 and a size of 200
                // copy bytes 4096 to 4295.
                if (entry.localIdentifier == name.localIdentifier)
                    objects.emplace_back(bytes.data() + entry.byteStart,
                                         bytes.data() + entry.byteStart + entry.byteSize);
            }
        }
        // Released whether or not the open succeeded; the results are copies and do not depend on
        // the file.
        file->Release();
    }
    return objects;
}

// The shaders of the sample bundle: the built-in ones and the level's own.
inline std::vector<std::vector<uint8_t>> ReadSampleShaderObjects()
{
    return ReadSampleObjects({{"plimo default resources", 17},
                              {"plimo default resources", 68},
                              {"plimo default resources", 69},
                              {"sharedassets0.assets", 5}});
}
