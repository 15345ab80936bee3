#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/Image.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Procedural materials and textures come from the player's data files, and cache files from the disk:
// any bytes must read without a crash into objects that hold only what the bytes described, and go
// through loading and pixel access on the null device. The first byte picks the input (mod 7): a
// material natively, byte-swapped or by its tree, a texture the same three ways, or a cache file.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    SetSelectedRenderingAPI(0);
    CreateGfxDevice(0);
    return 0;
}

namespace
{
void Read(Object& object, int reader, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    switch (reader)
    {
    case 0:
    {
        BlockReadTransferNative transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        break;
    }
    case 1:
    {
        BlockReadTransferSwapped transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        break;
    }
    default:
    {
        TypeTree tree;
        GenerateTypeTreeForObject(object, tree, 0);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(object, transfer);
        break;
    }
    }
}

void UseTexture(ProceduralTexture& texture)
{
    texture.PostLoadThreaded();
    texture.PostLoad(kPostLoadFromFile);
    // A destination of the baked size takes the direct path, another size goes through a copy.
    const TextureParameters& baked = texture.GetBakedParameters();
    if (baked.width > 0 && baked.width <= 64 && baked.height > 0 && baked.height <= 64)
    {
        Image direct(baked.width, baked.height, kTexFormatRGBA32);
        texture.ExtractImage(direct, kBlitModeCopy);
    }
    Image destination(4, 4, kTexFormatRGB24);
    texture.ExtractImage(destination, kBlitModeBilinear);
    texture.ReloadToDevice();
}

void UseMaterial(ProceduralMaterial& material)
{
    material.PostLoad(kPostLoadFromFile);
    const float value[4] = {1.5f, -2.0f, 1e30f, 0.0f};
    for (const SubstanceInput& input : material.GetData().inputs)
    {
        const core::string name(input.name);
        material.SetInputValue(name.c_str(), value, 0);
    }
    material.UpdateAnimatedTime(3.0f);
    material.ResolveAlphaSources();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int selector = data[0] % 7;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    if (selector == 6)
    {
        GeneratedOutput output;
        if (ReadCacheBytes(bytes.data(), bytes.size(), output))
        {
            // The pixels are as many as the description says: an upload reads all of them.
            const uint64_t described = GetDescribedPixelSize(output.desc);
            volatile uint8_t last = output.pixels[described - 1];
            (void)last;
        }
        SubstanceSystem::OnFree(output.pixels);
        return 0;
    }
    const bool material = selector < 3;
    const TypeRecord* type = material ? ProceduralMaterial::GetClassTypeRecord() : ProceduralTexture::GetClassTypeRecord();
    Object* object = Object::CreateObjectOfType(type, 0, kMemBaseObject);
    object->ResetDefaults();
    Read(*object, selector % 3, bytes);
    object->CheckConsistency();
    if (material)
        UseMaterial(*static_cast<ProceduralMaterial*>(object));
    else
        UseTexture(*static_cast<ProceduralTexture*>(object));
    Object::DestroyAndFree(object);
    return 0;
}
