/*
 * Uploads whole textures and rectangles from one block of bytes and checks both the GL calls made
 * and the pixels read back. The data is laid out layer by layer, or face by face, with the full
 * mip chain of one before the next; a volume has a single chain whose depth halves too.
 * UploadPattern and UploadChainSize build such blocks, and LevelUploads brings the calls of four
 * upload slots into one form. The upload also fills in the texture record, whose format, depth and
 * mip count are checked. Textures are registered with the fixture, which deletes them after the
 * test.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<double> Args;

const GraphicsFormat kUploadRGBA8 = kFormatR8G8B8A8_UNorm;
const GraphicsFormat kUploadRGB565 = 53;

// Texels whose bytes are all different, so that a level, face or layer read from the wrong place shows.
std::vector<uint8_t> UploadPattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    // The step of 7 is odd, so the bytes run through all 256 values before one comes back.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Bytes of one mip chain, each side halving but not going below 1: 8 × 8 × 1 with three mips of 4
// bytes is 256 + 64 + 16 = 336. The depth halves as well, so array layers must not be passed as
// depth; callers multiply the result by the layer count.
size_t UploadChainSize(int width, int height, int depth, int mips, int bytesPerTexel)
{
    size_t size = 0;
    for (int mip = 0; mip < mips; ++mip)
        size += static_cast<size_t>(std::max(1, width >> mip)) * std::max(1, height >> mip) *
                std::max(1, depth >> mip) * bytesPerTexel;
    return size;
}

class TextureUploadsOnMesa : public CallLayerFixture
{
protected:
    void SetUp() override
    {
        CallLayerFixture::SetUp();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // Done before the base TearDown, since the deletion still needs the layer.
        for (uint32_t& name : m_Names)
            DeleteGLTexture(*layer, name);
        GetGraphicsCaps() = m_SavedCaps;
        CallLayerFixture::TearDown();
    }

    // The sizes start as filler. The tests look at what the upload writes over them.
    TextureRecordGLES NewRecord(uint32_t target)
    {
        const uint32_t name = GenTexture(*layer);
        m_Names.push_back(name);
        return TextureRecordGLES{name, target, kUploadRGBA8, 1, 1, 1, 1, 0};
    }

    // The upload calls of whichever slots the path took, as (target, level, z or -1, width, height, depth).
    std::vector<Args> LevelUploads() const
    {
        // The result is grouped by slot, so the order of calls is kept only within one slot. The
        // positions differ because the SubImage calls have offsets where the Image calls have an
        // internal format: the width is argument 3 of glTexImage2D and argument 4 of
        // glTexSubImage2D.
        std::vector<Args> found;
        for (const char* slot : {"glTexImage2D", "glTexSubImage2D"})
            for (const Args& a : recorder->Arguments(slot))
                found.push_back(std::string(slot) == "glTexImage2D" ? Args{a[0], a[1], -1, a[3], a[4], 1}
                                                                    : Args{a[0], a[1], -1, a[4], a[5], 1});
        for (const Args& a : recorder->Arguments("glTexImage3D"))
            found.push_back({a[0], a[1], -1, a[3], a[4], a[5]});
        for (const Args& a : recorder->Arguments("glTexSubImage3D"))
            found.push_back({a[0], a[1], a[4], a[5], a[6], a[7]});
        return found;
    }

    GraphicsCaps m_SavedCaps;
    std::vector<uint32_t> m_Names;
};
} // namespace

// Three mips of six faces: eighteen uploads, every level of one face before the next face.
TEST_F(TextureUploadsOnMesa, CubeUploadsEighteenLevelsFaceMajor)
{
    TextureRecordGLES record = NewRecord(GL_TEXTURE_CUBE_MAP);
    // 336 bytes for a face, which is also the distance from one face to the next in the data.
    const size_t faceSize = UploadChainSize(8, 8, 1, 3, 4);
    const std::vector<uint8_t> data = UploadPattern(faceSize * 6, 1);
    recorder->Clear();
    EXPECT_EQ(UploadTextureGLES(*layer, record, kUploadRGBA8, data.data(), data.size(), faceSize, 8, 8, 1, 3),
              faceSize * 6);

    std::vector<Args> expected;
    for (int face = 0; face < 6; ++face)
        for (int mip = 0; mip < 3; ++mip)
            expected.push_back({static_cast<double>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                static_cast<double>(mip), -1, static_cast<double>(8 >> mip),
                                static_cast<double>(8 >> mip), 1});
    // Calls of one slot keep their order; the path uses one slot for every level.
    EXPECT_EQ(LevelUploads(), expected);
    // The cube is uploaded with a depth of 1, but its record counts the six faces.
    EXPECT_EQ(record.depth, 6);
    EXPECT_EQ(record.mipCount, 3);
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> mip1 =
            ReadTextureLevelGLES(layer->GL(), record.name, GL_TEXTURE_CUBE_MAP, 1, face, 4, 4);
        // Level 1 of a face lies behind the faces before it and behind its own level 0 of 8 × 8 ×
        // 4 = 256 bytes.
        const uint8_t* source = data.data() + faceSize * face + 8 * 8 * 4;
        EXPECT_EQ(0, std::memcmp(mip1.data(), source, mip1.size())) << "face " << face;
    }
}

TEST_F(TextureUploadsOnMesa, VolumeLevelsHalveTheDepth)
{
    TextureRecordGLES record = NewRecord(GL_TEXTURE_3D);
    // 2048 + 256 + 32 + 4 = 2340 bytes. A volume has no layers to step over, hence the layer size
    // of 0 in the call.
    const std::vector<uint8_t> data = UploadPattern(UploadChainSize(8, 8, 8, 4, 4), 3);
    recorder->Clear();
    EXPECT_EQ(UploadTextureGLES(*layer, record, kUploadRGBA8, data.data(), data.size(), 0, 8, 8, 8, 4),
              data.size());
    std::vector<double> depths;
    for (const Args& upload : LevelUploads())
        depths.push_back(upload[5]);
    EXPECT_EQ(depths, (std::vector<double>{8, 4, 2, 1}));
    // The record keeps the depth of level 0, not that of the last level uploaded.
    EXPECT_EQ(record.depth, 8);

    // Slice 1 of mip 1 starts after mip 0 and one 4 × 4 slice.
    const std::vector<uint8_t> slice =
        ReadTextureLevelGLES(layer->GL(), record.name, GL_TEXTURE_3D, 1, 1, 4, 4);
    EXPECT_EQ(0, std::memcmp(slice.data(), data.data() + 8 * 8 * 8 * 4 + 4 * 4 * 4, slice.size()));
}

// Each kind read back level by level equals what was uploaded.
TEST_F(TextureUploadsOnMesa, UploadedPixelsReadBackEqual)
{
    struct Case
    {
        uint32_t target;
        int layers;
        int depth;
    };
    // The cube array is given by its layer-faces, so 12 stands for two cubes.
    const Case cases[] = {
        {GL_TEXTURE_2D, 1, 1},
        {GL_TEXTURE_2D_ARRAY, 3, 1},
        {GL_TEXTURE_CUBE_MAP_ARRAY, 12, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        TextureRecordGLES record = NewRecord(c.target);
        // A layer's chain is 256 + 64 + 16 + 4 = 340 bytes. With a single layer there is nothing
        // to step over and 0 is passed.
        const size_t layerSize = c.layers > 1 ? UploadChainSize(8, 8, 1, 4, 4) : 0;
        const std::vector<uint8_t> data = UploadPattern(UploadChainSize(8, 8, 1, 4, 4) * c.layers, 5);
        EXPECT_EQ(UploadTextureGLES(*layer, record, kUploadRGBA8, data.data(), data.size(), layerSize, 8, 8,
                                    c.layers, 4),
                  data.size());
        EXPECT_EQ(record.depth, c.layers);
        for (int index = 0; index < c.layers; ++index)
        {
            // Walks the data in the order it was laid out: jump to the layer, then pass over each
            // level once it has been compared.
            size_t offset = layerSize * index;
            for (int mip = 0; mip < 4; ++mip)
            {
                const int size = 8 >> mip;
                const std::vector<uint8_t> pixels =
                    ReadTextureLevelGLES(layer->GL(), record.name, c.target, mip, index, size, size);
                EXPECT_EQ(0, std::memcmp(pixels.data(), data.data() + offset, pixels.size()))
                    << "layer " << index << " mip " << mip;
                offset += pixels.size();
            }
        }
    }
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A source the driver is said not to sample goes up converted into its fallback, and keeps the default
// swizzle, which would otherwise name the source's channels.
TEST_F(TextureUploadsOnMesa, UnsampleableSourceIsConvertedAndLeavesTheSwizzleAlone)
{
    // Without this capability the direct upload would set no swizzle and the count of four below
    // could not hold.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasTextureSwizzle);
    // Red, green, blue and white in 5:6:5 bits. Full channels have to widen to exactly 255.
    const uint16_t texels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const std::vector<uint8_t> expected = {255, 0, 0,   255, 0,   255, 0,   255,
                                           0,   0, 255, 255, 255, 255, 255, 255};

    TextureRecordGLES direct = NewRecord(GL_TEXTURE_2D);
    recorder->Clear();
    UploadTextureGLES(*layer, direct, kUploadRGB565, reinterpret_cast<const uint8_t*>(texels), sizeof(texels),
                      0, 2, 2, 1, 1);
    EXPECT_EQ(direct.format, kUploadRGB565);
    int swizzles = 0;
    // The four swizzle parameters have consecutive enum values, so a range test picks them out.
    for (const Args& args : recorder->Arguments("glTexParameteri"))
        swizzles += args[1] >= GL_TEXTURE_SWIZZLE_R && args[1] <= GL_TEXTURE_SWIZZLE_A;
    EXPECT_EQ(swizzles, 4);

    // Clears one bit of the format's capabilities so that the driver seems unable to sample it.
    // TearDown puts the saved capabilities back.
    GetGraphicsCaps().formatCaps[kUploadRGB565] &= ~(1u << kUsageSample);
    EXPECT_EQ(GetUploadFormatGLES(kUploadRGB565), kUploadRGBA8);
    TextureRecordGLES converted = NewRecord(GL_TEXTURE_2D);
    recorder->Clear();
    // The result counts converted bytes: 2 × 2 texels of 4 bytes are 16, although the source has
    // only 8.
    EXPECT_EQ(UploadTextureGLES(*layer, converted, kUploadRGB565, reinterpret_cast<const uint8_t*>(texels),
                                sizeof(texels), 0, 2, 2, 1, 1),
              16u);
    EXPECT_EQ(converted.format, kUploadRGBA8);
    for (const Args& args : recorder->Arguments("glTexParameteri"))
        EXPECT_FALSE(args[1] >= GL_TEXTURE_SWIZZLE_R && args[1] <= GL_TEXTURE_SWIZZLE_A);
    EXPECT_EQ(ReadTextureLevelGLES(layer->GL(), converted.name, GL_TEXTURE_2D, 0, 0, 2, 2), expected);

    // A rectangle of the same format converts the same way.
    const uint16_t white = 0xFFFF;
    UploadTextureSubRectGLES(*layer, converted, kUploadRGB565, reinterpret_cast<const uint8_t*>(&white), 2, 0,
                             0, 0, 1, 1);
    std::vector<uint8_t> patched = expected;
    // Only the first texel turns from red to white. The other three must stay, which shows that
    // the rectangle did not spill over.
    std::fill(patched.begin(), patched.begin() + 4, 255);
    EXPECT_EQ(ReadTextureLevelGLES(layer->GL(), converted.name, GL_TEXTURE_2D, 0, 0, 2, 2), patched);
}

// A chain longer than the bytes given: the levels that fit go up, the rest are refused with one error.
TEST_F(TextureUploadsOnMesa, UploadStopsAtTheFirstLevelPastTheData)
{
    struct Case
    {
        uint32_t target;
        int layers;
        size_t dataSize;
        int levelsUploaded;
        size_t bytesUploaded;
    };
    const size_t chain = UploadChainSize(4, 4, 1, 3, 4); // 64 + 16 + 4
    // In the first case level 0 takes 64 of 79 bytes, and level 1 needs 16 where 15 are left. In
    // the last, 84 + 70 = 154 bytes hold the three levels of layer 0 and level 0 of layer 1; 6
    // bytes are left where 16 are needed, so four uploads and 148 bytes are counted.
    const Case cases[] = {
        {GL_TEXTURE_2D, 1, 64 + 15, 1, 64},
        {GL_TEXTURE_2D, 1, 0, 0, 0},
        {GL_TEXTURE_2D_ARRAY, 2, chain + 70, 4, chain + 64},
    };
    // The block holds two full chains in each case. Only the size passed to the upload is short.
    const std::vector<uint8_t> data = UploadPattern(2 * chain, 9);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataSize);
        TextureRecordGLES record = NewRecord(c.target);
        recorder->Clear();
        LogCapture log;
        EXPECT_EQ(UploadTextureGLES(*layer, record, kUploadRGBA8, data.data(), c.dataSize,
                                    c.layers > 1 ? chain : 0, 4, 4, c.layers, 3),
                  c.bytesUploaded);
        EXPECT_EQ(static_cast<int>(LevelUploads().size()), c.levelsUploaded);
        // Fatal on purpose, because the next line reads the first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].message.find("Texture upload stopped"), std::string::npos);
    }

    TextureRecordGLES record = NewRecord(GL_TEXTURE_2D);
    // Gives the texture a level 0, so that the rectangle below is refused for its data and not for
    // want of storage.
    UploadTextureGLES(*layer, record, kUploadRGBA8, data.data(), 64, 0, 4, 4, 1, 1);
    recorder->Clear();
    LogCapture log;
    // A rectangle of 2 × 2 RGBA8 texels needs 16 bytes and is offered 15.
    UploadTextureSubRectGLES(*layer, record, kUploadRGBA8, data.data(), 15, 0, 0, 0, 2, 2);
    EXPECT_EQ(recorder->Count("glTexSubImage2D"), 0);
    EXPECT_EQ(log.Entries().size(), 1u);
}
