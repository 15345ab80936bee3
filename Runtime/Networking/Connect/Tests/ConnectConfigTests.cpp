/*
 * Feeds literal JSON documents to a ConfigListenerRegistry and checks which listeners run, in what
 * order, and what ReadConnectConfig leaves in a ConfigValue. The fixture registers
 * ReadConnectConfig on "connect" with its own record as user data, so documents dispatched through
 * the fixture's registry build on one another, while Read() gives a document a registry and record
 * of its own. The two Heard listeners append to one shared log, which the fixture clears around
 * each test. The default URLs follow process-wide host settings, so the test that sets hosts
 * empties them again at its end.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Connect/ConfigListenerRegistry.h"
#include "Runtime/Networking/Connect/ConnectConfig.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The remote configuration: the listener registry on documents of every shape, and the "connect"
// record's defaults and reading rules.

using PlimoEngine::Connect::ConfigListenerRegistry;
using PlimoEngine::Connect::ConfigValue;

namespace
{
// Which listener heard which key, in order.
std::vector<std::string> s_ConfigHeard;

void HeardWithoutData(const core::string& key, JsonReadTransfer&)
{
    // The "plain:" prefix marks the signature without user data, so an expected sequence also
    // shows which of the two listener forms was called.
    s_ConfigHeard.push_back("plain:" + std::string(key.c_str()));
}

// The user data must be a null-terminated string: it names the registration, so one function
// registered twice can be told apart. For a document holding "prefs" and "connect", the listener
// registered with "first" logs "first:prefs+connect".
void HeardWithData(void* name, const core::string& key, JsonReadTransfer& reader)
{
    // The reader stands at the top level, whichever key it is.
    s_ConfigHeard.push_back(std::string(static_cast<const char*>(name)) + ":" + key.c_str() +
                            (reader.HasMember("connect") ? "+connect" : ""));
}

// A std::vector lets EXPECT_EQ compare against a literal list and print the elements on a
// mismatch.
std::vector<uint32_t> ConfigList(const dynamic_array<uint32_t>& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}

// The registry is given a raw pointer to config. As a member, config is destroyed only after
// TearDown has released the registry, so no dispatch can write into a dead record.
class ConnectConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_ConfigHeard.clear();
        // Create hands over one reference, which TearDown gives back.
        registry = ConfigListenerRegistry::Create();
        registry->RegisterConfigListener("connect", &PlimoEngine::Connect::ReadConnectConfig, &config);
    }
    void TearDown() override
    {
        registry->Release();
        s_ConfigHeard.clear();
    }
    // The record after one document.
    ConfigValue Read(const char* document)
    {
        // A new record holds the defaults, so whatever the document leaves out is expected at its
        // default value.
        ConfigValue fresh;
        ConfigListenerRegistry* own = ConfigListenerRegistry::Create();
        own->RegisterConfigListener("connect", &PlimoEngine::Connect::ReadConnectConfig, &fresh);
        // EXPECT, not ASSERT: gtest's fatal assertions return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(own->DispatchConfig(document)) << document;
        // The registry holds the address of the local record, so it is dropped before that record
        // goes out of scope.
        own->Release();
        return fresh;
    }

    ConfigValue config;
    ConfigListenerRegistry* registry = nullptr;
    // Lets a test check that a refusal was logged, or that nothing was.
    LogCapture log;
};
} // namespace

TEST_F(ConnectConfigTest, ListenersHearTheirKeysInKeyOrderThenRegistrationOrder)
{
    // Writable arrays, since a string literal does not convert to the void* user data. Their
    // addresses are also what unregistering matches on.
    static char first[] = "first";
    static char second[] = "second";
    registry->RegisterConfigListener("prefs", &HeardWithData, first);
    registry->RegisterConfigListener("prefs", &HeardWithoutData);
    registry->RegisterConfigListener("prefs", &HeardWithData, second);
    registry->RegisterConfigListener("Zed", &HeardWithData, first);
    registry->RegisterConfigListener("absent", &HeardWithoutData);
    // The document's own member order (prefs, connect, Zed) has no influence on the calls. "other"
    // has no listener and is passed over without making the dispatch fail.
    EXPECT_TRUE(registry->DispatchConfig(R"({"prefs": {"a": 1}, "connect": {}, "Zed": 5, "other": 1})"));
    // Byte-wise order: "Zed" before "connect" before "prefs"; "absent" is not in the document.
    const std::vector<std::string> expected = {"first:Zed+connect", "first:prefs+connect", "plain:prefs",
                                               "second:prefs+connect"};
    EXPECT_EQ(s_ConfigHeard, expected);

    // Unregistering keeps the key and the other listeners, each matched with its own user data.
    registry->UnregisterConfigListener("prefs", &HeardWithData, second);
    registry->UnregisterConfigListener("prefs", &HeardWithoutData);
    // "Zed" was registered with first, so naming second removes nothing; "first:Zed" in the next
    // dispatch proves it.
    registry->UnregisterConfigListener("Zed", &HeardWithData, second);
    // An unknown key is ignored: it adds no key and logs nothing, as the last two checks of this
    // test show.
    registry->UnregisterConfigListener("missing", &HeardWithoutData);
    s_ConfigHeard.clear();
    // A listener is called because its key is present, even when the value is an empty array or
    // null. Without a "connect" member the entries lose their "+connect" suffix.
    EXPECT_TRUE(registry->DispatchConfig(R"({"prefs": [], "Zed": null})"));
    EXPECT_EQ(s_ConfigHeard, (std::vector<std::string>{"first:Zed", "first:prefs"}));
    // The keys are connect, prefs, Zed and absent. Removing listeners does not remove their key.
    EXPECT_EQ(registry->GetKeyCount(), 4u);
    EXPECT_TRUE(log.Entries().empty());
}

// Text that is not JSON, or JSON whose top level is no object, calls no listener.
TEST_F(ConnectConfigTest, DocumentsWithoutATopLevelObjectCallNoListener)
{
    registry->RegisterConfigListener("prefs", &HeardWithoutData);
    // Empty text, cut-off documents, a trailing comma, bytes that are not UTF-8 and a missing
    // colon all make the dispatch return false, as does a null pointer.
    const char* const invalid[] = {"", "{", R"({"prefs": )", R"({"prefs": 1,})", "\xFF\xFE", R"({"prefs" 1})"};
    for (const char* text : invalid)
        EXPECT_FALSE(registry->DispatchConfig(text)) << text;
    EXPECT_FALSE(registry->DispatchConfig(nullptr));
    // These parse, so the dispatch returns true although nobody is called: the result tells
    // whether the text was JSON, not whether a listener ran.
    for (const char* text : {"[{\"prefs\": 1}]", "\"prefs\"", "7", "null"})
        EXPECT_TRUE(registry->DispatchConfig(text)) << text;
    EXPECT_TRUE(s_ConfigHeard.empty());
    // The "connect" reader did not run either, so the record still has its defaults.
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(config.protocolVersion, -1);
}

TEST_F(ConnectConfigTest, AFullListRefusesTheNextListener)
{
    // Each element's address makes a distinct registration. Static storage is zeroed, so
    // HeardWithData sees each one as an empty name.
    static char data[ConfigListenerRegistry::ListenerList::kMaxCallback + 1];
    for (int i = 0; i < ConfigListenerRegistry::ListenerList::kMaxCallback; ++i)
        EXPECT_TRUE(registry->RegisterConfigListener("full", &HeardWithData, &data[i])) << i;
    // Both listener forms share one limit: a list filled with user-data listeners also refuses a
    // plain one.
    EXPECT_FALSE(registry->RegisterConfigListener("full", &HeardWithoutData));
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1);
    // Another key has a list of its own.
    EXPECT_TRUE(registry->RegisterConfigListener("other", &HeardWithoutData));
    EXPECT_TRUE(registry->DispatchConfig(R"({"full": 1, "other": 2})"));
    // kMaxCallback calls for "full" plus one for "other", which comes last because "full" sorts
    // before it.
    EXPECT_EQ(s_ConfigHeard.size(), size_t(ConfigListenerRegistry::ListenerList::kMaxCallback) + 1);
    EXPECT_EQ(s_ConfigHeard.back(), "plain:other");
}

// Shared by reference count: the last release frees it (the sanitizer sees a leak or a second free).
TEST_F(ConnectConfigTest, TheLastReleaseFreesTheRegistry)
{
    // The count goes from one to two and back to one, so the registration that follows still
    // reaches a live registry. After the second Release the pointer must not be used.
    ConfigListenerRegistry* shared = ConfigListenerRegistry::Create();
    shared->AddRef();
    shared->Release();
    EXPECT_TRUE(shared->RegisterConfigListener("prefs", &HeardWithoutData));
    shared->Release();
}

TEST_F(ConnectConfigTest, WithoutConnectEveryDefaultStays)
{
    // "prefs" carries member names that "connect" also uses; they must not reach the record.
    EXPECT_TRUE(registry->DispatchConfig(R"({"prefs": {"enabled": false, "protocol_version": 3}})"));
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(config.protocolVersion, -1);
    EXPECT_EQ(ConfigList(config.appRunningTimeoutInSec), (std::vector<uint32_t>{60, 120, 120, 300, 600, 900}));
    EXPECT_EQ(config.session.resumeTimeoutInSec, 1800);
    EXPECT_EQ(ConfigList(config.session.dispatchRetryInSec), (std::vector<uint32_t>{1, 2, 30, 60, 120, 300}));
    const PlimoEngine::Connect::GroupingConfig& g = config.session.grouping;
    const uint32_t values[] = {g.maxNumInQueue,       g.maxNumInGroup,
                               g.minWaitNumInGroup,   g.maxTimeoutInSec,
                               g.archivedSessionExpiryTimeInSec, g.maxContinuousRequest,
                               g.maxContinuousRequestTimeoutInSec};
    // In the order of values above, so the index printed on a failure names the field. 2592000
    // seconds are 30 days.
    const uint32_t defaults[] = {300, 30, 1, 300, 2592000, 20, 60};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values[i], defaults[i]) << i;
    // No host is set: the default URLs name nothing.
    EXPECT_EQ(config.eventsEndPoint, "");
    EXPECT_EQ(config.eventsNewEndPoint, "");
    EXPECT_EQ(config.configBaseURL, "");
}

TEST_F(ConnectConfigTest, AWholeDocumentFillsEveryField)
{
    // Each value differs from its default, so a member that is not read shows up. The grouping
    // numbers run from 1 to 7, so two swapped fields show up as well.
    const ConfigValue value = Read(R"({"connect": {
        "enabled": false, "events_end_point": "https://127.0.0.1/e", "events_new_end_point": "https://127.0.0.1/n",
        "protocol_version": 0, "app_running_timeout_in_sec": [5, 6],
        "session": {"resume_timeout_in_sec": 60, "dispatch_retry_in_sec": [7],
            "grouping": {"max_num_in_queue": 1, "max_num_in_group": 2, "min_wait_num_in_group": 3,
                "max_timeout_in_sec": 4, "archived_session_expiry_time_in_sec": 5, "max_continuous_request": 6,
                "max_continuous_request_timeout_in_sec": 7}}},
        "prefs": {}})");
    EXPECT_FALSE(value.enabled);
    EXPECT_EQ(value.eventsEndPoint, "https://127.0.0.1/e");
    EXPECT_EQ(value.eventsNewEndPoint, "https://127.0.0.1/n");
    EXPECT_EQ(value.protocolVersion, 0);
    EXPECT_EQ(ConfigList(value.appRunningTimeoutInSec), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(value.session.resumeTimeoutInSec, 60);
    EXPECT_EQ(ConfigList(value.session.dispatchRetryInSec), (std::vector<uint32_t>{7}));
    const PlimoEngine::Connect::GroupingConfig& g = value.session.grouping;
    EXPECT_EQ(g.maxNumInQueue, 1u);
    EXPECT_EQ(g.maxNumInGroup, 2u);
    EXPECT_EQ(g.minWaitNumInGroup, 3u);
    EXPECT_EQ(g.maxTimeoutInSec, 4u);
    EXPECT_EQ(g.archivedSessionExpiryTimeInSec, 5u);
    EXPECT_EQ(g.maxContinuousRequest, 6u);
    EXPECT_EQ(g.maxContinuousRequestTimeoutInSec, 7u);
}

// Lists: zero entries skipped, only the first 20 looked at, a list without a non-zero entry (or no array)
// keeping the stored one.
TEST_F(ConnectConfigTest, IntervalListsKeepTheirNonZeroEntries)
{
    struct Case
    {
        const char* list;
        std::vector<uint32_t> expected;
    };
    // A case expecting this list stands for "the stored list is kept".
    const std::vector<uint32_t> defaults = {60, 120, 120, 300, 600, 900};
    std::vector<uint32_t> twenty;
    for (uint32_t i = 1; i <= 20; ++i)
        twenty.push_back(i);
    // In the last case -5, true and null become 0 and are skipped, "8" converts to 8, 2.9 is cut
    // to 2 and 1e300 saturates at 4294967295. In the case before it, 9 is entry 21, so only zeros
    // are looked at and the stored list stays.
    const Case cases[] = {
        {"[0, 0]", defaults},
        {"[0, 45]", {45}},
        {"[]", defaults},
        {"null", defaults},
        {"30", defaults},
        {"\"30\"", defaults},
        {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25]", twenty},
        {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,9]", defaults},
        {"[-5, 7, \"8\", 2.9, true, null, 1e300]", {7, 8, 2, 4294967295u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        const std::string document = std::string(R"({"connect": {"app_running_timeout_in_sec": )") + c.list +
                                     R"(, "session": {"dispatch_retry_in_sec": )" + c.list + "}}}";
        const ConfigValue value = Read(document.c_str());
        EXPECT_EQ(ConfigList(value.appRunningTimeoutInSec), c.expected);
        // The two lists have different defaults, so a case that keeps the stored list must expect
        // the retry defaults here.
        const std::vector<uint32_t> retries = c.expected == defaults
                                                  ? std::vector<uint32_t>{1, 2, 30, 60, 120, 300}
                                                  : c.expected;
        EXPECT_EQ(ConfigList(value.session.dispatchRetryInSec), retries);
    }
}

// Signed and unsigned numbers, from every kind of JSON value; out-of-range ones saturate.
TEST_F(ConnectConfigTest, NumbersAndStringsConvertAndSaturate)
{
    struct Case
    {
        const char* value;
        int32_t protocolVersion;
        uint32_t maxNumInGroup;
    };
    // A value that cannot be converted, such as "abc", true or [3], overwrites the defaults -1 and
    // 30 with 0 instead of keeping them. The upper limit depends on the field: 2147483648
    // saturates the signed one but fits the unsigned one. Below the signed range, a JSON number
    // gives 0 (-2147483649) while a long negative string gives INT32_MIN.
    const Case cases[] = {
        {"2", 2, 2},
        {"\"2\"", 2, 2},
        {"1.9", 1, 1},
        {"-1", -1, 0},
        {"-5", -5, 0},
        {"-2.5", 0, 0},
        {"\"-5\"", -5, 0},
        {"\" 42abc\"", 42, 42},
        {"\"abc\"", 0, 0},
        {"true", 0, 0},
        {"null", 0, 0},
        {"[3]", 0, 0},
        {"{\"a\": 3}", 0, 0},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", 2147483647, 2147483648u},
        {"4294967295", 2147483647, 4294967295u},
        {"4294967296", 2147483647, 4294967295u},
        {"-2147483648", INT32_MIN, 0},
        {"-2147483649", 0, 0},
        {"1e300", 2147483647, 4294967295u},
        {"-1e300", 0, 0},
        {"\"123456789012345678901234567890\"", 2147483647, 4294967295u},
        {"\"-123456789012345678901234567890\"", INT32_MIN, 0},
        {"\"4294967296\"", 2147483647, 4294967295u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string document = std::string(R"({"connect": {"protocol_version": )") + c.value +
                                     R"(, "session": {"grouping": {"max_num_in_group": )" + c.value + "}}}}";
        const ConfigValue value = Read(document.c_str());
        EXPECT_EQ(value.protocolVersion, c.protocolVersion);
        EXPECT_EQ(value.session.grouping.maxNumInGroup, c.maxNumInGroup);
    }
}

// Values persist from one document to the next; the resume time-out only changes to a non-zero value;
// misshapen nested members change nothing.
TEST_F(ConnectConfigTest, LaterDocumentsChangeOnlyWhatTheyHold)
{
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"enabled": false, "protocol_version": "2",
        "app_running_timeout_in_sec": [0, 45], "session": {"resume_timeout_in_sec": 90,
        "grouping": {"max_num_in_queue": 11, "max_num_in_group": -5}}}})"));
    // The zero time-out is refused and 90 stays, yet the retry list in the same "session" object
    // is still taken.
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"session": {"resume_timeout_in_sec": 0,
        "dispatch_retry_in_sec": [4]}}})"));
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"session": 12}})"));
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"session": {"grouping": [1, 2]}}})"));
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": 3})"));
    // Text without digits reads as 0, so it falls under the same non-zero rule and 90 stays.
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"session": {"resume_timeout_in_sec": "x"}}})"));

    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.protocolVersion, 2);
    EXPECT_EQ(ConfigList(config.appRunningTimeoutInSec), (std::vector<uint32_t>{45}));
    EXPECT_EQ(config.session.resumeTimeoutInSec, 90);
    EXPECT_EQ(ConfigList(config.session.dispatchRetryInSec), (std::vector<uint32_t>{4}));
    EXPECT_EQ(config.session.grouping.maxNumInQueue, 11u);
    EXPECT_EQ(config.session.grouping.maxNumInGroup, 0u);
    // No document names this member or the next, so both keep their defaults although other
    // "grouping" members were set.
    EXPECT_EQ(config.session.grouping.maxTimeoutInSec, 300u);
    EXPECT_EQ(config.session.grouping.minWaitNumInGroup, 1u);

    // A later "enabled": true and a new protocol switch them back.
    EXPECT_TRUE(registry->DispatchConfig(R"({"connect": {"enabled": true, "protocol_version": -1}})"));
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(config.protocolVersion, -1);
    EXPECT_EQ(config.session.resumeTimeoutInSec, 90);
}

// The default URLs name the hosts code sets; until then they are empty. Hosts are names, never paths.
TEST_F(ConnectConfigTest, DefaultURLsComeFromTheHostSettings)
{
    using namespace PlimoEngine::Connect;
    ASSERT_TRUE(SetConnectServiceHost(kConnectConfigHost, "config.example.test"));
    ASSERT_TRUE(SetConnectServiceHost(kConnectEventsHost, "events.example.test:8443"));
    ASSERT_TRUE(SetConnectServiceHost(kConnectDataPipelineHost, "[::1]"));
    // The default URLs are built when a record is constructed, so the hosts must be set before
    // this line.
    const ConfigValue hosted;
    EXPECT_EQ(hosted.configBaseURL, "https://config.example.test");
    EXPECT_EQ(hosted.eventsEndPoint, "https://events.example.test:8443/v1/events");
    EXPECT_EQ(hosted.eventsNewEndPoint, "https://[::1]/v1/events");

    // One of the refused hosts is refused for its length alone: 254 ordinary letters.
    const std::string tooLong(254, 'a');
    for (const char* bad : {"evil.test/path", "a b", "user@host", "host?x", "host#x", tooLong.c_str()})
    {
        EXPECT_FALSE(SetConnectServiceHost(kConnectEventsHost, bad)) << bad;
        // A refused host leaves the earlier one in place.
        EXPECT_STREQ(GetConnectServiceHost(kConnectEventsHost), "events.example.test:8443");
    }
    // The enumerator that counts the hosts is not itself a host, and is refused as an index.
    EXPECT_FALSE(SetConnectServiceHost(kConnectServiceHostCount, "x"));
    EXPECT_FALSE(SetConnectServiceHost(kConnectEventsHost, nullptr));

    // The settings outlive this test, and other tests expect empty default URLs, so each host is
    // emptied again. The empty string is accepted as "no host".
    for (ConnectServiceHost host : {kConnectConfigHost, kConnectEventsHost, kConnectDataPipelineHost})
        EXPECT_TRUE(SetConnectServiceHost(host, ""));
    // Without a host the whole URL is empty, not a scheme and path with nothing between them.
    EXPECT_EQ(MakeConnectServiceURL(kConnectEventsHost, "/v1/events"), "");
}
