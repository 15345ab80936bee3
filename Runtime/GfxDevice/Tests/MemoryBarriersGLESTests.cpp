#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
typedef std::vector<double> Args;

// glMemoryBarrier exists from OpenGL ES 3.1 on.
class BarriersOnLevel3 : public CallLayerFixture
{
protected:
    std::vector<Args> Barriers() const { return recorder->Arguments("glMemoryBarrier"); }

    MemoryBarriersGLES barriers;
};
INSTANTIATE_TEST_SUITE_P(Level3, BarriersOnLevel3, testing::Values(kContextLevelES31));
} // namespace

// A texture written while the serial is s carries s + 1: the first flush records s for the fetch bit,
// which is still older than the write, so the texture needs the bit once more; after that, nothing.
TEST_P(BarriersOnLevel3, SamplingAWrittenTextureNeedsTheFetchBitUntilItIsRecordedPastTheWrite)
{
    const uint64_t s = barriers.Serial();
    uint64_t texture = 0;
    barriers.MarkGpuWritten(texture);
    EXPECT_EQ(texture, s + 1);

    barriers.NeedBarrier(kBarrierTextureFetch, texture);
    EXPECT_EQ(barriers.PendingBits(), static_cast<uint32_t>(GL_TEXTURE_FETCH_BARRIER_BIT));
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_TEXTURE_FETCH_BARRIER_BIT}}));
    EXPECT_EQ(barriers.LastBarrierSerial(kBarrierTextureFetch), s);
    EXPECT_EQ(barriers.Serial(), s + 1);

    barriers.NeedBarrier(kBarrierTextureFetch, texture);
    EXPECT_NE(barriers.PendingBits(), 0u);
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers().size(), 2u);
    EXPECT_EQ(barriers.LastBarrierSerial(kBarrierTextureFetch), s + 1);

    barriers.NeedBarrier(kBarrierTextureFetch, texture);
    EXPECT_EQ(barriers.PendingBits(), 0u);
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers().size(), 2u);

    // A resource never written by the GPU causes nothing.
    barriers.NeedBarrier(kBarrierShaderImageAccess, 0);
    EXPECT_EQ(barriers.PendingBits(), 0u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(BarriersOnLevel3, PendingBitsGoOutTogetherAndAdvanceTheSerialOnce)
{
    uint64_t buffer = 0;
    barriers.MarkGpuWritten(buffer);
    barriers.NeedBarrier(kBarrierShaderStorage, buffer);
    barriers.NeedBarrier(kBarrierUniform, buffer);
    const uint64_t serial = barriers.Serial();
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_SHADER_STORAGE_BARRIER_BIT | GL_UNIFORM_BARRIER_BIT}}));
    EXPECT_EQ(barriers.Serial(), serial + 1);
    EXPECT_EQ(barriers.LastBarrierSerial(kBarrierShaderStorage), serial);
    EXPECT_EQ(barriers.LastBarrierSerial(kBarrierUniform), serial);
    EXPECT_EQ(barriers.PendingBits(), 0u);
}

// The command bit matters only to indirect draws: ordinary draws and dispatches leave it pending.
TEST_P(BarriersOnLevel3, TheCommandBitWaitsForAnIndirectDraw)
{
    uint64_t arguments = 0;
    barriers.MarkGpuWritten(arguments);
    barriers.NeedBarrier(kBarrierShaderStorage, arguments);
    barriers.NeedBarrier(kBarrierCommand, arguments);

    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_SHADER_STORAGE_BARRIER_BIT}}));
    EXPECT_EQ(barriers.PendingBits(), static_cast<uint32_t>(GL_COMMAND_BARRIER_BIT));
    barriers.FlushBeforeDispatch(*layer);
    EXPECT_EQ(Barriers().size(), 1u);
    EXPECT_EQ(barriers.PendingBits(), static_cast<uint32_t>(GL_COMMAND_BARRIER_BIT));

    barriers.FlushBeforeIndirectDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_SHADER_STORAGE_BARRIER_BIT}, {GL_COMMAND_BARRIER_BIT}}));
    EXPECT_EQ(barriers.PendingBits(), 0u);
    EXPECT_EQ(barriers.RelevantBits(), static_cast<uint32_t>(kBarrierMaskDraw));
}

