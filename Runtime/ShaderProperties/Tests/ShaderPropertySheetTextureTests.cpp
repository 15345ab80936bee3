/*
 * Checks how a sheet keeps a texture: one slot in the texture range, plus side vectors in the
 * vector range for scale and offset, texel size and HDR decoding. The tests set textures through
 * the sheet's setters, then read the raw slot and vectors back through value offsets. The last
 * three words of a slot hold the positions of its side vectors, counted from the start of the
 * vector range, with -1 for none recorded. A property in front of the texture in some tests shows
 * that these positions are relative.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/Tests/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
typedef ShaderPropertySheet::TexEnv TexEnv;

// The texture must already be in the sheet: an absent one gives offset -1, which is not checked
// here. The reference points into the sheet's value storage, so fetch it again after adding
// properties.
const TexEnv& Slot(const ShaderPropertySheet& sheet, const char* name)
{
    return *sheet.GetValueAt<TexEnv>(sheet.FindTextureValueOffset(Id(name)));
}

// The vector of that name, or null.
const float* Vector(const ShaderPropertySheet& sheet, const char* name)
{
    // A negative offset means the sheet has no such vector. Tests use the null result to show that
    // a side vector was not created.
    const int offset = sheet.FindVectorValueOffset(Id(name));
    return offset < 0 ? nullptr : sheet.GetValueAt<float>(offset);
}

// Compares exactly, without a tolerance, because defaults and snapped values must be stored as the
// very numbers given. A missing vector ends this helper but not the calling test, so the trace
// with the name tells which call failed.
void ExpectVector(const ShaderPropertySheet& sheet, const char* name, float x, float y, float z, float w)
{
    SCOPED_TRACE(name);
    const float* v = Vector(sheet, name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
    EXPECT_EQ(v[3], w);
}

TEST(ShaderPropertySheetTextures, NewTextureBringsThreeMarkedSideVectorsInOrder)
{
    ShaderPropertySheet sheet;
    // The float makes the vector range start after index 0. The side indexes 0, 1 and 2 expected
    // below therefore count from the range start, not from the start of the sheet.
    sheet.SetFloat(Id("_Before"), 1.0f);
    const int offset = sheet.FindOrAddTexture(Id("_MainTex"));
    ASSERT_GE(offset, 0);
    EXPECT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kTexture) -
                  sheet.GetRangeStart(ShaderPropertySheet::kTexture),
              1);
    const int vectors = sheet.GetRangeStart(ShaderPropertySheet::kVector);
    ASSERT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kVector) - vectors, 3);
    const char* sides[] = {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sheet.GetName(vectors + i), Id(sides[i]));
        // The mark in the descriptor is what tells a texture's side vector from an ordinary
        // vector.
        EXPECT_NE(sheet.GetDescriptor(vectors + i) & ShaderPropertySheet::kTextureSideBit, 0u);
    }
    ExpectVector(sheet, "_MainTex_ST", 1, 1, 0, 0);
    ExpectVector(sheet, "_MainTex_TexelSize", 1, 1, 1, 1);
    ExpectVector(sheet, "_MainTex_HDR", 1, 1, 0, 0);
    const TexEnv& slot = Slot(sheet, "_MainTex");
    // In order: texture id 0, dimension 0, declared dimension 1, auxiliary 0, default name -1,
    // then the side indexes for scale and offset, texel size and HDR.
    const TexEnv expected = {0, 0, 1, 0, -1, 0, 1, 2};
    EXPECT_EQ(0, std::memcmp(&slot, &expected, sizeof(expected)));
    // Found, not added, the second time; floats added later do not move the side indexes' meaning.
    EXPECT_EQ(sheet.FindOrAddTexture(Id("_MainTex")), offset);
    // Another float moves the vector range up by one. The scale and offset must still reach
    // "_MainTex_ST" through the slot's relative index 0.
    sheet.SetFloat(Id("_After"), 2.0f);
    const float scale[2] = {2, 3};
    const float shift[2] = {0.5f, 0.25f};
    sheet.SetTextureScaleAndOffset(Id("_MainTex"), scale, shift);
    ExpectVector(sheet, "_MainTex_ST", 2, 3, 0.5f, 0.25f);
}

// A vector set before the texture is taken over as its side vector: it gains the mark and its
// value is reset to the identity, so 4, 4 becomes 1, 1.
TEST(ShaderPropertySheetTextures, DeclaredSideVectorIsReusedAndDefaultsFillTheSlot)
{
    ShaderPropertySheet sheet;
    sheet.SetVector(Id("_Detail_ST"), Vector4f(4, 4, 0, 0));
    const ShaderPropertySheet::TextureDefault declared = {2, 9, Id("grey")};
    const int offset = sheet.AddTexture(Id("_Detail"), &declared);
    ASSERT_GE(offset, 0);
    const int vectors = sheet.GetRangeStart(ShaderPropertySheet::kVector);
    // Three and not four: "_Detail_ST" was found by name, and texel size and HDR were added after
    // it.
    EXPECT_EQ(sheet.GetRangeEnd(ShaderPropertySheet::kVector) - vectors, 3);
    EXPECT_EQ(sheet.GetName(vectors), Id("_Detail_ST"));
    EXPECT_NE(sheet.GetDescriptor(vectors) & ShaderPropertySheet::kTextureSideBit, 0u);
    ExpectVector(sheet, "_Detail_ST", 1, 1, 0, 0);
    // The declaration supplies the middle words 2, 9 and "grey". Texture id and dimension stay 0
    // because nothing is bound yet.
    const TexEnv expected = {0, 0, 2, 9, Id("grey"), 0, 1, 2};
    EXPECT_EQ(0, std::memcmp(&Slot(sheet, "_Detail"), &expected, sizeof(expected)));
}

TEST(ShaderPropertySheetTextures, ExplicitSideNamesAreUsed)
{
    ShaderPropertySheet sheet;
    // The -1 stands for a side name that is not given, so the texel size falls back to the
    // texture's name plus its suffix.
    const ShaderPropertySheet::TexturePropertyNames names(Id("_Mask"), Id("_MaskTiling"), -1,
                                                          Id("_MaskDecode"));
    sheet.FindOrAddTexture(names);
    ExpectVector(sheet, "_MaskTiling", 1, 1, 0, 0);
    ExpectVector(sheet, "_Mask_TexelSize", 1, 1, 1, 1);
    ExpectVector(sheet, "_MaskDecode", 1, 1, 0, 0);
    EXPECT_EQ(Vector(sheet, "_Mask_ST"), nullptr);
}

// Scale and offset snap as two separate pairs, and a pair snaps only when both of its numbers are
// close to the identity.
TEST(ShaderPropertySheetTextures, ScaleAndOffsetSnapToTheIdentityWithinAMillionth)
{
    // In the first case both scales lie within 0.000001 of 1 and become 1, 1, while the offset
    // 0.0000001 stays because its partner is 0.5. The second case is the reverse: a partner of 2
    // keeps 1.0000005, and both offsets become 0. In the last case a distance of 0.00001 is too
    // far to snap.
    struct Case
    {
        float scale[2];
        float offset[2];
        float stored[4];
    } cases[] = {
        {{1.0000005f, 1}, {0.0000001f, 0.5f}, {1, 1, 0.0000001f, 0.5f}},
        {{1.0000005f, 2}, {0.0000001f, -0.0000005f}, {1.0000005f, 2, 0, 0}},
        {{0.9999995f, 1.0000009f}, {0.25f, 0}, {1, 1, 0.25f, 0}},
        {{1.00001f, 1}, {0.00001f, 0}, {1.00001f, 1, 0.00001f, 0}},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet;
        sheet.SetTextureScaleAndOffset(Id("_T"), c.scale, c.offset);
        ExpectVector(sheet, "_T_ST", c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
    }
    // Setting one component of an absent texture creates it with the identity first, so offset x
    // becomes 0.75 and the rest stays 1, 1, 0.
    ShaderPropertySheet sheet;
    sheet.SetTextureScaleOffsetComponent(Id("_T"), 2, 0.75f);
    ExpectVector(sheet, "_T_ST", 1, 1, 0.75f, 0);
    // Snapping also applies to single components: 1.0000001 next to a scale x of 1 is stored as
    // exactly 1.
    sheet.SetTextureScaleOffsetComponent(Id("_T"), 1, 1.0000001f);
    ExpectVector(sheet, "_T_ST", 1, 1, 0.75f, 0);
    sheet.SetTextureScaleOffsetComponent(Id("_T"), 0, 3.0f);
    ExpectVector(sheet, "_T_ST", 3, 1, 0.75f, 0);
    // A texture bound by id alone has no "_ST" yet: it starts from the identity.
    sheet.SetTextureByID(Id("_ById"), 8, 2, 0);
    sheet.SetTextureScaleOffsetComponent(Id("_ById"), 2, 0.5f);
    ExpectVector(sheet, "_ById_ST", 1, 1, 0.5f, 0);
    // Setting a component adds just the scale and offset vector, not the other two side vectors.
    EXPECT_EQ(Vector(sheet, "_ById_TexelSize"), nullptr);
}

TEST(ShaderPropertySheetTextures, BindingsByDescriptionAndIdFillSlotAndSideVectors)
{
    ShaderPropertySheet sheet;
    const float scale[2] = {2, 2};
    const float shift[2] = {0, 0};
    sheet.SetTextureScaleAndOffset(Id("_Light"), scale, shift);
    // The fields are texture id, dimension, auxiliary value, texel size and HDR vector.
    const ShaderPropertySheet::TextureBinding cookie = {77, 4, 3, {0.25f, 0.5f, 4, 2}, {2, 1, 0, 0}};
    sheet.SetTextureFromBinding(Id("_Light"), &cookie);
    // The declared dimension keeps its default of 1 while the bound dimension becomes 4; binding
    // does not redeclare the property.
    const TexEnv bound = {77, 4, 1, 3, -1, 0, 1, 2};
    EXPECT_EQ(0, std::memcmp(&Slot(sheet, "_Light"), &bound, sizeof(bound)));
    ExpectVector(sheet, "_Light_TexelSize", 0.25f, 0.5f, 4, 2);
    ExpectVector(sheet, "_Light_HDR", 2, 1, 0, 0);

    // Null and id 0 unbind: texel size and HDR go back, scale and offset stay.
    const ShaderPropertySheet::TextureBinding none = {0, 2, 5, {9, 9, 9, 9}, {9, 9, 9, 9}};
    for (const ShaderPropertySheet::TextureBinding* binding :
         {(const ShaderPropertySheet::TextureBinding*)nullptr, &none})
    {
        // Binding the cookie again gives the second round something to unbind; otherwise it would
        // pass on what the first round left.
        sheet.SetTextureFromBinding(Id("_Light"), &cookie);
        sheet.SetTextureFromBinding(Id("_Light"), binding);
        const TexEnv unbound = {0, 0, 1, 0, -1, 0, 1, 2};
        EXPECT_EQ(0, std::memcmp(&Slot(sheet, "_Light"), &unbound, sizeof(unbound)));
        ExpectVector(sheet, "_Light_ST", 2, 2, 0, 0);
        ExpectVector(sheet, "_Light_TexelSize", 1, 1, 1, 1);
        ExpectVector(sheet, "_Light_HDR", 1, 1, 0, 0);
    }

    // The call takes the size first and its reciprocals after it, but the texel size vector holds
    // the reciprocals first: 1/256, 1/128, 256, 128.
    sheet.SetTextureByIDWithSize(Id("_Grab"), 51, 256, 128, 1.0f / 256, 1.0f / 128);
    // The side indexes are 3, 4 and 5 because the vectors of "_Light" fill positions 0 to 2.
    const TexEnv grab = {51, 2, 1, 0, -1, 3, 4, 5};
    EXPECT_EQ(0, std::memcmp(&Slot(sheet, "_Grab"), &grab, sizeof(grab)));
    ExpectVector(sheet, "_Grab_TexelSize", 1.0f / 256, 1.0f / 128, 256, 128);
    ExpectVector(sheet, "_Grab_HDR", 1, 1, 0, 0);
    sheet.SetTextureByIDWithSize(Id("_Grab"), 0, 256, 128, 1.0f / 256, 1.0f / 128);
    EXPECT_EQ(Slot(sheet, "_Grab").textureID, 0);
    EXPECT_EQ(Slot(sheet, "_Grab").dimension, 0);
    ExpectVector(sheet, "_Grab_TexelSize", 1, 1, 1, 1);
}

// The dimension check only logs. Id, dimension and auxiliary value are written to the slot whether
// or not an error was reported.
TEST(ShaderPropertySheetTextures, MismatchedDimensionIsReportedAndStillBound)
{
    // The message names the assigned dimension first and the declared one second. The third case
    // has id 0 but a dimension of 2 and still reports, so an assignment counts as empty when both
    // are 0.
    struct Case
    {
        int32_t declared;
        int32_t dimension;
        int32_t textureID;
        const char* error;
    } cases[] = {
        {2, 4, 5, "Error assigning cubemap texture to 2D texture property '_Dim': Dimensions must match"},
        {3, 6, 5, "Error assigning cubearray texture to 3D texture property '_Dim': Dimensions must match"},
        {5, 2, 0, "Error assigning 2D texture to texarray texture property '_Dim': Dimensions must match"},
        {4, 0, 5, "Error assigning NONE texture to cubemap texture property '_Dim': Dimensions must match"},
        // Any accepts everything; a matching one and an empty assignment say nothing.
        {1, 5, 5, nullptr},
        {2, 2, 5, nullptr},
        {2, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both dimensions fit in one trace number: declared 2 with assigned 4 shows as 24.
        SCOPED_TRACE(c.declared * 10 + c.dimension);
        LogCapture log;
        ShaderPropertySheet sheet;
        const ShaderPropertySheet::TextureDefault declared = {c.declared, 0, -1};
        sheet.AddTexture(Id("_Dim"), &declared);
        sheet.SetTextureByID(Id("_Dim"), c.textureID, c.dimension, 4);
        if (c.error != nullptr)
        {
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.error);
            EXPECT_EQ(log.Entries()[0].logType, kLogTypeError);
        }
        else
            EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(Slot(sheet, "_Dim").textureID, c.textureID);
        EXPECT_EQ(Slot(sheet, "_Dim").dimension, c.dimension);
        EXPECT_EQ(Slot(sheet, "_Dim").auxiliary, 4);
    }
}

TEST(ShaderPropertySheetTextures, WholeSlotsAndCopiesFromAnotherSheet)
{
    ShaderPropertySheet source;
    // The extra float here and the extra vector in the target give the two sheets different
    // layouts, so the copy has to go by name.
    source.SetFloat(Id("_Pad"), 0.0f);
    const float scale[2] = {3, 3};
    const float shift[2] = {0.5f, 0};
    source.SetTextureScaleAndOffset(Id("_Copied"), scale, shift);
    const ShaderPropertySheet::TextureBinding binding = {12, 2, 0, {0.5f, 0.5f, 2, 2}, {1, 1, 0, 0}};
    source.SetTextureFromBinding(Id("_Copied"), &binding);
    source.SetTexEnv(Id("_Whole"), TexEnv{13, 3, 3, 1, Id("black"), -1, -1, -1});

    ShaderPropertySheet target;
    target.SetVector(Id("_First"), Vector4f(1, 2, 3, 4));
    target.CopyTextureFrom(Id("_Copied"), source);
    const TexEnv& copied = Slot(target, "_Copied");
    EXPECT_EQ(copied.textureID, 12);
    EXPECT_EQ(copied.dimension, 2);
    // In the source "_Copied_ST" is vector 0, but in the target vector 0 is "_First". Keeping the
    // source's index would point the slot at the wrong vector, so the copy clears it.
    EXPECT_EQ(copied.scaleOffsetIndex, -1);
    ExpectVector(target, "_Copied_ST", 3, 3, 0.5f, 0);
    ExpectVector(target, "_Copied_TexelSize", 0.5f, 0.5f, 2, 2);
    // The cleared indexes are found again by name.
    target.SetTextureScaleOffsetComponent(Id("_Copied"), 3, 0.25f);
    // "_First" and the three side vectors: finding a vector by name must not add a second one.
    EXPECT_EQ(target.GetRangeEnd(ShaderPropertySheet::kVector) -
                  target.GetRangeStart(ShaderPropertySheet::kVector),
              4);
    ExpectVector(target, "_Copied_ST", 3, 3, 0.5f, 0.25f);

    // A slot written whole keeps its words; its side vectors are copied only where it names them.
    target.CopyTextureFrom(Id("_Whole"), source);
    const TexEnv whole = {13, 3, 3, 1, Id("black"), -1, -1, -1};
    EXPECT_EQ(0, std::memcmp(&Slot(target, "_Whole"), &whole, sizeof(whole)));
    // A texture the other sheet lacks copies nothing.
    target.CopyTextureFrom(Id("_Missing"), source);
    // The offset of -1 shows that no empty slot was made for it either.
    EXPECT_EQ(target.FindTextureValueOffset(Id("_Missing")), -1);
}
} // namespace
