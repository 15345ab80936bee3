/*
 * Checks cubemap creation, upload, mip rebuilding, loading and the refusal of malformed face data.
 * A cubemap here is texture data with six images of equal size laid out one after another, and the
 * tests address a face as its index times the image size. Capabilities are set per case, uploads
 * are read back from a recording device, and errors are looked for in a captured log.
 */
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

namespace
{
class CubemapTest : public TextureDeviceFixture
{
};

TEST_F(CubemapTest, FacesMustBeSquareAndPowerOfTwoUnlessTheDeviceAllows)
{
    // The npot column works in steps: at 0 a 48x48 cube is refused, at 1 it is accepted without
    // mips only, and at 2 with mips too. The square rule holds even at 2. A 48x48 chain has 6
    // levels: 48, 24, 12, 6, 3, 1. A null message marks a case that must succeed.
    struct Case
    {
        int32_t size, height, options, mipCount, npot;
        const char* message;
    } cases[] = {
        {64, 32, 0, 1, 2, "Cubemap faces must be square"},
        {48, 48, kTextureOptionMipMaps, 6, 1, "NPOT Cubemaps are not supported"},
        {48, 48, 0, 1, 0, "NPOT Cubemaps are not supported"},
        {48, 48, 0, 1, 1, nullptr},
        {48, 48, kTextureOptionMipMaps, 6, 2, nullptr},
        {64, 64, kTextureOptionMipMaps, -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npot;
        LogCapture log;
        ConsoleCapture console;
        Cubemap* cube = Make<Cubemap>();
        EXPECT_EQ(c.message == nullptr,
                  cube->InitTexture(c.size, c.height, kTexFormatRGBA32, c.options, 1, c.mipCount))
            << c.size << "x" << c.height << " npot " << c.npot;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.message;
            // A refused init must leave the cubemap without texture data, not with a partly built
            // buffer.
            EXPECT_EQ(nullptr, cube->GetTextureData());
        }
        else
        {
            EXPECT_EQ(6, cube->GetTextureData()->GetImageCount());
        }
    }
}

TEST_F(CubemapTest, UploadsSixFacesAndClampsAfterwards)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, kTextureOptionMipMaps));
    // Set to repeat beforehand so that the clamp found after the upload can only come from the
    // upload itself.
    cube->GetSettings().m_WrapU = kTexWrapRepeat;
    cube->SetName("sky");
    cube->UploadTexture(false);
    ASSERT_EQ(1u, s_Device->uploads.size());
    const TextureRecordingDevice::Upload& upload = s_Device->uploads[0];
    EXPECT_EQ(kTexDimCUBE, upload.dimension);
    EXPECT_EQ(8, upload.width);
    EXPECT_EQ(4, upload.mipCount);
    EXPECT_EQ(ComputeTextureSizeWithMips(8, 8, kTexFormatRGBA32), upload.faceDataSize);
    // With mips a face is 85 texels of 4 bytes, 340 in total, so six faces make 2040 bytes.
    EXPECT_EQ(static_cast<size_t>(upload.faceDataSize * 6), upload.bytes.size());
    EXPECT_EQ(kTexWrapClamp, cube->GetSettings().m_WrapU);
    EXPECT_EQ(kTexWrapClamp, cube->GetSettings().m_WrapV);
    EXPECT_EQ(kTexWrapClamp, cube->GetSettings().m_WrapW);
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_EQ("sky", s_Device->names.back().second);
    EXPECT_EQ(6, cube->GetSliceCount());
    EXPECT_EQ(kTexDimCUBE, cube->GetDimension());
}

TEST_F(CubemapTest, MipRebuildWorksFaceByFace)
{
    LogCapture log;
    Cubemap* flat = Make<Cubemap>();
    ASSERT_TRUE(flat->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Rebuilding a cubemap that has no mip chain is accepted quietly and logs nothing.
    flat->RebuildMipMap();
    EXPECT_TRUE(log.Entries().empty());

    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatAlpha8, kTextureOptionMipMaps));
    SharedTextureData* data = cube->GetTextureData();
    // Only the 16 bytes of level 0 are filled, with a different value per face from 0 to 200.
    // Since a face is uniform, its smaller levels must come out at the same value, and mixing in a
    // neighbouring face would show.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 16; ++i)
            data->GetData()[face * data->GetImageSize() + i] = static_cast<uint8_t>(face * 40);
    cube->RebuildMipMap();
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(face * 40, data->GetData()[face * data->GetImageSize() + 16 + 4]) << face;

    Cubemap* compressed = Make<Cubemap>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, kTextureOptionMipMaps));
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported", kLogModeError));
}

TEST_F(CubemapTest, SourceTexturesFollowTheTexturePart)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, 0));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(*cube, transfer);
        transfer.CompleteWriting();
    }
    // Six null references after the texture part; cut to two.
    const size_t sourcesAt = bytes.size() - (4 + 6 * 12);
    bytes.resize_uninitialized(sourcesAt + 4 + 2 * 12);
    bytes[sourcesAt] = 2;

    Cubemap* copy = Make<Cubemap>();
    MemoryCacheReader cacher(bytes);
    BlockReadTransferNative transfer(0);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(*copy, transfer);
    // Consuming exactly the shortened buffer shows that the list length is taken from the stored
    // count and is not assumed to be six.
    EXPECT_EQ(bytes.size(), transfer.EndReading());
    EXPECT_EQ(2u, copy->GetSourceTextures().size());
    ASSERT_NE(nullptr, copy->GetTextureData());
    EXPECT_EQ(6, copy->GetTextureData()->GetImageCount());
}

TEST_F(CubemapTest, DamagedFaceDataIsNotUploaded)
{
    // A description of one image: the cube upload would read six.
    Cubemap* cube = Make<Cubemap>();
    // The qualified call goes straight to the base class init and so skips the cubemap's own. The
    // faces are square at 4x4, which leaves the image count of 1 as the only condition that can
    // stop the upload.
    ASSERT_TRUE(cube->Texture2D::InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    LogCapture log;
    cube->UploadTexture(false);
    EXPECT_TRUE(log.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", kLogModeError));
    EXPECT_TRUE(s_Device->uploads.empty());
}
} // namespace
