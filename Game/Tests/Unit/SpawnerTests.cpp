/*
 * Checks the spawners by building a small world, driving it and reading what came of it. A World
 * creates the player, catalogue and prefabs under a save index of its own, and its Spawner method
 * returns a spawner that has already read its saved state. A case then either attaches the player,
 * which can spawn at once, or sets the player directly and runs frames to reach the periodic
 * update. A second spawner under the same id plays the part of the next load. The two share state
 * through PlayerPrefs, which outlives a World, so the World's destructor deletes the keys again.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/LinkedSpawners.h"
#include "Game/World/NavMover.h"
#include "Game/World/OneShotSpawners.h"
#include "Game/World/PointSpawner.h"
#include "Game/World/Respawner.h"
#include "Game/World/SpawnLinks.h"
#include "Game/World/SpawnService.h"
#include "Game/World/Stash.h"
#include "Game/World/UnitSaves.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The spawners that keep the world's units across saves: when they spawn, what the unit gets, what they
// keep in the save slot and how a removed or dead unit comes back.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameSpawnerTests
{
Ref<System::String> Str(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// The characters are copied into a std::string before the converted temporary goes, so the result
// may outlive it. Copying through c_str ends at the first zero character.
std::string Text(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

// " name" for each item, in name order.
std::string ItemsOf(Ref<M::Character> unit)
{
    // Counts the entries of the list by name, not the Count an item holds itself, and the map puts
    // them in order. A knife and two separate coins give " Coinx2 Knife"; no items give an empty
    // string.
    std::map<std::string, int> names;
    Ref<M::Inventory::ItemList> items = unit->GetItems();
    for (int32_t i = 0; i < items->get_Count(); ++i)
        ++names[Text(items->get_Item(i)->get_name())];
    std::string text;
    for (const auto& [name, count] : names)
        text += " " + name + (count > 1 ? "x" + std::to_string(count) : "");
    return text;
}

// A save index of its own with a record, the player at the origin, a catalogue whose loadout group 0 is
// a knife, and a spawn service whose "Raider" and "Scout" prefabs (switched off) are units; the scout has
// a link and a follower.
struct World
{
    // Must stay ahead of the members below: their initialisers call Object, which adds to this
    // list, and members are initialised in the order of their declaration.
    brenic::HeldRefs<PE::GameObject> made;
    // Read before the constructor body switches to the test index, so that the destructor can put
    // back what was set.
    int32_t savedIndex = M::SaveData::get_SaveIndex();
    Ref<M::SaveData> save = Object("Record", {0, 0, 0})->AddComponent<M::SaveData>();
    Ref<M::PlayerCharacter> player = Object("Player", {0, 0, 0})->AddComponent<M::PlayerCharacter>();
    Ref<M::Item> knife = Prefab<M::Item>("Knife");
    Ref<M::Item> coin = Prefab<M::Item>("Coin");
    Ref<M::ItemCatalogue> catalogue = Object("Catalogue", {0, 0, 0})->AddComponent<M::ItemCatalogue>();
    Ref<M::SpawnService> service = Object("Spawns", {0, 0, 0})->AddComponent<M::SpawnService>();

    World()
    {
        M::SaveData::set_SaveIndex(kSaveIndex);
        player->mover = player->get_gameObject()->AddComponent<M::NavMover>();
        player->maxHealth = 100.0f;
        catalogue->AllItems = brenic::New<M::ItemCatalogue::ItemList>();
        catalogue->AllItems->Add(knife);
        catalogue->AllItems->Add(coin);
        // One set serves both ways to it, through loadout group 0 and through the catalogue's list
        // of sets. A unit equipped by either ends up with the knife, so the cases can expect one
        // exact text.
        Ref<M::ItemSet> set = brenic::New<M::ItemSet>();
        set->items = brenic::New<M::ItemSet::ItemList>();
        set->items->Add(knife);
        Ref<M::LoadoutGroup> group = brenic::New<M::LoadoutGroup>();
        group->sets = brenic::New<System::Collections::Generic::List<Ref<M::ItemSet>>>();
        group->sets->Add(set);
        catalogue->LoadoutGroups = brenic::New<System::Collections::Generic::List<Ref<M::LoadoutGroup>>>();
        catalogue->LoadoutGroups->Add(group);
        catalogue->Sets = brenic::New<System::Collections::Generic::List<Ref<M::ItemSet>>>();
        catalogue->Sets->Add(set);
        service->prefabs = brenic::New<M::SpawnService::PrefabList>();
        // The raider has to stay first: the case about items a prefab carries fetches it as item
        // 0.
        service->prefabs->Add(UnitPrefab("Raider"));
        Ref<PE::GameObject> scout = UnitPrefab("Scout");
        // The raider has none of these three, so the two prefabs together show what a spawner does
        // with a unit that has the component and with one that lacks it.
        scout->AddComponent<M::UnitLink>();
        scout->AddComponent<M::UnitFollower>();
        scout->AddComponent<M::UnitTarget>();
        service->prefabs->Add(scout);
    }
    // The world's save index, and the next one for a case that starts a new game.
    static constexpr int32_t kSaveIndex = 9119;
    static constexpr int32_t kNewGameIndex = 9120;

    ~World()
    {
        // The keys carry the save index: those of both indices go, whichever one a case left set.
        for (int32_t index : {kSaveIndex, kNewGameIndex})
        {
            // Keys are built from the index set at that moment, so it is switched before anything
            // is deleted.
            M::SaveData::set_SaveIndex(index);
            // An id that a case saves under belongs in this list. Otherwise its keys outlive the
            // World, and the next case with that id starts with a unit already done, placed or
            // counting down.
            for (const char* id : {"Raider", "Scout", "Camp", "Raider@1,0", "Follower@2,1"})
            {
                M::ForgetUnit(Str(id));
                for (const char* part : {"Done", "Timer"})
                    PE::PlayerPrefs::DeleteKey(M::UnitKey(part, Str(id)));
            }
        }
        // A case may have removed a unit already, and Keep may have listed the same one twice.
        // Exists skips both, because DestroyImmediate ends an object at once.
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        // Comes last, after the objects are gone, so that whatever they save or delete on being
        // destroyed still falls under a test index.
        M::SaveData::set_SaveIndex(savedIndex);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = NewObject(name);
        object->get_transform()->set_position(at);
        made.push_back(object);
        return object;
    }
    template <typename T>
    Ref<T> Prefab(const char* name)
    {
        Ref<T> item = Object(name, {0, 0, 0})->AddComponent<T>();
        return item;
    }
    Ref<PE::GameObject> UnitPrefab(const char* name)
    {
        Ref<PE::GameObject> prefab = Object(name, {0, 0, 0});
        prefab->AddComponent<M::Inventory>();
        prefab->AddComponent<M::NpcCharacter>()->maxHealth = 50.0f;
        // Switched off once its components are on it, so that the prefab does not act in the world
        // beside its copies.
        prefab->SetActive(false);
        return prefab;
    }
    template <typename T>
    Ref<T> Spawner(const char* id, Vector3 at, bool respawns = false)
    {
        Ref<PE::GameObject> object = Object("Spawner", at);
        // The object stays off until the id and the service are set, because the spawner reads its
        // saved state on activation and needs the id for the keys. Cases rely on this when they
        // ask for get_Done or get_Countdown right after the call, with no frame in between.
        object->SetActive(false);
        Ref<T> spawner = object->AddComponent<T>();
        spawner->id = Str(id);
        spawner->spawnService = service;
        // Compiled only for kinds derived from UnitSpawner; for other kinds the respawns argument
        // has no effect.
        if constexpr (std::is_base_of_v<M::UnitSpawner, T>)
            spawner->Respawns = respawns;
        object->SetActive(true);
        return spawner;
    }
    // Everything the copies of the prefabs became, so that the fixture removes them.
    void Keep(Ref<M::Character> unit)
    {
        // A null or destroyed unit is passed over, so a case can call this before it knows whether
        // anything spawned. It lists the unit of the moment; after a respawn it has to be called
        // again.
        if (Exists(unit))
            made.push_back(unit->get_gameObject());
    }
};

TEST(UnitSpawner, ThePeriodicUpdateSpawnsOnlyBetweenTheRanges)
{
    const struct
    {
        float distance;
        bool spawns;
    } cases[] = {{10.0f, false}, {15.0f, true}, {25.0f, false}};
    for (const auto& c : cases)
    {
        World world;
        Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider", {c.distance, 5.0f, 0});
        // Setting the target directly goes round OnPlayerAttached, so the spawn has to come from
        // the periodic update, which already runs in the first frame.
        spawner->target = world.player;
        RunFrames(1);
        world.Keep(spawner->unit);
        EXPECT_EQ(Exists(spawner->unit), c.spawns) << c.distance;
        if (c.spawns)
        {
            EXPECT_EQ(ItemsOf(spawner->unit), " Knife") << "a new loadout";
            EXPECT_FALSE(spawner->get_enabled()) << "idle while its unit lives";
        }
    }
}

TEST(UnitSpawner, AUnitGoneForGoodStaysGoneUnderTheSameSaveIndexOnly)
{
    World world;
    Ref<M::UnitSpawner> first = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0});
    first->OnPlayerAttached(world.save, world.player);
    world.Keep(first->unit);
    ASSERT_TRUE(Exists(first->unit));
    // Without Respawns a removal is final. The spawner is done as soon as the unit goes, and
    // SaveState only carries that into the slot.
    first->unit->Despawn();
    EXPECT_TRUE(first->get_Done());
    first->SaveState();
    EXPECT_EQ(PE::PlayerPrefs::GetInt(first->DoneKey(), 0), 1);

    // Stands for the next load. The new spawner takes Done from the slot on activation and
    // switches itself off before any player is attached.
    Ref<M::UnitSpawner> again = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0});
    EXPECT_TRUE(again->get_Done());
    EXPECT_FALSE(again->get_enabled());
    // The Done key carries the save index, so the same id starts afresh under the next one. The
    // record's SetCharacter then reaches the new spawner by itself; nothing here calls its
    // OnPlayerAttached. The first spawner is still in the world too, which is why its unit is kept
    // once more afterwards.
    M::SaveData::set_SaveIndex(World::kNewGameIndex);
    Ref<M::UnitSpawner> newGame = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0});
    EXPECT_FALSE(newGame->get_Done());
    world.save->SetCharacter(world.player);
    world.Keep(newGame->unit);
    world.Keep(first->unit);
    EXPECT_TRUE(Exists(newGame->unit)) << "spawned when the player was attached";
    M::ForgetUnit(Str("Raider"));
}

TEST(UnitSpawner, ASavedUnitComesBackAtOnceWhereItWasWithWhatItCarried)
{
    World world;
    // Writes by hand the three keys that a spawner's save leaves, so that no earlier spawn is
    // needed. The place is 15 from the player because 81 + 144 = 225.
    M::PrefsArrays::SetVector3(M::UnitKey("Position", Str("Raider")), Vector3{9, 0, 12});
    M::PrefsArrays::SetQuaternion(M::UnitKey("Rotation", Str("Raider")), PE::Quaternion::Euler(0, 90, 0));
    world.coin->set_Count(1);
    Ref<M::ItemCatalogue::ItemList> saved = brenic::New<M::ItemCatalogue::ItemList>();
    saved->Add(world.coin);
    M::ItemCatalogue::WriteItems(M::UnitKey("Items", Str("Raider")), saved);
    // At 40 the spawner is farther out than the 25 at which the periodic update spawns nothing.
    // The unit still comes on attaching, so the spawner's own distance does not hold a saved unit
    // back.
    Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider", {40, 0, 0});
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit)) << "15 from the player, though the spawner is 40 away";
    const Vector3 at = spawner->unit->get_Position();
    EXPECT_NEAR(at.x, 9.0f, 1e-4f);
    EXPECT_NEAR(at.z, 12.0f, 1e-4f);
    // For a quarter turn about the vertical the y part of the quaternion is the sine of 45
    // degrees, about 0.707; an unturned unit would give 0.
    EXPECT_NEAR(spawner->unit->get_Rotation().y, PE::Quaternion::Euler(0, 90, 0).y, 1e-4f);
    EXPECT_EQ(ItemsOf(spawner->unit), " Coin") << "the saved items, no new loadout";
}

TEST(SpawnService, AnIdCompletedByItsPlaceNamesThePrefabBeforeItsAt)
{
    // The name ends at the first @, so Raider@1,0@2 gives Raider and not Raider@1,0. An id without
    // @ is the name in full, and one that begins with @ gives an empty name.
    const struct
    {
        const char* id;
        const char* prefab;
    } cases[] = {{"Raider@1,0", "Raider"}, {"Raider", "Raider"}, {"@2,1", ""}, {"Raider@1,0@2", "Raider"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(M::SpawnService::PrefabName(Str(c.id))), c.prefab) << c.id;

    // A room's spawner spawns the prefab of its kind and keeps its unit under its own, whole id.
    World world;
    Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider@1,0", {15, 0, 0});
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    EXPECT_EQ(Text(spawner->unit->get_name()), "Raider");
    spawner->SaveState();
    // The keys hold the whole id. Spawners in several rooms can therefore share a prefab without
    // overwriting each other's unit.
    EXPECT_TRUE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider@1,0"))));
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider"))));

    // The capture starts here, so the single expected entry can only come from the call below. For
    // an id without a prefab SpawnObject logs the whole id and returns no object, and callers have
    // to test the result.
    LogCapture log;
    EXPECT_FALSE(Exists(world.service->SpawnObject(Str("Ghost@1,0"), Vector3{0, 0, 0}, PE::Quaternion::get_identity())));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Nothing to spawn for id Ghost@1,0");
}

// A unit whose prefab carries items comes back with what it carried in their place: the saved items
// replace its prefab's of the kinds the catalogue names, and what the catalogue does not know stays.
// A spawner's unit is any character: a person who grows takes the level's level-ups, one who does not
// (a player-side character, as a follower is) is spawned all the same; an id without a character prefab
// is reported once and leaves the spawner off, rather than asking every twentieth frame.
TEST(UnitSpawner, AnyCharacterSpawnsAndOnlyAGrowingOneTakesTheLevels)
{
    World world;
    // Built by hand because UnitPrefab adds an NpcCharacter, and this unit has to be a character
    // of another kind. The id Follower@2,1 finds it by the part before the @.
    Ref<PE::GameObject> follower = world.Object("Follower", {0, 0, 0});
    follower->AddComponent<M::Inventory>();
    Ref<M::PlayerCharacter> followerCharacter = follower->AddComponent<M::PlayerCharacter>();
    followerCharacter->maxHealth = 50.0f;
    followerCharacter->mover = follower->AddComponent<M::NavMover>();
    follower->SetActive(false);
    world.service->prefabs->Add(follower);
    const struct
    {
        const char* id;
        bool grows;
    } cases[] = {{"Raider", true}, {"Follower@2,1", false}};
    for (const auto& c : cases)
    {
        Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>(c.id, {15, 0, 0});
        // Set after activation but before the player is attached, which is the moment the unit
        // spawns and takes its levels.
        spawner->level = 2;
        spawner->OnPlayerAttached(world.save, world.player);
        world.Keep(spawner->unit);
        ASSERT_TRUE(Exists(spawner->unit)) << c.id;
        // The cast gives null for the follower. Exists then yields the expected false, and the
        // check of the level points is skipped.
        Ref<M::NpcCharacter> person = brenic::As<M::NpcCharacter>(spawner->unit);
        EXPECT_EQ(Exists(person), c.grows) << c.id;
        if (person)
            EXPECT_EQ(person->get_LevelPoints(), 10) << "five points for each of two levels";
    }
    LogCapture log;
    Ref<M::UnitSpawner> ghost = world.Spawner<M::UnitSpawner>("Ghost@1,0", {15, 0, 0});
    ghost->target = world.player;
    // Sixty frames hold three updates at one in twenty. A single log entry over that span shows
    // that the spawner gave up at the first failure.
    RunFrames(60);
    EXPECT_FALSE(Exists(ghost->unit));
    EXPECT_FALSE(ghost->get_enabled());
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(UnitSpawner, ASavedUnitsItemsTakeThePlaceOfThoseItsPrefabCarries)
{
    World world;
    Ref<PE::GameObject> prefab = world.service->prefabs->get_Item(0);
    for (const char* name : {"Knife", "Badge"})
    {
        // This knife is a separate object that shares its name with the catalogue's, while the
        // catalogue has no badge. With only a coin saved, the knife goes, the coin comes in and
        // the badge stays.
        Ref<M::Item> own = world.Object(name, {0, 0, 0})->AddComponent<M::Item>();
        own->get_transform()->set_parent(prefab->get_transform());
        prefab->GetComponent<M::Inventory>()->Add(own);
    }
    world.coin->set_Count(1);
    Ref<M::ItemCatalogue::ItemList> saved = brenic::New<M::ItemCatalogue::ItemList>();
    saved->Add(world.coin);
    M::ItemCatalogue::WriteItems(M::UnitKey("Items", Str("Raider")), saved);
    Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0});
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    EXPECT_EQ(ItemsOf(spawner->unit), " Badge Coin");
}

TEST(UnitSpawner, ARemovedRespawningUnitForgetsItsKeysAndComesBackAfterTheCountdown)
{
    World world;
    Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0}, true);
    spawner->RespawnDelay = 1.0f;
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    spawner->SaveState();
    for (const char* part : {"Position", "Rotation", "Items"})
        ASSERT_TRUE(PE::PlayerPrefs::HasKey(M::UnitKey(part, Str("Raider")))) << part;
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PE::PlayerPrefs::GetFloat(spawner->TimerKey(), -1.0f), 0.0f) << "a live unit has no countdown";
    // The removal itself deletes the unit's keys and starts the countdown from RespawnDelay.
    // SaveState is needed only to carry the countdown into the slot.
    spawner->unit->Despawn();
    for (const char* part : {"Position", "Rotation", "Items"})
        EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey(part, Str("Raider")))) << part;
    EXPECT_EQ(spawner->get_Countdown(), 1.0f);
    EXPECT_TRUE(spawner->get_enabled());
    spawner->SaveState();
    EXPECT_EQ(PE::PlayerPrefs::GetFloat(spawner->TimerKey(), 0.0f), 1.0f);

    // The next launch: the saved countdown holds the spawn back, 20 frame times every 20th update.
    Ref<M::UnitSpawner> reloaded = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0}, true);
    EXPECT_EQ(reloaded->get_Countdown(), 1.0f);
    reloaded->OnPlayerAttached(world.save, world.player);
    EXPECT_FALSE(Exists(reloaded->unit));
    // The first spawner is counting down under the same id. Switched off, it cannot spawn a second
    // raider in the meantime.
    spawner->get_gameObject()->SetActive(false);
    // The three updates take the countdown from 1.0 to 0.6, 0.2 and -0.2. The update that takes it
    // below 0 does not spawn yet; the one after it does, and the 20 further frames bring that one.
    RunFrames(60);
    EXPECT_FALSE(Exists(reloaded->unit)) << "three steps of 0.4 s leave it just below 0";
    EXPECT_LT(reloaded->get_Countdown(), 0.0f);
    RunFrames(20);
    world.Keep(reloaded->unit);
    EXPECT_TRUE(Exists(reloaded->unit));
}

// A felled unit's body lies where it fell until the scene goes; the save must not raise it again whole.
TEST(UnitSpawner, AFallenUnitIsSavedAsRemovedAndTheNextLoadDoesNotRaiseIt)
{
    for (const bool respawns : {false, true})
    {
        // Each pass needs a world of its own: the Done saved by the first would otherwise keep the
        // second pass's spawner from spawning.
        World world;
        Ref<M::UnitSpawner> spawner = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0}, respawns);
        spawner->RespawnDelay = 30.0f;
        spawner->OnPlayerAttached(world.save, world.player);
        world.Keep(spawner->unit);
        ASSERT_TRUE(Exists(spawner->unit));
        // This save puts the live unit's keys in the slot. The checks below then prove that the
        // later save deletes them, not merely that they were never written.
        spawner->SaveState();
        // Damage equal to the full health makes the unit count as fallen while its object stays.
        // Despawn is not called, so SaveState has to find out from the unit itself.
        spawner->unit->damage = spawner->unit->maxHealth;
        spawner->SaveState();
        EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider")))) << respawns;
        EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Items", Str("Raider")))) << respawns;

        // The next load, with the first spawner's scene gone.
        spawner->get_gameObject()->SetActive(false);
        Ref<M::UnitSpawner> reloaded = world.Spawner<M::UnitSpawner>("Raider", {15, 0, 0}, respawns);
        world.save->SetCharacter(world.player);
        world.Keep(reloaded->unit);
        world.Keep(spawner->unit);
        EXPECT_FALSE(Exists(reloaded->unit)) << respawns;
        if (respawns)
        {
            // No RespawnDelay is set on the reloaded spawner in this case, so the 30 is the
            // countdown that the first one saved for the body.
            EXPECT_EQ(reloaded->get_Countdown(), 30.0f) << "the delay of a removal";
        }
        else
        {
            EXPECT_TRUE(reloaded->get_Done());
        }
    }
}

TEST(PointSpawner, AFallenUnitIsSavedAsRemoved)
{
    World world;
    Ref<M::PointSpawner> spawner = world.Spawner<M::PointSpawner>("Raider", {0, 0, 0});
    // A single point leaves the draw one outcome. It lies 15 from the player, while the spawner
    // itself stands where the player does.
    spawner->spawnPoints = brenic::NewArrayOf<Ref<PE::Transform>>(1);
    (*spawner->spawnPoints)[0] = world.Object("North", {0, 0, 15})->get_transform();
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    spawner->SaveState();
    ASSERT_TRUE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider"))));
    spawner->unit->damage = spawner->unit->maxHealth;
    spawner->SaveState();
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider"))));
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Items", Str("Raider"))));
}

TEST(UnitSpawner, TheLinkedKindsSetTheirComponentOnlyWhenTheUnitHasIt)
{
    World world;
    Ref<PE::GameObject> marker = world.Object("Marker", {0, 0, 0});
    // The raider has no UnitLink, so the reference has nowhere to go. The spawner has to pass over
    // the absent component and still leave a living unit.
    Ref<M::LinkedSpawner> plain = world.Spawner<M::LinkedSpawner>("Raider", {15, 0, 0});
    plain->reference = marker;
    plain->OnPlayerAttached(world.save, world.player);
    world.Keep(plain->unit);
    ASSERT_TRUE(Exists(plain->unit));
    EXPECT_FALSE(Exists(plain->unit->GetComponent<M::UnitLink>()));

    // One reference fills two components here: the link takes it as its reference and the follower
    // as its target.
    Ref<M::DoubleLinkedSpawner> linked = world.Spawner<M::DoubleLinkedSpawner>("Scout", {-15, 0, 0});
    linked->reference = marker;
    linked->OnPlayerAttached(world.save, world.player);
    world.Keep(linked->unit);
    EXPECT_EQ(linked->unit->GetComponent<M::UnitLink>()->reference, Ref<PE::Object>(marker));
    EXPECT_EQ(linked->unit->GetComponent<M::UnitFollower>()->target, Ref<PE::Object>(marker));
}

TEST(PointSpawner, SpawnsAtTheDrawnPointAndForgetsItsUnitWhenThePlayerDies)
{
    World world;
    Ref<M::PointSpawner> spawner = world.Spawner<M::PointSpawner>("Raider", {0, 0, 0});
    spawner->spawnPoints = brenic::NewArrayOf<Ref<PE::Transform>>(2);
    (*spawner->spawnPoints)[0] = world.Object("North", {0, 0, 15})->get_transform();
    (*spawner->spawnPoints)[1] = world.Object("South", {0, 0, -15})->get_transform();
    // Seeded so that each run draws the same point. The case does not assume which one: it reads
    // chosenPoint and compares z, where the two points lie 30 apart.
    GetGlobalRandom().Seed(3);
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    const Vector3 point = (*spawner->spawnPoints)[spawner->chosenPoint]->get_position();
    EXPECT_NEAR(spawner->unit->get_Position().z, point.z, 1e-4f);
    spawner->SaveState();
    ASSERT_TRUE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider"))));
    // This is the death of the player, not of the unit. The living unit is taken away and its
    // saved place deleted, so a later load finds no unit to restore.
    world.player->RaiseDied();
    EXPECT_FALSE(Exists(spawner->unit));
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::UnitKey("Position", Str("Raider"))));
}

TEST(PointSpawner, ARemovedUnitIsFollowedAfterTheDelayByOneAtANewlyDrawnPoint)
{
    World world;
    Ref<M::PointSpawner> spawner = world.Spawner<M::PointSpawner>("Raider", {0, 0, 0});
    spawner->RespawnDelay = 0.5f;
    spawner->spawnPoints = brenic::NewArrayOf<Ref<PE::Transform>>(3);
    const Vector3 points[] = {{15, 0, 0}, {0, 0, 15}, {-15, 0, 0}};
    for (int i = 0; i < 3; ++i)
        (*spawner->spawnPoints)[i] = world.Object("Point", points[i])->get_transform();
    spawner->OnPlayerAttached(world.save, world.player);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    // No respawns argument was passed for this spawner, and the removal still starts the countdown
    // instead of ending it for good.
    spawner->unit->Despawn();
    EXPECT_FALSE(Exists(spawner->unit));
    EXPECT_TRUE(spawner->get_enabled());
    EXPECT_EQ(spawner->countdown, 0.5f);
    // The next point is drawn at the removal, before the wait, so chosenPoint already says where
    // the new unit will stand. The case does not demand that it differs from the last one.
    const int32_t drawn = spawner->chosenPoint;
    // At 0.02 s a frame the half second is over after 25 frames, yet the unit comes only in the
    // 41st. The end of the wait is noticed at the periodic update, not in the frame where it
    // falls.
    RunFrames(40);
    EXPECT_FALSE(Exists(spawner->unit)) << "the delay runs first";
    RunFrames(1);
    world.Keep(spawner->unit);
    ASSERT_TRUE(Exists(spawner->unit));
    EXPECT_NEAR(spawner->unit->get_Position().x, points[drawn].x, 1e-4f);
    EXPECT_NEAR(spawner->unit->get_Position().z, points[drawn].z, 1e-4f);
}

TEST(OneShotSpawners, EachGivesItsUnitWhatItsKindHands)
{
    World world;
    Ref<PE::Transform> destination = world.Object("Destination", {4, 0, 4})->get_transform();
    // These four stand 1 to 5 from the player, closer than the 10 at which a UnitSpawner holds
    // back, and no player is attached to them. The first frame alone makes them spawn.
    Ref<M::SquadSpawner> squad = world.Spawner<M::SquadSpawner>("Scout", {1, 0, 0});
    squad->destination = destination;
    Ref<M::SetSpawner> set = world.Spawner<M::SetSpawner>("Raider", {2, 0, 0});
    Ref<M::OneShotMarkerSpawner> marker = world.Spawner<M::OneShotMarkerSpawner>("Scout", {3, 0, 0});
    marker->destination = destination;
    Ref<M::OneShotSpawner> once = world.Spawner<M::OneShotSpawner>("Camp", {5, 0, 0});
    // Added after the spawner was switched on and found all the same, so the prefab is looked up
    // when the unit spawns, not on activation.
    world.service->prefabs->Add(world.UnitPrefab("Camp"));
    RunFrames(1);
    world.Keep(squad->unit);
    world.Keep(set->unit);
    world.Keep(once->unit);
    // Here the spawned thing is held as an object, not as a character, so it goes into the list
    // without Keep.
    if (Exists(marker->spawned))
        world.made.push_back(marker->spawned);
    EXPECT_EQ(ItemsOf(squad->unit), " Knife");
    EXPECT_EQ(squad->unit->GetComponent<M::UnitFollower>()->target, Ref<PE::Object>(destination));
    EXPECT_EQ(ItemsOf(set->unit), " Knife");
    ASSERT_TRUE(Exists(marker->spawned));
    // The marker spawner hands over the position of the destination, where the squad spawner hands
    // over the transform itself.
    EXPECT_EQ(marker->spawned->GetComponent<M::UnitTarget>()->targetPosition.x, 4.0f);
    ASSERT_TRUE(Exists(once->unit));
    EXPECT_FALSE(once->IsDone());
    once->unit->Despawn();
    EXPECT_TRUE(once->IsDone()) << "removed for good";
    // The case calls no SaveState before this, so the removal itself has recorded that Camp is
    // done.
    Ref<M::OneShotSpawner> later = world.Spawner<M::OneShotSpawner>("Camp", {5, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(Exists(later->unit));
}

TEST(Respawner, SpawnsFromExactlyTheNearRadiusButNotAtTheFarRadius)
{
    // The range includes its near end and excludes its far end, so both cases sit exactly on a
    // limit.
    const struct
    {
        float distance;
        bool spawns;
    } cases[] = {{12.0f, true}, {20.0f, false}};
    for (const auto& c : cases)
    {
        World world;
        Ref<M::Respawner> respawner = world.Spawner<M::Respawner>("Guard", {c.distance, 0, 0});
        // The spawnIdentity picks the prefab, apart from the spawner's own id: no prefab is called
        // Guard, and the raider spawns.
        respawner->spawnIdentity = Str("Raider");
        respawner->player = world.player;
        RunFrames(1);
        world.Keep(respawner->spawned);
        EXPECT_EQ(Exists(respawner->spawned), c.spawns) << c.distance;
    }
}

TEST(Respawner, ASavedTimerCountsDownFirstAndDeathRestartsTheFullDelay)
{
    World world;
    Ref<M::Respawner> respawner = world.Spawner<M::Respawner>("Guard", {15, 0, 0});
    respawner->spawnIdentity = Str("Raider");
    // Spawner has already switched the object on, before this key existed, so Init is called by
    // hand to read it.
    PE::PlayerPrefs::SetFloat(respawner->TimerKey(), 1.0f);
    respawner->Init(nullptr);
    respawner->OnPlayerRestored(world.save, world.player);
    EXPECT_FALSE(Exists(respawner->spawned)) << "the timer runs first";
    // At 0.02 s a frame this is 1.22 s, past the saved second.
    RunFrames(61);
    world.Keep(respawner->spawned);
    ASSERT_TRUE(Exists(respawner->spawned));
    EXPECT_FALSE(respawner->get_enabled());
    // Moved away so that a restored character can be told from a new one: z is 9 at the saved
    // place and 0 at the spawner's.
    respawner->spawned->set_Position(Vector3{3, 0, 9});
    respawner->SaveState();
    EXPECT_EQ(PE::PlayerPrefs::GetFloat(respawner->TimerKey(), -1.0f), 0.0f);

    // A restart finds the character where it stood.
    Ref<M::Respawner> restarted = world.Spawner<M::Respawner>("Guard", {15, 0, 0});
    restarted->spawnIdentity = Str("Raider");
    restarted->Init(nullptr);
    // The saved place is about 9.5 from the player, the root of 9 + 81, which is nearer than the
    // near radius of 12. The character is restored there at once all the same.
    restarted->OnPlayerRestored(world.save, world.player);
    world.Keep(restarted->spawned);
    ASSERT_TRUE(Exists(restarted->spawned));
    EXPECT_NEAR(restarted->spawned->get_Position().z, 9.0f, 1e-4f);

    respawner->spawned->RaiseDied();
    EXPECT_FALSE(Exists(respawner->spawned));
    // The full delay is the respawner's own, as this case sets none; the single second from the
    // slot served only the first wait.
    EXPECT_EQ(respawner->respawnTimer, 120.0f);
    EXPECT_TRUE(respawner->get_enabled());
    // The World's destructor deletes keys only for the ids it lists, and Guard is not among them.
    PE::PlayerPrefs::DeleteKey(respawner->TimerKey());
    PE::PlayerPrefs::DeleteKey(respawner->PositionKey());
    PE::PlayerPrefs::DeleteKey(respawner->RotationKey());
}
// The flow's scene-editor check collects the world objects and names every id two of them share.
TEST(GameFlow, CheckIdsNamesEachSharedIdAmongTheCollectedWorldObjects)
{
    World world;
    // Switched off straight away. Raider occurs twice here, but the collection takes active
    // objects only, so these four neither count nor clash.
    for (const char* id : {"Raider", "Camp", "Raider", "Scout"})
        world.Spawner<M::OneShotSpawner>(id, {0, 0, 40})->get_gameObject()->SetActive(false);
    for (const char* id : {"Raider", "Scout"})
        world.Spawner<M::UnitSpawner>(id, {0, 0, 60});
    Ref<M::GameFlow> flow = world.Object("Flow", {0, 0, 0})->AddComponent<M::GameFlow>();
    flow->CollectWorldObjects();
    ASSERT_EQ(flow->firstWorldObjects->GetLength(), 2) << "the active ones";
    LogCapture log;
    flow->CheckIds();
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.Entries())
        lines.push_back(entry.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"World object ids checked"}));
    // The active ids are now Raider, Scout, Scout and Camp. The other Camp is switched off, so
    // Scout alone is shared, and it is named once.
    for (int i = 0; i < 2; ++i)
        world.Spawner<M::UnitSpawner>(i == 0 ? "Scout" : "Camp", {0, 0, 60});
    // Collected again so that the check sees the two spawners just added.
    flow->CollectWorldObjects();
    LogCapture again;
    flow->CheckIds();
    lines.clear();
    for (const LogCapture::Entry& entry : again.Entries())
        lines.push_back(entry.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"Scout", "World object ids checked"}));
}
} // namespace GameSpawnerTests
