#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Texture objects come from the player's data files: any bytes, natively, byte-swapped or through the
// class's own tree, must read into a texture that holds only what the bytes described, without a
// crash, and go through every later reader of its pixels on the null device. The first byte picks the
// reader (its value mod 3), the class (divided by 3, mod 6) and readability (bit 7).

namespace
{
// Above this many described bytes an input is skipped, as image fuzzers bound the pixels of a header:
// the reader would honour such a size for a readable streamed texture.
const uint64_t kMaxDescribedBytes = 64u << 20;

uint32_t ReadWord(const uint8_t* data, size_t size, size_t offset, bool swapped)
{
    if (offset + 4 > size)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(data[offset + i]) << (swapped ? 8 * (3 - i) : 8 * i);
    return value;
}

// The image size times the image count a Texture2D stream describes, after its name.
uint64_t DescribedBytes(const uint8_t* data, size_t size, bool swapped)
{
    const uint64_t nameLength = ReadWord(data, size, 0, swapped);
    if (nameLength > size)
        return 0;
    const size_t fields = 4 + ((nameLength + 3) & ~uint64_t(3));
    const uint64_t imageSize = ReadWord(data, size, fields + 8, swapped);
    const uint64_t imageCount = ReadWord(data, size, fields + 24, swapped);
    return imageSize * imageCount;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    RenderTexture::InitializeClass();
    // The null device: uploads run to the device interface.
    SetSelectedRenderingAPI(0);
    CreateGfxDevice(0);
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays | kShaderCapsCubeArrays;
    return 0;
}

namespace
{
const TypeRecord* ClassOf(uint8_t selector)
{
    const TypeRecord* const classes[] = {Texture2D::GetClassTypeRecord(), Cubemap::GetClassTypeRecord(),
                                         Texture2DArray::GetClassTypeRecord(),
                                         Texture3D::GetClassTypeRecord(), CubemapArray::GetClassTypeRecord(),
                                         RenderTexture::GetClassTypeRecord()};
    return classes[(selector & 0x7F) / 3 % 6];
}

// The pixel readers after loading: mip rebuilds, pixel views, extraction and uploads.
void UsePixels(Object& object)
{
    Image destination(8, 8, kTexFormatRGBA32);
    if (Texture2D* texture = ObjectCast<Texture2D>(&object))
    {
        texture->RebuildMipMap();
        ImageReference image;
        texture->GetWriteImageReference(&image, 0, texture->GetMipCount() - 1);
        texture->ExtractImage(destination, kBlitModeBilinear, true, 0);
        texture->UploadTexture(false);
    }
    else if (Texture2DArray* array = ObjectCast<Texture2DArray>(&object))
    {
        array->ExtractImage(destination, kBlitModeBilinear);
        array->Apply(true);
    }
    else if (Texture3D* volume = ObjectCast<Texture3D>(&object))
    {
        volume->ExtractImage(destination, kBlitModeBilinear);
        volume->Apply(true);
    }
    else if (CubemapArray* cubes = ObjectCast<CubemapArray>(&object))
    {
        cubes->ExtractImage(destination, kBlitModeBilinear);
        cubes->Apply(true);
    }
    else if (RenderTexture* target = ObjectCast<RenderTexture>(&object))
    {
        // Loaded as the loader does it, then validated for creation; the null device makes no surfaces.
        target->PostLoad(kPostLoadFromFile);
        target->Create();
        target->GetMemoryUsage();
        target->Release();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const int reader = (selector & 0x7F) % 3;
    const TypeRecord* type = ClassOf(selector);
    const bool described2D = type == Texture2D::GetClassTypeRecord() || type == Cubemap::GetClassTypeRecord();
    if (described2D && DescribedBytes(data + 1, size - 1, reader == 1) > kMaxDescribedBytes)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    Object* object = Object::CreateObjectOfType(type, 0, kMemTexture);
    // Half the inputs read as a readable texture: streamed descriptions then get a CPU copy.
    const bool readable = (selector & 0x80) != 0;
    if (Texture2D* texture = ObjectCast<Texture2D>(object))
        texture->SetIsReadable(readable);
    else if (Texture2DArray* array = ObjectCast<Texture2DArray>(object))
        array->SetIsReadable(readable);
    else if (Texture3D* volume = ObjectCast<Texture3D>(object))
        volume->SetIsReadable(readable);
    MemoryCacheReader cacher(bytes);
    switch (reader)
    {
    case 0:
    {
        BlockReadTransferNative transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(*object, transfer);
        break;
    }
    case 1:
    {
        BlockReadTransferSwapped transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(*object, transfer);
        break;
    }
    default:
    {
        TypeTree tree;
        GenerateTypeTreeForObject(*object, tree, 0);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(*object, transfer);
        break;
    }
    }
    object->CheckConsistency();
    UsePixels(*object);
    Object::DestroyAndFree(object);
    return 0;
}
