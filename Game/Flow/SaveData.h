#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The player's progress, kept in the player preferences: the save slot, run state and difficulty, the
// five attributes, experience and level, standing, flagged names, and the player character's items,
// equipment, health and pose, with the skills beside it. Every key but the save slot's holds the current
// save index, so each new game writes fresh keys and earlier games' keys stay untouched.

namespace Marrowtide
{
class Character;
class Item;
class PlayerCharacter;
class Skills;
class Weapon;

class SaveData : public GameBehaviour
{
    PLIMO_CLASS(SaveData, GameBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using CharacterHandler = System::Action<brenic::Ref<SaveData>, brenic::Ref<Character>>;
    using ChangeHandler = System::Action<brenic::Ref<SaveData>, int32_t>;
    using NameHandler = System::Action<brenic::Ref<SaveData>, brenic::Ref<System::String>>;
    using RecordHandler = System::Action<brenic::Ref<SaveData>>;

    void Ctor();

    // The scene's record, found again once the cached one was destroyed; null when there is none.
    static brenic::Ref<SaveData> get_Instance();
    // A progress key: the format filled with the current save index.
    static brenic::Ref<System::String> FormatKey(const char* format);
    // A slot's fraction (the health, a skill's proficiency): a value of another kind, NaN or outside 0 to
    // 1 is damage, logged with the key, and gives the default, so the next save writes no damage back.
    static float ReadFraction(brenic::Ref<System::String> key, float defaultValue);

    static int32_t get_SaveIndex();
    static void set_SaveIndex(int32_t value);
    // The next read takes the slot index from the preferences again, as a new run does.
    static void ReloadSaveIndexForTests();
    static int32_t get_State();
    static void set_State(int32_t value);
    // How far the save slot got in the tutorial: 0 not started, 1 its first part done, 4 finished.
    static int32_t get_TutorialValue();
    static void set_TutorialValue(int32_t value);
    static int32_t get_Difficulty();
    static void set_Difficulty(int32_t value);
    static brenic::Ref<System::String> get_SaveIndexKey();
    static brenic::Ref<System::String> get_ItemsKey();
    static brenic::Ref<System::String> get_EquippedKey();
    static brenic::Ref<System::String> get_StateKey();
    static brenic::Ref<System::String> get_DifficultyKey();
    static brenic::Ref<System::String> get_TutorialKey();
    static brenic::Ref<System::String> get_StandingKey();
    static brenic::Ref<System::String> get_StrengthKey();
    static brenic::Ref<System::String> get_AgilityKey();
    static brenic::Ref<System::String> get_VitalityKey();
    static brenic::Ref<System::String> get_IntellectKey();
    static brenic::Ref<System::String> get_LuckKey();
    static brenic::Ref<System::String> get_HealthKey();
    static brenic::Ref<System::String> get_PositionKey();
    static brenic::Ref<System::String> get_RotationKey();
    static brenic::Ref<System::String> get_FlaggedKey();
    static brenic::Ref<System::String> get_ExperienceKey();
    // A new save index, so the new game's keys start empty.
    static void StartNewGame(int32_t difficulty, bool startRun);
    static void SaveItems(brenic::Ref<ItemList> items);
    // False unless both the position and the rotation were saved.
    static bool TryGetSavedTransform(PlimoEngine::Vector3& position, PlimoEngine::Quaternion& rotation);
    static void RestartScene();

    void add_CharacterAttached(brenic::Ref<CharacterHandler> handler);
    void remove_CharacterAttached(brenic::Ref<CharacterHandler> handler);
    void add_CharacterDied(brenic::Ref<CharacterHandler> handler);
    void remove_CharacterDied(brenic::Ref<CharacterHandler> handler);
    void add_StandingChanged(brenic::Ref<ChangeHandler> handler);
    void remove_StandingChanged(brenic::Ref<ChangeHandler> handler);
    void add_NameFlagged(brenic::Ref<NameHandler> handler);
    void remove_NameFlagged(brenic::Ref<NameHandler> handler);
    void add_NameUnflagged(brenic::Ref<NameHandler> handler);
    void remove_NameUnflagged(brenic::Ref<NameHandler> handler);
    void add_LevelUp(brenic::Ref<RecordHandler> handler);
    void remove_LevelUp(brenic::Ref<RecordHandler> handler);
    void add_AttributesChanged(brenic::Ref<RecordHandler> handler);
    void remove_AttributesChanged(brenic::Ref<RecordHandler> handler);

    brenic::Ref<Character> get_PlayerCharacter();
    // The live player character's position, or the record's own while there is none.
    PlimoEngine::Vector3 get_CharacterPosition();
    // The way the live player character faces, or the record's own while there is none.
    PlimoEngine::Vector3 get_Forward();

    // Binds the player character and restores its items, equipment and health, then CharacterAttached.
    void SetCharacter(brenic::Ref<PlayerCharacter> character);
    void NotifyCharacterDied(brenic::Ref<Character> character);
    // A worn-out armour leaves the character and is discarded.
    void DiscardDepletedItem(brenic::Ref<PlayerCharacter> character);
    // The attributes and skills; with a live character also its items, equipment, pose and health.
    void Save();
    // The next life keeps the character's development and loses what it carried.
    void ResetAfterDeath();

    int32_t get_Level();
    int32_t get_NextThreshold();
    float get_LevelProgress();
    int32_t get_FreePoints();
    // The experience gained, before the cap of the last threshold.
    int32_t AddExperience(int32_t amount);
    void SetAttributes(int32_t strength, int32_t agility, int32_t vitality, int32_t intellect, int32_t luck);
    float get_CarryCapacity() { return CarryPerStrength * static_cast<float>(Strength); }
    float get_CarriedWeight();
    bool get_IsOverloaded() { return get_CarriedWeight() > get_CarryCapacity(); }
    int32_t get_AgilityRating() { return BaseAgility + Agility; }
    float get_LuckChance() { return ChancePerLuck * static_cast<float>(Luck); }
    float get_LootChance() { return LootChancePerLuck * static_cast<float>(Luck); }
    float get_LearnFactor() { return LearnPerIntellect * static_cast<float>(Intellect); }
    float CarryCapacityFor(int32_t value) { return static_cast<float>(value) * CarryPerStrength; }
    float LuckChanceFor(int32_t value) { return static_cast<float>(value) * ChancePerLuck; }
    int32_t AgilityRatingFor(int32_t value) { return BaseAgility + value; }
    // Kept within -10..10; StandingChanged, with the requested change, only when the value moved.
    void ChangeStanding(int32_t change);

    bool IsFlagged(brenic::Ref<System::String> name);
    // Duplicates are kept; the whole list is saved each time.
    void FlagName(brenic::Ref<System::String> name);
    void UnflagName(brenic::Ref<System::String> name);
    bool IsCurrentContact(brenic::Ref<System::String> name);
    void SetCurrentContact(brenic::Ref<System::String> name) { CurrentContact = name; }

    // A null weapon asks for the character's current one. Without a skills component every skill is 0
    // and training does nothing.
    float SkillValueFor(brenic::Ref<Weapon> weapon);
    float SkillValue(int32_t skill);
    void TrainSkillFor(brenic::Ref<Weapon> weapon);
    void TrainSkill(int32_t skill);

    int32_t get_Standing() { return Standing; }
    void set_Standing(int32_t value) { Standing = value; }
    int32_t get_Strength() { return Strength; }
    void set_Strength(int32_t value) { Strength = value; }
    int32_t get_Agility() { return Agility; }
    void set_Agility(int32_t value) { Agility = value; }
    int32_t get_Vitality() { return Vitality; }
    void set_Vitality(int32_t value) { Vitality = value; }
    int32_t get_Intellect() { return Intellect; }
    void set_Intellect(int32_t value) { Intellect = value; }
    int32_t get_Luck() { return Luck; }
    void set_Luck(int32_t value) { Luck = value; }
    int32_t get_Experience() { return Experience; }
    void set_Experience(int32_t value) { Experience = value; }

private:
    brenic::Ref<CharacterHandler> CharacterAttached;
    brenic::Ref<CharacterHandler> CharacterDied;
    brenic::Ref<ChangeHandler> StandingChanged;
    brenic::Ref<NameHandler> NameFlagged;
    brenic::Ref<NameHandler> NameUnflagged;
    brenic::Ref<RecordHandler> LevelUp;
    brenic::Ref<RecordHandler> AttributesChanged;

public:
    // The player character.
    brenic::Ref<Character> playerCharacter;
    int32_t BaseAgility;
    // The cap of each attribute on the character screen.
    int32_t SecondBase;
    float HealthPerVitality;
    float LearnPerIntellect;
    float ChancePerLuck;
    float LootChancePerLuck;
    float CarryPerStrength;
    // The scene's play controller.
    brenic::Ref<PlimoEngine::MonoBehaviour> controller;
    brenic::Ref<Skills> skills;
    // Experience needed for each level, ascending; at least one entry.
    brenic::Ref<System::Collections::Generic::List<int32_t>> LevelThresholds;
    brenic::Ref<PlimoEngine::AnimationCurve> ProgressCurve;
    // The object of the current encounter; not saved.
    brenic::Ref<System::String> CurrentContact;
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<System::String>>> FlaggedNames;
    int32_t Standing;
    int32_t Strength;
    int32_t Agility;
    int32_t Vitality;
    int32_t Intellect;
    int32_t Luck;
    int32_t Experience;

private:
    static void Cctor();
    // The start-up load, before any script's Start binds the character.
    void Awake();
    // A destroyed record leaves the cache, so nothing it holds outlives the scene.
    void OnDestroy();
    // The character as the player character; null for any other.
    brenic::Ref<PlayerCharacter> get_Player();
    void SaveDevelopment();
    int32_t LastThreshold();

    static int32_t saveIndex;
    static brenic::Ref<SaveData> instance;

    friend struct brenic::Describe<SaveData>;
};
} // namespace Marrowtide
