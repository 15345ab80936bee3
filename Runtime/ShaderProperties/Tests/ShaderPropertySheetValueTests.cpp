/*
 * Checks the values of a sheet: colour conversion on the way in and out, copying, hashing and who
 * owns the storage, and at the end the map that owns sheets by key. Tests set properties through
 * the setters, then compare the raw stored numbers with what the getters return. The hash and the
 * flat form are built from the same names, descriptors and values, so the tests for them depend on
 * the order in which properties are added. Colour space is global state, which a ColorSpaceScope
 * sets for the length of a test or loop round.
 */
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/ShaderPropertySheetMap.h"
#include "Runtime/ShaderProperties/Tests/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Each row gives an input with its result in both directions; the two results are separate
// conversions, not a round trip.
TEST(ShaderPropertyColorSpace, ConversionsFollowTheSrgbCurveAndAreNotInversesOutsideZeroToOne)
{
    // The rows cover the pieces of the curve. Up to 0.04045 gamma to linear divides by 12.92, up
    // to 1 it uses the 2.4 power, and above 1 a plain 2.2 power, so 2 gives about 4.59. Linear to
    // gamma returns 0 for negative input, while gamma to linear keeps the sign: -0.5 gives about
    // -0.0387.
    struct Case
    {
        float value;
        float linear;
        float gamma;
    } cases[] = {
        {-0.5f, -0.5f / 12.92f, 0.0f},
        {0.0f, 0.0f, 0.0f},
        {0.002f, 0.002f / 12.92f, 0.002f * 12.92f},
        {0.04045f, 0.04045f / 12.92f, 1.055f * std::pow(0.04045f, 0.41666669f) - 0.055f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1.055f * std::pow(0.5f, 0.41666669f) - 0.055f},
        {1.0f, 1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f), std::pow(2.0f, 0.45454547f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_FLOAT_EQ(GammaToLinear(c.value), c.linear);
        EXPECT_FLOAT_EQ(LinearToGamma(c.value), c.gamma);
    }
    // Exact, unlike the tolerant comparison in the loop: full white must not drift when it is
    // converted.
    EXPECT_EQ(GammaToLinear(1.0f), 1.0f);
    EXPECT_NEAR(GammaToLinear(0.5f), 0.2140f, 1e-4f);
    // Negative values are lost on the way back.
    EXPECT_EQ(LinearToGamma(GammaToLinear(-0.5f)), 0.0f);
}

TEST(ShaderPropertySheet, GammaValuesAreStoredLinearInLinearProjectsAndReadBackAsGiven)
{
    struct Case
    {
        int colorSpace;
        float stored;
    } cases[] = {
        {kLinearColorSpace, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {kGammaColorSpace, 0.5f},
        // No player settings yet: nothing converts.
        {-1, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colorSpace);
        // Must come before the setters, because the conversion happens when a value is stored.
        ColorSpaceScope colorSpace(c.colorSpace);
        ShaderPropertySheet sheet;
        const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        sheet.SetVector(Id("_Color"), half, ShaderPropertySheet::kOptionGamma);
        sheet.SetFloat(Id("_Gloss"), 0.5f, ShaderPropertySheet::kOptionGamma);
        sheet.SetFloat(Id("_Plain"), 0.5f);
        // Indexes are looked up after the last add, since adding a float can shift the index of a
        // vector that is already there.
        const int color = sheet.FindPropertyIndex(Id("_Color"), ShaderPropertySheet::kVector);
        const int gloss = sheet.FindPropertyIndex(Id("_Gloss"), ShaderPropertySheet::kFloat);
        const int plain = sheet.FindPropertyIndex(Id("_Plain"), ShaderPropertySheet::kFloat);
        // The mark is set in all three colour spaces; the colour space decides only whether the
        // number is converted.
        EXPECT_NE(sheet.GetDescriptor(color) & ShaderPropertySheet::kGammaBit, 0u);
        EXPECT_EQ(sheet.GetDescriptor(plain) & ShaderPropertySheet::kGammaBit, 0u);
        const float* stored = sheet.GetValueAt<float>(sheet.GetValueOffset(color));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(stored[i], c.stored);
        // The w component of a whole vector is alpha and is stored as given, even for a gamma
        // property.
        EXPECT_EQ(stored[3], 0.5f);
        EXPECT_FLOAT_EQ(*sheet.GetValueAt<float>(sheet.GetValueOffset(gloss)), c.stored);
        EXPECT_EQ(*sheet.GetValueAt<float>(sheet.GetValueOffset(plain)), 0.5f);
        // The getter converts back. The trip through two powers is not exact, hence the tolerance,
        // while the plain float below must match to the bit.
        const Vector4f back = sheet.GetVector(color);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], 0.5f, 1e-5f);
        EXPECT_NEAR(sheet.GetFloat(gloss), 0.5f, 1e-5f);
        EXPECT_EQ(sheet.GetFloat(plain), 0.5f);

        // The gamma mark stays: a later set without the option still converts.
        sheet.SetFloat(Id("_Gloss"), 0.5f);
        EXPECT_FLOAT_EQ(*sheet.GetValueAt<float>(sheet.GetValueOffset(gloss)), c.stored);
    }
}

