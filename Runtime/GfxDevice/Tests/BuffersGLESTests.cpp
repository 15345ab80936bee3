/*
 * Tests GL buffers from the bottom layer up: raw buffer objects, pooled data buffers, the constant
 * buffer set and the engine's buffer class. Most cases take a buffer from the process-wide pool,
 * mark it used, release it and end pool frames, then look at whether it is pending, free or
 * destroyed. A recorder notes the GL calls, so a test can check which calls were made and in what
 * order as well as the resulting contents. In these tests a new pool starts at frame 4, and the
 * frame numbers expected below count from there.
 */
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;
// The arguments of one recorded call. Enums, names, sizes and pointers alike are held as doubles,
// hence the casts where a name or an address is expected.
typedef std::vector<double> Args;

// The pool is the process's: each case starts with a new one and destroys it before its context goes.
class BuffersOnMesa : public CallLayerFixture
{
protected:
    void SetUp() override
    {
        CallLayerFixture::SetUp();
        // A fatal assertion in the base class ends only that function, so without this check the
        // set-up would go on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The expected sizes in these tests are worked out for a 64-byte minimum, so another value
        // ends the test here.
        ASSERT_EQ(GetGraphicsCaps().gles.minBufferSize, 64);
        pool = &GetDataBufferPool();
    }
    void TearDown() override
    {
        DestroyDataBufferPool();
        CallLayerFixture::TearDown();
    }

    // The buffer's contents as GL holds them.
    std::vector<uint8_t> ReadBack(const DataBufferGLES& buffer, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        // Maps by GL name instead of through the buffer's own Map, so reading back does not touch
        // the buffer's record of CPU writes. GL finishes earlier commands that write the buffer
        // before it hands out the mapping.
        const void* data = MapBufferRange(*layer, buffer.GetName(), kBufferSlotCopyWrite, 0, size, GL_MAP_READ_BIT);
        if (data != nullptr)
            std::memcpy(bytes.data(), data, size);
        UnmapBuffer(*layer, buffer.GetName(), kBufferSlotCopyWrite);
        return bytes;
    }

    // Borrowed from the process; it no longer points at a pool once TearDown has destroyed it.
    DataBufferPoolGLES* pool = nullptr;
};

// Cases on this fixture run at OpenGL ES 3.1, the level that brings the shader storage buffers and
// compute shaders they depend on.
class BuffersOnLevel3 : public BuffersOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Level3, BuffersOnLevel3, testing::Values(kContextLevelES31));

GLenum s_WaitAnswer = GL_TIMEOUT_EXPIRED;
// How many more waits report a signalled fence before s_WaitAnswer is returned. The state is
// global because a GL entry point is a plain function that can carry none, so a test must set it
// before use.
int s_SignalsLeft = 0;
GLenum GL_APIENTRY FakeClientWaitSync(GLsync, GLbitfield, GLuint64)
{
    if (s_SignalsLeft == 0)
        return s_WaitAnswer;
    --s_SignalsLeft;
    return GL_ALREADY_SIGNALED;
}
} // namespace

