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
