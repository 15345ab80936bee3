#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/Testing/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantRingMetal.h"
#include "Runtime/GfxDevice/metal/DynamicVBOMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

// A pool on a layer device of its own, with the frame numbers and the clock in the case's hands.
class MetalScratchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Live = mtl::Object::LiveObjectCount();
        mtl::DeviceSettings settings;
        settings.clock = mtl::kGpuClockManual;
        device = new mtl::Device(settings);
        ResetMetalFrames(0, -1);
        s_Now = 100.0;
    }
    void TearDown() override
    {
        device->release();
        ResetMetalFrames(0, -1);
        EXPECT_EQ(m_Live, mtl::Object::LiveObjectCount());
    }
    MetalScratchBuffer* NewPool(uint32_t chunkSize, uint32_t maxQueued = 16, uint32_t minKept = 4)
    {
        MetalScratchBuffer* pool = new MetalScratchBuffer(device, 0, chunkSize, maxQueued, minKept);
        pool->SetClock(&TestClock);
        return pool;
    }
    // Takes whole chunks: each request is a chunk's size.
    static void TakeChunks(MetalScratchBuffer& pool, uint32_t chunkSize, int count)
    {
        for (int i = 0; i < count; ++i)
            pool.Allocate(chunkSize, nullptr, 0);
    }

    mtl::Device* device = nullptr;

private:
    long m_Live = 0;
};
} // namespace

TEST_F(MetalScratchTest, AllocationsShareAChunkWithinAFrameAndNeverReuseOneInFlight)
{
    MetalScratchBuffer* pool = NewPool(0x400000);
    MetalScratchAllocation first, second;
    pool->Allocate(100, &first, 64);
    pool->Allocate(100, &second, 64);
    EXPECT_EQ(0u, first.offset);
    EXPECT_EQ(128u, second.offset);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ("ScratchBuffer0_0", first.buffer->label());
    EXPECT_EQ(0x400000u, first.buffer->length());

    // A request above the chunk size gets a chunk of its own, the next power of two.
    MetalScratchAllocation big;
    pool->Allocate(5000000, &big, 0);
    EXPECT_EQ(8388608u, big.buffer->length());
    EXPECT_EQ("ScratchBuffer0_1", big.buffer->label());

    // The next frame takes another chunk: the GPU may still read the last one.
    AdvanceMetalFrameCounter();
    MetalScratchAllocation next;
    pool->Allocate(100, &next, 64);
    EXPECT_NE(big.buffer, next.buffer);
    EXPECT_NE(first.buffer, next.buffer);
    EXPECT_EQ(0u, next.offset);
    EXPECT_EQ(1u, next.frame);
    delete pool;
}

TEST_F(MetalScratchTest, AFullQueueRenewsTheOldestChunkAndATooSmallOneGrows)
{
    const uint32_t kChunk = 1024;
    MetalScratchBuffer* pool = NewPool(kChunk);
    // Sixteen chunks: fifteen queued and the current one.
    TakeChunks(*pool, kChunk, 16);
    ASSERT_EQ(15u, pool->GetQueuedCount());
    // By label: a new buffer may well be made at the address the released one had.
    const std::string oldest = pool->GetQueuedChunk(0)->buffer->label();
    const MetalScratchChunk* oldestChunk = pool->GetQueuedChunk(0);
    // With the current one queued there are sixteen and none has completed: the oldest leaves the queue
    // with a new buffer.
    TakeChunks(*pool, kChunk, 1);
    EXPECT_EQ(15u, pool->GetQueuedCount());
    EXPECT_EQ(oldestChunk, pool->GetCurrentChunk());
    EXPECT_EQ("ScratchBuffer0_0", oldest);
    EXPECT_EQ("ScratchBuffer0_16", pool->GetCurrentChunk()->buffer->label());
    delete pool;

    // A completed chunk at the front that is too small for the request is given a buffer of its size.
    pool = NewPool(kChunk);
    TakeChunks(*pool, kChunk, 2);
    AdvanceMetalFrameCounter();
    SetMetalLastCompletedFrame(1);
    const MetalScratchChunk* front = pool->GetQueuedChunk(0);
    MetalScratchAllocation large;
    pool->Allocate(3000, &large, 0);
    EXPECT_EQ(front, pool->GetCurrentChunk());
    EXPECT_EQ(4096u, large.buffer->length());
    EXPECT_EQ(1u, pool->GetQueuedCount());
    delete pool;
}

