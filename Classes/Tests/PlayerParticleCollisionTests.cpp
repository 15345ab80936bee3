#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Scripts are read before the behaviours that use them, so their identifiers come first.
constexpr int kLoggerScript = 3500;
constexpr int kEmitterScript = 3501;
constexpr int kQueryLogScript = 3502;

// Game object id (transform id + 1, first other component id + 2) named name at (x, y, 0).
std::string PlacedObject(int id, const std::string& name, float x, float y)
{
    char position[96];
    std::snprintf(position, sizeof position, R"("value": {"x": %g, "y": %g, "z": 0}})", double(x), double(y));
    return Replaced(ScriptedGameObjectDescription(id, name), R"("value": {"x": 0, "y": 0, "z": 0}})", position);
}

// The particle system id + 2 of game object id with the stored fields.
std::string SystemOf(int id, const std::string& fields)
{
    return R"(,
  {"localIdentifier": )" + std::to_string(id + 2) +
           R"(, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": {"fileID": 0, "pathID": )" +
           std::to_string(id) + R"(}, "playOnAwake": false, "autoRandomSeed": false, "randomSeed": 5, )" + fields +
           "}}";
}

// Particles that start at rest, live long and fall under gravity from the emitter's centre.
const char* const kFallingFields = R"("moveWithTransform": 1, "ShapeModule": {"enabled": false},
    "EmissionModule": {"enabled": false},
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0},
                      "startSize": {"minMaxState": 0, "scalar": 0.2},
                      "gravityModifier": {"minMaxState": 0, "scalar": 1},
                      "startLifetime": {"minMaxState": 0, "scalar": 100}})";

// A game object whose ParticleEmitter emits count particles from system in its Start.
std::string EmitterFor(int id, int system, int count)
{
    return ScriptedGameObjectDescription(id, "emitter " + std::to_string(system)) +
           ScriptComponentDescription(id, kEmitterScript, R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": )" +
                                                              std::to_string(system) + R"(}},
    {"name": "count", "type": "int", "value": )" + std::to_string(count) +
                                                              R"(},
    {"name": "frames", "type": "int", "value": 100000})");
}

std::string BoxOf(int id, float sx, float sy, bool trigger)
{
    const auto vector = [](const char* name, float x, float y, float z) {
        char text[256];
        std::snprintf(text, sizeof text,
                      R"({"name": "%s", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": %g, "y": %g, "z": %g}})",
                      name, double(x), double(y), double(z));
        return std::string(text);
    };
    return R"(,
  {"localIdentifier": )" + std::to_string(id + 2) +
           R"(, "classID": 65, "className": "BoxCollider", "version": 2, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(id) + R"(}},
    {"name": "m_Material", "type": "PPtr<PhysicMaterial>", "value": {"fileID": 0, "pathID": 0}},
    {"name": "m_IsTrigger", "type": "bool", "value": )" +
           (trigger ? "true" : "false") + R"(},
    {"name": "m_Enabled", "type": "bool", "value": true, "align": true},
    )" + vector("m_Size", sx, sy, sx) +
           ",\n    " + vector("m_Center", 0, 0, 0) + "]}";
}

