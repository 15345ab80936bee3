/*
 * Keeps the player's progress in PlayerPrefs under keys that carry the number of the current save
 * slot, and holds the same values in memory while a scene runs. Awake loads attributes,
 * experience, standing, flagged names and skills; SetCharacter then restores items, equipment and
 * health onto the character, so it needs Awake to have run first. Attribute, experience and
 * standing changes stay in memory until Save or ResetAfterDeath, while flags, state and difficulty
 * are written at once. The static slot index is shared by all key getters, so changing it
 * redirects each later read and write to another slot.
 */
#include "Game/Flow/SaveData.h"

#include "Game/Characters/Character.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Progress/Skills.h"
#include "Game/World/UnitSaves.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cmath>
#include <cstdint>
#include <string>

using brenic::Ref;
using brenic::Strings;
using PlimoEngine::PlayerPrefs;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
using StringList = System::Collections::Generic::List<Ref<System::String>>;

// The one key here without a slot number, since it says which slot the others belong to.
const char kSaveIndexKey[] = "SaveIndex";
const char kOutsideIndexText[] = " holds an index outside the restored items: ";

// Compares by text and gives the first match, or -1 when the list is empty or lacks the name.
int32_t IndexOfName(Ref<StringList> names, Ref<System::String> name)
{
    for (int32_t i = 0; i < names->get_Count(); ++i)
        if (Strings::Equals(names->get_Item(i), name))
            return i;
    return -1;
}

// PrefsArrays stores arrays, so the flag list is copied into one of exactly its length before each
// write.
Ref<brenic::Array<Ref<System::String>>> ToArray(Ref<StringList> names)
{
    Ref<brenic::Array<Ref<System::String>>> array =
        brenic::NewArrayOf<Ref<System::String>>(names->get_Count());
    for (int32_t i = 0; i < names->get_Count(); ++i)
        array->Data()[i] = names->get_Item(i);
    return array;
}
} // namespace

// Unread until the first use: the title reads the slot through static calls before any record exists, so
// the class's constructor may not have run yet.
int32_t SaveData::saveIndex = -1;
// Filled by get_Instance at its first use and cleared by OnDestroy.
Ref<SaveData> SaveData::instance;

// -1 marks the index as unread. If this runs after a static call already read the slot, nothing is
// lost: set_SaveIndex also writes the store, so the next get_SaveIndex reads the same number back.
void SaveData::Cctor()
{
    saveIndex = -1;
}

// Five attributes of 5 make the 25 that get_FreePoints counts from. The lists must exist before
// Awake, which counts the thresholds and appends to the flagged names.
void SaveData::Ctor()
{
    BaseAgility = 5;
    SecondBase = 10;
    HealthPerVitality = 20.0f;
    LearnPerIntellect = 0.2f;
    ChancePerLuck = 0.02f;
    LootChancePerLuck = 0.05f;
    CarryPerStrength = 10.0f;
    LevelThresholds = brenic::New<System::Collections::Generic::List<int32_t>>();
    FlaggedNames = brenic::New<StringList>();
    Strength = Agility = Vitality = Intellect = Luck = 5;
}

// A search that finds no record leaves the cache null, so the next call searches again.
Ref<SaveData> SaveData::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<SaveData>();
    return instance;
}

namespace
{
// The index is boxed because the formatter takes objects: "Save{0}.State" with index 3 gives
// "Save3.State". It takes the index as an argument so that SlotExists can probe slots other than
// the current one.
Ref<System::String> FormatKeyFor(const char* format, int32_t index)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &index));
    return brenic::FormatComposite(Strings::FromUtf8(format), args);
}

// The text follows the key directly, so callers begin it with a space.
void LogDamaged(Ref<System::String> key, const char* what)
{
    PE::Debug::LogError(Ref<System::Object>(Strings::Concat(key, Strings::FromUtf8(what))));
}

// An integer of a slot within its range. A missing key gives the default silently; a value of another
// kind or out of the range is damage, logged, and gives the default too, so no 0 or wrapped number
// becomes progress that the next save writes back.
int32_t ReadInt(Ref<System::String> key, int32_t defaultValue, int32_t low, int32_t high)
{
    if (!PlayerPrefs::HasKey(key))
        return defaultValue;
    // GetInt returns the given default when the value is no integer, so one read can't tell that
    // from a stored INT32_MIN. Two reads with different defaults can: only a value of another kind
    // gives back both. A real INT32_MIN comes back twice and goes on to the range check.
    const int32_t value = PlayerPrefs::GetInt(key, INT32_MIN);
    if (value == INT32_MIN && PlayerPrefs::GetInt(key, INT32_MAX) == INT32_MAX)
    {
        LogDamaged(key, " holds no integer; its default is used.");
        return defaultValue;
    }
    // The value is replaced, not clamped: a state of 7 against the range 0 to 4 is logged and read
    // as 0, not 4.
    if (value < low || value > high)
    {
        LogDamaged(key, (" holds " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
                         std::to_string(high) + "; its default is used.")
                            .c_str());
        return defaultValue;
    }
    return value;
}

