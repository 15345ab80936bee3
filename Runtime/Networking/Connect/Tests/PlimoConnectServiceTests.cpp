/*
 * Drives PlimoConnectService through its session states, by calling SetSessionState or by invoking
 * the hub's notifications, and compares the getters, the stored preferences and the notices sent
 * to the hub's listener. The fixture installs clock functions that return file-level variables, so
 * a test moves time by assigning them and nothing waits. Service() makes the service on first use,
 * after SetUp has put the sandbox and clocks in place. Restart() drops it while the preferences
 * stay, which is how a test plays a second run. Expected ids come from PlainSessionId, a separate
 * computation from the one under test.
 */
#include "Platform/Clock/PlatformClock.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Connect/PlimoConnectService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The session service on a wall clock and a tick clock the cases set, with the player preferences in a
// sandbox of their own, observed through the hub's session-state list.

namespace
{
const uint64_t kSessionStart = 1700000000000ull;
const uint64_t kMinute = 60 * 1000;

// Plain functions serve as the clock sources and carry no context, so their values live at file
// level. They outlive each fixture: SetUp resets the wall clock and the ticks, but not the
// timebase fraction.
uint64_t s_SessionWallClock = 0;
uint64_t s_SessionTicks = 0;
uint32_t s_SessionNumerator = 1;
uint32_t s_SessionDenominator = 1;

uint64_t SessionWallClock()
{
    return s_SessionWallClock;
}
uint64_t SessionTicks()
{
    return s_SessionTicks;
}
bool SessionTimebase(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = s_SessionNumerator;
    *denominator = s_SessionDenominator;
    return true;
}

struct SessionNotice
{
    int state;
    uint64_t id;
    uint64_t elapsed;
};

// A missing key reads as "none", which strtoull turns into 0. A result of 0 therefore cannot tell
// a stored zero from no entry, and tests that care ask HasKey instead.
uint64_t StoredSessionValue(const char* key)
{
    return std::strtoull(PlayerPrefs::GetString(key, "none"), nullptr, 10);
}

// The same arithmetic written out on 64-bit numbers, masked to 32 bits at each step.
uint64_t PlainSessionId(uint64_t nanoseconds)
{
    // Only the low 32 bits of the nanoseconds count. The product below stays under 2^63, since the
    // multiplier is below 2^31, so masking after the sum loses nothing.
    const uint64_t mask = 0xFFFFFFFFull;
    const uint64_t x = nanoseconds & mask;
    const uint64_t w = (x * 1790253981ull + 1900727103ull) & mask;
    const uint64_t t = (x ^ (x << 11)) & mask;
    const uint64_t r = (w ^ t ^ (t >> 8) ^ (w >> 19)) & mask;
    // The low half is r and the high half is r without its top bit, so the id stays below 2^63.
    // For 0 nanoseconds w is 1900727103 and t is 0, so r = w ^ (w >> 19) = w ^ 3625 = 1900725526,
    // and both halves hold that number: a zero clock still gives a nonzero id.
    return (r & 0x7FFFFFFFull) * 4294967296ull + r;
}

class PlimoConnectServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep the folder apart from those of other tests and of
        // test programs running at the same time.
        m_Root = std::filesystem::temp_directory_path() /
                 ("connect-session-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Root);
        SetSandboxDataRootOverride(m_Root.c_str());
        // The reload comes after the override, so the preferences are read from the empty sandbox
        // and not from what an earlier test left in memory.
        PlayerPrefs::ReloadForTests();
        s_SessionWallClock = kSessionStart;
        s_SessionTicks = 123456789;
        SetConnectWallClockSource(&SessionWallClock);
        SetPlatformTickSource(&SessionTicks);
        EngineCallbackHub::Get().analyticsStateChanged.Register(&Record, this);
    }
    void TearDown() override
    {
        // The service goes first, while the clocks, the preferences and the sandbox it was working
        // with are still in place. The sandbox folder is removed last, after the override that
        // points to it has been lifted.
        PLIMO_DELETE(m_Service, kMemDefault);
        EngineCallbackHub::Get().analyticsStateChanged.Unregister(&Record, this);
        SetConnectWallClockSource(nullptr);
        SetPlatformTickSource(nullptr);
        SetPlatformTimebaseSource(nullptr);
        PlayerPrefs::ReloadForTests();
        SetSandboxDataRootOverride(nullptr);
        std::filesystem::remove_all(m_Root);
    }

