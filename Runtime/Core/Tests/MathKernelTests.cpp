/*
 * Checks the matrix, vertex, sprite and box kernels against scalar references or hand-worked
 * values, mostly bit for bit. KernelPaths runs its tests once per code path by forcing a
 * process-wide choice in SetUp and undoing it in TearDown. Vertex output goes into a
 * GuardedOutput, whose canary tail reveals a write past the last vertex. The TransformVertexStream
 * tests then check the layer above: which kernel a layout selects, and which layouts it refuses by
 * returning false without writing.
 */
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Kernels/KernelFeatures.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Math/Kernels/TransformVertexStream.h"
#include "Runtime/Core/Math/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Runs every case on the portable path and, where the processor has it, the fused one.
class KernelPaths : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Forces the path before asking whether fused instructions are in use, so the answer is
        // read with the requested path set. The skip leaves out the test body, but googletest
        // still runs TearDown.
        SetKernelPathForTests(GetParam());
        if (GetParam() == 1 && !KernelsUseFusedMultiplyAdd())
            GTEST_SKIP() << "no fused multiply-add on this processor";
    }
    void TearDown() override { SetKernelPathForTests(-1); }
};

// Gives a repeatable matrix of sixteen differing values, scaled by up to 1 + 15 * 0.37 = 6.55. Its
// last row is not 0, 0, 0, 1, so a product that assumed an affine matrix would show.
Matrix4x4f SomeMatrix(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = std::sin(seed * 13.7f + i * 1.3f) * (1.0f + i * 0.37f);
    return m;
}

// Scalar references in the kernels' order of operations.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
        {
            // The first term is a plain product and the next three are fused, each rounded once.
            // Another order, or a separate multiply and add, can change the last bit and break the
            // exact comparison.
            float v = a.Get(r, 0) * b.Get(0, j);
            v = std::fma(a.Get(r, 1), b.Get(1, j), v);
            v = std::fma(a.Get(r, 2), b.Get(2, j), v);
            out.Get(r, j) = std::fma(a.Get(r, 3), b.Get(3, j), v);
        }
    return out;
}

// Starts from the translation and adds x, y and z in that order. The fourth matrix row is not
// used, so there is no perspective divide.
void ReferencePoint(const Matrix4x4f& m, const float* in, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = std::fma(m.Get(r, 2), in[2],
                          std::fma(m.Get(r, 1), in[1], std::fma(m.Get(r, 0), in[0], m.Get(r, 3))));
}

// Leaves the translation out, so the x term is a plain rounded product rather than a fused step as
// in ReferencePoint.
void ReferenceDirection(const Matrix4x4f& m, const float* in, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = std::fma(m.Get(r, 2), in[2], std::fma(m.Get(r, 1), in[1], m.Get(r, 0) * in[0]));
}

// Stricter than comparing floats: 0.0 and -0.0 count as different, while NaNs with equal bits
// count as the same.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

const uint8_t kCanary = 0xCD;

// Output buffer with a canary tail that must survive every kernel.
struct GuardedOutput
{
    // Adds 64 bytes after the requested size and fills the whole buffer with the canary. With size
    // 0 there is nothing but tail, so a single stray write into it is noticed.
    explicit GuardedOutput(size_t size) : bytes(size + 64, kCanary), used(size) {}
    uint8_t* data() { return bytes.data(); }
    bool TailIntact() const
    {
        for (size_t i = used; i < bytes.size(); ++i)
            if (bytes[i] != kCanary)
                return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t used;
};
} // namespace

