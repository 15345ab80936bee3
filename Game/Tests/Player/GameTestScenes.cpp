/*
 * Builds the scenes and manager files that the player tests load, runs the player, and reads its
 * log and frames back. A scene starts as JSON text: it is parsed, chosen behaviours have their
 * script replaced, test records are appended, and the result is written out as text again for the
 * serializer. The record helpers return JSON fragments that a caller joins with commas into the
 * array the scene functions take. Manager files are edited mostly as plain text, so their search
 * strings must match the description files character for character. The last helpers search the
 * log, compare pixels and run text recognition on a part of a captured frame.
 */
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// Writes compact JSON, without the spaces and line breaks of the description files. A text
// replacement that looks for "value": with a space after the colon has to run on the file's text,
// before it passes through here.
std::string Written(const rapidjson::Document& document)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

// Searches the record's fields in order and returns the first with that name, or null. The pointer
// goes into the document itself, so writing through it changes the level; it stays good only until
// the fields array grows.
rapidjson::Value* FieldOf(rapidjson::Value& object, const char* name)
{
    for (rapidjson::Value& field : object["fields"].GetArray())
        if (field["name"] == name)
            return &field;
    return nullptr;
}
// Appends the test records behind the level's own objects, whose order and places in the array
// stay as they were. The text must be a JSON array; "[]" adds nothing. The level is changed in
// place as well as returned as text.
std::string WithObjects(rapidjson::Document& level, const char* testObjects)
{
    rapidjson::Value& objects = level["objects"];
    // The rig takes its memory from the level's allocator, so what is parsed here lives as long as
    // the level does.
    rapidjson::Document rig(&level.GetAllocator());
    rig.Parse(testObjects);
    EXPECT_FALSE(rig.HasParseError());
    for (rapidjson::Value& object : rig.GetArray())
        objects.PushBack(rapidjson::Value(object, level.GetAllocator()), level.GetAllocator());
    return Written(level);
}
} // namespace

namespace
{
// Each swapped behaviour takes the test script in place of its own.
void SwapScripts(rapidjson::Document& level, const std::vector<ScriptSwap>& swaps)
{
    rapidjson::Value& objects = level["objects"];
    for (const ScriptSwap& swap : swaps)
    {
        // The loop below does not stop at the first match, so the flag records whether the
        // identifier was met at all.
        bool found = false;
        for (rapidjson::Value& object : objects.GetArray())
        {
            // Entries that stand for other objects (an included file's) have no identifier of their own.
            if (!object.HasMember("localIdentifier") || object["localIdentifier"].GetInt() != swap.behaviour)
                continue;
            // Only pathID is replaced; the reference keeps its fileID, so the new script is looked
            // up in the same file as the old one.
            rapidjson::Value* script = FieldOf(object, "m_Script");
            EXPECT_NE(script, nullptr);
            (*script)["value"]["pathID"].SetInt(swap.script);
            found = true;
        }
        // A swap whose behaviour is not in the scene fails the test here, rather than letting it
        // run on with the scene's own script.
        EXPECT_TRUE(found) << "behaviour " << swap.behaviour;
    }
}
} // namespace

// The descriptions folder is tried first, so a file present in both folders is taken from there.
// The fallback path is returned without a check, and a name found in neither folder shows up only
// when the file is read.
fs::path GameDescriptionPath(const std::string& file)
{
    const fs::path fixture = fs::path(PLIMO_GAME_DESCRIPTIONS) / file;
    return fs::exists(fixture) ? fixture : fs::path(PLIMO_GAME_SCENES) / file;
}

std::vector<uint8_t> GameSceneWith(const char* testObjects, const std::vector<ScriptSwap>& swaps)
{
    return GameSceneFileWith("level0.json", testObjects, swaps);
}

std::vector<uint8_t> GameSceneFileWith(const char* description, const char* testObjects,
                                       const std::vector<ScriptSwap>& swaps)
{
    return GameSceneTextWith(ReadText(GameDescriptionPath(description)), testObjects, swaps);
}

// Takes the description as JSON text, so a caller can edit it before it is parsed.
std::vector<uint8_t> GameSceneTextWith(const std::string& description, const char* testObjects,
                                       const std::vector<ScriptSwap>& swaps)
{
    rapidjson::Document level;
    level.Parse(description.c_str());
    EXPECT_FALSE(level.HasParseError());
    // Swaps come before the test records are appended, so a swap's identifier is matched against
    // the scene's own objects only.
    SwapScripts(level, swaps);
    return Serialize(WithObjects(level, testObjects));
}

