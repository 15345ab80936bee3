#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// The player session through the real player: what a run leaves in the preference file, and what the
// next run makes of it; and the project's connect settings as the player loads them.

namespace
{
const char kSessionIdKey[] = "plimo.player_sessionid";
const char kSessionElapsedKey[] = "plimo.player_session_elapsed_time";
const char kSessionBackgroundKey[] = "plimo.player_session_background_time";
const uint64_t kSessionMinute = 60 * 1000;

uint64_t SessionWallClockNow()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

fs::path SessionPreferenceFile(const fs::path& home)
{
    return home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs";
}

// The store's records, "<kind> <key length> <key> <value length> <value> <check value>\n" after its
// header line, as kind followed by the value.
std::map<std::string, std::string> ReadSessionPreferences(const fs::path& home)
{
    std::map<std::string, std::string> values;
    const std::string text = ReadText(SessionPreferenceFile(home));
    const std::string header = "PlimoPreferences 2\n";
    EXPECT_EQ(text.compare(0, header.size(), header), 0) << text;
    size_t at = header.size();
    while (at < text.size())
    {
        const char kind = text[at];
        size_t next = at + 2;
        const size_t keyLength = std::stoul(text.substr(next));
        next = text.find(' ', next) + 1;
        const std::string key = text.substr(next, keyLength);
        next += keyLength + 1;
        const size_t valueLength = std::stoul(text.substr(next));
        next = text.find(' ', next) + 1;
        values[key] = std::string(1, kind) + text.substr(next, valueLength);
        at = next + valueLength + 10;
    }
    return values;
}

void WriteSessionPreferences(const fs::path& home, uint64_t id, uint64_t elapsed, uint64_t background)
{
    std::string text = "PlimoPreferences 1\n";
    for (const auto& [key, value] : std::map<std::string, uint64_t>{
             {kSessionIdKey, id}, {kSessionElapsedKey, elapsed}, {kSessionBackgroundKey, background}})
    {
        const std::string number = std::to_string(value);
        text += "s " + std::to_string(key.size()) + " " + key + " " + std::to_string(number.size()) + " " + number +
                "\n";
    }
    fs::create_directories(SessionPreferenceFile(home).parent_path());
    WriteBytes(SessionPreferenceFile(home), std::vector<uint8_t>(text.begin(), text.end()));
}

struct StoredSession
{
    uint64_t id = 0;
    uint64_t elapsed = 0;
    uint64_t background = 0;
};

// The three values, each a decimal string.
StoredSession ReadStoredSession(const fs::path& home)
{
    const std::map<std::string, std::string> values = ReadSessionPreferences(home);
    StoredSession session;
    uint64_t* const targets[] = {&session.id, &session.elapsed, &session.background};
    const char* const keys[] = {kSessionIdKey, kSessionElapsedKey, kSessionBackgroundKey};
    for (int i = 0; i < 3; ++i)
    {
        const auto found = values.find(keys[i]);
        if (found == values.end())
        {
            ADD_FAILURE() << keys[i] << " is not stored";
            continue;
        }
        EXPECT_EQ(found->second[0], 's') << keys[i];
        *targets[i] = std::strtoull(found->second.c_str() + 1, nullptr, 10);
    }
    return session;
}

// The sample with the test scripts and analytics switched on, as a project collecting them would ship,
// whose first scene quits in its 30th frame.
fs::path SessionBundle(const std::string& name)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(Replaced(
        GlobalManagersWithAssembly("PlimoPlayerTests.dll"),
        R"("value": {"m_Enabled": false, "m_InitializeOnStartup": true, "m_TestMode": false, "m_TestEventUrl": "")",
        R"("value": {"m_Enabled": true, "m_InitializeOnStartup": true, "m_TestMode": false, "m_TestEventUrl": "")"));
    files["level0"] = Serialize(WithQuitAtFrame(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json"), 30));
    return MakeBundle(name, files, false);
}

void ExpectSessionRunEnded(const PlayerRun& run)
{
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("QuitAtFrame: quit")) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "arning"})) << run.output;
}
} // namespace

