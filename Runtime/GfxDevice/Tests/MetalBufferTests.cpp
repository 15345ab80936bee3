#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
GfxBufferDesc Desc(size_t size, GfxBufferUsage usage, GfxBufferTarget target = kGfxBufferTargetVertex,
                   ComputeBufferID id = 0, uint32_t flags = 0)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.usage = usage;
    desc.target = target;
    desc.computeId = id;
    desc.flags = flags;
    return desc;
}
} // namespace

TEST_F(MetalDeviceTest, AZeroSizeBufferIsReportedAndHoldsOneByte)
{
    GfxDeviceMetal& device = Device();
    ConsoleCapture console;
    GfxBuffer* buffer = device.CreateBuffer(Desc(0, kGfxBufferUsageStatic), nullptr);
    EXPECT_EQ("Metal: buffer with 0 size was requested\n", console.Get());
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    EXPECT_EQ(1u, metal->GetRegionSize());
    uint8_t* at = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 0, 1));
    ASSERT_NE(nullptr, at);
    *at = 7;
    device.EndBufferWrite(buffer, 1);
    EXPECT_EQ(7, metal->GetRegionContents()[0]);
    EXPECT_EQ(nullptr, device.BeginBufferWrite(buffer, 0, 2));
    device.DeleteBuffer(buffer);
}

// A buffer the GPU may still read moves to fresh memory when written, keeping the bytes the write does not
// cover; a static buffer never moves.
TEST_F(MetalDeviceTest, WritesMoveDynamicBuffersTheGpuMayReadAndNeverStaticOnes)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    std::vector<uint8_t> initial(64);
    for (size_t i = 0; i < initial.size(); ++i)
        initial[i] = uint8_t(i);
    struct
    {
        GfxBufferUsage usage;
        bool moves;
    } cases[] = {{kGfxBufferUsageDynamic, true}, {kGfxBufferUsageStatic, false}};
    for (const auto& c : cases)
    {
        GfxBuffer* buffer = device.CreateBuffer(Desc(64, c.usage), initial.data());
        BufferMetal* metal = static_cast<BufferMetal*>(buffer);
        EXPECT_EQ(c.moves, metal->IsRelocatable());
        const uint8_t* before = metal->GetRegionContents();
        ASSERT_NE(nullptr, before);
        EXPECT_EQ(0, std::memcmp(before, initial.data(), 64));
        // A draw this frame uses it; then four bytes are written again.
        metal->StampUse(GetMetalFrameCounter());
        uint8_t* at = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 8, 4));
        ASSERT_NE(nullptr, at);
        EXPECT_EQ(c.moves, metal->WasRelocated());
        std::memset(at, 0xEE, 4);
        device.EndBufferWrite(buffer, 4);
        EXPECT_FALSE(metal->WasRelocated());
        const uint8_t* after = metal->GetRegionContents();
        EXPECT_EQ(c.moves, after != before);
        EXPECT_EQ(7, after[7]);
        EXPECT_EQ(0xEE, after[8]);
        EXPECT_EQ(12, after[12]);
        if (c.moves)
        {
            EXPECT_EQ(8, before[8]); // what the GPU reads is untouched
        }
        device.DeleteBuffer(buffer);
    }
    device.FinishRendering();
}

// Compute buffers keep a counter before their data; reads stop at the region's end and writes past it are
// refused; the count copy writes four bytes at the data offset plus the given one.
TEST_F(MetalDeviceTest, ComputeBuffersCopyWithinTheirRegion)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    GfxBuffer* data = device.CreateBuffer(Desc(64, kGfxBufferUsageStatic, kGfxBufferTargetCompute, 11), nullptr);
    GfxBuffer* counted = device.CreateBuffer(
        Desc(16, kGfxBufferUsageStatic, kGfxBufferTargetCompute, 12, kGfxBufferFlagAppend), nullptr);
    BufferMetal* metal = static_cast<BufferMetal*>(data);
    EXPECT_GE(metal->GetRegionSize(), 68u);
    EXPECT_EQ(4u, metal->GetDataOffset());
    EXPECT_EQ("Compute_11", metal->GetMetalBuffer()->label());
    EXPECT_EQ(metal, device.FindComputeBuffer(11));

    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(100 + i);
    device.SetComputeBufferData(11, bytes.data(), 64, 0);
    {
        LogCapture log;
        device.SetComputeBufferData(11, bytes.data(), 8, 60);
        EXPECT_EQ(1u, log.Entries().size());
    }
    uint8_t out[16];
    std::memset(out, 0xAA, sizeof(out));
    device.GetComputeBufferData(11, out, 16, 60);
    EXPECT_EQ(160, out[0]);
    EXPECT_EQ(163, out[3]);
    EXPECT_EQ(0xAA, out[4]); // only the four bytes up to the end
    std::memset(out, 0xAA, sizeof(out));
    device.GetComputeBufferData(11, out, 16, 1000); // past the region: nothing, not a wrapped count
    EXPECT_EQ(0xAA, out[0]);

    device.SetComputeBufferCounterValue(12, 0x01020304);
    device.SetComputeBufferCounterValue(11, 5); // no counter: nothing
    device.CopyComputeBufferCount(12, 11, 8);
    device.GetComputeBufferData(11, out, 16, 4);
    EXPECT_EQ(104, out[0]);
    EXPECT_EQ(0x04, out[4]);
    EXPECT_EQ(0x01, out[7]);
    EXPECT_EQ(112, out[8]);
    device.FinishRendering();
    device.DeleteBuffer(data);
    device.DeleteBuffer(counted);
    EXPECT_EQ(nullptr, device.FindComputeBuffer(11));
}
