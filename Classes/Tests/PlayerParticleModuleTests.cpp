#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerParticleDescriptions.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The sample paced at 0.02 s a frame by FramePacer, quitting at quitAtFrame, with two more systems:
// "Falling" (world space, scaled by 2 through its hierarchy, a world force (0, -9.81, 0) on one particle at
// rest with no gravity) and "Clamped" (20 particles at speed 10 held to 5 with dampen 1). The sample's own
// Sparks also run every module that moves particles.
BundleFiles PacedModuleFiles(int quitAtFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                    "}");
    level = Replaced(level, R"("autoRandomSeed": false, )", R"("autoRandomSeed": false, "moveWithTransform": 1,
        "VelocityModule": {"enabled": true, "y": {"minMaxState": 3, "scalar": 1, "minScalar": -1}},
        "InheritVelocityModule": {"enabled": true, "m_Mode": 1, "m_Curve": {"minMaxState": 0, "scalar": 0.5}},
        "ForceModule": {"enabled": true, "x": {"minMaxState": 0, "scalar": 0.5}, "randomizePerFrame": true},
        "ExternalForcesModule": {"enabled": true, "multiplier": 2},
        "ClampVelocityModule": {"enabled": true, "magnitude": {"minMaxState": 0, "scalar": 3}, "dampen": 0.5}, )");
    const std::string script = ParticleEmitterScriptDescription();
    const std::string falling = EmittingSystemDescriptions(1550, "Falling", 2.0f, R"("moveWithTransform": 1,
    "scalingMode": 0, "ShapeModule": {"enabled": false},
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100}},
    "ForceModule": {"enabled": true, "y": {"minMaxState": 0, "scalar": -9.81}, "inWorldSpace": true})", 1);
    const std::string clamped = EmittingSystemDescriptions(1580, "Clamped", 1.0f, R"(
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 10},
                      "startLifetime": {"minMaxState": 0, "scalar": 100}},
    "ClampVelocityModule": {"enabled": true, "magnitude": {"minMaxState": 0, "scalar": 5}, "dampen": 1})", 20);
    level.insert(level.rfind(']'), script + falling + clamped + "\n");
    files["level0"] = Serialize(level);
    return files;
}

float TotalSpeed(const ParticleBuffer& b, size_t i)
{
    const float x = b.velocity.x[i] + b.moduleVelocity.x[i];
    const float y = b.velocity.y[i] + b.moduleVelocity.y[i];
    const float z = b.velocity.z[i] + b.moduleVelocity.z[i];
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

// No script reads particles, so the case looks at the buffers in process. Each paced frame after the two
// start-up frames is one 0.02 s step: the world force on the emitter scaled by 2 adds exactly
// (0, -19.62, 0) x 0.02 to the falling particle's velocity, and the clamped particles move at 5 from the
// first step that has time in it.
TEST(PlayerParticleModules, APacedForceAndASpeedLimitActFrameByFrame)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = MakeBundle("MovingParticlesPaced", PacedModuleFiles(1000), false);
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    ParticleSystem* falling = FindParticleSystemNamed("Falling");
    ParticleSystem* clamped = FindParticleSystemNamed("Clamped");
    ASSERT_NE(falling, nullptr);
    ASSERT_NE(clamped, nullptr);
    std::vector<float> fallingVelocity;
    bool clampedHadTime = false;
    for (int frame = 1; frame <= 12; ++frame)
    {
        SCOPED_TRACE(frame);
        PlatformFrame();
        ParticleSystem::SyncJobs(*falling, false);
        ParticleSystem::SyncJobs(*clamped, false);
        ASSERT_EQ(falling->GetParticleCount(), 1u);
        ASSERT_EQ(clamped->GetParticleCount(), 20u);
        const ParticleBuffer& f = falling->GetBuffer();
        fallingVelocity.push_back(f.velocity.y[0]);
        EXPECT_EQ(f.velocity.x[0], 0.0f);
        EXPECT_EQ(f.velocity.z[0], 0.0f);
        if (frame >= 3)
        {
            const float step = fallingVelocity[size_t(frame - 1)] - fallingVelocity[size_t(frame - 2)];
            EXPECT_NEAR(step, -19.62f * 0.02f, 19.62f * 0.02f * 1e-4f);
        }
        const ParticleBuffer& c = clamped->GetBuffer();
        clampedHadTime = clampedHadTime || c.agePercent[0] > 0.0f;
        if (!clampedHadTime)
            continue;
        for (size_t i = 0; i < 20; ++i)
            EXPECT_NEAR(TotalSpeed(c, i), 5.0f, 1e-4f) << i;
    }
    EXPECT_TRUE(clampedHadTime);
    EXPECT_TRUE(PlayerShutdown());
}

