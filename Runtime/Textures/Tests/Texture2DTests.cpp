/*
 * Checks how a 2D texture is set up, sized, uploaded to the device, unloaded and written to.
 * InitTexture settles the format, the mip count and the CPU copy; UploadTexture then passes that
 * copy on directly, skips levels that are too large, or pads it when the device needs another
 * size. The recording device keeps a list of uploads, deletions and held images, and the tests
 * compare these with the texture's own data. Many cases change the global graphics capabilities
 * first, since these decide which formats, sizes and filters are accepted.
 */
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Textures/Texture2D/TextureUpload.h"

#include <cstring>

namespace
{
// Adds nothing to the fixture; it only gives these tests a group name of their own.
class Texture2DTest : public TextureDeviceFixture
{
};

TEST_F(Texture2DTest, InitTextureRefusesWithItsMessages)
{
    // The width of 16385 is one above the largest accepted size. The last two cases have a valid
    // size and a real format, so only the device's lack of support can refuse them.
    struct Case
    {
        const char* what;
        int32_t width, height;
        TextureFormat format;
        const char* message;
    } cases[] = {
        {"too wide", 16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {"negative height", 4, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {"no format", 4, 4, kTexFormatNone, "TextureFormat is invalid!"},
        {"crunched", 4, 4, kTexFormatDXT1Crunched, "TextureFormat is invalid!"},
        {"unsampled half", 4, 4, kTexFormatRHalf, "TextureFormat 15 is not supported on this platform"},
        {"unsampled YUV", 4, 4, kTexFormatYUV, "TextureFormat 21 is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        LogCapture log;
        Texture2D* texture = Make();
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0)) << c.what;
        EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.what;
        // A refused set-up leaves the texture without a CPU copy, so later calls find no half-made
        // data.
        EXPECT_EQ(nullptr, texture->GetTextureData()) << c.what;
    }

    // A size product above 32 bits fails without a word.
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatRGBAFloat, false)] = ~0u;
    LogCapture log;
    Texture2D* texture = Make();
    // The sizes in bytes are 2^28 * 16 = 2^32, then 2^27 * 4 * 9, and then 2^24 * 16 * 8 = 2^31.
    // The last one shows that a size just past the signed 32-bit range is refused as well.
    EXPECT_FALSE(texture->InitTexture(16384, 16384, kTexFormatRGBAFloat, 0));
    EXPECT_FALSE(texture->InitTexture(16384, 8192, kTexFormatRGBA32, 0, 9));
    EXPECT_FALSE(texture->InitTexture(4096, 4096, kTexFormatRGBAFloat, 0, 8));
    for (const LogCapture::Entry& entry : log.Entries())
        ADD_FAILURE() << entry.message;
    // A single 4096x4096 float image needs 2^28 bytes and is accepted, so neither the format nor
    // the side length caused the failures above.
    EXPECT_TRUE(texture->InitTexture(4096, 4096, kTexFormatRGBAFloat, 0, 1, 1));
}

// Half and float formats fall back to point filtering where the device cannot filter them; other
// formats keep their filter whatever the device says of those two.
TEST_F(Texture2DTest, SettingsFallBackToPointFilteringForFormatsTheDeviceCannotFilter)
{
    // The two capability flags mostly differ within a case, so a format that looked at the wrong
    // flag would give the wrong filter.
    struct Case
    {
        TextureFormat format;
        bool halfFilter, floatFilter;
        int32_t expected;
    } cases[] = {
        {kTexFormatRHalf, false, true, kTexFilterNearest},
        {kTexFormatRHalf, true, false, kTexFilterBilinear},
        {kTexFormatRGBAHalf, false, true, kTexFilterNearest},
        {kTexFormatRFloat, true, false, kTexFilterNearest},
        {kTexFormatRGBAFloat, true, false, kTexFilterNearest},
        {kTexFormatRGBAFloat, false, true, kTexFilterBilinear},
        {kTexFormatRGBA32, false, false, kTexFilterBilinear},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.formatCaps[GetGraphicsFormatFromTextureFormat(c.format, false)] = ~0u;
        caps.hasHalfFloatLinearFilter = c.halfFilter;
        caps.hasFloatLinearFilter = c.floatFilter;
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(4, 4, c.format, 0)) << c.format;
        // Bilinear is set on purpose, so a point filter afterwards can only be the fallback, which
        // ApplySettings writes back into the settings.
        texture->GetSettings().m_FilterMode = kTexFilterBilinear;
        texture->ApplySettings();
        EXPECT_EQ(c.expected, texture->GetSettings().m_FilterMode)
            << c.format << " half " << c.halfFilter << " float " << c.floatFilter;
    }
}

