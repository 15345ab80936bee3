// The game's characters as prefabs, drawn and played by the real player on llvmpipe: each kind a rigged,
// skinned figure in its faction's colours with its weapon, blob shadow and ground marker.
#include "Classes/Tests/PlayerTestBundles.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kLineupKinds[] = {"warden", "raider", "gunner", "guard", "trader", "questgiver", "hound", "brute"};

std::string CharacterPrefab(const char* kind, int index, double x, double z)
{
    // The assets numbered below the copy's objects: a behaviour's script comes before it.
    char entry[512];
    std::snprintf(entry, sizeof(entry),
                  R"({"prefab": {"file": "%s/Characters/%s.json", "identifiers": %d, "assets": %d, "position": [%g, 0, %g]}})",
                  PLIMO_GAME_SOURCES, kind, 100000 * (index + 1) + 50000, 100000 * (index + 1), x, z);
    return entry;
}

// A camera looking down at 40 degrees from the south onto the origin, orthographic as the game's, with
// a ground plane in the warden's skin material.
std::string LineupStage(double orthographicSize, double targetX)
{
    char camera[256];
    const double tilt = 40 * 3.14159265358979 / 180;
    std::snprintf(camera, sizeof(camera), R"("value": {"x": %g, "y": %g, "z": %g})", targetX, 0.9 + 10 * std::sin(tilt),
                  10 * std::cos(tilt));
    std::string stage = Replaced(SceneObject(9001, "Main Camera", {9003}), R"("value":{"x":0,"y":0,"z":0}})",
                                 std::string(camera) + "}");
    stage = Replaced(stage, R"("value":{"x":0,"y":0,"z":0,"w":1})",
                     R"("value":{"x":0,"y":0.93969262,"z":-0.34202014,"w":0})");
    stage = Replaced(stage, R"("m_Tag","type":"UInt16","value":0)", R"("m_Tag","type":"UInt16","value":5)");
    std::string lens = R"({"classID": 20, "className": "Camera", "version": 2, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 9001}}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, {"name": "m_ClearFlags", "type": "unsigned int", "value": 2}, {"name": "m_BackGroundColor", "type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, {"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "value": {"r": 0.1, "g": 0.15, "b": 0.2, "a": 1}}, {"name": "m_NormalizedViewPortRect", "type": "Rectf", "version": 2, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "width", "type": "float"}, {"name": "height", "type": "float"}], "value": {"x": 0, "y": 0, "width": 1, "height": 1}}, {"name": "near clip plane", "type": "float", "value": 0.3}, {"name": "far clip plane", "type": "float", "value": 1000}, {"name": "field of view", "type": "float", "value": 60}, {"name": "orthographic", "type": "bool", "align": true, "value": true}, {"name": "orthographic size", "type": "float", "value": 3.4}, {"name": "m_Depth", "type": "float", "value": 0}, {"name": "m_CullingMask", "type": "BitField", "version": 2, "fields": [{"name": "m_Bits", "type": "unsigned int"}], "value": {"m_Bits": 1073741823}}, {"name": "m_RenderingPath", "type": "int", "value": -1}, {"name": "m_TargetTexture", "type": "PPtr<RenderTexture>", "value": {"fileID": 0, "pathID": 0}}, {"name": "m_TargetDisplay", "type": "int", "value": 0}, {"name": "m_TargetEye", "type": "int", "value": 3}, {"name": "m_HDR", "type": "bool", "value": false}, {"name": "m_AllowMSAA", "type": "bool", "value": true}, {"name": "m_ForceIntoRT", "type": "bool", "value": false}, {"name": "m_OcclusionCulling", "type": "bool", "align": true, "value": true}, {"name": "m_StereoConvergence", "type": "float", "value": 10}, {"name": "m_StereoSeparation", "type": "float", "value": 0.022}, {"name": "m_StereoMirrorMode", "type": "bool", "value": false}], "localIdentifier": 9003})";
    char size[64];
    std::snprintf(size, sizeof(size), R"("orthographic size", "type": "float", "value": %g})", orthographicSize);
    lens = Replaced(lens, R"("orthographic size", "type": "float", "value": 3.4})", size);
    stage += "," + lens;
    // The ground: a plane in the characters' skin material, of the shared assets.
    stage += "," + Replaced(SceneObject(9010, "Ground", {9012, 9013}), R"("value":{"x":0,"y":0,"z":0}})",
                            R"("value":{"x":0,"y":-0.01,"z":0}})");
    stage += R"(,{"localIdentifier": 9014, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Ground", "generate": {"kind": "plane", "size": [40, 40], "color": [120, 112, 96, 255]}}})";
    stage += R"(,{"localIdentifier": 9012, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 9010}}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 9014}}]})";
    stage += R"(,{"localIdentifier": 9013, "classID": 23, "className": "MeshRenderer", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 9010}}, {"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}, {"name": "m_Materials", "type": "vector", "element": {"type": "PPtr<Material>"}, "value": [{"fileID": 1, "pathID": 7102}], "align": true}]})";
    return stage;
}

// The pacer: every frame one step of 0.02 s, whatever the machine's pace.
std::string LineupPacer()
{
    return R"({"localIdentifier":9020,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
           SceneObject(9030, "Pacer", {9032}) + "," + SceneBehaviour(9032, 9030, 9020, R"(,{"name":"quitAtFrame","type":"int","value":0})");
}

// Every kind side by side, 1.4 apart along x, facing the camera.
std::string LineupScene()
{
    std::string objects = LineupStage(3.4, 0) + "," + LineupPacer();
    for (int i = 0; i < 8; ++i)
        objects += "," + CharacterPrefab(kLineupKinds[i], i, -4.9 + 1.4 * i, 0);
    return R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}";
}
} // namespace

// A prefab whose rig lacks a bone its weapon's holder or its avatar names is refused with one message that
// names the prefab and the bone.
TEST(CharacterPrefabs, ARigWithoutTheNamedBoneIsRefusedNamingThePrefabAndTheBone)
{
    const fs::path folder = fs::path(PLIMO_TEST_SCRATCH) / "CharacterPrefabsRefused";
    fs::create_directories(folder);
    struct RefusedCase
    {
        const char* rig;
        const char* bone;
        const char* namer;
    };
    const RefusedCase cases[] = {
        {R"("figure": {"kind": "humanoid", "name": "Warden"}, "hand": "RightPaw")", "RightPaw", "the weapon rig"},
        {R"("figure": {"kind": "quadruped", "name": "Warden"})", "UpperChest", "the avatar"},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.bone);
        std::ofstream(folder / "broken.json")
            << R"({"objects": [{"localIdentifier": 10, "classID": 90, "className": "Avatar", "avatar": {"generate": {"kind": "humanoid", "name": "Warden"}}},
                {"figureObjects": {"firstIdentifier": 1000, "mesh": {"fileID": 0, "pathID": 11}, )"
            << c.rig << "}}]}";
        const std::string scene = std::string(R"({"objects": [{"prefab": {"file": ")") + (folder / "broken.json").string() +
                                  R"(", "identifiers": 1000}}]})";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(scene, description, error));
        EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("the rig lacks the bone \"")), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\"") + c.bone + "\" that " + c.namer + " names"), std::string::npos) << error;
    }
}

