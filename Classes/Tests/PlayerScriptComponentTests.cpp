#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// The player loads a scene holding a script component whose class no assembly has: the engine fields
// are read, the script's data is passed over, the missing script is reported and the frames run.
TEST(PlayerScriptComponents, AComponentWithoutItsClassLoadsAndThePlayerRuns)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions("Nowhere", "Game", "Marrowtide.dll",
                                            R"(,
    {"name": "count", "type": "int", "value": 42},
    {"name": "values", "type": "vector", "element": {"type": "float"}, "value": [1, 2, 3], "align": true})"));
    files["level0"] = Serialize(level);
    for (bool packed : {false, true})
    {
        const fs::path bundle =
            MakeBundle(packed ? "ScriptComponentPacked" : "ScriptComponentLoose", files, packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("The referenced script on this Behaviour is missing!"))
            << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("different serialization layout")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("corrupted")) << run.output;
    }
}

namespace
{
std::string ReporterFields(int tag, int targetID, int peerID)
{
    return ",\n    {\"name\": \"tag\", \"type\": \"int\", \"value\": " + std::to_string(tag) +
           "},\n    {\"name\": \"target\", \"type\": \"PPtr<GameObject>\", \"value\": {\"fileID\": 0, \"pathID\": " +
           std::to_string(targetID) +
           "}},\n    {\"name\": \"peer\", \"type\": \"PPtr<$ReferenceReporter>\", \"value\": {\"fileID\": 0, "
           "\"pathID\": " +
           std::to_string(peerID) + "}}";
}
} // namespace

// Script fields name objects of the scene wherever the file holds them: the first reporter (22) names the
// game object and the reporter that come after it in the file (400, 402), the second names those before it.
TEST(PlayerScriptComponents, ScriptFieldsReferToObjectsBeforeAndAfterThemInTheScene)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    std::string level = SampleLevelWithTestScript("ReferenceReporter", ReporterFields(1, 400, 402));
    level.insert(level.rfind(']'), ScriptedGameObjectDescription(400, "Forward") +
                                         ScriptComponentDescription(400, 19, ReporterFields(2, 20, 22)) + "\n");
    files["level0"] = Serialize(level);
    const PlayerRun run = RunPlayer(MakeBundle("ScriptReferencesBothWays", files, false));
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ReferenceReporter 1: target Forward peer 2")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ReferenceReporter 2: target Scripted peer 1")) << run.output;
}

// A typed reference from the reporter 22 to a component stored after it, whose script (699) also comes
// after 22: the component is made while 22 is read, and must have its class by then. A reference to an
// object of another class, or to none, stays null with a warning naming the field and the object.
TEST(PlayerScriptComponents, TypedReferencesToLaterComponentsResolveWhateverTheirScriptsPlace)
{
    struct Case
    {
        int peerID;
        const char* peer;
        // Empty: no warning.
        const char* warning;
    };
    const Case cases[] = {
        {702, "2", ""},
        {701, "null", "which is a Transform: it stays null."},
        {9999, "null", "which is missing: it stays null."},
    };
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    for (const Case& c : cases)
    {
        const std::string id = std::to_string(c.peerID);
        std::string level = SampleLevelWithTestScript("ReferenceReporter", ReporterFields(1, 20, c.peerID));
        level.insert(level.rfind(']'), MonoScriptDescription(699, "ReferenceReporter", "PlimoPlayerTests",
                                                             "PlimoPlayerTests.dll") +
                                           ScriptedGameObjectDescription(700, "Later") +
                                           ScriptComponentDescription(700, 699, ReporterFields(2, 700, 22)) +
                                           "\n");
        files["level0"] = Serialize(level);
        const PlayerRun run = RunPlayer(MakeBundle("ScriptReferenceOrder" + id, files, false));
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos,
                  run.output.find("ReferenceReporter 1: target Scripted peer " + std::string(c.peer)))
            << id << "\n"
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("ReferenceReporter 2: target Later peer 1"))
            << run.output;
        const size_t at = run.output.find("The field '");
        if (c.warning[0] == '\0')
        {
            EXPECT_EQ(std::string::npos, at) << run.output;
            continue;
        }
        ASSERT_NE(std::string::npos, at) << id << "\n" << run.output;
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        EXPECT_EQ(0u, line.find("The field 'peer' (ReferenceReporter) refers to the object " + id + " of '"))
            << line;
        EXPECT_NE(std::string::npos, line.find(c.warning)) << line;
        EXPECT_EQ(std::string::npos, run.output.find("The field '", at + 1)) << run.output;
    }
}

namespace
{
// An inactive game object 600 with two script components, 602 of script 590 (AwakeLogger, tag 1) and
// 604 of script 591 (OtherAwakeLogger, tag 2), whose scripts store the given execution orders.
std::string SleepingPairDescriptions(int firstOrder, int secondOrder)
{
    auto script = [](int id, const char* name, int order)
    {
        return Replaced(MonoScriptDescription(id, name, "PlimoPlayerTests", "PlimoPlayerTests.dll"),
                        R"("m_ExecutionOrder", "type": "int", "value": 0)",
                        R"("m_ExecutionOrder", "type": "int", "value": )" + std::to_string(order));
    };
    std::string pair = ScriptedGameObjectDescription(600, "Sleeper");
    pair = Replaced(pair, R"("value": true, "align": true)", R"("value": false, "align": true)");
    pair = WithComponentOn(pair, 600, 604);
    return script(590, "AwakeLogger", firstOrder) + script(591, "OtherAwakeLogger", secondOrder) + pair +
           ScriptComponentOnGameObject(602, 600, 590, R"(, {"name": "tag", "type": "int", "value": 1})") +
           ScriptComponentOnGameObject(604, 600, 591, R"(, {"name": "tag", "type": "int", "value": 2})");
}
} // namespace

// A game object switched on in play wakes its script components in their scripts' execution order, the
// lower first, whichever of them the object lists first.
TEST(PlayerScriptComponents, AnActivatedObjectWakesItsScriptsInTheirExecutionOrder)
{
    struct Case
    {
        int firstOrder;
        int secondOrder;
        const char* earlier;
        const char* later;
    };
    const Case cases[] = {{5, -10, "Awake 2\n", "Awake 1\n"}, {-10, 5, "Awake 1\n", "Awake 2\n"}};
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    for (const Case& c : cases)
    {
        std::string level = SampleLevelWithTestScript(
            "SwitchOnAtFrame",
            R"(, {"name": "target", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 600}},
    {"name": "behaviour", "type": "PPtr<$Behaviour>", "value": {"fileID": 0, "pathID": 0}},
    {"name": "atFrame", "type": "int", "value": 3})");
        level.insert(level.rfind(']'), SleepingPairDescriptions(c.firstOrder, c.secondOrder) + "\n");
        files["level0"] = Serialize(level);
        const PlayerRun run = RunPlayer(
            MakeBundle("ScriptWakeOrder" + std::to_string(c.firstOrder), files, false), "-batchmode -frames 6");
        EXPECT_EQ(0, run.status) << run.output;
        ASSERT_NE(std::string::npos, run.output.find("SwitchOnAtFrame: 3")) << run.output;
        const size_t earlier = run.output.find(c.earlier), later = run.output.find(c.later);
        ASSERT_NE(std::string::npos, earlier) << run.output;
        ASSERT_NE(std::string::npos, later) << run.output;
        EXPECT_LT(earlier, later) << run.output;
    }
}