TEST_F(Texture2DTest, GLSizeFollowsBlocksAndNonPowerOfTwoSupport)
{
    // The expected sizes come from two roundings. Block formats go up to a multiple of 4, as 101
    // to 104 for DXT1. Where npot is 0, or is 1 and the image has mip maps, the size goes up to a
    // power of two, as 101 to 128. The compressed rule turns 100 into 128 at npot 1 but does
    // nothing at npot 2.
    struct Case
    {
        int32_t size;
        bool mips;
        TextureFormat format;
        int32_t npot;
        bool potCompressed;
        int32_t expected;
    } cases[] = {
        {100, false, kTexFormatDXT1, 2, false, 100},   {101, false, kTexFormatDXT1, 2, false, 104},
        {101, false, kTexFormatRGBA32, 2, false, 101}, {101, true, kTexFormatRGBA32, 2, false, 101},
        {101, false, kTexFormatRGBA32, 1, false, 101}, {101, true, kTexFormatRGBA32, 1, false, 128},
        {101, false, kTexFormatRGBA32, 0, false, 128}, {100, false, kTexFormatDXT1, 1, true, 128},
        {100, false, kTexFormatDXT1, 2, true, 100},    {100, false, kTexFormatPVRTC_RGB4, 1, true, 128},
        {3, false, kTexFormatETC2_RGB, 2, false, 4},   {64, true, kTexFormatRGBA32, 0, false, 64},
    };
    for (const Case& c : cases)
    {
        // The capabilities are global, so both values are set again for each case and nothing
        // carries over from the one before.
        GetGraphicsCaps().npotSupport = c.npot;
        GetGraphicsCaps().requiresPOTCompressedTextures = c.potCompressed;
        EXPECT_EQ(c.expected, GetGLTextureSize(c.size, c.mips, c.format))
            << c.size << " " << c.format << " npot " << c.npot;
    }
}

TEST_F(Texture2DTest, MipCountDerivesFromTheGLSizeAndRefusesLongerChains)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureOptionMipMaps));
    // The longer side gives 100, 50, 25, 12, 6, 3 and 1, which are seven levels.
    EXPECT_EQ(7, texture->GetMipCount());
    EXPECT_EQ(ComputeMipChainSize(100, 60, kTexFormatRGBA32, 7), texture->GetCompleteImageSize());
    // Asking for eight levels, one more than the size allows, does not fail; the texture falls
    // back to a single level.
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureOptionMipMaps, 1, 8));
    EXPECT_EQ(1, texture->GetMipCount());
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, 0));
    EXPECT_EQ(1, texture->GetMipCount());
    EXPECT_EQ(100 * 60 * 4, texture->GetCompleteImageSize());
    // New pixels are filled with 0xCD unless asked not to.
    EXPECT_EQ(0xCD, texture->GetTextureData()->GetData()[0]);
    EXPECT_FALSE(texture->IsPowerOfTwo());
}