// Each prefab written twice in one scene: its assets once, both copies' objects referring to them.
TEST(CharacterPrefabs, APrefabPlacedTwiceSharesItsAssetsAndTheGameBundleStaysSmall)
{
    const std::string two = std::string(R"({"objects": [)") + CharacterPrefab("warden", 0, 0, 0) + "," +
                            Replaced(CharacterPrefab("warden", 0, 2, 0), R"("identifiers": 150000)", R"("identifiers": 350000)") +
                            "]}";
    const std::string one = std::string(R"({"objects": [)") + CharacterPrefab("warden", 0, 0, 0) + "]}";
    DataDescription once, twice;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(one, once, error)) << error;
    ASSERT_TRUE(ParseDataDescription(two, twice, error)) << error;
    auto asset = [](const DescribedObject& o) {
        return o.classID == 43 || o.classID == 21 || o.classID == 48 || o.classID == 74 || o.classID == 90 || o.classID == 91 ||
               o.classID == 83 || o.classID == 115;
    };
    const size_t onceAssets = size_t(std::count_if(once.objects.begin(), once.objects.end(), asset));
    const size_t twiceAssets = size_t(std::count_if(twice.objects.begin(), twice.objects.end(), asset));
    EXPECT_GT(onceAssets, 10u);
    EXPECT_EQ(twiceAssets, onceAssets);
    EXPECT_EQ(twice.objects.size() - twiceAssets, 2 * (once.objects.size() - onceAssets));
    const std::vector<uint8_t> onceBytes = Serialize(one), twiceBytes = Serialize(two);
    EXPECT_LT(twiceBytes.size(), onceBytes.size() * 3 / 2);
    // The shipped game bundle.
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(PLIMO_GAME_BUNDLE))
        if (entry.is_regular_file())
            total += entry.file_size();
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, uintmax_t(40) * 1024 * 1024);
}

// Frame 5 of every kind side by side, each recognisable at the game's camera distance: the golden.
TEST(CharacterPrefabs, TheLineUpOfEveryKindAtFrame5MatchesItsGolden)
{
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", LineupScene());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("CharacterLineUp", files, false);
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 7 -capture-frame 5", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    std::vector<uint8_t> small(size_t(frame.width / 4) * size_t(frame.height / 4) * 4);
    for (int y = 0; y < frame.height / 4; ++y)
        for (int x = 0; x < frame.width / 4; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        sum += frame.At(x * 4 + dx, y * 4 + dy)[c];
                small[(size_t(y) * size_t(frame.width / 4) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / 16);
            }
    EXPECT_TRUE(MatchesGoldenImage("CharacterLineUpFrame5", small.data(), frame.width / 4, frame.height / 4, 8));
}

namespace
{
struct WalkedFoot
{
    double x = 0, z = 0;
};

} // namespace

// The warden walks 4 units ahead: the walk cycle plays, its feet advance one ahead of the other in turn, a
// footstep comes at each change of sign of the walk's step phase, and it arrives.
TEST(CharacterPrefabs, TheWardenWalksWithItsFeetAdvancingAndAFootstepAtEachStepPhaseSignChange)
{
    const std::string leftFoot = "Warden/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
    const std::string rightFoot = "Warden/Hips/RightUpperLeg/RightLowerLeg/RightFoot";
    const std::string logger = R"({"localIdentifier":9060,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
                               SceneObject(9061, "Feet Logger", {9063}) + "," +
                               SceneBehaviour(9063, 9061, 9060,
                                              R"(,{"name":"paths","type":"string","value":")" + leftFoot + "," + rightFoot +
                                                  R"("},{"name":"quitAtFrame","type":"int","value":100000})");
    const std::string objects = LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," +
                                SceneScript(9040, "CharacterStepLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9041, "Walk Driver", {9043}) + "," +
                                SceneBehaviour(9043, 9041, 9040,
                                               R"(,{"name":"target","type":"string","value":"Warden"},{"name":"speed","type":"float","value":1.4},)"
                                               R"({"name":"distance","type":"float","value":4},{"name":"speedParameter","type":"float","value":0.5})") +
                                "," + logger;
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("WalkingWarden", files, false), "-batchmode -frames 1000");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no animated"})) << run.output;
    ASSERT_NE(run.output.find("step log: arrived at frame"), std::string::npos) << run.output;
    std::map<int, double> phases;
    std::vector<int> footsteps;
    std::map<int, std::map<std::string, WalkedFoot>> feet;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        double value = 0;
        char path[256];
        if (std::sscanf(line.c_str(), "step log: frame %d phase %lf", &frame, &value) == 2)
            phases[frame] = value;
        else if (std::sscanf(line.c_str(), "step log: footstep at frame %d", &frame) == 1)
            footsteps.push_back(frame);
        else if (std::sscanf(line.c_str(), "frame %d %255s p (", &frame, path) == 2 && line.find(" w (") != std::string::npos)
        {
            WalkedFoot foot;
            double y = 0;
            if (std::sscanf(line.c_str() + line.find(" w ("), " w (%lf, %lf, %lf)", &foot.x, &y, &foot.z) == 3)
                feet[frame][path] = foot;
        }
    }
    // The sign changes of the logged phase, each with its footstep in the same frame.
    std::vector<int> changes;
    double last = 0;
    for (const auto& [frame, phase] : phases)
    {
        if ((phase > 0 && last < 0) || (phase < 0 && last > 0))
            changes.push_back(frame);
        if (phase != 0)
            last = phase;
    }
    EXPECT_GE(changes.size(), 4u) << run.output;
    EXPECT_EQ(footsteps, changes);
    // The feet: from the start to past 3.5 units ahead, the left leading the right by a stride and then
    // trailing it.
    ASSERT_GT(feet.size(), 20u) << run.output;
    double leftLeads = 0, rightLeads = 0;
    for (const auto& [frame, placed] : feet)
    {
        ASSERT_EQ(placed.count(leftFoot), 1u) << frame;
        ASSERT_EQ(placed.count(rightFoot), 1u) << frame;
        const double lead = placed.at(leftFoot).z - placed.at(rightFoot).z; // the warden faces +z
        leftLeads = std::max(leftLeads, lead);
        rightLeads = std::max(rightLeads, -lead);
    }
    EXPECT_LT(feet.begin()->second.at(leftFoot).z, 0.5);
    EXPECT_GT(feet.rbegin()->second.at(leftFoot).z, 3.5);
    EXPECT_GT(feet.rbegin()->second.at(rightFoot).z, 3.5);
    EXPECT_GT(leftLeads, 0.15);
    EXPECT_GT(rightLeads, 0.15);
}

// The hound strikes with its own controller: its body starts the attack state, and the strike event comes
// at the body's event time (0.4 of the state), once, before the state ends.
TEST(CharacterPrefabs, TheHoundStrikesAtItsEventTimeWithItsOwnController)
{
    const std::string objects = LineupPacer() + "," + CharacterPrefab("hound", 6, 0, 0) + "," +
                                SceneScript(9070, "CreatureStrikeLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9071, "Strike Driver", {9073}) + "," +
                                SceneBehaviour(9073, 9071, 9070,
                                               R"(,{"name":"target","type":"string","value":"Hound"},{"name":"attackAtFrame","type":"int","value":10})");
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("HoundStrike", files, false), "-batchmode -frames 400");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no creature"})) << run.output;
    ASSERT_NE(run.output.find("strike log: attack at frame 10"), std::string::npos) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "strike log: event "), 1) << run.output;
    double at = -1;
    const size_t event = run.output.find("strike log: event in the attack state at ");
    ASSERT_NE(event, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + event, "strike log: event in the attack state at %lf", &at), 1);
    // Paced at 0.02 s a frame, the 0.8 s state passes 0.4 within one frame's 0.025 of it.
    EXPECT_GE(at, 0.4);
    EXPECT_LT(at, 0.4 + 0.03);
    EXPECT_NE(run.output.find("strike log: finished"), std::string::npos) << run.output;
}

