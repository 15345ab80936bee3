#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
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
#include <vector>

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
// The sample scene whose Sparks start with random lifetimes, sizes and colours, with a script that emits
// five of them in its Start and quits in frame 5.
BundleFiles ParticleEmitterFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    const std::string level = SampleLevelWithTestScript("ParticleEmitter", R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": 432}})");
    files["level0"] = Serialize(Replaced(level, R"("autoRandomSeed": false, )", R"("autoRandomSeed": false,
        "playOnAwake": false,
        "ShapeModule": {"enabled": false},
        "InitialModule": {"startLifetime": {"minMaxState": 3, "scalar": 4, "minScalar": 2},
                          "startSize": {"minMaxState": 3, "scalar": 0.5, "minScalar": 0.25},
                          "startColor": {"minMaxState": 2, "minColor": {"r": 1, "g": 0, "b": 0, "a": 1},
                                         "maxColor": {"r": 0, "g": 0, "b": 1, "a": 1}}}, )"));
    return files;
}

// What the initial module gives particle i of a spawn from seed 4242: one draw per value and group of
// four, in the order seed, lifetime, size, rotation, colour.
struct SparkStart
{
    uint32_t seed;
    float lifetime;
    float size;
    ColorRGBA8 color;
};

SparkStart ExpectedSpark(size_t i)
{
    XorShiftRandom4 random;
    random.Seed(4242);
    uint32_t seed[4], life[4], size[4], rotation[4], color[4];
    for (size_t group = 0; group <= i / 4; ++group)
    {
        random.Next(seed);
        random.Next(life);
        random.Next(size);
        random.Next(rotation);
        random.Next(color);
    }
    const size_t k = i % 4;
    return SparkStart{seed[k], 2.0f + 2.0f * XorShiftRandom::ToFloat01(life[k]),
                      0.25f + 0.25f * XorShiftRandom::ToFloat01(size[k]),
                      LerpColorRGBA8(ColorRGBA8(255, 0, 0, 255), ColorRGBA8(0, 0, 255, 255),
                                     XorShiftRandom::ToFloat01(color[k]))};
}
} // namespace

// The sample scene with its particle system loads and runs without a word about particles.
TEST(PlayerParticles, TheSampleSceneStaysSilent)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticlesSample", ParticleQuitFiles(), false), "-batchmode -frames 50");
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
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticlesDamagedBursts", files, false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "EmissionModule m_BurstCount 200 is outside 0..8"))
        << run.output;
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
    // Woken in the playing world, the looping Sparks play at once; the play restarts the closed-form mark.
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_FALSE(sparks.GetState().proceduralBlocked);
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}

// A script's ParticleSystem.Emit(5) in its Start gives five particles at the emitter with the start values
// the fixed seed draws, aged together by the frame's update; no script can read particles, so the case
// looks at the buffer in process.
TEST(PlayerParticles, AScriptEmitsFiveParticlesWithTheSeedsStartValues)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = MakeBundle("ParticleEmitterInProcess", ParticleEmitterFiles(), false);
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    PlatformFrame();
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    ASSERT_EQ(found.size(), 1u);
    ParticleSystem& sparks = *static_cast<ParticleSystem*>(found[0]);
    ASSERT_EQ(sparks.GetParticleCount(), 5u);
    const ParticleBuffer& buffer = sparks.GetBuffer();
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const SparkStart expected = ExpectedSpark(i);
        EXPECT_EQ(buffer.particleSeed[i], expected.seed);
        EXPECT_FLOAT_EQ(1.0f / buffer.invStartLifetime[i], expected.lifetime);
        EXPECT_FLOAT_EQ(buffer.birthSize.x[i], expected.size);
        EXPECT_EQ(buffer.color[i], expected.color);
        const float age = buffer.agePercent[i] * 0.01f / buffer.invStartLifetime[i];
        const float firstAge = buffer.agePercent[0] * 0.01f / buffer.invStartLifetime[0];
        EXPECT_GT(age, 0.0f) << "aged by the frame it was born in";
        EXPECT_NEAR(age, firstAge, 1e-5f) << "born together";
        EXPECT_EQ(buffer.position.x[i], 0.0f) << "at the emitter of a local system";
        EXPECT_FLOAT_EQ(buffer.velocity.z[i], 5.0f);
    }
    PlatformFrame();
    EXPECT_EQ(sparks.GetParticleCount(), 5u) << "emitted once";
    EXPECT_TRUE(PlayerShutdown());
}

// The same bundle in the real player: the script emits, the run ends in frame 5 and nothing is said.
TEST(PlayerParticles, ThePlayerEmitsFromAScriptSilently)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticleEmitter", ParticleEmitterFiles(), false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "ParticleEmitter: quit")) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "gravity", "Exception", "rror"}))
        << run.output;
}

