/*
 * Tests items and what holds them, from single stacks up to inventories, the store that files
 * stacks by kind, consumables and armour. Scene creates stacks with chosen counts and limits and
 * destroys them at the end. Carrier builds on it with a character, an inventory and a store whose
 * change events land in ChangeLog. Counts drive most results: merging, splitting and consuming
 * change them, and weight, value, ordering and the store's totals follow. Destruction through
 * normal use is deferred, so those tests run a frame before checking that an item is gone.
 */
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/ConsumableItem.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemComparers.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/WearArmour.h"
#include "Game/Characters/Character.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ItemCache.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Items stacking, splitting and saving, the typed copies and lookups, inventories, the kind-keyed store,
// consumables and wearing armour.

using brenic::Ref;
using Marrowtide::Exists;
using Marrowtide::Inventory;
using Marrowtide::Item;
using Marrowtide::ItemStore;
using Marrowtide::StackItem;
namespace PE = PlimoEngine;

namespace GameItemTests
{
// Turns a C string into a managed one; Utf8 below goes the other way for comparisons and readable
// failure messages.
Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

// What the raised exception says; empty when the call returned.
template <typename F>
std::string RaisedText(F call)
{
    // Catches managed exceptions alone; a C++ exception of another kind passes through and fails
    // the test.
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        // The exception arrives as a raw managed object and has to be wrapped in a typed reference
        // before its message can be asked for.
        return Utf8(Ref<System::Exception>::FromObject(raised.exception)->get_Message());
    }
    return {};
}

// Keeps what it is handed instead of hiding it in a container.
class RecordingFlow : public Marrowtide::GameFlow
{
    PLIMO_CLASS(RecordingFlow, Marrowtide::GameFlow)
public:
    // Leaves the item where it is, so a test can check both which item was handed over and that it
    // is still alive.
    void DropIntoRandomContainer(Ref<Item> item) override { dropped = item; }
    Ref<Item> dropped;
};

// Every object a case makes, destroyed when it ends.
struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;

    // Objects that the test itself has destroyed, or that went with a parent, are skipped.
    ~Scene()
    {
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // Writes the count field directly, without the clamping of set_Count, so a test can start from
    // whatever count it needs. The limit is 5 unless given.
    template <typename T = Item>
    Ref<T> Stack(const char* name, int32_t count, int32_t maxCount = 5)
    {
        Ref<T> item = Object(name)->AddComponent<T>();
        item->stackable = true;
        item->maxCount = maxCount;
        item->count = count;
        return item;
    }
};

TEST(Item, MergeTakesWhatFitsAndDiscardsAStackItUsesUp)
{
    Scene scene;
    Ref<Item> receiver = scene.Stack("Rounds", 4);
    Ref<Item> other = scene.Stack("Rounds", 3);
    // The receiver holds 4 of 5, so it takes 1 of the 3 and the other stack keeps 2. Merge returns
    // the stack that still has pieces, and null when nothing is left over.
    EXPECT_EQ(receiver->Merge(other), other);
    EXPECT_EQ(receiver->count, 5);
    EXPECT_EQ(other->count, 2);

    receiver->count = 4;
    Ref<Item> single = scene.Stack("Rounds", 1);
    EXPECT_FALSE(receiver->Merge(single));
    EXPECT_EQ(receiver->count, 5);
    // The used-up stack is destroyed at the frame, not inside Merge, so the check has to wait for
    // it.
    RunFrames(1);
    EXPECT_FALSE(Exists(single)) << "discarded";

    // A full receiver, a full other and a stack that does not stack take nothing.
    Ref<Item> full = scene.Stack("Rounds", 5);
    receiver->count = 2;
    // The receiver has room for 3, yet a stack already at its own limit is returned untouched.
    EXPECT_EQ(receiver->Merge(full), full);
    EXPECT_EQ(full->Merge(other), other);
    other->stackable = false;
    EXPECT_EQ(receiver->Merge(other), other);
    // One check covers both refused merges into the receiver, the full stack and the one that no
    // longer stacks.
    EXPECT_EQ(receiver->count, 2);
}

