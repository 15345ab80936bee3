/*
 * Covers 2D array and volume textures: creation limits, memory sizes, uploads to a recording
 * device and loading from stored bytes. InitTexture either accepts a description and allocates
 * pixels or logs an error. Write turns a texture into bytes, which Read loads by the class's own
 * field order and ReadByTree by a type tree. Some tests damage those bytes or build them by hand,
 * so that the stored sizes disagree with the pixels, and the last one stores a volume in its first
 * layout.
 */
#include "Runtime/Images/Image.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

#include <functional>

namespace
{
class VolumeTextureTest : public TextureDeviceFixture
{
protected:
    void SetUp() override
    {
        TextureDeviceFixture::SetUp();
        // Without this flag InitTexture refuses arrays, as the first row of the array limits
        // shows.
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays;
    }

    static dynamic_array<uint8_t> Write(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(object, transfer);
        // Ends the write before the buffer is handed to the caller.
        transfer.CompleteWriting();
        return bytes;
    }

    // Returns what EndReading reports. Tests compare it with bytes.size() to see that the whole
    // record was consumed, even where its pixels were refused.
    template <class Reader = BlockReadTransferNative>
    static uint64_t Read(dynamic_array<uint8_t>& bytes, Object& object)
    {
        MemoryCacheReader cacher(bytes);
        Reader transfer(0, kMemBaseObject);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        return transfer.EndReading();
    }

    // Loads through a description instead of the fixed order. The tree is built from the same
    // object that is then filled, so it describes the class's present layout.
    static void ReadByTree(dynamic_array<uint8_t>& bytes, Object& object)
    {
        TypeTree tree(kMemTypeTree);
        {
            // The inner scope ends the builder before the reader uses the tree, which in turn has
            // to outlive the reader.
            TypeTreeBuildTransfer build(tree, 0, &object, 0);
            TransferObjectData(object, build);
        }
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
        TransferObjectData(object, transfer);
        transfer.EndReading();
    }
};

TEST_F(VolumeTextureTest, ArrayLimitsAreReportedWithTheirValues)
{
    // Fixed here because the expected messages quote these numbers.
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    // In the last row each dimension is within its limit, but 4096 x 4096 x 4 bytes x 64 slices is
    // 4 GB. A height of 0 counts as out of range here, while a volume accepts 0 x 0 x 0.
    struct Case
    {
        int32_t width, height, slices;
        TextureFormat format;
        bool arrays;
        const char* message;
    } cases[] = {
        {4, 4, 1, kTexFormatRGBA32, false, "Texture2DArray is not supported on this platform/GPU"},
        {4, 4, 1, kTexFormatNone, true, "Invalid texture format (0) for Texture2DArray"},
        {4097, 4, 1, kTexFormatRGBA32, true,
         "Texture2DArray has out of range width (got 4097 max supported 4096)"},
        {4, 0, 1, kTexFormatRGBA32, true,
         "Texture2DArray has out of range height (got 0 max supported 4096)"},
        {4, 4, 2049, kTexFormatRGBA32, true,
         "Texture2DArray has out of range depth (got 2049 max supported 2048)"},
        {4096, 4096, 64, kTexFormatRGBA32, true, "Texture2DArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        // Set or cleared for each row, because a row without array support would otherwise affect
        // those after it.
        if (c.arrays)
            GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays;
        else
            GetGraphicsCaps().shaderCapsFlags &= ~uint32_t(kShaderCapsTextureArrays);
        ConsoleCapture console;
        LogCapture log;
        Texture2DArray* array = Make<Texture2DArray>();
        EXPECT_FALSE(array->InitTexture(c.width, c.height, c.slices, c.format, false)) << c.message;
        EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.message;
        EXPECT_EQ(nullptr, array->GetPixelData());
    }
}

TEST_F(VolumeTextureTest, ArraysHoldEachSliceChainAndUploadWhole)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(256, 256, 4, kTexFormatRGBA32, true));
    const uint64_t chain = ComputeTextureSizeWithMips(256, 256, kTexFormatRGBA32);
    EXPECT_EQ(chain, array->GetBytesPerSlice());
    EXPECT_EQ(chain * 4, array->GetDataSize());
    // New array pixels are filled with 0xFF; the last byte of the last slice shows that the fill
    // reaches the end.
    EXPECT_EQ(0xFF, array->GetPixelData()[chain * 4 - 1]);
    // 256, 128 and so on down to 1 are nine levels.
    EXPECT_EQ(9, array->GetMipCount());
    // Slices lie one whole mip chain apart, so this is the first byte of the third slice.
    array->GetPixelData()[chain * 2] = 10;
    array->Apply(true);
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_EQ(kTexDim2DArray, s_Device->uploads[0].dimension);
    EXPECT_EQ(4, s_Device->uploads[0].depth);
    EXPECT_EQ(chain * 4, s_Device->uploads[0].bytes.size());
    EXPECT_TRUE(array->IsUploaded());
    // The array keeps its pixels even when not readable.
    array->SetIsReadable(false);
    // Differs from a volume, which gives up its pixels when it is uploaded while not readable.
    array->Upload();
    EXPECT_NE(nullptr, array->GetPixelData());
}

