#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialization/Scenes/LoadedObjectQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Record
{
    void* command;
    int32_t fence;
    int32_t id;
};
static_assert(sizeof(Record) == 16 || sizeof(Record) == 24, "three fields");
} // namespace

TEST(LoadedObjectQueueTest, RecordsComeOutInOrderWhileTheCapacityAboutDoubles)
{
    LoadedObjectQueue<int32_t> queue(4096);
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.GetCapacityBytes(), 0u);
    for (int32_t i = 0; i < 1024; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.GetCapacityBytes(), 4096u);
    queue.Push(1024);
    // The second block is the whole capacity so far, rounded down to a power of two.
    EXPECT_EQ(queue.GetCapacityBytes(), 8192u);
    for (int32_t i = 1025; i < 3000; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.GetCapacityBytes(), 16384u);
    for (int32_t i = 0; i < 3000; ++i)
    {
        const int32_t* front = queue.Peek();
        ASSERT_NE(front, nullptr);
        ASSERT_EQ(*front, i);
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());

    // Records that do not divide the block leave its tail unused rather than straddling it.
    LoadedObjectQueue<Record> uploads(100);
    for (int32_t i = 0; i < 40; ++i)
        uploads.Push(Record{nullptr, i, -i});
    for (int32_t i = 0; i < 40; ++i)
    {
        ASSERT_EQ(uploads.Peek()->fence, i);
        uploads.Pop();
    }
    EXPECT_TRUE(uploads.IsEmpty());
}

TEST(LoadedObjectQueueTest, OneWriterAndOneReaderOnOtherThreadsSeeEveryRecordOnce)
{
    LoadedObjectQueue<int32_t> queue(64);
    const int32_t count = 200000;
    std::atomic<bool> failed{false};
    std::thread writer(
        [&]
        {
            for (int32_t i = 0; i < count; ++i)
                queue.Push(i);
        });
    int32_t expected = 0;
    while (expected < count)
    {
        const int32_t* front = queue.Peek();
        if (front == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        if (*front != expected)
            failed = true;
        queue.Pop();
        ++expected;
    }
    writer.join();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(queue.IsEmpty());
}
