#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cstddef>
#include <cstdint>

// Any stream replayed on the recording device must end without reading past its end or outside the
// executor's tables: the first byte is the buffer's node-draw count (0-15), the rest its records. Plug-in
// callbacks are addresses from the stream, so the device here only counts them.

namespace
{
class PluginCountingDevice : public DrawRecordingDevice
{
public:
    void IssueNativePluginEvent(NativePluginEventFunc, int) override { ++pluginEvents; }
    void IssueNativePluginEventAndData(NativePluginEventAndDataFunc, int, void*, size_t) override { ++pluginEvents; }
    int pluginEvents = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(PluginCountingDevice, kMemGfxDevice)(); });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    ShaderLab::InitializeRuntime();
    ShaderPassContext::Create();
    CreateTemporaryRenderTexturePool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Fuzzed");
    buffer->nodeDrawCount = data[0] & 15u;
    buffer->stream.assign(data + 1, data + size);
    CommandBufferEventLists lists(kMemRenderer, kLightEventCount);
    lists.Add(0, *buffer, -1);
    buffer->Release();
    {
        RenderNodeQueue queue;
        RunCommandBufferEvent(lists, 0, -1, *GetDefaultPassContext(), queue);
        ReleaseRenderNodes(queue);
    }
    ReleaseCommandBufferTemporaries(lists);
    DrawRecordingDevice& device = static_cast<DrawRecordingDevice&>(CurrentGfxDevice());
    device.draws.clear();
    device.worldMatrices.clear();
    // What the streams set globally would otherwise pile up over the run.
    GetDefaultPassContext()->properties.Clear(false);
    GetDefaultPassContext()->keywords = ShaderKeywordSet();
    ClearLogMessageOnceSet();
    return 0;
}
