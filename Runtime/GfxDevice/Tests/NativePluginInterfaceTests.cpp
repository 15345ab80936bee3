#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <gtest/gtest.h>

extern "C"
{
    int TestPluginLoad(void);
    void TestPluginUnload(void);
    int TestPluginEventCount(void);
    int32_t TestPluginEvent(int index);
    int32_t TestPluginRendererAtEvent(int index);
}

// The plug-in finds the graphics interface through the table alone and hears a null device start and
// shut down, with the renderer the start reported.
TEST(NativePluginInterface, APluginWrittenInCHearsTheNullDeviceComeAndGo)
{
    ASSERT_EQ(TestPluginLoad(), 1);
    NullGfxDevice* device = PLIMO_NEW(NullGfxDevice, kMemGfxDevice)();
    PLIMO_DELETE(device, kMemGfxDevice);
    TestPluginUnload();

    ASSERT_EQ(TestPluginEventCount(), 2);
    EXPECT_EQ(TestPluginEvent(0), 0);
    EXPECT_EQ(TestPluginEvent(1), 1);
    EXPECT_EQ(TestPluginRendererAtEvent(0), int32_t(kGfxRendererNull));

    // Unloaded, it hears no more.
    device = PLIMO_NEW(NullGfxDevice, kMemGfxDevice)();
    PLIMO_DELETE(device, kMemGfxDevice);
    EXPECT_EQ(TestPluginEventCount(), 2);
}