// Takes the same steps as GameSceneTextWith, but leaves the last one to SerializeInto, which gets
// the bundle's files and the name to store the scene under.
void GameSceneFileInto(BundleFiles& files, const std::string& name, const char* description, const char* testObjects,
                       const std::vector<ScriptSwap>& swaps)
{
    rapidjson::Document level;
    // Parse copies the strings it keeps, so the temporary text may go away at the end of this
    // statement.
    level.Parse(ReadText(GameDescriptionPath(description)).c_str());
    EXPECT_FALSE(level.HasParseError()) << description;
    SwapScripts(level, swaps);
    SerializeInto(files, name, WithObjects(level, testObjects));
}

// Returns JSON text, not serialized bytes, so the caller still has to serialize it.
std::string ManagersWithScenesText(const std::vector<std::string>& scenes)
{
    const std::string game = "\"Marrowtide.dll\"";
    rapidjson::Document managers;
    // The search text includes the quotes, so it matches the whole string "Marrowtide.dll", and
    // the test assembly lands right behind it in the same list.
    managers.Parse(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"), game,
                            game + ", \"MarrowtideTests.dll\"")
                       .c_str());
    EXPECT_FALSE(managers.HasParseError());
    auto& allocator = managers.GetAllocator();
    for (rapidjson::Value& object : managers["objects"].GetArray())
    {
        if (object["className"] == "BuildSettings")
        {
            rapidjson::Value& list = (*FieldOf(object, "scenes"))["value"];
            // The sample's own scenes are dropped, and the given ones take their places in the
            // order passed: the first path becomes entry 0, the second entry 1.
            list.Clear();
            for (const std::string& scene : scenes)
                list.PushBack(rapidjson::Value(scene.c_str(), allocator), allocator);
        }
        if (object["className"] == "QualitySettings")
        {
            rapidjson::Value& levels = (*FieldOf(object, "m_QualitySettings"))["value"];
            // A deep copy of the last level, taken before the loop: appending can move the array's
            // elements, and a reference into it would then dangle. The list must hold at least one
            // level.
            const rapidjson::Value high(levels[levels.Size() - 1], allocator);
            // Fills up to eight levels. With six in the sample, the loop adds "Level 6" and "Level
            // 7"; with eight or more it adds nothing.
            for (int level = int(levels.Size()); level < 8; ++level)
            {
                rapidjson::Value copy(high, allocator);
                // Passing the allocator makes the document copy the name; without it the value
                // would point into a string that ends with this statement.
                copy["name"].SetString(("Level " + std::to_string(level)).c_str(), allocator);
                levels.PushBack(copy, allocator);
            }
        }
    }
    return Written(managers);
}

// Only the assembly list changes here; the sample's scenes, quality levels and timing stay as its
// description has them.
std::vector<uint8_t> ManagersWithTestScripts()
{
    const std::string game = "\"Marrowtide.dll\"";
    return Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"), game,
                              game + ", \"MarrowtideTests.dll\""));
}

// Also lists PlimoPlayerTests.dll, the assembly the FramePacer script records name. The step is
// pasted in as it stands, so it must be the text of a JSON number, such as "0.02".
std::vector<uint8_t> PacedManagersWithTestScripts(const char* step)
{
    const std::string game = "\"Marrowtide.dll\"";
    const std::string managers =
        Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"), game,
                 game + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    return Serialize(Replaced(managers, "\"value\": 0.3333333", std::string("\"value\": ") + step));
}

// Extends the last record of the menu driver, whose final field is the reference to 3288. The
// closing "]}" is cut off, the continue button and the extra fields go in, and "]}" is put back.
// Extra fields must each start with a comma, as SceneReference writes them; an empty string adds
// just the button.
std::string ContinuingMenuDriver(const std::string& fields)
{
    const std::string driver = kMenuDriverObjects;
    const std::string last = R"("pathID":3288}}]})";
    EXPECT_NE(driver.find(last), std::string::npos);
    return Replaced(driver, last,
                    R"("pathID":3288}})" + SceneReference("continueButton", "UiButton", 3236) + fields +
                        "]}");
}

// Returns records joined by commas but without the enclosing brackets, so the caller can add its
// own before wrapping them in an array. Identifiers 5101, 5110, 5111 (the transform) and 5112 are
// taken. The identifiers in more are only listed as components of the rig; their behaviour records
// have to come from the caller, with 5110 as their object.
std::string FramePacerRig(int quitAtFrame, std::initializer_list<int> more)
{
    std::vector<int> components = {5112};
    components.insert(components.end(), more.begin(), more.end());
    return std::string(
               R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)") +
           SceneObject(5110, "Test rig", components) + "," +
           SceneBehaviour(5112, 5110, 5101,
                          R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) +
                              "}");
}