TEST_F(VolumeTextureTest, VolumeLimitsAndSizes)
{
    // A null message means that creation should succeed. The first two rows differ only in mip
    // maps: with npotSupport 1 a width of 100 is refused with them and accepted without. 2048 x
    // 2048 x 2048 x 4 bytes would be 32 GB although each side is within the limit.
    struct Case
    {
        int32_t width, height, depth;
        TextureFormat format;
        bool mipMaps;
        int32_t npot;
        const char* message;
    } cases[] = {
        {100, 64, 64, kTexFormatAlpha8, true, 1, "NPOT Texture3D is not supported (100x64x64)"},
        {100, 64, 64, kTexFormatAlpha8, false, 1, nullptr},
        {4, 4, 4, kTexFormatNone, false, 2, "Invalid texture format (0) for Texture3D"},
        {4, 4, 4, kTexFormatDXT1, false, 2, "Texture3D does not support compressed formats (format 10)"},
        {2049, 1, 1, kTexFormatAlpha8, false, 2,
         "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        {2048, 2048, 2048, kTexFormatRGBA32, false, 2,
         "Texture3D (2048x2048x2048) is too large, currently up to 2GB is allowed"},
        {0, 0, 0, kTexFormatRGBA32, false, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        // Set for each row, so a row doesn't depend on the one before it.
        GetGraphicsCaps().npotSupport = c.npot;
        ConsoleCapture console;
        LogCapture log;
        Texture3D* volume = Make<Texture3D>();
        EXPECT_EQ(c.message == nullptr, volume->InitTexture(c.width, c.height, c.depth, c.format, c.mipMaps))
            << c.width << "x" << c.height << "x" << c.depth;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message, kLogModeError)) << c.message;
        }
    }
    Texture3D* empty = Make<Texture3D>();
    ASSERT_TRUE(empty->InitTexture(0, 0, 0, kTexFormatRGBA32, false));
    EXPECT_EQ(0u, empty->GetDataSize());
    // An empty volume still has a pixel pointer, so a pointer that isn't null does not mean there
    // are bytes to read.
    EXPECT_NE(nullptr, empty->GetPixelData());

    // Each level halves all three sides: 128 + 16 + 2 = 146 bytes at two bytes a texel.
    EXPECT_EQ(4 * 4 * 4 * 2 + 2 * 2 * 2 * 2 + 2, ComputeVolumeMipChainSize(3, 4, 4, 4, kTexFormatAlpha16));
    // Zero levels give zero bytes, not the size of the base level.
    EXPECT_EQ(0, ComputeVolumeMipChainSize(0, 4, 4, 4, kTexFormatAlpha16));

    GetGraphicsCaps().npotSupport = 2;
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    // New volume pixels are filled with 0xCD, where an array uses 0xFF; index 63 is the last of
    // the 64 texels.
    EXPECT_EQ(0xCD, volume->GetPixelData()[63]);
    LogCapture log;
    // The volume was made without mip maps, and asking for a rebuild is still no error.
    volume->RebuildMipMap();
    EXPECT_TRUE(log.Entries().empty());
    volume->SetIsReadable(false);
    volume->Upload();
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_EQ(kTexDim3D, s_Device->uploads[0].dimension);
    EXPECT_EQ(64u, s_Device->uploads[0].bytes.size());
    // The device got its 64 bytes first; after that a volume that isn't readable drops its own
    // copy.
    EXPECT_EQ(0u, volume->GetDataSize());
}