// A free buffer is reused up to 1.5 times the size asked for, never under the 64-byte minimum; compute
// buffers only at their exact size. The smallest fitting buffer is taken.
TEST_F(BuffersOnMesa, PoolReusesBuffersWithinTheSizeLimits)
{
    struct Case
    {
        int usage;
        size_t freeSize;
        size_t request;
        bool reused;
    };
    // For a request of 100 the limit is 150, so 150 is reused and 151 is not, while 99 is too
    // small. Usage 9 accepts the exact size only. For a request of 10 the limit is the minimum of
    // 64 itself, not 1.5 times that, so 65 is refused; for 65 it is 97.5, so 96 passes.
    const Case cases[] = {
        {1, 150, 100, true},  {1, 151, 100, false}, {1, 99, 100, false}, {9, 100, 100, true},
        {9, 101, 100, false}, {8, 64, 10, true},    {8, 65, 10, false},  {4, 96, 65, true},
    };
    for (const Case& c : cases)
    {
        DataBufferGLES* free = pool->AcquireDataBuffer(c.freeSize, c.usage, false);
        ASSERT_EQ(free->GetSize(), c.freeSize);
        pool->ReleaseDataBuffer(free);
        // A buffer that was never marked used has no GPU work to wait for and goes straight to the
        // free list.
        ASSERT_EQ(pool->GetFreeCount(c.usage), 1u);
        DataBufferGLES* taken = pool->AcquireDataBuffer(c.request, c.usage, false);
        EXPECT_EQ(taken == free, c.reused) << "usage " << c.usage << ": " << c.request << " from " << c.freeSize;
        // A reused buffer keeps its own size.
        EXPECT_EQ(taken->GetSize(), c.reused ? c.freeSize : std::max<size_t>(c.request, c.usage == 9 ? 0 : 64));
        pool->ReleaseDataBuffer(taken);
        // Empties the free lists, so the next case finds just the one buffer it releases itself.
        pool->ClearPool();
    }

    for (DataBufferGLES* small : {pool->AcquireDataBuffer(10, kDataBufferConstant, false),
                                  pool->AcquireDataBuffer(10, kDataBufferCompute, false)})
    {
        EXPECT_EQ(small->GetSize(), small->GetUsage() == kDataBufferCompute ? 10u : 64u);
        pool->ReleaseDataBuffer(small);
    }

    DataBufferGLES* larger = pool->AcquireDataBuffer(140, 1, false);
    DataBufferGLES* smaller = pool->AcquireDataBuffer(120, 1, false);
    // Both sizes fit a request of 100. The larger one is released first, so a pool that took the
    // first fitting buffer in release order would fail here.
    pool->ReleaseDataBuffer(larger);
    pool->ReleaseDataBuffer(smaller);
    EXPECT_EQ(pool->AcquireDataBuffer(100, 1, false), smaller);
    pool->ReleaseDataBuffer(smaller);
}

// A cleared buffer holds zeros over the size asked for, new or reused.
TEST_F(BuffersOnMesa, ClearedBuffersAreZeroed)
{
    DataBufferGLES* buffer = pool->AcquireDataBuffer(32, kDataBufferCompute, true);
    EXPECT_TRUE(buffer->HasStorage());
    EXPECT_EQ(ReadBack(*buffer, 32), std::vector<uint8_t>(32, 0));
    // Fills the buffer with ones, so that zeros read after it is taken again must come from the
    // second clear and not from the first.
    const std::vector<uint8_t> ones(32, 1);
    buffer->Upload(0, 32, ones.data());
    pool->ReleaseDataBuffer(buffer);
    EXPECT_EQ(pool->AcquireDataBuffer(32, kDataBufferCompute, true), buffer);
    EXPECT_EQ(ReadBack(*buffer, 32), std::vector<uint8_t>(32, 0));
    pool->ReleaseDataBuffer(buffer);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Released while the GPU may still read it, a buffer waits for a fence of its frame or later.
TEST_F(BuffersOnMesa, PendingBuffersWaitForTheFenceOfTheirFrame)
{
    ReplaceSlots([](EntryPointsGLES& gl) { gl.glClientWaitSync = &FakeClientWaitSync; });
    s_WaitAnswer = GL_TIMEOUT_EXPIRED;
    s_SignalsLeft = 0;
    // Ends frames 4, 5 and 6 while the fake reports a timeout for every wait, which leaves three
    // fences outstanding.
    for (int frame = 4; frame < 7; ++frame)
        pool->EndPoolFrame(true);
    ASSERT_EQ(pool->GetCurrentFrame(), 7u);
    ASSERT_EQ(pool->GetFenceCount(), 3u);

    DataBufferGLES* buffer = pool->AcquireDataBuffer(16, kDataBufferVertexDynamic, false);
    // Marked in frame 7, so the buffer has to wait until frame 7 or a later one is known to be
    // complete.
    buffer->MarkUsed();
    // Two signals complete the fences of frames 4 and 5. The one after them times out, so the last
    // completed frame is 5 and the release that follows must leave the buffer pending.
    s_SignalsLeft = 2;
    pool->EndPoolFrame(true);
    ASSERT_EQ(pool->GetLastCompletedFrame(), 5u);
    pool->ReleaseDataBuffer(buffer);
    EXPECT_EQ(pool->GetPendingCount(), 1u);

    s_SignalsLeft = 1;
    pool->EndPoolFrame(true);
    EXPECT_EQ(pool->GetLastCompletedFrame(), 6u);
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    // This signal goes to the fence of frame 7, the buffer's own, and the buffer becomes free.
    s_SignalsLeft = 1;
    pool->EndPoolFrame(true);
    EXPECT_EQ(pool->GetLastCompletedFrame(), 7u);
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferVertexDynamic), 1u);
    // Each signalled fence is deleted; one is appended per frame.
    EXPECT_EQ(recorder->Count("glDeleteSync"), 4);
    // Six frames have ended, 4 to 9, and the fences of 4 to 7 were deleted, which leaves those of
    // 8 and 9.
    EXPECT_EQ(pool->GetFenceCount(), 2u);
}

