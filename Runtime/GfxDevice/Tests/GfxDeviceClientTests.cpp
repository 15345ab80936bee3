/*
 * Exercises GfxDeviceClient through the GfxDevice interface and judges it by the text log of calls
 * that arrives at the recording device behind it. A typical test builds a ClientFixture from
 * creation flags, drains the log with TakeCalls to drop the set-up calls, acts on fixture.device,
 * then drains again and compares. Many tests loop over the direct, threaded-without-thread and
 * threaded flags, because the same calls must arrive whichever way they travel. In the threaded
 * modes commands sit in a stream until something runs them, so fixture.real is inspected after a
 * drain, after a fence or while the main thread owns the device. Tests that measure the stream's
 * write position check the opposite: that an operation recorded nothing.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/GameManagerScope.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceClientFixture.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One frame of everything the render loops ask most: state objects, viewport and scissor, a render
// target, clears, a texture upload, a buffer, a draw, present.
void DrawScriptedFrame(GfxDevice& device)
{
    GfxBlendState blend{};
    const DeviceBlendState* blendState = device.CreateBlendState(blend);
    // An equal description has to give back the same record. The caller of this helper later
    // counts a single CreateBlendState in the device's log, although the client was asked twice.
    EXPECT_EQ(device.CreateBlendState(blend), blendState);
    GfxDepthState depth{};
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(blendState);
    device.BeginFrame();
    device.SetViewport(RectInt{1, 2, 30, 40});
    device.SetScissorRect(RectInt{3, 4, 5, 6});
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    // The create call below takes no size, so width and height have to be in the record before it
    // is made.
    color->width = 16;
    color->height = 8;
    EXPECT_TRUE(device.CreateColorRenderSurfacePlatform(color, static_cast<GraphicsFormat>(8)));
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    device.ApplyRenderTargets(setup);
    device.Clear(1, ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    // Sixteen bytes are 2 x 2 texels of four bytes. The values rise, so a log entry that shows the
    // last byte tells a whole upload from a cut one.
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    device.UploadTexture2D(7, kTexDim2D, pixels, sizeof(pixels), 2, 2, static_cast<GraphicsFormat>(8), 1, 0,
                           static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
    GfxBufferDesc desc;
    desc.size = 12;
    const uint8_t vertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    GfxBuffer* buffer = device.CreateBuffer(desc, vertices);
    VertexChannelsInfo layout{};
    // One channel of dimension 3 with a stride of 12 makes the 12-byte buffer exactly one vertex,
    // which is why the range below has a vertexCount of 1.
    layout.channels[0].dimension = 3;
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = 12;
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 1;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
    device.DisableScissor();
    // The colour slot is emptied and applied before the surface is destroyed, so the surface is no
    // longer an active target when its record is freed. colorCount stays 1; only the handle is
    // null.
    setup.color[0] = RenderSurfaceHandle();
    device.ApplyRenderTargets(setup);
    device.DeleteBuffer(buffer);
    // The platform part goes first because it is reached through the record that
    // DeallocRenderSurface gives back.
    device.DestroyRenderSurfacePlatform(color);
    device.DeallocRenderSurface(color);
    device.EndFrame();
    device.PresentFrame();
}
} // namespace

// Checks what a set of creation flags produces: whether there is a client at all, whether it is
// threaded, and whether it has a worker and a render thread. The threading mode in effect is
// global, so it is checked for the direct rows too.
TEST(GfxDeviceClient, CreationFlagsChooseDeviceWorkerAndThread)
{
    struct Case
    {
        uint32_t flags;
        bool client;
        bool threaded;
        bool worker;
        bool thread;
        int modeInEffect;
        // Compared only when the fixture has no real device. With one, the device must report
        // whatever the real one reports, so the value in the row is not used.
        GfxDeviceRenderer renderer;
    };
    // kGfxCreateDirect wins over kGfxCreateThreaded, as the second row shows. Flags of 0 still
    // give a client with a worker, just not a threaded one. No row expects a render thread; the
    // tests built on kThreadedClient cover that.
    const Case cases[] = {
        {kGfxCreateDirect, false, false, false, false, kGfxThreadingModeDirect, kGfxRendererOpenGLES3x},
        {uint32_t(kGfxCreateDirect) | kGfxCreateThreaded, false, false, false, false, kGfxThreadingModeDirect,
         kGfxRendererOpenGLES3x},
        {0, true, false, true, false, kGfxThreadingModeNonThreaded, kGfxRendererOpenGLES3x},
        {kGfxClientNoRenderThread | kGfxCreateThreaded, true, true, true, false, kGfxThreadingModeThreaded,
         kGfxRendererOpenGLES3x},
        {kGfxClientNoRealDevice, true, false, false, false, kGfxThreadingModeNonThreaded, kGfxRendererNull},
        {kGfxClientNoRealDevice | kGfxClientNoWorker | kGfxCreateThreaded, true, true, false, false,
         kGfxThreadingModeThreaded, kGfxRendererNull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        ClientFixture fixture(c.flags);
        ASSERT_NE(fixture.device, nullptr);
        EXPECT_EQ(fixture.client != nullptr, c.client);
        EXPECT_EQ(GetGfxThreadingModeInEffect(), c.modeInEffect);
        EXPECT_EQ(fixture.device->GetRenderer(), fixture.real != nullptr ? fixture.real->GetRenderer() : c.renderer);
        // Direct creation hands back a plain device, and the checks below would go through a null
        // client.
        if (fixture.client == nullptr)
            continue;
        EXPECT_EQ(fixture.client->IsThreaded(), c.threaded);
        EXPECT_EQ(fixture.client->GetWorker() != nullptr, c.worker);
        // The worker is tested first because a client created with kGfxClientNoWorker, or without
        // a real device, has none to ask for its thread.
        EXPECT_EQ(fixture.client->GetWorker() != nullptr && fixture.client->GetWorker()->GetThread() != nullptr,
                  c.thread);
        if ((c.flags & kGfxClientNoRealDevice) != 0)
        {
            EXPECT_EQ(fixture.client->GetRealDevice(), nullptr);
            // With no device behind it the client has to answer by itself: level 1 and frame 0.
            EXPECT_EQ(fixture.device->GetRendererLevel(), 1);
            EXPECT_EQ(fixture.device->GetFrameIdentifier(), 0u);
            // Frames go nowhere and nothing waits.
            fixture.device->BeginFrame();
            fixture.device->EndFrame();
            fixture.device->PresentFrame();
        }
        else
        {
            // The client's back-buffer record is tied to the real device's back colour surface
            // from creation, before any frame has run.
            EXPECT_EQ(fixture.client->GetBackBufferColorRecord()->real,
                      fixture.real->GetBackBufferColorSurface().object);
        }
    }
}

// When the renderer cannot make its device, creation must return null and also put the global
// threading mode back to direct, or later code would act as if a threaded client existed.
TEST(GfxDeviceClient, AFailedRealDeviceResetsTheModeAndGivesNoDevice)
{
    LogCapture log;
    ClientFixture fixture(kGfxCreateThreaded);
    s_MakeDevices = false;
    // The platform has no Metal device.
    mtl::SetSystemDeviceSettings(nullptr);
    // The mode is set to threaded by hand so that reading direct afterwards proves the failed call
    // reset it. Without this line the check could pass on a mode that had never changed.
    SetGfxThreadingModeInEffect(kGfxThreadingModeThreaded);
    EXPECT_EQ(CreateGfxDeviceClient(kGfxRendererMetal, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingModeInEffect(), kGfxThreadingModeDirect);
    const mtl::DeviceSettings defaults;
    // The system device settings outlive this test, so a default device is put back for the tests
    // that follow.
    mtl::SetSystemDeviceSettings(&defaults);
}

TEST(GfxDeviceClient, AScriptedFrameReachesTheDeviceAlikeInEveryMode)
{
    std::vector<std::string> expected;
    // The direct client comes first, so its log becomes the reference that both threaded runs have
    // to match call for call.
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        ASSERT_NE(fixture.client, nullptr);
        // Drops what creation itself sent to the device, leaving only the calls of the scripted
        // frame in the next drain.
        fixture.TakeCalls();
        DrawScriptedFrame(*fixture.device);
        const std::vector<std::string> calls = fixture.TakeCalls();
        if (expected.empty())
        {
            expected = calls;
            // The device is asked once per distinct state, gets real objects, and the pixels arrive whole.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateBlendState(P)"), 1);
            // After the texture id 7 and the dimension 2 come the last pixel byte, 16, and the
            // byte count, also 16. The test that uploads four bytes of value 9 logs 9 and 4 in
            // these places.
            EXPECT_NE(std::find(calls.begin(), calls.end(), "UploadTexture2D(7,2,16,16,2,2,8,1,0,0,0)"),
                      calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateBuffer(12,1)"), calls.end());
            // The draw names the device's own buffer and declaration, made on first use.
            EXPECT_NE(std::find(calls.begin(), calls.end(), "GetVertexDeclaration()"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "DrawBuffers(0,1,P,12,1,3,P,1)"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "SetViewport(1,2,30,40)"), calls.end());
            EXPECT_EQ(calls.back(), "PresentFrame()");
        }
        else
        {
            EXPECT_EQ(calls, expected);
        }
    }
}

// The client hands out records of its own, and callers keep those. By the time a command reaches
// the device, each record must have been swapped for the real object it refers to, in direct mode
// as well.
TEST(GfxDeviceClient, HandlesReachTheDeviceAsItsOwnObjects)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        fixture.TakeCalls();
        GfxBlendState blend{};
        const DeviceBlendState* record = fixture.device->CreateBlendState(blend);
        // The two pointers have unrelated types, so both are cast to void to compare bare
        // addresses. Equality would mean the real state object had leaked out to the caller.
        EXPECT_NE(static_cast<const void*>(record), static_cast<const void*>(&fixture.real->stateObjects[0]));
        fixture.device->SetBlendState(record);
        RenderSurfaceBase* color = fixture.device->AllocRenderSurface(true);
        fixture.device->ApplyRenderTargets(GfxRenderTargetSetup{{RenderSurfaceHandle(color)}, {}, 1});
        // Passing true keeps the real addresses in the log. The plain form writes P for a pointer,
        // which lets logs of different runs be compared but would hide which object arrived here.
        const std::vector<std::string> calls = fixture.TakeCalls(true);
        // The four calls are the blend state's creation and its setting, then the surface's
        // allocation and the target change, so indices 1 and 3 are the two that carry translated
        // handles.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[1], "SetBlendState(" + Text(&fixture.real->stateObjects[0]) + ")");
        // Asked only after the drain. In the threaded mode the real record comes into being when
        // the allocation command runs, not when AllocRenderSurface returns.
        RenderSurfaceBase* realColor = fixture.device->ResolveRenderSurfaceHandle(color);
        ASSERT_NE(realColor, nullptr);
        EXPECT_NE(realColor, color);
        // The setup named no depth surface, and the device receives its own back depth in that
        // place.
        EXPECT_EQ(calls[3], "ApplyRenderTargets(1," + Text(realColor) + "," +
                                Text(&fixture.real->backDepth) + ")");
        // Queries answer in the caller's terms: the client's record comes back, not the real one
        // the device was given.
        EXPECT_EQ(fixture.device->GetActiveRenderColorSurface(0).object, color);
        fixture.device->DeallocRenderSurface(color);
    }
}

// State the client keeps for itself must be right straight after the call that sets it. Without a
// render thread and without a drain, the device has seen none of these calls, so a correct answer
// can only come from the client.
TEST(GfxDeviceClient, MirrorsAnswerQueriesWithoutTheDevice)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    fixture.TakeCalls();
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetScissorRect(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect().width, 3);
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetViewport(RectInt{5, 6, 7, 8});
    EXPECT_EQ(device.GetViewport().height, 8);
    device.SetSRGBWrite(true);
    device.SetWireframe(true);
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_TRUE(device.GetWireframe());
    EXPECT_EQ(device.GetRenderSurfaceRecordSize(true), 48u);
    EXPECT_TRUE(device.IsPresentAtEndOfFrame());
    device.SetGlobalStencilRefBits(0x30);
    EXPECT_EQ(0x30, device.GetGlobalStencilRefBits());
    // The active target's size comes from its record.
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    color->width = 16;
    color->height = 8;
    EXPECT_TRUE(device.CreateColorRenderSurfacePlatform(color, static_cast<GraphicsFormat>(8)));
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.colorCount = 1;
    device.ApplyRenderTargets(setup);
    // The target has been applied on the client only, so 16 and 8 are read from the client's
    // record, where they were written above.
    EXPECT_EQ(16, device.GetActiveRenderSurfaceWidth());
    EXPECT_EQ(8, device.GetActiveRenderSurfaceHeight());
    setup.color[0] = RenderSurfaceHandle();
    device.ApplyRenderTargets(setup);
    device.DestroyRenderSurfacePlatform(color);
    device.DeallocRenderSurface(color);
    // Nothing has reached the device yet: all of it is still in the stream.
    EXPECT_TRUE(fixture.real->calls.empty());
    // A job the client never started is not synced on the render thread.
    const int before = fixture.client->GetCurrentStream().GetWritePosition();
    device.SyncGeometryJob(12345);
    EXPECT_EQ(fixture.client->GetCurrentStream().GetWritePosition(), before);
    // A handle allocated by the client counts as live. Its first sync records a command; the
    // second finds the job already synced and leaves the stream where it was.
    const uint32_t job = device.GetGeometryJobIds().AllocateHandle();
    device.SyncGeometryJob(job);
    const int afterLive = fixture.client->GetCurrentStream().GetWritePosition();
    EXPECT_GT(afterLive, before);
    device.SyncGeometryJob(job);
    EXPECT_EQ(fixture.client->GetCurrentStream().GetWritePosition(), afterLive);
}

TEST(GfxDeviceClient, RenderTargetsOfDifferentSizesAreReportedAndStillSet)
{
    LogCapture log;
    ClientFixture fixture(kDirectClient);
    GfxDevice& device = *fixture.device;
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    RenderSurfaceBase* depth = device.AllocRenderSurface(false);
    color->width = 16;
    color->height = 16;
    depth->width = 8;
    depth->height = 16;
    // Only the widths differ, 16 against 8, while both heights are 16. One differing dimension is
    // enough for the message.
    GfxRenderTargetSetup setup{{RenderSurfaceHandle(color)}, RenderSurfaceHandle(depth), 1};
    device.ApplyRenderTargets(setup);
    EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1);
    // The mismatch is reported but does not stop the change: the depth surface is active all the
    // same.
    EXPECT_EQ(device.GetActiveRenderDepthSurface().object, depth);
    // A back-buffer colour target never compares sizes.
    setup.color[0] = device.GetBackBufferColorSurface();
    device.ApplyRenderTargets(setup);
    // The count still includes the message from the first call, so staying at 1 means the second
    // call added none.
    EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1);
    EXPECT_TRUE(device.IsActiveRenderSurfaceBackBuffer());
    device.DeallocRenderSurface(color);
    device.DeallocRenderSurface(depth);
}

// Walks usageMark of a render surface through its values. It stays 0 outside BeginFrameStats and
// EndFrameStats; inside, a clear gives 1, a draw raises it to 2, and switching away from the drawn
// target makes it 3.
TEST(GfxDeviceClient, UsageMarksAreSetOnlyWhileStatisticsAreCollected)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    RenderSurfaceBase* color = device.AllocRenderSurface(true);
    RenderSurfaceBase* other = device.AllocRenderSurface(true);
    // The surfaces handed out by the client are ThreadedRenderSurface records behind the base
    // type, so the cast reaches the mark. It holds only for records that came from the client.
    auto mark = [](RenderSurfaceBase* surface) { return reinterpret_cast<ThreadedRenderSurface*>(surface)->usageMark; };
    device.ApplyRenderTargets(GfxRenderTargetSetup{{RenderSurfaceHandle(color)}, {}, 1});
    // This clear comes before statistics are on, so the same call that gives 1 a few lines below
    // has to leave the mark at 0 here.
    device.Clear(1, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(mark(color), 0);
    device.BeginFrameStats();
    device.Clear(1, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    EXPECT_EQ(mark(color), 1);
    device.BeforeDrawCall();
    EXPECT_EQ(mark(color), 2);
    // Moving to another target changes the mark of the one being left, from 2 to 3. The new target
    // starts at 0, because being bound is not yet a use.
    device.ApplyRenderTargets(GfxRenderTargetSetup{{RenderSurfaceHandle(other)}, {}, 1});
    EXPECT_EQ(mark(color), 3);
    EXPECT_EQ(mark(other), 0);
    // A draw marks the active target, so the 0 checked after the next call is the result of that
    // call and not just the starting value.
    device.BeforeDrawCall();
    device.IgnoreNextUnresolveOnAllSurfaces();
    EXPECT_EQ(mark(other), 0);
    device.EndFrameStats();
    fixture.TakeCalls();
    device.DeallocRenderSurface(color);
    device.DeallocRenderSurface(other);
}

// A write goes to staging memory first, and EndBufferWrite says how many bytes of it count. Ending
// with 0 must free the staging without sending a command.
TEST(GfxDeviceClient, BufferWritesAreStagedAndAnEmptyWriteSendsNothing)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    GfxBufferDesc desc;
    desc.size = 8;
    GfxBuffer* buffer = device.CreateBuffer(desc, nullptr);
    fixture.TakeCalls();
    // Offset 0 and size 0 stage the whole buffer.
    uint8_t* staging = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 0, 0));
    ASSERT_NE(staging, nullptr);
    // The buffer was made with 8 bytes, so asking for size 0 at offset 0 has to give 8.
    EXPECT_EQ(static_cast<ThreadedBuffer*>(buffer)->stagingSize, 8u);
    device.EndBufferWrite(buffer, 0);
    EXPECT_EQ(static_cast<ThreadedBuffer*>(buffer)->stagingData, nullptr);
    EXPECT_TRUE(fixture.TakeCalls().empty());

    staging = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 2, 4));
    for (int i = 0; i < 4; ++i)
        staging[i] = static_cast<uint8_t>(40 + i);
    // Four bytes were staged from offset 2, but only three are declared written. So 40, 41 and 42
    // land at offsets 2 to 4, and the 43 in the last staged byte must not appear in the device's
    // buffer.
    device.EndBufferWrite(buffer, 3);
    fixture.TakeCalls();
    // The real buffer hangs on the client's record once the creation command has run, which the
    // earlier drains made sure of.
    const CommandLogDevice::Buffer* real =
        static_cast<const CommandLogDevice::Buffer*>(static_cast<ThreadedBuffer*>(buffer)->real);
    EXPECT_EQ((std::vector<unsigned char>(real->bytes.begin(), real->bytes.end())),
              (std::vector<unsigned char>{0, 0, 40, 41, 42, 0, 0, 0}));
    device.DeleteBuffer(buffer);
    fixture.TakeCalls();
}

// With a direct client the calling thread does the device's work itself, so there is nothing to
// wait for and nothing to hand over. Fences are then 0, and a wait on any number has to return at
// once.
TEST(GfxDeviceClient, WithoutARenderThreadFencesAndOwnershipAreNothing)
{
    ClientFixture fixture(kDirectClient);
    GfxDevice& device = *fixture.device;
    fixture.real->calls.clear();
    EXPECT_EQ(device.InsertCPUFence(), 0u);
    EXPECT_EQ(device.GetNextCPUFence(), 0u);
    device.WaitOnCPUFence(5);
    device.AcquireThreadOwnership();
    device.ReleaseThreadOwnership();
    EXPECT_TRUE(fixture.real->calls.empty());
    // Operations go straight to the device.
    device.SetViewport(RectInt{0, 0, 1, 1});
    // No drain comes before this check, which is what shows that the call was not queued.
    EXPECT_EQ(fixture.real->Last(), "SetViewport(0,0,1,1)");
}

TEST(GfxDeviceClient, FencesCountUpAndAFutureFenceIsRefused)
{
    LogCapture log;
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    // Asking for the next fence does not use it up: the insertion below still returns 1, and only
    // then does the answer move to 2.
    EXPECT_EQ(device.GetNextCPUFence(), 1u);
    const uint32_t first = device.InsertCPUFence();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(device.GetNextCPUFence(), 2u);
    // There is no render thread to move the counter, so the wait itself has to get the queued
    // commands run; otherwise it could not end.
    device.WaitOnCPUFence(first);
    EXPECT_GE(fixture.client->GetWorker()->GetFenceCounter(), 1u);
    // Fence 2 has not been inserted, so nothing in the stream would ever reach it. The client logs
    // the error and returns instead of waiting for good.
    device.WaitOnCPUFence(first + 1);
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1);
    // The fence after the largest number is 1, never 0.
    EXPECT_EQ(GfxDeviceWorker::NextCPUFence(0xFFFFFFFFu), 1u);
}

// Across the wrap: fences before it count as passed once the render thread is past them.
TEST(GfxDeviceClientThreaded, FencesWrapPastTheLargestNumberToOne)
{
    LogCapture log;
    ClientFixture fixture(kThreadedClient);
    GfxDeviceClient& client = *fixture.client;
    // Starts the counter two steps before the wrap, so that two insertions cross it: the first
    // gets 0xFFFFFFFF and the second gets 1.
    client.StartCPUFencesAfter(0xFFFFFFFEu);
    EXPECT_EQ(client.GetNextCPUFence(), 0xFFFFFFFFu);
    const uint32_t last = client.InsertCPUFence();
    const uint32_t wrapped = client.InsertCPUFence();
    EXPECT_EQ(last, 0xFFFFFFFFu);
    EXPECT_EQ(wrapped, 1u);
    client.WaitOnCPUFence(wrapped);
    // The counter already stands at 1, far below 0xFFFFFFFF. A plain comparison would take this
    // fence for one still to come, though it was passed just before the wrap.
    client.WaitOnCPUFence(last);
    EXPECT_EQ(client.GetWorker()->GetFenceCounter(), 1u);
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 0);
    // After the wrap a number that was not handed out is still recognised: 1 was the last fence,
    // so 2 is refused with the message.
    client.WaitOnCPUFence(2);
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1);
}

// Acquire and release count their nesting. Only the outermost pair moves the device between the
// worker and the main thread, and while the main thread owns it, ordinary calls run at once
// instead of going into the stream.
TEST(GfxDeviceClient, NestedOwnershipHandsTheDeviceOverOnceAndRunsDirectInside)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    fixture.TakeCalls();
    fixture.real->calls.clear();
    device.AcquireThreadOwnership();
    // The second acquire only deepens the nesting. If it handed the device over again, the counts
    // checked at the end would be higher than 2.
    device.AcquireThreadOwnership();
    EXPECT_FALSE(fixture.client->IsSerializing());
    device.InvalidateCachedState();
    EXPECT_EQ(fixture.real->Last(), "InvalidateCachedState()");
    // Uploads still go into the stream: only the worker runs them.
    const int before = fixture.client->GetCurrentStream().GetWritePosition();
    const uint8_t pixels[4] = {1, 2, 3, 4};
    device.UploadTexture2D(3, kTexDim2D, pixels, 4, 1, 1, static_cast<GraphicsFormat>(8), 1, 0,
                           static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
    EXPECT_GT(fixture.client->GetCurrentStream().GetWritePosition(), before);
    device.ReleaseThreadOwnership();
    // This was the inner release, so the main thread still owns the device. Recording starts again
    // only after the outer one below.
    EXPECT_FALSE(fixture.client->IsSerializing());
    device.ReleaseThreadOwnership();
    EXPECT_TRUE(fixture.client->IsSerializing());
    const std::vector<std::string> handOver(fixture.real->calls.begin(), fixture.real->calls.end());
    // One round trip makes two releases and two acquires: the worker lets go and the main thread
    // takes over, then the main thread lets go and the worker takes over. That is also why the
    // last call in the log is an acquire.
    EXPECT_EQ(std::count(handOver.begin(), handOver.end(), "ReleaseThreadOwnership()"), 2);
    EXPECT_EQ(std::count(handOver.begin(), handOver.end(), "AcquireThreadOwnership()"), 2);
    EXPECT_EQ(handOver.back(), "AcquireThreadOwnership()");
    // The log was read without a drain, so the upload left in the stream had been run by the time
    // the outer release returned.
    EXPECT_NE(std::find(handOver.begin(), handOver.end(), "UploadTexture2D(3,2,4,4,1,1,8,1,0,0,0)"),
              handOver.end());
}

// Presents may come without a frame between them. Each must still be counted and must reach the
// device in order, and the frame that follows has to start normally rather than wait for a signal
// that never comes.
TEST(GfxDeviceClient, TwoPresentsWithoutAFrameSignalOnceAndTheNextFrameWaitsOnce)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    device.PresentFrame();
    device.PresentFrameWithSync(1);
    EXPECT_EQ(fixture.client->GetPresentCount(), 2);
    device.BeginFrame();
    device.EndFrame();
    device.PresentFrame();
    device.BeginFrame();
    const std::vector<std::string> calls = fixture.TakeCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"PresentFrame()", "PresentFrameWithSync(1)", "BeginFrame()",
                                               "EndFrame()", "PresentFrame()", "BeginFrame()"}));
    // Three presents were made in all, two without a frame and one ending the frame. The last
    // BeginFrame adds nothing to the count.
    EXPECT_EQ(fixture.client->GetWorker()->GetLastPresentedCount(), 3u);
}

TEST(GfxDeviceClient, DestructionQuitsTheWorkerAndDestroysTheDevice)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        ClientFixture fixture(flags);
        // Leaves a command in the stream in the threaded case, so destruction starts with work
        // still pending.
        fixture.device->SetViewport(RectInt{0, 0, 2, 2});
        fixture.Destroy();
        EXPECT_TRUE(fixture.realDestroyed);
    }
}

// Ending a recording both plays it once and gives the caller a list that can be played again. The
// recorded calls therefore appear once for EndRecording and once more for Call.
TEST(GfxDeviceClient, DisplayListsRunOnceWhenRecordedAndAgainWhenCalled)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        fixture.TakeCalls();
        ASSERT_TRUE(client.BeginRecording());
        client.SetViewport(RectInt{0, 0, 9, 9});
        client.Clear(1, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        // Nothing runs while recording.
        EXPECT_TRUE(fixture.real->calls.empty());
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list));
        ASSERT_NE(list, nullptr);
        list->Call(client);
        const std::vector<std::string> once = {"SetViewport(0,0,9,9)", "Clear(1,0,0,0,0,1,0)"};
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        // The drain also finishes the queued play. That matters for the next check, because a play
        // still waiting holds a reference of its own.
        EXPECT_EQ(fixture.TakeCalls(), twice);
        // Only the creator's reference is left, and the Release below gives it back.
        EXPECT_EQ(list->GetReferenceCount(), 1);
        list->Release();
    }
}

// A recording that contains a texture upload cannot be kept for replay. EndRecording then runs the
// commands once, returns false and gives a null list, so a caller must be ready to record again.
TEST(GfxDeviceClient, ARecordingWithAnUploadRunsOnceAndGivesNoList)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        fixture.TakeCalls();
        ASSERT_TRUE(client.BeginRecording());
        const uint8_t pixels[4] = {9, 9, 9, 9};
        client.UploadTexture2D(3, kTexDim2D, pixels, 4, 1, 1, static_cast<GraphicsFormat>(8), 1, 0,
                               static_cast<TextureUsageMode>(0), static_cast<TextureColorSpace>(0));
        // The pointer starts as a non-null address, so the null found afterwards must have been
        // written by EndRecording. It is compared and never followed.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(&fixture);
        EXPECT_FALSE(client.EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"UploadTexture2D(3,2,9,4,1,1,8,1,0,0,0)"}));
    }
}

TEST(GfxDeviceClient, ASecondBeginRecordingIsRefusedAndTheFirstGoesOn)
{
    LogCapture log;
    ClientFixture fixture(kDirectClient);
    GfxDeviceClient& client = *fixture.client;
    fixture.TakeCalls();
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 1, 1});
    // The refused call must leave the open recording alone. The viewport set before it and the one
    // set after it both end up in the same list.
    EXPECT_FALSE(client.BeginRecording());
    EXPECT_TRUE(log.Contains("Display list recording does not nest: BeginRecording ignored"));
    client.SetViewport(RectInt{0, 0, 2, 2});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    EXPECT_FALSE(client.IsRecording());
    EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"SetViewport(0,0,1,1)", "SetViewport(0,0,2,2)"}));
    list->Release();
}

// Builds a chain of lists in which each calls the one before it, then plays from two points to
// show the order of nested commands and what happens one level past the limit.
TEST(GfxDeviceClient, ListsCallListsAndStopAtTheNestingLimit)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        LogCapture log;
        ClientFixture fixture(flags);
        GfxDeviceClient& client = *fixture.client;
        // Level n sets viewport width n, calls level n - 1, then sets height n.
        std::vector<ThreadedDisplayList*> lists;
        // One list more than the limit is built, five in all, and lists[i] holds level i + 1.
        for (int level = 1; level <= GfxDeviceClient::kMaxDisplayListDepth + 1; ++level)
        {
            ASSERT_TRUE(client.BeginRecording());
            client.SetViewport(RectInt{0, 0, level, 0});
            if (!lists.empty())
                lists.back()->Call(client);
            // Setting the height after the nested call shows that playback returns to the outer
            // list and goes on where it had stopped.
            client.SetViewport(RectInt{0, 0, 0, level});
            ThreadedDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list));
            lists.push_back(list);
        }
        fixture.TakeCalls();
        // Each EndRecording above also played its list, and the fifth of those plays already went
        // past the limit. Clearing the log leaves only messages from the plays below.
        log.Clear();
        // Two levels: the inner list's end returns to the outer list.
        lists[1]->Call(client);
        EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"SetViewport(0,0,2,0)", "SetViewport(0,0,1,0)",
                                                                 "SetViewport(0,0,0,1)", "SetViewport(0,0,0,2)"}));
        // Five levels: the innermost is not entered, the rest run whole.
        lists[4]->Call(client);
        // Levels 5, 4, 3 and 2 each contribute two viewports, which makes 8: widths 5 down to 2,
        // then heights 2 up to 5. Level 1 is missing entirely, and the limit is reported once.
        const std::vector<std::string> calls = fixture.TakeCalls();
        EXPECT_EQ(calls.size(), 8u);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetViewport(0,0,1,0)"), 0);
        EXPECT_EQ(log.Count("Display lists nested deeper than 4 levels are not played"), 1);
        // Each list is held by its creator and by the list that calls it; the outermost goes first.
        for (size_t i = 0; i + 1 < lists.size(); ++i)
            EXPECT_EQ(lists[i]->GetReferenceCount(), 2);
        // Goes from the outermost list inwards. Releasing level 5 frees it, and that drops its
        // hold on level 4, so each list is down to its creator's reference when its turn comes.
        for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        {
            EXPECT_EQ((*list)->GetReferenceCount(), 1);
            (*list)->Release();
        }
    }
}

// A queued play has to keep its list alive by itself, because the creator may let go before the
// worker gets to the command.
TEST(GfxDeviceClient, AListDroppedByItsCreatorLivesUntilItsQueuedPlayEnds)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDeviceClient& client = *fixture.client;
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 4, 4});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    // Runs the play that EndRecording queued, so the count of 2 below is made up of the creator
    // and the one Call.
    fixture.TakeCalls();
    list->Call(client);
    EXPECT_EQ(list->GetReferenceCount(), 2);
    // The creator's reference goes while the Call is still in the stream, which leaves that queued
    // play as the only holder.
    list->Release();
    // The play still in the stream reads the list, then frees it.
    EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"SetViewport(0,0,4,4)"}));
}

// The same client with its render thread: the worker reads while the main thread records.
TEST(GfxDeviceClientThreaded, AFrameAndAListRunOnTheRenderThread)
{
    ClientFixture fixture(kThreadedClient);
    ASSERT_NE(fixture.client->GetWorker()->GetThread(), nullptr);
    GfxDeviceClient& client = *fixture.client;
    fixture.TakeCalls();
    for (int frame = 0; frame < 50; ++frame)
    {
        client.BeginFrame();
        client.SetViewport(RectInt{0, 0, frame, frame});
        client.Clear(1, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        client.EndFrame();
        client.PresentFrame();
    }
    const std::vector<std::string> calls = fixture.TakeCalls();
    // Fifty frames of five calls make 250. The last frame starts at 49 * 5 = 245, so index 246 is
    // its SetViewport with size 49.
    ASSERT_EQ(calls.size(), 250u);
    EXPECT_EQ(calls[246], "SetViewport(0,0,49,49)");
    EXPECT_EQ(fixture.client->GetWorker()->GetLastPresentedCount(), 50u);

    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 7, 7});
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list));
    list->Call(client);
    // The render thread may not have played the list yet. The reference held by the queued Call
    // makes the early release possible.
    list->Release();
    EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"SetViewport(0,0,7,7)", "SetViewport(0,0,7,7)"}));

    client.AcquireThreadOwnership();
    client.SetViewport(RectInt{0, 0, 3, 3});
    // Owning the device makes the call direct, so it can be read back without a drain even though
    // a render thread exists.
    EXPECT_EQ(fixture.real->Last(), "SetViewport(0,0,3,3)");
    client.ReleaseThreadOwnership();
    const uint32_t fence = client.InsertCPUFence();
    client.WaitOnCPUFence(fence);
    EXPECT_GE(fixture.client->GetWorker()->GetFenceCounter(), fence);
    fixture.Destroy();
    EXPECT_TRUE(fixture.realDestroyed);
}

// Constant buffers are created, updated and destroyed in groups of at most 16. A larger group is
// refused as a whole with one error per call, rather than cut down to the limit.
TEST(GfxDeviceClient, ComputeConstantBuffersReachTheDeviceAndMoreThan16AreRefused)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        LogCapture log;
        ClientFixture fixture(flags);
        GfxDevice& device = *fixture.device;
        fixture.TakeCalls();
        // Seventeen entries are one more than a call accepts. The first part of the test uses two
        // of them, the second part all.
        uint32_t sizes[17];
        uint32_t offsets[17];
        int bindPoints[17];
        for (int i = 0; i < 17; ++i)
        {
            sizes[i] = 16;
            offsets[i] = static_cast<uint32_t>(16 * i);
            bindPoints[i] = i;
        }
        // The bytes are zero apart from the first, whose 5 turns up in the device's log and shows
        // that the data travelled with the command.
        uint8_t data[17 * 16] = {};
        data[0] = 5;
        ConstantBufferHandle handles[17];
        device.CreateComputeConstantBuffers(2, sizes, handles);
        // The handle can be used before the stream has run, because it refers to a record of the
        // client's own.
        ASSERT_NE(handles[1].object, nullptr);
        device.UpdateComputeConstantBuffers(2, handles, 3, data, sizes, offsets, bindPoints);
        device.DestroyComputeConstantBuffers(2, handles);
        // Destroying clears the caller's handles, so they cannot be used again by mistake.
        EXPECT_EQ(handles[0].object, nullptr);
        EXPECT_EQ(fixture.TakeCalls(true),
                  (std::vector<std::string>{
                      "CreateComputeConstantBuffers(2,16)",
                      "UpdateComputeConstantBuffers(2," + Text(&fixture.real->stateObjects[7]) + ",3,5,16,16,1)",
                      "DestroyComputeConstantBuffers(2," + Text(&fixture.real->stateObjects[6]) + ";" +
                          Text(&fixture.real->stateObjects[7]) + ")"}));

        // Seventeen entries: an error each, nothing recorded or called, the caller's handles untouched.
        ConstantBufferHandle many[17];
        // A recognisable address that must come back unchanged. It is only compared, so the
        // refused calls must not treat it as a buffer.
        many[0].object = &fixture;
        device.CreateComputeConstantBuffers(17, sizes, many);
        device.UpdateComputeConstantBuffers(17, many, 1, data, sizes, offsets, bindPoints);
        device.DestroyComputeConstantBuffers(17, many);
        EXPECT_EQ(many[0].object, static_cast<void*>(&fixture));
        EXPECT_EQ(log.Count("CreateComputeConstantBuffers: 17 constant buffers, at most 16 are supported"), 1);
        EXPECT_EQ(log.Count("UpdateComputeConstantBuffers: 17 constant buffers, at most 16 are supported"), 1);
        EXPECT_EQ(log.Count("DestroyComputeConstantBuffers: 17 constant buffers, at most 16 are supported"), 1);
        EXPECT_TRUE(fixture.TakeCalls().empty());
    }
}

namespace
{
// Gives the dynamic buffer of the device behind the client, where chunks end up. With a render
// thread it should be called after a drain, since until then the worker may still be adding chunks
// and draws.
RecordingDynamicVBO& RealDynamicVBO(ClientFixture& fixture)
{
    return static_cast<RecordingDynamicVBO&>(fixture.real->GetDynamicVBO());
}

// Writes a chunk of vertices of one int each, valued from 1, and indices valued from 100.
DynamicVBOChunkHandle WriteChunk(DynamicVBO& vbo, uint32_t vertices, uint32_t indices, uint32_t endVertices,
                                 uint32_t endIndices)
{
    DynamicVBOChunkHandle handle;
    // The stride of 4 is the size of one int32_t, which matches how the vertices are filled in
    // below.
    EXPECT_TRUE(vbo.BeginChunk(4, vertices, indices, kPrimitiveTriangles, &handle));
    for (uint32_t i = 0; i < vertices; ++i)
        static_cast<int32_t*>(handle.vertexData)[i] = static_cast<int32_t>(i + 1);
    for (uint32_t i = 0; i < indices; ++i)
        static_cast<uint16_t*>(handle.indexData)[i] = static_cast<uint16_t>(100 + i);
    // The whole reservation was filled, but endVertices and endIndices say how much of it counts.
    // They may be smaller, and what lies beyond them must not be drawn.
    vbo.EndChunk(handle, endVertices, endIndices);
    return handle;
}
} // namespace

TEST(GfxDeviceClient, DynamicChunksReachTheRealDynamicVBOAsWritten)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        DynamicVBO& vbo = fixture.device->GetDynamicVBO();
        EXPECT_EQ(dynamic_cast<ThreadedDynamicVBO*>(&vbo) != nullptr, true);
        // Asked for 6 vertices and 6 indices, 3 and 3 written: the real chunk holds what was written.
        const DynamicVBOChunkHandle handle = WriteChunk(vbo, 6, 6, 3, 3);
        vbo.SubmitChunk(handle, 3, 7, nullptr, nullptr, 0);
        // A start of 2 bytes is one 16-bit index into the chunk. That and the base vertex of 1 are
        // both read back from the second draw.
        const DynamicVBODrawRange range = {4, 1, 2, 2, 1};
        vbo.SubmitChunk(handle, 1, 1, nullptr, &range, 1);
        fixture.TakeCalls();
        RecordingDynamicVBO& real = RealDynamicVBO(fixture);
        // The handle was submitted twice, and both draws have to share one real chunk rather than
        // have the data sent again.
        ASSERT_EQ(real.ChunkCount(), 1u);
        const std::vector<RecordingDynamicVBO::Draw> draws = real.Draws();
        ASSERT_EQ(draws.size(), 2u);
        const RecordingDynamicVBO::Chunk chunk = real.ChunkCopy(draws[0].chunkId);
        EXPECT_EQ(real.Vertices<int32_t>(draws[0].chunkId), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(chunk.endedIndices, 3u);
        // Only the first three indices are compared, because the chunk may hold more room than the
        // three that were ended.
        EXPECT_EQ(std::vector<uint16_t>(chunk.indices.begin(), chunk.indices.begin() + 3),
                  (std::vector<uint16_t>{100, 101, 102}));
        // Without ranges the real buffer draws the whole chunk it released.
        EXPECT_EQ(draws[0].requestedChannels, 3u);
        EXPECT_EQ(draws[0].availableChannels, 7u);
        // The submit passed no ranges, yet the draw has one: it covers the three vertices and
        // three indices that were kept, not the six that were reserved.
        ASSERT_EQ(draws[0].ranges.size(), 1u);
        EXPECT_EQ(draws[0].ranges[0].vertexCount, 3u);
        EXPECT_EQ(draws[0].ranges[0].indexCount, 3u);
        ASSERT_EQ(draws[1].ranges.size(), 1u);
        EXPECT_EQ(draws[1].ranges[0].baseVertex, 1u);
        EXPECT_EQ(draws[1].ranges[0].firstIndexByte, 2u);
    }
}

// Looks at the stream itself to see how much a chunk costs. Chunks and draws that can produce
// nothing must not take up any of it, and the staging memory must be returned in those cases too.
TEST(GfxDeviceClient, ThreadedDynamicChunksSendOnlyWhatCanBeDrawn)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDeviceClient& client = *fixture.client;
    ThreadedDynamicVBO& vbo = static_cast<ThreadedDynamicVBO&>(fixture.device->GetDynamicVBO());
    ThreadedStreamBuffer& stream = client.GetCurrentStream();
    struct Case
    {
        const char* what;
        uint32_t vertices, indices, endVertices, endIndices;
        int sentBytes; // -1: nothing
    };
    // Four vertices of 4 bytes are 16. In the last row two vertices give 8 bytes, and three 16-bit
    // indices give 6, which take up 8. The third row sends nothing because a chunk that asked for
    // indices cannot be drawn without them.
    const Case cases[] = {
        {"no vertices", 4, 0, 0, 0, -1},
        {"vertices, no indices asked", 4, 0, 4, 0, 16},
        {"vertices, indices asked but none written", 4, 6, 4, 0, -1},
        {"vertices and indices", 4, 6, 2, 3, 8 + 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fixture.TakeCalls();
        const int before = stream.GetWritePosition();
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.BeginChunk(4, c.vertices, c.indices, kPrimitiveTriangles, &handle));
        EXPECT_TRUE(vbo.IsChunkLocked());
        vbo.EndChunk(handle, c.endVertices, c.endIndices);
        EXPECT_FALSE(vbo.IsChunkLocked());
        // The staging memory is given back either way.
        EXPECT_EQ(vbo.GetVertexStagingSize(), 0u);
        EXPECT_EQ(vbo.GetIndexStagingSize(), 0u);
        const int written = stream.GetWritePosition() - before;
        if (c.sentBytes < 0)
            EXPECT_EQ(written, 0);
        else
            EXPECT_GE(written, 4 + 4 + 40 + c.sentBytes);
    }
    // A draw of a chunk without ranges sends no ranges; a draw of no vertices sends nothing.
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.BeginChunk(4, 100, 0, kPrimitiveTriangles, &handle));
    vbo.EndChunk(handle, 100, 0);
    int before = stream.GetWritePosition();
    vbo.SubmitChunk(handle, 1, 1, nullptr, nullptr, 0);
    // The size is exact here, 56 bytes, so a range added to the command by mistake would show up.
    EXPECT_EQ(stream.GetWritePosition() - before, 4 + 4 + 48);
    const DynamicVBODrawRange empty = {4, 0, 0, 0, 0};
    before = stream.GetWritePosition();
    vbo.SubmitChunk(handle, 1, 1, nullptr, &empty, 1);
    // The chunk has 100 vertices, but the range given draws none of them, so the submit is dropped
    // before anything is recorded.
    EXPECT_EQ(stream.GetWritePosition(), before);
}

// While the device is invalid, chunks and their draws are skipped but other commands still go
// through. The chunk's bytes lie in the stream all the same, so the worker has to move past them
// or it would take vertex data for the next command.
TEST(GfxDeviceClient, AnInvalidDeviceReadsPastChunkBytesAndSkipsTheirDraws)
{
    ClientFixture fixture(kThreadedWithoutThread);
    DynamicVBO& vbo = fixture.device->GetDynamicVBO();
    fixture.TakeCalls();
    fixture.real->valid = false;
    // 1000 vertices of 32 bytes: 32000 bytes, eight pieces of the stream.
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.BeginChunk(32, 1000, 0, kPrimitiveTriangles, &handle));
    std::memset(handle.vertexData, 7, 32000);
    vbo.EndChunk(handle, 1000, 0);
    vbo.SubmitChunk(handle, 1, 1, nullptr, nullptr, 0);
    // Placed behind the skipped chunk and draw as a probe: it arrives with its arguments intact
    // only if the worker has read exactly past the 32000 bytes.
    fixture.device->SetViewport(RectInt{0, 0, 5, 5});
    // The command after the bytes is read whole.
    EXPECT_EQ(fixture.TakeCalls(), (std::vector<std::string>{"SetViewport(0,0,5,5)"}));
    // Restored only after the drain, so that the queued chunk and draw ran while the device was
    // still invalid.
    fixture.real->valid = true;
    EXPECT_EQ(RealDynamicVBO(fixture).ChunkCount(), 0u);
    EXPECT_TRUE(RealDynamicVBO(fixture).Draws().empty());
}

// Twenty frames of five chunks make 100 draws. Staging memory is reused many times over while the
// render thread is reading, so data overwritten too early would show in the vertices.
TEST(GfxDeviceClientThreaded, DynamicChunksOfManyFramesAreDrawnOnTheRenderThread)
{
    ClientFixture fixture(kThreadedClient);
    DynamicVBO& vbo = fixture.device->GetDynamicVBO();
    for (int frame = 0; frame < 20; ++frame)
    {
        fixture.device->BeginFrame();
        for (int i = 0; i < 5; ++i)
        {
            const DynamicVBOChunkHandle handle = WriteChunk(vbo, 64, 0, 64, 0);
            vbo.SubmitChunk(handle, 1, 1, nullptr, nullptr, 0);
        }
        fixture.device->EndFrame();
        fixture.device->PresentFrame();
    }
    fixture.TakeCalls();
    RecordingDynamicVBO& real = RealDynamicVBO(fixture);
    const std::vector<RecordingDynamicVBO::Draw> draws = real.Draws();
    ASSERT_EQ(draws.size(), 100u);
    // WriteChunk numbers the vertices from 1, so a final value of 64 means the last chunk arrived
    // with its end intact.
    EXPECT_EQ(real.Vertices<int32_t>(draws.back().chunkId).back(), 64);
}

TEST(GfxDeviceClient, PoseBuffersSurfaceRecordsAndComputeProgramsReachTheDeviceAsItsOwnObjects)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDevice& device = *fixture.device;
        CommandLogDevice& real = *fixture.real;
        fixture.TakeCalls();

        GPUSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
        ASSERT_NE(pose, nullptr);
        EXPECT_NE(static_cast<void*>(pose), static_cast<void*>(&real.stateObjects[4]));
        device.DeleteGPUSkinPoseBuffer(pose);

        // The log shows the last code byte and the length, so these three bytes appear as 9,3.
        const uint8_t code[3] = {1, 2, 9};
        ComputeProgramHandle program = device.CreateComputeProgram(code, sizeof(code));
        ASSERT_TRUE(program.IsValid());
        device.DispatchComputeProgram(program, 1, 2, 3);
        device.DestroyComputeProgram(program);
        // Destroying resets the caller's handle. The second destroy below then finds a null
        // program and must add nothing, which is why the surface allocation directly follows the
        // first destroy in the log.
        EXPECT_FALSE(program.IsValid());
        // A null program records nothing.
        device.DestroyComputeProgram(program);

        RenderSurfaceBase* a = device.AllocRenderSurface(true);
        RenderSurfaceBase* b = device.AllocRenderSurface(true);
        a->width = 64;
        reinterpret_cast<ThreadedRenderSurface*>(a)->value = 7;
        device.CopyRenderSurfaceRecord(b, a);
        // The client's own copy is made during the call, so width and value can be read from b
        // before the device has seen the command.
        EXPECT_EQ(b->width, 64);
        EXPECT_EQ(reinterpret_cast<ThreadedRenderSurface*>(b)->value, 7);
        device.AliasRenderSurface(b, 12);
        device.SetBackBufferColorDepthSurface(a, nullptr);
        // The back-buffer record takes over the description of a, here its width of 64, but stays
        // marked as a back buffer. As the check after next shows, it also keeps pointing at the
        // real device's back colour surface.
        EXPECT_EQ(device.GetBackBufferColorSurface().object->width, 64);
        EXPECT_EQ(device.GetBackBufferColorSurface().object->backBuffer, 1);
        EXPECT_EQ(fixture.client->GetBackBufferColorRecord()->real, &real.backColor);

        const std::string pose4 = Text(&real.stateObjects[4]);
        const std::string program5 = Text(&real.stateObjects[5]);
        std::vector<std::string> calls = fixture.TakeCalls(true);
        // The surfaces' real records are made by the device; only their order and the arguments matter here.
        ASSERT_GE(calls.size(), 9u);
        EXPECT_EQ(calls[0], "CreateGPUSkinPoseBuffer()");
        EXPECT_EQ(calls[1], "DeleteGPUSkinPoseBuffer(" + pose4 + ")");
        EXPECT_EQ(calls[2], "CreateComputeProgram(9,3)");
        EXPECT_EQ(calls[3], "DispatchComputeProgram(" + program5 + ",1,2,3)");
        EXPECT_EQ(calls[4], "DestroyComputeProgram(" + program5 + ")");
        EXPECT_EQ(calls[5], "AllocRenderSurface(1)");
        EXPECT_EQ(calls[6], "AllocRenderSurface(1)");
        // Searching backwards from position 0 makes rfind a test for a prefix. The arguments are
        // left out because they are addresses of records the device made for itself.
        EXPECT_EQ(calls[7].rfind("CopyRenderSurfaceRecord(", 0), 0u);
        // The real record of the alias got the copied description first.
        EXPECT_EQ(calls[8].substr(calls[8].size() - 4), ",64)");
        EXPECT_EQ(calls[8].rfind("AliasRenderSurface(", 0), 0u);
        device.DeallocRenderSurface(a);
        device.DeallocRenderSurface(b);
    }
}

// A proxy is a client record tied by hand to a surface that already exists. Creating, binding and
// destroying it are the client's business alone, so the stream must end where it began.
TEST(GfxDeviceClient, ProxiesWrapExistingSurfacesWithoutRecording)
{
    ClientFixture fixture(kThreadedWithoutThread);
    GfxDevice& device = *fixture.device;
    ThreadedStreamBuffer& stream = fixture.client->GetCurrentStream();
    const int before = stream.GetWritePosition();
    RenderSurfaceBase* proxy = device.CreateRenderSurfaceProxy();
    ASSERT_NE(proxy, nullptr);
    RenderSurfaceBase existing{};
    existing.width = 33;
    // A mark is put on the proxy first, so the 0 checked after binding shows that binding resets
    // it.
    reinterpret_cast<ThreadedRenderSurface*>(proxy)->usageMark = 2;
    device.BindRenderSurfaceProxy(&proxy, &existing, 5);
    EXPECT_EQ(proxy->width, 33);
    // The proxy resolves straight to the surface it was bound to, and the device is not asked.
    EXPECT_EQ(device.ResolveRenderSurfaceHandle(proxy), &existing);
    EXPECT_EQ(reinterpret_cast<ThreadedRenderSurface*>(proxy)->value, 5);
    EXPECT_EQ(reinterpret_cast<ThreadedRenderSurface*>(proxy)->usageMark, 0);
    // Takes the address of the pointer because it also sets the caller's copy to null.
    device.DestroyRenderSurfaceProxy(&proxy);
    EXPECT_EQ(proxy, nullptr);
    EXPECT_EQ(stream.GetWritePosition(), before);
}

namespace
{
// Every one-command operation once, with recognisable arguments.
void CallOneCommandOperations(GfxDevice& device)
{
    device.BlendBarrier();
    device.SetGlobalDepthBias(1.5f, 2.5f);
    device.SaveStats();
    device.RestoreStats();
    device.ResetFrameStats();
    device.AddSetPassCallStat();
    device.SetStereoTarget(1);
    device.SetSinglePassStereoMode(2);
    // The same mode again changes nothing and records nothing.
    device.SetSinglePassStereoMode(2);
    device.ForwardToStereoManager(3, 4);
    device.HandleDynamicVBOFrame(6);
    device.BeginDisplay(1);
    device.AsyncResourceUploadStep(2, 16, 1);
    device.SetTextureName(12, "grass");
    device.SendNativePluginsEvent(nullptr);
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 2);
    device.DrawNullGeometryIndirect(kPrimitiveTriangles, 7, 8);
    device.RegisterNativeTexture(12, 0x1234, kTexDim3D);
    device.UnregisterNativeTexture(12);
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    device.SetComputeBufferData(4, bytes, sizeof(bytes), 0);
    device.SetComputeBufferCounterValue(4, 99);
    device.CopyComputeBufferCount(4, 5, 16);
    device.SetRandomWriteTargetBuffer(2, 4);
    device.ClearRandomWriteTargets();
    device.DrawIndexedNullGeometry(kPrimitiveTriangles, nullptr, 6, 1, 2);
    device.CopyTexture(12, 13);
    device.CopyTextureRegion(12, 0, 1, 2, 3, 4, 5, 13, 0, 0, 6, 7);
    device.ImmediateBegin(kPrimitiveTriangles, 1);
    device.ImmediateColor(1, 0, 0, 1);
    device.ImmediateVertex(0, 1, 0);
    device.ImmediateEnd();
    // A null program dispatches nothing.
    ComputeProgramHandle none;
    device.BeginComputePass(none);
    device.DispatchComputeProgramIndirect(none, 1, 0);
    ComputeShaderKernel kernel;
    device.ResolveComputeProgramResources(none, kernel, nullptr, 0, false);
    device.UpdateComputeResources(kernel);
    ComputeProgramHandle program = device.CreateComputeProgram(bytes, sizeof(bytes));
    device.ResolveComputeProgramResources(program, kernel, nullptr, 0, true);
    device.DestroyComputeProgram(program);

    // Twenty-four bytes fill both uploads below exactly: three slices of 1 x 2 texels at four
    // bytes each, then six cube faces of one texel. The last byte is 23, and the log shows it for
    // both.
    const uint8_t slices[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    device.UploadTexture2DArray(14, slices, 8, 1, 2, 3, kFormatR8G8B8A8_UNorm, 1, 0, static_cast<TextureColorSpace>(1));
    device.UploadTextureCubeArray(15, slices, 4, 1, 1, kFormatR8G8B8A8_UNorm, 1, 0, static_cast<TextureColorSpace>(0));
    // The render thread's tile size comes back through the command.
    const SparseTextureInfo tiles = device.CreateSparseTexture(16, kFormatR8G8B8A8_UNorm, 256, 128, 1);
    EXPECT_EQ(tiles.tileWidth, 32);
    EXPECT_EQ(tiles.tileHeight, 16);
    device.UploadSparseTextureTile(16, 1, 2, 0, slices, 16, 8);
    // A tile without data passes null and a size of 0. The command has to carry that as it is and
    // must not try to read any bytes.
    device.UploadSparseTextureTile(16, 3, 4, 0, nullptr, 0, 0);

    GfxNativePluginCustomEventPayload event{};
    event.words[0] = 77;
    device.IssueNativePluginCustomEvent(nullptr, &event);

    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(3, 0, 0));
    uint8_t streams[96] = {};
    // The mark sits in the last of the 96 bytes. When 42 appears in the device's log, the whole
    // block has been carried along and not just its beginning.
    streams[95] = 42;
    const uint16_t indices[3] = {0, 1, 2};
    device.BeginDynamicBatch(3, 3, 24, nullptr, 3, 3, kPrimitiveTriangles);
    device.AddToDynamicBatch(matrix, *reinterpret_cast<const VertexStreams*>(streams), 0, 3, indices, 3, 0, 3);
    device.EndDynamicBatch(0);
}
} // namespace

// Runs one long list of operations in each mode and compares the full logs, so an operation that
// is lost, doubled or reordered by the stream makes the modes differ.
TEST(GfxDeviceClient, OneCommandOperationsReachTheDeviceAlikeInEveryMode)
{
    std::vector<std::string> expected;
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        fixture.TakeCalls();
        CallOneCommandOperations(*fixture.device);
        // The helper sets a random-write target and later clears them all, and the client has to
        // know the result without asking the device.
        EXPECT_FALSE(fixture.device->HasRandomWriteTargets());
        const std::vector<std::string> calls = fixture.TakeCalls();
        if (expected.empty())
        {
            expected = calls;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetSinglePassStereoMode(2)"), 1);
            EXPECT_NE(std::find(calls.begin(), calls.end(), "SetGlobalDepthBias(1.5,2.5)"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextureName(12,grass)"), calls.end());
            // These are compared by their beginnings because the rest of an entry may hold further
            // arguments. Each has to occur exactly once; the name is printed when one does not.
            for (const char* call : {"UploadTexture2DArray(14,23,8,1,2,3", "UploadTextureCubeArray(15,23,4,1,1",
                                     "CreateSparseTexture(16", "UploadSparseTextureTile(16,1,2,0,0,15,16,8)",
                                     "UploadSparseTextureTile(16,3,4,0,1", "IssueNativePluginCustomEvent(",
                                     "AddToDynamicBatch(3,42,0,3,P,3,0,3)", "EndDynamicBatch(0)",
                                     "ResolveComputeProgramResources(P,P,0,0,1)", "UpdateComputeResources("})
                EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(call, 0) == 0; }),
                          1)
                    << call;
        }
        else
        {
            EXPECT_EQ(calls, expected);
        }
    }
}

// Each pass records a single operation, so it is shown for every one of the three that it alone is
// enough to prevent a reusable list.
TEST(GfxDeviceClient, NamesCopiesAndComputeDataMakeARecordingRunOnceOnly)
{
    for (int which = 0; which < 3; ++which)
    {
        ClientFixture fixture(kThreadedWithoutThread);
        GfxDeviceClient& client = *fixture.client;
        ASSERT_TRUE(client.BeginRecording());
        const uint8_t bytes[4] = {1, 2, 3, 4};
        if (which == 0)
            client.SetTextureName(3, "rock");
        else if (which == 1)
            client.SetComputeBufferData(2, bytes, sizeof(bytes), 0);
        else
            client.CopyTexture(3, 4);
        ThreadedDisplayList* list = nullptr;
        EXPECT_FALSE(client.EndRecording(&list)) << which;
        EXPECT_EQ(list, nullptr);
        // No list is given, but the recorded command must not be lost: it has still run, exactly
        // once.
        EXPECT_EQ(fixture.TakeCalls().size(), 1u);
    }
}

TEST(GfxDeviceClient, AnInvalidDeviceIsRecoveredOutsideTheFrameAndTheFrameGoesOn)
{
    for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDevice& device = *fixture.device;
        // With a valid device the call just succeeds. The check is made before the frame so that
        // both outcomes are covered.
        EXPECT_TRUE(device.HandleInvalidState());
        // A frame is opened first, because recovery has to work in the middle of one. The drain
        // after it keeps this BeginFrame apart from the one that recovery makes.
        device.BeginFrame();
        fixture.TakeCalls();
        fixture.real->valid = false;
        EXPECT_TRUE(device.HandleInvalidState());
        fixture.real->valid = true;
        const std::vector<std::string> calls = fixture.TakeCalls();
        // Geometry jobs are synced first, then the open frame is closed so that the device can be
        // recovered outside it, then a new one is begun. The caller's frame goes on as before and
        // still needs its own EndFrame.
        EXPECT_EQ(calls, (std::vector<std::string>{"SyncAllGeometryJobs()", "EndFrame()", "BeginFrame()"}));
        device.EndFrame();
    }
}

TEST(GfxDeviceClient, CopiedStateForgetsTheTargetsAndTakesTheOtherSRGBWriteAndWakingRecordsNothing)
{
    ClientFixture source(kThreadedClient);
    ClientFixture fixture(kThreadedClient);
    source.device->SetSRGBWrite(true);
    fixture.device->CopyStateFrom(*source.device);
    EXPECT_TRUE(fixture.device->GetSRGBWrite());
    // The targets are not copied, because those records belong to the other client. Only plain
    // state such as sRGB writing is taken over.
    EXPECT_EQ(fixture.device->GetActiveRenderTargetCount(), 0);
    EXPECT_EQ(fixture.device->GetActiveRenderColorSurface(0).object, nullptr);
    fixture.TakeCalls();
    fixture.device->WakeRenderThread();
    EXPECT_TRUE(fixture.TakeCalls().empty());
    // Native objects are asked of the real device; a null buffer is answered without it.
    EXPECT_EQ(fixture.device->GetNativeVertexBufferPointer(nullptr), 0);
    EXPECT_EQ(fixture.device->GetNativeTexturePointer(12), 0);
}

// The client keeps its own view-projection current and has the device behind it compute its own, in order
// after the matrices it is made of.
TEST(GfxDeviceClient, TheViewProjectionIsUpdatedOnTheClientAndOnTheDeviceInEveryMode)
{
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(3, 0, 0));
    projection.SetScale(Vector3f(2, 2, 1));
    for (uint32_t flags :
         {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        fixture.TakeCalls();
        fixture.device->SetViewMatrix(view);
        fixture.device->SetProjectionMatrix(projection);
        fixture.device->UpdateViewProjectionMatrix();
        const Matrix4x4f& viewProjection = fixture.device->GetBuiltinMatrix(kBuiltinMatrixViewProjection);
        // The projection scales by 2 and the view moves x by 3, so projection times view puts 2 at
        // (0,0) and 2 * 3 = 6 at (0,3). Multiplied the other way round, (0,3) would be 3.
        EXPECT_FLOAT_EQ(2, viewProjection.Get(0, 0));
        EXPECT_FLOAT_EQ(6, viewProjection.Get(0, 3));
        EXPECT_EQ(fixture.TakeCalls(),
                  (std::vector<std::string>{"SetViewMatrix(1,1)", "SetProjectionMatrix(2,1)",
                                            "UpdateViewProjectionMatrix()"}));
    }
}

// The frame step stays in the render step unless the player settings turn graphics jobs on.
TEST(GfxDeviceClient, TheFrameStepLeavesTheRenderStepOnlyWithGraphicsJobs)
{
    const struct
    {
        bool settings;
        bool graphicsJobs;
        // Three situations: no player settings at all, settings with graphics jobs off, and
        // settings with them on. Only the last takes the frame step out of the render step, so
        // missing settings count as off.
        bool inRender;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "settings " << c.settings << " graphics jobs " << c.graphicsJobs);
        // Held by pointer so that the settings can be left out in the first case. When present,
        // they last until the end of the pass and so outlive the fixtures made inside it.
        std::unique_ptr<GameManagerScope<PlayerSettings>> settings;
        if (c.settings)
        {
            settings = std::make_unique<GameManagerScope<PlayerSettings>>(kPlayerSettings);
            (*settings)->graphicsJobs = c.graphicsJobs;
        }
        for (uint32_t flags : {uint32_t(kDirectClient), uint32_t(kThreadedClient)})
        {
            ClientFixture fixture(flags);
            EXPECT_EQ(c.inRender, fixture.device->IsFrameStepInRender()) << "flags " << flags;
        }
    }
}

// Reads of what does not change while the device runs go straight to the real device in every mode and
// answer what it answers; plug-in access brackets are the client's own and reach no device.
TEST(GfxDeviceClient, DirectReadsAskTheDeviceAndPluginBracketsStayOnTheClient)
{
    for (uint32_t flags :
         {uint32_t(kDirectClient), uint32_t(kThreadedWithoutThread), uint32_t(kThreadedClient)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ClientFixture fixture(flags);
        GfxDevice& device = *fixture.device;
        fixture.TakeCalls();
        device.BeforeNativePluginAccess();
        device.AfterNativePluginAccess();
        EXPECT_TRUE(fixture.TakeCalls().empty());

        EXPECT_EQ(5, device.GetParallelJobCount(500));
        EXPECT_EQ(37, device.GetMinItemsPerJob());
        EXPECT_TRUE(device.IsRenderTargetSizeSupported(64, 64));
        // A size that is refused shows that the arguments reach the device and the answer is not
        // simply a constant true from the client.
        EXPECT_FALSE(device.IsRenderTargetSizeSupported(64, 32));
        device.OnMainThreadIdle();
        EXPECT_EQ(7, device.GetDefaultRenderTextureFormat());
        EXPECT_EQ(9, device.GetDefaultHDRRenderTextureFormat());
        EXPECT_FALSE(device.IsRenderThreadCapable());
        // All eight calls are in the log once and in the order they were made, in the threaded
        // modes as well. An answer the client had kept from earlier would leave a gap here.
        EXPECT_EQ(
            fixture.TakeCalls(),
            (std::vector<std::string>{
                "GetParallelJobCount(500)", "GetMinItemsPerJob()", "IsRenderTargetSizeSupported(64,64)",
                "IsRenderTargetSizeSupported(64,32)", "OnMainThreadIdle()", "GetDefaultRenderTextureFormat()",
                "GetDefaultHDRRenderTextureFormat()", "IsRenderThreadCapable()"}));
    }
}