// The sample paced at 0.02 s a frame, with three systems whose particles fall from rest at y = 2 in
// their emitters' Start: "Splash" onto a plane at y = 0 (its collisions spawn "Droplets"), "Rain" at
// High quality onto the top of the box "Ground" and "Sieve" through the trigger box "Gate". The systems,
// Ground and the plane's game object log their particle messages.
// "Drizzle" (20 particles at Medium quality above the ground) shares the quality level's particle raycast
// budget, raycastBudget for every level.
BundleFiles CollisionFiles(int quitAtFrame, int raycastBudget = 256)
{
    BundleFiles files = SampleFiles();
    std::string managers = PacedGlobalManagers("0.02");
    for (const char* stored : {R"("particleRaycastBudget": 16,)", R"("particleRaycastBudget": 256,)"})
        managers = Replaced(managers, stored, R"("particleRaycastBudget": )" + std::to_string(raycastBudget) + ",");
    files["globalgamemanagers"] = Serialize(managers);
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                    "}");
    std::string objects = MonoScriptDescription(kLoggerScript, "ParticleMessageLogger", "PlimoPlayerTests",
                                                "PlimoPlayerTests.dll") +
                          MonoScriptDescription(kEmitterScript, "ParticleEmitter", "PlimoPlayerTests",
                                                "PlimoPlayerTests.dll");
    objects += PlacedObject(3504, "Splash", 0, 2) + SystemOf(3504, std::string(kFallingFields) + R"(,
    "CollisionModule": {"enabled": true, "plane0": {"fileID": 0, "pathID": 3511}, "collisionMessages": true,
                        "m_Bounce": {"minMaxState": 0, "scalar": 0.5}},
    "SubModule": {"enabled": true, "subEmitters": [
        {"emitter": {"fileID": 0, "pathID": 3522}, "type": 1, "properties": 0}]})");
    objects += ScriptComponentOnGameObject(3507, 3504, kLoggerScript);
    objects += PlacedObject(3510, "Floor", 0, 0) + ScriptComponentDescription(3510, kLoggerScript);
    objects += PlacedObject(3520, "Droplets", 0, 0) + SystemOf(3520, R"("moveWithTransform": 1, "looping": true,
    "ShapeModule": {"enabled": false},
    "InitialModule": {"startLifetime": {"minMaxState": 0, "scalar": 100}},
    "EmissionModule": {"enabled": false, "m_BurstCount": 1,
        "m_Bursts": [{"time": 0, "minCount": 3, "maxCount": 3, "cycleCount": 1, "repeatInterval": 0.01}]})");
    objects += EmitterFor(3530, 3506, 10);

    objects += PlacedObject(3540, "Ground", 20, -0.5f) + BoxOf(3540, 10, 1, false);
    objects += ScriptComponentOnGameObject(3543, 3540, kLoggerScript);
    objects += PlacedObject(3550, "Rain", 20, 2) + SystemOf(3550, std::string(kFallingFields) + R"(,
    "CollisionModule": {"enabled": true, "type": 1, "quality": 0, "radiusScale": 1, "collisionMessages": true})");
    objects += ScriptComponentOnGameObject(3553, 3550, kLoggerScript);
    objects += EmitterFor(3560, 3552, 10);
    objects += PlacedObject(3524, "Drizzle", 25, 2) + SystemOf(3524, std::string(kFallingFields) + R"(,
    "CollisionModule": {"enabled": true, "type": 1, "quality": 1})");
    objects += EmitterFor(3527, 3526, 20);

    objects += PlacedObject(3570, "Gate", 40, 1) + BoxOf(3570, 2, 0.1f, true);
    objects += PlacedObject(3580, "Sieve", 40, 2) + SystemOf(3580, std::string(kFallingFields) + R"(,
    "TriggerModule": {"enabled": true, "collisionShape0": {"fileID": 0, "pathID": 3572}, "inside": 2})");
    objects += ScriptComponentOnGameObject(3583, 3580, kLoggerScript);
    objects += EmitterFor(3590, 3582, 10);

    level.insert(level.rfind(']'), objects + "\n");
    for (const auto& [object, component] : {std::pair{3504, 3507}, {3540, 3543}, {3550, 3553}, {3580, 3583}})
        level = WithComponentOn(level, object, component);
    files["level0"] = Serialize(level);
    return files;
}

ParticleSystem* SystemNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    for (Object* object : found)
        if (std::string(static_cast<ParticleSystem*>(object)->GetGameObject().GetName()) == name)
            return static_cast<ParticleSystem*>(object);
    return nullptr;
}

// The step in which a particle falling from rest under 9.81 by steps of 0.02 s first comes within its
// radius 0.1 of a surface 2 below: each step adds g dt to the speed before moving.
int FirstTouchStep()
{
    const double g = 9.81, dt = 0.02;
    double y = 2.0, v = 0.0;
    for (int step = 1;; ++step)
    {
        v -= g * dt;
        y += v * dt;
        if (y <= 0.1)
            return step;
    }
}