// Setting one component needs a full vector to start from, and whether the property exists decides
// where that vector comes from.
TEST(ShaderPropertySheet, VectorComponentStartsFromTheStoredOrDefaultVector)
{
    ColorSpaceScope colorSpace(kLinearColorSpace);
    ShaderPropertySheet sheet;
    const float defaults[4] = {0.5f, 1.0f, 0.0f, 0.5f};
    // Absent: the default converts (x, y, z) for a gamma property, then the component is set.
    sheet.SetVectorComponent(Id("_Tint"), 3, defaults, ShaderPropertySheet::kOptionGamma, 0.5f);
    const int tint = sheet.FindPropertyIndex(Id("_Tint"), ShaderPropertySheet::kVector);
    // This pointer is read again after the next set, which changes an existing property in place.
    // It is not used once "_Plain" has been added.
    const float* stored = sheet.GetValueAt<float>(sheet.GetValueOffset(tint));
    EXPECT_FLOAT_EQ(stored[0], GammaToLinear(0.5f));
    EXPECT_EQ(stored[1], 1.0f);
    EXPECT_EQ(stored[2], 0.0f);
    // The w component converts too when it is the one being set.
    EXPECT_FLOAT_EQ(stored[3], GammaToLinear(0.5f));
    // Present: the stored (linear) values stay, only the component changes.
    sheet.SetVectorComponent(Id("_Tint"), 1, defaults, 0, 0.5f);
    EXPECT_FLOAT_EQ(stored[0], GammaToLinear(0.5f));
    EXPECT_FLOAT_EQ(stored[1], GammaToLinear(0.5f));
    // A plain vector takes the default and value as they are.
    sheet.SetVectorComponent(Id("_Plain"), 0, defaults, 0, 0.25f);
    const float* plain = sheet.GetValueAt<float>(sheet.FindVectorValueOffset(Id("_Plain")));
    const float expected[4] = {0.25f, 1.0f, 0.0f, 0.5f};
    EXPECT_EQ(0, std::memcmp(plain, expected, sizeof(expected)));
}

TEST(ShaderPropertySheet, CopyVectorFromCarriesTheValueAndBothMarks)
{
    ColorSpaceScope colorSpace(kLinearColorSpace);
    ShaderPropertySheet source;
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    source.SetVector(Id("_Color"), half, ShaderPropertySheet::kOptionGamma);
    // A null binding still creates the texture with its three side vectors. With "_Color" that
    // makes the four vectors expected in the target.
    source.SetTextureFromBinding(Id("_Tex"), nullptr);
    ShaderPropertySheet target;
    // Gives the target a different layout, so the copies have to be matched by name below and not
    // by index.
    target.SetFloat(Id("_First"), 1.0f);
    for (int i = source.GetRangeStart(ShaderPropertySheet::kVector);
         i < source.GetRangeEnd(ShaderPropertySheet::kVector); ++i)
        target.CopyVectorFrom(source, i);
    ASSERT_EQ(target.GetRangeEnd(ShaderPropertySheet::kVector) -
                  target.GetRangeStart(ShaderPropertySheet::kVector),
              4);
    for (int i = source.GetRangeStart(ShaderPropertySheet::kVector);
         i < source.GetRangeEnd(ShaderPropertySheet::kVector); ++i)
    {
        const int mine = target.FindPropertyIndex(source.GetName(i), ShaderPropertySheet::kVector);
        ASSERT_GE(mine, 0);
        // The shift leaves the top two bits, the gamma and texture side marks. The lower bits are
        // left out, as they may depend on where the value lies in its own sheet.
        EXPECT_EQ(target.GetDescriptor(mine) >> 30, source.GetDescriptor(i) >> 30);
        // Comparing the raw 16 bytes shows that the linear value is copied as stored; a second
        // conversion would turn 0.214 into a smaller number.
        EXPECT_EQ(0, std::memcmp(target.GetValueAt<float>(target.GetValueOffset(mine)),
                                 source.GetValueAt<float>(source.GetValueOffset(i)), 16));
    }
}

