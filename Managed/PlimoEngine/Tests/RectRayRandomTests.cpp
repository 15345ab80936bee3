/*
 * Checks the small math value types by table and literal, then Random against a second generator.
 * The Random tests start from the fixture's SetUp, which reseeds the engine's global stream with
 * kSeed; a ReferenceXorshift built from the same seed is advanced by hand, one step for each
 * number the engine should draw. The two must stay in step, so a call that draws one number too
 * many or too few shows up in the values after it.
 */
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Tests/MathTestSupport.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Math/Random.h"

#include <bit>
#include <cmath>
#include <set>

// Rectangles (half-open containment), rays, layer masks, keys, hits, and Random on the engine's shared
// stream checked against a xorshift128 written out here.

using PlimoEngine::Keyframe;
using PlimoEngine::LayerMask;
using PlimoEngine::Ray;
using PlimoEngine::RaycastHit;
using PlimoEngine::Rect;
using PlimoEngine::Vector2;
using PlimoEngine::Vector3;
using PlimoEngineTesting::Boxed;
using PlimoEngineTesting::kInf;
using PlimoEngineTesting::kNaN;
using PlimoEngineTesting::SameFloat;
using PlimoEngineTesting::SameVector3;
using PlimoEngineTesting::Utf8;

namespace
{
TEST(Rects, ContainsIsHalfOpenAndFalseForNaNAndNegativeSizes)
{
    struct Case
    {
        Rect rect;
        Vector2 point;
        bool inside;
    };
    const Rect square{0, 0, 10, 10};
    // Inside means min <= value < min + size on both axes. Comparisons with NaN are false, so such
    // a rectangle or point is never inside. Width -10 from x = 10 would need x >= 10 and x < 0 at
    // once, and size 0 would need 0 < 0, so neither holds a point.
    const Case cases[] = {
        {square, {0, 0}, true},
        {square, {9.99f, 5}, true},
        {square, {10, 5}, false},
        {square, {5, 10}, false},
        {square, {-0.001f, 5}, false},
        {square, {kNaN, 5}, false},
        {square, {5, kNaN}, false},
        {{kNaN, 0, 10, 10}, {5, 5}, false},
        {{10, 0, -10, 10}, {5, 5}, false},
        {{10, 0, -10, 10}, {10, 5}, false},
        {{0, 0, 0, 0}, {0, 0}, false},
        {{0, 0, kInf, kInf}, {1e30f, 1e30f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.rect.x << "," << c.rect.y << "," << c.rect.width << ","
                                        << c.rect.height << ") at " << c.point.x << "," << c.point.y);
        EXPECT_EQ(c.rect.Contains(c.point), c.inside);
        EXPECT_EQ(c.rect.Contains(Vector3{c.point.x, c.point.y, kNaN}), c.inside); // z is ignored
    }
}

TEST(Rects, AccessorsEqualityHashOrderAndText)
{
    Rect r = Rect::New(1, 2, 3, 4);
    EXPECT_TRUE(SameFloat(r.get_xMax(), 4) && SameFloat(r.get_yMax(), 6) && SameFloat(r.get_yMin(), 2));
    // The width is what is kept, not the right edge: x stays at 1 and xMax is worked out again
    // from the new width.
    r.set_width(0.1f);
    EXPECT_TRUE(SameFloat(r.get_xMax(), 1 + 0.1f));
    r.set_width(3);

    EXPECT_TRUE(r.Equals(Boxed(Rect{1, 2, 3, 4})));
    EXPECT_FALSE(r.Equals(Boxed(Rect{1, 2, 3, 4.5f})));
    EXPECT_FALSE(r.Equals(Boxed(PlimoEngine::Vector4{1, 2, 3, 4})));
    EXPECT_TRUE((Rect{kNaN, 2, 3, 4}.Equals(Boxed(Rect{kNaN, 2, 3, 4}))));

    const auto hash = [](float v) { return std::bit_cast<int32_t>(v); };
    const float x = -1, y = 2, w = -3, h = 4;
    // The mixing order is x, width, y, height, which differs from the order of the fields.
    // Negative x and width bring the sign bit into play, and the left shift goes through uint32_t
    // so that it drops out.
    EXPECT_EQ((Rect{x, y, w, h}.GetHashCode()),
              hash(x) ^ static_cast<int32_t>(static_cast<uint32_t>(hash(w)) << 2) ^ (hash(y) >> 2) ^
                  (hash(h) >> 1));
    // Swapping y and width has to change the hash. Here the shifted width and y bits are
    // 0x01000000 and 0x10000000; swapped, they are 0 and 0x10100000.
    EXPECT_NE((Rect{1, 2, 3, 4}.GetHashCode()), (Rect{1, 3, 2, 4}.GetHashCode()));

    EXPECT_EQ(Utf8(Rect{1, 2.5f, 3, 4}.ToString()), "(x:1, y:2.5, width:3, height:4)");
}

TEST(Rays, DirectionIsStoredNormalisedOrZero)
{
    struct Case
    {
        Vector3 direction, stored;
    };
    // Length 5 divides (3, 0, 4) to (0.6, 0, 0.8). A length of 1e-5 still counts as too short to
    // normalise and is stored as zero.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 1e-5f, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        Ray ray = Ray::New({1, 2, 3}, c.direction);
        EXPECT_TRUE(SameVector3(ray.get_direction(), c.stored.x, c.stored.y, c.stored.z));
        // Another direction goes in first, so the check after the next line cannot pass on the
        // value left by New.
        ray.set_direction({9, 9, 9});
        ray.set_direction(c.direction);
        EXPECT_TRUE(SameVector3(ray.get_direction(), c.stored.x, c.stored.y, c.stored.z));
        EXPECT_TRUE(SameVector3(ray.get_origin(), 1, 2, 3));
    }
    Ray ray = Ray::New({0, 0, 0}, {0, 0, 1});
    ray.set_origin({0, 0, 5});
    EXPECT_TRUE(SameVector3(ray.get_origin(), 0, 0, 5)); // not normalised
    EXPECT_EQ(Utf8(ray.ToString()), "Origin: (0, 0, 5), Dir: (0, 0, 1)");
}

TEST(SmallValueTypes, LayerMaskKeyframeAndHit)
{
    EXPECT_EQ(LayerMask::op_Implicit(LayerMask::op_Implicit(-1)), -1);
    EXPECT_EQ(LayerMask::op_Implicit(LayerMask::op_Implicit(1 << 8)), 256);

    Keyframe key;
    key.Ctor(1, 2);
    EXPECT_TRUE(SameFloat(key.get_inSlope(), 0) && SameFloat(key.get_outSlope(), 0));
    EXPECT_TRUE(SameFloat(key.get_time(), 1) && SameFloat(key.get_value(), 2));
    key.Ctor(1, 2, -3, 4);
    key.set_value(5);
    EXPECT_TRUE(SameFloat(key.get_inSlope(), -3) && SameFloat(key.get_outSlope(), 4) &&
                SameFloat(key.get_value(), 5));

    // The engine fills the hit as one block; nothing hit leaves the collider null.
    RaycastHit hit = {};
    hit.m_Point = {1, 2, 3};
    hit.m_FaceID = -1;
    EXPECT_TRUE(SameVector3(hit.get_point(), 1, 2, 3));
    EXPECT_FALSE(hit.get_collider());
    // The metadata offset counts from the start of the boxed object, so the box header is added to
    // the collider's 40 bytes within the struct.
    EXPECT_EQ(brenic::FindField(brenic::ClassOf<RaycastHit>(), "m_Collider")->offset,
              brenic::kBoxPayloadOffset + 40);
}

// xorshift128 as the engine documents it: seeded with the 1812433253 multiplier.
struct ReferenceXorshift
{
    uint32_t x, y, z, w;
    explicit ReferenceXorshift(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next()
    {
        // Taken before the words move down, since x is overwritten on the next line. The shifts
        // and the seeding products rely on unsigned arithmetic wrapping at 32 bits.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // Keeps the low 23 bits, so results run from 0 to 1 with both ends possible: 8388607 times the
    // factor rounds to exactly 1.
    float Unit() { return static_cast<float>(Next() & 0x7FFFFFu) * 1.1920930e-07f; }
};

class RandomStream : public testing::Test
{
protected:
    // The stream is global, so without a reseed each test would begin wherever earlier draws had
    // left it.
    void SetUp() override { GetGlobalRandom().Seed(kSeed); }
    static constexpr uint32_t kSeed = 20261217u;
};

TEST_F(RandomStream, ValueAndFloatRangeFollowTheSharedStream)
{
    ReferenceXorshift reference(kSeed);
    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(SameFloat(PlimoEngine::Random::get_value(), reference.Unit()));
        const float t = reference.Unit();
        // The draw weights the minimum, not the maximum: t = 0 gives 10.25 and t = 1 gives -3.5.
        ASSERT_TRUE(SameFloat(PlimoEngine::Random::Range(-3.5f, 10.25f), t * -3.5f + (1.0f - t) * 10.25f));
    }
    EXPECT_TRUE(SameFloat(PlimoEngine::Random::Range(2.0f, 2.0f), 2.0f));
    // Both ends: outputs whose low 23 bits are all zero and all one.
    XorShiftRandom& random = GetGlobalRandom();
    // With x at 0, t is 0 and the next output is w ^ (w >> 19) alone, which lets the test choose
    // its bits.
    random.x = random.y = random.z = 0;
    random.w = 0;
    EXPECT_EQ(std::bit_cast<uint32_t>(PlimoEngine::Random::get_value()), 0u);
    random.x = random.y = random.z = 0;
    random.w = 0x7FFFF0u; // w ^ (w >> 19) = 0x7FFFFF
    EXPECT_EQ(PlimoEngine::Random::get_value(), 1.0f);
}

TEST_F(RandomStream, IntegerRangeTakesAnUnsignedRemainder)
{
    struct Case
    {
        int32_t min, max;
    };
    // Equal bounds must stay out of this table, since the expected value below would then take a
    // remainder by zero. The widest row spans 4294967295, which fits uint32_t but not int32_t. All
    // rows run on one reference without a reseed between them.
    const Case cases[] = {{0, 10}, {-5, 5}, {3, 0}, {0, 1}, {-2147483647 - 1, 2147483647}, {10, -10}};
    ReferenceXorshift reference(kSeed);
    for (const Case& c : cases)
        for (int i = 0; i < 32; ++i)
        {
            SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
            const uint32_t r = reference.Next();
            const int32_t expected =
                c.min < c.max
                    ? static_cast<int32_t>(static_cast<uint32_t>(c.min) +
                                           r % (static_cast<uint32_t>(c.max) - static_cast<uint32_t>(c.min)))
                    : static_cast<int32_t>(static_cast<uint32_t>(c.min) -
                                           r % (static_cast<uint32_t>(c.min) - static_cast<uint32_t>(c.max)));
            ASSERT_EQ(PlimoEngine::Random::Range(c.min, c.max), expected);
        }
}

TEST_F(RandomStream, IntegerRangeEdges)
{
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(PlimoEngine::Random::Range(0, 1), 0);
        seen.insert(PlimoEngine::Random::Range(3, 0));
    }
    // With reversed bounds the first is included and the second is not: 3 minus a remainder of 0,
    // 1 or 2 gives 3, 2 or 1.
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3}));

    // (5, 5) is 5 and draws nothing: the next value is the one that was due.
    GetGlobalRandom().Seed(kSeed);
    ReferenceXorshift reference(kSeed);
    EXPECT_EQ(PlimoEngine::Random::Range(5, 5), 5);
    EXPECT_TRUE(SameFloat(PlimoEngine::Random::get_value(), reference.Unit()));
}