TEST_F(Texture2DTest, UnpaddedImagesUploadStraightFromTheCPUCopy)
{
    // 64x32 is already a size the device accepts, so no padding is needed and the pixels can go
    // out as they are.
    Texture2D* texture = MakeFilled(64, 32, kTexFormatRGBA32, kTextureOptionMipMaps);
    texture->SetName("crate");
    texture->UploadTexture(false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    const TextureRecordingDevice::Upload& upload = s_Device->uploads[0];
    EXPECT_EQ(texture->GetTextureID(), upload.texture);
    // Equal addresses show that no copy was made in between. This is why the device has to keep a
    // reference to the data.
    EXPECT_EQ(texture->GetTextureData()->GetData(), upload.data);
    EXPECT_EQ(64, upload.width);
    EXPECT_EQ(32, upload.height);
    EXPECT_EQ(7, upload.mipCount);
    EXPECT_EQ(static_cast<size_t>(ComputeMipChainSize(64, 32, kTexFormatRGBA32, 7)), upload.bytes.size());
    EXPECT_EQ(GetGraphicsFormatFromTextureFormat(kTexFormatRGBA32, false), upload.format);
    EXPECT_EQ(3u, upload.uploadFlags);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    // The registry has to lead back from the id to the texture once it has been uploaded.
    EXPECT_EQ(texture, TextureIDRegistry::Find(texture->GetTextureID()));
    ASSERT_FALSE(s_Device->names.empty());
    EXPECT_EQ(texture->GetTextureID(), s_Device->names.back().first);
    EXPECT_EQ("crate", s_Device->names.back().second);
    // The device holds the image until its commands have run; the readable texture keeps its copy.
    ASSERT_EQ(1u, s_Device->held.size());
    EXPECT_EQ(texture->GetTextureData(), s_Device->held[0]);
    // One reference belongs to the texture and the other to the device.
    EXPECT_EQ(2, texture->GetTextureData()->GetRefCount());
}

TEST_F(Texture2DTest, NonReadableTexturesGiveUpTheirCPUCopy)
{
    Texture2D* texture = MakeFilled(16, 16, kTexFormatRGBA32);
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    // The texture lets go of its pixels during the upload, so from here on they must not be asked
    // of it.
    EXPECT_EQ(nullptr, texture->GetTextureData());
    EXPECT_EQ(1u, s_Device->uploads[0].uploadFlags);
    // A made-up texture is found on no disk: only the held device image keeps the pixels.
    EXPECT_FALSE(texture->IsReloadable());
    // Drops the last holder of the pixels. The second upload then has nothing to send, so it logs
    // an error and the device receives no new command.
    s_Device->ReleaseHeld();

    LogCapture log;
    texture->UploadTexture(false);
    EXPECT_TRUE(log.Contains("No texture data available to upload", kLogModeError));
    EXPECT_EQ(1u, s_Device->uploads.size());
}

TEST_F(Texture2DTest, UploadDropsLevelsForTheMasterLimitAndTheDeviceMaximum)
{
    // The limit drops levels first, but not below 8 texels on the shorter side: 64x16 becomes 32x8
    // and stops there, although the limit is 3. The device maximum then drops more if needed: 128
    // goes to 64 by the limit and on to 16 by the maximum, leaving five of eight levels.
    struct Case
    {
        const char* what;
        int32_t width, height, limit, maxSize;
        int32_t expectedWidth, expectedHeight, expectedMips;
    } cases[] = {
        {"limit 3 keeps 8 texels", 64, 16, 3, 16384, 32, 8, 6}, {"limit 1", 64, 64, 1, 16384, 32, 32, 6},
        {"limit above the chain", 16, 16, 9, 16384, 8, 8, 4},   {"device maximum", 64, 64, 0, 16, 16, 16, 5},
        {"limit and maximum", 128, 128, 1, 16, 16, 16, 5},
    };
    for (const Case& c : cases)
    {
        s_Device->uploads.clear();
        // The maximum and the limit are both in place before the texture is made and uploaded, and
        // each case sets them anew.
        GetGraphicsCaps().maxTextureSize = c.maxSize;
        SetMasterTextureLimit(c.limit, false);
        Texture2D* texture = MakeFilled(c.width, c.height, kTexFormatRGBA32, kTextureOptionMipMaps);
        texture->UploadTexture(false);
        ASSERT_EQ(1u, s_Device->uploads.size()) << c.what;
        const TextureRecordingDevice::Upload& upload = s_Device->uploads[0];
        EXPECT_EQ(c.expectedWidth, upload.width) << c.what;
        EXPECT_EQ(c.expectedHeight, upload.height) << c.what;
        EXPECT_EQ(c.expectedMips, upload.mipCount) << c.what;
        // The size of the levels left out is also the offset of the first one sent. From 64x64
        // down to 16x16 that is 16384 + 4096 = 20480 bytes, and the upload starts there in the CPU
        // copy without moving any pixels.
        const int64_t skipped =
            ComputeMipChainSize(c.width, c.height, kTexFormatRGBA32, texture->GetMipCount() - c.expectedMips);
        EXPECT_EQ(texture->GetTextureData()->GetData() + skipped, upload.data) << c.what;
        EXPECT_EQ(
            static_cast<size_t>(
                ComputeMipChainSize(c.width, c.height, kTexFormatRGBA32, texture->GetMipCount()) - skipped),
            upload.bytes.size())
            << c.what;
    }
}

TEST_F(Texture2DTest, NoLevelWithinTheMaximumUploadsTheFallbackTexel)
{
    // The texture has one level of 64x64 and no smaller one to fall back on, so nothing it holds
    // fits into 32.
    GetGraphicsCaps().maxTextureSize = 32;
    Texture2D* texture = MakeFilled(64, 64, kTexFormatRGBA32);
    texture->UploadTexture(false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    const TextureRecordingDevice::Upload& upload = s_Device->uploads[0];
    EXPECT_EQ(1, upload.width);
    EXPECT_EQ(1, upload.height);
    EXPECT_EQ(1, upload.mipCount);
    // In ARGB32 order this is alpha 255, red 128, green 128 and blue 255.
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 128, 255}), upload.bytes);
    EXPECT_EQ(GetGraphicsFormatFromTextureFormat(kTexFormatARGB32, false), upload.format);
}