TEST_F(VolumeTextureTest, LayoutsRoundTripAndRefuseDataShorterThanTheChain)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 3, kTexFormatRGB565, true));
    // 16 + 4 + 1 texels of two bytes make 42 bytes a slice, 126 in all. The values therefore don't
    // repeat, and swapped slices or levels would show.
    for (uint64_t i = 0; i < array->GetDataSize(); ++i)
        array->GetPixelData()[i] = static_cast<uint8_t>(i);
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatAlpha8, true));
    // The chain has 16 + 2 + 1 = 19 bytes; starting at 3 sets them apart from the array's.
    for (uint64_t i = 0; i < volume->GetDataSize(); ++i)
        volume->GetPixelData()[i] = static_cast<uint8_t>(i + 3);
    dynamic_array<uint8_t> arrayBytes = Write(*array);
    dynamic_array<uint8_t> volumeBytes = Write(*volume);

    // Gives both ways of reading one signature, so the same checks run on each.
    const std::function<void(dynamic_array<uint8_t>&, Object&)> readers[] = {
        [](dynamic_array<uint8_t>& b, Object& o) { Read(b, o); },
        [](dynamic_array<uint8_t>& b, Object& o) { ReadByTree(b, o); },
    };
    for (const auto& read : readers)
    {
        Texture2DArray* arrayCopy = Make<Texture2DArray>();
        read(arrayBytes, *arrayCopy);
        EXPECT_EQ(3, arrayCopy->GetSliceCount());
        EXPECT_EQ(3, arrayCopy->GetMipCount());
        EXPECT_EQ(array->GetBytesPerSlice(), arrayCopy->GetBytesPerSlice());
        ASSERT_EQ(array->GetDataSize(), arrayCopy->GetDataSize());
        EXPECT_EQ(0, std::memcmp(array->GetPixelData(), arrayCopy->GetPixelData(), array->GetDataSize()));

        Texture3D* volumeCopy = Make<Texture3D>();
        read(volumeBytes, *volumeCopy);
        EXPECT_EQ(2, volumeCopy->GetSliceCount());
        EXPECT_EQ(3, volumeCopy->GetMipCount());
        ASSERT_EQ(volume->GetDataSize(), volumeCopy->GetDataSize());
        EXPECT_EQ(0, std::memcmp(volume->GetPixelData(), volumeCopy->GetPixelData(), volume->GetDataSize()));
    }

    // A mip count above what the bytes hold: both are refused by name and keep no pixels.
    Texture2DArray* longArray = Make<Texture2DArray>();
    // The name's length and five fields of four bytes put m_DataSize at offset 24. Byte 27 is its
    // highest in little-endian order, so 0x40 there adds 1 GB.
    dynamic_array<uint8_t> damagedArray = Write(*array);
    // After the empty name: width, height, depth, format, mip count, then m_DataSize, set far above
    // the stored bytes so that its slices would run past them.
    damagedArray[24 + 3] = 0x40;
    {
        ConsoleCapture console;
        LogCapture log;
        // The refusal happens after the fields are read: the reader still ends at the end of the
        // record, so whatever follows it would be read from the right place.
        EXPECT_EQ(damagedArray.size(), Read(damagedArray, *longArray));
        EXPECT_TRUE(log.Contains("Texture '' has an invalid image description and is left without pixel data",
                                 kLogModeError));
        EXPECT_EQ(nullptr, longArray->GetPixelData());
        // Uploading a refused array is allowed and sends nothing.
        longArray->Upload();
        EXPECT_TRUE(s_Device->uploads.empty());
    }
    Texture3D* longVolume = Make<Texture3D>();
    dynamic_array<uint8_t> damagedVolume = Write(*volume);
    // Byte 4 is the low byte of the width, right after the name's length. The first level alone
    // would then need 64 x 2 x 2 = 256 bytes, and 19 are stored.
    damagedVolume[4] = 64; // width 64: its chain exceeds the stored bytes
    {
        ConsoleCapture console;
        LogCapture log;
        EXPECT_EQ(damagedVolume.size(), Read(damagedVolume, *longVolume));
        EXPECT_TRUE(log.Contains("Texture '' has an invalid image description and is left without pixel data",
                                 kLogModeError));
        EXPECT_EQ(0u, longVolume->GetDataSize());
    }
}
TEST_F(VolumeTextureTest, AnEmptyVolumeWithStoredBytesIsNeverReadAsASlice)
{
    // Depth 0 with four stored bytes: a 4x4 slice would need sixteen.
    const int32_t fields[] = {0, 4, 4, 0, kTexFormatAlpha8, 1, 4, 1, 1, 0, 0, 0, 0};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Appends raw memory, so the values below land in the buffer in the order and width of the
    // stored layout.
    const auto put = [&](const void* data, size_t size)
    {
        const uint8_t* raw = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), raw, raw + size);
    };
    // In order: an empty name's length, width 4, height 4, depth 0, format, one mip level, a data
    // size of 4, then six texture settings.
    put(fields, sizeof(fields));
    const uint32_t readable = 1, count = 4, pixels = 0x01020304, stream[3] = {0, 0, 0};
    // The flag is written as four bytes to include the padding that follows a one-byte bool.
    put(&readable, 4);
    put(&count, 4);
    put(&pixels, 4);
    put(stream, sizeof(stream));

    Texture3D* volume = Make<Texture3D>();
    // 52 + 4 + 4 + 4 + 12 = 76 bytes, consumed completely.
    EXPECT_EQ(bytes.size(), Read(bytes, *volume));
    // The four bytes are kept even though the dimensions describe no texels, so a data size above
    // 0 does not mean that there is a slice.
    EXPECT_EQ(4u, volume->GetDataSize());
    Image destination(4, 4, kTexFormatAlpha8);
    EXPECT_FALSE(volume->ExtractImage(destination, kBlitModeBilinear));
    // Has no expectation of its own: getting through the call with a depth of 0 is the check.
    volume->Apply(true);
}
} // namespace

