#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
struct Value16
{
    int a, b, c, d;
};
} // namespace

TEST(ThreadedStreamBuffer, ValueThatDoesNotFitBeforeTheEndGoesToTheStart)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    for (int i = 0; i < 14; ++i)
        stream.WriteValueType<int>(i);
    stream.WriteSubmitData();
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(stream.ReadValueType<int>(), i);
    stream.ReadReleaseData();
    // 56 bytes used: 8 remain before the end.
    stream.WriteValueType(Value16{1, 2, 3, 4});
    EXPECT_EQ(stream.GetWritePosition(), 16);
    stream.WriteSubmitData();
    const Value16 value = stream.ReadValueType<Value16>();
    EXPECT_EQ(stream.GetReadPosition(), 16);
    EXPECT_EQ(value.a, 1);
    EXPECT_EQ(value.d, 4);
    EXPECT_EQ(std::memcmp(stream.GetReadBuffer(), &value, sizeof(value)), 0);
}

TEST(ThreadedStreamBuffer, WriterBlocksOnAFullRingUntilTheReaderReleases)
{
    struct Context
    {
        ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, 64, kMemThread};
        std::atomic<int> written{0};
    } c;
    c.stream.SetSpinCount(10);
    Thread writer;
    writer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            for (int i = 0; i < 17; ++i)
            {
                c->stream.WriteValueType<int>(i);
                c->stream.WriteSubmitData();
                c->written = i + 1;
            }
            return nullptr;
        },
        &c);
    // Sixteen values fill the ring; the seventeenth waits for room.
    while (c.written.load() < 16)
        Thread::Sleep(0.0005);
    Thread::Sleep(0.02);
    EXPECT_EQ(c.written.load(), 16);
    EXPECT_EQ(c.stream.ReadValueType<int>(), 0);
    c.stream.ReadReleaseData();
    writer.WaitForExit();
    EXPECT_EQ(c.written.load(), 17);
    EXPECT_GT(c.stream.GetWriteWaitTime(), 0.0);
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(c.stream.ReadValueType<int>(), i);
}

TEST(ThreadedStreamBuffer, WritesLongerThanTheRingReachTheReaderWithoutASubmit)
{
    struct Context
    {
        ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, 64, kMemThread};
        int sum = 0;
    } c;
    c.stream.SetSpinCount(10);
    Thread reader;
    reader.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            for (int i = 0; i < 100; ++i)
            {
                c->sum += c->stream.ReadValueType<int>();
                c->stream.ReadReleaseData();
            }
            return nullptr;
        },
        &c);
    // Six rings' worth of values and not one submit: a full ring hands what it holds to the reader.
    for (int i = 0; i < 100; ++i)
        c.stream.WriteValueType<int>(i);
    c.stream.WriteSubmitData();
    reader.WaitForExit();
    EXPECT_EQ(c.sum, 4950);
}

TEST(ThreadedStreamBuffer, GrowableStreamGrowsByAtLeastTheStep)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
    for (int i = 0; i < 3; ++i)
        stream.WriteValueType<uint64_t>(i);
    EXPECT_EQ(stream.GetCurrentSize(), 24);
    stream.ResetPositions();
    std::vector<char> block(20000, 7);
    stream.WriteData(block.data(), 20000);
    EXPECT_EQ(stream.GetBufferSize(), 20000);
    stream.WriteData(block.data(), 100);
    EXPECT_EQ(stream.GetBufferSize(), 28192);
    std::vector<char> back(20000);
    EXPECT_TRUE(stream.ReadData(back.data(), 20000));
    EXPECT_EQ(back, block);
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReportsReadsPastItsEnd)
{
    const int data[3] = {10, 20, 30};
    ThreadedStreamBuffer stream;
    stream.CreateReadOnly(data, sizeof(data));
    EXPECT_EQ(stream.ReadValueType<int>(), 10);
    EXPECT_EQ(stream.ReadValueType<int>(), 20);
    EXPECT_EQ(stream.ReadValueType<int>(), 30);
    LogCapture log;
    EXPECT_EQ(stream.ReadValueType<int>(), 0);
    EXPECT_EQ(stream.GetReadDataPointer(4, 4), nullptr);
    EXPECT_EQ(log.Entries().size(), 2u);
    stream.Destroy();
    EXPECT_EQ(stream.GetReadBuffer(), nullptr);
}

