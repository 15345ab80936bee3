#include "Game/Tests/Player/GameTestScenes.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Saved progress across runs of the real player: the game's first scene with a progress record, its
// skills, an item catalogue, a hero and the test script that plays the runs, all sharing one preference
// folder (the sandbox's Library/Preferences under XDG_DATA_HOME).

namespace
{
// y = x between 0 and 1.
std::string DiagonalCurve(const char* name)
{
    return std::string(R"(,{"name":")") + name +
           R"(","type":"AnimationCurve","version":2,"fields":[{"name":"m_Curve","type":"vector","element":{"type":"Keyframe","version":2,"fields":[{"name":"time","type":"float"},{"name":"value","type":"float"},{"name":"inSlope","type":"float"},{"name":"outSlope","type":"float"}]},"alignInside":true},{"name":"m_PreInfinity","type":"int"},{"name":"m_PostInfinity","type":"int"},{"name":"m_RotationOrder","type":"int"}],"value":{"m_Curve":[{"time":0,"value":0,"inSlope":1,"outSlope":1},{"time":1,"value":1,"inSlope":1,"outSlope":1}],"m_PreInfinity":2,"m_PostInfinity":2,"m_RotationOrder":4}})";
}

std::string Values(const char* name, const char* type, const char* values)
{
    return std::string(R"(,{"name":")") + name + R"(","type":"vector","element":{"type":")" + type +
           R"("},"value":[)" + values + "]}";
}

// Scripts 300 to 304; the progress object 310 (record 312, skills 313), the catalogue 320 (322), the rifle
// 330 (332) and the shells 340 (342) it lists, the hero 350 (inventory 352, item store 353, character 354,
// mover 355) and the test rig 360 (script 362). The scene's own scripts: NavMover 5, Firearm 80, Inventory
// 81, ItemStore 82, StackItem 83. Skill 2, the rifle's, starts at 0.25 on difficulty 0.
std::string ProgressRig()
{
    const std::vector<std::string> records = {
        SceneScript(300, "SaveData", "Marrowtide.dll"),
        SceneScript(301, "Skills", "Marrowtide.dll"),
        SceneScript(302, "ItemCatalogue", "Marrowtide.dll"),
        SceneScript(303, "PlayerCharacter", "Marrowtide.dll"),
        SceneScript(304, "ProgressScript", "MarrowtideTests.dll"),
        SceneObject(310, "Progress", {312, 313}),
        SceneBehaviour(312, 310, 300,
                       SceneReference("skills", "Skills", 313) +
                           Values("LevelThresholds", "int", "100, 300, 600") +
                           DiagonalCurve("ProgressCurve")),
        SceneBehaviour(313, 310, 301, DiagonalCurve("Curve") + Values("start2", "float", "0.25, 0.5, 0.75")),
        SceneObject(320, "Catalogue", {322}),
        SceneBehaviour(
            322, 320, 302,
            R"(,{"name":"AllItems","type":"vector","element":{"type":"PPtr<$Item>"},"value":[{"fileID":0,"pathID":332},{"fileID":0,"pathID":342}]})"),
        SceneObject(330, "Rifle", {332}),
        SceneBehaviour(
            332, 330, 80,
            R"(,{"name":"count","type":"int","value":1},{"name":"maxCount","type":"int","value":1},{"name":"sourceType","type":"int","value":2})"),
        SceneObject(340, "Shells", {342}),
        SceneBehaviour(
            342, 340, 83,
            R"(,{"name":"stackable","type":"bool","align":true,"value":true},{"name":"count","type":"int","value":10},{"name":"maxCount","type":"int","value":30},{"name":"stockKind","type":"int","value":1})"),
        SceneObject(350, "Hero", {352, 353, 354, 355}),
        SceneBehaviour(352, 350, 81),
        SceneBehaviour(353, 350, 82),
        SceneBehaviour(354, 350, 303,
                       R"(,{"name":"maxHealth","type":"float","value":100})" +
                           SceneReference("mover", "NavMover", 355)),
        SceneBehaviour(
            355, 350, 5,
            R"(,{"name":"useAgent","type":"bool","align":true,"value":false},{"name":"speed","type":"float","value":2})"),
        SceneObject(360, "Progress rig", {362}),
        SceneBehaviour(362, 360, 304,
                       SceneReference("save", "SaveData", 312) +
                           SceneReference("hero", "PlayerCharacter", 354)),
    };
    std::string rig = "[";
    for (const std::string& record : records)
        rig += (rig.size() > 1 ? "," : "") + record;
    return rig + "]";
}

// A record as the store writes it: "<kind> <key length> <key> <value length> <value> <CRC-32>\n".
std::string StoreRecord(char kind, const std::string& key, const std::string& value)
{
    const std::string record = std::string(1, kind) + " " + std::to_string(key.size()) + " " + key + " " +
                               std::to_string(value.size()) + " " + value;
    char check[16];
    std::snprintf(check, sizeof check, " %08x\n", ComputeCRC32(record.data(), record.size()));
    return record + check;
}

