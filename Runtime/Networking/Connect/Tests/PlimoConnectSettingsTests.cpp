/*
 * Checks that PlimoConnectSettings has one stored layout whichever code reads or writes it. Most
 * tests take the sample's JSON, change its values, parse it, and turn the object found into bytes
 * and a type tree; the native, swapping and tree-driven readers then fill settings from those
 * bytes. StoredConnectBytes gives a second, hand-written source of bytes that does not depend on
 * the data writer. The fixture's Make() creates the settings and keeps them for destruction in
 * TearDown, and its log capture lets tests demand silence. The last test follows the connect
 * client that making settings brings into being.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The project's connect settings as the data writer writes them from the sample's description, through
// every transfer back end, in both byte orders and from older and damaged copies.

namespace
{
// A file that cannot be opened gives an empty string and no error here; ReplaceConnectText then
// fails on the first text it looks for.
std::string ConnectSampleManagersText()
{
    std::ifstream file(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/globalgamemanagers.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces the first match only, so the searched text has to be specific enough to hit the connect
// settings before anything else. It matches line breaks and indentation exactly, so reformatting
// the sample file means updating these strings. A failed ASSERT leaves just this helper, and the
// caller goes on with the text unchanged.
void ReplaceConnectText(std::string& json, const std::string& from, const std::string& to)
{
    const size_t at = json.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    json.replace(at, from.size(), to);
}

// The sample's managers with every connect value changed to one a wrong field order, a missed swap or a
// lost alignment would show.
std::string ChangedConnectSettingsText()
{
    std::string json = ConnectSampleManagersText();
    // 16909060 is 0x01020304: four different bytes, so a swapped or shifted read cannot give the
    // same number.
    ReplaceConnectText(json, R"({"name": "m_Enabled", "type": "bool", "value": false},
    {"name": "m_TestMode", "type": "bool", "value": false, "align": true},
    {"name": "m_TestEventUrl", "type": "string", "value": ""},
    {"name": "m_TestConfigUrl", "type": "string", "value": ""},
    {"name": "m_TestInitMode", "type": "int", "value": 0, "align": true},)",
                       R"({"name": "m_Enabled", "type": "bool", "value": true},
    {"name": "m_TestMode", "type": "bool", "value": true, "align": true},
    {"name": "m_TestEventUrl", "type": "string", "value": "http://127.0.0.1:9/events"},
    {"name": "m_TestConfigUrl", "type": "string", "value": "http://127.0.0.1:9/config"},
    {"name": "m_TestInitMode", "type": "int", "value": 16909060, "align": true},)");
    ReplaceConnectText(json, R"("value": {"m_EventUrl": "", "m_Enabled": false})",
                       R"("value": {"m_EventUrl": "crash", "m_Enabled": true})");
    // Just one of the two neighbouring switches is turned on, so reading them in the wrong order
    // shows.
    ReplaceConnectText(json, R"("value": {"m_Enabled": false, "m_TestMode": false})",
                       R"("value": {"m_Enabled": false, "m_TestMode": true})");
    // Texts of 1 and 7 characters need 3 and 1 bytes of padding, so a reader that skips the
    // padding loses its place in the following fields.
    ReplaceConnectText(json, R"("value": {"m_Enabled": false, "m_InitializeOnStartup": true, "m_TestMode": false, "m_TestEventUrl": "",
               "m_TestConfigUrl": ""})",
                       R"("value": {"m_Enabled": true, "m_InitializeOnStartup": false, "m_TestMode": true, "m_TestEventUrl": "e",
               "m_TestConfigUrl": "config!"})");
    // 168496141 is 0x0A0B0C0D, again four different bytes. The ads switches keep the sample's off,
    // on, off pattern.
    ReplaceConnectText(json, R"("m_EnabledPlatforms": 4294967295, "m_GameId": "")",
                       R"("m_EnabledPlatforms": 168496141, "m_GameId": "game-7")");
    return json;
}

// The settings object of the description, by class ID.
const DescribedObject* FindConnectDescription(const DataDescription& description)
{
    for (const DescribedObject& object : description.objects)
        if (object.classID == 310)
            return &object;
    return nullptr;
}

// The cast holds because the object is created from this very class's type record. The caller owns
// the result; tests go through Make(), which takes care of destroying it.
PlimoConnectSettings* NewConnectSettings()
{
    return static_cast<PlimoConnectSettings*>(
        Object::CreateObjectOfType(PlimoConnectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The streamed layout written by hand, in either byte order.
struct StoredConnectSettings
{
    bool enabled = false;
    bool testMode = false;
    const char* testEventUrl = "";
    const char* testConfigUrl = "";
    uint32_t testInitMode = 0;
    const char* crashEventUrl = "";
    bool crashEnabled = false;
    bool purchasingEnabled = false;
    bool purchasingTestMode = false;
    bool analyticsEnabled = false;
    bool analyticsInitializeOnStartup = true;
    bool analyticsTestMode = false;
    const char* analyticsTestEventUrl = "";
    const char* analyticsTestConfigUrl = "";
    bool adsEnabled = false;
    bool adsInitializeOnStartup = true;
    bool adsTestMode = false;
    uint32_t adsEnabledPlatforms = 0xFFFFFFFFu;
    const char* adsGameId = "";
    bool performanceEnabled = false;
};

// The order of these calls is the stored order, and it must follow the class's transfer order.
// Each run of switches is padded to the next 4-byte boundary: the first two take 2 bytes and 2 of
// padding, which puts the first URL's length word at offset 4.
dynamic_array<uint8_t> StoredConnectBytes(bool bigEndian, const StoredConnectSettings& s)
{
    ByteFixture f(bigEndian);
    f.U8(s.enabled).U8(s.testMode).Align().String(s.testEventUrl).String(s.testConfigUrl).U32(s.testInitMode);
    f.String(s.crashEventUrl).U8(s.crashEnabled).Align();
    f.U8(s.purchasingEnabled).U8(s.purchasingTestMode).Align();
    f.U8(s.analyticsEnabled).U8(s.analyticsInitializeOnStartup).U8(s.analyticsTestMode).Align();
    f.String(s.analyticsTestEventUrl).String(s.analyticsTestConfigUrl);
    f.U8(s.adsEnabled).U8(s.adsInitializeOnStartup).U8(s.adsTestMode).Align();
    f.U32(s.adsEnabledPlatforms).String(s.adsGameId);
    f.U8(s.performanceEnabled).Align();
    // A member of a local object is not moved on return by itself; without std::move the array
    // would be copied.
    return std::move(f.bytes);
}

// Gives each read its own copy to work on, so that swapping in place or reading one copy leaves
// the caller's bytes as they were.
dynamic_array<uint8_t> ConnectBytes(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    return data;
}

// A streamed read that took exactly the bytes there are, without running past them.
template <class Reader>
bool ReadConnectStreamed(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer(flags, kMemBaseObject);
    // The reader is limited to exactly these bytes. Comparing the consumed count afterwards
    // catches the opposite mistake too, a field the class forgot to read, which would leave bytes
    // over without raising an error.
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(object, transfer);
    const uint64_t consumed = transfer.EndReading();
    return !transfer.HasError() && consumed == bytes.size();
}

bool ReadConnectByTree(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    // Here the stored tree, not the class, says what the bytes contain, so fields are matched
    // against it and the data may lack some of the class's fields. Success rests on the error flag
    // alone.
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
    return !transfer.HasError();
}

// What the changed description holds.
void ExpectChangedConnectSettings(const PlimoConnectSettings& s)
{
    EXPECT_TRUE(s.m_Enabled);
    EXPECT_TRUE(s.m_TestMode);
    EXPECT_EQ(s.m_TestEventUrl, "http://127.0.0.1:9/events");
    EXPECT_EQ(s.m_TestConfigUrl, "http://127.0.0.1:9/config");
    // This is the 16909060 of the description; with a missed byte swap it would come back as
    // 0x04030201, or 67305985.
    EXPECT_EQ(s.m_TestInitMode, 0x01020304);
    EXPECT_EQ(s.m_CrashReportingSettings.m_EventUrl, "crash");
    EXPECT_TRUE(s.m_CrashReportingSettings.m_Enabled);
    EXPECT_FALSE(s.m_PlimoPurchasingSettings.m_Enabled);
    EXPECT_TRUE(s.m_PlimoPurchasingSettings.m_TestMode);
    EXPECT_TRUE(s.m_PlimoAnalyticsSettings.m_Enabled);
    EXPECT_FALSE(s.m_PlimoAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_TRUE(s.m_PlimoAnalyticsSettings.m_TestMode);
    EXPECT_EQ(s.m_PlimoAnalyticsSettings.m_TestEventUrl, "e");
    EXPECT_EQ(s.m_PlimoAnalyticsSettings.m_TestConfigUrl, "config!");
    EXPECT_FALSE(s.m_PlimoAdsSettings.m_Enabled);
    EXPECT_TRUE(s.m_PlimoAdsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_PlimoAdsSettings.m_TestMode);
    EXPECT_EQ(s.m_PlimoAdsSettings.m_EnabledPlatforms, 0x0A0B0C0Du);
    EXPECT_EQ(s.m_PlimoAdsSettings.m_GameId, "game-7");
    EXPECT_FALSE(s.m_PerformanceReportingSettings.m_Enabled);
}

class CountingConnectRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        ++visits;
        // Returns a different identifier on purpose: a field wrongly treated as a reference would
        // be counted and also have its value changed, which the second comparison would notice.
        return oldInstanceID + 1;
    }
    int visits = 0;
};

class PlimoConnectSettingsTest : public testing::Test
{
protected:
    // Destroys what the test made even when an ASSERT ended it early, so tests must not destroy
    // settings from Make() themselves.
    void TearDown() override
    {
        for (PlimoConnectSettings* settings : made)
            Object::DestroyAndFree(settings);
    }
    PlimoConnectSettings* Make()
    {
        made.push_back(NewConnectSettings());
        return made.back();
    }

    std::vector<PlimoConnectSettings*> made;
    // Captures from the fixture's construction on, so the checks for an empty log cover the
    // creation of the settings as well as the reads.
    LogCapture log;
};
} // namespace

TEST_F(PlimoConnectSettingsTest, AFreshManagerStoresItsConstructionValues)
{
    PlimoConnectSettings* settings = Make();
    ASSERT_EQ(settings->GetServiceCount(), 5);
    // The same order in which the services' fields are stored. The index and the owner are checked
    // together, since each service has to lead back to the settings that contain it.
    const BaseConnectSettings* const order[] = {
        &settings->m_CrashReportingSettings, &settings->m_PlimoPurchasingSettings, &settings->m_PlimoAnalyticsSettings,
        &settings->m_PlimoAdsSettings, &settings->m_PerformanceReportingSettings};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(settings->GetService(i), order[i]) << i;
        EXPECT_EQ(order[i]->GetOwner(), settings) << i;
    }
    EXPECT_EQ(settings->GetService(5), nullptr);

    // Platforms all ones and both start-up switches on, every other switch off and every text empty.
    const dynamic_array<uint8_t> written = WriteObject(*settings);
    const dynamic_array<uint8_t> expected = StoredConnectBytes(false, StoredConnectSettings());
    ASSERT_EQ(written.size(), expected.size());
    // The comparison covers the padding bytes too, not only the values.
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);
    EXPECT_TRUE(log.Entries().empty());
}

// The data writer's bytes and tree are the class's own; every reader gives the same settings, and the
// writer writes the data writer's bytes again.
TEST_F(PlimoConnectSettingsTest, EveryBackEndCarriesTheDataWritersSettings)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ChangedConnectSettingsText(), description, error)) << error;
    const DescribedObject* stored = FindConnectDescription(description);
    ASSERT_NE(stored, nullptr);
    TypeTree described(kMemTypeTree);
    BuildDescribedTypeTree(*stored, described);
    const std::vector<uint8_t> bytes = WriteDescribedObject(*stored);

    TypeTree built(kMemTypeTree);
    BuildTypeTree(*Make(), built);
    // With equal trees, a file from the data writer is seen as having the running layout and needs
    // no conversion.
    EXPECT_TRUE(CompareTypeTrees(built.Root(), described.Root()));

    PlimoConnectSettings* native = Make();
    dynamic_array<uint8_t> data = ConnectBytes(bytes);
    ASSERT_TRUE(ReadConnectStreamed<BlockReadTransferNative>(*native, data));
    ExpectChangedConnectSettings(*native);

    PlimoConnectSettings* byTree = Make();
    data = ConnectBytes(bytes);
    ASSERT_TRUE(ReadConnectByTree(*byTree, described, data));
    ExpectChangedConnectSettings(*byTree);

    // Written on a machine of the other byte order: the test mode and the platforms come back whole.
    PlimoConnectSettings* swapped = Make();
    data = ConnectBytes(bytes);
    // Turns the copy into the other byte order in place, using the tree to find the multi-byte
    // values and leaving text and switches alone. The swapping reader then has to undo it.
    SwapDataByTypeTree(described.Root(), data.data(), 0, data.size());
    ASSERT_TRUE(ReadConnectStreamed<BlockReadTransferSwapped>(*swapped, data, kSwapEndianess));
    ExpectChangedConnectSettings(*swapped);

    // Written from the object that went through the swap, so this closes the circle: description
    // to bytes, swapped, read, and back to the same native bytes.
    const dynamic_array<uint8_t> again = WriteObject(*swapped);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);

    // Nothing in the settings is a reference: the remap visits nothing and changes nothing.
    CountingConnectRemap functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    swapped->VirtualRedirectTransfer(remap);
    EXPECT_EQ(functor.visits, 0);
    ExpectChangedConnectSettings(*swapped);
    EXPECT_TRUE(log.Entries().empty());
}

// Hand-made big-endian bytes, independent of the swap helper: multi-byte values of distinct bytes.
TEST_F(PlimoConnectSettingsTest, TheSwappingReaderReadsHandMadeBigEndianSettings)
{
    StoredConnectSettings stored;
    stored.testInitMode = 0x01020304u;
    stored.adsEnabledPlatforms = 0x0A0B0C0Du;
    // The length words need swapping as well: the 3 of "abc" is stored as 00 00 00 03 and would
    // read as 50331648 if taken unswapped.
    stored.testConfigUrl = "abc";
    stored.adsGameId = "g";
    dynamic_array<uint8_t> bytes = StoredConnectBytes(true, stored);
    PlimoConnectSettings* settings = Make();
    ASSERT_TRUE(ReadConnectStreamed<BlockReadTransferSwapped>(*settings, bytes, kSwapEndianess));
    EXPECT_EQ(settings->m_TestInitMode, 0x01020304);
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_EnabledPlatforms, 0x0A0B0C0Du);
    EXPECT_EQ(settings->m_TestConfigUrl, "abc");
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_GameId, "g");
}

TEST_F(PlimoConnectSettingsTest, ResetKeepsTheURLsAndEmptiesTheAdsGameId)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ChangedConnectSettingsText(), description, error)) << error;
    const DescribedObject* stored = FindConnectDescription(description);
    ASSERT_NE(stored, nullptr);
    dynamic_array<uint8_t> data = ConnectBytes(WriteDescribedObject(*stored));
    PlimoConnectSettings* settings = Make();
    ASSERT_TRUE(ReadConnectStreamed<BlockReadTransferNative>(*settings, data));
    // The description leaves these two at their defaults or off, so they are changed by hand to
    // give the reset something to undo. 3 has to go back to all ones, and the switch back to off.
    settings->m_PlimoAdsSettings.m_EnabledPlatforms = 3;
    settings->m_PerformanceReportingSettings.m_Enabled = true;
    settings->ResetDefaults();

    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_EQ(settings->m_TestInitMode, 0);
    EXPECT_EQ(settings->m_TestEventUrl, "http://127.0.0.1:9/events");
    EXPECT_EQ(settings->m_TestConfigUrl, "http://127.0.0.1:9/config");
    EXPECT_EQ(settings->m_CrashReportingSettings.m_EventUrl, "crash");
    EXPECT_FALSE(settings->m_CrashReportingSettings.m_Enabled);
    EXPECT_FALSE(settings->m_PlimoPurchasingSettings.m_TestMode);
    EXPECT_FALSE(settings->m_PlimoAnalyticsSettings.m_Enabled);
    EXPECT_TRUE(settings->m_PlimoAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(settings->m_PlimoAnalyticsSettings.m_TestMode);
    EXPECT_EQ(settings->m_PlimoAnalyticsSettings.m_TestEventUrl, "e");
    EXPECT_EQ(settings->m_PlimoAnalyticsSettings.m_TestConfigUrl, "config!");
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(settings->m_PlimoAdsSettings.m_InitializeOnStartup);
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_GameId, "");
    EXPECT_FALSE(settings->m_PerformanceReportingSettings.m_Enabled);
}

// A file of an older version has no performance reporting settings: the reader by stored tree reads
// the rest and leaves those as they were.
TEST_F(PlimoConnectSettingsTest, AnOlderTreeWithoutPerformanceReportingKeepsItsValues)
{
    std::string json = ChangedConnectSettingsText();
    // The removed text starts with the comma before the last field, so the remaining JSON stays
    // valid. The tree and the bytes are both built from the shortened description and so agree
    // with each other.
    ReplaceConnectText(json, R"(,
    {"name": "PerformanceReportingSettings", "type": "PerformanceReportingSettings", "fields": [
      {"name": "m_Enabled", "type": "bool", "align": true}],
     "value": {"m_Enabled": false}})",
                       "");
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    const DescribedObject* stored = FindConnectDescription(description);
    ASSERT_NE(stored, nullptr);
    TypeTree older(kMemTypeTree);
    BuildDescribedTypeTree(*stored, older);
    dynamic_array<uint8_t> data = ConnectBytes(WriteDescribedObject(*stored));

    PlimoConnectSettings* settings = Make();
    // Set to true because false is the construction value: a reader that cleared the missing field
    // would otherwise go unnoticed.
    settings->m_PerformanceReportingSettings.m_Enabled = true;
    ASSERT_TRUE(ReadConnectByTree(*settings, older, data));
    EXPECT_TRUE(settings->m_PerformanceReportingSettings.m_Enabled);
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_GameId, "game-7");
    EXPECT_EQ(settings->m_TestInitMode, 0x01020304);
    EXPECT_TRUE(log.Entries().empty());
}

// The sample's file as the player opens it: the settings at the local identifier of manager slot 21, of the
// running layout, read silently.
TEST_F(PlimoConnectSettingsTest, TheSampleManagersFileHoldsSettingsOfTheRunningLayout)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ConnectSampleManagersText(), description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    PlimoConnectSettings* settings = Make();
    // The sample stores all ones, which is also the construction value. Starting from 0 makes the
    // check at the end prove that the value came from the file.
    settings->m_PlimoAdsSettings.m_EnabledPlatforms = 0;
    bool found = false;
    // Local identifiers lie one above the slot number, so slot 21 is object 22. The found flag is
    // checked as well, because the loop below tests nothing when no entry matches.
    EXPECT_TRUE(file->ReadObject(kPlimoConnectSettings + 1, 0, false, nullptr, &found, *settings));
    EXPECT_TRUE(found);
    for (const SerializedObjectEntry& entry : file->GetObjects())
    {
        if (entry.localIdentifier == kPlimoConnectSettings + 1)
        {
            EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
        }
    }
    // The file can go before the last checks, because the settings belong to the fixture and not
    // to the file.
    file->Release();
    // Shipped off: nothing collected, nothing in test mode.
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_FALSE(settings->m_PlimoAnalyticsSettings.m_Enabled);
    EXPECT_EQ(settings->m_TestConfigUrl, "");
    EXPECT_EQ(settings->m_PlimoAdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(log.Entries().empty());
}

// Cut anywhere, or with a string length past the data, a copy is refused by each reader, which never
// reads or allocates past what is there.
TEST_F(PlimoConnectSettingsTest, DamagedCopiesAreRefusedByEveryReader)
{
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ChangedConnectSettingsText(), description, error)) << error;
    const DescribedObject* stored = FindConnectDescription(description);
    ASSERT_NE(stored, nullptr);
    TypeTree tree(kMemTypeTree);
    BuildDescribedTypeTree(*stored, tree);
    const std::vector<uint8_t> bytes = WriteDescribedObject(*stored);

    // Swapped while still whole, because the swap follows the tree and the string lengths through
    // the data. The damage is then applied to both copies at the same offsets.
    std::vector<uint8_t> swapped = bytes;
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

    // Each damage applied to the native bytes and to their swapped twin: cut short, or a string's length
    // word (the first test URL's, and the ads game id's, the last word before the performance switch's)
    // asking for nearly 2 GiB.
    struct Damaged
    {
        std::vector<uint8_t> native;
        std::vector<uint8_t> swapped;
    };
    std::vector<Damaged> damaged;
    // The cuts fall at nothing at all, inside the first padded switches, inside the first URL's
    // length word at 4 to 7, and inside its 25 characters, which begin at 8. The last one drops
    // only the performance switch's 4 bytes, which is an error here because the tree still lists
    // that field.
    for (size_t cut : {size_t(0), size_t(3), size_t(6), size_t(30), bytes.size() / 2, bytes.size() - 4})
        damaged.push_back({std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                           std::vector<uint8_t>(swapped.begin(), swapped.begin() + static_cast<std::ptrdiff_t>(cut))});
    // The game id "game-7" takes 4 bytes of length, 6 of text and 2 of padding, 12 in all, and the
    // performance switch takes the last 4. Its length word is therefore at size - 16.
    for (size_t at : {size_t(4), bytes.size() - 4 - 12})
    {
        Damaged copy{bytes, swapped};
        // Little-endian for 0x7FFFFFF0, or 2147483632: still positive as a signed number, so a
        // check for negative lengths alone would not refuse it. The swapped copy gets the same
        // bytes in reverse.
        const uint8_t little[4] = {0xF0, 0xFF, 0xFF, 0x7F};
        for (int k = 0; k < 4; ++k)
        {
            copy.native[at + k] = little[k];
            copy.swapped[at + k] = little[3 - k];
        }
        damaged.push_back(copy);
    }

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE(i);
        dynamic_array<uint8_t> data = ConnectBytes(damaged[i].native);
        // Each attempt fills new settings, since a refused read may already have set some fields.
        EXPECT_FALSE(ReadConnectStreamed<BlockReadTransferNative>(*Make(), data));
        data = ConnectBytes(damaged[i].native);
        EXPECT_FALSE(ReadConnectByTree(*Make(), tree, data));
        data = ConnectBytes(damaged[i].swapped);
        EXPECT_FALSE(ReadConnectStreamed<BlockReadTransferSwapped>(*Make(), data, kSwapEndianess));
    }
}

// Loading the settings makes the one connect client; the runtime clean-up destroys it, and the next
// settings make it again.
TEST_F(PlimoConnectSettingsTest, TheSettingsMakeTheOneClientThatTheCleanUpDestroys)
{
    Make();
    // Not checked for null before the first Make(), because earlier tests in the same process make
    // settings too and may have left the client in place.
    PlimoEngine::Connect::PlimoConnectClient* client = GetConnectClientIfExists();
    ASSERT_NE(client, nullptr);
    Make();
    EXPECT_EQ(GetConnectClientIfExists(), client);
    EXPECT_EQ(&ConnectClientInstance(), client);
    EXPECT_EQ(client->GetState(), PlimoEngine::Connect::kConnectClientNone);
    EXPECT_STREQ(client->GetServiceName(), "analytics");
    EXPECT_EQ(client->GetBaseProtocolVersion(), 0u);
    EXPECT_EQ(client->GetProtocolVersion(), 1u);

    RuntimeInitializeAndCleanupTable table{};
    RegisterConnectClientLifetime(table);
    table.ExecuteInitializations();
    EXPECT_EQ(GetConnectClientIfExists(), client) << "made on first use, not at initialisation";
    // The pointer in client is dead from here on, so what follows asks for the current instance
    // instead of using it.
    table.ExecuteCleanup();
    EXPECT_EQ(GetConnectClientIfExists(), nullptr);
    Make();
    // Compared with null and not with the old pointer, since the allocator may give the new client
    // the same address.
    EXPECT_NE(GetConnectClientIfExists(), nullptr);
}
