/*
 * Checks the opening bits of a maze tile, the static bit helpers, the pools that deal out prefabs
 * in turn, and the tile that fills its slots from them. The cases build their objects through a
 * small scene struct whose destructor takes them down again. Pools are made with an explicit start
 * index, or with -1 to let the first draw pick one. A tile under test is kept switched off while
 * its slots and pools are set, because waking it runs the filling.
 */
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/Maze/MazeTile.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// Tile openings, the bit helpers, pools handing out their items in turn and a tile filling its slots.

using brenic::Ref;
using Marrowtide::MarkerSpawner;
using Marrowtide::MazeTile;
using Marrowtide::TileOpenings;
using Marrowtide::TilePool;
namespace PE = PlimoEngine;

namespace GameMazeTileTests
{
// Objects made for one case, destroyed with it.
struct TileScene
{
    brenic::HeldRefs<PE::GameObject> made;

    ~TileScene()
    {
        // Destroying a parent takes its children along, so a slot parented to an earlier tile is
        // already gone when the loop gets to it. The check skips such entries.
        for (Ref<PE::GameObject> object : made)
            if (PE::Object::op_Implicit(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, PE::Vector3 at = PE::Vector3::New(0, 0, 0))
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // The index goes in unchanged. With 0 or more, the first NextItem returns that item; with -1,
    // the pool draws its own start on the first call.
    Ref<TilePool> Pool(int32_t key, std::initializer_list<Ref<PE::GameObject>> items, int32_t nextIndex)
    {
        Ref<TilePool> pool = brenic::New<TilePool>();
        pool->key = key;
        pool->items = brenic::NewArrayOf<Ref<PE::GameObject>>(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (Ref<PE::GameObject> item : items)
            (*pool->items)[i++] = item;
        pool->nextIndex = nextIndex;
        return pool;
    }
};

std::string NameOf(Ref<PE::Object> object)
{
    return brenic::Strings::ToUtf8(object->get_name()).c_str();
}

TEST(TileOpenings, EachPropertySetsAndClearsItsOwnBitAlone)
{
    struct Case
    {
        // The pointers to members let one loop run the same steps over eight pairs of accessors.
        // The value is the mask of the single bit that the pair owns.
        const char* name;
        bool (TileOpenings::*get)() const;
        void (TileOpenings::*set)(bool);
        int32_t value;
    };
    for (const Case& c : {Case{"North", &TileOpenings::get_North, &TileOpenings::set_North, 2},
                          Case{"South", &TileOpenings::get_South, &TileOpenings::set_South, 8},
                          Case{"West", &TileOpenings::get_West, &TileOpenings::set_West, 16},
                          Case{"East", &TileOpenings::get_East, &TileOpenings::set_East, 4},
                          Case{"Bit5", &TileOpenings::get_Bit5, &TileOpenings::set_Bit5, 32},
                          Case{"Bit6", &TileOpenings::get_Bit6, &TileOpenings::set_Bit6, 64},
                          Case{"Bit8", &TileOpenings::get_Bit8, &TileOpenings::set_Bit8, 256},
                          Case{"Bit7", &TileOpenings::get_Bit7, &TileOpenings::set_Bit7, 128}})
    {
        // Starting from 0, the whole word must equal the one mask afterwards, so a setter that
        // touched a second bit would show up here.
        TileOpenings fresh{};
        (fresh.*c.set)(true);
        EXPECT_EQ(fresh.bits, c.value) << c.name;
        EXPECT_TRUE((fresh.*c.get)()) << c.name;
        // Among every other bit, bit 0 and the sign included.
        TileOpenings full{};
        // -1 has all 32 bits set. Clearing North, mask 2, must leave ~2, which is -3, and setting
        // it again must return to -1.
        full.bits = -1;
        (full.*c.set)(false);
        EXPECT_EQ(full.bits, ~c.value) << c.name;
        EXPECT_FALSE((full.*c.get)()) << c.name;
        (full.*c.set)(true);
        EXPECT_EQ(full.bits, -1) << c.name;
    }
}

TEST(MazeTile, BitHelpersTakeTheBitModulo32AndTheSignBitNeverTests)
{
    struct Case
    {
        // Each row gives the results of setting and of clearing the bit in the same mask. Mask 5
        // with bit 2 stays 5 when set, becomes 1 when cleared and tests true. Bit 33 acts as bit
        // 1, since 33 modulo 32 is 1, so setting it in 0 gives 2. Bit 31 can be set and cleared
        // like the others, yet HasBit returns false for it even in INT_MIN.
        int32_t mask, bit, set, cleared;
        bool has;
    };
    for (const Case& c :
         {Case{0, 0, 1, 0, false}, Case{1, 0, 1, 0, true}, Case{0, 33, 2, 0, false}, Case{2, 33, 2, 0, true},
          Case{5, 2, 5, 1, true}, Case{INT_MIN, 31, INT_MIN, 0, false}, Case{-1, 31, -1, INT_MAX, false},
          Case{0, 31, INT_MIN, 0, false}})
    {
        EXPECT_EQ(MazeTile::SetBit(c.mask, c.bit), c.set) << c.mask << " bit " << c.bit;
        EXPECT_EQ(MazeTile::ClearBit(c.mask, c.bit), c.cleared) << c.mask << " bit " << c.bit;
        EXPECT_EQ(MazeTile::HasBit(c.mask, c.bit), c.has) << c.mask << " bit " << c.bit;
    }
}

TEST(TilePool, HandsOutItemsInTurnFromItsFirstDrawAndRaisesWhenEmpty)
{
    TileScene scene;
    Ref<PE::GameObject> a = scene.Object("A"), b = scene.Object("B"), c = scene.Object("C");
    // A start index of 2 gives C first; the index then wraps round to A.
    Ref<TilePool> three = scene.Pool(0, {a, b, c}, 2);
    for (Ref<PE::GameObject> expected : {c, a, b, c, a})
        EXPECT_EQ(three->NextItem(), expected);

    // A fresh pool draws its start: the next items follow it in turn whatever it was.
    GetGlobalRandom().Seed(11);
    Ref<TilePool> drawn = scene.Pool(0, {a, b, c}, -1);
    Ref<PE::GameObject> first = drawn->NextItem();
    // The stored index is one past the item just given and is not wrapped back yet. A start of 2
    // leaves 3 here; if it were wrapped on storing, it would leave 0 and this would come out as
    // -1.
    const int32_t start = drawn->nextIndex - 1;
    ASSERT_GE(start, 0);
    ASSERT_LT(start, 3);
    EXPECT_EQ(first, (*drawn->items)[start]);
    EXPECT_EQ(drawn->NextItem(), (*drawn->items)[(start + 1) % 3]);

    // With one item each step wraps back to it, whatever the draw gave.
    Ref<TilePool> one = scene.Pool(1, {b}, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(one->NextItem(), b);

    // An empty array and a null array fail differently: the first raises an index error and leaves
    // the index at -1, the second raises a null reference.
    Ref<TilePool> empty = scene.Pool(0, {}, -1);
    EXPECT_EQ(RaisedName([&] { empty->NextItem(); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(empty->nextIndex, -1) << "nothing drawn for an empty pool";
    Ref<TilePool> missing = brenic::New<TilePool>();
    EXPECT_EQ(missing->nextIndex, -1);
    EXPECT_EQ(RaisedName([&] { missing->NextItem(); }), "System.NullReferenceException");
}

TEST(MazeTile, PopulateFillsSlotsFromTheFirstPoolOfTheirKeyAndLeavesUnknownKeysEmpty)
{
    TileScene scene;
    Ref<PE::GameObject> rock = scene.Object("Rock"), bush = scene.Object("Bush"), wolf = scene.Object("Wolf");
    // Switched off until its fields are set: the tile fills its slots when it wakes.
    Ref<PE::GameObject> object = scene.Object("Tile", PE::Vector3::New(10, 0, 20));
    object->SetActive(false);
    Ref<MazeTile> tile = object->AddComponent<MazeTile>();
    // The kind of a slot is the key it looks for among the pools, so slot 1 asks for a pool that
    // does not exist.
    const int32_t kinds[] = {0, 1, 0, 0};
    tile->spawnSlots = brenic::NewArrayOf<Ref<MarkerSpawner>>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The slots stand one unit apart and are turned by 90 degrees, so an item spawned at the
        // wrong slot, or without the slot's rotation, fails the checks below.
        Ref<PE::GameObject> slotObject =
            scene.Object("Slot", PE::Vector3::New(10.0f + static_cast<float>(i), 0, 20));
        slotObject->get_transform()->set_rotation(PE::Quaternion::Euler(0, 90, 0));
        slotObject->get_transform()->set_parent(object->get_transform());
        (*tile->spawnSlots)[i] = slotObject->AddComponent<MarkerSpawner>();
        (*tile->spawnSlots)[i]->kind = kinds[i];
    }
    // Key 1 has no pool; the second pool of key 0 is never asked.
    tile->pools = brenic::NewArrayOf<Ref<TilePool>>(3);
    (*tile->pools)[0] = scene.Pool(2, {wolf}, 0);
    (*tile->pools)[1] = scene.Pool(0, {rock, bush}, 1);
    (*tile->pools)[2] = scene.Pool(0, {wolf}, 0);
    // The search runs in array order and stops at the first match: key 0 gives the pool at index
    // 1, not the one at index 2.
    EXPECT_EQ(tile->FindPool(0), (*tile->pools)[1]);
    EXPECT_FALSE(tile->FindPool(1));
    object->SetActive(true);

    // The pool of key 0 starts at index 1, so slot 0 gets Bush. Slot 1 finds no pool and uses up
    // no turn, slot 2 wraps round to Rock and slot 3 gets Bush again.
    const char* expected[] = {"Bush", nullptr, "Rock", "Bush"};
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<PE::Transform> slot = (*tile->spawnSlots)[i]->get_transform();
        if (!expected[i])
        {
            EXPECT_EQ(slot->get_childCount(), 0) << "slot " << i;
            continue;
        }
        ASSERT_EQ(slot->get_childCount(), 1) << "slot " << i;
        Ref<PE::Transform> spawned = slot->GetChild(0);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and a suffix on the copy's name does no harm.
        EXPECT_EQ(NameOf(spawned->get_gameObject()).rfind(expected[i], 0), 0u)
            << NameOf(spawned->get_gameObject());
        const PE::Vector3 at = spawned->get_position();
        EXPECT_NEAR(at.x, 10.0f + static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(at.z, 20.0f, 1e-4f);
        EXPECT_NEAR(spawned->get_rotation().y, slot->get_rotation().y, 1e-4f);
    }
    // The tile stands unrotated at x = 10, so local x = 1 becomes 11.
    EXPECT_EQ(tile->TransformPoint(PE::Vector3::New(1, 2, 3)).x, 11.0f);

    tile->spawnSlots = nullptr;
    EXPECT_EQ(RaisedName([&] { tile->Populate(); }), "System.NullReferenceException");
}

TEST(MazeTile, CreateClearsTheCopysOpeningsAndParentsItWithItsWorldPoseKept)
{
    TileScene scene;
    Ref<PE::GameObject> prefabObject = scene.Object("Corner");
    prefabObject->SetActive(false);
    Ref<MazeTile> prefab = prefabObject->AddComponent<MazeTile>();
    // 0x1FE is bits 1 to 8, which are the eight openings together.
    prefab->openings.bits = 0x1FE;
    // The arrays are empty rather than null because Populate raises on a null slot array.
    prefab->spawnSlots = brenic::NewArrayOf<Ref<MarkerSpawner>>(0);
    prefab->pools = brenic::NewArrayOf<Ref<TilePool>>(0);
    Ref<PE::GameObject> parent = scene.Object("Level", PE::Vector3::New(5, 1, 5));

    // The parent stands at (5, 1, 5). A position wrongly taken as local to it would end at (32.5,
    // 1, 88.5) and fail the checks below.
    Ref<MazeTile> tile = MazeTile::Create(prefab, parent->get_transform(), PE::Vector3::New(27.5f, 0, 83.5f),
                                          PE::Quaternion::Euler(0, 180, 0));
    scene.made.push_back(tile->get_gameObject());
    EXPECT_NE(tile, prefab);
    EXPECT_EQ(tile->openings.bits, 0);
    EXPECT_EQ(prefab->openings.bits, 0x1FE) << "the prefab keeps its code";
    EXPECT_EQ(tile->get_Parent(), parent->get_transform());
    const PE::Vector3 at = tile->get_Position();
    EXPECT_NEAR(at.x, 27.5f, 1e-4f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 83.5f, 1e-4f);
}

TEST(MazeTile, RefreshPoolNamesNamesEachPoolAfterItsKey)
{
    TileScene scene;
    Ref<PE::GameObject> object = scene.Object("Tile");
    object->SetActive(false);
    Ref<MazeTile> tile = object->AddComponent<MazeTile>();
    // The pools hold no items, since naming needs the key alone. Keys 1 and 0 have words of their
    // own, and key 7 falls back to its digits.
    tile->pools = brenic::NewArrayOf<Ref<TilePool>>(3);
    (*tile->pools)[0] = scene.Pool(1, {}, -1);
    (*tile->pools)[1] = scene.Pool(0, {}, -1);
    (*tile->pools)[2] = scene.Pool(7, {}, -1);
    tile->RefreshPoolNames();
    EXPECT_EQ(brenic::Strings::ToUtf8((*tile->pools)[0]->name), "Occupant");
    EXPECT_EQ(brenic::Strings::ToUtf8((*tile->pools)[1]->name), "Decor");
    EXPECT_EQ(brenic::Strings::ToUtf8((*tile->pools)[2]->name), "7");
}
} // namespace GameMazeTileTests
