/*
 * Exercises a pool allocator through its public calls: creation, aligned allocation, free,
 * reallocation in place or by moving, containment and integrity checking. The fixture builds a new
 * pool in its own one-megabyte region for each test and remembers the single free block the pool
 * starts with. Tests that end in ExpectPristine compare against that block, so a leaked block or a
 * missed merge shows up as a difference. Layout checks index the result of WalkBlocks by position,
 * which relies on the walk going in address order. Expected addresses count a 16-byte header
 * between neighbouring blocks.
 */
#include "Runtime/Core/Memory/Tlsf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace
{
// Here p is the payload address, the same one an allocation returns, and size counts payload bytes
// without the header. The next block's p is therefore p + size + 16.
struct WalkedBlock
{
    char* p;
    size_t size;
    bool used;
};

// The vector travels through Walk's user pointer, so the lambda captures nothing. The result is a
// snapshot: a later allocation or free does not change it, and a test has to walk again to see the
// new layout.
std::vector<WalkedBlock> WalkBlocks(tlsf::Control* control)
{
    std::vector<WalkedBlock> blocks;
    tlsf::Walk(
        control,
        [](void* p, size_t size, bool used, void* user) {
            static_cast<std::vector<WalkedBlock>*>(user)->push_back({static_cast<char*>(p), size, used});
        },
        &blocks);
    return blocks;
}

// A pool over its own page-aligned region, so alignment results do not depend on where malloc put it.
class TlsfPool : public testing::Test
{
protected:
    static constexpr size_t kRegionBytes = 1 << 20;

    void SetUp() override
    {
        // Memory from the aligned operator new has to go back through the aligned operator delete
        // with the same alignment, as TearDown does.
        m_Region = static_cast<char*>(::operator new(kRegionBytes, std::align_val_t(4096)));
        m_Control = tlsf::Create(m_Region, kRegionBytes);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // control.
        ASSERT_NE(m_Control, nullptr);
        const std::vector<WalkedBlock> blocks = WalkBlocks(m_Control);
        ASSERT_EQ(blocks.size(), 1u);
        m_InitialFree = blocks[0];
    }

    void TearDown() override
    {
        // The control structure lies inside the region, so the pool has to be destroyed before its
        // memory is released.
        tlsf::Destroy(m_Control);
        ::operator delete(m_Region, std::align_val_t(4096));
    }

    // The pool is back to the one free block it started with.
    void ExpectPristine()
    {
        EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
        const std::vector<WalkedBlock> blocks = WalkBlocks(m_Control);
        // Must be fatal, since blocks[0] is read next. It leaves only this helper, though; the
        // calling test carries on.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].p, m_InitialFree.p);
        EXPECT_EQ(blocks[0].size, m_InitialFree.size);
        EXPECT_FALSE(blocks[0].used);
    }

    // Takes the size first, while AllocateAligned takes the alignment first. Both are size_t, so
    // swapping them compiles without complaint.
    void* Allocate(size_t size, size_t alignment = 16)
    {
        return tlsf::AllocateAligned(m_Control, alignment, size);
    }

    char* m_Region = nullptr;
    tlsf::Control* m_Control = nullptr;
    WalkedBlock m_InitialFree{};
};

TEST_F(TlsfPool, ControlSitsAtRegionStartAndPoolFollowsIt)
{
    EXPECT_EQ(static_cast<void*>(m_Control), static_cast<void*>(m_Region));
    EXPECT_GT(m_InitialFree.p, m_Region);
    // Strictly less: the free block ends before the region does, so the pool keeps some bytes
    // behind it as well.
    EXPECT_LT(m_InitialFree.p + m_InitialFree.size, m_Region + kRegionBytes);
    // The control structure costs a few kilobytes, not a noticeable share of the pool.
    EXPECT_GT(m_InitialFree.size, kRegionBytes - 8192);
}

// Frees the same ten blocks front to back, back to front, and odd indices before even ones. In the
// last order the odd blocks have used neighbours when freed, and then block 2, for example, has to
// merge with free blocks on both sides.
TEST_F(TlsfPool, AllocationsFreedInAnyOrderLeaveOneFreeBlock)
{
    const size_t sizes[] = {1, 16, 17, 100, 512, 4000, 33000, 48, 1008, 200000};
    std::vector<void*> blocks;
    for (size_t size : sizes)
    {
        void* p = Allocate(size);
        ASSERT_NE(p, nullptr) << size;
        // Writes every requested byte, so a block smaller than its request would spill into the
        // next header and be open to detection by the integrity check below.
        std::memset(p, 0x5A, size);
        blocks.push_back(p);
    }
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));

    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 3, 5, 7, 9, 0, 2, 4, 6, 8}};
    for (const std::vector<size_t>& order : orders)
    {
        for (size_t i : order)
        {
            tlsf::Free(m_Control, blocks[i]);
            ASSERT_TRUE(tlsf::CheckIntegrity(m_Control));
        }
        ExpectPristine();
        // Refills the pool for the next order. After the last order this leaves ten live blocks,
        // which is why another round of frees follows the loop.
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = Allocate(sizes[i]);
    }
    for (void* p : blocks)
        tlsf::Free(m_Control, p);
    ExpectPristine();
}