TEST_F(MetalScratchTest, StatisticsSetTheTargetAndEverySixtiethFrameTrimsIdleChunks)
{
    const uint32_t kChunk = 256;
    MetalScratchBuffer* pool = NewPool(kChunk);
    // Ten frames taking two chunks each, nothing completed: the queue fills to its maximum.
    for (int frame = 0; frame < 10; ++frame)
    {
        TakeChunks(*pool, kChunk, 2);
        pool->OnFrame();
        AdvanceMetalFrameCounter();
    }
    EXPECT_EQ(6u, pool->GetTargetCount());
    EXPECT_EQ(15u, pool->GetQueuedCount());

    // Everything completes; the sixtieth call frees (15 - 1) / 3 = 4 idle chunks.
    SetMetalLastCompletedFrame(1000);
    for (int call = 10; call < 59; ++call)
    {
        pool->OnFrame();
        AdvanceMetalFrameCounter();
    }
    EXPECT_EQ(15u, pool->GetQueuedCount());
    pool->OnFrame();
    EXPECT_EQ(11u, pool->GetQueuedCount());
    // A call in the same frame counts for nothing.
    pool->OnFrame();
    for (int call = 0; call < 60; ++call)
    {
        AdvanceMetalFrameCounter();
        pool->OnFrame();
    }
    EXPECT_EQ(8u, pool->GetQueuedCount());
    for (int round = 0; round < 4; ++round)
        for (int call = 0; call < 60; ++call)
        {
            AdvanceMetalFrameCounter();
            pool->OnFrame();
        }
    // Never below the target count.
    EXPECT_EQ(6u, pool->GetQueuedCount());

    // Ten seconds later the window starts over: one frame of one take sets the target to 3.
    s_Now += 10.0;
    AdvanceMetalFrameCounter();
    TakeChunks(*pool, kChunk, 1);
    pool->OnFrame();
    EXPECT_EQ(3u, pool->GetTargetCount());
    delete pool;
}

TEST_F(MetalScratchTest, RetiredChunksAreFreedOnEveryTenthFrameOnceCompleted)
{
    MetalChunkQueue retired;
    for (int i = 0; i < 3; ++i)
    {
        MetalScratchBuffer* pool = NewPool(512);
        pool->Allocate(16, nullptr, 0);
        pool->Reset(retired); // its chunk is in flight: it moves to the retired queue
        delete pool;
        AdvanceMetalFrameCounter();
    }
    ASSERT_EQ(3u, retired.size());
    SetMetalLastCompletedFrame(1); // frames 0 done, 1 and 2 not
    ResetMetalFrames(11, 1);
    ReleaseRetiredChunks(retired, false);
    EXPECT_EQ(3u, retired.size());
    ResetMetalFrames(20, 1);
    ReleaseRetiredChunks(retired, false);
    EXPECT_EQ(2u, retired.size());
    ReleaseRetiredChunks(retired, true);
    EXPECT_TRUE(retired.empty());
}

