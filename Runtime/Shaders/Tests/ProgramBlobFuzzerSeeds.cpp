/*
 * Builds program blobs in memory and saves them as numbered files in the directory named by the
 * first argument. Two blobs are made by hand, from sub-program records that writeBlob turns into
 * entries and joins behind a table; the others are taken from shaders read out of stored sample
 * bytes. Both paths draw file names from one counter, and a failure in either shows in the exit
 * code. The memory manager and the registered initializers run before the first record is built.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/SampleShaderObjects.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"

#include <cstdio>
#include <string>

// Writes program blobs as the data writer lays them out: a vertex and fragment pair of a textured
// pass, one entry with every kind of parameter and binding, and the blobs of the sample shaders the data
// writer stored.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();

    SerializedSubProgram pass;
    pass.m_GpuProgramType = 4;
    const char code[] = "#version 300 es\n#ifdef VERTEX\nin vec4 in_POSITION0;\n#endif\n";
    // sizeof counts the terminating zero, so one is taken off and the code holds just the text.
    pass.m_Code.assign(reinterpret_cast<const uint8_t*>(code),
                       reinterpret_cast<const uint8_t*>(code) + sizeof(code) - 1);
    pass.AddTextureParam("_MainTex", 0, 0, 2);

    SerializedSubProgram full;
    full.m_GpuProgramType = 4;
    full.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate("SEED_KEYWORD"));
    full.AddChannelBinding(0, 12, false, nullptr);
    full.AddChannelBinding(3, 14, false, nullptr);
    // These two parameters come before AddConstantBuffer and so are globals; the matrix added
    // after it belongs to PlimoPerDraw. Moving a line across that call changes the blob.
    full.AddVectorParam("_Color", 0, 1, 0, 4);
    full.AddMatrixParam("plimo_MatrixVP", 16, 1, 0, 4);
    full.AddConstantBuffer("PlimoPerDraw", 80);
    full.AddMatrixParam("plimo_ObjectToWorld", 0, 1, 0, 4);
    full.AddTextureParam("_NoSampler", 1, -1, 3);
    full.AddConstantBufferBinding("PlimoPerDraw", 0);
    full.AddBufferParam("_Points", 1);
    full.AddRandomWriteParam("_Output", 2, 3);
    full.AddSampler(1, 4);

    int written = 0;
    const auto writeBlob = [&](const SerializedSubProgram* const* programs, size_t count)
    {
        // There are two entry buffers, so count must not exceed 2.
        dynamic_array<uint8_t> entries[2] = {dynamic_array<uint8_t>(kMemShader),
                                             dynamic_array<uint8_t>(kMemShader)};
        for (size_t i = 0; i < count; ++i)
            ProgramBlob::WriteProgramBlobEntry(*programs[i], entries[i]);
        dynamic_array<uint8_t> blob(kMemShader);
        ProgramBlob::WriteProgramBlob(entries, count, blob);
        const std::string path = std::string(argv[1]) + "/blob" + std::to_string(written++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool ok = std::fwrite(blob.data(), 1, blob.size(), file) == blob.size();
        // fclose stands first so that the file is closed even after a short write, and a failure
        // to flush buffered bytes still counts.
        return std::fclose(file) == 0 && ok;
    };
    const SerializedSubProgram* pair[] = {&pass, &pass};
    const SerializedSubProgram* single[] = {&full};
    bool ok = writeBlob(pair, 2) && writeBlob(single, 1);
    for (const std::vector<uint8_t>& stored : ReadSampleShaderObjects())
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.data(), stored.data() + stored.size());
        // Read without a device: the first platform's blob, decompressed.
        Shader shader(kMemShader, kCreateObjectFromNonMainThread);
        MemoryCacheReader cacher(bytes);
        BlockReadTransferNative transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        shader.VirtualRedirectTransfer(transfer);
        const dynamic_array<uint8_t>& blob = shader.GetProgramBlob();
        const std::string path = std::string(argv[1]) + "/blob" + std::to_string(written++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        // ok is tested last, so an earlier failure does not keep this blob from being written. An
        // empty blob fails the run.
        ok = !blob.empty() && std::fwrite(blob.data(), 1, blob.size(), file) == blob.size() && ok;
        ok = std::fclose(file) == 0 && ok;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return ok ? 0 : 1;
}