TEST_F(TlsfPool, AlignedAllocationsLieOnTheirAlignment)
{
    const size_t alignments[] = {16, 32, 64, 256, 4096};
    const size_t sizes[] = {1, 24, 48, 1000, 5000};
    std::vector<void*> blocks;
    // Small blocks in between shift the free space so the gaps in front take every shape.
    for (int round = 0; round < 3; ++round)
        for (size_t alignment : alignments)
            for (size_t size : sizes)
            {
                void* p = Allocate(size, alignment);
                ASSERT_NE(p, nullptr) << alignment << " " << size;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment << " " << size;
                EXPECT_GE(tlsf::BlockSize(p), size);
                std::memset(p, 0xC3, size);
                blocks.push_back(p);
                // The spacers are 16, 32 and 48 bytes in rounds 0, 1 and 2, so the same alignment
                // and size start from a different offset each round.
                blocks.push_back(Allocate(16 * (round + 1)));
            }
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
    for (void* p : blocks)
        tlsf::Free(m_Control, p);
    ExpectPristine();
}

// The pooled heap rounds a request up to the alignment and then, above 32 bytes, to its size class.
size_t HeapRoundedSize(size_t size)
{
    // Adding 15 and clearing the low four bits gives the next multiple of 16: 33 becomes 48, and
    // 48 stays 48.
    size = (size + 15) & ~size_t(15);
    if (size > 32)
    {
        // The granule is the highest power of two in size divided by 32. For 5000, first rounded
        // to 5008, that power is 4096 and the granule 128, so the result is 5120. For 70000 it is
        // 65536 and 2048, giving 71680. A size of 16 would make the shift count 4 - 5 = -1, so
        // small sizes must not get here.
        const size_t granule = size_t(1) << (63 - __builtin_clzll(size) - 5);
        size = (size + granule - 1) & ~(granule - 1);
    }
    return size;
}

TEST_F(TlsfPool, ClassSizedRequestsGetExactlyThatSize)
{
    const struct
    {
        size_t request;
        size_t blockSize;
    } cases[] = {
        {33, 48}, {1000, 1008}, {5000, 5120}, {16, 16}, {1, 16}, {496, 496}, {513, 528}, {70000, 71680},
    };
    for (const auto& c : cases)
    {
        // Checks the helper against the literal table first, so a mistake in the rounding formula
        // is not mistaken for one in the allocator.
        const size_t rounded = HeapRoundedSize(c.request);
        ASSERT_EQ(rounded, c.blockSize) << c.request;
        // Also after freeing, from a recycled bigger block.
        for (int pass = 0; pass < 2; ++pass)
        {
            void* big = Allocate(rounded * 3);
            // The guard sits between the big block and the rest of the pool. Without it, freeing
            // big would merge it into the rest and leave no separate hole to recycle.
            void* guard = Allocate(16);
            tlsf::Free(m_Control, big);
            void* p = Allocate(rounded);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(tlsf::BlockSize(p), c.blockSize) << c.request;
            tlsf::Free(m_Control, p);
            tlsf::Free(m_Control, guard);
        }
    }
    ExpectPristine();
}

