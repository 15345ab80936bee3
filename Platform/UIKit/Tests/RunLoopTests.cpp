/*
 * Drives a RunLoop turn by turn and compares the order of events with what is expected. Callbacks
 * append names to the shared g_Events, so one list shows how queued blocks, display links, turn
 * observers and hooks interleave. RunOneTurn's result is checked along the way: it tells whether
 * work is left after the turn, not whether the turn did something.
 */
#include "Platform/UIKit/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uikit;

namespace
{
// Shared by all callbacks, since they are plain functions; the fixture empties it before each
// test.
std::vector<std::string> g_Events;

// The context handed to Record. loop is needed only by RecordAndQueueAgain, which uses it without
// a check.
struct Named
{
    const char* name;
    RunLoop* loop = nullptr;
};

void Record(void* context)
{
    g_Events.push_back(static_cast<Named*>(context)->name);
}

// Queues Record rather than itself, so the chain ends after one more turn.
void RecordAndQueueAgain(void* context)
{
    Named* named = static_cast<Named*>(context);
    g_Events.push_back(named->name);
    named->loop->PerformNextTurn(&Record, context);
}

class RunLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Events.clear(); }
    RunLoop loop;
};
} // namespace

TEST_F(RunLoopTest, BlocksQueuedDuringATurnWaitForTheNext)
{
    Named first{"first", &loop};
    Named second{"second", &loop};
    loop.PerformNextTurn(&RecordAndQueueAgain, &first);
    loop.PerformNextTurn(&Record, &second);
    // True because first has queued another block, which must not run in this same turn. The
    // second turn runs it and returns false, as nothing is left; the third adds no event, so the
    // count stays at 3.
    EXPECT_TRUE(loop.RunOneTurn());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(loop.RunOneTurn());
    EXPECT_EQ(g_Events.back(), "first");
    EXPECT_FALSE(loop.RunOneTurn());
    EXPECT_EQ(g_Events.size(), 3u);
}

TEST_F(RunLoopTest, LinksTickEachTurnUnlessPausedAndBlocksWaitForTheirTick)
{
    Named tick{"tick"};
    Named at2{"after 2"};
    Named past{"after 0"};
    DisplayLink link(&Record, &tick);
    link.AddToRunLoop(loop);
    // The tick count goes 1, 1, 2 over the next three turns because the link is paused in the
    // middle one. The block therefore runs in the third turn, after that turn's link action.
    loop.PerformAfterTick(2, &Record, &at2);
    ASSERT_TRUE(loop.RunOneTurn());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"tick"}));
    link.SetPaused(true);
    // A paused link still counts as work, so the loop reports true although nothing was recorded.
    ASSERT_TRUE(loop.RunOneTurn());
    EXPECT_EQ(loop.GetTickCount(), 1u) << "a paused link does not tick";
    link.SetPaused(false);
    ASSERT_TRUE(loop.RunOneTurn());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"tick", "tick", "after 2"}));
    loop.PerformAfterTick(0, &Record, &past);
    loop.RunOneTurn();
    EXPECT_EQ(g_Events.back(), "after 0") << "a tick already past runs after the next";
    link.Invalidate();
    EXPECT_FALSE(link.IsValid());
    EXPECT_FALSE(loop.RunOneTurn()) << "nothing left to run";
}

namespace
{
struct SelfInvalidating
{
    DisplayLink* link = nullptr;
    DisplayLink* other = nullptr;
    int fired = 0;
};

// Whichever link fires first invalidates itself in its own action and also the other one, which is
// still waiting for its call in the same turn.
void InvalidateBoth(void* context)
{
    SelfInvalidating* state = static_cast<SelfInvalidating*>(context);
    ++state->fired;
    state->link->Invalidate();
    state->other->Invalidate();
}
} // namespace

TEST_F(RunLoopTest, ALinkInvalidatedByAnotherLinksActionDoesNotFire)
{
    SelfInvalidating state;
    DisplayLink first(&InvalidateBoth, &state);
    DisplayLink second(&InvalidateBoth, &state);
    state.link = &first;
    state.other = &second;
    first.AddToRunLoop(loop);
    second.AddToRunLoop(loop);
    // Only first fires, so fired is 1; with both links gone the loop has nothing left and returns
    // false.
    EXPECT_FALSE(loop.RunOneTurn());
    EXPECT_EQ(state.fired, 1);
}

namespace
{
void StopLoop(void* context)
{
    static_cast<RunLoop*>(context)->Stop();
}
} // namespace

TEST_F(RunLoopTest, StopEndsRunAfterTheTurnAndObserversSeeEveryTurn)
{
    Named tick{"tick"};
    Named observed{"observed"};
    DisplayLink link(&Record, &tick);
    link.AddToRunLoop(loop);
    loop.AddTurnObserver(&Record, &observed);
    // Stop is called in the third turn, after the link's action and before the turn observers. The
    // third "observed" shows that the turn is finished before Run returns.
    loop.PerformAfterTick(3, &StopLoop, &loop);
    loop.Run();
    EXPECT_EQ(g_Events,
              (std::vector<std::string>{"tick", "observed", "tick", "observed", "tick", "observed"}));
    link.Invalidate();
}

namespace
{
void RecordPump(void*)
{
    g_Events.push_back("pump");
}

// Puts the interval into the event, so the test can tell which link's interval the loop chose.
void RecordWait(void*, int32_t frameInterval)
{
    g_Events.push_back("wait " + std::to_string(frameInterval));
}
} // namespace

// A window system's hooks: each turn first waits for the display at the first running link's interval
// (never when no link runs), then takes the input, then runs the turn's blocks and links.
TEST_F(RunLoopTest, HooksWaitForTheDisplayThenPumpInputBeforeTheTurn)
{
    RunLoopHooks hooks;
    hooks.pumpEvents = &RecordPump;
    hooks.waitForDisplay = &RecordWait;
    loop.SetHooks(hooks);
    Named block{"block"};
    Named tick{"tick"};
    loop.PerformNextTurn(&Record, &block);
    loop.RunOneTurn();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"pump", "block"})) << "no link: no wait";

    g_Events.clear();
    // Added first and with a different interval: "wait 4" would mean that the loop had taken the
    // paused link into account.
    DisplayLink paused(&Record, &tick);
    paused.SetPaused(true);
    paused.SetFrameInterval(4);
    paused.AddToRunLoop(loop);
    DisplayLink link(&Record, &tick);
    link.SetFrameInterval(2);
    link.AddToRunLoop(loop);
    loop.PerformNextTurn(&Record, &block);
    ASSERT_TRUE(loop.RunOneTurn());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"wait 2", "pump", "block", "tick"}));

    // Reset drops the links as well: link was still running, yet no "tick" follows.
    loop.Reset();
    g_Events.clear();
    loop.PerformNextTurn(&Record, &block);
    loop.RunOneTurn();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"block"})) << "reset forgets the hooks";
}
