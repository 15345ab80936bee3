// A figure the data writer generates, with its avatar, skinned body and walk, played by the real player:
// the Animator binds the generated skeleton silently and the walk swings its legs in turn.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace
{
// The generated guard's assets and objects, to append to a scene's object list.
const char kGeneratedGuard[] = R"(,
  {"localIdentifier": 7001, "classID": 90, "className": "Avatar", "avatar": {"name": "Guard Avatar",
   "generate": {"kind": "humanoid", "name": "Guard", "height": 1.8}}},
  {"localIdentifier": 7002, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Guard Body",
   "generate": {"kind": "figure", "figure": {"kind": "humanoid", "name": "Guard", "height": 1.8}}}},
  {"localIdentifier": 7003, "classID": 74, "className": "AnimationClip", "clip": {"name": "Guard Walk",
   "generate": {"kind": "walk", "length": 1}}},
  {"localIdentifier": 7004, "classID": 91, "className": "AnimatorController", "animatorController": {
   "name": "Guard Controller", "layers": [{"name": "Base Layer", "states": [
     {"name": "Walk", "clip": {"fileID": 0, "pathID": 7003}, "length": 1, "loop": true}]}]}},
  {"figureObjects": {"figure": {"kind": "humanoid", "name": "Guard", "height": 1.8}, "firstIdentifier": 7100,
   "position": [3, 0, 0], "mesh": {"fileID": 0, "pathID": 7002}, "avatar": {"fileID": 0, "pathID": 7001},
   "controller": {"fileID": 0, "pathID": 7004}}})";

struct LoggedRotation
{
    double x = 0, y = 0, z = 0, w = 1;
};

// The logged local rotation of each path at each frame.
std::map<int, std::map<std::string, LoggedRotation>> LoggedRotations(const std::string& output)
{
    std::map<int, std::map<std::string, LoggedRotation>> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("frame ");
        if (at == std::string::npos)
            continue;
        int frame = 0;
        char path[256];
        double px, py, pz;
        LoggedRotation r;
        if (std::sscanf(line.c_str() + at, "frame %d %255s p (%lf, %lf, %lf) r (%lf, %lf, %lf, %lf)", &frame, path, &px,
                        &py, &pz, &r.x, &r.y, &r.z, &r.w) == 9)
            frames[frame][path] = r;
    }
    return frames;
}

// The angle in radians between two turns (q and -q being the same turn).
double Difference(const LoggedRotation& a, const LoggedRotation& b)
{
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(1.0, dot));
}
} // namespace

TEST(PlayerGeneratedFigure, TheGeneratedGuardWalksItsGeneratedWalk)
{
    std::string level = SampleLevelWithTestScript("TransformLogger", R"(,
    {"name": "paths", "type": "string", "value": "Guard/Hips/LeftUpperLeg,Guard/Hips/RightUpperLeg"},
    {"name": "quitAtFrame", "type": "int", "value": 24})");
    level.insert(level.rfind(']'), kGeneratedGuard);
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    const PlayerRun run = RunPlayer(MakeBundle("GeneratedGuard", files, false), "-batchmode -frames 60");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "do not match"})) << run.output;
    const auto frames = LoggedRotations(run.output);
    ASSERT_GE(frames.size(), 20u) << run.output;
    // The legs swing: each thigh turns over the frames, and the two are apart while they do.
    double leftSwing = 0, apart = 0;
    const LoggedRotation first = frames.begin()->second.at("Guard/Hips/LeftUpperLeg");
    for (const auto& [frame, poses] : frames)
    {
        ASSERT_EQ(poses.count("Guard/Hips/LeftUpperLeg"), 1u) << frame;
        ASSERT_EQ(poses.count("Guard/Hips/RightUpperLeg"), 1u) << frame;
        leftSwing = std::max(leftSwing, Difference(first, poses.at("Guard/Hips/LeftUpperLeg")));
        apart = std::max(apart, Difference(poses.at("Guard/Hips/LeftUpperLeg"), poses.at("Guard/Hips/RightUpperLeg")));
    }
    EXPECT_GT(leftSwing, 0.05) << run.output;
    // The walk starts at the left foot's contact: the left thigh forwards (turned towards +z, about -x), the
    // right one back.
    EXPECT_LT(first.x, -0.05) << run.output;
    EXPECT_GT(frames.begin()->second.at("Guard/Hips/RightUpperLeg").x, 0.05) << run.output;
    EXPECT_GT(apart, 0.1) << run.output;
}
