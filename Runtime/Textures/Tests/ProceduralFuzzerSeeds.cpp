/*
 * Writes numbered seed files into the directory given as the first argument, each a selector byte
 * followed by the payload for that selector. Objects built in code are serialized through
 * writeObject, example objects are cut straight out of a serialized file, and cache files are put
 * together by hand; all of them end in the write lambda. The selectors follow the fuzzer's first
 * byte: 0 to 2 for a material, 3 to 5 for a texture, 6 for a cache file. The type registry has to
 * be complete before the first object is created.
 */
#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes a procedural material and a texture made in code, as the streamed writer lays them out, once per
// reader selector; the material and textures of the data writer's procedural example the same way; and
// cache files of raw and block outputs.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // The memory manager comes first because the later steps allocate. Indices are assigned last,
    // once both the value types and the classes are registered.
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();

    int written = 0;
    // The selector goes in front of the payload because the fuzzer takes its first byte off before
    // reading the rest. The counter makes the names unique: procedural0, procedural1 and so on.
    const auto write = [&](uint8_t selector, const uint8_t* bytes, size_t size)
    {
        const std::string path = std::string(argv[1]) + "/procedural" + std::to_string(written++);
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fputc(selector, file);
            std::fwrite(bytes, 1, size, file);
            std::fclose(file);
        }
    };
    // Serializes the object once and stores the same bytes under three selectors in a row: first 3
    // gives 3, 4 and 5. The swapped reader therefore gets native-order bytes too.
    const auto writeObject = [&](Object& object, uint8_t first)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(object, transfer);
        transfer.CompleteWriting();
        for (uint8_t reader = 0; reader < 3; ++reader)
            write(static_cast<uint8_t>(first + reader), bytes.data(), bytes.size());
    };

    auto* texture = static_cast<ProceduralTexture*>(
        Object::CreateObjectOfType(ProceduralTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    texture->ResetDefaults();
    texture->SetName("rock_diffuse");
    texture->GetOutputInfo().textureUID = (uint64_t{20} << 32) | 20;
    texture->GetOutputInfo().format = kProceduralOutputRAW;
    // 16 bytes are 2x2 pixels of 4 bytes each, in step with the baked parameters on the next line.
    texture->GetBakedData().resize_initialized(16, 0x40);
    texture->SetBakedParameters({2, 2, 1, kTexFormatRGBA32});

    auto* material = static_cast<ProceduralMaterial*>(
        Object::CreateObjectOfType(ProceduralMaterial::GetClassTypeRecord(), 0, kMemBaseObject));
    material->ResetDefaults();
    material->SetName("Rock");
    // The material refers to the texture made above, so its stored texture list is not empty.
    material->GetTextures().push_back(PPtr<ProceduralTexture>(texture));
    SubstanceInput colour;
    colour.name = "colour";
    colour.internalType = 3;
    colour.internalIdentifier = 10;
    colour.alteredTexturesUID.insert(20);
    // The clamp flag and the enum entry below give the seed an input with a non-empty nested list
    // for the fuzzer to mutate.
    colour.flags |= kSubstanceInputClamp;
    SubstanceEnumItem item;
    item.value = 2;
    item.text = "two";
    colour.enumValues.push_back(item);
    material->GetData().inputs.push_back(colour);
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    size.value.scalar[0] = size.value.scalar[1] = 1;
    material->GetData().inputs.push_back(size);
    material->GetData().prototypeName = "rock";

    writeObject(*material, 0);
    writeObject(*texture, 3);

    // The data writer's example: object 901 is the material, 902 and 903 its textures.
    std::ifstream input(PLIMO_DATAWRITER_PROCEDURAL_EXAMPLE, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector, which ends in the error
    // below.
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> example(kMemTempAlloc);
    example.assign(reinterpret_cast<const uint8_t*>(text.data()),
                   reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(example);
    int fromExample = 0;
    // An empty example is never opened, so the count stays 0.
    if (!example.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            const uint64_t start = object.byteStart;
            // An entry reaching past the end of the buffer is skipped, as copying it would read
            // outside the example. Skipping one of the three wanted objects leaves the count
            // short, and the run fails.
            if (start + object.byteSize > example.size() || object.localIdentifier < 901 || object.localIdentifier > 903)
                continue;
            const uint8_t first = object.localIdentifier == 901 ? 0 : 3;
            // The stored bytes are used as they lie in the file, without reading them into an
            // object first.
            for (uint8_t reader = 0; reader < 3; ++reader)
                write(static_cast<uint8_t>(first + reader), example.data() + start, object.byteSize);
            ++fromExample;
        }
    }
    file->Release();
    // Past this point nine seeds have come from the example. With six from the objects above and
    // two cache files, a full run prints 17.
    if (fromExample != 3)
    {
        std::fprintf(stderr, "the data writer's procedural example was not readable\n");
        return 1;
    }

    // Cache files: raw 2x2 and a 4x4 block output with its full chain.
    for (const SubstanceOutputDesc& desc : {SubstanceOutputDesc{2, 2, 0, 0, 1, 0}, SubstanceOutputDesc{4, 4, 1, 0, 0, 0}})
    {
        const uint64_t pixels = GetDescribedPixelSize(desc);
        std::vector<uint8_t> raw(pixels, 0x5A);
        // Beyond the header this is LZ4's worst case for data that does not compress: 1000 bytes
        // would need 1000 + 3 + 16. The name hides the serialized file above, which is already
        // released.
        std::vector<uint8_t> file(kSubstanceCacheHeaderSize + pixels + pixels / 255 + 16);
        // Holds the room available before the call and the compressed length after it.
        uint64_t compressed = file.size() - kSubstanceCacheHeaderSize;
        Lz4Compressor().Compress(raw.data(), pixels, file.data() + kSubstanceCacheHeaderSize, &compressed);
        const uint32_t header[2] = {kSubstanceCacheMagic, 0};
        // The header is laid out by offset: magic at 0, eight bytes of description at 4,
        // compressed size at 12 and pixel size at 16, all in the machine's byte order.
        std::memcpy(file.data(), header, 4);
        std::memcpy(file.data() + 4, &desc, 8);
        const uint32_t sizes[2] = {static_cast<uint32_t>(compressed), static_cast<uint32_t>(pixels)};
        std::memcpy(file.data() + 12, sizes, 8);
        // Only the part in use is written; the spare room at the end of the buffer stays out of
        // the seed.
        write(6, file.data(), kSubstanceCacheHeaderSize + compressed);
    }
    Object::DestroyAndFree(material);
    Object::DestroyAndFree(texture);
    std::printf("%d seeds\n", written);
    return 0;
}
