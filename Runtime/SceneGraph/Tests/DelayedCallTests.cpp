#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace
{
struct FakeClock
{
    double time = 0.0;
    double fixedTime = 0.0;
    // The frame time reads the time plus this.
    double frameTimeOffset = 0.0;
    int32_t frame = 0;
};
FakeClock s_Clock;

std::vector<std::string>& Log()
{
    return TestEventLog();
}

// User data is the call's name; callbacks record it and may run an action.
struct Call
{
    explicit Call(const char* callName, std::function<void()> callAction = nullptr)
        : name(callName), action(std::move(callAction))
    {
    }
    std::string name;
    std::function<void()> action;
    int result = 1;
};

int RecordCall(Object*, void* userData)
{
    Call* call = static_cast<Call*>(userData);
    Log().push_back(call->name);
    if (call->action)
        call->action();
    return call->result;
}

int OtherCallback(Object*, void*)
{
    return 0;
}

void RecordCleanup(void* userData)
{
    Log().push_back(static_cast<Call*>(userData)->name + ":cleanup");
}

int MatchName(void* userData, void* argument)
{
    return static_cast<Call*>(userData)->name == static_cast<const char*>(argument) ? 1 : 0;
}

class DelayedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Clock = FakeClock();
        GameTimeSource source;
        source.currentTime = [] { return s_Clock.time; };
        source.fixedTime = [] { return s_Clock.fixedTime; };
        source.frameTime = [] { return s_Clock.time + s_Clock.frameTimeOffset; };
        source.frameCount = [] { return s_Clock.frame; };
        SetGameTimeSource(source);
        manager = static_cast<DelayedCallManager*>(
            Object::CreateObjectOfType(DelayedCallManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kDelayedCallManager, manager);
        owner = NewObject<ProbeObject>();
        Log().clear();
    }
    void TearDown() override
    {
        if (GetDelayedCallManager() != nullptr)
            Object::DestroyAndFree(manager);
        if (owner != nullptr)
            Object::DestroyAndFree(owner);
        SetGameTimeSource(GameTimeSource());
        Log().clear();
    }

    void Schedule(Call& call, uint32_t mode, float delay, float rate = 0.0f, bool cleanup = true)
    {
        manager->ScheduleCall(&RecordCall, owner->GetInstanceID(), &call, cleanup ? &RecordCleanup : nullptr,
                              mode, delay, rate);
    }

    std::vector<std::string> Pass(uint32_t mask)
    {
        Log().clear();
        manager->Update(mask);
        return Log();
    }

    DelayedCallManager* manager = nullptr;
    ProbeObject* owner = nullptr;
};

typedef std::vector<std::string> Events;

TEST_F(DelayedCallTest, DueCallsRunInDueTimeThenRegistrationOrder)
{
    Call a{"a"}, b{"b"}, c{"c"}, d{"d"};
    Schedule(a, 2, 1.0f);
    Schedule(b, 2, 0.5f);
    Schedule(c, 2, 1.0f);
    Schedule(d, 2, 5.0f);
    s_Clock.time = 0.4;
    EXPECT_EQ(Pass(2), Events{});
    s_Clock.time = 1.0;
    EXPECT_EQ(Pass(2), (Events{"b", "b:cleanup", "a", "a:cleanup", "c", "c:cleanup"}));
    EXPECT_EQ(manager->GetEntryCount(), 1u);
    manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
}

TEST_F(DelayedCallTest, ModesAndFrames)
{
    Call fixed{"fixed"}, nextFrame{"nextFrame"}, startup{"startup"};
    Schedule(fixed, 1, 0.0f);
    Schedule(nextFrame, 10, 0.0f);
    Schedule(startup, 4, -10.0f);
    // A fixed-step call is never run by a per-frame pass; a next-frame call waits for the frame count.
    EXPECT_EQ(Pass(2), Events{});
    EXPECT_EQ(Pass(4), (Events{"startup", "startup:cleanup"}));
    s_Clock.frame = 1;
    EXPECT_EQ(Pass(2), (Events{"nextFrame", "nextFrame:cleanup"}));
    EXPECT_EQ(Pass(1), (Events{"fixed", "fixed:cleanup"}));

    // Mode 3 counts from the smaller of the fixed-step time and the frame time.
    s_Clock.time = 5.0;
    s_Clock.fixedTime = 4.0;
    Call both{"both"};
    Schedule(both, 3, 1.0f);
    EXPECT_EQ(Pass(2), (Events{"both", "both:cleanup"}));
}

