// The sample's quad turned by a legacy Animation component playing a clip of the shared assets, paced by
// FramePacer at 0.05 s a frame and logged frame by frame through test scripts.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// "Spin": a quarter turn about y over two seconds, looping, on the animated object itself. The keys have
// flat tangents.
const float kSpinKeys[3][2] = {{0.0f, 1.0f}, {0.3826834f, 0.9238795f}, {0.7071068f, 0.7071068f}};

// The clip record as JSON, without a leading or trailing comma, so the caller supplies the
// separators. Each key is its time, the x, y, z, w of the rotation, then eight zeros for the flat
// tangents. The y and w values repeat kSpinKeys by hand: change both together, or SpinAt predicts
// another pose than the player is given.
std::string SpinClipJson(bool legacy, bool withEvent)
{
    return std::string(
               R"({"localIdentifier": 1700, "classID": 74, "className": "AnimationClip", "version": 6, )"
               R"("clip": {"name": "Spin", "wrapMode": 2, "sampleRate": 30, "loop": true, "legacy": )") +
           (legacy ? "true" : "false") +
           R"(, "curves": [{"path": "", "attribute": "m_LocalRotation", "keys": [)"
           R"([0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0], )"
           R"([1, 0, 0.3826834, 0, 0.9238795, 0, 0, 0, 0, 0, 0, 0, 0], )"
           R"([2, 0, 0.7071068, 0, 0.7071068, 0, 0, 0, 0, 0, 0, 0, 0]]}])" +
           (withEvent ? R"(, "events": [{"time": 0.5, "functionName": "OnSpinEvent", "data": "half"}])"
                      : "") +
           "}}";
}

// The rotation's y and w of "Spin" at a time: flat-tangent Hermite segments, looped, then normalised as
// the blend writes it.
void SpinAt(double time, double& y, double& w)
{
    // Expects a time of zero or more. At 2.5, t is 0.5 in segment 0 and h is 0.25 * 2 = 0.5, which
    // gives y 0.19134 and w 0.96194, or 0.19509 and 0.98079 once normalised.
    const double t = std::fmod(time, 2.0);
    const int segment = t < 1.0 ? 0 : 1;
    // Keys lie one second apart, so subtracting the segment's index already gives the fraction
    // within it.
    const double s = t - segment;
    const double h = s * s * (3.0 - 2.0 * s);
    y = kSpinKeys[segment][0] + (kSpinKeys[segment + 1][0] - kSpinKeys[segment][0]) * h;
    w = kSpinKeys[segment][1] + (kSpinKeys[segment + 1][1] - kSpinKeys[segment][1]) * h;
    // Blending component by component shortens the quaternion between keys. x and z are zero in
    // all keys, so y and w make up the whole length.
    const double length = std::sqrt(y * y + w * w);
    y /= length;
    w /= length;
}

// The Animation component of object 101. Its clip references use fileID 1, the shared assets,
// while fileID 0 means the level itself; that is why component and clip can both be 1700. The text
// ends in a comma because it is placed in front of another record.
const char kQuadAnimationJson[] =
    R"({"localIdentifier": 1700, "classID": 111, "className": "Animation", "version": 3, "fields": [)"
    R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 101}}, )"
    R"({"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, )"
    R"({"name": "m_Animation", "type": "PPtr<AnimationClip>", "value": {"fileID": 1, "pathID": 1700}}, )"
    R"({"name": "m_Animations", "type": "vector", "element": {"type": "PPtr<AnimationClip>"}, "align": true, )"
    R"("value": [{"fileID": 1, "pathID": 1700}]}, )"
    R"({"name": "m_WrapMode", "type": "int", "value": 0}, )"
    R"({"name": "m_PlayAutomatically", "type": "bool", "value": true}, )"
    R"({"name": "m_AnimatePhysics", "type": "bool", "align": true, "value": false}, )"
    R"({"name": "m_CullingType", "type": "int", "value": 0}]}, )";

// The event receiver on the quad itself, next to its Animation component.
const char kQuadEventLoggerJson[] =
    R"({"localIdentifier": 1721, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [)"
    R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 101}}, )"
    R"({"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true}, )"
    R"({"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 1720}}, )"
    R"({"name": "m_Name", "type": "string", "value": "", "align": true}]}, )";