TEST(Item, SplitLeavesTheRestAndSpawnsTheSplitOffStackUnderTheSameParent)
{
    Scene scene;
    Ref<PE::GameObject> holder = scene.Object("Holder");
    holder->get_transform()->set_position(PE::Vector3::New(3, 0, 1));
    Ref<Item> stack = scene.Stack("Medkit", 5);
    stack->set_Parent(holder->get_transform());
    Ref<Item> split = stack->Split(2);
    ASSERT_NE(split, stack);
    // Split creates this object itself, so the scene has to be told about it.
    scene.made.push_back(split->get_gameObject());
    EXPECT_EQ(stack->count, 3);
    EXPECT_EQ(split->count, 2);
    EXPECT_EQ(split->get_Parent(), holder->get_transform());
    EXPECT_EQ(Utf8(split->get_gameObject()->get_name()), "Medkit") << "named after its source";
    EXPECT_TRUE(split->IsSameKind(stack));
    // Asking for the whole stack, or for more than it has, splits nothing and returns the stack
    // itself. Callers can tell a real split by getting a different item back.
    EXPECT_EQ(stack->Split(3), stack);
    EXPECT_EQ(stack->Split(5), stack);
    EXPECT_EQ(stack->count, 3);
}

TEST(Item, CountsWeightsValuesAndTexts)
{
    Scene scene;
    Ref<Item> stack = scene.Stack("Rounds", 4, 10);
    stack->unitWeight = 0.5f;
    stack->unitValue = 3;
    EXPECT_FLOAT_EQ(stack->get_Weight(), 2.0f);
    EXPECT_EQ(stack->get_Value(), 12);
    EXPECT_EQ(Utf8(stack->get_CountText()), "4");
    EXPECT_EQ(Utf8(stack->get_SaveText()), "Rounds:4");
    // Lifts the limit first; under the old limit of 10 the next line would be clamped.
    stack->maxCount = INT32_MAX;
    stack->set_Count(65536);
    stack->unitValue = 65536;
    // 65536 * 65536 is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(stack->get_Value(), 0) << "the managed multiply wraps";
    Ref<Item> more = scene.Stack("Rounds", INT32_MAX - 1, INT32_MAX);
    // The room is 2147483647 - 65536 = 2147418111, so 2147483646 - 2147418111 = 65535 pieces stay
    // behind. Adding the two counts first would overflow, so the fit has to be worked out without
    // that sum.
    EXPECT_EQ(stack->Merge(more), more) << "a sum past the 32 bits does not fit";
    EXPECT_EQ(stack->count, INT32_MAX);
    EXPECT_EQ(more->count, 65536 - 1);
    stack->maxCount = 10;
    // set_Count keeps the value between 0 and the limit: 11 becomes 10 and -1 becomes 0.
    stack->set_Count(11);
    EXPECT_EQ(stack->count, 10);
    stack->set_Count(-1);
    EXPECT_EQ(stack->count, 0);

    Ref<Item> single = scene.Object("Sword")->AddComponent<Item>();
    single->unitWeight = 3.0f;
    single->unitValue = 7;
    // The item is not stackable, so this count must not multiply the weight or the value, and its
    // count text stays empty.
    single->count = 4;
    EXPECT_FLOAT_EQ(single->get_Weight(), 3.0f) << "once whatever its count says";
    EXPECT_EQ(single->get_Value(), 7);
    EXPECT_EQ(Utf8(single->get_CountText()), "");
    single->SetCountIfStackable(9);
    EXPECT_EQ(single->count, 4);
    EXPECT_TRUE(single->CanStack());
}

