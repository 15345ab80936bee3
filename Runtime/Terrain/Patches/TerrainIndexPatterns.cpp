/*
 * Builds index data for a 17 x 17 vertex patch in which a stitched side skips every other border
 * vertex, so that it meets a neighbour of half the density without cracks. The one-cell border of
 * a stitched side comes from fixed triangle tables, and the plain grid of quads shrinks by one
 * cell there to leave room. That list is then made into a strip, and for drawing the strip is
 * turned back into a list, each stage starting from the result of the one before.
 */
#include "Runtime/Terrain/Patches/TerrainIndexPatterns.h"

#include "Runtime/Meshes/Strips/TriangleStrips.h"

namespace
{
struct Corner
{
    uint8_t x, y;
};
using Triangle = Corner[3];

// The offset slides a table triangle along its side: with dx = 0 and dy = 2, corner (1, 2) becomes
// (1, 4), which is index 21.
void Emit(dynamic_array<uint32_t>& out, const Triangle& triangle, int32_t dx, int32_t dy)
{
    for (const Corner& c : triangle)
        out.push_back(uint32_t(17 * (c.x + dx) + (c.y + dy)));
}

// The first pair of border segments of each side; pair p moves by 2p along the side.
const Triangle kEdgePairs[4][3] = {
    {{{1, 2}, {0, 2}, {1, 3}}, {{0, 2}, {0, 4}, {1, 3}}, {{0, 4}, {1, 4}, {1, 3}}},
    {{{15, 2}, {15, 3}, {16, 2}}, {{16, 2}, {15, 3}, {16, 4}}, {{16, 4}, {15, 3}, {15, 4}}},
    {{{2, 16}, {3, 15}, {2, 15}}, {{3, 15}, {2, 16}, {4, 16}}, {{4, 16}, {4, 15}, {3, 15}}},
    {{{2, 0}, {2, 1}, {3, 1}}, {{3, 1}, {4, 0}, {2, 0}}, {{4, 0}, {3, 1}, {4, 1}}},
};

// Corner fans: [corner][which stitched: first side, second side, both], up to four triangles.
struct CornerPiece
{
    // Three triangles for one stitched side, four for two; an unused fourth slot is not emitted.
    int32_t count;
    Triangle triangles[4];
};
// The sides that meet at each corner: top left, top right, bottom left, bottom right. kCorners is
// indexed in the same order, so the two tables must change together.
const int32_t kCornerSides[4][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}};
const CornerPiece kCorners[4][3] = {
    {{3, {{{1, 15}, {1, 14}, {0, 14}}, {{0, 16}, {1, 15}, {0, 14}}, {{1, 15}, {0, 16}, {1, 16}}}},
     {3, {{{0, 16}, {1, 15}, {0, 15}}, {{1, 15}, {2, 16}, {2, 15}}, {{2, 16}, {1, 15}, {0, 16}}}},
     {4,
      {{{0, 14}, {1, 15}, {1, 14}},
       {{1, 15}, {2, 16}, {2, 15}},
       {{0, 16}, {1, 15}, {0, 14}},
       {{2, 16}, {1, 15}, {0, 16}}}}},
    {{3, {{{15, 14}, {15, 15}, {16, 14}}, {{15, 15}, {16, 16}, {16, 14}}, {{16, 16}, {15, 15}, {15, 16}}}},
     {3, {{{15, 15}, {16, 16}, {16, 15}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {14, 16}, {16, 16}}}},
     {4,
      {{{15, 15}, {16, 14}, {15, 14}},
       {{14, 16}, {15, 15}, {14, 15}},
       {{15, 15}, {16, 16}, {16, 14}},
       {{15, 15}, {14, 16}, {16, 16}}}}},
    {{3, {{{1, 2}, {1, 1}, {0, 2}}, {{1, 1}, {0, 0}, {0, 2}}, {{0, 0}, {1, 1}, {1, 0}}}},
     {3, {{{1, 1}, {0, 0}, {0, 1}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {2, 0}, {0, 0}}}},
     {4,
      {{{1, 1}, {0, 2}, {1, 2}},
       {{2, 0}, {1, 1}, {2, 1}},
       {{1, 1}, {0, 0}, {0, 2}},
       {{1, 1}, {2, 0}, {0, 0}}}}},
    {{3, {{{15, 1}, {15, 2}, {16, 2}}, {{16, 0}, {15, 1}, {16, 2}}, {{15, 1}, {16, 0}, {15, 0}}}},
     {3, {{{16, 0}, {15, 1}, {16, 1}}, {{15, 1}, {14, 0}, {14, 1}}, {{14, 0}, {15, 1}, {16, 0}}}},
     {4,
      {{{16, 2}, {15, 1}, {15, 2}},
       {{15, 1}, {14, 0}, {14, 1}},
       {{16, 0}, {15, 1}, {16, 2}},
       {{14, 0}, {15, 1}, {16, 0}}}}},
};

