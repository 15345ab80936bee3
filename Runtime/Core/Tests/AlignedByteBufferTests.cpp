/*
 * Checks that copying an aligned buffer gives an independent block with the same capacity, size,
 * label and user word, and that assigning an empty buffer drops the block.
 */
#include "Runtime/Core/Containers/AlignedByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(AlignedByteBuffer, CopyOwnsTheFullCapacityAndTheUsedBytes)
{
    AlignedByteBuffer source(256, kMemTempAlloc);
    std::memset(source.data(), 0x5a, 256);
    for (int i = 0; i < 100; ++i)
        source.data()[i] = static_cast<uint8_t>(i);
    // Size and capacity differ on purpose in value, 100 against 256, so a copy that allocated only
    // the used bytes would fail.
    source.set_size(100);
    source.SetUserWord(0x1122334455667788ull);

    AlignedByteBuffer copy(source);
    ASSERT_NE(copy.data(), nullptr);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.data()) % AlignedByteBuffer::kAlignment, 0u);
    EXPECT_EQ(copy.capacity(), 256u);
    EXPECT_EQ(copy.size(), 100u);
    EXPECT_EQ(copy.label(), kMemTempAlloc);
    EXPECT_EQ(copy.GetUserWord(), 0x1122334455667788ull);
    EXPECT_EQ(std::memcmp(copy.data(), source.data(), 100), 0);
    // The whole capacity is the copy's own (the address sanitizer faults on a short block).
    std::memset(copy.data(), 0, copy.capacity());
    // The copy was just zeroed, so a surviving 99 shows that the two share no memory.
    EXPECT_EQ(source.data()[99], 99);

    AlignedByteBuffer assigned;
    assigned = copy;
    EXPECT_EQ(assigned.capacity(), 256u);
    assigned = AlignedByteBuffer();
    EXPECT_EQ(assigned.data(), nullptr);
    EXPECT_EQ(assigned.capacity(), 0u);
}