// What varies between the tests: the clip's legacy mark, whether it carries an event, and the
// frame at which FramePacer quits.
struct SpinningQuad
{
    bool legacy = true;
    bool withEvent = false;
    int quitAtFrame = 20;
};

// Builds the level, shared assets and managers for one scenario and runs the player on them. The
// name picks the bundle, so each test passes its own.
PlayerRun RunSpinningQuad(const std::string& name, const SpinningQuad& quad)
{
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quad.quitAtFrame) +
                                                                    "}");
    // The logger's own quit frame, 1000, lies beyond the run's limit of 200 frames, which leaves
    // the ending to FramePacer.
    level.insert(level.rfind(']'),
                 MonoScriptDescription(1710, "TransformLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptedGameObjectDescription(1711, "QuadLogger") +
                     ScriptComponentDescription(1711, 1710, R"(,
    {"name": "paths", "type": "string", "value": "Quad"},
    {"name": "quitAtFrame", "type": "int", "value": 1000})"));
    std::string components = R"({"component": {"fileID": 0, "pathID": 1700}})";
    std::string objects = kQuadAnimationJson;
    if (quad.withEvent)
    {
        components += R"(, {"component": {"fileID": 0, "pathID": 1721}})";
        objects += kQuadEventLoggerJson;
        // Script 1720 is what the event logger's m_Script points at, so record, component entry
        // and script are added together or not at all.
        level.insert(level.rfind(']'), MonoScriptDescription(1720, "AnimationEventLogger", "PlimoPlayerTests",
                                                             "PlimoPlayerTests.dll"));
    }
    // The search text includes the closing bracket, so it matches entry 104 where it ends a
    // component list; the new entries go in behind it.
    level = Replaced(level, R"({"component": {"fileID": 0, "pathID": 104}}])",
                     R"({"component": {"fileID": 0, "pathID": 104}}, )" + components + "]");
    // The new records go ahead of object 101's, each bringing its own trailing comma.
    level = Replaced(level, R"({"localIdentifier": 101, )", objects + R"({"localIdentifier": 101, )");
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    const size_t end = shared.rfind(']');
    shared.insert(end, ",\n  " + SpinClipJson(quad.legacy, quad.withEvent) + "\n ");
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["sharedassets0.assets"] = Serialize(shared);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.05"));
    // The limit of 200 lies well above the quit frames used here, 20 and 60, so a pacer that
    // failed to quit would show up as too many logged frames.
    return RunPlayer(MakeBundle(name, files, false), "-batchmode -frames 200");
}

// The game time FramePacer logs for each frame.
std::map<int, double> PacedTimes(const std::string& output)
{
    // Keyed by frame, so the last entry is the latest frame and a repeated line for a frame would
    // replace the earlier one.
    std::map<int, double> times;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        int frame = 0;
        double time = 0;
        double delta = 0;
        if (std::sscanf(line.c_str(), "FramePacer frame %d time %lf delta %lf", &frame, &time, &delta) == 3)
            times[frame] = time;
    }
    return times;
}

// The quad's logged rotation in the frame, or false when the frame has no line.
bool LegacyQuadRotation(const std::string& output, int frame, float rotation[4])
{
    // The space after the number keeps frame 1 from matching the line of frame 10.
    const std::string start = "frame " + std::to_string(frame) + " Quad p ";
    const size_t at = output.find(start);
    if (at == std::string::npos)
        return false;
    const size_t r = output.find(" r (", at);
    return r != std::string::npos && std::sscanf(output.c_str() + r, " r (%f, %f, %f, %f)", &rotation[0],
                                                 &rotation[1], &rotation[2], &rotation[3]) == 4;
}