// The layout hash covers names and descriptors; the full hash adds the values on top of it.
TEST(ShaderPropertySheet, HashChainsNamesDescriptorsAndValues)
{
    ShaderPropertySheet empty;
    EXPECT_EQ(empty.ComputeHash(), 0u);
    EXPECT_EQ(empty.GetLayoutHash(), 0u);

    struct Hashes
    {
        uint32_t hash;
        uint32_t layout;
    };
    // Swapping exchanges the names but not the numbers: the values are 1 and then the given value
    // in both orders. A changed hash in the "order" case therefore comes from the names.
    auto fill = [](ShaderPropertySheet& sheet, bool swapped, float value, int options)
    {
        sheet.SetFloat(Id(swapped ? "_H2" : "_H1"), 1.0f);
        sheet.SetFloat(Id(swapped ? "_H1" : "_H2"), value, options);
        return Hashes{sheet.ComputeHash(), sheet.GetLayoutHash()};
    };
    auto build = [&](bool swapped, float value, int options)
    {
        ShaderPropertySheet sheet;
        return fill(sheet, swapped, value, options);
    };
    ShaderPropertySheet base;
    const Hashes baseHashes = fill(base, false, 2.0f, 0);
    // The hash is XXH32 over the three arrays, each seeding the next.
    const int count = base.GetPropertyCount();
    std::vector<uint32_t> names(count);
    std::vector<uint32_t> descriptors(count);
    for (int i = 0; i < count; ++i)
    {
        names[i] = static_cast<uint32_t>(base.GetName(i));
        descriptors[i] = base.GetDescriptor(i);
    }
    // The lengths are in bytes, four for each name and descriptor. Only this first step uses the
    // fixed seed.
    const uint32_t namesHash = ComputeXXHash32(names.data(), 4 * count, 0x8F37154Bu);
    const uint32_t layout = ComputeXXHash32(descriptors.data(), 4 * count, namesHash);
    EXPECT_EQ(baseHashes.layout, layout);
    EXPECT_EQ(baseHashes.hash, ComputeXXHash32(base.GetValueData(), base.GetValueSize(), layout));
    // A second sheet built in the same way hashes the same, so the result does not depend on
    // addresses or on the sheet object.
    EXPECT_EQ(build(false, 2.0f, 0).hash, baseHashes.hash);

    struct Case
    {
        const char* change;
        Hashes hashes;
        bool layoutChanges;
    } cases[] = {
        {"order", build(true, 2.0f, 0), true},
        {"descriptor bit", build(false, 2.0f, ShaderPropertySheet::kOptionGamma), true},
        // 2.0f and its neighbour differ in the lowest byte only.
        {"value byte", build(false, std::nextafter(2.0f, 3.0f), 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        EXPECT_NE(c.hashes.hash, baseHashes.hash);
        // A changed value must leave the layout hash alone, while a changed order or descriptor
        // must alter both hashes.
        EXPECT_EQ(c.hashes.layout != baseHashes.layout, c.layoutChanges);
    }
    // Setters leave the hash as it was until it is computed again; Clear zeroes it.
    base.SetFloat(Id("_H1"), 5.0f);
    EXPECT_EQ(base.GetHash(), baseHashes.hash);
    base.Clear(true);
    EXPECT_EQ(base.GetHash(), 0u);
    EXPECT_EQ(base.GetLayoutHash(), 0u);
}

TEST(ShaderPropertySheet, ClearKeepsOrFreesStorageAndViewsFreeNothing)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_K"), 1.0f);
    sheet.SetVector(Id("_KV"), Vector4f(1, 2, 3, 4));
    sheet.ComputeHash();
    const uint8_t* storage = sheet.GetValueData();
    sheet.Clear(true);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);
    EXPECT_EQ(sheet.GetValueSize(), 0u);
    sheet.SetFloat(Id("_K"), 1.0f);
    // The same address means that Clear(true) kept the allocation and the next value reused it.
    EXPECT_EQ(sheet.GetValueData(), storage);
    sheet.Clear(false);
    EXPECT_EQ(sheet.GetValueData(), nullptr);
    // Even with no properties and no storage, the flat form takes 32 bytes.
    EXPECT_EQ(sheet.GetFlatSize(), 32u);

    // A view of a flat block: destroying or clearing it leaves the block alone, and writing to it
    // copies the values into storage of its own.
    sheet.SetFloat(Id("_K"), 1.0f);
    sheet.ComputeHash();
    std::vector<uint8_t> block = Flat(sheet);
    const std::vector<uint8_t> original = block;
    {
        ShaderPropertySheet view;
        ASSERT_TRUE(view.ReadFlat(block.data(), block.size()));
        EXPECT_EQ(view.GetHash(), sheet.GetHash());
        // The view points straight into the block. With one property the values start after 24
        // bytes of header, 4 of name and 4 of descriptor. The block must therefore outlive the
        // view.
        EXPECT_EQ(view.GetValueData(), block.data() + 24 + 8);
        view.SetFloat(Id("_Added"), 2.0f);
        // The first write moved the values out of the block, so the view now holds its copy of
        // "_K" next to "_Added".
        EXPECT_NE(view.GetValueData(), block.data() + 24 + 8);
        EXPECT_EQ(view.GetPropertyCount(), 2);
    }
    {
        ShaderPropertySheet view;
        ASSERT_TRUE(view.ReadFlat(block.data(), block.size()));
        view.Clear(true);
    }
    EXPECT_EQ(block, original);
    EXPECT_FALSE(sheet.HasDynamicData());
}

