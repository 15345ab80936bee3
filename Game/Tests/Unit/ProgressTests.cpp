/*
 * Stores progress in the player preferences, loads it back and compares the result, with intact
 * values and with damaged ones. Each case builds a Scene, which empties the preferences, selects
 * slot 1 and destroys its objects at the end. Scene::Record connects static handlers to the
 * record's events; they append lines to one shared list, which a case reads and empties with Take.
 * A record loads as its object wakes, so stored values must be in place before Record runs. Items,
 * equipment and health reach a character later, when SetCharacter binds it.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/WearArmour.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Progress/Skills.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

// Saved progress: save slots and keys, levels and experience, standing and flagged names, the player
// character saved and bound again, skills, and the item catalogue with its saved item lists.

using brenic::Ref;
using Marrowtide::Exists;
using Marrowtide::Item;
using Marrowtide::ItemCatalogue;
using Marrowtide::PlayerCharacter;
using Marrowtide::SaveData;
using Marrowtide::Skills;
using PlimoEngine::PlayerPrefs;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameProgressTests
{
Ref<System::String> Text(const std::string& text)
{
    return brenic::Strings::FromUtf8(text.c_str());
}

// Copies the bytes into a std::string before the statement ends, so no pointer into the converted
// text is kept.
std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

// One list for the whole process, because the handlers are static and have no object to keep it
// in. Lines stay across cases until Take or the constructor of Scene removes them.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Swapping with an empty vector leaves the log empty, so each call returns just the events since
// the one before. Cases also call it without using the result, to drop events of their own setup.
std::vector<std::string> Take()
{
    std::vector<std::string> taken;
    taken.swap(Heard());
    return taken;
}

// Joins the save texts with single spaces in list order, as in "Rounds:12 Carbine:1". An empty
// list gives an empty string, which is why a line for a character without items has two spaces
// after "CharacterAttached".
std::string ItemsOf(Ref<M::Inventory::ItemList> items)
{
    std::string text;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        text += (i > 0 ? " " : "") + Utf8(items->get_Item(i)->get_SaveText());
    return text;
}

// Writes what the record's events carry, and at CharacterAttached what the character has by then.
class ProgressLog : public System::Object
{
    PLIMO_CLASS(ProgressLog, System::Object)
public:
    // Reads the character while the event is running, not afterwards. Items, weapon or health put
    // in place after the event would therefore be absent from the line, and the comparison would
    // fail.
    static void OnCharacterAttached(Ref<SaveData>, Ref<M::Character> character)
    {
        Ref<PlayerCharacter> player = Ref<PlayerCharacter>::FromObject(character.GetObject());
        Ref<M::Weapon> weapon = player->GetCurrentWeapon();
        char health[32];
        // %g drops trailing zeros, so 75 of 100 reads "75/100". It prints six significant digits,
        // so two floats and the slash fit in the buffer.
        std::snprintf(health, sizeof health, "%g/%g", static_cast<double>(player->GetHealth()),
                      static_cast<double>(player->maxHealth));
        Heard().push_back("CharacterAttached " + ItemsOf(player->GetItems()) + " weapon " +
                          (Exists(weapon) ? Utf8(weapon->get_name()) : "none") + " health " + health);
    }
    static void OnStandingChanged(Ref<SaveData>, int32_t change)
    {
        // Writes the change the event carries, not the standing that results; a case can tell the
        // two apart when the standing is clamped.
        Heard().push_back("StandingChanged " + std::to_string(change));
    }
    static void OnNameFlagged(Ref<SaveData>, Ref<System::String> name)
    {
        Heard().push_back("NameFlagged " + Utf8(name));
    }
    static void OnNameUnflagged(Ref<SaveData>, Ref<System::String> name)
    {
        Heard().push_back("NameUnflagged " + Utf8(name));
    }
    static void OnLevelUp(Ref<SaveData> save)
    {
        // Asks the record for its level instead of taking it from the event, so "LevelUp 3" also
        // shows that the experience was raised before the event.
        Heard().push_back("LevelUp " + std::to_string(save->get_Level()));
    }
    static void OnAttributesChanged(Ref<SaveData>) { Heard().push_back("AttributesChanged"); }
};

// Builds a delegate of type D from a handler's name and its number of parameters, the SaveData
// included: 1 for OnLevelUp, 2 for OnStandingChanged. The name is looked up at run time in the
// description of ProgressLog, so a renamed handler must change there and in Scene::Record too.
template <typename D>
Ref<D> Handler(const char* method, int arguments)
{
    // The target is null because the handlers are static.
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<ProgressLog>(), method, arguments));
}

// y = x on 0..1.
Ref<PE::AnimationCurve> Diagonal()
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    // Both ends have slopes of 1, the slope of the line from (0, 0) to (1, 1), so the curve
    // between them stays straight and a value comes out as it went in.
    keys->Data()[0].Ctor(0, 0, 1, 1);
    keys->Data()[1].Ctor(1, 1, 1, 1);
    return PE::AnimationCurve::New(keys);
}

// Objects of one case, destroyed when it ends; the preferences emptied before and after, save slot 1.
struct Scene
{
    // What the destructor destroys. Object and Give add to it, but items that SetCharacter
    // restores are created elsewhere, so a case has to add those itself.
    brenic::HeldRefs<PE::GameObject> made;
    // Saved item names are resolved against the entries of this catalogue; a name without an entry
    // here does not come back.
    Ref<ItemCatalogue> catalogue;

    Scene()
    {
        // Must come before the index is set: set_SaveIndex writes the "SaveIndex" key, which
        // DeleteAll would remove again.
        PlayerPrefs::DeleteAll();
        SaveData::set_SaveIndex(1);
        // Drops lines an earlier case left unread.
        Heard().clear();
        catalogue = Object("Catalogue")->AddComponent<ItemCatalogue>();
    }
    ~Scene()
    {
        // A case may already have destroyed some of these, such as a worn-out vest, so each is
        // tested before it is destroyed.
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        PlayerPrefs::DeleteAll();
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // A record with its skills and thresholds 100, 300, 600, loaded from the preferences as it wakes.
    Ref<SaveData> Record()
    {
        Ref<PE::GameObject> object = Object("Progress");
        // The object stays inactive while components are added and filled in, so that the record
        // wakes with its skills, curves and thresholds set. Loading needs them: stored experience,
        // for instance, is checked against the last threshold.
        object->SetActive(false);
        Ref<SaveData> save = object->AddComponent<SaveData>();
        save->skills = object->AddComponent<Skills>();
        save->skills->Curve = Diagonal();
        for (int32_t threshold : {100, 300, 600})
            save->LevelThresholds->Add(threshold);
        save->ProgressCurve = Diagonal();
        // Connected before the object is activated, so no event from waking onwards is missed.
        save->add_CharacterAttached(Handler<SaveData::CharacterHandler>("OnCharacterAttached", 2));
        save->add_StandingChanged(Handler<SaveData::ChangeHandler>("OnStandingChanged", 2));
        save->add_NameFlagged(Handler<SaveData::NameHandler>("OnNameFlagged", 2));
        save->add_NameUnflagged(Handler<SaveData::NameHandler>("OnNameUnflagged", 2));
        save->add_LevelUp(Handler<SaveData::RecordHandler>("OnLevelUp", 1));
        save->add_AttributesChanged(Handler<SaveData::RecordHandler>("OnAttributesChanged", 1));
        // Wakes the record, which loads slot values here. Preferences written after this line do
        // not change its loaded fields.
        object->SetActive(true);
        return save;
    }
    // A catalogue entry.
    template <typename T = Item>
    Ref<T> Prefab(const char* name, bool stackable = false)
    {
        Ref<T> item = Object(name)->AddComponent<T>();
        item->stackable = stackable;
        // Stacks hold up to 50, other items exactly one.
        item->maxCount = stackable ? 50 : 1;
        item->unitWeight = 2;
        // Entries stand in the order of the Prefab calls, which cases rely on when they remove one
        // by index.
        catalogue->AllItems->Add(Ref<Item>(item));
        return item;
    }
    Ref<PlayerCharacter> Player(const char* name)
    {
        Ref<PE::GameObject> body = Object(name);
        body->AddComponent<M::Inventory>();
        Ref<PlayerCharacter> player = body->AddComponent<PlayerCharacter>();
        player->mover = body->AddComponent<M::NavMover>();
        // The same maximum that a record gives for the default vitality, 5 x 20 = 100, so binding
        // a character in a new game does not shift the health figures.
        player->maxHealth = 100;
        return player;
    }
    // A copy of a catalogue entry handed to the character.
    Ref<Item> Give(Ref<PlayerCharacter> player, Ref<Item> prefab, int32_t count)
    {
        // The spawned copy takes over the prefab's state at this moment, such as the wear of a
        // vest, so a case sets that on the prefab before calling Give.
        Ref<Item> item = prefab->Spawn(count, PE::Vector3::New(0, 0, 0), PE::Quaternion::get_identity());
        // Held before the character receives it, so the copy is destroyed with the scene even if
        // the character drops it later.
        made.push_back(item->get_gameObject());
        player->AddItem(item);
        return item;
    }
};

// Copies the elements into a vector so that EXPECT_EQ compares and prints them one by one. The
// array must not be null, as its data is read without a test.
std::vector<int32_t> Ints(Ref<brenic::Array<int32_t>> array)
{
    return std::vector<int32_t>(array->Data(), array->Data() + array->GetLength());
}

// Keeps the messages logged as errors, in the order they were logged, and leaves out other log
// types, so a case can compare the exact sequence.
std::vector<std::string> ErrorLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.logType == kLogTypeError)
            lines.push_back(entry.message);
    return lines;
}

// Walks the index from 0 to 1 to 2, one step for each new game. The first argument of StartNewGame
// becomes the difficulty; the second decides the state, 1 for true and 0 for false.
TEST(SaveData, NewGamesTakeAFreshSaveIndexAndKeysHoldIt)
{
    Scene scene;
    SaveData::set_SaveIndex(0);
    EXPECT_EQ(SaveData::get_SaveIndex(), 0);
    // The default of -1 is never a stored index here, so a key that was not written would show.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("SaveIndex"), -1), 0);
    SaveData::StartNewGame(1, true);
    EXPECT_EQ(SaveData::get_SaveIndex(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("SaveIndex"), -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveData::get_DifficultyKey(), -1), 1);
    EXPECT_EQ(SaveData::get_State(), 1);
    EXPECT_EQ(Utf8(SaveData::get_StateKey()), "Save1.State");
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("Save0.Difficulty"))) << "the earlier game's keys stay untouched";
    SaveData::StartNewGame(2, false);
    EXPECT_EQ(SaveData::get_Difficulty(), 2);
    EXPECT_EQ(SaveData::get_State(), 0) << "no run started under index 2";
    // Every key of one index is distinct and holds the index.
    const std::vector<Ref<System::String>> keys = {
        SaveData::get_ItemsKey(),      SaveData::get_EquippedKey(), SaveData::get_StateKey(),
        SaveData::get_DifficultyKey(), SaveData::get_StandingKey(), SaveData::get_StrengthKey(),
        SaveData::get_AgilityKey(),    SaveData::get_VitalityKey(), SaveData::get_IntellectKey(),
        SaveData::get_LuckKey(),       SaveData::get_HealthKey(),   SaveData::get_PositionKey(),
        SaveData::get_RotationKey(),   SaveData::get_FlaggedKey(),  SaveData::get_ExperienceKey(),
        Skills::get_SkillKey0(),       Skills::get_SkillKey1(),     Skills::get_SkillKey2(),
        Skills::get_SkillKey3(),       Skills::get_SkillKey4()};
    std::set<std::string> distinct;
    for (Ref<System::String> key : keys)
    {
        distinct.insert(Utf8(key));
        EXPECT_NE(Utf8(key).find('2'), std::string::npos) << Utf8(key);
    }
    // Two values sharing a key would overwrite each other and would make the set smaller than the
    // list of keys.
    EXPECT_EQ(distinct.size(), keys.size());
    // The index is stored outside the slots, so no slot value may use its key.
    EXPECT_EQ(distinct.count("SaveIndex"), 0u);
}

// A damaged slot index (another kind, no slot number, or gone beside played slots) is an error: the
// newest slot goes on, so no earlier game is played and written over, and a new game takes the index
// after it.
TEST(SaveData, ADamagedSaveIndexGoesOnWithTheNewestSlotAndKeepsEverySlot)
{
    // Each case damages the stored index in its own way. The lambdas capture nothing, so they
    // convert to plain function pointers.
    const struct
    {
        const char* name;
        void (*damage)();
        size_t firstLaunchErrors; // with no slot played
    } cases[] = {
        {"a string", [] { PlayerPrefs::SetString(Text("SaveIndex"), Text("2")); }, 1},
        {"a float", [] { PlayerPrefs::SetFloat(Text("SaveIndex"), 2.0f); }, 1},
        {"a negative index", [] { PlayerPrefs::SetInt(Text("SaveIndex"), -5); }, 1},
        {"the last 32-bit index, after which no new game could start",
         [] { PlayerPrefs::SetInt(Text("SaveIndex"), INT32_MAX); }, 1},
        // The store drops a record that fails its check or holds a number past 32 bits; with no slot
        // played that is a first launch.
        {"a missing index", [] { PlayerPrefs::DeleteKey(Text("SaveIndex")); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        // The index is switched first because the other setters and the key getters work on the
        // current slot. Slot 1 ends with difficulty 1 and strength 7, slot 2 with difficulty 2 and
        // strength 8, so a mix-up between them would show.
        for (int32_t slot : {1, 2})
        {
            SaveData::set_SaveIndex(slot);
            SaveData::set_Difficulty(slot);
            SaveData::set_State(1);
            PlayerPrefs::SetInt(SaveData::get_StrengthKey(), 6 + slot);
        }
        c.damage();
        // The damage goes straight into the preferences, past SaveData, so the index has to be
        // read again before it takes effect.
        SaveData::ReloadSaveIndexForTests();
        LogCapture log;
        // For -5 and INT32_MAX the 2 can only come from looking at the slots that have been
        // played. The capture starts after the reload, so the one error is logged by this read.
        EXPECT_EQ(SaveData::get_SaveIndex(), 2);
        EXPECT_EQ(ErrorLines(log).size(), 1u);
        SaveData::StartNewGame(0, true);
        // One past the newest slot, 2 + 1, so both played slots keep their values, as the loop
        // below checks.
        EXPECT_EQ(SaveData::get_SaveIndex(), 3);
        for (int32_t slot : {1, 2})
        {
            EXPECT_EQ(PlayerPrefs::GetInt(Text("Save" + std::to_string(slot) + ".Difficulty"), -1), slot);
            EXPECT_EQ(PlayerPrefs::GetInt(Text("Save" + std::to_string(slot) + ".Strength"), -1), 6 + slot);
        }
        // No slot played at all: the first launch's index.
        PlayerPrefs::DeleteAll();
        c.damage();
        SaveData::ReloadSaveIndexForTests();
        // A new capture, because the first one already holds the error from the part with played
        // slots.
        LogCapture firstLaunch;
        EXPECT_EQ(SaveData::get_SaveIndex(), 0);
        EXPECT_EQ(ErrorLines(firstLaunch).size(), c.firstLaunchErrors);
    }
    // Scene empties the preferences but does not read the index again, so this is done here;
    // otherwise the index from the last damaged case could reach the cases that follow.
    PlayerPrefs::DeleteAll();
    SaveData::ReloadSaveIndexForTests();
}

// Values of a slot outside their ranges, or of another kind, load as their defaults with an error each,
// so the next save writes no damaged value back.
TEST(SaveData, SlotValuesOutsideTheirRangesLoadAsTheirDefaults)
{
    // Some entries break a range: standing runs from -10 to 10, and experience ends at the last
    // threshold, 600. Vitality and state hold plausible numbers of another kind, the string "8"
    // and the float 1, and are refused for their kind alone.
    const struct
    {
        const char* key;
        void (*store)(Ref<System::String>);
    } damaged[] = {
        {"Save1.Strength", [](Ref<System::String> key) { PlayerPrefs::SetInt(key, 99); }},
        {"Save1.Agility", [](Ref<System::String> key) { PlayerPrefs::SetInt(key, -1); }},
        {"Save1.Vitality", [](Ref<System::String> key) { PlayerPrefs::SetString(key, Text("8")); }},
        {"Save1.Standing", [](Ref<System::String> key) { PlayerPrefs::SetInt(key, -50); }},
        {"Save1.Experience", [](Ref<System::String> key) { PlayerPrefs::SetInt(key, 1000000); }},
        {"Save1.Difficulty", [](Ref<System::String> key) { PlayerPrefs::SetInt(key, 7); }},
        {"Save1.State", [](Ref<System::String> key) { PlayerPrefs::SetFloat(key, 1.0f); }},
    };
    // Health is saved as a fraction of the maximum, so values outside 0 to 1 are damaged. NaN is
    // listed apart because every ordering comparison with it is false: a test for "below 0 or
    // above 1" would let it through.
    const float healths[] = {NAN, -0.5f, 4.0f};
    for (float health : healths)
    {
        SCOPED_TRACE(health);
        // Built anew for each health value and before the values are stored, since its constructor
        // empties the preferences and selects the slot that the "Save1." keys belong to.
        Scene scene;
        for (const auto& d : damaged)
            d.store(Text(d.key));
        PlayerPrefs::SetInt(Text("Save1.Intellect"), 7);
        PlayerPrefs::SetFloat(Text("Save1.Health"), health);
        // Starts before Record, because loading, and with it most of the errors, happens inside
        // that call.
        LogCapture log;
        Ref<SaveData> save = scene.Record();
        EXPECT_EQ(save->Strength, 5);
        EXPECT_EQ(save->Agility, 5);
        EXPECT_EQ(save->Vitality, 5);
        EXPECT_EQ(save->Intellect, 7) << "a good value beside damaged ones";
        EXPECT_EQ(save->Standing, 0);
        EXPECT_EQ(save->Experience, 0);
        EXPECT_EQ(SaveData::get_Difficulty(), 0);
        EXPECT_EQ(SaveData::get_State(), 0);
        Ref<PlayerCharacter> player = scene.Player("Hero");
        // The saved health is applied to the character here. With the stored value refused, the
        // fraction is the default of 1.
        save->SetCharacter(player);
        EXPECT_EQ(player->GetHealthFraction(), 1.0f);
        // Each damaged key is named in an error.
        const std::vector<std::string> errors = ErrorLines(log);
        // rfind with position 0 can match only at the start, so this asks whether a line begins
        // with the key.
        for (const char* key : {"Save1.Strength", "Save1.Agility", "Save1.Vitality", "Save1.Standing",
                                "Save1.Experience", "Save1.Difficulty", "Save1.State", "Save1.Health"})
            EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                    [key](const std::string& line) { return line.rfind(key, 0) == 0; }))
                << key;
        EXPECT_FALSE(std::any_of(errors.begin(), errors.end(),
                                 [](const std::string& line)
                                 { return line.find("Intellect") != std::string::npos; }));
        // Saving writes what was loaded, so the stored strength of 99 becomes 5 and the damaged
        // health becomes 1.
        save->Save();
        EXPECT_EQ(PlayerPrefs::GetInt(Text("Save1.Strength"), -1), 5);
        EXPECT_EQ(PlayerPrefs::GetFloat(Text("Save1.Health"), -1.0f), 1.0f);
    }
}

// The level is the number of thresholds reached: 99 gives 0, exactly 100 gives 1, and 600 gives 3.
// At the top there is no further threshold, so the next one stays 600.
TEST(SaveData, LevelsFollowTheThresholdsAndExperienceStopsAtTheLast)
{
    Scene scene;
    Ref<SaveData> save = scene.Record();
    EXPECT_EQ(save->get_Level(), 0);
    EXPECT_EQ(save->get_FreePoints(), 0) << "level 0 with 25 points spent";
    const struct
    {
        int32_t experience, level, next;
    } cases[] = {{0, 0, 100}, {99, 0, 100}, {100, 1, 300}, {300, 2, 600}, {599, 2, 600}, {600, 3, 600}};
    for (const auto& c : cases)
    {
        save->Experience = c.experience;
        EXPECT_EQ(save->get_Level(), c.level) << c.experience;
        EXPECT_EQ(save->get_NextThreshold(), c.next) << c.experience;
    }
    save->Experience = 300;
    // Two of three levels are reached, which gives 2/3. Measured by experience it would be 300 /
    // 600 = 0.5.
    EXPECT_NEAR(save->get_LevelProgress(), 2.0f / 3.0f, 1e-6f);
    // Two levels gained with the attributes still at 5 each, 25 in all, leave two points to spend.
    EXPECT_EQ(save->get_FreePoints(), 2);

    // 7 x 0.2 x 5: seven points; capped at the last threshold the answer is still the uncapped gain.
    save->Experience = 0;
    EXPECT_EQ(save->AddExperience(7), 7);
    EXPECT_EQ(save->Experience, 7);
    // Gaining experience within a level raises no event.
    EXPECT_EQ(Take(), std::vector<std::string>{});
    save->Experience = 595;
    // 595 + 7 = 602 passes the last threshold, so 600 is kept while the answer remains 7. Level 3
    // is reached on the way, which raises one event.
    EXPECT_EQ(save->AddExperience(7), 7);
    EXPECT_EQ(save->Experience, 600);
    EXPECT_EQ(Take(), std::vector<std::string>{"LevelUp 3"});
    EXPECT_EQ(save->AddExperience(7), 7);
    EXPECT_EQ(save->Experience, 600);
    EXPECT_EQ(Take(), std::vector<std::string>{}) << "no level left to reach";
    save->Intellect = 10;
    save->Experience = 0;
    // The factor is now 0.2 x 10 = 2, so the gain lies at the very edge of the 32-bit range and is
    // answered as INT32_MAX.
    EXPECT_EQ(save->AddExperience(INT32_MAX / 2), INT32_MAX) << "the rounding saturates";
    EXPECT_EQ(save->Experience, 600) << "a large gain is capped, not wrapped";
}

TEST(SaveData, AttributesStandingAndFlaggedNames)
{
    Scene scene;
    Ref<SaveData> save = scene.Record();
    Ref<PlayerCharacter> player = scene.Player("Hero");
    save->SetCharacter(player);
    // Drops the CharacterAttached line from binding, so the next comparison sees just the
    // attribute event.
    Take();
    save->SetAttributes(7, 6, 8, 5, 4);
    EXPECT_EQ(player->maxHealth, 160.0f) << "vitality 8 x 20";
    EXPECT_EQ(Take(), std::vector<std::string>{"AttributesChanged"});
    EXPECT_EQ(save->get_CarryCapacity(), 70.0f);
    // The rating is five above the agility: 6 gives 11, and the value 9, asked for without being
    // set, gives 14.
    EXPECT_EQ(save->get_AgilityRating(), 11);
    EXPECT_NEAR(save->get_LuckChance(), 0.08f, 1e-6f);
    EXPECT_NEAR(save->get_LootChance(), 0.2f, 1e-6f);
    EXPECT_EQ(save->AgilityRatingFor(9), 14);
    // A marker value: if the maximum were worked out again it would return to 8 x 20 = 160. It
    // stays 1, so the maximum is touched only when vitality changes, while AttributesChanged is
    // raised either way.
    player->maxHealth = 1;
    save->SetAttributes(7, 6, 8, 5, 5);
    EXPECT_EQ(player->maxHealth, 1.0f) << "vitality unchanged";
    EXPECT_EQ(Take(), std::vector<std::string>{"AttributesChanged"});

    // Clamped to -10..10, raised with the requested change and only when the value moved.
    for (int32_t change : {4, 20, 1, -25})
        save->ChangeStanding(change);
    // From 0: +4 gives 4, +20 stops at 10, +1 leaves 10 and raises nothing, and -25 stops at -10.
    // The second event says 20 although the standing moved by just 6.
    EXPECT_EQ(save->Standing, -10);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"StandingChanged 4", "StandingChanged 20", "StandingChanged -25"}));

    save->FlagName(Text("Gate"));
    save->FlagName(Text("Well"));
    save->FlagName(Text("Gate"));
    save->UnflagName(Text("Nowhere"));
    save->UnflagName(Text("Gate"));
    // A name can be flagged twice and raises the event each time. Removing an absent name raises
    // nothing, and removing "Gate" takes out its first entry, so the list goes from Gate, Well,
    // Gate to Well, Gate.
    EXPECT_EQ(Take(), (std::vector<std::string>{"NameFlagged Gate", "NameFlagged Well", "NameFlagged Gate",
                                                "NameUnflagged Gate"}));
    EXPECT_TRUE(save->IsFlagged(Text("Gate"))) << "the duplicate stays";
    EXPECT_FALSE(save->IsFlagged(Text("gate")));
    // A second record loads the names although Save was not called after flagging: the list is
    // stored as it changes.
    Ref<SaveData> again = scene.Record();
    // An ASSERT, because the lines below read entries by index.
    ASSERT_EQ(again->FlaggedNames->get_Count(), 2);
    EXPECT_EQ(Utf8(again->FlaggedNames->get_Item(0)), "Well");
    EXPECT_EQ(Utf8(again->FlaggedNames->get_Item(1)), "Gate");

    save->SetCurrentContact(Text("Trader"));
    EXPECT_TRUE(save->IsCurrentContact(Text("Trader")));
    EXPECT_FALSE(save->IsCurrentContact(Text("trader")));
    EXPECT_FALSE(again->IsCurrentContact(Text("Trader"))) << "kept in memory only";
}

// The character's items, equipment, pose and health are saved and come back on a fresh character,
// all in place before CharacterAttached.
TEST(SaveData, ACharacterSavedAndBoundAgainGetsItsItemsEquipmentAndHealthBack)
{
    Scene scene;
    Ref<M::Weapon> carbinePrefab = scene.Prefab<M::Weapon>("Carbine");
    Ref<Item> roundsPrefab = scene.Prefab("Rounds", true);
    Ref<M::WearArmour> vestPrefab = scene.Prefab<M::WearArmour>("Vest");
    // Armour whose wear reaches its durability is discarded when equipped; a durability of 10
    // keeps this vest.
    vestPrefab->durability = 10;

    Ref<SaveData> save = scene.Record();
    Ref<PlayerCharacter> first = scene.Player("First");
    save->SetCharacter(first);
    EXPECT_EQ(Take(), std::vector<std::string>{"CharacterAttached  weapon none health 100/100"})
        << "a new game: nothing carried, full health of vitality 5";
    scene.Give(first, roundsPrefab, 12);
    Ref<Item> carbine = scene.Give(first, Ref<Item>(carbinePrefab), 1);
    Ref<Item> vest = scene.Give(first, Ref<Item>(vestPrefab), 1);
    // The vest goes on first, so the saved indices are 2, 1. They are positions in the item list
    // (Rounds 0, Carbine 1, Vest 2), in the order of equipping.
    first->Equip(vest);
    first->Equip(carbine);
    // 25 damage of 100 leaves 75, saved as the fraction 0.75.
    first->damage = 25;
    first->get_CachedTransform()->set_position(PE::Vector3::New(1, 2, 3));
    save->Save();
    EXPECT_EQ(Ints(M::PrefsArrays::GetIntArray(SaveData::get_EquippedKey())), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(PlayerPrefs::GetFloat(SaveData::get_HealthKey(), 0), 0.75f);
    PE::Vector3 position;
    PE::Quaternion rotation;
    // An ASSERT, since position and rotation hold nothing useful when no transform was saved.
    ASSERT_TRUE(SaveData::TryGetSavedTransform(position, rotation));
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(rotation.w, 1.0f);

    Ref<SaveData> next = scene.Record();
    Ref<PlayerCharacter> second = scene.Player("Second");
    next->SetCharacter(second);
    // Take also proves that there was just one event, and its text shows that items, weapon and
    // health were all restored before it was raised.
    EXPECT_EQ(Take(), std::vector<std::string>{
                          "CharacterAttached Rounds:12 Carbine:1 Vest:1 weapon Carbine health 75/100"});
    EXPECT_TRUE(Exists(second->armour));
    EXPECT_EQ(second->get_Equipped()->get_Count(), 2);
    // SetCharacter created these items, so they are handed to the scene for destruction.
    for (int32_t i = 0; i < second->GetItems()->get_Count(); ++i)
        scene.made.push_back(second->GetItems()->get_Item(i)->get_gameObject());

    // Without equipment the key goes; a dead character saves its development only.
    second->Unequip(second->get_Equipped()->get_Item(0));
    // Index 0 again: the first removal moved the other item to the front.
    second->Unequip(second->get_Equipped()->get_Item(0));
    second->get_CachedTransform()->set_position(PE::Vector3::New(4, 5, 6));
    // Saved while alive, so the position (4, 5, 6) becomes the last one stored.
    next->Save();
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveData::get_EquippedKey()));
    next->Strength = 9;
    // Damage equal to the maximum health of 100 makes the character dead. The save that follows
    // stores the new strength of 9 but leaves health at 0.75 and the position where it was.
    second->damage = 100;
    second->get_CachedTransform()->set_position(PE::Vector3::New(7, 7, 7));
    next->Save();
    EXPECT_EQ(PlayerPrefs::GetInt(SaveData::get_StrengthKey(), 0), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat(SaveData::get_HealthKey(), 0), 0.75f);
    ASSERT_TRUE(SaveData::TryGetSavedTransform(position, rotation));
    EXPECT_EQ(position.x, 4.0f) << "where it stood alive";

    // The next life keeps the development and loses what was carried.
    next->ResetAfterDeath();
    // The state is 2 after a death, beside 0 when no run has started and 1 during a run.
    EXPECT_EQ(SaveData::get_State(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveData::get_StrengthKey(), 0), 9);
    for (Ref<System::String> key :
         {SaveData::get_ItemsKey(), SaveData::get_EquippedKey(), SaveData::get_HealthKey(),
          SaveData::get_PositionKey(), SaveData::get_RotationKey()})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << Utf8(key);
    EXPECT_FALSE(SaveData::TryGetSavedTransform(position, rotation));
}

// "Rounds:many" has no readable count and logs an error; "Removed:1" names no catalogue entry and
// is dropped without one. That leaves Rounds at 0 and Carbine at 1.
TEST(SaveData, DamagedItemListsAndEquippedIndicesAreSkippedWithOneLineEach)
{
    Scene scene;
    scene.Prefab("Rounds", true);
    scene.Prefab<M::Weapon>("Carbine");
    Ref<brenic::Array<Ref<System::String>>> texts = brenic::NewArrayOf<Ref<System::String>>(4);
    texts->Data()[0] = Text("Rounds:3");
    texts->Data()[1] = Text("Rounds:many");
    texts->Data()[2] = Text("Removed:1");
    texts->Data()[3] = Text("Carbine:1");
    M::PrefsArrays::SetStringArray(SaveData::get_ItemsKey(), texts);
    Ref<brenic::Array<int32_t>> equipped = brenic::NewArrayOf<int32_t>(3);
    equipped->Data()[0] = 5;
    // Equipped indices count the restored items, not the saved texts: 1 is the Carbine, although
    // its text stood at position 3. 5 and -1 lie outside the two restored items and are reported
    // in their stored order.
    equipped->Data()[1] = 1;
    equipped->Data()[2] = -1;
    M::PrefsArrays::SetIntArray(SaveData::get_EquippedKey(), equipped);

    Ref<SaveData> save = scene.Record();
    Ref<PlayerCharacter> player = scene.Player("Hero");
    // Starts after Record, so the lines compared below come from binding the character alone.
    LogCapture log;
    save->SetCharacter(player);
    for (int32_t i = 0; i < player->GetItems()->get_Count(); ++i)
        scene.made.push_back(player->GetItems()->get_Item(i)->get_gameObject());
    EXPECT_EQ(Take(),
              std::vector<std::string>{"CharacterAttached Rounds:3 Carbine:1 weapon Carbine health 100/100"});
    EXPECT_EQ(ErrorLines(log),
              (std::vector<std::string>{"Corrupt preference value: Save1.Items",
                                        "Save1.Equipped holds an index outside the restored items: 5",
                                        "Save1.Equipped holds an index outside the restored items: -1"}));
}

TEST(SaveData, AWornOutArmourIsDiscarded)
{
    Scene scene;
    Ref<M::WearArmour> vestPrefab = scene.Prefab<M::WearArmour>("Vest");
    vestPrefab->durability = 10;
    Ref<SaveData> save = scene.Record();
    Ref<PlayerCharacter> player = scene.Player("Hero");
    save->SetCharacter(player);
    // Equipping armour tells the record, which looks at what is left of it.
    vestPrefab->wear = 9;
    Ref<Item> worn = scene.Give(player, Ref<Item>(vestPrefab), 1);
    player->Equip(worn);
    EXPECT_TRUE(player->GetItems()->Contains(worn)) << "some durability left";
    // The wear is changed on the prefab, so just the next copy has it. The first vest has 10 - 9 =
    // 1 left and stays; this one has 10 - 10 = 0 and goes.
    vestPrefab->wear = 10;
    Ref<Item> spent = scene.Give(player, Ref<Item>(vestPrefab), 1);
    player->Equip(spent);
    EXPECT_FALSE(player->GetItems()->Contains(spent));
    EXPECT_TRUE(player->GetItems()->Contains(worn));
    // The character's list lets go of the item at once, but its object is checked a frame later,
    // by when a deferred destroy has been carried out.
    RunFrames(1);
    EXPECT_FALSE(Exists(spent)) << "discarded";
    EXPECT_TRUE(Exists(worn));
}

TEST(Skills, TrainingClampsAndEachSkillHasItsFieldAndKey)
{
    Scene scene;
    Ref<SaveData> save = scene.Record();
    Ref<Skills> skills = save->skills;
    skills->proficiency4 = 0.9f;
    skills->Train(4, 10);
    EXPECT_EQ(skills->proficiency4, 1.0f) << "0.9 + 0.04 x 10, clamped";
    // Index 2 must move proficiency2 and leave proficiency3 alone; the saved keys further down are
    // checked for the same pairing. One step here is 0.005, against 0.04 for skill 4.
    skills->Train(2, 1);
    EXPECT_FLOAT_EQ(skills->proficiency2, 0.005f) << "the fourth field";
    EXPECT_EQ(skills->proficiency3, 0.0f);
    // Indices outside 0 to 4 are ignored without an exception.
    skills->Train(7, 1);
    skills->Train(-1, 1);
    // Through the record the amount is the learn factor: 0.2 x intellect 5.
    save->TrainSkill(0);
    EXPECT_FLOAT_EQ(skills->proficiency0, 0.005f);
    save->Save();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Text("Save1.Skill2"), -1), 0.005f);
    EXPECT_EQ(PlayerPrefs::GetFloat(Text("Save1.Skill3"), -1), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat(Text("Save1.Skill4"), -1), 1.0f);

    // The curve is y = x, so the answer is the proficiency itself.
    EXPECT_FLOAT_EQ(skills->Evaluate(2), 0.005f);
    // With the curve gone, an answer of 0 shows that an index out of range is turned away before
    // the curve is used.
    skills->Curve = nullptr;
    EXPECT_EQ(skills->Evaluate(5), 0.0f) << "answered without the curve";
    EXPECT_EQ(skills->Evaluate(-1), 0.0f);
}

TEST(Skills, MissingKeysStartFromTheTablesOfTheDifficulty)
{
    Scene scene;
    SaveData::set_Difficulty(2);
    PlayerPrefs::SetFloat(Text("Save1.Skill1"), 0.5f);
    Ref<PE::GameObject> object = scene.Object("Skills");
    // Kept inactive so that the component does not wake before its tables are filled; the case
    // calls Load itself.
    object->SetActive(false);
    Ref<Skills> skills = object->AddComponent<Skills>();
    float start = 0.1f;
    // Element 2 of each table belongs to difficulty 2. Every table gets its own start value, from
    // 0.1 upwards in steps of 0.1, so reading the wrong table would show.
    for (Ref<brenic::Array<float>> table :
         {skills->start0, skills->start1, skills->start3, skills->start2, skills->start4})
    {
        (*table)[2] = start;
        start += 0.1f;
    }
    skills->Load();
    // Skill 1 has a stored value, so it keeps 0.5 and its table's 0.2 is not used. The last three
    // are compared with the tables themselves, because adding 0.1f repeatedly need not give the
    // same float as a literal.
    EXPECT_EQ(
        (std::vector<float>{skills->proficiency0, skills->proficiency1, skills->proficiency3,
                            skills->proficiency2, skills->proficiency4}),
        (std::vector<float>{0.1f, 0.5f, (*skills->start3)[2], (*skills->start2)[2], (*skills->start4)[2]}));
}

// A damaged proficiency (NaN, outside 0 to 1, another kind) starts from the difficulty's table with an error
// naming its key: training clamps, but a NaN stays one and would be saved again.
TEST(Skills, DamagedProficienciesStartFromTheTablesOfTheDifficulty)
{
    Scene scene;
    SaveData::set_Difficulty(1);
    PlayerPrefs::SetFloat(Text("Save1.Skill0"), NAN);
    PlayerPrefs::SetString(Text("Save1.Skill1"), Text("0.5"));
    PlayerPrefs::SetFloat(Text("Save1.Skill2"), -0.25f);
    PlayerPrefs::SetFloat(Text("Save1.Skill3"), 1.5f);
    PlayerPrefs::SetFloat(Text("Save1.Skill4"), 0.75f);
    Ref<PE::GameObject> object = scene.Object("Skills");
    object->SetActive(false);
    Ref<Skills> skills = object->AddComponent<Skills>();
    // Element 1 belongs to difficulty 1. The tables can share one value here, as the question is
    // just whether a table or the stored value was used.
    for (Ref<brenic::Array<float>> table :
         {skills->start0, skills->start1, skills->start3, skills->start2, skills->start4})
        (*table)[1] = 0.2f;
    LogCapture log;
    skills->Load();
    EXPECT_EQ((std::vector<float>{skills->proficiency0, skills->proficiency1, skills->proficiency2,
                                  skills->proficiency3, skills->proficiency4}),
              (std::vector<float>{0.2f, 0.2f, 0.2f, 0.2f, 0.75f}));
    const std::vector<std::string> errors = ErrorLines(log);
    // Exactly four: the good 0.75 of skill 4 loads without an error.
    EXPECT_EQ(errors.size(), 4u);
    for (const char* key : {"Save1.Skill0", "Save1.Skill1", "Save1.Skill2", "Save1.Skill3"})
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [key](const std::string& line) { return line.rfind(key, 0) == 0; }))
            << key;
    // Saving replaces the stored NaN with the start value, so the next load finds a number.
    skills->Save();
    EXPECT_EQ(PlayerPrefs::GetFloat(Text("Save1.Skill0"), -1.0f), 0.2f);
}

TEST(ItemCatalogue, PicksByProgressFromTiersAndLoadouts)
{
    Scene scene;
    Ref<ItemCatalogue> catalogue = scene.catalogue;
    EXPECT_FALSE(catalogue->PickByProgress(0.5f)) << "no pools";
    std::vector<Ref<Item>> pooled;
    for (const char* name : {"Pool 0", "Pool 1", "Pool 2"})
    {
        // Each pool holds a single item, so the item picked tells which pool was chosen.
        Ref<M::ItemPool> pool = brenic::New<M::ItemPool>();
        pool->items = brenic::New<M::ItemPool::ItemList>();
        pooled.push_back(scene.Prefab(name));
        pool->items->Add(pooled.back());
        catalogue->ProgressPools->Add(pool);
    }
    // 3 x 0.5 = 1.5 rounds to 2, ties to even.
    const struct
    {
        float fraction;
        int pool;
    } progress[] = {{0.0f, 0}, {0.5f, 1}, {1.0f, 2}, {1.5f, 2}};
    // The expected pools are the rounded product less one, held within 0 to 2: 0.5 gives 2 - 1 =
    // 1, 1.0 gives 3 - 1 = 2, and 0.0 is raised from -1 to 0. A fraction above 1 stays at the last
    // pool.
    for (const auto& p : progress)
        EXPECT_EQ(catalogue->PickByProgress(p.fraction), pooled[static_cast<size_t>(p.pool)]) << p.fraction;

    std::set<System::Object*> upper;
    // The tiers get 2, 3 and 4 items, so tiers 1 and 2 together hold 7, which are collected in
    // upper.
    for (int tier = 0, size = 2; tier < 3; ++tier, ++size)
    {
        Ref<M::ItemSet> set = brenic::New<M::ItemSet>();
        set->items = brenic::New<M::ItemSet::ItemList>();
        for (int i = 0; i < size; ++i)
        {
            // Items of one tier share a name, so the checks below tell them apart by object, not
            // by name.
            Ref<Item> item = scene.Prefab(("Tier " + std::to_string(tier)).c_str());
            set->items->Add(item);
            if (tier > 0)
                upper.insert(item.GetObject());
        }
        catalogue->TierSets->Add(set);
    }
    // Asking for 10 gives the 7 there are; zero and a negative number give an empty list.
    const struct
    {
        int32_t howMany;
        size_t picked;
    } tiers[] = {{5, 5}, {10, 7}, {0, 0}, {-1, 0}};
    for (const auto& t : tiers)
    {
        // Both tier bounds are included. The case checks what holds for any choice: the right
        // number, no repeats and the right tiers.
        Ref<ItemCatalogue::ItemList> picked = catalogue->PickFromTiers(1, 2, t.howMany);
        std::set<System::Object*> distinct;
        for (int32_t i = 0; i < picked->get_Count(); ++i)
        {
            distinct.insert(picked->get_Item(i).GetObject());
            EXPECT_EQ(upper.count(picked->get_Item(i).GetObject()), 1u) << "from tiers 1 and 2 only";
        }
        EXPECT_EQ(distinct.size(), t.picked) << t.howMany;
        EXPECT_EQ(static_cast<size_t>(picked->get_Count()), t.picked);
    }
    EXPECT_TRUE(Exists(catalogue->PickUpToTier(0)));
    EXPECT_EQ(catalogue->TierSets->get_Item(0)->items->Contains(catalogue->PickUpToTier(0)), true);

    // A negative index, or one with no group behind it, gives an empty list that can be used
    // without a null test.
    EXPECT_EQ(catalogue->PickLoadout(-1)->get_Count(), 0);
    EXPECT_EQ(catalogue->PickLoadout(0)->get_Count(), 0);
    Ref<M::LoadoutGroup> group = brenic::New<M::LoadoutGroup>();
    group->sets = brenic::New<System::Collections::Generic::List<Ref<M::ItemSet>>>();
    // With just one set in the group, the loadout picked is certain.
    group->sets->Add(catalogue->TierSets->get_Item(2));
    catalogue->LoadoutGroups->Add(group);
    // Compares references: the set's own list is returned, not a copy, so changing it would change
    // the catalogue.
    EXPECT_EQ(catalogue->PickLoadout(0), catalogue->TierSets->get_Item(2)->items);
    catalogue->Sets->Add(catalogue->TierSets->get_Item(1));
    EXPECT_EQ(catalogue->GetSet(0), catalogue->TierSets->get_Item(1)->items) << "the catalogue's own list";
    EXPECT_EQ(catalogue->GetSet(1)->get_Count(), 0);
    catalogue->RefreshLabels();
    // This set stands at 1 in TierSets and at 0 in Sets; its label carries the position in
    // TierSets.
    EXPECT_EQ(Utf8(catalogue->TierSets->get_Item(1)->label), "Set 1");
    EXPECT_EQ(Utf8(group->label), "Group 0");
}

TEST(ItemCatalogue, SavedItemListsComeBackInOrderWithoutRemovedNames)
{
    Scene scene;
    Ref<Item> rounds = scene.Prefab("Rounds", true);
    Ref<Item> medkit = scene.Prefab("Medkit");
    Ref<Item> flare = scene.Prefab("Flare", true);
    Ref<M::Inventory::ItemList> carried = brenic::New<M::Inventory::ItemList>();
    // Carried in another order than the catalogue's (rounds, medkit, flare), so the comparison
    // shows that the saved order is the one kept.
    for (Ref<Item> item : {flare, rounds, medkit})
        carried->Add(item);
    rounds->count = 30;
    flare->count = 2;
    ItemCatalogue::WriteItems(Text("Loadout"), carried);
    EXPECT_EQ(ItemsOf(ItemCatalogue::ReadItems(Text("Loadout"))), "Flare:2 Rounds:30 Medkit:1");
    // Medkit leaves the catalogue: the rest come back in their saved order.
    scene.catalogue->AllItems->RemoveAt(1);
    Ref<M::Inventory::ItemList> read = ItemCatalogue::ReadItems(Text("Loadout"));
    EXPECT_EQ(ItemsOf(read), "Flare:2 Rounds:30");
    EXPECT_NE(read->get_Item(0), flare) << "new items";
    // A key that was never written reads as an empty list, not null.
    EXPECT_EQ(ItemCatalogue::ReadItems(Text("Nothing"))->get_Count(), 0);
    // An item used up while still listed is gone: it is not written, where its save text raised.
    Ref<Item> spent = scene.Object("Flare")->AddComponent<Item>();
    // The reference in the list stays non-null after its object is destroyed, so the writer has to
    // test whether the item still exists.
    carried->Add(spent);
    PE::Object::DestroyImmediate(spent->get_gameObject());
    // An empty name means that nothing was raised.
    EXPECT_EQ(RaisedName([&] { ItemCatalogue::WriteItems(Text("Loadout"), carried); }), "");
    EXPECT_EQ(ItemsOf(ItemCatalogue::ReadItems(Text("Loadout"))), "Flare:2 Rounds:30");
    // A null entry, unlike a destroyed item, is not skipped but raises.
    EXPECT_EQ(RaisedName(
                  [&]
                  {
                      carried->Add(nullptr);
                      ItemCatalogue::WriteItems(Text("Loadout"), carried);
                  }),
              "System.NullReferenceException");
}
} // namespace GameProgressTests

using GameProgressTests::ProgressLog;
// Makes the handlers findable by name: brenic::FindMethod in Handler looks them up here, so each
// name must match the one passed in Scene::Record.
PLIMO_DESCRIBE(ProgressLog, kGameUnitTestImage, "GameProgressTests", "ProgressLog")
{
    d.Method("OnCharacterAttached", &ProgressLog::OnCharacterAttached);
    d.Method("OnStandingChanged", &ProgressLog::OnStandingChanged);
    d.Method("OnNameFlagged", &ProgressLog::OnNameFlagged);
    d.Method("OnNameUnflagged", &ProgressLog::OnNameUnflagged);
    d.Method("OnLevelUp", &ProgressLog::OnLevelUp);
    d.Method("OnAttributesChanged", &ProgressLog::OnAttributesChanged);
}