// The warden dies: after a few steps its "Death" trigger takes it into the death state, whose clip lays
// the body down, and it stays there and down to the end.
TEST(CharacterPrefabs, TheWardensDeathPlaysItsClipAndTheBodyStaysDown)
{
    const std::string hips = "Warden/Hips", head = "Warden/Hips/Spine/Chest/UpperChest/Neck/Head";
    const std::string logger = R"({"localIdentifier":9060,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
                               SceneObject(9061, "Body Logger", {9063}) + "," +
                               SceneBehaviour(9063, 9061, 9060,
                                              R"(,{"name":"paths","type":"string","value":")" + hips + "," + head +
                                                  R"("},{"name":"quitAtFrame","type":"int","value":100000})");
    const std::string objects = LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," +
                                SceneScript(9040, "CharacterStepLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9041, "Walk Driver", {9043}) + "," +
                                SceneBehaviour(9043, 9041, 9040,
                                               R"(,{"name":"target","type":"string","value":"Warden"},{"name":"speed","type":"float","value":1.4},)"
                                               R"({"name":"distance","type":"float","value":40},{"name":"speedParameter","type":"float","value":0.5},)"
                                               R"({"name":"dieAtFrame","type":"int","value":30})") +
                                "," + logger;
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("DyingWarden", files, false), "-batchmode -frames 1000");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no animated"})) << run.output;
    ASSERT_NE(run.output.find("step log: death at frame 30"), std::string::npos) << run.output;
    // In the death state from shortly after the trigger to the end.
    int firstDead = 0, lastDead = 0, deadFrames = 0;
    std::map<int, std::map<std::string, double>> heights;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        char path[256];
        if (std::sscanf(line.c_str(), "step log: dead at frame %d", &frame) == 1)
        {
            firstDead = firstDead == 0 ? frame : firstDead;
            lastDead = frame;
            ++deadFrames;
        }
        else if (std::sscanf(line.c_str(), "frame %d %255s p (", &frame, path) == 2 && line.find(" w (") != std::string::npos)
        {
            double x = 0, y = 0, z = 0;
            if (std::sscanf(line.c_str() + line.find(" w ("), " w (%lf, %lf, %lf)", &x, &y, &z) == 3)
                heights[frame][path] = y;
        }
    }
    EXPECT_GT(firstDead, 30);
    EXPECT_LT(firstDead, 50);
    EXPECT_EQ(deadFrames, lastDead - firstDead + 1) << "left the death state";
    EXPECT_GE(lastDead, 175);
    // Standing before, the head 1.6 up; down from the clip's end on (1.2 s, 60 frames), head and hips low.
    ASSERT_EQ(heights.count(20), 1u) << run.output;
    EXPECT_GT(heights[20][head], 1.4);
    for (const auto& [frame, placed] : heights)
        if (frame >= 30 + 70)
        {
            ASSERT_EQ(placed.count(head), 1u) << frame;
            EXPECT_LT(placed.at(head), 0.5) << frame;
            EXPECT_LT(placed.at(hips), 0.4) << frame;
        }
}

