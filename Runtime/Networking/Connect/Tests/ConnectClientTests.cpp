#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudDeliveryTestSupport.h"
#include "Runtime/Networking/Connect/ConfigListenerRegistry.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The analytics client on the real analytics handler, posting to a loopback server that serves its
// configuration, with the device described by fixed values; and the parts of it that need no server.

using namespace PlimoEngine::Connect;
using PlimoEngine::CloudWebService::CloudServiceEvent;
using PlimoEngine::CloudWebService::QueuedEvent;
using cloudtest::Str;

namespace
{
std::string s_ClientAppVersion = "1.0";

void ClientFixedDevice(ConnectDeviceSource& out)
{
    out.osVersion = "Linux 6.1.0";
    out.model = "iPhone10,3";
    out.deviceId = "device-fixed";
    out.appVersion = s_ClientAppVersion.c_str();
    out.systemLanguage = 10;
}

int s_RemoteUpdates = 0;
void CountRemoteUpdate()
{
    ++s_RemoteUpdates;
}

struct RecordedEvent
{
    std::string name;
    uint32_t queueFlags;
    std::string json;
};

struct RecordedRecord
{
    std::string json;
    uint32_t format;
    uint32_t flags;
};

// The engine's client with every event and record it queues written down; optionally without a handler.
class RecordingConnectClient : public PlimoConnectClient
{
public:
    explicit RecordingConnectClient(bool withHandler = true) : m_WithHandler(withHandler) {}
    void QueueEvent(CloudServiceEvent& event, uint32_t queueFlags) override
    {
        core::string json;
        PlimoEngine::CloudWebService::ToJson(event, json, GetProtocolVersion(), "analytics");
        events.push_back({Str(event.GetName()), queueFlags, Str(json)});
        PlimoConnectClient::QueueEvent(event, queueFlags);
    }
    void QueueSerializedEvent(QueuedEvent* event, uint32_t queueFlags) override
    {
        records.push_back({Str(event->GetJson()), event->GetFormat(), event->GetFlags()});
        PlimoConnectClient::QueueSerializedEvent(event, queueFlags);
    }
    Handler* CreateCloudServiceHandler() override
    {
        return m_WithHandler ? PlimoConnectClient::CreateCloudServiceHandler() : nullptr;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordedEvent& event : events)
            names.push_back(event.name);
        return names;
    }
    // Protected state the cases set up directly.
    void SetSession(uint64_t id) { m_SessionId = id; }

    std::vector<RecordedEvent> events;
    std::vector<RecordedRecord> records;

private:
    bool m_WithHandler;
};

uint32_t s_ClientSeconds = 0;
uint32_t ClientSeconds()
{
    return s_ClientSeconds;
}

