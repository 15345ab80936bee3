/*
 * Drives the level's economy through gtest cases that build small scenes from engine objects, call
 * the components directly and then compare item listings, stored preferences and behaviour states.
 * Market is the common base: it empties the preferences, picks the save slot, seeds the random
 * generator and keeps the objects it makes so that it can destroy them. Area, Rewards and Gatherer
 * each contain a Market as their first member, because their other members are built through it.
 * Components get their settings before the frame or the Attach call that starts them, and time
 * then passes only through explicit RunFrames and Tick calls.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/Behaviours/GathererBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/ZoneMarkers.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/NavMover.h"
#include "Game/World/RewardPlacer.h"
#include "Game/World/StandingMarker.h"
#include "Game/World/Stash.h"
#include "Game/World/TierLootSource.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The level's economy: stashes that take goods and turn sets into products, the gatherer who feeds them,
// rewards handed to spawned units once, the save slot's flags and the markers of restricted areas.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::PlayerPrefs;
using PE::Vector3;

namespace GameEconomyTests
{
Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

std::string NameOf(Ref<PE::Object> object)
{
    return Utf8(object->get_name());
}

// Names and counts of the items in order, "Hide:5 Salt:1".
std::string Listing(Ref<M::Inventory::ItemList> items)
{
    // The result follows the inventory's own order, so comparing it checks order, names and counts
    // at once. An empty list gives an empty string. Copies made by Spawn must carry their prefab's
    // name for the expected texts to match.
    std::string text;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<M::Item> item = items->get_Item(i);
        text += (text.empty() ? "" : " ") + NameOf(item) + ":" + std::to_string(item->count);
    }
    return text;
}

// Objects of one case with a catalogue, destroyed at its end; the preferences emptied, save slot 3.
struct Market
{
    WalkableGround ground{{0, 0, 40}};
    // Holds the objects made through this fixture in order of creation, including ones that a test
    // or the game has destroyed in the meantime.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::ItemCatalogue> catalogue;

    // Emptying the preferences keeps flags and lists stored by an earlier case out of this one.
    // The fixed seed makes random choices repeat from run to run; tests that need a particular
    // draw seed again themselves.
    Market()
    {
        PlayerPrefs::DeleteAll();
        M::SaveData::set_SaveIndex(3);
        catalogue = Object("Catalogue")->AddComponent<M::ItemCatalogue>();
        GetGlobalRandom().Seed(11);
    }
    ~Market()
    {
        // Runs backwards, so the catalogue, which was made first, goes last. The test happens
        // before the decrement, so the unsigned index ends at 0 without wrapping: a size of 2
        // visits 1 and then 0. Objects already destroyed are skipped, since several tests destroy
        // some on their own.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
        PlayerPrefs::DeleteAll();
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at = Ground(0, 0))
    {
        // Recorded at once, so whatever a test later adds to the object is cleaned up together
        // with it.
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // A catalogue entry worth its value a piece.
    Ref<M::Item> Prefab(const char* name, int32_t value, int32_t maxCount = 1)
    {
        // A prefab here is an ordinary object in the scene, not a separate asset, which is why
        // tests can compare an inventory item against it to tell a copy from the original.
        Ref<M::Item> item = Object(name)->AddComponent<M::Item>();
        // Stacking follows from the maximum: the default of 1 gives a single item, while 5 or 10
        // gives a stackable one.
        item->stackable = maxCount > 1;
        item->maxCount = maxCount;
        item->unitValue = value;
        catalogue->AllItems->Add(item);
        return item;
    }
    Ref<M::Item> Copy(Ref<M::Item> prefab, int32_t count = 1)
    {
        Ref<M::Item> item = prefab->Spawn(count, Ground(0, 0), PE::Quaternion::get_identity());
        // Spawn makes a new object outside Object(), so it has to be recorded here to be destroyed
        // at the end.
        made.push_back(item->get_gameObject());
        return item;
    }
    // A trader with an inventory and a mover.
    Ref<M::NpcCharacter> Trader(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> body = Object(name, at);
        body->AddComponent<M::Inventory>();
        Ref<M::NpcCharacter> trader = body->AddComponent<M::NpcCharacter>();
        trader->mover = body->AddComponent<M::NavMover>();
        trader->mover->agent = body->AddComponent<PE::AI::NavMeshAgent>();
        trader->mover->obstacle = body->AddComponent<PE::AI::NavMeshObstacle>();
        trader->mover->SetAgentMode(true);
        // Tests kill a character by setting damage to this same 100, so changing the number here
        // means changing it there too.
        trader->maxHealth = 100;
        return trader;
    }
    Ref<M::Stash> NewStash(const char* id, Vector3 at = Ground(5, 5))
    {
        Ref<M::Stash> stash = Object("Stash", at)->AddComponent<M::Stash>();
        stash->id = Text(id);
        stash->gizmoRadius = 0.5f;
        return stash;
    }
    void AddSet(std::initializer_list<Ref<M::Item>> items)
    {
        // Sets are numbered by the order in which they are added, from 0, and a stash refers to
        // them by that number.
        Ref<M::ItemSet> set = brenic::New<M::ItemSet>();
        set->items = brenic::New<M::ItemSet::ItemList>();
        for (Ref<M::Item> item : items)
            set->items->Add(item);
        catalogue->Sets->Add(set);
    }
    void AddRecipe(Ref<M::Item> kind, int32_t count, Ref<M::Item> product)
    {
        Ref<M::KindEntry> recipe = brenic::New<M::KindEntry>();
        recipe->kind = kind;
        // Counts stacks, not pieces: a count of 3 for a kind with a maximum of 5 uses up 15
        // pieces.
        recipe->count = count;
        recipe->product = product;
        catalogue->KindEntries->Add(recipe);
    }
};

TEST(Stash, AttachedWithoutASavedListTheHolderGetsTheSetAndOnceSavedTheSavedList)
{
    Market market;
    Ref<M::Item> salt = market.Prefab("Salt", 4);
    Ref<M::Item> cloth = market.Prefab("Cloth", 6);
    // This becomes set 0 and serves as a decoy. With setNumber 1 the holder must get the second
    // set, so an ignored or shifted number would show up as a missing Salt.
    market.AddSet({cloth});
    market.AddSet({salt, cloth});
    Ref<M::Stash> stash = market.NewStash("mill");
    stash->setNumber = 1;
    Ref<M::NpcCharacter> trader = market.Trader("Trader", Ground(5, 5));
    stash->Attach(trader);
    EXPECT_EQ(stash->holder, Ref<M::Character>(trader));
    EXPECT_EQ(Listing(trader->GetItems()), "Salt:1 Cloth:1") << "new copies of set 1";
    EXPECT_NE(trader->GetItems()->get_Item(0), salt) << "the prefab stays where it is";

    // Taking Salt away makes the saved list differ from the set. Otherwise the next holder's goods
    // could not show which of the two they came from.
    trader->RemoveItem(trader->GetItems()->get_Item(0));
    stash->SaveState();
    ASSERT_TRUE(PlayerPrefs::HasKey(stash->StashKey()));
    // The id "mill" has no digit in it, so the 3 cannot have come from there.
    EXPECT_NE(Utf8(stash->StashKey()).find("3"), std::string::npos) << "the save index";
    EXPECT_NE(Utf8(stash->StashKey()).find("mill"), std::string::npos) << "the id";
    Ref<M::NpcCharacter> next = market.Trader("Next", Ground(5, 5));
    stash->Attach(next);
    EXPECT_EQ(Listing(next->GetItems()), "Cloth:1") << "the saved list, not the set";

    // Damage equal to maxHealth makes this holder dead. His only item is also removed before
    // saving, so a save that went through would store an empty list and the third holder would not
    // receive Cloth.
    next->damage = 100;
    next->RemoveItem(next->GetItems()->get_Item(0));
    stash->SaveState();
    Ref<M::NpcCharacter> third = market.Trader("Third", Ground(5, 5));
    stash->Attach(third);
    EXPECT_EQ(Listing(third->GetItems()), "Cloth:1") << "a dead holder saves nothing";
}

TEST(Stash, DepositSendsALiveHolderToTheSellerAndWithoutOneDiscardsTheGoods)
{
    // The market is built anew inside the loop, so the second run starts with empty inventories
    // and preferences.
    for (bool live : {true, false})
    {
        SCOPED_TRACE(live ? "live holder" : "dead holder");
        Market market;
        Ref<M::Item> salt = market.Prefab("Salt", 4, 10);
        Ref<M::Item> cloth = market.Prefab("Cloth", 6);
        Ref<M::Stash> stash = market.NewStash("mill");
        Ref<M::NpcCharacter> trader = market.Trader("Trader", Ground(5, 5));
        // Setting the holder directly instead of calling Attach hands out no starting goods, so
        // the listing below holds only what was deposited.
        stash->holder = trader;
        if (!live)
            trader->damage = 100;
        Ref<M::Stash::ItemList> goods = brenic::New<M::Stash::ItemList>();
        goods->Add(market.Copy(salt, 3));
        goods->Add(market.Copy(cloth));
        // The return value is the worth of the goods, 3 pieces at 4 plus one at 6, which is 18. It
        // is the same with a dead holder, although the goods are then discarded.
        EXPECT_EQ(stash->Deposit(goods, Ground(2, 1)), 3 * 4 + 6);
        if (live)
        {
            EXPECT_EQ(Listing(trader->GetItems()), "Salt:3 Cloth:1");
            // The holder is sent to the position given to Deposit, not to where the stash stands.
            const Vector3 heading = trader->mover->GetFinalDestination();
            EXPECT_NEAR(heading.x, Ground(2, 1).x, 1e-3f);
            EXPECT_NEAR(heading.z, 1.0f, 1e-3f);
        }
        else
        {
            EXPECT_EQ(trader->GetItems()->get_Count(), 0);
            // A frame has to pass before the check, because an engine object that has been told to
            // go may exist until the frame ends.
            RunFrames(1);
            EXPECT_FALSE(Exists(goods->get_Item(0))) << "discarded";
            EXPECT_FALSE(Exists(goods->get_Item(1)));
        }
    }
}

TEST(Stash, ConvertNeedsMoreThanCountOfTheKindAndUsesCountFullStacks)
{
    Market market;
    Ref<M::Item> hide = market.Prefab("Hide", 2, 5);
    Ref<M::Item> leather = market.Prefab("Leather", 30);
    market.AddRecipe(hide, 3, leather);
    Ref<M::Stash> stash = market.NewStash("tannery");
    Ref<M::NpcCharacter> trader = market.Trader("Trader", Ground(5, 5));
    stash->holder = trader;
    // Three stacks hold 15 pieces, far more than the recipe's count of 3, and still nothing is
    // made. That shows the comparison is on stacks and that an equal number is not enough.
    for (int i = 0; i < 3; ++i)
        trader->AddItem(market.Copy(hide, 5));
    stash->Convert();
    EXPECT_EQ(Listing(trader->GetItems()), "Hide:5 Hide:5 Hide:5") << "exactly count: nothing made";

    Ref<M::Stash::ItemList> more = brenic::New<M::Stash::ItemList>();
    // A part stack is enough to pass the threshold: it makes four stacks of the kind, and four is
    // more than three. It is not itself used up, as only full stacks go into the product.
    more->Add(market.Copy(hide, 2));
    // Deposit converts on its own, since Convert is not called again here. The 4 returned is the
    // two hides at 2 each and does not include the leather.
    EXPECT_EQ(stash->Deposit(more, Ground(5, 5)), 4);
    EXPECT_EQ(Listing(trader->GetItems()), "Hide:2 Leather:1") << "three full stacks became the product";
}

TEST(Stash, CompleteStacksKeepsTheOrderAndLeavesOutOnlyStacksBelowTheirMaximum)
{
    Market market;
    Ref<M::Item> hide = market.Prefab("Hide", 2, 5);
    Ref<M::Item> knife = market.Prefab("Knife", 9);
    Ref<M::Stash::ItemList> items = brenic::New<M::Stash::ItemList>();
    // Hides of 4 and 1 are below their maximum of 5 and drop out. The knife counts as complete
    // because its maximum is 1, even though it does not stack.
    for (Ref<M::Item> item : {market.Copy(hide, 4), market.Copy(knife), market.Copy(hide, 5), market.Copy(hide, 1)})
        items->Add(item);
    EXPECT_EQ(Listing(M::Stash::CompleteStacks(items)), "Knife:1 Hide:5");
    EXPECT_EQ(items->get_Count(), 4) << "the input is left as it was";
}

TEST(TierLootSource, FindsFromTheTiersUpToItsLastAndFetchesAReplacedCatalogueAgain)
{
    Market market;
    Ref<M::TierLootSource> source = market.Object("Source")->AddComponent<M::TierLootSource>();
    // The last tier is included, so 0 leaves exactly one tier to draw from: the one with Stone.
    source->lastTier = 0;
    Ref<M::Item> stone = market.Prefab("Stone", 1);
    Ref<M::Item> gem = market.Prefab("Gem", 50);
    for (Ref<M::Item> item : {stone, gem})
    {
        Ref<M::ItemSet> tier = brenic::New<M::ItemSet>();
        tier->items = brenic::New<M::ItemSet::ItemList>();
        tier->items->Add(item);
        market.catalogue->TierSets->Add(tier);
    }
    // Repeated because a single draw could return Stone by luck even if the tier with Gem were
    // open too.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(source->PickReward(), stone) << "tier 1 is beyond its last";
    // The source has already used this catalogue by now, so the next calls show that it does not
    // go on drawing from a destroyed one. The fixture's cleanup skips the object later.
    PE::Object::DestroyImmediate(Ref<PE::Object>(market.catalogue->get_gameObject()));
    EXPECT_FALSE(source->PickReward()) << "no catalogue, no find";
    Ref<M::ItemCatalogue> replaced = market.Object("Replaced")->AddComponent<M::ItemCatalogue>();
    Ref<M::ItemSet> tier = brenic::New<M::ItemSet>();
    tier->items = brenic::New<M::ItemSet::ItemList>();
    // Prefab enters Flint in the first catalogue's item list, so the replacement knows it only
    // through the tier filled here.
    Ref<M::Item> flint = market.Prefab("Flint", 1);
    tier->items->Add(flint);
    replaced->TierSets->Add(tier);
    EXPECT_EQ(source->PickReward(), flint);
}

TEST(PersistentFlags, BothFlagsLiveUnderKeysOfTheSaveIndexAndTheId)
{
    Market market;
    Ref<M::FlagHolder> flags = market.Object("Flags")->AddComponent<M::FlagHolder>();
    flags->id = Text("bridge");
    const std::string first = Utf8(flags->FirstFlagKey());
    const std::string second = Utf8(flags->SecondFlagKey());
    EXPECT_NE(first, second);
    for (const std::string& key : {first, second})
    {
        EXPECT_NE(key.find("3"), std::string::npos) << key;
        EXPECT_NE(key.find("bridge"), std::string::npos) << key;
    }
    // With nothing stored both flags read as lowered, so a new save slot needs no setup.
    EXPECT_FALSE(flags->FirstFlag());
    EXPECT_FALSE(flags->SecondFlag());
    EXPECT_TRUE(flags->SecondFlagClear()) << "never stored counts as clear";
    // A flag is raised by any value above 0, not just by 1; zero and negative values lower it.
    // SecondFlagClear must give the opposite of SecondFlag for each of them.
    const struct
    {
        int32_t value;
        bool raised;
    } values[] = {{1, true}, {7, true}, {0, false}, {-2, false}};
    for (const auto& v : values)
    {
        flags->SetFirstFlag(v.value);
        flags->SetSecondFlag(v.value);
        EXPECT_EQ(flags->FirstFlag(), v.raised) << v.value;
        EXPECT_EQ(flags->SecondFlag(), v.raised) << v.value;
        EXPECT_EQ(flags->SecondFlagClear(), !v.raised) << v.value;
    }
    // The loop ended with -2, so both flags are stored as lowered here. Raising one alone then
    // shows that the other does not follow.
    flags->RaiseSecondFlag();
    EXPECT_FALSE(flags->FirstFlag()) << "the flags are apart";
    EXPECT_TRUE(flags->SecondFlag());
    flags->RaiseFirstFlag();
    EXPECT_EQ(PlayerPrefs::GetInt(flags->FirstFlagKey(), 0), 1);
    // Keys are built from the save index current at the moment of the call, so the same component
    // now looks in slot 4, where nothing is stored. The next Market sets the index back to 3.
    M::SaveData::set_SaveIndex(4);
    EXPECT_FALSE(flags->FirstFlag()) << "another game's slot";
}

TEST(GameFlow, TheNearestFreeEntrySkipsTakenOnesAndKeepsTheFirstOfEquallyNear)
{
    Market market;
    Ref<M::GameFlow> flow = market.Object("Flow")->AddComponent<M::GameFlow>();
    flow->entries = brenic::New<M::GameFlow::EntryList>();
    Ref<M::FlagHolder> entries[4];
    // Seen from the origin these lie at distances 1, 2, 2 and 3, which gives one clear nearest
    // entry and a tie behind it.
    const float xs[] = {1, -2, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        entries[i] = market.Object("Entry", Ground(xs[i], 0))->AddComponent<M::FlagHolder>();
        entries[i]->id = Text(("entry" + std::to_string(i)).c_str());
        flow->entries->Add(entries[i]);
    }
    EXPECT_EQ(flow->FindNearestFreeEntry(Ground(0, 0)), entries[0]);
    // The first flag is what marks an entry as taken. With entry 0 gone, entries 1 and 2 tie at
    // distance 2, and the earlier one in the list wins.
    entries[0]->RaiseFirstFlag();
    EXPECT_EQ(flow->FindNearestFreeEntry(Ground(0, 0)), entries[1]) << "-2 and 2 are equally near";
    EXPECT_EQ(flow->FindNearestFreeEntry(Vector3::New(Ground(0, 0).x + 2, 5, 0)), entries[2]) << "height counts";
    // Entry 0 was taken above, so starting at 1 leaves none free, and the search returns null
    // instead of a taken entry.
    for (int i = 1; i < 4; ++i)
        entries[i]->RaiseFirstFlag();
    EXPECT_FALSE(flow->FindNearestFreeEntry(Ground(0, 0)));
}

// A marker 4 by 2 around (10, 10) that asks for a standing of 1, and the record it reads.
struct Area
{
    // Must stay the first member: the initialisers below call into it, and members are built in
    // the order they are declared and destroyed in reverse.
    Market market;
    Ref<M::SaveData> save = market.Object("Save")->AddComponent<M::SaveData>();
    // The object's name matters, as the record's flagged names are matched against it.
    Ref<PE::GameObject> owner = market.Object("North gate", Vector3::New(10, 0, 10));
    Ref<M::StandingMarker> marker = owner->AddComponent<M::StandingMarker>();

    Area()
    {
        marker->threshold = 1;
        marker->width = 4;
        marker->depth = 2;
        marker->renderer = owner->AddComponent<PE::MeshRenderer>();
        // The marker reads its settings and the record when it starts, so this frame comes after
        // the threshold, size and renderer are set.
        RunFrames(1);
    }
    bool Shown() { return marker->renderer->get_enabled(); }
};

TEST(StandingMarker, AFlaggedNameHidesItWhateverTheStandingAndUnflaggingShowsItAgain)
{
    Area area;
    EXPECT_TRUE(area.Shown()) << "standing 0 below 1";
    // No frame runs between a change and its check, so the marker must react within the call that
    // changes the record.
    area.save->ChangeStanding(1);
    EXPECT_FALSE(area.Shown()) << "standing at the threshold";
    // Changes add up: 0 plus 1 is 1, minus 3 is -2, and the later minus 5 gives -7. The marker
    // shows again at the end because -7 is below the threshold of 1.
    area.save->ChangeStanding(-3);
    EXPECT_TRUE(area.Shown());
    area.save->FlagName(Text("North gate"));
    EXPECT_FALSE(area.Shown());
    area.save->ChangeStanding(-5);
    EXPECT_FALSE(area.Shown()) << "flagged: hidden at any standing";
    // The other name is both flagged and unflagged, because unflagging is the step that could
    // wrongly bring the marker back.
    area.save->FlagName(Text("South gate"));
    area.save->UnflagName(Text("South gate"));
    EXPECT_FALSE(area.Shown()) << "another name changes nothing";
    area.save->UnflagName(Text("North gate"));
    EXPECT_TRUE(area.Shown());
}

TEST(StandingMarker, TheAreaHoldsItsLowerEdgesAndNotItsUpperOnes)
{
    Area area;
    // Width runs along x and depth along z, so the area spans 8 to 12 by 9 to 11 around its
    // centre. The corner (8, 9) belongs to it, while x = 12 and z = 11 do not, so two areas side
    // by side would not both claim a point on their common edge.
    const struct
    {
        float x, z;
        bool inside;
    } points[] = {{10, 10, true}, {8, 9, true}, {12, 10, false}, {10, 11, false}, {7.99f, 10, false},
                  {11.99f, 10.99f, true}, {10, 8.99f, false}};
    for (const auto& p : points)
        EXPECT_EQ(area.marker->Contains(p.x, p.z), p.inside) << p.x << ", " << p.z;
    // The rectangle is flat, so its y stands for the world's z: 10 minus half the depth of 2 gives
    // 9.
    const PE::Rect rect = area.marker->get_Area();
    EXPECT_FLOAT_EQ(rect.get_xMin(), 8);
    EXPECT_FLOAT_EQ(rect.get_yMin(), 9);
}

TEST(StandingMarker, WithoutARecordItStaysAsTheSceneLeftIt)
{
    Market market;
    Ref<PE::GameObject> owner = market.Object("Gate");
    Ref<M::StandingMarker> marker = owner->AddComponent<M::StandingMarker>();
    // A standing of 0 would be below 5 and show the marker. The renderer starts disabled, so
    // staying hidden proves that a lacking record is not treated as a standing of 0.
    marker->threshold = 5;
    marker->renderer = owner->AddComponent<PE::MeshRenderer>();
    marker->renderer->set_enabled(false);
    RunFrames(1);
    EXPECT_FALSE(marker->renderer->get_enabled());
}

// Two spawners and a placer whose entries are set before its first frame starts it.
struct Rewards
{
    Market market;
    Ref<M::Item> amulet = market.Prefab("Amulet", 40);
    Ref<M::Item> ring = market.Prefab("Ring", 20);
    // Calling a member function from an initialiser works here because Spawner uses only market,
    // which is already built.
    Ref<M::UnitSpawner> north = Spawner("North");
    Ref<M::UnitSpawner> south = Spawner("South");

    Ref<M::UnitSpawner> Spawner(const char* name)
    {
        Ref<M::UnitSpawner> spawner = market.Object(name)->AddComponent<M::UnitSpawner>();
        spawner->id = Text(name);
        return spawner;
    }
    Ref<M::RewardEntry> Entry(Ref<M::Item> reward, std::initializer_list<Ref<M::UnitSpawner>> candidates)
    {
        Ref<M::RewardEntry> entry = brenic::New<M::RewardEntry>();
        entry->reward = reward;
        // An entry may have no candidates or a null reward; the label test relies on both.
        entry->candidates = brenic::NewArrayOf<Ref<M::UnitSpawner>>(static_cast<int32_t>(candidates.size()));
        int32_t i = 0;
        for (Ref<M::UnitSpawner> candidate : candidates)
            (*entry->candidates)[i++] = candidate;
        return entry;
    }
    // A scene load: a new placer with the entries, started by a frame.
    Ref<M::RewardPlacer> Load(std::initializer_list<Ref<M::RewardEntry>> entries)
    {
        Ref<M::RewardPlacer> placer = market.Object("Placer")->AddComponent<M::RewardPlacer>();
        // The entries must be in place before the frame below, because the placer assigns its
        // entries to spawners when it starts.
        placer->entries = brenic::NewArrayOf<Ref<M::RewardEntry>>(static_cast<int32_t>(entries.size()));
        int32_t i = 0;
        for (Ref<M::RewardEntry> entry : entries)
            (*placer->entries)[i++] = entry;
        RunFrames(1);
        return placer;
    }
    // Units start with an empty inventory, so whatever they hold later came from the placer.
    Ref<M::NpcCharacter> Unit() { return market.Trader("Unit", Ground(0, 0)); }
};

TEST(RewardPlacer, ARewardGoesOnceToTheNextUnitOfItsSpawnerAndIsNotOfferedAfterAReload)
{
    Rewards rewards;
    Ref<M::RewardEntry> entry = rewards.Entry(rewards.amulet, {rewards.north});
    Ref<M::RewardPlacer> placer = rewards.Load({entry});
    EXPECT_EQ(placer->WaitingFor(rewards.north), entry);
    Ref<M::NpcCharacter> first = rewards.Unit();
    // The spawn event is raised by hand, so no real spawning is needed and one unit can be
    // reported by either spawner.
    rewards.south->RaiseSpawned(first);
    EXPECT_EQ(first->GetItems()->get_Count(), 0) << "another spawner's unit";
    rewards.north->RaiseSpawned(first);
    EXPECT_EQ(Listing(first->GetItems()), "Amulet:1");
    EXPECT_NE(first->GetItems()->get_Item(0), rewards.amulet) << "a copy";
    EXPECT_EQ(PlayerPrefs::GetInt(M::RewardPlacer::RewardKey(rewards.amulet), 0), 1);
    Ref<M::NpcCharacter> second = rewards.Unit();
    rewards.north->RaiseSpawned(second);
    EXPECT_EQ(second->GetItems()->get_Count(), 0) << "given once";

    // Destroying the placer and loading a new one stands for a reload. The preferences are not
    // cleared in between, so the key written with the gift is the only thing that carries over.
    PE::Object::DestroyImmediate(Ref<PE::Object>(placer));
    Ref<M::RewardPlacer> reloaded = rewards.Load({entry});
    EXPECT_FALSE(reloaded->WaitingFor(rewards.north)) << "its key exists";
    rewards.north->RaiseSpawned(second);
    EXPECT_EQ(second->GetItems()->get_Count(), 0);
}

TEST(RewardPlacer, AnUnplacedRewardIsDrawnForAgainAndASpawnerWaitsForOneEntryOnly)
{
    Rewards rewards;
    Ref<M::RewardEntry> amulet = rewards.Entry(rewards.amulet, {rewards.north, rewards.south});
    Ref<M::RewardEntry> ring = rewards.Entry(rewards.ring, {rewards.north, rewards.south});
    // A third entry for two spawners has to end up without one. Entries are served in list order,
    // so it is this last one that waits.
    Ref<M::RewardEntry> spare = rewards.Entry(rewards.ring, {rewards.north, rewards.south});
    Ref<M::RewardPlacer> placer = rewards.Load({amulet, ring, spare});
    // Each spawner waits for one entry; the third finds none free and waits for the next load.
    Ref<M::RewardEntry> atNorth = placer->WaitingFor(rewards.north);
    Ref<M::RewardEntry> atSouth = placer->WaitingFor(rewards.south);
    ASSERT_TRUE(atNorth && atSouth);
    EXPECT_NE(atNorth, atSouth);
    EXPECT_NE(atNorth, spare);
    EXPECT_NE(atSouth, spare);

    // Neither spawns; over the reloads both spawners come to wait for the amulet.
    bool north = false, south = false;
    // Nothing spawns, so no key is written and the amulet is offered anew at each load. If both
    // spawners are equally likely, the chance that 20 draws all hit the same one is 2 in 2^20,
    // about one in half a million.
    for (int load = 0; load < 20; ++load)
    {
        PE::Object::DestroyImmediate(Ref<PE::Object>(placer));
        placer = rewards.Load({amulet});
        north |= placer->WaitingFor(rewards.north) == amulet;
        south |= placer->WaitingFor(rewards.south) == amulet;
    }
    EXPECT_TRUE(north && south);
}

TEST(RewardPlacer, LabelsNameTheRewardOrSayItIsMissing)
{
    Rewards rewards;
    // Without candidates this entry can never be placed, yet it still gets a label, so labels do
    // not depend on placement.
    Ref<M::RewardEntry> named = rewards.Entry(rewards.ring, {});
    Ref<M::RewardEntry> empty = rewards.Entry(nullptr, {rewards.north});
    Ref<M::RewardPlacer> placer = rewards.Load({named, empty});
    placer->RefreshLabels();
    EXPECT_EQ(Utf8(named->label), "Ring");
    EXPECT_EQ(Utf8(empty->label), "(no reward)");
    EXPECT_FALSE(placer->WaitingFor(rewards.north)) << "nothing to give";
}

// With both ends equal, a drawn time can only differ from the value by rounding. Tests that wait
// for it to run out therefore tick half a second too far, such as 3.5 for 3.
Ref<M::FloatRange> Fixed(float value)
{
    return M::FloatRange::New(value, value);
}

// A gatherer in a zone with his mover, animator and inventory, and the player at (0, -20).
struct Gatherer
{
    // First for the same reason as in the other fixtures, and it also seeds the generator before
    // any part of the gatherer is made.
    Market market;
    CharacterBody<M::NpcCharacter> body{"Gatherer"};
    Ref<M::NpcCharacter> self = body.character;
    Ref<M::NpcUnit> unit = body.owner->AddComponent<M::NpcUnit>();
    Ref<M::ActivityZone> zone = market.Object("Zone")->AddComponent<M::ActivityZone>();
    Ref<M::GathererBehaviour> gatherer = body.owner->AddComponent<M::GathererBehaviour>();
    Ref<M::SaveData> save = market.Object("Save")->AddComponent<M::SaveData>();
    Ref<M::PlayerCharacter> player;

    Gatherer()
    {
        body.owner->AddComponent<M::Inventory>();
        self->mover->agent = body.owner->AddComponent<PE::AI::NavMeshAgent>();
        // The agent is switched off so that he does not walk by himself. Tests read where he is
        // sent and then place him there.
        self->mover->agent->set_enabled(false);
        self->mover->obstacle = body.owner->AddComponent<PE::AI::NavMeshObstacle>();
        self->maxHealth = 100;
        self->reachRadius = 1.0f;
        unit->character = self;
        unit->eye = body.owner->get_transform();
        // Far from the origin, so the player is out of the way until a test brings him near.
        Ref<PE::GameObject> hero = market.Object("Player", Ground(0, -20));
        player = hero->AddComponent<M::PlayerCharacter>();
        player->mover = hero->AddComponent<M::NavMover>();
        player->maxHealth = 100;
        save->playerCharacter = player;
        // The zone is known before Attach, since attaching may already choose a spot from it.
        gatherer->set_Zone(zone);
        gatherer->gatherTime = Fixed(3);
        gatherer->sellTime = Fixed(2);
        gatherer->restTime = Fixed(4);
        At(0, 0);
    }
    template <typename T>
    Ref<T> Spot(const char* name, float x, float z)
    {
        Ref<T> spot = market.Object(name, Ground(x, z))->AddComponent<T>();
        spot->gizmoRadius = 0.5f;
        return spot;
    }
    Ref<M::GatherSpot> GatherAt(float x, float z)
    {
        Ref<M::GatherSpot> spot = Spot<M::GatherSpot>("Field", x, z);
        // The zone keeps its places in separate lists: spotsA for gathering, spotsB for the
        // stashes where he sells, and searchSpots for resting.
        zone->spotsA->Add(spot);
        return spot;
    }
    Ref<M::RestSpot> RestAt(float x, float z)
    {
        Ref<M::RestSpot> spot = Spot<M::RestSpot>("Bench", x, z);
        zone->searchSpots->Add(spot);
        return spot;
    }
    void At(float x, float z) { body.owner->get_transform()->set_position(Ground(x, z)); }
    void Attach() { unit->SetBehaviour(gatherer); }
    // Puts him at the end of his path in one step; the next Tick then notices the arrival and
    // starts the activity there.
    void Arrive() { body.owner->get_transform()->set_position(self->mover->GetFinalDestination()); }
    Vector3 Heading() { return self->mover->GetFinalDestination(); }
    // Gives the last value written to the pose: 1 for taken, 0 for left and -1 if it was never
    // set. The -1 lets a test tell an untouched pose from one that was ended.
    int Pose(const char* name) { return LastAnimatorBool(body.Animator(), name); }
    Ref<M::Item> Carry(const char* name, int32_t value, bool important = false)
    {
        // Made without a catalogue entry, because these items are only carried and sold. A maximum
        // of 1 keeps each one a separate entry in the inventory.
        Ref<M::Item> item = market.Object(name)->AddComponent<M::Item>();
        item->unitValue = value;
        item->maxCount = 1;
        item->important = important;
        self->AddItem(item);
        return item;
    }
};

TEST(GathererBehaviour, WithoutAGatherSpotHeStaysAtTheStartAndGoesNowhere)
{
    Gatherer g;
    // A rest spot exists, which shows that resting is not a substitute when there is nowhere to
    // gather.
    g.RestAt(3, 0);
    g.Attach();
    for (int i = 0; i < 3; ++i)
        g.gatherer->Tick(1);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose);
    EXPECT_NEAR(g.Heading().x, Ground(0, 0).x, 1e-3f) << "not sent anywhere";
    EXPECT_EQ(g.Pose(M::CharacterAnimator::kShelterPoseName), -1);
}

TEST(GathererBehaviour, TiredPastThreeQuartersAfterAGatheringHeHeadsForTheNearestRestSpot)
{
    // Exactly 0.75 does not count as tired, so the limit itself belongs to the rested side and the
    // fatigue has to be hit to the last bit.
    const struct
    {
        float fatigue;
        int32_t state;
    } cases[] = {{0.8f, M::GathererBehaviour::kWalking}, {0.75f, M::GathererBehaviour::kChoose}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fatigue);
        Gatherer g;
        g.GatherAt(0, 0);
        // The farther bench is added first, so taking the first in the list instead of the nearest
        // would fail.
        Ref<M::RestSpot> far = g.RestAt(8, 0);
        g.RestAt(-6, 0);
        g.Attach();
        g.gatherer->Tick(1);
        ASSERT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kGathering) << "at the spot: at once";
        EXPECT_EQ(g.Pose(M::CharacterAnimator::kShelterPoseName), 1);
        // The tick that starts an activity takes nothing off its time. Of the 3 seconds 1 is left
        // here, and the gathering is still going on when the fatigue is set below.
        g.gatherer->Tick(2);
        // The gathering's fatigue draw is the next value of the seeded generator.
        GetGlobalRandom().Seed(23);
        const float draw = PE::Random::get_value();
        // Reading the value used it up, so the same seed is set again and the behaviour draws that
        // very number when the gathering ends.
        GetGlobalRandom().Seed(23);
        // Rounding can make (fatigue - draw) + draw miss the wanted sum by a tiny amount. The loop
        // moves the start value one representable float at a time towards the sum, for at most 8
        // steps, and the assertion stops the test if it was not reached.
        float before = c.fatigue - draw;
        for (int step = 0; step < 8 && before + draw != c.fatigue; ++step)
            before = std::nextafter(before, before + draw < c.fatigue ? 1.0f : -1.0f);
        ASSERT_EQ(before + draw, c.fatigue);
        g.gatherer->fatigue = before;
        // Drawn times are not exact: a margin ends them.
        g.gatherer->Tick(1.5f);
        ASSERT_EQ(g.gatherer->fatigue, c.fatigue);
        EXPECT_EQ(g.gatherer->get_State(), c.state);
        EXPECT_EQ(g.Pose(M::CharacterAnimator::kShelterPoseName), 0);
        if (c.state == M::GathererBehaviour::kWalking)
        {
            EXPECT_EQ(g.gatherer->get_Spot(), Ref<M::GizmoMarker>(g.zone->searchSpots->get_Item(1))) << "the nearer";
            EXPECT_NE(g.gatherer->get_Spot(), Ref<M::GizmoMarker>(far));
            g.Arrive();
            g.gatherer->Tick(1);
            EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kResting);
            EXPECT_EQ(g.Pose(M::CharacterAnimator::kActivityPoseName), 1);
            // Resting lasts 4 seconds counted from the tick after arrival: 3 leave 1, and the next
            // 1.5 end it.
            g.gatherer->Tick(3);
            EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kResting);
            g.gatherer->Tick(1.5f);
            EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose);
            EXPECT_EQ(g.gatherer->fatigue, 0.0f) << "rested";
            EXPECT_EQ(g.Pose(M::CharacterAnimator::kActivityPoseName), 0);
        }
        else
            EXPECT_FALSE(g.gatherer->get_Spot());
    }
}

TEST(GathererBehaviour, WithoutAMarketHeThrowsAwayRandomGoodsDownToHisCarryLimit)
{
    Gatherer g;
    g.GatherAt(0, 0);
    // Five goods reach this minimum, so he would go selling. He throws goods away only because the
    // zone has no stash.
    g.gatherer->minGoods = 1;
    g.gatherer->maxGoods = 2;
    // Important items fill places in the inventory but are not goods. Seven of them plus five
    // goods make 12, two over the limit of 10, and only goods may go.
    for (int i = 0; i < 7; ++i)
        g.Carry(("Keepsake " + std::to_string(i)).c_str(), 5, true);
    std::vector<Ref<M::Item>> goods;
    for (int i = 0; i < 5; ++i)
        goods.push_back(g.Carry(("Good " + std::to_string(i)).c_str(), 3));
    ASSERT_EQ(g.self->GetItems()->get_Count(), 12);
    g.Attach();
    g.gatherer->Tick(1);
    g.gatherer->Tick(3.5f);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose);
    EXPECT_EQ(g.self->GetItems()->get_Count(), 10) << "12 - 10 thrown away";
    EXPECT_EQ(g.gatherer->GetGoods()->get_Count(), 3);
    RunFrames(1);
    // Which goods go is random, so the test counts the missing ones instead of naming them.
    int gone = 0;
    for (Ref<M::Item> good : goods)
        gone += Exists(good) ? 0 : 1;
    EXPECT_EQ(gone, 2) << "discarded, not dropped";
}

TEST(GathererBehaviour, HisGoodsLeaveOutWhatHeWearsHisBestWeaponAndImportantItems)
{
    Gatherer g;
    g.Attach();
    Ref<M::Item> keepsake = g.Carry("Keepsake", 5, true);
    Ref<M::Item> salt = g.Carry("Salt", 3);
    Ref<M::Weapon> club = g.market.Object("Club")->AddComponent<M::Weapon>();
    // Equal ends leave no doubt which weapon is better. The club is kept as his best, and the
    // weaker stick counts as something to sell.
    club->minDamage = club->maxDamage = 4;
    g.self->AddItem(club);
    Ref<M::Weapon> stick = g.market.Object("Stick")->AddComponent<M::Weapon>();
    stick->minDamage = stick->maxDamage = 1;
    g.self->AddItem(stick);
    EXPECT_EQ(Listing(g.gatherer->GetGoods()), "Salt:1 Stick:1");
    (void)keepsake;
    (void)salt;
}

TEST(GathererBehaviour, SelectedWhileGatheringHeWatchesAndThenGathersOnWithTheTimeLeft)
{
    Gatherer g;
    Ref<M::GatherSpot> field = g.GatherAt(0, 0);
    g.Attach();
    // The first tick starts the gathering with its full 3 seconds and the second takes off 1,
    // leaving the 2 checked below.
    g.gatherer->Tick(1);
    g.gatherer->Tick(1);
    ASSERT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kGathering);
    EXPECT_FLOAT_EQ(g.gatherer->get_Timer(), 2.0f);
    // He remembers where the player stood when he was selected. As long as the player stays
    // exactly there he keeps watching, and one step to the side ends it.
    g.player->get_transform()->set_position(Ground(0, 3));
    g.gatherer->OnSelected(g.player);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kWatching);
    EXPECT_EQ(g.Pose(M::CharacterAnimator::kShelterPoseName), 0) << "left the shelter pose";
    g.gatherer->Tick(1);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kWatching) << "the player stays";
    g.player->get_transform()->set_position(Ground(1, 3));
    g.gatherer->Tick(1);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kGathering);
    EXPECT_EQ(g.Pose(M::CharacterAnimator::kShelterPoseName), 1) << "took it again";
    EXPECT_EQ(g.gatherer->get_Spot(), Ref<M::GizmoMarker>(field));
    EXPECT_FLOAT_EQ(g.gatherer->get_Timer(), 2.0f) << "the watch took none of it";
    g.gatherer->ResetRoutine();
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose) << "a reset ends whatever he did";
    EXPECT_FALSE(g.gatherer->get_Spot());
}

TEST(GathererBehaviour, AttachedWoundedHeRestsAtOnceBesideARestSpotAndElseWalksToIt)
{
    for (bool beside : {true, false})
    {
        SCOPED_TRACE(beside ? "beside" : "away");
        Gatherer g;
        g.GatherAt(4, 4);
        // At 0.3 he is within reach of the bench and at 5 he is not, with a reach radius of 1.
        Ref<M::RestSpot> bench = g.RestAt(beside ? 0.3f : 5.0f, 0);
        // A small wound of 10 out of 100 is enough to put resting before gathering. Attach decides
        // this by itself, as no Tick is run before the checks.
        g.self->damage = 10;
        g.Attach();
        EXPECT_EQ(g.gatherer->get_Spot(), Ref<M::GizmoMarker>(bench));
        if (beside)
        {
            EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kResting);
            EXPECT_EQ(g.Pose(M::CharacterAnimator::kActivityPoseName), 1);
            EXPECT_FLOAT_EQ(g.gatherer->get_Timer(), 4.0f);
        }
        else
        {
            EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kWalking);
            EXPECT_NEAR(g.Heading().x, Ground(5, 0).x, 1e-3f);
        }
    }
}

TEST(GathererBehaviour, WithEnoughGoodsHeSellsAtTheMarketAndTheTraderHoldsThem)
{
    Gatherer g;
    // No rest spot is added, so random fatigue from the gatherings cannot send him to a bench
    // instead of the market.
    g.GatherAt(0, 0);
    Ref<M::Stash> stash = g.market.NewStash("market", Ground(6, 0));
    g.zone->spotsB->Add(stash);
    stash->holder = g.market.Trader("Trader", Ground(7, 0));
    g.gatherer->minGoods = 2;
    g.gatherer->maxGoods = 3;
    g.Carry("Salt", 3);
    // Worth more than the rest, but important: it neither counts towards minGoods nor gets sold.
    g.Carry("Keepsake", 50, true);
    g.Attach();
    g.gatherer->Tick(1);
    g.gatherer->Tick(3.5f);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose) << "one good of two: gather on";
    g.Carry("Cloth", 4);
    g.gatherer->Tick(1);
    g.gatherer->Tick(3.5f);
    ASSERT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kWalking);
    EXPECT_EQ(g.gatherer->get_Spot(), Ref<M::GizmoMarker>(stash));
    g.Arrive();
    g.gatherer->Tick(1);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kSelling);
    // Salt at 3 and Cloth at 4 make 7. The goods change hands on arrival, when the selling starts,
    // and the 2 seconds that follow are only waiting.
    EXPECT_EQ(g.gatherer->earnings, 7);
    EXPECT_EQ(Listing(stash->holder->GetItems()), "Salt:1 Cloth:1");
    EXPECT_EQ(Listing(g.self->GetItems()), "Keepsake:1");
    g.gatherer->Tick(1);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kSelling);
    g.gatherer->Tick(1.5f);
    EXPECT_EQ(g.gatherer->get_State(), M::GathererBehaviour::kChoose);
}

TEST(GathererBehaviour, TheHomeIsTheNearestFreeEntryOnACoinTossAndIsKeptUntilAPause)
{
    Gatherer g;
    Ref<M::GameFlow> flow = g.market.Object("Flow")->AddComponent<M::GameFlow>();
    flow->entries = brenic::New<M::GameFlow::EntryList>();
    std::vector<Ref<M::FlagHolder>> entries;
    // The nearest door is taken below, which leaves two at the same distance of 3, so the earlier
    // one must be chosen.
    for (float x : {0.5f, -3.0f, 3.0f})
    {
        entries.push_back(g.market.Object("Door", Ground(x, 0))->AddComponent<M::FlagHolder>());
        entries.back()->id = Text(("door" + std::to_string(entries.size())).c_str());
        flow->entries->Add(entries.back());
    }
    entries[0]->RaiseFirstFlag();
    g.Attach();
    // Seeds whose first draw falls on either side of one half.
    uint32_t heads = 0, tails = 0;
    // Seeds start at 1 because 0 means that none was found yet. The search ends as soon as there
    // is one seed whose first draw is below one half and one whose first draw is not.
    for (uint32_t seed = 1; seed < 100 && (!heads || !tails); ++seed)
    {
        GetGlobalRandom().Seed(seed);
        (PE::Random::get_value() < 0.5f ? heads : tails) = seed;
    }
    ASSERT_TRUE(heads && tails);
    GetGlobalRandom().Seed(heads);
    EXPECT_EQ(g.gatherer->GetHome(), Ref<M::PersistentFlags>(entries[1])) << "taken skipped, first of equals";
    // Taking the chosen home afterwards does not change the answer, so the decision is stored and
    // not worked out again at each call.
    entries[1]->RaiseFirstFlag();
    EXPECT_EQ(g.gatherer->GetHome(), Ref<M::PersistentFlags>(entries[1])) << "decided once";
    g.gatherer->OnPausedChanged(true);
    g.gatherer->OnPausedChanged(false);
    // Having no home is a decision too: it is kept even when the generator would now give a
    // winning draw.
    GetGlobalRandom().Seed(tails);
    EXPECT_FALSE(g.gatherer->GetHome());
    GetGlobalRandom().Seed(heads);
    EXPECT_FALSE(g.gatherer->GetHome()) << "still decided";
    // Pausing alone clears the decision, without resuming. The call above drew nothing, so the
    // generator still stands at the winning seed, and with entry 1 taken the third door is chosen.
    g.gatherer->OnPausedChanged(true);
    EXPECT_EQ(g.gatherer->GetHome(), Ref<M::PersistentFlags>(entries[2]));
}

TEST(GathererBehaviour, TheFriendlyDialogueNeedsAStandingAboveHisThreshold)
{
    Gatherer g;
    g.gatherer->friendlyDialogue = g.market.Object("Friendly")->AddComponent<M::DialogueAsset>();
    g.gatherer->unfriendlyDialogue = g.market.Object("Unfriendly")->AddComponent<M::DialogueAsset>();
    g.Attach();
    // The values lie just below, at and just above his threshold of -5. At -5 itself he is still
    // unfriendly.
    for (int32_t standing : {-6, -5, -4})
    {
        g.save->set_Standing(standing);
        EXPECT_EQ(g.unit->GetDialogue(g.save),
                  Ref<PE::Object>(standing > -5 ? g.gatherer->friendlyDialogue : g.gatherer->unfriendlyDialogue))
            << standing;
    }
}
} // namespace GameEconomyTests
