/*
 * Runs collection chests, loot bags and the pool warmer in a small hand-built scene and checks
 * them frame by frame. Hall builds that scene, with a save record, a world in mode 1, a player at
 * the origin and three unique items, and takes it down again. A chest case stages items and
 * panels, calls Chest, then moves the player and runs frames, because the chest reacts to the
 * player's distance when a frame runs. Results are read from the chest's lists and flags, the
 * panels' rows, the stored run state and the lid's rotation. Frame counts rest on a frame of 0.02
 * seconds.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/ItemListPanel.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Items/CollectionChest.h"
#include "Game/Items/LootBag.h"
#include "Game/Items/UniqueItem.h"
#include "Game/Progress/Mission.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Game/World/ObjectPool.h"
#include "Game/World/PoolWarmer.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Collection chests and the unique items they want, loot bags that age and go, and pool warm-up.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameCollectionTests
{
std::string Text(Ref<System::String> text)
{
    // The std::string copies the characters, so the result does not depend on the lifetime of what
    // ToUtf8 returns.
    return brenic::Strings::ToUtf8(text).c_str();
}

// A save index of its own with a record bound to the player at the origin, the world calm (mode 1), and
// the unique items "Amber", "Bell" and "Comb".
struct Hall
{
    // Declared first because the initialisers below run in order of declaration and Object adds to
    // this list. A member whose initialiser calls Object has to stay below it.
    brenic::HeldRefs<PE::GameObject> made;
    // Read before the constructor body switches to the test's own index, so that the destructor
    // can put the former one back.
    int32_t savedIndex = M::SaveData::get_SaveIndex();
    Ref<M::SaveData> record = Object("Record", {0, 0, 0})->AddComponent<M::SaveData>();
    Ref<M::EncounterManager> world = Object("World", {0, 0, 0})->AddComponent<M::EncounterManager>();
    Ref<M::PlayerCharacter> player = Player();
    std::vector<Ref<M::UniqueItem>> uniques;

    Hall()
    {
        M::SaveData::set_SaveIndex(9112);
        world->SetMode(1);
        record->playerCharacter = player;
        // Object name and title differ, so a case can tell which one is shown: Names reads "Bell",
        // a panel row reads "Bell of the hall". The positions 0, 1 and 2 in uniques are the
        // indices that Copy takes.
        for (const char* name : {"Amber", "Bell", "Comb"})
        {
            uniques.push_back(Object(name, {0, 0, 0})->AddComponent<M::UniqueItem>());
            uniques.back()->title = brenic::Strings::FromUtf8((std::string(name) + " of the hall").c_str());
        }
    }
    // The order matters. The keys are asked for while the items still exist and the test's save
    // index is still set, then the objects go, and the former index comes back last.
    ~Hall()
    {
        for (Ref<M::UniqueItem> item : uniques)
            PE::PlayerPrefs::DeleteKey(M::UniqueItem::GetTakenKey(Ref<M::Item>(item)));
        PE::PlayerPrefs::DeleteKey(M::SaveData::get_StateKey());
        // A case may already have lost some of its objects, as with a loot bag that has gone, so
        // existence is checked before destroying.
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        M::SaveData::set_SaveIndex(savedIndex);
    }
    // Makes a named object at a position and records it for teardown. An object built by another
    // route has to be added to made by hand, as Copy does with what Spawn returns.
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = NewObject(name);
        object->get_transform()->set_position(at);
        made.push_back(object);
        return object;
    }
    Ref<M::PlayerCharacter> Player()
    {
        Ref<PE::GameObject> body = Object("Player", {0, 0, 0});
        body->AddComponent<M::Inventory>();
        Ref<M::PlayerCharacter> character = body->AddComponent<M::PlayerCharacter>();
        character->mover = body->AddComponent<M::NavMover>();
        character->maxHealth = 100.0f;
        return character;
    }
    // A HUD whose three panels list up to two rows each, found as the scene's hub.
    Ref<M::HubScreen> Hud()
    {
        Ref<M::HubScreen> hud = Object("Hud", {0, 0, 0})->AddComponent<M::HubScreen>();
        hud->handedInPanel = Panel("Handed", 2);
        hud->wantedPanel = Panel("Wanted", 2);
        hud->completeNotice = Panel("Complete", 0);
        return hud;
    }
    // With rows at 0 the panel has a header and an empty titles array. The completion notice is
    // made that way: it can be shown but has no row to list.
    Ref<M::ItemListPanel> Panel(const char* name, int rows)
    {
        Ref<M::ItemListPanel> panel = Object(name, {0, 0, 0})->AddComponent<M::ItemListPanel>();
        panel->header = Label(name);
        panel->titles = brenic::NewArrayOf<Ref<M::TextLabel>>(rows);
        for (int i = 0; i < rows; ++i)
            (*panel->titles)[i] = Label("Title");
        panel->rowHeight = 40.0f;
        return panel;
    }
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> object = Object(name, {0, 0, 0});
        object->AddComponent<PE::MeshFilter>();
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    }
    // The run's flow over the record and the world, its mission's closing lasting five frames.
    Ref<M::GameFlow> Flow()
    {
        Ref<M::GameFlow> flow = Object("Flow", {0, 0, 0})->AddComponent<M::GameFlow>();
        flow->saveData = record;
        flow->manager = world;
        flow->mission = Object("Mission", {0, 0, 0})->AddComponent<M::Mission>();
        // At 0.02 seconds a frame, 0.1 seconds are five frames, so a case that runs ten frames is
        // past the closing.
        flow->mission->transitionSeconds = 0.1f;
        return flow;
    }
    // A copy of the unique item for the player to carry.
    Ref<M::Item> Copy(int index)
    {
        Ref<M::Item> copy = uniques[index]->Spawn();
        // Registered for teardown here, so the copy goes with the hall even if no chest takes it.
        made.push_back(copy->get_gameObject());
        return copy;
    }
    // Wants Amber and Bell; its panel opens within 3 of (6, 0, 0); one lid turning 90 degrees.
    Ref<M::CollectionChest> Chest()
    {
        Ref<PE::GameObject> object = Object("Chest", {6, 0, 0});
        // Adding the component to an inactive object holds back its waking until SetActive(true)
        // below, by which time the wanted list, the lids and the angles are in place. Whatever the
        // chest should find at its start, such as a taken mark, has to be set before Chest is
        // called.
        object->SetActive(false);
        Ref<M::CollectionChest> chest = object->AddComponent<M::CollectionChest>();
        chest->containerId = brenic::Strings::FromUtf8("HallChest");
        chest->wantedItems = brenic::New<M::CollectionChest::WantedList>();
        chest->wantedItems->Add(uniques[0]);
        chest->wantedItems->Add(uniques[1]);
        chest->openRadius = 3.0f;
        chest->panelAnchor = object->get_transform();
        chest->lidDuration = 0.5f;
        chest->lids = brenic::NewArrayOf<Ref<PE::Transform>>(1);
        (*chest->lids)[0] = Object("Lid", {6, 1, 0})->get_transform();
        // The closed angles keep the zeros of a new array, so closed means no rotation at all.
        // LidAngle relies on that.
        chest->closedAngles = brenic::NewArrayOf<Vector3>(1);
        chest->openAngles = brenic::NewArrayOf<Vector3>(1);
        (*chest->openAngles)[0] = Vector3{-90, 0, 0};
        object->SetActive(true);
        // One frame passes before the case goes on. The player is normally still at the origin, 6
        // away and outside the radius of 3, so the case starts from a shut chest.
        RunFrames(1);
        return chest;
    }
};

// Gives the object names, not the titles, in the order of the list.
std::vector<std::string> Names(Ref<M::CollectionChest::WantedList> items)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        names.push_back(Text(items->get_Item(i)->get_name()));
    return names;
}

TEST(CollectionChest, ListsOnlyWantedItemsNotTakenYet)
{
    Hall hall;
    // The mark comes before Chest, so the chest meets it when it builds stillWanted: of Amber and
    // Bell only Bell is left.
    M::UniqueItem::SetTaken(Ref<M::Item>(hall.uniques[0]), 1);
    Ref<M::CollectionChest> chest = hall.Chest();
    EXPECT_EQ(Names(chest->stillWanted), std::vector<std::string>{"Bell"});
    EXPECT_FALSE(chest->locked);
}

// What is handed in depends on the kind of item, not on the wanted list: Amber (wanted) and Comb
// (not wanted) both go, while the rope, a plain Item, stays with the player. The player carries
// copies, yet IsTaken is asked with the originals, so a copy and its original have to share one
// taken mark.
TEST(CollectionChest, TakesEveryUniqueItemTheNearPlayerCarriesWantedOrNot)
{
    Hall hall;
    Ref<M::CollectionChest> chest = hall.Chest();
    hall.player->AddItem(hall.Copy(0));
    hall.player->AddItem(hall.Copy(2));
    Ref<M::Item> rope = hall.Object("Rope", {0, 0, 0})->AddComponent<M::Item>();
    hall.player->AddItem(rope);
    // From (5, 0, 1) to the chest at (6, 0, 0) is about 1.41, inside the radius of 3.
    hall.player->set_Position(Vector3{5, 0, 1});
    RunFrames(1);
    EXPECT_TRUE(chest->isOpen);
    ASSERT_EQ(hall.player->GetItems()->get_Count(), 1);
    EXPECT_EQ(hall.player->GetItems()->get_Item(0), rope);
    for (int index : {0, 2})
        EXPECT_TRUE(M::UniqueItem::IsTaken(Ref<M::Item>(hall.uniques[index]))) << index;
    EXPECT_EQ(Names(chest->stillWanted), std::vector<std::string>{"Bell"});
    hall.player->set_Position(Vector3{0, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(chest->isOpen) << "closed when the player walked away";
}

TEST(CollectionChest, LeavingTheCalmWorldClosesAndLocksIt)
{
    Hall hall;
    Ref<M::CollectionChest> chest = hall.Chest();
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    ASSERT_TRUE(chest->isOpen);
    // No frame runs between SetMode and the two checks, so the chest has to close and lock within
    // the call itself.
    hall.world->SetMode(2);
    EXPECT_FALSE(chest->isOpen);
    EXPECT_TRUE(chest->locked);
    hall.player->set_Position(Vector3{0, 0, 0});
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    EXPECT_FALSE(chest->isOpen) << "a locked chest does not react";
}

TEST(CollectionChest, ALidSetWithoutAnimationIsPlacedAtOnceAndPinned)
{
    Hall hall;
    Ref<M::CollectionChest> chest = hall.Chest();
    // The second argument turns the swing off: the rotation is checked without a frame in between,
    // and lidMotion is 0, as it also is once a swing has finished.
    chest->SetLidOpen(true, false);
    const PE::Quaternion open = PE::Quaternion::Euler(-90, 0, 0);
    const PE::Quaternion lid = (*chest->lids)[0]->get_localRotation();
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its absolute value counts q and -q as the same rotation. A tolerance of 1e-4 lets the lid be
    // off by about 1.6 degrees.
    EXPECT_NEAR(std::abs(lid.x * open.x + lid.y * open.y + lid.z * open.z + lid.w * open.w), 1.0f, 1e-4f);
    EXPECT_TRUE(chest->pinned);
    EXPECT_EQ(chest->lidMotion, 0);
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    EXPECT_FALSE(chest->isOpen) << "proximity no longer opens a pinned chest";
}

std::vector<std::string> Rows(Ref<M::ItemListPanel> panel)
{
    std::vector<std::string> rows;
    // Asks only for indices below the row count, so a panel without rows gives an empty vector.
    for (int32_t i = 0; i < panel->get_RowCount(); ++i)
        rows.push_back(Text(panel->GetRowTitle(i)));
    return rows;
}

// The wanted panel lists each entry's catalogue record: an item's title, another object's name.
TEST(CollectionChest, ItsPanelsShowWhatWasHandedInAndWhatIsStillWantedOverItsAnchor)
{
    Hall hall;
    Ref<M::HubScreen> hud = hall.Hud();
    // Amber's record is a bare object and shows its object name; Bell's record is the item itself
    // and shows its title. Both are assigned before the chest is made.
    hall.uniques[0]->dataObject = hall.Object("Amber record", {0, 0, 0});
    hall.uniques[1]->dataObject = hall.uniques[1];
    Ref<M::CollectionChest> chest = hall.Chest();
    chest->panelOffset = Vector3{0, 2, 0};
    hall.player->set_Position(Vector3{5, 0, 1});
    RunFrames(1);
    ASSERT_TRUE(chest->isOpen);
    EXPECT_FALSE(hud->handedInPanel->get_Active()) << "nothing was handed in";
    ASSERT_TRUE(hud->wantedPanel->get_Active());
    EXPECT_EQ(Rows(hud->wantedPanel), (std::vector<std::string>{"Amber record", "Bell of the hall"}))
        << "a record that is no item shows its name";

    hall.player->set_Position(Vector3{0, 0, 0});
    RunFrames(1);
    EXPECT_FALSE(hud->wantedPanel->get_Active()) << "hidden as the player walks away";
    hall.player->AddItem(hall.Copy(0));
    hall.player->AddItem(hall.Copy(2));
    hall.player->set_Position(Vector3{6, 0, 2});
    RunFrames(1);
    ASSERT_TRUE(hud->handedInPanel->get_Active());
    EXPECT_EQ(Rows(hud->handedInPanel), (std::vector<std::string>{"Amber of the hall", "Comb of the hall"}))
        << "every unique item carried, in the order carried";
    EXPECT_EQ(Rows(hud->wantedPanel), std::vector<std::string>{"Bell of the hall"});
    EXPECT_FALSE(hud->completeNotice->get_Active());
    // No step of this case sets a run state and Bell is still wanted, so the state stays at its
    // starting 0.
    EXPECT_EQ(M::SaveData::get_State(), 0) << "the collection is not complete";
}

// The run's win: the notice, the run completed (run state 3, the world no longer in play); the mission's
// closing then puts the world back in play, which ends the game (run state 4). A chest met again after
// that completes nothing.
TEST(CollectionChest, HandingInTheLastWantedItemCompletesTheRunWhoseClosingEndsIt)
{
    Hall hall;
    M::SaveData::set_State(1);
    Ref<M::HubScreen> hud = hall.Hud();
    Ref<M::GameFlow> flow = hall.Flow();
    Ref<M::CollectionChest> chest = hall.Chest();
    RunFrames(1);
    hall.player->AddItem(hall.Copy(0));
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    ASSERT_EQ(Names(chest->stillWanted), std::vector<std::string>{"Bell"});
    EXPECT_EQ(M::SaveData::get_State(), 1);
    // The step away closes the chest, so the next approach is a new opening with a hand-in of its
    // own.
    hall.player->set_Position(Vector3{0, 0, 0});
    RunFrames(1);

    hall.player->AddItem(hall.Copy(1));
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    EXPECT_TRUE(chest->stillWanted->get_Count() == 0);
    // Only this visit's item is listed; Amber, handed in on the visit before, is not carried over.
    EXPECT_EQ(Rows(hud->handedInPanel), std::vector<std::string>{"Bell of the hall"});
    EXPECT_TRUE(hud->completeNotice->get_Active());
    EXPECT_EQ(hud->completeNotice->get_RowCount(), 0);
    EXPECT_FALSE(hud->wantedPanel->get_Active()) << "nothing is wanted";
    EXPECT_EQ(M::SaveData::get_State(), 3);
    EXPECT_EQ(hall.world->get_Mode(), 0);
    // The lock follows the world's mode: completing the run put it to 0, and the chest stays
    // unlocked in mode 1.
    EXPECT_TRUE(chest->locked) << "the world is not in play";

    RunFrames(10);
    EXPECT_EQ(hall.world->get_Mode(), 1) << "the closing is over";
    EXPECT_EQ(M::SaveData::get_State(), 4) << "the game ended";
    EXPECT_TRUE(flow->ended);
    // One more approach with nothing left to want. It must leave the state at 4 and not set it
    // back to 3.
    hall.player->set_Position(Vector3{0, 0, 0});
    RunFrames(1);
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    EXPECT_EQ(M::SaveData::get_State(), 4) << "completed once";
}

// The chest's source with a named clip for each of its sounds; the clips go with the case.
struct ChestSounds
{
    // Hall destroys game objects only, so the clips are kept here. A ChestSounds has to be
    // declared after the Hall: locals are destroyed in reverse order, and the clips then go while
    // the chest and its source still exist.
    std::vector<Ref<PE::AudioClip>> clips;

    explicit ChestSounds(Ref<M::CollectionChest> chest)
    {
        chest->audioSource = chest->get_gameObject()->AddComponent<PE::AudioSource>();
        chest->openClip = Clip("open");
        chest->closeClip = Clip("close");
        chest->handInClip = Clip("hand-in");
    }
    ~ChestSounds()
    {
        for (Ref<PE::AudioClip> clip : clips)
            PE::Object::DestroyImmediate(Ref<PE::Object>(clip));
    }
    // Creates a native clip through the engine's object factory, names it and hands out the
    // managed wrapper that the chest's fields take. It is given no sound data; the name is the
    // part that Playing reads.
    Ref<PE::AudioClip> Clip(const char* name)
    {
        ::AudioClip& clip = *static_cast<::AudioClip*>(
            Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
        clip.SetName(name);
        clips.push_back(Ref<PE::AudioClip>::FromObject(
            static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip))));
        return clips.back();
    }
};

std::string Playing(Ref<M::CollectionChest> chest)
{
    // This tells which clip is set on the source, not whether its sound is still running.
    Ref<PE::AudioClip> clip = chest->audioSource->get_clip();
    return Exists(clip) ? Text(clip->get_name()) : "nothing";
}

// How far the chest's one lid is turned from closed, in degrees.
float LidAngle(Ref<M::CollectionChest> chest)
{
    const PE::Quaternion lid = (*chest->lids)[0]->get_localRotation();
    // For a unit quaternion w is the cosine of half the angle, hence the doubling. The absolute
    // value counts q and -q as one turn, and the cap at 1 keeps acos from returning NaN when
    // rounding pushes w just above 1. For a lid at 90 degrees w is 0.7071, acos gives 0.7854, and
    // 2 * 0.7854 * 57.29578 is 90.
    return 2.0f * std::acos(std::min(1.0f, std::abs(lid.w))) * 57.29578f;
}

// A hand-in that leaves an item wanted chimes and leaves the lid shut; the last one swings it open with
// the open clip over the lid's half second, and it stays open.
TEST(CollectionChest, TheLastHandInSwingsTheLidOpenOverItsDurationWithTheOpenClip)
{
    Hall hall;
    M::SaveData::set_State(1);
    // Neither the hud nor the flow needs a local here, since hall.made holds both until teardown.
    hall.Hud();
    hall.Flow();
    Ref<M::CollectionChest> chest = hall.Chest();
    ChestSounds sounds(chest);
    hall.player->AddItem(hall.Copy(0));
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    ASSERT_EQ(Names(chest->stillWanted), std::vector<std::string>{"Bell"});
    EXPECT_EQ(Playing(chest), "hand-in");
    EXPECT_EQ(chest->lidMotion, 0);
    EXPECT_FALSE(chest->pinned);
    hall.player->set_Position(Vector3{0, 0, 0});
    // A swinging lid would have turned 36 degrees in ten frames, so an angle of exactly 0 shows
    // that no swing began.
    RunFrames(10);
    EXPECT_EQ(LidAngle(chest), 0.0f) << "still shut";

    hall.player->AddItem(hall.Copy(1));
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    ASSERT_EQ(chest->stillWanted->get_Count(), 0);
    EXPECT_EQ(Playing(chest), "open");
    // Completing the run takes the world out of mode 1, which closes a chest that is not pinned.
    // The pinned one keeps its lid moving.
    EXPECT_TRUE(chest->pinned);
    EXPECT_EQ(chest->lidMotion, 2);
    // The frame of the hand-in turned it a frame's worth; ten frames on it has turned 11 of the 25.
    EXPECT_NEAR(LidAngle(chest), 90.0f / 25, 0.5f);
    // Half a second is 25 frames of 3.6 degrees each, so eleven frames make 39.6.
    RunFrames(10);
    EXPECT_NEAR(LidAngle(chest), 90.0f * 11 / 25, 0.5f);
    // This makes 26 frames since the hand-in, one more than the swing needs, and the angle must
    // stop at 90 instead of running on to 93.6.
    RunFrames(15);
    EXPECT_NEAR(LidAngle(chest), 90.0f, 0.5f);
    RunFrames(1);
    EXPECT_EQ(chest->lidMotion, 0);
    RunFrames(10);
    EXPECT_NEAR(LidAngle(chest), 90.0f, 0.5f) << "it stays open";
}

// A chest that wants nothing has no collection: the player walking up to it completes no run.
TEST(CollectionChest, AChestThatWantsNothingCompletesNoRun)
{
    Hall hall;
    M::SaveData::set_State(1);
    Ref<M::HubScreen> hud = hall.Hud();
    hall.Flow();
    Ref<M::CollectionChest> chest = hall.Chest();
    chest->wantedItems->Clear();
    // Chest has already filled stillWanted from the wanted list, so it has to be emptied as well.
    chest->stillWanted->Clear();
    RunFrames(1);
    hall.player->set_Position(Vector3{6, 0, 1});
    RunFrames(1);
    ASSERT_TRUE(chest->isOpen);
    // An empty stillWanted is enough to bring up the notice. Completing the run also takes a chest
    // that wanted something to begin with.
    EXPECT_TRUE(hud->completeNotice->get_Active());
    EXPECT_EQ(M::SaveData::get_State(), 1);
    EXPECT_EQ(hall.world->get_Mode(), 1);
}

TEST(LootBag, StaysBesideThePlayerAndGoesWithinTwentyFramesOnceOldAndLeftBehind)
{
    Hall hall;
    Ref<PE::GameObject> object = hall.Object("Bag", {0, 0, 0});
    Ref<M::LootBag> bag = object->AddComponent<M::LootBag>();
    bag->lifetime = 1.0f;
    bag->Initialise();
    // 200 frames are 4 seconds, four times the lifetime, so the bag is long old enough and only
    // the player's nearness keeps it.
    RunFrames(200);
    ASSERT_TRUE(Exists(bag)) << "the player stands next to it";
    EXPECT_GE(bag->get_Age(), 1.0f);
    hall.player->set_Position(Vector3{0, 0, 20});
    RunFrames(20);
    EXPECT_FALSE(Exists(bag));
}

TEST(PoolWarmer, FilesSwitchedOffCopiesInThePoolAndNoneForZeroCopies)
{
    for (int32_t copies : {0, 2})
    {
        // A fresh Hall for each count tears down the pool of the pass before, so its spares are
        // not found again.
        Hall hall;
        hall.Object("Pool", {0, 0, 0})->AddComponent<M::ObjectPool>();
        Ref<PE::GameObject> spark = hall.Object("Spark", {0, 0, 0});
        Ref<M::PoolWarmer> warmer = hall.Object("Warmer", {0, 0, 0})->AddComponent<M::PoolWarmer>();
        warmer->prefabs = brenic::NewArrayOf<Ref<PE::GameObject>>(1);
        (*warmer->prefabs)[0] = spark;
        warmer->copies = copies;
        warmer->Warm();
        // Three spawns are one more than the larger count. With 2 copies, spawns 0 and 1 return
        // spares that are still switched off and spawn 2 an active object; with 0 copies all three
        // are active. Switching a spare on is left to the caller of Spawn.
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<PE::GameObject> taken =
                M::ObjectPool::Spawn(spark, Vector3{0, 0, 0}, PE::Quaternion::get_identity());
            // Spawn does not go through Object, so the result is recorded by hand. The three
            // spawns use up both spares, which leaves none behind after the pass.
            hall.made.push_back(taken);
            EXPECT_EQ(taken->get_activeSelf(), i >= copies)
                << copies << " " << i << ": a spare is switched off";
        }
    }
}
} // namespace GameCollectionTests
