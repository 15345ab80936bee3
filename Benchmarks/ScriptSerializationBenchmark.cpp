// Script fields through their command lists: reading and writing an object of twenty integers and an
// array of 1,000 floats, against the same bytes moved into a plain C++ struct by the streamed reader and
// writer; and reading them through their stored type tree, against the streamed read.

#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

namespace
{
const brenic::ImageRecord kBenchmarkImage = {"ScriptSerializationBenchmark.dll"};
// Shared by the script and native versions, so both move 4,000 bytes of floats beside their 80
// bytes of integers.
constexpr int32_t kSampleCount = 1000;

class WideScript : public System::Object
{
    PLIMO_CLASS(WideScript, System::Object)
public:
    // Twenty separate fields and not an array, so that each one has to be described and
    // transferred individually.
    int32_t v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19;
    brenic::Ref<brenic::Array<float>> samples;
};

// The same data as a native engine class would hold it.
struct WideNative
{
    DECLARE_SERIALIZE_TYPE("WideNative")
    int32_t values[20] = {};
    dynamic_array<float> samples{kMemSerialization};

    // One function serves both reading and writing; the transfer type decides the direction. The
    // order, integers first and samples last, must follow the script's fields, because the
    // streamed reader takes values by position and is run on bytes written from the script.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int32_t& value : values)
            transfer.Transfer(value, "value");
        TRANSFER(samples);
    }
};

// Filled by main before the benchmarks run. The bytes and the tree are locals of main, so these
// pointers are good only while main is running.
ScriptingObjectPtr s_Script = nullptr;
MonoScriptCache* s_Cache = nullptr;
dynamic_array<uint8_t>* s_Bytes = nullptr;
TypeTree* s_Tree = nullptr;

// Reads into the same script object each time, overwriting the fields with the values they were
// written from, so the object is unchanged afterwards and the other benchmarks see the same data.
void ReadScriptFields(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new cacher and reader are made in each iteration because reading consumes the stream;
        // their setup is therefore part of the timing here and in the native read.
        MemoryCacheReader cacher(*s_Bytes);
        BlockReadTransfer<false> reader;
        reader.SetCacheReader(cacher, 0, s_Bytes->size());
        TransferScriptObject(reader, s_Script, ScriptingObjectGetClass(s_Script), s_Cache);
        reader.EndReading();
    }
}
BENCHMARK(ReadScriptFields);

// Takes the same bytes as the streamed read but walks the stored type tree beside them, so the gap
// between the two is the price of matching fields to their description.
void ReadScriptFieldsByTypeTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        MemoryCacheReader cacher(*s_Bytes);
        TypeTreeReadTransfer reader;
        reader.Init(s_Tree->Root(), cacher, 0, s_Bytes->size(), 0, kMemTempAlloc);
        ConversionFunction conversion;
        // The name and type repeat those main used for the root of the tree. A result of zero
        // means the root was not entered, and then both the transfer and its matching EndTransfer
        // are skipped.
        if (reader.BeginTransfer("Base", "WideScript", &conversion, true) != 0)
        {
            TransferScriptObject(reader, s_Script, ScriptingObjectGetClass(s_Script), s_Cache);
            reader.EndTransfer();
        }
        reader.EndReading();
    }
}
BENCHMARK(ReadScriptFieldsByTypeTree);

// Reads the bytes that came from the script, which works because the struct transfers its data in
// the same order and with the same element types.
void ReadNativeStruct(benchmark::State& state)
{
    // Kept outside the loop, so the sample array already has its full length after the first read.
    WideNative native;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(*s_Bytes);
        BlockReadTransfer<false> reader;
        reader.SetCacheReader(cacher, 0, s_Bytes->size());
        native.Transfer(reader);
        reader.EndReading();
        // Keeps the compiler from treating the read data as unused.
        benchmark::DoNotOptimize(native.samples.data());
    }
}
BENCHMARK(ReadNativeStruct);

// The counterpart of the script read: the command list turns the fields of the shared object into
// bytes.
void WriteScriptFields(benchmark::State& state)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    for (auto _ : state)
    {
        // Each iteration has to start from an empty array, or the output would pile up. The array
        // itself outlives the loop, so its storage can serve again.
        bytes.clear();
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer writer;
        writer.SetCacheWriter(cacher);
        TransferScriptObject(writer, s_Script, ScriptingObjectGetClass(s_Script), s_Cache);
        writer.CompleteWriting();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteScriptFields);

