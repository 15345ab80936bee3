// Trail renderers as the player draws them: the ribbon follows its moving object, and an emptied trail set
// to destroy itself takes its object with it.
#include "Classes/Tests/PlayerFrameCrop.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Each moving trail takes a block of ids from its base: the game object is the base itself, its
// trail renderer base + 2 and its mover script base + 3. So 3700 also uses 3702 and 3703, and the
// bases stand ten apart to keep the blocks from meeting.
constexpr int kWaveTrailID = 3700;
constexpr int kFadingTrailID = 3710;
constexpr int kPresenceID = 3720;
constexpr int kPathMoverScriptID = 3690;
constexpr int kPresenceScriptID = 3691;
constexpr int kTrailMaterialID = 3692;

// A trail renderer as the data writer describes it, drawn with the given material.
const char kTrailRendererTemplate[] =
    R"json({"localIdentifier": @ID@, "classID": 96, "className": "TrailRenderer", "version": 2, 
"fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, 
"pathID": @GO@}}, {"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}, 
{"name": "m_CastShadows", "type": "UInt8", "flags": 0, "value": 0}, {"name": "m_ReceiveShadows", 
"type": "UInt8", "flags": 256, "value": 1}, {"name": "m_MotionVectors", "type": "UInt8", 
"flags": 0, "value": 1}, {"name": "m_LightProbeUsage", "type": "UInt8", "flags": 0, "value": 0}, 
{"name": "m_ReflectionProbeUsage", "type": "UInt8", "flags": 0, "value": 0, "align": true}, 
{"name": "m_LightmapIndex", "type": "UInt16", "flags": 8388609, "value": 65535}, 
{"name": "m_LightmapIndexDynamic", "type": "UInt16", "flags": 8388609, "value": 65535}, 
{"name": "m_LightmapTilingOffset", "type": "Vector4f", "flags": 8388609, "fields": [{"name": "x", 
"type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", 
"type": "float"}], "value": {"x": 1, "y": 1, "z": 0, "w": 0}}, 
{"name": "m_LightmapTilingOffsetDynamic", "type": "Vector4f", "flags": 8388609, 
"fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", 
"type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 1, "y": 1, "z": 0, "w": 0}}, 
{"name": "m_Materials", "type": "vector", "element": {"type": "PPtr<Material>"}, 
"value": [{"fileID": 0, "pathID": @MAT@}], "align": true}, {"name": "m_StaticBatchInfo", 
"type": "StaticBatchInfo", "flags": 1, "fields": [{"name": "firstSubMesh", "type": "UInt16"}, 
{"name": "subMeshCount", "type": "UInt16"}], "value": {"firstSubMesh": 0, "subMeshCount": 0}}, 
{"name": "m_StaticBatchRoot", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}, 
"flags": 1}, {"name": "m_ProbeAnchor", "type": "PPtr<Transform>", "value": {"fileID": 0, 
"pathID": 0}}, {"name": "m_LightProbeVolumeOverride", "type": "PPtr<GameObject>", 
"value": {"fileID": 0, "pathID": 0}, "align": true}, {"name": "m_SortingLayerID", "type": "int", 
"flags": 8388609, "value": 0}, {"name": "m_SortingLayer", "type": "SInt16", "flags": 1, 
"value": 0}, {"name": "m_SortingOrder", "type": "SInt16", "flags": 1, "value": 0, "align": true}, 
{"name": "m_Time", "type": "float", "value": @TIME@}, {"name": "m_Parameters", 
"type": "LineParameters", "version": 2, "fields": [{"name": "widthMultiplier", "type": "float"}, 
{"name": "widthCurve", "type": "AnimationCurve", "version": 2, "fields": [{"name": "m_Curve", 
"type": "vector", "element": {"type": "Keyframe", "version": 2, "fields": [{"name": "time", 
"type": "float"}, {"name": "value", "type": "float"}, {"name": "inSlope", "type": "float"}, 
{"name": "outSlope", "type": "float"}]}, "alignInside": true}, {"name": "m_PreInfinity", 
"type": "int"}, {"name": "m_PostInfinity", "type": "int"}, {"name": "m_RotationOrder", 
"type": "int"}]}, {"name": "colorGradient", "type": "Gradient", "version": 2, 
"fields": [{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", 
"type": "float"}, {"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key0"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key1"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key2"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key3"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key4"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key5"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key6"}, 
{"type": "ColorRGBA", "fields": [{"name": "r", "type": "float"}, {"name": "g", "type": "float"}, 
{"name": "b", "type": "float"}, {"name": "a", "type": "float"}], "name": "key7"}, 
{"name": "ctime0", "type": "UInt16"}, {"name": "ctime1", "type": "UInt16"}, {"name": "ctime2", 
"type": "UInt16"}, {"name": "ctime3", "type": "UInt16"}, {"name": "ctime4", "type": "UInt16"}, 
{"name": "ctime5", "type": "UInt16"}, {"name": "ctime6", "type": "UInt16"}, {"name": "ctime7", 
"type": "UInt16"}, {"name": "atime0", "type": "UInt16"}, {"name": "atime1", "type": "UInt16"}, 
{"name": "atime2", "type": "UInt16"}, {"name": "atime3", "type": "UInt16"}, {"name": "atime4", 
"type": "UInt16"}, {"name": "atime5", "type": "UInt16"}, {"name": "atime6", "type": "UInt16"}, 
{"name": "atime7", "type": "UInt16"}, {"name": "m_Mode", "type": "int"}, {"name": "m_NumColorKeys", 
"type": "UInt8"}, {"name": "m_NumAlphaKeys", "type": "UInt8", "align": true}]}, 
{"name": "numCornerVertices", "type": "int"}, {"name": "numCapVertices", "type": "int"}, 
{"name": "alignment", "type": "int"}, {"name": "textureMode", "type": "int"}, 
{"name": "generateLightingData", "type": "bool", "align": true}], 
"value": {"widthMultiplier": @WIDTH@, "widthCurve": {"m_Curve": [{"time": 0, "value": 1, 
"inSlope": 0, "outSlope": 0}, {"time": 1, "value": 0, "inSlope": 0, "outSlope": 0}], 
"m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}, "colorGradient": {"key0": {"r": 1, 
"g": 0.8, "b": 0.2, "a": 1}, "key1": {"r": 0.2, "g": 0.4, "b": 1, "a": 0}, "key2": {"r": 0, "g": 0, 
"b": 0, "a": 0}, "key3": {"r": 0, "g": 0, "b": 0, "a": 0}, "key4": {"r": 0, "g": 0, "b": 0, 
"a": 0}, "key5": {"r": 0, "g": 0, "b": 0, "a": 0}, "key6": {"r": 0, "g": 0, "b": 0, "a": 0}, 
"key7": {"r": 0, "g": 0, "b": 0, "a": 0}, "ctime0": 0, "ctime1": 65535, "ctime2": 0, "ctime3": 0, 
"ctime4": 0, "ctime5": 0, "ctime6": 0, "ctime7": 0, "atime0": 0, "atime1": 65535, "atime2": 0, 
"atime3": 0, "atime4": 0, "atime5": 0, "atime6": 0, "atime7": 0, "m_Mode": 0, "m_NumColorKeys": 2, 
"m_NumAlphaKeys": 2}, "numCornerVertices": 2, "numCapVertices": 2, "alignment": 0, 
"textureMode": 0, "generateLightingData": false}}, {"name": "m_MinVertexDistance", "type": "float", 
"value": 0.1}, {"name": "m_Autodestruct", "type": "bool", "value": @AUTO@, "align": true}]})json";

