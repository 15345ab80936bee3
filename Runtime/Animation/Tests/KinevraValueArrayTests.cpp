/*
 * Checks how value arrays, their masks and their weights are laid out, filled, copied and freed. A
 * constant lists the type of each value, and the arrays, masks and weights are created from it, so
 * the tests begin with a constant or with a fixture that supplies one. Memory layout is checked
 * through the allocator's request log, which is cleared before the call under test so that index 0
 * is its first request. Copy tests stamp arrays with values that reveal kind, slot and source,
 * then read back which side each value came from. Mask tests do the same with strings of ones and
 * zeros.
 */
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace kinevra;
using namespace kinevra_test;

// Covers the whole life of a constant: creation, lookup by id, clones shorter and longer than the
// source, the empty case, and destruction down to no live allocations.
TEST(KinevraValueArray, ConstantCreationCloneAndLookup)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = CreateValueArrayConstant(kQuaternionType, 3, allocator);
    ASSERT_EQ(constant->m_Count, 3u);
    // Two requests are made: the 16-byte record, then the entries, 3 of 12 bytes each, which gives
    // 36. An entry is three 32-bit fields, hence the alignment of 4.
    EXPECT_EQ(allocator.requests[0].size, 16u);
    EXPECT_EQ(allocator.requests[0].align, 8u);
    EXPECT_EQ(allocator.requests[1].size, 36u);
    EXPECT_EQ(allocator.requests[1].align, 4u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u);
        EXPECT_EQ(constant->m_ValueArray[i].m_Type, uint32_t(kQuaternionType));
        // With a single type in the constant, the slot within the kind equals the entry's
        // position.
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, i);
    }
    // Two entries share an id on purpose: the lookup must return the first, 1 rather than 2. An
    // unknown id and a null constant both give -1.
    constant->m_ValueArray[1].m_ID = 77;
    constant->m_ValueArray[2].m_ID = 77;
    EXPECT_EQ(FindValueIndex(constant, 77), 1);
    EXPECT_EQ(FindValueIndex(constant, 78), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 0), -1);

    ValueArrayConstant* clone = CloneValueArrayConstant(*constant, 2, allocator);
    ASSERT_EQ(clone->m_Count, 2u);
    EXPECT_EQ(clone->m_ValueArray[1].m_ID, 77u);
    // The clone has its own entries, so each of the two can be destroyed separately.
    EXPECT_NE(clone->m_ValueArray.Get(), constant->m_ValueArray.Get());
    // A clone longer than its source reads nothing past the source's entries.
    ValueArrayConstant* longer = CloneValueArrayConstant(*constant, 5, allocator);
    ASSERT_EQ(longer->m_Count, 5u);
    EXPECT_EQ(longer->m_ValueArray[2].m_ID, 77u);
    // Source entries 0 to 2 are copied; entries 3 and 4 have no source and carry kLastType, which
    // marks them as belonging to no kind.
    EXPECT_EQ(longer->m_ValueArray[4].m_Type, uint32_t(kLastType));
    DestroyValueArrayConstant(longer, allocator);
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, allocator);
    // A count of zero leaves the entry pointer null, and lookup must cope with that.
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    EXPECT_EQ(FindValueIndex(empty, 0), -1);
    DestroyValueArrayConstant(clone, allocator);
    DestroyValueArrayConstant(constant, allocator);
    DestroyValueArrayConstant(empty, allocator);
    // Destroying null is allowed and does nothing.
    DestroyValueArrayConstant(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// The array and all its values share one allocation, so the offsets follow from the counts, and a
// single destroy call releases everything.
TEST(KinevraValueArray, ValueArrayIsOneExactBlockWithDefaults)
{
    CountingAllocator allocator;
    // 3 positions, 1 quaternion, 2 scales, 2 floats, 1 int, 3 bools (4 and 9), and codes that belong nowhere.
    ValueArrayConstant* constant = MakeValueConstant(
        {kPositionType, kPositionType, kPositionType, kQuaternionType, kScaleType, kScaleType, kFloatType,
         kFloatType, kInt32Type, kBoolType, kTriggerType, kBoolType, 2, 5, kLastType},
        allocator);
    // Drops the requests made for the constant, so the log below holds just the value array.
    allocator.requests.clear();
    ValueArray* values = CreateValueArray(*constant, allocator);
    ASSERT_EQ(allocator.requests.size(), 1u);
    // The 96-byte record is followed by 6 four-float values, 4-byte floats and ints, and one byte
    // per bool: 96 + 96 + 12 + 3 = 207, with no padding at the end.
    EXPECT_EQ(allocator.requests[0].size, 96u + 16u * 6u + 4u * 3u + 3u);
    EXPECT_EQ(allocator.requests[0].align, 64u);
    const uintptr_t start = reinterpret_cast<uintptr_t>(values);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_PositionValues.Get()), start + 96);
    // Bools come last, after 96 bytes of vectors and 12 bytes of floats and ints, so their
    // single-byte size cannot disturb the alignment of the others.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_BoolValues.Get()), start + 96 + 96 + 12);
    EXPECT_EQ(values->m_PositionCount, 3u);
    EXPECT_EQ(values->m_QuaternionCount, 1u);
    EXPECT_EQ(values->m_ScaleCount, 2u);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_IntCount, 1u);
    // Two bools and one trigger make three, since triggers are stored as bools. The codes 2, 5 and
    // kLastType add to no count.
    EXPECT_EQ(values->m_BoolCount, 3u);
    EXPECT_EQ(values->m_PositionValues[2].w, 0);
    // The defaults are neutral: identity rotation, scale one, and zero or false elsewhere. The
    // unused fourth component of positions and scales is 0.
    EXPECT_EQ(values->m_QuaternionValues[0].w, 1);
    EXPECT_EQ(values->m_QuaternionValues[0].x, 0);
    EXPECT_EQ(values->m_ScaleValues[1].x, 1);
    EXPECT_EQ(values->m_ScaleValues[1].w, 0);
    EXPECT_EQ(values->m_FloatValues[1], 0);
    EXPECT_FALSE(values->m_BoolValues[2]);

    allocator.requests.clear();
    // Same constant, but only its two floats get storage: 96 + 8 = 104 bytes, with the floats
    // directly after the record and the position pointer null.
    ValueArray* floats = CreateFloatValueArray(*constant, allocator);
    ASSERT_EQ(allocator.requests.size(), 1u);
    EXPECT_EQ(allocator.requests[0].size, 96u + 8u);
    EXPECT_EQ(allocator.requests[0].align, 64u);
    EXPECT_EQ(floats->m_FloatCount, 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(floats->m_FloatValues.Get()),
              reinterpret_cast<uintptr_t>(floats) + 96);
    EXPECT_EQ(floats->m_PositionCount + floats->m_QuaternionCount + floats->m_IntCount + floats->m_BoolCount,
              0u);
    EXPECT_TRUE(floats->m_PositionValues.IsNull());
    DestroyValueArray(floats, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArray(nullptr, allocator);
    DestroyValueArrayConstant(constant, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// A constant with no values must still give usable records, whose pointers are null and whose
// counts are zero.
TEST(KinevraValueArray, EmptyConstantGivesEmptyRecords)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 0, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    EXPECT_EQ(values->m_PositionCount + values->m_QuaternionCount + values->m_ScaleCount +
                  values->m_FloatCount + values->m_IntCount + values->m_BoolCount,
              0u);
    EXPECT_TRUE(values->m_PositionValues.IsNull() && values->m_FloatValues.IsNull() &&
                values->m_BoolValues.IsNull());
    const size_t before = allocator.requests.size();
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(*constant, allocator);
    // One request each for the mask and the weights, because no second block is asked for when
    // there are no entries.
    EXPECT_EQ(allocator.requests.size(), before + 2);
    EXPECT_TRUE(mask->m_PositionValues.IsNull());
    EXPECT_TRUE(weights->m_PositionValues.IsNull());
    // Both calls run on null blocks and must return without touching memory.
    SetValueArrayMask(*mask, true);
    ClearValueArrayWeight(*weights);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArrayWeight(weights, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// Unlike a value array, a mask or weight set takes two allocations, the record and one block of
// entries. The kinds sit back to back in that block, so whole-block operations can run through it
// from the position pointer.
TEST(KinevraValueArray, MaskAndWeightBlocksFollowTheKindOrder)
{
    ValueFixture f;
    f.allocator.requests.clear();
    ValueArrayMask* mask = f.NewMask(false);
    ASSERT_EQ(f.allocator.requests.size(), 2u);
    EXPECT_EQ(f.allocator.requests[0].size, 80u);
    // 2 positions, 2 quaternions, 1 scale, 2 floats and 2 ints, one byte each.
    EXPECT_EQ(f.allocator.requests[1].size, 9u); // no entry for the bool
    bool* block = mask->m_PositionValues.Get();
    // Each offset is the sum of the counts before it: 2, then 2 + 2 = 4, then 5 after the scale,
    // then 7 after the floats.
    EXPECT_EQ(mask->m_QuaternionValues.Get(), block + 2);
    EXPECT_EQ(mask->m_ScaleValues.Get(), block + 4);
    EXPECT_EQ(mask->m_FloatValues.Get(), block + 5);
    EXPECT_EQ(mask->m_IntValues.Get(), block + 7);

    f.allocator.requests.clear();
    ValueArrayWeight* weights = f.NewWeights();
    ASSERT_EQ(f.allocator.requests.size(), 2u);
    // The same 9 entries as 4-byte floats.
    EXPECT_EQ(f.allocator.requests[1].size, 36u);
    EXPECT_EQ(f.allocator.requests[1].align, 4u);
    float* floats = weights->m_PositionValues.Get();
    // The block puts floats before ints; the record's fields keep ints first.
    EXPECT_EQ(weights->m_FloatValues.Get(), floats + 5);
    EXPECT_EQ(weights->m_IntValues.Get(), floats + 7);
    EXPECT_EQ(weights->m_IntCount, 2u);
    EXPECT_EQ(weights->m_FloatCount, 2u);
    // Fills the block through the first pointer with a nonzero value, so an entry that the clear
    // call misses still reads 3.
    for (int i = 0; i < 9; ++i)
        floats[i] = 3;
    ClearValueArrayWeight(*weights);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(floats[i], 0) << i;
    DestroyValueArrayWeight(weights, f.allocator);
    DestroyValueArrayMask(mask, f.allocator);
    DestroyValueArrayWeight(nullptr, f.allocator);
    DestroyValueArrayMask(nullptr, f.allocator);
}

namespace
{
// Marks every value of an array with its kind and index plus a base, so a copy shows where it came from.
void Stamp(ValueArray& values, float base)
{
    // With base 100, positions start at 100, quaternions at 110, scales at 120, floats at 130 and
    // ints at 140. The kinds stay distinct while each has at most 10 values. Whole numbers this
    // small are exact in a float, so Origins can compare with ==.
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        values.m_PositionValues[i] = float3(base + i, 0, 0);
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        values.m_QuaternionValues[i] = float4(base + 10 + i, 0, 0, 1);
    for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
        values.m_ScaleValues[i] = float3(base + 20 + i, 1, 1);
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues[i] = base + 30 + i;
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
        values.m_IntValues[i] = int32_t(base) + 40 + int32_t(i);
    // A bool cannot carry an index, so just the sign of the base is kept: true for a positive
    // base, false otherwise.
    for (uint32_t i = 0; i < values.m_BoolCount; ++i)
        values.m_BoolValues[i] = base > 0;
}

// Which source base each value of a destination holds: 'S' source, 'D' untouched destination.
std::string Origins(const ValueArray& values, float sourceBase)
{
    std::string out;
    auto add = [&](bool fromSource) { out += fromSource ? 'S' : 'D'; };
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        add(values.m_PositionValues[i].x == sourceBase + i);
    out += '|';
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        add(values.m_QuaternionValues[i].x == sourceBase + 10 + i);
    out += '|';
    for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
        add(values.m_ScaleValues[i].x == sourceBase + 20 + i);
    out += '|';
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        add(values.m_FloatValues[i] == sourceBase + 30 + i);
    out += '|';
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
        add(values.m_IntValues[i] == int32_t(sourceBase) + 40 + int32_t(i));
    out += '|';
    for (uint32_t i = 0; i < values.m_BoolCount; ++i)
        add(values.m_BoolValues[i]);
    // For bools the value itself decides, so the result makes sense just when the source was
    // stamped with a positive base and the destination with a negative one.
    return out;
}
} // namespace

// Runs each copy function on freshly stamped arrays and compares the origin of all the values, so
// a copy that writes too much fails as surely as one that writes too little.
TEST(KinevraValueArray, CopiesTouchOnlyWhatTheyName)
{
    ValueFixture f;
    ValueArrayMask* mask = f.NewMask(false);
    // Second position, first quaternion, the scale, second float, first int.
    mask->m_PositionValues[1] = mask->m_QuaternionValues[0] = mask->m_ScaleValues[0] = true;
    mask->m_FloatValues[1] = mask->m_IntValues[0] = true;
    struct Case
    {
        const char* what;
        std::function<void(const ValueArray&, ValueArray&)> copy;
        const char* origins;
    };
    // The expected strings follow the fixture's counts, 2|2|1|2|2|1. The masked copies leave the
    // bool at 'D', as the mask has no entry for it. In the transform triple, the arguments are
    // position, quaternion and scale slots, and -1 skips that part.
    const Case cases[] = {
        {"whole copy", [](const ValueArray& s, ValueArray& d) { ValueArrayCopy(s, d); }, "SS|SS|S|SS|SS|S"},
        {"floats", [](const ValueArray& s, ValueArray& d) { ValueArrayCopyFloats(s, d); }, "DD|DD|D|SS|DD|D"},
        {"masked", [&](const ValueArray& s, ValueArray& d) { ValueArrayCopyMasked(s, d, *mask); },
         "DS|SD|S|DS|SD|D"},
        {"floats masked",
         [&](const ValueArray& s, ValueArray& d) { ValueArrayCopyFloatsMasked(s, d, *mask); },
         "DD|DD|D|DS|DD|D"},
        {"transform triple", [](const ValueArray& s, ValueArray& d) { CopyTransformValues(1, -1, 0, s, d); },
         "DS|DD|S|DD|DD|D"},
    };
    for (const Case& c : cases)
    {
        // Names the failing case in the test output, since all cases share the same assertion.
        SCOPED_TRACE(c.what);
        ValueArray* source = f.NewValues();
        ValueArray* destination = f.NewValues();
        // The bases have opposite signs, so no stamped value is the same on both sides and the
        // bools differ too.
        Stamp(*source, 100);
        Stamp(*destination, -100);
        c.copy(*source, *destination);
        EXPECT_EQ(Origins(*destination, 100), c.origins);
        DestroyValueArray(source, f.allocator);
        DestroyValueArray(destination, f.allocator);
    }
}

// Both directions are tried: a longer source must not write past the destination, and a shorter
// source must leave the rest of the destination as it was.
TEST(KinevraValueArray, CopyStopsAtTheShorterArray)
{
    CountingAllocator allocator;
    ValueArrayConstant* longer =
        MakeValueConstant({kFloatType, kFloatType, kFloatType, kPositionType}, allocator);
    ValueArrayConstant* shorter = MakeValueConstant({kFloatType}, allocator);
    ValueArray* source = CreateValueArray(*longer, allocator);
    ValueArray* destination = CreateValueArray(*shorter, allocator);
    Stamp(*source, 5);
    ValueArrayCopy(*source, *destination);
    // With base 5 the source floats are 35, 36 and 37, and only the first fits.
    EXPECT_EQ(destination->m_FloatValues[0], 35);
    ValueArrayCopy(*destination, *source);
    // Still the original stamp: the one-float source overwrote slot 0 alone.
    EXPECT_EQ(source->m_FloatValues[1], 36);
    // Releases everything at once in place of separate destroy calls.
    allocator.Reset();
}

// The two map forms run in opposite directions. The forward map has one entry per destination
// value and names its source; the reverse map has one per source value and names its destination.
// Both use positions in the constants, not slots within a kind, and -1 means no partner.
TEST(KinevraValueArray, CopyByMapMatchesTypeCodes)
{
    CountingAllocator allocator;
    ValueArrayConstant* sourceConstant =
        MakeValueConstant({kFloatType, kQuaternionType, kInt32Type, kBoolType, kScaleType}, allocator);
    ValueArrayConstant* destinationConstant =
        MakeValueConstant({kInt32Type, kFloatType, kQuaternionType, kPositionType, kTriggerType}, allocator);
    ValueArray* source = CreateValueArray(*sourceConstant, allocator);
    Stamp(*source, 100);
    source->m_BoolValues[0] = true;
    // Destination values: int from int, float from float, quaternion from the scale (types differ: kept),
    // position unmapped, trigger from the bool (a different code: kept).
    const int32_t map[] = {2, 0, 4, -1, 3};
    ValueArray* destination = CreateValueArray(*destinationConstant, allocator);
    CopyValuesByMap(*sourceConstant, *source, *destinationConstant, *destination, map);
    // Entry 0 of the map is 2, the source's int, stamped 100 + 40. Entry 1 is 0, the source's
    // float, stamped 100 + 30.
    EXPECT_EQ(destination->m_IntValues[0], 140);
    EXPECT_EQ(destination->m_FloatValues[0], 130);
    // The default identity rotation has x = 0, whereas a wrongly copied scale would have put 120
    // here.
    EXPECT_EQ(destination->m_QuaternionValues[0].x, 0);
    EXPECT_EQ(destination->m_PositionValues[0].x, 0);
    // Bools and triggers share storage, yet the copy compares type codes, so the source's true
    // does not arrive.
    EXPECT_FALSE(destination->m_BoolValues[0]);

    // One entry per source value: where it goes.
    const int32_t reverse[] = {1, 2, 0, -1, -1};
    ValueArray* again = CreateValueArray(*destinationConstant, allocator);
    CopyValuesByReverseMap(*sourceConstant, *source, *destinationConstant, *again, reverse);
    EXPECT_EQ(again->m_FloatValues[0], 130);
    EXPECT_EQ(again->m_QuaternionValues[0].x, 110);
    EXPECT_EQ(again->m_IntValues[0], 140);
    allocator.Reset();
}

// Each operation starts from the same two patterns and is judged by all nine flags, which shows
// both what it changes and what it leaves alone.
TEST(KinevraValueArray, MaskOperations)
{
    ValueFixture f;
    // Entries in block order: 2 positions, 2 quaternions, 1 scale, 2 floats, 2 ints.
    auto bits = [](const ValueArrayMask& m)
    {
        std::string out;
        // Walks from the position pointer through all nine flags, which works because the kinds
        // share one block. The counts are fixed here, so a change to the fixture's value list
        // means changing every 9 in this test.
        for (const bool* p = m.m_PositionValues.Get(); p != m.m_PositionValues.Get() + 9; ++p)
            out += *p ? '1' : '0';
        return out;
    };
    auto load = [](ValueArrayMask& m, const char* pattern)
    {
        for (int i = 0; i < 9; ++i)
            m.m_PositionValues.Get()[i] = pattern[i] == '1';
    };
    struct Case
    {
        const char* what;
        std::function<void(const ValueArrayMask&, ValueArrayMask&)> op;
        const char* result;
    };
    // Source 110010110, destination 100110011 before each operation.
    const Case cases[] = {
        {"set", [](const ValueArrayMask&, ValueArrayMask& d) { SetValueArrayMask(d, true); }, "111111111"},
        {"clear", [](const ValueArrayMask&, ValueArrayMask& d) { ClearValueArrayMask(d); }, "000000000"},
        {"set floats", [](const ValueArrayMask&, ValueArrayMask& d) { SetFloatMask(d, true); }, "100111111"},
        {"clear floats", [](const ValueArrayMask&, ValueArrayMask& d) { ClearFloatMask(d); }, "100110011"},
        {"copy", [](const ValueArrayMask& s, ValueArrayMask& d) { CopyValueArrayMask(s, d); }, "110010110"},
        {"copy floats", [](const ValueArrayMask& s, ValueArrayMask& d) { CopyFloatMask(s, d); }, "100110111"},
        {"or", [](const ValueArrayMask& s, ValueArrayMask& d) { OrValueArrayMask(s, d); }, "110110111"},
        {"or floats", [](const ValueArrayMask& s, ValueArrayMask& d) { OrFloatMask(s, d); }, "100110111"},
        {"and", [](const ValueArrayMask& s, ValueArrayMask& d) { AndValueArrayMask(s, d); }, "100010010"},
        {"invert", [](const ValueArrayMask&, ValueArrayMask& d) { InvertValueArrayMask(d); }, "011001100"},
        {"set triple", [](const ValueArrayMask&, ValueArrayMask& d) { SetTransformMask(1, -1, 0, d, true); },
         "110110011"},
        {"clear triple", [](const ValueArrayMask&, ValueArrayMask& d) { ClearTransformMask(0, 1, 0, d); },
         "000000011"},
        {"copy triple", [](const ValueArrayMask& s, ValueArrayMask& d) { CopyTransformMask(1, 0, -1, s, d); },
         "110110011"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because the operations change the destination in place.
        ValueArrayMask* source = f.NewMask(false);
        ValueArrayMask* destination = f.NewMask(false);
        load(*source, "110010110");
        load(*destination, "100110011");
        c.op(*source, *destination);
        EXPECT_EQ(bits(*destination), c.result);
        // Looks at the raw bytes, because a bool must hold exactly 0 or 1. An inversion that
        // flipped all eight bits would turn 1 into 0xFE, which a plain test for true might not
        // reveal.
        for (const bool* p = destination->m_PositionValues.Get();
             p != destination->m_PositionValues.Get() + 9; ++p)
            EXPECT_LE(static_cast<unsigned>(*reinterpret_cast<const uint8_t*>(p)), 1u);
        DestroyValueArrayMask(source, f.allocator);
        DestroyValueArrayMask(destination, f.allocator);
    }
}
