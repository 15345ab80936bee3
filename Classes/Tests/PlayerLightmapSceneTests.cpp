#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// Scenes with baked lightmaps: the sample's baked tile uses the first scene's one lightmap; a second
// scene with two lightmaps of its own is loaded additively and its tiles' indices follow the appended
// lightmaps. A script reports the active manager's lightmaps and every lightmapped renderer's index.

namespace
{
// The description line of one object of the sample level (those written one per line).
std::string SampleObjectLine(const std::string& level, int id)
{
    const size_t start = level.find("{\"localIdentifier\": " + std::to_string(id) + ",");
    if (start == std::string::npos)
        return std::string();
    const size_t end = level.find('\n', start);
    std::string line = level.substr(start, end - start);
    while (!line.empty() && (line.back() == ',' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Every occurrence replaced (the tile's lines name only some of the renumbered objects).
std::string ReplacedInTile(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string WithBakedIndex(std::string rendererLine, int index)
{
    return Replaced(rendererLine, R"({"name": "m_LightmapIndex", "type": "UInt16", "flags": 8388609, "value": 65535})",
                    R"({"name": "m_LightmapIndex", "type": "UInt16", "flags": 8388609, "value": )" +
                        std::to_string(index) + "}");
}

std::string LightmapSettingsObject(int id, int lightmapCount)
{
    std::string lightmaps;
    for (int i = 0; i < lightmapCount; ++i)
        lightmaps += std::string(i != 0 ? ", " : "") + R"({"m_Lightmap": {"fileID": 1, "pathID": 4}})";
    return ",\n  {\"localIdentifier\": " + std::to_string(id) +
           R"(, "classID": 157, "className": "LightmapSettings", "lightmapSettings": {"m_Lightmaps": [)" + lightmaps +
           R"(], "m_LightmapsMode": 0}})";
}

// The sample ground tile (objects 111 to 114) as another tile of the second scene: objects base + 1 to
// base + 4, without a mesh, lightmapped at the index.
std::string TileObjects(const std::string& level, int base, const char* name, int index)
{
    std::string objects;
    for (int id = 111; id <= 114; ++id)
    {
        std::string line = SampleObjectLine(level, id);
        for (int other = 111; other <= 114; ++other)
        {
            const std::string to = std::to_string(base + other - 110);
            line = ReplacedInTile(line, "\"localIdentifier\": " + std::to_string(other) + ",", "\"localIdentifier\": " + to + ",");
            line = ReplacedInTile(line, "\"pathID\": " + std::to_string(other) + "}", "\"pathID\": " + to + "}");
        }
        line = ReplacedInTile(line, R"("pathID": 105})", R"("pathID": 0})");
        line = ReplacedInTile(line, R"("value": "Ground")", std::string(R"("value": ")") + name + "\"");
        objects += ",\n  " + (id == 114 ? WithBakedIndex(line, index) : line);
    }
    return objects;
}

fs::path LightmappedScenes(const char* name)
{
    const std::string sample = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    BundleFiles files = SampleFiles();
    std::string level = SampleLevelWithTestScript("LightmapSceneReporter",
                                                  R"(,{"name": "loadAdditively", "type": "int", "value": 1})");
    files["level0"] = Serialize(level);
    files["level1"] = Serialize(
        std::string(R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)") +
        (LightmapSettingsObject(640, 2).substr(1)) + TileObjects(sample, 640, "Second tile", 1) +
        TileObjects(sample, 650, "Third tile", 0) +
        ScriptedObjectDescriptions("LightmapSceneReporter", "PlimoPlayerTests", "PlimoPlayerTests.dll") + "]}");
    files["globalgamemanagers"] =
        Serialize(Replaced(GlobalManagersWithAssembly("PlimoPlayerTests.dll"), "\"Assets/Scenes/Sample.plimo\"",
                           "\"Assets/Scenes/Sample.plimo\", \"Assets/Scenes/Second.plimo\""));
    return MakeBundle(name, files, false);
}
} // namespace

TEST(PlayerLightmapScene, AnAdditiveScenesLightmapsAreAppendedAndItsRenderersFollow)
{
    const PlayerRun run = RunPlayer(LightmappedScenes("LightmapTwoScenes"), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string first = "lightmap count: 1\nlightmap index of Baked Tile: 0\n";
    const std::string second =
        "lightmap count: 3\nlightmap index of Baked Tile: 0\nlightmap index of Second tile: 2\n"
        "lightmap index of Third tile: 1\n";
    EXPECT_NE(run.output.find(first), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(second), std::string::npos) << run.output;
    EXPECT_LT(run.output.find(first), run.output.find(second)) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"Can't append", "different lightmaps mode"})) << run.output;
}