// Fills the template's placeholders. The time and width are pasted in as text, so they have to be
// valid JSON numbers, such as 0.05. Replaced changes only the first match, which is enough because
// each placeholder stands once in the template; a second copy of one would stay in the text and
// break the JSON.
std::string TrailRendererDescription(int id, int gameObjectID, const std::string& time,
                                     const std::string& width, bool autodestruct)
{
    std::string text = kTrailRendererTemplate;
    text = Replaced(text, "@ID@", std::to_string(id));
    text = Replaced(text, "@GO@", std::to_string(gameObjectID));
    text = Replaced(text, "@MAT@", std::to_string(kTrailMaterialID));
    text = Replaced(text, "@TIME@", time);
    text = Replaced(text, "@WIDTH@", width);
    text = Replaced(text, "@AUTO@", autodestruct ? "true" : "false");
    return ",\n  " + text;
}

// Moves the first zero vector that closes its field and leaves z at 0. The two closing braces in
// the pattern matter: they rule out a vector with further members, such as a w.
std::string AtPosition(std::string objects, const std::string& x, const std::string& y)
{
    return Replaced(objects, R"("value": {"x": 0, "y": 0, "z": 0}})",
                    R"("value": {"x": )" + x + R"(, "y": )" + y + R"(, "z": 0}})");
}