    // The hub hands back the pointer given at registration. Register and Unregister have to name
    // the same function and pointer pair, or the hub would keep calling into a fixture that is
    // gone.
    static void Record(void* test, int state, uint64_t id, uint64_t elapsed)
    {
        static_cast<PlimoConnectServiceTest*>(test)->notices.push_back({state, id, elapsed});
    }

    PlimoConnectService& Service()
    {
        // Made on demand so that a test can set the clocks and the stored session first. A test
        // that feeds the hub directly has to call this once beforehand, or no service is
        // listening.
        if (m_Service == nullptr)
            m_Service = PLIMO_NEW(PlimoConnectService, kMemDefault)();
        return *m_Service;
    }
    // A restart: the service goes and a new one reads the preferences.
    void Restart()
    {
        PLIMO_DELETE(m_Service, kMemDefault);
        m_Service = nullptr;
    }
    // Stores the values as decimal text, the form StoredSessionValue parses back. It has to run
    // before the start that is meant to read them.
    void StoreSession(uint64_t id, uint64_t elapsed, uint64_t background)
    {
        PlayerPrefs::SetString(kSessionIdPreference, std::to_string(id).c_str());
        PlayerPrefs::SetString(kSessionElapsedTimePreference, std::to_string(elapsed).c_str());
        PlayerPrefs::SetString(kSessionBackgroundTimePreference, std::to_string(background).c_str());
    }
    void Advance(uint64_t milliseconds) { s_SessionWallClock += milliseconds; }

    std::vector<SessionNotice> notices;

private:
    std::filesystem::path m_Root;
    PlimoConnectService* m_Service = nullptr;
};
} // namespace

TEST_F(PlimoConnectServiceTest, TheFirstStartMakesAnIdAndStoresIt)
{
    // Set before the start, because the id is made from the ticks at that moment. The expected id
    // takes this tick count as nanoseconds, with no timebase source installed.
    s_SessionTicks = 987654321;
    Service().SetSessionState(kSessionStarted);
    const uint64_t id = PlainSessionId(987654321);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].state, kSessionStarted);
    EXPECT_EQ(notices[0].id, id);
    EXPECT_EQ(notices[0].elapsed, 0u);
    EXPECT_EQ(StoredSessionValue(kSessionIdPreference), id);
    EXPECT_EQ(StoredSessionValue(kSessionElapsedTimePreference), 0u);
    EXPECT_FALSE(PlayerPrefs::HasKey(kSessionBackgroundTimePreference)) << "written first at a pause";
    EXPECT_EQ(Service().GetResumeTime(), kSessionStart);
}

