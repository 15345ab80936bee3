/*
 * Runs tables of allocations and releases on a 16-byte staging ring and compares each returned
 * offset, then the final read and write positions and wrapped count. A second test checks how a
 * requested size becomes a capacity.
 */
#include "Runtime/Textures/Upload/UploadRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// 'A' allocates n and expects the given offset (-1: the allocation fails); 'R' releases n.
struct RingOp
{
    char kind;
    uint32_t n;
    // Not looked at for 'R'.
    int offset;
};

struct RingCase
{
    const char* name;
    std::vector<RingOp> ops;
    // Expected state after the last operation. Equal read and write positions alone don't tell
    // empty from full: 7, 7 with wrapped 0 is empty, 4, 4 with wrapped 1 is full.
    uint32_t read, write, wrapped;
};

TEST(UploadRingBuffer, AllocatesAndReleasesInOrder)
{
    // "The reader follows the wrap", traced: after 8 + 4 bytes and a release of 8, the tail has 4
    // bytes left, so 7 go to offset 0. Releasing 4 moves the reader to 12; releasing 7 skips the
    // unused tail and ends at 7 with wrapped back at 0.
    const RingCase cases[] = {
        {"exact capacity while empty", {{'A', 16, 0}, {'A', 1, -1}}, 0, 16, 0},
        {"exact capacity once drained wraps to the start",
         {{'A', 8, 0}, {'R', 8, 0}, {'A', 16, 0}},
         8,
         16,
         1},
        {"exact capacity while in use", {{'A', 4, 0}, {'A', 16, -1}}, 0, 4, 0},
        {"tail first", {{'A', 8, 0}, {'R', 8, 0}, {'A', 8, 8}}, 8, 16, 0},
        {"wrap when the tail is short", {{'A', 8, 0}, {'A', 4, 8}, {'R', 8, 0}, {'A', 7, 0}}, 8, 7, 1},
        {"one byte stays free while wrapped",
         {{'A', 8, 0}, {'A', 4, 8}, {'R', 8, 0}, {'A', 7, 0}, {'A', 1, -1}},
         8,
         7,
         1},
        {"wrapped space ends before the reader",
         {{'A', 8, 0}, {'A', 4, 8}, {'R', 8, 0}, {'A', 5, 0}, {'A', 2, 5}, {'A', 1, -1}},
         8,
         7,
         1},
        {"head too small keeps the tail", {{'A', 12, 0}, {'R', 2, 0}, {'A', 4, 12}, {'A', 1, 0}}, 2, 1, 1},
        {"the reader follows the wrap",
         {{'A', 8, 0}, {'A', 4, 8}, {'R', 8, 0}, {'A', 7, 0}, {'R', 4, 0}, {'R', 7, 0}},
         7,
         7,
         0},
        {"release past what is used stops at the writer", {{'A', 4, 0}, {'R', 9, 0}}, 4, 4, 0},
        {"full buffer refuses until released",
         {{'A', 16, 0}, {'A', 4, -1}, {'R', 4, 0}, {'A', 4, 0}},
         4,
         4,
         1},
    };
    for (const RingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new ring for each case, so offsets count from 0.
        UploadRingBuffer* ring = UploadRingBuffer::Create(16);
        ASSERT_EQ(16u, ring->GetCapacity());
        for (const RingOp& op : c.ops)
        {
            if (op.kind == 'R')
            {
                ring->Release(op.n);
                continue;
            }
            uint8_t* p = ring->Allocate(op.n);
            if (op.offset < 0)
                EXPECT_EQ(nullptr, p);
            else
                EXPECT_EQ(ring->GetData() + op.offset, p);
        }
        EXPECT_EQ(c.read, ring->GetReadPosition());
        EXPECT_EQ(c.write, ring->GetWritePosition());
        EXPECT_EQ(c.wrapped, ring->GetWrappedCount());
        UploadRingBuffer::Destroy(ring);
    }
}

TEST(UploadRingBuffer, CapacityIsThePowerOfTwoAboveTheSize)
{
    // Pairs of requested size and capacity: a power of two is kept, one byte more doubles it.
    const uint32_t sizes[][2] = {{1, 1}, {3, 4}, {1u << 20, 1u << 20}, {(1u << 20) + 1, 1u << 21}};
    for (const auto& size : sizes)
    {
        UploadRingBuffer* ring = UploadRingBuffer::Create(size[0]);
        EXPECT_EQ(size[1], ring->GetCapacity());
        // Even a one-byte ring starts on a 16-byte boundary.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ring->GetData()) % 16);
        UploadRingBuffer::Destroy(ring);
    }
}
} // namespace
