// The GI data of the sample scene, written by the data writer into the scene's GI folder of a bundle: the
// player starts on it, and the GI data registry (driven here as the runtime manager will drive it) reads
// every file of the scene's systems and probe set from that folder.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
const char kSystem[] = "000102030405060708090a0b0c0d0e0f";
const char kOtherSystem[] = "ff0102030405060708090a0b0c0d0e80";

Hash128 FromHex(const char* hex)
{
    Hash128 id;
    for (int i = 0; i < 16; ++i)
        id.bytes[i] = uint8_t(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return id;
}

// The sample bundle with the data writer's GI example in the sample scene's GI folder; a damage, when
// given, changes one file's bytes.
fs::path BundleWithGIData(const char* name, const std::string& damagedFile = std::string())
{
    BundleFiles files = SampleFiles();
    GIDataFiles gi;
    std::string error;
    EXPECT_TRUE(BuildGIDataFiles(ReadText(fs::path(PLIMO_DATAWRITER_EXAMPLES) / "gi-data.json"), gi, error)) << error;
    for (auto& [file, bytes] : gi)
    {
        if (file == damagedFile)
            bytes[4] += 1; // another format version
        files["Assets/Scenes/GI/Sample/" + file] = bytes;
    }
    return MakeBundle(name, files, false);
}

struct LoadedGIData
{
    std::optional<GIDataRegistry> registry{std::in_place};
    SortedHash128Set systems;
    SortedHash128Set probeSets;
};

// The folder the runtime manager takes: the first scene's, from its path.
core::string FirstScenesGIFolder()
{
    RuntimeScene* scene = GetSceneManager().GetActiveScene();
    EXPECT_NE(nullptr, scene);
    return scene != nullptr ? GetSceneGIDataFolder(scene->GetPath()) : core::string();
}

void LoadAndCommit(LoadedGIData& data, const core::string& folder)
{
    data.systems.Add(FromHex(kSystem));
    data.systems.Add(FromHex(kOtherSystem));
    data.probeSets.Add(FromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"));
    data.registry->LoadSystemData(folder, data.systems);
    data.registry->LoadProbeSetData(folder, data.probeSets);
    data.registry->CommitLoadedData();
}

TEST(PlayerGIData, TheRegistryReadsEveryFileOfTheScenesGIFolder)
{
    if (RunCaseInOwnProcess())
        return;
    const std::string bundle = BundleWithGIData("GIDataBundle").string();
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    const core::string folder = FirstScenesGIFolder();
    EXPECT_EQ("Assets/Scenes/GI/Sample", std::string(folder.c_str()));
    {
        LogCapture log;
        LoadedGIData data;
        LoadAndCommit(data, folder);
        EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
        EXPECT_TRUE(data.registry->GetLoadedSystems().Equals(data.systems));
        EXPECT_TRUE(data.registry->GetLoadedProbeSets().Equals(data.probeSets));
        const RadiosityData* system = data.registry->FindSystemData(FromHex(kSystem));
        ASSERT_NE(nullptr, system);
        EXPECT_NE(nullptr, system->radSystemCore);
        EXPECT_NE(nullptr, system->texelIdMap);
        EXPECT_NE(nullptr, system->clusterMaterials);
        // Released while the engine's memory is there.
        data.registry.reset();
    }
    PlayerShutdown();
}

TEST(PlayerGIData, ADamagedCoreIsReportedAndTheRestLoads)
{
    if (RunCaseInOwnProcess())
        return;
    const std::string damaged = std::string("00/") + kSystem + ".rsc.neo";
    const std::string bundle = BundleWithGIData("GIDataDamagedCore", damaged).string();
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    {
        LogCapture log;
        LoadedGIData data;
        LoadAndCommit(data, FirstScenesGIFolder());
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(2u, entries.size());
        EXPECT_EQ("Failed reading from: '" + damaged + "'.\n", entries[0].message);
        EXPECT_EQ(std::string("Failed loading Enlighten system data for hash: 0x") + kSystem, entries[1].message);
        SortedHash128Set rest;
        rest.Add(FromHex(kOtherSystem));
        EXPECT_TRUE(data.registry->GetLoadedSystems().Equals(rest));
        EXPECT_TRUE(data.registry->GetLoadedProbeSets().Equals(data.probeSets));
        data.registry.reset();
    }
    PlayerShutdown();
}
} // namespace