// Start, 10 s, pause; resumes after 20 and after 31 minutes in the background.
TEST_F(PlimoConnectServiceTest, PausesCountTheForegroundAndALongAbsenceStartsAnotherSession)
{
    Service().SetSessionState(kSessionStarted);
    const uint64_t first = Service().GetSessionId();
    Advance(10000);
    Service().SetSessionState(kSessionPaused);
    EXPECT_EQ(Service().GetElapsedTime(), 10000u);
    EXPECT_EQ(Service().GetBackgroundTime(), kSessionStart + 10000);
    EXPECT_EQ(StoredSessionValue(kSessionElapsedTimePreference), 10000u);
    EXPECT_EQ(StoredSessionValue(kSessionBackgroundTimePreference), kSessionStart + 10000);

    Advance(20 * kMinute);
    Service().SetSessionState(kSessionResumed);
    EXPECT_EQ(Service().GetSessionId(), first);
    EXPECT_EQ(Service().GetElapsedTime(), 10000u);
    // Foreground time is counted from the resume: 10000 ms up to the first pause plus 5000 ms here
    // gives 15000, and the 20 minutes between them add nothing.
    Advance(5000);
    Service().SetSessionState(kSessionPaused);
    EXPECT_EQ(Service().GetElapsedTime(), 15000u);

    // A new tick value ahead of the long absence makes the renewed id predictable and different
    // from the first one.
    s_SessionTicks = 42;
    Advance(31 * kMinute);
    Service().SetSessionState(kSessionResumed);
    EXPECT_EQ(Service().GetSessionId(), PlainSessionId(42));
    EXPECT_EQ(Service().GetElapsedTime(), 0u);
    EXPECT_EQ(StoredSessionValue(kSessionIdPreference), PlainSessionId(42));
    EXPECT_EQ(StoredSessionValue(kSessionElapsedTimePreference), 0u);

    ASSERT_EQ(notices.size(), 5u);
    const int states[] = {kSessionStarted, kSessionPaused, kSessionResumed, kSessionPaused, kSessionResumed};
    const uint64_t elapsed[] = {0, 10000, 10000, 15000, 0};
    for (size_t i = 0; i < notices.size(); ++i)
    {
        EXPECT_EQ(notices[i].state, states[i]) << i;
        EXPECT_EQ(notices[i].elapsed, elapsed[i]) << i;
        // The notice of the renewing resume, the fifth, already carries the new id and an elapsed
        // time of 0; the four before it carry the first id.
        EXPECT_EQ(notices[i].id, i < 4 ? first : PlainSessionId(42)) << i;
    }
}

// A quit pauses first: the stop keeps what the pause counted, and the next run five minutes later goes
// on with the same session.
TEST_F(PlimoConnectServiceTest, ARestartWithinHalfAnHourContinuesTheStoredSession)
{
    Service().SetSessionState(kSessionStarted);
    const uint64_t id = Service().GetSessionId();
    Advance(7000);
    Service().SetSessionState(kSessionPaused);
    Advance(2000);
    Service().SetSessionState(kSessionStopped);
    EXPECT_EQ(Service().GetElapsedTime(), 7000u) << "the background stretch is no foreground time";
    // The stop moves the background time on from the pause's 7000 to 9000, so the next run
    // measures its absence from the stop.
    EXPECT_EQ(StoredSessionValue(kSessionBackgroundTimePreference), kSessionStart + 9000);

    Restart();
    Advance(5 * kMinute);
    // Were the session renewed, its id would come from 5 ticks and differ from the stored one.
    s_SessionTicks = 5;
    Service().SetSessionState(kSessionStarted);
    EXPECT_EQ(Service().GetSessionId(), id);
    EXPECT_EQ(Service().GetElapsedTime(), 7000u);
    Advance(3000);
    // This stop comes without a pause, so it has to count the open foreground stretch itself: 7000
    // + 3000 = 10000.
    Service().SetSessionState(kSessionStopped);
    EXPECT_EQ(Service().GetElapsedTime(), 10000u);
    EXPECT_EQ(StoredSessionValue(kSessionElapsedTimePreference), 10000u);
}