TEST(Item, SaveTextsParseIntoANameAndACount)
{
    struct Case
    {
        const char* text;
        const char* name;
        int32_t count;
    };
    // The name ends at the first colon and the count at the second, so "Rounds:4:9" gives 4. A
    // text without a colon counts as 0, a negative count is accepted, and blanks around the number
    // are ignored.
    for (const Case& c : {Case{"Rounds:12", "Rounds", 12}, Case{"Rounds", "Rounds", 0},
                          Case{"Rounds:4:9", "Rounds", 4}, Case{":-3", "", -3}, Case{"Vest: 2 ", "Vest", 2}})
    {
        EXPECT_EQ(Utf8(Item::ParseName(Text(c.text))), c.name) << c.text;
        EXPECT_EQ(Item::ParseCount(Text(c.text)), c.count) << c.text;
    }
    // A colon promises a number: with nothing, or no whole number, after it the parse raises an
    // error and does not fall back to 0.
    for (const char* damaged : {"Rounds:", "Rounds:x", "Rounds:1.5", "Rounds:+"})
        EXPECT_EQ(RaisedName([&] { Item::ParseCount(Text(damaged)); }), "System.FormatException") << damaged;
    // One more than the largest 32-bit value. The negative of the same figure is the smallest one
    // and still parses.
    EXPECT_EQ(RaisedName([&] { Item::ParseCount(Text("Rounds:2147483648")); }), "System.OverflowException");
    EXPECT_EQ(Item::ParseCount(Text("Rounds:-2147483648")), INT32_MIN);
}

TEST(Item, DiscardDestroysAnOrdinaryItemAndHandsAnImportantOneToTheGameFlow)
{
    Scene scene;
    // The flow exists before the important item is discarded, so there is one to receive it.
    Ref<RecordingFlow> flow = scene.Object("Flow")->AddComponent<RecordingFlow>();
    Ref<Item> key = scene.Object("Key")->AddComponent<Item>();
    key->important = true;
    key->Discard();
    Ref<Item> junk = scene.Object("Junk")->AddComponent<Item>();
    junk->Discard();
    // Both items get the same frame, so the key's survival is a real difference from the junk and
    // not a matter of timing.
    RunFrames(1);
    EXPECT_EQ(flow->dropped, key);
    EXPECT_TRUE(Exists(key));
    EXPECT_FALSE(Exists(junk));
}

TEST(ItemComparers, CountsAscendAndValuesDescend)
{
    Scene scene;
    Ref<Item> two = scene.Stack("A", 2, 10);
    Ref<Item> five = scene.Stack("B", 5, 10);
    // With equal unit values, total value follows the count: 2 against 5.
    two->unitValue = five->unitValue = 1;
    Ref<Marrowtide::ItemCountComparer> byCount = brenic::New<Marrowtide::ItemCountComparer>();
    Ref<Marrowtide::ItemRankComparer> byRank = brenic::New<Marrowtide::ItemRankComparer>();
    EXPECT_EQ(byCount->Compare(two, five), -1);
    EXPECT_EQ(byCount->Compare(five, two), 1);
    EXPECT_EQ(byCount->Compare(two, two), 0);
    // The signs are the reverse of the count comparer's, which puts the more valuable stack first
    // when sorting.
    EXPECT_EQ(byRank->Compare(two, five), 1);
    EXPECT_EQ(byRank->Compare(five, two), -1);
    five->count = 2;
    // Equal totals compare as 0 although the items have different names.
    EXPECT_EQ(byRank->Compare(five, two), 0);
}

TEST(TypedOperations, CopiesAreNamedAfterTheirPrefabAndMustBeOfTheType)
{
    Scene scene;
    Ref<Item> prefab = scene.Object("Medkit")->AddComponent<Item>();
    Ref<Item> copy = Item::CreateCopy(prefab, PE::Vector3::New(1, 2, 3), PE::Quaternion::get_identity());
    scene.made.push_back(copy->get_gameObject());
    EXPECT_EQ(Utf8(copy->get_gameObject()->get_name()), "Medkit");
    EXPECT_FLOAT_EQ(copy->get_Position().y, 2.0f);
    Ref<Item> spawned = prefab->Spawn(3, PE::Vector3::New(0, 0, 0), PE::Quaternion::get_identity());
    scene.made.push_back(spawned->get_gameObject());
    // The prefab's limit was never raised from 0, so the requested 3 is clamped down to 0.
    EXPECT_EQ(spawned->count, 0) << "through the clamped count of a limit of 0";
    prefab->maxCount = 5;
    Ref<Item> plain = Marrowtide::CopyOf(prefab);
    scene.made.push_back(plain->get_gameObject());
    EXPECT_EQ(Utf8(plain->get_name()), "Medkit");
    EXPECT_NE(plain, prefab);

    // A game object is copied where an item is wanted. The message names the real type first and
    // the requested one second.
    EXPECT_EQ(RaisedText([&] { Marrowtide::CastCopy<Item>(Ref<PE::Object>(scene.Object("Plain"))); }),
              "Unable to cast object of type 'PlimoEngine.GameObject' to type 'Item'.");
}

