/*
 * Follows a procedural texture from load to device: placeholder or baked data in PostLoad,
 * generated pixels through UploadGenerated, then reading pixels back and making a clone's texture.
 * The recording device's upload and delete lists show what reached the graphics side, while the
 * output info's upload state shows what the texture believes it displays. Pixel access also
 * depends on the owning material, so those cases set the owner ID and the readable flag before
 * uploading.
 */
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Procedural/ProceduralObjects.h"
#include "Runtime/Textures/Tests/ProceduralFixture.h"

#include <cstring>
#include <vector>

namespace
{
// Owns the pixel buffers that its helper hands out, so a case may upload an output and forget
// about it.
class ProceduralTextureTest : public ProceduralFixture
{
protected:
    // A generated output of the given kit format and size with pixels counting up.
    GeneratedOutput Output(uint8_t kitFormat, uint16_t size, uint8_t mips = 1)
    {
        GeneratedOutput output;
        // The helper makes square outputs, so one size fills both width and height. A mip count of
        // 0 stands for the full chain.
        output.desc = {size, size, kitFormat, 0, mips, 0};
        const uint64_t bytes = GetSubstanceOutputSize(kitFormat, size, size, mips);
        // The buffer comes from the Substance allocator and must go back through OnFree, as
        // TearDown does.
        output.pixels = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(bytes, 16));
        // Byte i holds i modulo 256, so a test can tell from a byte's value where it came from.
        for (uint64_t i = 0; i < bytes; ++i)
            output.pixels[i] = static_cast<uint8_t>(i);
        // The returned output holds a bare pointer. Ownership stays in this list, and the buffer
        // remains valid until TearDown.
        m_Pixels.push_back(output.pixels);
        return output;
    }
    void TearDown() override
    {
        // The buffers are returned before the base fixture takes down its own state.
        for (uint8_t* pixels : m_Pixels)
            SubstanceSystem::OnFree(pixels);
        ProceduralFixture::TearDown();
    }
    // Buffers from Output(), each freed once in TearDown.
    std::vector<uint8_t*> m_Pixels;
};
} // namespace

TEST_F(ProceduralTextureTest, ALoadedTextureWithoutBakedDataShowsTheBluePlaceholder)
{
    ProceduralTexture* texture = MakeOutputTexture(20);
    texture->PostLoad(kPostLoadFromFile);
    ASSERT_EQ(s_Device->uploads.size(), 1u);
    const auto& upload = s_Device->uploads[0];
    EXPECT_EQ(upload.texture, texture->GetTextureID());
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.format, GetGraphicsFormatFromTextureFormat(kTexFormatARGB32, false));
    // ARGB32 stores alpha first, so FF 00 00 FF is full alpha, no red, no green and full blue: one
    // opaque pixel.
    EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(texture->GetOutputInfo().uploadState, kProceduralUploadPlaceholder);
    EXPECT_EQ(texture->GetOutputInfo().texture, texture->GetInstanceID());
    // A second post-load keeps what is on the device.
    texture->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(s_Device->uploads.size(), 1u);
}

TEST_F(ProceduralTextureTest, BakedDataIsUploadedOnceAndReloadedFromTheFileAfterwards)
{
    ProceduralTexture* texture = MakeOutputTexture(20);
    // 16 bytes are exactly what one 2x2 level of RGBA32 needs: 2 * 2 * 4.
    texture->GetBakedData().resize_initialized(16, 7);
    texture->SetBakedParameters({2, 2, 1, kTexFormatRGBA32});
    texture->PostLoad(kPostLoadFromFile);
    ASSERT_EQ(s_Device->uploads.size(), 1u);
    EXPECT_EQ(s_Device->uploads[0].width, 2);
    EXPECT_EQ(s_Device->uploads[0].bytes, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(texture->GetOutputInfo().uploadState, kProceduralUploadBaked);
    // The baked bytes are dropped once uploaded, but the size stays known: the width is still 2
    // and the texel size 1 / 2.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(texture->GetDataWidth(), 2);
    float x, y;
    texture->GetTexelSize(&x, &y);
    EXPECT_EQ(x, 0.5f);

    // Baked bytes that do not cover the size they claim show the placeholder instead.
    ProceduralTexture* damaged = MakeOutputTexture(21);
    // One byte short of the 16 that 2x2 RGBA32 needs. The texture falls back and logs a single
    // message.
    damaged->GetBakedData().resize_initialized(15, 7);
    damaged->SetBakedParameters({2, 2, 1, kTexFormatRGBA32});
    LogCapture log;
    damaged->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(damaged->GetOutputInfo().uploadState, kProceduralUploadPlaceholder);
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(ProceduralTextureTest, GeneratedUploadsReplaceOnlyWhenTheShapeChanges)
{
    ProceduralTexture* texture = MakeOutputTexture(20);
    texture->PostLoad(kPostLoadFromFile);
    // Emptied so that the counts below cover the generated uploads alone.
    s_Device->deleted.clear();
    // Going from the 1x1 placeholder to 4x4 changes the shape, so the old device texture is
    // deleted once.
    texture->UploadGenerated(Output(kSubstancePixelRGBA, 4));
    EXPECT_EQ(s_Device->deleted.size(), 1u);
    EXPECT_EQ(texture->GetOutputInfo().uploadState, kProceduralUploadGenerated);
    EXPECT_TRUE(texture->HasVisibleContent());
    EXPECT_EQ(texture->GetTextureParameters(), (TextureParameters{4, 4, 1, kTexFormatRGBA32}));

    texture->UploadGenerated(Output(kSubstancePixelRGBA, 4));
    EXPECT_EQ(s_Device->deleted.size(), 1u) << "same size, mips and format: updated in place";
    // Both the format and the mip count change here. Zero mips asks for the full chain, which for
    // 4x4 is 4, 2 and 1, hence the 3 levels expected.
    texture->UploadGenerated(Output(kSubstancePixelDXT1, 4, 0));
    EXPECT_EQ(s_Device->deleted.size(), 2u);
    EXPECT_EQ(texture->GetTextureParameters(), (TextureParameters{4, 4, 3, kTexFormatDXT1}));

    LogCapture log;
    GeneratedOutput odd = Output(kSubstancePixelRGBA, 4);
    // The format is changed after the buffer was sized for RGBA, so the pixels still cover the 4x4
    // RGBA32 upload that the unknown format falls back to.
    odd.desc.pixelFormat = 99;
    texture->UploadGenerated(odd);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("Substance output format 99 is not supposed"), std::string::npos);
    EXPECT_EQ(texture->GetTextureParameters().textureFormat, kTexFormatRGBA32);
}

TEST_F(ProceduralTextureTest, AReadableMaterialKeepsCopiesOfRawOutputsOnly)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    // Set before the uploads, because the copy is expected to exist as soon as UploadGenerated
    // returns.
    material->SetFlag(kProceduralReadable, true);
    ProceduralTexture* raw = OutputOf(*material, 0);
    ProceduralTexture* compressed = OutputOf(*material, 1);
    // The owner ID ties the texture to the material whose readable flag decides whether a copy is
    // kept.
    raw->SetOwnerID(material->GetInstanceID());
    compressed->SetOwnerID(material->GetInstanceID());
    raw->UploadGenerated(Output(kSubstancePixelRGBA, 2));
    compressed->UploadGenerated(Output(kSubstancePixelDXT1, 4));
    EXPECT_EQ(raw->GetBakedData().size(), 16u);
    EXPECT_TRUE(compressed->GetBakedData().empty());

    std::vector<uint8_t> pixels(16);
    EXPECT_TRUE(raw->CopyPixels32(pixels.data()));
    // Byte 5 is the second pixel's green channel. Reading back 5 shows that the bytes arrive in
    // upload order.
    EXPECT_EQ(pixels[5], 5);

    // The target is smaller than the 2x2 source, and extraction is still expected to succeed.
    Image half(1, 1, kTexFormatRGBA32);
    EXPECT_TRUE(raw->ExtractImage(half, kBlitModeCopy));
}

