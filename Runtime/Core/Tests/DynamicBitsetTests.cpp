/*
 * Checks that dynamic_bitset shows clear bits whenever it grows, and that its label, capacity and
 * release of storage hold up.
 */
#include "Runtime/Core/Containers/DynamicBitset.h"

#include <gtest/gtest.h>

TEST(DynamicBitset, GrowingExposesClearBitsEvenAfterShrinkingASetWord)
{
    dynamic_bitset bits(kMemDynamicArray);
    EXPECT_TRUE(bits.empty());
    ASSERT_TRUE(bits.resize(40));
    // 40 bits fill one 32-bit word and 8 bits of a second.
    EXPECT_EQ(bits.word_count(), 2u);
    for (size_t i = 0; i < 40; ++i)
        bits.set(i);
    EXPECT_EQ(bits.count(), 40u);

    // Bits 33..39 lie in the kept second word: shrinking must clear them or growing brings them back.
    ASSERT_TRUE(bits.resize(33));
    ASSERT_TRUE(bits.resize(70));
    // Bits 0 to 32 survive; growing to 70 also adds a third word, which must start clear.
    EXPECT_EQ(bits.count(), 33u);
    for (size_t i = 33; i < 70; ++i)
        EXPECT_FALSE(bits.test(i)) << i;

    bits.reset(5);
    EXPECT_FALSE(bits.test(5));
    EXPECT_TRUE(bits.test(6));
    bits.reset_all();
    EXPECT_EQ(bits.count(), 0u);
    EXPECT_EQ(bits.size(), 70u);
}

TEST(DynamicBitset, KeepsItsLabelAndReleasesStorage)
{
    dynamic_bitset bits(kMemParticles);
    EXPECT_EQ(bits.get_memory_label(), kMemParticles);
    ASSERT_TRUE(bits.reserve(100));
    // Storage comes in whole words, so 100 bits need at least 128.
    EXPECT_GE(bits.capacity(), 100u);
    EXPECT_EQ(bits.size(), 0u);
    ASSERT_TRUE(bits.resize(64));
    bits.set(63);
    EXPECT_TRUE(bits.test(63));
    bits.free();
    EXPECT_EQ(bits.size(), 0u);
    EXPECT_EQ(bits.capacity(), 0u);
}