// The slots a game writes at its start; a slot with none of them was never played.
bool SlotExists(int32_t index)
{
    // One key is enough, so a slot that lost some of its keys still counts as played.
    for (const char* format : {"Save{0}.Difficulty", "Save{0}.State", "Save{0}.Strength", "Save{0}.Items"})
        if (PlayerPrefs::HasKey(FormatKeyFor(format, index)))
            return true;
    return false;
}

// The newest slot: indices only grow, one per new game, so it is the highest one played. A few unplayed
// indices in a row end the search.
int32_t NewestSlot()
{
    int32_t newest = 0;
    // Starts at 1 because StartNewGame adds one before it writes, which makes 1 the first slot
    // after an index of 0. Each slot found resets the misses: with slots 1, 2 and 5 played, 3 and
    // 4 are two misses, 5 clears them, and the search ends after 21 with 5. The upper bound keeps
    // the increment from overflowing.
    for (int32_t index = 1, misses = 0; misses < 16 && index < INT32_MAX; ++index)
    {
        if (SlotExists(index))
        {
            newest = index;
            misses = 0;
        }
        else
            ++misses;
    }
    // Still 0 when no slot was found.
    return newest;
}

// The slot index as saved; when it is damaged (another kind, negative, the last 32-bit number, after which
// no new game could start) the newest slot played goes on, so no earlier game is played and written over
// and no slot is lost. A missing index beside played slots is damage too: the store drops a record that
// fails its check or holds a number past 32 bits, and a first launch's 0 would start the next new game
// over slot 1.
int32_t ReadSaveIndex(Ref<System::String> key)
{
    if (!PlayerPrefs::HasKey(key))
    {
        // A result of 0 means a real first launch, which is not logged.
        const int32_t newest = NewestSlot();
        if (newest > 0)
            LogDamaged(key, (" is missing beside played slots; the newest slot found, " +
                             std::to_string(newest) + ", goes on.")
                                .c_str());
        return newest;
    }
    // The default of -1 fails the test below, so a value of another kind takes the same path as a
    // negative index.
    const int32_t value = PlayerPrefs::GetInt(key, -1);
    if (value >= 0 && value < INT32_MAX)
        return value;
    const int32_t newest = NewestSlot();
    LogDamaged(
        key,
        (" holds no save slot; the newest slot found, " + std::to_string(newest) + ", goes on.").c_str());
    // The index found is not written back here. get_SaveIndex caches it, and the stored key
    // changes only at the next set_SaveIndex.
    return newest;
}
} // namespace

float SaveData::ReadFraction(Ref<System::String> key, float defaultValue)
{
    if (!PlayerPrefs::HasKey(key))
        return defaultValue;
    // NaN fails both comparisons, so a value of another kind, a stored NaN and a number out of
    // range all reach the log line. A fraction of 1.2 gives the default and is not cut to 1.
    const float value = PlayerPrefs::GetFloat(key, NAN);
    if (value >= 0.0f && value <= 1.0f)
        return value;
    LogDamaged(key, " holds no fraction from 0 to 1; its default is used.");
    return defaultValue;
}

// Builds the key for the current slot; the first call may read the slot index from the store.
Ref<System::String> SaveData::FormatKey(const char* format)
{
    return FormatKeyFor(format, get_SaveIndex());
}

int32_t SaveData::get_SaveIndex()
{
    // Reads the store once, at the first use; any later call gets the cached number.
    if (saveIndex < 0)
        saveIndex = ReadSaveIndex(get_SaveIndexKey());
    return saveIndex;
}

// Makes the next get_SaveIndex read the store again, as after a fresh launch.
void SaveData::ReloadSaveIndexForTests()
{
    saveIndex = -1;
}

// The cache and the store change together, so a later launch continues in the same slot. The key
// getters follow from the next call on.
void SaveData::set_SaveIndex(int32_t value)
{
    saveIndex = value;
    PlayerPrefs::SetInt(get_SaveIndexKey(), value);
}

int32_t SaveData::get_State()
{
    // A slot without a state reads as 0. StartNewGame writes 1 for a started run and
    // ResetAfterDeath writes 2.
    return ReadInt(get_StateKey(), 0, 0, 4);
}

void SaveData::set_State(int32_t value)
{
    PlayerPrefs::SetInt(get_StateKey(), value);
}