// A game object id with its transform at (x, y), its trail (id + 2) and a TrailPathMover (id + 3).
std::string MovingTrail(int id, const std::string& name, const std::string& x, const std::string& y,
                        const std::string& time, const std::string& width, bool autodestruct,
                        const std::string& advance, const std::string& amplitude, int stopAtFrame)
{
    // The position is set while the text holds just the game object's own description, so the
    // vector found cannot belong to a component added afterwards.
    std::string text = AtPosition(ScriptedGameObjectDescription(id, name), x, y);
    text += TrailRendererDescription(id + 2, id, time, width, autodestruct);
    // The extra fields open with a comma because they continue the component's field list. The id
    // + 3 is given to WithComponentOn later, in TrailFiles, once the object is part of the level.
    text += ScriptComponentOnGameObject(id + 3, id, kPathMoverScriptID,
                                        R"(,
    {"name": "advance", "type": "float", "value": )" +
                                            advance + R"(},
    {"name": "amplitude", "type": "float", "value": )" +
                                            amplitude + R"(},
    {"name": "stopAtFrame", "type": "int", "value": )" +
                                            std::to_string(stopAtFrame) + "}");
    return text;
}

// The paced sample (0.02 s a frame; FramePacer quits in the Update of frame 32) with its camera moved to
// x = 300, away from the sample's own objects. "Wave trail" (lifetime 100 s) runs along a sine wave from
// (298.9, 0.3) by 0.06 a frame; "Fading trail" (lifetime 0.05 s, set to destroy itself) moves right by 0.1
// a frame from (299, -0.6) for five frames and then stands still; ObjectPresenceLogger 1 watches it.
BundleFiles TrailFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 32})");
    // The camera is found by its z of -10. The new x has to fit the trails' start positions, 298.9
    // and 299, which lie about one unit to its left.
    level = Replaced(level, R"("value": {"x": 0, "y": 0, "z": -10}})",
                     R"("value": {"x": 300, "y": 0, "z": -10}})");
    std::string added;
    added += MonoScriptDescription(kPathMoverScriptID, "TrailPathMover", "PlimoPlayerTests",
                                   "PlimoPlayerTests.dll");
    added += MonoScriptDescription(kPresenceScriptID, "ObjectPresenceLogger", "PlimoPlayerTests",
                                   "PlimoPlayerTests.dll");
    added += R"(,
  {"localIdentifier": )" +
             std::to_string(kTrailMaterialID) + R"(, "classID": 21, "className": "Material", "material": {
    "m_Name": "Trail", "m_Shader": {"fileID": 1, "pathID": 434}, "m_ShaderKeywords": "", "m_LightmapFlags": 4,
    "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [],
    "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {}}}})";
    // At 0.02 s a frame the 32 frames last about 0.64 s, far below the lifetime of 100 s, so no
    // point of this trail expires and the ribbon only grows. By frame 30 it has advanced about 30
    // * 0.06 = 1.8 units, to x = 300.7.
    added += MovingTrail(kWaveTrailID, "Wave trail", "298.9", "0.3", "100", "0.12", false, "0.06", "0.4", 0);
    // Five steps of 0.1 bring it from 299 to 299.5, and the amplitude of 0 keeps it level. The
    // lifetime of 0.05 s spans two and a half frames, so the last point outlives the next two
    // frames and is too old in the third.
    added += MovingTrail(kFadingTrailID, "Fading trail", "299", "-0.6", "0.05", "0.1", true, "0.1", "0", 5);
    added += ScriptedGameObjectDescription(kPresenceID, "Presence watcher");
    // The target is the trail's game object and not its renderer, so the log tells when the whole
    // object goes. The tag is the 1 in the "ObjectPresenceLogger 1" that the test searches for.
    added += ScriptComponentDescription(kPresenceID, kPresenceScriptID,
                                        R"(,
    {"name": "tag", "type": "int", "value": 1},
    {"name": "target", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
                                            std::to_string(kFadingTrailID) + "}}");
    // The last ']' of the text is taken as the end of the level's object list, so the new objects
    // land behind the existing ones. A description with another array after its objects would
    // receive them in the wrong place.
    level.insert(level.rfind(']'), added + "\n");
    // This has to follow the insertion, since the two game objects are not in the level text
    // before it.
    level = WithComponentOn(level, kWaveTrailID, kWaveTrailID + 3);
    level = WithComponentOn(level, kFadingTrailID, kFadingTrailID + 3);
    files["level0"] = Serialize(level);
    return files;
}

