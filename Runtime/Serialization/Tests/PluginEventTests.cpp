/*
 * Checks how graphics device events, render events and audio effect queries reach the registered
 * native plug-ins. Callbacks append short texts to one shared list, so a test can compare which of
 * them ran and in what order. The plug-in list, the hub and the device hooks are global, so the
 * fixture sets them up before each test and clears them afterwards.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Events;
// Read by the isGfxDevice hook on each call, so a test can make a device appear halfway through.
bool s_Device = false;
int s_DeviceToken = 0;

void Record(const std::string& text)
{
    s_Events.push_back(text);
}

void HubListener(int eventCode)
{
    Record("hub " + std::to_string(eventCode));
}

void FirstDevice(void* handle, int32_t renderer, int32_t event)
{
    Record("first " + std::to_string(handle != nullptr) + " " + std::to_string(renderer) + " " +
           std::to_string(event));
    // A plug-in added while the walk runs is reached in the same walk.
    if (event == kPluginDeviceInitialized && GetNativePluginList().size() == 2)
    {
        NativePluginEntry late = {};
        late.deviceEvent = [](void*, int32_t, int32_t e) { Record("late " + std::to_string(e)); };
        GetNativePluginList().push_back(late);
    }
}

// Returns a negative count to show that the sign survives, and a known address that the test can
// recognise.
int32_t Definitions(void** definitions)
{
    *definitions = &s_DeviceToken;
    return -2;
}

class PluginEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        GetNativePluginList().clear();
        EngineCallbackHub::Get().graphicsDeviceEvent.Register(&HubListener);
        PluginDeviceHooks hooks;
        // The hooks capture nothing and work on file-level variables, so they stay usable after
        // SetUp returns.
        hooks.isGfxDevice = [] { return s_Device; };
        hooks.renderThreadDevice = []() -> void* { return &s_DeviceToken; };
        hooks.beforePluginEvent = [](void* device)
        { Record(device == &s_DeviceToken ? "before" : "before?"); };
        hooks.afterPluginEvent = [](void*) { Record("after"); };
        SetPluginDeviceHooks(hooks);
    }
    void TearDown() override
    {
        EngineCallbackHub::Get().graphicsDeviceEvent.Unregister(&HubListener);
        SetPluginDeviceHooks(PluginDeviceHooks());
        GetNativePluginList().clear();
        s_Device = false;
    }
};
} // namespace

TEST_F(PluginEventTest, WithoutPluginsOnlyTheRendererAndTheHubListHearOfTheDevice)
{
    SendGraphicsDeviceEventToPlugins(nullptr, 8, kPluginDeviceInitialized);
    EXPECT_EQ(GetCurrentPluginRenderer(), 8);
    // A shutdown event carrying renderer 16 leaves the stored renderer at 8: the event still goes
    // out, but only initialization changes the renderer.
    SendGraphicsDeviceEventToPlugins(nullptr, 16, kPluginDeviceShutdown);
    EXPECT_EQ(GetCurrentPluginRenderer(), 8);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"hub 0", "hub 1"}));
    EXPECT_EQ(GetNativePluginCount(), 0u);
    // Starts as a known non-null address, so a query that finds no plug-in can be seen to leave it
    // untouched.
    void* definitions = &s_Events;
    for (size_t index : {0, 1, 5})
        EXPECT_EQ(GetPluginAudioEffectDefinitions(index, &definitions), 0);
    EXPECT_EQ(definitions, &s_Events);
    InvokePluginRenderEvents(3);
    EXPECT_EQ(s_Events.size(), 2u);
}

TEST_F(PluginEventTest, EventsFanOutToThePluginsThatTakeThem)
{
    // Zeroed entries have null callbacks. One plug-in takes device and render events, the other
    // only audio queries, so each call has an entry to skip.
    NativePluginEntry device = {};
    device.deviceEvent = &FirstDevice;
    device.renderEvent = [](int32_t id) { Record("render " + std::to_string(id)); };
    NativePluginEntry audio = {};
    audio.audioEffectDefinitions = &Definitions;
    GetNativePluginList().push_back(device);
    GetNativePluginList().push_back(audio);

    int handle = 0;
    SendGraphicsDeviceEventToPlugins(&handle, 16, kPluginDeviceInitialized);
    // The hub hears of the event before the plug-ins, and the entry added during the walk comes
    // last.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"hub 0", "first 1 16 0", "late 0"}));
    EXPECT_EQ(GetNativePluginCount(), 3u);

    // Render events wait for a device; each callback is bracketed by the device's steps.
    s_Events.clear();
    InvokePluginRenderEvents(7);
    EXPECT_TRUE(s_Events.empty());
    s_Device = true;
    InvokePluginRenderEvents(7);
    // A single bracket appears although three plug-ins are listed, because the other two have no
    // render callback. The text "before" also confirms that the hook received the render thread's
    // device.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"before", "render 7", "after"}));

    void* definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(0, &definitions), 0);
    EXPECT_EQ(definitions, nullptr);
    // The count widens with its sign.
    EXPECT_EQ(GetPluginAudioEffectDefinitions(1, &definitions), -2);
    EXPECT_EQ(definitions, &s_DeviceToken);
    // Index 3 is just past the three entries and gives 0 instead of reading beyond the list.
    EXPECT_EQ(GetPluginAudioEffectDefinitions(3, &definitions), 0);
}