TEST(Inventory, TypedLookupsSkipDestroyedEntriesAndOtherTypes)
{
    Scene scene;
    Ref<Inventory> inventory = scene.Object("Pack")->AddComponent<Inventory>();
    Ref<StackItem> gone = scene.Stack<StackItem>("Gone", 1);
    Ref<Item> plain = scene.Stack("Plain", 1);
    Ref<StackItem> kept = scene.Stack<StackItem>("Kept", 1);
    for (Ref<Item> item : {Ref<Item>(gone), plain, Ref<Item>(kept)})
        inventory->items->Add(item);
    // The dead entry stays at index 0, so the other two keep indices 1 and 2.
    PE::Object::DestroyImmediate(gone->get_gameObject());
    EXPECT_EQ(inventory->FindFirst<StackItem>(), kept);
    auto collected = inventory->CollectItems<StackItem>();
    ASSERT_EQ(collected->get_Count(), 1);
    EXPECT_EQ(collected->get_Item(0), kept);
    EXPECT_EQ(inventory->GetAt<StackItem>(1), nullptr) << "not a stack item";
    EXPECT_EQ(inventory->GetAt<StackItem>(2), kept);
    // Indices past either end answer null here, the same as an entry of the wrong type.
    EXPECT_EQ(inventory->GetAt<StackItem>(3), nullptr);
    EXPECT_EQ(inventory->GetAt<StackItem>(-1), nullptr);
}

TEST(Inventory, AddMergesIntoHeldStacksAndKeepsTheRestAsANewEntry)
{
    Scene scene;
    Ref<Inventory> inventory = scene.Object("Pack")->AddComponent<Inventory>();
    inventory->set_Position(PE::Vector3::New(4, 0, 2));
    Ref<Item> held = scene.Stack("Rounds", 8, 10);
    inventory->Add(held);
    Ref<Item> added = scene.Stack("Rounds", 3, 10);
    inventory->Add(added);
    // Of the 3 added, 2 fill the held stack from 8 to 10, and the last one becomes an entry of its
    // own.
    EXPECT_EQ(held->count, 10);
    ASSERT_EQ(inventory->get_Count(), 2);
    EXPECT_EQ(inventory->GetAt(1), added);
    EXPECT_EQ(added->count, 1);
    // What is kept moves to the inventory's position and under its transform.
    EXPECT_FLOAT_EQ(added->get_Position().x, 4.0f);
    EXPECT_EQ(added->get_Parent(), inventory->get_CachedTransform());

    // Fully merged: consumed, the list unchanged.
    held->count = 5;
    Ref<Item> merged = scene.Stack("Rounds", 2, 10);
    inventory->Add(merged);
    EXPECT_EQ(inventory->get_Count(), 2);
    // 5 + 2 = 7 fits below the limit, so the added stack is used up and no entry is created.
    EXPECT_EQ(held->count, 7);
    RunFrames(1);
    EXPECT_FALSE(Exists(merged));

    // Its own full stack never merges, even where there is room.
    Ref<Item> full = scene.Stack("Rounds", 10, 10);
    inventory->Add(full);
    EXPECT_EQ(inventory->get_Count(), 3);
    EXPECT_EQ(held->count, 7);
    // 7 in the held stack, 1 left from the first addition and 10 in the full one.
    EXPECT_EQ(inventory->CountMatching(held), 18);
    EXPECT_TRUE(inventory->ContainsMatching(full));
    EXPECT_EQ(inventory->FindAll(held)->get_Count(), 3);
}