TEST(ThreadedStreamBuffer, StreamingDataPublishesChunkByChunk)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
    std::vector<unsigned char> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    stream.WriteStreamingData(data.data(), 10000, 16, 4096);
    // The size, then 4096, 4096 and 1808 bytes, each slot 16-aligned and followed by the marker.
    const char* base = stream.GetReadBuffer();
    int size;
    std::memcpy(&size, base, 4);
    EXPECT_EQ(size, 10000);
    const int chunkStarts[3] = {16, 16 + 4096 + 16, 16 + 2 * (4096 + 16)};
    const int chunkSizes[3] = {4096, 4096, 1808};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::memcmp(base + chunkStarts[i], data.data() + i * 4096, chunkSizes[i]), 0) << i;
        int marker;
        std::memcpy(&marker, base + chunkStarts[i] + chunkSizes[i], 4);
        EXPECT_EQ(marker, 1234) << i;
    }
    stream.ReadStreamingData(nullptr, 10000, 16, 4096);
    EXPECT_EQ(stream.GetReadPosition(), stream.GetWritePosition());
}

// Blocks many times the ring's size, with no spinning: both sides block on almost every chunk, so the
// publishes between chunks and the one closing each block race every decision to sleep. A wake-up lost
// for good hangs here; the bytes must arrive unchanged and the value after each block in its place.
namespace
{
struct TinyRingBlocks
{
    static constexpr int kBlocks = StressSize(60);
    static constexpr int kBlockSize = 9000;
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, 256, kMemThread};
    std::vector<unsigned char> block = std::vector<unsigned char>(kBlockSize);
};
} // namespace

TEST(ThreadedStreamBuffer, StreamedBlocksPassATinyRingWhileBothSidesBlock)
{
    using Context = TinyRingBlocks;
    Context c;
    for (size_t i = 0; i < c.block.size(); ++i)
        c.block[i] = static_cast<unsigned char>(i * 13 + 1);
    const std::vector<unsigned char> expected = c.block;
    c.stream.SetSpinCount(0);
    Thread writer;
    writer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            for (int i = 0; i < Context::kBlocks; ++i)
            {
                c->block[0] = static_cast<unsigned char>(i);
                c->stream.WriteStreamingData(c->block.data(), Context::kBlockSize, 4, 64);
                c->stream.WriteValueType<int>(i);
                c->stream.WriteSubmitData();
            }
            return nullptr;
        },
        &c);
    int mismatches = 0;
    std::vector<unsigned char> received(Context::kBlockSize);
    for (int i = 0; i < Context::kBlocks; ++i)
    {
        c.stream.ReadStreamingData(received.data(), Context::kBlockSize, 4, 64);
        // Only the first byte changes between blocks, and only the writer changes it.
        mismatches += received[0] != static_cast<unsigned char>(i);
        mismatches += std::memcmp(received.data() + 1, expected.data() + 1, Context::kBlockSize - 1) != 0;
        mismatches += c.stream.ReadValueType<int>() != i;
        c.stream.ReadReleaseData();
    }
    writer.WaitForExit();
    EXPECT_EQ(mismatches, 0);
}

namespace
{
struct RingStress
{
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, 256, kMemThread};
    static constexpr int kValues = StressSize(50000);
    std::vector<unsigned char> blob = std::vector<unsigned char>(3000);
};

void* RingWriter(void* user)
{
    RingStress* s = static_cast<RingStress*>(user);
    for (int i = 0; i < RingStress::kValues; ++i)
    {
        // Mixed sizes, so that values wrap at varying points.
        if (i % 3 == 0)
            s->stream.WriteValueType(Value16{i, i + 1, i + 2, i + 3});
        else
            s->stream.WriteValueType<int>(i);
        if (i % 5 == 0)
            s->stream.WriteSubmitData();
        if (i % 10000 == 0)
            s->stream.WriteStreamingData(s->blob.data(), 3000, 16, 64);
    }
    s->stream.WriteSubmitData();
    return nullptr;
}
} // namespace

