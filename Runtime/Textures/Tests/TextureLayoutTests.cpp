/*
 * Checks that textures keep their fields and pixels through serialization with native, swapped and
 * type-tree readers. The helpers pass an object to TransferObjectData with different transfer
 * objects, so one call serves writing, reading and tree building. Other tests feed byte streams
 * put together by hand, for version-1 layouts, for pixels kept in a resource file and for
 * descriptions that do not add up. In those streams the order of the Put calls is the layout, so a
 * change to the serialized fields has to be matched here. The device's recorded uploads show which
 * pixels reached it.
 */
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <functional>

#include <cstring>

namespace
{
// Writes in native byte order with no tree. CompleteWriting has to come before the return, since
// the array is the finished stream that callers measure, copy and swap.
dynamic_array<uint8_t> WriteObjectBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(object, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Gives the bytes consumed.
template <class Reader>
uint64_t ReadObjectBytes(dynamic_array<uint8_t>& bytes, Object& object, uint32_t flags = 0)
{
    // The reader is given the exact range from 0 to bytes.size(), so a caller that compares the
    // result with that size proves that the object's fields used up the stream with nothing left
    // over.
    MemoryCacheReader cacher(bytes);
    Reader transfer(flags, kMemBaseObject);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(object, transfer);
    return transfer.EndReading();
}

// Describes the layout the object would be written with now, by running the same transfer over it.
// The tests need this tree twice: to swap a native stream in place and to read a stream by tree.
void BuildObjectTree(Object& object, TypeTree& tree)
{
    TypeTreeBuildTransfer transfer(tree, 0, &object, 0);
    TransferObjectData(object, transfer);
}

// Takes the stream's layout from the tree instead of from the class, which is how a version-1
// stream can be read into a current object. With kSwapEndianess in flags the same native tree
// reads a swapped stream. Unlike ReadObjectBytes it reports no byte count.
void ReadObjectByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, Object& object, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

class TextureLayoutTest : public TextureDeviceFixture
{
protected:
    // A hand-made byte stream in file order.
    struct Bytes
    {
        dynamic_array<uint8_t> data = dynamic_array<uint8_t>(kMemTempAlloc);
        template <typename T>
        Bytes& Put(T value)
        {
            // Appends the value's bytes as they lie in memory, so the stream is in host order and
            // has no padding of its own. T decides the width: a bare literal would be written as
            // an int, which is why most calls name the type.
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            for (size_t i = 0; i < sizeof(T); ++i)
                data.push_back(raw[i]);
            return *this;
        }
        Bytes& Align()
        {
            // Pads with zeros to a multiple of four counted from the start of the stream. 22 bytes
            // become 24; a length that is already a multiple gains nothing.
            while (data.size() % 4 != 0)
                data.push_back(0);
            return *this;
        }
    };

    // The version-1 tree: one m_MipMap switch, and settings with one wrap mode.
    static void MakeVersion1Tree(TreeMaker& maker)
    {
        maker.Add(0, "Texture2D", "Base", -1, 0, false, 1);
        maker.Add(1, "string", "m_Name", -1, kMetaAlignAfter);
        maker.Add(2, "Array", "Array", -1, 0, true);
        maker.Add(3, "int", "size", 4);
        maker.Add(3, "char", "data", 1);
        maker.Add(1, "int", "m_Width", 4);
        maker.Add(1, "int", "m_Height", 4);
        maker.Add(1, "int", "m_CompleteImageSize", 4);
        maker.Add(1, "int", "m_TextureFormat", 4);
        // The two switches are packed side by side and only the second aligns, so a stream must
        // Put both bytes before one Align.
        maker.Add(1, "bool", "m_MipMap", 1);
        maker.Add(1, "bool", "m_IsReadable", 1, kMetaAlignAfter);
        maker.Add(1, "int", "m_ImageCount", 4);
        maker.Add(1, "int", "m_TextureDimension", 4);
        maker.Add(1, "GLTextureSettings", "m_TextureSettings", -1, 0, false, 1);
        maker.Add(2, "int", "m_FilterMode", 4);
        maker.Add(2, "int", "m_Aniso", 4);
        maker.Add(2, "float", "m_MipBias", 4);
        maker.Add(2, "int", "m_WrapMode", 4);
        maker.Add(1, "int", "m_LightmapFormat", 4);
        maker.Add(1, "int", "m_ColorSpace", 4);
        maker.Add(1, "TypelessData", "image data", -1, kMetaAlignAfter, true);
        maker.Add(2, "int", "size", 4);
        maker.Add(2, "UInt8", "data", 1);
    }
};

// One source object, two byte streams (native and swapped) and one tree give four ways to read the
// same texture, each into a fresh copy.
TEST_F(TextureLayoutTest, Texture2DRoundTripsThroughEveryReader)
{
    Texture2D* source = Make();
    // The full chain of 8x4 is 8x4, 4x2, 2x1 and 1x1, hence the four mips expected below.
    ASSERT_TRUE(source->InitTexture(8, 4, kTexFormatRGB565, kTextureOptionMipMaps));
    // Neighbouring bytes differ, so a swap of 16-bit pixels shows up in the comparison.
    for (size_t i = 0; i < source->GetTextureData()->GetDataSize(); ++i)
        source->GetTextureData()->GetData()[i] = static_cast<uint8_t>(i * 7);
    source->SetName("bricks");
    source->GetSettings().m_WrapV = kTexWrapClamp;
    source->GetSettings().m_Aniso = 5;
    source->SetStoredColorSpaceNoApply(1);
    // Taken over the complete image size, not GetDataSize, which can count spare bytes behind the
    // image.
    const std::vector<uint8_t> pixels(source->GetTextureData()->GetData(),
                                      source->GetTextureData()->GetData() + source->GetCompleteImageSize());

    dynamic_array<uint8_t> bytes = WriteObjectBytes(*source);
    TypeTree tree(kMemTypeTree);
    BuildObjectTree(*source, tree);
    // The swap works in place, so it gets its own copy; the native bytes are still needed by two
    // of the readers.
    dynamic_array<uint8_t> swapped(bytes);
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());

    struct Read
    {
        const char* what;
        std::function<void(Texture2D&)> read;
        // Set for the two readers of swapped data, whose pixels are expected to come back with
        // their bytes exchanged.
        bool swapsPixels;
    } reads[] = {
        {"streamed",
         [&](Texture2D& t) { EXPECT_EQ(bytes.size(), ReadObjectBytes<BlockReadTransferNative>(bytes, t)); },
         false},
        {"swapped",
         [&](Texture2D& t)
         { EXPECT_EQ(swapped.size(), ReadObjectBytes<BlockReadTransferSwapped>(swapped, t)); },
         true},
        {"by tree", [&](Texture2D& t) { ReadObjectByTree(tree, bytes, t); }, false},
        {"by tree, swapped", [&](Texture2D& t) { ReadObjectByTree(tree, swapped, t, kSwapEndianess); }, true},
    };
    for (const Read& read : reads)
    {
        Texture2D* copy = Make();
        read.read(*copy);
        EXPECT_STREQ("bricks", copy->GetName()) << read.what;
        EXPECT_EQ(8, copy->GetDataWidth()) << read.what;
        EXPECT_EQ(4, copy->GetDataHeight()) << read.what;
        EXPECT_EQ(kTexFormatRGB565, copy->GetTextureFormat()) << read.what;
        EXPECT_EQ(4, copy->GetMipCount()) << read.what;
        EXPECT_EQ(1, copy->GetImageCount()) << read.what;
        EXPECT_EQ(kTexDim2D, copy->GetDimension()) << read.what;
        EXPECT_EQ(kTexWrapClamp, copy->GetSettings().m_WrapV) << read.what;
        EXPECT_EQ(5, copy->GetSettings().m_Aniso) << read.what;
        EXPECT_EQ(1, copy->GetStoredColorSpace()) << read.what;
        ASSERT_NE(nullptr, copy->GetTextureData()) << read.what;
        // The tree describes image data as single bytes, so swapping the stream leaves the pixels
        // alone. A swapped read then exchanges the bytes of each 565 pixel, so the first pixel,
        // stored as 0, 7, is expected as 7, 0.
        std::vector<uint8_t> expected = pixels;
        if (read.swapsPixels)
            SwapTextureDataBytes(kTexFormatRGB565, expected.data(), expected.size());
        EXPECT_EQ(0, std::memcmp(expected.data(), copy->GetTextureData()->GetData(), expected.size()))
            << read.what;
    }
}

// The old layout has no mip count and a single wrap mode. The test expects the count to be worked
// out from the switch and the one mode to land in U, V and W.
TEST_F(TextureLayoutTest, Version1DataDerivesTheChainAndSpreadsTheWrapMode)
{
    TreeMaker maker;
    MakeVersion1Tree(maker);
    for (bool mipMap : {true, false})
    {
        // With mips the levels take 64 + 16 + 4 = 84 bytes, without them 64. The value goes into
        // the stream twice, as the complete image size and as the byte count before the pixels.
        const int32_t size = mipMap ? 4 * 4 * 4 + 2 * 2 * 4 + 4 : 4 * 4 * 4;
        Bytes bytes;
        bytes.Put<int32_t>(0).Put<int32_t>(4).Put<int32_t>(4).Put<int32_t>(size).Put<int32_t>(
            kTexFormatRGBA32);
        bytes.Put<uint8_t>(mipMap).Put<uint8_t>(1).Align();
        bytes.Put<int32_t>(1).Put<int32_t>(2);
        bytes.Put<int32_t>(1).Put<int32_t>(3).Put<float>(0.5f).Put<int32_t>(kTexWrapClamp);
        bytes.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(size);
        for (int32_t i = 0; i < size; ++i)
            bytes.Put<uint8_t>(static_cast<uint8_t>(i));
        Texture2D* texture = Make();
        ReadObjectByTree(maker.tree, bytes.data, *texture);
        EXPECT_EQ(mipMap ? 3 : 1, texture->GetMipCount());
        EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapU);
        EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapV);
        EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapW);
        EXPECT_EQ(3, texture->GetSettings().m_Aniso);
        ASSERT_NE(nullptr, texture->GetTextureData());
        // Checks the last byte, 83 with mips and 63 without, so a read that stopped after the
        // first level would fail.
        EXPECT_EQ(static_cast<uint8_t>(size - 1), texture->GetTextureData()->GetData()[size - 1]);
    }
}