bool Stitched(uint32_t mask, int32_t side)
{
    return (mask & (1u << side)) == 0;
}
} // namespace

void TerrainIndexPatterns::BuildTriangles(uint32_t edgeMask, dynamic_array<uint32_t>& out)
{
    for (int32_t side = 0; side < 4; ++side)
    {
        if (!Stitched(edgeMask, side))
            continue;
        // Left and right borders run along y, the others along x. Six pairs cover segments 2 to
        // 14; the two segments at each end belong to the corner pieces.
        const bool alongY = side < 2;
        for (int32_t pair = 0; pair < 6; ++pair)
            for (const Triangle& triangle : kEdgePairs[side])
                Emit(out, triangle, alongY ? 0 : 2 * pair, alongY ? 2 * pair : 0);
    }
    for (int32_t corner = 0; corner < 4; ++corner)
    {
        const bool first = Stitched(edgeMask, kCornerSides[corner][0]);
        const bool second = Stitched(edgeMask, kCornerSides[corner][1]);
        // With both sides at full resolution the quad grid below covers this corner itself.
        if (!first && !second)
            continue;
        const CornerPiece& piece = kCorners[corner][first && second ? 2 : (first ? 0 : 1)];
        for (int32_t i = 0; i < piece.count; ++i)
            Emit(out, piece.triangles[i], 0, 0);
    }
    // Mask 14 stitches only the left side: x starts at 1, giving 15 * 16 = 240 quads. With 18
    // border and 6 corner triangles that makes 504 triangles, against 512 for mask 15.
    const int32_t x0 = Stitched(edgeMask, 0) ? 1 : 0;
    const int32_t x1 = Stitched(edgeMask, 1) ? 15 : 16;
    const int32_t y0 = Stitched(edgeMask, 3) ? 1 : 0;
    const int32_t y1 = Stitched(edgeMask, 2) ? 15 : 16;
    for (int32_t y = y0; y < y1; ++y)
    {
        for (int32_t x = x0; x < x1; ++x)
        {
            // Both triangles share the diagonal a to c and turn the same way; cell (0, 0) gives 0,
            // 1, 18 and 0, 18, 17.
            const uint32_t a = uint32_t(17 * x + y), b = a + 1, c = a + 18, d = a + 17;
            const uint32_t quad[6] = {a, b, c, a, c, d};
            for (uint32_t index : quad)
                out.push_back(index);
        }
    }
}

void TerrainIndexPatterns::BuildStrip(uint32_t edgeMask, dynamic_array<uint16_t>& out)
{
    out.clear();
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    BuildTriangles(edgeMask, triangles);
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    if (!Stripify(triangles.data(), uint32_t(triangles.size()), strip))
        return;
    out.reserve(strip.size());
    // The largest index is 17 * 16 + 16 = 288, so 16 bits hold it.
    for (uint32_t index : strip)
        out.push_back(uint16_t(index));
}

void TerrainIndexPatterns::BuildDrawList(uint32_t edgeMask, dynamic_array<uint16_t>& out)
{
    out.clear();
    dynamic_array<uint16_t> strip(kMemTempAlloc);
    BuildStrip(edgeMask, strip);
    if (!strip.empty())
        Destripify(strip.data(), uint32_t(strip.size()), out);
}