TEST_F(TlsfPool, ExhaustionGivesNullAndFreedRoomIsReused)
{
    // The region also holds the control structure, so a request for its full size can't fit.
    EXPECT_EQ(Allocate(kRegionBytes), nullptr);
    // Rounding SIZE_MAX up to a multiple of 16 would wrap to 0, so a careless implementation would
    // hand out a tiny block.
    EXPECT_EQ(Allocate(SIZE_MAX), nullptr);
    // This size survives rounding to 16, but adding the 4096 alignment to it would wrap around.
    EXPECT_EQ(Allocate(SIZE_MAX - 64, 4096), nullptr);
    // A valid power of two, so the request has to fail for lack of a suitable address and not for
    // the form of the alignment.
    EXPECT_EQ(Allocate(64, size_t(1) << 62), nullptr);
    EXPECT_EQ(Allocate(64, 48), nullptr) << "alignment must be a power of two";

    // The whole free block can be had in one piece.
    void* all = Allocate(m_InitialFree.size);
    ASSERT_EQ(all, m_InitialFree.p);
    EXPECT_EQ(Allocate(16), nullptr);
    tlsf::Free(m_Control, all);

    std::vector<void*> blocks;
    while (void* p = Allocate(1000))
        blocks.push_back(p);
    // Each 1000-byte request takes 1008 bytes plus a 16-byte header, 1024 in all. With at least
    // 1040384 bytes free at the start, about 1016 blocks fit.
    EXPECT_GT(blocks.size(), 1000u);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
    EXPECT_EQ(Allocate(1000), nullptr);

    // Both neighbours are in use, so the hole is exactly one block wide and the next equal request
    // has to land on the same address. The pointer in blocks is then live again, and the loop
    // below frees it once.
    tlsf::Free(m_Control, blocks[blocks.size() / 2]);
    void* again = Allocate(1000);
    EXPECT_EQ(again, blocks[blocks.size() / 2]);
    EXPECT_EQ(Allocate(1000), nullptr);
    for (void* p : blocks)
        tlsf::Free(m_Control, p);
    ExpectPristine();
}

TEST(Tlsf, CreateRejectsRegionsTooSmall)
{
    // Static storage outlives Destroy, so the control can still be read in the checks at the end.
    alignas(16) static char region[16384];
    // The size would be ample, so only the null region can be the reason for refusal.
    EXPECT_EQ(tlsf::Create(nullptr, 1 << 20), nullptr);
    EXPECT_EQ(tlsf::Create(region, 0), nullptr);
    EXPECT_EQ(tlsf::Create(region, 256), nullptr);

    // A small region still makes a working pool with a table sized for it.
    tlsf::Control* control = tlsf::Create(region, sizeof(region));
    ASSERT_NE(control, nullptr);
    const std::vector<WalkedBlock> blocks = WalkBlocks(control);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_GT(blocks[0].size, sizeof(region) - 2048);
    void* p = tlsf::AllocateAligned(control, 16, 1000);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(tlsf::CheckIntegrity(control));
    // The 1000-byte block is still allocated here. The calls that follow expect a destroyed
    // control to be refused by each of them instead of being used.
    tlsf::Destroy(control);
    EXPECT_FALSE(tlsf::CheckIntegrity(control));
    EXPECT_EQ(tlsf::AllocateAligned(control, 16, 16), nullptr);
    EXPECT_FALSE(tlsf::Contains(control, p));
}

TEST_F(TlsfPool, FreedNeighboursCoalesceInEveryOrder)
{
    // Must start sorted: next_permutation stops after the last ordering, so any other start would
    // skip some of the six.
    std::array<size_t, 3> order = {0, 1, 2};
    do
    {
        void* blocks[3] = {Allocate(64), Allocate(128), Allocate(256)};
        void* guard = Allocate(16); // keeps the three apart from the free rest of the pool
        for (size_t i : order)
        {
            tlsf::Free(m_Control, blocks[i]);
            ASSERT_TRUE(tlsf::CheckIntegrity(m_Control)) << order[0] << order[1] << order[2];
        }
        const std::vector<WalkedBlock> walked = WalkBlocks(m_Control);
        // Expects the merged block, the guard and the free rest, in that order. The merged block
        // is 64 + 16 + 128 + 16 + 256 = 480 bytes, since the two headers between the three blocks
        // become payload.
        ASSERT_EQ(walked.size(), 3u);
        EXPECT_FALSE(walked[0].used);
        EXPECT_EQ(walked[0].p, blocks[0]);
        EXPECT_EQ(walked[0].p + walked[0].size + 16, guard) << "one free block up to the guard";
        EXPECT_TRUE(walked[1].used);
        EXPECT_FALSE(walked[2].used);
        tlsf::Free(m_Control, guard);
        ExpectPristine();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(TlsfPool, FreeIgnoresNullForeignAndRepeatedPointers)
{
    int local = 0;
    void* p = Allocate(100);
    // While q is in use, p can't merge with the free rest, so p is still a block of its own when
    // it is freed the second time.
    void* q = Allocate(100);
    tlsf::Free(m_Control, nullptr);
    tlsf::Free(m_Control, &local);
    tlsf::Free(m_Control, p);
    tlsf::Free(m_Control, p);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
    tlsf::Free(m_Control, q);
    ExpectPristine();
}

// Byte i holds seed + 7i modulo 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, the values
// repeat only after 256 bytes, and content copied from a slightly wrong offset doesn't match.
void FillPattern(void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(p)[i] = uint8_t(seed + i * 7);
}

// A size below the one filled checks just the beginning, which is what survives a shrink or a
// grow.
bool HasPattern(const void* p, size_t size, uint8_t seed)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<const uint8_t*>(p)[i] != uint8_t(seed + i * 7))
            return false;
    return true;
}

