#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/LootChest.h"
#include "Game/Items/SimpleOpenable.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Containers kept per save slot: what the base writes and reads back, where an important item goes, the
// loot a chest draws once, and a simple openable's saved counts.

using brenic::Ref;
using Marrowtide::Exists;
using Marrowtide::Item;
using Marrowtide::SaveData;
using Marrowtide::StorageContainer;
using PlimoEngine::PlayerPrefs;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameContainerTests
{
int& OpenedCount()
{
    static int count;
    return count;
}

class OpenedLog : public System::Object
{
    PLIMO_CLASS(OpenedLog, System::Object)
public:
    static void OnOpened(Ref<StorageContainer>) { ++OpenedCount(); }
};

std::string Contents(Ref<StorageContainer> container)
{
    std::string text;
    for (int32_t i = 0; i < container->get_Count(); ++i)
        text += (i > 0 ? " " : "") +
                std::string(brenic::Strings::ToUtf8(container->GetAt(i)->get_SaveText()).c_str());
    return text;
}

// Objects of one case, destroyed when it ends; the preferences emptied before and after, save slot 1.
struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::ItemCatalogue> catalogue;

    Scene()
    {
        PlayerPrefs::DeleteAll();
        SaveData::set_SaveIndex(1);
        OpenedCount() = 0;
        catalogue = Object("Catalogue")->AddComponent<M::ItemCatalogue>();
    }
    ~Scene()
    {
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        PlayerPrefs::DeleteAll();
        SaveData::set_SaveIndex(1);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    Ref<Item> Prefab(const char* name, bool stackable = false, bool important = false)
    {
        Ref<Item> item = Object(name)->AddComponent<Item>();
        item->stackable = stackable;
        item->maxCount = stackable ? 50 : 1;
        item->important = important;
        catalogue->AllItems->Add(item);
        return item;
    }
    Ref<Item> Copy(Ref<Item> prefab, int32_t count)
    {
        Ref<Item> item = prefab->Spawn(count, PE::Vector3::New(0, 0, 0), PE::Quaternion::get_identity());
        made.push_back(item->get_gameObject());
        return item;
    }
    template <typename T = StorageContainer>
    Ref<T> Container(const char* id)
    {
        Ref<T> container = Object(id)->AddComponent<T>();
        container->containerId = brenic::Strings::FromUtf8(id);
        container->add_Opened(brenic::NewDelegate<StorageContainer::ContainerHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<OpenedLog>(), "OnOpened", 1)));
        return container;
    }
    // A tier of distinct entries named after it.
    void Tier(int entries)
    {
        Ref<M::ItemSet> set = brenic::New<M::ItemSet>();
        set->items = brenic::New<M::ItemSet::ItemList>();
        const std::string tier = "Tier" + std::to_string(catalogue->TierSets->get_Count());
        for (int i = 0; i < entries; ++i)
            set->items->Add(Prefab((tier + "-" + std::to_string(i)).c_str()));
        catalogue->TierSets->Add(set);
    }
};

TEST(StorageContainer, ContentsAndTheOpenedFlagAreKeptPerSaveSlot)
{
    Scene scene;
    Ref<Item> rope = scene.Prefab("Rope", true);
    Ref<StorageContainer> crate = scene.Container("Crate");

    EXPECT_FALSE(crate->Save()) << "never opened and empty";
    EXPECT_FALSE(PlayerPrefs::HasKey(crate->get_ItemsKey()));
    EXPECT_EQ(crate->GetAt(0), nullptr) << "GetAt (count)";
    EXPECT_EQ(RaisedName([&] { crate->GetAt(-1); }), "System.ArgumentOutOfRangeException");

    crate->Add(scene.Copy(rope, 4));
    EXPECT_TRUE(crate->Save()) << "holding items, though never opened";
    crate->SetOpened(1);

    SaveData::set_SaveIndex(2);
    EXPECT_FALSE(crate->IsOpened()) << "slot 2 has its own flag";
    Ref<StorageContainer> other = scene.Container("Crate");
    other->Load();
    EXPECT_EQ(other->get_Count(), 0) << "and its own contents";
    other->Add(scene.Copy(rope, 1));
    EXPECT_TRUE(other->Save());

    SaveData::set_SaveIndex(1);
    EXPECT_TRUE(crate->IsOpened());
    Ref<StorageContainer> again = scene.Container("Crate");
    again->Load();
    EXPECT_EQ(Contents(again), "Rope:4");

    // Emptied by the player after it was opened: an empty array, which loads as nothing.
    ASSERT_TRUE(again->Remove(again->GetAt(0)));
    EXPECT_TRUE(again->Save());
    EXPECT_TRUE(PlayerPrefs::HasKey(again->get_ItemsKey()));
    Ref<StorageContainer> emptied = scene.Container("Crate");
    emptied->Load();
    EXPECT_EQ(emptied->get_Count(), 0);
    SaveData::set_SaveIndex(2);
    Ref<StorageContainer> second = scene.Container("Crate");
    second->Load();
    EXPECT_EQ(Contents(second), "Rope:1");
}