TEST_F(DelayedCallTest, CallsRegisteredDuringAPassWaitForTheNextPass)
{
    Call inner{"inner"};
    Call outer{"outer", [&] { Schedule(inner, 2, -1.0f); }};
    Schedule(outer, 2, 0.0f);
    EXPECT_EQ(Pass(2), (Events{"outer", "outer:cleanup"}));
    EXPECT_EQ(Pass(2), (Events{"inner", "inner:cleanup"}));
}

TEST_F(DelayedCallTest, CancellingTheNextEntryFromACallback)
{
    Call second{"second"}, third{"third"};
    Call first{"first", [&] {
                   manager->CancelCalls(owner->GetInstanceID(), &RecordCall, &MatchName,
                                        const_cast<char*>("second"));
               }};
    Schedule(first, 2, 0.0f);
    Schedule(second, 2, 0.0f);
    Schedule(third, 2, 0.0f);
    EXPECT_EQ(Pass(2), (Events{"first", "second:cleanup", "first:cleanup", "third", "third:cleanup"}));
}

TEST_F(DelayedCallTest, APassStillReachesDueCallsBehindTheCallsItListed)
{
    // A pass skips the calls listed while it runs; the ones at the list's end end its walk. Calls
    // placed behind them during the pass are still reached. The clock stands at 1.
    s_Clock.time = 1.0;
    Call listed{"listed"};
    Call repeat{"repeat"}, y{"y"}, z{"z"}, m{"m"};

    // A repeating call that runs and is listed again behind a call listed by the pass runs again.
    {
        Call x{"x", [&] { Schedule(listed, 2, -0.88f); }};
        Schedule(x, 2, -0.95f);
        Schedule(repeat, 2, -0.9f, 0.1f, false);
        EXPECT_EQ(Pass(2), (Events{"x", "x:cleanup", "repeat", "repeat"}));
        manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
    }
    // A call listed and cancelled by the pass, whose node the next listing reuses ahead of a due call.
    {
        Call x{"x", [&]
               {
                   Schedule(listed, 2, -0.1f);
                   manager->CancelCalls(owner->GetInstanceID(), &RecordCall, &MatchName,
                                        const_cast<char*>("listed"));
                   Schedule(m, 2, -0.45f);
               }};
        Schedule(x, 2, -0.95f);
        Schedule(y, 2, -0.5f, 0.0f, false);
        Schedule(z, 2, -0.4f, 0.0f, false);
        EXPECT_EQ(Pass(2), (Events{"x", "listed:cleanup", "x:cleanup", "y", "z"}));
        EXPECT_EQ(Pass(2), (Events{"m", "m:cleanup"}));
    }
}