TEST_F(RandomStream, InsideUnitSphereTakesThreeDraws)
{
    ReferenceXorshift reference(kSeed);
    for (int i = 0; i < 100; ++i)
    {
        // Separate declarators run left to right, so the draws go to height, angle and radius in
        // that order; as arguments of one call their order would not be fixed.
        const float u1 = reference.Unit(), u2 = reference.Unit(), u3 = reference.Unit();
        const float z0 = 1.0f - 2.0f * u1;
        const float angle = (1.0f - u2) * 6.28318548f;
        // The cube root spreads points evenly through the volume: u3 = 0.125 gives radius 0.5, and
        // a ball of half the radius holds one eighth of the volume.
        const float radius = std::pow(u3, 0.33333334f);
        const float s = std::sqrt(1.0f - z0 * z0);
        const Vector3 p = PlimoEngine::Random::get_insideUnitSphere();
        EXPECT_NEAR(p.x, s * std::cos(angle) * radius, 1e-6f);
        EXPECT_NEAR(p.y, s * std::sin(angle) * radius, 1e-6f);
        EXPECT_NEAR(p.z, z0 * radius, 1e-6f);
        EXPECT_LE(Vector3::SqrMagnitude(p), 1.0f + 1e-6f);
    }
    // Agreement here, after 300 draws, shows that no call took more or fewer than three.
    EXPECT_TRUE(SameFloat(PlimoEngine::Random::get_value(), reference.Unit()));
}
} // namespace
