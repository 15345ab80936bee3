#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Writes the sample bundle's texture objects, as the data writer lays them out, and a cubemap, an array
// a volume and a cube array made in code, once per reader selector (native, swapped, by tree; readable or
// not).
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/sharedassets0.assets.json");
    std::stringstream text;
    text << input.rdbuf();
    DataDescription description;
    std::string error;
    if (!ParseDataDescription(text.str(), description, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int written = 0;
    const auto writeSeeds = [&](const std::vector<uint8_t>& bytes, int classIndex)
    {
        for (uint8_t reader : {0, 1, 2})
            for (uint8_t readable : {0, 0x80})
            {
                const std::string path = std::string(argv[1]) + "/texture" + std::to_string(written++);
                if (FILE* file = std::fopen(path.c_str(), "wb"))
                {
                    std::fputc(readable | (classIndex * 3 + reader), file);
                    std::fwrite(bytes.data(), 1, bytes.size(), file);
                    std::fclose(file);
                }
            }
    };
    for (const DescribedObject& object : description.objects)
        if (object.classID == 28)
            writeSeeds(WriteDescribedObject(object), 0);

    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays;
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
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCubeArrays;
    auto* cubes = static_cast<CubemapArray*>(
        Object::CreateObjectOfType(CubemapArray::GetClassTypeRecord(), 0, kMemTexture));
    cubes->InitTexture(2, 2, 2, kTexFormatRGBA32, true);
    Object* const made[] = {cube, array, volume, cubes};
    for (int i = 0; i < 4; ++i)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(*made[i], transfer);
        transfer.CompleteWriting();
        writeSeeds(std::vector<uint8_t>(bytes.begin(), bytes.end()), i + 1);
        Object::DestroyAndFree(made[i]);
    }
    return written > 0 ? 0 : 1;
}
