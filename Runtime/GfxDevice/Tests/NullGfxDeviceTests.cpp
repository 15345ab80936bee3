/*
 * Checks which device CreateGfxDevice makes, the null one or one from a registered factory, and
 * that the null device can run a frame and make surfaces. The current device, the factory, the
 * selected API and the batch mode flag are all global, so each test opens with a DeviceScope,
 * which puts them back even when an ASSERT leaves the test early.
 */
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <gtest/gtest.h>

namespace
{
struct DeviceScope
{
    ~DeviceScope()
    {
        // The first test has destroyed its device by the time this runs, so the call has to accept
        // that there is none.
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        SetBatchMode(false);
    }
};

// Differs from the null device only in the renderer it reports, which is how the batch mode test
// tells the factory's device from the built-in one.
class ES3Device final : public NullGfxDevice
{
public:
    ES3Device() { m_RendererId = kGfxRendererOpenGLES3x; }
};

GfxDevice* MakeES3Device(int renderer)
{
    return renderer == kGfxRendererOpenGLES3x ? PLIMO_NEW(ES3Device, kMemGfxDevice)() : nullptr;
}
} // namespace

TEST(NullGfxDevice, IsMadeWithoutRenderingAPIAndRunsFramesWithNothingToDraw)
{
    DeviceScope scope;
    ASSERT_FALSE(IsGfxDevice());
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    GfxDevice& device = CurrentGfxDevice();
    EXPECT_EQ(&device, &RenderThreadGfxDevice());
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    EXPECT_TRUE(device.IsValidState());
    EXPECT_TRUE(device.IsPresentAtEndOfFrame());
    EXPECT_TRUE(TextureIdMap::IsCreated());
    EXPECT_TRUE(CheckGPURequirements(GetGraphicsCaps()).empty());

    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrameWithSync(-1);
    // Creating again while a device exists hands back that same device.
    EXPECT_EQ(&device, CreateGfxDevice(0));

    // Its streaming buffer hands out no memory, and the frame step runs on it.
    DynamicVBOChunkHandle chunk;
    EXPECT_FALSE(device.GetDynamicVBO().BeginChunk(12, 4, 6, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(nullptr, chunk.vertexData);
    RunDeviceFrameStepInRender(device);

    // Every surface it is asked for is made, with nothing behind it: a render texture on it is created
    // as on a real device, rather than failing, and logging so, each time a camera draws into it.
    RenderSurfaceHandle color = device.CreateRenderColorSurface(11, 4, 4, 1, 1, kTexDim2D, 8, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(11, 4, 4, 1, 1, kTexDim2D, 2, 0);
    EXPECT_EQ(0u, color.object->flags & kSurfaceCreateFailed);
    EXPECT_EQ(0u, depth.object->flags & kSurfaceCreateFailed);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's handle.
    EXPECT_FALSE(color.IsValid());
    EXPECT_FALSE(depth.IsValid());

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(TextureIdMap::IsCreated());
}

TEST(NullGfxDevice, BatchModeTakesTheNullDeviceOverTheSelectedAPI)
{
    DeviceScope scope;
    SetGfxDeviceFactory(&MakeES3Device);
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    EXPECT_EQ(kGfxRendererOpenGLES3x, CurrentGfxDevice().GetRenderer());
    DestroyGfxDevice();

    // Factory and selected API are still set, so only batch mode can explain the null renderer.
    SetBatchMode(true);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    EXPECT_EQ(kGfxRendererNull, CurrentGfxDevice().GetRenderer());
}