// A version-1 volume has an m_MipMap switch (or none) in place of the mip count.
TEST_F(TextureLayoutTest, Version1VolumesDeriveTheirChainFromTheMipMapSwitch)
{
    // The tree changes with hasSwitch and the stream with both flags; mipCount is the chain length
    // that should result. Without the switch a single level is expected.
    struct Case
    {
        bool hasSwitch;
        bool mipMap;
        int32_t mipCount;
    } cases[] = {{true, true, 3}, {true, false, 1}, {false, false, 1}};
    for (const Case& c : cases)
    {
        TreeMaker maker;
        maker.Add(0, "Texture3D", "Base", -1, 0, false, 1);
        maker.Add(1, "string", "m_Name", -1, kMetaAlignAfter);
        maker.Add(2, "Array", "Array", -1, 0, true);
        maker.Add(3, "int", "size", 4);
        maker.Add(3, "char", "data", 1);
        maker.Add(1, "int", "m_Width", 4);
        maker.Add(1, "int", "m_Height", 4);
        maker.Add(1, "int", "m_Depth", 4);
        maker.Add(1, "int", "m_Format", 4);
        if (c.hasSwitch)
            maker.Add(1, "bool", "m_MipMap", 1, kMetaAlignAfter);
        maker.Add(1, "unsigned int", "m_DataSize", 4);
        maker.Add(1, "GLTextureSettings", "m_TextureSettings", -1, 0, false, 1);
        maker.Add(2, "int", "m_FilterMode", 4);
        maker.Add(2, "int", "m_Aniso", 4);
        maker.Add(2, "float", "m_MipBias", 4);
        maker.Add(2, "int", "m_WrapMode", 4);
        maker.Add(1, "bool", "m_IsReadable", 1, kMetaAlignAfter);
        maker.Add(1, "TypelessData", "image data", -1, kMetaAlignAfter, true);
        maker.Add(2, "int", "size", 4);
        maker.Add(2, "UInt8", "data", 1);

        // 4x4x4 RGBA32, with its 2x2x2 and 1x1x1 levels when mip-mapped.
        const int32_t size = c.mipCount == 3 ? 256 + 32 + 4 : 256;
        Bytes bytes;
        bytes.Put<int32_t>(0).Put<int32_t>(4).Put<int32_t>(4).Put<int32_t>(4).Put<int32_t>(kTexFormatRGBA32);
        // The padding belongs to the m_MipMap node, so the byte and its Align appear together or
        // not at all. Writing one without the tree node would shift the later fields.
        if (c.hasSwitch)
            bytes.Put<uint8_t>(c.mipMap).Align();
        bytes.Put<uint32_t>(static_cast<uint32_t>(size));
        bytes.Put<int32_t>(1).Put<int32_t>(2).Put<float>(0.0f).Put<int32_t>(kTexWrapClamp);
        bytes.Put<uint8_t>(1).Align();
        bytes.Put<int32_t>(size);
        for (int32_t i = 0; i < size; ++i)
            bytes.Put<uint8_t>(static_cast<uint8_t>(i));
        Texture3D* volume = Make<Texture3D>();
        ReadObjectByTree(maker.tree, bytes.data, *volume);
        EXPECT_EQ(c.mipCount, volume->GetMipCount()) << c.hasSwitch << c.mipMap;
        EXPECT_EQ(4, volume->GetDataWidth());
        EXPECT_EQ(kTexWrapClamp, volume->GetSettings().m_WrapW);
        ASSERT_NE(nullptr, volume->GetPixelData()) << c.hasSwitch << c.mipMap;
        EXPECT_EQ(static_cast<uint64_t>(size), volume->GetDataSize());
        // For 292 bytes the last index is 291, which as a byte is 35; for 256 bytes it is 255.
        EXPECT_EQ(static_cast<uint8_t>(size - 1), volume->GetPixelData()[size - 1]);
    }
}