TEST_F(TlsfPool, ReallocationGrowsAndShrinksInPlace)
{
    char* a = static_cast<char*>(Allocate(256));
    void* b = Allocate(512);
    void* guard = Allocate(16);
    FillPattern(a, 256, 1);
    tlsf::Free(m_Control, b);

    // Grows into the free block behind it; what is left of that stays a free block.
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 16, 600), a);
    // Merging a with the freed b gives 256 + 16 + 512 = 784 bytes. The request of 600 rounds to
    // 608, which leaves 176: a 16-byte header and a free block of 160.
    EXPECT_EQ(tlsf::BlockSize(a), 608u);
    EXPECT_TRUE(HasPattern(a, 256, 1));
    std::vector<WalkedBlock> walked = WalkBlocks(m_Control);
    ASSERT_GE(walked.size(), 3u);
    EXPECT_FALSE(walked[1].used);
    EXPECT_EQ(walked[1].p, a + 608 + 16);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));

    // Takes the whole following block when the rest could not stand as one.
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 16, 768), a);
    // Of the 784 bytes 768 are asked for, and the 16 left over would hold a header but no payload.
    EXPECT_EQ(tlsf::BlockSize(a), 784u);
    EXPECT_EQ(WalkBlocks(m_Control)[1].p, guard);

    // Shrinks in place; the tail is freed.
    FillPattern(a, 784, 2);
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 16, 100), a);
    EXPECT_EQ(tlsf::BlockSize(a), 112u);
    EXPECT_TRUE(HasPattern(a, 100, 2));
    walked = WalkBlocks(m_Control);
    EXPECT_FALSE(walked[1].used);
    EXPECT_EQ(walked[1].p + walked[1].size + 16, guard);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));

    // A shrink whose tail is too small to be a block keeps the block as it is.
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 16, 96), a);
    // The request would free 112 - 96 = 16 bytes, again just a header's worth.
    EXPECT_EQ(tlsf::BlockSize(a), 112u);

    // A shrink next to a free block merges the tail into it.
    void* c = Allocate(64);
    void* d = Allocate(64);
    tlsf::Free(m_Control, d);
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, c, 16, 16), c);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));

    tlsf::Free(m_Control, a);
    tlsf::Free(m_Control, c);
    tlsf::Free(m_Control, guard);
    ExpectPristine();
}

TEST_F(TlsfPool, ReallocationMovesWithItsContentWhenItCannotStay)
{
    void* a = Allocate(256);
    // Stands directly behind a, so a can't grow where it is.
    void* b = Allocate(64);
    FillPattern(a, 256, 3);

    // The next block is in use: moves, keeps the content, frees the old block.
    void* grown = tlsf::ReallocateAligned(m_Control, a, 16, 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, a);
    EXPECT_TRUE(HasPattern(grown, 256, 3));
    EXPECT_EQ(WalkBlocks(m_Control)[0].used, false);
    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));

    // The block is not on the new alignment: moves even though it would fit.
    void* aligned = tlsf::ReallocateAligned(m_Control, grown, 4096, 200);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 4096, 0u);
    EXPECT_TRUE(HasPattern(aligned, 200, 3));
    // Already aligned: stays.
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, aligned, 4096, 300), aligned);
    EXPECT_TRUE(HasPattern(aligned, 200, 3));

    // Null behaves as an allocation, size 0 as a free.
    void* fresh = tlsf::ReallocateAligned(m_Control, nullptr, 64, 80);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % 64, 0u);
    // A null result is ambiguous for callers: with size 0 the block is gone, while after a failed
    // request it still belongs to the caller. The final ExpectPristine shows that fresh was really
    // freed.
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, fresh, 16, 0), nullptr);

    tlsf::Free(m_Control, aligned);
    tlsf::Free(m_Control, b);
    ExpectPristine();
}

