// The realtime GI runtime in the player: the sample scene's lightmap settings name the data writer's two
// GI systems in one atlas and its probe set, with realtime lightmaps on; the GI data lies in the scene's
// GI folder. A script reports what the runtime holds, loads the scene once more additively and reports
// again.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kSystem[] = "000102030405060708090a0b0c0d0e0f";
const char kOtherSystem[] = "ff0102030405060708090a0b0c0d0e80";
const char kProbeSet[] = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";
const char kAtlas[] = "33000000000000000000000000000001";

std::string HashJson(const char* hex)
{
    std::string json = "{";
    for (int i = 0; i < 16; ++i)
        json += std::string(i != 0 ? ", " : "") + "\"bytes[" + std::to_string(i) + "]\": " +
                std::to_string(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return json + "}";
}

std::string SystemJson(const char* hex, int x)
{
    return std::string(R"({"rendererIndex": 0, "rendererSize": 0, "atlasIndex": 0, "atlasOffsetX": )") +
           std::to_string(x) + R"(, "atlasOffsetY": 0, "inputSystemHash": )" + HashJson(hex) +
           R"(, "radiositySystemHash": )" + HashJson(hex) + "}";
}

// The sample's lightmap settings with the realtime GI mapping and settings.
std::string WithRealtimeGI(const std::string& level)
{
    const std::string mapping =
        std::string(R"("m_EnlightenSceneMapping": {"m_Renderers": [], "m_Systems": [)") + SystemJson(kSystem, 0) + ", " +
        SystemJson(kOtherSystem, 8) + R"(], "m_Probesets": [)" + HashJson(kProbeSet) +
        R"(], "m_SystemAtlases": [{"atlasSize": 16, "atlasHash": )" + HashJson(kAtlas) +
        R"(, "firstSystemId": 0}], "m_TerrainChunks": []}, )";
    const std::string settings =
        R"(, "m_GISettings": {"m_BounceScale": 1, "m_IndirectOutputScale": 1, "m_AlbedoBoost": 1, )"
        R"("m_TemporalCoherenceThreshold": 1, "m_EnvironmentLightingMode": 0, "m_EnableBakedLightmaps": true, )"
        R"("m_EnableRealtimeLightmaps": true})";
    std::string changed = Replaced(level, R"("lightmapSettings": {"m_Lightmaps")",
                                   R"("lightmapSettings": {)" + mapping + R"("m_Lightmaps")");
    return Replaced(changed, R"("m_LightmapsMode": 0}})", R"("m_LightmapsMode": 0)" + settings + "}}");
}

// The reporter loads scene 0 again when loadAdditively is 0; a damage, when given, changes one file's
// format version.
fs::path RealtimeGIBundle(const char* name, int loadAdditively, const std::string& damagedFile = std::string())
{
    BundleFiles files = SampleFiles();
    GIDataFiles gi;
    std::string error;
    EXPECT_TRUE(BuildGIDataFiles(ReadText(fs::path(PLIMO_DATAWRITER_EXAMPLES) / "gi-data.json"), gi, error)) << error;
    for (auto& [file, bytes] : gi)
    {
        if (file == damagedFile)
            bytes[4] += 1;
        files["Assets/Scenes/GI/Sample/" + file] = bytes;
    }
    files["level0"] = Serialize(WithRealtimeGI(
        SampleLevelWithTestScript("RealtimeGIReporter", R"(,{"name": "loadAdditively", "type": "int", "value": )" +
                                                                  std::to_string(loadAdditively) + "}")));
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}
} // namespace

TEST(PlayerRealtimeGI, BothSystemsRunInOneAtlasAndAnotherLoadOfTheSceneChangesNothing)
{
    const PlayerRun run = RunPlayer(RealtimeGIBundle("RealtimeGITwoSystems", 0), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, " worker threads for Enlighten.\n")) << run.output;
    EXPECT_NE(run.output.find("realtime GI report 0: systems 2, atlases 1, handed over 2"), std::string::npos)
        << run.output;
    // The second copy of the scene names the same systems again: the same two in the same atlas, handed
    // over for both copies of the mapping, and solved by now. By then the kit holds the sun, the crate's
    // lamp and the flat sky; the copy's lights stand where the first ones do, so they are the same to it.
    EXPECT_NE(run.output.find("realtime GI report 1: systems 2, atlases 1, handed over 4, ready 1, kit lights 2, sky 1"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"Error adding Enlighten", "Failed to issue albedo update.",
                                            "Attempting to release atlas texture"}))
        << run.output;
}

TEST(PlayerRealtimeGI, WithADamagedCoreTheOtherSystemStillRuns)
{
    const std::string damaged = std::string("00/") + kSystem + ".rsc.neo";
    const PlayerRun run = RunPlayer(RealtimeGIBundle("RealtimeGIDamagedCore", -1, damaged));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, std::string("Error adding Enlighten system data: ") + kSystem +
                                                  ". RadiosityData is missing."))
        << run.output;
    // The atlas's textures are handed over through its first system, whose data is missing.
    EXPECT_NE(run.output.find("realtime GI report 0: systems 1, atlases 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("GI output for inputsystem: ") + kSystem), std::string::npos) << run.output;
    // In batch mode nothing renders the albedo, and nothing is said of it.
    EXPECT_EQ(0, CountOccurrences(run.output, "Error: Global Illumination requires a graphics device to render albedo."))
        << run.output;
}