namespace
{
// The 32-bit float samples of the player's captured WAV (its canonical 44-byte header checked), and its
// channel count.
std::vector<float> CapturedWavSamples(const fs::path& path, int& channels)
{
    const std::string bytes = ReadText(path);
    std::vector<float> samples;
    channels = 0;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return samples;
    uint16_t count = 0, bits = 0;
    std::memcpy(&count, bytes.data() + 22, 2);
    std::memcpy(&bits, bytes.data() + 34, 2);
    if (bits != 32 || count == 0)
        return samples;
    channels = count;
    samples.resize((bytes.size() - 44) / 4);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}

// The loudest sample of the player's frames [first, last), a block of 1024 sample frames each.
float PeakOfFrames(const std::vector<float>& samples, int channels, int first, int last)
{
    float peak = 0;
    for (size_t i = size_t(first) * 1024 * size_t(channels); i < size_t(last) * 1024 * size_t(channels) && i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
} // namespace

// The warden is hit from the front at frame 20: it plays its hurt reaction and goes back to standing,
// and its sound set's generated hurt cue is heard in the captured WAV from then on, silence before.
TEST(CharacterPrefabs, AHitPlaysTheWardensHurtReactionAndItsCueIsInTheCapturedWav)
{
    const std::string objects = LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," +
                                SceneScript(9040, "CharacterStepLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9041, "Hit Driver", {9043}) + "," +
                                SceneBehaviour(9043, 9041, 9040,
                                               R"(,{"name":"target","type":"string","value":"Warden"},{"name":"hurtAtFrame","type":"int","value":20})");
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("HurtWarden", files, false);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no animated"})) << run.output;
    ASSERT_NE(run.output.find("step log: hurt at frame 20 with its cue"), std::string::npos) << run.output;
    // The hurt state from just after the hit for about its 0.4 s clip, then back to standing.
    const int hurting = CountOccurrences(run.output, "step log: hurting at frame ");
    EXPECT_GE(hurting, 12) << run.output;
    EXPECT_LE(hurting, 30) << run.output;
    EXPECT_EQ(run.output.find("step log: hurting at frame 75"), std::string::npos) << run.output;
    int channels = 0;
    const std::vector<float> samples = CapturedWavSamples(wav, channels);
    ASSERT_GT(channels, 0);
    ASSERT_GE(samples.size(), size_t(60) * 1024 * size_t(channels));
    EXPECT_LT(PeakOfFrames(samples, channels, 0, 19), 0.001f);
    EXPECT_GT(PeakOfFrames(samples, channels, 20, 40), 0.05f);
}

namespace
{
struct WeaponLookCase
{
    int modelIndex;
    const char* weaponType;
    const char* name;
    double muzzleReach; // the model's muzzle offset's length
    std::vector<double> times;
};

struct FiredShot
{
    double time, flash[3], hand[3], along[3], facing[3];
    std::string line;
};
} // namespace

// The warden takes up each weapon look of its hand's rig, aims and fires: the aim state comes first, a
// muzzle flash is put at the look's muzzle point for every shot, each shot leaves at one of the look's
// times in the fire state (three for the burst rifle), and the weapon's debris copy falls from the hand.
TEST(CharacterPrefabs, TheWardenAimsAndFiresEachWeaponLookAtItsMuzzleAndShotTimes)
{
    const WeaponLookCase cases[] = {
        {0, "0", "Pistol", std::sqrt(0.18 * 0.18 + 0.02 * 0.02), {0.2}},
        {1, "1", "Rifle", std::sqrt(0.81 * 0.81 + 0.015 * 0.015), {0.2}},
        {3, "1", "Burst Rifle", std::sqrt(0.81 * 0.81 + 0.015 * 0.015), {0.2, 0.3, 0.4}},
    };
    for (const WeaponLookCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string objects =
            LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," + SceneScript(9040, "CharacterFireLog", "MarrowtideTests.dll") +
            "," + SceneObject(9041, "Fire Driver", {9043}) + "," +
            SceneBehaviour(9043, 9041, 9040,
                           std::string(R"(,{"name":"target","type":"string","value":"Warden"},{"name":"modelIndex","type":"int","value":)") +
                               std::to_string(c.modelIndex) + R"(},{"name":"weaponType","type":"float","value":)" + c.weaponType +
                               R"(},{"name":"aimAtFrame","type":"int","value":10},{"name":"fireAtFrame","type":"int","value":50})") +
            // The effects' pool, as the game's scenes hold it, takes the debris back.
            "," + SceneScript(9050, "ObjectPool", "Marrowtide.dll") + "," + SceneObject(9051, "Object Pool", {9053}) + "," +
            SceneBehaviour(9053, 9051, 9050, "");
        BundleFiles files = SampleFiles();
        SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
        files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
        const PlayerRun run = RunPlayer(MakeBundle(std::string("FiringWarden") + std::to_string(c.modelIndex), files, false),
                                        "-batchmode -frames 1000");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no armed", "could not be loaded"})) << run.output;
        ASSERT_NE(run.output.find(std::string("fire log: aiming the ") + c.name + " at frame 10"), std::string::npos) << run.output;
        int aimedAt = 0, endedAt = 0;
        std::vector<FiredShot> shots;
        std::vector<double> debris;
        std::istringstream lines(run.output);
        std::string line;
        while (std::getline(lines, line))
        {
            int frame = 0;
            FiredShot shot{};
            double height = 0;
            if (std::sscanf(line.c_str(), "fire log: in the aim state at frame %d", &frame) == 1)
                aimedAt = frame;
            else if (std::sscanf(line.c_str(), "fire log: fire ended at frame %d", &frame) == 1)
                endedAt = frame;
            else if (std::sscanf(line.c_str(),
                                 "fire log: shot at frame %d time %lf flash %lf %lf %lf hand %lf %lf %lf along %lf %lf %lf facing %lf %lf %lf",
                                 &frame, &shot.time, &shot.flash[0], &shot.flash[1], &shot.flash[2], &shot.hand[0], &shot.hand[1],
                                 &shot.hand[2], &shot.along[0], &shot.along[1], &shot.along[2], &shot.facing[0], &shot.facing[1],
                                 &shot.facing[2]) == 14)
            {
                shot.line = line;
                shots.push_back(shot);
            }
            else if (std::sscanf(line.c_str(), "fire log: debris at frame %d height %lf", &frame, &height) == 2)
                debris.push_back(height);
        }
        EXPECT_GT(aimedAt, 10);
        EXPECT_LT(aimedAt, 50) << run.output;
        ASSERT_EQ(shots.size(), c.times.size()) << run.output;
        for (size_t i = 0; i < shots.size(); ++i)
        {
            SCOPED_TRACE(shots[i].line);
            // Paced at 0.02 s a frame through the 1 s fire clip: within a frame's step of the look's time.
            EXPECT_GE(shots[i].time, c.times[i]);
            EXPECT_LT(shots[i].time, c.times[i] + 0.03);
            const double reach = std::sqrt(std::pow(shots[i].flash[0] - shots[i].hand[0], 2) + std::pow(shots[i].flash[1] - shots[i].hand[1], 2) +
                                           std::pow(shots[i].flash[2] - shots[i].hand[2], 2));
            EXPECT_NEAR(reach, c.muzzleReach, 0.01);
            EXPECT_GT(shots[i].hand[1], 0.6) << "the hand is at the body's height";
            // The barrel points where the body faces, and the rig's forward axis with it: the muzzle effect
            // faces that way and a miss flies on past the target along it.
            double barrel = 0, rigAlong = 0, rigAlongBarrel = 0;
            for (int k = 0; k < 3; ++k)
            {
                barrel += (shots[i].flash[k] - shots[i].hand[k]) / reach * shots[i].facing[k];
                rigAlong += shots[i].along[k] * shots[i].facing[k];
                rigAlongBarrel += shots[i].along[k] * (shots[i].flash[k] - shots[i].hand[k]) / reach;
            }
            EXPECT_GT(barrel, 0.8) << "the barrel points ahead of the body";
            EXPECT_GT(rigAlong, 0.8) << "the rig faces ahead of the body";
            EXPECT_GT(rigAlongBarrel, 0.95) << "the rig faces along the barrel";
        }
        EXPECT_GT(endedAt, 50 + 45) << run.output;
        // The debris copy leaves from the hand and falls to the ground, where it is put away.
        ASSERT_GE(debris.size(), 3u) << run.output;
        EXPECT_GT(debris.front(), 0.5);
        EXPECT_LT(debris.back(), debris.front());
    }
}

// The line-up's people and creatures carry their game components: each NPC its health, reach, four hit
// zones and statistics, each creature its attack statistics, two hit zones and its body as driver, and
// every ground marker its status indicator, whose alert recolours the marker.
TEST(CharacterPrefabs, TheLineUpCarriesItsCombatantsAndStatusIndicators)
{
    std::string objects = LineupStage(3.4, 0) + "," + LineupPacer();
    for (int i = 0; i < 8; ++i)
        objects += "," + CharacterPrefab(kLineupKinds[i], i, -4.9 + 1.4 * i, 0);
    objects += "," + SceneScript(9040, "CharacterPartsLog", "MarrowtideTests.dll") + "," + SceneObject(9041, "Parts Log", {9043}) + "," +
               SceneBehaviour(9043, 9041, 9040,
                              R"(,{"name":"targets","type":"string","value":"Raider,Gunner,Guard,Trader,QuestGiver,Hound,Brute"},{"name":"logAtFrame","type":"int","value":5})");
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("LineupParts", files, false), "-batchmode -frames 8");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no combatant", "could not be loaded"})) << run.output;
    struct PartsCase
    {
        const char* name;
        const char* kind;
        int zones;
    };
    const PartsCase cases[] = {{"Raider", "NpcCharacter", 4}, {"Gunner", "NpcCharacter", 4},   {"Guard", "NpcCharacter", 4},
                               {"Trader", "NpcCharacter", 4}, {"QuestGiver", "NpcCharacter", 4}, {"Hound", "Creature", 2},
                               {"Brute", "Creature", 2}};
    for (const PartsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t at = run.output.find(std::string("parts log: ") + c.name + " " + c.kind + " health ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        double health = 0, radius = 0, reach = 0;
        int zones = 0, filled = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find(" health "), " health %lf radius %lf reach %lf zones %d filled %d", &health, &radius,
                              &reach, &zones, &filled),
                  5)
            << line;
        EXPECT_GT(health, 0);
        EXPECT_GT(radius, 0);
        EXPECT_GE(reach, radius);
        EXPECT_EQ(zones, c.zones);
        EXPECT_EQ(filled, c.zones) << "every zone has its factors";
        if (std::strcmp(c.kind, "Creature") == 0)
        {
            double low = 0, high = 0, hit = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(" damage "), " damage %lf %lf hitChance %lf", &low, &high, &hit), 3) << line;
            EXPECT_GT(low, 0);
            EXPECT_GT(high, low);
            EXPECT_GT(hit, 0);
            EXPECT_LE(hit, 1);
            EXPECT_NE(line.find(" driver yes"), std::string::npos) << line;
        }
        else
        {
            int points = 0;
            double skill = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(" actionPoints "), " actionPoints %d skill %lf", &points, &skill), 2) << line;
            EXPECT_GT(points, 0);
            EXPECT_GT(skill, 0);
        }
        // The marker shows the normal colour from the start, and the alert's red once alerted.
        double r = 0, g = 0, b = 0, ar = 0, ag = 0, ab = 0;
        EXPECT_NE(line.find(" renderer yes"), std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + line.find(" marker "), " marker %lf %lf %lf alert %lf %lf %lf", &r, &g, &b, &ar, &ag, &ab), 6)
            << line;
        EXPECT_FALSE(r == ar && g == ag && b == ab) << line;
        EXPECT_GT(ar, 0.8);
        EXPECT_LT(ag, 0.3);
    }
}

