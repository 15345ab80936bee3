/*
 * Compares the JSON text of cloud service events with whole expected strings, so member order
 * counts as much as the values. Json() hands an event to ToJson with a version and a prefix and
 * copies the result out. Version 0 is expected to give one flat object; versions 1 and 2 move the
 * members into "msg" and add the version, and a prefix if given, to the type.
 */
#include "Runtime/Networking/CloudWebServices/CloudServiceEvent.h"
#include "Runtime/Networking/CloudWebServices/DataErrorEvent.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace PlimoEngine::CloudWebService;

namespace
{
class SampleCloudEvent : public CloudServiceEvent
{
public:
    SampleCloudEvent() : CloudServiceEvent("appStart", 2) {}
    void Serialize(JsonWriteTransfer& transfer) override
    {
        // Whatever the base writes has to come ahead of count and label, the order the expected
        // texts have.
        CloudServiceEvent::Serialize(transfer);
        transfer.Transfer(count, "count");
        transfer.Transfer(label, "label");
    }
    int32_t count = -3;
    // The quotes and the newline have to be escaped by the writer.
    core::string label{"say \"hi\"\n"};
};

std::string Json(CloudServiceEvent& event, uint32_t version, const char* prefix)
{
    core::string out;
    ToJson(event, out, version, prefix);
    return std::string(out.c_str(), out.size());
}
} // namespace

TEST(CloudServiceEvent, TypeAndMembersByVersion)
{
    SampleCloudEvent event;
    event.SetTimeStamp(1700000000123ull);
    struct Case
    {
        uint32_t version;
        const char* prefix;
        const char* expected;
    };
    // At version 0 the prefix has no effect. The 2 given to the constructor comes back from
    // GetFlags and does not choose the suffix: the last row still gives "appStart.v1".
    const Case cases[] = {
        {0, nullptr, R"({"type":"appStart","ts":1700000000123,"count":-3,"label":"say \"hi\"\n"})"},
        {0, "analytics", R"({"type":"appStart","ts":1700000000123,"count":-3,"label":"say \"hi\"\n"})"},
        {2, "analytics", R"({"type":"analytics.appStart.v2","msg":{"ts":1700000000123,"count":-3,"label":"say \"hi\"\n"}})"},
        {1, nullptr, R"({"type":"appStart.v1","msg":{"ts":1700000000123,"count":-3,"label":"say \"hi\"\n"}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json(event, c.version, c.prefix), c.expected) << c.version << " " << (c.prefix ? c.prefix : "-");
    EXPECT_EQ(event.GetFlags(), 2u);
}

TEST(CloudServiceEvent, TimeStampsKeepTheirFullRange)
{
    CloudServiceEvent event("error", 0);
    EXPECT_EQ(Json(event, 0, nullptr), R"({"type":"error","ts":0})");
    // All 20 digits must survive; a detour through a signed integer or a double would change them.
    event.SetTimeStamp(UINT64_MAX);
    EXPECT_EQ(Json(event, 0, nullptr), R"({"type":"error","ts":18446744073709551615})");
}

TEST(DataErrorEvent, DeleteFailureInMemberOrder)
{
    DataErrorEvent event;
    EXPECT_EQ(event.GetName(), "error");
    EXPECT_EQ(event.GetFlags(), 1u);
    // Fatal on a mismatch, because both entries are indexed below.
    ASSERT_EQ(event.files.size(), 2u);
    event.path = "/data/Analytics/ArchivedEvents";
    event.folder = "170000000000042.0a1b2c3d";
    // The events file was locked and stayed; the header file was already gone.
    event.files[DataErrorEvent::kEventsFile].result = 0;
    event.files[DataErrorEvent::kEventsFile].locked = 1;
    event.files[DataErrorEvent::kHeaderFile].result = 1;
    event.files[DataErrorEvent::kHeaderFile].locked = 0;
    EXPECT_EQ(Json(event, 0, nullptr),
              R"({"type":"error","ts":0,"name":"delete_failed","custom_params":{"path":"/data/Analytics/ArchivedEvents",)"
              R"("folder":"170000000000042.0a1b2c3d","files":[{"name":"e","result":0,"locked":1},)"
              R"({"name":"s","result":1,"locked":0}]}})");
}