class ConnectClientTest : public fstest::FileSystemTest
{
protected:
    static void SetUpTestSuite() { cloudtest::SetUpWebRequests(); }
    static void TearDownTestSuite() { cloudtest::TearDownWebRequests(); }

    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        PlayerPrefs::ReloadForTests();
        s_ClientAppVersion = "1.0";
        s_RemoteUpdates = 0;
        SetConnectDeviceSource(&ClientFixedDevice);
        SetRemoteSettingsUpdatedFunction(&CountRemoteUpdate);
        m_Manager = static_cast<CloudWebServicesManager*>(
            Object::CreateObjectOfType(CloudWebServicesManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kCloudWebServicesManager, m_Manager);
        m_Settings = static_cast<PlimoConnectSettings*>(
            Object::CreateObjectOfType(PlimoConnectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kPlimoConnectSettings, m_Settings);
        m_Settings->m_TestMode = true;
    }
    void TearDown() override
    {
        for (RecordingConnectClient* client : m_Clients)
            PLIMO_DELETE(client, kMemDefault);
        m_Clients.clear();
        // A post still in flight reads its body from the dispatcher: the handler may go only once no
        // request is left.
        WaitForIdleDispatch();
        m_Server.Stop();
        SetGameManager(kPlimoConnectSettings, nullptr);
        Object::DestroyAndFree(m_Settings);
        SetGameManager(kCloudWebServicesManager, nullptr);
        Object::DestroyAndFree(m_Manager);
        GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
        SetConnectDeviceSource(nullptr);
        SetRemoteSettingsUpdatedFunction(nullptr);
        BasePlimoConnectClient::SetTimerSecondsSource(nullptr);
        PlayerPrefs::ReloadForTests();
        fstest::FileSystemTest::TearDown();
    }

    // The configuration once with its ETag, then "not modified"; events are accepted.
    void StartServer(const std::string& config)
    {
        LoopbackRoute first;
        first.path = "/config/localproject.json";
        first.body = config;
        first.headers.emplace_back("ETag", "\"v1\"");
        first.uses = 1;
        m_Server.AddRoute(first);
        LoopbackRoute unchanged;
        unchanged.path = "/config/localproject.json";
        unchanged.status = 304;
        m_Server.AddRoute(unchanged);
        LoopbackRoute events;
        events.path = "/events";
        m_Server.AddRoute(events);
        LoopbackHttpServer::Limits limits;
        limits.deadlineMs = 60000;
        limits.maxConnections = 40;
        ASSERT_TRUE(m_Server.Start(limits));
        m_Settings->m_TestConfigUrl = m_Server.URL("/config").c_str();
        m_Settings->m_TestEventUrl = m_Server.URL("/events").c_str();
    }

    RecordingConnectClient& NewClient(bool withHandler = true)
    {
        m_Clients.push_back(PLIMO_NEW(RecordingConnectClient, kMemDefault)(withHandler));
        return *m_Clients.back();
    }
    // The client's end, as at quit.
    void EndClient(RecordingConnectClient& client)
    {
        client.OnSessionStateChanged(0, client.GetHeader().sessionId, 0);
    }

    // Frames until the server has heard nothing new for half a second (at most ten seconds): on loopback
    // every post it heard has been answered by then.
    void WaitForIdleDispatch()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        size_t heard = m_Server.Requests().size();
        Clock::time_point quietSince = Clock::now();
        while (Clock::now() < deadline && Clock::now() - quietSince < std::chrono::milliseconds(500))
        {
            GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
            m_Manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const size_t now = m_Server.Requests().size();
            if (now != heard)
            {
                heard = now;
                quietSince = Clock::now();
            }
        }
    }
    // A new process: the services' manager and its handlers go and come back; files and preferences stay.
    void RestartServices()
    {
        WaitForIdleDispatch();
        SetGameManager(kCloudWebServicesManager, nullptr);
        Object::DestroyAndFree(m_Manager);
        m_Manager = static_cast<CloudWebServicesManager*>(
            Object::CreateObjectOfType(CloudWebServicesManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kCloudWebServicesManager, m_Manager);
        m_Settings->GetCloudUserIdCache().clear();
    }
    template <typename Condition>
    bool Frames(Condition condition)
    {
        return cloudtest::DriveUntil(condition, [this] { m_Manager->Update(); });
    }
    bool StartSession(RecordingConnectClient& client, uint64_t id)
    {
        client.OnSessionStateChanged(1, id, 0);
        return Frames([&] { return client.GetState() == kConnectClientRunning; });
    }
    std::vector<LoopbackRequest> ConfigRequests()
    {
        std::vector<LoopbackRequest> found;
        for (const LoopbackRequest& request : m_Server.Requests())
            if (request.target == "/config/localproject.json")
                found.push_back(request);
        return found;
    }
    std::string EventBodies()
    {
        std::string bodies;
        for (const LoopbackRequest& request : m_Server.Requests())
            if (request.target == "/events")
                bodies += request.body;
        return bodies;
    }

    CloudWebServicesManager* m_Manager = nullptr;
    PlimoConnectSettings* m_Settings = nullptr;
    LoopbackHttpServer m_Server;
    std::vector<RecordingConnectClient*> m_Clients;
};

// Sessions are posted a second after their last event, so that one run sees its events arrive.
const char kPlainConfig[] = R"({"connect":{"session":{"grouping":{"max_num_in_group":10,"max_timeout_in_sec":1}}}})";
} // namespace