// Starts from the game's own managers, found through GameDescriptionPath, where the functions
// above start from the sample's.
std::vector<uint8_t> ShippedManagers(const char* step, bool troubleTraced)
{
    const std::string game = "\"Marrowtide.dll\"";
    std::string managers = Replaced(ReadText(GameDescriptionPath("globalgamemanagers.json")), game,
                                    game + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    // Makes sure the value to be replaced is there; otherwise the run would go on with the
    // description's own step and fail in less obvious ways.
    EXPECT_NE(managers.find("\"value\": 0.3333333"), std::string::npos);
    if (troubleTraced)
    {
        // The player settings' last field is the colour space; the trace types are stored after it.
        const std::string colourSpace = "\"name\": \"m_ActiveColorSpace\",\n     \"type\": \"int\",\n     \"value\": 0\n    }";
        // The search text spans several lines with their indentation, so a change in the layout of
        // the description file makes this check fail.
        EXPECT_NE(managers.find(colourSpace), std::string::npos);
        managers = Replaced(managers, colourSpace,
                            colourSpace + R"(, {"name": "m_StackTraceTypes", "type": "vector", "element": {"type": "int"},)"
                                          R"( "value": [1, 1, 1, 0, 1, 1]})");
    }
    return Serialize(Replaced(managers, "\"value\": 0.3333333", std::string("\"value\": ") + step));
}

// Reads from the first occurrence of the marker: "Quality " in a line "Quality 7" gives "7". The
// result is empty both when the marker is missing and when nothing follows it on its line.
std::string RestOfLine(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t from = at + marker.size();
    // On a last line without a line break, find gives npos and the length becomes huge, which
    // substr cuts down to the end of the text.
    return output.substr(from, output.find('\n', from) - from);
}

// The strings are fragments, not whole lines, so one log line can be matched in pieces that skip a
// changing part, such as the identifier between "Title music " and " mode 1 clip". The assertion
// leaves only this function; the calling test goes on after a failure.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n"
                                            << output;
        // The search resumes behind the match, so a fragment listed twice has to occur twice.
        at = found + line.size();
    }
}

// Counts occurrences that do not overlap, also several on one line: "aa" occurs twice in "aaaa".
// The text must not be empty, since the search moves on by its length.
size_t CountOf(const std::string& output, const std::string& line)
{
    size_t count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size()))
        ++count;
    return count;
}

// The one name serves as both asset name and class name, and the namespace is empty; a script
// inside a namespace needs a record of its own. Names are pasted in unescaped, so they must not
// contain quotes or backslashes.
std::string SceneScript(int id, const char* name, const char* assembly)
{
    return std::string(R"({"localIdentifier":)") + std::to_string(id) +
           R"(,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":")" +
           name +
           R"("},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":")" +
           name +
           R"("},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":")" +
           assembly + R"("},{"name":"m_IsEditorScript","type":"bool","value":false}]})";
}

// A game object with its transform at id + 1 and its behaviours at the given ids.
std::string SceneObject(int id, const char* name, const std::vector<int>& behaviours)
{
    // The transform comes first in the component list. Identifier 1196 with behaviours 1198 and
    // 1199 lists 1197, 1198 and 1199, so id + 1 must be free in the scene.
    std::string components = R"({"component":{"fileID":0,"pathID":)" + std::to_string(id + 1) + "}}";
    for (int behaviour : behaviours)
        components += R"(,{"component":{"fileID":0,"pathID":)" + std::to_string(behaviour) + "}}";
    // Two records come back, joined by a comma: the object, then its transform at the origin,
    // unrotated, at scale 1 and without a parent.
    return std::string(R"({"localIdentifier":)") + std::to_string(id) +
           R"(,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[)" +
           components +
           R"(]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":")" +
           name +
           R"("},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},)" +
           R"({"localIdentifier":)" + std::to_string(id + 1) +
           R"(,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":)" +
           std::to_string(id) +
           R"(}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]})";
}

// A behaviour of the script on the object, with its fields (each preceded by a comma).
std::string SceneBehaviour(int id, int object, int script, const std::string& fields)
{
    // The link between object and behaviour goes both ways: this record names its object, and the
    // object's component list has to name this identifier too.
    return std::string(R"({"localIdentifier":)") + std::to_string(id) +
           R"(,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":)" +
           std::to_string(object) +
           R"(}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":)" +
           std::to_string(script) + R"(}},{"name":"m_Name","type":"string","align":true,"value":""})" +
           fields + "]}";
}

