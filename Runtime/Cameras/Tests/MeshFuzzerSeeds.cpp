#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes the objects of the data writer's mesh example (a plain and a packed mesh, a filter, a renderer,
// a skinned renderer and its mesh), each as the native reader takes it, and the meshes also as a writer of
// the other byte order lays them out.
namespace
{
int s_Written = 0;

void WriteSeed(const char* folder, uint8_t selector, const uint8_t* data, size_t size)
{
    const std::string path = std::string(folder) + "/mesh" + std::to_string(s_Written++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(selector, file);
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The mesh as the other byte order stores it: its indices and vertex values in that order, and every
// word of the layout swapped.
void WriteSwappedMesh(const char* folder, dynamic_array<uint8_t>& native)
{
    Mesh mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    MemoryCacheReader reader(native);
    BlockReadTransferNative read;
    read.SetCacheReader(reader, 0, native.size());
    mesh.VirtualRedirectTransfer(read);
    read.EndReading();
    mesh.SwapIndexBytes();
    mesh.GetWritableGeometry().vertexData.SwapByteOrder();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer write(0);
    write.SetCacheWriter(writer);
    mesh.VirtualRedirectTransfer(write);
    write.CompleteWriting();
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer build(tree, 0);
    build.BeginTransfer("Base", "Mesh", &mesh, kNoTransferFlags);
    mesh.VirtualRedirectTransfer(build);
    build.EndTransfer();
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteSeed(folder, 1, bytes.data(), bytes.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(PLIMO_DATAWRITER_MESHES_EXAMPLE, std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    int written = 0;
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            const uint64_t start = object.byteStart, end = start + object.byteSize;
            if (end > sample.size())
                continue;
            // Objects 1, 2 and 6 are meshes, 3 the filter, 4 the renderer and 5 the skinned renderer.
            const uint8_t kind = object.localIdentifier == 3   ? 1
                                 : object.localIdentifier == 4 ? 2
                                 : object.localIdentifier == 5 ? 3
                                                               : 0;
            WriteSeed(argv[1], uint8_t(kind << 1), sample.data() + start, object.byteSize);
            if (kind == 0)
            {
                dynamic_array<uint8_t> native(kMemTempAlloc);
                native.assign(sample.data() + start, sample.data() + end);
                WriteSwappedMesh(argv[1], native);
            }
            ++written;
        }
    }
    file->Release();
    if (written == 0)
    {
        std::fprintf(stderr, "the data writer's mesh example was not readable\n");
        return 1;
    }
    return 0;
}