// Two held entries of the kind are discarded; the important item takes the first one's place and is not
// appended again, so the list and the saved array hold it once.
TEST(StorageContainer, AnImportantItemReplacesTheHeldEntriesOfItsKindOnce)
{
    Scene scene;
    Ref<Item> map = scene.Prefab("Map");
    Ref<Item> flask = scene.Prefab("Flask");
    Ref<StorageContainer> chest = scene.Container("Chest");
    Ref<Item> first = scene.Copy(map, 1);
    Ref<Item> second = scene.Copy(map, 1);
    chest->Add(first);
    chest->Add(scene.Copy(flask, 1));
    chest->Add(second);
    ASSERT_EQ(Contents(chest), "Map:1 Flask:1 Map:1");

    Ref<Item> marked = scene.Copy(map, 1);
    marked->important = true;
    chest->Add(marked);
    EXPECT_EQ(Contents(chest), "Map:1 Flask:1");
    EXPECT_EQ(chest->GetAt(0), marked);
    RunFrames(1);
    EXPECT_FALSE(Exists(first)) << "discarded";
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(chest->Save());
    Ref<StorageContainer> reloaded = scene.Container("Chest");
    reloaded->Load();
    EXPECT_EQ(Contents(reloaded), "Map:1 Flask:1");
}

// Items taken out of a container by other code (merged into a carried stack, used, discarded) are
// destroyed while the container still lists them: saving, reading and adding pass over them, and the
// entry goes, where the save's text of a gone item raised NullReferenceException.
TEST(StorageContainer, ItemsDestroyedWhileHeldAreDroppedWhereTheContainerIsRead)
{
    Scene scene;
    Ref<Item> rope = scene.Prefab("Rope");
    Ref<Item> coin = scene.Prefab("Coin", true);
    Ref<Item> band = scene.Prefab("Band", true);
    Ref<StorageContainer> crates = scene.Container("Cover crates");
    Ref<Item> taken = scene.Copy(rope, 1);
    Ref<Item> spent = scene.Copy(coin, 1);
    crates->Add(taken);
    crates->Add(spent);
    crates->Add(scene.Copy(band, 2));
    crates->SetOpened(1);
    PE::Object::DestroyImmediate(taken->get_gameObject());
    PE::Object::DestroyImmediate(spent->get_gameObject());

    EXPECT_EQ(crates->GetAt(0), nullptr) << "a gone item reads as no item";
    EXPECT_EQ(RaisedName([&] { EXPECT_TRUE(crates->Save()); }), "");
    EXPECT_EQ(Contents(crates), "Band:2");
    Ref<StorageContainer> reloaded = scene.Container("Cover crates");
    reloaded->Load();
    EXPECT_EQ(Contents(reloaded), "Band:2");

    // Emptied to the last entry, then a new item of a gone item's kind: it is placed, not merged into
    // the gone one.
    Ref<Item> last = reloaded->GetAt(0);
    PE::Object::DestroyImmediate(last->get_gameObject());
    Ref<Item> more = scene.Copy(band, 1);
    EXPECT_EQ(RaisedName([&] { reloaded->Add(more); }), "");
    EXPECT_EQ(Contents(reloaded), "Band:1");
    EXPECT_EQ(reloaded->GetAt(0), more);
}