namespace
{
// The sample paced by FramePacer at 0.02 s a frame (the time manager's "Maximum Allowed Timestep"), its
// Sparks made a short one-shot: 0.1 s of emission of particles that live 0.05 s, played on awake.
BundleFiles PacedSparkFiles(int quitAtFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    const std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                          "}");
    files["level0"] =
        Serialize(Replaced(level, R"("lengthInSec": 2, )", R"("lengthInSec": 0.1, "looping": false,
        "InitialModule": {"startLifetime": {"minMaxState": 0, "scalar": 0.05}}, )"));
    return files;
}

// Frames until the Sparks stop, with the particle count after each.
std::vector<uint32_t> PacedSparkCounts(const fs::path& bundle)
{
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    std::vector<uint32_t> counts;
    if (found.size() != 1)
        return counts;
    ParticleSystem& sparks = *static_cast<ParticleSystem*>(found[0]);
    EXPECT_TRUE(sparks.IsPlaying()) << "played on awake";
    for (int frame = 0; frame < 60 && sparks.IsPlaying(); ++frame)
    {
        PlatformFrame();
        ParticleSystem::SyncJobs(sparks, false);
        counts.push_back(sparks.GetParticleCount());
    }
    EXPECT_FALSE(sparks.IsPlaying());
    EXPECT_EQ(sparks.GetRegistryIndex(), -1) << "off the update list";
    EXPECT_TRUE(PlayerShutdown());
    return counts;
}
} // namespace

// The paced one-shot stops in the frame its duration and lifetime give, the same on every run, its
// particles aged and removed on the way. Frame 1 and 2 are the time manager's start-up frames.
TEST(PlayerParticles, APacedOneShotStopsInTheSameFrameOnEveryRun)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = MakeBundle("ParticlesPacedOneShot", PacedSparkFiles(1000), false);
    // The burst of 30 at 0 lives two frames (0.04 s < 0.05 s < 0.06 s); the rate of 10 a second gives no
    // whole particle in 0.1 s; emission ends with the fifth 0.02 s step and the system with that frame.
    EXPECT_EQ(PacedSparkCounts(bundle), (std::vector<uint32_t>{30, 30, 0, 0, 0}));
}

// The real player on the paced sample: 300 frames of running particles and not a word about them.
TEST(PlayerParticles, ThePacedSampleRunsThreeHundredFramesSilently)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    files["level0"] = Serialize(SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 300})"));
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticlesPacedSample", files, false), "-batchmode -frames 400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(300, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script, not the limit";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "Sub-emitters", "rror", "Exception"}))
        << run.output;
}

namespace
{
// The sample paced at 0.02 s a frame by FramePacer, which quits in the Update of the given frame. Its main
// camera stands 50 units to the left, where the Sparks are, out of sight of the sample's own view.
BundleFiles PacedSparksInViewFiles(int quitAtFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    const std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                          "}");
    files["level0"] = Serialize(Replaced(level, R"("value": {"x": 0, "y": 0, "z": -10}})",
                                         R"("value": {"x": -50, "y": 0, "z": -10}})"));
    return files;
}

} // namespace

// Frame 10 of the paced sample shows the Sparks drawn through their renderer, the spark texture times the
// particles' colour blended over the background; two runs save the same picture. FramePacer quits in the
// Update of frame 12, after frame 10 has been presented.
TEST(PlayerParticles, TheSparksAreDrawnTheSameOnEveryRun)
{
    UseMesa();
    const fs::path bundle = MakeBundle("ParticlesDrawn", PacedSparksInViewFiles(12), false);
    std::string frames[2];
    for (std::string& rgba : frames)
    {
        const fs::path png = bundle / "frame.png";
        fs::remove(png);
        const PlayerRun run =
            RunPlayer(bundle, "-frames 30 -capture-frame 10 -capture-file '" + png.string() + "'");
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(12, CountOccurrences(run.output, "FramePacer frame "))
            << "ended by the script after frame 10";
        EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Particle System", "Error", "Exception"}))
            << run.output;
        int width = 0;
        int height = 0;
        std::string error;
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
        ASSERT_EQ(width, 1136);
        ASSERT_EQ(height, 640);
    }
    EXPECT_TRUE(frames[0] == frames[1]) << "the paced frames differ between runs";
    // Right of the quad, where three sparks of the burst have spread to by then.
    const std::vector<uint8_t> sparks = CropRGBA(frames[0], 1136, 790, 110);
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleSparks", sparks.data(), 64, 64));
}