TEST(PlayerLegacyAnimation, TheQuadTakesTheSpinPoseAtTheGameTimeOfEachFrameAndTheRunQuits)
{
    const PlayerRun run = RunSpinningQuad("SpinningQuad", {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "Legacy"})) << run.output;
    const std::map<int, double> times = PacedTimes(run.output);
    // One entry per frame up to the default quitAtFrame.
    ASSERT_EQ(times.size(), 20u) << "ended by the pacer's quit\n" << run.output;
    for (const int frame : {10, 20})
    {
        // Guards the times.at(frame) below, which would throw on a missing frame.
        ASSERT_EQ(times.count(frame), 1u) << frame << "\n" << run.output;
        float q[4];
        ASSERT_TRUE(LegacyQuadRotation(run.output, frame, q)) << frame << "\n" << run.output;
        double y = 0;
        double w = 0;
        // The expected pose comes from the logged game time rather than frame * 0.05, so the test
        // doesn't depend on the time at which the first frame starts.
        SpinAt(times.at(frame), y, w);
        EXPECT_NEAR(0, q[0], 1e-4) << frame;
        EXPECT_NEAR(y, q[1], 1e-4) << frame << " at " << times.at(frame) << "\n" << run.output;
        EXPECT_NEAR(0, q[2], 1e-4) << frame;
        EXPECT_NEAR(w, q[3], 1e-4) << frame << " at " << times.at(frame);
    }
    EXPECT_GT(times.at(20), 0.5) << "the quad turned through a good part of the clip";
}

TEST(PlayerLegacyAnimation, AClipNotMarkedLegacyIsRefusedOnceAndTheQuadStaysStill)
{
    SpinningQuad quad;
    quad.legacy = false;
    const PlayerRun run = RunSpinningQuad("NonLegacyQuad", quad);
    ASSERT_EQ(run.status, 0) << run.output;
    // The count is exact: a message repeated on each of the 20 frames would fail here.
    EXPECT_EQ(1, CountOccurrences(run.output,
                                  "The AnimationClip 'Spin' used by the Animation component 'Quad' must be marked as Legacy."))
        << run.output;
    float first[4];
    float last[4];
    ASSERT_TRUE(LegacyQuadRotation(run.output, 1, first)) << run.output;
    ASSERT_TRUE(LegacyQuadRotation(run.output, 20, last)) << run.output;
    // Compares the first pose with the last, whatever the pose is; a playing clip would have moved
    // y by far more than float rounding.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(first[i], last[i]) << run.output;
}

// One parsed AnimationEventLogger line. time is the game time of the call, eventTime the event's
// own place in the clip.
struct LoggedEvent
{
    int frame;
    double time;
    double eventTime;
    int legacy;
    int animator;
};

TEST(PlayerLegacyAnimation, TheClipsEventReachesTheQuadsScriptOncePerLoopAsFiredByLegacy)
{
    SpinningQuad quad;
    quad.withEvent = true;
    // 60 frames of 0.05 s make about 3 s, enough for the event's second loop at 2.5 but not for a
    // third at 4.5.
    quad.quitAtFrame = 60;
    const PlayerRun run = RunSpinningQuad("SpinEventQuad", quad);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "no event"})) << run.output;
    const std::map<int, double> times = PacedTimes(run.output);
    ASSERT_EQ(times.size(), 60u) << run.output;

    std::vector<LoggedEvent> events;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        LoggedEvent e{};
        if (std::sscanf(
                line.c_str(),
                "AnimationEventLogger frame %d time %lf event OnSpinEvent at %lf legacy %d animator %d",
                &e.frame, &e.time, &e.eventTime, &e.legacy, &e.animator) == 5)
            events.push_back(e);
    }
    // The game time passes 0.5 and 2.5 within the run: one event per loop, in the frame that crosses it.
    const double last = times.rbegin()->second;
    // These bounds make the count of two below meaningful: the run is clearly past 2.5 and still
    // short of 4.5.
    ASSERT_GT(last, 2.6) << run.output;
    ASSERT_LT(last, 4.4) << run.output;
    ASSERT_EQ(events.size(), 2u) << run.output;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const LoggedEvent& e = events[i];
        EXPECT_EQ(e.legacy, 1) << run.output;
        EXPECT_EQ(e.animator, 0);
        EXPECT_FLOAT_EQ(e.eventTime, 0.5f);
        // The crossing times are 0.5 for the first event and 0.5 + 2.0 = 2.5 for the second, one
        // clip length later.
        const double crossed = 0.5 + 2.0 * static_cast<double>(i);
        EXPECT_GE(e.time, crossed - 1e-4) << e.frame << "\n" << run.output;
        // The window is one frame wide, so 0.05 must follow the step given to PacedGlobalManagers;
        // 1e-4 allows for rounding in the log.
        EXPECT_LT(e.time, crossed + 0.05 + 1e-4) << e.frame << "\n" << run.output;
    }
}
} // namespace
