/*
 * Builds a one-pass shader in memory and writes it out as five seed files that differ only in
 * their first byte. The description goes through the block writer first, then the platform, offset
 * and size tables, then the compressed runs they describe. The runtime is initialised before the
 * shader is filled in, as tag and keyword ids come from its registries. The first argument names a
 * folder that has to exist already; the exit code is 0 only if every write and close succeeded.
 */
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Serialized/ProgramBlobWriter.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes a textured shader's description followed by its program blobs for two platforms (OpenGL ES
// levels 2-4 and Metal), once for each reader and renderer choice of the fuzz target.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();

    SerializedShader shader;
    shader.m_Name = "Seed/Unlit Texture";
    SerializedProperty& property = *shader.m_PropInfo.m_Props.emplace_back();
    property.m_Name = "_MainTex";
    property.m_Type = 4;
    property.m_DefTexture.m_DefaultName = "white";
    property.m_DefTexture.m_TexDim = 2;
    SerializedSubShader& subShader = *shader.m_SubShaders.emplace_back();
    subShader.m_Tags.tags[ShaderTagRegistry::GetOrCreateID(core::string("RenderType"))] =
        ShaderTagRegistry::GetOrCreateID(core::string("Opaque"));
    SerializedPass& pass = *subShader.m_Passes.emplace_back();
    // Bit 1 goes with programs[1], the one list filled below.
    pass.m_ProgramMask = 1 << 1;
    SerializedSubProgram variant;
    variant.m_BlobIndex = 0;
    variant.m_GpuProgramType = 4;
    variant.m_KeywordSet.Enable(ShaderKeywords::GetOrCreate("SEED_ON"));
    variant.AddTextureParam("_MainTex", 0, 0, 2);
    pass.programs[1].m_SubPrograms.push_back(variant);

    // Only this copy gets code. The variant already in the pass stays without it and refers by
    // blob index 0 to the single entry written here.
    SerializedSubProgram code = variant;
    const char text[] = "#version 300 es\n#ifdef VERTEX\nin vec4 in_POSITION0;\n#endif\n";
    // Minus one leaves the string's closing zero out of the code.
    code.m_Code.assign(reinterpret_cast<const uint8_t*>(text),
                       reinterpret_cast<const uint8_t*>(text) + sizeof(text) - 1);
    dynamic_array<uint8_t> entry(kMemTempAlloc);
    ProgramBlob::WriteProgramBlobEntry(code, entry);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    ProgramBlob::WriteProgramBlob(&entry, 1, blob);
    std::vector<uint8_t> packed(Lz4Compressor().GetMaxCompressedSize(static_cast<int32_t>(blob.size())));
    // Goes in as the buffer's capacity and holds the packed length afterwards.
    uint64_t packedSize = packed.size();
    if (!Lz4Compressor().Compress(blob.data(), blob.size(), packed.data(), &packedSize))
        return 1;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer;
        transfer.SetCacheWriter(cacher);
        transfer.Transfer(shader, "m_ParsedForm");
        dynamic_array<uint32_t> platforms(kMemTempAlloc);
        platforms.push_back(9);
        platforms.push_back(14);
        // Both platforms get the same run, stored twice. If it packs to 100 bytes, the offsets are
        // 0 and 100, both lengths are 100 and the runs take 200.
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        offsets.push_back(0);
        offsets.push_back(static_cast<uint32_t>(packedSize));
        dynamic_array<uint32_t> compressed(kMemTempAlloc);
        compressed.push_back(static_cast<uint32_t>(packedSize));
        compressed.push_back(static_cast<uint32_t>(packedSize));
        dynamic_array<uint32_t> decompressed(kMemTempAlloc);
        decompressed.push_back(static_cast<uint32_t>(blob.size()));
        decompressed.push_back(static_cast<uint32_t>(blob.size()));
        dynamic_array<uint8_t> runs(kMemTempAlloc);
        runs.insert(runs.end(), packed.data(), packed.data() + packedSize);
        runs.insert(runs.end(), packed.data(), packed.data() + packedSize);
        for (dynamic_array<uint32_t>* table : {&platforms, &offsets, &compressed, &decompressed})
        {
            transfer.Transfer(*table, "table");
            transfer.Align();
        }
        transfer.Transfer(runs, "compressedBlob");
        transfer.Align();
        transfer.CompleteWriting();
    }

    bool ok = true;
    // Steps of two keep bit 0 clear, so each seed takes the native reader; the shift gives
    // renderers 0 to 4, as 6 >> 1 = 3.
    for (int selector = 0; selector < 10; selector += 2)
    {
        const std::string path = std::string(argv[1]) + "/shader" + std::to_string(selector);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        const uint8_t first = static_cast<uint8_t>(selector);
        // With ok as the last operand an earlier failure is kept while later files are still
        // written. Closing counts too, since buffered bytes may fail only then.
        ok = std::fwrite(&first, 1, 1, file) == 1 &&
             std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && ok;
        ok = std::fclose(file) == 0 && ok;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return ok ? 0 : 1;
}