TEST_P(KernelPaths, MatrixProductsMatchTheFusedReferenceBitForBit)
{
    const Matrix4x4f a = SomeMatrix(1.0f), b = SomeMatrix(2.0f), c = SomeMatrix(3.0f);
    const Matrix4x4f expected = ReferenceProduct(a, b);

    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    EXPECT_TRUE(SameBits(out, expected));

    // The output may be the same object as the left or the right operand. A kernel that stored a
    // column before it had read what it still needs would fail one of these two cases.
    Matrix4x4f lhsAlias = a;
    MultiplyMatrices4x4(lhsAlias, b, lhsAlias);
    EXPECT_TRUE(SameBits(lhsAlias, expected));
    Matrix4x4f rhsAlias = b;
    MultiplyMatrices4x4(a, rhsAlias, rhsAlias);
    EXPECT_TRUE(SameBits(rhsAlias, expected));

    const Matrix4x4f as[3] = {a, b, c}, bs[3] = {c, a, b};
    Matrix4x4f pairs[3], triples[3];
    MultiplyMatrixPairs4x4(as, bs, pairs, 3);
    MultiplyMatrixTriples4x4(c, as, bs, triples, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(SameBits(pairs[i], ReferenceProduct(as[i], bs[i]))) << i;
        // The grouping is (c * as[i]) * bs[i]. Float products are not associative, so the other
        // grouping could differ in its last bits.
        EXPECT_TRUE(SameBits(triples[i], ReferenceProduct(ReferenceProduct(c, as[i]), bs[i]))) << i;
    }
}

TEST_P(KernelPaths, VertexKernelsMatchTheReferenceAndStopAtTheLastVertex)
{
    const Matrix4x4f m = SomeMatrix(4.0f);
    const int stride = 64;
    const int count = 5;
    // Source vertex: position, normal, then (at 24) up to 20 extra bytes, tangent at 44.
    std::vector<uint8_t> source(stride * count);
    // Fills the source with finite floats word by word, so each attribute offset used below reads
    // a proper number.
    for (size_t i = 0; i < source.size(); i += 4)
    {
        const float v = std::cos(static_cast<float>(i) * 0.11f) * 3.0f;
        std::memcpy(&source[i], &v, 4);
    }
    const uint8_t* extra = source.data() + 24;
    const uint8_t* tangents = source.data() + 44;

    // The row picks the attributes: 0 position, 1 adds the normal, 2 adds normal and tangent. The
    // column is the number of extra four-byte words, 0 to 5.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const int k = column * 4;
            // Size of one packed output vertex. Row 2, column 5 gives 12 + 12 + 20 + 16 = 60
            // bytes, the largest case.
            const size_t vertexSize = 12 + (row >= 1 ? 12 : 0) + k + (row == 2 ? 16 : 0);
            // A single vertex is tried as well as five, since the last vertex is where a wide
            // store would run over the end.
            for (int n : {1, count})
            {
                GuardedOutput out(vertexSize * n);
                // The second argument is the end of the source, one stride past the last vertex,
                // not a count. Tangents are passed for row 2 and are null otherwise.
                VertexTransformKernels[row][column](source.data(), source.data() + stride * n, extra, m,
                                                    out.data(), stride, row == 2 ? tangents : nullptr);
                EXPECT_TRUE(out.TailIntact());
                for (int v = 0; v < n; ++v)
                {
                    const uint8_t* src = source.data() + v * stride;
                    std::vector<uint8_t> expected(vertexSize);
                    float p[3];
                    ReferencePoint(m, reinterpret_cast<const float*>(src), p);
                    std::memcpy(expected.data(), p, 12);
                    size_t at = 12;
                    if (row >= 1)
                    {
                        ReferenceDirection(m, reinterpret_cast<const float*>(src + 12), p);
                        std::memcpy(expected.data() + at, p, 12);
                        at += 12;
                    }
                    // The extra bytes sit between normal and tangent in the output and are copied
                    // unchanged.
                    std::memcpy(expected.data() + at, src + 24, k);
                    at += k;
                    if (row == 2)
                    {
                        ReferenceDirection(m, reinterpret_cast<const float*>(src + 44), p);
                        std::memcpy(expected.data() + at, p, 12);
                        // The tangent's w is copied as raw bytes and takes no part in the
                        // transform.
                        std::memcpy(expected.data() + at + 12, src + 56, 4);
                    }
                    // Output vertices follow each other at vertexSize, while source vertices stay
                    // 64 bytes apart.
                    EXPECT_EQ(std::memcmp(out.data() + v * vertexSize, expected.data(), vertexSize), 0) << v;
                }
            }
        }
}