TEST(ConnectClientStates, ChangeStateResolvesEveryPair)
{
    const ConnectClientState N = kConnectClientNone, I = kConnectClientInitialized, S = kConnectClientStarted,
                             R = kConnectClientRunning, P = kConnectClientPaused, X = kConnectClientStopped;
    struct Case
    {
        ConnectClientState current, requested;
        bool enabled, ready, same;
        ConnectClientState resolved;
    } cases[] = {
        {N, N, true, true, true, N}, {I, I, true, true, true, N},   {R, R, true, true, true, N},
        {N, I, true, true, true, I}, {X, I, true, true, true, I},   {N, R, true, true, true, N},
        {X, R, true, true, true, N}, {N, X, true, true, true, N},   {N, P, true, true, true, N},
        {I, P, true, true, true, N}, {I, R, true, true, true, S},   {I, S, true, true, true, S},
        {I, X, true, true, true, X}, {S, R, true, false, false, R}, {S, R, false, true, true, P},
        {S, P, true, true, true, P}, {S, X, true, true, true, X},   {S, I, true, true, true, I},
        {R, P, true, true, true, P}, {R, X, true, true, true, X},   {R, S, false, false, false, S},
        {R, I, true, true, true, I}, {P, R, true, true, true, R},   {P, R, true, false, true, S},
        {P, R, true, true, false, S}, {P, R, false, true, true, R}, {P, S, true, true, true, S},
        {P, X, true, true, true, X}, {P, I, true, true, true, I},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveConnectState(c.current, c.requested, c.enabled, c.ready, c.same), c.resolved)
            << c.current << " -> " << c.requested << " enabled " << c.enabled << " ready " << c.ready << " same "
            << c.same;
}

TEST(ConnectClientValues, TheValuesRoundTripInKeyOrderWithTheCustomKeysUnchanged)
{
    PersistentValues values;
    values.configEtag = "\"v1\"";
    values.appInfoHash = 4000000000u;
    values.appInstalled = true;
    values.engineVersion = kConnectEngineVersion;
    values.appVersion = "1.0";
    values.customEventTime = 1700000000123ull;
    values.customEventCount = 7;
    JsonWriteTransfer writer;
    values.Write(writer);
    core::string text;
    writer.WriteText(text);
    const std::string expected = R"({"config_etag":"\"v1\"","app_info_hash":4000000000,"app_installed":true,)"
                                 R"("engine_ver":"2017.1.0z3","app_ver":"1.0","custom_event_time":1700000000123,)"
                                 R"("custom_event_count":7})";
    EXPECT_EQ(Str(text), expected);

    PersistentValues read;
    {
        JsonReadTransfer reader(text.c_str());
        read.Read(reader);
    }
    JsonWriteTransfer again;
    read.Write(again);
    core::string second;
    again.WriteText(second);
    EXPECT_EQ(Str(second), expected);

    // Members left out keep what the record holds; a reset clears all seven.
    PersistentValues partial;
    partial.customEventCount = 3;
    {
        JsonReadTransfer reader(R"({"app_installed":true})");
        partial.Read(reader);
    }
    EXPECT_TRUE(partial.appInstalled);
    EXPECT_EQ(partial.customEventCount, 3u);
    partial.Reset();
    EXPECT_FALSE(partial.appInstalled);
    EXPECT_EQ(partial.customEventCount, 0u);
}

