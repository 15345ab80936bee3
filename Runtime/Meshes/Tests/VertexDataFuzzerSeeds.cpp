/*
 * Builds the starting inputs for the vertex data fuzzer: records taken from an example serialized
 * file and from layouts made in code. Each record is stored twice in the folder named by the first
 * argument, native and byte-swapped, with a leading byte that tells the fuzzer which reader to
 * use. Memory and types are set up before the example is opened or a VertexData is made. An
 * unreadable example gives a message, and the layouts made in code are still written.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Writes the vertex data of the mesh the data writer makes from its example description, and of layouts
// made in code, each natively and byte-swapped.
namespace
{
int s_Written = 0;

// The same record as a writer of the other byte order lays it out: the words of the counts and sizes
// swapped, channel records and data bytes as they are.
std::vector<uint8_t> Swapped(const std::vector<uint8_t>& native)
{
    std::vector<uint8_t> out = native;
    const auto swapWord = [&](size_t at)
    {
        if (at + 4 <= out.size())
        {
            std::swap(out[at], out[at + 3]);
            std::swap(out[at + 1], out[at + 2]);
        }
    };
    swapWord(0);
    swapWord(4);
    swapWord(8);
    // The channel count comes from the native bytes, since out already has that word reversed.
    // Eight channels put the data size at byte 12 + 4 * 8 = 44.
    const size_t channels = native.size() >= 12 ? size_t(native[8]) | size_t(native[9]) << 8 : 0;
    swapWord(12 + 4 * channels);
    return out;
}

void WriteSeed(const char* folder, const std::vector<uint8_t>& bytes)
{
    // The reader number is also the first byte of the file: 0 selects the native read, 1 the
    // swapped one.
    for (uint8_t reader : {0, 1})
    {
        const std::vector<uint8_t> seed = reader == 0 ? bytes : Swapped(bytes);
        const std::string path = std::string(folder) + "/vertexdata" + std::to_string(s_Written++);
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fputc(reader, file);
            std::fwrite(seed.data(), 1, seed.size(), file);
            std::fclose(file);
        }
    }
}

std::vector<uint8_t> Write(VertexData& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    data.Transfer(transfer);
    transfer.CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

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

    // The data writer's mesh: its name, then the vertex data.
    std::ifstream input(PLIMO_DATAWRITER_MESH_EXAMPLE, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, and the open below is then skipped.
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    bool found = false;
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            const uint64_t start = uint64_t(object.byteStart), end = start + object.byteSize;
            // Checked first so that the four-byte name length is read inside the sample.
            if (end > sample.size() || object.byteSize < 4)
                continue;
            uint32_t nameLength = 0;
            std::memcpy(&nameLength, sample.data() + start, 4);
            // The name is padded to a multiple of four, so lengths 5 and 8 both put the vertex
            // data at start + 12. Widening the length to 64 bits keeps the rounding from wrapping
            // for a huge value.
            const uint64_t vertexData = start + 4 + ((uint64_t(nameLength) + 3) & ~uint64_t(3));
            if (vertexData < end)
            {
                WriteSeed(argv[1], std::vector<uint8_t>(sample.data() + vertexData, sample.data() + end));
                found = true;
            }
        }
    }
    file->Release();
    if (!found)
        std::fprintf(stderr, "the data writer's example mesh was not readable; seeding made layouts only\n");

    // Layouts made in code: one stream with every channel, and the two-stream skinned layout.
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    const uint32_t single[kMaxVertexStreams] = {kVertexChannelMaskAll, 0, 0, 0};
    // 0x83 takes bits 0, 1 and 7 and 0x7C takes bits 2 to 6, so no channel is in both streams.
    const uint32_t skinned[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};
    for (const uint32_t* streams : {single, skinned})
    {
        VertexData data;
        data.Resize(5, 0xFF, 0, streams, formats);
        // 13 is odd, so 256 bytes in a row differ before the pattern repeats; b = 20 gives 260,
        // stored as 4.
        for (uint64_t b = 0; b < data.GetDataSize(); ++b)
            data.GetData()[b] = uint8_t(b * 13);
        WriteSeed(argv[1], Write(data));
    }
    // Changed only after the loop, which uses the default formats. Bits 0, 1 and 3 then take 12 +
    // 4 + 4 = 20 bytes a vertex.
    formats[kVertexChannelTexCoord0] = {kComponentFormatHalf, 2};
    formats[kVertexChannelNormal] = {kComponentFormatSNorm8, 4};
    VertexData compact;
    compact.Resize(3, 0x0B, 0, single, formats);
    WriteSeed(argv[1], Write(compact));
    return 0;
}