TEST_F(VolumeTextureTest, NewArraysAndVolumesDescribeThemselvesByTheirOwnFields)
{
    Texture2DArray* array = Make<Texture2DArray>();
    Texture3D* volume = Make<Texture3D>();
    struct Case
    {
        Texture* texture;
        TextureDimension dimension;
    };
    // Goes through the Texture base class, so the answers have to come from each class's own
    // overrides or fields.
    for (const Case& c : {Case{array, kTexDim2DArray}, Case{volume, kTexDim3D}})
    {
        SCOPED_TRACE(c.dimension);
        EXPECT_EQ(c.texture->GetDimension(), c.dimension);
        EXPECT_EQ(c.texture->GetDataWidth(), 0);
        EXPECT_EQ(c.texture->GetDataHeight(), 0);
        EXPECT_EQ(c.texture->GetSliceCount(), 0);
        EXPECT_TRUE(c.texture->IsReadable());
        const GLTextureSettings& settings = c.texture->GetSettings();
        EXPECT_EQ(settings.m_FilterMode, 1);
        EXPECT_EQ(settings.m_Aniso, 1);
        EXPECT_EQ(settings.m_MipBias, 0.0f);
        // One sum covers the three wrap modes, which are expected to be 0 each.
        EXPECT_EQ(settings.m_WrapU + settings.m_WrapV + settings.m_WrapW, 0);
    }
    EXPECT_EQ(array->GetTextureFormat(), 5);
    EXPECT_EQ(volume->GetTextureFormat(), 5);
    EXPECT_EQ(array->GetDataSize(), 0u);
    EXPECT_EQ(volume->GetDataSize(), 0u);
    // Readable is only the starting value; the setter has to change what the getter reports.
    array->SetIsReadable(false);
    EXPECT_FALSE(array->IsReadable());
}