// Small requests on the device pool are bumped through ranges each thread reserves: allocations of two
// threads at once never overlap, and within a thread they stay in request order.
TEST_F(MetalScratchTest, ThreadsAllocatingTogetherGetDisjointMemoryThread)
{
    MetalScratchBuffer* pool = NewPool(0x400000);
    const int kCount = 2000;
    struct Block
    {
        uint8_t* memory;
        MetalScratchAllocation allocation;
    };
    std::vector<Block> blocks[2];
    auto work = [&](int thread)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Block block;
            block.memory = pool->Allocate(100, &block.allocation, 16);
            ASSERT_NE(nullptr, block.memory);
            std::memset(block.memory, 1 + thread, 100);
            blocks[thread].push_back(block);
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    for (int thread = 0; thread < 2; ++thread)
    {
        for (size_t i = 0; i < blocks[thread].size(); ++i)
        {
            const Block& block = blocks[thread][i];
            EXPECT_EQ(block.allocation.contents + block.allocation.offset, block.memory);
            EXPECT_EQ(0u, block.allocation.offset % 16);
            for (int b = 0; b < 100; ++b)
                ASSERT_EQ(1 + thread, block.memory[b]) << "block " << i << " of thread " << thread;
            if (i > 0 && blocks[thread][i - 1].allocation.buffer == block.allocation.buffer)
            {
                EXPECT_GE(block.allocation.offset, blocks[thread][i - 1].allocation.offset + 100);
            }
        }
    }
    // A new frame never bumps on through last frame's range.
    MetalScratchAllocation before, after;
    pool->Allocate(100, &before, 16);
    AdvanceMetalFrameCounter();
    pool->Allocate(100, &after, 16);
    EXPECT_NE(before.buffer, after.buffer);
    EXPECT_EQ(0u, after.offset);
    delete pool;
}

namespace
{
struct Binding
{
    int stage;
    mtl::Buffer* buffer;
    uint32_t offset;
    int slot;
};

void RecordBinding(void* userData, int stage, mtl::Buffer* buffer, uint32_t offset, int slot)
{
    static_cast<std::vector<Binding>*>(userData)->push_back({stage, buffer, offset, slot});
}
} // namespace

TEST_F(MetalScratchTest, TheConstantRingReservesSlotsWritesCopiesAndRestoresBlocks)
{
    MetalScratchBuffer* pool = NewPool(0x400000);
    MetalConstantRing ring;
    ring.SetScratchBuffer(pool);
    ring.Begin();
    EXPECT_EQ(0x40000u, ring.GetBlockSize());
    EXPECT_EQ(0u, ring.GetBaseOffset());

    // One draw: a vertex buffer of 100 bytes in slot 0 and a fragment buffer of 16 in slot 3.
    ring.NextBlock();
    ring.AddSlot(1, 100, 0);
    ring.AddSlot(2, 16, 3);
    ring.FinishBlock();
    EXPECT_EQ(0, ring.GetSlotOffset(1, 0));
    EXPECT_EQ(128, ring.GetSlotOffset(2, 3));
    EXPECT_EQ(192u, ring.GetPendingSize());
    const float value = 2.5f;
    std::memcpy(ring.GetSlotData(2, 3), &value, 4);
    std::vector<Binding> bindings;
    ring.BindSlot(2, 3, &RecordBinding, &bindings);
    ASSERT_EQ(1u, bindings.size());
    EXPECT_EQ(128u, bindings[0].offset);
    EXPECT_EQ(3, bindings[0].slot);
    EXPECT_EQ(ring.GetBuffer(), bindings[0].buffer);

    // Copied forward: the next draw starts from the same values, the previous block stays as it was.
    ring.CopyBlockForward();
    EXPECT_EQ(192u, ring.GetWritePosition());
    float copied = 0;
    std::memcpy(&copied, ring.GetSlotData(2, 3), 4);
    EXPECT_EQ(2.5f, copied);
    const float changed = 7.0f;
    std::memcpy(ring.GetSlotData(2, 3), &changed, 4);
    std::memcpy(&copied, ring.GetCpuBase() + 128, 4);
    EXPECT_EQ(2.5f, copied);

    // A foreign draw between save and restore leaves the table and values of the saved block.
    ring.SaveBlock();
    ring.NextBlock();
    ring.AddSlot(1, 64, 5);
    ring.FinishBlock();
    EXPECT_EQ(0u, ring.GetPendingSize() % 64);
    ring.RestoreBlock();
    EXPECT_EQ(128, ring.GetSlotOffset(2, 3));
    EXPECT_EQ(192u, ring.GetPendingSize());
    EXPECT_EQ(192u + 192u + 64u, ring.GetWritePosition());
    std::memcpy(&copied, ring.GetSlotData(2, 3), 4);
    EXPECT_EQ(7.0f, copied);

    // A block that does not fit the 256 KiB unit starts a new one at position 0.
    ring.NextBlock();
    ring.AddSlot(1, 0x40000 - 64, 0);
    ring.FinishBlock();
    EXPECT_EQ(0u, ring.GetWritePosition());
    EXPECT_EQ(0x40000u, ring.GetBlockSize());
    // Larger blocks come in whole units.
    ring.NextBlock();
    ring.AddSlot(1, 0x40000 + 1, 0);
    ring.FinishBlock();
    EXPECT_EQ(0x80000u, ring.GetBlockSize());
    ring.Shutdown();
    delete pool;
}

