#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// The legacy layer's settings and a scene's network view as the real player loads them from the data
// writer's bundle, and what it makes of damaged copies.

namespace
{
// The manager's object, in slot 13's place; `fields` replaces its stored fields.
std::string NetworkManagerObject(const std::string& fields)
{
    return R"(,
  {"localIdentifier": 14, "classID": 149, "className": "NetworkManager", "version": 1, "fields": [)" +
           fields + "]}";
}

// Debug level 2, send rate 20 and one prefab entry: the game object the managers file also holds.
const char* const kNetworkManagerFields = R"(
    {"name": "m_DebugLevel", "type": "int", "value": 2},
    {"name": "m_Sendrate", "type": "float", "value": 20.0},
    {"name": "m_AssetToPrefab", "type": "map", "element": {"type": "pair", "fields": [
       {"name": "first", "type": "GUID", "fields": [
         {"name": "data[0]", "type": "unsigned int"}, {"name": "data[1]", "type": "unsigned int"},
         {"name": "data[2]", "type": "unsigned int"}, {"name": "data[3]", "type": "unsigned int"}]},
       {"name": "second", "type": "PPtr<GameObject>"}]},
     "value": [{"first": {"data[0]": 305419896, "data[1]": 2, "data[2]": 3, "data[3]": 4},
                "second": {"fileID": 0, "pathID": 90}}]})";

const char* const kNetworkPrefabObject = R"(,
  {"localIdentifier": 90, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]}, "value": []},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "NetworkedCrate"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]})";

std::string NetworkManagersText(const std::string& managerFields)
{
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    const size_t end = managers.rfind(']');
    managers.insert(end, NetworkManagerObject(managerFields) + kNetworkPrefabObject + "\n");
    return managers;
}

// The sample level with the reporter and a game object of its own whose network view observes its
// transform, stored with the unreliable mode and scene view ID 7.
std::string NetworkLevelText(const std::string& viewFields)
{
    std::string level = SampleLevelWithTestScript("NetworkSettingsReporter");
    level.insert(level.rfind(']'), ScriptedGameObjectDescription(7001, "Networked") + R"(,
  {"localIdentifier": 7003, "classID": 148, "className": "NetworkView", "version": 1, "fields": [)" +
                                       viewFields + "]}\n");
    return level;
}

const char* const kNetworkViewFields = R"(
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7001}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_StateSynchronization", "type": "int", "value": 2},
    {"name": "m_Observed", "type": "PPtr<Component>", "value": {"fileID": 0, "pathID": 7002}},
    {"name": "m_ViewID", "type": "NetworkViewID", "flags": 16, "fields": [
       {"name": "m_ID", "type": "unsigned int"}, {"name": "m_Type", "type": "unsigned int"}],
     "value": {"m_ID": 7, "m_Type": 1}})";

PlayerRun RunNetworkBundle(const std::string& name, const std::string& managers, const std::string& level)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    files["level0"] = Serialize(level);
    return RunPlayer(MakeBundle(name, files, false), "-batchmode -frames 100");
}
} // namespace

TEST(PlayerNetworkSettings, TheBundlesSettingsAndViewAreLoaded)
{
    const PlayerRun run = RunNetworkBundle("NetworkSettings", NetworkManagersText(kNetworkManagerFields),
                                           NetworkLevelText(kNetworkViewFields));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("NetworkSettingsReporter: debug 2 sendrate 20 prefabs 1"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("NetworkSettingsReporter: prefab 12345678 00000002 00000003 00000004 set 1"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(
                  "NetworkSettingsReporter: view sync 2 observed Transform id 7 type 1 prefix 0 known 1"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "arning", "corrupted", "UNREGISTERED"})) << run.output;
}

// A file of an older version stores the manager without its send rate and map: the player keeps their
// defaults and says nothing.
TEST(PlayerNetworkSettings, AnOlderManagerLayoutKeepsTheMissingDefaults)
{
    const std::string olderManager = R"(
    {"name": "m_DebugLevel", "type": "int", "value": 2})";
    const PlayerRun run = RunNetworkBundle("NetworkSettingsOlder", NetworkManagersText(olderManager),
                                           NetworkLevelText(kNetworkViewFields));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("NetworkSettingsReporter: debug 2 sendrate 15 prefabs 0"), std::string::npos)
        << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "arning", "corrupted"})) << run.output;
}

// A map whose entry count asks for far more entries than the file holds, and a manager slot holding an
// object of another class: each gives its load error and the run ends without a crash.
TEST(PlayerNetworkSettings, DamagedCopiesGiveTheirLoadErrorsAndEndCleanly)
{
    BundleFiles files = SampleFiles();
    std::vector<uint8_t> managers = Serialize(NetworkManagersText(kNetworkManagerFields));
    // The count word, then the first GUID word.
    const uint8_t entry[8] = {1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    const auto at = std::search(managers.begin(), managers.end(), std::begin(entry), std::end(entry));
    ASSERT_NE(at, managers.end());
    const uint8_t huge[4] = {0xF0, 0xFF, 0xFF, 0x7F};
    std::copy(std::begin(huge), std::end(huge), at);
    files["globalgamemanagers"] = managers;
    files["level0"] = Serialize(NetworkLevelText(kNetworkViewFields));
    PlayerRun run = RunPlayer(MakeBundle("NetworkSettingsHugeMap", files, false), "-batchmode -frames 100");
    // The read stops at the file's end: the fields before the map are kept, the map stays empty.
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(
        run.output.find("NetworkSettingsHugeMap/Data/globalgamemanagers' is corrupted! Remove it and launch "
                        "plimo again!\n[Position out of bounds!]"),
        std::string::npos)
        << run.output;
    EXPECT_NE(
        run.output.find("Mismatched serialization in the builtin class 'NetworkManager'. (Read 12 bytes but "
                        "expected 40 bytes)"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("NetworkSettingsReporter: debug 2 sendrate 20 prefabs 0"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(
                  "NetworkSettingsReporter: view sync 2 observed Transform id 7 type 1 prefix 0 known 1"),
              std::string::npos)
        << run.output;

    std::string otherClass = NetworkManagersText(kNetworkManagerFields);
    otherClass =
        Replaced(otherClass, R"("localIdentifier": 14, "classID": 149, "className": "NetworkManager")",
                 R"("localIdentifier": 14, "classID": 78, "className": "TagManager")");
    run = RunNetworkBundle("NetworkSettingsOtherClass", otherClass, NetworkLevelText(kNetworkViewFields));
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_NE(
        run.output.find("PlayerInitEngineGraphics: Failed to load NetworkManager (internal index #13)."),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("gfx intialization failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("NetworkSettingsReporter"), std::string::npos) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"AddressSanitizer", "runtime error", "Segmentation"}))
        << run.output;
}