int32_t SaveData::get_TutorialValue()
{
    // Read without the range check and log of ReadInt: whatever integer is stored is returned.
    return PlayerPrefs::GetInt(get_TutorialKey(), 0);
}

void SaveData::set_TutorialValue(int32_t value)
{
    PlayerPrefs::SetInt(get_TutorialKey(), value);
}

int32_t SaveData::get_Difficulty()
{
    // Held to 0 to 2 because the value serves as an index, as in the flow's start item sets.
    return ReadInt(get_DifficultyKey(), 0, 0, 2);
}

void SaveData::set_Difficulty(int32_t value)
{
    PlayerPrefs::SetInt(get_DifficultyKey(), value);
}

Ref<System::String> SaveData::get_SaveIndexKey()
{
    return Strings::FromUtf8(kSaveIndexKey);
}
// This getter and those below build their key anew at each call, so a key kept across a slot
// change would still name the old slot.
Ref<System::String> SaveData::get_ItemsKey()
{
    return FormatKey("Save{0}.Items");
}
Ref<System::String> SaveData::get_EquippedKey()
{
    return FormatKey("Save{0}.Equipped");
}
Ref<System::String> SaveData::get_StateKey()
{
    return FormatKey("Save{0}.State");
}
Ref<System::String> SaveData::get_TutorialKey()
{
    return FormatKey("Save{0}.Tutorial");
}
Ref<System::String> SaveData::get_DifficultyKey()
{
    return FormatKey("Save{0}.Difficulty");
}
Ref<System::String> SaveData::get_StandingKey()
{
    return FormatKey("Save{0}.Standing");
}
Ref<System::String> SaveData::get_StrengthKey()
{
    return FormatKey("Save{0}.Strength");
}
Ref<System::String> SaveData::get_AgilityKey()
{
    return FormatKey("Save{0}.Agility");
}
Ref<System::String> SaveData::get_VitalityKey()
{
    return FormatKey("Save{0}.Vitality");
}
Ref<System::String> SaveData::get_IntellectKey()
{
    return FormatKey("Save{0}.Intellect");
}
Ref<System::String> SaveData::get_LuckKey()
{
    return FormatKey("Save{0}.Luck");
}
Ref<System::String> SaveData::get_HealthKey()
{
    return FormatKey("Save{0}.Health");
}
// Position and rotation are used as a pair: TryGetSavedTransform needs both keys, and
// ResetAfterDeath deletes both.
Ref<System::String> SaveData::get_PositionKey()
{
    return FormatKey("Save{0}.Position");
}
Ref<System::String> SaveData::get_RotationKey()
{
    return FormatKey("Save{0}.Rotation");
}
Ref<System::String> SaveData::get_FlaggedKey()
{
    return FormatKey("Save{0}.Flagged");
}
Ref<System::String> SaveData::get_ExperienceKey()
{
    return FormatKey("Save{0}.Experience");
}

void SaveData::StartNewGame(int32_t difficulty, bool startRun)
{
    // The index must move first, because the setters below form their keys from it; in another
    // order they would write over the previous game. From index 2, the difficulty goes to
    // "Save3.Difficulty".
    set_SaveIndex(get_SaveIndex() + 1);
    set_Difficulty(difficulty);
    // Without a run the state key stays unwritten, so get_State gives 0 for the new slot.
    if (startRun)
        set_State(1);
}

// Writes to the same key as Save, so the two replace each other's list.
void SaveData::SaveItems(Ref<ItemList> items)
{
    ItemCatalogue::WriteItems(get_ItemsKey(), items);
}

bool SaveData::TryGetSavedTransform(PE::Vector3& position, PE::Quaternion& rotation)
{
    // With either key missing it returns false and leaves both outputs as the caller set them.
    if (!PlayerPrefs::HasKey(get_PositionKey()) || !PlayerPrefs::HasKey(get_RotationKey()))
        return false;
    position = PrefsArrays::GetVector3(get_PositionKey());
    rotation = PrefsArrays::GetQuaternion(get_RotationKey());
    return true;
}

void SaveData::RestartScene()
{
    // The load is asynchronous, so the current scene still runs when this returns. Nothing is
    // saved here; unsaved progress has to be written before the call.
    PE::SceneManagement::SceneManager::LoadSceneAsync(
        PE::SceneManagement::SceneManager::GetActiveScene().get_name());
}

