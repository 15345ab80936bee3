/*
 * Keeps the list of native plug-ins and passes graphics device and render events on to their
 * callbacks. Functions that only read the list treat a missing list as empty, so they work before
 * it is created and after it is gone.
 */
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"

#include <atomic>

namespace
{
struct NativePluginList
{
    dynamic_array<NativePluginEntry> entries{kMemDefault};
};

RuntimeRegisteredGlobal<NativePluginList>
    s_NativePluginList("NativePluginList", "Plugins", kRuntimeGlobalCreateAtInitialization, 0, kMemDefault);
// Relaxed order is enough for the code alone; it does not publish any other data to the reading
// thread.
std::atomic<int32_t> s_CurrentPluginRenderer{0};
PluginDeviceHooks s_DeviceHooks;
} // namespace

void SetPluginDeviceHooks(const PluginDeviceHooks& hooks)
{
    s_DeviceHooks = hooks;
}

dynamic_array<NativePluginEntry>& GetNativePluginList()
{
    return s_NativePluginList.Get().entries;
}

int32_t GetCurrentPluginRenderer()
{
    return s_CurrentPluginRenderer.load(std::memory_order_relaxed);
}

// The renderer code is updated before anyone is notified, so a callback that asks for it gets the
// new value. Other events leave the stored code alone. Hub subscribers hear of the event before
// the plug-ins do, and a plug-in added by a callback still receives it.
void SendGraphicsDeviceEventToPlugins(void* deviceHandle, int32_t rendererCode, int32_t eventCode)
{
    if (eventCode == kPluginDeviceInitialized)
    {
        s_CurrentPluginRenderer.store(rendererCode, std::memory_order_relaxed);
        // The renderer plug-ins read through the graphics interface.
        SetPluginActiveRenderer(rendererCode);
    }
    EngineCallbackHub::Get().graphicsDeviceEvent.Invoke(eventCode);
    NativePluginList* list = s_NativePluginList.GetIfExists();
    if (list == nullptr)
        return;
    // The size is read again after each call: a callback may add plug-ins.
    for (size_t i = 0; i < list->entries.size(); ++i)
        if (auto callback = list->entries[i].deviceEvent)
            callback(deviceHandle, rendererCode, eventCode);
}

// Does nothing unless the hook is set and confirms a graphics device.
void InvokePluginRenderEvents(int32_t eventID)
{
    if (s_DeviceHooks.isGfxDevice == nullptr || !s_DeviceHooks.isGfxDevice())
        return;
    NativePluginList* list = s_NativePluginList.GetIfExists();
    if (list == nullptr)
        return;
    void* device = s_DeviceHooks.renderThreadDevice != nullptr ? s_DeviceHooks.renderThreadDevice() : nullptr;
    for (size_t i = 0; i < list->entries.size(); ++i)
    {
        auto callback = list->entries[i].renderEvent;
        // A plug-in without a render callback is skipped before the hooks, so these run only
        // around real calls.
        if (callback == nullptr)
            continue;
        if (s_DeviceHooks.beforePluginEvent != nullptr)
            s_DeviceHooks.beforePluginEvent(device);
        callback(eventID);
        if (s_DeviceHooks.afterPluginEvent != nullptr)
            s_DeviceHooks.afterPluginEvent(device);
    }
}

size_t GetNativePluginCount()
{
    NativePluginList* list = s_NativePluginList.GetIfExists();
    return list != nullptr ? list->entries.size() : 0;
}

// Returns 0 without touching definitions when the list is missing, the index is out of range or
// the plug-in has no audio callback.
int64_t GetPluginAudioEffectDefinitions(size_t index, void** definitions)
{
    NativePluginList* list = s_NativePluginList.GetIfExists();
    if (list == nullptr || index >= list->entries.size() ||
        list->entries[index].audioEffectDefinitions == nullptr)
        return 0;
    return static_cast<int64_t>(list->entries[index].audioEffectDefinitions(definitions));
}