// Mesa's own fences: once the GPU is done, the next frame frees the buffer.
TEST_F(BuffersOnMesa, MesaFencesReleaseBuffersAfterTheGPUFinishes)
{
    DataBufferGLES* buffer = pool->AcquireDataBuffer(64, kDataBufferVertexStatic, false);
    const std::vector<uint8_t> data(64, 7);
    buffer->Upload(0, 64, data.data());
    buffer->MarkUsed();
    pool->ReleaseDataBuffer(buffer);
    pool->EndPoolFrame(true);
    // The fence of a frame is made as that frame ends, so the following frame end is the first
    // that can find it signalled.
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    layer->GL().glFinish();
    pool->EndPoolFrame(true);
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferVertexStatic), 1u);
    EXPECT_EQ(pool->GetLastCompletedFrame(), 4u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without sync objects the GPU is taken to be four frames behind.
TEST_F(BuffersOnMesa, WithoutSyncObjectsBuffersWaitFourFrames)
{
    DataBufferGLES* buffer = pool->AcquireDataBuffer(16, kDataBufferIndexStream, false);
    buffer->MarkUsed();
    pool->ReleaseDataBuffer(buffer);
    // The buffer was used in frame 4. It is still pending before each of the four frame ends, and
    // the last of them starts frame 8, four frames later.
    for (int frame = 1; frame <= 4; ++frame)
    {
        EXPECT_EQ(pool->GetPendingCount(), 1u) << "after " << frame - 1 << " frames";
        pool->EndPoolFrame(false);
    }
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferIndexStream), 1u);
    EXPECT_EQ(recorder->Count("glFenceSync"), 0);
    EXPECT_EQ(recorder->Count("glClientWaitSync"), 0);
}

// Free buffers are scored every tenth frame: idle frames plus a size term of at most 50; 59 destroys.
TEST_F(BuffersOnMesa, IdleBuffersArePurgedByScoreAtEveryTenthFrame)
{
    DataBufferGLES* small = pool->AcquireDataBuffer(16, kDataBufferVertexDynamic, false);
    DataBufferGLES* large = pool->AcquireDataBuffer(300000, kDataBufferVertexStatic, false);
    // Gives the large buffer a GL object. The small one gets none, which decides the number of
    // deletions expected at the end.
    large->EnsureStorage(large->GetSize());
    small->MarkUsed();
    large->MarkUsed();
    pool->ReleaseDataBuffer(small);
    pool->ReleaseDataBuffer(large);

    struct Check
    {
        uint32_t frame;
        size_t small;
        size_t large;
    };
    // Large: 6 + 50 at frame 10, 16 + 50 at 20 (and 65 at 19, between checks). Small: 56 at 60, 66 at 70.
    const Check checks[] = {{8, 1, 1}, {10, 1, 1}, {19, 1, 1}, {20, 1, 0}, {60, 1, 0}, {70, 0, 0}};
    // The loop can only move the pool forward, so the checks must be listed in rising frame order.
    for (const Check& check : checks)
    {
        while (pool->GetCurrentFrame() < check.frame)
            pool->EndPoolFrame(false);
        EXPECT_EQ(pool->GetFreeCount(kDataBufferVertexDynamic), check.small) << "frame " << check.frame;
        EXPECT_EQ(pool->GetFreeCount(kDataBufferVertexStatic), check.large) << "frame " << check.frame;
    }
    // Both buffers are gone by frame 70, but only the large one had a GL object to delete.
    EXPECT_EQ(recorder->Count("glDeleteBuffers"), 1);
}