namespace
{
// Keeps the ranges the dynamic VBO draws with.
class DrawRecordingMetalDevice : public GfxDeviceMetal
{
public:
    using GfxDeviceMetal::GfxDeviceMetal;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*, uint32_t) override
    {
        indexed = indexBuffer != nullptr;
        vertexOffset = streamCount > 0 ? static_cast<BufferMetal*>(streams[0].buffer)->GetOffset() : 0;
        drawn.assign(ranges, ranges + rangeCount);
    }
    bool indexed = false;
    uint32_t vertexOffset = 0;
    std::vector<DrawBuffersRange> drawn;
};
} // namespace

TEST_F(MetalScratchTest, DynamicChunksDrawWithRangesRebasedToTheirAllocation)
{
    const bool ownMap = !TextureIdMap::IsCreated();
    if (ownMap)
        TextureIdMap::Create();
    {
        DrawRecordingMetalDevice gfx(device, nullptr);
        MetalDynamicVBO* vbo = static_cast<MetalDynamicVBO*>(gfx.CreateDynamicVBO());
        // A new frame's chunk, of which something else took the first 48 bytes.
        AdvanceMetalFrameCounter();
        gfx.GetScratchBuffer().Allocate(48, nullptr, 0);

        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo->BeginChunk(24, 4, 6, kPrimitiveTriangles, &handle));
        vbo->EndChunk(handle, 4, 6);
        const DynamicVBODrawRange range = {24, 0, 4, 0, 6};
        vbo->SubmitChunk(handle, 1, 1, nullptr, &range, 1);
        ASSERT_EQ(1u, gfx.drawn.size());
        EXPECT_TRUE(gfx.indexed);
        EXPECT_EQ(48u, gfx.vertexOffset);
        EXPECT_EQ(2u, gfx.drawn[0].baseVertex);
        EXPECT_EQ(144u, gfx.drawn[0].firstIndexByte);
        // Handle ids run on across buffers: the record array reaches the handle's.
        EXPECT_EQ(size_t(handle.id) + 1, vbo->GetRecordCount(2));
        EXPECT_EQ(2u, vbo->GetAllocationCount());
        EXPECT_EQ(4u * 24u + 12u, vbo->GetAllocatedBytes());

        // Without indices the first vertex moves instead.
        DynamicVBOChunkHandle plain;
        ASSERT_TRUE(vbo->BeginChunk(24, 3, 0, kPrimitiveTriangles, &plain));
        vbo->EndChunk(plain, 3, 0);
        vbo->SubmitChunk(plain, 1, 1, nullptr, nullptr, 0);
        EXPECT_FALSE(gfx.indexed);
        EXPECT_EQ(7u, gfx.drawn[0].firstVertex); // 168 / 24

        // The next frame gives back the records' buffers.
        vbo->StartFrame(0);
        EXPECT_EQ(0u, vbo->GetRecordCount(2));
        PLIMO_DELETE(vbo, kMemGfxDevice);
    }
    if (ownMap)
        TextureIdMap::Destroy();
}
