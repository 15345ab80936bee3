#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <string>
#include <vector>

// Creatures of one zone in the real player: the game's creature scene with a leader that ends its turns, a
// fixed seed, walkable ground and a script standing in for the spawner and the player's finishing blow. The
// creatures' fighting state is swapped for its logging test class.

namespace
{
// Scripts 400 to 404; the leader 420 (422) and the test rig 440 (pacer 442, seed 443, ground 444, script
// 445). The scene's ranger is 53, the boar's and the wolf's units 82 and 112.
std::string FightRig()
{
    const std::vector<std::string> records = {
        SceneScript(400, "TurnEndingLeader", "MarrowtideTests.dll"),
        SceneScript(401, "CreatureFightScript", "MarrowtideTests.dll"),
        SceneScript(402, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(403, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":404,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(420, "Leader", {422}),
        SceneBehaviour(422, 420, 400),
        SceneObject(440, "Test rig", {442, 443, 444, 445}),
        SceneBehaviour(442, 440, 404, R"(,{"name":"quitAtFrame","type":"int","value":3000})"),
        SceneBehaviour(443, 440, 402, R"(,{"name":"seed","type":"int","value":20261219})"),
        SceneBehaviour(444, 440, 403, R"(,{"name":"size","type":"float","value":24})"),
        SceneBehaviour(
            445, 440, 401,
            SceneReference("manager", "EncounterManager", 42) + SceneReference("leader", "Unit", 422) +
                SceneReference("save", "SaveData", 47) + SceneReference("hero", "PlayerCharacter", 53) +
                SceneReference("first", "StateUnit", 82) + SceneReference("second", "StateUnit", 112) +
                R"(,{"name":"farAway","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0.5,"z":-8}})"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The creature scene with its fighting state's script record naming the logging test class instead.
std::vector<uint8_t> CreatureSceneWithLoggedFights()
{
    rapidjson::Document level;
    level.Parse(ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / "creatures.json").c_str());
    EXPECT_FALSE(level.HasParseError());
    bool swapped = false;
    for (rapidjson::Value& object : level["objects"].GetArray())
    {
        if (object["className"] != "MonoScript")
            continue;
        bool fights = false;
        for (rapidjson::Value& field : object["fields"].GetArray())
            fights |= field["name"] == "m_ClassName" && field["value"] == "CreatureCombatBehaviour";
        if (!fights)
            continue;
        for (rapidjson::Value& field : object["fields"].GetArray())
        {
            if (field["name"] == "m_Name" || field["name"] == "m_ClassName")
                field["value"].SetString("LoggedCreatureCombatBehaviour");
            else if (field["name"] == "m_AssemblyName")
                field["value"].SetString("MarrowtideTests.dll");
        }
        swapped = true;
    }
    EXPECT_TRUE(swapped);
    rapidjson::Document rig(&level.GetAllocator());
    rig.Parse(FightRig().c_str());
    EXPECT_FALSE(rig.HasParseError());
    for (rapidjson::Value& object : rig.GetArray())
        level["objects"].PushBack(rapidjson::Value(object, level.GetAllocator()), level.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    level.Accept(writer);
    return Serialize(buffer.GetString());
}

// The lines between the first line starting with from and the next line starting with to.
std::string Between(const std::string& output, const std::string& from, const std::string& to)
{
    const size_t start = output.find(from);
    if (start == std::string::npos)
        return {};
    const size_t end = output.find(to, start + from.size());
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
} // namespace

// The boar sees the ranger and starts the battle; in turn order it walks three points, strikes on its
// attack event and ends its turn for want of points; the wolf, out of its own range, joins because the boar
// of its zone is engaged near it, and walks and strikes the same way. The two in reach hold the battle
// into the next round: the boar, felled as it begins, takes no more turns, and the wolf, come up to the
// ranger, fights on until it is felled as the round after begins, which ends the battle. The boar's body
// is removed only once the ranger stands beyond the remover's distance.
TEST(GamePlayer, CreaturesOfAZoneFightTheirTurnsAndAFelledOnesBodyGoesOnceThePlayerIsFar)
{
    BundleFiles files = SampleFiles();
    files["level0"] = CreatureSceneWithLoggedFights();
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("CreatureFight", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output,
                  {"BattleStarted by Boar", "TurnStarted Leader", "Engaged Boar with 8 points",
                   "TurnStarted Boar", "PointReached Boar", "OnAttackResolved Boar", "OnAttackFinished Boar",
                   "Engaged Wolf with 14 points", "TurnStarted Wolf", "PointReached Wolf",
                   "OnAttackResolved Wolf", "OnAttackFinished Wolf", "TurnStarted Leader", "Died Boar",
                   "TurnStarted Wolf", "TurnStarted Leader", "Died Wolf", "BattleEnded",
                   "Body stays with the leader", "Despawned Boar with the leader"});
    struct Turn
    {
        const char* name;
        const char* next;
        size_t maxSteps;
    } turns[] = {{"Boar", "Engaged Wolf", 8}, {"Wolf", "TurnStarted Leader", 14}};
    for (const Turn& turn : turns)
    {
        SCOPED_TRACE(turn.name);
        const std::string name = turn.name;
        // A turn's own lines come before the encounter writes that it started.
        const std::string part = Between(run.output, "Engaged " + name, turn.next);
        const size_t steps = CountOf(part, "PointReached " + name);
        EXPECT_GE(steps, 1u) << part;
        // Each step and the strike are paid from the turn's points.
        EXPECT_LE(steps + 3, turn.maxSteps) << part;
        EXPECT_EQ(CountOf(part, "OnAttackResolved " + name), 1u) << part;
        EXPECT_EQ(CountOf(part, "OnAttackFinished " + name), 1u) << part;
        const size_t at = part.find(" at ", part.find("OnAttackResolved " + name));
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(std::atof(part.c_str() + at + 4), 0.5) << "the strike came past its event time";
        const size_t points = part.find(" points ", at);
        EXPECT_EQ(std::atoi(part.c_str() + points + 8), static_cast<int>(turn.maxSteps - steps - 3)) << part;
    }
    EXPECT_EQ(CountOf(run.output, "Not engaged"), 0u);
    EXPECT_EQ(CountOf(run.output, "\nDied Boar"), 1u);
    EXPECT_EQ(CountOf(run.output, "\nDied Wolf"), 1u);
    // A fallen creature takes no turn.
    EXPECT_EQ(CountOf(run.output.substr(run.output.find("\nDied Boar")), "TurnStarted Boar"), 0u);
    // The body stayed with the ranger near it and went with the ranger beyond six metres.
    const std::string stays = "Body stays with the leader ";
    EXPECT_LT(std::atof(run.output.c_str() + run.output.find(stays) + stays.size()), 6.0);
    const std::string gone = "Despawned Boar with the leader ";
    EXPECT_GE(std::atof(run.output.c_str() + run.output.find(gone) + gone.size()), 6.0);
    for (const char* unexpected : {"Exception", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