// The warden's blob shadow lies under it without a shadow light, and is pushed the light's shadow
// distance away from a light shining towards +x, on the ground, as the warden's animator places it; the
// warden's player character, mover and turner are there for the animator to read.
TEST(CharacterPrefabs, TheWardensBlobShadowIsPushedAwayFromTheShadowLight)
{
    struct ShadowCase
    {
        const char* name;
        bool light;
        double x;
    };
    const ShadowCase cases[] = {{"no light", false, 0.0}, {"light towards +x", true, 0.6}};
    for (const ShadowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string objects = LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," +
                              R"({"localIdentifier":9060,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
                              SceneObject(9061, "Shadow Logger", {9063}) + "," +
                              SceneBehaviour(9063, 9061, 9060, R"(,{"name":"paths","type":"string","value":"Warden/Blob Shadow"},{"name":"quitAtFrame","type":"int","value":12})");
        if (c.light)
            objects += "," + SceneScript(9070, "ShadowLight", "Marrowtide.dll") + "," +
                       Replaced(SceneObject(9071, "Shadow Light", {9073}), R"("value":{"x":0,"y":0,"z":0,"w":1})",
                                R"("value":{"x":0,"y":0.70710678,"z":0,"w":0.70710678})") +
                       "," + SceneBehaviour(9073, 9071, 9070, R"(,{"name":"shadowDistance","type":"float","value":0.6})");
        // The warden's animator works once the warden is revealed, as the level's revealer of the player does.
        objects += "," + SceneScript(9080, "FogRevealer", "Marrowtide.dll") + "," + SceneObject(9081, "Revealer", {9083}) + "," +
                   SceneBehaviour(9083, 9081, 9080, R"(,{"name":"combatant","type":"PPtr<$Combatant>","value":{"fileID":0,"pathID":150922}},{"name":"radius","type":"float","value":6})");
        BundleFiles files = SampleFiles();
        SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
        files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
        const PlayerRun run = RunPlayer(MakeBundle(std::string("ShadowedWarden") + (c.light ? "Lit" : "Unlit"), files, false),
                                        "-batchmode -frames 100");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "could not be loaded"})) << run.output;
        const size_t at = run.output.find("frame 10 Warden/Blob Shadow p (");
        ASSERT_NE(at, std::string::npos) << run.output;
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(run.output.c_str() + run.output.find(" w (", at), " w (%lf, %lf, %lf)", &x, &y, &z), 3) << run.output;
        EXPECT_NEAR(x, c.x, 0.01) << run.output;
        EXPECT_NEAR(z, 0.0, 0.01);
        EXPECT_LT(y, 0.05) << "on the ground";
    }
}

namespace
{
const std::string kWornGameAssembly = "\"Marrowtide.dll\"";

// The shipped scene named first, with the rig's objects, then the others of the build list, under the
// game's own managers naming the test assemblies too, each paced frame 0.02 s.
BundleFiles WornRunFiles(const std::string& rig, const char* first = "Game.json")
{
    BundleFiles files = SampleFiles();
    std::vector<std::string> scenes = {"Menu.json", "Game.json", "Tutorial.json"};
    std::erase(scenes, first);
    GameSceneFileInto(files, "level0", first, rig.c_str());
    for (size_t i = 0; i < scenes.size(); ++i)
        GameSceneFileInto(files, "level" + std::to_string(i + 1), scenes[i].c_str(), "[]");
    const std::string managers = Replaced(ReadText(GameDescriptionPath("globalgamemanagers.json")), kWornGameAssembly,
                                          kWornGameAssembly + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    files["globalgamemanagers"] = Serialize(Replaced(managers, "\"value\": 0.3333333", "\"value\": 0.02"));
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    return files;
}

std::string WornPoint(const char* name, float x, float z)
{
    return std::string(R"(,{"name":")") + name +
           R"(","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":)" +
           std::to_string(x) + R"(,"y":0,"z":)" + std::to_string(z) + "}}";
}
} // namespace

// The shipped run's people wear the characters' prefabs: each character's object holds its kind's figure,
// standing on the ground. Tapped over the first tile, the warden walks there in his figure, driven by the
// scene's own character animator: his feet take turns to lead by a stride, they arrive with him, and his
// sound set's footsteps are heard in the captured WAV while he walks, not before.
TEST(CharacterPrefabs, TheShippedRunsPeopleWearTheirPrefabsAndTheWardenWalksInHisFigure)
{
    const std::string leftFoot = "Warden/Warden/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
    const std::string rightFoot = "Warden/Warden/Hips/RightUpperLeg/RightLowerLeg/RightFoot";
    // Each figure's hips, and how high above the ground they stand: a person's at about half its height,
    // the hound's lower.
    const struct
    {
        std::string hips;
        double low, high;
    } others[] = {{"Raider/Raider/Hips", 0.8, 1.05}, {"Elder/QuestGiver/Hips", 0.8, 1.05},
                  {"Trader/Trader/Hips", 0.8, 1.05}, {"Boar/Hound/Hips", 0.4, 0.7}};
    std::string paths = leftFoot + "," + rightFoot;
    for (const auto& other : others)
        paths += "," + other.hips;
    const std::string rig =
        "[" + SceneScript(5100, "RunWalkScript", "MarrowtideTests.dll") + "," + LineupPacer() + "," +
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
        SceneObject(5110, "Test rig", {5112, 5113}) + "," +
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"paths","type":"string","value":")" + paths + R"("},{"name":"quitAtFrame","type":"int","value":100000})") +
        "," +
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) + WornPoint("firstPoint", 41.5f, 31.5f) +
                           WornPoint("secondPoint", 41.5f, 27.5f) + R"(,{"name":"wallAt","type":"float","value":55.5})") +
        "]";
    const fs::path bundle = MakeBundle("WornRun", WornRunFiles(rig), false);
    DataHome dataHome(bundle.parent_path() / "WornRunHome");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3000 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid"})) << run.output;
    ExpectInOrder(run.output, {"Warden at 31.5 27.5", "Tap first 41.5 31.5", "Stood at "});

    // Frame by frame, the logged world positions; the frames of the walk to the first point.
    std::map<int, std::map<std::string, WalkedFoot>> placed;
    std::map<std::string, double> heights;
    double lowestFoot = 1e9;
    int tapFrame = -1, stoodFrame = -1, lastFrame = 0;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        char path[256];
        if (std::sscanf(line.c_str(), "frame %d %255s p (", &frame, path) == 2 && line.find(" w (") != std::string::npos)
        {
            WalkedFoot at;
            double y = 0;
            if (std::sscanf(line.c_str() + line.find(" w ("), " w (%lf, %lf, %lf)", &at.x, &y, &at.z) == 3)
            {
                placed[frame][path] = at;
                heights[path] = y;
                if (std::string(path) == leftFoot || std::string(path) == rightFoot)
                    lowestFoot = std::min(lowestFoot, y);
            }
            lastFrame = frame;
        }
        else if (line.find("Tap first") != std::string::npos && tapFrame < 0)
            tapFrame = lastFrame;
        else if (line.find("Stood at") != std::string::npos && stoodFrame < 0)
            stoodFrame = lastFrame;
    }
    ASSERT_GE(tapFrame, 0) << run.output;
    ASSERT_GT(stoodFrame, tapFrame + 50) << run.output;
    // Every figure is there, standing on the ground, not in it; the warden's feet too, walking.
    for (const auto& other : others)
    {
        SCOPED_TRACE(other.hips);
        ASSERT_EQ(heights.count(other.hips), 1u);
        EXPECT_GT(heights[other.hips], other.low);
        EXPECT_LT(heights[other.hips], other.high);
    }
    EXPECT_GT(lowestFoot, -0.02);
    EXPECT_LT(lowestFoot, 0.2);
    // Along the walk's direction, each foot leads the other by a stride in turn; both end near the point.
    const double dx = 10 / std::sqrt(116.0), dz = 4 / std::sqrt(116.0);
    double leftLeads = 0, rightLeads = 0;
    int changes = 0, lastSign = 0;
    for (int frame = tapFrame; frame <= stoodFrame; ++frame)
    {
        if (!placed.count(frame))
            continue;
        const WalkedFoot left = placed[frame][leftFoot], right = placed[frame][rightFoot];
        const double lead = (left.x - right.x) * dx + (left.z - right.z) * dz;
        leftLeads = std::max(leftLeads, lead);
        rightLeads = std::max(rightLeads, -lead);
        const int sign = lead > 0.1 ? 1 : lead < -0.1 ? -1 : 0;
        if (sign != 0 && sign != lastSign)
        {
            changes += lastSign != 0;
            lastSign = sign;
        }
    }
    EXPECT_GT(leftLeads, 0.15);
    EXPECT_GT(rightLeads, 0.15);
    EXPECT_GE(changes, 4);
    ASSERT_EQ(placed[stoodFrame].count(leftFoot), 1u);
    EXPECT_NEAR(placed[stoodFrame][leftFoot].x, 41.5, 1.5);
    EXPECT_NEAR(placed[stoodFrame][leftFoot].z, 31.5, 1.5);
    // The footsteps: while he walks, a sound starts after a quiet block again and again, one for each
    // change of the leading foot or so.
    int channels = 0;
    const std::vector<float> samples = CapturedWavSamples(wav, channels);
    ASSERT_GT(channels, 0);
    int onsets = 0;
    for (int frame = tapFrame + 1; frame < stoodFrame; ++frame)
        onsets += PeakOfFrames(samples, channels, frame - 1, frame) < 0.001f && PeakOfFrames(samples, channels, frame, frame + 1) > 0.05f;
    EXPECT_GE(onsets, changes * 2 / 3);
    EXPECT_GE(onsets, 3);
}