TEST_F(TlsfPool, FailedReallocationLeavesTheOldBlockIntact)
{
    void* a = Allocate(1000);
    void* b = Allocate(16);
    FillPattern(a, 1000, 4);
    const size_t before = tlsf::BlockSize(a);

    // The first size equals the whole original pool, which can't fit while a and b are live. The
    // second would wrap when rounded up.
    const size_t tooBig[] = {m_InitialFree.size, SIZE_MAX};
    for (size_t size : tooBig)
    {
        EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 16, size), nullptr);
        EXPECT_EQ(tlsf::BlockSize(a), before);
        EXPECT_TRUE(HasPattern(a, 1000, 4));
        EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
    }
    EXPECT_EQ(tlsf::ReallocateAligned(m_Control, a, 24, 2000), nullptr) << "alignment must be a power of two";
    EXPECT_TRUE(WalkBlocks(m_Control)[0].used);

    tlsf::Free(m_Control, a);
    tlsf::Free(m_Control, b);
    ExpectPristine();
}

TEST_F(TlsfPool, ContainsCoversThePoolOnly)
{
    void* p = Allocate(100);
    const std::vector<WalkedBlock> walked = WalkBlocks(m_Control);
    // The last byte of the last block tests the inclusive end, while the region end below has to
    // be outside.
    const char* last = walked.back().p + walked.back().size - 1;
    int local = 0;
    EXPECT_TRUE(tlsf::Contains(m_Control, p));
    EXPECT_TRUE(tlsf::Contains(m_Control, static_cast<char*>(p) + 50));
    EXPECT_TRUE(tlsf::Contains(m_Control, last));
    EXPECT_FALSE(tlsf::Contains(m_Control, m_Region)) << "the control structure is not pool memory";
    EXPECT_FALSE(tlsf::Contains(m_Control, m_Region + kRegionBytes));
    EXPECT_FALSE(tlsf::Contains(m_Control, &local));
    EXPECT_FALSE(tlsf::Contains(m_Control, nullptr));
    EXPECT_FALSE(tlsf::Contains(nullptr, p));
    tlsf::Free(m_Control, p);
}

TEST_F(TlsfPool, IntegrityCheckCatchesDamage)
{
    char* a = static_cast<char*>(Allocate(64));
    char* b = static_cast<char*>(Allocate(64));
    // Keeps the freed b from merging with the rest, so its header stays at a + 64, right behind
    // the payload of a.
    void* c = Allocate(64);
    tlsf::Free(m_Control, b);
    ASSERT_TRUE(tlsf::CheckIntegrity(m_Control));

    // An overrun of a into the header of the free block behind it.
    uint64_t saved[2];
    std::memcpy(saved, a + 64, sizeof(saved));
    // Changes only the second of the header's two 8-byte words. Damage is put back after each
    // check, because the frees at the end need intact bookkeeping.
    const uint64_t damaged[2] = {saved[0], saved[1] + 32};
    std::memcpy(a + 64, damaged, sizeof(damaged));
    EXPECT_FALSE(tlsf::CheckIntegrity(m_Control));
    std::memcpy(a + 64, saved, sizeof(saved));

    // A write after free into the free-list links.
    void* savedLink;
    // The first bytes of a free block's payload hold a list link, so a stale write through b
    // damages the allocator's own data.
    std::memcpy(&savedLink, b, sizeof(savedLink));
    std::memset(b, 0x41, sizeof(savedLink));
    EXPECT_FALSE(tlsf::CheckIntegrity(m_Control));
    std::memcpy(b, &savedLink, sizeof(savedLink));

    EXPECT_TRUE(tlsf::CheckIntegrity(m_Control));
    tlsf::Free(m_Control, a);
    tlsf::Free(m_Control, c);
    ExpectPristine();
}

