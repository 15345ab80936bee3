#include "Runtime/Audio/Video/AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// The ring between a video's decoder and the kit's mixer thread: whole frames only, in order, and the
// storage end's split frame skipped alike by both sides.

namespace
{
// Frames whose every sample holds the frame's number, so that a shifted or torn frame shows.
std::vector<float> NumberedFrames(int first, int count, int channels)
{
    std::vector<float> samples;
    for (int frame = first; frame < first + count; ++frame)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<float>(frame));
    return samples;
}

TEST(AudioRingBuffer, CapacityIsTheLargestPowerOfTwoBelowTwoSecondsOfSamples)
{
    struct Case
    {
        int channels;
        int rate;
        uint32_t capacity;
    };
    const Case cases[] = {{1, 48000, 262144}, {2, 44100, 524288}, {2, 32768, 262144}, {6, 48000, 2097152}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
        EXPECT_EQ(AudioRingBuffer::CapacityFor(c.channels, c.rate), c.capacity);
    }
}

TEST(AudioRingBuffer, ReadsWhatWasWrittenAcrossTheStorageEnd)
{
    AudioRingBuffer ring;
    ASSERT_TRUE(ring.Allocate(64, kMemAudio));
    float out[16] = {};
    // Nothing written: nothing read, and the read position stays.
    EXPECT_EQ(ring.Read(out, 8, 2), 0u);
    EXPECT_EQ(ring.GetReadPosition(), 0u);

    // 2-channel frames (8 bytes) divide the storage: a read across the end returns both parts in order.
    const std::vector<float> first = NumberedFrames(0, 6, 2);
    ASSERT_EQ(ring.Write(first.data(), 12, 2), 12u);
    ASSERT_EQ(ring.Read(out, 12, 2), 12u);
    const std::vector<float> second = NumberedFrames(6, 4, 2);
    ASSERT_EQ(ring.Write(second.data(), 8, 2), 8u);
    ASSERT_EQ(ring.Read(out, 16, 2), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], second[static_cast<size_t>(i)]) << i;

    // A full ring drops what does not fit.
    const std::vector<float> many = NumberedFrames(10, 12, 2);
    EXPECT_EQ(ring.Write(many.data(), 24, 2), 16u);
    EXPECT_EQ(ring.Read(out, 16, 2), 16u);
    EXPECT_EQ(out[15], 17.0f);
}

// With 6 channels (24-byte frames) the storage end splits a frame: the writer leaves the split bytes and
// goes on at the start, the reader skips them. Offers that are not whole frames, and a writer running
// into a full ring, keep every later frame whole and in order.
TEST(AudioRingBuffer, SixChannelFramesStayWholeThroughSplitsAndOverflow)
{
    const int channels = 6;
    AudioRingBuffer ring;
    ASSERT_TRUE(ring.Allocate(256, kMemAudio));
    int nextFrame = 0;
    float lastFrame = -1.0f;
    int framesRead = 0;
    std::vector<float> out(64 * channels);
    const int writes[] = {5, 7, 3, 11, 2, 9, 4, 12};
    const int reads[] = {3, 2, 8, 1, 6, 4, 10, 2};
    for (int step = 0; step < 200; ++step)
    {
        const int offered = writes[step % 8];
        const std::vector<float> frames = NumberedFrames(nextFrame, offered, channels);
        // Every third offer carries a torn last frame, as a decoder's odd block would.
        const uint32_t samples = static_cast<uint32_t>(frames.size()) - (step % 3 == 0 ? 2u : 0u);
        const uint32_t written = ring.Write(frames.data(), samples, channels);
        ASSERT_EQ(written % channels, 0u);
        nextFrame += offered;
        const uint32_t read =
            ring.Read(out.data(), static_cast<uint32_t>(reads[step % 8] * channels), channels);
        ASSERT_EQ(read % channels, 0u);
        for (uint32_t frame = 0; frame < read / channels; ++frame)
        {
            const float number = out[frame * channels];
            for (int c = 1; c < channels; ++c)
                ASSERT_EQ(out[frame * channels + static_cast<uint32_t>(c)], number) << "step " << step;
            ASSERT_GT(number, lastFrame) << "step " << step;
            lastFrame = number;
            ++framesRead;
        }
    }
    EXPECT_GT(framesRead, 500);
}

// One writer thread and one reader thread: every frame arrives whole and in order.
TEST(AudioRingBuffer, OneWriterAndOneReaderThreads)
{
    const int channels = 6;
    const int total = 20000;
    AudioRingBuffer ring;
    ASSERT_TRUE(ring.Allocate(AudioRingBuffer::CapacityFor(1, 4000), kMemAudio));
    std::thread writer(
        [&]
        {
            int next = 0;
            while (next < total)
            {
                const std::vector<float> frames = NumberedFrames(next, std::min(37, total - next), channels);
                const uint32_t written =
                    ring.Write(frames.data(), static_cast<uint32_t>(frames.size()), channels);
                next += static_cast<int>(written) / channels;
                if (written == 0)
                    std::this_thread::yield();
            }
        });
    std::vector<float> out(64 * channels);
    int expected = 0;
    bool intact = true;
    while (expected < total && intact)
    {
        const uint32_t read = ring.Read(out.data(), static_cast<uint32_t>(out.size()), channels);
        for (uint32_t frame = 0; frame < read / channels && intact; ++frame)
        {
            for (int c = 0; c < channels; ++c)
                intact = intact &&
                         out[frame * channels + static_cast<uint32_t>(c)] == static_cast<float>(expected);
            ++expected;
        }
        if (read == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(intact) << "frame " << expected;
    EXPECT_EQ(expected, total);
}
} // namespace