TEST(Inventory, TakeRemoveAndSelect)
{
    Scene scene;
    Ref<Inventory> inventory = scene.Object("Pack")->AddComponent<Inventory>();
    brenic::HeldRefs<Item> stacks;
    // Three different names make three kinds, so nothing merges and the entries keep this order.
    for (const auto& [name, count] : {std::pair{"Two", 2}, {"Four", 4}, {"One", 1}})
    {
        Ref<Item> stack = scene.Stack(name, count, 10);
        stack->unitValue = 1;
        stack->unitWeight = 0.25f;
        inventory->Add(stack);
        stacks.push_back(stack);
    }
    EXPECT_EQ(inventory->TakeAt(-1), nullptr);
    EXPECT_EQ(inventory->TakeAt(3), nullptr);
    EXPECT_EQ(inventory->get_Count(), 3);
    // Seven pieces at 0.25 each.
    EXPECT_FLOAT_EQ(inventory->get_TotalWeight(), 1.75f);

    // Takes the most valuable stacks first until 5 is covered: Four gives 4, Two makes it 6, and
    // One is not needed.
    auto chosen = inventory->SelectFor(5, false);
    ASSERT_EQ(chosen->get_Count(), 2);
    EXPECT_EQ(chosen->get_Item(0), stacks[1]);
    EXPECT_EQ(chosen->get_Item(1), stacks[0]);
    EXPECT_EQ(inventory->GetAt(0), stacks[0]) << "the inventory keeps its order";

    stacks[1]->important = true;
    // With true the important stack is left out, 2 + 1 = 3; with false all 7 pieces count.
    EXPECT_EQ(inventory->CountPieces(true), 3);
    EXPECT_EQ(inventory->CountPieces(false), 7);
    chosen = inventory->SelectFor(5, true);
    // Without the important stack only 2 + 1 = 3 is on offer, so both stacks are returned; a
    // shortfall is no error.
    EXPECT_EQ(chosen->get_Count(), 2) << "covers less than asked";

    EXPECT_EQ(inventory->TakeAt(2), stacks[2]);
    // The item was taken out a line earlier, and removing something not held answers null.
    EXPECT_EQ(inventory->Remove(stacks[2]), nullptr);
    EXPECT_EQ(inventory->Remove(stacks[0]), stacks[0]);
    EXPECT_EQ(inventory->get_Count(), 1);
}

TEST(ConsumableItem, UseHealsShowsTheAmountAndCountsDown)
{
    Scene scene;
    Ref<Marrowtide::Character> character = scene.Object("Patient")->AddComponent<Marrowtide::Character>();
    character->maxHealth = 100;
    character->damage = 30;
    character->statusText = AddHeldTextQueue(character->get_gameObject());
    Ref<Marrowtide::ConsumableItem> medkit = scene.Stack<Marrowtide::ConsumableItem>("Medkit", 2);
    medkit->potency = 20;
    // Heals 20 of the 30 damage and uses one of the two pieces. The result says whether any pieces
    // remain.
    EXPECT_TRUE(medkit->Use(character, 1));
    EXPECT_FLOAT_EQ(character->damage, 10);
    EXPECT_EQ(QueuedTexts(character->statusText), std::vector<std::string>{"+20"});
    EXPECT_EQ(Utf8(medkit->get_CountText()), "1");
    EXPECT_FALSE(medkit->Use(character, 1)) << "the last one";
    // The second text shows that the last piece was still used even though Use answered false.
    EXPECT_EQ(QueuedTexts(character->statusText).size(), 2u);
}

// Writes the name of each changed stack.
class ChangeLog : public System::Object
{
    PLIMO_CLASS(ChangeLog, System::Object)
public:
    // The handler below is static and has no object to write to, so the log is static as well and
    // is shared by all tests in the process.
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    static void OnChanged(Ref<ItemStore>, Ref<StackItem> item) { Heard().push_back(Utf8(item->get_name())); }
};

struct Carrier
{
    // Comes first because the members after it are created through it, in declaration order.
    Scene scene;
    Ref<Marrowtide::Character> owner = scene.Object("Carrier")->AddComponent<Marrowtide::Character>();
    Ref<Inventory> inventory = owner->get_gameObject()->AddComponent<Inventory>();
    Ref<ItemStore> store = owner->get_gameObject()->AddComponent<ItemStore>();
    std::vector<std::string>& changes = ChangeLog::Heard();