// The add and remove pairs change the handler field itself, the one RaiseEvent is later given.
void SaveData::add_CharacterAttached(Ref<CharacterHandler> handler)
{
    AddHandler(CharacterAttached, handler);
}
void SaveData::remove_CharacterAttached(Ref<CharacterHandler> handler)
{
    RemoveHandler(CharacterAttached, handler);
}
void SaveData::add_CharacterDied(Ref<CharacterHandler> handler)
{
    AddHandler(CharacterDied, handler);
}
void SaveData::remove_CharacterDied(Ref<CharacterHandler> handler)
{
    RemoveHandler(CharacterDied, handler);
}
// Handlers receive the change that was asked for, which can be larger than the one applied; see
// ChangeStanding.
void SaveData::add_StandingChanged(Ref<ChangeHandler> handler)
{
    AddHandler(StandingChanged, handler);
}
void SaveData::remove_StandingChanged(Ref<ChangeHandler> handler)
{
    RemoveHandler(StandingChanged, handler);
}
void SaveData::add_NameFlagged(Ref<NameHandler> handler)
{
    AddHandler(NameFlagged, handler);
}
void SaveData::remove_NameFlagged(Ref<NameHandler> handler)
{
    RemoveHandler(NameFlagged, handler);
}
void SaveData::add_NameUnflagged(Ref<NameHandler> handler)
{
    AddHandler(NameUnflagged, handler);
}
void SaveData::remove_NameUnflagged(Ref<NameHandler> handler)
{
    RemoveHandler(NameUnflagged, handler);
}
void SaveData::add_LevelUp(Ref<RecordHandler> handler)
{
    AddHandler(LevelUp, handler);
}
void SaveData::remove_LevelUp(Ref<RecordHandler> handler)
{
    RemoveHandler(LevelUp, handler);
}
void SaveData::add_AttributesChanged(Ref<RecordHandler> handler)
{
    AddHandler(AttributesChanged, handler);
}
void SaveData::remove_AttributesChanged(Ref<RecordHandler> handler)
{
    RemoveHandler(AttributesChanged, handler);
}

// May be null or a character that no longer exists; the callers in this class test it with Exists.
Ref<Character> SaveData::get_PlayerCharacter()
{
    return playerCharacter;
}

// Falls back to the record's own position while no character exists, so a caller gets a usable
// point before SetCharacter as well.
PE::Vector3 SaveData::get_CharacterPosition()
{
    if (Exists(playerCharacter))
        return playerCharacter->get_Position();
    return get_Position();
}

PE::Vector3 SaveData::get_Forward()
{
    if (Exists(playerCharacter))
        return playerCharacter->get_Forward();
    // The base class must be named here: an unqualified call would enter this method again without
    // end.
    return GameBehaviour::get_Forward();
}

// The field can hold any Character, so the type is tested before the cast, and another kind gives
// null. Whether the character still exists is left to the caller.
Ref<PlayerCharacter> SaveData::get_Player()
{
    if (!playerCharacter ||
        !brenic::IsInstanceOf(playerCharacter.GetObject(), brenic::ClassOf<PlayerCharacter>()))
        return nullptr;
    return Ref<PlayerCharacter>::FromObject(playerCharacter.GetObject());
}

void SaveData::Awake()
{
    // Each attribute stays within the character screen's cap; experience stops at the last threshold.
    const int32_t cap = SecondBase > 5 ? SecondBase : 5;
    // The same limits as ChangeStanding keeps, so whatever it produces loads again without being
    // taken for damage.
    Standing = ReadInt(get_StandingKey(), 0, -10, 10);
    // The cap never falls below 5, which keeps the default within its own range: a SecondBase of
    // 10 gives a cap of 10, one of 3 gives 5.
    Strength = ReadInt(get_StrengthKey(), 5, 0, cap);
    Agility = ReadInt(get_AgilityKey(), 5, 0, cap);
    Vitality = ReadInt(get_VitalityKey(), 5, 0, cap);
    Intellect = ReadInt(get_IntellectKey(), 5, 0, cap);
    Luck = ReadInt(get_LuckKey(), 5, 0, cap);
    // With no thresholds there is no last one to read, so the count is tested before LastThreshold
    // is called.
    Experience =
        ReadInt(get_ExperienceKey(), 0, 0, LevelThresholds->get_Count() > 0 ? LastThreshold() : INT32_MAX);
    // The saved names are appended to the list the constructor made; without the key it stays
    // empty.
    if (PlayerPrefs::HasKey(get_FlaggedKey()))
    {
        Ref<brenic::Array<Ref<System::String>>> names = PrefsArrays::GetStringArray(get_FlaggedKey());
        for (int32_t i = 0; i < names->GetLength(); ++i)
            FlaggedNames->Add(names->Data()[i]);
    }
    // A record placed without its skills still loads: a start-up that raised would stop the scene.
    if (Exists(skills))
        skills->Load();
}

void SaveData::OnDestroy()
{
    // Only the cached record clears the cache. If a newer record is already cached when an older
    // one is destroyed, it stays.
    if (instance == Ref<SaveData>(this))
        instance = nullptr;
}

