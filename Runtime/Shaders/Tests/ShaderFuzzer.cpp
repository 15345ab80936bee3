#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/Shaders/Serialized/PlatformBlobsTransfer.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstddef>
#include <cstdint>

// A shader's stored description and its platform blobs come from the player's data files: any bytes,
// natively or byte-swapped, must read into records holding only what the bytes described, choose a
// platform and decompress its run without a crash or an unbounded allocation, and write back. The
// first byte picks the reader (bit 0) and the renderer (the rest, mod 5).

namespace
{
const int kRenderers[] = {kGfxRendererNull, kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererMetal,
                          kGfxRendererOpenGLCore};

// Shader descriptions are small; the bound keeps each run quick, as stored counts are honoured.
const size_t kMaxInputSize = 64 * 1024;

template <bool kSwap>
void ReadShader(dynamic_array<uint8_t>& bytes, int renderer)
{
    SerializedShader shader;
    dynamic_array<uint8_t> programBlob(kMemShader);
    {
        MemoryCacheReader cacher(bytes);
        BlockReadTransfer<kSwap> transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        transfer.Transfer(shader, "m_ParsedForm");
        TransferPlatformBlobs(transfer, programBlob, renderer, "Fuzz");
        transfer.EndReading();
    }
    for (uint32_t index = 0; index < 8; ++index)
    {
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        if (ProgramBlob::FindEntry(programBlob.data(), programBlob.size(), index, &start, &end) !=
            ProgramBlob::kEntryFound)
            break;
        if (SerializedSubProgram* program = ProgramBlob::ReadProgramBlobEntry(start, end))
            PLIMO_DELETE(program, kMemShader);
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(writer);
    transfer.Transfer(shader, "m_ParsedForm");
    transfer.CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInputSize)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    const int renderer = kRenderers[(data[0] >> 1) % 5];
    if ((data[0] & 1) != 0)
        ReadShader<true>(bytes, renderer);
    else
        ReadShader<false>(bytes, renderer);
    return 0;
}