// Plays 6000 random steps against a list of live blocks that serves as the expected state. Each
// entry keeps the requested size and pattern seed, so overlap, lost content or a wrong copy is
// noticed when the block is next checked.
TEST_F(TlsfPool, RandomisedStressKeepsBlocksApartAndIntact)
{
    struct Live
    {
        char* p;
        size_t size;
        uint8_t seed;
    };
    std::vector<Live> live;
    // The run must reach every path, including a full pool.
    struct
    {
        int allocated = 0, allocationFailed = 0, inPlace = 0, moved = 0, reallocationFailed = 0;
    } outcomes;
    // The fixed seed gives the same steps in each run, so a failing step number can be reproduced.
    // Plain modulo is used because the results of the standard distributions differ between
    // libraries.
    std::mt19937 random(20240611);
    const size_t alignments[] = {16, 16, 16, 32, 64, 256, 4096};
    auto pickSize = [&]
    {
        const unsigned kind = random() % 10;
        // Six draws in ten ask for up to 256 bytes, three for up to 8192 and one for up to 65536.
        // The result is at least 1, so a reallocation here never means a free.
        return kind < 6 ? 1 + random() % 256 : kind < 9 ? 1 + random() % 8192 : 1 + random() % 65536;
    };

    for (int step = 0; step < 6000; ++step)
    {
        const unsigned op = random() % 20;
        // An empty list always allocates, which also keeps the modulo by live.size() below from
        // dividing by zero. Otherwise the split is 9 allocations, 7 frees and 4 reallocations in
        // 20.
        if (op < 9 || live.empty())
        {
            const size_t alignment = alignments[random() % std::size(alignments)];
            const size_t size = pickSize();
            char* p = static_cast<char*>(Allocate(size, alignment));
            ++(p ? outcomes.allocated : outcomes.allocationFailed);
            if (!p)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            ASSERT_GE(tlsf::BlockSize(p), size);
            const uint8_t seed = uint8_t(step);
            FillPattern(p, size, seed);
            live.push_back({p, size, seed});
        }
        else if (op < 16)
        {
            const size_t i = random() % live.size();
            ASSERT_TRUE(HasPattern(live[i].p, live[i].size, live[i].seed)) << step;
            tlsf::Free(m_Control, live[i].p);
            // Fills the gap with the last entry; the order of live doesn't matter.
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            const size_t i = random() % live.size();
            const size_t alignment = alignments[random() % std::size(alignments)];
            const size_t size = pickSize();
            char* p = static_cast<char*>(tlsf::ReallocateAligned(m_Control, live[i].p, alignment, size));
            if (!p)
            {
                ++outcomes.reallocationFailed;
                // On failure the old block keeps its address and content, so its entry stays
                // unchanged.
                ASSERT_TRUE(HasPattern(live[i].p, live[i].size, live[i].seed)) << step;
                continue;
            }
            ++(p == live[i].p ? outcomes.inPlace : outcomes.moved);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            // Only the shorter of the old and new sizes carries old content. The refill that
            // follows extends the pattern over a grown tail, so later checks can cover the full
            // new size.
            ASSERT_TRUE(HasPattern(p, std::min(size, live[i].size), live[i].seed)) << step;
            FillPattern(p, size, live[i].seed);
            live[i] = {p, size, live[i].seed};
        }

        if (step % 97 == 0)
        {
            ASSERT_TRUE(tlsf::CheckIntegrity(m_Control)) << step;
            // The walk's used blocks are exactly the live ones, none overlapping another.
            std::vector<Live> sorted = live;
            // Sorts a copy, because the random indices pick from live in its own order.
            std::sort(sorted.begin(), sorted.end(), [](const Live& l, const Live& r) { return l.p < r.p; });
            std::vector<WalkedBlock> used;
            for (const WalkedBlock& block : WalkBlocks(m_Control))
                if (block.used)
                    used.push_back(block);
            // Must hold before the loop, which indexes both lists with the same i.
            ASSERT_EQ(used.size(), sorted.size()) << step;
            for (size_t i = 0; i < sorted.size(); ++i)
            {
                ASSERT_EQ(used[i].p, sorted[i].p) << step;
                ASSERT_GE(used[i].size, sorted[i].size);
                if (i > 0)
                {
                    ASSERT_LE(used[i - 1].p + used[i - 1].size, used[i].p);
                }
                ASSERT_TRUE(HasPattern(sorted[i].p, sorted[i].size, sorted[i].seed)) << step;
            }
        }
    }
    // Guards the test itself: if the pool size or the mix of requests changes so that one outcome
    // no longer occurs, the run fails instead of quietly covering less.
    EXPECT_GT(outcomes.allocated, 0);
    EXPECT_GT(outcomes.allocationFailed, 0);
    EXPECT_GT(outcomes.inPlace, 0);
    EXPECT_GT(outcomes.moved, 0);
    EXPECT_GT(outcomes.reallocationFailed, 0);
    for (const Live& l : live)
    {
        EXPECT_TRUE(HasPattern(l.p, l.size, l.seed));
        tlsf::Free(m_Control, l.p);
    }
    ExpectPristine();
}
} // namespace