// The store's record of the key with its value replaced and its check value made again, as a writer
// with a fault of its own would leave it: "s <key length> <key> <value length> <value> <check>\n".
std::string WithStoredString(std::string store, const std::string& key, const std::string& value)
{
    const std::string head = "s " + std::to_string(key.size()) + " " + key + " ";
    const size_t at = store.find(head);
    EXPECT_NE(at, std::string::npos) << key << "\n" << store;
    if (at == std::string::npos)
        return store;
    const size_t end = store.find('\n', at);
    store.replace(at, end + 1 - at, StoreRecord('s', key, value));
    return store;
}
} // namespace

// The first run starts a new game and saves what the hero got; the second binds a fresh hero to the same
// progress; the third finds a damaged flagged-names value, says so once and plays on.
TEST(GamePlayer, ProgressSavedInOneRunComesBackInTheNext)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneWith(ProgressRig().c_str(), {});
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("SavedProgress", files, false);
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "SavedProgressHome";
    DataHome dataHome(home);
    const fs::path store = home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs";

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output,
                  {"SaveIndex 0 state 0",
                   "CharacterAttached items none equipped none flagged none health 1.00 level 0 skill 0.00",
                   "Progress saved", "Frames 3"});
    ASSERT_TRUE(fs::exists(store));

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"SaveIndex 1 state 1",
                                  "CharacterAttached items Rifle:1 Shells:12 equipped Rifle flagged Gate "
                                  "health 0.75 level 1 skill 0.30",
                                  "Frames 3"});
    EXPECT_EQ(second.output.find("Progress saved"), std::string::npos);
    for (const PlayerRun* run : {&first, &second})
        for (const char* unexpected : {"Exception", "rror"})
            EXPECT_EQ(run->output.find(unexpected), std::string::npos) << unexpected << "\n" << run->output;

    WriteBytes(store,
               [&]
               {
                   const std::string damaged =
                       WithStoredString(ReadText(store), "Save1.Flagged", "@@@@|Gate");
                   return std::vector<uint8_t>(damaged.begin(), damaged.end());
               }());
    const PlayerRun third = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, third.status) << third.output;
    ExpectInOrder(third.output, {"Corrupt preference value: Save1.Flagged", "SaveIndex 1 state 1",
                                 "CharacterAttached items Rifle:1 Shells:12 equipped Rifle flagged none "
                                 "health 0.75 level 1 skill 0.30",
                                 "Frames 3"});
    EXPECT_EQ(CountOf(third.output, "Corrupt preference value"), 1u);
    EXPECT_EQ(third.output.find("Exception"), std::string::npos) << third.output;
}

