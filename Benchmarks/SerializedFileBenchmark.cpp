/*
 * Writes two temporary serialized files, then times loading them through LoadedSerializedFile
 * against plain pread calls on the same files. WriteFiles must run before the benchmarks, since it
 * fills the two global paths they open. LoadAll and RawRead hold the shared loops, and the thin
 * named functions bind them to a class, a path and an object count. main prints one ratio per file
 * and removes the files and their folder at the end.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Opening a serialized file and reading every object from it, for a file of 100,000 small objects
// and one of a few large ones, against a raw read of the same file.

namespace
{
class SmallBenchAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(SmallBenchAsset, EditorExtension)
public:
    SmallBenchAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The fields take 4 + 12 + 4 + 1 = 21 bytes, and the closing Align pads them to 24.
        TRANSFER(m_Layer);
        TRANSFER(m_Position);
        TRANSFER(m_Scale);
        TRANSFER(m_Enabled);
        transfer.Align();
    }
    int32_t m_Layer = 0;
    Vector3f m_Position{0, 0, 0};
    float m_Scale = 1;
    bool m_Enabled = true;
};

class LargeBenchAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(LargeBenchAsset, EditorExtension)
public:
    LargeBenchAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Width);
        TRANSFER(m_Pixels);
        transfer.Align();
    }
    int32_t m_Width = 0;
    // Nearly all of a large object's data is this one array, so loading it is dominated by moving
    // bulk bytes and not by handling fields.
    dynamic_array<uint8_t> m_Pixels{kMemTexture};
};
} // namespace

// Registration ties each class to its own type number; the two numbers must differ. NewBenchObject
// later creates objects through the type record.
PLIMO_REGISTER_CLASS(SmallBenchAsset, 31301);
PLIMO_REGISTER_CLASS(LargeBenchAsset, 31302);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(SmallBenchAsset)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LargeBenchAsset)

namespace
{
constexpr int kSmallObjects = 100000;
constexpr int kLargeObjects = 4;
// 16 MiB per object, so the four large objects carry 64 MiB of pixels.
constexpr size_t kLargeBytes = 16 * 1024 * 1024;

std::string g_SmallPath;
std::string g_LargePath;

// The cast holds because the object is created from T's own type record. The caller owns the
// result and ends it with Object::DestroyAndFree.
template <typename T>
T* NewBenchObject()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

void WriteFiles()
{
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place with the name it picked.
    char folder[] = "/tmp/plimo-sfbench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    g_SmallPath = std::string(folder) + "/small";
    g_LargePath = std::string(folder) + "/large";

    SerializedFileWriter small;
    // One object stands in for all 100,000 entries: it is changed and added again under
    // identifiers 1 to 100,000. It is destroyed before WriteToFile, so this relies on AddObject
    // taking the object's data during the call.
    SmallBenchAsset* asset = NewBenchObject<SmallBenchAsset>();
    for (int i = 1; i <= kSmallObjects; ++i)
    {
        asset->m_Layer = i;
        asset->m_Position = Vector3f(float(i), 2, 3);
        small.AddObject(i, *asset);
    }
    Object::DestroyAndFree(asset);
    small.WriteToFile(core::string(g_SmallPath.c_str()));

    SerializedFileWriter large;
    LargeBenchAsset* image = NewBenchObject<LargeBenchAsset>();
    // Each byte is set to 7, and the same image is added four times, so the large objects differ
    // in identifier only.
    image->m_Pixels.resize_initialized(kLargeBytes, 7);
    for (int i = 1; i <= kLargeObjects; ++i)
        large.AddObject(i, *image);
    Object::DestroyAndFree(image);
    large.WriteToFile(core::string(g_LargePath.c_str()));
}

// Opens the file and reads every object into one object of the class.
template <typename T>
void LoadAll(benchmark::State& state, const std::string& path, int64_t objects)
{
    // Reads overwrite this single object, which keeps object creation and destruction out of the
    // timing.
    T* target = NewBenchObject<T>();
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        // The file object is made and released inside the loop, so each iteration pays for opening
        // and for reading the object table as well as for the objects.
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        if (file->OpenForReading(core::string(path.c_str()), nullptr, 7168, 0, 0, 0, -1) !=
            kSerializedFileOpenSucceeded)
            state.SkipWithError("open failed");
        bool found = false;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            file->ReadObject(entry.localIdentifier, 0, false, nullptr, &found, *target);
        // Taken while the file is still held; after Release the pointer must not be used.
        bytes = file->GetStreamEnd();
        file->Release();
        benchmark::ClobberMemory();
    }
    Object::DestroyAndFree(target);
    // Items are objects, not files: 10 iterations over the small file count as 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * objects);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void RawRead(benchmark::State& state, const std::string& path, int64_t objects)
{
    const int descriptor = open(path.c_str(), O_RDONLY);
    // Seeking to the end yields the file size. The moved offset does no harm, since pread below
    // takes its own offset and leaves the descriptor's alone.
    const off_t size = lseek(descriptor, 0, SEEK_END);
    void* buffer = AllocateWithLabel(static_cast<size_t>(size), 16, kMemTempAlloc);
    for (auto _ : state)
    {
        // A short read counts as a failure too, because anything but the full size would make the
        // baseline look faster than it is.
        if (pread(descriptor, buffer, static_cast<size_t>(size), 0) != size)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    FreeWithLabel(buffer, kMemTempAlloc);
    close(descriptor);
    state.SetItemsProcessed(state.iterations() * objects);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * static_cast<uint64_t>(size)));
}

void LoadSmallObjects(benchmark::State& state)
{
    LoadAll<SmallBenchAsset>(state, g_SmallPath, kSmallObjects);
}
void RawReadSmallFile(benchmark::State& state)
{
    RawRead(state, g_SmallPath, kSmallObjects);
}
void LoadLargeObjects(benchmark::State& state)
{
    LoadAll<LargeBenchAsset>(state, g_LargePath, kLargeObjects);
}
void RawReadLargeFile(benchmark::State& state)
{
    RawRead(state, g_LargePath, kLargeObjects);
}
} // namespace

BENCHMARK(LoadSmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(RawReadSmallFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLargeObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(RawReadLargeFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The runtime has to be up before WriteFiles, which already creates engine objects.
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    WriteFiles();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"LoadSmallObjects", "RawReadSmallFile"}, {"LoadLargeObjects", "RawReadLargeFile"}});
    benchmark::Shutdown();
    unlink(g_SmallPath.c_str());
    unlink(g_LargePath.c_str());
    // Cutting the path at its last slash gives back the folder from mkdtemp. rmdir removes empty
    // folders only, so both files are unlinked first.
    rmdir(g_SmallPath.substr(0, g_SmallPath.rfind('/')).c_str());
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