// A prefab worn by a character the scene already holds: its figure's root hangs under the character's
// transform, listed among its children; the objects the entry leaves out are neither written nor named
// by the root, and the copy's references to one name its stand-in where the entry gives one; a parent
// that is no transform placed before the entry, an asset left out and a malformed list are refused.
TEST(CharacterPrefabs, AWornPrefabHangsUnderItsParentAndLeavesOutWhatTheEntryNames)
{
    const std::string owner = SceneObject(10, "Owner", {});
    const std::string worn = R"({"prefab": {"file": "GameCharacters/warden.json", "identifiers": 100000, "assets": 50000, "parent": 11, "leave": [922, 925]}})";
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(R"({"objects": [)" + owner + "," + worn + "]}", description, error)) << error;
    auto find = [&](int64_t id) -> const DescribedObject* {
        for (const DescribedObject& o : description.objects)
            if (o.localIdentifier == id)
                return &o;
        return nullptr;
    };
    auto field = [](const DescribedObject& o, const char* name) -> const DescribedField* {
        for (const DescribedField& f : o.fields)
            if (f.name == name)
                return &f;
        return nullptr;
    };
    // The figure's root: its game object at the prefab's 1000, its transform next.
    const DescribedObject* root = find(101001);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(field(*root, "m_Father"), nullptr);
    EXPECT_EQ(field(*root, "m_Father")->pathID, 11);
    const DescribedObject* parent = find(11);
    ASSERT_NE(parent, nullptr);
    const DescribedField* children = field(*parent, "m_Children");
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->children.size(), 1u);
    EXPECT_EQ(children->children[0].pathID, 101001);
    EXPECT_EQ(find(100922), nullptr);
    EXPECT_EQ(find(100925), nullptr);
    EXPECT_NE(find(100923), nullptr);
    const DescribedObject* rootObject = find(101000);
    ASSERT_NE(rootObject, nullptr);
    for (const DescribedField& pair : field(*rootObject, "m_Component")->children)
        for (const DescribedField& component : pair.children)
        {
            EXPECT_NE(component.pathID, 100922);
            EXPECT_NE(component.pathID, 100925);
        }

    // Left out for a stand-in: the copy's references to it name the scene's object instead, or none.
    DataDescription stoodIn;
    ASSERT_TRUE(ParseDataDescription(R"({"objects": [)" + owner +
                                         R"(,{"prefab": {"file": "GameCharacters/warden.json", "identifiers": 100000, "parent": 11, "leave": {"922": 10, "924": 0}}}]})",
                                     stoodIn, error))
        << error;
    const DescribedObject* driver = nullptr;
    bool moverWritten = false, characterWritten = false;
    for (const DescribedObject& o : stoodIn.objects)
    {
        driver = o.localIdentifier == 100925 ? &o : driver;
        moverWritten = moverWritten || o.localIdentifier == 100923;
        characterWritten = characterWritten || o.localIdentifier == 100922;
    }
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(field(*driver, "character")->pathID, 10);
    EXPECT_EQ(field(*driver, "turner")->pathID, 0);
    EXPECT_EQ(field(*driver, "weaponRig")->pathID, 100913);
    EXPECT_TRUE(moverWritten);
    EXPECT_FALSE(characterWritten);

    const struct
    {
        const char* entry;
        const char* message;
    } refused[] = {
        {R"({"prefab": {"file": "GameCharacters/warden.json", "identifiers": 100000, "parent": 12}})", "the parent 12 is no transform placed before it"},
        {R"({"prefab": {"file": "GameCharacters/warden.json", "identifiers": 100000, "leave": [11]}})", "11 is an asset, which a copy cannot leave out"},
        {R"({"prefab": {"file": "GameCharacters/warden.json", "identifiers": 100000, "leave": {"x": 1}}})", "must list the prefab's own identifiers"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.entry);
        DataDescription other;
        EXPECT_FALSE(ParseDataDescription(R"({"objects": [)" + owner + "," + c.entry + "]}", other, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The warden is handed three weapons in turn as the inventory hands them (the player character's equip):
// each time its hand shows the look the item's model index names, the rig's current look is that one, and
// the animator's "WeaponType" is the item's animation set.
TEST(CharacterPrefabs, EquippingAWeaponShowsTheLookOfItsModelIndexInTheWardensHand)
{
    const struct
    {
        int modelIndex, animationSet;
        const char* mesh;
        const char* look;
    } weapons[] = {{0, 0, "Warden Pistol", "Pistol"},
                   {3, 1, "Warden Burst Rifle", "Burst Rifle"},
                   {2, 2, "Warden Shotgun", "Shotgun"},
                   {1, 1, "Warden Rifle", "Rifle"}};
    std::string objects = LineupPacer() + "," + CharacterPrefab("warden", 0, 0, 0) + "," +
                          SceneScript(9080, "CharacterEquipLog", "MarrowtideTests.dll") + "," +
                          SceneScript(9081, "StrikeWeapon", "Marrowtide.dll");
    std::string list;
    for (int i = 0; i < 4; ++i)
    {
        const int item = 9090 + 4 * i;
        objects += "," + SceneObject(item, "Weapon", {item + 2}) + "," +
                   SceneBehaviour(item + 2, item, 9081,
                                  R"(,{"name":"animationSet","type":"int","value":)" + std::to_string(weapons[i].animationSet) +
                                      R"(},{"name":"modelIndex","type":"int","value":)" + std::to_string(weapons[i].modelIndex) + "}");
        list += std::string(i ? "," : "") + R"({"fileID":0,"pathID":)" + std::to_string(item + 2) + "}";
    }
    objects += "," + SceneObject(9082, "Equip Driver", {9084}) + "," +
               SceneBehaviour(9084, 9082, 9080,
                              R"(,{"name":"target","type":"string","value":"Warden"},{"name":"weapons","type":"vector","element":{"type":"PPtr<$Weapon>"},"value":[)" +
                                  list + R"(]},{"name":"equipEvery","type":"int","value":20})");
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("EquippedWarden", files, false), "-batchmode -frames 400");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "no armed"})) << run.output;
    std::vector<std::string> expected;
    for (const auto& w : weapons)
        expected.push_back("equip log: model " + std::to_string(w.modelIndex) + " set " + std::to_string(w.animationSet) +
                           " shows " + w.mesh + " look " + w.look + " weapon type " + std::to_string(w.animationSet) +
                           " equipped yes");
    ExpectInOrder(run.output, expected);
    EXPECT_EQ(CountOccurrences(run.output, "equip log: model "), 4) << run.output;
}

