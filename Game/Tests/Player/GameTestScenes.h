#pragma once

#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The game's first scene edited for a player test: test objects of "MarrowtideTests.dll" appended and
// some of the scene's behaviours swapped for their logging test classes.

struct ScriptSwap
{
    int behaviour;
    int script;
};

// The title screen's driver (MenuDriver, ids 5000 to 5003): it taps "New run" and the first difficulty.
extern const char kMenuDriverObjects[];
// A description of the game's test scenes, or else of the shipped game bundle's ("Menu.json", "demo.json").
fs::path GameDescriptionPath(const std::string& file);
// The test objects are a JSON array of records whose scripts come before the behaviours naming them.
std::vector<uint8_t> GameSceneWith(const char* testObjects, const std::vector<ScriptSwap>& swaps);
// Another scene of the game's descriptions ("hud.json") with test objects appended and scripts swapped.
std::vector<uint8_t> GameSceneFileWith(const char* description, const char* testObjects,
                                       const std::vector<ScriptSwap>& swaps = {});
// A scene description's text, edited by the test, with test objects appended and scripts swapped.
std::vector<uint8_t> GameSceneTextWith(const std::string& description, const char* testObjects,
                                       const std::vector<ScriptSwap>& swaps = {});
// The same written into the bundle's files under the name, with the resources its clips make.
void GameSceneFileInto(BundleFiles& files, const std::string& name, const char* description, const char* testObjects,
                       const std::vector<ScriptSwap>& swaps = {});
// The sample's managers, whose script manager also names the test scripts' assembly.
std::vector<uint8_t> ManagersWithTestScripts();
// The same, also naming "PlimoPlayerTests.dll" for its frame pacer, with the time manager's "Maximum
// Allowed Timestep" the step each paced frame advances by.
std::vector<uint8_t> PacedManagersWithTestScripts(const char* step);
// The title's driver given the title's continue button (3236), which it taps while the title offers it, and
// the further fields given (each after a comma).
std::string ContinuingMenuDriver(const std::string& fields = "");
// The frame pacer (5101, 5112) on the test rig 5110, which also holds the given components, quitting at a
// frame.
std::string FramePacerRig(int quitAtFrame, std::initializer_list<int> more = {});
// The shipped game bundle's own managers, naming the test assemblies too, each paced frame advancing by the
// step. With troubleTraced, every log type but the plain log has a stack trace, so each warning, error,
// assert and exception (a load's consistency repair among them) ends in its "(Filename: ... Line: ...)"
// trailer, and the test scripts' lines do not.
std::vector<uint8_t> ShippedManagers(const char* step, bool troubleTraced = false);
// The sample's managers as text, naming the test scripts' assembly too, with the build list the given scene
// paths ("Assets/Scenes/Menu.plimo", ...) and eight quality levels, as the menu's device table names.
std::string ManagersWithScenesText(const std::vector<std::string>& scenes);
// The player's options for a batch-mode run that its test script ends with a quit once it has done its
// part. Batch-mode frames draw nothing and take as little as 15 microseconds on an idle core, so a frame
// limit worth a few seconds of game time on a loaded machine ends such a run before its last taps on an
// idle one; this limit only stops a script that never quits.
inline const std::string kBatchUntilTheScriptQuits = "-batchmode -frames 10000000";
// The options that capture the mix to the WAV file, one block a frame, each frame paced to its block. The
// numbered frame path lists no frame, so none is saved, but it makes game time run as the sound does:
// unpaced, a script that quits after eight seconds of game time writes a block for each of the half a
// million batch frames an idle core turns in them, gigabytes that the case then reads back whole.
inline std::string SoundCapturedInGameTime(const fs::path& wav)
{
    return " -audio-capture-file '" + wav.string() + "' -capture-file '" +
           (wav.parent_path() / "unsaved-%d.png").string() + "'";
}
// The rest of the line after the marker, or empty.
std::string RestOfLine(const std::string& output, const std::string& marker);
// Each line in order, each after the one before.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines);
size_t CountOf(const std::string& output, const std::string& line);

// Scene records as the data writer reads them: a script of an assembly; a game object with its transform at
// id + 1 and its behaviours at the given ids; a behaviour of the script on the object with its fields (each
// preceded by a comma); a reference field.
std::string SceneScript(int id, const char* name, const char* assembly);
std::string SceneObject(int id, const char* name, const std::vector<int>& behaviours);
std::string SceneBehaviour(int id, int object, int script, const std::string& fields = "");
std::string SceneReference(const char* name, const char* type, int id);

// A frame the player saved with graphics: its pixels (rows top-down) and size.
struct CapturedFrame
{
    std::string rgba;
    int width = 0;
    int height = 0;

    const uint8_t* At(int x, int y) const
    {
        return reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(y) * width + x) * 4;
    }
    // Pixels of the rectangle [x0, x1) x [y0, y1) whose colour is more than 2 off the given one in a channel.
    int CountUnlike(int x0, int y0, int x1, int y1, const uint8_t (&rgb)[3]) const;
};
// Runs the player with graphics on Mesa's software driver and reads back the frame it saved; with output,
// what the player wrote too.
testing::AssertionResult RunAndCaptureFrame(const fs::path& bundle, const std::string& options,
                                            CapturedFrame& frame, std::string* output = nullptr);
// The frame RunAndCaptureFrame saved in the bundle.
fs::path CapturedFramePath(const fs::path& bundle);
// The one line of text tesseract reads in the rectangle [x, x + width) x [y, y + height) of a saved frame,
// cropped, scaled up twice and turned dark on light (its lighter tones raised to white), with every space
// dropped: its word gaps are not the font's. Scaled in blocks, a panel's edge in the rectangle stays a sharp
// line tesseract leaves out; glyphs only ten pixels high, away from any edge, read better scaled smoothly.
enum class LineScaling
{
    Blocks,
    Smooth
};
std::string ReadLineInFrame(const fs::path& png, int x, int y, int width, int height,
                            LineScaling scaling = LineScaling::Blocks);
// What a shell command that ends in tesseract prints, without spaces or line breaks: one line of text.
std::string ReadTextOfCommand(const std::string& command);

