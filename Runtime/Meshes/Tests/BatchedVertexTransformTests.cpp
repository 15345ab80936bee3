/*
 * Runs TransformVertices on a few hand-made vertices and compares the output bytes with expected
 * values. The tests share one matrix whose scale differs per axis, so a swapped axis or a
 * misplaced translation shows in the numbers. Results are read back at byte offsets, as floats or
 * as words. Output channels lie in the order position, normal, colour, uv or extra bytes, tangent,
 * and an absent channel takes no room, so the offsets differ from test to test.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Rendering/BatchedVertexTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The byte count goes in the high half and the stride in the low: Extra(10, 12) is
// 0x0000000A0000000C. The count is widened first because shifting a 32-bit value by 32 is
// undefined.
uint64_t Extra(uint32_t bytes, uint32_t stride)
{
    return (uint64_t(bytes) << 32) | stride;
}

// The generated colour travels in the upper 32 bits, above the batch flags, and stays 0 where a
// test generates none.
uint64_t Flags(uint32_t low, uint32_t colour = 0)
{
    return (uint64_t(colour) << 32) | low;
}

// Scale (2, 3, 4), then move by (1, 2, 3).
Matrix4x4f ScaleAndMove()
{
    Matrix4x4f m;
    // Elements not set below must be 0. Elements 12 to 14 are the translation, so the point (1, 1,
    // 1) becomes (2 + 1, 3 + 2, 4 + 3) = (3, 5, 7).
    std::memset(&m, 0, sizeof(m));
    m[0] = 2;
    m[5] = 3;
    m[10] = 4;
    m[12] = 1;
    m[13] = 2;
    m[14] = 3;
    m[15] = 1;
    return m;
}

// The start is in bytes but the count in floats; the caller must keep from + count * 4 inside the
// buffer.
std::vector<float> AsFloats(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes.data() + from, count * 4);
    return out;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}
} // namespace

// Mirroring negates the source x and y before the matrix is applied: 2 * -1 + 1 = -1 and 3 * -1 +
// 2 = -1, where negating the result would give -3 and -5. The normal (2, 3, 4) is scaled but
// neither moved nor brought to unit length, and the tangent's w passes through.
TEST(BatchedVertexTransform, MirroringMovesPositionsButNotNormals)
{
    // Position (1, 1, 1), normal (1, 1, 1), tangent (1, 0, 0, -1).
    const float source[10] = {1, 1, 1, 1, 1, 1, 1, 0, 0, -1};
    std::vector<uint8_t> out(40, 0xEE);
    TransformVertices(out.data(), ScaleAndMove(), 1, source, 12, 24, 40, nullptr, 0,
                      Flags(kBatchMirrorX | kBatchMirrorY));
    EXPECT_EQ(AsFloats(out, 0, 10), (std::vector<float>{-1, -1, 7, 2, 3, 4, 2, 0, 0, -1}));

    TransformVertices(out.data(), ScaleAndMove(), 1, source, 12, 24, 40, nullptr, 0,
                      Flags(kBatchInverseTransposeNormals));
    const std::vector<float> turned = AsFloats(out, 0, 10);
    EXPECT_EQ(std::vector<float>(turned.begin(), turned.begin() + 3), (std::vector<float>{3, 5, 7}));
    // The inverse transpose of the scale is (1/2, 1/3, 1/4). These come from divisions, so they
    // are compared with a tolerance.
    EXPECT_FLOAT_EQ(turned[3], 0.5f);
    EXPECT_FLOAT_EQ(turned[4], 1 / 3.0f);
    EXPECT_FLOAT_EQ(turned[5], 0.25f);
    // Tangents turn with the matrix itself, not with the normal matrix.
    EXPECT_EQ(std::vector<float>(turned.begin() + 6, turned.end()), (std::vector<float>{2, 0, 0, -1}));
}

// The full layout is 13 floats: position 0 to 2, normal 3 to 5, colour 6, uv 7 and 8, tangent 9 to
// 12. A generated normal is +Z and a generated tangent +X with w 1; the matrix turns them into (0,
// 0, 4) and (2, 0, 0, 1). Negating flips the normal and the tangent's w, not its direction. A
// colour generated alone follows the position directly, at float 3.
TEST(BatchedVertexTransform, GeneratedChannelsFillOnlyWhatTheSourceLacks)
{
    struct Case
    {
        const char* what;
        std::vector<float> source;
        int32_t normalOffset;
        int32_t tangentOffset;
        uint32_t flags;
        // Floats of the output; the word at colourAt is the generated colour.
        std::vector<float> expected;
        size_t colourAt;
    };
    const uint32_t generateAll =
        kBatchGenerateNormal | kBatchGenerateColor | kBatchGenerateTexCoord | kBatchGenerateTangent;
    const Case cases[] = {
        {"positions only", {1, 1, 1}, -1, -1, generateAll, {3, 5, 7, 0, 0, 4, 0, 0, 0, 2, 0, 0, 1}, 6},
        {"negated",
         {1, 1, 1},
         -1,
         -1,
         generateAll | kBatchNegateGenerated,
         {3, 5, 7, 0, 0, -4, 0, 0, 0, 2, 0, 0, -1},
         6},
        {"source normal and tangent win",
         {1, 1, 1, 0, 1, 0, 0, 0, 1, 1},
         12,
         24,
         generateAll,
         {3, 5, 7, 0, 3, 0, 0, 0, 0, 0, 0, 4, 1},
         6},
        {"colour alone", {1, 1, 1}, -1, -1, kBatchGenerateColor, {3, 5, 7, 0}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(c.expected.size() * 4 + 8, 0xEE);
        TransformVertices(out.data(), ScaleAndMove(), 1, c.source.data(), c.normalOffset, c.tangentOffset,
                          int32_t(c.source.size() * 4), nullptr, 0, Flags(c.flags, 0xAABBCCDD));
        std::vector<float> got = AsFloats(out, 0, c.expected.size());
        EXPECT_EQ(Word(out, c.colourAt * 4), 0xAABBCCDDu);
        // The colour was compared as a word above; zeroing it lets the rest match the table, which
        // holds 0 in that place.
        got[c.colourAt] = 0;
        EXPECT_EQ(got, c.expected);
        // Nothing past the layout is written.
        EXPECT_EQ(Word(out, c.expected.size() * 4), 0xEEEEEEEEu);
    }
}

// An output vertex is 12 position bytes and 8 extra bytes, so the second one starts at 20. The
// extra stream advances by its own stride of 12, which is why 0x33333333 is skipped and the second
// vertex gets 0x44444444 first.
TEST(BatchedVertexTransform, ExtraBytesAreCopiedAsWholeWordsFromTheirOwnStream)
{
    const float positions[6] = {0, 0, 0, 1, 0, 0};
    // Two vertices of 12 extra bytes each; 10 are asked for, so two words of each are copied.
    const uint32_t extras[6] = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666};
    std::vector<uint8_t> out(48, 0xEE);
    TransformVertices(out.data(), ScaleAndMove(), 2, positions, -1, -1, 12, extras, Extra(10, 12), Flags(0));
    EXPECT_EQ(AsFloats(out, 0, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Word(out, 12), 0x11111111u);
    EXPECT_EQ(Word(out, 16), 0x22222222u);
    EXPECT_EQ(AsFloats(out, 20, 3), (std::vector<float>{3, 2, 3}));
    EXPECT_EQ(Word(out, 32), 0x44444444u);
    EXPECT_EQ(Word(out, 36), 0x55555555u);
    EXPECT_EQ(Word(out, 40), 0xEEEEEEEEu);

    // With no vertices nothing may be written, even when generated channels are asked for.
    std::vector<uint8_t> untouched(16, 0xEE);
    TransformVertices(untouched.data(), ScaleAndMove(), 0, positions, -1, -1, 12, extras, Extra(8, 12),
                      Flags(kBatchGenerateNormal | kBatchGenerateColor));
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));
}

TEST(BatchedVertexTransform, VectorKernelsAndTheSpritePathMatchTheGeneralLayout)
{
    // Interleaved position, normal, tangent and two extra words, as the kernels take them.
    std::vector<float> vertices;
    for (int v = 0; v < 9; ++v)
    {
        const float f = float(v);
        vertices.insert(vertices.end(), {f, -f, 0.5f * f, 0, 1, 0, 1, 0, 0, -1});
        uint32_t words[2] = {0xC0DE0000u + v, 0xBEEF0000u + v};
        float asFloats[2];
        // The bits are copied, not converted, so the words keep their exact pattern inside the
        // float array.
        std::memcpy(asFloats, words, 8);
        vertices.insert(vertices.end(), asFloats, asFloats + 2);
    }
    const int32_t stride = 48;
    std::vector<uint8_t> fast(9 * 48), general(9 * 48);
    // Flags 0 take the vector kernels; mirroring takes the general loops, whose normals, extras and
    // tangents must come out the same.
    TransformVertices(fast.data(), ScaleAndMove(), 9, vertices.data(), 12, 24, stride,
                      reinterpret_cast<const uint8_t*>(vertices.data()) + 40, Extra(8, stride), Flags(0));
    for (int v = 0; v < 9; ++v)
    {
        const size_t at = size_t(v) * 48;
        const float f = float(v);
        // The source z is half of f, so it becomes 4 * 0.5 * f + 3 = 2 * f + 3. The results are
        // small whole numbers, which floats hold exactly.
        EXPECT_EQ(AsFloats(fast, at, 6), (std::vector<float>{2 * f + 1, -3 * f + 2, 2 * f + 3, 0, 3, 0}));
        EXPECT_EQ(Word(fast, at + 24), 0xC0DE0000u + v);
        EXPECT_EQ(Word(fast, at + 28), 0xBEEF0000u + v);
        // The extras come before the tangent in the output, at 24 and 32, although the source has
        // the tangent at 24 and the extras at 40.
        EXPECT_EQ(AsFloats(fast, at + 32, 4), (std::vector<float>{2, 0, 0, -1}));
    }
    TransformVertices(general.data(), ScaleAndMove(), 9, vertices.data(), 12, 24, stride,
                      reinterpret_cast<const uint8_t*>(vertices.data()) + 40, Extra(8, stride),
                      Flags(kBatchMirrorX | kBatchMirrorY));
    for (int v = 0; v < 9; ++v)
    {
        const size_t at = size_t(v) * 48;
        // Mirrored positions differ by design, so the comparison starts after them, at byte 12,
        // and covers the other 36 bytes.
        EXPECT_EQ(std::memcmp(fast.data() + at + 12, general.data() + at + 12, 36), 0) << v;
    }

    // Sprites: 20-byte vertices of position and uv, colour and normal generated, normal along -Z.
    const float sprite[10] = {1, 1, 1, 0.25f, 0.75f, 0, 0, 0, 1, 0};
    std::vector<uint8_t> out(2 * 36 + 4, 0xEE);
    TransformVertices(
        out.data(), ScaleAndMove(), 2, sprite, -1, -1, 20, reinterpret_cast<const uint8_t*>(sprite) + 12,
        Extra(8, 20),
        Flags(kBatchNegateGenerated | kBatchGenerateColor | kBatchGenerateNormal | kBatchMirrorX,
              0x80402010));
    // A sprite leaves as 36 bytes: position, normal at 12, colour at 24, uv at 28. The mirrored x
    // is 2 * -1 + 1 = -1, and the second vertex, at the origin, lands on the translation (1, 2,
    // 3).
    EXPECT_EQ(AsFloats(out, 0, 6), (std::vector<float>{-1, 5, 7, 0, 0, -4}));
    EXPECT_EQ(Word(out, 24), 0x80402010u);
    EXPECT_EQ(AsFloats(out, 28, 2), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(AsFloats(out, 36, 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(AsFloats(out, 64, 2), (std::vector<float>{1, 0}));
    EXPECT_EQ(Word(out, 72), 0xEEEEEEEEu);
}