TEST_F(Texture2DTest, LevelsDroppedByLimitNeverGoBelowEightTexels)
{
    // The arguments are width, height, mip count and limit. One drop takes the shorter side from
    // 16 to 8, and a second would go below the minimum.
    EXPECT_EQ(1, GetLevelsDroppedByLimit(64, 16, 7, 3));
    EXPECT_EQ(0, GetLevelsDroppedByLimit(8, 8, 4, 2));
    // The last level is kept whatever the limit: a single level drops nothing, and a chain of
    // three drops two at most.
    EXPECT_EQ(0, GetLevelsDroppedByLimit(256, 256, 1, 3));
    EXPECT_EQ(2, GetLevelsDroppedByLimit(256, 256, 3, 5));
}

TEST_F(Texture2DTest, PaddedDataUploadsAScaledMainAndAnUnscaledImage)
{
    // Without support for other sizes, the width of 3 has to become 4 while the height of 2 can
    // stay. This is what makes the second, unscaled image necessary.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = MakeFilled(3, 2, kTexFormatRGB24);
    EXPECT_EQ(4, texture->GetGPUWidth());
    EXPECT_EQ(2, texture->GetGPUHeight());
    texture->UploadTexture(false);
    // The main image comes first and the unscaled one second, each under its own texture id.
    ASSERT_EQ(2u, s_Device->uploads.size());
    const TextureRecordingDevice::Upload& main = s_Device->uploads[0];
    const TextureRecordingDevice::Upload& unscaled = s_Device->uploads[1];
    EXPECT_EQ(texture->GetTextureID(), main.texture);
    EXPECT_EQ(texture->GetUnscaledTextureID(), unscaled.texture);
    EXPECT_NE(main.texture, unscaled.texture);
    EXPECT_EQ(4, main.width);
    EXPECT_EQ(4, unscaled.width);
    EXPECT_EQ(1u, unscaled.uploadFlags);
    EXPECT_TRUE(texture->IsUnscaledUploaded());
    // The unscaled copy keeps the pixels where they were and repeats the last column.
    const uint8_t* source = texture->GetTextureData()->GetData();
    // A source row is 9 bytes and a padded one 12. The third pixel, at byte 6, is repeated at byte
    // 9, and the second source row moves from byte 9 to byte 12.
    EXPECT_EQ(0, std::memcmp(source, unscaled.bytes.data(), 9));
    EXPECT_EQ(0, std::memcmp(source + 6, unscaled.bytes.data() + 9, 3));
    EXPECT_EQ(0, std::memcmp(source + 9, unscaled.bytes.data() + 12, 9));
    // The scaled image starts with the first source pixel.
    EXPECT_EQ(0, std::memcmp(source, main.bytes.data(), 3));
    float x, y;
    texture->GetTexelSize(&x, &y);
    // The texel size follows the 3 pixels of data and not the 4 of the uploaded image.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, x);

    const std::vector<TextureID> both{texture->GetTextureID(), texture->GetUnscaledTextureID()};
    // Unloading has to delete both images, or the unscaled one would stay behind on the device.
    texture->UnloadFromDevice(false);
    EXPECT_EQ(both, s_Device->deleted);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture2DTest, UnalignedBlockDataIsPaddedBlockByBlock)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(101, 60, kTexFormatDXT1, 0));
    // DXT1 is stored in 4x4 blocks, so 101 goes up to 104, while 60 is already a multiple of 4.
    EXPECT_EQ(104, texture->GetGPUWidth());
    EXPECT_EQ(60, texture->GetGPUHeight());
    texture->UploadTexture(false);
    ASSERT_FALSE(s_Device->uploads.empty());
    EXPECT_EQ(104, s_Device->uploads[0].width);
    EXPECT_EQ(static_cast<size_t>(ComputeTextureSize(104, 60, kTexFormatDXT1)),
              s_Device->uploads[0].bytes.size());

    Texture2D* aligned = Make();
    // 100 is a multiple of 4 and this device takes sizes that are not powers of two, so the data
    // goes out unpadded, straight from the CPU copy.
    ASSERT_TRUE(aligned->InitTexture(100, 60, kTexFormatDXT1, 0));
    s_Device->uploads.clear();
    aligned->UploadTexture(false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_EQ(aligned->GetTextureData()->GetData(), s_Device->uploads[0].data);

    // Two-bit data is smaller than the 4x4 block grid: padding must stay within both levels.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* twoBit = Make();
    ASSERT_TRUE(twoBit->InitTexture(12, 8, kTexFormatPVRTC_RGBA2, 0));
    s_Device->uploads.clear();
    twoBit->UploadTexture(false);
    ASSERT_FALSE(s_Device->uploads.empty());
    // With the support turned off just above, the width of 12 goes up to the next power of two.
    EXPECT_EQ(16, s_Device->uploads[0].width);
}