struct TimedLine
{
    double time;
    // Begins right behind the number, punctuation included: a line ending in "at 0.18: gone"
    // leaves ": gone".
    std::string rest;
};

// Lines "<prefix> at <time><rest>" of the output, in order.
std::vector<TimedLine> TimedLines(const std::string& output, const std::string& prefix)
{
    std::vector<TimedLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
    {
        // The prefix may stand anywhere in the line, so text in front of it does no harm.
        // Searching for " at " along with it keeps "ObjectPresenceLogger 1" from also matching a
        // logger numbered 10 or 12.
        const size_t at = line.find(prefix + " at ");
        if (at == std::string::npos)
            continue;
        const char* start = line.c_str() + at + prefix.size() + 4;
        char* end = nullptr;
        // strtod leaves end at the first character that is not part of the number. If no number is
        // there it returns 0 and sets end to start, so such a line is kept with time 0 and the
        // whole remainder in rest.
        const double time = std::strtod(start, &end);
        lines.push_back({time, std::string(end)});
    }
    return lines;
}

// The static is filled at the first call, so cases that run in one process share a single bundle
// folder. The captures go into that folder too, and therefore need different names: frame10.png,
// frame30.png and fading.png.
const fs::path& TrailBundle()
{
    static const fs::path bundle = MakeBundle("MovingRibbons", TrailFiles(), false);
    return bundle;
}

// Leaves out -batchmode, which RunPlayer's default options contain, because a picture is wanted.
// One run captures one frame, so a case that needs two pictures runs the player twice. The limit
// of 40 frames lies above the 32 at which FramePacer quits.
PlayerRun RunCapturing(int frame, const fs::path& png)
{
    return RunPlayer(TrailBundle(), "-frames 40 -capture-frame " + std::to_string(frame) +
                                        " -capture-file '" + png.string() + "'");
}

// None of these words may occur in lines the tests expect. "TrailPathMover Fading trail moved"
// passes because it does not contain "TrailRenderer"; a test script that logged one of the words
// would fail both cases.
bool SaysSomethingWrong(const std::string& output)
{
    return MentionsAnyOf(output, {"TrailRenderer", "LineParameters", "Error", "Exception", "missing",
                                  "Unsupported", "invalid"});
}
} // namespace

