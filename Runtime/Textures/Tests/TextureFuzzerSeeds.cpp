/*
 * Turns serialized texture objects into numbered files in the folder given as the first argument,
 * each holding one selector byte followed by an object's bytes. Engine start-up comes first,
 * because both creating objects and comparing a serialized file's types rely on class type
 * records. Two sources then feed the same writing lambda: objects cut straight out of the sample
 * bundle, and five objects built in code and passed through a block writer. An unreadable bundle
 * costs only the first source; the run goes on and still returns 0.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes the sample bundle's texture objects, as the data writer lays them out, and a cubemap, an array,
// a volume, a cube array and a render texture made in code, once per reader selector (native, swapped, by
// tree; readable or not).
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();

    // Shared by all calls of the lambda, so names run on from one object to the next (texture0 to
    // texture5, then texture6 onwards) and no seed overwrites another of the same run.
    int written = 0;
    const auto writeSeeds = [&](const uint8_t* bytes, size_t size, int classIndex)
    {
        for (uint8_t reader : {0, 1, 2})
            for (uint8_t readable : {0, 0x80})
            {
                const std::string path = std::string(argv[1]) + "/texture" + std::to_string(written++);
                if (FILE* file = std::fopen(path.c_str(), "wb"))
                {
                    // The low bits hold classIndex * 3 + reader, at most 5 * 3 + 2 = 17, so the
                    // 0x80 readable bit cannot collide with them: class 5, reader 2, readable
                    // gives 0x91. The bytes that follow are the same for each reader; nothing is
                    // swapped here.
                    std::fputc(readable | (classIndex * 3 + reader), file);
                    std::fwrite(bytes, 1, size, file);
                    std::fclose(file);
                }
            }
    };

    // The sample bundle's textures, as the data writer wrote them.
    std::ifstream input(std::string(PLIMO_SAMPLE_BUNDLE) + "/Data/sharedassets0.assets", std::ios::binary);
    // The extra parentheses round the first argument keep this from parsing as a function
    // declaration. A missing file gives an empty vector, which the sample.empty() test below sends
    // to the fallback message.
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            // The type index is checked before it is used, and the object's range, summed in 64
            // bits, before it is cut from the sample.
            if (object.typeIndex < file->GetTypes().size() &&
                file->GetTypes()[object.typeIndex].type == Texture2D::GetClassTypeRecord() &&
                static_cast<uint64_t>(object.byteStart) + object.byteSize <= sample.size())
                writeSeeds(sample.data() + object.byteStart, object.byteSize, 0);
        }
    }
    else
        std::fprintf(stderr,
                     "the sample bundle's shared assets were not readable; seeding made textures only\n");
    file->Release();

    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays | kShaderCapsCubeArrays;
    // Leaves room for the largest array made below: two cubes of six faces, or 12 slices.
    GetGraphicsCaps().maxTextureArraySlices = 16;
    auto* cube =
        static_cast<Cubemap*>(Object::CreateObjectOfType(Cubemap::GetClassTypeRecord(), 0, kMemTexture));
    cube->InitTexture(4, 4, kTexFormatRGBA32, kTextureOptionMipMaps);
    auto* array = static_cast<Texture2DArray*>(
        Object::CreateObjectOfType(Texture2DArray::GetClassTypeRecord(), 0, kMemTexture));
    array->InitTexture(4, 4, 3, kTexFormatRGB565, true);
    auto* volume =
        static_cast<Texture3D*>(Object::CreateObjectOfType(Texture3D::GetClassTypeRecord(), 0, kMemTexture));
    volume->InitTexture(4, 4, 4, kTexFormatAlpha8, true);
    auto* cubes = static_cast<CubemapArray*>(
        Object::CreateObjectOfType(CubemapArray::GetClassTypeRecord(), 0, kMemTexture));
    cubes->InitTexture(2, 2, 2, kTexFormatRGBA32, true);
    auto* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
    RenderTextureDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.flags = kRTFlagMipMap | kRTFlagSRGB | kRTFlagGenerateMips;
    target->SetRenderTextureDesc(desc);
    target->SetName("target");
    // The position here plus one is the class index in the selector byte, with 0 kept for
    // Texture2D, so reordering changes what a selector value means.
    Object* const made[] = {cube, array, volume, cubes, target};
    for (int i = 0; i < 5; ++i)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(writer);
        TransferObjectData(*made[i], transfer);
        transfer.CompleteWriting();
        writeSeeds(bytes.data(), bytes.size(), i + 1);
        Object::DestroyAndFree(made[i]);
    }
    return 0;
}