// The frames before last that "ParticleQueryLog <name>" logged queries at.
std::vector<int> QueryFramesOf(const std::string& output, const std::string& name, int last)
{
    std::vector<int> frames;
    const std::string text = "ParticleQueryLog " + name + ": queries at frame ";
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
    {
        const int frame = std::atoi(output.c_str() + at + text.size());
        if (frame < last)
            frames.push_back(frame);
    }
    return frames;
}

int FirstFrameOf(const std::string& output, const std::string& text)
{
    const size_t at = output.find(text + " frame ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + text.size() + 7);
}
} // namespace

// In the real player: each system's script hears its collisions or triggers, and so does what it hit.
TEST(PlayerParticleCollisions, ScriptsHearCollisionsAndTriggers)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("ParticleCollisions", CollisionFiles(80), false), "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(80, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script, not the limit";
    // Emitted in Start of frame 1, whose update is the first paced step.
    const int splash = FirstFrameOf(run.output, "ParticleMessageLogger Splash: OnParticleCollision");
    EXPECT_EQ(splash, FirstTouchStep()) << run.output;
    EXPECT_EQ(FirstFrameOf(run.output, "ParticleMessageLogger Floor: OnParticleCollision"), splash);
    EXPECT_NE(run.output.find("ParticleMessageLogger Splash: OnParticleCollision frame " + std::to_string(splash) +
                              " other Floor"),
              std::string::npos);
    EXPECT_NE(run.output.find("ParticleMessageLogger Ground: OnParticleCollision frame"), std::string::npos)
        << run.output;
    EXPECT_EQ(FirstFrameOf(run.output, "ParticleMessageLogger Ground: OnParticleCollision"), FirstTouchStep());
    EXPECT_NE(run.output.find("ParticleMessageLogger Sieve: OnParticleTrigger frame"), std::string::npos);
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "Exception"})) << run.output;
}

// In process, where the buffers can be read: the collision sub-emitter holds particles once the first
// drops have hit the plane, and no drop of the rain ends inside the ground's box.
TEST(PlayerParticleCollisions, DropletsFollowTheFirstSplashAndRainStaysOnTheGround)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(MakeBundle("ParticleCollisionsInProcess", CollisionFiles(1000), false).c_str());
    PlatformLoadFirstScene();
    ParticleSystem* splash = SystemNamed("Splash");
    ParticleSystem* droplets = SystemNamed("Droplets");
    ParticleSystem* rain = SystemNamed("Rain");
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(droplets, nullptr);
    ASSERT_NE(rain, nullptr);
    bool splashed = false;
    for (int frame = 1; frame <= 60; ++frame)
    {
        SCOPED_TRACE(frame);
        PlatformFrame();
        for (ParticleSystem* s : {splash, droplets, rain})
            ParticleSystem::SyncJobs(*s, false);
        const ParticleBuffer& b = splash->GetBuffer();
        if (splashed)
            EXPECT_GT(droplets->GetParticleCount(), 0u);
        for (size_t i = 0; i < b.GetParticleCount(); ++i)
            splashed = splashed || b.velocity.y[i] > 0.0f;
        const ParticleBuffer& r = rain->GetBuffer();
        for (size_t i = 0; i < r.GetParticleCount(); ++i)
            EXPECT_GE(r.position.y[i], -1e-3f) << i;
    }
    EXPECT_TRUE(splashed);
    EXPECT_TRUE(PlayerShutdown());
}

// At Medium quality with a budget of 8 the real queries move on by 8 particles a frame over the 20, back to
// the first particle after the last.
TEST(PlayerParticleCollisions, AMediumBudgetOfEightQueriesEightParticlesAFrame)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(MakeBundle("ParticleCollisionBudget", CollisionFiles(1000, 8), false).c_str());
    PlatformLoadFirstScene();
    ParticleSystem* drizzle = SystemNamed("Drizzle");
    ASSERT_NE(drizzle, nullptr);
    std::vector<uint64_t> starts;
    for (int frame = 1; frame <= 5; ++frame)
    {
        PlatformFrame();
        ParticleSystem::SyncJobs(*drizzle, false);
        ASSERT_EQ(drizzle->GetParticleCount(), 20u);
        starts.push_back(drizzle->GetState().nextQueryStart);
    }
    EXPECT_EQ(starts, (std::vector<uint64_t>{8, 16, 24, 8, 16}));
    EXPECT_TRUE(PlayerShutdown());
}

