/*
 * Binds textures, or no texture, to the _MainTex property of a sheet and reads back what the sheet
 * then holds: the texture slot itself and the side vectors for texel size, HDR decoding, and scale
 * and offset. One table varies the texture and the bind call, the other the scale and offset
 * values. Each row starts with a new sheet, so nothing carries over from the row before, while the
 * textures live for the whole test.
 */
#include "Runtime/ShaderProperties/Tests/SheetTestSupport.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <functional>

namespace
{
typedef ShaderPropertySheet::TexEnv TexEnv;

class TexturePropertySheetTest : public TextureDeviceFixture
{
protected:
    // Compares exactly, with no tolerance, so a table value must equal the sheet's float to the
    // last bit. A missing name ends only this helper; the calling test goes on with its next
    // check.
    static void ExpectVector(const ShaderPropertySheet& sheet, const char* name, const float (&expected)[4])
    {
        SCOPED_TRACE(name);
        const int offset = sheet.FindVectorValueOffset(Id(name));
        ASSERT_GE(offset, 0);
        const float* v = sheet.GetValueAt<float>(offset);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], v[i]) << "component " << i;
    }

    // Does not check the offset as ExpectVector does, so _MainTex must have been bound to the
    // sheet first.
    static const TexEnv& Slot(const ShaderPropertySheet& sheet)
    {
        return *sheet.GetValueAt<TexEnv>(sheet.FindTextureValueOffset(Id("_MainTex")));
    }
};

TEST_F(TexturePropertySheetTest, TextureObjectsFillSlotAndSideVectors)
{
    enum Bind
    {
        kSetTexture,
        kWithScaleOffsetStored,
        kWithScaleOffsetVirtual,
    };
    // A 3 x 2 texture on a device without non-power-of-two support is padded to 4 x 2 and uploaded a
    // second time unscaled: its virtual id query answers the unscaled copy.
    Texture2D* plain = MakeFilled(8, 4, kTexFormatRGBA32);
    Texture2D* hdr = MakeFilled(8, 4, kTexFormatRGBA32);
    hdr->SetUsageMode(2);
    hdr->SetStoredColorSpaceNoApply(1);
    // Has to come before the 3 x 2 texture is uploaded: the ASSERT below needs the padding to have
    // produced a second id.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* padded = MakeFilled(3, 2, kTexFormatRGB24);
    padded->UploadTexture(false);
    ASSERT_NE(padded->GetTextureID(), padded->GetUnscaledTextureID());

    // Scale in the first two components, offset in the last two, hence the "+ 2" in the calls. The
    // two arrays differ in every component, so a mix-up shows.
    const float kKeptST[4] = {2, 3, 0.25f, 0.5f};
    const float kGivenST[4] = {4, 5, 0.75f, 0.125f};
    struct Case
    {
        const char* what;
        Bind bind;
        const Texture* texture;
        int colorSpace;
        TextureID id;
        int32_t dimension;
        // One over width and height, then width and height. For the padded texture the pairs come
        // from different sizes: 1/4 and 1/2 from the padded 4 x 2, but 3 and 2 from the size it
        // was made with.
        float texelSize[4];
        // In a linear project the gamma factor 5 is raised to the power 2.2, which gives
        // 34.493244, and the exponent itself goes into the second component.
        float hdrDecode[4];
    } cases[] = {
        {"no texture", kSetTexture, nullptr, kGammaColorSpace, 0, 0, {1, 1, 1, 1}, {1, 1, 0, 0}},
        {"no texture with scale and offset", kWithScaleOffsetVirtual, nullptr, kLinearColorSpace, 0, 0,
         {1, 1, 1, 1}, {1, 1, 0, 0}},
        {"2D texture", kSetTexture, plain, kGammaColorSpace, plain->GetTextureID(), 2,
         {0.125f, 0.25f, 8, 4}, {1, 1, 0, 0}},
        {"HDR texture, gamma project", kSetTexture, hdr, kGammaColorSpace, hdr->GetTextureID(), 2,
         {0.125f, 0.25f, 8, 4}, {5, 1, 0, 1}},
        {"HDR texture, linear project", kWithScaleOffsetStored, hdr, kLinearColorSpace, hdr->GetTextureID(),
         2, {0.125f, 0.25f, 8, 4}, {34.493244f, 2.2f, 0, 1}},
        {"padded texture, stored id", kWithScaleOffsetStored, padded, kGammaColorSpace, padded->GetTextureID(),
         2, {0.25f, 0.5f, 3, 2}, {1, 1, 0, 0}},
        {"padded texture, virtual id", kWithScaleOffsetVirtual, padded, kGammaColorSpace,
         padded->GetUnscaledTextureID(), 2, {0.25f, 0.5f, 3, 2}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opened before the binds, because the two HDR rows expect different vectors for the same
        // texture.
        ColorSpaceScope colorSpace(c.colorSpace);
        ShaderPropertySheet sheet;
        const ShaderPropertySheet::TexturePropertyNames names(Id("_MainTex"));
        // Something bound before, so that unbinding shows.
        SetTexture(sheet, names, plain);
        sheet.SetTextureScaleAndOffset(names, kKeptST, kKeptST + 2);
        if (c.bind == kSetTexture)
            SetTexture(sheet, names, c.texture);
        else
            SetTextureWithScaleOffset(sheet, names, c.texture, kGivenST, kGivenST + 2,
                                      c.bind == kWithScaleOffsetStored ? TextureQueries::kStored
                                                                       : TextureQueries::kVirtual);
        const TexEnv& slot = Slot(sheet);
        EXPECT_EQ(static_cast<int32_t>(c.id), slot.textureID);
        EXPECT_EQ(c.dimension, slot.dimension);
        EXPECT_EQ(0, slot.auxiliary);
        ExpectVector(sheet, "_MainTex_TexelSize", c.texelSize);
        ExpectVector(sheet, "_MainTex_HDR", c.hdrDecode);
        ExpectVector(sheet, "_MainTex_ST", c.bind == kSetTexture ? kKeptST : kGivenST);
        // The slot and its three vectors. Binding again, even to no texture, must reuse these
        // entries and add none.
        EXPECT_EQ(4, sheet.GetPropertyCount());
    }
}

// Scale and offset are judged as separate pairs. In the first row 1.0000005 becomes 1 because its
// partner is 1, yet the offset 0.0000001 stays because 0.5 is not near 0. In the second row the
// partner 2 keeps 1.0000005 as it is, while both tiny offsets become 0.
TEST_F(TexturePropertySheetTest, ScaleAndOffsetSnapOnlyWhenBothComponentsAreNearTheIdentity)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32);
    struct Case
    {
        float scale[2];
        float offset[2];
        float stored[4];
    } cases[] = {
        {{1.0000005f, 1}, {0.0000001f, 0.5f}, {1, 1, 0.0000001f, 0.5f}},
        {{1.0000005f, 2}, {0.0000001f, -0.0000001f}, {1.0000005f, 2, 0, 0}},
        {{0.9999995f, 1.0000009f}, {0.25f, 0}, {1, 1, 0.25f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale[0] << ", " << c.scale[1]);
        ShaderPropertySheet sheet;
        SetTextureWithScaleOffset(sheet, ShaderPropertySheet::TexturePropertyNames(Id("_MainTex")), texture,
                                  c.scale, c.offset);
        ExpectVector(sheet, "_MainTex_ST", c.stored);
        EXPECT_EQ(static_cast<int32_t>(texture->GetTextureID()), Slot(sheet).textureID);
    }
}
} // namespace
