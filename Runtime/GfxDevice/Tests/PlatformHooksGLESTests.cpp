/*
 * Swaps two entries of the GLES platform hook table for counting wrappers and checks that
 * releasing and taking back thread ownership calls each of them once. The wrappers forward to the
 * ordinary context functions, so the context really changes hands while the counters move. The
 * table is set by a free function, not on the device, so it has to be put back afterwards.
 */
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"

#include <gtest/gtest.h>

namespace
{
// Hooks are plain function pointers without a user argument, so the counts live at file scope.
int s_HookedMakeCurrent = 0;
int s_HookedClear = 0;

bool CountingMakeCurrent()
{
    ++s_HookedMakeCurrent;
    return MakeMasterContextCurrent();
}

void CountingClear()
{
    ++s_HookedClear;
    ClearCurrentContext();
}

class PlatformHooksGLESTest : public GLESDeviceFixture
{
protected:
    void TearDown() override
    {
        // Also covers a test that ended early; the base teardown then runs with the default table.
        SetGfxDevicePlatformHooksGLES(nullptr);
        GLESDeviceFixture::TearDown();
    }
};
} // namespace

// The device reaches the context through the installed hooks; entries left unset, and a reset, keep the
// stand-in functions.
TEST_F(PlatformHooksGLESTest, TheDeviceCallsThroughTheInstalledTable)
{
    const GfxDevicePlatformHooksGLES& defaults = GetGfxDevicePlatformHooksGLES();
    EXPECT_EQ(&MakeMasterContextCurrent, defaults.makeRenderingContextCurrent);
    EXPECT_EQ(nullptr, defaults.blitProgram());
    // Starts as true so that the check for false shows the query wrote to it.
    bool output = true;
    EXPECT_TRUE(defaults.fixedQuery());
    EXPECT_TRUE(defaults.fixedQueryWithOutput(&output));
    EXPECT_FALSE(output);

    GfxDevicePlatformHooksGLES hooks;
    hooks.makeRenderingContextCurrent = &CountingMakeCurrent;
    hooks.clearCurrentContext = &CountingClear;
    SetGfxDevicePlatformHooksGLES(&hooks);
    // Zeroed after installation, so only the ownership calls below count.
    s_HookedMakeCurrent = s_HookedClear = 0;
    device->ReleaseThreadOwnership();
    EXPECT_EQ(nullptr, GetCurrentGLContextObject());
    device->AcquireThreadOwnership();
    EXPECT_EQ(1, s_HookedClear);
    EXPECT_EQ(1, s_HookedMakeCurrent);
    EXPECT_EQ(GetMasterGraphicsContext(), GetCurrentGLContextObject());
    EXPECT_EQ(&GetCurrentGLContextObject, GetGfxDevicePlatformHooksGLES().currentContext);

    SetGfxDevicePlatformHooksGLES(nullptr);
    EXPECT_EQ(&MakeMasterContextCurrent, GetGfxDevicePlatformHooksGLES().makeRenderingContextCurrent);
    EXPECT_EQ(&ClearCurrentContext, GetGfxDevicePlatformHooksGLES().clearCurrentContext);
}
