#include "Managed/PlimoEngine/Math/Bounds.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Tests/MathTestSupport.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"

#include <bit>
#include <cstring>
#include <limits>

// Colours (byte conversion, interpolation, equality two ways) and boxes (no reordering, growing,
// widening, equality and hash order).

using PlimoEngine::Bounds;
using PlimoEngine::Color;
using PlimoEngine::Color32;
using PlimoEngine::Vector3;
using PlimoEngine::Vector4;
using PlimoEngineTesting::Boxed;
using PlimoEngineTesting::kInf;
using PlimoEngineTesting::kNaN;
using PlimoEngineTesting::SameFloat;
using PlimoEngineTesting::SameVector3;
using PlimoEngineTesting::SameVector4;
using PlimoEngineTesting::Utf8;

namespace
{
TEST(Colors, ConvertToBytesByClampingScalingAndTruncating)
{
    struct Case
    {
        Color color;
        uint8_t r, g, b, a;
    };
    const Case cases[] = {
        {Color::get_yellow(), 255, 235, 4, 255},
        {{0.999f, 0.5f, 0.0f, 1.0f}, 254, 127, 0, 255},
        {{-1.0f, 2.0f, kNaN, 0.00392f}, 0, 255, 0, 0},
        {{1.0f / 255.0f, 0.9999999f, 0.5019608f, 1e-9f}, 1, 254, 128, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.color.r << "," << c.color.g << "," << c.color.b << "," << c.color.a);
        const Color32 bytes = Color32::op_Implicit(c.color);
        EXPECT_EQ(bytes.r, c.r);
        EXPECT_EQ(bytes.g, c.g);
        EXPECT_EQ(bytes.b, c.b);
        EXPECT_EQ(bytes.a, c.a);
    }
    // r is the low byte of the little-endian word.
    const Color32 bytes{1, 2, 3, 4};
    uint32_t word;
    std::memcpy(&word, &bytes, sizeof word);
    EXPECT_EQ(word, 0x04030201u);
}

TEST(Colors, StaticColoursLerpAndEquality)
{
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::get_yellow()), 1, 0.921568632f, 0.0156862754f, 1));
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::get_gray()), 0.5f, 0.5f, 0.5f, 1));
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::get_clear()), 0, 0, 0, 0));
    Color three;
    three.Ctor(0.25f, 0.5f, 0.75f);
    EXPECT_TRUE(SameFloat(three.a, 1));

    const Color black = Color::get_black(), white = Color::get_white();
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::Lerp(black, white, 2)), 1, 1, 1, 1));
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::Lerp(black, white, -1)), 0, 0, 0, 1));
    EXPECT_TRUE(SameVector4(Color::op_Implicit(Color::Lerp({0.2f, 0.4f, 0.6f, 0.8f}, {1, 0, 1, 0}, 0.3f)),
                            0.2f + (1 - 0.2f) * 0.3f, 0.4f + (0 - 0.4f) * 0.3f, 0.6f + (1 - 0.6f) * 0.3f,
                            0.8f + (0 - 0.8f) * 0.3f));

    const Color a{0.5f, 0.5f, 0.5f, 1}, close{0.5f, 0.500001f, 0.5f, 1};
    EXPECT_TRUE(Color::op_Equality(a, close));
    EXPECT_FALSE(Color::op_Inequality(a, close));
    EXPECT_FALSE(a.Equals(Boxed(close)));
    EXPECT_TRUE(a.Equals(Boxed(a)));
    EXPECT_FALSE(a.Equals(Boxed(Vector4{0.5f, 0.5f, 0.5f, 1})));
    EXPECT_FALSE(a.Equals(nullptr));
    const Color withNaN{kNaN, 0, 0, 1};
    EXPECT_TRUE(withNaN.Equals(Boxed(withNaN)));
    EXPECT_FALSE(Color::op_Equality(withNaN, withNaN));
    EXPECT_EQ(a.GetHashCode(), (Vector4{0.5f, 0.5f, 0.5f, 1}.GetHashCode()));
}

TEST(Colors, TextForms)
{
    EXPECT_EQ(Utf8(Color{1, 0.5f, 0.25f, 0}.ToString()), "RGBA(1, 0.5, 0.25, 0)");
    EXPECT_EQ(Utf8(Color32{255, 235, 4, 0}.ToString()), "RGBA(255, 235, 4, 0)");
}