// What a start reads decides: no id, no foreground time yet, or more than 30 minutes away make a new
// session; a clock set back since the last stop does not.
TEST_F(PlimoConnectServiceTest, AStartReadsTheStoredSessionAndRenewsItOnlyWhenItEnded)
{
    struct Case
    {
        const char* name;
        uint64_t id;
        uint64_t elapsed;
        uint64_t background;
        bool kept;
    };
    // The wall clock stands at kSessionStart in every case, so the absence is kSessionStart minus
    // the background value. The limit is inclusive: 1800000 ms away still keeps the session. For
    // the clock set back a day the difference is -86400000, which as an unsigned number would look
    // like an enormous absence.
    const Case cases[] = {
        {"5 minutes away", 77, 4000, kSessionStart - 5 * kMinute, true},
        {"exactly 30 minutes away", 77, 4000, kSessionStart - 30 * kMinute, true},
        {"31 minutes away", 77, 4000, kSessionStart - 31 * kMinute, false},
        {"no id", 0, 4000, kSessionStart - kMinute, false},
        {"no foreground time", 77, 0, kSessionStart - kMinute, false},
        {"clock set back a day", 77, 4000, kSessionStart + 24 * 60 * kMinute, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh service in the stopped state. On the one from the previous case
        // a second start would be a repeat, which is ignored, and the stored values would not be
        // read.
        Restart();
        notices.clear();
        StoreSession(c.id, c.elapsed, c.background);
        Service().SetSessionState(kSessionStarted);
        EXPECT_EQ(Service().GetSessionId(), c.kept ? c.id : PlainSessionId(s_SessionTicks));
        EXPECT_EQ(Service().GetElapsedTime(), c.kept ? c.elapsed : 0u);
        EXPECT_EQ(StoredSessionValue(kSessionIdPreference), Service().GetSessionId());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].id, Service().GetSessionId());
    }
}

// With the clock set back during play, the pause adds no foreground time rather than one near 2^64 ms.
TEST_F(PlimoConnectServiceTest, AClockSetBackAddsNoForegroundTime)
{
    StoreSession(77, 4000, kSessionStart - kMinute);
    Service().SetSessionState(kSessionStarted);
    // The clock now stands 600000 ms before the resume time, so a plain unsigned subtraction would
    // give 2^64 - 600000.
    s_SessionWallClock -= 10 * kMinute;
    Service().SetSessionState(kSessionPaused);
    EXPECT_EQ(Service().GetElapsedTime(), 4000u);
    EXPECT_EQ(StoredSessionValue(kSessionElapsedTimePreference), 4000u);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].elapsed, 4000u);
    // Still the same session on the resume: the signed difference is negative.
    Service().SetSessionState(kSessionResumed);
    EXPECT_EQ(Service().GetSessionId(), 77u);
}

// Only a start leaves the stopped state, and a repeat of the current state is no change.
TEST_F(PlimoConnectServiceTest, IgnoredChangesSendNothing)
{
    Service().SetSessionState(kSessionPaused);
    Service().SetSessionState(kSessionResumed);
    Service().SetSessionState(kSessionStopped);
    EXPECT_TRUE(notices.empty());
    // An ignored change must leave the preferences alone as well as the listeners.
    EXPECT_FALSE(PlayerPrefs::HasKey(kSessionIdPreference));

    Service().SetSessionState(kSessionStarted);
    Service().SetSessionState(kSessionStarted);
    Service().SetSessionState(kSessionPaused);
    Service().SetSessionState(kSessionPaused);
    Service().SetSessionState(kSessionStopped);
    Service().SetSessionState(kSessionStopped);
    Service().SetSessionState(kSessionResumed);
    // Seven calls give three notices: one start, one pause and one stop. The resume at the end
    // comes after the stop and is dropped.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].state, kSessionStopped);
}