TEST(ThreadedStreamBuffer, StressWriterAndReaderAgreeOnEveryValue)
{
    RingStress s;
    for (size_t i = 0; i < s.blob.size(); ++i)
        s.blob[i] = static_cast<unsigned char>(i);
    s.stream.SetSpinCount(50);
    Thread writer;
    writer.Run(&RingWriter, &s);
    int mismatches = 0;
    std::vector<unsigned char> blob(3000);
    for (int i = 0; i < RingStress::kValues; ++i)
    {
        if (i % 3 == 0)
        {
            const Value16 v = s.stream.ReadValueType<Value16>();
            mismatches += v.a != i || v.d != i + 3;
        }
        else
        {
            mismatches += s.stream.ReadValueType<int>() != i;
        }
        if (i % 4 == 0)
            s.stream.ReadReleaseData();
        if (i % 10000 == 0)
        {
            s.stream.ReadStreamingData(blob.data(), 3000, 16, 64);
            mismatches += blob != s.blob;
        }
    }
    s.stream.ReadReleaseData();
    writer.WaitForExit();
    EXPECT_EQ(mismatches, 0);
}

namespace
{
// One side publishes once and then waits for the other side through a flag outside the stream, so
// nothing but the stream's own wake-up can end the other side's block. A wake-up lost there would
// hang for good; instead the waiting side gives up after two seconds, counts the loss and publishes
// again, which wakes a side whose flag is raised.
struct HandshakeRounds
{
    static constexpr int kRounds = 20000;
    ThreadedStreamBuffer stream;
    std::atomic<int> progress{0};
    int lostWakeUps = 0;
    int mismatches = 0;

    explicit HandshakeRounds(int ringSize) : stream(ThreadedStreamBuffer::kModeThreaded, ringSize, kMemThread)
    {
        // Block at once: the handshake, not the spin, has to catch the other side's publish.
        stream.SetSpinCount(0);
    }

    // Waits until progress reaches target; on time-out, counts a lost wake-up and nudges.
    template <typename Nudge>
    void AwaitProgress(int target, Nudge nudge)
    {
        for (;;)
        {
            const double start = NowForTest();
            while (progress.load(std::memory_order_acquire) < target)
            {
                if (NowForTest() - start > 2.0)
                    break;
                Thread::Sleep(0.0);
            }
            if (progress.load(std::memory_order_acquire) >= target)
                return;
            ++lostWakeUps;
            nudge();
        }
    }

    static double NowForTest()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
};
} // namespace

// The writer publishes one value and waits for the reader to take it; the reader blocks on an empty
// ring each round, so every round races the publish with the reader's decision to block.
TEST(ThreadedStreamBuffer, ReaderIsWokenByEveryPublishOfAWriterThatThenWaits)
{
    HandshakeRounds h(256);
    Thread reader;
    reader.Run(
        [](void* user) -> void*
        {
            HandshakeRounds* h = static_cast<HandshakeRounds*>(user);
            for (int i = 0; i < HandshakeRounds::kRounds; ++i)
            {
                h->mismatches += h->stream.ReadValueType<int>() != i;
                h->stream.ReadReleaseData();
                h->progress.store(i + 1, std::memory_order_release);
            }
            return nullptr;
        },
        &h);
    for (int i = 0; i < HandshakeRounds::kRounds; ++i)
    {
        h.stream.WriteValueType<int>(i);
        h.stream.WriteSubmitData();
        h.AwaitProgress(i + 1, [&h] { h.stream.WriteSubmitData(); });
    }
    reader.WaitForExit();
    EXPECT_EQ(h.lostWakeUps, 0);
    EXPECT_EQ(h.mismatches, 0);
}