    Carrier()
    {
        // The shared log may still hold names from an earlier test.
        changes.clear();
        store->Init(owner);
        // A null target suits a static handler. The method is looked up by name and parameter
        // count, so it must also be listed in the ChangeLog description at the end.
        store->add_Changed(brenic::NewDelegate<ItemStore::ChangeHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ChangeLog>(), "OnChanged", 2)));
    }
    // Stacks of the same kind number are filed together whatever their names, while different
    // names keep them from merging in an inventory.
    Ref<StackItem> Rounds(const char* name, int32_t count, int32_t kind = 3)
    {
        Ref<StackItem> rounds = scene.Stack<StackItem>(name, count, 10);
        rounds->stockKind = kind;
        return rounds;
    }
};

TEST(ItemStore, CountsByKindAndRaisesOneChangePerChange)
{
    Carrier carrier;
    EXPECT_EQ(carrier.store->CountOf(9), 0);
    EXPECT_EQ(carrier.store->GetFirst(9), nullptr) << "the count added no list";
    Ref<StackItem> big = carrier.Rounds("Big", 6);
    big->OnOwnerChanged(carrier.owner);
    big->OnOwnerChanged(carrier.owner);
    EXPECT_EQ(carrier.changes, std::vector<std::string>{"Big"}) << "added twice, raised once";
    // OnOwnerChanged also gives the stack its link to the store, through which later count changes
    // are reported.
    EXPECT_EQ(big->store, carrier.store);

    Ref<StackItem> small = carrier.Rounds("Small", 2);
    carrier.store->Add(small);
    // Small was added after Big but holds 2 against 6, so the order within a kind goes by count
    // and not by arrival.
    EXPECT_EQ(carrier.store->GetFirst(3), small) << "the smallest first";
    EXPECT_EQ(carrier.store->CountOf(3), 8);

    // Consuming past the count leaves 0; the stack joined the store without its owner, so only the big
    // one's count tells the store.
    EXPECT_FALSE(small->Consume(5));
    EXPECT_EQ(small->count, 0);
    EXPECT_TRUE(big->Consume(1));
    EXPECT_EQ(carrier.changes, (std::vector<std::string>{"Big", "Small", "Big"}));

    big->OnRemoved();
    // The emptied small stack remains in the list and adds 0.
    EXPECT_EQ(carrier.store->CountOf(3), 0);
    big->OnRemoved();
    EXPECT_EQ(carrier.changes.size(), 4u) << "a stack not held raises nothing";
}

TEST(ItemStore, RemoveUnitsDrainsStacksSmallestFirstAndInitFilesTheInventory)
{
    Carrier carrier;
    Ref<StackItem> three = carrier.Rounds("Three", 3);
    Ref<StackItem> two = carrier.Rounds("Two", 2);
    Ref<StackItem> other = carrier.Rounds("Other", 4, 8);
    for (Ref<StackItem> stack : {three, two, other})
        carrier.inventory->Add(stack);
    // A plain item has no kind to be filed under, so it must not disturb the totals below.
    carrier.inventory->Add(carrier.scene.Stack("Plain", 1));
    // The carrier already called Init while the inventory was empty; this second call files the
    // stacks. A false result concerns the firearm and does not mean the filing failed.
    EXPECT_FALSE(carrier.store->Init(carrier.owner)) << "no firearm";
    EXPECT_EQ(carrier.store->CountOf(3), 5);
    EXPECT_EQ(carrier.store->CountOf(8), 4);

    // Links the stacks to the store, so that draining one can be reported back and an emptied
    // stack leaves its list.
    for (Ref<StackItem> stack : {three, two, other})
        stack->OnOwnerChanged(carrier.owner);
    // The stack of 2 is emptied first, and the remaining 2 units come from the stack of 3, leaving
    // 1.
    carrier.store->RemoveUnits(3, 4);
    EXPECT_EQ(two->count, 0);
    EXPECT_EQ(three->count, 1);
    EXPECT_EQ(carrier.store->GetFirst(3), three) << "the emptied stack left the store";
    // More than is left: the last unit is removed and the rest of the request is dropped without
    // an error.
    carrier.store->RemoveUnits(3, 9);
    EXPECT_EQ(carrier.store->CountOf(3), 0);
    EXPECT_EQ(carrier.store->GetFirst(3), nullptr);
    EXPECT_EQ(other->count, 4);
    EXPECT_EQ(RaisedName([&] { brenic::New<ItemStore>()->Init(nullptr); }), "System.NullReferenceException");
}