// Hands the slot's saved state to a newly made character. The order matters: equipment is stored
// as positions in the item list, so the items come first, and the event comes last so that its
// handlers meet a finished character.
void SaveData::SetCharacter(Ref<PlayerCharacter> character)
{
    playerCharacter = character;
    Ref<SaveData> self(this);
    // The handler is looked up by name and parameter count, so a rename must also change this
    // string and the description at the end of the file.
    character->add_ArmourChanged(brenic::NewDelegate<PlayerCharacter::PlayerHandler>(
        Ref<System::Object>(self),
        brenic::FindMethod(brenic::ClassOf<SaveData>(), "DiscardDepletedItem", 1)));
    Ref<ItemCatalogue> catalogue = nullptr;
    TakeSavedItems(character, catalogue, get_ItemsKey());
    character->RefreshWeapon();
    if (PlayerPrefs::HasKey(get_EquippedKey()))
    {
        Ref<brenic::Array<int32_t>> indices = PrefsArrays::GetIntArray(get_EquippedKey());
        Ref<ItemList> held = character->GetItems();
        for (int32_t i = 0; i < indices->GetLength(); ++i)
        {
            // With indices 0 and 3 saved but only three items restored, item 0 is equipped and 3
            // is logged and skipped; the remaining indices are still tried.
            const int32_t index = indices->Data()[i];
            // Damaged data: the list the indices were saved for is not the one restored.
            if (index < 0 || index >= held->get_Count())
            {
                PE::Debug::LogError(Ref<System::Object>(
                    Strings::Concat(get_EquippedKey(),
                                    Strings::FromUtf8((kOutsideIndexText + std::to_string(index)).c_str()))));
                continue;
            }
            character->Equip(held->get_Item(index));
        }
    }
    // A missing health key means full health, which is how a character starts after
    // ResetAfterDeath. The maximum comes from Vitality: 5 points at 20 each give 100.
    const float fraction = ReadFraction(get_HealthKey(), 1.0f);
    character->RestoreHealth(static_cast<float>(Vitality) * HealthPerVitality, fraction);
    RaiseEvent(CharacterAttached, self, Ref<Character>(character));
}

// Only passes the news on. The slot itself changes when ResetAfterDeath is called, which is a
// separate step.
void SaveData::NotifyCharacterDied(Ref<Character> character)
{
    RaiseEvent(CharacterDied, Ref<SaveData>(this), character);
}

// Called when the character's armour changes; anything but a durability of exactly 0 leaves the
// armour alone.
void SaveData::DiscardDepletedItem(Ref<PlayerCharacter> character)
{
    Ref<WearArmour> armour = character->armour;
    if (!Exists(armour) || armour->get_RemainingDurability() != 0.0f)
        return;
    // The item leaves the character before it is discarded, so the character doesn't go on holding
    // a discarded item. The local reference keeps it at hand for the second step.
    character->RemoveItem(Ref<Item>(armour));
    armour->Discard();
}

// Writes what outlasts a death, which is why both Save and ResetAfterDeath call it. It needs no
// character.
void SaveData::SaveDevelopment()
{
    PlayerPrefs::SetInt(get_StrengthKey(), Strength);
    PlayerPrefs::SetInt(get_AgilityKey(), Agility);
    PlayerPrefs::SetInt(get_VitalityKey(), Vitality);
    PlayerPrefs::SetInt(get_IntellectKey(), Intellect);
    PlayerPrefs::SetInt(get_LuckKey(), Luck);
    PlayerPrefs::SetInt(get_ExperienceKey(), Experience);
    PlayerPrefs::SetInt(get_StandingKey(), Standing);
    if (Exists(skills))
        skills->Save();
}

// Development is written in every case. Without a living player the rest returns early, and the
// items, equipment, place and health saved before stay as they were.
void SaveData::Save()
{
    SaveDevelopment();
    Ref<PlayerCharacter> player = get_Player();
    if (!Exists(player) || !player->IsAlive())
        return;
    Ref<ItemList> held = player->GetItems();
    Ref<ItemList> equipped = player->get_Equipped();
    if (equipped->get_Count() > 0)
    {
        Ref<brenic::Array<int32_t>> indices = brenic::NewArrayOf<int32_t>(equipped->get_Count());
        // Equipment is saved as positions in the same list that WriteItems stores below; both must
        // come from one list or the indices would name other items. With three items held and the
        // third equipped, the array is a single 2.
        for (int32_t i = 0; i < equipped->get_Count(); ++i)
            indices->Data()[i] = held->IndexOf(equipped->get_Item(i));
        PrefsArrays::SetIntArray(get_EquippedKey(), indices);
    }
    else
        PlayerPrefs::DeleteKey(get_EquippedKey());
    ItemCatalogue::WriteItems(get_ItemsKey(), held);
    PrefsArrays::SetVector3(get_PositionKey(), player->get_Position());
    PrefsArrays::SetQuaternion(get_RotationKey(), player->get_Rotation());
    // Stored as a share of the maximum, so it still fits after Vitality changes.
    PlayerPrefs::SetFloat(get_HealthKey(), player->GetHealthFraction());
}