// Over tiers 1 and 2 (three entries and more), 1 to 3 distinct items each with some chance; opening an
// open chest draws nothing more; closing lets the next opening draw again.
TEST(LootChest, DrawsOneToThreeItemsOnlyWhenItOpens)
{
    Scene scene;
    scene.Tier(1);
    scene.Tier(2);
    scene.Tier(2);
    Ref<M::LootChest> chest = scene.Container<M::LootChest>("Chest");
    chest->firstTier = 1;
    chest->lastTier = 2;
    std::set<int32_t> counts;
    for (int round = 0; round < 200; ++round)
    {
        chest->Open();
        const int32_t drawn = chest->get_Count();
        counts.insert(drawn);
        std::set<std::string> names;
        for (int32_t i = 0; i < drawn; ++i)
            names.insert(brenic::Strings::ToUtf8(chest->GetAt(i)->get_name()).c_str());
        EXPECT_EQ(names.size(), static_cast<size_t>(drawn)) << "distinct entries";
        EXPECT_EQ(names.count("Tier0-0"), 0u) << "from the chosen tiers only";
        chest->Open();
        EXPECT_EQ(chest->get_Count(), drawn) << "drawn once";
        EXPECT_TRUE(chest->IsOpened());
        chest->Close();
        EXPECT_FALSE(chest->IsOpened());
        while (chest->get_Count() > 0)
            chest->Remove(chest->GetAt(0));
    }
    EXPECT_EQ(counts, (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(OpenedCount(), 400) << "every opening raises Opened";

    // Two entries in the chosen tier: at most 2.
    Ref<M::LootChest> small = scene.Container<M::LootChest>("Small");
    small->firstTier = small->lastTier = 1;
    for (int round = 0; round < 30; ++round)
    {
        small->Open();
        EXPECT_LE(small->get_Count(), 2);
        EXPECT_GE(small->get_Count(), 1);
        small->Close();
        while (small->get_Count() > 0)
            small->Remove(small->GetAt(0));
    }

    Ref<M::LootChest> preset = scene.Container<M::LootChest>("Preset");
    preset->presetContents = true;
    preset->lastTier = 2;
    OpenedCount() = 0;
    preset->Open();
    EXPECT_EQ(preset->get_Count(), 0);
    EXPECT_EQ(OpenedCount(), 1);
}

// The counts are written with the items, so a reload gives back what was there; the array is written
// even before the first opening.
TEST(SimpleOpenable, CountsSurviveAReload)
{
    Scene scene;
    Ref<Item> bolts = scene.Prefab("Bolts", true);
    Ref<Item> lamp = scene.Prefab("Lamp");
    Ref<M::SimpleOpenable> cupboard = scene.Container<M::SimpleOpenable>("Cupboard");
    EXPECT_TRUE(cupboard->Save());
    EXPECT_TRUE(PlayerPrefs::HasKey(cupboard->get_ItemsKey()));
    cupboard->Add(scene.Copy(bolts, 7));
    cupboard->Add(scene.Copy(lamp, 1));
    EXPECT_TRUE(cupboard->Save());
    cupboard->Open();
    cupboard->Open();
    EXPECT_EQ(OpenedCount(), 2);

    Ref<M::SimpleOpenable> reloaded = scene.Container<M::SimpleOpenable>("Cupboard");
    RunFrames(1);
    EXPECT_EQ(Contents(reloaded), "Bolts:7 Lamp:1") << "loaded at start";
    EXPECT_TRUE(reloaded->IsOpened());
}
TEST(StorageContainer, OneThatCarriesASoundSetSaysItsOpenedCueBesidesItsOpenSound)
{
    Scene scene;
    ::AudioClip& creak = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    creak.SetName("creak");
    for (const bool hasVoice : {false, true})
    {
        Ref<M::LootChest> chest = scene.Container<M::LootChest>(hasVoice ? "Speaking chest" : "Mute chest");
        chest->presetContents = true;
        Ref<PE::GameObject> owner = chest->get_gameObject();
        chest->openSound = owner->AddComponent<PE::AudioSource>();
        Ref<M::CharacterSoundSet> voice = nullptr;
        if (hasVoice)
        {
            voice = owner->AddComponent<M::CharacterSoundSet>();
            owner->AddComponent<PE::AudioSource>();
            owner->AddComponent<PE::AudioSource>();
            voice->SetupAudioSources();
            voice->openedClip = Ref<PE::AudioClip>::FromObject(
                static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&creak)));
        }
        chest->Open();
        EXPECT_EQ(OpenedCount(), hasVoice ? 2 : 1) << "Opened is raised either way";
        if (hasVoice)
        {
            ASSERT_TRUE(Exists(voice->voiceSource->get_clip()));
            EXPECT_EQ(brenic::Strings::ToUtf8(voice->voiceSource->get_clip()->get_name()), "creak");
        }
    }
    DestroyObjectImmediateChecked(&creak, false);
}
} // namespace GameContainerTests

using GameContainerTests::OpenedLog;
PLIMO_DESCRIBE(OpenedLog, kGameUnitTestImage, "GameContainerTests", "OpenedLog")
{
    d.Method("OnOpened", &OpenedLog::OnOpened);
}