// Comparing the flat bytes checks everything WriteFlat puts out in one step, rather than property
// by property.
TEST(ShaderPropertySheet, CopyConstructionAndAssignmentCarryTheFlag)
{
    ShaderPropertySheet sheet;
    EXPECT_TRUE(sheet.GetFlag());
    sheet.SetFloat(Id("_C"), 1.0f);
    sheet.ComputeHash();
    ShaderPropertySheet copy(sheet, kMemTempAlloc);
    // A copy starts with a single reference of its own.
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(Flat(copy), Flat(sheet));
    ShaderPropertySheet assigned(kMemTempAlloc);
    // Raises the count to 2, so the check at the end would notice if assignment reset it or took
    // it from the source.
    assigned.AddRef();
    assigned = sheet;
    EXPECT_EQ(Flat(assigned), Flat(sheet));
    // Assignment keeps the target's label and references.
    EXPECT_EQ(assigned.GetMemoryLabel(), kMemTempAlloc);
    EXPECT_EQ(assigned.GetRefCount(), 2);
}

TEST(ShaderPropertySheetMap, MakesOneSheetPerKeyUnderItsLabelAndFreesThem)
{
    // AddressSanitizer reports the sheets as leaks if the map does not free them.
    ShaderPropertySheetMap map(kMemTempAlloc);
    // Find does not create a sheet on a miss; the count of 2 at the end comes from the two
    // GetOrCreate keys.
    EXPECT_EQ(map.Find(Id("_GrabTexture")), nullptr);
    ShaderPropertySheet& grab = map.GetOrCreate(Id("_GrabTexture"));
    grab.SetFloat(Id("_F"), 1.0f);
    // The same key returns the same object, so a caller may keep the reference and see later
    // changes.
    EXPECT_EQ(&map.GetOrCreate(Id("_GrabTexture")), &grab);
    EXPECT_EQ(map.Find(Id("_GrabTexture")), &grab);
    EXPECT_EQ(grab.GetMemoryLabel(), kMemTempAlloc);
    map.GetOrCreate(Id("_OtherGrab"));
    EXPECT_EQ(map.GetCount(), 2u);
}
} // namespace