TEST_F(ConnectClientTest, TheLegacyValuesFileGivesTheUserIdFromTheFirstFileThatOpens)
{
    const std::string base = Path("legacy");
    const std::string first = base + "/Plimo/proj/Analytics";
    const std::string second = base + "/Plimo/proj/Cloud/Analytics";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    auto write = [](const std::string& path, const std::string& text)
    { std::ofstream(path, std::ios::binary) << text; };
    struct Case
    {
        const char* name;
        const char* firstText; // null: no file
        const char* secondText;
        std::string expected;
    } cases[] = {
        {"first path", R"({"a":1,"userid":"u-first","x":"y"})", R"({"userid":"u-second"})", "u-first"},
        {"second path", nullptr, R"({"userid":"u-second"})", "u-second"},
        {"no key in the first", R"({"user":"u"})", R"({"userid":"u-second"})", ""},
        {"spaced key is not the key", R"({"userid": "u"})", nullptr, ""},
        {"unterminated", R"({"userid":"abc)", nullptr, ""},
        {"neither", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove(first + "/values");
        std::filesystem::remove(second + "/values");
        if (c.firstText != nullptr)
            write(first + "/values", c.firstText);
        if (c.secondText != nullptr)
            write(second + "/values", c.secondText);
        EXPECT_EQ(Str(ReadLegacyAnalyticsUserId(core::string(base.c_str()), core::string("proj"))), c.expected)
            << c.name;
    }
    // At the limit it is read; one byte more and it holds no user id, and the second path is not tried.
    std::filesystem::remove(second + "/values");
    std::string large = R"({"userid":"u-large"})";
    large.resize(kLegacyValuesFileLimit, ' ');
    write(first + "/values", large);
    EXPECT_EQ(Str(ReadLegacyAnalyticsUserId(core::string(base.c_str()), core::string("proj"))), "u-large");
    large.push_back(' ');
    write(first + "/values", large);
    write(second + "/values", R"({"userid":"u-second"})");
    EXPECT_EQ(Str(ReadLegacyAnalyticsUserId(core::string(base.c_str()), core::string("proj"))), "");
    // A project id that would leave the folder is not followed.
    EXPECT_EQ(Str(ReadLegacyAnalyticsUserId(core::string(base.c_str()), core::string(".."))), "");
    EXPECT_EQ(Str(ReadLegacyAnalyticsUserId(core::string(base.c_str()), core::string("a/b"))), "");
}

TEST_F(ConnectClientTest, TheCloudUserIdIsKeptMadeOrTakenFromTheLegacyFile)
{
    m_Settings->m_TestMode = false;
    // Kept in the preference.
    PlayerPrefs::SetString(kCloudUserIdPreference, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Str(GetCloudUserId()), "0123456789abcdef0123456789abcdef");
    // Cached in the settings: a changed preference is not read again.
    PlayerPrefs::SetString(kCloudUserIdPreference, "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(Str(GetCloudUserId()), "0123456789abcdef0123456789abcdef");

    // 32 zeros are replaced by a new id, which is stored.
    m_Settings->GetCloudUserIdCache().clear();
    PlayerPrefs::SetString(kCloudUserIdPreference, "00000000000000000000000000000000");
    const std::string made = Str(GetCloudUserId());
    EXPECT_EQ(made.size(), 32u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(made, "00000000000000000000000000000000");
    EXPECT_EQ(std::string(PlayerPrefs::GetString(kCloudUserIdPreference, "")), made);
    // Two fresh ids differ.
    m_Settings->GetCloudUserIdCache().clear();
    PlayerPrefs::DeleteKey(kCloudUserIdPreference);
    EXPECT_NE(Str(GetCloudUserId()), made);

    // Without settings there is no id at all.
    SetGameManager(kPlimoConnectSettings, nullptr);
    EXPECT_EQ(Str(GetCloudUserId()), "");
    SetGameManager(kPlimoConnectSettings, m_Settings);
}

TEST_F(ConnectClientTest, TheRemoteSettingsKeepTypedMembersAndTellTheMainThread)
{
    RecordingConnectClient& client = NewClient(false);
    ConfigListenerRegistry& registry = *client.GetConfigRegistry();
    RemoteSettingsStore& store = client.GetRemoteSettings();

    // Not an object: nothing changes and nobody is told.
    for (const char* text : {R"({"prefs":[1,2]})", R"({"prefs":null})", R"({"prefs":"x"})", R"({"prefs":3})"})
    {
        ASSERT_TRUE(registry.DispatchConfig(text));
        GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
        EXPECT_EQ(s_RemoteUpdates, 0) << text;
    }
    ASSERT_TRUE(registry.DispatchConfig(
        R"({"prefs":{"i":-7,"f":1.5,"e":1e3,"b":true,"s":"text","n":null,"a":[1],"o":{"x":1},"big":5000000000,"i":9}})"));
    // Told on the main thread, not where the configuration was read.
    EXPECT_EQ(s_RemoteUpdates, 0);
    GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
    EXPECT_EQ(s_RemoteUpdates, 1);
    EXPECT_EQ(store.GetCount(), 6u);
    RemoteSettingsStore::Value value;
    ASSERT_TRUE(store.Get("i", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kInt);
    EXPECT_EQ(value.intValue, -7) << "the first of two equal keys wins";
    ASSERT_TRUE(store.Get("f", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kFloat);
    EXPECT_FLOAT_EQ(value.floatValue, 1.5f);
    ASSERT_TRUE(store.Get("e", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kFloat);
    ASSERT_TRUE(store.Get("b", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kBool);
    EXPECT_TRUE(value.boolValue);
    ASSERT_TRUE(store.Get("s", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kString);
    EXPECT_EQ(Str(value.stringValue), "text");
    ASSERT_TRUE(store.Get("big", value));
    EXPECT_EQ(value.kind, RemoteSettingsStore::kFloat);
    EXPECT_FLOAT_EQ(value.floatValue, 5e9f);
    EXPECT_FALSE(store.Get("n", value));
    EXPECT_FALSE(store.Get("a", value));
    EXPECT_FALSE(store.Get("o", value));

    // A later object replaces the map; one that is not leaves it.
    ASSERT_TRUE(registry.DispatchConfig(R"({"prefs":{"only":1}})"));
    ASSERT_TRUE(registry.DispatchConfig(R"({"prefs":[]})"));
    GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
    EXPECT_EQ(s_RemoteUpdates, 2);
    EXPECT_EQ(store.GetCount(), 1u);
}

TEST_F(ConnectClientTest, TheDeviceCheckSendsDeviceInfoAndUpdatesOnlyForChanges)
{
    RecordingConnectClient& client = NewClient(false);
    BasePersistentValues& values = *client.GetPersistentValues();
    struct Case
    {
        const char* name;
        bool installedBefore;
        const char* storedEngine;
        const char* storedApp;
        const char* currentApp;
        std::vector<std::string> expected;
        const char* updateJson; // the appUpdate's message, when one is sent
    } cases[] = {
        {"first install", false, "", "", "1.0", {"deviceInfo"}, nullptr},
        {"new application version", true, kConnectEngineVersion, "1.0", "1.1", {"appUpdate", "deviceInfo"},
         R"({"ts":0,"app_ver":"1.1"})"},
        {"new engine version", true, "2017.1.0z2", "1.0", "1.0", {"appUpdate", "deviceInfo"},
         R"({"ts":0,"plimo_ver":"2017.1.0z3"})"},
        {"both", true, "2017.1.0z2", "1.0", "1.1", {"appUpdate", "deviceInfo"},
         R"({"ts":0,"plimo_ver":"2017.1.0z3","app_ver":"1.1"})"},
        {"only the hash changed", true, kConnectEngineVersion, "1.0", "1.0", {"deviceInfo"}, nullptr},
    };
    for (const Case& c : cases)
    {
        RecordingConnectClient& fresh = NewClient(false);
        BasePersistentValues& stored = *fresh.GetPersistentValues();
        stored.engineVersion = c.storedEngine;
        stored.appVersion = c.storedApp;
        stored.appInfoHash = 1;
        s_ClientAppVersion = c.currentApp;
        fresh.CheckDeviceInfo(c.installedBefore);
        EXPECT_EQ(fresh.Names(), c.expected) << c.name;
        for (const RecordedEvent& event : fresh.events)
        {
            EXPECT_EQ(event.queueFlags, 1u) << c.name;
            if (event.name == "appUpdate" && c.updateJson != nullptr)
            {
                const size_t at = event.json.find("\"msg\":");
                ASSERT_NE(at, std::string::npos);
                std::string msg = event.json.substr(at + 6, event.json.size() - at - 7);
                // The stamp is the clock's: compare the rest.
                msg.replace(msg.find("\"ts\":") + 5, msg.find_first_of(",}", msg.find("\"ts\":")) - msg.find("\"ts\":") - 5, "0");
                EXPECT_EQ(msg, c.updateJson) << c.name;
            }
        }
        EXPECT_EQ(Str(stored.engineVersion), kConnectEngineVersion) << c.name;
        EXPECT_EQ(Str(stored.appVersion), c.currentApp) << c.name;
        EXPECT_NE(stored.appInfoHash, 1u) << c.name;
    }

    // Twice in one run with the same device: the second check finds the run's cache unchanged, even
    // with the stored hash forgotten.
    s_ClientAppVersion = "1.0";
    client.CheckDeviceInfo(false);
    const uint32_t hash = values.appInfoHash;
    values.appInfoHash = 0;
    client.CheckDeviceInfo(true);
    EXPECT_EQ(client.Names(), std::vector<std::string>({"deviceInfo"}));
    // A later run whose stored hash matches sends nothing either.
    RecordingConnectClient& later = NewClient(false);
    later.GetPersistentValues()->appInfoHash = hash;
    later.CheckDeviceInfo(true);
    EXPECT_TRUE(later.events.empty());
}

TEST_F(ConnectClientTest, ADisabledConfigurationWhileStartedDropsPendingEventsAndPauses)
{
    RecordingConnectClient& client = NewClient(false);
    client.SetIdentity(core::string(), core::string("abc"), 0);
    ASSERT_EQ(client.GetState(), kConnectClientInitialized);
    EXPECT_EQ(Str(client.GetAppId()), "local.abc");
    ASSERT_TRUE(client.ChangeState(kConnectClientRunning));
    ASSERT_EQ(client.GetState(), kConnectClientStarted);
    client.SendAppRunning();
    client.SendAppRunning();
    EXPECT_EQ(client.GetPendingEventCount(), 2u);

    ASSERT_TRUE(client.GetConfigRegistry()->DispatchConfig(R"({"connect":{"enabled":false}})"));
    client.ApplyConfig();
    EXPECT_FALSE(client.IsAnalyticsEnabled());
    EXPECT_EQ(client.GetState(), kConnectClientPaused);
    // The two are gone; the pause's own appRunning waits.
    EXPECT_EQ(client.GetPendingEventCount(), 1u);
    EXPECT_EQ(client.events.back().name, "appRunning");
}

TEST_F(ConnectClientTest, TheProtocolVersionChoosesTheEventForm)
{
    struct Case
    {
        const char* config;
        uint32_t version;
        uint32_t format;
        const char* prefix;
    } cases[] = {
        {R"({"connect":{"protocol_version":-1}})", 1, QueuedEvent::kFormatLines,
         R"({"type":"analytics.appStop.v1","msg":{"ts":)"},
        {R"({"connect":{}})", 1, QueuedEvent::kFormatLines, R"({"type":"analytics.appStop.v1","msg":{"ts":)"},
        {R"({"connect":{"protocol_version":0}})", 0, 0, R"({"type":"appStop","ts":)"},
        {R"({"connect":{"protocol_version":3}})", 3, QueuedEvent::kFormatLines,
         R"({"type":"analytics.appStop.v3","msg":{"ts":)"},
    };
    for (const Case& c : cases)
    {
        RecordingConnectClient& client = NewClient(false);
        client.SetIdentity(core::string(), core::string("abc"), 0);
        ASSERT_TRUE(client.GetConfigRegistry()->DispatchConfig(c.config));
        client.ApplyConfig();
        EXPECT_EQ(client.GetProtocolVersion(), c.version) << c.config;
        AppStopEvent stop;
        client.QueueEvent(stop, 1);
        ASSERT_EQ(client.records.size(), 1u);
        EXPECT_EQ(client.records[0].format, c.format) << c.config;
        EXPECT_EQ(client.records[0].flags, 1u);
        EXPECT_EQ(client.records[0].json.rfind(c.prefix, 0), 0u) << client.records[0].json;
    }
}

TEST_F(ConnectClientTest, WithoutAPersistentPathTheValuesLiveInThePreference)
{
    // The sandbox's data root is a file: no folder can be made, so the persistent path is empty.
    const std::string blocked = Path("blocked");
    std::ofstream(blocked) << "x";
    SetSandboxDataRootOverride((blocked + "/sandbox").c_str());
    PlayerPrefs::ReloadForTests();
    ASSERT_TRUE(GetPersistentDataPath().empty());

    RecordingConnectClient& client = NewClient(false);
    client.SetIdentity(core::string(), core::string("abc"), 0);
    EXPECT_FALSE(client.AreValuesInFile());
    client.GetPersistentValues()->appInstalled = true;
    client.GetPersistentValues()->configEtag = "\"e\"";
    client.SaveValues();
    const std::string stored = PlayerPrefs::GetString(kAnalyticsValuesPreference, "");
    EXPECT_EQ(stored.rfind(R"({"config_etag":"\"e\"","app_info_hash":0,"app_installed":true,)", 0), 0u) << stored;

    RecordingConnectClient& next = NewClient(false);
    next.SetIdentity(core::string(), core::string("abc"), 0);
    next.RestoreValues();
    EXPECT_TRUE(next.GetPersistentValues()->appInstalled);
    EXPECT_EQ(Str(next.GetPersistentValues()->configEtag), "\"e\"");
    SetSandboxDataRootOverride((m_Folder / "sandbox").c_str());
}

TEST_F(ConnectClientTest, TwoRunsRevalidateTheConfigurationAndReportOnlyWhatIsNew)
{
    StartServer(kPlainConfig);
    const uint64_t session = 4242424242ull;
    RecordingConnectClient& first = NewClient();
    ASSERT_TRUE(StartSession(first, session));
    EXPECT_EQ(first.Names(), std::vector<std::string>({"appStart", "appInstall", "deviceInfo"}));
    for (const RecordedEvent& event : first.events)
        EXPECT_EQ(event.queueFlags, 1u) << event.name;
    EXPECT_NE(first.events[1].json.find(R"("plimo_ver":"2017.1.0z3","app_ver":"1.0")"), std::string::npos);
    const BasePersistentValues& values = *first.GetPersistentValues();
    EXPECT_TRUE(values.appInstalled);
    EXPECT_NE(values.appInfoHash, 0u);
    EXPECT_EQ(Str(values.engineVersion), kConnectEngineVersion);
    EXPECT_EQ(Str(values.appVersion), "1.0");
    EXPECT_EQ(Str(values.configEtag), "\"v1\"");
    EXPECT_EQ(first.GetHeader().sessionId, session);
    EXPECT_EQ(Str(first.GetHeader().deviceId), "device-fixed");

    std::vector<LoopbackRequest> configs = ConfigRequests();
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].method, "GET");
    EXPECT_FALSE(configs[0].HasHeader("If-None-Match"));
    EXPECT_EQ(configs[0].Header("platform"), "iPhonePlayer");
    EXPECT_EQ(configs[0].Header("platformid"), "8");
    EXPECT_EQ(configs[0].Header("sdk_ver"), "p2017.1.0z3");
    EXPECT_EQ(configs[0].Header("appid"), "local.");
    EXPECT_EQ(configs[0].Header("sessionid"), std::to_string(session));
    EXPECT_EQ(configs[0].Header("deviceid"), "device-fixed");
    EXPECT_EQ(configs[0].Header("debug_device"), "false");
    EXPECT_EQ(configs[0].Header("userid").size(), 32u);
    EXPECT_TRUE(configs[0].HasHeader("clouduserid"));

    // Flushed at once: appStart and appInstall are posted during the run, the session header first.
    ASSERT_TRUE(Frames([&] { return EventBodies().find("analytics.appInstall.v1") != std::string::npos; }));
    std::string bodies = EventBodies();
    EXPECT_EQ(bodies.rfind(R"({"common":{"appid":"local.","userid":")", 0), 0u) << bodies;

    // The run ends: appRunning and appStop are kept with the session, which the next run delivers.
    EndClient(first);
    EXPECT_EQ(first.GetState(), kConnectClientStopped);
    EXPECT_EQ(first.Names(), std::vector<std::string>({"appStart", "appInstall", "deviceInfo", "appRunning", "appStop"}));

    // The next run, same session, same device and version.
    RestartServices();
    RecordingConnectClient& second = NewClient();
    ASSERT_TRUE(StartSession(second, session));
    EXPECT_EQ(second.Names(), std::vector<std::string>({"appStart"}));
    EXPECT_EQ(second.GetHeader().sessionId, session);
    configs = ConfigRequests();
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[1].Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(configs[1].Header("userid"), configs[0].Header("userid"));
    EXPECT_EQ(configs[1].Header("sessionid"), std::to_string(session));
    // The first run's session, archived at its end, arrives now: every event, in order.
    ASSERT_TRUE(Frames([&] { return EventBodies().find("analytics.appStop.v1") != std::string::npos; }))
        << EventBodies();
    bodies = EventBodies();
    std::vector<size_t> at;
    for (const char* type : {"appStart", "appInstall", "deviceInfo", "appRunning", "appStop"})
    {
        const std::string name = std::string("analytics.") + type + ".v1";
        at.push_back(bodies.find(name));
    }
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_LT(at[i - 1], at[i]) << bodies;
    EndClient(second);
}

TEST_F(ConnectClientTest, PauseAndResumeOfOneSessionAndTheRunningTimer)
{
    StartServer(R"({"connect":{"app_running_timeout_in_sec":[60,120,300]}})");
    BasePlimoConnectClient::SetTimerSecondsSource(&ClientSeconds);
    s_ClientSeconds = 1000;
    RecordingConnectClient& client = NewClient();
    ASSERT_TRUE(StartSession(client, 77));
    EXPECT_EQ(client.GetAppRunningInterval(), 60u);
    const size_t before = client.events.size();

    // Off by default: nothing however long it runs.
    client.UpdateTimer();
    s_ClientSeconds += 5000;
    client.UpdateTimer();
    EXPECT_EQ(client.events.size(), before);

    client.SetAppRunningTimerEnabled(true);
    std::vector<uint32_t> reports;
    const uint32_t origin = s_ClientSeconds;
    for (uint32_t t = 0; t <= 1200; t += 10)
    {
        s_ClientSeconds = origin + t;
        const size_t count = client.events.size();
        client.UpdateTimer();
        if (client.events.size() != count)
        {
            EXPECT_EQ(client.events.back().name, "appRunning");
            EXPECT_EQ(client.events.back().queueFlags, 0u);
            reports.push_back(t);
        }
    }
    EXPECT_EQ(reports, std::vector<uint32_t>({60, 180, 480, 780, 1080}));

    // A pause reports the foreground time; the resume of the same session sends no new appStart.
    client.OnSessionStateChanged(2, 77, 61000);
    EXPECT_EQ(client.GetState(), kConnectClientPaused);
    EXPECT_NE(client.events.back().json.find(R"("duration":61,)"), std::string::npos);
    const size_t paused = client.events.size();
    client.OnSessionStateChanged(3, 77, 61000);
    EXPECT_EQ(client.GetState(), kConnectClientRunning);
    EXPECT_EQ(client.events.size(), paused);

    // Started again with another session while stopped: appStart, but deviceInfo only once per run.
    EndClient(client);
    ASSERT_TRUE(StartSession(client, 78));
    EXPECT_EQ(client.Names().back(), "appStart");
    int deviceInfos = 0;
    for (const RecordedEvent& event : client.events)
        deviceInfos += event.name == "deviceInfo" ? 1 : 0;
    EXPECT_EQ(deviceInfos, 1);
    EndClient(client);
}

TEST_F(ConnectClientTest, TheAdvertisingIdentifierIsAskedForButThisPlatformHasNone)
{
    // With the ads service on in an interactive run the client asks; the platform answers with nothing.
    StartServer(kPlainConfig);
    m_Settings->m_PlimoAdsSettings.m_Enabled = true;
    const bool batch = IsBatchMode();
    SetBatchMode(false);
    RecordingConnectClient& client = NewClient();
    ASSERT_TRUE(StartSession(client, 91));
    SetBatchMode(batch);
    for (const RecordedEvent& event : client.events)
        EXPECT_EQ(event.json.find("adsid"), std::string::npos) << event.json;

    // An answer with an identifier queues the advertising form, unflushed; an error or an empty one
    // queues nothing.
    const size_t before = client.events.size();
    client.OnAdsIdReceived(core::string(""), true, core::string(""));
    client.OnAdsIdReceived(core::string("ad-1"), true, core::string("denied"));
    EXPECT_EQ(client.events.size(), before);
    client.OnAdsIdReceived(core::string("ad-1"), false, core::string(""));
    ASSERT_EQ(client.events.size(), before + 1);
    EXPECT_EQ(client.events.back().queueFlags, 0u);
    EXPECT_NE(client.events.back().json.find(R"("adsid":"ad-1","ads_tracking":false})"), std::string::npos)
        << client.events.back().json;
    EXPECT_EQ(client.events.back().json.find("os_ver"), std::string::npos);
    EndClient(client);
}

TEST_F(ConnectClientTest, NothingStartsWithoutSettingsOrOutsideTestModeInABatchRun)
{
    RecordingConnectClient& client = NewClient();
    m_Settings->m_TestMode = false;
    const bool batch = IsBatchMode();
    SetBatchMode(true);
    client.OnSessionStateChanged(1, 5, 0);
    SetBatchMode(batch);
    EXPECT_EQ(client.GetState(), kConnectClientNone);
    SetGameManager(kPlimoConnectSettings, nullptr);
    client.OnSessionStateChanged(1, 6, 0);
    EXPECT_EQ(client.GetState(), kConnectClientNone);
    SetGameManager(kPlimoConnectSettings, m_Settings);
    // Test mode without URLs and no host set: the client asks nowhere and goes on as after a failed
    // download, to Running on what it has.
    m_Settings->m_TestMode = true;
    const size_t heard = m_Server.Requests().size();
    client.OnSessionStateChanged(1, 7, 0);
    EXPECT_EQ(client.GetState(), kConnectClientStarted);
    EXPECT_TRUE(Frames([&] { return client.GetState() == kConnectClientRunning; }));
    EXPECT_EQ(m_Server.Requests().size(), heard);
    EndClient(client);
}
