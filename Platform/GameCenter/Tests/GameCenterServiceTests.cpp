#include "Platform/GameCenter/GameCenterCallQueue.h"
#include "Platform/GameCenter/GameCenterService.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class GameCenterStandIn : public testing::Test
{
protected:
    // Runs even when an ASSERT ended the test early, so leftovers do not reach the next one. Null
    // for release drops the tokens of open requests unseen.
    void TearDown() override
    {
        GameCenterService::Get().Reset(nullptr);
        // The record has no default constructor; the empty name is a placeholder that each take
        // overwrites.
        PendingGameCenterCall drained("");
        while (TakeGameCenterCall(drained))
        {
        }
    }
};

TEST_F(GameCenterStandIn, UnsupportedOutOfTheBoxAndSignedInOnlyThroughAKit)
{
    GameCenterService& service = GameCenterService::Get();
    EXPECT_FALSE(service.IsSupported());
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_STREQ(service.GetUserName(), "");
    EXPECT_STREQ(service.GetUserID(), "");
    EXPECT_FALSE(service.IsUnderage());

    service.SignIn("Ada", "G:1", true);
    EXPECT_TRUE(service.IsAuthenticated());
    EXPECT_STREQ(service.GetUserName(), "Ada");
    EXPECT_STREQ(service.GetUserID(), "G:1");
    EXPECT_TRUE(service.IsUnderage());
    // Signed out, the player's identity is no longer handed out.
    service.SignOut();
    // Signing out clears only the signed-in flag: support stays, and the stored name and ID are
    // kept but withheld.
    EXPECT_TRUE(service.IsSupported());
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_STREQ(service.GetUserID(), "");
    EXPECT_FALSE(service.IsUnderage());
}

TEST_F(GameCenterStandIn, ALeaderboardLoadLetGoWhileLoadingGoesWhenItsRequestIsAnswered)
{
    GameCenterService& service = GameCenterService::Get();
    service.SignIn("Ada", "G:1", false);
    // Two loads start alike, and only the second is let go early, so the two orders of release and
    // finish are both covered.
    GameCenterLeaderboardLoad* kept = service.StartLeaderboardLoad(true);
    GameCenterLeaderboardLoad* letGo = service.StartLeaderboardLoad(true);
    service.Record("LoadLeaderboard a", 7, kept);
    service.Record("LoadLeaderboard b", 8, letGo);
    GameCenterService::ReleaseLeaderboardLoad(letGo); // still in the request: kept alive
    ASSERT_EQ(service.GetRequests().size(), 2u);
    EXPECT_EQ(service.GetRequests()[1].callback, 8u);

    // The later index goes first, because erasing request 0 would move this one down to 0.
    service.Answered(1); // the sanitizer sees the released load freed here, once
    service.Answered(0);
    EXPECT_FALSE(kept->loading);
    EXPECT_TRUE(service.GetRequests().empty());
    service.Answered(0); // nothing left: nothing happens
    // This load has finished, so releasing it frees it at once.
    GameCenterService::ReleaseLeaderboardLoad(kept);
    GameCenterService::ReleaseLeaderboardLoad(nullptr);

    // A reset drops open requests, hands their tokens back and finishes their loads.
    static std::vector<uint32_t> released;
    released.clear();
    GameCenterLeaderboardLoad* open = service.StartLeaderboardLoad(true);
    service.Record("LoadLeaderboard c", 9, open);
    service.Reset([](uint32_t token) { released.push_back(token); });
    EXPECT_EQ(released, std::vector<uint32_t>{9});
    // Still readable after the reset: its owner has not let go, so finishing only cleared the
    // flag.
    EXPECT_FALSE(open->loading);
    EXPECT_FALSE(service.IsSupported());
    GameCenterService::ReleaseLeaderboardLoad(open);
}

TEST_F(GameCenterStandIn, CallsComeOutOldestFirstWithTheirArguments)
{
    QueueGameCenterCall(PendingGameCenterCall("AuthenticateCallbackWrapper")
                            .AddInt(0)
                            .AddText("GameCenter is not supported"));
    // Two arguments is the limit, so the third AddInt changes nothing and the count stays 2.
    QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", 4).AddInt(1).AddInt(2).AddInt(3));
    QueueGameCenterCall(
        PendingGameCenterCall("ScoreLoaderCallbackWrapper", 5).AddEmpty(GameCenterArgument::kNoScores));
    // Null text is stored as its own kind, which keeps it apart from an empty string on delivery.
    QueueGameCenterCall(PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(1).AddText(nullptr));
    EXPECT_EQ(CountQueuedGameCenterCalls(), 4u);

    PendingGameCenterCall call("");
    ASSERT_TRUE(TakeGameCenterCall(call));
    EXPECT_STREQ(call.method, "AuthenticateCallbackWrapper");
    EXPECT_FALSE(call.hasCallback);
    ASSERT_EQ(call.argumentCount, 2);
    EXPECT_EQ(call.arguments[1].kind, GameCenterArgument::kText);
    EXPECT_STREQ(call.arguments[1].text.c_str(), "GameCenter is not supported");
    ASSERT_TRUE(TakeGameCenterCall(call));
    EXPECT_TRUE(call.hasCallback);
    EXPECT_EQ(call.callback, 4u);
    EXPECT_EQ(call.argumentCount, 2); // a third argument does not fit and is left out
    ASSERT_TRUE(TakeGameCenterCall(call));
    EXPECT_EQ(call.arguments[0].kind, GameCenterArgument::kNoScores);
    ASSERT_TRUE(TakeGameCenterCall(call));
    EXPECT_EQ(call.arguments[1].kind, GameCenterArgument::kNullText);
    EXPECT_FALSE(TakeGameCenterCall(call));
}

TEST_F(GameCenterStandIn, ResultsQueuedFromOtherThreadsAllArriveOnce)
{
    const int kThreads = 2;
    const int kEach = 200;
    std::vector<std::thread> threads;
    // Each thread passes its own index as the callback token, so the reader can tell whose result
    // it took.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kEach; ++i)
                    QueueGameCenterCall(
                        PendingGameCenterCall("ProgressCallbackWrapper", uint32_t(t)).AddInt(i));
            });
    // next[t] is the value due from thread t. Results of the two threads may interleave freely,
    // but a lost, repeated or swapped one breaks that thread's count 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    int taken = 0;
    PendingGameCenterCall call("");
    while (taken < kThreads * kEach)
    {
        // An empty queue here only means that the threads have not caught up, so the loop yields
        // and tries again until all 2 * 200 = 400 are in.
        if (!TakeGameCenterCall(call))
        {
            std::this_thread::yield();
            continue;
        }
        // Each thread's results keep their order.
        EXPECT_EQ(call.arguments[0].value, next[call.callback]++);
        ++taken;
    }
    for (std::thread& thread : threads)
        thread.join();
    // Checked after the joins, when nothing more can be queued: anything left would be a result
    // delivered twice.
    EXPECT_FALSE(TakeGameCenterCall(call));
}
} // namespace