// The hound walks 3 units ahead through its own mover, as its behaviours move it: its body gives the
// mover's speed to its controller, whose walk's "StepCurve" changes sign with the feet; the back feet take
// turns to lead by a stride, it arrives, and its own step clips are heard in the captured WAV while it
// walks.
TEST(CharacterPrefabs, TheHoundWalksThroughItsMoverWithItsOwnControllerAndSteps)
{
    const std::string leftFoot = "Hound/Hips/BackLeftUpperLeg/BackLeftLowerLeg/BackLeftFoot";
    const std::string rightFoot = "Hound/Hips/BackRightUpperLeg/BackRightLowerLeg/BackRightFoot";
    const std::string logger = R"({"localIdentifier":9060,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
                               SceneObject(9061, "Feet Logger", {9063}) + "," +
                               SceneBehaviour(9063, 9061, 9060,
                                              R"(,{"name":"paths","type":"string","value":")" + leftFoot + "," + rightFoot +
                                                  R"("},{"name":"quitAtFrame","type":"int","value":100000})");
    const std::string objects = LineupPacer() + "," + CharacterPrefab("hound", 6, 0, 0) + "," +
                                SceneScript(9070, "CreatureWalkLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9071, "Walk Driver", {9073}) + "," +
                                SceneBehaviour(9073, 9071, 9070,
                                               R"(,{"name":"target","type":"string","value":"Hound"},{"name":"distance","type":"float","value":3})") +
                                "," + logger;
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("WalkingHound", files, false);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000 -audio-capture-file " + wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "no moving", "refused"})) << run.output;
    ASSERT_NE(run.output.find("walk log: walking at frame 10"), std::string::npos) << run.output;
    const size_t arrived = run.output.find("walk log: arrived at frame ");
    ASSERT_NE(arrived, std::string::npos) << run.output;
    int arrivedAt = 0;
    double arrivedZ = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + arrived, "walk log: arrived at frame %d z %lf", &arrivedAt, &arrivedZ), 2);
    EXPECT_NEAR(arrivedZ, 3, 0.1);
    std::map<int, double> curves, speeds;
    std::map<int, std::map<std::string, WalkedFoot>> feet;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        double speed = 0, curve = 0;
        char path[256];
        if (std::sscanf(line.c_str(), "walk log: frame %d speed %lf curve %lf", &frame, &speed, &curve) == 3)
        {
            curves[frame] = curve;
            speeds[frame] = speed;
        }
        else if (std::sscanf(line.c_str(), "frame %d %255s p (", &frame, path) == 2 && line.find(" w (") != std::string::npos)
        {
            WalkedFoot foot;
            double y = 0;
            if (std::sscanf(line.c_str() + line.find(" w ("), " w (%lf, %lf, %lf)", &foot.x, &y, &foot.z) == 3)
                feet[frame][path] = foot;
        }
    }
    // Moving at its speed, and the curve's sign changing as the feet change.
    double fastest = 0;
    for (const auto& [frame, speed] : speeds)
        fastest = std::max(fastest, speed);
    EXPECT_GT(fastest, 0.9);
    int changes = 0;
    double last = 0;
    for (const auto& [frame, curve] : curves)
    {
        changes += (curve > 0 && last < 0) || (curve < 0 && last > 0);
        if (curve != 0)
            last = curve;
    }
    EXPECT_GE(changes, 3) << run.output;
    double leftLeads = 0, rightLeads = 0;
    for (const auto& [frame, placed] : feet)
    {
        if (frame < 10 || frame > arrivedAt || placed.size() != 2)
            continue;
        const double lead = placed.at(leftFoot).z - placed.at(rightFoot).z;
        leftLeads = std::max(leftLeads, lead);
        rightLeads = std::max(rightLeads, -lead);
    }
    EXPECT_GT(leftLeads, 0.08);
    EXPECT_GT(rightLeads, 0.08);
    ASSERT_EQ(feet[arrivedAt].size(), 2u);
    EXPECT_GT(feet[arrivedAt][leftFoot].z, 2.4);
    // Its step clips: a sound starts after a quiet block again and again while it walks.
    int channels = 0;
    const std::vector<float> samples = CapturedWavSamples(wav, channels);
    ASSERT_GT(channels, 0);
    int onsets = 0;
    for (int frame = 12; frame < arrivedAt; ++frame)
        onsets += PeakOfFrames(samples, channels, frame - 1, frame) < 0.001f && PeakOfFrames(samples, channels, frame, frame + 1) > 0.05f;
    EXPECT_GE(onsets, changes * 2 / 3);
    EXPECT_GE(onsets, 2);
}