// The leading comma lets references be chained and passed straight to SceneBehaviour. The fileID
// of 0 means that the target is in the same file as the behaviour.
std::string SceneReference(const char* name, const char* type, int id)
{
    return std::string(R"(,{"name":")") + name + R"(","type":"PPtr<$)" + type +
           R"(>","value":{"fileID":0,"pathID":)" + std::to_string(id) + "}}";
}

// The right and bottom edges are excluded, so 10 to 12 covers columns 10 and 11, and an empty
// rectangle counts 0. Each colour channel may differ by up to 2: against black, (2, 2, 2) still
// matches and (3, 0, 0) does not. Alpha is ignored.
int CapturedFrame::CountUnlike(int x0, int y0, int x1, int y1, const uint8_t (&rgb)[3]) const
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const uint8_t* pixel = At(x, y);
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int(pixel[channel]) - int(rgb[channel])) > 2)
                {
                    ++count;
                    // A pixel counts once, however many of its channels differ.
                    break;
                }
        }
    return count;
}

// Returns an assertion result, so a caller's ASSERT_TRUE prints the player's log along with the
// reason for a failure.
testing::AssertionResult RunAndCaptureFrame(const fs::path& bundle, const std::string& options,
                                            CapturedFrame& frame, std::string* output)
{
    UseMesa();
    const fs::path png = CapturedFramePath(bundle);
    const PlayerRun run = RunPlayer(bundle, options + " -capture-file '" + png.string() + "'");
    // Handed over before the checks below, so the caller has the log of a failed run too.
    if (output)
        *output = run.output;
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error << "\n" << run.output;
    return testing::AssertionSuccess();
}

// The menu scene's objects end at 3294: the new-run button 3245, the first run entry 3263, the HUD camera
// 3226 and the preview 3288.
const char kMenuDriverObjects[] = R"([
{"localIdentifier":5000,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"MenuDriver"},{"name":"m_ExecutionOrder","type":"int","value":-100},{"name":"m_ClassName","type":"string","align":true,"value":"MenuDriver"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":5001,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":5002}},{"component":{"fileID":0,"pathID":5003}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Menu driver"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":5002,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5001}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":5003,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5001}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":5000}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"newRunButton","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":3245}},{"name":"firstEntry","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":3263}},{"name":"hudCamera","type":"PPtr<$Camera>","value":{"fileID":0,"pathID":3226}},{"name":"preview","type":"PPtr<$CharacterPreview>","value":{"fileID":0,"pathID":3288}}]}
])";

// One fixed name inside the bundle: a later capture of the same bundle goes to the same path, and
// a test can find the picture again from the bundle alone.
fs::path CapturedFramePath(const fs::path& bundle)
{
    return bundle / "frame.png";
}

// Cuts the rectangle out of the picture, enlarges it and has tesseract read it as a single line of
// text (--psm 7). Negating turns light text on a dark ground into dark on light.
std::string ReadLineInFrame(const fs::path& png, int x, int y, int width, int height, LineScaling scaling)
{
    // Two doublings make the crop four times as large, 100 x 20 becoming 400 x 80. With -resize
    // the edges are interpolated; -scale repeats pixels and keeps them hard.
    const char* const scale = scaling == LineScaling::Smooth ? " -resize 200% -resize 200%" : " -scale 200% -scale 200%";
    // The crop is kept beside the picture under its corner's coordinates, so a second read from
    // the same corner overwrites it, whatever its size.
    const fs::path crop = png.parent_path() / ("line-" + std::to_string(x) + "-" + std::to_string(y) + ".png");
    // The paths stand in single quotes for the shell, so they may hold spaces but no single quote.
    // Because of the &&, tesseract runs only if convert succeeded; otherwise the result is empty.
    const std::string command = "convert '" + png.string() + "' -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " +repage" + scale + " -colorspace Gray -negate -level 0%,75% '" + crop.string() +
                                "' && tesseract '" + crop.string() + "' stdout --psm 7 2>/dev/null";
    return ReadTextOfCommand(command);
}

// Gives the command's standard output without spaces, line breaks and form feeds, so "New run" is
// to be compared as "Newrun". The result is empty if the command cannot be started, and its exit
// status is not reported.
std::string ReadTextOfCommand(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[256];
    size_t got;
    // Reads until the command closes its output; fread returns 0 then, and the text can be longer
    // than the buffer.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    std::string line;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\f' && c != '\r')
            line += c;
    return line;
}