// The mirror: a ring with room for one value, so the writer blocks for room every round, and a
// reader that releases once and then waits for the writer's next value.
TEST(ThreadedStreamBuffer, WriterIsWokenByEveryReleaseOfAReaderThatThenWaits)
{
    HandshakeRounds h(4);
    Thread writer;
    writer.Run(
        [](void* user) -> void*
        {
            HandshakeRounds* h = static_cast<HandshakeRounds*>(user);
            for (int i = 0; i < HandshakeRounds::kRounds; ++i)
            {
                h->stream.WriteValueType<int>(i);
                h->stream.WriteSubmitData();
                h->progress.store(i + 1, std::memory_order_release);
            }
            return nullptr;
        },
        &h);
    for (int i = 0; i < HandshakeRounds::kRounds; ++i)
    {
        h.AwaitProgress(i + 1, [&h] { h.stream.ReadReleaseData(); });
        h.mismatches += h.stream.ReadValueType<int>() != i;
        h.stream.ReadReleaseData();
    }
    writer.WaitForExit();
    EXPECT_EQ(h.lostWakeUps, 0);
    EXPECT_EQ(h.mismatches, 0);
}

// A streamed block that ends what the writer has to say: the writer publishes nothing after it, so a
// reader that waited for more of the stream than the block's own bytes before taking a chunk would wait
// for good. The writer gives the reader half a second, then records the hang and writes filler until the
// reader gets through. Values read but not handed back before the block leave the writer less room.
namespace
{
struct LastBlockCase
{
    int ringSize;
    int blockSize;
    int alignment;
    int chunkSize;
    int valuesBefore;
};

struct LastBlockReader
{
    ThreadedStreamBuffer* stream;
    LastBlockCase c;
    std::vector<unsigned char> received;
    std::atomic<bool> done{false};
    int mismatches = 0;
};
} // namespace

TEST(ThreadedStreamBuffer, ReaderTakesABlockThatEndsTheStreamWithoutWaitingForMore)
{
    const LastBlockCase cases[] = {
        {256, 1000, 16, 64, 0},               // the ring holds less than the reader's usual look-ahead
        {65536, 3 * 4096 + 100, 16, 4096, 0}, // the whole rest, with a short padded last chunk
        {65536, 40 * 4096 + 4, 4, 4096, 0},   // longer than the look-ahead and than half the ring
        {1024, 5000, 4, 64, 30},              // unreleased values before the block
        {1 << 20, 1, 4, 4096, 1},             // a single byte
    };
    for (const LastBlockCase& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, c.ringSize, kMemThread);
        std::vector<unsigned char> block(c.blockSize);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i * 29 + 7);
        LastBlockReader reader{&stream, c, std::vector<unsigned char>(c.blockSize)};
        Thread thread;
        thread.Run(
            [](void* user) -> void*
            {
                LastBlockReader* r = static_cast<LastBlockReader*>(user);
                for (int i = 0; i < r->c.valuesBefore; ++i)
                    r->mismatches += r->stream->ReadValueType<int>() != i;
                r->stream->ReadStreamingData(r->received.data(), r->c.blockSize, r->c.alignment,
                                             r->c.chunkSize);
                r->done.store(true, std::memory_order_release);
                return nullptr;
            },
            &reader);
        for (int i = 0; i < c.valuesBefore; ++i)
            stream.WriteValueType<int>(i);
        stream.WriteStreamingData(block.data(), c.blockSize, c.alignment, c.chunkSize);
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        bool hung = false;
        while (!reader.done.load(std::memory_order_acquire))
        {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (!hung &&
                (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) > 500000000L)
            {
                hung = true;
                for (int i = 0; i < c.ringSize / 8; ++i)
                    stream.WriteValueType<int>(0);
                stream.WriteSubmitData();
            }
            Thread::Sleep(0.0);
        }
        thread.WaitForExit();
        EXPECT_FALSE(hung) << "ring " << c.ringSize << ", block " << c.blockSize;
        EXPECT_EQ(reader.mismatches, 0);
        EXPECT_TRUE(reader.received == block) << "ring " << c.ringSize << ", block " << c.blockSize;
    }
}
