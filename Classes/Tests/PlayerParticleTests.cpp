#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The sample scene, ended in its fifth frame by QuitAtFrame.
BundleFiles ParticleQuitFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 5})"));
    return files;
}

// The stored emission module of the sample's Sparks: burst count 1, the list's own count 1, then the
// burst at time 0 of 30 to 30 particles.
bool DamageSparksBurstCount(std::vector<uint8_t>& bytes, int32_t count)
{
    const uint32_t stored[] = {1, 1, 0, 30, 30};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(stored);
    const auto at = std::search(bytes.begin(), bytes.end(), begin, begin + sizeof(stored));
    if (at == bytes.end() || std::search(at + 1, bytes.end(), begin, begin + sizeof(stored)) != bytes.end())
        return false;
    std::memcpy(&*at, &count, sizeof(count));
    return true;
}
} // namespace

// The sample scene with its particle system loads and runs without a word about particles.
TEST(PlayerParticles, TheSampleSceneStaysSilent)
{
    const PlayerRun run = RunPlayer(MakeBundle("ParticlesSample", ParticleQuitFiles(), false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "m_Burst"})) << run.output;
}

// A stored burst count of 200 would size the read past the module's eight entries: it is said once and
// the run goes on to its end.
TEST(PlayerParticles, ADamagedBurstCountIsSaidOnceAndTheRunEnds)
{
    BundleFiles files = ParticleQuitFiles();
    ASSERT_TRUE(DamageSparksBurstCount(files["level0"], 200));
    const PlayerRun run = RunPlayer(MakeBundle("ParticlesDamagedBursts", files, false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "EmissionModule m_BurstCount 200 is outside 0..8")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "ParticleSystem \"Sparks\"")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
}

// No script reads particle settings yet, so the sample's Sparks system is read back in process: the
// description's overrides on the engine's defaults.
TEST(PlayerParticles, TheSampleSparksLoadWithTheirDescribedSettings)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    ASSERT_EQ(found.size(), 1u);
    ParticleSystem& sparks = *static_cast<ParticleSystem*>(found[0]);
    EXPECT_STREQ(sparks.GetGameObject().GetName(), "Sparks");
    const ParticleSystemMainSettings& settings = sparks.GetSettings();
    EXPECT_EQ(settings.lengthInSec, 2.0f);
    EXPECT_EQ(settings.randomSeed, 4242);
    EXPECT_FALSE(settings.autoRandomSeed);
    EXPECT_TRUE(settings.looping);
    EXPECT_EQ(settings.moveWithTransform, kLocalSpace);
    const ParticleSystemModules& modules = sparks.GetModules();
    EXPECT_EQ(modules.initial.startLifetime.GetScalar(), 5.0f);
    EXPECT_EQ(modules.initial.maxNumParticles, 1000);
    EXPECT_EQ(modules.emission.rateOverTime.GetScalar(), 10.0f);
    ASSERT_EQ(modules.emission.m_BurstCount, 1);
    EXPECT_EQ(modules.emission.m_Bursts[0].time, 0.0f);
    EXPECT_EQ(modules.emission.m_Bursts[0].minCount, 30u);
    EXPECT_EQ(modules.emission.m_Bursts[0].maxCount, 30u);
    EXPECT_TRUE(sparks.GetState().proceduralBlocked);
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}
