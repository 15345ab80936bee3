#include "Runtime/Networking/WebRequest/TransportiPhone.h"

#include "Platform/WWWConnection/WWWConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

TEST(TransportiPhone, AbortBeforeStartFailsTheLaterStartWithoutAConnection)
{
    TransportiPhone transport;
    EXPECT_EQ(transport.GetErrorCode(), 0u);
    EXPECT_TRUE(transport.GetText().empty());
    transport.Abort();
    EXPECT_EQ(transport.GetErrorCode(), 17u);
    EXPECT_TRUE(transport.IsAborted());
    EXPECT_FALSE(transport.Start());
    EXPECT_EQ(transport.GetConnection(), nullptr);
    EXPECT_EQ(transport.GetErrorCode(), 17u);
}

TEST(TransportiPhone, AbortCancelsTheRunningConnection)
{
    TransportiPhone transport;
    ASSERT_TRUE(transport.Start());
    PlimoWWWConnectionDelegate* connection = transport.GetConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetUserData(), &transport);
    EXPECT_EQ(connection->GetRefCount(), 1);
    transport.Abort();
    EXPECT_TRUE(connection->IsCancelled());
    EXPECT_TRUE(connection->IsDone());
    EXPECT_TRUE(transport.IsAborted());
    EXPECT_EQ(transport.GetErrorCode(), 17u);
}

TEST(TransportiPhone, ReleasingTwiceIsHarmlessAndDestroyingWithoutConnectionFreesTheText)
{
    TransportiPhone transport;
    transport.SetText("kept for the request");
    ASSERT_TRUE(transport.Start());
    transport.ReleaseConnection();
    EXPECT_EQ(transport.GetConnection(), nullptr);
    transport.ReleaseConnection();
    EXPECT_EQ(transport.GetConnection(), nullptr);
    EXPECT_EQ(transport.GetErrorCode(), 0u);
}

// The connection's thread holds a reference of its own while it runs, as the platform's does.
struct ConnectionThread
{
    explicit ConnectionThread(PlimoWWWConnectionDelegate* connection) : connection(connection)
    {
        connection->Retain();
    }
    void FinishAfter(std::chrono::milliseconds delay)
    {
        thread = std::thread(
            [this, delay]
            {
                std::this_thread::sleep_for(delay);
                finishing = true;
                WWWSignalConnectionDone(connection);
                ReleaseCountedObject(connection);
            });
    }
    PlimoWWWConnectionDelegate* connection;
    std::thread thread;
    std::atomic<bool> finishing{false};
};

TEST(TransportiPhone, WaitAndCancelReturnsAtOnceWhenTheConnectionFinishedBefore)
{
    TransportiPhone transport;
    ASSERT_TRUE(transport.Start());
    ConnectionThread fake(transport.GetConnection());
    fake.FinishAfter(std::chrono::milliseconds(0));
    fake.thread.join();
    // The signal came before anyone waited: it is kept, not lost.
    transport.WaitAndCancel();
    EXPECT_TRUE(transport.GetConnection()->IsCancelled());
    // Waiting leaves the request's own state alone.
    EXPECT_FALSE(transport.IsAborted());
    EXPECT_EQ(transport.GetErrorCode(), 0u);
    transport.ReleaseConnection();
}

TEST(TransportiPhone, WaitAndCancelWakesWhenAnotherThreadFinishesTheConnection)
{
    TransportiPhone transport;
    ASSERT_TRUE(transport.Start());
    ConnectionThread fake(transport.GetConnection());
    fake.FinishAfter(std::chrono::milliseconds(20));
    transport.WaitAndCancel();
    EXPECT_TRUE(fake.finishing);
    transport.ReleaseConnection();
    fake.thread.join();
}

TEST(TransportiPhone, WaitAndCancelWithManyFinishersAndWaitersEndsEveryWait)
{
    for (int round = 0; round < 50; ++round)
    {
        TransportiPhone transport;
        ASSERT_TRUE(transport.Start());
        PlimoWWWConnectionDelegate* connection = transport.GetConnection();
        connection->Retain();
        std::thread waiter(
            [connection]
            {
                WWWWaitForConnection(connection);
                ReleaseCountedObject(connection);
            });
        ConnectionThread fake(connection);
        fake.FinishAfter(std::chrono::milliseconds(round % 3));
        transport.WaitAndCancel();
        waiter.join();
        fake.thread.join();
    }
}

TEST(EstimateRemainingDownloadTime, RemainingBytesAtTheRateSoFar)
{
    struct Case
    {
        int32_t received;
        int32_t total;
        double start;
        double now;
        double expected;
    };
    const Case cases[] = {
        {1000, 5000, 10.0, 12.0, 8.0},
        // Within the first tenth of a second the elapsed time counts as 0.1 s (and never runs backwards).
        {1000, 2000, 5.0, 5.05, 0.1},
        {1000, 2000, 5.0, 4.0, 0.1},
        // More than the total: nothing left.
        {6000, 5000, 0.0, 2.0, 0.0},
        // The difference wraps in 32 bits to a small positive count; it is negative, so nothing is left.
        {INT32_MAX, INT32_MIN, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateRemainingDownloadTime(c.received, c.total, c.start, c.now), c.expected)
            << c.received << " of " << c.total;

    EXPECT_EQ(EstimateRemainingDownloadTime(0, 100, 0.0, 1.0), INFINITY);
    EXPECT_TRUE(std::isnan(EstimateRemainingDownloadTime(0, 0, 0.0, 1.0)));
}