// The same description is read with the readable flag on and off, and only the size of the memory
// set aside may differ.
TEST_F(TextureLayoutTest, StreamedTexturesAllocateOnlyWhenReadable)
{
    for (bool readable : {true, false})
    {
        // No stored pixels: a zero byte count and a resource-file reference.
        Bytes streamed;
        streamed.Put<int32_t>(0).Put<int32_t>(16).Put<int32_t>(16).Put<int32_t>(1024).Put<int32_t>(
            kTexFormatRGBA32);
        // Mip count, readable flag, image count and dimension. This is the current layout, where a
        // count stands in the place of the version-1 switch.
        streamed.Put<int32_t>(1).Put<uint8_t>(readable).Align().Put<int32_t>(1).Put<int32_t>(2);
        // Filter, anisotropy and bias, then three separate wrap modes.
        streamed.Put<int32_t>(1).Put<int32_t>(1).Put<float>(0).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(
            0);
        streamed.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0);
        streamed.Put<uint32_t>(64).Put<uint32_t>(1024);
        // A string is its length followed by its characters. Four characters end on a multiple of
        // four, so no Align is needed here.
        streamed.Put<int32_t>(4).Put<char>('r').Put<char>('e').Put<char>('s').Put<char>('S');

        Texture2D* texture = Make();
        EXPECT_EQ(streamed.data.size(), ReadObjectBytes<BlockReadTransferNative>(streamed.data, *texture));
        EXPECT_EQ(64u, texture->GetStreamData().offset);
        EXPECT_EQ(1024u, texture->GetStreamData().size);
        EXPECT_EQ("resS", std::string(texture->GetStreamData().path.c_str()));
        ASSERT_NE(nullptr, texture->GetTextureData());
        // A readable texture gets 1024 bytes of pixels plus 4 spare ones, 1028 in all. An
        // unreadable one still has a data object, but with a size of zero.
        EXPECT_EQ(readable ? 16u * 16 * 4 + 4 : 0u, texture->GetTextureData()->GetDataSize()) << readable;
    }
}

