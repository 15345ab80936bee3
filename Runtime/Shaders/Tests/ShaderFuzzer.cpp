#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/ShaderTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstddef>
#include <cstdint>

// A stored shader comes from the player's data files: any bytes, natively or byte-swapped, must read
// into a shader holding only what the bytes described, choose the platform of the running renderer and
// decompress its run without a crash or an unbounded allocation, and write back. The first byte picks
// the reader (bit 0) and the renderer (the rest, mod 5).

namespace
{
const GfxDeviceRenderer kRenderers[] = {kGfxRendererNull, kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x,
                                        kGfxRendererMetal, kGfxRendererOpenGLCore};

// Shader descriptions are small; the bound keeps each run quick, as stored counts are honoured.
const size_t kMaxInputSize = 64 * 1024;

// A device that only tells which renderer runs.
class RendererDevice : public NullGfxDevice
{
public:
    void SetRenderer(GfxDeviceRenderer renderer) { m_RendererId = renderer; }
};
RendererDevice* s_Device = nullptr;

template <class Reader>
void ReadShader(dynamic_array<uint8_t>& bytes)
{
    // Made as the loader makes objects on its thread: nothing is built at construction.
    Shader shader(kMemShader, kCreateObjectFromNonMainThread);
    {
        MemoryCacheReader cacher(bytes);
        Reader transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        shader.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    const dynamic_array<uint8_t>& blob = shader.GetProgramBlob();
    for (uint32_t index = 0; index < 8; ++index)
    {
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        if (ProgramBlob::FindEntry(blob.data(), blob.size(), index, &start, &end) != ProgramBlob::kEntryFound)
            break;
        if (SerializedSubProgram* program = ProgramBlob::ReadProgramBlobEntry(start, end))
            PLIMO_DELETE(program, kMemShader);
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(writer);
    shader.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SilenceConsoleForFuzzing();
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            s_Device = PLIMO_NEW(RendererDevice, kMemGfxDevice)();
            return s_Device;
        });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInputSize || s_Device == nullptr)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    s_Device->SetRenderer(kRenderers[(data[0] >> 1) % 5]);
    if ((data[0] & 1) != 0)
        ReadShader<BlockReadTransferSwapped>(bytes);
    else
        ReadShader<BlockReadTransferNative>(bytes);
    return 0;
}