TEST(ItemStore, UseFirstHandsTheFirstStackToItsOwner)
{
    Carrier carrier;
    EXPECT_FALSE(carrier.store->UseFirst(3, 1)) << "nothing of the kind";
    Ref<Marrowtide::ConsumableItem> medkit = carrier.scene.Stack<Marrowtide::ConsumableItem>("Medkit", 1);
    medkit->potency = 5;
    carrier.owner->maxHealth = 10;
    carrier.owner->damage = 5;
    Ref<StackItem> rounds = carrier.Rounds("Rounds", 2);
    rounds->OnOwnerChanged(carrier.owner);
    EXPECT_TRUE(carrier.store->UseFirst(3, 1)) << "a plain item's use";
    // The store still lists the destroyed stack, so UseFirst has to check that it is alive before
    // using it.
    PE::Object::DestroyImmediate(rounds->get_gameObject());
    EXPECT_FALSE(carrier.store->UseFirst(3, 1)) << "a destroyed stack";
    EXPECT_FLOAT_EQ(carrier.owner->damage, 5.0f);
    // Uses up 0 pieces, so the count of 1 remains and the answer is true, while the full potency
    // of 5 still heals.
    EXPECT_TRUE(medkit->Use(carrier.owner, 0)) << "without floating text nothing is shown";
    EXPECT_FLOAT_EQ(carrier.owner->damage, 0.0f);
}

TEST(WearArmour, AbsorbsAShareUntilWornOut)
{
    Scene scene;
    Ref<Marrowtide::WearArmour> vest = scene.Object("Vest")->AddComponent<Marrowtide::WearArmour>();
    // The preview gives the same 5 as the real hit below but leaves the wear at 0.
    EXPECT_FLOAT_EQ(vest->PreviewDamage(10), 5.0f);
    EXPECT_FLOAT_EQ(vest->wear, 0.0f);
    // Returns the damage that still gets through, not the part absorbed. Half of 10 passes and the
    // other 5 is added to the wear.
    EXPECT_FLOAT_EQ(vest->AbsorbDamage(10), 5.0f);
    EXPECT_FLOAT_EQ(vest->wear, 5.0f);
    EXPECT_EQ(Utf8(vest->get_DurabilityText()), "45");
    EXPECT_EQ(Utf8(vest->get_Description()), "Vest: wear 5");

    // The last of it absorbs only what durability is left.
    vest->set_Wear(48);
    // Only 50 - 48 = 2 of durability is left, so 2 is absorbed and 8 passes. Once worn out, the
    // armour lets the whole 10 through.
    EXPECT_FLOAT_EQ(vest->AbsorbDamage(10), 8.0f);
    EXPECT_FLOAT_EQ(vest->wear, 50.0f);
    EXPECT_FLOAT_EQ(vest->AbsorbDamage(10), 10.0f);
    // The text does not fall below 1, even when the wear has reached the full 50.
    EXPECT_EQ(Utf8(vest->get_DurabilityText()), "1");
    vest->unitValue = 40;
    vest->set_Wear(10);
    // The value shrinks with the durability left: 40 * (50 - 10) / 50 = 32.
    EXPECT_EQ(vest->get_CurrentValue(), 32);
    // The preview divides by the share squared: it lets the armour hold out longer.
    vest->set_Wear(48);
    // At the same wear AbsorbDamage let 8 through. Here 2 / 0.25 = 8 of the 10 points are covered,
    // half of those, 4, is absorbed, and 6 remains.
    EXPECT_FLOAT_EQ(vest->PreviewDamage(10), 6.0f);
}
} // namespace GameItemTests

using GameItemTests::ChangeLog;
using GameItemTests::RecordingFlow;
PLIMO_DESCRIBE(ChangeLog, kGameUnitTestImage, "GameItemTests", "ChangeLog")
{
    // Without this entry the lookup by name in Carrier would have no method to find.
    d.Method("OnChanged", &ChangeLog::OnChanged);
}
PLIMO_DESCRIBE(RecordingFlow, kGameUnitTestImage, "GameItemTests", "RecordingFlow")
{
    d.Field("dropped", &RecordingFlow::dropped);
}