// The first run makes a session id and stores it with the foreground time and the time it ended; the
// next run continues that session, its foreground time added.
TEST(PlayerSession, TheFirstRunStoresTheSessionAndTheNextContinuesIt)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "SessionHome";
    DataHome dataHome(home);
    const fs::path bundle = SessionBundle("SessionRuns");

    const uint64_t before = SessionWallClockNow();
    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 300");
    const uint64_t after = SessionWallClockNow();
    ExpectSessionRunEnded(first);
    const StoredSession one = ReadStoredSession(home);
    EXPECT_NE(one.id, 0u);
    EXPECT_EQ(one.id >> 32, (one.id & 0xFFFFFFFFull) & 0x7FFFFFFFull) << one.id;
    EXPECT_GT(one.elapsed, 0u);
    EXPECT_LE(one.elapsed, after - before);
    EXPECT_GE(one.background, before);
    EXPECT_LE(one.background, after);

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 300");
    ExpectSessionRunEnded(second);
    const StoredSession two = ReadStoredSession(home);
    EXPECT_EQ(two.id, one.id);
    EXPECT_GT(two.elapsed, one.elapsed);
    EXPECT_GE(two.background, one.background);
}

// A session stored by an earlier run (some foreground time already) goes on after five minutes in the
// background and ends after thirty-one: the next run then starts another one from no foreground time.
TEST(PlayerSession, AStoredSessionGoesOnAfterFiveMinutesAndEndsAfterThirtyOne)
{
    const uint64_t storedId = (uint64_t(0x12345678) << 32) | 0x92345678u;
    const uint64_t storedElapsed = 3600000;
    const fs::path bundle = SessionBundle("SessionStored");
    for (const uint64_t minutes : {uint64_t(5), uint64_t(31)})
    {
        SCOPED_TRACE(minutes);
        const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / ("SessionStoredHome" + std::to_string(minutes));
        DataHome dataHome(home);
        WriteSessionPreferences(home, storedId, storedElapsed, SessionWallClockNow() - minutes * kSessionMinute);
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 300");
        ExpectSessionRunEnded(run);
        const StoredSession session = ReadStoredSession(home);
        if (minutes == 5)
        {
            EXPECT_EQ(session.id, storedId);
            EXPECT_GT(session.elapsed, storedElapsed);
        }
        else
        {
            EXPECT_NE(session.id, storedId);
            EXPECT_EQ(session.id >> 32, (session.id & 0xFFFFFFFFull) & 0x7FFFFFFFull) << session.id;
            EXPECT_GT(session.elapsed, 0u);
            EXPECT_LT(session.elapsed, storedElapsed);
        }
    }
}

// The sample's managers hold the settings with everything off; the player loads them without a word,
// makes the connect client, and the first scene has started the session.
TEST(PlayerSession, TheSampleBundleLoadsItsConnectSettingsSilently)
{
    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "ConnectSettingsHome");
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("ConnectSettingsReporter"));
    const PlayerRun run = RunPlayer(MakeBundle("ConnectSettings", files, false), "-batchmode -frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string report = "ConnectSettingsReporter: enabled 0 test 0 init 0 analytics 0 startup 1 ads 0 "
                               "platforms ffffffff urls '' '' client analytics session 1 id ";
    const size_t at = run.output.find(report);
    ASSERT_NE(std::string::npos, at) << run.output;
    // The crash context keeps the whole 64-bit id the session service made.
    unsigned long long id = 0, crashId = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at + report.size(), "%llu crash id %llu", &id, &crashId), 2)
        << run.output;
    EXPECT_EQ(crashId, id);
    EXPECT_EQ(id >> 32, (id & 0xFFFFFFFFull) & 0x7FFFFFFFull) << id;
    EXPECT_GT(id, 0xFFFFFFFFull);
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "arning", "PlimoConnectSettings", "UNREGISTERED"})) << run.output;
}
