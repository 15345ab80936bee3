#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Hash/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace
{
// The shape of the sprite render-data key: a GUID and a signed 64-bit value, 24 bytes.
struct RenderDataKey
{
    uint32_t guid[4];
    int64_t value;

    bool operator==(const RenderDataKey& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }
};
static_assert(sizeof(RenderDataKey) == 24);

RenderDataKey MakeKey(uint32_t seed, int64_t value)
{
    return RenderDataKey{{seed, seed * 7 + 1, seed * 13 + 2, seed ^ 0x5a5a5a5au}, value};
}
} // namespace

TEST(HashFunctions, SpookyFunctorFoldsTheKeyHashToThirtyTwoBits)
{
    // The key bytes are (i * 37 + 11) & 0xff; their Hash128 with seeds 0 is 0x6f4dc0cb763940bf,
    // 0x000be8c033f173e6 (npm "spookyhash" 2.0.0), whose four words XOR to 0x2a8e1b52.
    RenderDataKey key;
    uint8_t bytes[24];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    std::memcpy(&key, bytes, sizeof(key));
    EXPECT_EQ(SpookyHash32Functor<RenderDataKey>()(key), 0x2a8e1b52u);
}

TEST(HashFunctions, IntegerFunctorSpreadsSequentialIdsOverMaskedBuckets)
{
    // Instance IDs step by 2; an identity hash would leave every odd bucket of the table unused.
    const size_t buckets = 1024;
    std::vector<int> used(buckets, 0);
    for (int id = -12; id > -12 - 2 * 512; id -= 2)
        used[IntegerHashFunctor()(id) & (buckets - 1)]++;
    int odd = 0;
    for (size_t b = 1; b < buckets; b += 2)
        odd += used[b];
    EXPECT_GT(odd, 200);
    EXPECT_LT(odd, 312);
}

TEST(DenseHashMap, InstanceIdMapAgreesWithAnOrderedModel)
{
    // Keys -1 and -2 are the empty and deleted markers, so they are never stored.
    dense_hash_map<int, intptr_t> map(-1, -2);
    std::map<int, intptr_t> model;

    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(-4000, 4000);
    for (int step = 0; step < 20000; ++step)
    {
        int key = pick(random);
        if (key == -1 || key == -2)
            continue;
        switch (step % 3)
        {
        case 0:
        case 1:
            map[key] = step;
            model[key] = step;
            break;
        case 2:
            EXPECT_EQ(map.erase(key), model.erase(key));
            break;
        }
    }
    ASSERT_EQ(map.size(), model.size());
    for (const auto& [key, value] : model)
    {
        auto found = map.find(key);
        ASSERT_NE(found, map.end()) << key;
        EXPECT_EQ(found->second, value);
    }
    size_t walked = 0;
    for (const auto& entry : map)
    {
        EXPECT_EQ(model.at(entry.first), entry.second);
        ++walked;
    }
    EXPECT_EQ(walked, model.size());
    EXPECT_EQ(map.find(-3), map.end());
    EXPECT_EQ(map.bucket_count() & (map.bucket_count() - 1), 0u);
}

TEST(DenseHashMap, BytesKeyedMapFindsAndErases)
{
    // An all-zero GUID names nothing and the all-ones key cannot be produced by the engine.
    RenderDataKey empty = {};
    RenderDataKey deleted;
    std::memset(&deleted, 0xff, sizeof(deleted));
    dense_hash_map<RenderDataKey, int, SpookyHash32Functor<RenderDataKey>> map(empty, deleted);

    for (uint32_t i = 1; i <= 500; ++i)
        map[MakeKey(i, int64_t(i) << 33)] = int(i);
    for (uint32_t i = 1; i <= 500; i += 2)
        EXPECT_EQ(map.erase(MakeKey(i, int64_t(i) << 33)), 1u);
    EXPECT_EQ(map.size(), 250u);
    for (uint32_t i = 1; i <= 500; ++i)
    {
        auto found = map.find(MakeKey(i, int64_t(i) << 33));
        if (i % 2 == 1)
        {
            EXPECT_EQ(found, map.end()) << i;
        }
        else
        {
            ASSERT_NE(found, map.end()) << i;
            EXPECT_EQ(found->second, int(i));
        }
    }
    // Same GUID, other value: a different key.
    EXPECT_EQ(map.find(MakeKey(2, 1)), map.end());
}

TEST(StlAllocator, ServesStandardContainersUnderItsLabel)
{
    typedef stl_allocator<std::pair<const int, double>, kMemTest, 32> Allocator;
    std::map<int, double, std::less<int>, Allocator> map;
    for (int i = 0; i < 100; ++i)
        map[i] = i * 0.5;
    EXPECT_EQ(map.size(), 100u);
    EXPECT_EQ(map.at(42), 21.0);

    std::vector<uint8_t, stl_allocator<uint8_t, kMemTest, 32>> bytes(100, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % 32, 0u);
    static_assert(Allocator::rebind<uint8_t>::other::kLabel == kMemTest);
    static_assert(Allocator::rebind<uint8_t>::other::kAlignment == 32);
}
