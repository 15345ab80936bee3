/*
 * Generates the starting inputs of the serialized-file fuzzer: a file with the current class
 * layout, one with an older layout, and copies of two example files. Each seed is a mode byte
 * followed by the file, the form the fuzzer takes apart again. One index runs through the whole of
 * main, giving seed0 to seed2 for the current layout, seed3 for the older one, seed4 to seed6 for
 * the camera and seed7 to seed9 for the light.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/SerializedFileFuzzSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

#include <cstdio>
#include <string>

PLIMO_REGISTER_CLASS(FuzzAsset, kFuzzAssetClassID);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(FuzzAsset)

namespace
{
// The fuzz class as an older build stored it, so that seeds also take the read by stored tree.
struct OlderFuzzAsset
{
    // Gives the struct the serialized type name of the real class, so its type tree carries the
    // name FuzzAsset although it has fewer fields.
    DECLARE_SERIALIZE_TYPE("FuzzAsset")
    int64_t m_Value = 5;
    core::string m_Name;
    dynamic_array<core::string> m_Names;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Name);
        TRANSFER(m_Names);
    }
};

bool WriteSeed(const char* folder, int index, uint8_t mode, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/seed" + std::to_string(index);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The mode byte is not part of the serialized file. The fuzzer strips it and opens the rest.
    std::fwrite(&mode, 1, 1, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

bool ReadWholeFile(const char* path, dynamic_array<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    // The caller reuses one buffer for several files, so old contents must go before the chunks
    // are appended.
    bytes.clear();
    uint8_t chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
    return true;
}
} // namespace

// Writes the serialized-file fuzzer's seeds, files made by the data writer, into the folder given as
// the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterFuzzClasses();

    SerializedFileWriter current;
    current.AddExternal("sharedassets0.assets");
    for (int i = 1; i <= 3; ++i)
    {
        FuzzAsset* asset = static_cast<FuzzAsset*>(
            Object::CreateObjectOfType(FuzzAsset::GetClassTypeRecord(), 0, kMemBaseObject));
        asset->m_Flag = true;
        asset->m_Value = i * 1000;
        asset->m_Name = "fuzz";
        asset->m_List = {1.0f, 2.0f, float(i)};
        asset->m_Names.push_back(core::string("name"));
        asset->m_References.push_back(PPtr<Object>(asset));
        // m_Other holds the instance ID -77, which belongs to no object here. The mapping has to
        // exist before AddObject serializes the reference.
        current.MapInstanceID(-77, 1, 4);
        asset->m_Other = PPtr<Object>(-77);
        // The three objects get the local identifiers 2, 4 and 6, so the identifiers have gaps and
        // differ from the object's index.
        current.AddObject(i * 2, *asset);
        Object::DestroyAndFree(asset);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    current.WriteToMemory(bytes);
    int index = 0;
    // Mode 0 reads the objects with no option, 1 sets the default-resources option, and 2 skips
    // the object reads.
    for (uint8_t mode = 0; mode < 3; ++mode)
        WriteSeed(argv[1], index++, mode, bytes);

    SerializedFileWriter older;
    OlderFuzzAsset old;
    old.m_Name = "older";
    old.m_Names.push_back(core::string("x"));
    TypeTree tree;
    // The tree and the data below are made from the same object with the same flags, 0, so the
    // stored tree describes exactly the bytes that follow it.
    GenerateTypeTree(old, tree, 0);
    dynamic_array<uint8_t> data(kMemSerialization);
    MemoryCacheWriter writer(data);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    transfer.Transfer(old, "Base");
    transfer.CompleteWriting();
    const int type = older.AddType(kFuzzAssetClassID, tree);
    older.AddObjectData(1, type, data.data(), data.size());
    // Two objects share one type entry and the same bytes, under the separate identifiers 1 and 9.
    older.AddObjectData(9, type, data.data(), data.size());
    older.WriteToMemory(bytes);
    WriteSeed(argv[1], index++, 0, bytes);

    // Files of cameras (one drawing into a texture of another file) and of lights (one with a cookie and
    // a flare in another file) as the data writer stores them.
    for (const char* example : {PLIMO_DATAWRITER_CAMERA_EXAMPLE, PLIMO_DATAWRITER_LIGHT_EXAMPLE})
    {
        if (!ReadWholeFile(example, bytes))
            return 1;
        for (uint8_t mode = 0; mode < 3; ++mode)
            WriteSeed(argv[1], index++, mode, bytes);
    }
    return 0;
}