TEST_F(DelayedCallTest, APassRunFromACallbackLeavesTheOuterPassItsRemainingDueCalls)
{
    // "a" lists "listed" (due between "b" and "c") and "fixed", then runs a fixed-rate pass from its
    // callback, in which "fixed" may cancel "b", the call the outer pass visits next. The outer pass then
    // goes on after "a" with what is still listed and due, and still leaves "listed", listed since it
    // began, to the next pass.
    struct Case
    {
        const char* name;
        bool cancelNext;
        Events events;
    };
    const Case cases[] = {
        {"the inner pass runs nothing of the outer's",
         false,
         {"a", "fixed", "fixed:cleanup", "a:cleanup", "b", "b:cleanup", "c", "c:cleanup"}},
        {"the inner pass cancels the outer's next call",
         true,
         {"a", "fixed", "b:cleanup", "fixed:cleanup", "a:cleanup", "c", "c:cleanup"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Clock = FakeClock();
        s_Clock.time = 1.0;
        Call listed{"listed"}, b{"b"}, last{"c"};
        Call fixed{"fixed", [&]
                   {
                       if (c.cancelNext)
                           manager->CancelCalls(owner->GetInstanceID(), &RecordCall, &MatchName,
                                                const_cast<char*>("b"));
                   }};
        Call a{"a", [&]
               {
                   Schedule(listed, 2, -0.15f);
                   Schedule(fixed, kRunFixedFrameRate, -0.5f);
                   manager->Update(kRunFixedFrameRate);
               }};
        Schedule(a, 2, -0.3f);
        Schedule(b, 2, -0.2f);
        Schedule(last, 2, -0.1f);
        EXPECT_EQ(Pass(2), c.events);
        EXPECT_EQ(Pass(2), (Events{"listed", "listed:cleanup"}));
        EXPECT_EQ(manager->GetEntryCount(), 0u);
    }
}

TEST_F(DelayedCallTest, CancelAndQuery)
{
    Call a{"a"}, b{"b"};
    Schedule(a, 2, 1.0f);
    Schedule(b, 2, 1.0f);
    manager->ScheduleCall(&OtherCallback, owner->GetInstanceID(), nullptr, nullptr, 2, 1.0f, 0.0f);
    EXPECT_TRUE(
        manager->HasScheduledCall(owner->GetInstanceID(), &RecordCall, &MatchName, const_cast<char*>("b")));
    EXPECT_FALSE(
        manager->HasScheduledCall(owner->GetInstanceID(), &RecordCall, &MatchName, const_cast<char*>("x")));
    EXPECT_FALSE(manager->HasScheduledCall(owner->GetInstanceID() - 2, &RecordCall, nullptr, nullptr));

    manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
    EXPECT_EQ(Log(), (Events{"a:cleanup", "b:cleanup"}));
    EXPECT_EQ(manager->GetEntryCount(), 1u);
    manager->CancelCallsOfEither(owner->GetInstanceID(), &RecordCall, &OtherCallback);
    EXPECT_EQ(manager->GetEntryCount(), 0u);
}

TEST_F(DelayedCallTest, CleanupOnlyWhenTheCallbackReturnsOne)
{
    Call keeps{"keeps"};
    keeps.result = 0;
    Schedule(keeps, 2, 0.0f);
    EXPECT_EQ(Pass(2), Events{"keeps"});
}

TEST_F(DelayedCallTest, ACallAnsweringAgainRunsFromTheNextFrameAtItsPassFrameTime)
{
    // "self" answers again, as a coroutine yielding null does, after listing "other" for the next frame
    // and while the clock reads 7: it keeps its user data (no cleanup), is due at the frame time its pass
    // began with (1), after "other", and only in per-frame passes from the next frame on. A pass run from
    // the callback, or the callback cancelling its own calls (out of the list while it runs, it is not
    // found), changes none of that.
    struct Case
    {
        const char* name;
        bool passFromCallback;
        bool cancelItself;
        Events firstPass;
    };
    const Case cases[] = {
        {"plain", false, false, {"self"}},
        {"a pass in between", true, false, {"self", "nested", "nested:cleanup"}},
        {"cancelled while running", false, true, {"self"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Clock = FakeClock();
        s_Clock.time = 1.0;
        Call other{"other"}, nested{"nested"}, self{"self"};
        bool ran = false;
        self.action = [&]
        {
            if (std::exchange(ran, true))
                return;
            Schedule(other, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
            if (c.passFromCallback)
            {
                Schedule(nested, 2, -1.0f);
                manager->Update(2);
            }
            if (c.cancelItself)
                manager->CancelCalls(owner->GetInstanceID(), &RecordCall, &MatchName, const_cast<char*>("self"));
            s_Clock.time = 7.0;
        };
        self.result = kDelayedCallAgainNextFrame;
        Schedule(self, 2, 0.0f);
        EXPECT_EQ(Pass(2), c.firstPass);
        s_Clock.time = 1.0;
        EXPECT_EQ(Pass(2), Events{});
        EXPECT_EQ(manager->GetEntryCount(), 2u);
        ++s_Clock.frame;
        EXPECT_EQ(Pass(kRunFixedFrameRate), Events{});
        self.result = 1;
        EXPECT_EQ(Pass(2), (Events{"other", "other:cleanup", "self", "self:cleanup"}));
        EXPECT_EQ(manager->GetEntryCount(), 0u);
    }
}

TEST_F(DelayedCallTest, ACallAnsweringAgainWhileTheFrameTimeIsNaNIsNeverDueAndBlocksNothing)
{
    // Listed at a NaN due time it would stop every later pass before the calls listed behind it.
    Call self{"self"}, later{"later"};
    self.result = kDelayedCallAgainNextFrame;
    Schedule(self, 2, 0.0f);
    s_Clock.time = 1.0;
    s_Clock.frameTimeOffset = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Pass(2), Events{"self"});
    s_Clock.frameTimeOffset = 0.0;
    Schedule(later, 2, 5.0f);
    s_Clock.time = 1e300;
    ++s_Clock.frame;
    EXPECT_EQ(Pass(2), (Events{"later", "later:cleanup"}));
    EXPECT_EQ(manager->GetEntryCount(), 1u);
    manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
}

TEST_F(DelayedCallTest, CallsListedAgainstANaNTimeAreNeverDue)
{
    // The fixed time reads NaN while a pass runs "self": what it lists against that time, with no delay,
    // with -inf, or against the earlier of the fixed and frame times, never runs; what it lists against
    // the frame time does.
    Call self{"self"}, earlier{"earlier"}, minusInfinity{"minus infinity"}, frame{"frame"};
    self.result = 0;
    bool ran = false;
    self.action = [&]
    {
        if (std::exchange(ran, true))
            return;
        Schedule(frame, kRunDynamicFrameRate, 0.0f);
        Schedule(earlier, kRunFixedFrameRate | kRunDynamicFrameRate, 0.0f);
        Schedule(minusInfinity, kRunFixedFrameRate, -std::numeric_limits<float>::infinity());
    };
    Schedule(self, kRunFixedFrameRate, 0.0f);
    s_Clock.time = 1.0;
    s_Clock.fixedTime = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Pass(kRunFixedFrameRate), Events{"self"});
    s_Clock.time = 1e300;
    s_Clock.fixedTime = 1e300;
    const Events frameOnly{"frame", "frame:cleanup"};
    EXPECT_EQ(Pass(kRunFixedFrameRate | kRunDynamicFrameRate), frameOnly);
    EXPECT_EQ(manager->GetEntryCount(), 2u);
    manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
}

TEST_F(DelayedCallTest, DestroyedObjectsCallIsDroppedWithItsCleanupWhenDue)
{
    Call a{"a"};
    Schedule(a, 2, 1.0f);
    Object::DestroyAndFree(owner);
    owner = nullptr;
    EXPECT_EQ(Pass(2), Events{});
    s_Clock.time = 1.0;
    EXPECT_EQ(Pass(1), Events{});
    EXPECT_EQ(Pass(2), Events{"a:cleanup"});
    EXPECT_EQ(manager->GetEntryCount(), 0u);
}

TEST_F(DelayedCallTest, RepeatingCallsAdvanceFromTheirDueTime)
{
    Call repeat{"repeat"};
    Schedule(repeat, 3, 0.1f, 0.1f);
    // After a stall of 1 s with nothing else in the set: once per pass.
    s_Clock.time = 1.0;
    EXPECT_EQ(Pass(2), Events{"repeat"});
    EXPECT_EQ(Pass(2), Events{"repeat"});

    // A due entry between the old and the new due time lets the pass reach the copy again.
    Call between{"between"};
    Schedule(between, 2, -0.65f, 0.0f, false);
    EXPECT_EQ(Pass(2), (Events{"repeat", "between", "repeat"}));

    manager->CancelCalls(owner->GetInstanceID(), &RecordCall, nullptr, nullptr);
    EXPECT_EQ(Log().back(), "repeat:cleanup");
}

TEST_F(DelayedCallTest, TeardownRunsPendingDestructionsAndReleasesEverything)
{
    Call pending{"pending"};
    Schedule(pending, 2, 100.0f);
    ProbeObject* doomed = NewObject<ProbeObject>();
    bool destructed = false;
    doomed->destructed = &destructed;
    ScheduleDestroy(doomed, 50.0f);

    Object::DestroyAndFree(manager);
    EXPECT_TRUE(destructed);
    EXPECT_EQ(Log(), Events{"pending:cleanup"});
    EXPECT_FALSE(GetGameManagerIfExists(kDelayedCallManager));
}

// A call that lists itself again for the object it ran for, as a coroutine step does, and notes the
// object each run was given.
struct RelistingCall
{
    DelayedCallManager* manager;
    int32_t instanceID;
    std::vector<Object*> given;
    int cleanups = 0;
    std::function<void()> afterRelisting;
};

int RunRelistingCall(Object* object, void* userData)
{
    RelistingCall& call = *static_cast<RelistingCall*>(userData);
    call.given.push_back(object);
    call.manager->ScheduleCall(
        &RunRelistingCall, call.instanceID, &call,
        [](void* data) { ++static_cast<RelistingCall*>(data)->cleanups; }, 2, 0.0f, 0.0f);
    if (call.afterRelisting)
        call.afterRelisting();
    return 1;
}

TEST_F(DelayedCallTest, ARelistedCallIsGivenWhatTheMapHoldsForItsObjectNow)
{
    // A change after the call's first run; the object the next run must be given (null: the call is
    // dropped). The object a call ran for may be kept for its next run only while the map keeps it.
    struct Case
    {
        const char* name;
        std::function<Object*(RelistingCall&)> change;
    };
    const Case cases[] = {
        {"nothing changes", [this](RelistingCall&) -> Object* { return owner; }},
        {"another object goes",
         [this](RelistingCall&) -> Object*
         {
             Object::DestroyAndFree(NewObject<ProbeObject>());
             return owner;
         }},
        {"the object goes",
         [this](RelistingCall&) -> Object*
         {
             Object::DestroyAndFree(owner);
             owner = nullptr;
             return nullptr;
         }},
        {"the object goes inside its next run, after relisting",
         [this](RelistingCall& call) -> Object*
         {
             call.afterRelisting = [this]
             {
                 Object::DestroyAndFree(owner);
                 owner = nullptr;
             };
             return nullptr;
         }},
        {"another object takes its ID",
         [this](RelistingCall&) -> Object*
         {
             return Object::CreateObjectOfType(ProbeObject::GetClassTypeRecord(), owner->GetInstanceID(),
                                               kMemBaseObject);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (owner != nullptr)
            Object::DestroyAndFree(owner);
        owner = NewObject<ProbeObject>();
        Object* const first = owner;
        RelistingCall call{manager, owner->GetInstanceID(), {}, 0, nullptr};
        manager->ScheduleCall(&RunRelistingCall, call.instanceID, &call, nullptr, 2, 0.0f, 0.0f);
        manager->Update(2);

        Object* const expected = test.change(call);
        std::vector<Object*> given = {first};
        if (call.afterRelisting)
        {
            manager->Update(2);
            given.push_back(first);
            call.afterRelisting = nullptr;
        }
        manager->Update(2);
        if (expected != nullptr)
            given.push_back(expected);
        EXPECT_EQ(call.given, given);
        // Every consumed entry but the first, which had none, released its data; a dropped one too.
        EXPECT_EQ(call.cleanups, static_cast<int>(given.size()) - (expected != nullptr ? 1 : 0));
        EXPECT_EQ(manager->GetEntryCount(), expected != nullptr ? 1u : 0u);

        manager->CancelCalls(call.instanceID, &RunRelistingCall, nullptr, nullptr);
        if (expected != nullptr && expected != owner)
            Object::DestroyAndFree(expected);
    }
}

TEST_F(DelayedCallTest, DelayedDestructionRunsWhenDue)
{
    ProbeObject* doomed = NewObject<ProbeObject>();
    const int32_t id = doomed->GetInstanceID();
    ScheduleDestroy(doomed, 2.0f);
    s_Clock.time = 1.0;
    manager->Update(2);
    EXPECT_NE(Object::FindInstanceIDInMap(id), nullptr);
    s_Clock.time = 2.0;
    manager->Update(1);
    EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
}
} // namespace
