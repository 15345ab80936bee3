/*
 * Checks Stripify, Destripify and the StripBuilder, RankSorter and BlockArray helpers against
 * hand-worked values and generated terrain patches. Small meshes are compared with exact strips,
 * while patches go through Stripify and back through Destripify and are compared as sorted
 * triangle lists, since neither triangle order nor starting corner has to survive. Winding does
 * have to survive, so corners are rotated but not reordered before comparing.
 */
#include "Runtime/Meshes/Strips/BlockArray.h"
#include "Runtime/Meshes/Strips/RankSorter.h"
#include "Runtime/Meshes/Strips/StripBuilder.h"
#include "Runtime/Meshes/Strips/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// The capacity check runs on each call, failing ones included, so the callers also check that
// Stripify leaves no spare room in the array.
std::vector<uint32_t> StripOf(const std::vector<uint32_t>& indices, bool* ok = nullptr)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    const bool result = Stripify(indices.data(), uint32_t(indices.size()), out);
    EXPECT_EQ(out.capacity(), out.size());
    if (ok != nullptr)
        *ok = result;
    return std::vector<uint32_t>(out.begin(), out.end());
}

typedef std::array<uint32_t, 3> Triangle;

// A triangle turned to start at its smallest corner: the same triangle with the same winding compares
// equal, the reversed one does not.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // (2, 1, 3) becomes (1, 3, 2), while its reverse (3, 1, 2) becomes (1, 2, 3). A smallest
    // corner that occurs twice matches neither test and leaves the order as given.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> out;
    // Testing i + 2 against the size keeps an empty list from underflowing and ignores a tail
    // shorter than three.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint32_t> Expand(const std::vector<uint32_t>& strip)
{
    // Narrowing loses nothing for a patch, whose largest index is 16 * 17 + 16 = 288.
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    dynamic_array<uint32_t> out(kMemTempAlloc);
    Destripify(narrow.data(), uint32_t(narrow.size()), out);
    return std::vector<uint32_t>(out.begin(), out.end());
}

// A terrain patch: 17 x 17 vertices, each quad split in two; an edge whose flag is set joins a coarser
// neighbour, so its odd vertices fold onto the even ones before them and the triangles that fold flat go.
std::vector<uint32_t> PatchTriangles(int edgeFlags)
{
    const uint32_t n = 17;
    // Coordinates 0 and 16 are even, so a vertex folds along at most one edge, and an odd
    // coordinate is at least 1, so the decrement cannot wrap.
    auto remap = [&](uint32_t x, uint32_t y)
    {
        if ((edgeFlags & 1) && y == 0 && (x & 1))
            --x;
        if ((edgeFlags & 2) && y == n - 1 && (x & 1))
            --x;
        if ((edgeFlags & 4) && x == 0 && (y & 1))
            --y;
        if ((edgeFlags & 8) && x == n - 1 && (y & 1))
            --y;
        return y * n + x;
    };
    std::vector<uint32_t> out;
    auto add = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        // With only flag 1 set, the quad at (0, 0) has b folded onto a: a, c, b is dropped and a,
        // d, c stays. The quad beside it then has a = 0 and b = 2, which closes the gap.
        if (a != b && b != c && a != c)
            out.insert(out.end(), {a, b, c});
    };
    for (uint32_t y = 0; y + 1 < n; ++y)
    {
        for (uint32_t x = 0; x + 1 < n; ++x)
        {
            const uint32_t a = remap(x, y), b = remap(x + 1, y), c = remap(x + 1, y + 1), d = remap(x, y + 1);
            add(a, c, b);
            add(a, d, c);
        }
    }
    return out;
}
} // namespace

TEST(TriangleStrips, SmallCasesGiveTheirStrips)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> triangles;
        std::vector<uint32_t> strip;
    };
    // In 2 0 1 1 3 3 3 1 2 the first piece takes positions 0 to 2. Repeating 1 and 3 once would
    // start the second piece at position 5, where winding flips, so 3 is repeated again and the
    // piece starts at position 6. The windows in between each hold a repeated index and draw
    // nothing.
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        // The first and third tries tie at four vertices: the first wins.
        {"two sharing an edge, wound alike", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"two sharing an edge against each other", {0, 1, 2, 1, 2, 3}, {2, 0, 1, 1, 3, 3, 3, 1, 2}},
        // Same neighbour count: the lower face starts; the odd joined length repeats the next start.
        {"two apart", {4, 5, 6, 0, 1, 2}, {6, 4, 5, 5, 2, 2, 2, 0, 1}},
        // A face that repeats a corner draws nothing and is left out before linking.
        {"with a flat face", {0, 1, 2, 1, 1, 3, 2, 1, 3}, {3, 2, 1, 0}},
        {"one or two indices", {0, 1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool ok = false;
        EXPECT_EQ(StripOf(c.triangles, &ok), c.strip);
        EXPECT_TRUE(ok);
    }
}