TEST_F(TextureLayoutTest, StreamedPixelsReachTheDeviceThroughTheUploadQueue)
{
    // A resource file in the data folder (the current directory) holding the pixels at offset 64.
    const std::string folder = ::testing::TempDir();
    const char* name = "streamed-texture.resS";
    FILE* file = std::fopen((folder + name).c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // Byte i holds the low eight bits of i * 3, so the value found in an upload tells which file
    // offset it came from.
    for (int i = 0; i < 64 + 1024; ++i)
        std::fputc(i * 3 & 0xff, file);
    std::fclose(file);
    // Set up from the bottom: the file system, then the folder against which the bare file name is
    // resolved, then the read manager, then the queue. The end of the test takes them down in the
    // reverse order.
    CreateFileSystem();
    const core::string previous = FileSystem::SetCurrentDirectory(folder.c_str());
    CreateAsyncReadManager();
    CreateTextureUploadQueue();

    // Outlives both rounds, so the count of 1 below also shows that the matching round did not log
    // the message.
    LogCapture log;
    // A 16x16 RGBA32 image needs 16 * 16 * 4 = 1024 bytes. The first round asks for exactly that,
    // the second for 1000.
    for (uint32_t size : {1024u, 1000u})
    {
        Bytes streamed;
        streamed.Put<int32_t>(0).Put<int32_t>(16).Put<int32_t>(16).Put<int32_t>(1024).Put<int32_t>(
            kTexFormatRGBA32);
        streamed.Put<int32_t>(1).Put<uint8_t>(0).Align().Put<int32_t>(1).Put<int32_t>(2);
        streamed.Put<int32_t>(1).Put<int32_t>(1).Put<float>(0).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(
            0);
        streamed.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0);
        streamed.Put<uint32_t>(64).Put<uint32_t>(size);
        streamed.Put<int32_t>(static_cast<int32_t>(std::strlen(name)));
        for (const char* c = name; *c != 0; ++c)
            streamed.Put<char>(*c);
        // The name has 21 characters, so three zeros bring the stream back to a multiple of four.
        streamed.Align();
        Texture2D* texture = Make();
        ReadObjectBytes<BlockReadTransferNative>(streamed.data, *texture);
        texture->PostLoad(kPostLoadDefault);
        // Fetched after PostLoad, which is the step that queues the read. The request and its
        // generation go together: both are passed to each completion check.
        const AsyncUploadHandle handle = texture->GetUploadHandle();
        if (size != 1024u)
        {
            // A range that does not match the description queues nothing.
            EXPECT_EQ(1, log.Count("Texture '' streams 1000 bytes where its description needs 1024; it "
                                   "is left without pixel data"));
            EXPECT_EQ(nullptr, handle.request);
            continue;
        }
        ASSERT_NE(nullptr, handle.request);
        // Ties the queued request to the texture's id on the device, so that the finished bytes
        // are recorded as an upload to this texture.
        s_Device->SyncAsyncResourceUpload(texture->GetTextureID(), handle.request,
                                          static_cast<int>(handle.generation), 1);
        // Each pass uploads what is ready and then waits for the oldest read. The limit of 100
        // passes lets an upload that does not finish fail the assertion below instead of looping
        // on.
        for (int i = 0; i < 100 && !TextureUploadQueue::IsUploadComplete(handle.request, handle.generation);
             ++i)
        {
            GetAsyncUploadManager()->TimeSlicedUpload(*s_Device, 1000, 1, 0);
            GetAsyncUploadManager()->WaitForOldestRead();
        }
        ASSERT_TRUE(TextureUploadQueue::IsUploadComplete(handle.request, handle.generation));
        ASSERT_EQ(1u, s_Device->uploads.size());
        EXPECT_EQ(texture->GetTextureID(), s_Device->uploads[0].texture);
        ASSERT_EQ(1024u, s_Device->uploads[0].bytes.size());
        // The first byte comes from offset 64, so it is 64 * 3 = 192. The last comes from offset
        // 1087: 3261, or 189 as a byte.
        EXPECT_EQ(static_cast<uint8_t>(64 * 3), s_Device->uploads[0].bytes[0]);
        EXPECT_EQ(static_cast<uint8_t>((64 + 1023) * 3), s_Device->uploads[0].bytes[1023]);
    }

    DestroyTextureUploadQueue();
    DestroyAsyncReadManager();
    FileSystem::SetCurrentDirectory(previous.c_str());
    DestroyFileSystem();
    std::remove((folder + name).c_str());
}