TEST_F(Texture2DTest, LinearColorSpaceUploadsSRGBFormats)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32);
    // Marks the pixels as sRGB data, which by itself does not change the upload format; the active
    // colour space has a say too.
    texture->SetStoredColorSpaceNoApply(1);
    texture->UploadTexture(false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    // The project is in gamma space unless the player settings say otherwise: no sRGB format then.
    const bool linear = GetActiveColorSpace() == 1;
    // The expected format is worked out from the active colour space, so the check holds in either
    // one.
    EXPECT_EQ(GetGraphicsFormatFromTextureFormat(kTexFormatRGBA32, linear), s_Device->uploads[0].format);
}

TEST_F(Texture2DTest, UnloadAndReloadFollowReloadability)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32);
    texture->UploadTexture(false);
    // An ordinary unload is ignored for such a texture, because it could not be uploaded again
    // afterwards. Passing true forces it all the same.
    texture->SetIsUnreloadable(true);
    texture->UnloadFromDevice(false);
    EXPECT_TRUE(s_Device->deleted.empty());
    EXPECT_TRUE(texture->IsUploaded());
    texture->UnloadFromDevice(true);
    EXPECT_EQ(1u, s_Device->deleted.size());
    texture->ReloadToDevice();
    // The count stays at the one upload made at the start, so the reload did nothing while the
    // texture was marked.
    EXPECT_EQ(1u, s_Device->uploads.size());
    EXPECT_FALSE(texture->IsReloadable());

    texture->SetIsUnreloadable(false);
    EXPECT_TRUE(texture->IsReloadable());
    // With the mark gone the CPU copy serves for a second upload.
    texture->ReloadToDevice();
    EXPECT_EQ(2u, s_Device->uploads.size());
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(Texture2DTest, NativeTexturesAreRegisteredAndUnregistered)
{
    Texture2D* texture = Make();
    // The last argument is the handle of a texture made elsewhere. It is registered under the new
    // texture's id at set-up, without an upload.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0x1234));
    ASSERT_EQ(1u, s_Device->registered.size());
    EXPECT_EQ(texture->GetTextureID(), s_Device->registered[0].first);
    EXPECT_EQ(0x1234, s_Device->registered[0].second);
    // The pixels live only on the device, so no CPU copy is made for them.
    EXPECT_EQ(nullptr, texture->GetTextureData());
    texture->UnloadFromDevice(false);
    EXPECT_EQ(1u, s_Device->unregistered.size());
}

TEST_F(Texture2DTest, ExtractImageBlitsTheBestLevel)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, kTextureOptionMipMaps);
    // Points into the texture's own chain at level 1, which has the same 2x2 size as the
    // destination. An exact match of 16 bytes then shows that this level was chosen and not a
    // scaled level 0.
    ImageReference level1 = texture->GetTextureData()->GetImageReference(0, 1);
    Image destination(2, 2, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(destination, kBlitModeCopy, true, 0));
    EXPECT_EQ(0, std::memcmp(level1.data, destination.data, 16));

    Image wide(6, 4, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(wide, kBlitModeCopy, false, 0));
    // Beyond the source the edge repeats.
    EXPECT_EQ(0, std::memcmp(wide.GetRowPtr(0) + 12, wide.GetRowPtr(0) + 16, 4));
    // The texture has a single image, so image 1 is answered with false.
    EXPECT_FALSE(texture->ExtractImage(wide, kBlitModeCopy, false, 1));

    Texture2D* compressed = Make();
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT5, 0));
    // The pixels are present here but compressed, and such a source is refused before anything is
    // drawn.
    EXPECT_FALSE(compressed->ExtractImage(destination, kBlitModeCopy, false, 0));

    LogCapture log;
    Texture2D* empty = Make();
    EXPECT_FALSE(empty->ExtractImage(destination, kBlitModeCopy, false, 0));
    EXPECT_TRUE(log.Contains("Texture is not accessible.", kLogModeError));
}