// The hound's head and tail pieces stand on the ground under their anchors while it lives and walks; when
// it dies its body releases them and they slide out to their places beside it in the parts' 0.4 s.
TEST(CharacterPrefabs, TheHoundsPiecesFollowItsHeadAndTailThenSlideOutWhenItDies)
{
    const std::string head = "Hound/Hips/Spine/Chest/Neck/Head/Head Part", tail = "Hound/Hips/Tail/Tail Part";
    const std::string headPiece = "Hound/Head Part Shadow", tailPiece = "Hound/Tail Part Shadow";
    const std::string logger = R"({"localIdentifier":9060,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TransformLogger"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TransformLogger"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
                               SceneObject(9061, "Parts Logger", {9063}) + "," +
                               SceneBehaviour(9063, 9061, 9060,
                                              R"(,{"name":"paths","type":"string","value":")" + head + "," + tail + "," + headPiece + "," +
                                                  tailPiece + R"("},{"name":"quitAtFrame","type":"int","value":100000})");
    const std::string objects = LineupPacer() + "," + CharacterPrefab("hound", 6, 0, 0) + "," +
                                SceneScript(9070, "CreatureWalkLog", "MarrowtideTests.dll") + "," +
                                SceneObject(9071, "Walk Driver", {9073}) + "," +
                                SceneBehaviour(9073, 9071, 9070,
                                               R"(,{"name":"target","type":"string","value":"Hound"},{"name":"distance","type":"float","value":2},{"name":"dieAfter","type":"int","value":10})") +
                                "," + logger;
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)" + objects + "]}");
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const PlayerRun run = RunPlayer(MakeBundle("HoundPieces", files, false), "-batchmode -frames 1000");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "no moving"})) << run.output;
    const size_t dies = run.output.find("walk log: dies at frame ");
    ASSERT_NE(dies, std::string::npos) << run.output;
    int diedAt = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + dies, "walk log: dies at frame %d", &diedAt), 1);
    struct Placed
    {
        double local[3], world[3];
    };
    std::map<int, std::map<std::string, Placed>> placed;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        Placed p{};
        const size_t at = line.find(" p (");
        if (at == std::string::npos || std::sscanf(line.c_str(), "frame %d", &frame) != 1)
            continue;
        const std::string name = line.substr(line.find(' ', 6) + 1, at - line.find(' ', 6) - 1);
        if (std::sscanf(line.c_str() + at, " p (%lf, %lf, %lf)", &p.local[0], &p.local[1], &p.local[2]) == 3 &&
            std::sscanf(line.c_str() + line.find(" w ("), " w (%lf, %lf, %lf)", &p.world[0], &p.world[1], &p.world[2]) == 3)
            placed[frame][name] = p;
    }
    // Alive, walking or standing: each piece under its anchor, on the ground.
    int checked = 0;
    for (const auto& [frame, at] : placed)
    {
        if (frame < 5 || frame >= diedAt || at.size() != 4)
            continue;
        for (const auto& [anchor, piece] : {std::make_pair(head, headPiece), std::make_pair(tail, tailPiece)})
        {
            EXPECT_NEAR(at.at(piece).world[0], at.at(anchor).world[0], 0.03) << frame << " " << piece;
            EXPECT_NEAR(at.at(piece).world[2], at.at(anchor).world[2], 0.07) << frame << " " << piece;
            EXPECT_LT(at.at(piece).world[1], 0.1) << frame << " " << piece;
        }
        ++checked;
    }
    EXPECT_GT(checked, 40);
    // Released: after the 0.4 s slide, at their places beside the body, and there to the end.
    const int settled = diedAt + 25;
    ASSERT_TRUE(placed.count(settled)) << run.output;
    const double reach = 0.55 * 1.1;
    EXPECT_NEAR(placed[settled][headPiece].local[0], 0.35, 0.01);
    EXPECT_NEAR(placed[settled][headPiece].local[2], reach, 0.01);
    EXPECT_NEAR(placed[settled][tailPiece].local[2], -reach, 0.01);
    EXPECT_NEAR(placed.rbegin()->second[headPiece].local[2], reach, 0.01);
    // Sliding between: halfway through it has left its anchor's place but not yet reached its own.
    const double halfway = placed[diedAt + 11][tailPiece].local[2];
    EXPECT_GT(halfway, -reach + 0.02);
}

// The title's preview: a posed warden beside the buttons, holding his rifle, who plays his action (a
// flinch) after the preview's 0.1 s. Before it he stands; during it the figure is seen moving; the crop
// of the figure in the flinch matches its golden.
TEST(CharacterPrefabs, TheTitlesPreviewWardenPlaysHisActionAfterItsDelay)
{
    const std::string rig = "[" + LineupPacer() + "]";
    const fs::path bundle = MakeBundle("TitlePreview", WornRunFiles(rig, "Menu.json"), false);
    DataHome dataHome(bundle.parent_path() / "TitlePreviewHome");
    // The first launch goes to the tutorial; the title shows from the next.
    ASSERT_EQ(0, RunPlayer(bundle, "-batchmode -frames 30").status);
    const int x0 = 830, y0 = 380, size = 128;
    auto crop = [&](int at, std::vector<uint8_t>& pixels) {
        CapturedFrame frame;
        const std::string options = "-frames " + std::to_string(at + 3) + " -capture-frame " + std::to_string(at);
        if (!RunAndCaptureFrame(bundle, options, frame) || frame.width != 1136 || frame.height != 640)
            return false;
        pixels.resize(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            std::memcpy(&pixels[size_t(y) * size * 4], frame.At(x0, y0 + y), size_t(size) * 4);
        return true;
    };
    std::vector<uint8_t> standing, flinching, after;
    ASSERT_TRUE(crop(3, standing));
    ASSERT_TRUE(crop(14, flinching));
    ASSERT_TRUE(crop(60, after));
    // The figure is in the crop: many pixels off the title's background.
    const uint8_t background[3] = {standing[0], standing[1], standing[2]};
    auto unlike = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
        return count;
    };
    int figure = 0;
    for (size_t i = 0; i + 3 < standing.size(); i += 4)
        figure += std::abs(standing[i] - background[0]) + std::abs(standing[i + 1] - background[1]) +
                      std::abs(standing[i + 2] - background[2]) >
                  30;
    EXPECT_GT(figure, 400);
    // The flinch moves the figure; once it is over he stands again.
    EXPECT_GT(unlike(standing, flinching), 60);
    EXPECT_LT(unlike(standing, after), unlike(standing, flinching));
    EXPECT_TRUE(MatchesGoldenImage("TitlePreviewFlinch", flinching.data(), size, size, 24));
}

// The shipped tutorial's walls cast the shadow the writer baked for the characters: beside the west and
// south walls, on their far side from the sun, a point stands in shadow; in the open and in a wall's lee
// beyond the wall's reach it does not.
TEST(CharacterPrefabs, TheShippedTutorialsWallsCastTheirBakedShadowForTheCharacters)
{
    const struct
    {
        float x, z;
        const char* answer;
    } points[] = {{-27.3f, 0, "in"}, {0, -26.9f, "in"}, {4, 0, "out"}, {-25.5f, 0, "out"}};
    std::string list;
    for (const auto& p : points)
    {
        char point[96];
        std::snprintf(point, sizeof(point), R"({"x":%g,"y":0.5,"z":%g})", p.x, p.z);
        list += std::string(list.empty() ? "" : ",") + point;
    }
    const std::string rig = "[" + SceneScript(5100, "ShadowProbe", "MarrowtideTests.dll") + "," + SceneObject(5110, "Probe", {5112}) +
                            "," +
                            SceneBehaviour(5112, 5110, 5100,
                                           R"(,{"name":"points","type":"vector","element":{"type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}]},"value":[)" +
                                               list + "]}") +
                            "]";
    const fs::path bundle = MakeBundle("ShadowedTutorial", WornRunFiles(rig, "Tutorial.json"), false);
    DataHome dataHome(bundle.parent_path() / "ShadowedTutorialHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 300");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid"})) << run.output;
    std::vector<std::string> answers;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line))
    {
        float x = 0, z = 0;
        char answer[8] = {};
        if (std::sscanf(line.c_str(), "shadow probe: %f %f %7s", &x, &z, answer) == 3)
            answers.push_back(answer);
    }
    ASSERT_EQ(answers.size(), std::size(points)) << run.output;
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], points[i].answer) << points[i].x << ", " << points[i].z;
}