TEST_P(KernelPaths, IdentityReproducesVerticesAndTangentWIsCopied)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    // Position, normal, two extra words, tangent with w = -1: the K = 8 layout of row 2.
    const float vertex[12] = {1.5f,   -2.25f, 1e-20f, 0.6f, 0.0f, 0.8f,
                              111.0f, 222.0f, 0.0f,   1.0f, 0.0f, -1.0f};
    GuardedOutput out(48);
    // Offsets count floats: the end is 12 floats (48 bytes) on, the extra words start at byte 24
    // and the tangent at byte 32. Source and packed output share this layout, so the identity must
    // give back the same 48 bytes.
    VertexTransformKernels[2][2](vertex, vertex + 12, vertex + 6, identity, out.data(), 48, vertex + 8);
    EXPECT_EQ(std::memcmp(out.data(), vertex, 48), 0);
    EXPECT_TRUE(out.TailIntact());
}

TEST_P(KernelPaths, SpriteKernels)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.1f, 0.4f, 0.9f)), Vector3f(2, 2, 2));
    // Five floats per vertex: position, then two texture coordinates.
    const float sprite[2][5] = {{1, 2, 0, 0.25f, 0.75f}, {-1, 0.5f, 0, 1, 0}};
    const uint32_t colour = 0x11223344;
    const SpriteTransformKernel kernels[3] = {TransformSpriteVertices, TransformSpriteVerticesWithNormal,
                                              TransformSpriteVerticesWithNormalAndTangent};
    // Position 12, colour 4 and texture coordinates 8 make 24 bytes; the normal adds 12 and the
    // tangent another 16.
    const size_t sizes[3] = {24, 36, 52};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        GuardedOutput out(sizes[kind] * 2);
        kernels[kind](sprite, sprite + 2, m, out.data(), colour);
        EXPECT_TRUE(out.TailIntact());
        for (int v = 0; v < 2; ++v)
        {
            const uint8_t* o = out.data() + v * sizes[kind];
            float p[3];
            ReferencePoint(m, sprite[v], p);
            EXPECT_EQ(std::memcmp(o, p, 12), 0);
            size_t at = 12;
            if (kind >= 1)
            {
                float n[3];
                std::memcpy(n, o + 12, 12);
                // The normal is the negated matrix elements 8 to 10, the same for both vertices,
                // as sprites carry no normal of their own.
                EXPECT_EQ(n[0], -m[8]);
                EXPECT_EQ(n[2], -m[10]);
                // Not renormalised: the scale of 2 shows.
                EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 2.0f, 1e-5f);
                at = 24;
            }
            uint32_t c;
            // The colour follows the position, or the normal where there is one: offset 12 or 24.
            // The texture coordinates come right after it.
            std::memcpy(&c, o + at, 4);
            EXPECT_EQ(c, colour);
            EXPECT_EQ(std::memcmp(o + at + 4, &sprite[v][3], 8), 0);
            if (kind == 2)
            {
                float t[4];
                // Offset 36 is 24 for position and normal, 4 for colour and 8 for texture
                // coordinates. The tangent is matrix elements 0 to 2 with w fixed at -1.
                std::memcpy(t, o + 36, 16);
                EXPECT_EQ(t[0], m[0]);
                EXPECT_EQ(t[1], m[1]);
                EXPECT_EQ(t[2], m[2]);
                EXPECT_EQ(t[3], -1.0f);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Math, KernelPaths, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info)
                         { return info.param ? "Fused" : "Portable"; });

TEST(MatrixKernels, CopyAndTranspose)
{
    const Matrix4x4f a = SomeMatrix(5.0f);
    Matrix4x4f copy, transposed;
    CopyMatrix4x4(a, copy);
    EXPECT_TRUE(SameBits(copy, a));
    CopyTransposedMatrix4x4(a, transposed);
    // The source values all differ, so an element left in place or swapped with the wrong partner
    // is caught.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), a.Get(c, r));
}

