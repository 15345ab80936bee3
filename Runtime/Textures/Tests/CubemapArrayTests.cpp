/*
 * Checks cubemap arrays from creation limits through upload and serialization to the built-in
 * default texture. A recording device keeps what would go to the GPU, and capability values are
 * set by hand so that the limits are known numbers. Serialized bytes are written to memory, read
 * back into a fresh object, and then altered in place to see how loading handles sizes that do not
 * match.
 */
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

namespace
{
class CubemapArrayTest : public TextureDeviceFixture
{
protected:
    // The base setup goes first, so the capability values assigned here are the ones in force. The
    // slice limit counts faces: 2048 / 6 rounds down to 341 cubemaps, the maximum quoted in the
    // count message.
    void SetUp() override
    {
        TextureDeviceFixture::SetUp();
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCubeArrays;
        GetGraphicsCaps().maxTextureSize = 8192;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
    }

    static dynamic_array<uint8_t> Write(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(object, transfer);
        // The writer has to be completed before the buffer is handed back for reading.
        transfer.CompleteWriting();
        return bytes;
    }

    // Returns what EndReading reports, which the caller compares with the buffer size to prove
    // that the stream was consumed to its end.
    static uint64_t Read(dynamic_array<uint8_t>& bytes, Object& object)
    {
        MemoryCacheReader cacher(bytes);
        BlockReadTransferNative transfer(0, kMemBaseObject);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        return transfer.EndReading();
    }
};

TEST_F(CubemapArrayTest, LimitsAreReportedWithTheirValues)
{
    // The count row needs 342 * 6 = 2052 slices, just over 2048. In the last row each limit is met
    // on its own, but a face takes 8192 * 8192 * 4 bytes = 256 MB, and 12 faces make 3 GB; a
    // single cubemap would need 1.5 GB.
    struct Case
    {
        int32_t width, height, count;
        TextureFormat format;
        const char* message;
    } cases[] = {
        {0, 4, 1, kTexFormatRGBA32, "TextureCubeArray has out of range width (got 0 max supported 8192)"},
        {4, 8193, 1, kTexFormatRGBA32,
         "TextureCubeArray has out of range height (got 8193 max supported 8192)"},
        {4, 4, 342, kTexFormatRGBA32,
         "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"},
        {4, 4, 1, kTexFormatNone, "Invalid texture format (0) for TextureCubeArray"},
        {8192, 8192, 2, kTexFormatRGBA32, "TextureCubeArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        LogCapture log;
        CubemapArray* array = Make<CubemapArray>();
        EXPECT_FALSE(array->InitTexture(c.width, c.height, c.count, c.format, false)) << c.message;
        EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.message;
    }
    // Cleared only after the table, whose cases need cube array support to reach their own checks.
    // The mask leaves the other capability bits alone.
    GetGraphicsCaps().shaderCapsFlags &= ~uint32_t(kShaderCapsCubeArrays);
    LogCapture log;
    EXPECT_FALSE(Make<CubemapArray>()->InitTexture(4, 4, 1, kTexFormatRGBA32, false));
    EXPECT_TRUE(log.Contains("TextureCubeArray is not supported on this platform/GPU", kLogModeError));
}

TEST_F(CubemapArrayTest, FacesFillUploadAndRoundTrip)
{
    CubemapArray* array = Make<CubemapArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 2, kTexFormatRGBA32, true));
    // A face holds 16 + 4 + 1 = 21 texels, or 84 bytes, and two cubemaps have 12 faces, so the
    // total is 1008 bytes.
    EXPECT_EQ(ComputeTextureSizeWithMips(4, 4, kTexFormatRGBA32), array->GetFaceBytes());
    EXPECT_EQ(array->GetFaceBytes() * 12, array->GetDataSize());
    for (uint32_t i = 0; i < array->GetDataSize(); ++i)
        ASSERT_EQ(0xFF, array->GetPixelData()[i]);
    EXPECT_EQ(12, array->GetSliceCount());
    LogCapture log;
    array->Apply(true);
    EXPECT_TRUE(log.Entries().empty());
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_EQ(kTexDimCubeArray, s_Device->uploads[0].dimension);
    // Depth counts cubemaps, not faces: 2 here, although the slice count is 12.
    EXPECT_EQ(2, s_Device->uploads[0].depth);
    EXPECT_EQ(array->GetFaceBytes(), s_Device->uploads[0].bytes.size());

    dynamic_array<uint8_t> bytes = Write(*array);
    CubemapArray* copy = Make<CubemapArray>();
    EXPECT_EQ(bytes.size(), Read(bytes, *copy));
    EXPECT_EQ(array->GetFaceBytes(), copy->GetFaceBytes());
    EXPECT_EQ(2, copy->GetCubemapCount());
    EXPECT_EQ(3, copy->GetMipCount());

    // Face bytes from a stored size that does not divide evenly round down and still fit.
    bytes[4 + 16] += 5;
    CubemapArray* rounded = Make<CubemapArray>();
    Read(bytes, *rounded);
    EXPECT_EQ(array->GetFaceBytes(), rounded->GetFaceBytes());
    // A stored size whose faces would run past the block is refused.
    bytes[4 + 16 + 2] = 1;
    CubemapArray* refused = Make<CubemapArray>();
    ConsoleCapture console;
    Read(bytes, *refused);
    EXPECT_EQ(nullptr, refused->GetPixelData());
    EXPECT_EQ(0u, refused->GetFaceBytes());
}

TEST_F(CubemapArrayTest, TheBuiltinDefaultIsMadeWhereCubeArraysExist)
{
    // The property name registry is set up before the built-in textures are generated.
    FastPropertyName::InitializeRegistry();
    GenerateBuiltinTextures();
    const TextureID id = GetDefaultTextureID(6);
    EXPECT_NE(0u, id);
    bool found = false;
    // The upload is looked up by texture id, so the test does not depend on its position among the
    // recorded uploads.
    for (const TextureRecordingDevice::Upload& upload : s_Device->uploads)
        if (upload.texture == id)
        {
            found = true;
            // The parentheses select count and value, giving four bytes of 128; braces would make
            // a vector of the two values 4 and 128.
            EXPECT_EQ(std::vector<uint8_t>(4, 128), upload.bytes);
        }
    EXPECT_TRUE(found);
    // The checks above use EXPECT, which does not leave the test on failure, so this cleanup is
    // still reached.
    CleanupBuiltinTextures();
}
} // namespace