// Prepares the slot for the next life. Attributes, experience, standing and skills are kept, while
// the character's own keys go: the next one starts with no saved items, at full health, and
// TryGetSavedTransform returns false. The equipped indices must go with the items, since they mean
// nothing without that list.
void SaveData::ResetAfterDeath()
{
    set_State(2);
    SaveDevelopment();
    PlayerPrefs::DeleteKey(get_ItemsKey());
    PlayerPrefs::DeleteKey(get_EquippedKey());
    PlayerPrefs::DeleteKey(get_HealthKey());
    PlayerPrefs::DeleteKey(get_PositionKey());
    PlayerPrefs::DeleteKey(get_RotationKey());
}

// Counts the thresholds reached from the start and stops at the first one not reached, so the list
// must ascend. With thresholds 100 and 250, experience 99 gives level 0, 100 gives 1 and 250 gives
// 2.
int32_t SaveData::get_Level()
{
    int32_t level = 0;
    while (level < LevelThresholds->get_Count() && Experience >= LevelThresholds->get_Item(level))
        ++level;
    return level;
}

// Needs at least one threshold.
int32_t SaveData::LastThreshold()
{
    return LevelThresholds->get_Item(LevelThresholds->get_Count() - 1);
}

int32_t SaveData::get_NextThreshold()
{
    // Strictly greater: with thresholds 100 and 250, exactly 100 experience already points to 250.
    // Once all are reached the last one is returned.
    for (int32_t i = 0; i < LevelThresholds->get_Count(); ++i)
        if (LevelThresholds->get_Item(i) > Experience)
            return LevelThresholds->get_Item(i);
    return LastThreshold();
}

float SaveData::get_LevelProgress()
{
    // The curve gets the share of levels reached, from 0 to 1; experience within a level doesn't
    // move it. The casts come before the division, since 1 of 4 levels would otherwise give 0
    // instead of 0.25. The list must not be empty.
    return ProgressCurve->Evaluate(static_cast<float>(get_Level()) /
                                   static_cast<float>(LevelThresholds->get_Count()));
}

int32_t SaveData::get_FreePoints()
{
    // One point per level beyond the starting sum of 25. At level 3 with all five attributes at 5,
    // three points are free; raising one attribute to 6 leaves two.
    return get_Level() + 25 - (Strength + Agility + Vitality + Intellect + Luck);
}

// Intellect scales the gain: at 0.2 per point, 5 leaves the amount as it is, 10 doubles it and 0
// gives nothing. The result is the scaled gain before the cap: with a last threshold of 1000, a
// gain of 50 on 990 stops at 1000 but returns 50.
int32_t SaveData::AddExperience(int32_t amount)
{
    const int32_t before = get_Level();
    const int32_t gained = PE::Mathf::RoundToInt(static_cast<float>(amount) *
                                                 (LearnPerIntellect * static_cast<float>(Intellect)));
    // In 64 bits: a large gain on a large total would wrap past the cap.
    const int64_t total = static_cast<int64_t>(Experience) + gained;
    const int32_t last = LastThreshold();
    Experience = total < last ? static_cast<int32_t>(total) : last;
    // Raised once however many thresholds were passed, and after Experience is set, so handlers
    // read the new level from the record.
    if (get_Level() > before)
        RaiseEvent(LevelUp, Ref<SaveData>(this));
    return gained;
}

// Takes the values as given, with no check against the cap or the free points; that is up to the
// caller. They reach the store with the next save.
void SaveData::SetAttributes(int32_t strength, int32_t agility, int32_t vitality, int32_t intellect,
                             int32_t luck)
{
    // Compared before the assignment below, after which the two would be equal.
    const bool vitalityChanged = vitality != Vitality;
    Strength = strength;
    Agility = agility;
    Vitality = vitality;
    Intellect = intellect;
    Luck = luck;
    Ref<PlayerCharacter> player = get_Player();
    // A living player's maximum health follows Vitality at once: 6 points at 20 each give 120.
    // Later characters get theirs in SetCharacter.
    if (vitalityChanged && Exists(player) && player->IsAlive())
        player->SetMaxHealth(static_cast<float>(vitality) * HealthPerVitality);
    // Raised even when the new values equal the old ones.
    RaiseEvent(AttributesChanged, Ref<SaveData>(this));
}

