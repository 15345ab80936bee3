#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <string>
#include <vector>

// The first scene's characters moving the two ways the game moves them, in the real player: the raider
// walks a planned path in path mode, the gunner runs to a destination through its navigation agent, and
// the raider's attack is timed to its fire animation; the walk clip drives the step phase.

namespace
{
// The scene's raider (object 40: mover 44, weapon rig 45, character 48) and gunner (object 110: mover
// 113, character 119). Scripts 600 to 603, the test rig 640 (pacer 642, ground 643, log 644, weapon 645),
// the gunner's agent 650 and obstacle 651.
rapidjson::Value& Object(rapidjson::Document& level, int id)
{
    for (rapidjson::Value& object : level["objects"].GetArray())
        if (object["localIdentifier"].GetInt() == id)
            return object;
    ADD_FAILURE() << "no object " << id;
    return level["objects"][0];
}

rapidjson::Value Parsed(rapidjson::Document& level, const std::string& json)
{
    rapidjson::Document parsed(&level.GetAllocator());
    parsed.Parse(json.c_str());
    EXPECT_FALSE(parsed.HasParseError()) << json;
    return rapidjson::Value(parsed, level.GetAllocator());
}

// Sets the named field of an object's record, appending it when the record has none.
void SetField(rapidjson::Document& level, int id, const std::string& field)
{
    rapidjson::Value value = Parsed(level, field);
    rapidjson::Value& fields = Object(level, id)["fields"];
    for (rapidjson::Value& existing : fields.GetArray())
        if (existing["name"] == value["name"])
        {
            existing = value;
            return;
        }
    fields.PushBack(value, level.GetAllocator());
}

// The first scene with fast path walking, a two-shot fire clip and an agent and obstacle for the gunner.
std::string EditedScene()
{
    rapidjson::Document level;
    level.Parse(ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / "level0.json").c_str());
    EXPECT_FALSE(level.HasParseError());
    // 40 units a second on 0.02 s frames cover more than the planner's 0.5 spacing each frame.
    SetField(level, 44, R"({"name":"speed","type":"float","value":40})");
    rapidjson::Value& models = [&]() -> rapidjson::Value& {
        for (rapidjson::Value& field : Object(level, 45)["fields"].GetArray())
            if (field["name"] == "models")
                return field["value"];
        ADD_FAILURE() << "no weapon models";
        return level["objects"];
    }();
    models[0]["times"] = Parsed(level, "[0.2, 0.6]");
    for (const char* record :
         {R"({"localIdentifier":650,"classID":195,"className":"NavMeshAgent","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":110}},{"name":"m_Enabled","type":"UInt8","align":true,"value":0}]})",
          R"({"localIdentifier":651,"classID":208,"className":"NavMeshObstacle","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":110}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1}]})"})
        level["objects"].PushBack(Parsed(level, record), level.GetAllocator());
    for (const char* component : {R"({"component":{"fileID":0,"pathID":650}})", R"({"component":{"fileID":0,"pathID":651}})"})
        for (rapidjson::Value& field : Object(level, 110)["fields"].GetArray())
            if (field["name"] == "m_Component")
                field["value"].PushBack(Parsed(level, component), level.GetAllocator());
    SetField(level, 113, SceneReference("agent", "NavMeshAgent", 650).substr(1));
    SetField(level, 113, SceneReference("obstacle", "NavMeshObstacle", 651).substr(1));
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    level.Accept(writer);
    return buffer.GetString();
}

std::string Vector(const char* name, float x, float y, float z)
{
    return std::string(R"(,{"name":")") + name +
           R"(","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":)" +
           std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"z":)" + std::to_string(z) + "}}";
}

std::string MovementRig()
{
    const std::vector<std::string> records = {
        SceneScript(600, "MovementLog", "MarrowtideTests.dll"),
        SceneScript(601, "ShotLogWeapon", "MarrowtideTests.dll"),
        SceneScript(602, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":603,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(640, "Test rig", {642, 643, 644, 645}),
        SceneBehaviour(642, 640, 603, R"(,{"name":"quitAtFrame","type":"int","value":3000})"),
        SceneBehaviour(643, 640, 602, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(644, 640, 600,
                       SceneReference("walker", "Character", 48) + SceneReference("runner", "Character", 119) +
                           SceneReference("weapon", "Weapon", 645) + Vector("walkTarget", 0, 0.5f, 5) +
                           Vector("runTarget", 8, 0.5f, 8)),
        SceneBehaviour(645, 640, 601),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The value after each occurrence of the prefix, up to the end of its line.
std::vector<std::string> ValuesAfter(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> values;
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        const size_t start = at + prefix.size();
        values.push_back(output.substr(start, output.find('\n', start) - start));
    }
    return values;
}
} // namespace

// Path mode passes at most one point a frame however far the frame's step reaches, then arrives and
// stops its walk animation; the agent runs to its destination, its step phase swinging with its walk
// clip; the two shots of the fire clip leave at
// its normalized times 0.2 and 0.6, before the sequence ends outside the fire state.
TEST(GamePlayer, CharactersWalkAPathRunThroughTheirAgentAndTimeTheirShotsToTheFireClip)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneTextWith(EditedScene(), MovementRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("CharacterMovement", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Walker walks", "Runner runs", "Walker speed 1", "Walker reached a point",
                               "Walker arrived", "Walker speed 0"});
    ExpectInOrder(run.output, {"Runner runs", "Runner speed above 0", "Runner speed 0",
                               "Runner stands at its destination"});
    // Its walk clip's step curve swings the step phase both ways, a full cycle a second, over the run.
    ExpectInOrder(run.output, {"Runner speed above 0", "Runner step phase positive", "Runner step phase negative",
                               "Runner step phase positive", "Runner step phase negative", "Runner speed 0"});
    ExpectInOrder(run.output, {"Walker arrived", "Shot at", "Shot at", "Fire ended outside the fire state",
                               "The walk and the attack are over"});

    // A 5-unit walk in 0.5 steps is ten points, one frame each.
    std::vector<std::string> frames = ValuesAfter(run.output, "Walker reached a point at frame ");
    ASSERT_GE(frames.size(), 9u) << run.output;
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(std::atoi(frames[i].c_str()), std::atoi(frames[i - 1].c_str()) + 1) << run.output;
    const std::vector<std::string> arrival = ValuesAfter(run.output, "Walker arrived at frame ");
    ASSERT_EQ(arrival.size(), 1u);
    EXPECT_EQ(arrival[0], frames.back());

    // Each shot on the first frame at or past its time: a frame advances the 0.6 s clip by 1/30.
    const std::vector<std::string> shots = ValuesAfter(run.output, "Shot at ");
    ASSERT_EQ(shots.size(), 2u) << run.output;
    const float times[] = {0.2f, 0.6f};
    for (size_t i = 0; i < 2; ++i)
    {
        const float t = std::strtof(shots[i].c_str(), nullptr);
        EXPECT_GE(t, times[i] - 1e-5f) << shots[i];
        EXPECT_LT(t, times[i] + 1.0f / 30.0f + 1e-5f) << shots[i];
    }
    for (const char* unexpected : {"Exception", "missing", "does not exist"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
