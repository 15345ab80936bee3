/*
 * Checks the compute side of the Metal device: which program blobs it accepts, how dispatches use
 * and end their encoder, how random-write targets are stored, and how constants and written
 * buffers are bound and read back. The dispatching tests share one route: join Metal source and a
 * thread-group size into a blob, create a program, open a pass, dispatch, then count lines in the
 * layer's command log. That log keeps growing until it is cleared, so each of them clears it just
 * before the calls it counts. Buffers are reached through their compute id, and programs and
 * buffers go only after FinishRendering.
 */
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The device looks the entry point up as computeMain; the refusal test uses a kernel called other
// to make that lookup fail.
const char kKernelSource[] = "#include <metal_stdlib>\n"
                             "kernel void computeMain(uint3 id [[thread_position_in_grid]]) {}\n";

// A compute blob: the library, then the thread-group size.
std::vector<uint8_t> ComputeBlob(const char* source, uint32_t x, uint32_t y, uint32_t z)
{
    // strlen leaves the terminating zero out, so the three 32-bit sizes, 12 bytes, follow the last
    // source character directly.
    std::vector<uint8_t> blob(source, source + std::strlen(source));
    const uint32_t size[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(size);
    blob.insert(blob.end(), bytes, bytes + sizeof(size));
    return blob;
}
} // namespace

// Programs whose blob cannot hold a library, whose entry point is missing or whose thread groups are too
// large are refused with a message; the thread count is taken in 64 bits, so a wrapped product is refused.
TEST_F(MetalDeviceTest, ComputeProgramsAreRefusedWithTheirReasons)
{
    GfxDeviceMetal& device = Device();
    // Eleven bytes are one short of the 12-byte size at a blob's end. 32 * 32 * 1 = 1024 is over
    // the limit of 512. 65536 * 65536 is 4294967296, which would become 0 in 32 bits and slip
    // under the limit.
    const struct
    {
        std::vector<uint8_t> blob;
        const char* message;
    } cases[] = {
        {std::vector<uint8_t>(11, 0), "Metal: Failed to create compute library\n"},
        {ComputeBlob("kernel void other() {}\n", 8, 8, 1), "Metal: Failed to get shader entry point\n"},
        {ComputeBlob(kKernelSource, 32, 32, 1), "Metal: Compute shader has 1024 threads in a threadgroup which is "
                                                "more than the supported max of 512 in this device\n"},
        {ComputeBlob(kKernelSource, 65536, 65536, 1), "Metal: Compute shader has 4294967296 threads in a "
                                                      "threadgroup which is more than the supported max of 512 in "
                                                      "this device\n"},
    };
    for (const auto& c : cases)
    {
        // A new capture per case, so each message is compared alone.
        ConsoleCapture console;
        ComputeProgramHandle program = device.CreateComputeProgram(c.blob.data(), c.blob.size());
        EXPECT_FALSE(program.IsValid());
        EXPECT_EQ(c.message, console.Get());
    }
    // An empty blob has no size to read at its end and must give an invalid handle as well.
    EXPECT_FALSE(device.CreateComputeProgram(nullptr, 0).IsValid());
}

// Each dispatch runs on the encoder its begin opened and ends it; the next needs a new begin.
TEST_F(MetalDeviceTest, DispatchesEndTheirComputeEncoder)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const std::vector<uint8_t> blob = ComputeBlob(kKernelSource, 8, 4, 2);
    ComputeProgramHandle program = device.CreateComputeProgram(blob.data(), blob.size());
    ASSERT_TRUE(program.IsValid());
    Layer().ClearCommandLog();
    device.BeginComputePass(program);
    device.DispatchComputeProgram(program, 3, 2, 1);
    // The dispatch leaves no encoder in the holder, so the second one below finds none and adds no
    // line: both counts stay at 1.
    EXPECT_EQ(nullptr, device.GetCommandHolder().computeEncoder);
    device.DispatchComputeProgram(program, 3, 2, 1);
    const std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1, CountLogLines(log, "setComputePipelineState"));
    // The first three numbers are the groups asked for, the last three the thread-group size taken
    // from the blob's end.
    EXPECT_EQ(1, CountLogLines(log, "dispatchThreadgroups 3 2 1 8 4 2"));
    device.FinishRendering();
    device.DestroyComputeProgram(program);
    // Destroying also resets the caller's handle.
    EXPECT_FALSE(program.IsValid());
}

// An index holds a texture or a buffer, not both: the buffer set at index 2 pushes out the texture
// that was there.
TEST_F(MetalDeviceTest, RandomWriteTargetsKeepOneKindPerIndex)
{
    GfxDeviceMetal& device = Device();
    EXPECT_FALSE(device.HasRandomWriteTargets());
    {
        // 8 and -1 lie just outside the range 0 to 7; both are logged and neither is stored.
        LogCapture log;
        device.SetRandomWriteTargetTexture(8, 5);
        device.SetRandomWriteTargetBuffer(-1, 5);
        EXPECT_EQ(2, log.Count("Random write target index out of bounds"));
    }
    EXPECT_FALSE(device.HasRandomWriteTargets());
    device.SetRandomWriteTargetTexture(7, 5);
    EXPECT_EQ(7, device.GetRandomWriteHighestIndex());
    device.SetRandomWriteTargetTexture(2, 6);
    device.SetRandomWriteTargetBuffer(2, 9);
    EXPECT_EQ(0u, device.GetRandomWriteTexture(2));
    EXPECT_EQ(9u, device.GetRandomWriteBuffer(2));
    EXPECT_EQ(5u, device.GetRandomWriteTexture(7));
    // Filling the lower index 2 does not bring the highest index down from 7.
    EXPECT_EQ(7, device.GetRandomWriteHighestIndex());
    EXPECT_TRUE(device.HasRandomWriteTargets());
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasRandomWriteTargets());
    // With no target set the highest index is -1, since 0 is a valid index.
    EXPECT_EQ(-1, device.GetRandomWriteHighestIndex());
}