float SaveData::get_CarriedWeight()
{
    if (!Exists(playerCharacter))
        return 0.0f;
    return playerCharacter->get_Inventory()->get_TotalWeight();
}

void SaveData::ChangeStanding(int32_t change)
{
    // Added in 64 bits so that a large change can't wrap before it is limited to -10 to 10.
    const int64_t wanted = static_cast<int64_t>(Standing) + change;
    const int32_t next = static_cast<int32_t>(wanted < -10 ? -10 : (wanted > 10 ? 10 : wanted));
    // At a limit nothing moves and no event is raised, as with +1 on a standing of 10.
    if (next == Standing)
        return;
    Standing = next;
    // Handlers get the requested change: +5 on a standing of 8 gives 10, yet 5 is passed. The
    // applied value has to be read from Standing.
    RaiseEvent(StandingChanged, Ref<SaveData>(this), change);
}

bool SaveData::IsFlagged(Ref<System::String> name)
{
    return IndexOfName(FlaggedNames, name) >= 0;
}

// Writes the whole list to the store at once, without waiting for Save, and raises the event after
// that. A name flagged twice is listed twice, and UnflagName takes out one entry per call.
void SaveData::FlagName(Ref<System::String> name)
{
    FlaggedNames->Add(name);
    PrefsArrays::SetStringArray(get_FlaggedKey(), ToArray(FlaggedNames));
    RaiseEvent(NameFlagged, Ref<SaveData>(this), name);
}

void SaveData::UnflagName(Ref<System::String> name)
{
    const int32_t at = IndexOfName(FlaggedNames, name);
    // An unknown name causes no write and no event.
    if (at < 0)
        return;
    FlaggedNames->RemoveAt(at);
    PrefsArrays::SetStringArray(get_FlaggedKey(), ToArray(FlaggedNames));
    RaiseEvent(NameUnflagged, Ref<SaveData>(this), name);
}

bool SaveData::IsCurrentContact(Ref<System::String> name)
{
    return Strings::Equals(CurrentContact, name);
}

// A null weapon stands for the one the character holds now, so that form of the call needs an
// attached character. Without skills the value is 0.
float SaveData::SkillValueFor(Ref<Weapon> weapon)
{
    if (!Exists(skills))
        return 0.0f;
    return skills->EvaluateFor(weapon ? weapon : playerCharacter->GetCurrentWeapon());
}

float SaveData::SkillValue(int32_t skill)
{
    if (!Exists(skills))
        return 0.0f;
    return skills->Evaluate(skill);
}

// The weapon's sourceType serves as the skill number. Unlike SkillValueFor there is no fallback to
// the current weapon, so the argument must not be null.
void SaveData::TrainSkillFor(Ref<Weapon> weapon)
{
    if (Exists(skills))
        skills->Train(weapon->sourceType, get_LearnFactor());
}

void SaveData::TrainSkill(int32_t skill)
{
    if (Exists(skills))
        skills->Train(skill, get_LearnFactor());
}
} // namespace Marrowtide