TEST_F(ProceduralTextureTest, PixelAccessIsRefusedWithTheReasonForEachOutput)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    ProceduralTexture* texture = OutputOf(*material, 0);
    texture->SetOwnerID(material->GetInstanceID());
    material->SetFlag(kProceduralReadable, true);
    // Uploading while the material is readable leaves a copy behind, so the refusals below come
    // from the format or the flag and not from absent pixels.
    texture->UploadGenerated(Output(kSubstancePixelRGBA, 2));
    std::vector<uint8_t> pixels(16);

    struct Case
    {
        int32_t format;
        bool readable;
        const char* warning;
    } cases[] = {
        {kProceduralOutputRAWNoAlpha, true, "Substance Rock should be set to RAW in order to use GetPixels32"},
        {kProceduralOutputCompressed, true, "Substance Rock should be set to RAW"},
        {kProceduralOutputRAW, false, "The isReadable property of Substance Rock should be set to true"},
    };
    for (const Case& c : cases)
    {
        // Both conditions are set anew for each case. The last one returns to plain RAW, which
        // leaves the readable flag as the sole reason to refuse.
        texture->GetOutputInfo().format = c.format;
        material->SetFlag(kProceduralReadable, c.readable);
        LogCapture log;
        EXPECT_FALSE(texture->CopyPixels32(pixels.data())) << c.warning;
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].message.find(c.warning), std::string::npos) << log.Entries()[0].message;
        Image image(2, 2, kTexFormatRGBA32);
        EXPECT_FALSE(texture->ExtractImage(image, kBlitModeCopy));
        // CopyPixels32 logged one message. ExtractImage adds two, the second being the general one
        // checked below.
        ASSERT_EQ(log.Entries().size(), 3u);
        EXPECT_EQ(log.Entries()[2].message, "Texture data not accessible.");
    }
}

TEST_F(ProceduralTextureTest, ACloneTextureTakesTheOldOutputAndRebindsItsMaterial)
{
    ProceduralMaterial* material = MakeMaterial(kProceduralGenerateAtLoad, MakeArchive());
    ProceduralTexture* old = OutputOf(*material, 0);
    old->SetName("rock_diffuse");
    // A non-default usage mode, so the check on the new texture cannot pass by default.
    old->SetUsageMode(kProceduralUsageNormalPlain);
    old->PostLoad(kPostLoadFromFile);
    ProceduralTexture* made = Adopt(ProceduralTexture::CreateFrom(*old, *material));
    EXPECT_STREQ(made->GetName(), "rock_diffuse");
    EXPECT_EQ(made->GetOwnerID(), material->GetInstanceID());
    // The new texture points at itself but keeps the old output's UID, so generated results for
    // that output can still be matched to it.
    EXPECT_EQ(made->GetOutputInfo().texture, made->GetInstanceID());
    EXPECT_EQ(made->GetOutputInfo().textureUID, old->GetOutputInfo().textureUID);
    // The old device texture is remembered as the one being replaced, and the flag below asks for
    // the owner's bindings to be redone.
    EXPECT_EQ(made->GetReplacedTextureID(), old->GetTextureID());
    EXPECT_NE(made->GetOutputInfo().flags & kSubstanceOutputRebindOwner, 0);
    EXPECT_EQ(made->GetUsageMode(), kProceduralUsageNormalPlain);
    EXPECT_EQ(made->GetOutputInfo().uploadState, kProceduralUploadPlaceholder);
}