void WriteNativeStruct(benchmark::State& state)
{
    WideNative native;
    // Only the number of floats matters for the comparison, so one repeated value will do. Without
    // this line the array would be empty and far fewer bytes would be written than for the script.
    native.samples.resize_initialized(kSampleCount, 0.5f);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    for (auto _ : state)
    {
        bytes.clear();
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer writer;
        writer.SetCacheWriter(cacher);
        native.Transfer(writer);
        writer.CompleteWriting();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteNativeStruct);
} // namespace

PLIMO_DESCRIBE(WideScript, kBenchmarkImage, "Benchmarks", "WideScript")
{
// Builds the field name and the member pointer from one number: 7 gives the string v7 and
// &WideScript::v7. Each number used below therefore needs a member of that name.
#define PLIMO_WIDE_FIELD(n) d.Field("v" #n, &WideScript::v##n, brenic::kFieldPublic);
    PLIMO_WIDE_FIELD(0) PLIMO_WIDE_FIELD(1) PLIMO_WIDE_FIELD(2) PLIMO_WIDE_FIELD(3) PLIMO_WIDE_FIELD(4)
    PLIMO_WIDE_FIELD(5) PLIMO_WIDE_FIELD(6) PLIMO_WIDE_FIELD(7) PLIMO_WIDE_FIELD(8) PLIMO_WIDE_FIELD(9)
    PLIMO_WIDE_FIELD(10) PLIMO_WIDE_FIELD(11) PLIMO_WIDE_FIELD(12) PLIMO_WIDE_FIELD(13) PLIMO_WIDE_FIELD(14)
    PLIMO_WIDE_FIELD(15) PLIMO_WIDE_FIELD(16) PLIMO_WIDE_FIELD(17) PLIMO_WIDE_FIELD(18) PLIMO_WIDE_FIELD(19)
#undef PLIMO_WIDE_FIELD
    d.Field("samples", &WideScript::samples, brenic::kFieldPublic);
}

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    brenic::Initialize();
    ScriptingManager manager(kMemManager);
    // The single image is the one WideScript is described in; the count passed with it must match
    // the array.
    const ScriptingImagePtr images[] = {&kBenchmarkImage};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 1);
    manager.FillCommonClasses();
    FillCoreScriptingClasses();
    // Comes before the script cache is acquired and before the first transfer, both of which
    // depend on the serialization setup.
    InitializeTransferCommandTables();

    ScriptingClassPtr klass = brenic::ClassOf<WideScript>();
    s_Script = ScriptingObjectNew(klass);
    brenic::Ref<WideScript> script = brenic::Ref<WideScript>::FromObject(s_Script);
    script->v7 = 7;
    // The array must exist before the object is written below, because its length fixes how much
    // data every later read handles. The cast turns the array pointer into the general object
    // pointer that FromObject takes.
    script->samples = brenic::Ref<brenic::Array<float>>::FromObject(reinterpret_cast<ScriptingObjectPtr>(
        ScriptingArrayNew(brenic::ClassOf<float>(), sizeof(float), kSampleCount)));
    for (int32_t i = 0; i < kSampleCount; ++i)
        script->samples->Data()[i] = static_cast<float>(i);
    // Acquired once and shared by the setup and the benchmarks, so building it is not timed. It is
    // held until the Release after the run.
    s_Cache = AcquireScriptCache(klass, nullptr, 0);

    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        // Produces the input of all the read benchmarks from the live object. Writing is completed
        // inside this block, so the byte array is final before its address is published.
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer writer;
        writer.SetCacheWriter(cacher);
        TransferScriptObject(writer, s_Script, klass, s_Cache);
        writer.CompleteWriting();
    }
    s_Bytes = &bytes;
    TypeTree tree(kMemTypeTree);
    {
        // Runs the same transfer with a builder in place of a writer, so the tree describes the
        // fields in the order in which the bytes were written.
        TypeTreeBuildTransfer builder(tree, 0);
        builder.BeginTransfer("Base", "WideScript", nullptr, 0);
        TransferScriptObject(builder, s_Script, klass, s_Cache);
        builder.EndTransfer();
    }
    s_Tree = &tree;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The third pair compares two script reads with each other and not with native code, which
    // isolates the cost of the type tree.
    reporter.PrintRatios({{"ReadScriptFields", "ReadNativeStruct"},
                          {"WriteScriptFields", "WriteNativeStruct"},
                          {"ReadScriptFieldsByTypeTree", "ReadScriptFields"}});
    // Must wait until the benchmarks have finished, since the script transfers use the cache
    // through the static pointer.
    s_Cache->Release();
    SetScriptingManager(nullptr);
    return 0;
}