TEST_F(TextureLayoutTest, DamagedDescriptionsLeaveTheTextureWithoutPixels)
{
    // The rows aim at separate checks and keep other numbers consistent where they can. For
    // example, 16385 x 1 at four bytes a pixel really is 65540 bytes, so only the width is at
    // fault, and the row without images also stores no bytes.
    struct Case
    {
        const char* what;
        // A 4x4 RGBA32 image has three levels of 64, 16 and 4 bytes, 84 in all. A fourth level
        // therefore cannot exist, 80 bytes are too few for three, and two images of 64 bytes do
        // not fit a count of 64. In the last row, 16384 * 16384 * 4 is 2^30 bytes, and four such
        // images make 2^32, which is 0 in 32 bits and would agree with the stored count of 0
        // unless the product is formed in a wider type.
        int32_t width, height, completeImageSize, format, mipCount, imageCount, byteCount;
    } cases[] = {
        {"too wide", 16385, 1, 16385 * 4, kTexFormatRGBA32, 1, 1, 16385 * 4},
        {"negative", -4, 4, 64, kTexFormatRGBA32, 1, 1, 64},
        {"unknown format", 4, 4, 64, 37, 1, 1, 64},
        {"no mips", 4, 4, 64, kTexFormatRGBA32, 0, 1, 64},
        {"longer chain", 4, 4, 84, kTexFormatRGBA32, 4, 1, 84},
        {"no image", 4, 4, 64, kTexFormatRGBA32, 1, 0, 0},
        {"image below the chain", 4, 4, 80, kTexFormatRGBA32, 3, 1, 80},
        {"count not the images", 4, 4, 64, kTexFormatRGBA32, 1, 2, 64},
        {"32-bit product", 16384, 16384, 1 << 30, kTexFormatRGBA32, 1, 4, 0},
    };
    for (const Case& c : cases)
    {
        Bytes bytes;
        bytes.Put<int32_t>(4).Put<char>('b').Put<char>('a').Put<char>('d').Put<char>('!');
        bytes.Put(c.width).Put(c.height).Put(c.completeImageSize).Put(c.format).Put(c.mipCount);
        bytes.Put<uint8_t>(1).Align().Put(c.imageCount).Put<int32_t>(2);
        bytes.Put<int32_t>(1).Put<int32_t>(1).Put<float>(0).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0);
        bytes.Put<int32_t>(0).Put<int32_t>(0).Put(c.byteCount);
        for (int32_t i = 0; i < c.byteCount; ++i)
            bytes.Put<uint8_t>(0);
        // A zero offset, a zero size and an empty path: no resource file to stream from, so the
        // stored bytes are the sole source of pixels.
        bytes.Align().Put<uint32_t>(0).Put<uint32_t>(0).Put<int32_t>(0);

        ConsoleCapture console;
        LogCapture log;
        Texture2D* texture = Make();
        // The stream must be used up even though the pixels are rejected, so the stored bytes
        // still have to be passed over.
        EXPECT_EQ(bytes.data.size(), ReadObjectBytes<BlockReadTransferNative>(bytes.data, *texture))
            << c.what;
        EXPECT_EQ(nullptr, texture->GetTextureData()) << c.what;
        EXPECT_TRUE(log.Contains(
            "Texture 'bad!' has an invalid image description and is left without pixel data", kLogModeError))
            << c.what;
        // Nothing to upload, and nothing is.
        texture->PostLoad(kPostLoadFromFile);
        EXPECT_TRUE(s_Device->uploads.empty()) << c.what;
    }
}
// Arrays, volumes, cubemaps and cube arrays written natively, swapped by their type trees and read back
// through the swapped reader and the tree reader of a swapped file: the fields come back; cubemap pixels
// (the two-dimensional part) have their 16-bit units swapped as 565 data, the others keep their bytes.
TEST_F(TextureLayoutTest, SwappedFilesRoundTripEveryKind)
{
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsTextureArrays | kShaderCapsCubeArrays;
    GetGraphicsCaps().has3DTextures = true;
    struct Kind
    {
        const char* what;
        // Makes the source and also the objects read into, so a copy starts with the right shape
        // and pixels of its own. The name and the pixel pattern are what prove that the read
        // replaced them.
        std::function<Texture*()> make;
        // Gives a pointer into the texture's own storage and the byte count to compare. The
        // pointer is borrowed: it is used for filling the source and for checking a copy.
        std::function<std::pair<uint8_t*, size_t>(Texture&)> pixels;
        // Slices are array layers, depth or faces, depending on the kind: 6 for the cubemap, and 2
        // cubes * 6 faces = 12 for the cube array.
        int32_t width, height, slices;
        bool swapsPixels;
    };
    const Kind kinds[] = {
        {"array",
         [this]()
         {
             Texture2DArray* t = Make<Texture2DArray>();
             EXPECT_TRUE(t->InitTexture(4, 2, 3, kTexFormatRGB565, true));
             return t;
         },
         [](Texture& t)
         {
             Texture2DArray& a = static_cast<Texture2DArray&>(t);
             return std::make_pair(a.GetPixelData(), static_cast<size_t>(a.GetDataSize()));
         },
         4, 2, 3, false},
        {"volume",
         [this]()
         {
             Texture3D* t = Make<Texture3D>();
             EXPECT_TRUE(t->InitTexture(4, 4, 2, kTexFormatRGB565, true));
             return t;
         },
         [](Texture& t)
         {
             Texture3D& v = static_cast<Texture3D&>(t);
             return std::make_pair(v.GetPixelData(), static_cast<size_t>(v.GetDataSize()));
         },
         4, 4, 2, false},
        {"cubemap",
         [this]()
         {
             Cubemap* t = Make<Cubemap>();
             EXPECT_TRUE(t->InitTexture(4, 4, kTexFormatRGB565, kTextureOptionMipMaps));
             return t;
         },
         [](Texture& t)
         {
             // The six images, without the spare bytes behind them.
             SharedTextureData* data = static_cast<Cubemap&>(t).GetTextureData();
             return std::make_pair(data->GetData(),
                                   static_cast<size_t>(data->GetImageSize() * data->GetImageCount()));
         },
         4, 4, 6, true},
        {"cube array",
         [this]()
         {
             CubemapArray* t = Make<CubemapArray>();
             EXPECT_TRUE(t->InitTexture(4, 4, 2, kTexFormatRGB565, true));
             return t;
         },
         [](Texture& t)
         {
             CubemapArray& c = static_cast<CubemapArray&>(t);
             return std::make_pair(c.GetPixelData(), static_cast<size_t>(c.GetDataSize()));
         },
         4, 4, 12, false},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        Texture* source = kind.make();
        source->SetName("swapped");
        const std::pair<uint8_t*, size_t> written = kind.pixels(*source);
        ASSERT_NE(nullptr, written.first);
        // Starts at 1 and steps by 5, so the two bytes of a 565 pixel differ and a swap, or a
        // missing one, is visible.
        for (size_t i = 0; i < written.second; ++i)
            written.first[i] = static_cast<uint8_t>(i * 5 + 1);
        std::vector<uint8_t> expected(written.first, written.first + written.second);
        if (kind.swapsPixels)
            SwapTextureDataBytes(kTexFormatRGB565, expected.data(), expected.size());

        dynamic_array<uint8_t> bytes = WriteObjectBytes(*source);
        TypeTree tree(kMemTypeTree);
        BuildObjectTree(*source, tree);
        dynamic_array<uint8_t> swapped(bytes);
        SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
        // Makes sure that the swap changed something; otherwise the swapped readers would be
        // tested on native data.
        ASSERT_NE(0, std::memcmp(bytes.data(), swapped.data(), bytes.size()));

        const std::function<void(Texture&)> reads[] = {
            [&](Texture& t)
            { EXPECT_EQ(swapped.size(), ReadObjectBytes<BlockReadTransferSwapped>(swapped, t)); },
            [&](Texture& t) { ReadObjectByTree(tree, swapped, t, kSwapEndianess); },
        };
        for (const auto& read : reads)
        {
            Texture* copy = kind.make();
            read(*copy);
            EXPECT_STREQ("swapped", copy->GetName());
            EXPECT_EQ(kind.width, copy->GetDataWidth());
            EXPECT_EQ(kind.height, copy->GetDataHeight());
            EXPECT_EQ(kind.slices, copy->GetSliceCount());
            const std::pair<uint8_t*, size_t> read_ = kind.pixels(*copy);
            // Sizes must agree before the comparison, which reads expected.size() bytes from the
            // copy.
            ASSERT_EQ(expected.size(), read_.second);
            ASSERT_NE(nullptr, read_.first);
            EXPECT_EQ(0, std::memcmp(expected.data(), read_.first, expected.size()));
        }
    }
}
} // namespace
