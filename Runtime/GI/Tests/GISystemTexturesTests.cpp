/*
 * Builds textures of every listed GI type plus a few unlisted ones and compares their properties
 * with expected values. A fixture wraps the builder so that each texture it returns is also
 * recorded in m_Textures. The irradiance format depends on a bit in the global graphics caps, so
 * the tests that check that type set the bit before building. Errors from the builder are observed
 * through a log capture.
 */
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <gtest/gtest.h>

// The GI system textures: name, format, colour space, usage and filtering per type, zero-filled and
// uploaded.

namespace
{
class GISystemTextures : public TextureDeviceFixture
{
protected:
    Texture2D* Build(int32_t width, int32_t height, int32_t type)
    {
        // A null result is passed on but not recorded, so callers assert on the pointer before
        // using it.
        Texture2D* texture = BuildSystemTexture(width, height, type);
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }
    LogCapture m_Log;

    static void SupportRGB9e5(bool supported)
    {
        // The caps table is indexed by graphics format, so the texture format has to be converted
        // first.
        const GraphicsFormat format = GetGraphicsFormatFromTextureFormat(kTexFormatRGB9e5Float, false);
        uint32_t& caps = GetGraphicsCaps().formatCaps[format];
        // Only the sample bit changes; the format's other usage bits keep their values.
        caps = supported ? caps | (1u << kUsageSample) : caps & ~(1u << kUsageSample);
    }
};

TEST_F(GISystemTextures, EachTypeHasItsNameFormatAndFiltering)
{
    // With the bit cleared, type 3 falls back to RGBM in RGBA32 with usage 2, which is what its
    // row expects.
    SupportRGB9e5(false);
    struct Row
    {
        int32_t type;
        const char* suffix;
        TextureFormat format;
        int32_t colorSpace;
        int32_t usage;
        bool point;
    };
    // Type 8 is absent because it counts as unlisted: it would log the error that the last check
    // rules out.
    const Row rows[] = {
        {0, " Charting", kTexFormatRGBA32, 1, 0, true},
        {1, " Albedo", kTexFormatRGBA32, 1, 0, true},
        {2, " Emissive RGBM", kTexFormatRGBA32, 0, 2, true},
        {3, " Irradiance RGBM", kTexFormatRGBA32, 0, 2, false},
        {4, " Directionality RGBM", kTexFormatRGBA32, 0, 2, false},
        {5, " Baked", kTexFormatRGBA32, 1, 2, false},
        {6, " Baked Dir", kTexFormatRGBA32, 1, 0, false},
        {7, " Input Workspace", kTexFormatRGBA32, 1, 0, true},
        {9, " Baked Albedo", kTexFormatARGB32, 1, 0, true},
        {10, " Baked Emissive", kTexFormatARGB32, 1, 0, true},
        {11, " Baked Charting", kTexFormatRGBA32, 1, 0, true},
        {12, " Baked Texel Validity", kTexFormatRGBA32, 1, 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        Texture2D* texture = Build(8, 4, row.type);
        ASSERT_NE(nullptr, texture);
        // The suffix brings its own leading space: type 1 gives "Plimo GI (8x4) Albedo".
        EXPECT_EQ(std::string("Plimo GI (8x4)") + row.suffix, texture->GetName());
        EXPECT_EQ(row.format, texture->GetTextureFormat());
        EXPECT_EQ(row.colorSpace, texture->GetStoredColorSpace());
        EXPECT_EQ(row.usage, texture->GetUsageMode());
        EXPECT_EQ(row.point ? kTexFilterNearest : kTexFilterBilinear, texture->GetSettings().m_FilterMode);
        EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapU);
        EXPECT_EQ(61u, texture->GetHideFlags());
        EXPECT_EQ(8, texture->GetDataWidth());
        EXPECT_EQ(4, texture->GetDataHeight());
        EXPECT_EQ(1, texture->GetMipCount());
        EXPECT_TRUE(texture->IsUploaded());
    }
    EXPECT_FALSE(m_Log.Contains("Explicitly handle all the GI texture types in BuildSystemTexture."));
}

TEST_F(GISystemTextures, AnAlbedoTextureIsZeroFilled)
{
    Texture2D* texture = Build(8, 4, kGITextureAlbedo);
    ASSERT_NE(nullptr, texture);
    SharedTextureData* data = texture->GetTextureData();
    // 8 x 4 texels at 4 bytes each make 128 bytes, with a single mip.
    EXPECT_EQ(128, texture->GetCompleteImageSize());
    for (size_t i = 0; i < data->GetDataSize(); ++i)
        ASSERT_EQ(0, data->GetData()[i]) << i;
}

TEST_F(GISystemTextures, IrradianceIsRGB9e5WhereTheDeviceSamplesIt)
{
    SupportRGB9e5(true);
    Texture2D* texture = Build(16, 16, kGITextureIrradiance);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("Plimo GI (16x16) Irradiance RGB9e5", std::string(texture->GetName()));
    EXPECT_EQ(kTexFormatRGB9e5Float, texture->GetTextureFormat());
    // Usage is 0 here but 2 for the RGBM fallback, while the filter stays bilinear in both.
    EXPECT_EQ(0, texture->GetUsageMode());
    EXPECT_EQ(kTexFilterBilinear, texture->GetSettings().m_FilterMode);
}

TEST_F(GISystemTextures, UnlistedTypesAreReportedAndGetNoSuffix)
{
    // 8 is a gap inside the listed range, 13 is the first value past it and 99 is far outside.
    for (int32_t type : {8, 13, 99})
    {
        SCOPED_TRACE(type);
        // Without clearing, the error logged for type 8 would also satisfy the check for 13 and
        // 99.
        m_Log.Clear();
        Texture2D* texture = Build(2, 2, type);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ("Plimo GI (2x2)", std::string(texture->GetName()));
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
        EXPECT_TRUE(m_Log.Contains("Explicitly handle all the GI texture types in BuildSystemTexture.", kLogModeError));
    }
}
} // namespace
