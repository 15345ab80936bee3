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
