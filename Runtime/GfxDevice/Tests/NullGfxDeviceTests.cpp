#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

namespace
{
struct DeviceScope
{
    ~DeviceScope()
    {
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetBatchMode(false);
    }
};

class CountingDevice final : public GfxDevice
{
public:
    CountingDevice() : GfxDevice(kGfxRendererOpenGLES3x) {}
    bool HasGPUPrograms() const override { return true; }
};

GfxDevice* MakeCountingDevice()
{
    return PLIMO_NEW(CountingDevice, kMemGfxDevice)();
}
} // namespace

TEST(NullGfxDevice, IsMadeWithoutBackEndAndRunsFramesWithoutPrograms)
{
    DeviceScope scope;
    ASSERT_FALSE(IsGfxDevice());
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = CurrentGfxDevice();
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    EXPECT_FALSE(device.HasGPUPrograms());
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.PresentsAtFrameEnd());

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrame();
    EXPECT_EQ(1u, device.GetPresentedFrameCount());
    EXPECT_TRUE(GetGraphicsCapsSupportMessage().empty());

    // A second start keeps the device.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(&device, CurrentGfxDevicePtr());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
}

TEST(NullGfxDevice, BatchModeTakesTheNullDeviceOverABackEnd)
{
    DeviceScope scope;
    SetGfxDeviceFactory(&MakeCountingDevice);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(kGfxRendererOpenGLES3x, CurrentGfxDevice().GetRenderer());
    DestroyGfxDevice();

    SetBatchMode(true);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(kGfxRendererNull, CurrentGfxDevice().GetRenderer());
}