// A dispatch cannot observe the framebuffer: the bit stays for the next draw.
TEST_P(BarriersOnLevel3, ADispatchLeavesTheFramebufferBitToTheNextDraw)
{
    uint64_t target = 0;
    barriers.MarkGpuWritten(target);
    barriers.NeedBarrier(kBarrierFramebuffer, target);
    const uint64_t serial = barriers.Serial();
    barriers.FlushBeforeDispatch(*layer);
    EXPECT_TRUE(Barriers().empty());
    EXPECT_EQ(barriers.Serial(), serial);
    EXPECT_EQ(barriers.PendingBits(), static_cast<uint32_t>(GL_FRAMEBUFFER_BARRIER_BIT));
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_FRAMEBUFFER_BARRIER_BIT}}));
}

// The mask a call sets holds until a flush finds something pending; after that flush it is the draws'.
TEST_P(BarriersOnLevel3, RelevantMaskFollowsTheKindOfCall)
{
    EXPECT_EQ(barriers.RelevantBits(), static_cast<uint32_t>(kBarrierMaskDraw));
    barriers.FlushBeforeDispatch(*layer);
    EXPECT_EQ(barriers.RelevantBits(), static_cast<uint32_t>(kBarrierMaskDispatch));
    barriers.FlushBeforeIndirectDraw(*layer);
    EXPECT_EQ(barriers.RelevantBits(), static_cast<uint32_t>(kBarrierMaskIndirectDraw));

    uint64_t buffer = 0;
    barriers.MarkGpuWritten(buffer);
    barriers.NeedBarrier(kBarrierVertexAttribArray, buffer);
    barriers.FlushBeforeDispatch(*layer);
    EXPECT_TRUE(Barriers().empty());
    EXPECT_EQ(barriers.RelevantBits(), static_cast<uint32_t>(kBarrierMaskDraw));
    barriers.FlushBeforeDraw(*layer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT}}));
}

// Immediate barriers go out at once for a resource written since the bit was last issued, and take the
// bit off the pending set.
TEST_P(BarriersOnLevel3, ImmediateBarriersCoverOnlyNewerWrites)
{
    uint64_t buffer = 0;
    barriers.MarkGpuWritten(buffer);
    barriers.NeedBarrier(kBarrierBufferUpdate, buffer);
    const uint64_t serial = barriers.Serial();
    barriers.IssueBarrierNow(*layer, kBarrierBufferUpdate, buffer);
    EXPECT_EQ(Barriers(), (std::vector<Args>{{GL_BUFFER_UPDATE_BARRIER_BIT}}));
    EXPECT_EQ(barriers.PendingBits(), 0u);
    EXPECT_EQ(barriers.LastBarrierSerial(kBarrierBufferUpdate), serial);
    EXPECT_EQ(barriers.Serial(), serial + 1);

    // Recorded at the serial of the write before it: the same write needs it once more, then never.
    barriers.IssueBarrierNow(*layer, kBarrierBufferUpdate, buffer);
    barriers.IssueBarrierNow(*layer, kBarrierBufferUpdate, buffer);
    EXPECT_EQ(Barriers().size(), 2u);

    // A CPU update takes the serial itself, which every issued barrier lies behind, so the update bit
    // becomes pending. No draw or dispatch observes it: it stays for the next immediate barrier.
    uint64_t updated = 0;
    barriers.MarkBufferUpdatedFromCpu(updated);
    EXPECT_EQ(updated, barriers.Serial());
    EXPECT_EQ(barriers.PendingBits(), static_cast<uint32_t>(GL_BUFFER_UPDATE_BARRIER_BIT));
    barriers.FlushBeforeDispatch(*layer);
    barriers.FlushBeforeIndirectDraw(*layer);
    EXPECT_EQ(Barriers().size(), 2u);
    barriers.IssueBarrierNow(*layer, kBarrierBufferUpdate, updated);
    EXPECT_EQ(Barriers().size(), 3u);
    EXPECT_EQ(barriers.PendingBits(), 0u);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