TEST_F(VolumeTextureTest, ReadingSizesTheSliceAndTheVolumesSpareTexel)
{
    // 4 slices of 16 x 16 alpha texels: m_DataSize 1024 gives 256 bytes a slice; an RGBA32 volume of
    // 4 x 4 x 4 keeps one texel more than its bytes so that filtering may read one past the end.
    Texture2DArray* array = Make<Texture2DArray>();
    // No mip maps, so a slice is just 16 x 16 = 256 bytes.
    ASSERT_TRUE(array->InitTexture(16, 16, 4, kTexFormatAlpha8, false));
    dynamic_array<uint8_t> arrayBytes = Write(*array);
    Texture2DArray* arrayCopy = Make<Texture2DArray>();
    Read(arrayBytes, *arrayCopy);
    EXPECT_EQ(arrayCopy->GetBytesPerSlice(), 256u);
    EXPECT_EQ(arrayCopy->GetDataSize(), 1024u);

    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    dynamic_array<uint8_t> volumeBytes = Write(*volume);
    Texture3D* volumeCopy = Make<Texture3D>();
    Read(volumeBytes, *volumeCopy);
    // The spare texel is not counted: 4 x 4 x 4 texels of four bytes are 256, while the memory
    // reaches to byte 259.
    EXPECT_EQ(volumeCopy->GetDataSize(), 256u);
    // The spare texel is there: the sanitizer objects otherwise.
    volumeCopy->GetPixelData()[256 + 3] = 1;
    float x = 0, y = 0;
    volumeCopy->GetTexelSize(&x, &y);
    // One texel of four is a quarter of the width.
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.25f);
}

namespace
{
// A volume as first stored: a mip flag where the mip count now stands.
struct FirstVolume
{
    DECLARE_SERIALIZE_TYPE("Texture3D")
    core::string m_Name;
    int32_t m_Width = 0, m_Height = 0, m_Depth = 0, m_Format = kTexFormatAlpha8;
    // Takes the place in the stored order where the present layout has a four-byte mip count.
    bool m_MipMap = false;
    GLTextureSettings m_TextureSettings;
    bool m_IsReadable = true;
    StreamingInfo m_StreamData;
    // Both the type tree and the stored bytes come from this one function, so they agree with each
    // other. The order of the calls is the stored order and can't be changed without describing a
    // different layout.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the described layout as version 1.
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_Depth);
        TRANSFER(m_Format);
        TRANSFER(m_MipMap);
        // The bool takes one byte; alignment pads it so that m_DataSize starts on a four-byte
        // boundary.
        transfer.Align();
        uint32_t dataSize = 0;
        transfer.Transfer(dataSize, "m_DataSize");
        TRANSFER(m_TextureSettings);
        TRANSFER(m_IsReadable);
        transfer.Align();
        // A count of 0 means that no pixel bytes follow.
        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);
        transfer.TransferTypelessData(0, nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
};
} // namespace

TEST_F(VolumeTextureTest, AFirstVolumesMipFlagBecomesTheFullChainOrOneLevel)
{
    struct Case
    {
        bool mipMap;
        int32_t width, height, depth;
        int32_t mipCount;
    };
    // The largest side decides the length of the chain: 64 goes down to 1 in 7 levels, and 9, 4,
    // 2, 1 are 4 levels although the width is only 3. A cleared flag gives one level whatever the
    // size.
    const Case cases[] = {{true, 64, 32, 16, 7}, {true, 1, 1, 1, 1}, {true, 3, 9, 2, 4}, {false, 64, 32, 16, 1}};
    for (const Case& c : cases)
    {
        FirstVolume first;
        first.m_MipMap = c.mipMap;
        first.m_Width = c.width;
        first.m_Height = c.height;
        first.m_Depth = c.depth;
        TypeTree tree(kMemTypeTree);
        // Describes the old struct, not Texture3D, because the loader has to know how the bytes
        // were laid out.
        GenerateTypeTree(first, tree, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            // The scope closes the writer before the buffer is read.
            MemoryCacheWriter cacher(bytes);
            BlockWriteTransfer transfer(0);
            transfer.SetCacheWriter(cacher);
            transfer.Transfer(first, "Base");
            transfer.CompleteWriting();
        }
        Texture3D* volume = Make<Texture3D>();
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        // Reads with the old struct's tree into a present-day volume. The fixed-order reader would
        // not do here, since it takes the bytes to be in the present layout.
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
        TransferObjectData(*volume, transfer);
        transfer.EndReading();
        EXPECT_EQ(volume->GetMipCount(), c.mipCount) << c.width << "x" << c.height << "x" << c.depth;
        // The depth has to survive the change from flag to count beside it.
        EXPECT_EQ(volume->GetSliceCount(), c.depth);
        // Nothing stored and readable: no pixels to upload.
        EXPECT_EQ(volume->GetDataSize(), 0u);
    }
}
