/*
 * Start does nearly all the work, and whether the save index is 0 decides between the full first
 * run and a plain rebinding of the hero. It subscribes OnCharacterAttached before binding, so that
 * an attachment raised by SetCharacter is heard and logged. Give supplies the items for the first
 * run, and Update only counts frames until the quit. What a later launch logs therefore rests on
 * what the first one saved.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::Exists;
using Marrowtide::PlayerCharacter;
using Marrowtide::SaveData;

// Plays a run of saved progress. On the first launch it starts a new game, binds the hero, gives it a
// rifle and shells from the catalogue, equips the rifle, gains experience and skill, flags a name, takes
// damage and saves; on later launches it binds the hero again. Writes what the hero has once the record
// attached it, and quits on the third frame.
class ProgressScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ProgressScript, PlimoEngine::MonoBehaviour)
public:
    Ref<SaveData> save;
    Ref<PlayerCharacter> hero;
    int32_t frames;

    // Reads the items, equipment, health and skill from the hero field, not from the character
    // passed in, while the flagged names and the level come from the record.
    void OnCharacterAttached(Ref<SaveData> record, Ref<Marrowtide::Character>)
    {
        // Each entry is added with a space in front, so items A and B give "items A B", and a list
        // left empty is written as " none".
        std::string items, equipped, flagged;
        Ref<PlayerCharacter::ItemList> held = hero->GetItems();
        for (int32_t i = 0; i < held->get_Count(); ++i)
            items += " " + Text(held->get_Item(i)->get_SaveText());
        for (int32_t i = 0; i < hero->get_Equipped()->get_Count(); ++i)
            equipped += " " + Text(hero->get_Equipped()->get_Item(i)->get_name());
        for (int32_t i = 0; i < record->FlaggedNames->get_Count(); ++i)
            flagged += " " + Text(record->FlaggedNames->get_Item(i));
        // snprintf never writes past the buffer and cuts longer text short. A fraction of 0.75 at
        // level 2 with skill 0.1 gives " health 0.75 level 2 skill 0.10".
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, " health %.2f level %d skill %.2f",
                      static_cast<double>(hero->GetHealthFraction()), record->get_Level(),
                      static_cast<double>(hero->GetSkill()));
        LogLine("CharacterAttached items" + (items.empty() ? " none" : items) + " equipped" +
                (equipped.empty() ? " none" : equipped) + " flagged" + (flagged.empty() ? " none" : flagged) +
                numbers);
    }

private:
    static std::string Text(Ref<System::String> text) { return brenic::Strings::ToUtf8(text).c_str(); }

    // Spawns an instance of the catalogue's prefab with the given count and hands that instance,
    // not the prefab, to the hero and the caller. The name must be one the catalogue knows, as the
    // result is used at once.
    Ref<Marrowtide::Item> Give(const char* name, int32_t count)
    {
        Ref<Marrowtide::Item> prefab =
            Marrowtide::ItemCatalogue::get_Instance()->FindByName(brenic::Strings::FromUtf8(name));
        Ref<Marrowtide::Item> item =
            prefab->Spawn(count, PlimoEngine::Vector3::New(0, 0, 0), PlimoEngine::Quaternion::get_identity());
        hero->AddItem(item);
        return item;
    }

    // After every Awake, so the record has loaded.
    void Start()
    {
        // Taken before StartNewGame, so that the second test below does not depend on what that
        // call does to the index.
        const bool firstLaunch = SaveData::get_SaveIndex() == 0;
        LogLine("SaveIndex " + std::to_string(SaveData::get_SaveIndex()) + " state " +
                std::to_string(SaveData::get_State()));
        save->add_CharacterAttached(brenic::NewDelegate<SaveData::CharacterHandler>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<ProgressScript>(), "OnCharacterAttached", 2)));
        // The new game starts before SetCharacter, so the hero is bound to the fresh progress.
        if (firstLaunch)
            SaveData::StartNewGame(1, true);
        save->SetCharacter(hero);
        // Later launches stop here, so the gifts, experience and damage are not added a second
        // time.
        if (!firstLaunch)
            return;
        Ref<Marrowtide::Item> rifle = Give("Rifle", 1);
        Give("Shells", 12);
        hero->Equip(rifle);
        save->AddExperience(150);
        // The rifle is held as an Item, so each of the ten calls wraps the same object as a
        // Weapon.
        for (int i = 0; i < 10; ++i)
            save->TrainSkillFor(Ref<Marrowtide::Weapon>::FromObject(rifle.GetObject()));
        save->FlagName(brenic::Strings::FromUtf8("Gate"));
        hero->damage = 25;
        // Everything above must come before this to be part of the save. PlayerPrefs is flushed
        // second, so that whatever the record's save puts there reaches the disk as well.
        save->Save();
        PlimoEngine::PlayerPrefs::Save();
        LogLine("Progress saved");
    }

    // The count is raised before the test, and testing for equality makes the quit happen once, in
    // the third Update.
    void Update()
    {
        if (++frames == 3)
        {
            LogLine("Frames 3");
            PlimoEngine::Application::Quit();
        }
    }
};

PLIMO_DESCRIBE(ProgressScript, kMarrowtideTestsImage, "", "ProgressScript")
{
    d.Field("save", &ProgressScript::save, brenic::kFieldPublic)
        .Field("hero", &ProgressScript::hero, brenic::kFieldPublic)
        .Field("frames", &ProgressScript::frames);
    // Start looks this method up by name with two arguments, so the string here and the one there
    // must match.
    d.Method("OnCharacterAttached", &ProgressScript::OnCharacterAttached);
}
