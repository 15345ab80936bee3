// A sprite of the sample scene waiting for an atlas tagged "ui", as the player loads it: the atlas
// manager asks game code for the tag in the frame after the load.
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both texts are counted in the run's output, and both carry the tag that TaggedSprite writes. A
// changed tag has to change in all three places, or the counts of one drop to zero and the check
// for no warning passes without proving anything.
const char kWarning[] = "SpriteAtlasManager.atlasRequested wasn't listened to while ui requested.";
const char kHeard[] = "AtlasRequestListener: ui";

// Every occurrence; the shared Replaced changes the first only.
std::string EveryReplaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again. The searched text must not be empty: it would match at
    // every position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The built-in logo sprite's stored form, renamed, tagged "ui" and without its texture.
std::string TaggedSprite()
{
    // The object is cut out of the text by its layout: from its identifier back to the nearest
    // line opening with one space and a brace, and forward to the nearest line closing the same
    // way. Deeper indented braces do not match.
    const std::string resources = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "plimo default resources.json");
    const size_t id = resources.find("\"localIdentifier\": 10422");
    const size_t begin = resources.rfind("\n {", id);
    const size_t end = resources.find("\n }", id);
    if (id == std::string::npos || begin == std::string::npos || end == std::string::npos)
        return std::string();
    // Starts behind the line break and takes in the closing brace but no comma after it. With
    // begin 100 and end 500 it copies 402 characters, 101 to 502, the brace being at 502.
    std::string sprite = resources.substr(begin + 1, end + 3 - (begin + 1));
    sprite = Replaced(sprite, "\"localIdentifier\": 10422", "\"localIdentifier\": 60");
    sprite = Replaced(sprite, "\"value\": \"PlimoSplash-cube.png\"", "\"value\": \"Tagged sprite\"");
    sprite = Replaced(sprite, "\"pathID\": 10421", "\"pathID\": 0");
    const size_t tags = sprite.find("\"m_AtlasTags\"");
    // Searching from the tag field's name skips empty lists of earlier fields. The stored tag list
    // has to be empty itself, or a later field's list would be filled. A missing name gives npos,
    // from which this search finds nothing either, so the check below covers both.
    const size_t empty = sprite.find("\"value\": []", tags);
    if (tags == std::string::npos || empty == std::string::npos)
        return std::string();
    return sprite.replace(empty, std::string("\"value\": []").size(), "\"value\": [\"ui\"]");
}

// A game object with scripts of the test assembly: one quitting in frame 5, optionally one listening.
std::string Scripts(bool listen)
{
    // Opens with a comma because it is put directly behind the level's last object. COMPONENTS
    // marks the end of the component list, where the listener's reference may follow. Identifiers
    // 50 to 55, and 60 for the sprite, must be unused in the level.
    std::string text = R"(,
  {"localIdentifier": 50, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 51}}, {"component": {"fileID": 0, "pathID": 53}}COMPONENTS]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Sprite test scripts"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 51, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 50}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]})";
    // One script and one behaviour using it. SCRIPT and NAME each stand here twice and need
    // EveryReplaced, while BEHAVIOUR and FIELDS stand once, so Replaced is enough.
    const char kScript[] = R"(,
  {"localIdentifier": SCRIPT, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "NAME", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "NAME", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": BEHAVIOUR, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 50}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": SCRIPT}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}FIELDS]})";
    std::string quitter = EveryReplaced(Replaced(kScript, "BEHAVIOUR", "53"), "SCRIPT", "52");
    quitter = Replaced(EveryReplaced(quitter, "NAME", "QuitAtFrame"), "FIELDS",
                       R"(,
    {"name": "frames", "type": "int", "value": 5})");
    text += quitter;
    // The placeholder has to go in this case too, as it would leave the description malformed.
    if (!listen)
        return Replaced(text, "COMPONENTS", "");
    std::string listener = EveryReplaced(Replaced(kScript, "BEHAVIOUR", "55"), "SCRIPT", "54");
    listener = Replaced(EveryReplaced(listener, "NAME", "AtlasRequestListener"), "FIELDS", "");
    text += listener;
    return Replaced(text, "COMPONENTS", R"(, {"component": {"fileID": 0, "pathID": 55}})");
}

PlayerRun RunSpriteBundle(const std::string& name, bool taggedSprite, bool listen)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    std::string added = Scripts(listen);
    // The sprite's text has no leading comma, unlike the scripts'. An empty result would leave a
    // dangling comma in the level, which is why the first test checks TaggedSprite before it runs
    // anything.
    if (taggedSprite)
        added += ",\n" + TaggedSprite();
    // The last bracket closes the object list, so the additions become its final entries.
    level.insert(level.rfind(']'), added);
    files["level0"] = Serialize(level);
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    // The scripts name this assembly in m_AssemblyName, so it joins the assembly names the
    // managers already list.
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    // -frames only bounds a run that the script failed to end.
    return RunPlayer(MakeBundle(name, files, false), "-batchmode -frames 600");
}

TEST(PlayerSprites, TheTaggedSpriteMakesOneUnansweredRequestWithoutAListener)
{
    ASSERT_FALSE(TaggedSprite().empty());
    const PlayerRun run = RunSpriteBundle("TaggedSpriteAlone", true, false);
    EXPECT_EQ(0, run.status) << run.output;
    // Shows that the script ended the run, not the frame limit, so the manager had several frames
    // in which to repeat its request.
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, kWarning)) << run.output;
}

TEST(PlayerSprites, AListeningScriptHearsTheTagOnceAndNothingIsWarned)
{
    const PlayerRun run = RunSpriteBundle("TaggedSpriteHeard", true, true);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, kHeard)) << run.output;
    EXPECT_EQ(0, CountOccurrences(run.output, kWarning)) << run.output;
}

TEST(PlayerSprites, WithoutTheTaggedSpriteNothingIsRequested)
{
    // The listener is there although nothing should be heard: a request made without the sprite
    // would show up as its line, and one it missed as the warning, which contains two of the words
    // below.
    const PlayerRun run = RunSpriteBundle("UntaggedScene", false, true);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    for (const char* word : {"AtlasRequestListener", "atlasRequested", "SpriteAtlas", "Sprite '", "9 slice"})
        EXPECT_EQ(0, CountOccurrences(run.output, word)) << word << "\n" << run.output;
}
} // namespace