TEST(MatrixKernels, BoxOverlapAgainstFourBoxes)
{
    // Four unit boxes centred at x = 0, 10, 20, 30.
    const Vector4f centres[3] = {{0, 10, 20, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Each vector holds one axis for the four boxes. Extents are half sizes, so a box of extent 1
    // at x = 0 reaches from -1 to 1.
    const Vector4f extents[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    // Boxes overlap when the centre distance is at most the sum of extents on each axis. At x = 2
    // the sum 1 + 1 is just met; 2.001 exceeds it. The fourth row meets 1 + 0.5 exactly on y. A
    // NaN centre must give no overlap despite its extents of 100.
    struct
    {
        AABB box;
        bool overlaps;
    } cases[] = {
        {AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(2, 0.5f, -0.5f), Vector3f(1, 1, 1)), true}, // touching on x
        {AABB(Vector3f(2.001f, 0, 0), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(31, 1.5f, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},  // only the fourth box
        {AABB(Vector3f(30, 0, 2.5f), Vector3f(0.5f, 0.5f, 0.5f)), false}, // apart on z only
        {AABB(Vector3f(NAN, 0, 0), Vector3f(100, 100, 100)), false},
    };
    // With a count of 0 the result is false and the null array is not an error.
    EXPECT_FALSE(AnyAABBOverlapsFourAABBs(centres, extents, nullptr, 0));
    for (const auto& c : cases)
        EXPECT_EQ(AnyAABBOverlapsFourAABBs(centres, extents, &c.box, 1), c.overlaps)
            << c.box.m_Center.x << " " << c.box.m_Center.y << " " << c.box.m_Center.z;
    // The array is walked until its first overlap.
    const AABB list[3] = {cases[0].box, cases[2].box, cases[3].box};
    EXPECT_TRUE(AnyAABBOverlapsFourAABBs(centres, extents, list, 3));
    // The same list cut to two entries ends before the overlapping box, which shows that the count
    // is respected.
    EXPECT_FALSE(AnyAABBOverlapsFourAABBs(centres, extents, list, 2));
}

TEST(TransformVertexStream, ChoosesTheTableEntryByAttributes)
{
    const Matrix4x4f m = SomeMatrix(6.0f);
    const int stride = 48;
    std::vector<float> source(stride / 4 * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>(i) * 0.5f - 3.0f;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(source.data());

    struct
    {
        // An offset of -1 means the attribute is absent; row is the table row expected for the
        // combination.
        int normalOffset, tangentOffset, extraBytes, row;
    } cases[] = {{-1, -1, 0, 0}, {-1, -1, 8, 0}, {12, -1, 4, 1}, {12, 32, 8, 2}, {12, 32, 20, 2}};
    for (const auto& c : cases)
    {
        const uint8_t* extra = c.extraBytes ? base + 24 : nullptr;
        // The same packed size as in the kernel test: 12 + 12 + 20 + 16 = 60 bytes for the last
        // case. There the 20 extra bytes from offset 24 overlap the tangent at 32, which does no
        // harm as the source is only read.
        const size_t size = 12 + (c.row >= 1 ? 12 : 0) + c.extraBytes + (c.row == 2 ? 16 : 0);
        GuardedOutput viaStream(size * 3), direct(size * 3);
        ASSERT_TRUE(TransformVertexStream(viaStream.data(), m, 3, base, c.normalOffset, c.tangentOffset,
                                          stride, extra, stride, c.extraBytes, 0, 0));
        VertexTransformKernels[c.row][c.extraBytes / 4](base, base + 3 * stride, extra, m, direct.data(),
                                                        stride,
                                                        c.row == 2 ? base + c.tangentOffset : nullptr);
        // Compares whole buffers, canary tails included, so the stream call must write just what
        // the table entry writes.
        EXPECT_EQ(viaStream.bytes, direct.bytes);
        EXPECT_TRUE(viaStream.TailIntact());
    }

    // Layouts the kernels do not serve go to the caller's general path, untouched.
    struct
    {
        int normalOffset, tangentOffset, extraStride, extraBytes;
        uint32_t flags;
    } general[] = {
        {-1, 32, stride, 0, 0},                           // tangent without normal
        {12, -1, stride, 24, 0},                          // too many extra bytes
        {12, -1, 52, 8, 0},                               // extra stream with its own stride
        {12, -1, stride, 0, 0x1}, {16, -1, stride, 0, 0}, // normal not right after the position
        {12, -1, stride, 6, 0},                           // extra bytes that are not whole words
    };
    for (const auto& g : general)
    {
        // Without usable space, a refused call that had already begun to write would damage the
        // canary.
        GuardedOutput out(0);
        EXPECT_FALSE(TransformVertexStream(out.data(), m, 3, base, g.normalOffset, g.tangentOffset, stride,
                                           base + 24, g.extraStride, g.extraBytes, g.flags, 0));
        EXPECT_TRUE(out.TailIntact());
    }
}

TEST(TransformVertexStream, SpritePathFlipsAndChoosesTheSpriteKernel)
{
    Matrix4x4f m;
    // An identity rotation, unit scale and small whole translations keep the expected positions
    // exact, so they can be compared with EXPECT_EQ.
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf::Identity(), Vector3f(1, 1, 1));
    const float sprite[2][5] = {{1, 2, 0.5f, 0.25f, 0.75f}, {-1, 0.5f, 0, 1, 0}};
    const uint32_t colour = 0xFF00FF00;
    // The rows tell the flags apart: 0x40 turns the x sign, 0x80 the y sign, 0x1 adds the normal
    // and moves the colour from 12 to 24, and 0x8 adds the tangent.
    struct
    {
        uint32_t flags;
        size_t vertexSize, colourOffset;
        float xSign, ySign;
    } cases[] = {
        {0x20 | 0x2, 24, 12, 1, 1},
        {0x20 | 0x2 | 0x40, 24, 12, -1, 1},
        {0x20 | 0x2 | 0x1 | 0x80, 36, 24, 1, -1},
        {0x20 | 0x2 | 0x1 | 0x8 | 0x40 | 0x80, 52, 24, -1, -1},
    };
    for (const auto& c : cases)
    {
        GuardedOutput out(c.vertexSize * 2);
        ASSERT_TRUE(
            TransformVertexStream(out.data(), m, 2, sprite, -1, -1, 20, nullptr, 0, 8, c.flags, colour));
        EXPECT_TRUE(out.TailIntact());
        float p[3];
        std::memcpy(p, out.data(), 12);
        // The flip comes before the transform: x = 1 becomes -1 and the translation brings it to
        // 0. Flipping afterwards would give -2.
        EXPECT_EQ(p[0], c.xSign * 1.0f + 1.0f);
        EXPECT_EQ(p[1], c.ySign * 2.0f + 2.0f);
        EXPECT_EQ(p[2], 3.5f);
        uint32_t written;
        std::memcpy(&written, out.data() + c.colourOffset, 4);
        EXPECT_EQ(written, colour);
    }

    GuardedOutput out(0);
    // Sprite flag with a normal offset, a tangent without a normal, or no texture coordinates: general path.
    EXPECT_FALSE(TransformVertexStream(out.data(), m, 2, sprite, 12, -1, 20, nullptr, 0, 8, 0x22, colour));
    EXPECT_FALSE(TransformVertexStream(out.data(), m, 2, sprite, -1, -1, 20, nullptr, 0, 8, 0x2A, colour));
    EXPECT_FALSE(TransformVertexStream(out.data(), m, 2, sprite, -1, -1, 20, nullptr, 0, 8, 0x20, colour));
    // A stride of 24 is refused too; the sprite path above is taken with its five floats, 20
    // bytes.
    EXPECT_FALSE(TransformVertexStream(out.data(), m, 2, sprite, -1, -1, 24, nullptr, 0, 8, 0x22, colour));
    EXPECT_TRUE(out.TailIntact());
}