// The engine's own notifications drive it: the first scene (load mode 2, or 4), the player's pause,
// then quit; the end of play and the last clean-up repeat the stop.
TEST_F(PlimoConnectServiceTest, TheHubsNotificationsBecomeSessionStates)
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    // Called only to make the service, so that it is listening before the first notification.
    Service();
    hub.applicationPaused.Invoke(true);
    hub.afterSceneIntegration.Invoke(nullptr, nullptr, 0);
    hub.afterSceneIntegration.Invoke(nullptr, nullptr, 1);
    EXPECT_TRUE(notices.empty()) << "a pause before the first scene, a single and an additive load";

    hub.afterSceneIntegration.Invoke(nullptr, nullptr, 2);
    hub.afterSceneIntegration.Invoke(nullptr, nullptr, 2);
    Advance(1500);
    hub.applicationPaused.Invoke(true);
    Advance(500);
    hub.applicationPaused.Invoke(false);
    Advance(250);
    hub.applicationPaused.Invoke(true);
    hub.playerQuit.Invoke();
    hub.cleanupEngineFirst.Invoke();
    hub.cleanupEngineLast.Invoke();
    const int states[] = {kSessionStarted, kSessionPaused, kSessionResumed, kSessionPaused, kSessionStopped};
    ASSERT_EQ(notices.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(notices[i].state, states[i]) << i;
    // Foreground stretches of 1500 and 250 ms add up to 1750; the 500 ms spent paused are left
    // out.
    EXPECT_EQ(notices[4].elapsed, 1750u);

    Restart();
    notices.clear();
    Service();
    hub.afterSceneIntegration.Invoke(nullptr, nullptr, 4);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].state, kSessionStarted);

    // A destroyed service hears nothing more.
    Restart();
    hub.applicationPaused.Invoke(true);
    EXPECT_EQ(notices.size(), 1u);
}

// The 63-bit id from the tick clock in nanoseconds, against the same arithmetic written out.
TEST_F(PlimoConnectServiceTest, SessionIdsFollowTheTickClockInNanoseconds)
{
    SetPlatformTimebaseSource(&SessionTimebase);
    struct Case
    {
        uint64_t ticks;
        uint32_t numerator;
        uint32_t denominator;
    };
    // The rows cover zero, the edge of 32 bits, high bits that must drop out, and a 125/3
    // fraction. 1000000007 ticks become 125000000875 / 3 = 41666666958 ns, rounded down.
    const Case cases[] = {
        {0, 1, 1},
        {1, 1, 1},
        {0xFFFFFFFFull, 1, 1},
        {0x123456789ABCDEFull, 1, 1},
        {1000000007, 125, 3},
        {0xFFFFFFFFFFFFFFFFull, 125, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ticks);
        s_SessionTicks = c.ticks;
        s_SessionNumerator = c.numerator;
        s_SessionDenominator = c.denominator;
        // The largest tick count times 125 does not fit in 64 bits, so the product is formed in
        // 128. Cutting the quotient to 64 bits does no harm, since PlainSessionId uses only its
        // low 32.
        const unsigned __int128 nanoseconds = static_cast<unsigned __int128>(c.ticks) * c.numerator / c.denominator;
        const uint64_t id = MakeSessionId();
        EXPECT_EQ(id, PlainSessionId(static_cast<uint64_t>(nanoseconds)));
        EXPECT_EQ(id >> 32, (id & 0xFFFFFFFFull) & 0x7FFFFFFFull);
    }
    // SetUp leaves the fraction alone, so it is put back to 1/1 here for later tests.
    s_SessionNumerator = s_SessionDenominator = 1;
}

// Made at runtime initialisation, gone at the clean-up, and its notifications with it.
TEST_F(PlimoConnectServiceTest, TheRuntimeRecordsMakeAndDestroyTheService)
{
    // The fixture's Service() is not used here, so the notices can come only from the service the
    // table makes. Registering the lifetime makes nothing yet; that happens in
    // ExecuteInitializations.
    RuntimeInitializeAndCleanupTable table{};
    RegisterPlimoConnectServiceLifetime(table);
    EXPECT_EQ(GetPlimoConnectService(), nullptr);
    table.ExecuteInitializations();
    ASSERT_NE(GetPlimoConnectService(), nullptr);
    EXPECT_EQ(GetPlimoConnectService()->GetState(), kSessionStopped);
    EngineCallbackHub::Get().afterSceneIntegration.Invoke(nullptr, nullptr, 2);
    EXPECT_EQ(notices.size(), 1u);
    table.ExecuteCleanup();
    EXPECT_EQ(GetPlimoConnectService(), nullptr);
    // After the scene load a pause would be a real change of state, so a registration left behind
    // by the destroyed service would show up as a second notice.
    EngineCallbackHub::Get().applicationPaused.Invoke(true);
    EXPECT_EQ(notices.size(), 1u);
}