// Frames 10 and 30: the wave trail's ribbon runs back from its object along the wave it has travelled,
// narrowing to nothing at its old end; by frame 30 it has drawn a longer stretch of it.
TEST(PlayerTrailDrawing, TheRibbonFollowsItsMovingObject)
{
    UseMesa();
    for (const int frame : {10, 30})
    {
        const fs::path png = TrailBundle() / ("frame" + std::to_string(frame) + ".png");
        const PlayerRun run = RunCapturing(frame, png);
        ASSERT_EQ(0, run.status) << run.output;
        // The count of 32 ties the end of the run to FramePacer: a run that stopped early would
        // show fewer of its lines.
        EXPECT_EQ(32, CountOccurrences(run.output, "FramePacer frame ")) << run.output;
        EXPECT_FALSE(SaysSomethingWrong(run.output)) << run.output;
        std::string rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
        // The crop below is fixed in pixels of a 1136 x 640 frame, so another size has to stop the
        // case before the pixels are indexed.
        ASSERT_EQ(width, 1136);
        ASSERT_EQ(height, 640);
        // The square spans columns 210 to 849 and the full height. The camera's x of 300 falls on
        // column 568, so at 320 pixels a unit the trail starts at 568 - 1.1 * 320 = 216, just
        // inside the left edge, and at frame 30 its head is near 568 + 0.7 * 320 = 792.
        const std::vector<uint8_t> crop = CropRGBAAround(rgba, width, 530, 320, 640);
        EXPECT_TRUE(
            MatchesGoldenImage(("PlayerTrailWave" + std::to_string(frame)).c_str(), crop.data(), 640, 640));
    }
}

// The fading trail's last point is recorded in frame 5; the first frame whose camera step finds it expired
// schedules the destruction, which the next frame's delayed calls carry out.
TEST(PlayerTrailDrawing, AnArmedTrailThatEmptiesInViewDestroysItsObjectTheFrameAfter)
{
    UseMesa();
    const fs::path png = TrailBundle() / "fading.png";
    const PlayerRun run = RunCapturing(3, png);
    ASSERT_EQ(0, run.status) << run.output;
    // The object's name in the prefix keeps out the wave trail, which is moved by the same script.
    const std::vector<TimedLine> moves = TimedLines(run.output, "TrailPathMover Fading trail moved");
    // Five moves agree with the trail's stopAtFrame of 5, and the check keeps back() from being
    // called on an empty list.
    ASSERT_EQ(moves.size(), 5u) << run.output;
    const double lastPoint = moves.back().time;
    const std::vector<TimedLine> watched = TimedLines(run.output, "ObjectPresenceLogger 1");
    ASSERT_FALSE(watched.empty()) << run.output;
    // The frame whose camera step first finds the point older than 0.05 s.
    double expired = -1.0;
    // With the last point at time t and frames 0.02 s apart, the lines at t + 0.02 and t + 0.04
    // are within the lifetime, and t + 0.06 is the first one past it. The extra 0.0001 absorbs
    // rounding in the printed times and is far smaller than a frame.
    for (const TimedLine& line : watched)
        if (line.time > lastPoint + 0.05 + 1e-4)
        {
            expired = line.time;
            break;
        }
    // expired stays at -1 if no line was late enough; without this stop the loop below would
    // expect the object to be gone in every line.
    ASSERT_GE(expired, 0.0) << run.output;
    for (const TimedLine& line : watched)
    {
        // The comparison works both ways: up to and including the expiring frame the object must
        // still be there, and in each later line it must be gone. Continuing the example, t + 0.08
        // is the first line that must read ": gone", so a destruction one frame early or late
        // fails.
        const bool gone = line.rest == ": gone";
        EXPECT_EQ(gone, line.time > expired + 1e-4) << "at " << line.time << "\n" << run.output;
    }
    EXPECT_FALSE(SaysSomethingWrong(run.output)) << run.output;
}