// The whole buffer in one glBufferData that carries the data; a part needs the storage first.
TEST_F(BuffersOnMesa, UploadIntoABufferWithoutStorage)
{
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);

    DataBufferGLES* whole = pool->AcquireDataBuffer(64, kDataBufferVertexStatic, false);
    recorder->Clear();
    whole->Upload(0, 64, data.data());
    EXPECT_EQ(recorder->Count("glBufferSubData"), 0);
    // The data's own address among the arguments shows that storage and contents went over in the
    // same call.
    EXPECT_EQ(recorder->Arguments("glBufferData"),
              (std::vector<Args>{{GL_COPY_WRITE_BUFFER, 64, static_cast<double>(reinterpret_cast<uintptr_t>(data.data())),
                                  GL_STATIC_DRAW}}));
    // Filling fresh storage as a whole does not count as a CPU write, so the write frame stays 0;
    // the partial upload below does record its frame.
    EXPECT_EQ(whole->GetWriteFrame(), 0u);
    EXPECT_EQ(ReadBack(*whole, 64), data);

    DataBufferGLES* part = pool->AcquireDataBuffer(64, kDataBufferVertexDynamic, false);
    recorder->Clear();
    part->Upload(16, 8, data.data());
    // The storage is made for all 64 bytes with a null pointer, and the 8 bytes then follow at
    // offset 16.
    EXPECT_EQ(recorder->Arguments("glBufferData"), (std::vector<Args>{{GL_COPY_WRITE_BUFFER, 64, 0, GL_DYNAMIC_DRAW}}));
    EXPECT_EQ(recorder->Count("glBufferSubData"), 1);
    EXPECT_EQ(part->GetWriteFrame(), pool->GetCurrentFrame());
    const std::vector<uint8_t> read = ReadBack(*part, 64);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, read.begin() + 16));
    pool->ReleaseDataBuffer(whole);
    pool->ReleaseDataBuffer(part);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every cached binding that holds a deleted buffer is cleared first, indexed ones included.