// With native support the encoder gets the argument buffer itself; without it the three counts are
// read out of the buffer and passed as an ordinary dispatch.
TEST_F(MetalDeviceTest, IndirectDispatchesTakeTheirGroupCountsFromTheBuffer)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const std::vector<uint8_t> blob = ComputeBlob(kKernelSource, 4, 4, 1);
    ComputeProgramHandle program = device.CreateComputeProgram(blob.data(), blob.size());
    GfxBufferDesc desc;
    // Three 32-bit group counts take 12 bytes.
    desc.size = 12;
    desc.target = kGfxBufferTargetCompute;
    desc.computeId = 31;
    GfxBuffer* arguments = device.CreateBuffer(desc, nullptr);
    const uint32_t counts[3] = {5, 6, 7};
    device.SetComputeBufferData(31, counts, sizeof(counts), 0);
    for (bool native : {true, false})
    {
        // The capability changes after the device and program exist, so it has to be consulted for
        // each pass or dispatch and not remembered from creation.
        GetGraphicsCaps().metal.hasNativeIndirect = native;
        Layer().ClearCommandLog();
        device.BeginComputePass(program);
        device.DispatchComputeProgramIndirect(program, 31, 0);
        EXPECT_EQ(nullptr, device.GetCommandHolder().computeEncoder);
        const std::vector<std::string> log = Layer().CommandLog();
        EXPECT_EQ(native ? 1 : 0, CountLogLines(log, "dispatchThreadgroupsWithIndirectBuffer Compute_31"));
        EXPECT_EQ(native ? 0 : 1, CountLogLines(log, "dispatchThreadgroups 5 6 7 4 4 1"));
    }
    device.FinishRendering();
    device.DeleteBuffer(arguments);
    device.DestroyComputeProgram(program);
}

// Constants go into the ring and are bound at their index; a buffer a dispatch writes makes a read of it
// submit the recording command buffer and wait for it.
TEST_F(MetalDeviceTest, ComputeConstantsAndWrittenBuffersBindAndReadsWaitForTheDispatch)
{
    GfxDeviceMetal& device = Device();
    device.BeginFrame();
    const std::vector<uint8_t> blob = ComputeBlob(kKernelSource, 8, 8, 1);
    ComputeProgramHandle program = device.CreateComputeProgram(blob.data(), blob.size());
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetCompute;
    desc.computeId = 71;
    GfxBuffer* output = device.CreateBuffer(desc, nullptr);

    Layer().ClearCommandLog();
    device.BeginComputePass(program);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t sizes[2] = {16, 16};
    const uint32_t offsets[2] = {0, 16};
    // The first block, bytes 0 to 15, has bind point -1 and is not bound; the second, bytes 16 to
    // 31 with the values 5 to 8, goes to index 2. Hence one scratch buffer line in the log.
    const int bindPoints[2] = {-1, 2};
    device.UpdateComputeConstantBuffers(2, nullptr, 3, reinterpret_cast<const uint8_t*>(constants), sizes, offsets,
                                        bindPoints);
    ComputeShaderKernel kernel;
    kernel.randomWriteTargets.push_back(ComputeShaderResource{0, 1});
    // The bindings are sized from the lists, so this comes after the target is added and before
    // slot 0 takes the compute id.
    kernel.ResizeBindings();
    kernel.bindings.randomWriteTargets[0] = 71;
    device.UpdateComputeResources(kernel);
    std::vector<std::string> log = Layer().CommandLog();
    EXPECT_EQ(1, CountLogLines(log, "setBuffer ScratchBuffer0_"));
    EXPECT_EQ(1, CountLogLines(log, "setBuffer Compute_71"));
    device.DispatchComputeProgram(program, 1, 1, 1);
    BufferMetal* buffer = device.FindComputeBuffer(71);
    ASSERT_NE(nullptr, buffer->GetWriter(false));
    // The writer noted on the buffer is the command buffer still being recorded, not yet
    // committed.
    mtl::CommandBuffer* recording = device.GetCommandHolder().commandBuffer;
    EXPECT_EQ(recording, buffer->GetWriter(false));

    const uint64_t committed = Layer().CommittedCount();
    uint8_t out[4];
    device.GetComputeBufferData(71, out, 4, 0);
    // Reading commits that command buffer, clears the writer once the wait is over, and leaves a
    // fresh command buffer so the frame can go on.
    EXPECT_GT(Layer().CommittedCount(), committed);
    EXPECT_EQ(nullptr, buffer->GetWriter(false));
    EXPECT_NE(nullptr, device.GetCommandHolder().commandBuffer);
    device.FinishRendering();
    device.DeleteBuffer(output);
    device.DestroyComputeProgram(program);
}
