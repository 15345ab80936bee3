/*
 * Checks a set, a map, an ordered map and a sorted vector that use Hash128 keys. The set and the
 * map accept entries in any order and bring them into order when read, and their content hash then
 * depends on the keys alone. The sorted vector keeps its order on each insert and refuses
 * duplicates at once. Test keys are built by setting a few bytes by index.
 */
#include "Runtime/GI/Enlighten/SortedHash128.h"

#include <gtest/gtest.h>

#include <vector>

// The identifier containers: lazy sorting and duplicate removal, the content hash of the keys, and the
// one identifier order (two unsigned little-endian words, first word first).

namespace
{
// Tests count on the bytes not listed being zero. Index 7 is the top byte of the first word and
// index 15 that of the second.
Hash128 Id(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    Hash128 id;
    for (const auto& [at, value] : bytes)
        id.bytes[at] = value;
    return id;
}

// The set is taken by non-const reference because reading it may sort it and drop duplicates.
std::vector<Hash128> Keys(SortedHash128Set& set)
{
    std::vector<Hash128> keys;
    for (const Hash128& key : set)
        keys.push_back(key);
    return keys;
}

TEST(SortedHash128Set, OrdersByTwoUnsignedLittleEndianWords)
{
    const Hash128 a = Id({{7, 0x7f}});
    // Differs from a only in the top bit of the first word: a signed comparison would put b before
    // a.
    const Hash128 b = Id({{7, 0x80}});
    const Hash128 c = Id({{0, 0x01}, {7, 0x80}});
    const Hash128 lowSecondWord = Id({{15, 0x01}});
    const Hash128 highSecondWord = Id({{8, 0xff}, {15, 0x02}});
    // The first word alone decides when it differs, whatever the second holds.
    const Hash128 firstWordWins = Id({{0, 0x01}, {8, 0xff}, {15, 0xff}});
    struct Case
    {
        Hash128 less;
        Hash128 greater;
    };
    // Each pair starts where the one before it ends, so together they fix the whole order. In the
    // last pair a byte-by-byte comparison would fail: byte 0 is larger in firstWordWins, yet as a
    // number its first word is 1, far below that of a.
    const Case cases[] = {{a, b}, {b, c}, {lowSecondWord, highSecondWord}, {highSecondWord, firstWordWins}, {firstWordWins, a}};
    for (const Case& test : cases)
    {
        EXPECT_TRUE(Hash128Less(test.less, test.greater));
        EXPECT_FALSE(Hash128Less(test.greater, test.less));
    }
    SortedHash128Set set;
    for (const Hash128& id : {c, a, firstWordWins, highSecondWord, b, lowSecondWord})
        set.Add(id);
    EXPECT_EQ((std::vector<Hash128>{lowSecondWord, highSecondWord, firstWordWins, a, b, c}), Keys(set));
}

TEST(SortedHash128Set, DuplicatesAreDroppedOnTheNextRead)
{
    SortedHash128Set set;
    const Hash128 one = Id({{0, 1}});
    const Hash128 two = Id({{0, 2}});
    set.Add(two);
    set.Add(one);
    set.Add(two);
    set.Add(one);
    EXPECT_EQ((std::vector<Hash128>{one, two}), Keys(set));
    // Four adds of two distinct keys leave two.
    EXPECT_EQ(2u, set.size());
    EXPECT_TRUE(set.Contains(two));
    EXPECT_FALSE(set.Contains(Id({{0, 3}})));
}

TEST(SortedHash128Set, EqualContentsHashEquallyInAnyOrder)
{
    const Hash128 ids[] = {Id({{0, 1}}), Id({{3, 9}}), Id({{12, 200}})};
    SortedHash128Set forward;
    SortedHash128Set backward;
    forward.Assign(ids, 3);
    for (int i = 2; i >= 0; --i)
        backward.Add(ids[i]);
    // A repeated key must not affect the hash, so duplicates have to be gone before it is
    // computed.
    backward.Add(ids[1]);
    EXPECT_TRUE(forward.Equals(backward));
    EXPECT_TRUE(forward.GetContentHash().IsValid());

    // A change makes the stored hash stale.
    const Hash128 before = backward.GetContentHash();
    backward.Erase(ids[0]);
    EXPECT_NE(before, backward.GetContentHash());
    EXPECT_FALSE(forward.Equals(backward));
}

TEST(SortedHash128Set, ErasingTheOnlyElementLeavesTheEmptyHash)
{
    SortedHash128Set set;
    // An empty set has an invalid hash, and it must return to that once its last key is erased.
    EXPECT_FALSE(set.GetContentHash().IsValid());
    const Hash128 only = Id({{5, 5}});
    set.Add(only);
    EXPECT_TRUE(set.GetContentHash().IsValid());
    EXPECT_TRUE(set.Erase(only));
    EXPECT_FALSE(set.Erase(only));
    EXPECT_EQ(0u, set.size());
    EXPECT_FALSE(set.GetContentHash().IsValid());
}

// Erasing moves the last element into the gap: the next read restores the order.
TEST(SortedHash128Set, EraseKeepsTheOrderOfTheRest)
{
    SortedHash128Set set;
    std::vector<Hash128> ids;
    for (uint8_t i = 1; i <= 5; ++i)
        ids.push_back(Id({{0, i}}));
    set.Assign(ids.data(), ids.size());
    // The last key, 5, moves into the slot of 2, giving 1, 5, 3, 4; reading sorts this to 1, 3, 4,
    // 5.
    set.Erase(ids[1]);
    EXPECT_EQ((std::vector<Hash128>{ids[0], ids[2], ids[3], ids[4]}), Keys(set));
}

TEST(SortedHash128Map, HashesKeysOnlyAndFindsByKey)
{
    SortedHash128Map<int32_t> map;
    SortedHash128Map<int32_t> other;
    SortedHash128Set keys;
    for (uint8_t i : {3, 1, 2})
    {
        // Add returns the entry before its key is set, so sorting has to wait for a later read.
        auto& entry = map.Add();
        entry.key = Id({{0, i}});
        entry.value = i * 10;
        auto& otherEntry = other.Add();
        otherEntry.key = Id({{0, i}});
        otherEntry.value = -i;
        keys.Add(Id({{0, i}}));
    }
    EXPECT_EQ(map.GetContentHash(), other.GetContentHash()) << "values are not hashed";
    // A map and a set with the same keys share one hash.
    EXPECT_EQ(map.GetContentHash(), keys.GetContentHash());
    ASSERT_NE(map.end(), map.Find(Id({{0, 2}})));
    EXPECT_EQ(20, map.Find(Id({{0, 2}}))->value);
    EXPECT_EQ(map.end(), map.Find(Id({{0, 4}})));
}

TEST(Hash128OrderedMap, EmplaceIfAbsentLeavesAPresentValueAlone)
{
    Hash128OrderedMap<int64_t> map;
    const Hash128 key = Id({{0, 1}});
    auto [first, inserted] = EmplaceIfAbsent(map, key);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(0, first->second) << "a new value is zero";
    // Written through the returned iterator, so the second call must find 42 and not reset it to
    // zero.
    first->second = 42;
    auto [again, insertedAgain] = EmplaceIfAbsent(map, key);
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(42, again->second);
}

TEST(Hash128SortedVector, InsertKeepsOrderAndRefusesDuplicates)
{
    Hash128SortedVector vector;
    const Hash128 a = Id({{7, 0x7f}});
    const Hash128 b = Id({{7, 0x80}});
    EXPECT_TRUE(vector.Insert(b));
    // The smaller key comes second and has to be placed in front of b.
    EXPECT_TRUE(vector.Insert(a));
    EXPECT_FALSE(vector.Insert(b));
    ASSERT_EQ(2u, vector.Keys().size());
    EXPECT_EQ(a, vector.Keys()[0]);
    EXPECT_EQ(b, vector.Keys()[1]);
}
} // namespace