// Two emitting systems that name each other as birth sub-emitters: the frame update's chains stop at
// the cycle, and the paced run goes on to its end.
TEST(PlayerParticleCollisions, TwoSystemsNamingEachOtherAsSubEmittersRunToTheEnd)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 60})");
    const auto emitting = [](int other) {
        return std::string(R"("moveWithTransform": 1, "looping": true,
    "InitialModule": {"startLifetime": {"minMaxState": 0, "scalar": 0.1}, "maxNumParticles": 200},
    "EmissionModule": {"enabled": true, "rateOverTime": {"minMaxState": 0, "scalar": 50}},
    "SubModule": {"enabled": true, "subEmitters": [
        {"emitter": {"fileID": 0, "pathID": )") +
               std::to_string(other) + R"(}, "type": 0, "properties": 0}]})";
    };
    const auto playing = [](const std::string& system) {
        return Replaced(system, R"("playOnAwake": false)", R"("playOnAwake": true)");
    };
    std::string objects = PlacedObject(3600, "Ping", 60, 0) + playing(SystemOf(3600, emitting(3612))) +
                          PlacedObject(3610, "Pong", 62, 0) + playing(SystemOf(3610, emitting(3602)));
    level.insert(level.rfind(']'), objects + "\n");
    files["level0"] = Serialize(level);
    const PlayerRun run = RunPlayer(MakeBundle("ParticleSubEmitterCycle", files, false), "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(60, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script, not the limit";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"Exception", "Sub-emitters"})) << run.output;
}

// Two systems colliding with the world at Medium quality query every frame; switched to Low in the
// Update of frames 10 and 12, each starts its own countdown: no query on the frame it was switched, then
// one frame in five from four frames on, so the two never query on the same frame.
TEST(PlayerParticleCollisions, ASystemSwitchedToLowQualityQueriesOneFrameInFiveOnItsOwnCountdown)
{
    const int kLastFrame = 30;
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(kLastFrame) +
                                                                    "}");
    std::string objects =
        MonoScriptDescription(kEmitterScript, "ParticleEmitter", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
        MonoScriptDescription(kQueryLogScript, "ParticleQueryLog", "PlimoPlayerTests", "PlimoPlayerTests.dll");
    const struct
    {
        int id;
        const char* name;
        int switchAtFrame;
    } systems[] = {{3600, "Mist", 10}, {3630, "Haze", 12}};
    for (const auto& system : systems)
    {
        objects += PlacedObject(system.id, system.name, float(system.id - 3600), 2) +
                   SystemOf(system.id, std::string(kFallingFields) + R"(,
    "CollisionModule": {"enabled": true, "type": 1, "quality": 1})");
        objects += EmitterFor(system.id + 10, system.id + 2, 20);
        objects += ScriptedGameObjectDescription(system.id + 20, std::string("log ") + system.name) +
                   ScriptComponentDescription(system.id + 20, kQueryLogScript, R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": )" +
                                                                   std::to_string(system.id + 2) + R"(}},
    {"name": "switchAtFrame", "type": "int", "value": )" + std::to_string(system.switchAtFrame) +
                                                                   "}");
    }
    level.insert(level.rfind(']'), objects + "\n");
    files["level0"] = Serialize(level);

    const PlayerRun run =
        RunPlayer(MakeBundle("ParticleLowQualityQueries", files, false), "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;
    for (const auto& system : systems)
    {
        SCOPED_TRACE(system.name);
        std::vector<int> expected;
        for (int frame = 1; frame < system.switchAtFrame; ++frame)
            expected.push_back(frame);
        for (int frame = system.switchAtFrame + 4; frame < kLastFrame; frame += 5)
            expected.push_back(frame);
        EXPECT_EQ(QueryFramesOf(run.output, system.name, kLastFrame), expected) << run.output;
    }
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "Exception"})) << run.output;
}
