#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Texture objects come from the player's data files: any bytes, natively, byte-swapped or through the
// class's own tree, must read into a texture that holds only what the bytes described, without a
// crash, and post-load on the null device. The first byte picks the class and the reader.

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
    // The null device: uploads run to the device interface.
    SetSelectedRenderingAPI(0);
    CreateGfxDevice(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const int reader = selector % 3;
    if (DescribedBytes(data + 1, size - 1, reader == 1) > kMaxDescribedBytes)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    Object* object = Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemTexture);
    // Half the inputs read as a readable texture: streamed descriptions then get a CPU copy.
    static_cast<Texture2D*>(object)->SetIsReadable((selector & 0x80) != 0);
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
    Texture2D* texture = static_cast<Texture2D*>(object);
    // Every later reader of the pixels: the mip rebuild, pixel views and the upload.
    texture->RebuildMipMap();
    ImageReference image;
    texture->GetWriteImageReference(&image, 0, texture->GetMipCount() - 1);
    texture->UploadTexture(false);
    Object::DestroyAndFree(object);
    return 0;
}