TEST_F(Texture2DTest, MipRebuildRefusesCompressedData)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, kTextureOptionMipMaps);
    uint8_t* level0 = texture->GetTextureData()->GetData();
    // Level 0 has 4 * 4 * 4 = 64 bytes. When all are equal the averages are equal too, so a 200 in
    // the 1x1 level 2 shows that the rebuild went through the whole chain.
    for (int i = 0; i < 64; ++i)
        level0[i] = 200;
    texture->RebuildMipMap();
    EXPECT_EQ(200, texture->GetTextureData()->GetImageReference(0, 2).data[0]);

    Texture2D* compressed = Make();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, kTextureOptionMipMaps));
    // Copies all levels, because a refused rebuild must leave each of them as it was.
    std::vector<uint8_t> before(compressed->GetTextureData()->GetData(),
                                compressed->GetTextureData()->GetData() +
                                    compressed->GetTextureData()->GetDataSize());
    LogCapture log;
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported", kLogModeError));
    EXPECT_EQ(0, std::memcmp(before.data(), compressed->GetTextureData()->GetData(), before.size()));
}

TEST_F(Texture2DTest, WritingUnsharesACopyAPendingUploadHolds)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32);
    texture->UploadTexture(false);
    SharedTextureData* pending = texture->GetTextureData();
    // The device still holds the data for its upload, which is the condition that forces the write
    // below onto a copy.
    ASSERT_EQ(2, pending->GetRefCount());

    ImageReference image;
    // The call itself replaces the texture's data, so pointers fetched before it go on showing the
    // old pixels. The returned reference points into the new copy.
    ASSERT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
    EXPECT_NE(pending, texture->GetTextureData());
    EXPECT_EQ(1, pending->GetRefCount());
    image.data[0] = 77;
    EXPECT_EQ(0, pending->GetData()[0]);
    // Beyond the one changed byte, the other 255 of 8 * 8 * 4 match, so the new data is a true
    // copy and not a blank one.
    EXPECT_EQ(0, std::memcmp(pending->GetData() + 1, texture->GetTextureData()->GetData() + 1, 255));
    // Out-of-range images and levels are refused before the record is asked.
    EXPECT_FALSE(texture->GetWriteImageReference(&image, 1, 0));
    EXPECT_FALSE(texture->GetWriteImageReference(&image, 0, 1));
}

TEST_F(Texture2DTest, ByteSwapTouchesOnlyPackedAndFloatFormats)
{
    // The unit swapped depends on the format: two bytes for the packed 16-bit formats and four for
    // 32-bit floats. The 8-bit format has nothing to swap, and the half format is left as it is
    // too.
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> expected;
    } cases[] = {
        {kTexFormatARGB4444, {2, 1, 4, 3, 6, 5, 8, 7}}, {kTexFormatRGB565, {2, 1, 4, 3, 6, 5, 8, 7}},
        {kTexFormatRGBA4444, {2, 1, 4, 3, 6, 5, 8, 7}}, {kTexFormatARGBFloat, {4, 3, 2, 1, 8, 7, 6, 5}},
        {kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}},   {kTexFormatRGBAHalf, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        // The bytes are made anew for each case, since the swap works in place.
        std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8};
        SwapTextureDataBytes(c.format, bytes.data(), bytes.size());
        EXPECT_EQ(c.expected, bytes) << c.format;
    }
}

TEST_F(Texture2DTest, FloatFormatsFallBackToPointFilteringWithoutDeviceSupport)
{
    GetGraphicsCaps().hasFloatLinearFilter = false;
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatRGBAFloat, false)] = ~0u;
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBAFloat, 0));
    // No filter is chosen here, so this covers a texture that still has the settings it was made
    // with.
    texture->ApplySettings();
    EXPECT_EQ(kTexFilterNearest, texture->GetSettings().m_FilterMode);
}
} // namespace