using Marrowtide::SaveData;
// Registers fields and methods under the names by which the runtime finds them. The strings are
// used at run time, so each must match what callers look up.
PLIMO_DESCRIBE(SaveData, kMarrowtideImage, "", "SaveData")
{
    // The settings and references carry kFieldPublic; the progress values that Awake reads from
    // the slot do not.
    d.Field("CharacterAttached", &SaveData::CharacterAttached)
        .Field("CharacterDied", &SaveData::CharacterDied)
        .Field("StandingChanged", &SaveData::StandingChanged)
        .Field("NameFlagged", &SaveData::NameFlagged)
        .Field("NameUnflagged", &SaveData::NameUnflagged)
        .Field("LevelUp", &SaveData::LevelUp)
        .Field("AttributesChanged", &SaveData::AttributesChanged)
        .Field("playerCharacter", &SaveData::playerCharacter, brenic::kFieldPublic)
        .Field("BaseAgility", &SaveData::BaseAgility, brenic::kFieldPublic)
        .Field("SecondBase", &SaveData::SecondBase, brenic::kFieldPublic)
        .Field("HealthPerVitality", &SaveData::HealthPerVitality, brenic::kFieldPublic)
        .Field("LearnPerIntellect", &SaveData::LearnPerIntellect, brenic::kFieldPublic)
        .Field("ChancePerLuck", &SaveData::ChancePerLuck, brenic::kFieldPublic)
        .Field("LootChancePerLuck", &SaveData::LootChancePerLuck, brenic::kFieldPublic)
        .Field("CarryPerStrength", &SaveData::CarryPerStrength, brenic::kFieldPublic)
        .Field("controller", &SaveData::controller, brenic::kFieldPublic)
        .Field("skills", &SaveData::skills, brenic::kFieldPublic)
        .Field("LevelThresholds", &SaveData::LevelThresholds, brenic::kFieldPublic)
        .Field("ProgressCurve", &SaveData::ProgressCurve, brenic::kFieldPublic)
        .Field("CurrentContact", &SaveData::CurrentContact)
        .Field("FlaggedNames", &SaveData::FlaggedNames)
        .Field("Standing", &SaveData::Standing)
        .Field("Strength", &SaveData::Strength)
        .Field("Agility", &SaveData::Agility)
        .Field("Vitality", &SaveData::Vitality)
        .Field("Intellect", &SaveData::Intellect)
        .Field("Luck", &SaveData::Luck)
        .Field("Experience", &SaveData::Experience);
    d.StaticField("saveIndex", &SaveData::saveIndex);
    d.StaticField("instance", &SaveData::instance);
    d.Method("get_Instance", &SaveData::get_Instance);
    d.Method("get_PlayerCharacter", &SaveData::get_PlayerCharacter);
    d.Method("get_CharacterPosition", &SaveData::get_CharacterPosition);
    d.Method("get_Forward", &SaveData::get_Forward);
    d.Method("get_SaveIndex", &SaveData::get_SaveIndex);
    d.Method("set_SaveIndex", &SaveData::set_SaveIndex);
    d.Method("get_State", &SaveData::get_State);
    d.Method("set_State", &SaveData::set_State);
    d.Method("get_TutorialValue", &SaveData::get_TutorialValue);
    d.Method("set_TutorialValue", &SaveData::set_TutorialValue);
    d.Method("get_Difficulty", &SaveData::get_Difficulty);
    d.Method("set_Difficulty", &SaveData::set_Difficulty);
    d.Method("StartNewGame", &SaveData::StartNewGame);
    d.Method("SaveItems", &SaveData::SaveItems);
    d.Method("RestartScene", &SaveData::RestartScene);
    d.Method("add_CharacterAttached", &SaveData::add_CharacterAttached);
    d.Method("remove_CharacterAttached", &SaveData::remove_CharacterAttached);
    d.Method("add_CharacterDied", &SaveData::add_CharacterDied);
    d.Method("remove_CharacterDied", &SaveData::remove_CharacterDied);
    d.Method("add_StandingChanged", &SaveData::add_StandingChanged);
    d.Method("remove_StandingChanged", &SaveData::remove_StandingChanged);
    d.Method("add_NameFlagged", &SaveData::add_NameFlagged);
    d.Method("remove_NameFlagged", &SaveData::remove_NameFlagged);
    d.Method("add_NameUnflagged", &SaveData::add_NameUnflagged);
    d.Method("remove_NameUnflagged", &SaveData::remove_NameUnflagged);
    d.Method("add_LevelUp", &SaveData::add_LevelUp);
    d.Method("remove_LevelUp", &SaveData::remove_LevelUp);
    d.Method("add_AttributesChanged", &SaveData::add_AttributesChanged);
    d.Method("remove_AttributesChanged", &SaveData::remove_AttributesChanged);
    d.Method("SetCharacter", &SaveData::SetCharacter);
    d.Method("NotifyCharacterDied", &SaveData::NotifyCharacterDied);
    // SetCharacter finds the armour handler through this entry; without it the lookup by name
    // would have nothing to bind.
    d.Method("DiscardDepletedItem", &SaveData::DiscardDepletedItem);
    d.Method("Save", &SaveData::Save);
    d.Method("ResetAfterDeath", &SaveData::ResetAfterDeath);
    d.Method("get_Level", &SaveData::get_Level);
    d.Method("get_NextThreshold", &SaveData::get_NextThreshold);
    d.Method("get_LevelProgress", &SaveData::get_LevelProgress);
    d.Method("get_FreePoints", &SaveData::get_FreePoints);
    d.Method("AddExperience", &SaveData::AddExperience);
    d.Method("SetAttributes", &SaveData::SetAttributes);
    d.Method("ChangeStanding", &SaveData::ChangeStanding);
    d.Method("IsFlagged", &SaveData::IsFlagged);
    d.Method("FlagName", &SaveData::FlagName);
    d.Method("UnflagName", &SaveData::UnflagName);
    d.Method("IsCurrentContact", &SaveData::IsCurrentContact);
    d.Method("SetCurrentContact", &SaveData::SetCurrentContact);
    d.Method("SkillValueFor", &SaveData::SkillValueFor);
    d.Method("SkillValue", &SaveData::SkillValue);
    d.Method("TrainSkillFor", &SaveData::TrainSkillFor);
    d.Method("TrainSkill", &SaveData::TrainSkill);
}
