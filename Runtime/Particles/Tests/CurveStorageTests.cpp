/*
 * Checks that min-max curves and gradients survive being stored and read back, and that data in
 * the older form is converted. RoundTripEveryWay sends one value through native, byte-swapped and
 * type-tree reads and compares the copies by behaviour and by the bytes they write again. The Old
 * structs write version 1 data, which ReadOld passes through a type tree into the current types.
 * Further cases damage the stored mode and expect a plain constant or colour with a single logged
 * error.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Stored forms of min-max curves and gradients through every back end, and the older forms.

namespace
{
// Counts the object references the remap pass reports and hands each id back unchanged. Curves and
// gradients hold no references, so the count has to stay 0.
class NoReferences : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        ++visits;
        return id;
    }
    int visits = 0;
};

// Writes the value, builds its tree, reads it back natively, byte-swapped, by tree in both orders, runs
// the reference pass over each copy, and checks every copy and that each writes the same bytes again.
template <class T, class Check>
void RoundTripEveryWay(T& written, Check check)
{
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    TypeTree tree;
    BuildTree(written, tree);
    // The swap works in place, so it gets its own copy; the untouched bytes are still needed for
    // the native reads and the final comparison.
    dynamic_array<uint8_t> swapped(bytes);
    // The returned offset must equal the full size, which shows that the tree describes the whole
    // block. A failed ASSERT leaves only this helper, and the calling test goes on with its next
    // mode.
    ASSERT_EQ(swapped.size(), SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()));
    T native, fromSwapped, byTree, swappedByTree;
    EXPECT_EQ(bytes.size(), ReadFromBytes<false>(bytes, native));
    EXPECT_EQ(bytes.size(), ReadFromBytes<true>(swapped, fromSwapped));
    ReadByTree(tree, bytes, byTree);
    // The tree is the one built from the native value: it describes fields rather than byte order,
    // so the flag alone tells the reader to swap.
    ReadByTree(tree, swapped, swappedByTree, kSwapEndianess);
    for (T* copy : {&native, &fromSwapped, &byTree, &swappedByTree})
    {
        NoReferences functor;
        // The remap runs before the check and the second write, so both would also notice if the
        // pass had altered the value.
        ReferenceRemapTransfer remap(0, &functor, true);
        remap.Transfer(*copy, "Base");
        EXPECT_EQ(0, functor.visits);
        check(*copy);
        dynamic_array<uint8_t> again = WriteToBytes(*copy);
        ASSERT_EQ(bytes.size(), again.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
    }
}

std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    // Visits only the direct children of the root, in stored order, so a curve counts as one entry
    // and its inner fields do not appear.
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(std::string(child.Type()) + " " + child.Name());
    return names;
}

int32_t WordAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    // Copying the four bytes avoids reading an int through a pointer that may not be aligned for
    // it.
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Keys start with time and value. Three keys fit the optimized form of a curve and five do not,
// and the tests below use the two curves for these two outcomes.
const AnimationCurveFloat kStoredHump = MakeTestCurve({{0, 0, 0, 3}, {0.4f, 1, 0, 0}, {1, 0.25f, -1, 0}});
const AnimationCurveFloat kStoredFiveKeys =
    MakeTestCurve({{0, 0, 0, 0}, {0.2f, 1, 0, 0}, {0.4f, 0, 0, 0}, {0.6f, 1, 0, 0}, {1, 0, 0, 0}});

// The form older data was written in: the same fields under version 1.
struct OldMinMaxCurve
{
    DECLARE_SERIALIZE_TYPE("MinMaxCurve")
    uint16_t minMaxState = 0;
    float scalar = 0;
    float minScalar = 0;
    AnimationCurveFloat maxCurve, minCurve;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(minMaxState);
        // The mode takes two bytes; the alignment pads it to four, so scalar starts at offset 4.
        transfer.Align();
        TRANSFER(scalar);
        TRANSFER(minScalar);
        TRANSFER(maxCurve);
        TRANSFER(minCurve);
    }
};

// Differs from the current gradient in its version and in its colours, which are stored as four
// bytes instead of floats.
struct OldMinMaxGradient
{
    DECLARE_SERIALIZE_TYPE("MinMaxGradient")
    uint16_t minMaxState = 0;
    ColorRGBA8 minColor{0, 0, 0, 0};
    ColorRGBA8 maxColor{0, 0, 0, 0};
    bool writeMaxColor = true;
    Gradient maxGradient, minGradient;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(minMaxState);
        transfer.Align();
        TRANSFER(minColor);
        // The same Transfer produces both the bytes and the type tree, so leaving the field out
        // here removes it from both and they still match.
        if (writeMaxColor)
            TRANSFER(maxColor);
        TRANSFER(maxGradient);
        TRANSFER(minGradient);
    }
};

// Reads through the tree because it carries the old version and field types; the plain byte reader
// is given neither and could not know that a conversion is due.
template <class Old, class New>
void ReadOld(Old& old, New& value)
{
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    TypeTree tree;
    BuildTree(old, tree);
    ReadByTree(tree, bytes, value);
}
} // namespace

TEST(MinMaxCurveStorageTests, EveryModeRoundTripsThroughEveryBackEnd)
{
    struct Case
    {
        const char* name;
        int mode;
        bool optimized;
    } cases[] = {{"constant", kMinMaxCurveConstant, false},
                 {"curve", kMinMaxCurveCurve, true},
                 {"two curves", kMinMaxCurveTwoCurves, false},
                 {"two constants", kMinMaxCurveTwoConstants, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve written;
        written.Init(c.mode, -2.5f);
        written.SetMinScalar(0.75f);
        if (c.mode == kMinMaxCurveCurve || c.mode == kMinMaxCurveTwoCurves)
            written.GetMaxCurve() = kStoredHump;
        if (c.mode == kMinMaxCurveTwoCurves)
            written.GetMinCurve() = kStoredFiveKeys;
        // The curves were assigned through references, so the optimized form has to be brought up
        // to date before the expected values are taken.
        written.UpdateOptimized();
        // The random numbers include 0 and 1, so the two-value modes are checked at both ends of
        // their blend as well as between.
        const float times[4] = {0.1f, 0.4f, 0.7f, 1.0f}, randoms[4] = {0.0f, 0.3f, 1.0f, 0.6f};
        float expected[4];
        EvaluateMinMaxCurve4(written, times, randoms, expected);
        RoundTripEveryWay(written,
                          [&](MinMaxCurve& read)
                          {
                              EXPECT_EQ(c.mode, read.GetMode());
                              EXPECT_EQ(-2.5f, read.GetScalar());
                              EXPECT_EQ(0.75f, read.GetMinScalar());
                              // Expected only for the single three-key curve. In the two-curve row
                              // the five-key min curve does not fit, which keeps the flag clear
                              // for the pair.
                              EXPECT_EQ(c.optimized, read.IsOptimized());
                              float out[4];
                              EvaluateMinMaxCurve4(read, times, randoms, out);
                              // Compared bit for bit: a copy must evaluate exactly like the
                              // original, not just closely.
                              EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
                          });
    }
}

TEST(MinMaxCurveStorageTests, AConstantStillWritesTwoEmptyDefaultCurves)
{
    MinMaxCurve constant;
    constant.Init(kMinMaxCurveTwoCurves, 3.0f); // curves made, then unused
    constant.Init(kMinMaxCurveConstant, 3.0f);
    const dynamic_array<uint8_t> bytes = WriteToBytes(constant);
    // The mode with its padding and the two scalars take 12 bytes and each empty curve 16, so the
    // curves start at 12 and 28 and the total is 12 + 2 * 16 = 44.
    ASSERT_EQ(44u, bytes.size());
    for (size_t curve : {12u, 28u})
    {
        EXPECT_EQ(0, WordAt(bytes, curve));
        EXPECT_EQ(kCurveClamp, WordAt(bytes, curve + 4));
        EXPECT_EQ(kCurveClamp, WordAt(bytes, curve + 8));
        EXPECT_EQ(4, WordAt(bytes, curve + 12));
    }
    TypeTree tree;
    BuildTree(constant, tree);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_EQ((std::vector<std::string>{"UInt16 minMaxState", "float scalar", "float minScalar",
                                        "AnimationCurve maxCurve", "AnimationCurve minCurve"}),
              ChildNames(tree));
}

TEST(MinMaxCurveStorageTests, CurvesThatDoNotFitLeaveTheFlagClear)
{
    MinMaxCurve written;
    written.Init(kMinMaxCurveCurve, 1.0f);
    written.GetMaxCurve() = kStoredFiveKeys;
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    MinMaxCurve read;
    ReadFromBytes<false>(bytes, read);
    EXPECT_EQ(5, read.GetMaxRecord()->curve.GetKeyCount());
    // Nothing here calls UpdateOptimized, so the flag shows what the read itself decided.
    EXPECT_FALSE(read.IsOptimized());
    const float times[4] = {0.2f, 0.3f, 0.6f, 0.9f}, randoms[4] = {};
    float out[4];
    EvaluateMinMaxCurve4(read, times, randoms, out);
    // The scalar is 1, so the result must equal the curve's own evaluation without scaling.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(kStoredFiveKeys.Evaluate(times[k]), out[k]);
}

TEST(MinMaxCurveStorageTests, DamagedModesAreReadAsConstantsWithOneError)
{
    for (uint16_t damaged : {uint16_t(4), uint16_t(0xFFFF)})
    {
        OldMinMaxCurve stored;
        stored.minMaxState = damaged;
        stored.scalar = 6.0f;
        // The old struct serves only to store a mode the current type would not hold. It is read
        // back without a tree, which works because both forms have the same field layout.
        dynamic_array<uint8_t> bytes = WriteToBytes(stored);
        // Capture starts after the write, so the one expected entry comes from reading.
        LogCapture log;
        MinMaxCurve read;
        ReadFromBytes<false>(bytes, read);
        EXPECT_EQ(kMinMaxCurveConstant, read.GetMode());
        EXPECT_EQ(6.0f, read.GetScalar());
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_NE(std::string::npos, entries[0].message.find("minMaxState")) << entries[0].message;
        EXPECT_EQ(kLogTypeError, entries[0].logType);
    }
}

TEST(MinMaxCurveStorageTests, OldTwoConstantsComeFromTheFirstKeysOfTheCurves)
{
    struct Case
    {
        const char* name;
        AnimationCurveFloat max, min;
        float expectedScalar, expectedMinScalar;
    } cases[] = {
        {"both keyed", MakeTestCurve({{0, 3, 0, 0}, {1, 9, 0, 0}}), MakeTestCurve({{0.5f, -1, 0, 0}}), 6.0f,
         -2.0f},
        {"empty curves", MakeTestCurve({}), MakeTestCurve({}), 0.0f, 0.0f},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldMinMaxCurve old;
        old.minMaxState = kMinMaxCurveTwoConstants;
        old.scalar = 2.0f;
        // Must not be used: the min value comes from scalar and the min curve, and 100 would stand
        // out in the result.
        old.minScalar = 100.0f;
        old.maxCurve = c.max;
        old.minCurve = c.min;
        MinMaxCurve read;
        ReadOld(old, read);
        EXPECT_EQ(kMinMaxCurveTwoConstants, read.GetMode());
        EXPECT_EQ(c.expectedScalar, read.GetScalar());
        EXPECT_EQ(c.expectedMinScalar, read.GetMinScalar());
    }
    // Other old modes read as they stand.
    OldMinMaxCurve curve;
    curve.minMaxState = kMinMaxCurveCurve;
    curve.scalar = 2.0f;
    curve.maxCurve = kStoredHump;
    MinMaxCurve read;
    ReadOld(curve, read);
    EXPECT_EQ(2.0f, read.GetScalar());
    EXPECT_EQ(3, read.GetMaxRecord()->curve.GetKeyCount());
    // Old data passes through the same step as new data after reading, so a three-key curve ends
    // up optimized here too.
    EXPECT_TRUE(read.IsOptimized());
}

namespace
{
Gradient StoredTwoKeyGradient(ColorRGBA from, ColorRGBA to, int mode)
{
    Gradient gradient;
    const Gradient::ColorKey colours[2] = {{from, 0.0f}, {to, 1.0f}};
    // The alpha keys take their values from the two colours, so one pair of arguments sets both
    // key lists.
    const Gradient::AlphaKey alphas[2] = {{from.a, 0.0f}, {to.a, 1.0f}};
    gradient.SetColorKeys(colours, 2);
    gradient.SetAlphaKeys(alphas, 2);
    gradient.m_Mode = mode;
    return gradient;
}
} // namespace

TEST(MinMaxGradientStorageTests, EveryModeRoundTripsThroughEveryBackEnd)
{
    // The loop relies on the modes being consecutive numbers from the single colour to the random
    // colour.
    for (int mode = kMinMaxGradientColor; mode <= kMinMaxGradientRandomColor; ++mode)
    {
        SCOPED_TRACE(mode);
        MinMaxGradient written;
        written.SetMode(mode);
        written.minColor = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
        written.maxColor = ColorRGBA(0.9f, 0.8f, 0.7f, 0.6f);
        // SetMode has already decided which gradients exist, and only those are filled. The max
        // gradient is blended and the min gradient held, so the gradient's own mode must survive
        // storage as well.
        if (written.GetMaxGradientIfAny() != nullptr)
            written.GetMaxGradient() =
                StoredTwoKeyGradient(ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 0, 1, 0.5f), 0);
        if (written.GetMinGradientIfAny() != nullptr)
            written.GetMinGradient() = StoredTwoKeyGradient(ColorRGBA(0, 1, 0, 1), ColorRGBA(1, 1, 1, 1), 1);
        const float times[4] = {0.0f, 0.3f, 0.6f, 1.0f}, randoms[4] = {0.9f, 0.1f, 0.5f, 1.0f};
        ColorRGBA8 expected[4];
        EvaluateMinMaxGradient4<true, false>(written, times, randoms, expected);
        RoundTripEveryWay(written,
                          [&](MinMaxGradient& read)
                          {
                              EXPECT_EQ(mode, read.GetMode());
                              EXPECT_EQ(written.minColor, read.minColor);
                              EXPECT_EQ(written.maxColor, read.maxColor);
                              ColorRGBA8 out[4];
                              EvaluateMinMaxGradient4<true, false>(read, times, randoms, out);
                              for (int k = 0; k < 4; ++k)
                                  EXPECT_EQ(expected[k], out[k]);
                          });
    }
    MinMaxGradient value;
    TypeTree tree;
    BuildTree(value, tree);
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_EQ((std::vector<std::string>{"UInt16 minMaxState", "ColorRGBA minColor", "ColorRGBA maxColor",
                                        "Gradient maxGradient", "Gradient minGradient"}),
              ChildNames(tree));
}

TEST(MinMaxGradientStorageTests, OldEightBitColoursBecomeFloats)
{
    OldMinMaxGradient old;
    old.minMaxState = kMinMaxGradientTwoColors;
    old.minColor = ColorRGBA8(255, 0, 51, 102);
    old.maxColor = ColorRGBA8(1, 2, 3, 4);
    MinMaxGradient read;
    ReadOld(old, read);
    EXPECT_EQ(kMinMaxGradientTwoColors, read.GetMode());
    // Bytes are divided by 255: 51 becomes 0.2 and 102 becomes 0.4.
    EXPECT_EQ(ColorRGBA(1.0f, 0.0f, 0.2f, 0.4f), read.minColor);
    EXPECT_EQ(ColorRGBA(1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f), read.maxColor);

    // A colour the old data lacks is opaque white.
    OldMinMaxGradient partial;
    partial.writeMaxColor = false;
    MinMaxGradient fromPartial;
    // Starts clear so that the expected white can only come from the read and not from a value
    // left in place.
    fromPartial.maxColor = ColorRGBA(0, 0, 0, 0);
    ReadOld(partial, fromPartial);
    EXPECT_EQ(ColorRGBA(1, 1, 1, 1), fromPartial.maxColor);
}

TEST(MinMaxGradientStorageTests, DamagedModesAreReadAsAColourWithOneError)
{
    MinMaxGradient written;
    written.maxColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    uint16_t damaged = 5;
    // The mode is the first field and two bytes long, so overwriting the start of the block
    // damages nothing else.
    std::memcpy(bytes.data(), &damaged, 2);
    LogCapture log;
    MinMaxGradient read;
    ReadFromBytes<false>(bytes, read);
    EXPECT_EQ(kMinMaxGradientColor, read.GetMode());
    // The fallback to a single colour must not leave a gradient behind that the mode does not use.
    EXPECT_EQ(nullptr, read.GetMaxGradientIfAny());
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].message.find("minMaxState")) << entries[0].message;
    const float times[4] = {}, randoms[4] = {};
    ColorRGBA8 out[4];
    EvaluateMinMaxGradient4<false, false>(read, times, randoms, out);
    // The stored colour is still read after the bad mode: 0.5 * 255 = 127.5, which is rounded to
    // 128 here.
    EXPECT_EQ(ColorRGBA8(128, 128, 128, 255), out[0]);
}