TEST(TriangleStrips, NonManifoldOrMissingInputFails)
{
    // Starts true so that the first failure has to clear it. The three triangles share the edge
    // between 0 and 1, one more than a strip can link across.
    bool ok = true;
    EXPECT_TRUE(StripOf({0, 1, 2, 1, 0, 3, 0, 1, 4}, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(StripOf({}, &ok).empty());
    EXPECT_FALSE(ok);

    // Compute has to fail both before the first Init and after an Init that failed; the same
    // builder must then work once a later Init succeeds.
    StripBuilder builder;
    StripResult result;
    EXPECT_FALSE(builder.Compute(result));
    const uint16_t shared[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(builder.Init(3, shared, nullptr));
    EXPECT_FALSE(builder.Compute(result));
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(builder.Init(2, quad, nullptr));
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    EXPECT_EQ(std::vector<uint32_t>(result.vertices, result.vertices + result.lengths[0]),
              (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriangleStrips, EveryPatchEdgeCombinationBecomesOneStripOfTheSameTriangles)
{
    for (int flags = 0; flags < 16; ++flags)
    {
        SCOPED_TRACE(testing::Message() << "edge flags " << flags);
        const std::vector<uint32_t> triangles = PatchTriangles(flags);
        bool ok = false;
        const std::vector<uint32_t> strip = StripOf(triangles, &ok);
        ASSERT_TRUE(ok);
        // A lost, doubled or reversed triangle changes the sorted list, so each of these fails
        // here.
        EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles(triangles));
    }
}

TEST(TriangleStrips, DestripifyDropsDegenerateWindowsAndKeepsWindingByPosition)
{
    struct Case
    {
        const char* what;
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    // For 0 1 2 3 the window at position 1 is 1 2 3, and its first two corners swap to give 2 1 3.
    // In 0 1 0 2 the flat first window still counts as a position, so 1 0 2 is odd and comes out
    // as 0 1 2.
    const Case cases[] = {
        {"one quad", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // Positions 1 and 2 are flat; position 3 is odd although it is the second triangle emitted.
        {"a joined piece", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {"two joins", {0, 1, 2, 3, 3, 4, 4, 5, 6}, {0, 1, 2, 2, 1, 3, 4, 5, 6}},
        {"first and last of a window equal", {0, 1, 0, 2}, {0, 1, 2}},
        {"no window", {0, 1}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t n = uint32_t(c.strip.size());
        // Asserted first because the buffers below are sized from the expected list and would be
        // too small for a larger count.
        ASSERT_EQ(CountTrianglesInStrip(c.strip.data(), n) * 3, c.triangles.size());

        std::vector<uint32_t> wide(c.triangles.size() + 1, 0xDEADu);
        Destripify(c.strip.data(), n, wide.data());
        EXPECT_EQ(std::vector<uint32_t>(wide.begin(), wide.end() - 1), c.triangles);
        EXPECT_EQ(wide.back(), 0xDEADu) << "wrote past 3 x the triangle count";

        std::vector<uint16_t> narrow(c.triangles.size() + 1, 0xBEEF);
        Destripify(c.strip.data(), n, narrow.data());
        EXPECT_EQ(std::vector<uint32_t>(narrow.begin(), narrow.end() - 1), c.triangles);
        EXPECT_EQ(narrow.back(), 0xBEEF);

        // The append forms keep what the arrays held and add the triangles after it.
        const std::vector<uint32_t> held = {7, 8, 9, 10, 11, 12};
        dynamic_array<uint32_t> appended32(kMemTempAlloc);
        appended32.assign(held.data(), held.data() + held.size());
        Destripify(c.strip.data(), n, appended32);
        dynamic_array<uint16_t> appended16(kMemTempAlloc);
        for (uint32_t value : held)
            appended16.push_back(uint16_t(value));
        Destripify(c.strip.data(), n, appended16);
        std::vector<uint32_t> expected = held;
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(std::vector<uint32_t>(appended32.begin(), appended32.end()), expected);
        EXPECT_EQ(std::vector<uint32_t>(appended16.begin(), appended16.end()), expected);
    }
}

TEST(TriangleStrips, StripifyHoldsExactlyTheStripAndClearsOnFailure)
{
    const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
    dynamic_array<uint32_t> out(kMemTempAlloc);
    // The strip has to replace the 99, and the capacity has to drop from at least 64 to 4.
    out.reserve(64);
    out.push_back(99);
    ASSERT_TRUE(Stripify(quad, 6, out));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(out.capacity(), 4u);

    out.push_back(5);
    // A count of zero fails although the pointer is valid, and must also remove the 5.
    EXPECT_FALSE(Stripify(quad, 0, out));
    EXPECT_TRUE(out.empty());
    const uint32_t fan[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    out.push_back(5);
    EXPECT_FALSE(Stripify(fan, 9, out));
    EXPECT_TRUE(out.empty());
}

TEST(RankSorter, SortsSignedKeysStablyAcrossSorts)
{
    // The value -1 comes first only when keys compare as signed. Equal keys keep index order: 1
    // before 4, then 0 before 2.
    const int32_t first[6] = {3, -1, 3, 7, -1, 0x7FFFFFFF};
    const int32_t second[6] = {1, 0, 0, 1, 1, 0};
    RankSorter sorter;
    sorter.Sort(first, 6);
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 6),
              (std::vector<uint32_t>{1, 4, 0, 2, 3, 5}));
    // Ties in the second key keep the order of the first.
    sorter.Sort(second, 6);
    // Reading the earlier order 1 4 0 2 3 5, the zeros give 1 2 5 and the ones give 4 0 3.
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 6),
              (std::vector<uint32_t>{1, 2, 5, 4, 0, 3}));
    const int32_t negative[4] = {-300, -2, -70000, 5};
    RankSorter fresh;
    fresh.Sort(negative, 4);
    EXPECT_EQ(std::vector<uint32_t>(fresh.GetRanks(), fresh.GetRanks() + 4),
              (std::vector<uint32_t>{2, 0, 1, 3}));
}

TEST(BlockArray, FlattensAcrossGrownBlocks)
{
    BlockArray values(kMemTempAlloc);
    EXPECT_EQ(values.Flatten(), nullptr);
    for (uint32_t i = 0; i < 10000; ++i)
        values.Push(i * 3);
    // Taken after the last push; the values must form one contiguous run in push order however
    // many blocks they filled.
    const uint32_t* flat = values.Flatten();
    ASSERT_EQ(values.GetCount(), 10000u);
    for (uint32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(flat[i], i * 3);
}