// The real player on the same bundle: 300 paced frames with every particle module that moves particles
// running, ended by FramePacer, and not a word about particles.
TEST(PlayerParticleModules, ThePlayerRunsThreeHundredFramesOfMovingParticlesSilently)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("MovingParticlesSilent", PacedModuleFiles(300), false), "-batchmode -frames 400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(300, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script, not the limit";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "rror", "Exception", "ParticleEmitter"}))
        << run.output;
}

namespace
{
// A system drawn with the Sparks' renderer (its maximum screen size raised) above the lit ground whose twelve
// particles, emitted in Start at speeds between 0 and 4 along x, are tinted red at rest to blue at 4, grow
// from 0.1 to 0.4 with speed and spin.
std::string GradedSystemDescriptions(const std::string& level)
{
    const std::string renderer = Replaced(SparksRendererDescription(level, 1633, 1630),
                                          R"("name": "m_MaxParticleSize", "type": "float", "value": 0.05})",
                                          R"("name": "m_MaxParticleSize", "type": "float", "value": 0.5})");
    const std::string key = R"("inSlope": 0, "outSlope": 0})";
    std::string system = EmittingSystemDescriptions(1630, "Graded", 1.0f, R"(
    "ShapeModule": {"enabled": false},
    "InitialModule": {"startSpeed": {"minMaxState": 3, "scalar": 4, "minScalar": 0},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100}},
    "ColorBySpeedModule": {"enabled": true, "range": {"x": 0, "y": 4}, "gradient": {"minMaxState": 1,
        "maxGradient": {"key0": {"r": 1, "g": 0, "b": 0, "a": 1}, "key1": {"r": 0, "g": 0, "b": 1, "a": 1},
                        "ctime0": 0, "ctime1": 65535, "atime0": 0, "atime1": 65535, "m_Mode": 0,
                        "m_NumColorKeys": 2, "m_NumAlphaKeys": 2}}},
    "SizeBySpeedModule": {"enabled": true, "range": {"x": 0, "y": 4}, "curve": {"minMaxState": 1, "scalar": 1,
        "maxCurve": {"m_Curve": [{"time": 0, "value": 0.1, )" + key + R"(, {"time": 1, "value": 0.4, )" + key +
                                                                         R"(],
                     "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}}},
    "RotationModule": {"enabled": true, "curve": {"minMaxState": 0, "scalar": 3}})", 12);
    system = Replaced(system, R"({"component": {"fileID": 0, "pathID": 1632}}])",
                      R"({"component": {"fileID": 0, "pathID": 1632}}, {"component": {"fileID": 0, "pathID": 1633}}])");
    const size_t emitter = system.find(R"("localIdentifier": 1640)");
    std::string placed = Replaced(system.substr(0, emitter), R"("value": {"x": 0, "y": 0, "z": 0, "w": 1}})",
                                  R"("value": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}})");
    placed = Replaced(placed, R"("value": {"x": 0, "y": 0, "z": 0}})", R"("value": {"x": -1.5, "y": 0.6, "z": 0}})");
    return placed + system.substr(emitter) + renderer;
}

// The paced sample (FramePacer quits in frame 12) with a system in front of the crate, over the ground, whose
// twelve particles, emitted in Start at speeds between 0 and 4, each carry a light: a copy of a red point
// light of range 3 that stands far below the scene, so that it lights nothing itself. The system has no
// renderer: what the frame shows of it is its lights. withTemplate false leaves the module's light unset.
BundleFiles LitGroundFiles(bool withTemplate)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 12})");
    const size_t lampStart = level.find(R"({"localIdentifier": 532,)");
    std::string lamp = level.substr(lampStart, level.find('\n', lampStart) - lampStart);
    if (!lamp.empty() && lamp.back() == ',')
        lamp.pop_back();
    lamp = Replaced(lamp, R"("localIdentifier": 532,)", R"("localIdentifier": 1602,)");
    lamp = Replaced(lamp, R"("pathID": 530})", R"("pathID": 1600})");
    lamp = Replaced(lamp, R"("value": {"r": 1, "g": 0.6, "b": 0.2, "a": 1})", R"("value": {"r": 1, "g": 0, "b": 0, "a": 1})");
    lamp = Replaced(lamp, R"("name": "m_Range", "type": "float", "value": 1.2})",
                    R"("name": "m_Range", "type": "float", "value": 3})");
    const std::string lampObject = Replaced(ScriptedGameObjectDescription(1600, "Particle Lamp"),
                                            R"("value": {"x": 0, "y": 0, "z": 0}})",
                                            R"("value": {"x": 0, "y": -100, "z": 0}})");
    const std::string light = withTemplate ? "1602" : "0";
    const std::string system = Replaced(EmittingSystemDescriptions(1610, "Lit", 1.0f, R"("moveWithTransform": 1,
    "ShapeModule": {"enabled": false},
    "InitialModule": {"startSpeed": {"minMaxState": 3, "scalar": 4, "minScalar": 0},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100}},
    "LightsModule": {"enabled": true, "ratio": 1, "light": {"fileID": 0, "pathID": )" + light + R"(},
                     "color": false, "intensity": false})", 12),
                                        R"("value": {"x": 0, "y": 0, "z": 0}})",
                                        R"("value": {"x": -0.4, "y": -0.3, "z": -2}})");
    level.insert(level.rfind(']'), ParticleEmitterScriptDescription() + lampObject + ",\n  " + lamp + system +
                                       GradedSystemDescriptions(level) + "\n");
    files["level0"] = Serialize(level);
    return files;
}

// Frame 10 of a lit-ground run, as RGBA.
std::string LitGroundFrame(const char* name, bool withTemplate)
{
    const fs::path bundle = MakeBundle(name, LitGroundFiles(withTemplate), false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 10 -capture-file '" + png.string() + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(12, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script after frame 10";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Module", "Error", "Exception"})) << run.output;
    std::string rgba;
    int width = 0, height = 0;
    std::string error;
    EXPECT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    EXPECT_EQ(width, 1136);
    return rgba;
}
} // namespace

// The particles' lights are culled with the camera's own: the twelve red lights pool on the crate's face,
// which the sample's camera sees face on (the ground quad lies edge-on to it), and without the template
// light the same frame shows none. The graded system beside it is drawn in the same frame.
TEST(PlayerParticleModules, ParticleLightsLightTheCrateAndSpeedGradesColourAndSize)
{
    UseMesa();
    const std::string lit = LitGroundFrame("ParticleLightsLit", true);
    const std::string unlit = LitGroundFrame("ParticleLightsUnlit", false);
    ASSERT_EQ(lit.size(), unlit.size());
    const std::vector<uint8_t> pool = CropRGBA(lit, 1136, 510, 330);
    const std::vector<uint8_t> none = CropRGBA(unlit, 1136, 510, 330);
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleLightsLit", pool.data(), 64, 64));
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleLightsUnlit", none.data(), 64, 64));
    int redder = 0;
    for (size_t i = 0; i < pool.size(); i += 4)
        redder += pool[i] > none[i] + 20 && std::abs(int(pool[i + 1]) - int(none[i + 1])) <= 2 ? 1 : 0;
    EXPECT_GT(redder, 64 * 64 / 4) << "a quarter of the crop lit red";
    // Left of the crate and above the baked tile, where the graded particles spread along x: small and red
    // at rest, large and blue at 4.
    const std::vector<uint8_t> graded = CropRGBA(lit, 1136, 70, 40, 384);
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleGradedBySpeed", graded.data(), 384, 384));
}
