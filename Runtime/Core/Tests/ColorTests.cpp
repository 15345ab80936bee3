/*
 * Checks colour conversion and parsing, half-float conversion and gradients against worked values.
 * Gradient tests set keys, then evaluate single times, four times at once or a baked table. Key
 * times are stored as 16-bit fractions of 65535, so several expected values lie slightly off the
 * round number. Some tests write the gradient's counts and mode directly, to reach states that the
 * key setters would not produce.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Copies the bits unchanged, which lets a test build a NaN with an exact payload.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

ColorRGBA8 Evaluate(const Gradient& g, float t)
{
    return g.EvaluateColor32(t);
}
} // namespace

// GoogleTest finds this overload through the type's namespace and uses it in failure messages. The
// casts to int are needed because a uint8_t would print as a character.
void PrintTo(const ColorRGBA8& c, std::ostream* os)
{
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

TEST(Color, FloatToByteConversion)
{
    ColorRGBA8 out;
    // Values are clamped, then rounded to nearest: 0.5 * 255 = 127.5 gives 128 and 0.999 * 255 =
    // 254.7 gives 255.
    ColorRGBAToColorRGBA8(out, ColorRGBA(-0.5f, 0.5f, 1.5f, 0.999f));
    EXPECT_EQ(out, ColorRGBA8(0, 128, 255, 255));
    // NaN has to end up as 0. It fails every comparison, so the result depends on how the clamp is
    // written.
    ColorRGBAToColorRGBA8(out, ColorRGBA(NAN, 0.2f, 1.0f, 0.0f));
    EXPECT_EQ(out, ColorRGBA8(0, 51, 255, 0));
    // Bytes lie in memory as r, g, b, a.
    const ColorRGBA8 c(1, 2, 3, 4);
    uint8_t bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
}

TEST(Color, TemperatureToRGB)
{
    // 500 gives the same colour as 1000, and 50000 the same as 40000, so the temperature is
    // clamped at both ends.
    struct
    {
        float kelvin;
        float r, g, b;
    } cases[] = {
        {500.0f, 1.0f, 0.04161165f, 0.003336698f},
        {1000.0f, 1.0f, 0.04161165f, 0.003336698f},
        {2700.0f, 1.0f, 0.3989093f, 0.09633338f},
        {6500.0f, 1.0f, 0.9433625f, 0.9827903f},
        // The boundary takes the upper red and green formulas and the lower blue one.
        {6570.0f, 1.0f, 0.9517204f, 0.9983156f},
        {10000.0f, 0.6028888f, 0.7100564f, 1.0f},
        {40000.0f, 0.3291131f, 0.502752f, 1.0f},
        {50000.0f, 0.3291131f, 0.502752f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const ColorRGBA colour = ColorTemperatureToRGB(c.kelvin);
        EXPECT_NEAR(colour.r, c.r, 2e-6f) << c.kelvin;
        EXPECT_NEAR(colour.g, c.g, 2e-6f) << c.kelvin;
        EXPECT_NEAR(colour.b, c.b, 2e-6f) << c.kelvin;
        EXPECT_EQ(colour.a, 1.0f);
    }
}

TEST(Color, ParseColorString)
{
    // A short form doubles each digit, so the alpha digit 8 becomes 0x88 = 136. Names ignore
    // letter case, but only the listed spelling counts: grey is known and gray is not.
    struct
    {
        const char* text;
        bool parsed;
        ColorRGBA8 colour;
    } cases[] = {
        {"#F00", true, {255, 0, 0, 255}},
        {"#f008", true, {255, 0, 0, 136}},
        {"#12345678", true, {0x12, 0x34, 0x56, 0x78}},
        {"#A0b1C2", true, {0xA0, 0xB1, 0xC2, 255}},
        {"#12345", false, {255, 255, 255, 255}},
        {"#GG0000", false, {255, 255, 255, 255}},
        {"#1234567890", false, {255, 255, 255, 255}},
        {"#", false, {255, 255, 255, 255}},
        {"Red", true, {255, 0, 0, 255}},
        {"LIGHTBLUE", true, {173, 216, 230, 255}},
        {"brown", true, {165, 42, 42, 255}},
        {"grey", true, {128, 128, 128, 255}},
        {"gray", false, {255, 255, 255, 255}},
        {"black", true, {0, 0, 0, 255}},
        {"", false, {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        // No row expects this starting colour, so the check also proves that a failed parse writes
        // white and does not leave the output alone.
        ColorRGBA8 out(1, 2, 3, 4);
        EXPECT_EQ(ParseColorString(c.text, out), c.parsed) << c.text;
        EXPECT_EQ(out, c.colour) << c.text;
    }
}

TEST(Color, ActiveColorSpaceComesFromTheInstalledQuery)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetActiveColorSpaceQuery([] { return 1; });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    // The query is global state. Removing it brings back the -1 that means no query is installed,
    // which the first check relies on.
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

TEST(Half, BitPatterns)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 65504 is the largest finite half. 65520 lies midway to the next step and already becomes
    // infinity, while 65519 rounds down. Halves near 4466 are 4 apart, and this tie between 4464
    // and 4468 goes up to the odd pattern 0x6C5D, so ties round away from zero and not to even. At
    // the small end 3e-8 is just over half of the smallest subnormal and 2.98e-8 just under.
    struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},     {-1.0f, 0xBC00},         {0.5f, 0x3800},          {0.1f, 0x2E66},
        {0.0f, 0x0000},     {-0.0f, 0x8000},         {65504.0f, 0x7BFF},      {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00}, {1e10f, 0x7C00},         {-1e10f, 0xFC00},        {inf, 0x7C00},
        {-inf, 0xFC00},     {6.1035156e-5f, 0x0400}, {5.9604645e-8f, 0x0001}, {2.98e-8f, 0x0000},
        {3e-8f, 0x0001},    {4466.0f, 0x6C5D},       {4465.0f, 0x6C5C},       {1e-30f, 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;

    // NaN stays NaN, even when its payload sits below the half mantissa.
    for (uint32_t bits : {0x7FC00000u, 0x7F800001u, 0xFFC00000u})
    {
        // In 0x7F800001 only the lowest mantissa bit is set. Shifting it out would leave a zero
        // mantissa, which means infinity, so the conversion has to keep some bit set.
        const uint16_t h = FloatToHalf(FromBits(bits));
        EXPECT_EQ(h & 0x7C00, 0x7C00) << std::hex << bits;
        EXPECT_NE(h & 0x03FF, 0) << std::hex << bits;
        EXPECT_EQ(h & 0x8000, (bits >> 16) & 0x8000);
    }

    // The table is indexed by the float's exponent. An entry holds a shift in its upper 16 bits
    // and a base in its lower 16. The base is the half pattern with one extra low bit for
    // rounding: for 1.0 the exponent is 127, the base is 15 << 11 = 0x7800, and dropping the extra
    // bit gives 0x3C00.
    EXPECT_EQ(FloatToHalfTable[0], 24u << 16);
    EXPECT_EQ(FloatToHalfTable[127], (15u << 11) | (12u << 16));
    EXPECT_EQ(FloatToHalfTable[102], 1u | (23u << 16));
    EXPECT_EQ(FloatToHalfTable[112], 0x400u | (13u << 16));
    EXPECT_EQ(FloatToHalfTable[143], 0xF800u | (24u << 16));
    EXPECT_EQ(FloatToHalfTable[255], 0xF800u | (12u << 16));
}

TEST(Gradient, KeySetting)
{
    Gradient g;
    EXPECT_EQ(Evaluate(g, 0.3f), ColorRGBA8(255, 255, 255, 255));

    const Gradient::ColorKey one[1] = {{ColorRGBA(1, 0, 0, 1), 0.4f}};
    g.SetColorKeys(one, 1);
    // A single key is spread over the whole range: it is stored twice, at both ends, and its own
    // time of 0.4 is lost.
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1].r, 1.0f);
    EXPECT_EQ(g.m_Keys[1].g, 0.0f);
    EXPECT_EQ(Evaluate(g, 0.9f), ColorRGBA8(255, 0, 0, 255));

    // Ten keys: the first eight count; times are clamped and sorted, equal times keep their order.
    Gradient::ColorKey ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = {ColorRGBA(i / 10.0f, 0, 0, 1), 0.5f};
    ten[0].time = 1.2f;
    ten[1].time = -1.0f;
    g.SetColorKeys(ten, 10);
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_Keys[0].r, 0.1f);
    EXPECT_EQ(g.m_ColorTimes[1], 32768);
    // Key 1 was clamped to the start and key 0 to the end, so keys 2 to 7 fill slots 1 to 6 in
    // their old order. Keys 8 and 9 were dropped before sorting.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(g.m_Keys[i].r, (i + 1) / 10.0f) << i;
    EXPECT_EQ(g.m_ColorTimes[7], 65535);
    EXPECT_EQ(g.m_Keys[7].r, 0.0f);
    // Alpha is a separate channel group in the same slots.
    EXPECT_EQ(g.m_Keys[0].a, 1.0f);
}

TEST(Gradient, BlendAndFixedEvaluation)
{
    Gradient g;
    const Gradient::ColorKey colours[3] = {
        {ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 1, 0, 1), 0.5f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    // An alpha key gives the alpha first and then the time, so alpha is 0 up to 0.25 and rises to
    // 1 at 0.75.
    const Gradient::AlphaKey alphas[2] = {{0.0f, 0.25f}, {1.0f, 0.75f}};
    g.SetColorKeys(colours, 3);
    g.SetAlphaKeys(alphas, 2);

    // Fixed mode takes the colour of the next key and does not mix. At 0.25 that is already the
    // green of the key at 0.5, and at 0.5 the alpha is already that of the key at 0.75.
    struct
    {
        float t;
        ColorRGBA8 blend, fixed;
    } cases[] = {
        {-1.0f, {255, 0, 0, 0}, {255, 0, 0, 0}},
        {0.0f, {255, 0, 0, 0}, {255, 0, 0, 0}},
        // The key at 0.5 is stored as 32768/65535, a little after the midpoint.
        {0.25f, {128, 127, 0, 0}, {0, 255, 0, 0}},
        {0.5f, {0, 255, 0, 128}, {0, 255, 0, 255}},
        {0.75f, {0, 128, 127, 255}, {0, 0, 255, 255}},
        {2.0f, {0, 0, 255, 255}, {0, 0, 255, 255}},
    };
    for (const auto& c : cases)
    {
        g.m_Mode = 0;
        EXPECT_EQ(Evaluate(g, c.t), c.blend) << c.t;
        g.m_Mode = 1;
        EXPECT_EQ(Evaluate(g, c.t), c.fixed) << c.t;
    }

    // Below two keys a channel group stays at 1.
    Gradient loaded = g;
    // The count is written directly, as loaded data could have it. With both keys in use the alpha
    // at time 0 would be 0, so 255 shows that the group is skipped.
    loaded.m_NumAlphaKeys = 1;
    loaded.m_Mode = 0;
    EXPECT_EQ(Evaluate(loaded, 0.0f).a, 255);
}

// Keys at equal times: the colour runs from the segment before them to the one after, jumping between.
TEST(Gradient, EqualKeyTimesMakeAJump)
{
    Gradient g;
    const Gradient::ColorKey colours[4] = {{ColorRGBA(1, 0, 0, 1), 0.0f},
                                           {ColorRGBA(0, 1, 0, 1), 0.5f},
                                           {ColorRGBA(0, 0, 1, 1), 0.5f},
                                           {ColorRGBA(1, 1, 1, 1), 1.0f}};
    g.SetColorKeys(colours, 4);
    EXPECT_EQ(Evaluate(g, 0.25f), ColorRGBA8(128, 127, 0, 255));
    EXPECT_EQ(Evaluate(g, 0.75f), ColorRGBA8(127, 127, 255, 255));
    // Just before the jump there must be no trace of blue, and just after it blue must be full.
    // The 1 in the other channels is the small step into each segment, 0.002 * 255 = 0.5 rounded
    // up.
    EXPECT_EQ(Evaluate(g, 0.499f), ColorRGBA8(1, 254, 0, 255));
    EXPECT_EQ(Evaluate(g, 0.501f), ColorRGBA8(1, 1, 255, 255));

    // The four-wide entry points give each time its own segment.
    const float times[4] = {0.75f, 0.25f, 0.501f, 0.0f};
    ColorRGBAx4 four;
    GradientEvaluateBlend4(g, times, four);
    EXPECT_NEAR(four.r[0], 0.5f, 1e-3f);
    EXPECT_NEAR(four.b[0], 1.0f, 1e-6f);
    EXPECT_NEAR(four.r[1], 0.5f, 1e-3f);
    EXPECT_NEAR(four.g[1], 0.5f, 1e-3f);
    EXPECT_NEAR(four.b[2], 1.0f, 1e-2f);
    EXPECT_EQ(four.r[3], 1.0f);
}

TEST(Gradient, LoadedKeyCountsAboveEightAreClamped)
{
    Gradient g;
    const Gradient::ColorKey colours[2] = {{ColorRGBA(0, 0, 0, 1), 0.0f}, {ColorRGBA(1, 1, 1, 1), 1.0f}};
    g.SetColorKeys(colours, 2);
    // The unused slots get the end time, so that a gradient with eight keys is still sorted and
    // can serve as the reference.
    for (int i = 2; i < Gradient::kMaxKeys; ++i)
    {
        g.m_ColorTimes[i] = 65535;
        g.m_AlphaTimes[i] = 65535;
    }
    Gradient eight = g;
    eight.m_NumColorKeys = 8;
    eight.m_NumAlphaKeys = 8;
    Gradient damaged = g;
    // These counts reach past the eight slots. Evaluation and baking must limit them on their own,
    // as nothing has corrected the stored counts yet.
    damaged.m_NumColorKeys = 200;
    damaged.m_NumAlphaKeys = 255;

    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(Evaluate(damaged, t), Evaluate(eight, t)) << t;
    GradientBakedTable fromDamaged, fromEight;
    Gradient::Bake(damaged, fromDamaged);
    Gradient::Bake(eight, fromEight);
    EXPECT_EQ(fromDamaged.count, fromEight.count);
    EXPECT_LE(fromDamaged.count, 16);

    damaged.ValidateColorKeys();
    damaged.ValidateAlphaKeys();
    EXPECT_EQ(damaged.m_NumColorKeys, 8);
    EXPECT_EQ(damaged.m_NumAlphaKeys, 8);
}

TEST(Gradient, Bake)
{
    GradientBakedTable table;
    Gradient::Bake(Gradient(), table);
    EXPECT_EQ(table.count, 3);
    const float expected[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    // The loop runs one past the count of 3, because the entries behind it are filled as well:
    // time 1 and the last colour.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(table.times[i], expected[i]) << i;
        EXPECT_EQ(table.colours[i], ColorRGBA8(255, 255, 255, 255)) << i;
    }
    EXPECT_EQ(table.inverseSegmentLengths[1], 1.0f);

    Gradient g;
    const Gradient::ColorKey colours[3] = {
        {ColorRGBA(1, 0, 0, 1), 0.0f}, {ColorRGBA(0, 1, 0, 1), 0.5f}, {ColorRGBA(0, 0, 1, 1), 1.0f}};
    // Alpha is 1 at both keys, so these add a baked time at 0.25 without changing any colour.
    const Gradient::AlphaKey alphas[2] = {{1.0f, 0.25f}, {1.0f, 1.0f}};
    g.SetColorKeys(colours, 3);
    g.SetAlphaKeys(alphas, 2);
    Gradient::Bake(g, table);
    // 0, 0.25, 0.5, 1 and the appended 1.
    ASSERT_EQ(table.count, 5);
    EXPECT_EQ(table.times[0], 0.0f);
    EXPECT_NEAR(table.times[1], 0.25f, 1e-5f);
    EXPECT_NEAR(table.times[2], 0.5f, 1e-5f);
    EXPECT_EQ(table.times[3], 1.0f);
    EXPECT_EQ(table.times[4], 1.0f);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(table.times[i], 1.0f);
    EXPECT_EQ(table.colours[2], ColorRGBA8(0, 255, 0, 255));
    // Entry i belongs to the segment that ends at time i: 1 / (0.25 - 0) = 4 and 1 / (1 - 0.5) =
    // 2.
    EXPECT_NEAR(table.inverseSegmentLengths[1], 4.0f, 1e-3f);
    EXPECT_NEAR(table.inverseSegmentLengths[3], 2.0f, 1e-3f);

    // Fixed mode samples just before each key time.
    g.m_Mode = 1;
    Gradient::Bake(g, table);
    // The offset is one step of the stored times, 1 / 65535. Sampling that little before a key
    // still gets the colour that holds up to it.
    EXPECT_FLOAT_EQ(table.times[0], -1.5259022e-5f);
    EXPECT_EQ(table.colours[2], ColorRGBA8(0, 255, 0, 255));
    EXPECT_EQ(table.colours[3], ColorRGBA8(0, 0, 255, 255));
}
