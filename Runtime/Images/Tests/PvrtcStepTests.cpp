#include "Runtime/Images/Decompression/PVRTCDecoder.h"

#include <gtest/gtest.h>

#include <array>

TEST(PvrtcSteps, BlockIndexInterleavesUpToTheShortSideAndAppendsTheLongSidesBits)
{
    struct Case
    {
        uint32_t blocksX, blocksY, column, row, index;
    };
    const Case cases[] = {
        {4, 4, 0, 1, 1},
        {4, 4, 1, 0, 2},
        {4, 4, 3, 3, 15},
        {4, 4, 2, 1, 9},
        // Taller than wide: the row's bits past the first go above bit 2.
        {2, 8, 1, 5, 2 + 9},
        {2, 8, 0, 7, 13},
        // Wider than tall: the column's instead.
        {8, 2, 5, 1, 10 + 1},
        {8, 2, 6, 0, 12},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PvrtcTwiddleRow(c.row, c.blocksX, c.blocksY) +
                      PvrtcTwiddleColumn(c.column, c.blocksX, c.blocksY),
                  c.index)
            << c.blocksX << "x" << c.blocksY << " block (" << c.column << ", " << c.row << ")";
    }
    // The long side's high bits belong to that axis alone.
    EXPECT_EQ(PvrtcTwiddleColumn(1, 2, 8), 2u);
    EXPECT_EQ(PvrtcTwiddleRow(1, 8, 2), 1u);
}

TEST(PvrtcSteps, ColourWordsUnpackOpaqueAndTranslucentHalves)
{
    struct Case
    {
        const char* what;
        uint32_t word;
        std::array<int32_t, 8> colours;
    };
    const Case cases[] = {
        // Low half: opaque red with blue's low bit restored from its top bit; high half: opaque white.
        {"opaque", 0xFFFF0000u | 0x8000u | (31u << 10) | 0x1Eu, {31, 0, 31, 15, 31, 31, 31, 15}},
        // The mode bit is not part of the low colour.
        {"opaque with mode bit", 0x80008001u, {0, 0, 0, 15, 0, 0, 0, 15}},
        // Translucent: alpha from three bits with a zero lowest bit, 4-bit channels widened by their top
        // bit; the low half's blue has three bits.
        {"translucent", 0x7FFF0F0Fu, {31, 0, 31, 0, 31, 31, 31, 14}},
        {"translucent low blue", 0x00000008u, {0, 0, 18, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::array<int32_t, 8> out{};
        PvrtcUnpackColours(c.word, out.data());
        EXPECT_EQ(out, c.colours) << c.what;
    }
}

TEST(PvrtcSteps, InterpolationReachesFullRangeAndBlendsBetweenCentres)
{
    using Vec = std::array<int32_t, 4>;
    struct Case
    {
        const char* what;
        bool twoBit;
        Vec p, q, r, s;
        int32_t x, y;
        Vec out;
    };
    const Vec white = {31, 31, 31, 15}, zero = {0, 0, 0, 0};
    const Case cases[] = {
        {"4 bpp uniform", false, white, zero, white, zero, 2, 1, {255, 255, 255, 255}},
        {"4 bpp halfway across", false, zero, white, zero, white, 2, 0, {127, 127, 127, 127}},
        {"4 bpp quarter down", false, zero, zero, white, zero, 0, 1, {63, 63, 63, 63}},
        {"4 bpp at the centre", false, {10, 20, 5, 7}, zero, zero, zero, 0, 0, {82, 165, 41, 119}},
        {"2 bpp uniform", true, white, zero, white, zero, 5, 3, {255, 255, 255, 255}},
        {"2 bpp halfway across", true, zero, white, zero, white, 4, 0, {127, 127, 127, 127}},
    };
    for (const Case& c : cases)
    {
        Vec out{};
        if (c.twoBit)
            PvrtcInterpolate2bpp(c.p.data(), c.q.data(), c.r.data(), c.s.data(), c.x, c.y, out.data());
        else
            PvrtcInterpolate4bpp(c.p.data(), c.q.data(), c.r.data(), c.s.data(), c.x, c.y, out.data());
        EXPECT_EQ(out, c.out) << c.what;
    }
}
