/*
 * Builds shader data in memory, then times loading it and parsing its program entries. MakeShader
 * produces for each shader a serialized stream and a separate copy of its packed program blob, so
 * the full load and the bare LZ4 baseline work on the same compressed bytes. A second, larger blob
 * of generated entries feeds the parse and memcpy pair. main must set up memory, device and
 * graphics caps first, then fill both globals before any benchmark runs, and it frees them before
 * the engine is shut down.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ShaderBenchmarkDevice.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Serialized/PlatformBlobsTransfer.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <lz4.h>

#include <cstring>
#include <vector>

// Reading a small shader set (description, platform choice, decompression, shader-lab build with the
// first device program of each stage) beside LZ4_decompress_safe of the same program blobs alone;
// parsing 1,000 program blob entries beside a memcpy of their bytes.
namespace
{
// The bytes hold the complete stream, with the compressed blob inside it. The packed copy and the
// uncompressed blobSize exist for the LZ4 baseline, which has to know its output size in advance.
struct StoredShader
{
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    std::vector<uint8_t> packed;
    size_t blobSize = 0;
};

// A null keyword gives the variant with no keywords. The same function makes both the description
// entries, which carry a blob index, and the blob entries, which carry the code.
SerializedSubProgram Variant(uint32_t blobIndex, const char* keyword)
{
    SerializedSubProgram variant;
    variant.m_BlobIndex = blobIndex;
    // Must agree with supportedGpuProgramTypes in main, which lists this type as the only
    // supported one.
    variant.m_GpuProgramType = 4;
    if (keyword != nullptr)
        variant.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate(keyword));
    variant.AddVectorParam("_Color", 0, 0, 0, 4);
    variant.AddMatrixParam("plimo_MatrixVP", 1, 0, 0, 4);
    variant.AddTextureParam("_MainTex", 0, 0, 2);
    return variant;
}

// A description with `passes` passes of two stages and `variants` keyword variants each, its entries in
// one platform blob for the OpenGL ES renderer.
StoredShader MakeShader(const char* name, int passes, int variants)
{
    SerializedShader shader;
    shader.m_Name = name;
    SerializedProperty& color = *shader.m_PropInfo.m_Props.emplace_back();
    color.m_Name = "_Color";
    SerializedProperty& texture = *shader.m_PropInfo.m_Props.emplace_back();
    texture.m_Name = "_MainTex";
    texture.m_Type = 4;
    texture.m_DefTexture.m_DefaultName = "white";
    texture.m_DefTexture.m_TexDim = 2;
    SerializedSubShader& subShader = *shader.m_SubShaders.emplace_back();
    // One element per stored program, in the order the description refers to them. The count is
    // passes * 2 * variants: 2 passes with 3 variants give 12 entries.
    std::vector<dynamic_array<uint8_t>> entries;
    const char text[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 in_POSITION0;\nuniform mat4 plimo_MatrixVP;\n"
        "void main() { gl_Position = plimo_MatrixVP * in_POSITION0; }\n#endif\n#ifdef FRAGMENT\n"
        "precision highp float;\nuniform sampler2D _MainTex;\nout vec4 color;\n"
        "void main() { color = texture(_MainTex, vec2(0.5)); }\n#endif\n";
    for (int p = 0; p < passes; ++p)
    {
        SerializedPass& pass = *subShader.m_Passes.emplace_back();
        // Bits 1 and 2 mark the two stages filled below, so the mask has to change along with the
        // stage loop.
        pass.m_ProgramMask = (1 << 1) | (1 << 2);
        pass.m_State.stencilOp.comp.val = 8;
        pass.m_State.stencilReadMask.val = 255;
        pass.m_State.stencilWriteMask.val = 255;
        for (int stage = 1; stage <= 2; ++stage)
        {
            for (int v = 0; v < variants; ++v)
            {
                // Names are distinct for up to three variants; from the fourth on, BENCH_B would
                // repeat within a stage.
                const char* keyword = v == 0 ? nullptr : (v == 1 ? "BENCH_A" : "BENCH_B");
                // The index is the number of entries so far, taken before the matching entry is
                // appended, so description and blob stay in step. In a shader with 3 variants, the
                // first variant of the second pass gets index 6.
                pass.programs[stage].m_SubPrograms.push_back(
                    Variant(static_cast<uint32_t>(entries.size()), keyword));
                SerializedSubProgram code = Variant(0, keyword);
                // The terminating null of the literal is left out of the stored code.
                code.m_Code.assign(reinterpret_cast<const uint8_t*>(text),
                                   reinterpret_cast<const uint8_t*>(text) + sizeof(text) - 1);
                entries.emplace_back(kMemTempAlloc);
                ProgramBlob::WriteProgramBlobEntry(code, entries.back());
            }
        }
    }
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    ProgramBlob::WriteProgramBlob(entries.data(), entries.size(), blob);

    StoredShader stored;
    stored.blobSize = blob.size();
    // Sized first for the worst case, which guarantees that LZ4 has room, then cut to the length
    // it reports. The pointer and capacity in the second call are evaluated before that resize
    // takes effect.
    stored.packed.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(blob.size()))));
    stored.packed.resize(static_cast<size_t>(LZ4_compress_default(
        reinterpret_cast<const char*>(blob.data()), reinterpret_cast<char*>(stored.packed.data()),
        static_cast<int>(blob.size()), static_cast<int>(stored.packed.size()))));
    MemoryCacheWriter cacher(stored.bytes);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(cacher);
    transfer.Transfer(shader, "m_ParsedForm");
    const uint32_t packedSize = static_cast<uint32_t>(stored.packed.size());
    // The stream continues with four arrays of one element each; the last two hold the packed and
    // unpacked sizes. TransferPlatformBlobs reads them back right after m_ParsedForm, so the order
    // here must match what it expects.
    for (uint32_t value : {9u, 0u, packedSize, static_cast<uint32_t>(blob.size())})
    {
        dynamic_array<uint32_t> table(kMemTempAlloc);
        table.push_back(value);
        transfer.Transfer(table, "table");
        transfer.Align();
    }
    dynamic_array<uint8_t> runs(kMemTempAlloc);
    runs.assign(stored.packed.data(), stored.packed.data() + stored.packed.size());
    transfer.Transfer(runs, "compressedBlob");
    // The packed length can be any number of bytes, so the stream is padded after it.
    transfer.Align();
    transfer.CompleteWriting();
    return stored;
}

// Pointers and not plain globals, since the arrays inside allocate through the engine's memory
// labels: they may be made only after the memory manager starts and must be gone before cleanup.
std::vector<StoredShader>* g_Shaders = nullptr;
dynamic_array<uint8_t>* g_EntryBlob = nullptr;

void BM_ReadAndBuildShaderSet(benchmark::State& state)
{
    // Made as the loader makes shaders: nothing is built at construction.
    Shader owner(kMemShader, kCreateObjectFromNonMainThread);
    owner.SetName("Bench/Owner");
    dynamic_array<Shader*> dependencies(kMemShader);
    for (auto _ : state)
    {
        for (StoredShader& stored : *g_Shaders)
        {
            // A fresh description for each shader, so nothing parsed from the previous one carries
            // over.
            SerializedShader parsed;
            {
                MemoryCacheReader cacher(stored.bytes);
                BlockReadTransfer<false> transfer;
                transfer.SetCacheReader(cacher, 0, stored.bytes.size());
                transfer.Transfer(parsed, "m_ParsedForm");
                // Continues on the same transfer where m_ParsedForm ended, and puts the program
                // blob into the owner, from which the build below takes it.
                TransferPlatformBlobs(transfer, owner.GetProgramBlob(), kGfxRendererOpenGLES3x, "Bench");
                transfer.EndReading();
            }
            ShaderLab::RuntimeShader* runtime =
                Shader::CreateShaderLabShader(parsed, dependencies, true, &owner);
            benchmark::DoNotOptimize(runtime);
            // The runtime shader goes before the blob it was built from. Freeing both inside the
            // loop means the next shader allocates again, and that cost is part of the
            // measurement.
            PLIMO_DELETE(runtime, kMemShader);
            owner.GetProgramBlob().clear_dealloc();
        }
    }
}
BENCHMARK(BM_ReadAndBuildShaderSet);

void BM_Lz4DecompressShaderBlobs(benchmark::State& state)
{
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        for (const StoredShader& stored : *g_Shaders)
        {
            // The vector keeps its capacity when it shrinks, so after the first pass over the
            // shaders no further allocation happens.
            buffer.resize(stored.blobSize);
            benchmark::DoNotOptimize(LZ4_decompress_safe(
                reinterpret_cast<const char*>(stored.packed.data()), reinterpret_cast<char*>(buffer.data()),
                static_cast<int>(stored.packed.size()), static_cast<int>(buffer.size())));
        }
    }
}
BENCHMARK(BM_Lz4DecompressShaderBlobs);

// Used both to build the blob in main and to walk it in the two loops, so each index looked up has
// an entry.
constexpr uint32_t kEntryCount = 1000;

// Into one kept record, as a shader build reads the entries of a stage's variants.
void BM_ParseThousandBlobEntries(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Entries alternate between having a keyword and having none, so each read into this
        // record has to replace what the entry before it left behind.
        SerializedSubProgram program;
        for (uint32_t index = 0; index < kEntryCount; ++index)
        {
            const uint8_t* start = nullptr;
            const uint8_t* end = nullptr;
            // Yields a range inside the global blob, with nothing copied. The memcpy loop makes
            // the same call, so the lookup cost is on both sides and the ratio reflects parsing
            // against copying.
            ProgramBlob::FindEntry(g_EntryBlob->data(), g_EntryBlob->size(), index, &start, &end);
            benchmark::DoNotOptimize(ProgramBlob::ReadProgramBlobEntry(start, end, program));
        }
    }
}
BENCHMARK(BM_ParseThousandBlobEntries);

void BM_MemcpyThousandBlobEntries(benchmark::State& state)
{
    std::vector<uint8_t> copy;
    for (auto _ : state)
    {
        for (uint32_t index = 0; index < kEntryCount; ++index)
        {
            const uint8_t* start = nullptr;
            const uint8_t* end = nullptr;
            ProgramBlob::FindEntry(g_EntryBlob->data(), g_EntryBlob->size(), index, &start, &end);
            copy.resize(static_cast<size_t>(end - start));
            std::memcpy(copy.data(), start, copy.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
}
BENCHMARK(BM_MemcpyThousandBlobEntries);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SetGfxDeviceFactory(&MakeShaderBenchmarkDevice);
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    GraphicsCaps& caps = GetGraphicsCaps();
    // Type 4 is what Variant assigns to each program. The count of 1 limits the list to this first
    // slot.
    caps.supportedGpuProgramTypes[0] = 4;
    caps.supportedGpuProgramTypeCount = 1;
    caps.maxTexUnits = 16;

    // The built-in set: error, clear and colored shaders of one pass, and a textured one with variants.
    g_Shaders = new std::vector<StoredShader>();
    g_Shaders->push_back(MakeShader("Hidden/InternalErrorShader", 1, 1));
    g_Shaders->push_back(MakeShader("Hidden/Internal-Clear", 1, 1));
    g_Shaders->push_back(MakeShader("Hidden/Internal-Colored", 1, 1));
    // Two passes of two stages with three variants: 12 entries, against 2 for each of the shaders
    // above.
    g_Shaders->push_back(MakeShader("Unlit/Texture", 2, 3));

    std::vector<dynamic_array<uint8_t>> entries;
    for (uint32_t i = 0; i < kEntryCount; ++i)
    {
        // Even entries carry BENCH_A and odd ones no keyword. The code is just 64 zero bytes, so
        // the parameters make up a good part of each entry's parsing work.
        SerializedSubProgram code = Variant(0, i % 2 == 0 ? "BENCH_A" : nullptr);
        code.AddConstantBuffer("PlimoPerDraw", 128);
        code.AddMatrixParam("plimo_ObjectToWorld", 0, 0, 0, 4);
        const uint8_t bytes[64] = {};
        code.m_Code.assign(bytes, bytes + sizeof(bytes));
        entries.emplace_back(kMemTempAlloc);
        ProgramBlob::WriteProgramBlobEntry(code, entries.back());
    }
    g_EntryBlob = new dynamic_array<uint8_t>(kMemTempAlloc);
    // Copies the separate entries into one blob, which FindEntry then searches by index.
    ProgramBlob::WriteProgramBlob(entries.data(), entries.size(), *g_EntryBlob);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_ReadAndBuildShaderSet", "BM_Lz4DecompressShaderBlobs"},
                          {"BM_ParseThousandBlobEntries", "BM_MemcpyThousandBlobEntries"}});
    benchmark::Shutdown();
    // Both globals are deleted while the memory manager is still running, since their arrays
    // return memory to it.
    delete g_EntryBlob;
    delete g_Shaders;
    DestroyGfxDevice();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