TEST_P(BuffersOnLevel3, DeletingABufferUnbindsItEverywhere)
{
    uint32_t name = CreateBufferObject(*layer, kBufferSlotArray, 256, nullptr, GL_DYNAMIC_DRAW);
    uint32_t other = CreateBufferObject(*layer, kBufferSlotArray, 256, nullptr, GL_DYNAMIC_DRAW);
    layer->BindBuffer(kBufferSlotArray, name);
    layer->BindUniformBuffer(3, name);
    // A different buffer on a neighbouring index, to show that deletion clears the bindings of the
    // deleted name and leaves others alone.
    layer->BindUniformBuffer(4, other);
    layer->BindStorageBuffer(1, name);
    recorder->Clear();
    DeleteBufferObject(*layer, name);

    // GL may hand out a deleted name again. If the cached bindings still held it, binding the new
    // buffer could be skipped as already done, so they are cleared before the deletion.
    EXPECT_EQ(recorder->Calls(), (Calls{"glBindBuffer", "glBindBufferBase", "glBindBufferBase", "glDeleteBuffers"}));
    EXPECT_EQ(recorder->Arguments("glBindBuffer"), (std::vector<Args>{{GL_ARRAY_BUFFER, 0}}));
    EXPECT_EQ(recorder->Arguments("glBindBufferBase"),
              (std::vector<Args>{{GL_UNIFORM_BUFFER, 3, 0}, {GL_SHADER_STORAGE_BUFFER, 1, 0}}));
    EXPECT_EQ(name, kInvalidNameGLES);
    EXPECT_EQ(layer->GetBoundUniformBuffer(4), other);
    GLint bound = -1;
    // Asks GL itself, since the cached value alone would not show that the binding really changed.
    layer->GL().glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(bound, 0);

    recorder->Clear();
    uint32_t zero = 0;
    // The first deletion set the variable to the invalid name. Deleting that, or 0, makes no GL
    // call, so a caller may delete the same variable twice.
    DeleteBufferObject(*layer, name);
    DeleteBufferObject(*layer, zero);
    EXPECT_EQ(recorder->Calls(), Calls());
    DeleteBufferObject(*layer, other);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BuffersOnMesa, InvalidUsageIsReportedAndDrawsDynamically)
{
    fstest::ConsoleCapture console;
    // The capture above must exist before this constructor runs, as the error is reported during
    // construction.
    DataBufferGLES invalid(*pool, 16, 11);
    EXPECT_EQ(invalid.GetUsageHint(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    EXPECT_EQ(console.Get(), std::vector<std::string>{"ERROR: Invalid DataBufferGLES usage: 11"});

    DataBufferGLES valid(*pool, 16, kDataBufferVertexCopy);
    EXPECT_EQ(valid.GetUsageHint(), static_cast<uint32_t>(GL_STATIC_COPY));
    EXPECT_EQ(console.Get().size(), 1u);

    // The pool keeps no list for such a buffer: released, it is destroyed.
    DataBufferGLES* pooled = pool->AcquireDataBuffer(16, 11, false);
    pool->ReleaseDataBuffer(pooled);
    EXPECT_EQ(pool->GetPendingCount(), 0u);
}

// One buffer per name and size; values are compared before they dirty it, only dirty buffers are
// uploaded, and a buffer the GPU may still read is swapped for another.
TEST_P(BuffersOnLevel3, ConstantBufferSetUploadsOnlyWhatChanged)
{
    ConstantBufferSetGLES set;
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(set.FindOrCreateConstantBuffer(5, 16, values), 0);
    // The same name with another size is a second buffer. Without initial data it starts zeroed,
    // which the last of its 32 bytes shows below.
    EXPECT_EQ(set.FindOrCreateConstantBuffer(5, 32, nullptr), 1);
    EXPECT_EQ(set.FindConstantBuffer(5, 16), 0);
    EXPECT_EQ(set.FindConstantBuffer(5, 48), -1);
    EXPECT_EQ(set.GetData(1)[31], 0);

    EXPECT_EQ(set.SetConstantBufferBinding(5, 2, 16), 0);
    // With -1 the call only looks up the index: the binding set just before stays 2.
    EXPECT_EQ(set.SetConstantBufferBinding(5, -1, 16), 0);
    EXPECT_EQ(set.GetBinding(0), 2);
    EXPECT_EQ(set.SetConstantBufferBinding(6, 1, 16), -1);

    recorder->Clear();
    set.UploadAndBindConstantBuffers(*layer);
    EXPECT_FALSE(set.IsDirty(0));
    EXPECT_FALSE(set.IsDirty(1));
    const uint32_t first = set.GetBuffer(0)->GetName();
    EXPECT_EQ(recorder->Arguments("glBindBufferBase"),
              (std::vector<Args>{{GL_UNIFORM_BUFFER, 2, static_cast<double>(first)}}));
    // Both buffers are new and therefore dirty, so both are uploaded, though only the first has a
    // binding and is bound.
    EXPECT_EQ(recorder->Count("glBufferSubData"), 2);

    // Nothing changed: no upload, and the binding is already there.
    recorder->Clear();
    set.UploadAndBindConstantBuffers(*layer);
    EXPECT_EQ(recorder->Calls(), Calls());

    struct Write
    {
        int offset;
        float value;
        bool dirties;
    };
    // Offset 4 already holds 2.0, so writing it again changes nothing, while 5.0 does. Four bytes
    // at offset 14 would end at 18, past the 16-byte buffer, and offset -4 starts before it; both
    // writes are ignored. The upload at the top of the loop clears the flag between cases.
    const Write writes[] = {{4, 2.0f, false}, {4, 5.0f, true}, {14, 1.0f, false}, {-4, 1.0f, false}};
    for (const Write& write : writes)
    {
        set.UploadAndBindConstantBuffers(*layer);
        set.SetConstantBufferData(0, write.offset, &write.value, 4);
        EXPECT_EQ(set.IsDirty(0), write.dirties) << "offset " << write.offset;
    }
    const double pair[2] = {1.0, 2.0};
    set.SetConstantBufferData(1, 8, pair, 16);
    EXPECT_TRUE(set.IsDirty(1));
    // No buffer has index 7, and the write is ignored.
    set.SetConstantBufferData(7, 0, pair, 16);

    // In flight: the next upload goes to another buffer, the old one waits in the pool.
    set.UploadAndBindConstantBuffers(*layer);
    DataBufferGLES* used = set.GetBuffer(0);
    // The buffer is clean at this point, so being marked used has no effect until the next change
    // calls for an upload.
    used->MarkUsed();
    const float changed = 9.0f;
    set.SetConstantBufferData(0, 0, &changed, 4);
    recorder->Clear();
    set.UploadAndBindConstantBuffers(*layer);
    EXPECT_NE(set.GetBuffer(0), used);
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    EXPECT_EQ(recorder->Arguments("glBindBufferBase"),
              (std::vector<Args>{{GL_UNIFORM_BUFFER, 2, static_cast<double>(set.GetBuffer(0)->GetName())}}));
    // The replacement must receive the whole block, not just the changed value: 9 is new, 5 comes
    // from the earlier write and 4 from the initial data. The set's own copy of the values
    // supplies them.
    const std::vector<uint8_t> bytes = ReadBack(*set.GetBuffer(0), 16);
    float read[4];
    std::memcpy(read, bytes.data(), sizeof(read));
    EXPECT_EQ(read[0], 9.0f);
    EXPECT_EQ(read[1], 5.0f);
    EXPECT_EQ(read[3], 4.0f);

    set.ResetConstantBufferBindings();
    EXPECT_EQ(set.GetBinding(0), -1);
    set.ClearConstantBuffers();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.FindConstantBuffer(5, 16), -1);
    // These are the two buffers the set still held. The one swapped out earlier is not counted, as
    // no frame has ended and it is still pending.
    EXPECT_EQ(pool->GetFreeCount(kDataBufferConstant), 2u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BuffersOnMesa, EngineBuffersPickTheirDataUsageByTargetAndMode)
{
    struct Case
    {
        GfxBufferTarget target;
        GfxBufferUsage usage;
        int dataUsage;
    };
    // The mode selects among the static, dynamic and stream usages for index buffers. The constant
    // row asks for dynamic and still gets the static vertex usage, and compute has a usage of its
    // own.
    const Case cases[] = {
        {kGfxBufferTargetVertex, kGfxBufferUsageStatic, kDataBufferVertexStatic},
        {kGfxBufferTargetVertex, kGfxBufferUsageStream, kDataBufferVertexStream},
        {kGfxBufferTargetIndex, kGfxBufferUsageStatic, kDataBufferIndexStatic},
        {kGfxBufferTargetIndex, kGfxBufferUsageDynamic, kDataBufferIndexDynamic},
        {kGfxBufferTargetIndex, kGfxBufferUsageStream, kDataBufferIndexStream},
        {kGfxBufferTargetConstant, kGfxBufferUsageDynamic, kDataBufferVertexStatic},
        {kGfxBufferTargetCompute, kGfxBufferUsageStatic, kDataBufferCompute},
    };
    for (const Case& c : cases)
    {
        GfxBufferDesc desc;
        desc.target = c.target;
        desc.usage = c.usage;
        desc.size = 48;
        EXPECT_EQ(GetDataBufferUsage(desc), c.dataUsage) << "target " << c.target << ", mode " << c.usage;
    }
}

// Initial data goes to GL in one glBufferData; the data buffer returns to the pool with the buffer.
TEST_F(BuffersOnMesa, EngineBuffersUploadInitialDataAndReturnTheirStorage)
{
    std::vector<uint8_t> data(100, 3);
    GfxBufferDesc desc;
    desc.target = kGfxBufferTargetVertex;
    desc.size = data.size();
    recorder->Clear();
    {
        BufferGLES buffer(desc, data.data());
        ASSERT_NE(buffer.GetDataBuffer(), nullptr);
        EXPECT_EQ(recorder->Count("glBufferData"), 1);
        EXPECT_EQ(recorder->Count("glBufferSubData"), 0);
        EXPECT_EQ(ReadBack(*buffer.GetDataBuffer(), data.size()), data);

        // Idle and large enough: kept. In flight or too small: replaced from the pool.
        DataBufferGLES* first = buffer.GetDataBuffer();
        // 80 bytes fit in the 100 already there, so the storage stays. Once the buffer is marked
        // used, the same request swaps it, so that new data cannot overwrite what the GPU may be
        // reading.
        buffer.ReserveStorage(80);
        EXPECT_EQ(buffer.GetDataBuffer(), first);
        first->MarkUsed();
        buffer.ReserveStorage(80);
        EXPECT_NE(buffer.GetDataBuffer(), first);
        EXPECT_EQ(pool->GetPendingCount(), 1u);
        DataBufferGLES* second = buffer.GetDataBuffer();
        buffer.ReserveStorage(200);
        EXPECT_NE(buffer.GetDataBuffer(), second);
        EXPECT_EQ(buffer.GetDataBuffer()->GetSize(), 200u);
    }
    // The block's end returned the 200-byte buffer, and the second one came back when it proved
    // too small. The first is still pending, which leaves two free.
    EXPECT_EQ(pool->GetFreeCount(kDataBufferVertexStatic), 2u);

    // Compute buffers have no GL storage without compute shaders.
    GetGraphicsCaps().shaderCapsFlags &= ~kShaderCapsCompute;
    desc.target = kGfxBufferTargetCompute;
    // Initial data is passed on purpose: even then no data buffer is made.
    BufferGLES compute(desc, data.data());
    EXPECT_EQ(compute.GetDataBuffer(), nullptr);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Compute buffers start zeroed.
TEST_P(BuffersOnLevel3, ComputeBuffersStartCleared)
{
    GfxBufferDesc desc;
    desc.target = kGfxBufferTargetCompute;
    desc.size = 40;
    BufferGLES buffer(desc, nullptr);
    ASSERT_NE(buffer.GetDataBuffer(), nullptr);
    // Compute buffers are exempt from the 64-byte minimum and keep the exact size. GL leaves new
    // storage undefined, so the zeros read next come from an explicit clear.
    EXPECT_EQ(buffer.GetDataBuffer()->GetSize(), 40u);
    EXPECT_EQ(ReadBack(*buffer.GetDataBuffer(), 40), std::vector<uint8_t>(40, 0));
}

// Mapping for writing counts as a CPU write, mapping for reading does not; copies move data between
// pooled buffers and make storage for the destination.
TEST_F(BuffersOnMesa, MapAndCopyTrackCPUWrites)
{
    DataBufferGLES* source = pool->AcquireDataBuffer(64, kDataBufferVertexDynamic, false);
    // Moves on three frames, so that the frame recorded by the mapping below differs from the one
    // in which the buffer was taken.
    for (int frame = 0; frame < 3; ++frame)
        pool->EndPoolFrame(false);
    uint8_t* bytes = static_cast<uint8_t*>(source->Map(0, 64, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(source->HasStorage());
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<uint8_t>(255 - i);
    source->Unmap();
    EXPECT_EQ(source->GetWriteFrame(), pool->GetCurrentFrame());

    // One more frame, so that a read mapping that wrongly recorded itself would change the write
    // frame and be noticed.
    pool->EndPoolFrame(false);
    const uint32_t written = source->GetWriteFrame();
    ASSERT_NE(source->Map(0, 64, GL_MAP_READ_BIT), nullptr);
    source->Unmap();
    EXPECT_EQ(source->GetWriteFrame(), written);

    DataBufferGLES* destination = pool->AcquireDataBuffer(64, kDataBufferVertexDynamic, false);
    // Copies 16 bytes from source offset 8 to destination offset 0. The source holds 255 - i, so
    // the first byte to arrive is 247. The copy counts as a write to the destination.
    destination->CopyFrom(*source, 8, 0, 16);
    EXPECT_EQ(destination->GetWriteFrame(), pool->GetCurrentFrame());
    const std::vector<uint8_t> copied = ReadBack(*destination, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(copied[i], 255 - 8 - i);
    pool->ReleaseDataBuffer(source);
    pool->ReleaseDataBuffer(destination);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
