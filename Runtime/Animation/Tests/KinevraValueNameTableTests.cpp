/*
 * Checks that the table of value names holds a distinct CRC-32 for each name, that a value can be
 * looked up in a constant by that ID, and that two threads asking for the table get the same
 * complete one. The table is reached through GetValueNameTable, and an ID either through its
 * entries or through GetValueNameID, which have to agree.
 */
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueNameTable.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

using namespace kinevra;

TEST(KinevraValueNameTable, IdsAreTheDistinctCrc32OfTheirNames)
{
    const ValueNameTable& table = GetValueNameTable();
    std::set<uint32_t> ids;
    for (int i = 0; i < kValueNameCount; ++i)
    {
        const ValueName& entry = table.entries[i];
        ASSERT_NE(entry.name, nullptr) << i;
        // The hash covers the characters without the terminating zero.
        EXPECT_EQ(entry.id, ComputeCRC32(entry.name, std::strlen(entry.name))) << entry.name;
        EXPECT_EQ(GetValueNameID(i), entry.id);
        ids.insert(entry.id);
    }
    // A set drops duplicates, so a full count proves that no two names share an ID.
    EXPECT_EQ(ids.size(), size_t(kValueNameCount));
    EXPECT_STREQ(table.entries[kValueNameT].name, "T");
    EXPECT_STREQ(table.entries[kValueNameGravityWeight].name, "GravityWeight");
    EXPECT_STREQ(table.entries[kValueNameDynamicCurve].name, "DynamicCurve");
    // A plain index pins the order of the table as well as its content.
    EXPECT_STREQ(table.entries[67].name, "LeftFoot.WeightT");
    // The standard CRC-32 of "GravityWeight", worked out independently of the engine's table.
    uint32_t crc = 0xFFFFFFFFu;
    // Works bit by bit with the reflected polynomial. The subtraction turns the lowest bit into a
    // mask of all zeros or all ones, so the polynomial is applied only when that bit was set. The
    // start value and the final inversion belong to the standard.
    for (const char* c = "GravityWeight"; *c != 0; ++c)
    {
        crc ^= static_cast<uint8_t>(*c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    EXPECT_EQ(GetValueNameID(kValueNameGravityWeight), ~crc);
    EXPECT_EQ(&GetValueNameTable(), &table);
}

TEST(KinevraValueNameTable, SearchForAnAbsentNameGivesMinusOne)
{
    memory::KinevraAllocator allocator(kMemAnimation);
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 3, allocator);
    // Only entry 1 is named at first, so the search has to run past the end before it may answer
    // -1.
    constant->m_ValueArray[1].m_ID = GetValueNameID(kValueNameT);
    EXPECT_EQ(FindValueIndex(constant, GetValueNameID(kValueNameGravityWeight)), -1);
    constant->m_ValueArray[2].m_ID = GetValueNameID(kValueNameGravityWeight);
    EXPECT_EQ(FindValueIndex(constant, GetValueNameID(kValueNameGravityWeight)), 2);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(KinevraValueNameTableThreads, ConcurrentFirstCallsSeeOneCompleteTable)
{
    const ValueNameTable* seen[2] = {};
    uint32_t lastIds[2] = {};
    std::thread workers[2];
    // The index is captured by value, because the loop goes on changing it while the thread may
    // already be running.
    for (int t = 0; t < 2; ++t)
        workers[t] = std::thread(
            [&, t]
            {
                seen[t] = &GetValueNameTable();
                lastIds[t] = seen[t]->entries[kValueNameDynamicCurve].id;
            });
    // Joining comes before the results are read; until then the threads may still be writing their
    // own slots, which need no lock because they are separate.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(lastIds[0], ComputeCRC32("DynamicCurve", 12));
    EXPECT_EQ(lastIds[1], lastIds[0]);
}