// The game bundle as the build writes it, started on a save whose typed values are all damaged: every
// reader gives its default, the first scene loads and the frames run, with no managed exception. Then the
// same on a store file cut short, which opens empty with one error line.
TEST(GamePlayer, TheGameStartsOnADamagedSave)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "DamagedSaveHome";
    fs::remove_all(home);
    DataHome dataHome(home);
    const fs::path store = home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs";
    std::string damaged = "PlimoPreferences 1\n";
    const auto add = [&](char kind, const std::string& key, const std::string& value)
    {
        damaged += std::string(1, kind) + " " + std::to_string(key.size()) + " " + key + " " +
                   std::to_string(value.size()) + " " + value + "\n";
    };
    add('s', "SaveIndex", "one");
    for (const char* slot : {"Save0.", "Save1."})
    {
        add('s', std::string(slot) + "State", "\x01\x02");
        add('i', std::string(slot) + "Difficulty", "99999999999999999999");
        add('f', std::string(slot) + "Health", "nan");
        add('s', std::string(slot) + "Flagged", "@@@@|Gate");
        add('s', std::string(slot) + "Items", "AwQF|ab");
        add('s', std::string(slot) + "Equipped", "AQAAAA");
        add('s', std::string(slot) + "Position", "BwAAgD8=");
        add('s', std::string(slot) + "Rotation", "|");
    }
    fs::create_directories(store.parent_path());
    const fs::path bundle = fs::path(PLIMO_GAME_BUNDLE);
    for (const std::string& file : {damaged, damaged.substr(0, damaged.size() / 2)})
    {
        WriteBytes(store, std::vector<uint8_t>(file.begin(), file.end()));
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(run.output.find("UnloadTime"), std::string::npos) << "the first scene loads\n" << run.output;
        for (const char* unexpected : {"Exception", "ERROR: AddressSanitizer", "runtime error"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
        // Numbers that are none are damaged records too: the file is kept beside the store, said once.
        EXPECT_EQ(CountOf(run.output, "is damaged; its whole records are read; it is kept as"), 1u)
            << run.output;
    }
}

// The game bundle on a two-slot save damaged in each way a file meets outside (a flipped bit in its header,
// a conversion to CRLF, a slot index of another kind, past 32 bits or with a flipped bit, a length grown
// over the next record) and with a FIFO
// in its place: the player starts, runs its frames and quits, and after the run every intact slot record
// is still in the store, the damaged file kept beside it.
TEST(GamePlayer, EveryIntactSlotOfADamagedSaveOutlivesTheRun)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "DamagedSlotsHome";
    DataHome dataHome(home);
    const fs::path store = home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs";
    const fs::path copy = store.string() + ".damaged-1";
    // Two games: slot 1, then slot 2, the one in play.
    const std::vector<std::string> slots = {
        StoreRecord('i', "Save1.Difficulty", "0"),  StoreRecord('i', "Save1.Experience", "120"),
        StoreRecord('f', "Save1.Health", "0x1p-1"), StoreRecord('i', "Save1.State", "1"),
        StoreRecord('i', "Save1.Strength", "7"),    StoreRecord('i', "Save2.Difficulty", "2"),
        StoreRecord('i', "Save2.Experience", "40"), StoreRecord('f', "Save2.Health", "0x1.8p-1"),
        StoreRecord('i', "Save2.State", "1"),       StoreRecord('i', "Save2.Strength", "8"),
    };
    std::string good = "PlimoPreferences 2\n";
    for (const std::string& record : slots)
        good += record;
    const std::string index = StoreRecord('i', "SaveIndex", "2");
    std::string crlf;
    for (char c : good + index)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string flipped = good + index;
    flipped[5] ^= 0x01;
    // Save1.Difficulty's length grown over Save1.Experience: the first is lost, the second read.
    std::string grown = good + index;
    const std::string lengthOfFirst = "Save1.Difficulty 1 ";
    grown.replace(grown.find(lengthOfFirst), lengthOfFirst.size(),
                  "Save1.Difficulty " + std::to_string(1 + 9 + slots[1].size()) + " ");
    // The slot index's value flipped from 2 to 3 under its old check value: the store drops the record.
    std::string flippedIndex = good + index;
    flippedIndex[good.size() + index.find(" 2 ") + 1] ^= 0x01;
    const char* const kindLine = "SaveIndex holds no save slot; the newest slot found, 2, goes on.";
    const char* const missingLine =
        "SaveIndex is missing beside played slots; the newest slot found, 2, goes on.";
    const struct
    {
        const char* name;
        std::string file;  // empty: a FIFO
        bool kept;         // the store could not read it whole: a copy is kept
        size_t lostRecord; // the slot record the damage itself destroyed; past the end: none
        const char* line;  // the game's error about the slot index; null: none
    } cases[] = {
        {"a flipped bit in the header", flipped, true, slots.size(), nullptr},
        {"converted to CRLF", crlf, false, slots.size(), nullptr},
        {"a slot index of another kind", good + StoreRecord('s', "SaveIndex", "2"), false, slots.size(),
         kindLine},
        {"a slot index past 32 bits", good + StoreRecord('i', "SaveIndex", "99999999999"), true, slots.size(),
         missingLine},
        {"a flipped bit in the slot index", flippedIndex, true, slots.size(), missingLine},
        {"a length grown over the next record", grown, true, 0, nullptr},
        {"a FIFO in the file's place", "", true, slots.size(), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::create_directories(store.parent_path());
        if (c.file.empty())
            ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
        else
            WriteBytes(store, std::vector<uint8_t>(c.file.begin(), c.file.end()));
        const PlayerRun run = RunPlayer(fs::path(PLIMO_GAME_BUNDLE), "-batchmode -frames 60");
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(run.output.find("UnloadTime"), std::string::npos) << "the first scene loads\n"
                                                                    << run.output;
        for (const char* unexpected : {"Exception", "ERROR: AddressSanitizer", "runtime error"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
        // The file that did not read whole is kept as it was; the store holds what could be read.
        if (!c.kept)
            EXPECT_FALSE(fs::exists(copy));
        else if (c.file.empty())
            EXPECT_TRUE(fs::is_fifo(copy));
        else
            EXPECT_EQ(ReadText(copy), c.file);
        ASSERT_TRUE(fs::is_regular_file(store)) << run.output;
        const std::string after = ReadText(store);
        EXPECT_EQ(after.rfind("PlimoPreferences 2\n", 0), 0u) << after;
        if (c.file.empty())
            continue;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (i == c.lostRecord)
                continue;
            EXPECT_NE(after.find(slots[i]), std::string::npos) << slots[i] << "\n" << after;
        }
        for (const char* line : {kindLine, missingLine})
            EXPECT_EQ(run.output.find(line) != std::string::npos, line == c.line) << line << "\n"
                                                                                  << run.output;
    }
}