TEST(Bounds, NegativeSizesAndCrossedCornersStayAsGiven)
{
    const Bounds negative = Bounds::New({1, 2, 3}, {-4, 2, 6});
    EXPECT_TRUE(SameVector3(negative.get_extents(), -2, 1, 3));
    EXPECT_TRUE(SameVector3(negative.get_size(), -4, 2, 6));
    EXPECT_TRUE(SameVector3(negative.get_min(), 3, 1, 0));
    EXPECT_TRUE(SameVector3(negative.get_max(), -1, 3, 6));

    Bounds crossed = Bounds::New({0, 0, 0}, {0, 0, 0});
    crossed.SetMinMax({5, 0, 0}, {1, 2, 2});
    EXPECT_TRUE(SameVector3(crossed.get_extents(), -2, 1, 1));
    EXPECT_TRUE(SameVector3(crossed.get_center(), 3, 1, 1));

    Bounds widened = Bounds::New({0, 0, 0}, {2, 4, 6});
    widened.Expand(-2);
    EXPECT_TRUE(SameVector3(widened.get_extents(), 0, 1, 2));
    widened.Expand(-2);
    EXPECT_TRUE(SameVector3(widened.get_extents(), -1, 0, 1));
    EXPECT_TRUE(SameVector3(widened.get_center(), 0, 0, 0));
    widened.Expand(0.3f);
    EXPECT_TRUE(SameVector3(widened.get_extents(), -1 + 0.15f, 0.15f, 1 + 0.15f));
}

TEST(Bounds, GrowToIncludeGoesThroughTheCorners)
{
    Bounds box = Bounds::New({0, 0, 0}, {2, 2, 2});
    box.GrowToInclude(Vector3{3, -0.5f, 0});
    EXPECT_TRUE(SameVector3(box.get_min(), -1, -1, -1));
    EXPECT_TRUE(SameVector3(box.get_max(), 3, 1, 1));
    EXPECT_TRUE(SameVector3(box.get_center(), 1, 0, 0));

    // A box inside: the corners stay, the centre and extents come again from them.
    Bounds outer = Bounds::New({0.1f, 0.2f, 0.3f}, {1.7f, 2.9f, 3.3f});
    const Vector3 min = outer.get_min(), max = outer.get_max();
    outer.GrowToInclude(Bounds::New({0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f}));
    const Vector3 extents{(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f};
    EXPECT_TRUE(SameVector3(outer.get_extents(), extents.x, extents.y, extents.z));
    EXPECT_TRUE(SameVector3(outer.get_center(), min.x + extents.x, min.y + extents.y, min.z + extents.z));

    Bounds grown = Bounds::New({0, 0, 0}, {2, 2, 2});
    grown.GrowToInclude(Bounds::New({4, 0, 0}, {2, 6, 2}));
    EXPECT_TRUE(SameVector3(grown.get_min(), -1, -3, -1));
    EXPECT_TRUE(SameVector3(grown.get_max(), 5, 3, 1));
}

TEST(Bounds, EqualityHashAndText)
{
    const Bounds box = Bounds::New({1, 2, 3}, {4, 6, 8});
    EXPECT_TRUE(box.Equals(Boxed(box)));
    EXPECT_FALSE(box.Equals(Boxed(Bounds::New({1, 2, 3}, {4, 6, 8.5f}))));
    EXPECT_FALSE(box.Equals(Boxed(Vector3{1, 2, 3})));
    EXPECT_FALSE(box.Equals(PlimoEngineTesting::Text("box")));
    EXPECT_FALSE(box.Equals(nullptr));
    const Bounds withNaN = Bounds::New({kNaN, 0, 0}, {1, 1, kNaN});
    EXPECT_TRUE(withNaN.Equals(Boxed(withNaN)));

    const Vector3 centre{1, 2, 3}, extents{2, 3, 4};
    EXPECT_EQ(box.GetHashCode(),
              centre.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(extents.GetHashCode()) << 2));
    Bounds swapped = box;
    swapped.set_center(extents);
    swapped.set_extents(centre);
    EXPECT_NE(swapped.GetHashCode(), box.GetHashCode());
    EXPECT_EQ(box.GetHashCode(), Bounds::New({1, 2, 3}, {4, 6, 8}).GetHashCode());

    EXPECT_EQ(Utf8(box.ToString()), "Center: (1, 2, 3), Extents: (2, 3, 4)");
}
} // namespace
